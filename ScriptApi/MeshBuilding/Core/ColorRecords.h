#pragma once
// Two small colour records: a colour in CIE XYZ (white at Y = 100), the step between RGB
// and L*a*b* in the colour-space code, and a plain four-float RGBA colour.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class XYZColor final : public ScriptRuntime::Object
{
public:
    void ctor(float newX, float newY, float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }
    static ScriptRuntime::Ref<XYZColor> New(float x, float y, float z) { return ScriptRuntime::New<XYZColor>(x, y, z); }
    // sRGB with the D65 white point: each channel linearised, scaled by 100 and taken
    // through the sRGB matrix. Alpha is ignored.
    static ScriptRuntime::Ref<XYZColor> FromRGB(NuvroEngine::Color color);
    static ScriptRuntime::Ref<XYZColor> FromRGB(float r, float g, float b);
    ScriptRuntime::Ref<System::String> ToString() const;

    float x;
    float y;
    float z;
};

class RGBAColor final : public ScriptRuntime::Object
{
public:
    void ctor() { r = g = b = a = 0.0f; }
    void ctor(float newR, float newG, float newB, float newA)
    {
        r = newR;
        g = newG;
        b = newB;
        a = newA;
    }
    // The same four values as one four-channel value.
    void ctor(NuvroEngine::Vector4 channels) { ctor(channels.x, channels.y, channels.z, channels.w); }
    static ScriptRuntime::Ref<RGBAColor> Create(float r, float g, float b, float a) { return ScriptRuntime::New<RGBAColor>(r, g, b, a); }
    NuvroEngine::Color ToColor() const { return NuvroEngine::Color{r, g, b, a}; }

    float r;
    float g;
    float b;
    float a;
};
} // namespace Nuvro::MeshBuilding
