#pragma once
// Yield instructions of the game's coroutines. The scheduler polls keepWaiting once a
// frame, starting in the frame the instruction is yielded, and resumes when it reads
// false.

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace NuvroEngine
{
class GameObject;
}

namespace Game::Core
{
// Waits while the animator is in the state and has not reached its end.
class WaitForAnimatorState : public NuvroEngine::CustomYieldInstruction
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::Animator> animator, ScriptRuntime::Ref<System::String> stateName);
    bool keepWaiting() override;

    ScriptRuntime::Ref<NuvroEngine::Animator> m_Animator;
    ScriptRuntime::Ref<System::String> m_StateName;
};

// Waits while the object's own active flag is set.
class WaitWhileActive : public NuvroEngine::CustomYieldInstruction
{
public:
    void ctor(ScriptRuntime::Ref<NuvroEngine::GameObject> target);
    bool keepWaiting() override;

    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Target;
};

// Counts unscaled time down while it is polled, so it runs on at time scale 0.
class WaitForRealSeconds : public NuvroEngine::CustomYieldInstruction
{
public:
    void ctor(float seconds);
    bool keepWaiting() override;

    float m_Remaining;
};

// Waits for the next press of the primary button; a press in the frame it is yielded
// does not count.
class WaitForTap : public NuvroEngine::CustomYieldInstruction
{
public:
    void ctor();
    bool keepWaiting() override;

    bool m_SkipFirstPoll;
};
} // namespace Game::Core
