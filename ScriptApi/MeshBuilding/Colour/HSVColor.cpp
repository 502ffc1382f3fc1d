/*
 * Makes HSV colours from RGB by passing the work to ColorUtil, measures the signed difference
 * between two, formats one as text and registers the class with the script runtime.
 */
#include "ScriptApi/MeshBuilding/Colour/HSVColor.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/ValueTypeRules.h"
#include "ScriptApi/MeshBuilding/Colour/ColorUtil.h"

namespace Nuvro::MeshBuilding
{
ScriptRuntime::Ref<HSVColor> HSVColor::FromColor(NuvroEngine::Color color)
{
    return ColorUtil::RGBToHSV(color);
}

float HSVColor::Difference(const ScriptRuntime::Ref<HSVColor>& other) const
{
    if (other.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const HSVColor& to = *other.Get();
    // Dividing by 360 gives a full turn of hue the weight of the full range of s or v. Opposite
    // changes cancel, and hue does not wrap: from 350 to 10 counts as -340 / 360.
    return (to.h / 360.0f - h / 360.0f) + (to.s - s) + (to.v - v);
}

ScriptRuntime::Ref<System::String> HSVColor::ToString() const
{
    const float values[3] = {h, s, v};
    return NuvroEngine::ValueTypeRules::FormatFloats("HSV({0}, {1}, {2})", values, 3);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::HSVColor, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "HSVColor")
{
    using Nuvro::MeshBuilding::HSVColor;
    c.Field("h", &HSVColor::h);
    c.Field("s", &HSVColor::s);
    c.Field("v", &HSVColor::v);
    c.Method("FromColor", &HSVColor::FromColor);
    c.Method("Difference", &HSVColor::Difference);
    c.Method("ToString", &HSVColor::ToString);
}
