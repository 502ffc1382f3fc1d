/*
 * Computes the value of a colour or number tween at a given fraction and sends it to the tween's
 * callback event. The event does not exist until the first callback is added, and until then
 * TweenValue returns without doing anything. Duration and time-scale choice are only stored in the
 * tween; nothing here measures time, so the caller supplies the fraction.
 */
#include "ScriptApi/UI/ColorTween.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace NuvroEngine::UI
{
void ColorTween::TweenValue(float floatPercentage)
{
    if (!ValidTarget())
        return;
    NuvroEngine::Color value = NuvroEngine::Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    // All four channels are interpolated first, then those the mode excludes go back to the start
    // colour. From (1, 0, 0, 1) to (0, 0, 1, 0) at 0.5, All gives (0.5, 0, 0.5, 0.5), Alpha gives
    // (1, 0, 0, 0.5) and RGB gives (0.5, 0, 0.5, 1).
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        value.r = m_StartColor.r;
        value.g = m_StartColor.g;
        value.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
        value.a = m_StartColor.a;
    m_Target->Invoke(value);
}

void ColorTween::AddOnChangedCallback(const NuvroEngine::Events::NuvroAction<NuvroEngine::Color>& callback)
{
    // Created once and then reused, so later callbacks join the same event instead of replacing
    // earlier ones.
    if (m_Target.Get() == nullptr)
        m_Target = ScriptRuntime::New<Callback>();
    m_Target->AddListener(callback);
}

void FloatTween::TweenValue(float floatPercentage)
{
    // Without a callback the event is null, and Invoke below would be called through it.
    if (!ValidTarget())
        return;
    m_Target->Invoke(NuvroEngine::Mathf::Lerp(m_StartValue, m_TargetValue, floatPercentage));
}

void FloatTween::AddOnChangedCallback(const NuvroEngine::Events::NuvroAction<float>& callback)
{
    if (m_Target.Get() == nullptr)
        m_Target = ScriptRuntime::New<Callback>();
    m_Target->AddListener(callback);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::ColorTween;
using NuvroEngine::UI::ColorTweenMode;
using NuvroEngine::UI::FloatTween;

// The slash in the script name marks the enum as nested in ColorTween.
NUVRO_SCRIPT_STRUCT(ColorTweenMode, "NuvroEngine.UI.dll", "NuvroEngine.UI.CoroutineTween", "ColorTween/ColorTweenMode")
{
    c.EnumValue("All", ColorTweenMode::All);
    c.EnumValue("RGB", ColorTweenMode::RGB);
    c.EnumValue("Alpha", ColorTweenMode::Alpha);
}

NUVRO_SCRIPT_STRUCT(ColorTween, "NuvroEngine.UI.dll", "NuvroEngine.UI.CoroutineTween", "ColorTween")
{
    c.Field("m_Target", &ColorTween::m_Target, ScriptRuntime::kFieldPrivate);
    c.Field("m_StartColor", &ColorTween::m_StartColor, ScriptRuntime::kFieldPrivate);
    c.Field("m_TargetColor", &ColorTween::m_TargetColor, ScriptRuntime::kFieldPrivate);
    c.Field("m_TweenMode", &ColorTween::m_TweenMode, ScriptRuntime::kFieldPrivate);
    c.Field("m_Duration", &ColorTween::m_Duration, ScriptRuntime::kFieldPrivate);
    c.Field("m_IgnoreTimeScale", &ColorTween::m_IgnoreTimeScale, ScriptRuntime::kFieldPrivate);
    c.Method("TweenValue", &ColorTween::TweenValue);
    c.Method("ValidTarget", &ColorTween::ValidTarget);
}

NUVRO_SCRIPT_STRUCT(FloatTween, "NuvroEngine.UI.dll", "NuvroEngine.UI.CoroutineTween", "FloatTween")
{
    c.Field("m_Target", &FloatTween::m_Target, ScriptRuntime::kFieldPrivate);
    c.Field("m_StartValue", &FloatTween::m_StartValue, ScriptRuntime::kFieldPrivate);
    c.Field("m_TargetValue", &FloatTween::m_TargetValue, ScriptRuntime::kFieldPrivate);
    c.Field("m_Duration", &FloatTween::m_Duration, ScriptRuntime::kFieldPrivate);
    c.Field("m_IgnoreTimeScale", &FloatTween::m_IgnoreTimeScale, ScriptRuntime::kFieldPrivate);
    c.Method("TweenValue", &FloatTween::TweenValue);
    c.Method("ValidTarget", &FloatTween::ValidTarget);
}
