#pragma once
// Drives one tween value (a colour or a float tween) as a coroutine of a host behaviour,
// one tween at a time: starting a tween stops the running one where it stands.

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace NuvroEngine::UI
{
template<typename T>
class TweenRunner
{
public:
    // Each step adds a frame's time and applies the fraction reached; the step that finds
    // the duration covered applies 1 and ends. A tween with nothing to drive ends at once.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator Start(T tweenInfo)
    {
        if (!tweenInfo.ValidTarget())
            co_return;
        float elapsedTime = 0.0f;
        while (elapsedTime < tweenInfo.duration())
        {
            elapsedTime += tweenInfo.ignoreTimeScale() ? NuvroEngine::Time::unscaledDeltaTime() : NuvroEngine::Time::deltaTime();
            const float percentage = std::clamp(elapsedTime / tweenInfo.duration(), 0.0f, 1.0f);
            tweenInfo.TweenValue(percentage);
            co_yield nullptr;
        }
        tweenInfo.TweenValue(1.0f);
    }

    void Init(Ref<NuvroEngine::NovaBehaviour> coroutineContainer) { m_CoroutineContainer = std::move(coroutineContainer); }

    void StartTween(T info)
    {
        if (m_CoroutineContainer == nullptr)
        {
            NuvroEngine::Debug::LogWarning(System::String::New("Coroutine container not configured... did you forget to call Init?"));
            return;
        }
        StopTween();
        if (!m_CoroutineContainer->gameObject()->activeInHierarchy())
        {
            info.TweenValue(1.0f);
            return;
        }
        m_Tween = Start(info);
        m_CoroutineContainer->StartCoroutine(m_Tween);
    }

    void StopTween()
    {
        if (m_Tween.Get() == nullptr)
            return;
        m_CoroutineContainer->StopCoroutine(m_Tween);
        m_Tween = nullptr;
    }

    // For the traverse function of the script object holding the runner.
    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
    {
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&m_CoroutineContainer));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&m_Tween));
    }

private:
    Ref<NuvroEngine::NovaBehaviour> m_CoroutineContainer;
    ScriptRuntime::IEnumerator m_Tween;
};
} // namespace NuvroEngine::UI
