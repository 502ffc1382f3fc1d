// The resolution of an ability at its hit moment: by the ability's kind, damage records
// for the aimed figure or its team, status effects, meter changes, heals shared over a
// team and pickups on the field, then the second status effect, the extras and the drops.
// The order of the random draws is fixed, so that both devices of an online battle draw
// alike: the damage records in the order they are made (critical roll, then evasion), the
// second status effect's chance, the extras' chances (the definition's first), then the
// draws of the status effects made. The drops alone draw outside that sequence online.

#include <chrono>
#include <cmath>
#include <string>

#include "Game/Abilities/AmountRounding.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/MeterStatuses.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityExtra;
using Game::Battle::BattleManager;
using NuvroEngine::Vector3;

namespace
{
// Carries out an ability once its hit lands: Resolve first checks whether the user's side blocks
// it, then picks one path by the definition's kind. The damage path builds records, applies them
// to the figures' stats and hands the outcome on to the second status effect, the extras and the
// drops. The paths share the behaviour's user, target and definition as well as one random
// generator, so moving a draw, or a condition that stands before a draw, shifts the results that
// follow it. Points in the battle world are converted to the overlay before pickups and drops are
// spawned there.
constexpr const char* kTeamHitLog = "Team hit at place ";
constexpr const char* kPickupLog = "Field pickup of choice ";
constexpr const char* kSecondPickupLog = "Field pickup of the second kind";
constexpr const char* kPickupAPath = "Pickups/FieldPickupA";
// ResolvePickup and ApplyExtra both spawn this path for choice 0 and path A for choice 1, so the
// two places have to change together.
constexpr const char* kPickupBPath = "Pickups/FieldPickupB";

// A battle without a setup counts as offline, and its drops then draw straight from the shared
// generator.
bool IsOnlineResolution()
{
    Ref<Game::Battle::BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

// Lowers an amount by the repeated-use penalty of this user and definition. Without a tracker the
// amount passes through with a floor of 1, so 0 becomes 1 and 10 stays 10.
int32_t ReduceAmount(const AbilityBehaviour& behaviour, int32_t amount)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    if (tracker == nullptr)
        return std::max(1, amount);
    return tracker->ReduceInt(amount, behaviour.User->Stats(), behaviour.Definition, 1, 1);
}

// The counterpart for durations, with a floor of 0 instead of 1 when there is no tracker.
// ReduceFloat takes the amount after the stats and the definition, whereas ReduceInt takes it
// first.
float ReduceDuration(const AbilityBehaviour& behaviour, float amount)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    if (tracker == nullptr)
        return std::max(0.0f, amount);
    return tracker->ReduceFloat(behaviour.User->Stats(), behaviour.Definition, amount, 0.0f, 0.0f);
}

// Shows a localized text at a figure. A missing figure or presenter drops the text silently, so
// callers need no check of their own and the resolution goes on.
void ShowText(const Ref<Game::Battle::BattleFigure>& figure, const char* key)
{
    if (figure == nullptr)
        return;
    if (Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance())
        presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(key)), figure, false);
}

// An extra counts only while the ability is unlocked; a true result also proves that the extra is
// not null, which the calls of InlineStatus rely on.
bool ExtraOfKind(const AbilityBehaviour& behaviour, int32_t kind)
{
    const Ref<AbilityExtra>& extra = behaviour.Definition->Extra();
    return behaviour.AbilityUnlocked && extra != nullptr && extra->Kind == kind;
}

// Tells whether the extra belongs after the effect. One whose ApplyAtStart is not 0 is left out
// here, so that it does not take effect a second time at the hit.
bool ExtraAfterEffect(const AbilityBehaviour& behaviour)
{
    const Ref<AbilityExtra>& extra = behaviour.Definition->Extra();
    return behaviour.AbilityUnlocked && extra != nullptr && extra->ApplyAtStart == 0;
}
} // namespace

// Asks the installed test about each status effect on the user's side and stops at the first that
// blocks. With no test installed, or no actions for the user, nothing is blocked.
bool AbilityBehaviour::UserSideBlocksBuffs() const
{
    if (s_BuffBlockTest == nullptr || UserActions == nullptr)
        return false;
    for (const Ref<Game::Abilities::StatusEffect>& effect : *UserActions->StatusEffects().Get())
        if (effect != nullptr && s_BuffBlockTest(*effect.Get()))
            return true;
    return false;
}

// Names the abilities that a buff block can stop. Share kinds 0 and 3 are the two that
// ResolveMeter turns into meter status 2, and status kind 2 counts only with a positive status id.
// Damage and pickups fall to the default and go through, so a new kind is unblockable until it is
// listed here.
bool AbilityBehaviour::IsBlockable(const DefinitionRef& definition)
{
    switch (definition->get_ValueA())
    {
    case AbilityDefinition::kHealKind:
        return true;
    case AbilityDefinition::kShareKind:
        return definition->ShareKind() == 0 || definition->ShareKind() == 3;
    case AbilityDefinition::kStatusKind:
        return definition->StatusKind() == 8 || definition->StatusKind() == 12 || definition->StatusKind() == 18 ||
               (definition->StatusKind() == 2 && definition->StatusId() > 0);
    default:
        return false;
    }
}

void AbilityBehaviour::Resolve()
{
    // This comes before any effect or draw, so a blocked ability leaves the random sequence of the
    // resolution untouched.
    if (BlockedOnUserSide())
        return;
    switch (Definition->get_ValueA())
    {
    case AbilityDefinition::kDamageKind:
        ResolveDamage(DamageStyle{});
        break;
    case AbilityDefinition::kStatusKind:
        // An extra of kind 4 does not act as an addition: its fields replace the values of the
        // main status effect, while the status kind still comes from the definition.
        if (ExtraOfKind(*this, 4))
            ApplyStatus(Definition->StatusKind(), InlineStatus(Definition->Extra()));
        else
            ApplyStatus(Definition->StatusKind());
        // The draw stands last in the condition, so it is spent only when a second status is
        // defined, the target is there and undefeated, and the chance is above 0. Putting the draw
        // earlier would consume a number in cases that now consume none. No damage record exists
        // on this path, so evasion plays no part.
        if (Definition->SecondaryStatusKind() != 0 && Target != nullptr && !FigureBattleTerms::IsDefeated(*Target->Stats().Get()) &&
            Definition->SecondaryObject() != nullptr && Definition->SecondaryObject()->Chance > 0.0f &&
            NuvroEngine::Random::value() <= Definition->SecondaryObject()->Chance)
            ApplySecondStatus();
        // The definition's and the mark's extras follow the second status effect here as they do
        // after damage, which keeps their chance draws in the same order on both paths.
        if (ExtraAfterEffect(*this))
            ApplyExtras();
        break;
    case AbilityDefinition::kShareKind:
        ResolveMeter();
        break;
    case AbilityDefinition::kHealKind:
        ResolveHeal();
        break;
    case 8:
        ResolvePickup();
        break;
    default:
        break;
    }
}

// Tells whether the ability is stopped and, if so, shows the blocked text at the user's figure.
// Because of that text it should be asked once per resolution. The kind is tested first, so the
// side's status effects are walked only for an ability that can be blocked.
bool AbilityBehaviour::BlockedOnUserSide()
{
    if (!IsBlockable(Definition) || !UserSideBlocksBuffs())
        return false;
    ShowText(UserActions->Figure(), StatusCreation::kBlockedKey);
    return true;
}

// Deals the damage by target scope and then runs what follows a hit. The result is true when a
// record was made and the aimed figure did not evade; hits on team-mates do not change that.
// Target must be set, as its stats are read before the scope is looked at.
bool AbilityBehaviour::ResolveDamage(const DamageStyle& style)
{
    DamageRef record;
    bool aimedEvaded = false;
    int32_t hits = 0;
    const StatsRef aimed = Target->Stats();
    switch (Definition->TargetScope())
    {
    case 2:
    {
        // The penalty is taken from the whole amount before the split. An amount of 10 over three
        // living figures gives the aimed one 4 and the others 3 each; reducing each share instead
        // would round several times.
        const int32_t amount = ReduceAmount(*this, ComputeDamageAmount());
        int32_t aimedShare = 0;
        int32_t otherShare = 0;
        SplitAmongTargets(amount, aimedShare, otherShare);
        int32_t place = 0;
        for (const StatsRef& entry : *TargetTeam.Get())
        {
            // Counted before the null check, so the logged place is the position in the team list,
            // starting at 1, and not the number of figures hit.
            ++place;
            if (entry == nullptr)
                continue;
            const bool isAimed = entry.Get() == aimed.Get();
            // Defeated members and placeholders are passed over without a record and so without
            // draws. The aimed figure is exempt from this test and gets its share in any case.
            if (!isAimed && (!FigureBattleTerms::IsAlive(*entry.Get()) || IsPlaceholder(entry)))
                continue;
            const int32_t share = isAimed ? aimedShare : otherShare;
            if (style.markTeamShares)
                NuvroEngine::Debug::Log(System::String::New(std::string(kTeamHitLog) + std::to_string(place) + " " + FigureBattleTerms::Marker(*entry.Get()) +
                                                            " " + std::to_string(share)));
            record = CreateDamage(User->Stats(), entry, share, style.kind, true);
            if (style.markTeamShares)
                record->flagA = false;
            // The record is applied before its dodged flag is read, and each member's record is
            // applied before the next one is made, so the draws follow the order of the team list.
            FigureBattleTerms::ApplyDamage(*entry.Get(), record);
            // Evasion is remembered for the aimed figure alone, while the hit count covers the
            // team. The two can differ: the aimed figure may evade while a team-mate is struck.
            if (isAimed)
                aimedEvaded = record->dodged;
            if (!record->dodged)
                ++hits;
        }
        break;
    }
    case 1:
    case 3:
        record = CreateAbilityDamage(User->Stats(), aimed, Definition, style.kind, true);
        // The bonuses stay those of the full amount.
        record->amount = ReduceAmount(*this, record->amount);
        FigureBattleTerms::ApplyDamage(*aimed.Get(), record);
        aimedEvaded = record->dodged;
        hits = aimedEvaded ? 0 : 1;
        // Scope 3 strikes the user as well, with a separate record made after the target's. It
        // stands outside the evasion test, so a miss still costs the user health, and it leaves
        // the target's record in place for the second status effect.
        if (Definition->TargetScope() == 3)
        {
            DamageRef recoil = CreateAbilityDamage(User->Stats(), User->Stats(), Definition, 0, true);
            FigureBattleTerms::ApplyDamage(*User->Stats().Get(), recoil);
        }
        break;
    default:
        break;
    }

    // Has to come before the extras, since its chance is drawn ahead of theirs.
    ApplySecondStatusFor(record, aimedEvaded);

    // Extras need at least one figure hit, drops need the aimed figure not to have evaded. If the
    // aimed figure evades and one team-mate is struck, hits is 1: the extras run and the drops do
    // not. If everyone evades, neither happens.
    if (hits > 0 || !aimedEvaded)
    {
        if (hits > 0 && ExtraAfterEffect(*this))
            ApplyExtras();
        if (!aimedEvaded && style.spawnDrops)
            SpawnHitDrops(true);
    }
    return record != nullptr && !aimedEvaded;
}

// Decides on the second status effect after damage. The aimed figure must have survived, the
// record must total at least 1, and after an evasion the effect must allow it through
// ApplyOnEvade. The chance is drawn last, so a closed gate uses no number: a chance of 0 draws
// nothing, a chance of 1 still draws one.
void AbilityBehaviour::ApplySecondStatusFor(const DamageRef& record, bool aimedEvaded)
{
    const StatsRef aimed = Target->Stats();
    const Ref<Game::Abilities::StatusTimer>& second = Definition->SecondaryObject();
    if (Definition->SecondaryStatusKind() != 0 && FigureBattleTerms::IsAlive(*aimed.Get()) && record != nullptr && second != nullptr &&
        !(aimedEvaded && !second->ApplyOnEvade) && record->Total() >= 1 && second->Chance > 0.0f && NuvroEngine::Random::value() <= second->Chance)
        ApplySecondStatus();
}

// An extra of kind 5 supplies the values in place of the secondary object, which then serves only
// for the gates and the chance tested by the callers. The status kind is the definition's either
// way.
void AbilityBehaviour::ApplySecondStatus()
{
    if (ExtraOfKind(*this, 5))
        ApplyStatus(Definition->SecondaryStatusKind(), InlineStatus(Definition->Extra()));
    else
        ApplyStatus(Definition->SecondaryStatusKind(), Definition->SecondaryObject());
}

// Changes the meter of the aimed side by share kind. The repeated-use penalty shortens the
// duration here; the value itself is passed on unreduced.
void AbilityBehaviour::ResolveMeter()
{
    Ref<Game::Abilities::StatusEffectManager> manager = Game::Abilities::StatusEffectManager::Instance();
    const float duration = ReduceDuration(*this, Definition->StatusValueB());
    switch (Definition->ShareKind())
    {
    case 0:
        ApplyMeterStatus(2, Definition->StatusValueA(), duration, false);
        break;
    case 1:
        manager->ApplyToBattler(AimedActions, ScriptRuntime::New<MeterCapStatus>(AimedActions, nullptr, Definition->StatusValueA(), duration));
        break;
    case 2:
        // The change is added to the present fraction at once, without a status effect or a
        // duration, so a negative value takes from the meter.
        AimedActions->SetMeterFraction(AimedActions->MeterFraction() + Definition->StatusValueA());
        break;
    case 3:
        ApplyMeterStatus(2, static_cast<float>(Definition->StatusId()), duration, true);
        break;
    case 4:
    {
        const Ref<Game::Battle::BattleFigure> figure = AimedActions->Figure();
        // A side without a figure or stats has resistance 0. The draw is made even then and
        // passes, since a drawn value is not below 0, so the number of draws does not depend on
        // who is aimed at.
        const float resistance = figure != nullptr && figure->Stats() != nullptr ? FigureBattleTerms::StatusResistance(*figure->Stats().Get()) : 0.0f;
        if (NuvroEngine::Random::value() >= resistance)
            ApplyMeterStatus(1, 0.0f, duration, false);
        else
            ShowText(figure, StatusCreation::kResistedKey);
        break;
    }
    default:
        break;
    }
}

// Builds a status effect through the creator registered for its kind and applies it to the aimed
// side. An unknown kind is logged and dropped, and a creator that returns null applies nothing, so
// neither stops the battle.
void AbilityBehaviour::ApplyMeterStatus(int32_t kind, float amount, float duration, bool wholeNumber)
{
    const StatusCreation::Creator creator = StatusCreation::Find(kind);
    if (creator == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(StatusCreation::kNotBuiltError) + std::to_string(kind)));
        return;
    }
    StatusEffectValues values;
    values.kind = kind;
    values.side = AimedActions;
    values.host = TargetEffectHost;
    values.duration = duration;
    // A meter status's amount is a share of the meter, or a whole number of charges.
    values.flag = !wholeNumber;
    values.valueA = amount;
    // The same amount travels twice, as a float and cut to a whole number. A share of 0.25 arrives
    // as valueA 0.25 and amount 0, which is why the flag must tell the effect which of them to
    // read.
    values.amount = static_cast<int32_t>(amount);
    Ref<Game::Abilities::StatusEffect> effect = creator(values);
    if (effect != nullptr)
        Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(AimedActions, effect);
}

// Heals the aimed figure, its team or the user, then makes the draw for a thanks. The healed list
// is what links the two steps: whoever is missing from it cannot thank.
void AbilityBehaviour::ResolveHeal()
{
    int32_t amount = Game::Abilities::BattleFormulas::Heal(Definition, User->Stats(), static_cast<int32_t>(Power), true, false, true, AbilityUnlocked);
    amount = ReduceAmount(*this, amount);
    Ref<TeamList> healed = ScriptRuntime::New<TeamList>();
    const int32_t side = Definition->TargetSide();
    // Sides 1 and 2 heal nobody. The list then stays empty and the method ends without the thanks
    // draw.
    if (side == 0 || side > 2)
    {
        switch (Definition->TargetScope())
        {
        case 2:
            ShareOutHeal(amount, healed);
            break;
        case 1:
            healed->Add(Target->Stats());
            // The floor of 1 makes a heal of 0 restore 1, so that a heal which reaches a figure is
            // not lost to rounding.
            FigureBattleTerms::ApplyHeal(*Target->Stats().Get(), CreateHeal(User->Stats(), Target->Stats(), std::max(1, amount)));
            break;
        default:
            healed->Add(User->Stats());
            FigureBattleTerms::ApplyHeal(*User->Stats().Get(), CreateHeal(User->Stats(), User->Stats(), std::max(1, amount)));
            break;
        }
    }
    // A thanks from one of the healed, never from the healer.
    Ref<TeamList> thankers = ScriptRuntime::New<TeamList>();
    for (const StatsRef& entry : *healed.Get())
        if (entry.Get() != User->Stats().Get())
            thankers->Add(entry);
    // Leaves before the draw when the user healed only themselves or nobody was healed, so the
    // draw is spent only when somebody could thank.
    if (thankers->Count() == 0)
        return;
    // The figure that thanks is drawn; its healed voices have no home on the figure's
    // records yet, so nothing plays.
    (void)NuvroEngine::Random::Range(0, thankers->Count());
}

// Spawns a pickup near the user. Selectors 0 and 1 fix the choice, selector 2 draws between them;
// another selector spawns nothing.
void AbilityBehaviour::ResolvePickup()
{
    NuvroEngine::Debug::Log(System::String::New(std::string(kPickupLog) + std::to_string(Definition->RangeSelector())));
    const int32_t selector = Definition->RangeSelector();
    const int32_t choice = selector == 2 ? NuvroEngine::Random::Range(0, 2) : selector;
    const Vector3 offset = Definition->EffectOffset();
    const Vector3 at = AnchorToOverlay(User, offset.x, offset.y, offset.z);
    Ref<BattleManager> battle = BattleManager::Instance();
    const bool firstSide = battle != nullptr && battle->FirstFigure().Get() == User.Get();
    // Power runs as a percentage along the amount range: a power of 50 is t 0.5 and picks the
    // middle.
    const float t = Power / 100.0f;
    if (choice == 0)
    {
        Ref<Game::Battle::BattlePickup> pickup = Game::Battle::DropSpawner::Instance()->SpawnPickup<Game::Battle::BattlePickup>(System::String::New(kPickupBPath), firstSide, at.x, at.y);
        // The value is rounded as a percentage and then stored as a fraction, so 25 becomes 0.25.
        // The second choice stores its rounded amount undivided.
        if (pickup != nullptr)
            pickup->SetValue(static_cast<float>(Game::Abilities::NearestAmount(Definition->AmountRange().Lerp(t))) / 100.0f);
    }
    else if (choice == 1)
    {
        NuvroEngine::Debug::Log(System::String::New(kSecondPickupLog));
        Ref<Game::Battle::BattlePickup> pickup = Game::Battle::DropSpawner::Instance()->SpawnPickup<Game::Battle::BattlePickup>(System::String::New(kPickupAPath), firstSide, at.x, at.y);
        // With selector 2 the definition serves both choices, so AmountRange belongs to the first
        // and AltAmountRange to the second. With selector 1 the second choice has AmountRange to
        // itself.
        const Game::Abilities::IntRange range = selector == 2 ? Definition->AltAmountRange() : Definition->AmountRange();
        if (pickup != nullptr)
            pickup->SetValue(static_cast<float>(Game::Abilities::NearestAmount(range.Lerp(t))));
    }
}

// Rolls the definition's extra first and then the one a mark may add, each with its own chance.
// Without an installed source, or when it returns null, only the first is tried.
void AbilityBehaviour::ApplyExtras()
{
    ApplyExtra(Definition->Extra());
    if (s_MarkExtraSource != nullptr)
        if (Ref<AbilityExtra> marked = s_MarkExtraSource(UserActions, Definition))
            ApplyExtra(marked);
}

// Rolls an extra and, on success, applies a status effect, a pickup or a bonus by its kind. A null
// extra or a chance of 0 or less returns before the draw and leaves the sequence as it was.
void AbilityBehaviour::ApplyExtra(const Ref<AbilityExtra>& extra)
{
    if (extra == nullptr || extra->Chance <= 0.0f)
        return;
    if (NuvroEngine::Random::value() > extra->Chance)
        return;
    FigureRef figure = User;
    ActionsRef actions = UserActions;
    Ref<ScriptRuntime::Object> host = UserEffectHost;
    Ref<BattleManager> battle = BattleManager::Instance();
    // Figure, actions and host have to move to the other side together, or a status effect would
    // mix the two sides. Without a battle they stay those of the user.
    if (extra->OnOpposingSide && battle != nullptr)
    {
        // The side is found by membership in the first team's list, while firstSide below compares
        // the user with the first figure itself.
        const bool userInFirst = battle->FirstTeam() != nullptr && battle->FirstTeam()->Contains(User->Stats());
        figure = userInFirst ? battle->SecondFigure() : battle->FirstFigure();
        actions = userInFirst ? battle->m_SecondActions : battle->m_FirstActions;
        host = userInFirst ? Ref<ScriptRuntime::Object>(battle->m_SecondRoster) : Ref<ScriptRuntime::Object>(battle->m_FirstRoster);
    }
    // Taken from the user even when the extra acts on the opposing side: the figure decides where
    // the pickup appears, the user decides the side passed to the spawner.
    const bool firstSide = battle != nullptr && battle->FirstFigure().Get() == User.Get();
    switch (extra->Kind)
    {
    case 1:
        ApplyStatus(extra->StatusCode, extra->Status, figure->Stats(), actions, host);
        break;
    case 2:
    {
        const Vector3 at = HitPointToOverlay(figure, 0.0f, 0.0f, 0.0f);
        // SecondMinimum serves as the pickup choice here, with 0 and 1 meaning the same paths as
        // in ResolvePickup.
        if (extra->SecondMinimum == 0)
        {
            Ref<Game::Battle::BattlePickup> pickup = Game::Battle::DropSpawner::Instance()->SpawnPickup<Game::Battle::BattlePickup>(System::String::New(kPickupBPath), firstSide, at.x, at.y);
            if (pickup != nullptr)
                pickup->SetValue(static_cast<float>(Game::Abilities::NearestAmount(extra->AmountRange.Lerp(Power / 100.0f))) / 100.0f);
        }
        else if (extra->SecondMinimum == 1)
            Game::Battle::DropSpawner::Instance()->SpawnPickup<Game::Battle::BattlePickup>(System::String::New(kPickupAPath), firstSide, at.x, at.y);
        break;
    }
    case 3:
    {
        const Vector3 at = HitPointToOverlay(figure, 0.0f, 0.0f, 0.0f);
        Game::Battle::DropSpawner::Instance()->SpawnBonus(firstSide, at.x, at.y, at.z);
        break;
    }
    default:
        break;
    }
}

// Packs an extra's status fields into a new record of the form ApplyStatus takes. Chance and
// ApplyOnEvade are not filled in, because the callers have settled those questions before they get
// here. The extra must not be null.
Ref<Game::Abilities::StatusTimer> AbilityBehaviour::InlineStatus(const Ref<AbilityExtra>& extra)
{
    Ref<Game::Abilities::StatusTimer> record = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    record->Value = extra->StatusId;
    record->Mode = extra->SecondMinimum;
    record->Duration = extra->StatusValueA;
    record->Strength = extra->StatusValueB;
    record->ObjectA = extra->StatusObjectA;
    record->ObjectB = extra->StatusObjectB;
    record->AmountRange = extra->AmountRange;
    record->AltAmountRange = extra->AltAmountRange;
    record->Range1 = extra->StatusRange1;
    record->Range2 = extra->StatusRange2;
    record->Range3 = extra->StatusRange3;
    record->Range4 = extra->StatusRange4;
    record->Flag = extra->StatusFlag;
    return record;
}

// Throws the drops of a hit on the second team; for a target elsewhere it returns before touching
// the generator.
void AbilityBehaviour::SpawnHitDrops(bool allowBonus)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle == nullptr || battle->SecondTeam() == nullptr || Target == nullptr || !battle->SecondTeam()->Contains(Target->Stats()))
        return;
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    // Kept in a variable so that the seeding and the restoring below answer to the same test. An
    // early return added between them would leave the shared sequence on this device's own seed.
    const bool online = IsOnlineResolution();
    // The drops differ between the devices: online they are drawn from a seed of this
    // device's clock, outside the shared sequence, which is put back afterwards.
    if (online)
        NuvroEngine::Random::InitState(static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()));
    const Vector3 at = TargetAnchorToOverlay();
    // Once the whole second team is defeated the bonus is withheld, though the spawner is still
    // called for the rest.
    const bool bonus = allowBonus && !battle->IsSecondTeamDefeated();
    Game::Battle::DropSpawner::Instance()->SpawnDrops(bonus, at.x, at.y, at.z);
    if (online)
        NuvroEngine::Random::set_state(saved);
}

// Places the living team-mates beside the aimed figure for a team ability that is not staged, and
// lists them in SummonedFigures. Nothing is shown if the aimed figure is not in the target team.
void AbilityBehaviour::ShowTeamMates()
{
    if (Definition->TargetScope() != 2 || Definition->IsStaged())
        return;
    SummonedFigures->Clear();
    TeamList& team = *TargetTeam.Get();
    const int32_t count = team.Count();
    int32_t aimedAt = -1;
    for (int32_t i = 0; i < count; ++i)
        if (team[i].Get() == Target->Stats().Get())
            aimedAt = i;
    Ref<BattleManager> battle = BattleManager::Instance();
    if (aimedAt < 0 || battle == nullptr)
        return;
    const bool userFirst = battle->FirstFigure().Get() == User.Get();
    int32_t placed = 0;
    // Walks round the team from the place after the aimed figure. With four members and the aimed
    // one at index 2 the order is 3, 0, 1; starting at step 1 leaves the aimed figure itself out.
    for (int32_t step = 1; step < count; ++step)
    {
        const StatsRef& entry = team[(aimedAt + step) % count];
        if (entry == nullptr || !FigureBattleTerms::IsAlive(*entry.Get()) || IsPlaceholder(entry) || entry->Definition == nullptr)
            continue;
        const Ref<System::String>& path = entry->Definition->BattlePrefabName;
        std::string name = System::String::Utf8Of(path);
        // Cuts the prefab path down to the name the pool knows: "Figures/Mate.prefab" becomes
        // "Mate.prefab" and then "Mate". A path without a slash or a dot passes through that cut
        // unchanged.
        name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
        FigureRef companion = Game::Core::ObjectPool::SpawnByName<Game::Battle::BattleFigure>(System::String::New(name), Vector3{0.0f, 0.0f, 0.0f}, true);
        // A figure that could not be spawned is not counted in placed, so the next team-mate takes
        // its spot.
        if (companion == nullptr)
            continue;
        companion->transform()->set_localScale(Target->transform()->localScale());
        // For a user on the first side the offsets are negated, near first and far after;
        // otherwise they are used as they are, far first and near after. With the target at 100
        // and offsets 10 and 20, a first-side user gets team-mates at 90, 80 and 80.
        Vector3 offset = userFirst ? (placed == 0 ? battle->m_BenchOffsetNear : battle->m_BenchOffsetFar) * -1.0f
                                   : (placed == 0 ? battle->m_BenchOffsetFar : battle->m_BenchOffsetNear);
        companion->transform()->set_localPosition(Target->transform()->localPosition() + offset);
        companion->SetStats(entry);
        companion->PlayState(System::String::New(kCompanionEntryState), false, 0.0f);
        // Compared with a small tolerance, as the amount is a float. Companions take over effect A
        // when the target shows it in full; effect B is considered only if it does not.
        if (std::abs(EffectAmount(Target, kEffectAmountA) - 1.0f) < 1e-6f)
            SetEffectAmount(companion, kEffectAmountA, 1.0f);
        else if (Definition->TargetSide() == 1)
            SetEffectAmount(companion, kEffectAmountB, 1.0f);
        SummonedFigures->Add(companion);
        ++placed;
    }
}

// Goes from the battle view to screen coordinates and from there into the HUD camera's world, so
// that an overlay object covers the same spot on screen. If either camera is missing the point is
// returned unconverted.
Vector3 AbilityBehaviour::ToOverlay(Vector3 world)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (UserSideView == nullptr || UserSideView->m_ViewCamera == nullptr || battle == nullptr || battle->m_HudCamera == nullptr)
        return world;
    return battle->m_HudCamera->ScreenToWorldPoint(UserSideView->m_ViewCamera->WorldToScreenPoint(world));
}

// The offset is added in world space before the conversion, so its size on screen depends on the
// view camera. A figure without an effect anchor uses its own transform.
Vector3 AbilityBehaviour::AnchorToOverlay(FigureRef figure, float x, float y, float z)
{
    Ref<NuvroEngine::Transform> anchor = figure->m_EffectAnchor != nullptr ? figure->m_EffectAnchor : figure->transform();
    return ToOverlay(anchor->position() + Vector3{x, y, z});
}

// Works like AnchorToOverlay but starts from the drop anchor, so extras can appear at another
// point of the figure than its effects.
Vector3 AbilityBehaviour::HitPointToOverlay(FigureRef figure, float x, float y, float z)
{
    Ref<NuvroEngine::Transform> point = figure->m_DropAnchor != nullptr ? figure->m_DropAnchor : figure->transform();
    return ToOverlay(point->position() + Vector3{x, y, z});
}

Vector3 AbilityBehaviour::TargetAnchorToOverlay()
{
    return AnchorToOverlay(Target, 0.0f, 0.0f, 0.0f);
}
} // namespace Game::AbilityEffects
