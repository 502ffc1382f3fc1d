#pragma once
// A figure's level in one of its abilities, and the tier the level falls in: the levels
// from 1 to 100 split evenly over the game settings' tier count.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class AbilityLevelEntry : public ScriptRuntime::Object
{
public:
    void ctor(int32_t level, int32_t abilityId)
    {
        m_Level = level;
        m_AbilityId = abilityId;
    }

    // The tier of the level by the game settings' tier count.
    int32_t Tier() const;
    // The tier in [1, tierCount]; a tier count below 1 gives tier 1.
    static int32_t TierOf(int32_t level, int32_t tierCount);

    int32_t m_Level;
    int32_t m_AbilityId;
};
} // namespace Game::Battle
