#pragma once
// The computer opponent's tuning asset: how often it decides, how likely it holds back,
// how long it waits after an ability, when it considers healing, and when and how
// likely it swaps its active figure.

#include <cstdint>

#include "Game/Abilities/ValueRanges.h"
#include "Game/App/GameSettings.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Core
{
class CpuOpponentConfig : public NuvroEngine::ScriptableObject
{
public:
    static constexpr const char* kAssetMenuName = "Varoks/AI Config";
    static const InspectorNote kInspectorNotes[];
    static const int32_t kInspectorNoteCount;

    void ctor();

    int32_t MaxConsecutiveUses() const { return m_MaxConsecutiveUses; }
    float DecisionInterval() const { return m_DecisionInterval; }
    float NoDecisionChance() const { return m_NoDecisionChance; }
    Abilities::FloatRange PostAbilityDelay() const { return m_PostAbilityDelay; }
    // A fraction of full health: 0.3 is 30 %.
    float HealThreshold() const { return m_HealThreshold; }
    Abilities::IntRange MinAbilitiesBeforeSwap() const { return m_MinAbilitiesBeforeSwap; }
    float SwapChance() const { return m_SwapChance; }

    int32_t m_MaxConsecutiveUses;
    float m_DecisionInterval;
    float m_NoDecisionChance;
    Abilities::FloatRange m_PostAbilityDelay;
    float m_HealThreshold;
    Abilities::IntRange m_MinAbilitiesBeforeSwap;
    float m_SwapChance;
};
} // namespace Game::Core
