/*
 * Carries out accessory effect records: Apply chooses the handler by the record's Type, and UseOf
 * tells beforehand which parts of the target that handler needs. One instance, installed when the
 * library loads, serves the runners, so m_ScaleChanges mixes their entries and tells them apart by
 * runner pointer. ApplyStatChange adds entries and takes them out on undo, and Release drops those
 * a runner leaves behind. Status effects are built by kind, handed to the status manager and
 * watched, so that their records can run again after the status ends.
 */
#include "Game/AbilityEffects/AccessoryEffectExecution.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AccessoryPresentation.h"
#include "Game/AbilityEffects/CleanseBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/InputLockEffect.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/StatChange.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::AccessoryTarget;
using EffectRef = Ref<Game::Abilities::StatusEffect>;

namespace
{
// Marks the runner's effects of the status kind as lapsed when a status effect they made
// ends, so that an effect that reapplies runs again.
class AccessoryStatusWatch : public ScriptRuntime::Object
{
public:
    // Reached through the status's Ended event, or called directly by ApplyStatusEffect when the
    // status has already ended by the time it would subscribe.
    void OnEnded(EffectRef status)
    {
        if (status != nullptr)
            status->remove_Ended(Game::Abilities::StatusEffect::EndedHandler(this, &AccessoryStatusWatch::OnEnded));
        Game::Battle::AccessoryDefinition* definition = runner != nullptr ? runner->Definition() : nullptr;
        if (definition == nullptr || definition->Effects == nullptr)
            return;
        // Matches by kind and not by the record that made the status: if a definition has two
        // records of Type 10 with the same kind, the end of one status clears Applied on both.
        for (const Ref<Game::Battle::AccessoryEffect>& effect : *definition->Effects.Get())
            if (effect != nullptr && effect->Type == 10 && effect->StatusKind == kind)
                effect->Applied = false;
    }

    Ref<Game::Battle::AccessoryEffectRunner> runner;
    int32_t kind;
};

void PlayEffectSound(const Game::Battle::AccessoryEffect& effect)
{
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr || effect.Sound == nullptr || effect.Sound->ToUtf8().empty())
        return;
    Game::Core::SoundPlayRequest request;
    request.name = effect.Sound->ToUtf8();
    request.delay = effect.SoundDelay;
    player->Play(request);
}

void ShowAboveFigure(const Ref<Game::Battle::BattleFigure>& figure, const char* key)
{
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    if (presenter != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()))
        presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(key)), figure, false);
}

// A side's accessory gauge gives up amount of its charge (a negative amount adds), when
// the side has an accessory.
void AdjustCharge(const Ref<Game::Battle::AccessoryGauge>& gauge, float amount)
{
    if (NuvroEngine::Object::op_Implicit(gauge.Get()) && gauge->IsSetUp())
        gauge->SetCharge(gauge->Charge() - amount);
}

// Whether a text is the ASCII text, compared in place (a UTF-16 text whose UTF-8 form is
// the ASCII text has the same characters).
bool TextIs(const System::String& text, std::string_view ascii)
{
    const std::u16string_view chars = text.View();
    if (chars.size() != ascii.size())
        return false;
    // The equal lengths checked above keep the index inside both texts. The step through unsigned
    // char stops a char above 127 from being sign-extended before the comparison.
    for (size_t i = 0; i < ascii.size(); ++i)
        if (chars[i] != static_cast<char16_t>(static_cast<unsigned char>(ascii[i])))
            return false;
    return true;
}

// A member with no definition or no name counts as not excluded.
bool IsExcluded(const Ref<Game::Figures::FigureStats>& member)
{
    return member->Definition != nullptr && member->Definition->Name != nullptr &&
           TextIs(*member->Definition->Name.Get(), AccessoryEffectExecution::kExcludedTag);
}

Ref<Game::Battle::DamageInfo> NewHit(int32_t amount, int32_t kind, bool flag)
{
    return ScriptRuntime::New<Game::Battle::DamageInfo>(amount, kind, flag);
}

const Game::Abilities::StatusTimer& StatusOf(const Game::Battle::AccessoryEffect& record)
{
    // Every kind that reads the record needs one: a missing record is the data's fault.
    if (record.Status == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    return *record.Status.Get();
}

// A status effect's pooled visual at the figure's effect anchor, with its scale; none for
// an empty path.
Ref<NuvroEngine::GameObject> SpawnAtAnchor(const Ref<System::String>& path, const Ref<Game::Battle::BattleFigure>& figure)
{
    if (path == nullptr || path->ToUtf8().empty() || !NuvroEngine::Object::op_Implicit(figure.Get()))
        return nullptr;
    // The figure's own position stands in when the anchor is missing; the scale comes from the
    // figure in either case.
    const Ref<NuvroEngine::Transform>& anchor = figure->m_EffectAnchor;
    Ref<NuvroEngine::GameObject> visual =
        Game::Core::ObjectPool::Spawn(path, NuvroEngine::Object::op_Implicit(anchor.Get()) ? anchor->position() : figure->transform()->position());
    if (visual != nullptr)
        visual->transform()->set_localScale(figure->transform()->localScale());
    return visual;
}

// The effects the installed creators make, by the values the accessory hands them.
bool FillStatusValues(const Game::Battle::AccessoryEffect& record, const AccessoryTarget& target, Game::Battle::AccessoryEffectRunner& runner,
                      StatusEffectValues& values)
{
    values.kind = record.StatusKind;
    values.side = target.actions;
    values.stats = target.stats;
    values.host = target.roster;
    values.userStats = runner.Stats();
    values.user = runner.Figure();
    values.userSide = runner.Manager();
    // Kinds 1, 2, 8, 9, 10 and 13 read the record's own numbers. The others handled here read its
    // Status, and StatusOf raises if there is none. The meaning of a field such as amount or mode
    // depends on the kind, so a case must match what the creator for that kind expects.
    switch (record.StatusKind)
    {
    case 1:
    case 9:
    case 10:
    case 13:
        values.duration = record.FloatValue;
        return true;
    case 2:
        values.amount = record.IntValue;
        values.duration = record.FloatValue;
        return true;
    case 4:
        values.visual = SpawnAtAnchor(StatusOf(record).ObjectA, target.figure);
        values.mode = StatusOf(record).Mode;
        values.amount = StatusOf(record).Value;
        values.duration = StatusOf(record).Duration;
        values.valueA = StatusOf(record).Strength;
        return true;
    case 7:
        values.visual = SpawnAtAnchor(StatusOf(record).ObjectA, target.figure);
        // The strength goes over in whole hundredths, so 0.25 becomes 25.
        values.amount = NuvroEngine::Mathf::RoundToInt(StatusOf(record).Strength * 100.0f);
        values.secondAmount = StatusOf(record).Value;
        values.duration = StatusOf(record).Duration;
        return true;
    case 6:
        values.textA = StatusOf(record).ObjectA;
        values.amount = StatusOf(record).Value;
        // The duration is drawn from the range each time the values are filled, so two runs of one
        // record can last for different times.
        values.duration = StatusOf(record).Range1.Random();
        values.strength = StatusOf(record).Strength;
        return true;
    case 8:
        values.mode = record.Stat;
        values.amount = record.IntValue;
        values.valueA = 0.0f;
        values.duration = -1.0f;
        return true;
    case 11:
    case 12:
    case 14:
    case 16:
        values.duration = StatusOf(record).Duration;
        return true;
    case 15:
        values.amount = StatusOf(record).Value;
        values.duration = StatusOf(record).Duration;
        values.strength = StatusOf(record).Strength;
        return true;
    case 18:
        values.mode = StatusOf(record).Mode;
        values.amount = StatusOf(record).Value;
        values.duration = StatusOf(record).Duration;
        return true;
    case 19:
        values.duration = StatusOf(record).Duration;
        values.valueA = StatusOf(record).Strength;
        return true;
    case 21:
        values.duration = StatusOf(record).Duration;
        values.range = StatusOf(record).Range1;
        values.strength = StatusOf(record).Strength;
        return true;
    case 23:
        values.mode = StatusOf(record).Mode;
        values.amount = StatusOf(record).Value;
        values.duration = StatusOf(record).Duration;
        return true;
    // For a kind not listed the caller makes no status, and the values set above the switch are
    // dropped.
    default:
        return false;
    }
}

// The cleanse an ability makes, from the runner's side: the harmful effects of its own side
// and the removable beneficial ones of the other side end, and the cleanse's effects show
// at the runner's figure's hit point as the own side's view shows it on the overlay.
void CleanseFromRunner(const Game::Battle::AccessoryEffectRunner& runner)
{
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    if (battle == nullptr)
        return;
    const bool first = runner.IsFirstSide();
    // Own team and actions go first, the other side's second. Swapping the pairs would end the
    // wrong effects on both sides.
    CleanseBehaviour::EndCleansedEffects(first ? battle->FirstTeam() : battle->SecondTeam(),
                                         first ? battle->FirstSideActions() : battle->SecondSideActions(),
                                         first ? battle->SecondTeam() : battle->FirstTeam(),
                                         first ? battle->SecondSideActions() : battle->FirstSideActions());
    NuvroEngine::Vector3 at{0.0f, 0.0f, 0.0f};
    if (const Ref<Game::Battle::BattleFigure>& figure = runner.Figure(); NuvroEngine::Object::op_Implicit(figure.Get()))
    {
        // The drop anchor is preferred and the figure's own transform stands in for it. With no
        // figure at all the effects show at the origin set above.
        const Ref<NuvroEngine::Transform> point = figure->m_DropAnchor != nullptr ? figure->m_DropAnchor : figure->transform();
        at = point->position();
        const Ref<Game::Battle::BattleCamera> view = AccessoryPresentation::OwnSideView(runner);
        // Goes from the battle's world to the screen and from there to the overlay camera's world.
        // If either camera is missing the battle position is kept as it is.
        if (NuvroEngine::Object::op_Implicit(view.Get()) && view->m_ViewCamera != nullptr && battle->m_HudCamera != nullptr)
            at = battle->m_HudCamera->ScreenToWorldPoint(view->m_ViewCamera->WorldToScreenPoint(at));
    }
    CleanseBehaviour::SpawnCleanseEffects(at, NuvroEngine::Vector3{AccessoryEffectExecution::kCleanseScreenX, AccessoryEffectExecution::kCleanseScreenY,
                                                                   CleanseBehaviour::kScreenEffectDepth});
}

// Installed while the library is loaded.
const bool s_AccessoryExecutionInstalled = (Game::Battle::AccessoryEffectLogic::Install(&AccessoryEffectExecution::Instance()), true);
} // namespace

// A function-local static is made on first call, so the instance exists when the installer above
// asks for it during static initialization.
AccessoryEffectExecution& AccessoryEffectExecution::Instance()
{
    static AccessoryEffectExecution execution;
    return execution;
}

// Types 0, 1 and 2 are handed the undo flag. Types 9, 10, 15 and 16 are one-off, so undoing them
// does nothing, and an unknown type is passed over.
void AccessoryEffectExecution::Apply(Runner& runner, const AccessoryTarget& target, Effect& record, bool undo)
{
    switch (record.Type)
    {
    case 0:
        ApplyStatModifier(record, undo, target.stats);
        break;
    case 1:
        ApplyStatChange(runner, record, undo, target.stats);
        break;
    case 2:
        ApplyMeterChange(runner, record, undo, target);
        break;
    case 9:
        if (!undo)
            ApplyDamage(runner, record, target);
        break;
    case 10:
        if (!undo)
            ApplyStatusEffect(runner, record, target);
        break;
    case 15:
        if (!undo)
            RollRandomDrop(runner, record, target);
        break;
    case 16:
        if (!undo)
            if (Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance(); battle != nullptr)
                AdjustCharge(target.firstSide ? battle->m_FirstGauge : battle->m_SecondGauge, static_cast<float>(record.IntValue));
        break;
    default:
        break;
    }
}

// Must stay in step with Apply: a type or undo case that acts there has to report kActs here,
// together with the target parts its handler reads.
uint32_t AccessoryEffectExecution::UseOf(const Effect& record, bool undo) const
{
    switch (record.Type)
    {
    case 0:
    case 1:
        return kActs | kUsesStats;
    case 2:
        // A meter target outside 0..4 is raised by Apply.
        if (record.MeterTarget < 0 || record.MeterTarget > 4)
            return kActs;
        // Target 3 changes the action counter in both directions, while target 2 fills the meter
        // and has no undo. The values 0, 1 and 4 are valid and do nothing.
        return record.MeterTarget == 3 || (record.MeterTarget == 2 && !undo) ? kActs | kUsesActions : kNoUse;
    case 9:
        return undo ? kNoUse : kActs | kUsesStats;
    case 10:
        return undo ? kNoUse : kUsesAll;
    case 15:
        return undo ? kNoUse : kActs | kUsesFigure | kUsesActions;
    case 16:
        // The side alone.
        return undo ? kNoUse : kActs;
    default:
        return kNoUse;
    }
}

void AccessoryEffectExecution::ApplyStatModifier(const Effect& record, bool undo, const StatsRef& stats)
{
    // Checked ahead of the stats, so a bad stat index is raised even when there is no figure to
    // change.
    if (record.Stat < 0 || record.Stat > 4)
        ScriptRuntime::RaiseArgumentOutOfRange(kStatText);
    if (stats == nullptr)
        return;
    // Shown for every execution but an effect's own first one.
    Ref<Game::Figures::StatChange> change =
        ScriptRuntime::New<Game::Figures::StatChange>(record.Stat, undo ? -record.IntValue : record.IntValue, stats, stats, !record.AppliedOnce);
    stats->ApplyModifier(std::move(change));
}

// Adds FloatValue to a stat's scale or takes it off again. Each forward change is noted with the
// scale before and after it, because adding and then subtracting a float can miss the starting
// value by a rounding error.
void AccessoryEffectExecution::ApplyStatChange(const Runner& runner, const Effect& record, bool undo, const StatsRef& stats)
{
    if (record.Stat < 0 || record.Stat > 4)
        ScriptRuntime::RaiseArgumentOutOfRange(kStatText);
    if (stats == nullptr)
        return;
    const int32_t stat = record.Stat;
    const float delta = record.FloatValue;
    const float current = (*stats->StatScale.Get())[stat];
    float next = undo ? current - delta : current + delta;
    // Searched from the newest entry backwards, so repeated equal changes are undone in reverse
    // order.
    if (undo)
    {
        // The latest change of this runner, figure, stat and amount: when nothing moved the
        // scale since, it goes back to the very value it had.
        for (size_t i = m_ScaleChanges.size(); i-- > 0;)
        {
            const ScaleChange& change = m_ScaleChanges[i];
            if (change.runner != &runner || change.stats != stats.Get() || change.stat != stat || !(change.delta == delta))
                continue;
            // If something else moved the scale in between, the plain subtraction stands, so the
            // other change is not wiped out. The entry is used up in both cases.
            if (change.after == current)
                next = change.before;
            m_ScaleChanges.erase(m_ScaleChanges.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    else
    {
        m_ScaleChanges.push_back({&runner, stats.Get(), stat, delta, current, next});
    }
    if (stat != Game::Figures::kStatHealth)
    {
        stats->SetStatScale(stat, next);
        return;
    }
    // Read before the scale changes, as the difference of the two totals is what moves the health.
    // With 700 of 1000 and a new total of 1200 the health becomes 900. If it then falls to 150,
    // the undo gives 150 - 200 = -50, which is raised to 1.
    const int32_t oldMax = stats->ComputeTotal();
    stats->SetStatScale(stat, next);
    // A defeated figure gets the new scale but no health, so a change of scale cannot revive it.
    if (stats->IsDefeated())
        return;
    // The health lost stays lost; a living figure keeps at least 1.
    const int64_t health = int64_t(stats->Health()) + stats->ComputeTotal() - oldMax;
    stats->SetHealth(health <= 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(health, INT32_MAX)));
}

void AccessoryEffectExecution::ApplyMeterChange(Runner& runner, const Effect& record, bool undo, const AccessoryTarget& target)
{
    if (record.MeterTarget < 0 || record.MeterTarget > 4)
        ScriptRuntime::RaiseArgumentOutOfRange(kMeterTargetText);
    if (record.MeterTarget == 3)
    {
        // Summed in 64 bits, because negating the smallest 32-bit value or adding two large ones
        // would overflow; the clamp then stops at the limits and does not wrap.
        const int64_t counter = int64_t(target.actions->ActionCounter()) + (undo ? -int64_t(record.IntValue) : int64_t(record.IntValue));
        target.actions->set_ActionCounter(static_cast<int32_t>(std::clamp<int64_t>(counter, INT32_MIN, INT32_MAX)));
        return;
    }
    // The fill is one-off, as damage and drops are: its undo does nothing.
    if (record.MeterTarget != 2 || undo)
        return;
    const float before = target.actions->MeterFraction();
    target.actions->SetMeterFraction(before + record.FloatValue);
    // Measured from what the manager kept, not from what was asked. If it holds the meter at 1, a
    // fill of 0.25 at 0.9 flashes for 0.1, and a full meter does not flash.
    const float gain = target.actions->MeterFraction() - before;
    if (gain > 0.0f)
        AccessoryPresentation::StartMeterFlash(runner, runner.Manager(), gain, record.FlashColour);
}

// Splits in whole numbers and gives the remainder to the target: 100 over 3 is a share of 33 and a
// target share of 34. A count of 0 is treated as 1, so the target's share is the whole amount and
// nothing divides by zero.
void AccessoryEffectExecution::SpreadShares(int32_t amount, int32_t counted, int32_t& share, int32_t& targetShare)
{
    const int32_t n = counted > 1 ? counted : 1;
    share = amount / n;
    targetShare = share + amount % n;
}

// Mode 1 hits the target alone and mode 2 spreads the amount over its team. Another mode, or mode
// 2 without a battle, leaves before the knockout handling.
void AccessoryEffectExecution::ApplyDamage(Runner& runner, const Effect& record, const AccessoryTarget& target)
{
    const bool knockoutCheck = record.KnockoutCheck();
    if (target.stats == nullptr)
        return;
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    if (record.Mode == 1)
    {
        target.stats->TakeDamage(NewHit(record.IntValue, record.IntValue2, knockoutCheck));
    }
    else if (record.Mode == 2 && battle != nullptr)
    {
        const Game::Battle::BattleManager::TeamList& team = target.firstSide ? battle->FirstTeam() : battle->SecondTeam();
        // The team as the hit began, held through it (its handlers may change the list); a
        // team of up to four is kept without an allocation.
        constexpr int32_t kKeptInPlace = 4;
        // References and not raw pointers, so a member taken off the team by a handler stays alive
        // until its turn in the loop.
        StatsRef inPlace[kKeptInPlace];
        std::vector<StatsRef> larger;
        const int32_t size = team != nullptr ? team->Count() : 0;
        StatsRef* members = inPlace;
        if (size > kKeptInPlace)
        {
            larger.resize(static_cast<size_t>(size));
            members = larger.data();
        }
        for (int32_t i = 0; i < size; ++i)
            members[i] = (*team.Get())[i];
        int32_t counted = 0;
        // Counts the members the amount is divided by: those still standing whose name is not the
        // excluded one. The target counts even with that name, as long as it is not defeated.
        for (int32_t i = 0; i < size; ++i)
            if (const StatsRef& member = members[i];
                member != nullptr && !member->IsDefeated() && (!IsExcluded(member) || member.Get() == target.stats.Get()))
                ++counted;
        int32_t share = 0;
        int32_t targetShare = 0;
        SpreadShares(record.IntValue, counted, share, targetShare);
        for (int32_t i = 0; i < size; ++i)
        {
            const StatsRef& member = members[i];
            if (member == nullptr)
                continue;
            Ref<Game::Battle::DamageInfo> hit = NewHit(member.Get() == target.stats.Get() ? targetShare : share, record.IntValue2, knockoutCheck);
            hit->flagA = false;
            member->TakeDamage(std::move(hit));
        }
    }
    else
    {
        return;
    }
    if (knockoutCheck && target.stats->IsDefeated() && battle != nullptr)
    {
        // Set ahead of the call, so whatever HandleDefeats sets off already finds the knockout
        // marked as pending.
        runner.m_KnockoutPending = true;
        battle->HandleDefeats();
    }
}

// Makes the status of one record, applies it to the figure's stats or to the side, and has a watch
// clear the record's Applied when it ends. The runner's effect prefab is then renewed to go with
// it.
void AccessoryEffectExecution::ApplyStatusEffect(Runner& runner, const Effect& record, const AccessoryTarget& target)
{
    EffectRef status;
    Ref<Game::Abilities::StatusEffectManager> manager = Game::Abilities::StatusEffectManager::Instance();
    if (record.StatusKind == 1)
    {
        // The resistance of the side's figure; only a draw at or above it lands.
        const Ref<Game::Battle::BattleFigure>& figure = target.actions->Figure();
        // No usable figure counts as a resistance of 0, and the draw is never below that, so the
        // status lands. At 0.3 a draw of 0.29 is resisted and one of 0.3 is not.
        const float resistance = NuvroEngine::Object::op_Implicit(figure.Get()) && figure->Stats() != nullptr
                                     ? FigureBattleTerms::StatusResistance(*figure->Stats().Get())
                                     : 0.0f;
        if (!(NuvroEngine::Random::value() >= resistance))
        {
            ShowAboveFigure(figure, kResistedKey);
            // Leaves before the prefab handling below, so an effect instance from an earlier
            // status stays as it was.
            return;
        }
    }
    // Runs before this record's own status is made, so the cleanse cannot end that one.
    if (record.StatusKind == 12)
        CleanseFromRunner(runner);
    // The input lock is built here and not by an installed creator, and takes the runner as owner
    // through its ctor. The created kinds get their Owner set afterwards.
    if (record.StatusKind == 22)
    {
        const Game::Abilities::StatusTimer& s = StatusOf(record);
        Ref<InputLockEffect> lock = ScriptRuntime::New<InputLockEffect>();
        lock->ctor(target.actions, target.roster, s.ObjectA, s.ObjectB, Ref<ScriptRuntime::Object>(&runner), s.Duration);
        status = lock;
    }
    else
    {
        StatusEffectValues values;
        const StatusCreation::Creator creator = StatusCreation::Find(record.StatusKind);
        // The creator is checked first because FillStatusValues may spawn a pooled visual and draw
        // a random duration, which nobody would use without one.
        if (creator != nullptr && FillStatusValues(record, target, runner, values))
        {
            status = creator(values);
            if (status != nullptr)
                status->Owner = Ref<ScriptRuntime::Object>(&runner);
        }
    }
    if (status != nullptr && manager != nullptr)
    {
        // A kind held by the figure goes to its stats. The other kinds, and a held one when the
        // target has no stats, go to the side.
        if (StatusCreation::HeldByFigure(record.StatusKind) && target.stats != nullptr)
            manager->ApplyToStats(target.stats, status);
        else
            manager->ApplyToBattler(target.actions, status);
        runner.Own(status);
        Ref<AccessoryStatusWatch> watch = ScriptRuntime::New<AccessoryStatusWatch>();
        watch->runner = Ref<Runner>(&runner);
        watch->kind = record.StatusKind;
        // A status can already be over once it has been applied. Its Ended event would not come
        // again, so the watch is told directly.
        if (status->IsEnded)
            watch->OnEnded(status);
        else
            status->add_Ended(Game::Abilities::StatusEffect::EndedHandler(watch, &AccessoryStatusWatch::OnEnded));
    }
    Game::Battle::AccessoryDefinition* definition = runner.Definition();
    if (definition == nullptr || definition->EffectPrefabPath == nullptr || definition->EffectPrefabPath->Length() == 0)
        return;
    // A runner has one instance at a time, so the former goes back to the pool before a new one is
    // taken. That happens even if no status was made this time.
    if (runner.m_EffectInstance != nullptr)
        Game::Core::ObjectPool::Release(runner.m_EffectInstance);
    runner.m_EffectInstance = nullptr;
    if (status != nullptr && !status->IsEnded)
    {
        runner.m_EffectInstance = Game::Core::ObjectPool::Spawn(definition->EffectPrefabPath, NuvroEngine::Vector3{0, 0, 0});
        if (runner.m_EffectInstance != nullptr && NuvroEngine::Object::op_Implicit(target.figure.Get()))
            runner.m_EffectInstance->transform()->set_localScale(target.figure->transform()->localScale());
    }
}

void AccessoryEffectExecution::RollRandomDrop(Runner& runner, const Effect& record, const AccessoryTarget& target)
{
    // Mode serves as the third weight here and not as a mode. The position of a weight is also its
    // flag number and the case chosen in the switch below.
    const int32_t weights[4] = {record.IntValue, record.IntValue2, record.Mode, record.IntValue4};
    int32_t picks[4] = {};
    int32_t entries = 0;
    int64_t total = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (record.Flag(i))
        {
            picks[entries++] = i;
            total += weights[i];
        }
    int32_t roll = NuvroEngine::Random::Range(0, static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
    int32_t picked = -1;
    // Walks the flagged weights, taking each off the roll. With weights 50, 30 and 20 a roll of 60
    // is not below 50, becomes 10, and 10 is below 30, so the second is picked.
    for (int32_t e = 0; e < entries; ++e)
    {
        if (roll < weights[picks[e]])
        {
            picked = picks[e];
            break;
        }
        roll -= weights[picks[e]];
    }
    // Reached with no pick when no flag is set or the flagged weights are all 0; nothing is
    // dropped then.
    if (picked < 0)
        return;
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Instance();
    if (spawner == nullptr)
        return;
    // The side is found by comparing action managers. Without a battle the drop goes to the second
    // side.
    const bool firstSide = battle != nullptr && target.actions.Get() == battle->FirstSideActions().Get();
    // The visual's drop anchor as the target side's camera sees it, taken to the interface.
    const Ref<Game::Battle::AccessoryVisual>& visual = runner.Visual();
    // The figure is read without a null test, which is why UseOf names it as needed for this type.
    // The visual's anchor or the visual itself takes its place below if there is one.
    Ref<NuvroEngine::Transform> anchor = target.figure->transform();
    if (NuvroEngine::Object::op_Implicit(visual.Get()))
        anchor = NuvroEngine::Object::op_Implicit(visual->m_DropAnchor.Get()) ? visual->m_DropAnchor : visual->transform();
    NuvroEngine::Vector3 at = anchor->position();
    // The camera must be the one of the side the drop is for, since the same world point lies
    // elsewhere on the other side's screen.
    const Ref<Game::Battle::BattleCamera> view = battle == nullptr ? nullptr : firstSide ? battle->m_FirstCamera : battle->m_SecondCamera;
    if (NuvroEngine::Object::op_Implicit(view.Get()) && view->m_ViewCamera != nullptr && battle->m_HudCamera != nullptr)
        at = battle->m_HudCamera->ScreenToWorldPoint(view->m_ViewCamera->WorldToScreenPoint(at));
    // A coin, an extra (launched for the side), the bonus or the accessory's extra.
    switch (picked)
    {
    case 0:
        spawner->SpawnPickup<Game::Battle::BattlePickup>(System::String::New(Game::Battle::DropSpawner::kCoinPickupPath), firstSide, at.x, at.y);
        break;
    case 1:
        spawner->SpawnPickup<Game::Battle::BattlePickup>(System::String::New(Game::Battle::DropSpawner::kExtraPickupPath), firstSide, at.x, at.y);
        break;
    case 2:
        spawner->SpawnBonus(firstSide, at.x, at.y, Game::Battle::DropSpawner::kPickupDepth);
        break;
    default:
        spawner->SpawnAccessoryPickup(firstSide, at.x, at.y, Game::Battle::DropSpawner::kPickupDepth);
        break;
    }
}

// Lets the accessory take part of an incoming hit: at a FloatValue of 0.3 a hit of 50 gives a
// share of 15, so 35 lands and the gauge loses 15 of its charge.
void AccessoryEffectExecution::ShareDamage(Runner& runner, Effect& effect, Game::Battle::DamageInfo& info)
{
    const int32_t share = NuvroEngine::Mathf::RoundToInt(effect.FloatValue * static_cast<float>(info.amount));
    const auto* ability = dynamic_cast<const Game::Abilities::AbilityDefinition*>(info.source.Get());
    bool kept = false;
    if (ability != nullptr)
    {
        const Ref<Game::Abilities::AbilityDefinition> definition(const_cast<Game::Abilities::AbilityDefinition*>(ability));
        // The same rule as AbsorbShieldEffect::Passes: an ability's hit keeps its full amount if
        // it has no attacker, or if the attacker has it unlocked and its extra is of kind 8.
        kept = info.attacker == nullptr ||
               (Game::Figures::FigureInstance::AddAbilityCheck(info.attacker, definition, Game::Battle::BattleTuning::Current().AbilityCatalog()) &&
                ability->Extra() != nullptr && ability->Extra()->Kind == 8);
    }
    if (!kept)
    {
        // Held at 0 for a FloatValue above 1: a share of 60 from a hit of 50 leaves 0 and not -10,
        // which could act as a heal.
        info.amount = info.amount - share > 0 ? info.amount - share : 0;
        info.criticalBonus = 0;
        info.typeBonus = 0;
        info.dodged = false;
    }
    // Outside the test above, so a hit that keeps its full amount still costs the gauge its share.
    AdjustCharge(runner.Gauge(), static_cast<float>(share));
    runner.RunCues(5);
    if (effect.PlaySound)
        PlayEffectSound(effect);
}

void AccessoryEffectExecution::ShowCue(Runner& runner, Game::Battle::AccessoryVisualCue& cue)
{
    AccessoryPresentation::ExecuteCue(runner, cue);
}

void AccessoryEffectExecution::OnVisualEvent(Runner& runner, const std::string& name)
{
    AccessoryPresentation::OnVisualEvent(runner, name);
}

void AccessoryEffectExecution::Release(Runner& runner)
{
    // Entries hold a bare runner pointer. One left behind could match a later runner made at the
    // same address and restore a wrong scale. Going backwards, an erase moves just the entries
    // already looked at.
    for (size_t i = m_ScaleChanges.size(); i-- > 0;)
        if (m_ScaleChanges[i].runner == &runner)
            m_ScaleChanges.erase(m_ScaleChanges.begin() + static_cast<std::ptrdiff_t>(i));
    AccessoryPresentation::ReleaseEffectPrefab(runner);
}
} // namespace Game::AbilityEffects

// The class sits in the unnamed namespace above, so it can be registered from this source file
// alone.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AccessoryStatusWatch, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AccessoryStatusWatch")
{
    using Game::AbilityEffects::AccessoryStatusWatch;
    c.Field("runner", &AccessoryStatusWatch::runner);
    c.Method("OnEnded", &AccessoryStatusWatch::OnEnded);
}
