// The effect side of the trait controller: what each trait kind does to the figure, its
// side and the battle when it is applied and removed.
//
// Kinds: 0 a stat bonus, 1 a stat scale, 2 a whole meter speed on the figure's side (subtype
// 3 only), 3 the factor of its abilities' value, 4 coins thrown out of the figure it
// defeated, 6 and 7 the chances of the battle's coin and bonus drops, 8 a hit reaction
// without its first flag, 9 damage gathered against a side's figure and dealt while the
// battle runs, 10 a status started on a side, 11 a heal, 12 a larger heal given, 13 the
// battle's reward factor, 17 the factor of its gauge gain, 18 its freeze resistance, 19 its
// fizzle chance, 20 a share of the side's gauge, 21 the weight of a drop type in the
// capsule's draw. The additive kinds (0, 1, 3, 6, 7, 13, 17 to 21) are undone by their
// removal; the others' removal does nothing (kind 2 ends the meter speed). Kinds 0, 1, 3,
// 17, 18, 19 and 21 need no battle, the others act only in one. Other kinds have no effect
// in this game.

#include "Game/AbilityEffects/Traits/TraitController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/StatusTimer.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/DamageStatuses/CompanionStrikeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/StatModifierStatus.h"
#include "Game/AbilityEffects/DodgeCounterEffect.h"
#include "Game/AbilityEffects/ReflectDamageEffect.h"
#include "Game/AbilityEffects/RegenerationEffect.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/AbilityEffects/StatusVisual.h"
#include "Game/AbilityEffects/ThornsAuraEffect.h"
#include "Game/AbilityEffects/UnavailableEffect.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/CoinShowerCounter.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/StatusKind4Effect.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::ActionManager;
using Game::Battle::BattleFigure;

namespace
{
// Carries out one trait entry for the controller's owner, either applying it or taking it back.
// ApplyEffect first handles the kinds that change the figure's own record or the drop weights, and
// goes on to the rest only while the controller is registered with a battle. From there a status
// goes through StartStatus, thrown coins run on as the CoinRun coroutine, and gathered damage
// waits in PendingDamage and PendingTarget until DealPendingDamage clears both. Sides are named in
// two ways: first and second are places in the battle, while an entry's TargetSide is 0 for the
// own side and 1 for the other.
constexpr int32_t kStatCount = 5;
// The localised caption of a freeze the figure resisted.
constexpr const char* kTraitResistedKey = "battle_resisted";
constexpr const char* kTraitLockLogText = "Trait: ability lock on ";

bool IsLiveFigure(const Ref<BattleFigure>& figure)
{
    // Asks the engine whether the object exists instead of comparing the reference with null.
    // Callers test this before they read anything from a figure.
    return NuvroEngine::Object::op_Implicit(figure.Get());
}

// A factor of the figure moved by a signed amount, logged with the amount.
void MoveFactor(float& factor, float amount, const char* logText)
{
    // An amount of zero leaves the factor alone but is still logged.
    if (amount != 0.0f)
        factor += amount;
    NuvroEngine::Debug::Log(System::String::New(std::string(logText) + std::to_string(amount)));
}

// One side of the battle as the trait kinds read it.
struct TraitSide
{
    Ref<ActionManager> battler;
    Ref<BattleFigure> figure;
    Ref<Game::Battle::AccessoryGauge> gauge;
    // The side's roster, which the freeze status takes as its input.
    Ref<Game::Battle::TeamRoster> input;
    // Null when the side has no live figure, so callers need only one check before they use the
    // record.
    Ref<Game::Figures::FigureInstance> Stats() const { return IsLiveFigure(figure) ? figure->Stats() : nullptr; }
};

// Reads the battle afresh on each call, so the result follows a change of the active figure. The
// flag means the battle's first side, not the owner's; callers translate own and other before they
// call.
TraitSide SideOf(Game::Battle::BattleManager& battle, bool first)
{
    if (first)
        return {battle.FirstSideActions(), battle.FirstFigure(), battle.m_FirstGauge, battle.m_FirstRoster};
    return {battle.SecondSideActions(), battle.SecondFigure(), battle.m_SecondGauge, battle.m_SecondRoster};
}

// Compares records by identity and looks through the whole team, so it also finds a figure that is
// not the active one. A missing team counts as not containing it.
bool InTeam(const Game::Battle::BattleManager::TeamList& team, const Game::Figures::FigureInstance* stats)
{
    if (team == nullptr)
        return false;
    for (const Ref<Game::Figures::FigureInstance>& member : *team.Get())
        if (member.Get() == stats)
            return true;
    return false;
}

// Gives null for an empty path, a missing figure or a failed spawn. Status cases pass that on as a
// missing visual and still start the status.
Ref<NuvroEngine::GameObject> SpawnAt(const Ref<System::String>& path, const Ref<BattleFigure>& figure)
{
    if (path == nullptr || path->Length() == 0 || !IsLiveFigure(figure))
        return nullptr;
    // A figure without an effect anchor gets the visual at its own transform.
    const Ref<NuvroEngine::Transform> anchor = NuvroEngine::Object::op_Implicit(figure->m_EffectAnchor.Get()) ? figure->m_EffectAnchor : figure->transform();
    Ref<NuvroEngine::GameObject> visual = Game::Core::ObjectPool::Spawn(path, anchor->position(), true);
    if (visual != nullptr)
        visual->transform()->set_localScale(figure->transform()->localScale());
    return visual;
}
} // namespace

// The argument is what the trigger handed over: the defeated figure, a heal or a hit's arguments.
// Each kind that needs it casts it and does nothing if the type does not fit, so an entry on an
// unsuitable trigger has no effect.
void TraitController::ApplyEffect(const Ref<Entry>& entry, bool remove, const Ref<ScriptRuntime::Object>& argument)
{
    if (entry == nullptr || Owner == nullptr)
        return;
    const Entry& e = *entry.Get();
    Stats& owner = *Owner.Get();
    // For the fractional amounts. Whole amounts are negated directly where they are used, which
    // keeps them in integers.
    const float sign = remove ? -1.0f : 1.0f;
    switch (e.Kind)
    {
    case 0:
        // Stat indexes run from 0 to 4, and another index would read outside the array. With a
        // bonus of 3 and an amount of 2, applying gives 5 and removing gives 3 again.
        if (e.Amount != 0 && e.StatIndex >= 0 && e.StatIndex < kStatCount)
            owner.SetStatBonus(e.StatIndex, (*owner.StatBonus.Get())[e.StatIndex] + (remove ? -e.Amount : e.Amount));
        return;
    case 1:
        // Scales are moved by addition, not multiplication: a value of 0.25 takes 1.0 to 1.25, and
        // removal subtracts the same 0.25. Several traits can therefore come off in any order.
        if (e.StatIndex >= 0 && e.StatIndex < kStatCount)
            owner.SetStatScale(e.StatIndex, (*owner.StatScale.Get())[e.StatIndex] + sign * e.Value);
        return;
    case 3:
        MoveFactor(owner.PowerFactor, sign * e.Value, kPowerLogText);
        return;
    case 17:
        MoveFactor(owner.GaugeFactor, sign * e.Value, kGaugeLogText);
        return;
    case 18:
        MoveFactor(owner.FreezeResistance, sign * e.Value, kFreezeResistanceLogText);
        return;
    case 19:
        MoveFactor(owner.FizzleChance, sign * e.Value, kFizzleLogText);
        return;
    case 21:
    {
        // Only the drop types the draw knows have a weight to move.
        if (e.Amount < 0 || e.Amount >= Game::Battle::DropDraw::kTypeCount)
            return;
        // The weight is kept by the capsule class, not by this owner, so bonuses for one type add
        // up there, and each one applied needs its own removal.
        Game::Battle::DropCapsule::AddWeightBonus(e.Amount, remove ? -e.Amount2 : e.Amount2);
        NuvroEngine::Debug::Log(System::String::New(std::string(kDrawWeightLogText) + std::to_string(e.Amount) + kDrawWeightNowLogText +
                                                    std::to_string(Game::Battle::DropCapsule::WeightBonus(e.Amount))));
        return;
    }
    default:
        break;
    }
    // This holds for removal as well: the battle kinds have to be taken back while the controller
    // is still registered, or their bonuses on the drops, the reward or the gauge would stay.
    if (!Registered || Battle == nullptr)
        return;
    Game::Battle::BattleManager& battle = *Battle.Get();
    // The own side: the first when the owner is the first side's active figure.
    const auto ownFirst = [&battle, this] { return IsLiveFigure(battle.FirstFigure()) && battle.FirstFigure()->Stats().Get() == Owner.Get(); };
    switch (e.Kind)
    {
    case 2:
        if (e.Subtype != 3 || Battler == nullptr)
            return;
        if (remove)
        {
            // Ended by its type on the battler, as the controller keeps no reference to the status
            // it started.
            Battler->EndStatus<MeterSpeedStatus>();
            return;
        }
        if (Ref<Game::Abilities::StatusEffectManager> statuses = Game::Abilities::StatusEffectManager::Instance())
        {
            Ref<MeterSpeedStatus> speed = ScriptRuntime::New<MeterSpeedStatus>();
            speed->ctor(Battler, e.Amount, nullptr, e.Value);
            statuses->ApplyToBattler(Battler, speed);
        }
        return;
    case 4:
    {
        // Null when the trigger brought no figure, and then no coins are thrown.
        auto* defeated = dynamic_cast<Stats*>(argument.Get());
        if (!remove && defeated != nullptr)
            battle.StartCoroutine(CoinRun(e.Amount, Ref<Stats>(defeated)));
        return;
    }
    case 6:
    case 7:
    {
        // Taking a bonus back needs no spawner made for it: the battle may be going.
        Ref<Game::Battle::DropSpawner> drops = remove ? Game::Battle::DropSpawner::Existing() : Game::Battle::DropSpawner::Instance();
        // On removal, no spawner means there is no bonus to take back.
        if (drops == nullptr)
            return;
        // Coins come several to a drop, the bonus alone.
        const float change = sign * static_cast<float>(e.Amount) * 0.01f;
        // The amount is in hundredths: 5 raises the chance by 0.05, and removal lowers it by the
        // same.
        if (e.Kind == 6)
            drops->set_CoinChanceBonus(drops->CoinChanceBonus() + change);
        else
            drops->set_BonusChanceBonus(drops->BonusChanceBonus() + change);
        return;
    }
    case 8:
        // Changes the caller's own object, so the cleared flag is seen by whoever reads these
        // arguments after the trait has run.
        if (auto* reaction = dynamic_cast<Game::Figures::HitArgs*>(argument.Get()); reaction != nullptr && !remove)
            reaction->FlagA = false;
        return;
    case 13:
        battle.RewardFactor += sign * e.Value;
        return;
    case 9:
    {
        if (remove)
            return;
        // The target is fixed by the first amount gathered. Later amounts add to the same target,
        // even if the side's active figure has changed since, until the damage is dealt.
        if (PendingTarget == nullptr)
        {
            // Goes by team membership and not by the active figure, so the side is right even
            // while the owner is not the one fighting.
            const bool teamFirst = InTeam(battle.FirstTeam(), Owner.Get());
            if (e.TargetSide == 0 || e.TargetSide == 1)
                PendingTarget = SideOf(battle, e.TargetSide == 0 ? teamFirst : !teamFirst).Stats();
        }
        PendingDamage += e.Amount;
        // During a pause the amounts only add up: three entries of 4 leave 12, which a later call
        // of DealPendingDamage deals as one hit.
        if (!battle.IsPaused())
            DealPendingDamage();
        return;
    }
    case 10:
        // The side is worked out now and handed over, so StartStatus uses one answer throughout.
        if (!remove)
            StartStatus(e, ownFirst());
        return;
    case 11:
    {
        if (remove)
            return;
        const Ref<Stats> secondActive = SideOf(battle, false).Stats();
        const bool first = ownFirst();
        Ref<Stats> receiver;
        if (e.TargetSide == 0)
            receiver = first ? Owner : secondActive;
        else if (e.TargetSide == 1)
            receiver = first ? secondActive : Owner;
        // Null for a target side other than 0 and 1, or when the chosen side has no live figure.
        if (receiver == nullptr)
            return;
        Ref<HealInfo> heal = ScriptRuntime::New<HealInfo>(nullptr, receiver, e.Amount);
        FigureBattleTerms::ApplyHeal(*receiver.Get(), heal);
        return;
    }
    case 12:
    {
        auto* heal = dynamic_cast<HealInfo*>(argument.Get());
        if (remove || heal == nullptr)
            return;
        // The entry's amount is added before the factor, and the result is rounded up: a heal of 3
        // with amount 2 and value 1.5 becomes 7.5, so 8. The heal is changed in place, so this
        // must run before it is paid out.
        heal->Amount = NuvroEngine::Mathf::CeilToInt(e.Value * static_cast<float>(heal->Amount + e.Amount));
        return;
    }
    case 20:
    {
        NuvroEngine::Debug::Log(System::String::New("Trait: gauge share " + std::to_string(sign * e.Value)));
        // Found through the controller's battler, so it does not depend on the owner being the
        // active figure.
        const bool battlerFirst = Battler.Get() == battle.FirstSideActions().Get();
        Ref<Game::Battle::AccessoryGauge> gauge = SideOf(battle, battlerFirst).gauge;
        if (!NuvroEngine::Object::op_Implicit(gauge.Get()))
            return;
        // The value is a share and the gauge wants percent: 0.25 adds 25, and its removal gives
        // -25, which is turned positive for the call that takes charge away.
        const float percent = sign * 100.0f * e.Value;
        if (percent > 0.0f)
            gauge->AddChargePercent(true, true, percent);
        else
            gauge->RemoveChargePercent(-percent);
        return;
    }
    default:
        return;
    }
}

// Builds the status named by the entry and hands it to the status manager. Cases that break share
// the last line, which applies the effect to the target side; cases that return have applied it
// themselves or start nothing. The battle is used unchecked, since ApplyEffect has already tested
// it.
void TraitController::StartStatus(const Entry& e, bool ownFirst)
{
    Ref<Game::Abilities::StatusEffectManager> statuses = Game::Abilities::StatusEffectManager::Instance();
    if (statuses == nullptr)
        return;
    Game::Battle::BattleManager& battle = *Battle.Get();
    // Null when the entry has no settings of this type. Types 1, 2, 8, 9 and 10 work from the
    // entry alone; the others check for null and start nothing.
    const auto* settings = dynamic_cast<const Game::Abilities::StatusEffectSettings*>(e.Settings.Get());
    // The companion stands beside the own side's figure on the controller's own side,
    // whatever side the entry names.
    if (e.StatusType == 23)
    {
        if (settings == nullptr || Battler == nullptr)
            return;
        Ref<CompanionStrikeStatus> companion = ScriptRuntime::New<CompanionStrikeStatus>();
        companion->ctor(settings->Variant(), SideOf(battle, ownFirst).figure, Battler, settings->Value, nullptr, settings->Magnitude());
        statuses->ApplyToBattler(Battler, companion);
        return;
    }
    if (e.TargetSide != 0 && e.TargetSide != 1)
        return;
    // TargetSide is relative to the owner: with the owner on the first side, 1 gives the second
    // side; with the owner on the second, 1 gives the first.
    const TraitSide target = SideOf(battle, e.TargetSide == 0 ? ownFirst : !ownFirst);
    if (target.battler == nullptr)
        return;
    Ref<Game::Abilities::StatusEffect> effect;
    switch (e.StatusType)
    {
    case 1:
    {
        const Ref<Stats> stats = target.Stats();
        if (stats == nullptr)
            return;
        // One value is drawn for each attempt, even with a resistance of 0, which can never win.
        // With 0.3, a draw of 0.2 resists and shows the caption, while 0.5 lets the freeze start.
        if (NuvroEngine::Random::value() < stats->FreezeResistance)
        {
            if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance())
                presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(kTraitResistedKey)), target.figure, false);
            return;
        }
        Ref<FreezeStatus> freeze = ScriptRuntime::New<FreezeStatus>();
        freeze->ctor(target.battler, target.input, nullptr, e.Value);
        effect = freeze;
        break;
    }
    case 2:
    {
        Ref<MeterSpeedStatus> speed = ScriptRuntime::New<MeterSpeedStatus>();
        speed->ctor(target.battler, e.Amount, nullptr, e.Value);
        effect = speed;
        break;
    }
    case 3:
    {
        if (settings == nullptr)
            return;
        Ref<DamageOverTimeStatus> damage = ScriptRuntime::New<DamageOverTimeStatus>();
        // The visual appears at the own side's figure although the status lies on the target side.
        // The owner is handed over along with it.
        damage->ctor(SpawnAt(settings->ObjectA, SideOf(battle, ownFirst).figure), target.battler, Owner, settings->Magnitude(), settings->Value, nullptr,
                     settings->SecondaryMagnitude());
        effect = damage;
        break;
    }
    case 4:
    {
        if (settings == nullptr)
            return;
        const Ref<System::String>& path = settings->PrefabPath();
        // Settings without a path of their own fall back to the default field visual.
        Ref<NuvroEngine::GameObject> spawned =
            SpawnAt(path != nullptr && path->Length() > 0 ? path : System::String::New(StatusCreation::kDefaultFieldEffectPath), target.figure);
        Ref<Game::Battle::StatusKind4Effect> field = ScriptRuntime::New<Game::Battle::StatusKind4Effect>();
        field->ctor(spawned != nullptr ? spawned->GetComponent<Game::Battle::StatusKind4Visual>() : nullptr, target.battler, settings->Variant(),
                    settings->Count(), nullptr, settings->Magnitude(), settings->SecondaryMagnitude());
        effect = field;
        break;
    }
    case 7:
    {
        if (settings == nullptr)
            return;
        Ref<NuvroEngine::GameObject> spawned = SpawnAt(settings->PrefabPath(), target.figure);
        // Parented so that it moves with the figure. The figure needs no further check here,
        // because SpawnAt returns nothing without a live one.
        if (spawned != nullptr)
            spawned->transform()->SetParent(target.figure->transform());
        Ref<DodgeCounterEffect> counter = ScriptRuntime::New<DodgeCounterEffect>();
        // The share becomes a whole percentage: 0.35 gives 35. Rounding matters, since a float
        // product just below a whole number would otherwise lose one when cut off.
        counter->ctor(spawned != nullptr ? spawned->GetComponent<StatusVisual>() : nullptr, target.battler,
                      NuvroEngine::Mathf::RoundToInt(settings->SecondaryMagnitude() * 100.0f), settings->Count(), nullptr, settings->Magnitude());
        effect = counter;
        break;
    }
    case 9:
    case 10:
    case 26:
    {
        // Held by the side's figure rather than by the side.
        const Ref<Stats> stats = target.Stats();
        // These three are attached to a figure's record, so without a live figure there is nothing
        // to hold them.
        if (stats == nullptr)
            return;
        Ref<Game::Abilities::StatusEffect> held;
        if (e.StatusType == 9)
        {
            Ref<ReflectDamageEffect> reflect = ScriptRuntime::New<ReflectDamageEffect>();
            reflect->ctor(stats, target.battler, nullptr, e.Value);
            held = reflect;
        }
        else if (e.StatusType == 10)
        {
            Ref<UnavailableEffect> unavailable = ScriptRuntime::New<UnavailableEffect>();
            unavailable->ctor(stats, nullptr, e.Value);
            held = unavailable;
        }
        else
        {
            if (settings == nullptr)
                return;
            Ref<RegenerationEffect> regeneration = ScriptRuntime::New<RegenerationEffect>();
            regeneration->ctor(stats, target.battler, settings->Count(), nullptr, settings->SecondaryMagnitude(), settings->Magnitude());
            held = regeneration;
        }
        // Applied to the record, and then the case returns: going on to the last line would call
        // ApplyToBattler with an effect that was never set.
        statuses->ApplyToStats(stats, held);
        return;
    }
    case 13:
    {
        if (settings == nullptr)
            return;
        Ref<ThornsAuraEffect> thorns = ScriptRuntime::New<ThornsAuraEffect>();
        thorns->ctor(target.battler, nullptr, settings->Magnitude(), 0.0f);
        effect = thorns;
        break;
    }
    case 8:
    {
        Ref<StatModifierStatus> modifier = ScriptRuntime::New<StatModifierStatus>();
        modifier->ctor(target.battler, e.StatIndex, e.Amount, false, nullptr, 0.0f, -1.0f);
        effect = modifier;
        break;
    }
    case 11:
    {
        if (settings == nullptr)
            return;
        NuvroEngine::Debug::Log(System::String::New(std::string(kTraitLockLogText) + System::String::Utf8Of(target.battler->gameObject()->tag())));
        Ref<AbilityLockStatus> lock = ScriptRuntime::New<AbilityLockStatus>();
        lock->ctor(target.battler, 0, nullptr, settings->Magnitude());
        effect = lock;
        break;
    }
    // Returns before the shared last line, so an unknown type never reaches the manager with an
    // empty effect.
    default:
        return;
    }
    statuses->ApplyToBattler(target.battler, effect);
}

// Deals everything gathered as a single hit. With nothing gathered it changes nothing, so it may
// be called at any time.
void TraitController::DealPendingDamage()
{
    if (PendingDamage <= 0)
        return;
    // Both figures must still stand, since either may have fallen between the gathering and this
    // call.
    if (PendingTarget != nullptr && PendingTarget->Health() > 0 && Owner != nullptr && Owner->Health() > 0)
    {
        Ref<Game::Battle::HitResult> hit = ScriptRuntime::New<Game::Battle::HitResult>(PendingDamage, 1, true);
        // Dealt back for hits taken: marked as a reaction, which the gathering ignores.
        hit->isReaction = true;
        hit->target = PendingTarget;
        FigureBattleTerms::ApplyDamage(*PendingTarget.Get(), hit);
    }
    // Cleared whether or not the hit was dealt: damage gathered against a fallen figure is
    // dropped, and the next gathering chooses a new target.
    PendingDamage = 0;
    PendingTarget = nullptr;
}
namespace
{
// Where a first-side figure's coins fly: the place of the first card of the other side's
// roster; none without one.
NuvroEngine::Transform* OtherSideRosterPlace(const Game::Battle::BattleManager& battle)
{
    const Ref<Game::Battle::TeamRoster>& roster = battle.m_SecondRoster;
    // The card count is tested before the first card is asked for, as an empty roster has no card
    // 0.
    if (!NuvroEngine::Object::op_Implicit(roster.Get()) || roster->CardCount() == 0)
        return nullptr;
    const Ref<Game::Battle::RosterCard> card = roster->CardAt(0);
    if (!NuvroEngine::Object::op_Implicit(card.Get()))
        return nullptr;
    // The card's parent is used, not the card itself.
    return card->transform()->parent().Get();
}
} // namespace

// Runs as a coroutine on the battle: it plays the sound, starts the coins and stays alive until
// the counter is idle. A missing battle, figure or counter, or an amount of zero or less, ends it
// early.
ScriptRuntime::IEnumerator TraitController::CoinRun(int32_t amount, Ref<Stats> defeated)
{
    // Holds the controller while the coroutine is suspended, and is passed on to the callback,
    // which reads the share and the remainder from it.
    Ref<TraitController> self(this);
    Ref<Game::Battle::BattleManager> battle = Battle;
    if (battle == nullptr || defeated == nullptr)
        co_return;
    // Decided by comparing with the first side's active figure; any other figure counts as the
    // second side's. It is read once at the start, so a later change of figure does not turn the
    // coins round.
    const bool firstSide = IsLiveFigure(battle->FirstFigure()) && battle->FirstFigure()->Stats().Get() == defeated.Get();
    const Ref<BattleFigure> figure = firstSide ? battle->FirstFigure() : battle->SecondFigure();
    // The sound comes before the checks on counter and amount, so it is requested even when no
    // coins can be shown.
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kCoinSound;
        request.delay = kCoinSoundDelay;
        player->Play(request);
    }
    Game::Battle::CoinShowerCounter* counter = Game::Battle::CoinShowerCounter::Installed();
    if (counter == nullptr || amount <= 0)
        co_return;
    // At least 1, because the next two lines divide by it.
    const int32_t most = std::max(1, counter->MaxParticles());
    // What one particle pays. With 23 coins and at most 10 particles, the share is 2 and the
    // remainder 3: three arrivals pay 3 and seven pay 2, which makes 23. With 4 coins the division
    // gives 0, so the share is raised to 1.
    CoinShare = std::max(1, amount / most);
    CoinRemainder = most < amount ? amount % most : 0;
    NuvroEngine::Vector3 from{0.0f, 0.0f, 0.0f};
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    // Without a presenter or an anchor the coins start from the origin. Only the depth is set in
    // either case.
    if (presenter != nullptr && IsLiveFigure(figure) && figure->m_EffectAnchor != nullptr)
        from = presenter->AnchorPoint(figure, false);
    from.z = kCoinDepth;
    bool started = false;
    if (firstSide)
    {
        // A figure of the first side sheds its coins towards the other side: they fly to its
        // roster and nobody is paid.
        NuvroEngine::Transform* destination = OtherSideRosterPlace(*battle.Get());
        // Without a place to fly to nothing starts, and the coroutine ends below.
        started = destination != nullptr && counter->EmitTo(amount, from, destination);
    }
    else
    {
        // The callback pays one share each time it is called, and the first calls use up the
        // remainder with one extra coin each, so the rounding loses nothing.
        started = counter->Emit(amount, from, [self, counter] {
            int32_t coins = self->CoinShare;
            if (self->CoinRemainder > 0)
            {
                --self->CoinRemainder;
                ++coins;
            }
            counter->AddCoins(coins);
        });
    }
    if (!started)
        co_return;
    // Looks again each time the coroutine is resumed, so whoever waits for this run also waits for
    // the coins in flight.
    while (counter->Busy())
        co_yield nullptr;
}
} // namespace Game::AbilityEffects
