// The statuses the battle rules place, made from the status effects' table by kind, and the
// classes a rule looks for; installed when the library loads. A kind without a class in
// the table makes nothing; the ability mark is not in the table and is made directly.

#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/RuleAbilityStatus.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/Rules/RuleEffects.h"

namespace Game::AbilityEffects
{
namespace
{
// These numbers are keys into the StatusCreation table: Values stores one and Create looks it up.
// A changed number picks another class, or makes nothing if that kind has no creator.
constexpr int32_t kGuardKind = 2;
constexpr int32_t kHazardKind = 3;
constexpr int32_t kCurseKind = 11;
constexpr int32_t kLockKind = 18;

// Holds no state of its own, so one object can answer every call. The Create methods build a
// status and hand it back; applying it is left to the caller.
class TableRuleEffects final : public Game::Battle::RuleEffects
{
public:
    EffectRef CreateHazard(ScriptRuntime::Ref<NuvroEngine::GameObject> hazard, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t count,
                           float valueA, float valueB) override
    {
        StatusEffectValues values = Values(kHazardKind, side);
        values.visual = std::move(hazard);
        values.amount = count;
        // The record's general fields take on the meaning of the kind's class. For 4.0 and 0.5 the
        // resulting damage status has a Duration of 4.0 and an Interval of 0.5.
        values.duration = valueA;
        values.strength = valueB;
        return Create(values);
    }
    EffectRef CreateCurse(ScriptRuntime::Ref<Game::Battle::ActionManager> side) override
    {
        StatusEffectValues values = Values(kCurseKind, side);
        values.mode = 0;
        values.duration = -1.0f;
        return Create(values);
    }
    EffectRef CreateGuard(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t charges) override
    {
        StatusEffectValues values = Values(kGuardKind, side);
        // The charges arrive in the status as its SpeedBonus, so a guard with 2 charges is also a
        // speed bonus of 2.
        values.amount = charges;
        // A negative duration keeps MeterSpeedStatus from counting down in OnTick, so the guard
        // stays until something else ends it.
        values.duration = -1.0f;
        return Create(values);
    }
    EffectRef CreateMark(ScriptRuntime::Ref<Game::Figures::FigureStats> user, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
                         ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, float duration) override
    {
        ScriptRuntime::Ref<RuleAbilityStatus> mark = ScriptRuntime::New<RuleAbilityStatus>();
        mark->ctor(std::move(user), std::move(side), std::move(ability), nullptr, duration);
        return mark;
    }
    EffectRef CreateLockStatus(ScriptRuntime::Ref<Game::Figures::FigureStats> holder, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
                               float duration) override
    {
        StatusEffectValues values = Values(kLockKind, side);
        values.stats = std::move(holder);
        values.mode = 1;
        values.amount = 0;
        values.duration = duration;
        return Create(values);
    }
    // The test is by class, not by who made the effect: a MeterSpeedStatus made elsewhere counts
    // as a guard too.
    bool IsGuard(const Game::Abilities::StatusEffect& effect) override { return dynamic_cast<const MeterSpeedStatus*>(&effect) != nullptr; }
    bool IsDebuffWard(const Game::Abilities::StatusEffect& effect) override { return dynamic_cast<const DebuffWardEffect*>(&effect) != nullptr; }
    bool IsBuffBlock(const Game::Abilities::StatusEffect& effect) override { return dynamic_cast<const BuffBlockEffect*>(&effect) != nullptr; }

private:
    static StatusEffectValues Values(int32_t kind, ScriptRuntime::Ref<Game::Battle::ActionManager> side)
    {
        StatusEffectValues values;
        values.kind = kind;
        values.side = std::move(side);
        return values;
    }
    static EffectRef Create(const StatusEffectValues& values)
    {
        // Find gives null for a kind without a creator, and the null is passed on, so callers of
        // the table-made statuses must expect an empty reference.
        StatusCreation::Creator creator = StatusCreation::Find(values.kind);
        return creator != nullptr ? creator(values) : nullptr;
    }
};

// Must stay above the flag below: objects in one source file are initialised in order, and Install
// is given this object's address.
TableRuleEffects s_TableRuleEffects;
// The comma expression runs Install for its effect and then yields true, which gives the call a
// place to run during static initialisation.
const bool s_TableRuleEffectsInstalled = (Game::Battle::RuleEffects::Install(&s_TableRuleEffects), true);
} // namespace
} // namespace Game::AbilityEffects
