#pragma once
// The status effects that take control from a side: the freeze that holds the side stopped
// and its roster shut for a while, its figure turning to ice, any action it had under way
// interrupted (a defeated figure's freeze ends at once, a damaging hit breaks it, and the
// frozen figure dodges no hit), the periodic stun that stops the side for a short time at
// every period until its time runs out, a copy of the meter flashing over it meanwhile and
// its sound at every stun, and the jam that makes the figure's damage waver.
// A resume that reaches a frozen or stunned side stops it again.

#include <cstdint>
#include <memory>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/HitResult.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class FreezeStatus : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kVisualPath = "Effects/FreezeVisual";
    // The figure's material value that shows the ice (0 none, 1 frozen through), and how
    // long it takes to come and go.
    static constexpr const char* kIntensityProperty = "_FreezeIntensity";
    static constexpr float kIntensitySeconds = 0.25f;

    // The input controller is the side's roster, whose touches the freeze shuts off; none
    // leaves the input alone.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<Game::Battle::TeamRoster> inputController,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override { CountDown(Remaining, ExpiryRoutine); }
    void OnReapply() override {}
    // Lets the side act again unless the whole battle is paused.
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    // The side was resumed while frozen: it stops again.
    void OnBattlerResumed();
    // The side's input was switched on again while frozen: it goes off again.
    void OnInputEnabled();
    // A frozen figure cannot dodge: the incoming hit's evasion is cleared before it lands.
    void OnIncomingHit(ScriptRuntime::Ref<Game::Battle::HitResult> hit);
    // A hit that was not evaded and did damage breaks the freeze.
    void OnDamaged(InfoRecord info) override;
    void OnFigureDefeated() { End(); }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    ScriptRuntime::Ref<Game::Battle::TeamRoster> InputController;
    // The special gauge of the frozen side, which the player cannot use meanwhile.
    ScriptRuntime::Ref<Game::Battle::AccessoryGauge> SideGauge;
    float Remaining;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Stats;
    // The figure frozen, whose ice is tweened in and out, and the pooled visual that
    // follows it.
    ScriptRuntime::Ref<Game::Battle::BattleFigure> Figure;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    RoutineHandle ExpiryRoutine;

private:
    void TweenIntensity(float to);
};

class PeriodicStunStatus : public Game::Abilities::StatusEffect
{
public:
    // The length of one flash of the stunned meter, a half-cycle of its blink.
    static constexpr float kFlashHalfCycle = 0.1f;
    // The colour the meter's copy flashes to, and where the copy sits before the meter.
    static constexpr Sprite2D::Color kFlashColour{0.0f, 0.0f, 0.0f, 0.75f};
    static constexpr float kCopyDepth = -13.0f;
    // The text shown over the side's figure when the stun takes hold.
    static constexpr const char* kStunnedKey = "battle_stunned";
    // The stun's pooled visual on the side (a little to the right on the second side): its
    // start clip plays at the start and at every stun, its loop after each start.
    static constexpr const char* kVisualPath = "Effects/StunVisual";
    static constexpr const char* kStartClip = "StunStart";
    static constexpr const char* kLoopClip = "StunLoop";
    static constexpr float kSecondSideVisualX = 0.8f;
    // The sound of every stun, at full volume.
    static constexpr const char* kStunSound = "Stunned";

    // The stats argument is not kept.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<Game::Figures::FigureInstance> stats,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float period, float stunLength);

    // The half-cycles the meter flashes in a stun of that length: its count of 0.1 s taken
    // to the nearest whole number (halves to even), raised by one when odd, so that the
    // flash ends where it began. A length that is no number gives 0 (with an error).
    static int32_t FlashHalfCycles(float stunLength);

    void OnApply() override;
    // The first stun comes on the first frame; the period counts only between stuns.
    void OnTick() override;
    // A second stun of the class restarts the time left, not the cycle.
    void OnReapply() override { Remaining = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void OnBattlerResumed();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    // A hidden copy of the side's meter, shown over it while stunned and flashing.
    ScriptRuntime::Ref<NuvroEngine::GameObject> MeterCopy;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> CopySprite;
    std::shared_ptr<Tween::Tweener<float>> FlashTween;
    float StunLength;
    float Period;
    float Duration;
    float StunTimer;
    float PeriodTimer;
    float Remaining;
    bool Stunned;
    int32_t FlashCount;
    RoutineHandle ExpiryRoutine;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    // The visual's clip player with its sprite, found in its children.
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteAnimatorComponent> VisualAnimator;
    // The handler of the start clip's end while it waits for it, 0 otherwise.
    int m_StartClipHandler = 0;

private:
    void StartStun();
    void EndStun();
    void PlayStartClip();
    void StopWaitingForStartClip();
};

// Makes the damage multiplier of the side's figure swing between two bounds, at 1.2 a
// second, for its duration, and puts it back to exactly 1 at its end; it marks every
// ability slot of the side with a visual over it, and meanwhile it locks an
// ability slot of the side at every interval (the first on its first frame), each lock
// lasting its own time, the last one ending with the jam. A second jam on the side is
// dropped; the first keeps its timers.
class AbilityJamStatus : public Game::Abilities::StatusEffect
{
public:
    static constexpr float kWaverRate = 1.2f;
    // The visual over each ability slot of the side while jammed, smaller on the second side.
    static constexpr const char* kSlotVisualPath = "Effects/JamSlotVisual";
    static constexpr float kSlotVisualDepth = -6.0f;
    static constexpr float kSecondSideVisualScale = 0.75f;

    // The magnitude is not used.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float waverMin,
              float waverMax, float magnitude, float interval, float lockDuration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    // One lock of the lock duration on the side.
    void OnInterval() override;
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    // Follows the side's figure (none without a figure).
    void BindToStats();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    float WaverMin;
    float WaverMax;
    float Interval;
    float LockDuration;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Stats;
    float Remaining;
    bool Rising;
    float PulseTimer;
    ScriptRuntime::Ref<AbilityLockStatus> CurrentLock;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> SlotVisuals;
    bool IsFirstSide;
    RoutineHandle PulseRoutine;
    RoutineHandle ExpiryRoutine;
};
} // namespace Game::AbilityEffects
