/*
 * Decides at each poll whether a coroutine stays suspended: ctor stores what to wait for, and
 * keepWaiting answers true to wait another frame. The animator and active-object waits only read
 * outside state, so polling them changes nothing of their own. The real-time and tap waits change
 * their own field with each poll, so they depend on one poll per frame, and a finished one needs
 * ctor again before it can wait anew.
 */
#include "Game/Core/Helpers/WaitInstructions.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void WaitForAnimatorState::ctor(Ref<NuvroEngine::Animator> animator, Ref<System::String> stateName)
{
    m_Animator = std::move(animator);
    m_StateName = std::move(stateName);
}

// An animator that has not entered the state yet ends the wait at the first poll, so the state
// must be current before the yield.
bool WaitForAnimatorState::keepWaiting()
{
    return AnimatorHelper::IsInState(m_Animator, m_StateName) && AnimatorHelper::IsPlaying(m_Animator);
}

void WaitWhileActive::ctor(Ref<NuvroEngine::GameObject> target)
{
    m_Target = std::move(target);
}

bool WaitWhileActive::keepWaiting()
{
    return m_Target->activeSelf();
}

void WaitForRealSeconds::ctor(float seconds)
{
    m_Remaining = seconds;
}

bool WaitForRealSeconds::keepWaiting()
{
    // The poll in the yield's own frame already subtracts that frame's delta: 1 s at 0.125 s per
    // frame ends on the eighth poll, and zero or negative seconds end on the first.
    m_Remaining -= NuvroEngine::Time::unscaledDeltaTime();
    return m_Remaining > 0.0f;
}

void WaitForTap::ctor()
{
    m_SkipFirstPoll = true;
}

bool WaitForTap::keepWaiting()
{
    // Returns before the button is read, so the press that led to the yield cannot also end it.
    if (m_SkipFirstPoll)
    {
        m_SkipFirstPoll = false;
        return true;
    }
    return !NuvroEngine::Input::GetMouseButtonDown(0);
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::WaitForAnimatorState, NuvroEngine::CustomYieldInstruction, "Game.Core.dll", "Game.Core", "WaitForAnimatorState")
{
    c.Field("animator", &Game::Core::WaitForAnimatorState::m_Animator);
    c.Field("stateName", &Game::Core::WaitForAnimatorState::m_StateName);
    c.Method("ctor", &Game::Core::WaitForAnimatorState::ctor);
    // Registered as a virtual property getter, matching the C++ override; the waits below do the
    // same.
    c.Method("get_keepWaiting", &Game::Core::WaitForAnimatorState::keepWaiting).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Core::WaitWhileActive, NuvroEngine::CustomYieldInstruction, "Game.Core.dll", "Game.Core", "WaitWhileActive")
{
    c.Field("target", &Game::Core::WaitWhileActive::m_Target);
    c.Method("ctor", &Game::Core::WaitWhileActive::ctor);
    c.Method("get_keepWaiting", &Game::Core::WaitWhileActive::keepWaiting).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Core::WaitForRealSeconds, NuvroEngine::CustomYieldInstruction, "Game.Core.dll", "Game.Core", "WaitForRealSeconds")
{
    c.Field("remaining", &Game::Core::WaitForRealSeconds::m_Remaining);
    c.Method("ctor", &Game::Core::WaitForRealSeconds::ctor);
    c.Method("get_keepWaiting", &Game::Core::WaitForRealSeconds::keepWaiting).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Core::WaitForTap, NuvroEngine::CustomYieldInstruction, "Game.Core.dll", "Game.Core", "WaitForTap")
{
    c.Field("skipFirstPoll", &Game::Core::WaitForTap::m_SkipFirstPoll);
    c.Method("ctor", &Game::Core::WaitForTap::ctor);
    c.Method("get_keepWaiting", &Game::Core::WaitForTap::keepWaiting).Virtual();
}
