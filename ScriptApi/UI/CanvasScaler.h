#pragma once
// Sets the scale factor and the reference pixels per unit of the root canvas on its game
// object every frame, so an interface laid out once in canvas units keeps its designed
// size on screens of any resolution and density. The canvas is written only when a value
// changes, since each write dirties every element of the canvas.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace NuvroEngine
{
class Canvas;
}

namespace NuvroEngine::UI
{
// The inspector text of a serialized field.
class TooltipAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> text) { tooltip = std::move(text); }
    Ref<System::String> tooltip;
};

class CanvasScaler : public UIBehaviour
{
public:
    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    void ctor();

    ScaleMode uiScaleMode() const { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
    float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float scaleFactor() const { return m_ScaleFactor; }
    // At least 0.01.
    void set_scaleFactor(float value);
    NuvroEngine::Vector2 referenceResolution() const { return m_ReferenceResolution; }
    // A component nearer 0 than 0.00001 becomes 0.00001 with its sign (0 counts positive).
    void set_referenceResolution(NuvroEngine::Vector2 value);
    ScreenMatchMode screenMatchMode() const { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit physicalUnit() const { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float fallbackScreenDPI() const { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
    // At least 1.
    void set_defaultSpriteDPI(float value);
    float dynamicPixelsPerUnit() const { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update() { Handle(); }
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    // The physical units per inch; 1 for a value outside the unit list.
    static float UnitsPerInch(Unit unit);

    ScaleMode m_UiScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    NuvroEngine::Vector2 m_ReferenceResolution;
    ScreenMatchMode m_ScreenMatchMode;
    float m_MatchWidthOrHeight;
    Unit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    float m_DefaultSpriteDPI;
    float m_DynamicPixelsPerUnit;

    Ref<NuvroEngine::Canvas> m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;
};
} // namespace NuvroEngine::UI
