#pragma once
// What makes a figure's item traits work. The controller of one figure record applies the
// item's permanent traits (trigger 0) as soon as the item is set and takes them off when it
// is cleared. While registered in a battle it listens, once per distinct trigger, to the
// events of the figure and of the battle; when one fires it draws one uniform value per
// trait of that trigger with a chance above 0, in list order, and applies (or removes) the
// effect of each whose chance is at least its draw. Leaving the battle removes the effect of
// every triggered trait once, whether it fired or not.
//
// Triggers: 3 a hit the figure lands that defeats its target (not the second team's last
// figure), 4 the figure's defeat, 6 the figure entering (apply) and leaving (remove), 7 its
// first entry in the battle, 8 the figure's reaction to a damaging hit, 9 a hit it takes
// (not evaded, not a trait's own hit, counting as a hit), 10 a critical hit it lands, 11 a
// hit it evades, 12 a heal it gives, 13 the start of the fight, 14 the figure swapping out,
// 15 every 3 s of unpaused battle time while it is its side's figure and the side is
// hasted. Other triggers have no event in this battle and never fire.
//
// Online every draw is seeded: the periodic check with a seed the master client agrees with
// the peer for each check, the other triggers with the room's shared seed, so both devices
// draw the same values. A peer's periodic check is run only when it comes from the master
// client for a figure whose controller is in the battle.

#include <cstdint>
#include <vector>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/FigureTraits.h"
#include "Game/Items/TraitItem.h"

namespace Game::AbilityEffects
{
class TraitController : public Game::Figures::FigureTraits
{
public:
    using Stats = Game::Figures::FigureInstance;
    using Entry = Game::Items::TraitEntry;
    using RoutineHandle = ScriptRuntime::Ref<NuvroEngine::Coroutine>;

    static constexpr int32_t kPermanent = 0;
    static constexpr int32_t kPeriodicTrigger = 15;
    static constexpr int32_t kNoSeed = -1;
    static constexpr float kPeriodSeconds = 3.0f;
    static constexpr const char* kDefeatingHitLogText = "Trait: a defeating hit of ";
    static constexpr const char* kPowerLogText = "Trait: power factor ";
    static constexpr const char* kGaugeLogText = "Trait: gauge factor ";
    static constexpr const char* kFreezeResistanceLogText = "Trait: freeze resistance ";
    static constexpr const char* kFizzleLogText = "Trait: fizzle chance ";
    static constexpr const char* kDrawWeightLogText = "Trait: drop weight of type ";
    static constexpr const char* kDrawWeightNowLogText = " is now ";
    // The clip of the coins a defeated figure throws out.
    static constexpr const char* kCoinSound = "TraitCoins";
    static constexpr float kCoinSoundDelay = 0.1f;
    static constexpr float kCoinDepth = -300.0f;

    void ctor(ScriptRuntime::Ref<Stats> owner);

    // The controller every figure record is made with.
    static ScriptRuntime::Ref<Game::Figures::FigureTraits> MakeFor(Game::Figures::FigureInstance& owner);

    // Nothing for the current item; another item first takes the current one off.
    void SetSource(ScriptRuntime::Ref<Game::Items::TraitItem> item) override;
    void ClearSource() override;
    void EnterBattle(Game::Battle::BattleManager& battle, Game::Battle::ActionManager& battler) override
    {
        RegisterBattle(ScriptRuntime::Ref<Game::Battle::BattleManager>(&battle), ScriptRuntime::Ref<Game::Battle::ActionManager>(&battler));
    }
    void LeaveBattle() override { UnregisterBattle(); }
    void ApplyPermanent();
    void RemovePermanent();
    void RegisterBattle(ScriptRuntime::Ref<Game::Battle::BattleManager> battle, ScriptRuntime::Ref<Game::Battle::ActionManager> battler);
    void UnregisterBattle();

    // The seeded step of a trigger: kNoSeed for none (offline the generator's own state).
    void Fire(int32_t trigger, bool remove, int32_t seed, ScriptRuntime::Ref<ScriptRuntime::Object> argument);
    // Applies or removes one trait's effect; the argument is the event's record, if any.
    void ApplyEffect(const ScriptRuntime::Ref<Entry>& entry, bool remove, const ScriptRuntime::Ref<ScriptRuntime::Object>& argument);
    void DealPendingDamage();
    // The periodic check: fires trigger 15 when the side holds a hasting meter speed.
    void PeriodicCheck(int32_t trigger, int32_t seed);

    static float DeltaTime() { return Game::Abilities::StatusEffect::DeltaTime(); }
    // A peer's periodic check for the figure with the serial, under the agreed seed.
    // Dropped (false) unless it comes from the master client for a registered controller.
    static bool HandlePeerRequest(int32_t figureSerial, int32_t trigger, int32_t seed, bool fromMasterClient);
    // The controllers bound to a running battle.
    static const std::vector<TraitController*>& RegisteredControllers();

    bool get_Applied() const { return Applied; }
    void set_Applied(bool value) { Applied = value; }
    bool get_Registered() const { return Registered; }
    void set_Registered(bool value) { Registered = value; }
    bool IsSubscribed(int32_t trigger) const;

    // Event handlers.
    void OnDefeatingHit(ScriptRuntime::Ref<Game::Battle::DamageInfo> hit);
    void OnDefeated();
    void OnFigureEntered(ScriptRuntime::Ref<Stats> figure);
    void OnFigureLeft(ScriptRuntime::Ref<Stats> figure);
    void OnFirstEntry(ScriptRuntime::Ref<Stats> figure);
    void OnHitTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> hit);
    void OnCriticalHit(ScriptRuntime::Ref<Game::Battle::DamageInfo> hit);
    void OnHitEvaded(ScriptRuntime::Ref<Game::Battle::DamageInfo> hit);
    void OnHealGiving(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> heal);
    void OnDamageReaction(ScriptRuntime::Ref<Game::Figures::HitArgs> reaction);
    void OnFightStarted();
    void OnSwappingOut();
    // Kind 4: the coins of the defeated figure, in shares that add up to the amount; a
    // first-side figure's coins fly to the other side's roster and pay nobody.
    ScriptRuntime::IEnumerator CoinRun(int32_t amount, ScriptRuntime::Ref<Stats> defeated);
    ScriptRuntime::IEnumerator PeriodicLoop();
    ScriptRuntime::IEnumerator SyncedPeriodicRequest(float countdownBefore);

    std::vector<int32_t> Subscribed;
    RoutineHandle PeriodicRun;
    int32_t PendingDamage;
    ScriptRuntime::Ref<Stats> PendingTarget;
    float PeriodicCountdown;
    RoutineHandle SeedRun;
    int32_t CoinShare;
    int32_t CoinRemainder;
    bool Applied;
    bool Registered;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    ScriptRuntime::Ref<Stats> Owner;
    ScriptRuntime::Ref<Game::Items::TraitItem> Source;

private:
    void SubscribeTriggers();
    void UnsubscribeTriggers();
    // Adds or removes the handler of a trigger; false for a trigger without an event.
    bool Listen(int32_t trigger, bool add);
    bool OwnerOnFirstSide() const;
    // Kind 10: the status of the entry's type on the side it names.
    void StartStatus(const Entry& entry, bool ownFirst);
};
} // namespace Game::AbilityEffects
