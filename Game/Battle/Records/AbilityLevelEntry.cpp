#include "Game/Battle/Records/AbilityLevelEntry.h"

#include <cmath>

#include "Game/Battle/Tuning/BattleTuning.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
int32_t AbilityLevelEntry::Tier() const
{
    return TierOf(m_Level, BattleTuning::Current().AbilityTierCount());
}

int32_t AbilityLevelEntry::TierOf(int32_t level, int32_t tierCount)
{
    // Without a tier to split into, every level is the first tier (and no division by
    // zero turns into an integer).
    if (tierCount < 1)
        return 1;
    const float levelsPerTier = 100.0f / static_cast<float>(tierCount);
    const float tier = std::floor(static_cast<float>(level - 1) / levelsPerTier) + 1.0f;
    if (tier < 1.0f)
        return 1;
    if (tier > static_cast<float>(tierCount))
        return tierCount;
    return static_cast<int32_t>(tier);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::AbilityLevelEntry, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "AbilityLevelEntry")
{
    using Game::Battle::AbilityLevelEntry;
    c.Field("level", &AbilityLevelEntry::m_Level);
    c.Field("abilityId", &AbilityLevelEntry::m_AbilityId);
    c.Method("ctor", &AbilityLevelEntry::ctor);
    c.Method("Tier", &AbilityLevelEntry::Tier);
}
