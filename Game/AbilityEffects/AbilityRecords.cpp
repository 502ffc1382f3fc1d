// The damage and heal records an ability behaviour builds: the critical, advantage and
// evasion rolls of a hit, the split of one amount over a team and the share-out of a team
// heal that spends no point on a figure at full health.

#include <algorithm>
#include <string>

#include "Game/Abilities/AmountRounding.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::DamageInfo;

namespace
{
// The integer part of a value that is at least 1; beyond the int range it saturates.
int32_t TruncatedAmount(float value)
{
    // The range is tested before the cast because converting a float beyond the int range is
    // undefined in C++.
    if (!Game::Abilities::WithinAmountRange(value))
        return Game::Abilities::EdgeAmount(value);
    return static_cast<int32_t>(value);
}


void LogRoll(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

// Rates the behaviour's own ability for its user. Power loses its fraction before it enters the
// formula. CreateAbilityDamage makes the same call for a source and definition of the caller's
// choice.
int32_t AbilityBehaviour::ComputeDamageAmount()
{
    return Game::Abilities::BattleFormulas::Damage(Definition, User->Stats(), static_cast<int32_t>(Power), true, true, true, AbilityUnlocked, false, 1);
}

// Builds one hit: the critical roll, the advantage bonus, then the evasion roll. The critical roll
// is drawn for each hit and the evasion roll only if CanBeEvaded allows it. Both come from the
// global generator, so changing their number or order shifts all later draws, and two devices
// replaying a use from one seed would no longer agree.
AbilityBehaviour::DamageRef AbilityBehaviour::CreateDamage(const StatsRef& source, const StatsRef& receiver, int32_t amount, int32_t kind, bool allowAdvantage)
{
    DamageRef record;
    // A count of 1 means that SpareDamage alone holds the record, so it can be renewed in place.
    // If somebody else still holds it, a new record is made and becomes the spare, and the old one
    // stays with its holders unchanged.
    if (SpareDamage != nullptr && SpareDamage->RefCount() == 1)
    {
        record = SpareDamage;
        record->Renew(source, receiver, Definition);
    }
    else
    {
        record = ScriptRuntime::New<DamageInfo>(source, receiver);
        record->source = Definition;
        SpareDamage = record;
    }
    const Stats& sourceStats = *source.Get();
    const Stats& receiverStats = *receiver.Get();
    record->sourceKind = kind;
    record->sourceFlag = allowAdvantage;
    record->amount = amount;
    // The rolls are logged on every hit: their texts are only made while the log is on.
    if (RollLogger == nullptr)
        RollLogger = NuvroEngine::Debug::logger();
    const bool logged = RollLogger->logEnabled();

    Game::Battle::BattleTuning& tuning = Game::Battle::BattleTuning::Current();
    // A roll equal to the chance succeeds: against a chance of 30, a roll of 30 is critical and 31
    // is not. The evasion roll below compares in the same way.
    const int32_t roll = NuvroEngine::Random::Range(1, 100);
    const int32_t chance = FigureBattleTerms::CriticalChance(sourceStats);
    if (logged)
        LogRoll("Critical roll " + std::to_string(roll) + " against " + std::to_string(chance));
    // The bonus is kept apart from the amount and rounded up: a factor of 1.5 on an amount of 3
    // gives 4.5 and so a bonus of 5.
    if (roll <= chance)
        record->criticalBonus = NuvroEngine::Mathf::CeilToInt(tuning.CriticalBonusFactor() * static_cast<float>(amount));

    const int32_t sourceElement = FigureBattleTerms::Element(sourceStats);
    // Read only after NextElement has returned true, so a source without an element earns no
    // bonus. The bonus is raised to at least 1 and then cut to a whole number: a factor of 0.25
    // gives 1 for an amount of 3 and 2 for an amount of 10.
    int32_t beaten = 0;
    if (allowAdvantage && NextElement(sourceElement, beaten) && beaten == FigureBattleTerms::Element(receiverStats))
        record->typeBonus = TruncatedAmount(std::max(1.0f, tuning.AdvantageBonusFactor() * static_cast<float>(amount)));
    record->attackerType = sourceElement;

    if (CanBeEvaded())
    {
        // Drawn before anything is tested, so that a defeated receiver draws as well.
        const int32_t dodgeRoll = NuvroEngine::Random::Range(1, 100);
        const Stats& target = receiverStats;
        // Evading only sets the flag. The amount and the bonuses stay on the record, so whoever
        // applies it has to look at dodged.
        const int32_t dodgeChance = FigureBattleTerms::DodgeChance(target);
        if (!FigureBattleTerms::IsDefeated(target) && dodgeRoll <= dodgeChance)
            record->dodged = true;
        if (logged)
            LogRoll("Evasion of " + FigureBattleTerms::Marker(target) + ": rating " + std::to_string(FigureBattleTerms::DodgeRating(target)) + ", roll " +
                std::to_string(dodgeRoll) + " against " + std::to_string(dodgeChance) + (record->dodged ? ", evaded" : ", hit"));
    }
    return record;
}

// The given definition decides the amount only. CreateDamage still names the behaviour's own
// Definition as the record's source and asks that one whether the hit can be evaded.
AbilityBehaviour::DamageRef AbilityBehaviour::CreateAbilityDamage(const StatsRef& source, const StatsRef& receiver, const DefinitionRef& definition, int32_t kind,
                                                                   bool allowAdvantage)
{
    const int32_t amount = Game::Abilities::BattleFormulas::Damage(definition, source, static_cast<int32_t>(Power), true, true, true, AbilityUnlocked, false, 1);
    return CreateDamage(source, receiver, amount, kind, allowAdvantage);
}

// Makes a record without any roll in this method, so no critical, advantage or evasion is worked
// out here and nothing is drawn from the generator. It is also always a new record and leaves
// SpareDamage alone.
AbilityBehaviour::DamageRef AbilityBehaviour::CreateSimpleDamage(FigureRef user, FigureRef target, DefinitionRef definition)
{
    const Stats& stats = *user->Stats().Get();
    const int32_t power = Game::Abilities::FloorAmount(stats.PowerMultiplier() * static_cast<float>(stats.PowerAt(Power)));
    // The multiplied power is already floored here, before the other parts are added: 1.5 x 5
    // gives 7, and with a minimum of 4 and a bonus of 2 the amount is 13. The result is at least 1
    // even if the parts sum to less.
    const int32_t amount = std::max(1, definition->SecondMinimum() + power + stats.BonusAmount());
    const Ref<Game::Figures::FigureDefinition> figure = user->Definition();
    const int32_t element = figure != nullptr ? figure->ValueA() : kNoElement;
    return ScriptRuntime::New<DamageInfo>(amount, 0, element, user->Stats(), target->Stats());
}

bool AbilityBehaviour::CanBeEvaded()
{
    // An extra of the replacing kind speaks for the ability only when the user passes the check
    // for it. Otherwise the ability's own setting holds.
    const auto& extra = Definition->Extra();
    if (extra != nullptr && extra->Kind == Game::Abilities::AbilityExtra::kReplacesRangesKind &&
        Game::Figures::FigureInstance::AddAbilityCheck(User->Stats(), Definition, Game::Battle::BattleTuning::Current().AbilityCatalog()))
        return extra->Evadable;
    return Definition->Evadable();
}

// Gives each counted figure the floored share and adds the remainder to the aimed one: 10 over
// three figures is 3 for the others and 3 + 1 = 4 for the aimed.
void AbilityBehaviour::SplitAmongTargets(int32_t total, int32_t& aimedShare, int32_t& otherShare)
{
    const Stats* aimed = Target != nullptr ? Target->Stats().Get() : nullptr;
    int32_t count = 0;
    // Defeated figures and placeholders take no share, but a living placeholder counts when it is
    // the one aimed at.
    for (const StatsRef& entry : *TargetTeam.Get())
        if (entry != nullptr && FigureBattleTerms::IsAlive(*entry.Get()) && (entry.Get() == aimed || !IsPlaceholder(entry)))
            ++count;
    // With nobody alive the divisor is 1, which avoids a division by 0 and makes both shares the
    // whole total.
    const int32_t divisor = std::max(1, count);
    otherShare = Game::Abilities::FloorAmount(static_cast<float>(total) / static_cast<float>(divisor));
    aimedShare = otherShare + total % divisor;
}

Ref<HealInfo> AbilityBehaviour::CreateHeal(StatsRef healer, StatsRef healed, int32_t amount)
{
    return ScriptRuntime::New<HealInfo>(std::move(healer), std::move(healed), amount);
}

// Heals the living team in three steps: list who is healed, work out what each one gets, then
// apply it. The list is appended to and its count is the divisor, so it has to come in empty.
void AbilityBehaviour::ShareOutHeal(int32_t amount, const Ref<TeamList>& healed)
{
    const Stats* user = User->Stats().Get();
    TeamList& team = *TargetTeam.Get();
    const int32_t size = team.Count();
    // The list starts at the user's place and wraps round: in a team A, B, C, D with C as the user
    // it is C, D, A, B. Spare points are handed out in this order, so the user is first in line.
    // If the user is not in the team, the list starts at place 0.
    int32_t start = 0;
    for (int32_t i = 0; i < size; ++i)
        if (team[i].Get() == user)
        {
            start = i;
            break;
        }
    for (int32_t step = 0; step < size; ++step)
    {
        const StatsRef& entry = team[(start + step) % size];
        if (entry != nullptr && FigureBattleTerms::IsAlive(*entry.Get()) && (entry.Get() == user || !IsPlaceholder(entry)))
            healed->Add(entry);
    }
    const int32_t count = healed->Count();
    // Nobody to heal: nothing is shared out (and nothing is divided by a count of 0).
    if (count == 0)
        return;
    // An amount of 0 or less still heals as 1. Below 3 each figure simply gets 1, so 2 asked over
    // three figures heals 3 in all. From 3 on the user also takes the remainder: 10 over three is
    // 4, 3 and 3.
    const int32_t asked = std::max(1, amount);
    const int32_t share = Game::Abilities::FloorAmount(static_cast<float>(asked) / static_cast<float>(count));
    const int32_t userShare = asked < 3 ? 1 : share + asked % count;
    const int32_t otherShare = asked < 3 ? 1 : share;

    // Counted in 64 bits, so that health plus share cannot overflow near the int limit.
    std::vector<int64_t> gives(static_cast<size_t>(count));
    int64_t overflow = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Stats& entry = *(*healed.Get())[i].Get();
        const int64_t health = entry.Health();
        const int64_t maximum = entry.ComputeTotal();
        const int64_t own = &entry == user ? userShare : otherShare;
        // What would pass the maximum is cut off here and added to the overflow. With a maximum of
        // 60, healths of 50, 60 and 60 and shares of 4, 3 and 3, the gives are 4, 0 and 0 and the
        // overflow is 6.
        gives[static_cast<size_t>(i)] = std::min(maximum, health + own) - health;
        overflow += std::max(own + health, maximum) - maximum;
    }
    // The points beyond full health go, one at a time and round after round, to those who
    // can still take them, until none is left or nobody takes one.
    bool spreading = overflow > 0;
    // Each round offers one point to each figure. In the example above only the user has room, so
    // six rounds raise its 4 to 10. A round in which nobody takes a point leaves the rest
    // unchanged, which ends the loop when all are full.
    while (spreading)
    {
        int64_t left = overflow;
        for (int32_t i = 0; i < count && left > 0; ++i)
        {
            const Stats& entry = *(*healed.Get())[i].Get();
            if (entry.Health() + gives[static_cast<size_t>(i)] < entry.ComputeTotal())
            {
                ++gives[static_cast<size_t>(i)];
                --left;
            }
        }
        spreading = left > 0 && left != overflow;
        overflow = left;
    }
    // Applied only now because the loops above add the gives to the health from before the heal. A
    // figure that gets 0 still has a heal record applied.
    for (int32_t i = 0; i < count; ++i)
    {
        const StatsRef& entry = (*healed.Get())[i];
        FigureBattleTerms::ApplyHeal(*entry.Get(), CreateHeal(User->Stats(), entry, static_cast<int32_t>(gives[static_cast<size_t>(i)])));
    }
}
} // namespace Game::AbilityEffects
