/*
 * Reduces points to their smallest and largest coordinates and keeps the result as a centre, a
 * size and half that size. For non-empty input the point and edge factories and SetWithPoints end
 * in SetFromMinMax, which writes the three fields together, and the queries read those fields
 * without going back to the points. The static Center functions run the same fold but return the
 * centre without making a bounds object.
 */
#include "ScriptApi/MeshBuilding/Geometry/Bounds2D.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Mathf;
using NuvroEngine::Vector2;

namespace
{
// min and max must already hold a real point; seeding them with zero would stretch the box to the
// origin. A NaN coordinate fails its comparisons and leaves the box as it was.
void Widen(Vector2& min, Vector2& max, Vector2 p)
{
    if (p.x < min.x)
        min.x = p.x;
    if (p.y < min.y)
        min.y = p.y;
    if (p.x > max.x)
        max.x = p.x;
    if (p.y > max.y)
        max.y = p.y;
}

Vector2 CenterOf(Vector2 min, Vector2 max)
{
    return Vector2{(max.x + min.x) * 0.5f, (max.y + min.y) * 0.5f};
}
} // namespace

void Bounds2D::SetFromMinMax(Vector2 min, Vector2 max)
{
    center = CenterOf(min, max);
    m_Size = Vector2{max.x - min.x, max.y - min.y};
    // The points (0, 2) and (4, 6) give centre (2, 4), size (4, 4) and extents (2, 2). Size and
    // extents must change together because ContainsPoint and corners read extents while Intersects
    // reads size.
    m_Extents = Vector2{(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f};
}

void Bounds2D::Clear()
{
    center = m_Size = m_Extents = Vector2{0, 0};
}

ScriptRuntime::Ref<Bounds2D> Bounds2D::FromPoints(const ArrayRef<Vector2>& points)
{
    ScriptRuntime::Ref<Bounds2D> bounds = ScriptRuntime::New<Bounds2D>();
    bounds->SetWithPoints(points);
    return bounds;
}

ScriptRuntime::Ref<Bounds2D> Bounds2D::FromPoints(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Ref<Bounds2D> bounds = ScriptRuntime::New<Bounds2D>();
    bounds->SetWithPoints(points, indexes);
    return bounds;
}

ScriptRuntime::Ref<Bounds2D> Bounds2D::FromEdges(const ArrayRef<Vector2>& points, const ArrayRef<ScriptRuntime::Ref<Edge>>& edges)
{
    ScriptRuntime::Ref<Bounds2D> bounds = ScriptRuntime::New<Bounds2D>();
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    ScriptRuntime::Array<ScriptRuntime::Ref<Edge>>& lines = CoreUtilityDetail::Deref(edges);
    // Checked before an edge is read, so empty input returns the bounds as constructed without
    // indexing either array.
    if (source.Length() == 0 || lines.Length() == 0)
        return bounds;
    auto edgeAt = [&](int32_t i) -> Edge& {
        if (lines[i].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return *lines[i].Get();
    };
    Vector2 min = source[edgeAt(0).x];
    Vector2 max = min;
    // Edge 0 is visited again because the seed took just its x end; its y end has not been counted
    // yet.
    for (int32_t i = 0; i < lines.Length(); ++i)
        for (Vector2 p : {source[edgeAt(i).x], source[edgeAt(i).y]})
        {
            min = Vector2{Mathf::Min(min.x, p.x), Mathf::Min(min.y, p.y)};
            max = Vector2{Mathf::Max(max.x, p.x), Mathf::Max(max.y, p.y)};
        }
    bounds->SetFromMinMax(min, max);
    return bounds;
}

ScriptRuntime::Ref<Bounds2D> Bounds2D::FromFirstPoints(const ArrayRef<Vector2>& points, int32_t length)
{
    ScriptRuntime::Ref<Bounds2D> bounds = ScriptRuntime::New<Bounds2D>();
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    if (source.Length() == 0)
        return bounds;
    Vector2 min = source[0];
    Vector2 max = min;
    // A length of 1 or less leaves the box at the first point, unlike Center, where 0 or less
    // stands for the whole array. The length is not clamped to the array.
    for (int32_t i = 1; i < length; ++i)
        Widen(min, max, source[i]);
    bounds->SetFromMinMax(min, max);
    return bounds;
}

void Bounds2D::SetWithPoints(const ArrayRef<Vector2>& points)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    if (source.Length() == 0)
    {
        // An empty array resets bounds that may still hold an earlier result.
        Clear();
        return;
    }
    Vector2 min = source[0];
    Vector2 max = min;
    for (int32_t i = 1; i < source.Length(); ++i)
        Widen(min, max, source[i]);
    SetFromMinMax(min, max);
}

void Bounds2D::SetWithPoints(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    ScriptRuntime::Array<int32_t>& selected = CoreUtilityDetail::Deref(indexes);
    if (source.Length() == 0 || selected.Length() == 0)
    {
        Clear();
        return;
    }
    // Seeding through the index list keeps unselected points out of the box; repeated indexes
    // change nothing.
    Vector2 min = source[selected[0]];
    Vector2 max = min;
    for (int32_t k = 1; k < selected.Length(); ++k)
        Widen(min, max, source[selected[k]]);
    SetFromMinMax(min, max);
}

ArrayRef<Vector2> Bounds2D::corners() const
{
    ArrayRef<Vector2> result = ScriptRuntime::NewArray<Vector2>(4);
    (*result.Get())[0] = Vector2{center.x - m_Extents.x, center.y + m_Extents.y};
    (*result.Get())[1] = Vector2{center.x + m_Extents.x, center.y + m_Extents.y};
    (*result.Get())[2] = Vector2{center.x - m_Extents.x, center.y - m_Extents.y};
    (*result.Get())[3] = Vector2{center.x + m_Extents.x, center.y - m_Extents.y};
    return result;
}

bool Bounds2D::ContainsPoint(Vector2 p) const
{
    return !(p.x > center.x + m_Extents.x || p.x < center.x - m_Extents.x || p.y > m_Extents.y + center.y || p.y < center.y - m_Extents.y);
}

bool Bounds2D::IntersectsLineSegment(Vector2 a, Vector2 b) const
{
    // An end inside settles it and also covers a segment lying wholly inside, which would cross
    // none of the sides.
    if (ContainsPoint(a) || ContainsPoint(b))
        return true;
    ArrayRef<Vector2> c = corners();
    ScriptRuntime::Array<Vector2>& p = *c.Get();
    // Both ends can be outside and the segment still cross, as (-2, 0) to (2, 0) does with a box
    // of extents (1, 1) at the origin. With the order of corners() the pairs are the top, right,
    // bottom and left sides.
    return MeshMath::SegmentsIntersect(a, b, p[0], p[1]) || MeshMath::SegmentsIntersect(a, b, p[1], p[3]) || MeshMath::SegmentsIntersect(a, b, p[3], p[2]) ||
           MeshMath::SegmentsIntersect(a, b, p[2], p[0]);
}

bool Bounds2D::Intersects(const ScriptRuntime::Ref<Bounds2D>& other) const
{
    Vector2 d = center - other->center;
    Vector2 s = m_Size + other->m_Size;
    // Boxes overlap on an axis when twice the distance between centres is below the sum of the
    // sizes: two boxes 2 wide overlap at distance 1.5 (4 > 3) but not at 2 (4 > 4 fails).
    return s.x > Mathf::Abs(d.x) * 2.0f && Mathf::Abs(d.y) * 2.0f < s.y;
}

bool Bounds2D::Intersects(NuvroEngine::Rect rect) const
{
    Vector2 d = center - rect.center();
    Vector2 s = m_Size + rect.size();
    return s.x > Mathf::Abs(d.x) * 2.0f && Mathf::Abs(d.y) * 2.0f < s.y;
}

Vector2 Bounds2D::Center(const ArrayRef<Vector2>& points, int32_t length)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    if (length <= 0)
        length = source.Length();
    Vector2 min = source[0];
    Vector2 max = min;
    for (int32_t i = 1; i < length; ++i)
        Widen(min, max, source[i]);
    return CenterOf(min, max);
}

Vector2 Bounds2D::Center(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    ScriptRuntime::Array<int32_t>& selected = CoreUtilityDetail::Deref(indexes);
    // An empty index list has no early return here, so the caller must pass at least one index;
    // SetWithPoints would clear the bounds instead.
    Vector2 min = source[selected[0]];
    Vector2 max = min;
    for (int32_t k = 1; k < selected.Length(); ++k)
        Widen(min, max, source[selected[k]]);
    return CenterOf(min, max);
}

ScriptRuntime::Ref<System::String> Bounds2D::ToString() const
{
    return System::String::New("[cen: " + center.ToString()->ToUtf8() + " size: " + m_Size.ToString()->ToUtf8() + "]");
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::Bounds2D, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "Bounds2D")
{
    using Nuvro::MeshBuilding::Bounds2D;
    c.Field("center", &Bounds2D::center);
    // set_size writes m_Size and m_Extents together; writing one of these fields directly leaves
    // the other as it was.
    c.Field("m_Size", &Bounds2D::m_Size);
    c.Field("m_Extents", &Bounds2D::m_Extents);
    c.Method("get_size", &Bounds2D::size);
    c.Method("set_size", &Bounds2D::set_size);
    c.Method("get_extents", &Bounds2D::extents);
    c.Method("get_corners", &Bounds2D::corners);
    c.Method("ContainsPoint", &Bounds2D::ContainsPoint);
    c.Method("IntersectsLineSegment", &Bounds2D::IntersectsLineSegment);
    c.Method("ToString", &Bounds2D::ToString);
}
