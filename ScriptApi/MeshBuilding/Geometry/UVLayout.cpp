#include "ScriptApi/MeshBuilding/Geometry/UVLayout.h"

#include <cmath>
#include <cstdio>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/UVProjection.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Vector2;

Vector2 UVLayout::s_AnchorShift{0.0f, 0.0f};

namespace
{
// The named entries of a UV array, each access checked against both arrays.
struct CheckedEntries
{
    ScriptRuntime::Array<Vector2>& uvs;
    ScriptRuntime::Array<int32_t>& indexes;

    int32_t Count() const { return indexes.Length(); }
    // Entry 0 of an empty selection raises the range error, as a first entry must exist.
    Vector2& operator[](int32_t k) { return uvs[indexes[k]]; }
};

// The same entries once a pass over the same arrays has checked every index (the in-place
// projection of ProjectFace): read and written without a check.
struct TrustedEntries
{
    Vector2* uvs;
    const int32_t* indexes;
    int32_t count;

    int32_t Count() const { return count; }
    Vector2& operator[](int32_t k) { return uvs[indexes[k]]; }
};

CheckedEntries Named(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes)
{
    return CheckedEntries{CoreUtilityDetail::Deref(uvs), CoreUtilityDetail::Deref(indexes)};
}

// The per-component minimum and maximum of the named entries.
template<typename Entries>
void Extremes(Entries& entries, Vector2* min, Vector2* max)
{
    *min = *max = entries[0];
    for (int32_t k = 1; k < entries.Count(); ++k)
    {
        const Vector2 v = entries[k];
        min->x = v.x < min->x ? v.x : min->x;
        min->y = v.y < min->y ? v.y : min->y;
        max->x = v.x > max->x ? v.x : max->x;
        max->y = v.y > max->y ? v.y : max->y;
    }
}

template<typename Entries>
Vector2 Centre(Entries& entries)
{
    Vector2 min;
    Vector2 max;
    Extremes(entries, &min, &max);
    return Vector2{(max.x + min.x) * 0.5f, (max.y + min.y) * 0.5f};
}

template<typename Entries>
void Shift(Entries& entries, Vector2 shift)
{
    for (int32_t k = 0; k < entries.Count(); ++k)
        entries[k] = entries[k] - shift;
}

// Four float lanes: one division instruction moves and scales two entries at once, each
// lane exactly as its own subtraction and division would.
typedef float FourLanes __attribute__((vector_size(16)));

// (a - shift) / side and (b - shift) / side.
void ShiftAndDivide(Vector2& a, Vector2& b, Vector2 shift, float side)
{
    const FourLanes q = (FourLanes{a.x, a.y, b.x, b.y} - FourLanes{shift.x, shift.y, shift.x, shift.y}) / FourLanes{side, side, side, side};
    a = Vector2{q[0], q[1]};
    b = Vector2{q[2], q[3]};
}

// Every entry moved by -shift and divided by side, in index order.
template<typename Entries>
void ToUnit(Entries& entries, Vector2 shift, float side)
{
    for (int32_t k = 0; k < entries.Count(); ++k)
        entries[k] = (entries[k] - shift) / side;
}

// The same two entries at a time; a pair naming one entry twice takes it twice in turn.
void ToUnit(TrustedEntries& entries, Vector2 shift, float side)
{
    int32_t k = 0;
    for (; k + 1 < entries.Count(); k += 2)
    {
        if (entries.indexes[k] == entries.indexes[k + 1])
        {
            entries[k] = (entries[k] - shift) / side;
            entries[k] = (entries[k] - shift) / side;
        }
        else
            ShiftAndDivide(entries[k], entries[k + 1], shift, side);
    }
    if (k < entries.Count())
        entries[k] = (entries[k] - shift) / side;
}

float Middle(float low, float high)
{
    return low + (high - low) * 0.5f - 0.5f;
}

// Fits the entries into the unit square. Answers whether the extremes of the result are
// known without walking it again, and then gives them: with finite extremes and a finite
// side above zero, subtracting the minimum and dividing by the side keep the order of
// every value, so the result's extremes are the extremes' results (NaN entries after the
// first are passed over by either walk, and the lowest comes out as +0 either way).
template<typename Entries>
bool Fit(Entries& entries, Vector2* fittedMin = nullptr, Vector2* fittedMax = nullptr, const Vector2* knownMin = nullptr, const Vector2* knownMax = nullptr)
{
    Vector2 min;
    Vector2 max;
    if (knownMin != nullptr && knownMax != nullptr)
    {
        min = *knownMin;
        max = *knownMax;
    }
    else
        Extremes(entries, &min, &max);
    const Vector2 extent = max - min;
    const float side = extent.x >= extent.y ? extent.x : extent.y;
    // A patch that is a single point has no side to fit; dividing would write NaN.
    if (side == 0.0f)
    {
        Shift(entries, min);
        return false;
    }
    ToUnit(entries, min, side);
    // A finite extent on both axes means finite extremes and a finite side (an infinite or
    // NaN extreme makes its extent infinite or NaN).
    if (fittedMin == nullptr || !std::isfinite(extent.x) || !std::isfinite(extent.y))
        return false;
    *fittedMin = min;
    *fittedMax = max;
    ShiftAndDivide(*fittedMin, *fittedMax, min, side);
    return true;
}

template<typename Entries>
void Stretch(Entries& entries)
{
    Vector2 min;
    Vector2 max;
    Extremes(entries, &min, &max);
    const Vector2 size = max - min;
    // An axis without extent (a patch on one line) keeps its values instead of infinities.
    for (int32_t k = 0; k < entries.Count(); ++k)
    {
        Vector2& entry = entries[k];
        entry = Vector2{size.x != 0.0f ? entry.x / size.x : entry.x, size.y != 0.0f ? entry.y / size.y : entry.y};
    }
}

template<typename Entries>
void Anchor(Entries& entries, int32_t anchor, Vector2& shift)
{
    shift = Vector2{0.0f, 0.0f};
    Vector2 min;
    Vector2 max;
    Extremes(entries, &min, &max);
    const float left = min.x;
    const float centreX = Middle(min.x, max.x);
    const float right = max.x - 1.0f;
    const float top = max.y - 1.0f;
    const float middleY = Middle(min.y, max.y);
    const float bottom = min.y;
    switch (anchor)
    {
    case 0:
        shift = Vector2{left, top};
        break;
    case 1:
        shift = Vector2{centreX, top};
        break;
    case 2:
        shift = Vector2{right, top};
        break;
    case 3:
        shift = Vector2{left, middleY};
        break;
    case 4:
        shift = Vector2{centreX, middleY};
        break;
    case 5:
        shift = Vector2{right, middleY};
        break;
    case 6:
        shift = Vector2{left, bottom};
        break;
    case 8:
        shift = Vector2{right, bottom};
        break;
    default: // 7, and any value outside the nine, take the middle of the lower side
        shift = Vector2{centreX, bottom};
        break;
    }
    Shift(entries, shift);
}

// `knownMin` and `knownMax`, when given, are the extremes of the entries as they are.
template<typename Entries>
void Apply(Entries& entries, UVSettings& settings, Vector2& anchorShift, const Vector2* knownMin = nullptr, const Vector2* knownMax = nullptr)
{
    // The extremes of the entries when a step already knows them, for the pivot.
    bool extremesKnown = false;
    Vector2 low{0.0f, 0.0f};
    Vector2 high{0.0f, 0.0f};
    if (settings.fill == UVSettings::Fill::Fit)
        extremesKnown = Fit(entries, &low, &high, knownMin, knownMax);
    else if (settings.fill == UVSettings::Fill::Stretch)
        Stretch(entries);
    if (!settings.worldSpace && settings.anchor != UVSettings::Anchor::None)
    {
        Anchor(entries, static_cast<int32_t>(settings.anchor), anchorShift);
        extremesKnown = false;
    }
    if (!(settings.scale.x == 1.0f && settings.scale.y == 1.0f) || settings.rotation != 0.0f)
    {
        extremesKnown = false;
        const Vector2 centre = Centre(entries);
        for (int32_t k = 0; k < entries.Count(); ++k)
            entries[k] = MeshMath::RotateAroundPoint(MeshMath::ScaleAroundPoint(entries[k], centre, settings.scale), centre, settings.rotation);
    }
    if (settings.flipU || settings.flipV || settings.swapUV)
    {
        extremesKnown = false;
        for (int32_t k = 0; k < entries.Count(); ++k)
        {
            Vector2& entry = entries[k];
            const float u = settings.flipU ? -entry.x : entry.x;
            const float v = settings.flipV ? -entry.y : entry.y;
            entry = settings.swapUV ? Vector2{v, u} : Vector2{u, v};
        }
    }
    settings.localPivot = extremesKnown ? Vector2{(high.x + low.x) * 0.5f, (high.y + low.y) * 0.5f} : Centre(entries);
    if (settings.offset.x != 0.0f || settings.offset.y != 0.0f)
        Shift(entries, settings.offset);
}
} // namespace

void UVLayout::ProjectFace(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, UVSettings& settings, Vector3 normal)
{
    ScriptRuntime::Array<Vector3>& source = CoreUtilityDetail::Deref(positions);
    ScriptRuntime::Array<Vector2>& target = CoreUtilityDetail::Deref(uvs);
    ScriptRuntime::Array<int32_t>& selected = CoreUtilityDetail::Deref(indexes);
    const int32_t* index = selected.begin();
    const int32_t count = selected.Length();
    const uint32_t readable = static_cast<uint32_t>(source.Length());
    const uint32_t limit = readable < static_cast<uint32_t>(target.Length()) ? readable : static_cast<uint32_t>(target.Length());
    // The projection writes the entries in index order and finds their extremes as it
    // goes (a repeated index writes the same value again, so the values met in index order
    // are those a later walk reads); the layout after it then works on them unchecked.
    Vector3 u;
    Vector3 v;
    UVProjection::PlaneAxes(normal, &u, &v);
    const Vector3* from = source.begin();
    Vector2* to = target.begin();
    Vector2 min{0.0f, 0.0f};
    Vector2 max{0.0f, 0.0f};
    for (int32_t k = 0; k < count; ++k)
    {
        const uint32_t i = static_cast<uint32_t>(index[k]);
        if (i >= limit)
        {
            // An index outside either array: the checked projection writes the same
            // entries before it again and raises the range error at it.
            UVProjection::PlanarProjectInPlace(positions, uvs, indexes, UVProjection::AxisFromNormal(normal), normal);
            ApplySettings(uvs, indexes, settings);
            return;
        }
        const Vector2 value = UVProjection::ProjectOnPlane(u, v, from[i]);
        to[i] = value;
        if (k == 0)
            min = max = value;
        min.x = value.x < min.x ? value.x : min.x;
        min.y = value.y < min.y ? value.y : min.y;
        max.x = value.x > max.x ? value.x : max.x;
        max.y = value.y > max.y ? value.y : max.y;
    }
    if (count == 0)
    {
        // No entries: the checked layout raises the range error of the missing first one.
        ApplySettings(uvs, indexes, settings);
        return;
    }
    TrustedEntries entries{to, index, count};
    Apply(entries, settings, s_AnchorShift, &min, &max);
}

void UVLayout::ApplySettings(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, UVSettings& settings)
{
    CheckedEntries entries = Named(uvs, indexes);
    Apply(entries, settings, s_AnchorShift);
}

void UVLayout::FitToUnit(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes)
{
    CheckedEntries entries = Named(uvs, indexes);
    Fit(entries);
}

void UVLayout::StretchToUnit(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes)
{
    CheckedEntries entries = Named(uvs, indexes);
    Stretch(entries);
}

void UVLayout::ApplyAnchor(const ArrayRef<Vector2>& uvs, const ArrayRef<int32_t>& indexes, int32_t anchor)
{
    CheckedEntries entries = Named(uvs, indexes);
    Anchor(entries, anchor, s_AnchorShift);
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
