/*
 * Turns an ability's status kind, power and parameter record into a live status effect.
 * ApplyStatus settles the record and the target, works out the numbers the kind needs into a
 * StatusEffectValues, and passes them to the creator found for that kind. The effect made then
 * goes to StatusEffectManager, which puts it on the figure or on the side. Creators sit in one
 * table shared by all abilities, so a kind's creator must be registered before the kind is first
 * applied. A resisted, unknown or unregistered kind ends the call with nothing applied.
 */
#include "Game/AbilityEffects/StatusCreation.h"

#include <array>
#include <string>

#include "Game/Abilities/AmountRounding.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Abilities::StatusTimer;

namespace
{
// Indexed by the kind itself, hence one slot more than kLastKind; slots 0 and 27 stay empty
// because Register refuses them. The table starts out as constant nulls, so creators registered
// while the program loads are not wiped by a later initialisation.
std::array<StatusCreation::Creator, StatusCreation::kLastKind + 1> s_Creators{};
} // namespace

// Decides at the end of ApplyStatus whether the effect goes to the target's stats or to its side.
// A new kind counts as held by the side unless it is added here.
bool StatusCreation::HeldByFigure(int32_t kind)
{
    switch (kind)
    {
    case 9:
    case 10:
    case 18:
    case 20:
    case 24:
    case 26:
        return true;
    default:
        return false;
    }
}

void StatusCreation::Register(int32_t kind, Creator creator)
{
    // The check also keeps the index inside the array: 30 or -1 is dropped without a message. A
    // second call for a known kind replaces its creator.
    if (IsKnownKind(kind))
        s_Creators[static_cast<size_t>(kind)] = creator;
}

void StatusCreation::ResetStatics()
{
    // Clearing has to come first, or it would take out the creators just registered.
    s_Creators.fill(nullptr);
    RegisterClasses();
}

StatusCreation::Creator StatusCreation::Find(int32_t kind)
{
    // Null stands both for a kind outside the table and for one without a creator, so callers must
    // test the result before calling it.
    return IsKnownKind(kind) ? s_Creators[static_cast<size_t>(kind)] : nullptr;
}

namespace
{
// The repeated-use penalty of the user's use of the ability; without a tracker (no
// battle yet) nothing is reduced, though the minimum still holds.
int32_t ReducedInt(const AbilityBehaviour& behaviour, int32_t amount, int32_t step, int32_t minimum)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    // With a minimum of 1, an amount of 0 becomes 1; with a minimum of -100, an amount of -120
    // becomes -100 and -30 stays as it is.
    if (tracker == nullptr)
        return std::max(minimum, amount);
    return tracker->ReduceInt(amount, behaviour.User->Stats(), behaviour.Definition, step, minimum);
}

// ApplyStatus uses this for durations. Without a tracker 4.5 stays 4.5 and -1 becomes 0.
float ReducedFloat(const AbilityBehaviour& behaviour, float amount)
{
    Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance();
    if (tracker == nullptr)
        return NuvroEngine::Mathf::Max(0.0f, amount);
    // The arguments stand in another order than in ReduceInt: the amount comes after the stats and
    // the definition.
    return tracker->ReduceFloat(behaviour.User->Stats(), behaviour.Definition, amount, 0.0f, 0.0f);
}

// A pooled visual at the user's effect anchor, facing as the user does; none when the
// pool cannot give one.
Ref<NuvroEngine::GameObject> SpawnVisual(const AbilityBehaviour& behaviour, const Ref<System::String>& path)
{
    if (path == nullptr || path->Length() == 0)
        return nullptr;
    const Game::Battle::BattleFigure& user = *behaviour.User.operator->();
    // A figure without an effect anchor shows the visual at its own position.
    Ref<NuvroEngine::Transform> anchor = user.m_EffectAnchor != nullptr ? user.m_EffectAnchor : behaviour.User->transform();
    Ref<NuvroEngine::GameObject> visual = Game::Core::ObjectPool::Spawn(path, anchor->position(), true);
    // Copying the scale is what turns the visual: a user scaled -1 in x gets a mirrored one.
    if (visual != nullptr)
        visual->transform()->set_localScale(behaviour.User->transform()->localScale());
    return visual;
}

// Used when ApplyStatus is given no record. It makes a new object each time, so the definition is
// not touched when ApplyStatus later overwrites Value.
Ref<StatusTimer> RecordFromDefinition(const Game::Abilities::AbilityDefinition& definition)
{
    Ref<StatusTimer> record = ScriptRuntime::New<StatusTimer>();
    record->Value = definition.StatusId();
    // The definition's own status kind decides the mode, whichever kind is applied.
    if (definition.StatusKind() == 8)
        record->Mode = definition.StatusMode();
    else if (definition.StatusKind() == 4)
        record->Mode = definition.SecondaryValue();
    else
        record->Mode = definition.SecondMinimum();
    // Duration and Strength are single numbers and do not grow with power, unlike the ranges
    // below, which ApplyStatus reads at the ability's power.
    record->Duration = definition.StatusValueA();
    record->Strength = definition.StatusValueB();
    record->ObjectA = definition.StatusObjectA();
    record->ObjectB = definition.StatusObjectB();
    record->AmountRange = definition.AmountRange();
    record->AltAmountRange = definition.AltAmountRange();
    record->Range1 = definition.StatusRange1();
    record->Range2 = definition.StatusRange2();
    record->Range3 = definition.StatusRange3();
    record->Range4 = definition.StatusRange4();
    record->Flag = definition.StatusFlag();
    return record;
}

// Without a figure or a presenter no text appears; what the caller has decided stands either way.
void ShowAbove(const Ref<Game::Battle::BattleFigure>& figure, const char* key)
{
    if (figure == nullptr)
        return;
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    if (presenter != nullptr)
        presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(key)), figure, false);
}
} // namespace

void AbilityBehaviour::ApplyStatus(int32_t statusKind, Ref<StatusTimer> data, StatsRef target, ActionsRef targetActions, Ref<ScriptRuntime::Object> targetHost)
{
    // Works on a record of its own because Value may be replaced below; writing that into the
    // caller's object would carry one use's result into the next.
    Ref<StatusTimer> record = data != nullptr ? ScriptRuntime::New<StatusTimer>(data) : RecordFromDefinition(*Definition.operator->());
    StatusTimer& s = *record.Get();
    // The position within every range read below: power 50 gives 0.5, halfway from the low end to
    // the high end.
    const float t = Power / 100.0f;
    // Kinds 3 and 5 replace the recorded Value with the user's damage, which is why using them
    // ends an untimed StatModifierStatus. Kind 8 works its Value out only in modes 1 and 3 and
    // otherwise keeps the recorded one. The formulas get the power as a whole number, so 72.9
    // counts as 72 here while t keeps 0.729.
    if (statusKind == 3 || statusKind == 5)
        s.Value = Game::Abilities::BattleFormulas::Damage(Definition, User->Stats(), static_cast<int32_t>(Power), true, true, false, AbilityUnlocked, false, 1);
    else if (statusKind == 8 && (s.Mode == 1 || s.Mode == 3))
        s.Value = Game::Abilities::BattleFormulas::StatusAmount(record, User->Stats(), static_cast<int32_t>(Power));

    StatusEffectValues values;
    values.kind = statusKind;
    // Target, side and host each fall back on the behaviour's own aim separately, so a caller may
    // override just one of them. The stats stay null when there is neither a given target nor a
    // Target.
    values.stats = target != nullptr ? std::move(target) : (Target != nullptr ? Target->Stats() : nullptr);
    values.side = targetActions != nullptr ? std::move(targetActions) : AimedActions;
    values.host = targetHost != nullptr ? std::move(targetHost) : TargetEffectHost;
    values.userStats = User->Stats();
    values.user = User;
    values.userSide = UserActions;
    values.targetSideView = TargetSideView;
    values.abilityId = Definition->Id();

    // A point between two whole numbers can be a fraction, such as 4.5 halfway from 3 to 6, so the
    // kinds with a ranged amount share one rounding.
    const auto nearest = [t](Game::Abilities::IntRange range) { return Game::Abilities::NearestAmount(range.Lerp(t)); };
    switch (statusKind)
    {
    case 1:
    {
        // The resist roll comes first of all, whatever follows.
        const Ref<Game::Battle::BattleFigure> figure = values.side->Figure();
        // Without a figure or its stats the resistance is 0. The comparison is strict: at 0.25 a
        // roll of 0.2 resists and a roll of 0.25 does not.
        const float resistance = figure != nullptr && figure->Stats() != nullptr ? FigureBattleTerms::StatusResistance(*figure->Stats().Get()) : 0.0f;
        if (NuvroEngine::Random::value() < resistance)
        {
            ShowAbove(figure, StatusCreation::kResistedKey);
            return;
        }
        float duration = s.Range1.Lerp(t);
        const Ref<Game::Items::ItemDefinition> item = User->Stats()->EquippedItem();
        // The item lengthens the time before the side's factor applies: 4 seconds become 6, and a
        // factor of 0.5 makes that 3. The repeated-use penalty plays no part in this kind.
        if (item != nullptr && item->get_Id() == BoostItemId)
            duration *= 1.5f;
        values.duration = duration * UserActions->StatusDurationFactor();
        break;
    }
    case 2:
        // The low minimum lets negative amounts through; the minimum of 1 used for kinds 3 and 5
        // would turn them all into 1.
        values.amount = ReducedInt(*this, s.Value, 1, -100);
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        break;
    case 3:
    case 5:
        values.visual = SpawnVisual(*this, s.ObjectA);
        values.amount = ReducedInt(*this, s.Value, 1, 1);
        values.duration = ReducedFloat(*this, s.Duration);
        values.strength = s.Strength;
        break;
    case 4:
        values.visual = SpawnVisual(*this, s.ObjectA != nullptr && s.ObjectA->Length() > 0 ? s.ObjectA : System::String::New(StatusCreation::kDefaultFieldEffectPath));
        // Kind 4 is given up without its visual, whereas kinds 3, 5 and 7 go on with none.
        if (values.visual == nullptr)
        {
            NuvroEngine::Debug::LogError(System::String::New(std::string(StatusCreation::kNotBuiltError) + "4: its visual could not be spawned"));
            return;
        }
        values.mode = s.Mode;
        values.amount = nearest(s.AmountRange);
        values.duration = s.Range1.Lerp(t);
        values.valueA = s.Range2.Lerp(t);
        break;
    case 6:
        values.textA = s.ObjectA;
        values.amount = ReducedInt(*this, nearest(s.AmountRange), 1, 0);
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        values.strength = s.Strength;
        break;
    case 7:
        values.visual = SpawnVisual(*this, s.ObjectA);
        // Strength is a fraction and the effect takes whole hundredths, so 0.25 becomes 25.
        // Rounding keeps a product just below a whole number from losing one. The recorded Value
        // travels as the second amount.
        values.amount = NuvroEngine::Mathf::RoundToInt(s.Strength * 100.0f);
        values.secondAmount = s.Value;
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        break;
    case 8:
        values.mode = s.Mode;
        values.amount = s.Value;
        values.flag = s.Flag;
        // For this kind the record's Duration is a plain value; the running time comes from
        // Range1.
        values.valueA = s.Duration;
        values.duration = s.Range1.Lerp(t);
        break;
    case 11:
        values.mode = 0;
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        break;
    case 13:
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        values.strength = s.Strength;
        break;
    case 14:
        values.duration = ReducedFloat(*this, s.Duration);
        break;
    case 15:
        values.amount = s.Value;
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        values.strength = s.Strength;
        break;
    case 17:
        values.textA = s.ObjectA;
        values.textB = s.ObjectB;
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        values.strength = s.Strength;
        break;
    case 18:
        values.mode = s.Mode;
        values.amount = ReducedInt(*this, s.Value, 1, 1);
        values.duration = ReducedFloat(*this, s.Duration);
        break;
    case 19:
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        // Doubling t makes the value full at power 50: power 30 gives 0.6, and anything above 50
        // stays at 1.
        values.valueA = NuvroEngine::Mathf::Clamp01(t * 2.0f);
        break;
    case 21:
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        // Range3 fills valueA and Range2 fills valueB, as in kind 24; a creator for either kind
        // must read them in that order.
        values.valueA = s.Range3.Lerp(t);
        values.valueB = s.Range2.Lerp(t);
        break;
    case 22:
        NuvroEngine::Debug::Log(System::String::New(std::string(StatusCreation::kInputLockLog) + (System::String::Utf8Of(s.ObjectB))));
        values.textA = s.ObjectA;
        values.textB = s.ObjectB;
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        break;
    case 23:
        values.mode = s.Mode;
        values.amount = nearest(s.AmountRange);
        values.duration = ReducedFloat(*this, s.Duration);
        break;
    case 24:
        values.textA = s.ObjectA;
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        values.valueA = s.Range3.Lerp(t);
        values.valueB = s.Range2.Lerp(t);
        break;
    case 25:
        values.textA = s.ObjectA;
        values.amount = s.Value;
        values.mode = s.Mode;
        break;
    case 26:
        values.amount = s.Value;
        values.strength = s.Strength;
        values.duration = s.Duration;
        break;
    case 28:
        values.mode = s.Mode;
        values.amount = nearest(s.AmountRange);
        values.secondAmount = nearest(s.AltAmountRange);
        break;
    case 29:
        values.valueA = s.Range1.Lerp(t);
        // Two ranges become the ends of a new one: with 1 to 3 and 4 to 6 at power 50, the effect
        // gets 2 to 5.
        values.range = Game::Abilities::FloatRange(s.Range2.Lerp(t), s.Range3.Lerp(t));
        values.duration = s.Duration;
        values.strength = s.Strength;
        values.valueB = s.Range4.Lerp(t);
        break;
    case 9:
    case 10:
    case 12:
    case 16:
    case 20:
        values.duration = ReducedFloat(*this, s.Range1.Lerp(t));
        break;
    default:
        // Kind 27 ends here too, having no case above.
        NuvroEngine::Debug::LogError(System::String::New(std::string(StatusCreation::kUnknownKindError) + std::to_string(statusKind)));
        return;
    }

    const StatusCreation::Creator creator = StatusCreation::Find(statusKind);
    if (creator == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(StatusCreation::kNotBuiltError) + std::to_string(statusKind)));
        return;
    }
    Ref<Game::Abilities::StatusEffect> effect = creator(values);
    // A creator may decline by returning null; nothing is applied and nothing is logged.
    if (effect == nullptr)
        return;
    Ref<Game::Abilities::StatusEffectManager> manager = Game::Abilities::StatusEffectManager::Instance();
    // Must agree with what the effect's class expects, since the manager is given either the stats
    // or the side, not both.
    if (StatusCreation::HeldByFigure(statusKind))
        manager->ApplyToStats(values.stats, effect);
    else
        manager->ApplyToBattler(values.side, effect);
}
} // namespace Game::AbilityEffects
