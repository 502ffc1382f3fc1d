#pragma once
// The two effects that sit on a side and refuse other status effects for as long as they
// last, written as one class with the differences of each:
//   - the buff block (negative) refuses the removable positive effects other than the
//     evasive stance, and every heal; as it starts it ends such effects on every living
//     member of its team and on the side, with a screen flash and overlay;
//   - the debuff ward (positive) refuses every negative effect, removable or not.
// A refused effect ends at once and never starts, with the refusal's text over the side's
// figure. Effects added while the battle is paused start (their timers stand still) and
// are ended when it resumes, the last added first, with the text once. The refusal follows
// the side's figure through swaps; without a figure the timer stands still. A second
// effect of the class on the side only renews the running one's time.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/HealInfo.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class RefusingStatusEffect : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;
    using EffectList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Abilities::StatusEffect>>;

    static constexpr const char* kHaloOutroStartEvent = "HaloOutroStart";
    static constexpr const char* kHaloOutroEndEvent = "HaloOutroEnd";
    static constexpr const char* kHaloOutroState = "Outro";

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { TimeLeft = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    // Whether the effect is one this class refuses.
    virtual bool Refuses(Game::Abilities::StatusEffect& effect) = 0;

    void OnFigureChanged();
    void OnStatusEffectAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnHealIncoming(ScriptRuntime::Ref<HealInfo> heal);
    void OnBattleResumed();
    void OnHaloEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    float Duration;
    float TimeLeft;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Stats> TargetStats;
    ScriptRuntime::Ref<EffectList> BlockedWhilePaused;
    ScriptRuntime::Ref<NuvroEngine::GameObject> HaloVisual;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AuraParticles;
    RoutineHandle SeedRoutine;
    // The halo's event relay and animator while its outro plays.
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> m_HaloRelay;
    ScriptRuntime::Ref<NuvroEngine::Animator> m_HaloAnimator;

protected:
    // What tells the two apart.
    struct Traits
    {
        bool blocksHeals;
        bool cleansesTeam;
        bool fadesAura;
        const char* blockedKey;
        const char* haloPath;
        const char* auraPath;
    };
    virtual const Traits& Own() const = 0;

private:
    void BindFigure(bool subscribe);
    void ShowBlocked();
    void CleanseTeam();
    void SpawnScreenVisuals();
    void SpawnHaloAndAura();
    void EndHalo();
};

class BuffBlockEffect : public RefusingStatusEffect
{
public:
    static constexpr const char* kBlockedKey = "battle_blocked";
    static constexpr const char* kFlashPath = "Effects/BuffBlockFlash";
    static constexpr const char* kOverlayPath = "Effects/BuffBlockOverlay";
    static constexpr const char* kHaloPath = "Effects/BuffBlockHalo";
    static constexpr const char* kAuraPath = "Effects/BuffBlockAura";

    int32_t Polarity() override { return 2; }
    // The removable positive effects, the evasive stance excepted.
    bool Refuses(Game::Abilities::StatusEffect& effect) override;

protected:
    const Traits& Own() const override;
};

class DebuffWardEffect : public RefusingStatusEffect
{
public:
    static constexpr const char* kWardedKey = "battle_warded";
    static constexpr const char* kHaloPath = "Effects/DebuffWardHalo";
    static constexpr const char* kAuraPath = "Effects/DebuffWardAura";

    int32_t Polarity() override { return 1; }
    bool Refuses(Game::Abilities::StatusEffect& effect) override { return effect.Polarity() == 2; }

protected:
    const Traits& Own() const override;
};
} // namespace Game::AbilityEffects
