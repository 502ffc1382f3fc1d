#pragma once
// A colour in hue (degrees, 0 up to 360), saturation and value (0..1).

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class HSVColor final : public ScriptRuntime::Object
{
public:
    void ctor(float hue, float saturation, float value)
    {
        h = hue;
        s = saturation;
        v = value;
    }
    // Saturation and value scaled, the hue kept.
    void ctor(float hue, float saturation, float value, float scale) { ctor(hue, saturation * scale, value * scale); }
    static ScriptRuntime::Ref<HSVColor> New(float h, float s, float v) { return ScriptRuntime::New<HSVColor>(h, s, v); }
    static ScriptRuntime::Ref<HSVColor> FromColor(NuvroEngine::Color color);
    // The signed sum of the differences to the other colour, the hue taken in turns.
    float Difference(const ScriptRuntime::Ref<HSVColor>& other) const;
    ScriptRuntime::Ref<System::String> ToString() const;

    float h;
    float s;
    float v;
};
} // namespace Nuvro::MeshBuilding
