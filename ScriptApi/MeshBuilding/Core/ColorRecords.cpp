/*
 * Converts sRGB colours to CIE XYZ by linearising each channel and mixing the three through a
 * fixed matrix, and formats the result as text. The Color overload drops alpha and hands its
 * channels to the three-float one. Both colour records are registered with the script runtime at
 * the end.
 */
#include "ScriptApi/MeshBuilding/Core/ColorRecords.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// The sRGB inverse companding of one channel, scaled to 0..100.
float Linear(float channel)
{
    // A channel of 0.5 takes the power branch and ends near 21.4. Negative input takes the
    // straight line, where pow with a fractional exponent would give NaN.
    const float linear = channel > 0.04045f ? std::pow((channel + 0.055f) / 1.055f, 2.4f) : channel / 12.92f;
    return linear * 100.0f;
}
} // namespace

ScriptRuntime::Ref<XYZColor> XYZColor::FromRGB(NuvroEngine::Color color)
{
    return FromRGB(color.r, color.g, color.b);
}

ScriptRuntime::Ref<XYZColor> XYZColor::FromRGB(float r, float g, float b)
{
    const float red = Linear(r);
    const float green = Linear(g);
    const float blue = Linear(b);
    // The y weights sum to 1, which puts white at 100. Pure red gives (41.24, 21.26, 1.93).
    return New(red * 0.4124f + green * 0.3576f + blue * 0.1805f, red * 0.2126f + green * 0.7152f + blue * 0.0722f,
               red * 0.0193f + green * 0.1192f + blue * 0.9505f);
}

ScriptRuntime::Ref<System::String> XYZColor::ToString() const
{
    const float values[3] = {x, y, z};
    return NuvroEngine::ValueTypeRules::FormatFloats("XYZ({0}, {1}, {2})", values, 3);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::XYZColor, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "XYZColor")
{
    using Nuvro::MeshBuilding::XYZColor;
    c.Field("x", &XYZColor::x);
    c.Field("y", &XYZColor::y);
    c.Field("z", &XYZColor::z);
    c.Method("ToString", &XYZColor::ToString);
}

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::RGBAColor, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "RGBAColor")
{
    using Nuvro::MeshBuilding::RGBAColor;
    c.Field("r", &RGBAColor::r);
    c.Field("g", &RGBAColor::g);
    c.Field("b", &RGBAColor::b);
    c.Field("a", &RGBAColor::a);
    c.Method("ToColor", &RGBAColor::ToColor);
}
