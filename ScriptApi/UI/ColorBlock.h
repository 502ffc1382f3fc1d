#pragma once
// The tint colours of a control's visual states and the time of the cross-fade between
// them. The defaults are byte colours divided by 255.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
struct ColorBlock
{
    NuvroEngine::Color m_NormalColor;
    NuvroEngine::Color m_HighlightedColor;
    NuvroEngine::Color m_PressedColor;
    NuvroEngine::Color m_DisabledColor;
    float m_ColorMultiplier;
    float m_FadeDuration;

    NuvroEngine::Color normalColor() const { return m_NormalColor; }
    void set_normalColor(NuvroEngine::Color value) { m_NormalColor = value; }
    NuvroEngine::Color highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(NuvroEngine::Color value) { m_HighlightedColor = value; }
    NuvroEngine::Color pressedColor() const { return m_PressedColor; }
    void set_pressedColor(NuvroEngine::Color value) { m_PressedColor = value; }
    NuvroEngine::Color disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(NuvroEngine::Color value) { m_DisabledColor = value; }
    float colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    static ColorBlock defaultColorBlock();

    // The colours under the engine's colour equality, multiplier and duration exactly.
    bool Equals(const ColorBlock& other) const;
    // False unless the value is a boxed colour block.
    bool Equals(ScriptRuntime::Object* other) const;
    int32_t GetHashCode() const;
    static bool op_Equality(const ColorBlock& a, const ColorBlock& b) { return a.Equals(b); }
    static bool op_Inequality(const ColorBlock& a, const ColorBlock& b) { return !a.Equals(b); }
};

// The name the controls' colour transitions use for the block.
using TransitionColors = ColorBlock;
} // namespace NuvroEngine::UI
