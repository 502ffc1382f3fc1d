/*
 * Stands in for the game's rule effects so tests can see what a rule requested. The Create methods
 * build a status with Make and pass it through Keep, which sets its side and records it; Made then
 * lists the records by role. The Is checks read the same role back through RoleOf. Construction
 * installs the object and destruction puts the former effects back, so it must outlive the rules
 * that use it.
 */
#pragma once
// Test support: rule effects that make one recording status per request, named by what
// the rule asked for ("hazard", "curse", "guard", "mark", "lock", plus the ward and block
// a test adds itself), and that recognise the guard, the ward and the block by that name.
// Installed for their lifetime.

#include <string>
#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/Rules/RuleEffects.h"

namespace Game::Battle
{
// The role tells one kind of status from another, as they all share this class. Values a request
// does not supply keep their defaults.
class RuleTestStatus : public Game::Abilities::TestStatusEffect
{
public:
    std::string role;
    int32_t count = 0;
    float duration = 0.0f;
    float valueA = 0.0f;
    float valueB = 0.0f;
    ScriptRuntime::Ref<NuvroEngine::GameObject> hazard;
    ScriptRuntime::Ref<ActionManager> side;
    ScriptRuntime::Ref<Game::Figures::FigureStats> stats;
};

class TestRuleEffects final : public RuleEffects
{
public:
    // The former effects are read in the initialiser, before Install replaces them.
    TestRuleEffects() : m_Previous(Installed()) { Install(this); }
    ~TestRuleEffects() override
    {
        // If other effects were installed in the meantime, they are left in place.
        if (Installed() == this)
            Install(m_Previous);
    }
    TestRuleEffects(const TestRuleEffects&) = delete;
    TestRuleEffects& operator=(const TestRuleEffects&) = delete;

    static ScriptRuntime::Ref<RuleTestStatus> Make(const std::string& role, int32_t polarity = 1)
    {
        ScriptRuntime::Ref<RuleTestStatus> status = ScriptRuntime::New<RuleTestStatus>();
        // The script constructor runs before the fields are set, so its defaults cannot overwrite
        // the role, polarity or stacking.
        status->ctor();
        status->role = role;
        status->m_Polarity = polarity;
        // Several of one class may sit on a side, as the rules' different statuses do.
        status->m_CanStack = true;
        return status;
    }

    EffectRef CreateHazard(ScriptRuntime::Ref<NuvroEngine::GameObject> hazard, ScriptRuntime::Ref<ActionManager> side, int32_t count, float valueA,
                           float valueB) override
    {
        ScriptRuntime::Ref<RuleTestStatus> made = Keep(Make("hazard", 2), side);
        made->hazard = std::move(hazard);
        made->count = count;
        made->valueA = valueA;
        made->valueB = valueB;
        return made;
    }
    EffectRef CreateCurse(ScriptRuntime::Ref<ActionManager> side) override { return Keep(Make("curse", 2), side); }
    EffectRef CreateGuard(ScriptRuntime::Ref<ActionManager> side, int32_t charges) override
    {
        // The polarity follows the charges: 3 charges give 1, while 0 or fewer give 2. The count
        // keeps the number as it was passed.
        ScriptRuntime::Ref<RuleTestStatus> made = Keep(Make("guard", charges > 0 ? 1 : 2), side);
        made->count = charges;
        return made;
    }
    // The ability is accepted but not recorded, so a test cannot check it through the status.
    EffectRef CreateMark(ScriptRuntime::Ref<Game::Figures::FigureStats> user, ScriptRuntime::Ref<ActionManager> side,
                         ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, float duration) override
    {
        ScriptRuntime::Ref<RuleTestStatus> made = Keep(Make("mark"), side);
        made->stats = std::move(user);
        made->duration = duration;
        return made;
    }
    EffectRef CreateLockStatus(ScriptRuntime::Ref<Game::Figures::FigureStats> holder, ScriptRuntime::Ref<ActionManager> side, float duration) override
    {
        ScriptRuntime::Ref<RuleTestStatus> made = Keep(Make("lock"), side);
        made->stats = std::move(holder);
        made->duration = duration;
        return made;
    }
    bool IsGuard(const Game::Abilities::StatusEffect& effect) override { return RoleOf(effect) == "guard"; }
    bool IsDebuffWard(const Game::Abilities::StatusEffect& effect) override { return RoleOf(effect) == "ward"; }
    bool IsBuffBlock(const Game::Abilities::StatusEffect& effect) override { return RoleOf(effect) == "block"; }

    // The made statuses of the role, in the order they were made.
    std::vector<ScriptRuntime::Ref<RuleTestStatus>> Made(const std::string& role) const
    {
        std::vector<ScriptRuntime::Ref<RuleTestStatus>> found;
        for (const ScriptRuntime::Ref<RuleTestStatus>& status : made)
            if (status->role == role)
                found.push_back(status);
        return found;
    }

    std::vector<ScriptRuntime::Ref<RuleTestStatus>> made;

private:
    // Only statuses that pass through here appear in Made; one built directly with Make does not.
    // Records are never removed, so ended statuses stay listed.
    ScriptRuntime::Ref<RuleTestStatus> Keep(ScriptRuntime::Ref<RuleTestStatus> status, ScriptRuntime::Ref<ActionManager> side)
    {
        status->side = std::move(side);
        made.push_back(status);
        return status;
    }
    static std::string RoleOf(const Game::Abilities::StatusEffect& effect)
    {
        // A status of another class yields an empty role, so all three Is checks answer false for
        // it.
        const RuleTestStatus* status = dynamic_cast<const RuleTestStatus*>(&effect);
        return status != nullptr ? status->role : std::string();
    }

    // Not owned: it is only handed back to Install, so the former effects must still exist when
    // this object is destroyed.
    RuleEffects* m_Previous;
};
} // namespace Game::Battle
