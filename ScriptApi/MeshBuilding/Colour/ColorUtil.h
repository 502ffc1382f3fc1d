#pragma once
// The package's colour arithmetic: RGB to and from HSV, RGB to CIE XYZ and L*a*b*, the
// CIE 1976 colour difference, and the name of the nearest entry of the named-colour table
// (built on first use of any of these operations and kept for the run). Every transform
// makes its result object.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Colour/HSVColor.h"
#include "ScriptApi/MeshBuilding/Core/ColorRecords.h"

namespace Nuvro::MeshBuilding
{
// A colour in CIE L*a*b* (L in 0..100 for colours in gamut).
class CIELabColor final : public ScriptRuntime::Object
{
public:
    void ctor(float lightness, float greenRed, float blueYellow)
    {
        L = lightness;
        a = greenRed;
        b = blueYellow;
    }
    static ScriptRuntime::Ref<CIELabColor> New(float L, float a, float b) { return ScriptRuntime::New<CIELabColor>(L, a, b); }
    static ScriptRuntime::Ref<CIELabColor> FromXYZ(const ScriptRuntime::Ref<XYZColor>& xyz);
    static ScriptRuntime::Ref<CIELabColor> FromRGB(NuvroEngine::Color color);
    ScriptRuntime::Ref<System::String> ToString() const;

    float L;
    float a;
    float b;
};

class ColorUtil final
{
public:
    using NameTable = ScriptRuntime::Ref<System::Collections::Generic::Dictionary<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<CIELabColor>>>;

    // The name given when the table is empty.
    static constexpr const char* kUnnamed = "Unnamed";

    // The 1,166 named colours by name, in the table's order.
    static NameTable namedColors();

    static bool Approx(float a, float b);
    static ScriptRuntime::Ref<XYZColor> RGBToXYZ(NuvroEngine::Color color);
    static ScriptRuntime::Ref<XYZColor> RGBToXYZ(float r, float g, float b);
    static ScriptRuntime::Ref<CIELabColor> XYZToCIELab(const ScriptRuntime::Ref<XYZColor>& xyz);
    static ScriptRuntime::Ref<CIELabColor> RGBToCIELab(float r, float g, float b, float scale);
    // The distance of the two colours in L*a*b* space.
    static float DeltaE(const ScriptRuntime::Ref<CIELabColor>& p, const ScriptRuntime::Ref<CIELabColor>& q);
    static NuvroEngine::Color HSVToRGB(const ScriptRuntime::Ref<HSVColor>& hsv);
    static NuvroEngine::Color HSVToRGB(float h, float s, float v);
    static ScriptRuntime::Ref<HSVColor> RGBToHSV(NuvroEngine::Color color);
    // The name of the table entry nearest in L*a*b*; of equally near entries the earlier.
    static ScriptRuntime::Ref<System::String> GetColorName(NuvroEngine::Color color);
};
} // namespace Nuvro::MeshBuilding
