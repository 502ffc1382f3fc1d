#pragma once
// The game's tween manager on the engine's clock: TweenHost::Step advances every
// running tween by the frame's scaled and unscaled deltas (Time.deltaTime and
// Time.unscaledDeltaTime), so unscaled tweens go on while the time scale is 0;
// TweenHost::LateStep does the same for the tweens of the late update.
// WaitForTweenCompletion is a yield instruction that lets a coroutine wait until a
// tween completes or is killed.

#include <memory>

#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Tweening
{
using ScriptRuntime::Ref;

class TweenHost : public ScriptRuntime::Object
{
public:
    static Tween::Manager& Manager();
    static void Step();
    // The late update's step, after the frame's updates.
    static void LateStep();
    // Makes the game object that steps the manager on the player loop (a TweenDriver,
    // kept across scene loads), unless it is there already.
    static void EnsureDriver();
    // Drops every tween, so that a restarted script runtime starts with none.
    static void Reset();

    // Control of the running tweens by id or by target object for script code; each
    // answers how many tweens it reached.
    static int32_t KillById(int32_t id, bool complete);
    static int32_t KillTarget(Ref<ScriptRuntime::Object> target, bool complete);
    static int32_t CompleteById(int32_t id);
    static int32_t PauseById(int32_t id);
    static int32_t PlayById(int32_t id);
    static bool IsTweeningById(int32_t id, bool playingOnly);
};

class WaitForTweenCompletion : public NuvroEngine::CustomYieldInstruction
{
public:
    static Ref<WaitForTweenCompletion> For(std::shared_ptr<Tween::Tween> tween);
    bool keepWaiting() override;

private:
    std::shared_ptr<Tween::Tween> m_Tween;
};
}
