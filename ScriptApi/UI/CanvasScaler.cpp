/*
 * Works out a scale factor and a reference pixel density for a root canvas and writes them to it.
 * Handle is the entry point: it picks one strategy from the canvas's render mode and the chosen
 * scale mode, and that strategy passes both numbers to SetScaleFactor and
 * SetReferencePixelsPerUnit. These two remember the last value written and skip the canvas when
 * nothing changed. OnEnable has to fetch the canvas before Handle can do anything, and OnDisable
 * puts the neutral values 1 and 100 back.
 */
#include "ScriptApi/UI/CanvasScaler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Display.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// Clamping t means that a match value outside 0 to 1 acts like the nearer end instead of
// extrapolating past the width or height scale.
float ScalerLerp(float a, float b, float t)
{
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

ScriptRuntime::Field& WithTooltip(ScriptRuntime::Field& field, const char* text)
{
    // The text is copied and captured by value, so the factory does not depend on the caller's
    // pointer staying valid. Each run of the factory builds a new attribute object.
    const std::string tooltip(text);
    ScriptRuntime::AddFieldCustomAttribute(field, ScriptRuntime::ClassOf<TooltipAttribute>(), [tooltip]() -> ScriptRuntime::Object* {
        return ScriptRuntime::New<TooltipAttribute>(System::String::New(tooltip)).DetachFloating();
    });
    // Handing the field back lets the call wrap a registration expression and still be chained.
    return field;
}
} // namespace

void CanvasScaler::ctor()
{
    m_UiScaleMode = ScaleMode::ConstantPixelSize;
    m_ReferencePixelsPerUnit = 100;
    m_ScaleFactor = 1;
    m_ReferenceResolution = NuvroEngine::Vector2{800, 600};
    m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    m_MatchWidthOrHeight = 0;
    m_PhysicalUnit = Unit::Points;
    m_FallbackScreenDPI = 96;
    m_DefaultSpriteDPI = 96;
    m_DynamicPixelsPerUnit = 1;
    // These two must agree with the values OnDisable restores, 1 and 100. They stand for what the
    // canvas is taken to hold already, so a first result of 1 or 100 is not written.
    m_PrevScaleFactor = 1;
    m_PrevReferencePixelsPerUnit = 100;
}

void CanvasScaler::set_scaleFactor(float value)
{
    // Zero and negative input become 0.01, and so does NaN, because std::max returns its first
    // argument when the comparison is false. The value is only stored; it reaches the canvas when
    // Handle next runs in ConstantPixelSize mode.
    m_ScaleFactor = std::max(0.01f, value);
}

// Keeps both components away from zero because HandleScaleWithScreenSize divides by them. The sign
// is kept: 0 becomes 0.00001 and -0.000001 becomes -0.00001, while 800 passes through unchanged.
void CanvasScaler::set_referenceResolution(NuvroEngine::Vector2 value)
{
    constexpr float kMinimum = 0.00001f;
    const auto keep = [](float component) {
        if (std::fabs(component) >= kMinimum)
            return component;
        return component < 0 ? -kMinimum : kMinimum;
    };
    m_ReferenceResolution = NuvroEngine::Vector2{keep(value.x), keep(value.y)};
}

void CanvasScaler::set_defaultSpriteDPI(float value)
{
    // This value is a divisor in HandleConstantPhysicalSize, so anything below 1 is raised to 1.
    m_DefaultSpriteDPI = std::max(1.0f, value);
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    // Fetched on every enable, and it must come before Handle, which returns at once while the
    // canvas is null.
    m_Canvas = GetComponent<NuvroEngine::Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // Goes through the caching setters, so when the canvas was never changed from 1 and 100
    // neither call touches it. The reset happens before the base class's disable step.
    SetScaleFactor(1);
    SetReferencePixelsPerUnit(100);
    UIBehaviour::OnDisable();
}

void CanvasScaler::Handle()
{
    // A nested canvas is left alone, and so are the remembered values.
    if (m_Canvas == nullptr || !m_Canvas->isRootCanvas())
        return;
    // World-space canvases are dealt with first, so the scale mode has no effect on them.
    if (m_Canvas->renderMode() == NuvroEngine::RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    // There is no default case: a mode outside the three enumerators changes nothing on the
    // canvas.
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    // Neither the screen size nor the DPI enters here; the dynamic pixel density itself serves as
    // the scale factor.
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    // The main screen's size is the starting value. It also remains in use when the display looked
    // up below cannot be found.
    NuvroEngine::Vector2 screenSize{static_cast<float>(NuvroEngine::Screen::width()), static_cast<float>(NuvroEngine::Screen::height())};
    const int32_t displayIndex = m_Canvas->targetDisplay();
    // Index 0 keeps the Screen size. A higher index uses that display's rendering size, provided
    // the array exists and is long enough; with two displays, index 2 falls back to the Screen
    // size.
    if (displayIndex > 0)
    {
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::Display>>> displays = NuvroEngine::Display::displays();
        if (displays.Get() != nullptr && displayIndex < displays->Length())
        {
            Ref<NuvroEngine::Display> display = (*displays.Get())[displayIndex];
            screenSize = NuvroEngine::Vector2{static_cast<float>(display->renderingWidth()), static_cast<float>(display->renderingHeight())};
        }
    }
    float scale = 0;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Mixed in the logarithm, so a half-way match of a doubled width scales by its root.
        const float logWidth = std::log2(screenSize.x / m_ReferenceResolution.x);
        const float logHeight = std::log2(screenSize.y / m_ReferenceResolution.y);
        // For a 1600 by 600 screen and an 800 by 600 reference the logarithms are 1 and 0. A match
        // of 0 gives a scale of 2, a match of 1 gives 1, and 0.5 gives the square root of 2, about
        // 1.41, where a plain average would give 1.5.
        scale = std::pow(2.0f, ScalerLerp(logWidth, logHeight, m_MatchWidthOrHeight));
        break;
    }
    case ScreenMatchMode::Expand:
        // The smaller ratio wins, so the canvas area is never smaller than the reference on either
        // axis. In the 1600 by 600 example the scale is 1 and the canvas measures 1600 by 600
        // units.
        scale = std::min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        // The larger ratio wins, so the canvas area never exceeds the reference. The same screen
        // gives a scale of 2 and a canvas of 800 by 300 units.
        scale = std::max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

// Tells how many of the given unit make up one inch, which lets the caller turn dots per inch into
// dots per unit.
float CanvasScaler::UnitsPerInch(Unit unit)
{
    switch (unit)
    {
    case Unit::Centimeters:
        return 2.54f;
    case Unit::Millimeters:
        return 25.4f;
    case Unit::Inches:
        return 1;
    case Unit::Points:
        return 72;
    case Unit::Picas:
        return 6;
    }
    // Reached only by a value outside the enumerators, which is then treated like inches.
    return 1;
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float screenDpi = NuvroEngine::Screen::dpi();
    // A reported DPI of 0 means the screen's density is not known, so the configured fallback
    // takes its place.
    const float dpi = screenDpi == 0 ? m_FallbackScreenDPI : screenDpi;
    const float targetDpi = UnitsPerInch(m_PhysicalUnit);
    // With 96 DPI and points, 96 / 72 gives a scale of about 1.33 pixels per point.
    SetScaleFactor(dpi / targetDpi);
    // Adjusts the density to the chosen unit: the constructor's defaults give 100 * 72 / 96 = 75.
    // Dividing last by the sprite DPI relies on the minimum kept by its setter.
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * targetDpi / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // An exact comparison is intended: the same inputs give the same float, so repeated runs of
    // Handle do not write to the canvas again. The test also comes before m_Canvas is used, so an
    // unchanged value needs no canvas.
    if (scaleFactor == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    // Has its own remembered value, so a change of scale alone does not rewrite the pixel density,
    // nor the other way round.
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::CanvasScaler;
using NuvroEngine::UI::TooltipAttribute;

NUVRO_SCRIPT_CLASS(TooltipAttribute, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "TooltipAttribute")
{
    c.Field("tooltip", &TooltipAttribute::tooltip);
    c.Method(".ctor", &TooltipAttribute::ctor);
}
NUVRO_SCRIPT_STRUCT(CanvasScaler::ScaleMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "CanvasScaler/ScaleMode")
{
    // The enumerator names are registered as text, so renaming one in C++ does not change the name
    // scripts see.
    c.EnumValue("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize);
    c.EnumValue("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize);
    c.EnumValue("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
}
NUVRO_SCRIPT_STRUCT(CanvasScaler::ScreenMatchMode, "NuvroEngine.UI.dll", "NuvroEngine.UI", "CanvasScaler/ScreenMatchMode")
{
    c.EnumValue("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    c.EnumValue("Expand", CanvasScaler::ScreenMatchMode::Expand);
    c.EnumValue("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
}
NUVRO_SCRIPT_STRUCT(CanvasScaler::Unit, "NuvroEngine.UI.dll", "NuvroEngine.UI", "CanvasScaler/Unit")
{
    c.EnumValue("Centimeters", CanvasScaler::Unit::Centimeters);
    c.EnumValue("Millimeters", CanvasScaler::Unit::Millimeters);
    c.EnumValue("Inches", CanvasScaler::Unit::Inches);
    c.EnumValue("Points", CanvasScaler::Unit::Points);
    c.EnumValue("Picas", CanvasScaler::Unit::Picas);
}

NUVRO_SCRIPT_CLASS(CanvasScaler, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "CanvasScaler")
{
    using NuvroEngine::UI::WithTooltip;
    // The settings are registered with a tooltip each and without the private flag, unlike the
    // working fields further down.
    WithTooltip(c.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode), "Determines how UI elements in the Canvas are scaled.");
    WithTooltip(c.Field("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit),
                "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI.");
    WithTooltip(c.Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor), "Scales all UI elements in the Canvas by this factor.");
    WithTooltip(c.Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution),
                "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, the UI will be "
                "scaled down. This is done in accordance with the Screen Match Mode.");
    WithTooltip(c.Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode),
                "A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution.");
    WithTooltip(c.Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight),
                "Determines if the scaling is using the width or height as reference, or a mix in between.");
    WithTooltip(c.Field("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit), "The physical unit to specify positions and sizes in.");
    WithTooltip(c.Field("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI), "The DPI to assume if the screen DPI is not known.");
    WithTooltip(c.Field("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI),
                "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting.");
    WithTooltip(c.Field("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit),
                "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.");
    // The canvas reference and the remembered values are working state, hidden from scripts and
    // not saved. OnEnable finds the canvas again, and the constructor supplies the starting
    // values.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Canvas", &CanvasScaler::m_Canvas, runTime);
    c.Field("m_PrevScaleFactor", &CanvasScaler::m_PrevScaleFactor, runTime);
    c.Field("m_PrevReferencePixelsPerUnit", &CanvasScaler::m_PrevReferencePixelsPerUnit, runTime);
    c.Method("get_uiScaleMode", &CanvasScaler::uiScaleMode);
    c.Method("set_uiScaleMode", &CanvasScaler::set_uiScaleMode);
    c.Method("get_referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
    c.Method("set_referencePixelsPerUnit", &CanvasScaler::set_referencePixelsPerUnit);
    c.Method("get_scaleFactor", &CanvasScaler::scaleFactor);
    c.Method("set_scaleFactor", &CanvasScaler::set_scaleFactor);
    c.Method("get_referenceResolution", &CanvasScaler::referenceResolution);
    c.Method("set_referenceResolution", &CanvasScaler::set_referenceResolution);
    c.Method("get_screenMatchMode", &CanvasScaler::screenMatchMode);
    c.Method("set_screenMatchMode", &CanvasScaler::set_screenMatchMode);
    c.Method("get_matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    c.Method("set_matchWidthOrHeight", &CanvasScaler::set_matchWidthOrHeight);
    c.Method("get_physicalUnit", &CanvasScaler::physicalUnit);
    c.Method("set_physicalUnit", &CanvasScaler::set_physicalUnit);
    c.Method("get_fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI);
    c.Method("set_fallbackScreenDPI", &CanvasScaler::set_fallbackScreenDPI);
    c.Method("get_defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
    c.Method("set_defaultSpriteDPI", &CanvasScaler::set_defaultSpriteDPI);
    c.Method("get_dynamicPixelsPerUnit", &CanvasScaler::dynamicPixelsPerUnit);
    c.Method("set_dynamicPixelsPerUnit", &CanvasScaler::set_dynamicPixelsPerUnit);
    c.Method("OnEnable", &CanvasScaler::OnEnable).Virtual();
    c.Method("OnDisable", &CanvasScaler::OnDisable).Virtual();
    c.Method("Update", &CanvasScaler::Update).Virtual();
    // Handle and its strategies are registered as virtual, so a derived scaler can replace a
    // single strategy. The two setters below are not, which keeps the comparison with the
    // remembered values in one place.
    c.Method("Handle", &CanvasScaler::Handle).Virtual();
    c.Method("HandleWorldCanvas", &CanvasScaler::HandleWorldCanvas).Virtual();
    c.Method("HandleConstantPixelSize", &CanvasScaler::HandleConstantPixelSize).Virtual();
    c.Method("HandleScaleWithScreenSize", &CanvasScaler::HandleScaleWithScreenSize).Virtual();
    c.Method("HandleConstantPhysicalSize", &CanvasScaler::HandleConstantPhysicalSize).Virtual();
    c.Method("SetScaleFactor", &CanvasScaler::SetScaleFactor);
    c.Method("SetReferencePixelsPerUnit", &CanvasScaler::SetReferencePixelsPerUnit);
}
