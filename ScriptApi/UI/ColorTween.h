#pragma once
// One running animation of a colour or a number from a start to a target value over a
// duration. The tween runner advances it once a frame and it pushes each value, at a
// fraction clamped to 0..1, to its callback event.

#include <cstdint>

#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine::UI
{
enum class ColorTweenMode : int32_t
{
    All = 0,
    RGB = 1,
    Alpha = 2,
};

struct ColorTween
{
    using Callback = NuvroEngine::Events::NuvroEvent<NuvroEngine::Color>;

    Ref<Callback> m_Target;
    NuvroEngine::Color m_StartColor;
    NuvroEngine::Color m_TargetColor;
    ColorTweenMode m_TweenMode;
    float m_Duration;
    bool m_IgnoreTimeScale;

    NuvroEngine::Color startColor() const { return m_StartColor; }
    void set_startColor(NuvroEngine::Color value) { m_StartColor = value; }
    NuvroEngine::Color targetColor() const { return m_TargetColor; }
    void set_targetColor(NuvroEngine::Color value) { m_TargetColor = value; }
    ColorTweenMode tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
    float duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    // In mode RGB the start's alpha is kept, in mode Alpha the start's colour channels.
    void TweenValue(float floatPercentage);
    void AddOnChangedCallback(const NuvroEngine::Events::NuvroAction<NuvroEngine::Color>& callback);
    bool ValidTarget() const { return m_Target.Get() != nullptr; }
};

struct FloatTween
{
    using Callback = NuvroEngine::Events::NuvroEvent<float>;

    Ref<Callback> m_Target;
    float m_StartValue;
    float m_TargetValue;
    float m_Duration;
    bool m_IgnoreTimeScale;

    float startValue() const { return m_StartValue; }
    void set_startValue(float value) { m_StartValue = value; }
    float targetValue() const { return m_TargetValue; }
    void set_targetValue(float value) { m_TargetValue = value; }
    float duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    void TweenValue(float floatPercentage);
    void AddOnChangedCallback(const NuvroEngine::Events::NuvroAction<float>& callback);
    bool ValidTarget() const { return m_Target.Get() != nullptr; }
};
} // namespace NuvroEngine::UI
