/*
 * Builds heal records through constructors that call one another: the amount form gives each field
 * its start value, the pair form runs it with zero and then adds the figures, and the full form
 * reads the target's health once to work out Applied and WasFull. Neither result follows later
 * changes to the target.
 */
#include "Game/Figures/HealInfo.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void HealInfo::ctor(int32_t amount)
{
    Amount = amount;
    Applied = 0;
    Source = nullptr;
    Target = nullptr;
    Enabled = true;
    WasFull = false;
}

void HealInfo::ctor(ScriptRuntime::Ref<Stats> source, ScriptRuntime::Ref<Stats> target)
{
    ctor(0);
    Source = std::move(source);
    Target = std::move(target);
}

void HealInfo::ctor(ScriptRuntime::Ref<Stats> source, ScriptRuntime::Ref<Stats> target, int32_t amount)
{
    // Checked before the moves below, because the calculation reads the target's stats.
    if (target.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ctor(std::move(source), std::move(target));
    Amount = amount;
    // Reads go through the Target field, as the parameter has been moved from. With maximum 100,
    // health 80 and amount 50, Applied is min(100, 130) - 80 = 20.
    const int64_t maximum = Target->ComputeTotal();
    const int64_t current = Target->Health();
    // Worked out wide, so that a large amount cannot overflow before the cap.
    Applied = int32_t(std::min(maximum, int64_t(amount) + current) - current);
    WasFull = current == maximum;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::HealInfo, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "HealInfo")
{
    using Game::AbilityEffects::HealInfo;
    c.Field("Amount", &HealInfo::Amount);
    c.Field("Applied", &HealInfo::Applied);
    c.Field("Source", &HealInfo::Source);
    c.Field("Target", &HealInfo::Target);
    c.Field("Enabled", &HealInfo::Enabled);
    c.Field("WasFull", &HealInfo::WasFull);
}
