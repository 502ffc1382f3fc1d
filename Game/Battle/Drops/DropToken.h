#pragma once
// The small pickup a side's drop pops out as: it drifts away from where it appeared,
// blinks before its life runs out and can be collected until then, by the player's tap on
// the player's own tokens or by the computer after a random delay. A collected token flies
// to its side's roster and turns into the drop: a new capsule beside the player's figure,
// or a random drop type applied at once to the computer's figure.

#include <cstdint>

#include "Game/Core/Ui/TapInput.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Battle
{
class DropToken : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPrefabName = "DropToken";
    static constexpr float kDefaultLifetime = 6.0f;
    static constexpr float kFlyDelay = 0.3f;
    static constexpr float kFlySeconds = 0.333f;
    static constexpr float kPunchSeconds = 0.2f;
    static constexpr float kShrinkSeconds = 0.1f;
    static constexpr float kBlinkStart = 0.1f;
    static constexpr float kBlinkStep = 0.015f;
    static constexpr int32_t kBlinkCycles = 10;
    static constexpr float kComputerAlpha = 0.35f;
    static constexpr float kComputerRewardDelayLimit = 2.0f;
    static constexpr const char* kCollectState = "Collect";
    static constexpr const char* kCollectSound = "DropTokenCollect";
    static constexpr const char* kDropSound = "DropTokenDrop";
    static constexpr const char* kDriftRoutine = "DriftRoutine";
    static constexpr const char* kBlinkRoutine = "BlinkRoutine";
    static constexpr const char* kWarningKey = "battle_drop_warning";

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();

    void Init(bool playerSide, int32_t driftDirection);
    void Init(bool playerSide) { Init(playerSide, playerSide ? -1 : 1); }
    void Collect();
    void OnTapped() { Collect(); }
    // Whether the heal item button lets the battle go on (or there is none).
    static bool CanCollect();
    bool IsPlayerSide() const { return isPlayerSide; }
    bool IsCollected() const { return collected; }
    void ResetForReuse();
    void Despawn();

    ScriptRuntime::IEnumerator DriftRoutine();
    ScriptRuntime::IEnumerator BlinkRoutine();

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<NuvroEngine::Renderer> tokenRenderer;
    ScriptRuntime::Ref<Game::Core::TapInput> touchBehaviour;
    float lifetime;
    float remainingLife;
    float computerDelay;
    // The three flags an update tests sit side by side, followed by the blink's flag, so
    // that the update reads them with one load (ComputerCounts); keep them in this order.
    bool collected;
    bool isPlayerSide;
    // Whether the battle it was started in is an online versus battle.
    bool onlineVersus;
    bool blinkActive;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> capsuleRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> computerRoutine;
    int32_t direction;
    NuvroEngine::Vector3 drift;

    // Run-time state.
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_DriftRoutine;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_BlinkRoutine;

private:
    // A token's life running out, and the computer's delay, out of line and reached by a
    // jump: the update of a live token then keeps nothing for them (no second saved
    // register, no stack frame of its own).
    [[gnu::noinline, gnu::cold]] void Expire();
    // Collects, then runs out as the update would after it.
    [[gnu::noinline, gnu::cold]] void CollectForComputer();
    // A computer's token whose delay or life has run out: the collect when the delay has,
    // the expiry otherwise.
    [[gnu::noinline, gnu::cold]] void RunOutForComputer();
    bool ComputerCounts() const;
    void OnArrived();
    void StopOwnRoutines();
    void ReturnToPool();
    static void PlayTokenSound(const char* name);
    // The routines run on the spawner, which outlives the token's return to the pool.
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator CapsuleRoutine(ScriptRuntime::Ref<DropToken> token);
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator ComputerRewardRoutine(ScriptRuntime::Ref<DropToken> token, float delay);
};
} // namespace Game::Battle
