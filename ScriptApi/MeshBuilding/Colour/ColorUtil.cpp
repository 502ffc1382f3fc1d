/*
 * Converts colours between RGB, XYZ, CIE Lab and HSV, and names a colour by its nearest neighbour
 * in a table. RGB reaches Lab by way of XYZ, and distances are measured in Lab. The table is made
 * on first use by the same conversions and then shared, and most operations ask for it before
 * doing their own work.
 */
#include "ScriptApi/MeshBuilding/Colour/ColorUtil.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"
#include "ScriptApi/MeshBuilding/Colour/NamedColorRows.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using Table = System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<CIELabColor>>;

ScriptRuntime::RunObject<Table> s_NamedColors;

// Turns a null reference into the script exception instead of a native crash. The result points
// into the object, so the caller's reference has to outlive it.
template<typename T>
const T& Required(const ScriptRuntime::Ref<T>& value)
{
    if (value.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *value.Get();
}

// Straight-line distance in Lab: (50, 3, 4) and (50, 0, 0) are 5 apart.
float Distance(const CIELabColor& p, const CIELabColor& q)
{
    const float dL = p.L - q.L;
    const float da = p.a - q.a;
    const float db = p.b - q.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

// A cube root for larger values and a straight line for small ones; at the threshold both give
// about 0.2069, so there is no jump. Zero and negative values take the line, which keeps pow from
// returning NaN for a negative base.
float LabPart(float t)
{
    return t > 0.008856f ? std::pow(t, 0.33333334f) : t * 7.787f + 0.13793103f;
}

// Every operation of the class starts from the table, as the class's first use builds it.
const Table& Named()
{
    return *s_NamedColors
                .GetOrMake([] {
                    // Row channels are divided by 100 before the conversion, so 50 becomes 0.5.
                    ScriptRuntime::Ref<Table> table = ScriptRuntime::New<Table>();
                    for (const NamedColorRow& row : kNamedColorRows)
                        table->Add(System::String::New(row.name),
                                   CIELabColor::FromXYZ(XYZColor::FromRGB(static_cast<float>(row.r) / 100.0f, static_cast<float>(row.g) / 100.0f,
                                                                          static_cast<float>(row.b) / 100.0f)));
                    return table;
                })
                .Get();
}
} // namespace

ScriptRuntime::Ref<CIELabColor> CIELabColor::FromXYZ(const ScriptRuntime::Ref<XYZColor>& xyz)
{
    return ColorUtil::XYZToCIELab(xyz);
}

ScriptRuntime::Ref<CIELabColor> CIELabColor::FromRGB(NuvroEngine::Color color)
{
    return ColorUtil::XYZToCIELab(XYZColor::FromRGB(color));
}

ScriptRuntime::Ref<System::String> CIELabColor::ToString() const
{
    const float values[3] = {L, a, b};
    return NuvroEngine::ValueTypeRules::FormatFloats("Lab({0}, {1}, {2})", values, 3);
}

ColorUtil::NameTable ColorUtil::namedColors()
{
    // Hands out the shared table itself, not a copy: a change made through it also changes what
    // GetColorName finds.
    return NameTable(const_cast<Table*>(&Named()));
}

bool ColorUtil::Approx(float a, float b)
{
    // Called for its effect alone, so that the table exists after any first use; the result is not
    // needed.
    Named();
    return std::fabs(a - b) < NuvroEngine::Mathf::Epsilon;
}

ScriptRuntime::Ref<XYZColor> ColorUtil::RGBToXYZ(NuvroEngine::Color color)
{
    Named();
    return XYZColor::FromRGB(color);
}

ScriptRuntime::Ref<XYZColor> ColorUtil::RGBToXYZ(float r, float g, float b)
{
    Named();
    return XYZColor::FromRGB(r, g, b);
}

ScriptRuntime::Ref<CIELabColor> ColorUtil::XYZToCIELab(const ScriptRuntime::Ref<XYZColor>& xyz)
{
    // The table is not asked for here, because building it runs through this function: a call to
    // Named() would enter GetOrMake again before it had a result.
    const XYZColor& from = Required(xyz);
    const float x = LabPart(from.x / 95.047f);
    const float y = LabPart(from.y / 100.0f);
    const float z = LabPart(from.z / 108.883f);
    // An input of (95.047, 100, 108.883) makes all three parts 1 and gives (100, 0, 0). For black
    // each part is about 0.1379, and 116 times that less 16 is 0.
    return CIELabColor::New(y * 116.0f - 16.0f, (x - y) * 500.0f, (y - z) * 200.0f);
}

ScriptRuntime::Ref<CIELabColor> ColorUtil::RGBToCIELab(float r, float g, float b, float scale)
{
    // The scale is the value of a full channel and must not be 0: with 255, a channel of 51
    // becomes 0.2.
    const float reciprocal = 1.0f / scale;
    return XYZToCIELab(RGBToXYZ(r * reciprocal, g * reciprocal, b * reciprocal));
}

float ColorUtil::DeltaE(const ScriptRuntime::Ref<CIELabColor>& p, const ScriptRuntime::Ref<CIELabColor>& q)
{
    Named();
    return Distance(Required(p), Required(q));
}

NuvroEngine::Color ColorUtil::HSVToRGB(const ScriptRuntime::Ref<HSVColor>& hsv)
{
    const HSVColor& from = Required(hsv);
    return HSVToRGB(from.h, from.s, from.v);
}

NuvroEngine::Color ColorUtil::HSVToRGB(float h, float s, float v)
{
    Named();
    // Without saturation the colour is grey, and the hue does not matter.
    if (s == 0.0f)
        return NuvroEngine::Color{v, v, v, 1.0f};
    // The hue is in degrees, split into sectors of 60. For h = 90 with s and v at 1, the angle is
    // 1.5, so sector 1 with f = 0.5, p = 0 and q = 0.5, giving (0.5, 1, 0).
    const float sectorAngle = h / 60.0f;
    const float floored = std::floor(sectorAngle);
    // A sector outside the int range falls to the last case, as every sector beyond 4 does.
    const int sector = floored >= 0.0f && floored <= 4.0f ? static_cast<int>(floored) : 5;
    // The position within the sector, from 0 up to 1. Across a sector q falls from v to p, t rises
    // from p to v, and p is the lowest channel.
    const float f = sectorAngle - floored;
    const float p = (1.0f - s) * v;
    const float q = (1.0f - f * s) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (sector)
    {
    case 0: return NuvroEngine::Color{v, t, p, 1.0f};
    case 1: return NuvroEngine::Color{q, v, p, 1.0f};
    case 2: return NuvroEngine::Color{p, v, t, 1.0f};
    case 3: return NuvroEngine::Color{p, q, v, 1.0f};
    case 4: return NuvroEngine::Color{t, p, v, 1.0f};
    default: return NuvroEngine::Color{v, p, q, 1.0f};
    }
}

ScriptRuntime::Ref<HSVColor> ColorUtil::RGBToHSV(NuvroEngine::Color color)
{
    Named();
    const float r = color.r, g = color.g, b = color.b;
    const float low = NuvroEngine::Mathf::Min(NuvroEngine::Mathf::Min(r, g), b);
    const float high = NuvroEngine::Mathf::Max(NuvroEngine::Mathf::Max(r, g), b);
    // Black has no hue or saturation, and returning here avoids the division by high below.
    if (high == 0.0f)
        return HSVColor::New(0.0f, 0.0f, 0.0f);
    const float d = high - low;
    float h;
    if (Approx(r, high))
    {
        // The largest channel picks the base sector: 0 for red, 2 for green, 4 for blue. For (0,
        // 0.5, 1) blue leads, so h is -0.5 + 4 = 3.5 and the hue 210.
        h = (g - b) / d;
        // For a grey all channels are equal and this is 0 / 0; the NaN becomes hue 0.
        if (std::isnan(h))
            h = 0.0f;
    }
    else if (Approx(g, high))
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    h *= 60.0f;
    // Negative when red leads and blue exceeds green: (1, 0, 0.5) gives -30, which becomes 330.
    if (h < 0.0f)
        h += 360.0f;
    return HSVColor::New(h, d / high, high);
}

ScriptRuntime::Ref<System::String> ColorUtil::GetColorName(NuvroEngine::Color color)
{
    const Table& table = Named();
    ScriptRuntime::Ref<CIELabColor> query = CIELabColor::FromRGB(color);
    // Starting at infinity lets the first entry with a finite distance win.
    float best = std::numeric_limits<float>::infinity();
    const Table::Entry* nearest = nullptr;
    for (const Table::Entry& entry : table.Entries())
    {
        const float distance = std::fabs(Distance(*query.Get(), Required(entry.value)));
        // The strict comparison keeps the earlier entry on a tie, and a NaN distance does not win.
        if (best > distance)
        {
            nearest = &entry;
            best = distance;
        }
    }
    // With an empty table, or when no distance compared as smaller, the answer is kUnnamed.
    return nearest != nullptr ? nearest->key : System::String::New(kUnnamed);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::CIELabColor, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "CIELabColor")
{
    using Nuvro::MeshBuilding::CIELabColor;
    c.Field("L", &CIELabColor::L);
    c.Field("a", &CIELabColor::a);
    c.Field("b", &CIELabColor::b);
    // The two conversions are static and ToString works on an instance; Method takes both kinds.
    c.Method("FromXYZ", &CIELabColor::FromXYZ);
    c.Method("FromRGB", &CIELabColor::FromRGB);
    c.Method("ToString", &CIELabColor::ToString);
}
