#pragma once
// The computer's player of one side: it does what a person does with the same controls.
// It taps the side's ability markers through the action manager, swaps through the
// side's roster and starts the side's accessory once its gauge is full. While it is
// enabled the side's touch inputs are off. It decides every decision interval, holds
// back at random unless its meter is full or the opponent has acted often, keeps one
// ability from following itself too often, looks after a hurt team, and lets its active
// figure avoid only one or two hits in a row.

#include <cstdint>
#include <utility>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/ValueRanges.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Battle/TeamRoster.h"

namespace Game::Battle
{
class BattlePlayer : public SidePlayer
{
public:
    using Marker = ActionManager::Marker;
    using MarkerList = ActionManager::MarkerList;
    using TeamList = BattleManager::TeamList;
    using AbilityRef = ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>;
    using RecordRef = ScriptRuntime::Ref<Game::Figures::FigureStats>;

    // The abilities' categories the decisions single out: heals, and the category of
    // which two never follow each other.
    static constexpr int32_t kHealCategory = 4;
    static constexpr int32_t kNoRepeatCategory = 6;
    // Below this level an ability may follow itself without limit.
    static constexpr int32_t kFreeRepeatLevel = 3;
    // The behaviour names of the two abilities used once in a row at most: one that
    // needs a status on either figure, one that needs its earlier tokens collected.
    static constexpr const char* kStatusGatedBehaviour = "MirrorStatusBehaviour";
    static constexpr const char* kTokenGatedBehaviour = "TokenScatterBehaviour";
    static constexpr const char* kTokenPendingText = "BattlePlayer: the earlier tokens are still out; the ability waits";
    // The status kinds that let the status-gated ability be used: one on the opponent or
    // one on the own side.
    static constexpr int32_t kOpponentGateKind = 1;
    static constexpr int32_t kOwnGateKind = 2;

    // What the decisions ask of the side's statuses, which the status effects install:
    // whether an amplified attack is pointless now, and whether a guard is.
    struct StatusGates
    {
        bool (*blocksAmplifiedAttack)(const ActionManager& side) = nullptr;
        bool (*blocksGuard)(const ActionManager& side) = nullptr;
    };
    static void InstallStatusGates(StatusGates gates);

    virtual ~BattlePlayer() = default;

    void ctor();
    virtual void Awake();
    virtual void Start();
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void OnDestroy();
    virtual void Update();

    virtual void Decide();
    virtual bool TrySwap();
    virtual void UseMarker(Marker marker);
    virtual void OnBeforeHit(ScriptRuntime::Ref<HitResult> hit);
    virtual void OnAfterHit(ScriptRuntime::Ref<HitResult> hit);

    // The tuning, read anew on every call.
    virtual int32_t RepeatLimit();
    virtual float DecisionInterval();
    virtual float NoDecisionChance();
    virtual Game::Abilities::FloatRange PostAbilityDelay();
    virtual float HealThreshold();
    virtual Game::Abilities::IntRange AbilitiesBeforeSwap();
    virtual float SwapChance();
    virtual int32_t ForceAfterOpponentAbilities() { return 5; }

    bool DecisionsEnabled() const { return m_DecisionsEnabled; }
    void set_DecisionsEnabled(bool value) { m_DecisionsEnabled = value; }

    // Whether a living record of the team is below the share of its health.
    static bool AnyBelowHealth(const TeamList& team, float fraction);
    bool CanUse(const AbilityRef& ability);
    RecordRef PickSwapTarget();

    void OnOwnAbilityExecuting(ScriptRuntime::Ref<ActionManager> manager, RecordRef record, AbilityRef ability);
    void OnOpponentAbilityExecuting(ScriptRuntime::Ref<ActionManager> manager, RecordRef record, AbilityRef ability);
    void OnOwnFigureChanged();
    void OnOpponentFigureChanged();

    // The use counter of the ability on the active figure (0 for one not counted).
    int32_t UseCountOf(const AbilityRef& ability) const;
    // The repeat limits of an ability: its own limit when it has one, else the table's
    // entry for its category (or its behaviour name), else RepeatLimit.
    int32_t CategoryLimitOf(const Game::Abilities::AbilityDefinition& ability);
    int32_t NameLimitOf(const Game::Abilities::AbilityDefinition& ability);
    // The avoided hits in a row of a record, and how many it may avoid in a row.
    int32_t AvoidStreakOf(const RecordRef& record) const;
    int32_t AvoidLimitOf(const RecordRef& record) const;

    // The definition's readings the decisions use.
    static int32_t CategoryOf(const Game::Abilities::AbilityDefinition& ability) { return ability.Kind(); }
    static int32_t SubKindOf(const Game::Abilities::AbilityDefinition& ability) { return ability.StatusKind(); }
    static int32_t VariantOf(const Game::Abilities::AbilityDefinition& ability) { return ability.StatusMode(); }
    static int32_t MagnitudeOf(const Game::Abilities::AbilityDefinition& ability) { return ability.SecondaryValue(); }
    static bool HasOwnRepeatLimit(const Game::Abilities::AbilityDefinition& ability) { return ability.CpuFlag(); }
    static int32_t OwnRepeatLimitOf(const Game::Abilities::AbilityDefinition& ability) { return ability.CpuValue(); }

    ScriptRuntime::Ref<BattleManager> m_BattleManager;
    ScriptRuntime::Ref<ActionManager> m_ActionManager;
    ScriptRuntime::Ref<BattleFigure> m_Figure;
    RecordRef m_Stats;
    ScriptRuntime::Ref<TeamRoster> m_Roster;
    TeamList m_Team;
    ScriptRuntime::Ref<AccessoryGauge> m_AccessoryGauge;
    ScriptRuntime::Ref<ActionManager> m_OpponentActionManager;
    ScriptRuntime::Ref<BattleFigure> m_OpponentFigure;
    TeamList m_OpponentTeam;
    int32_t m_OpponentAbilityCount;
    float m_DecisionTimer;
    bool m_ForceDecision;
    AbilityRef m_LastAbility;
    int32_t m_AbilitiesSinceSwap;
    int32_t m_AbilitiesBeforeSwap;
    // Insertion-ordered: the use counters of the active figure's abilities, and per record
    // the avoided hits in a row and the number allowed.
    std::vector<std::pair<AbilityRef, int32_t>> m_UseCounts;
    std::vector<std::pair<RecordRef, int32_t>> m_AvoidStreaks;
    std::vector<std::pair<RecordRef, int32_t>> m_AvoidLimits;
    bool m_DecisionsEnabled;

protected:
    // The side's touch inputs on or off: every marker's touch item, the roster's and the
    // gauge's.
    void SetTouchInputs(bool enabled);
    void CountUse(const AbilityRef& ability);
    bool IsOnlineBattle() const;

private:
    // The decision's pool steps; reused between decisions.
    std::vector<Marker> m_Pool;
    std::vector<Marker> m_Heals;

    Marker TakeUsableFrom(std::vector<Marker>& pool);
    void RemoveFirst(std::vector<Marker>& pool, bool (*test)(const Game::Abilities::AbilityDefinition&));
    bool TokenStillOut() const;
    void ClearIfAllUsedUp();
    void UnbindRecord();
    static int32_t& EntryOf(std::vector<std::pair<RecordRef, int32_t>>& entries, const RecordRef& record, int32_t initial);
};
} // namespace Game::Battle
