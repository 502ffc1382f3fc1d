/*
 * Runs the special rule of a battle from one driver component, picked by the kind in
 * BattleRuleState::Rule. The battle's opening calls BeginForBattle through an installed hook,
 * which finds or makes the driver, and Begin then starts the coroutines or adds the event handlers
 * that the kind needs. The hazard, bonus, curse, swap and lone opponent loops test
 * BattleRuleState::Settings before each pass, so clearing the settings ends them. Status effects
 * are made by RuleEffects::Current() and applied through StatusEffectManager, while bonuses go
 * through DropSpawner. The rule must be set before Begin and the settings by the first pass;
 * OnDestroy takes the handlers back by the kind that Begin remembered.
 */
#include "Game/Battle/Rules/BattleRuleDriver.h"

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleRuleHooks.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Rules/RuleEffects.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

namespace
{
// Uses the engine's own truth test instead of a null comparison, because a reference can outlast
// the engine object behind it.
bool IsLive(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Scans the side's current status effects and lets the installed RuleEffects decide what counts as
// a ward. A missing side or a missing effect list counts as no ward, so callers that need the side
// must still test it for null themselves.
bool HoldsDebuffWard(const Ref<ActionManager>& side)
{
    if (side == nullptr || side->StatusEffects() == nullptr)
        return false;
    for (const Ref<Game::Abilities::StatusEffect>& effect : *side->StatusEffects().Get())
        if (effect != nullptr && RuleEffects::Current().IsDebuffWard(*effect.Get()))
            return true;
    return false;
}

// Folds "no battle" and "battle already destroyed" into one null result. The routines call this
// again on every pass, since the battle may go away while they wait.
Ref<BattleManager> LiveBattle()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return IsLive(battle.Get()) ? battle : nullptr;
}

// Shared by the two public pickers. Gathers the members who could step in and draws one at random,
// or gives none when nobody can.
BattleRuleDriver::StatsRef PickSwapCandidate(bool firstSide)
{
    Ref<BattleManager> battle = LiveBattle();
    if (battle == nullptr)
        return nullptr;
    const BattleManager::TeamList& team = firstSide ? battle->FirstTeam() : battle->SecondTeam();
    // With fewer than two members there is nobody to swap to.
    if (team == nullptr || team->Count() < 2)
        return nullptr;
    const Ref<BattleFigure>& figure = firstSide ? battle->FirstFigure() : battle->SecondFigure();
    // Without a figure on the field this stays null, and then no member is left out as the active
    // one.
    const Game::Figures::FigureStats* active = figure != nullptr ? figure->Stats().Get() : nullptr;
    std::vector<BattleRuleDriver::StatsRef> candidates;
    // The active member is recognised by identity of its stats object, so the figure and the team
    // list must share the same objects.
    for (const BattleRuleDriver::StatsRef& member : *team.Get())
        if (member != nullptr && member.Get() != active && !member->IsDefeated() && !member->IsStunned())
            candidates.push_back(member);
    // Must come before the draw, which needs at least one candidate to index.
    if (candidates.empty())
        return nullptr;
    // The upper bound is exclusive: three candidates give an index of 0, 1 or 2.
    return candidates[static_cast<size_t>(NuvroEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
}
// The battle manager goes with its scene: the rule battle set up for it is no longer pending.
void ClearPendingRuleBattle()
{
    BattleRuleState::Pending = false;
}

// The battle manager begins the rule when its opening reaches the fight, and lets the
// pending rule battle go when it is destroyed; installed when this library loads.
const bool s_RuleHooksInstalled = (BattleRuleHooks::Install(&BattleRuleDriver::BeginForBattle, &ClearPendingRuleBattle), true);
} // namespace

// Finds the driver or makes it on a new host object. The liveness test matters here: a stored
// driver that has been destroyed is replaced instead of being handed out.
Ref<BattleRuleDriver> BattleRuleDriver::Instance()
{
    if (!IsLive(BattleRuleState::Instance.Get()))
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
        BattleRuleState::Instance = host->AddComponent<BattleRuleDriver>();
    }
    return BattleRuleState::Instance;
}

// Entry point called by the battle's opening. A driver is made only for a rule battle or when
// StartWithBattle is set; a null setup is allowed and leaves the decision to that flag.
void BattleRuleDriver::BeginForBattle(const BattleSetup* setup)
{
    if ((setup != nullptr && setup->m_Kind == kRuleBattleKind) || BattleRuleState::StartWithBattle)
        Instance()->Begin();
}

// Carries a figure's place from its battle camera to the interface camera: world to screen through
// the first, then screen to world through the second. If the figure, a camera or the battle is
// missing the result is the zero vector, which callers cannot tell from a real position.
Vector3 BattleRuleDriver::ProjectToInterface(const Ref<BattleFigure>& figure, const Ref<BattleCamera>& view)
{
    Ref<BattleManager> battle = LiveBattle();
    if (!IsLive(figure.Get()) || view == nullptr || view->m_ViewCamera == nullptr || battle == nullptr || battle->m_HudCamera == nullptr)
        return Vector3{};
    // The figure's own transform stands in when it has no drop anchor.
    const Ref<NuvroEngine::Transform>& anchor = figure->m_DropAnchor != nullptr ? figure->m_DropAnchor : figure->transform();
    const Vector3 screen = view->m_ViewCamera->WorldToScreenPoint(anchor->position());
    return battle->m_HudCamera->ScreenToWorldPoint(screen);
}

BattleRuleDriver::StatsRef BattleRuleDriver::PickFirstSwapCandidate()
{
    return PickSwapCandidate(true);
}

BattleRuleDriver::StatsRef BattleRuleDriver::PickSecondSwapCandidate()
{
    return PickSwapCandidate(false);
}

// For marks, ValueA is a time in seconds; the default applies only when there are no settings at
// all, so a ValueA of 0 is passed on as 0.
float BattleRuleDriver::MarkDuration()
{
    return BattleRuleState::Settings != nullptr ? BattleRuleState::Settings->ValueA : kDefaultMarkSeconds;
}

// The elements 0 to 5 form a ring in which each beats the next: 2 beats 3, and 5 beats (5 + 1) % 6
// = 0. For a number outside the ring the result is false and beaten is left untouched.
bool BattleRuleDriver::BeatenElement(int32_t element, int32_t& beaten)
{
    if (element < 0 || element >= 6)
        return false;
    beaten = (element + 1) % 6;
    return true;
}

// Tries the ring in both directions. With elements 0 and 5, 0 beats 1, which is no match, but 5
// beats 0, so b is returned. Equal elements, or ones not next to each other such as 0 and 2, give
// none, as does a figure without a definition.
BattleRuleDriver::StatsRef BattleRuleDriver::AdvantagedFigure(const StatsRef& a, const StatsRef& b)
{
    if (a == nullptr || b == nullptr || a->Definition == nullptr || b->Definition == nullptr)
        return nullptr;
    const int32_t first = a->Definition->Element;
    const int32_t second = b->Definition->Element;
    int32_t beaten = 0;
    // The test of the result comes first, so beaten is compared only after it has been filled.
    if (BeatenElement(first, beaten) && beaten == second)
        return a;
    if (BeatenElement(second, beaten) && beaten == first)
        return b;
    return nullptr;
}

// Sets the starting values; Kind stays 0 until Begin reads the rule.
void BattleRuleDriver::ctor()
{
    Kind = 0;
    FirstSwapPending = SecondSwapPending = false;
    LockReloadDelay = 1.0f;
    LockReloadTimer = 0.0f;
    LockCountdown = 0.0f;
    CountWhilePaused = false;
    FlashPhase = 0.0f;
    FlashRate = 0.0f;
    FlashBaseRate = 1.0f;
    FlashRateGain = 3.5f;
    FuseElapsed = 0.0f;
    FuseLength = 20.0f;
    // Starts equal to FuseLength, matching an elapsed time of zero.
    FuseLeft = 20.0f;
    BombMoving = false;
}

// Call it once per driver: a second call would start the kind's routines or add its handlers
// again. Without a rule it only records the battle and its two sides.
void BattleRuleDriver::Begin()
{
    Battle = BattleManager::Instance();
    if (Battle != nullptr)
    {
        FirstActions = Battle->FirstSideActions();
        SecondActions = Battle->SecondSideActions();
    }
    if (BattleRuleState::Rule == nullptr)
        return;
    // Copied and kept, because AbilityStarted and OnDestroy still need the kind after the shared
    // rule may have changed or been cleared. It has to be set before any handler is added.
    Kind = BattleRuleState::Rule->Kind;
    switch (static_cast<BattleRuleKind>(Kind))
    {
    case BattleRuleKind::HazardSpawns: StartCoroutine(HazardRoutine()); break;
    case BattleRuleKind::BonusRain: StartCoroutine(BonusRainRoutine()); break;
    case BattleRuleKind::AbilityCurse:
        SubscribeAbilityHandlers();
        // One routine for each side, so that each fills its own curse field independently of the
        // other.
        StartCoroutine(CurseRoutine(true));
        StartCoroutine(CurseRoutine(false));
        break;
    case BattleRuleKind::ChargedGuards: StartCoroutine(GuardRoutine()); break;
    case BattleRuleKind::AbilityMarks:
        // Both sides share one handler, since a mark goes to the user named in the event and not
        // to a side.
        if (FirstActions != nullptr)
            FirstActions->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnAbilityMark));
        if (SecondActions != nullptr)
            SecondActions->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnAbilityMark));
        break;
    case BattleRuleKind::FuseBomb: StartCoroutine(BombRoutine()); break;
    case BattleRuleKind::ForcedSwaps:
        SubscribeAbilityHandlers();
        StartCoroutine(SwapRoutine());
        break;
    case BattleRuleKind::LoneOpponent: StartCoroutine(LoneOpponentRoutine()); break;
    case BattleRuleKind::AdvantageLock:
        if (Battle != nullptr)
            Battle->add_BattleStarted(BattleEvent<>::Handler(this, &BattleRuleDriver::OnFightStarted));
        break;
    default: break;
    }
}

// Prefers the rule currently set and falls back on the remembered kind, so the answer can differ
// from Kind if the shared rule changes after Begin.
int32_t BattleRuleDriver::RuleKind() const
{
    return BattleRuleState::Rule != nullptr ? BattleRuleState::Rule->Kind : Kind;
}

// Serves both the curse and the forced swap rules; AbilityStarted tells them apart by Kind. The
// sides are read from the battle again, and without a battle the ones already stored are used.
void BattleRuleDriver::SubscribeAbilityHandlers()
{
    if (Battle != nullptr)
    {
        FirstActions = Battle->FirstSideActions();
        SecondActions = Battle->SecondSideActions();
    }
    if (SecondActions != nullptr)
        SecondActions->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnSecondAbilityStarted));
    if (FirstActions != nullptr)
        FirstActions->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnFirstAbilityStarted));
}

// Undoes the subscriptions of the running kind. Each removal builds a handler from the same object
// and method as the one that was added, so a change to a subscription in Begin,
// SubscribeAbilityHandlers, GuardRoutine or GiveGuard needs its match here.
void BattleRuleDriver::OnDestroy()
{
    // A side may be destroyed before the driver, so its events are touched only while it is live.
    const bool firstLive = IsLive(FirstActions.Get());
    const bool secondLive = IsLive(SecondActions.Get());
    switch (static_cast<BattleRuleKind>(Kind))
    {
    case BattleRuleKind::AbilityCurse:
    case BattleRuleKind::ForcedSwaps:
        if (secondLive)
            SecondActions->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnSecondAbilityStarted));
        if (firstLive)
            FirstActions->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnFirstAbilityStarted));
        break;
    case BattleRuleKind::ChargedGuards:
        if (firstLive)
            FirstActions->remove_StatusEffectAdded(ActionManager::StatusEffectHandler(this, &BattleRuleDriver::OnFirstStatusAdded));
        if (secondLive)
            SecondActions->remove_StatusEffectAdded(ActionManager::StatusEffectHandler(this, &BattleRuleDriver::OnSecondStatusAdded));
        // The guards still held point back to this driver through their ended event, so they are
        // released as well.
        if (FirstGuard != nullptr)
            FirstGuard->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &BattleRuleDriver::OnFirstGuardEnded));
        if (SecondGuard != nullptr)
            SecondGuard->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &BattleRuleDriver::OnSecondGuardEnded));
        break;
    case BattleRuleKind::AbilityMarks:
        if (firstLive)
            FirstActions->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnAbilityMark));
        if (secondLive)
            SecondActions->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleRuleDriver::OnAbilityMark));
        break;
    case BattleRuleKind::AdvantageLock:
        // A driver that goes before its battle leaves no handler on the battle's parts.
        ReleaseLockHandlers();
        break;
    default: break;
    }
    // Cleared only if it still names this driver; otherwise the going of an old driver would wipe
    // out a newer one made by Instance().
    if (BattleRuleState::Instance.Get() == this)
        BattleRuleState::Instance = nullptr;
}

// On each pass puts a hazard at both figures and gives the matching effect to the opposite side.
// Nothing is placed unless the fight runs and both figures are live, but the wait goes on, so the
// rule picks up again by itself.
ScriptRuntime::IEnumerator BattleRuleDriver::HazardRoutine()
{
    co_yield nullptr;
    while (BattleRuleState::Settings != nullptr)
    {
        // Holding the reference for the whole pass keeps these settings alive through the calls
        // below, even if the shared ones are replaced meanwhile.
        const Ref<BattleRuleSettings> settings = BattleRuleState::Settings;
        Ref<BattleManager> battle = LiveBattle();
        if (battle != nullptr && battle->IsInProgress() && IsLive(battle->FirstFigure().Get()) && IsLive(battle->SecondFigure().Get()))
        {
            // Each figure is paired with the other side's actions: the hazard at the first figure
            // carries an effect for the second side, and the reverse.
            const std::pair<Ref<BattleFigure>, Ref<ActionManager>> places[2] = {{battle->FirstFigure(), battle->SecondSideActions()},
                                                                                 {battle->SecondFigure(), battle->FirstSideActions()}};
            for (const auto& [figure, opposing] : places)
            {
                const Ref<NuvroEngine::Transform>& anchor = figure->m_EffectAnchor != nullptr ? figure->m_EffectAnchor : figure->transform();
                Ref<NuvroEngine::GameObject> hazard = Game::Core::ObjectPool::Spawn(System::String::New(kHazardPath), anchor->position());
                // Set on every spawn, because a pooled object can come back with the scale of an
                // earlier use.
                if (hazard != nullptr)
                    hazard->transform()->set_localScale(figure->transform()->localScale());
                // Count, ValueA and ValueB have no fixed meaning across kinds: here they shape the
                // hazard, while elsewhere Count is the guard's charges and ValueA a mark's
                // duration or a period.
                EffectRef effect = RuleEffects::Current().CreateHazard(hazard, opposing, settings->Count, settings->ValueA, settings->ValueB);
                if (effect != nullptr && opposing != nullptr)
                    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(opposing, effect);
            }
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(settings->Interval);
    }
}

// Throws one bonus for each side on every pass. Passes that fall in a pause or outside the fight
// are skipped, not made up later.
ScriptRuntime::IEnumerator BattleRuleDriver::BonusRainRoutine()
{
    co_yield nullptr;
    while (BattleRuleState::Settings != nullptr)
    {
        // Read before the spawns, so the wait needs no second look at settings that may be gone by
        // then. A changed interval takes effect from the next pass.
        const float interval = BattleRuleState::Settings->Interval;
        Ref<BattleManager> battle = LiveBattle();
        if (battle != nullptr && battle->IsInProgress() && !battle->IsPaused())
        {
            const Vector3 first = ProjectToInterface(battle->FirstFigure(), battle->m_FirstCamera);
            DropSpawner::Instance()->SpawnBonusAt(true, 1, first.x, first.y);
            const Vector3 second = ProjectToInterface(battle->SecondFigure(), battle->m_SecondCamera);
            DropSpawner::Instance()->SpawnBonusAt(false, -1, second.x, second.y);
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(interval);
    }
}

// Gives a side its curse when the field is empty, checking once a second. A side that is warded,
// or a fight that has not begun, is therefore looked at again about a second later.
ScriptRuntime::IEnumerator BattleRuleDriver::CurseRoutine(bool firstSide)
{
    co_yield nullptr;
    while (BattleRuleState::Settings != nullptr)
    {
        Ref<BattleManager> battle = LiveBattle();
        // Bound to the member field itself, so the assignment below is what AbilityStarted later
        // sees and ends.
        EffectRef& curse = firstSide ? FirstCurse : SecondCurse;
        const Ref<ActionManager>& side = firstSide ? FirstActions : SecondActions;
        if (battle != nullptr && battle->IsInProgress() && curse == nullptr && side != nullptr && !HoldsDebuffWard(side))
        {
            EffectRef effect = RuleEffects::Current().CreateCurse(side);
            if (effect != nullptr)
            {
                curse = effect;
                Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(side, effect);
            }
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    }
}

void BattleRuleDriver::OnFirstAbilityStarted(Ref<ActionManager> manager, StatsRef, AbilityRef)
{
    AbilityStarted(true, manager);
}

void BattleRuleDriver::OnSecondAbilityStarted(Ref<ActionManager> manager, StatsRef, AbilityRef)
{
    AbilityStarted(false, manager);
}

// Common path of both sides' handlers. For forced swaps it only raises a flag, which SwapIfDue
// acts on once the ability is over; for the curse rule it ends the running curse and puts a fresh
// one in its place.
void BattleRuleDriver::AbilityStarted(bool firstSide, const Ref<ActionManager>& manager)
{
    if (Kind == static_cast<int32_t>(BattleRuleKind::ForcedSwaps))
    {
        (firstSide ? FirstSwapPending : SecondSwapPending) = true;
        // Several abilities started before the swap happens still lead to a single swap, since the
        // flag holds no count.
        return;
    }
    EffectRef& curse = firstSide ? FirstCurse : SecondCurse;
    // The field keeps the ended curse, so the routine, which fills an empty field only,
    // gives the side none until its next use without a ward.
    if (curse != nullptr)
        curse->End();
    Ref<BattleManager> battle = LiveBattle();
    if (battle != nullptr && !battle->IsInProgress())
        return;
    // A warded side loses its old curse above but gets no new one.
    if (HoldsDebuffWard(firstSide ? FirstActions : SecondActions) || manager == nullptr)
        return;
    EffectRef effect = RuleEffects::Current().CreateCurse(manager);
    if (effect == nullptr)
        return;
    curse = effect;
    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(manager, effect);
}

// Keeps both sides supplied with a guard. The handlers are added after the end of the first frame,
// so effects added earlier than that do not pass through OnStatusAdded.
ScriptRuntime::IEnumerator BattleRuleDriver::GuardRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Tested before subscribing: without settings the routine ends with no status handlers added.
    if (BattleRuleState::Settings == nullptr)
        co_return;
    if (FirstActions != nullptr)
        FirstActions->add_StatusEffectAdded(ActionManager::StatusEffectHandler(this, &BattleRuleDriver::OnFirstStatusAdded));
    if (SecondActions != nullptr)
        SecondActions->add_StatusEffectAdded(ActionManager::StatusEffectHandler(this, &BattleRuleDriver::OnSecondStatusAdded));
    // The charges stay those of the first pass: this routine reads the settings once.
    const int32_t charges = BattleRuleState::Settings->Count;
    // Unlike the other loops this one does not watch the settings, so clearing them later does not
    // stop the guards. It looks every frame, which lets a lost guard be replaced quickly.
    for (;;)
    {
        if (Battle != nullptr && Battle->IsInProgress() && !Battle->IsPaused())
        {
            GiveGuard(true, charges);
            GiveGuard(false, charges);
        }
        co_yield nullptr;
    }
}

// Does nothing while the guard field is filled, which makes the call from every frame cheap and
// limits the rule to one guard of its own on each side.
void BattleRuleDriver::GiveGuard(bool firstSide, int32_t charges)
{
    EffectRef& guard = firstSide ? FirstGuard : SecondGuard;
    const Ref<ActionManager>& side = firstSide ? FirstActions : SecondActions;
    if (guard != nullptr || side == nullptr)
        return;
    RuleEffects& effects = RuleEffects::Current();
    // A side that already has a guard of polarity 2, or an effect that blocks buffs, is passed
    // over and tried again on the next frame.
    if (side->StatusEffects() != nullptr)
        for (const EffectRef& held : *side->StatusEffects().Get())
            if (held != nullptr && ((effects.IsGuard(*held.Get()) && held->Polarity() == 2) || effects.IsBuffBlock(*held.Get())))
                return;
    if (HoldsDebuffWard(firstSide ? SecondActions : FirstActions))
        return;
    EffectRef effect = effects.CreateGuard(side, charges);
    if (effect == nullptr)
        return;
    // Stored and subscribed before it is applied, so that OnStatusAdded can recognise it as the
    // rule's own and an early end still reaches OnGuardEnded.
    guard = effect;
    effect->add_Ended(Game::Abilities::StatusEffect::EndedHandler(this, firstSide ? &BattleRuleDriver::OnFirstGuardEnded : &BattleRuleDriver::OnSecondGuardEnded));
    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(side, effect);
}

void BattleRuleDriver::OnFirstStatusAdded(EffectRef effect)
{
    OnStatusAdded(true, effect);
}

void BattleRuleDriver::OnSecondStatusAdded(EffectRef effect)
{
    OnStatusAdded(false, effect);
}

// Ends any guard of polarity 1 as soon as it is added to a side. The rule's own guard is
// recognised by its field and left alone.
void BattleRuleDriver::OnStatusAdded(bool firstSide, const EffectRef& effect)
{
    if (effect == nullptr || effect == (firstSide ? FirstGuard : SecondGuard))
        return;
    if (RuleEffects::Current().IsGuard(*effect.Get()) && effect->Polarity() == 1)
        effect->End();
}

void BattleRuleDriver::OnFirstGuardEnded(EffectRef effect)
{
    OnGuardEnded(true, effect);
}

void BattleRuleDriver::OnSecondGuardEnded(EffectRef effect)
{
    OnGuardEnded(false, effect);
}

// Emptying the field is what lets GuardRoutine give the next guard. The handler is taken off the
// ended effect first, so that effect cannot later clear the field of its successor.
void BattleRuleDriver::OnGuardEnded(bool firstSide, const EffectRef& effect)
{
    if (effect != nullptr)
        effect->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, firstSide ? &BattleRuleDriver::OnFirstGuardEnded : &BattleRuleDriver::OnSecondGuardEnded));
    (firstSide ? FirstGuard : SecondGuard) = nullptr;
}

// Puts a mark on the figure that used the ability. It is applied to the figure's stats, where the
// curses and guards go to the side's action manager. A null manager only skips the ward test;
// without a user there is nothing to mark.
void BattleRuleDriver::OnAbilityMark(Ref<ActionManager> manager, StatsRef user, AbilityRef ability)
{
    if (manager != nullptr && HoldsDebuffWard(manager))
        return;
    if (user == nullptr)
        return;
    EffectRef effect = RuleEffects::Current().CreateMark(user, manager, ability, MarkDuration());
    if (effect != nullptr)
        Game::Abilities::StatusEffectManager::Instance()->ApplyToStats(user, effect);
}

// Carries out the swaps that AbilityStarted has asked for, looking every frame so that a swap
// follows soon after the ability ends.
ScriptRuntime::IEnumerator BattleRuleDriver::SwapRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (BattleRuleState::Settings != nullptr)
    {
        Ref<BattleManager> battle = LiveBattle();
        if (battle != nullptr && battle->IsInProgress())
        {
            // Every frame: players cannot swap by hand while the fight runs.
            for (const Ref<TeamRoster>& roster : {battle->m_FirstRoster, battle->m_SecondRoster})
                if (roster != nullptr)
                    roster->SetAcceptsInput(false);
            SwapIfDue(true);
            SwapIfDue(false);
        }
        co_yield nullptr;
    }
}

// Waits, with the flag still raised, until the fight is not paused and the side is neither acting
// nor sustaining an ability.
void BattleRuleDriver::SwapIfDue(bool firstSide)
{
    bool& pending = firstSide ? FirstSwapPending : SecondSwapPending;
    const Ref<ActionManager>& side = firstSide ? FirstActions : SecondActions;
    Ref<BattleManager> battle = LiveBattle();
    if (!pending || battle == nullptr || battle->IsPaused() || side == nullptr || side->IsActing() || side->IsSustaining())
        return;
    // Lowered before the pick, so a request that finds no candidate is dropped and not retried
    // every frame; the side's next ability raises it again.
    pending = false;
    StatsRef candidate = firstSide ? PickFirstSwapCandidate() : PickSecondSwapCandidate();
    const Ref<TeamRoster>& roster = firstSide ? battle->m_FirstRoster : battle->m_SecondRoster;
    if (candidate != nullptr && roster != nullptr)
        roster->SelectFigure(candidate, false);
}

// Throws bonuses for the second side alone. The time between passes is ValueA here, not Interval
// as in BonusRainRoutine, and a pause does not hold the bonuses back.
ScriptRuntime::IEnumerator BattleRuleDriver::LoneOpponentRoutine()
{
    co_yield nullptr;
    while (BattleRuleState::Settings != nullptr)
    {
        const float period = BattleRuleState::Settings->ValueA;
        Ref<BattleManager> battle = LiveBattle();
        if (battle != nullptr && battle->IsInProgress())
        {
            const Vector3 at = ProjectToInterface(battle->SecondFigure(), battle->m_SecondCamera);
            // Passes the depth of the projected point too, which the two-sided bonus rain leaves
            // out.
            DropSpawner::Instance()->SpawnBonus(false, at.x, at.y, at.z);
        }
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(period);
    }
}
} // namespace Game::Battle

// Registers the driver's fields and methods under text names. Renaming a member in C++ makes the
// compiler complain about the pointer but not about the string beside it, so both need changing
// together. The coroutines are not listed, as Begin starts them directly.
NUVRO_SCRIPT_CLASS(Game::Battle::BattleRuleDriver, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleRuleDriver")
{
    using Game::Battle::BattleRuleDriver;
    c.Field("Kind", &BattleRuleDriver::Kind);
    c.Field("Battle", &BattleRuleDriver::Battle);
    c.Field("FirstActions", &BattleRuleDriver::FirstActions);
    c.Field("SecondActions", &BattleRuleDriver::SecondActions);
    // For the curse and guard fields, empty means the rule may give that side a new effect. An
    // ended guard empties its field, while an ended curse stays in its own.
    c.Field("FirstCurse", &BattleRuleDriver::FirstCurse);
    c.Field("SecondCurse", &BattleRuleDriver::SecondCurse);
    c.Field("FirstGuard", &BattleRuleDriver::FirstGuard);
    c.Field("SecondGuard", &BattleRuleDriver::SecondGuard);
    // Raised by AbilityStarted and lowered by SwapIfDue, one flag for each side.
    c.Field("FirstSwapPending", &BattleRuleDriver::FirstSwapPending);
    c.Field("SecondSwapPending", &BattleRuleDriver::SecondSwapPending);
    c.Field("LockStatus", &BattleRuleDriver::LockStatus);
    c.Field("LockReloadDelay", &BattleRuleDriver::LockReloadDelay);
    c.Field("LockReloadTimer", &BattleRuleDriver::LockReloadTimer);
    c.Field("LockCountdown", &BattleRuleDriver::LockCountdown);
    c.Field("CountWhilePaused", &BattleRuleDriver::CountWhilePaused);
    c.Field("Bomb", &BattleRuleDriver::Bomb);
    c.Field("FlashPhase", &BattleRuleDriver::FlashPhase);
    c.Field("FlashRate", &BattleRuleDriver::FlashRate);
    c.Field("FlashBaseRate", &BattleRuleDriver::FlashBaseRate);
    c.Field("FlashRateGain", &BattleRuleDriver::FlashRateGain);
    c.Field("FuseElapsed", &BattleRuleDriver::FuseElapsed);
    c.Field("FuseLength", &BattleRuleDriver::FuseLength);
    c.Field("FuseLeft", &BattleRuleDriver::FuseLeft);
    c.Field("BombMoving", &BattleRuleDriver::BombMoving);
    c.Field("CountdownRun", &BattleRuleDriver::CountdownRun);
    c.Method("ctor", &BattleRuleDriver::ctor);
    c.Method("Begin", &BattleRuleDriver::Begin);
    c.Method("OnDestroy", &BattleRuleDriver::OnDestroy);
    c.Method("OnFirstAbilityStarted", &BattleRuleDriver::OnFirstAbilityStarted);
    c.Method("OnSecondAbilityStarted", &BattleRuleDriver::OnSecondAbilityStarted);
    c.Method("OnAbilityMark", &BattleRuleDriver::OnAbilityMark);
    c.Method("OnFirstStatusAdded", &BattleRuleDriver::OnFirstStatusAdded);
    c.Method("OnSecondStatusAdded", &BattleRuleDriver::OnSecondStatusAdded);
    c.Method("OnFirstGuardEnded", &BattleRuleDriver::OnFirstGuardEnded);
    c.Method("OnSecondGuardEnded", &BattleRuleDriver::OnSecondGuardEnded);
    c.Method("OnFightStarted", &BattleRuleDriver::OnFightStarted);
    c.Method("RestartLock", &BattleRuleDriver::RestartLock);
    c.Method("OnLockStatusEnded", &BattleRuleDriver::OnLockStatusEnded);
    c.Method("BlockFirstInput", &BattleRuleDriver::BlockFirstInput);
    c.Method("BlockSecondInput", &BattleRuleDriver::BlockSecondInput);
    c.Method("OnBattleFinished", &BattleRuleDriver::OnBattleFinished);
    c.Method("PickBombSide", &BattleRuleDriver::PickBombSide);
    c.Method("EndBombMove", &BattleRuleDriver::EndBombMove);
}
