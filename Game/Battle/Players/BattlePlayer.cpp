/*
 * Drives one side of a battle by computer: frame updates count down a timer, and each time it runs
 * out one decision swaps the figure, taps one ability marker or does nothing. Awake must run
 * before Start, since Start uses the action manager found there to tell which side this is and to
 * subscribe to both sides' events. Those events keep the active figure, its use counters and the
 * opponent's ability count current between decisions. A tap feeds back into the same state: it
 * updates the last ability and the counters that CanUse reads, and lengthens the timer.
 */
#include "Game/Battle/Players/BattlePlayer.h"

#include <cstring>

#include "Game/Battle/BattlePickup.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Battle
{
namespace
{
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;

// Shared by all players of both sides. Until InstallStatusGates is called both pointers are null,
// and Decide then skips the two checks.
BattlePlayer::StatusGates s_StatusGates;

// One category limited below the general limit: two of its abilities never follow each
// other, whatever the figure's level.
constexpr int32_t kLimitedCategory = BattlePlayer::kNoRepeatCategory;
constexpr int32_t kLimitedCategoryRepeats = 1;
// Applies to the two behaviours named in NameLimitOf, unless the ability carries its own repeat
// limit, which wins.
constexpr int32_t kLimitedBehaviourRepeats = 1;

// Compared in place: decisions run many times a second and make no text of their own.
bool NameIs(const Ref<System::String>& name, const char* text)
{
    if (name == nullptr)
        return false;
    const std::u16string_view chars = name->View();
    const size_t length = std::strlen(text);
    if (chars.size() != length)
        return false;
    // The cast through unsigned char keeps a byte above 127 from being sign-extended where char is
    // signed.
    for (size_t i = 0; i < length; ++i)
        if (chars[i] != static_cast<char16_t>(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

bool HoldsStatusOfKind(const Ref<ActionManager::StatusList>& statuses, int32_t kind)
{
    if (statuses == nullptr)
        return false;
    for (const Ref<Game::Abilities::StatusEffect>& status : *statuses.Get())
        if (status != nullptr && status->Polarity() == kind)
            return true;
    return false;
}

// A magnitude of 0 or less fails the test, so such an ability stays in the pool even while the
// gate blocks amplified attacks.
bool IsAmplifiedAttack(const AbilityDefinition& ability)
{
    return BattlePlayer::CategoryOf(ability) == 2 && BattlePlayer::SubKindOf(ability) == 2 && BattlePlayer::MagnitudeOf(ability) > 0;
}

bool IsGuard(const AbilityDefinition& ability)
{
    return BattlePlayer::CategoryOf(ability) == 2 && BattlePlayer::SubKindOf(ability) == 6;
}

bool IsHeavyFinisher(const AbilityDefinition& ability)
{
    return BattlePlayer::CategoryOf(ability) == 3 && BattlePlayer::VariantOf(ability) == 2;
}

bool IsStatusGated(const AbilityDefinition& ability)
{
    return NameIs(ability.BehaviourTypeName(), BattlePlayer::kStatusGatedBehaviour);
}

// The share of the meter from which the heavy finisher is kept back.
constexpr float kFinisherMeterShare = 0.85f;
// The chance a hurt team looks for a heal first, and the chance a merely scratched team
// lets heals into the pool.
constexpr float kHealFirstChance = 0.25f;
constexpr float kScratchedHealChance = 0.5f;
} // namespace

// Replaces both gates together: a member left null in the argument switches that check off.
void BattlePlayer::InstallStatusGates(StatusGates gates)
{
    s_StatusGates = gates;
}

void BattlePlayer::ctor()
{
    // Decisions are on from construction; set_DecisionsEnabled(false) makes Update return at once,
    // which also freezes the timer.
    m_DecisionsEnabled = true;
}

int32_t BattlePlayer::RepeatLimit()
{
    return BattleTuning::Current().ComputerRepeatLimit();
}
float BattlePlayer::DecisionInterval()
{
    return BattleTuning::Current().ComputerDecisionInterval();
}
float BattlePlayer::NoDecisionChance()
{
    return BattleTuning::Current().ComputerNoDecisionChance();
}
Game::Abilities::FloatRange BattlePlayer::PostAbilityDelay()
{
    return BattleTuning::Current().ComputerPostAbilityDelay();
}
float BattlePlayer::HealThreshold()
{
    return BattleTuning::Current().ComputerHealThreshold();
}
Game::Abilities::IntRange BattlePlayer::AbilitiesBeforeSwap()
{
    return BattleTuning::Current().ComputerAbilitiesBeforeSwap();
}
float BattlePlayer::SwapChance()
{
    return BattleTuning::Current().ComputerSwapChance();
}

void BattlePlayer::Awake()
{
    m_ActionManager = GetComponent<ActionManager>();
    // The first decision waits one full interval instead of falling on the first frame.
    m_DecisionTimer = DecisionInterval();
    m_AbilitiesBeforeSwap = AbilitiesBeforeSwap().Random();
}

void BattlePlayer::Start()
{
    m_BattleManager = BattleManager::Instance();
    // Leaving here subscribes to nothing, and Update stays idle too because it tests the same two
    // pointers.
    if (m_BattleManager == nullptr || m_ActionManager == nullptr)
        return;
    // Identity decides the side: a manager that is not the first side's is treated as the
    // second's, and the opponent's members are taken from the other side.
    const bool firstSide = m_ActionManager.Get() == m_BattleManager->FirstSideActions().Get();
    m_Roster = firstSide ? m_BattleManager->m_FirstRoster : m_BattleManager->m_SecondRoster;
    m_Team = firstSide ? m_BattleManager->m_FirstTeam : m_BattleManager->m_SecondTeam;
    m_AccessoryGauge = firstSide ? m_BattleManager->m_FirstGauge : m_BattleManager->m_SecondGauge;
    m_OpponentActionManager = firstSide ? m_BattleManager->m_SecondActions : m_BattleManager->m_FirstActions;
    m_OpponentTeam = firstSide ? m_BattleManager->m_SecondTeam : m_BattleManager->m_FirstTeam;

    m_ActionManager->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattlePlayer::OnOwnAbilityExecuting));
    m_ActionManager->add_FigureChanged(BattleEvent<>::Handler(this, &BattlePlayer::OnOwnFigureChanged));
    // Called by hand because the figure may already be in place, in which case no change event
    // would bind its record.
    OnOwnFigureChanged();
    if (m_OpponentActionManager != nullptr)
    {
        m_OpponentActionManager->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattlePlayer::OnOpponentAbilityExecuting));
        m_OpponentActionManager->add_FigureChanged(BattleEvent<>::Handler(this, &BattlePlayer::OnOpponentFigureChanged));
        OnOpponentFigureChanged();
    }
    // Repeated here because the roster and gauge are known only now; an earlier OnEnable could not
    // have reached their inputs.
    OnEnable();
}

void BattlePlayer::OnEnable()
{
    SetTouchInputs(false);
}

void BattlePlayer::OnDisable()
{
    SetTouchInputs(true);
}

// Each part is optional, so a side without markers, roster or gauge is handled by skipping it.
// This makes it harmless to call before Start has filled the members.
void BattlePlayer::SetTouchInputs(bool enabled)
{
    if (m_ActionManager != nullptr && m_ActionManager->m_Markers != nullptr)
        for (const Marker& marker : *m_ActionManager->m_Markers.Get())
            if (marker != nullptr)
                if (Ref<Sprite2DToolkit::UIItemComponent> touch = marker->GetComponent<Sprite2DToolkit::UIItemComponent>(); touch != nullptr)
                    touch->set_enabled(enabled);
    if (m_Roster != nullptr && m_Roster->m_InputBehaviour != nullptr)
        m_Roster->m_InputBehaviour->set_enabled(enabled);
    if (m_AccessoryGauge != nullptr && m_AccessoryGauge->m_Button != nullptr)
        m_AccessoryGauge->m_Button->set_enabled(enabled);
}

// Must run while m_Stats still points at the old record; once the member is overwritten the
// handlers on that record can no longer be found and removed.
void BattlePlayer::UnbindRecord()
{
    if (m_Stats == nullptr)
        return;
    m_Stats->remove_DamageIncoming(Game::Figures::FigureStats::DamageHandler(this, &BattlePlayer::OnBeforeHit));
    m_Stats->remove_DamageTaken(Game::Figures::FigureStats::DamageHandler(this, &BattlePlayer::OnAfterHit));
}

// Every handler added in Start or on a figure change is taken off here, since the managers and
// records may outlive this object and would otherwise call into it. The handlers are rebuilt from
// the same object and method to match those added.
void BattlePlayer::OnDestroy()
{
    UnbindRecord();
    m_Stats = nullptr;
    if (m_ActionManager != nullptr)
    {
        m_ActionManager->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattlePlayer::OnOwnAbilityExecuting));
        m_ActionManager->remove_FigureChanged(BattleEvent<>::Handler(this, &BattlePlayer::OnOwnFigureChanged));
    }
    m_ActionManager = nullptr;
    if (m_OpponentActionManager != nullptr)
    {
        m_OpponentActionManager->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattlePlayer::OnOpponentAbilityExecuting));
        m_OpponentActionManager->remove_FigureChanged(BattleEvent<>::Handler(this, &BattlePlayer::OnOpponentFigureChanged));
    }
    m_OpponentActionManager = nullptr;
}

// Finds the record by identity and appends an entry with the initial count when there is none. The
// reference points into the vector, so use it at once: the next append may move the entries.
int32_t& BattlePlayer::EntryOf(std::vector<std::pair<RecordRef, int32_t>>& entries, const RecordRef& record, int32_t initial)
{
    for (auto& [held, count] : entries)
        if (held.Get() == record.Get())
            return count;
    entries.emplace_back(record, initial);
    return entries.back().second;
}

// Moves the damage handlers from the old record to the new one and resets the memory that belongs
// to a figure. It also runs once from Start, when there is no old record to unbind.
void BattlePlayer::OnOwnFigureChanged()
{
    if (m_ActionManager == nullptr)
        return;
    const Ref<BattleFigure>& figure = m_ActionManager->Figure();
    RecordRef current = figure != nullptr ? figure->Stats() : nullptr;
    if (m_Stats != nullptr)
    {
        UnbindRecord();
        // Only a real change of record forgets the last ability and starts a new swap count. An
        // event for the same record keeps both, though the use counters are still zeroed further
        // down.
        if (current.Get() != m_Stats.Get())
        {
            m_LastAbility = nullptr;
            m_AbilitiesSinceSwap = 0;
            m_AbilitiesBeforeSwap = AbilitiesBeforeSwap().Random();
            m_UseCounts.clear();
        }
    }
    m_Figure = figure;
    m_Stats = current;
    // Without a record there are no handlers and no counters; the next figure change binds again.
    if (m_Stats == nullptr)
        return;
    m_Stats->add_DamageIncoming(Game::Figures::FigureStats::DamageHandler(this, &BattlePlayer::OnBeforeHit));
    m_Stats->add_DamageTaken(Game::Figures::FigureStats::DamageHandler(this, &BattlePlayer::OnAfterHit));
    // The limit is drawn once per record and kept across swaps, as is the streak, so a figure that
    // leaves and returns goes on where it stopped.
    bool hasLimit = false;
    for (const auto& [held, limit] : m_AvoidLimits)
        hasLimit = hasLimit || held.Get() == m_Stats.Get();
    if (!hasLimit)
        m_AvoidLimits.emplace_back(m_Stats, NuvroEngine::Random::Range(1, 3));
    // Seeds a zero for each ability of the new figure. An ability missing from the list also reads
    // as 0 and is added by CountUse on its first use.
    m_UseCounts.clear();
    if (m_Stats->Abilities() != nullptr)
        for (const AbilityRef& ability : *m_Stats->Abilities().Get())
            m_UseCounts.emplace_back(ability, 0);
}

void BattlePlayer::OnOpponentFigureChanged()
{
    if (m_OpponentActionManager != nullptr)
        m_OpponentFigure = m_OpponentActionManager->Figure();
}

void BattlePlayer::OnOwnAbilityExecuting(Ref<ActionManager>, RecordRef, AbilityRef)
{
    // An ability of this side ends the opponent's run, so only abilities the opponent executes
    // without an answer add up.
    m_OpponentAbilityCount = 0;
}

void BattlePlayer::OnOpponentAbilityExecuting(Ref<ActionManager>, RecordRef, AbilityRef)
{
    ++m_OpponentAbilityCount;
    // With the default of 5, the fifth unanswered ability sets the flag. It stays set until
    // UseMarker taps a marker, and it skips only the random hold-back in Decide, not the timer.
    if (m_OpponentAbilityCount >= ForceAfterOpponentAbilities())
        m_ForceDecision = true;
}

int32_t BattlePlayer::AvoidStreakOf(const RecordRef& record) const
{
    for (const auto& [held, count] : m_AvoidStreaks)
        if (held.Get() == record.Get())
            return count;
    return 0;
}

int32_t BattlePlayer::AvoidLimitOf(const RecordRef& record) const
{
    for (const auto& [held, count] : m_AvoidLimits)
        if (held.Get() == record.Get())
            return count;
    return 0;
}

// Cancels a dodge once the record has used up its allowance. With a limit of 2, two hits may be
// dodged; on the third the streak of 2 meets the limit and the dodge flag is cleared.
void BattlePlayer::OnBeforeHit(Ref<HitResult> hit)
{
    if (hit == nullptr || m_Stats == nullptr)
        return;
    bool streaking = false;
    // A record that has not been hit yet has no streak entry and is never forced to take the hit,
    // even though AvoidLimitOf would give 0 for an unknown record.
    for (const auto& [held, count] : m_AvoidStreaks)
        if (held.Get() == m_Stats.Get())
            streaking = count >= AvoidLimitOf(m_Stats);
    if (streaking)
        hit->dodged = false;
}

// Counts the outcome after OnBeforeHit has had its say: a dodge lengthens the streak, a landed hit
// sets it to 0 and draws a new limit of 1 or 2 for the next run.
void BattlePlayer::OnAfterHit(Ref<HitResult> hit)
{
    if (hit == nullptr || m_Stats == nullptr)
        return;
    if (hit->dodged)
    {
        ++EntryOf(m_AvoidStreaks, m_Stats, 0);
        return;
    }
    EntryOf(m_AvoidStreaks, m_Stats, 0) = 0;
    EntryOf(m_AvoidLimits, m_Stats, 0) = NuvroEngine::Random::Range(1, 3);
}

// With no setup the battle counts as not online, so UseMarker keeps its readiness check.
bool BattlePlayer::IsOnlineBattle() const
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == kRemoteMode;
}

void BattlePlayer::Update()
{
    if (!m_DecisionsEnabled || m_ActionManager == nullptr || m_BattleManager == nullptr)
        return;
    // The timer stands still in all these states, so time spent paused, acting or sustaining does
    // not count towards the next decision.
    if (m_ActionManager->IsDisabled() || m_BattleManager->IsPaused() || m_ActionManager->IsActing() || m_ActionManager->IsSustaining())
        return;
    if (BattleManager::CurrentSetup() == nullptr)
        return;
    // Adding to the timer instead of assigning keeps both the overshoot and the wait UseMarker put
    // in. For example, -0.02 left over, a post-ability delay of 1.0 and an interval of 0.5 give
    // 1.48 seconds until the next decision.
    if (m_DecisionTimer <= 0.0f)
    {
        Decide();
        // Read after the decision, which may have added the wait after an ability.
        m_DecisionTimer += DecisionInterval();
    }
    else
    {
        m_DecisionTimer -= NuvroEngine::Time::deltaTime();
    }
}

// The comparison is strict, so a fraction of 1.0 asks whether a living figure has lost any health
// at all. Fallen figures are passed over and do not make a team count as hurt.
bool BattlePlayer::AnyBelowHealth(const TeamList& team, float fraction)
{
    if (team == nullptr)
        return false;
    for (const RecordRef& record : *team.Get())
        if (record != nullptr && record->IsAlive() && record->HealthRatio() < fraction)
            return true;
    return false;
}

int32_t BattlePlayer::UseCountOf(const AbilityRef& ability) const
{
    for (const auto& [held, count] : m_UseCounts)
        if (held.Get() == ability.Get())
            return count;
    return 0;
}

int32_t BattlePlayer::CategoryLimitOf(const AbilityDefinition& ability)
{
    if (HasOwnRepeatLimit(ability))
        return OwnRepeatLimitOf(ability);
    if (CategoryOf(ability) == kLimitedCategory)
        return kLimitedCategoryRepeats;
    return RepeatLimit();
}

// Works beside CategoryLimitOf: CanUse demands a count below both, so the lower of the two limits
// is the one that holds.
int32_t BattlePlayer::NameLimitOf(const AbilityDefinition& ability)
{
    if (HasOwnRepeatLimit(ability))
        return OwnRepeatLimitOf(ability);
    if (NameIs(ability.BehaviourTypeName(), kStatusGatedBehaviour) || NameIs(ability.BehaviourTypeName(), kTokenGatedBehaviour))
        return kLimitedBehaviourRepeats;
    return RepeatLimit();
}

// Decides on repetition only; readiness is filtered earlier, in Decide.
bool BattlePlayer::CanUse(const AbilityRef& ability)
{
    if (ability == nullptr)
        return false;
    // Stands before the level test on purpose of order: two abilities of this category are refused
    // in succession even to a figure below kFreeRepeatLevel, and even if they are different
    // abilities.
    if (m_LastAbility != nullptr && CategoryOf(*ability.Get()) == kNoRepeatCategory && CategoryOf(*m_LastAbility.Get()) == kNoRepeatCategory)
        return false;
    if (m_Stats != nullptr && m_Stats->Level < kFreeRepeatLevel)
        return true;
    // The limits bind only an ability that would follow itself. After any other ability, or with
    // no last ability, it is free whatever its counter says.
    if (ability.Get() != m_LastAbility.Get())
        return true;
    const int32_t count = UseCountOf(ability);
    return count < CategoryLimitOf(*ability.Get()) && count < NameLimitOf(*ability.Get());
}

// Picks evenly among the team's other records that may enter, by counting them, drawing a number
// and walking to that candidate. Null means no swap is possible now: the roster refuses input, the
// team has fewer than two records, or no one may enter.
BattlePlayer::RecordRef BattlePlayer::PickSwapTarget()
{
    if (m_Roster == nullptr || !m_Roster->AcceptsInput() || m_Team == nullptr || m_Team->Count() < 2)
        return nullptr;
    int32_t candidates = 0;
    for (const RecordRef& record : *m_Team.Get())
        if (record != nullptr && record.Get() != m_Stats.Get() && SwapLock::CanEnter(record))
            ++candidates;
    if (candidates == 0)
        return nullptr;
    int32_t chosen = NuvroEngine::Random::Range(0, candidates);
    // The decrement comes last in the condition, so only real candidates use up the draw. With two
    // candidates and a draw of 1, the first lowers it to 0 and the second is returned.
    for (const RecordRef& record : *m_Team.Get())
        if (record != nullptr && record.Get() != m_Stats.Get() && SwapLock::CanEnter(record) && chosen-- == 0)
            return record;
    return nullptr;
}

// The voluntary swap: allowed only after enough abilities, then left to chance. The ability count
// is not reset here but in OnOwnFigureChanged, once the record has really changed.
bool BattlePlayer::TrySwap()
{
    if (m_Roster == nullptr || !m_Roster->AcceptsInput() || m_AbilitiesSinceSwap < m_AbilitiesBeforeSwap)
        return false;
    const float chance = SwapChance();
    // The test for a chance above 0 matters because the random value can be exactly 0, which would
    // otherwise pass with swapping turned off.
    if (chance > 0.0f && chance >= NuvroEngine::Random::value())
    {
        if (RecordRef target = PickSwapTarget(); target != nullptr)
        {
            m_Roster->SelectFigure(target, false);
            return true;
        }
    }
    return false;
}

// Draws without putting back until CanUse agrees, which gives every usable marker the same chance.
// The pool is used up on the way, so the caller must not rely on its contents afterwards.
BattlePlayer::Marker BattlePlayer::TakeUsableFrom(std::vector<Marker>& pool)
{
    // Each entry drawn leaves the pool, so an exhausted pool gives no choice.
    while (!pool.empty())
    {
        const int32_t index = NuvroEngine::Random::Range(0, static_cast<int32_t>(pool.size()));
        Marker drawn = std::move(pool[static_cast<size_t>(index)]);
        pool.erase(pool.begin() + index);
        if (CanUse(drawn->Definition()))
            return drawn;
    }
    return nullptr;
}

// Takes out one match at most; further markers that pass the test stay. Entries need a marker and
// a definition, which Decide ensures when it fills the pool. Returning right after the erase
// avoids using the invalidated iterator.
void BattlePlayer::RemoveFirst(std::vector<Marker>& pool, bool (*test)(const AbilityDefinition&))
{
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if (test(*(*it)->Definition().Get()))
        {
            pool.erase(it);
            return;
        }
}

// One spawned token not yet collected is enough; with no spawner there is nothing to wait for.
bool BattlePlayer::TokenStillOut() const
{
    Ref<TokenSpawner> spawner = TokenSpawner::Existing();
    if (spawner == nullptr)
        return false;
    for (const Ref<NuvroEngine::GameObject>& spawned : spawner->m_Spawned)
        if (spawned != nullptr)
            if (Ref<BattlePickup> token = spawned->GetComponent<BattlePickup>(); token != nullptr && !token->Collected)
                return true;
    return false;
}

// Works from the strongest reason down: a swap, then the accessory, then the random hold-back, a
// heal, the general pool, and last a swap for want of anything usable. At most one marker is
// tapped per call.
void BattlePlayer::Decide()
{
    if (m_ActionManager == nullptr || m_ActionManager->m_Markers == nullptr)
        return;
    // The ready markers, in the manager's order.
    std::vector<Marker>& ready = m_Pool;
    ready.clear();
    for (const Marker& marker : *m_ActionManager->m_Markers.Get())
        if (marker != nullptr && marker->Definition() != nullptr && marker->IsReady())
            ready.push_back(marker);

    // Placed before the test for ready markers, so a figure with nothing ready can still be
    // swapped out.
    if (TrySwap())
        return;
    // Starting the accessory does not end the decision; an ability may be tapped in the same call.
    if (m_AccessoryGauge != nullptr && m_AccessoryGauge->ChargeFraction() >= 1.0f)
        m_AccessoryGauge->ActivateByPlayer();
    if (ready.empty())
        return;
    if (!m_ForceDecision)
    {
        const float roll = NuvroEngine::Random::value();
        // A full meter overrides the hold-back. Approximately is used because the fraction is a
        // float and may miss 1 by a rounding error.
        if (roll <= NoDecisionChance() && !NuvroEngine::Mathf::Approximately(m_ActionManager->MeterFraction(), 1.0f))
            return;
    }

    Marker choice;
    bool healsAllowed = true;
    if (AnyBelowHealth(m_Team, HealThreshold()))
    {
        // Below the threshold a heal can come only from the draw that follows: at 0.25 it is tried
        // in about one decision in four, and in the others the general pool loses its heals.
        healsAllowed = false;
        std::vector<Marker>& heals = m_Heals;
        heals.clear();
        for (const Marker& marker : ready)
            if (CategoryOf(*marker->Definition().Get()) == kHealCategory)
                heals.push_back(marker);
        if (!heals.empty() && NuvroEngine::Random::value() <= kHealFirstChance)
            choice = TakeUsableFrom(heals);
    }
    if (choice == nullptr)
    {
        std::vector<Marker>& pool = ready;
        // Heals stay in the pool only for a team that is scratched but above the threshold, and
        // then about half the time. An unhurt team fails the health test, so its heals are always
        // removed.
        if (!(healsAllowed && AnyBelowHealth(m_Team, 1.0f) && NuvroEngine::Random::value() < kScratchedHealChance))
            std::erase_if(pool, [](const Marker& marker) { return CategoryOf(*marker->Definition().Get()) == kHealCategory; });
        if (m_ActionManager->MeterFraction() >= kFinisherMeterShare)
            RemoveFirst(pool, &IsHeavyFinisher);
        if (s_StatusGates.blocksAmplifiedAttack != nullptr && s_StatusGates.blocksAmplifiedAttack(*m_ActionManager.Get()))
            RemoveFirst(pool, &IsAmplifiedAttack);
        if (s_StatusGates.blocksGuard != nullptr && s_StatusGates.blocksGuard(*m_ActionManager.Get()))
            RemoveFirst(pool, &IsGuard);
        // Statuses are held in two places, on the figure's record and on the side's manager, and
        // either one opens the gate. The ability is dropped only if neither side offers its kind.
        const bool opponentGate = (m_OpponentFigure != nullptr && m_OpponentFigure->Stats() != nullptr &&
                                   HoldsStatusOfKind(m_OpponentFigure->Stats()->Statuses, kOpponentGateKind)) ||
                                  (m_OpponentActionManager != nullptr && HoldsStatusOfKind(m_OpponentActionManager->StatusEffects(), kOpponentGateKind));
        const bool ownGate = (m_Stats != nullptr && HoldsStatusOfKind(m_Stats->Statuses, kOwnGateKind)) ||
                             HoldsStatusOfKind(m_ActionManager->StatusEffects(), kOwnGateKind);
        if (!opponentGate && !ownGate)
            RemoveFirst(pool, &IsStatusGated);
        choice = TakeUsableFrom(pool);
    }

    if (choice != nullptr)
    {
        // Dropping the choice leads UseMarker to return without tapping, counting or adding a
        // delay. The return below it still ends the decision, so the fallback swap is not tried
        // and the next attempt comes after one interval.
        if (NameIs(choice->Definition()->BehaviourTypeName(), kTokenGatedBehaviour) && TokenStillOut())
        {
            NuvroEngine::Debug::Log(System::String::New(kTokenPendingText));
            choice = nullptr;
        }
        UseMarker(choice);
        return;
    }

    // Reached only when no ability could be chosen. Unlike TrySwap, this swap ignores the chance
    // and the number of abilities used.
    if (RecordRef target = PickSwapTarget(); target != nullptr)
    {
        m_Roster->SelectFigure(target, false);
        return;
    }
    ClearIfAllUsedUp();
}

// Forgets the repeat memory when it alone blocks the side. That is so if every marker with a
// definition holds the last ability and it has reached a limit; a single different ability keeps
// the memory, even if it is not ready yet. Relies on Decide having checked the manager and its
// markers.
void BattlePlayer::ClearIfAllUsedUp()
{
    const bool teamHurt = AnyBelowHealth(m_Team, 1.0f);
    for (const Marker& marker : *m_ActionManager->m_Markers.Get())
    {
        if (marker == nullptr || marker->Definition() == nullptr)
            continue;
        const AbilityDefinition& ability = *marker->Definition().Get();
        const int32_t count = UseCountOf(marker->Definition());
        const bool belowLimits = count < CategoryLimitOf(ability) && count < NameLimitOf(ability);
        const bool isLast = marker->Definition().Get() == m_LastAbility.Get();
        if (CategoryOf(ability) == kHealCategory && teamHurt)
        {
            if (!isLast || belowLimits)
                return;
            continue;
        }
        if (CategoryOf(ability) == kNoRepeatCategory && m_LastAbility != nullptr && CategoryOf(*m_LastAbility.Get()) != kNoRepeatCategory)
            return;
        if (!isLast || belowLimits)
            return;
    }
    m_LastAbility = nullptr;
    // Emptied counters read as 0, so an ability used once with a limit of 1 becomes usable again
    // at the next decision.
    m_UseCounts.clear();
}

// Raises the counter while an ability follows itself; a different ability starts at 1 and lowers
// the others by one, not below 0. The uses A, A, B leave A at 1 and B at 1; a further A sets A to
// 1 again and B to 0.
void BattlePlayer::CountUse(const AbilityRef& ability)
{
    if (ability.Get() == m_LastAbility.Get())
    {
        for (auto& [held, count] : m_UseCounts)
            if (held.Get() == ability.Get())
            {
                ++count;
                return;
            }
        m_UseCounts.emplace_back(ability, 1);
        return;
    }
    m_LastAbility = ability;
    bool counted = false;
    for (auto& [held, count] : m_UseCounts)
    {
        if (held.Get() == ability.Get())
        {
            count = 1;
            counted = true;
        }
        else if (count > 0)
        {
            --count;
        }
    }
    if (!counted)
        m_UseCounts.emplace_back(ability, 1);
}

// Taps the marker as a touch would and then books the use. The bookkeeping depends on the tap
// having been made, so the early returns leave the counters, the timer and the forced decision as
// they were.
void BattlePlayer::UseMarker(Marker marker)
{
    if (marker == nullptr)
        return;
    // Readiness is tested again only outside online battles; online, the marker is tapped without
    // this second test.
    if (!IsOnlineBattle() && !marker->IsReady())
        return;
    marker->RaiseTapped();
    m_ForceDecision = false;
    CountUse(marker->Definition());
    ++m_AbilitiesSinceSwap;
    // Adds to the running timer; Update then puts the normal interval on top, so the pause after
    // an ability is the sum of both.
    m_DecisionTimer += PostAbilityDelay().Random();
}
} // namespace Game::Battle

// Registers the class under its script name with SidePlayer as its base. The counters, streaks,
// limits and pools held in std::vector are not listed, so they cannot be reached by name through
// this table.
NUVRO_SCRIPT_CLASS(Game::Battle::BattlePlayer, Game::Battle::SidePlayer, "Game.Battle.dll", "Game.Battle", "BattlePlayer")
{
    using Game::Battle::BattlePlayer;
    c.Field("battleManager", &BattlePlayer::m_BattleManager);
    c.Field("actionManager", &BattlePlayer::m_ActionManager);
    c.Field("figure", &BattlePlayer::m_Figure);
    c.Field("stats", &BattlePlayer::m_Stats);
    c.Field("roster", &BattlePlayer::m_Roster);
    c.Field("team", &BattlePlayer::m_Team);
    c.Field("accessoryGauge", &BattlePlayer::m_AccessoryGauge);
    c.Field("opponentActionManager", &BattlePlayer::m_OpponentActionManager);
    c.Field("opponentFigure", &BattlePlayer::m_OpponentFigure);
    c.Field("opponentTeam", &BattlePlayer::m_OpponentTeam);
    c.Field("opponentAbilityCount", &BattlePlayer::m_OpponentAbilityCount);
    c.Field("decisionTimer", &BattlePlayer::m_DecisionTimer);
    c.Field("forceDecision", &BattlePlayer::m_ForceDecision);
    c.Field("lastAbility", &BattlePlayer::m_LastAbility);
    c.Field("abilitiesSinceSwap", &BattlePlayer::m_AbilitiesSinceSwap);
    c.Field("abilitiesBeforeSwap", &BattlePlayer::m_AbilitiesBeforeSwap);
    c.Field("decisionsEnabled", &BattlePlayer::m_DecisionsEnabled);
    c.Method("ctor", &BattlePlayer::ctor);
    // The Virtual mark goes with methods declared virtual in the class; keep the two in step when
    // a method changes.
    c.Method("Awake", &BattlePlayer::Awake).Virtual();
    c.Method("Start", &BattlePlayer::Start).Virtual();
    c.Method("OnEnable", &BattlePlayer::OnEnable).Virtual();
    c.Method("OnDisable", &BattlePlayer::OnDisable).Virtual();
    c.Method("OnDestroy", &BattlePlayer::OnDestroy).Virtual();
    c.Method("Update", &BattlePlayer::Update).Virtual();
    c.Method("Decide", &BattlePlayer::Decide).Virtual();
    c.Method("TrySwap", &BattlePlayer::TrySwap).Virtual();
    c.Method("UseMarker", &BattlePlayer::UseMarker).Virtual();
    c.Method("OnBeforeHit", &BattlePlayer::OnBeforeHit).Virtual();
    c.Method("OnAfterHit", &BattlePlayer::OnAfterHit).Virtual();
    c.Method("get_DecisionsEnabled", &BattlePlayer::DecisionsEnabled);
    c.Method("set_DecisionsEnabled", &BattlePlayer::set_DecisionsEnabled);
    c.Method("AnyBelowHealth", &BattlePlayer::AnyBelowHealth);
    c.Method("CanUse", &BattlePlayer::CanUse);
    c.Method("PickSwapTarget", &BattlePlayer::PickSwapTarget);
    c.Method("OnOwnAbilityExecuting", &BattlePlayer::OnOwnAbilityExecuting);
    c.Method("OnOpponentAbilityExecuting", &BattlePlayer::OnOpponentAbilityExecuting);
    c.Method("OnOwnFigureChanged", &BattlePlayer::OnOwnFigureChanged);
    c.Method("OnOpponentFigureChanged", &BattlePlayer::OnOpponentFigureChanged);
}
