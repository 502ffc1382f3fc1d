#include "ScriptApi/MeshBuilding/Geometry/UVLayout.h"

#include <cstdio>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Geometry/Bounds2D.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/UVProjection.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector2;

Vector2 UVLayout::s_AnchorShift{0.0f, 0.0f};

namespace
{
// The per-component minimum and maximum of the named entries; an empty selection raises
// the range error of its first entry.
void NamedExtremes(ScriptRuntime::Array<Vector2>& uvs, ScriptRuntime::Array<int32_t>& indexes, Vector2* min, Vector2* max)
{
    *min = *max = uvs[indexes[0]];
    for (int32_t k = 1; k < indexes.Length(); ++k)
    {
        const Vector2 v = uvs[indexes[k]];
        min->x = v.x < min->x ? v.x : min->x;
        min->y = v.y < min->y ? v.y : min->y;
        max->x = v.x > max->x ? v.x : max->x;
        max->y = v.y > max->y ? v.y : max->y;
    }
}

void Shift(ScriptRuntime::Array<Vector2>& uvs, ScriptRuntime::Array<int32_t>& indexes, Vector2 shift)
{
    for (int32_t i : indexes)
        uvs[i] = uvs[i] - shift;
}

float Middle(float low, float high)
{
    return low + (high - low) * 0.5f - 0.5f;
}
} // namespace

void UVLayout::ProjectFace(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, UVSettings& settings, Vector3 normal)
{
    UVProjection::PlanarProjectInPlace(positions, uvs, indexes, UVProjection::AxisFromNormal(normal), normal);
    ApplySettings(uvs, indexes, settings);
}

void UVLayout::ApplySettings(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, UVSettings& settings)
{
    ScriptRuntime::Array<Vector2>& entries = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<int32_t>& named = CoreUtilityDetail::Deref(indexes);
    if (settings.fill == UVSettings::Fill::Fit)
        FitToUnit(uvs, indexes);
    else if (settings.fill == UVSettings::Fill::Stretch)
        StretchToUnit(uvs, indexes);
    if (!settings.worldSpace && settings.anchor != UVSettings::Anchor::None)
        ApplyAnchor(uvs, indexes, static_cast<int32_t>(settings.anchor));
    if (!(settings.scale.x == 1.0f && settings.scale.y == 1.0f) || settings.rotation != 0.0f)
    {
        const Vector2 centre = Bounds2D::Center(uvs, indexes);
        for (int32_t i : named)
            entries[i] = MeshMath::RotateAroundPoint(MeshMath::ScaleAroundPoint(entries[i], centre, settings.scale), centre, settings.rotation);
    }
    if (settings.flipU || settings.flipV || settings.swapUV)
        for (int32_t i : named)
        {
            const float u = settings.flipU ? -entries[i].x : entries[i].x;
            const float v = settings.flipV ? -entries[i].y : entries[i].y;
            entries[i] = settings.swapUV ? Vector2{v, u} : Vector2{u, v};
        }
    settings.localPivot = Bounds2D::Center(uvs, indexes);
    if (settings.offset.x != 0.0f || settings.offset.y != 0.0f)
        Shift(entries, named, settings.offset);
}

void UVLayout::FitToUnit(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Vector2>& entries = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<int32_t>& named = CoreUtilityDetail::Deref(indexes);
    Vector2 min;
    Vector2 max;
    NamedExtremes(entries, named, &min, &max);
    const Vector2 extent = max - min;
    const float side = extent.x >= extent.y ? extent.x : extent.y;
    // A patch that is a single point has no side to fit; dividing would write NaN.
    if (side == 0.0f)
    {
        Shift(entries, named, min);
        return;
    }
    for (int32_t i : named)
        entries[i] = (entries[i] - min) / side;
}

void UVLayout::StretchToUnit(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Vector2>& entries = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<int32_t>& named = CoreUtilityDetail::Deref(indexes);
    Vector2 min;
    Vector2 max;
    NamedExtremes(entries, named, &min, &max);
    const Vector2 size = max - min;
    // An axis without extent (a patch on one line) keeps its values instead of infinities.
    for (int32_t i : named)
        entries[i] = Vector2{size.x != 0.0f ? entries[i].x / size.x : entries[i].x, size.y != 0.0f ? entries[i].y / size.y : entries[i].y};
}

void UVLayout::ApplyAnchor(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, int32_t anchor)
{
    ScriptRuntime::Array<Vector2>& entries = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<int32_t>& named = CoreUtilityDetail::Deref(indexes);
    s_AnchorShift = Vector2{0.0f, 0.0f};
    Vector2 min;
    Vector2 max;
    NamedExtremes(entries, named, &min, &max);
    const float left = min.x;
    const float centreX = Middle(min.x, max.x);
    const float right = max.x - 1.0f;
    const float top = max.y - 1.0f;
    const float middleY = Middle(min.y, max.y);
    const float bottom = min.y;
    switch (anchor)
    {
    case 0:
        s_AnchorShift = Vector2{left, top};
        break;
    case 1:
        s_AnchorShift = Vector2{centreX, top};
        break;
    case 2:
        s_AnchorShift = Vector2{right, top};
        break;
    case 3:
        s_AnchorShift = Vector2{left, middleY};
        break;
    case 4:
        s_AnchorShift = Vector2{centreX, middleY};
        break;
    case 5:
        s_AnchorShift = Vector2{right, middleY};
        break;
    case 6:
        s_AnchorShift = Vector2{left, bottom};
        break;
    case 8:
        s_AnchorShift = Vector2{right, bottom};
        break;
    default: // 7, and any value outside the nine, take the middle of the lower side
        s_AnchorShift = Vector2{centreX, bottom};
        break;
    }
    Shift(entries, named, s_AnchorShift);
}

ArrayRef<Vector2> UVLayout::Justify(const ArrayRef<Vector2>& uvs, int32_t code)
{
    ScriptRuntime::Array<Vector2>& entries = CoreUtilityDetail::Deref(uvs);
    if (entries.Length() == 0)
        return uvs;
    Vector2 min = entries[0];
    Vector2 max = entries[0];
    Vector2 sum{0.0f, 0.0f};
    for (const Vector2& v : entries)
    {
        min.x = v.x < min.x ? v.x : min.x;
        min.y = v.y < min.y ? v.y : min.y;
        max.x = v.x > max.x ? v.x : max.x;
        max.y = v.y > max.y ? v.y : max.y;
        sum = sum + v;
    }
    Vector2 shift{0.0f, 0.0f};
    switch (code)
    {
    case 0:
        shift = Vector2{max.x - 1.0f, 0.0f};
        break;
    case 1:
        shift = Vector2{min.x, 0.0f};
        break;
    case 2:
        shift = Vector2{0.0f, max.y - 1.0f};
        break;
    case 3:
        shift = sum / static_cast<float>(entries.Length()) - Vector2{0.5f, 0.5f};
        break;
    case 4:
        shift = Vector2{0.0f, min.y};
        break;
    default:
        break;
    }
    for (Vector2& v : entries)
        v = v - shift;
    return uvs;
}

ScriptRuntime::Ref<System::String> UVTransform::ToString() const
{
    char angle[32];
    std::snprintf(angle, sizeof(angle), "%g", static_cast<double>(rotation));
    return System::String::New("translation: " + translation.ToString()->ToUtf8() + " rotation: " + angle + "\u00B0 scale: " + scale.ToString()->ToUtf8());
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::UVLayout, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UVLayout")
{
    using Nuvro::MeshBuilding::UVLayout;
    c.StaticField("s_AnchorShift", &UVLayout::s_AnchorShift, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method("FitToUnit", &UVLayout::FitToUnit);
    c.Method("StretchToUnit", &UVLayout::StretchToUnit);
    c.Method("ApplyAnchor", &UVLayout::ApplyAnchor);
    c.Method("Justify", &UVLayout::Justify);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::UVTransform, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UVTransform")
{
    using Nuvro::MeshBuilding::UVTransform;
    c.Field("translation", &UVTransform::translation);
    c.Field("rotation", &UVTransform::rotation);
    c.Field("scale", &UVTransform::scale);
    c.Method("TransformPoint", &UVTransform::TransformPoint);
    c.Method("ToString", &UVTransform::ToString);
}
