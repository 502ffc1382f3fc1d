/*
 * Supplies the computer opponent's tuning asset with its inspector texts, its starting values and
 * its script registration. The script runtime reaches the constructor and the fields through the
 * names registered at the end. Those names match the first column of the notes, so a renamed field
 * has to change in both places.
 */
#include "Game/App/CpuOpponentConfig.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
// The last two numbers are the range's ends. The two chance rows run from 0 to 1; a pair of zeros
// means no range.
const InspectorNote CpuOpponentConfig::kInspectorNotes[] = {
    {"MaxConsecutiveUses", nullptr, "The maximum number of times an ability can be used consecutively", 0, 0},
    {"DecisionInterval", nullptr, "Number of seconds the AI will wait before attempting to make a decision", 0, 0},
    {"NoDecisionChance", nullptr, "The chance that no decision will be made at every decision interval", 0, 1},
    {"PostAbilityDelay", nullptr, "Number of seconds after using an ability before the AI will start attempting to make decisions again", 0, 0},
    {"HealThreshold", nullptr, "The percentage of health the character must reach before worrying about using Heal type abilities", 0, 0},
    {"MinAbilitiesBeforeSwap", nullptr, "Number of abilities that must be executed before swapping out becomes an option during the decision phase", 0, 0},
    {"SwapChance", nullptr, "The chance that a swap will occur during the decision phase once the required minimum ability uses has been reached", 0, 1},
};
// Taken from the array's size, so it follows when a row is added: seven rows give 7.
const int32_t CpuOpponentConfig::kInspectorNoteCount = static_cast<int32_t>(sizeof(kInspectorNotes) / sizeof(kInspectorNotes[0]));

void CpuOpponentConfig::ctor()
{
    m_MaxConsecutiveUses = 3;
    m_DecisionInterval = 0.5f;
    m_NoDecisionChance = 0.9f;
    // Equal ends make the delay a fixed 2 seconds until the asset is tuned.
    m_PostAbilityDelay = Abilities::FloatRange{2, 2};
    m_HealThreshold = 0.3f;
    m_MinAbilitiesBeforeSwap = Abilities::IntRange{2, 4};
    m_SwapChance = 0.03f;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::CpuOpponentConfig, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Core", "CpuOpponentConfig")
{
    using Game::Core::CpuOpponentConfig;
    c.Field("MaxConsecutiveUses", &CpuOpponentConfig::m_MaxConsecutiveUses);
    c.Field("DecisionInterval", &CpuOpponentConfig::m_DecisionInterval);
    c.Field("NoDecisionChance", &CpuOpponentConfig::m_NoDecisionChance);
    c.Field("PostAbilityDelay", &CpuOpponentConfig::m_PostAbilityDelay);
    c.Field("HealThreshold", &CpuOpponentConfig::m_HealThreshold);
    c.Field("MinAbilitiesBeforeSwap", &CpuOpponentConfig::m_MinAbilitiesBeforeSwap);
    c.Field("SwapChance", &CpuOpponentConfig::m_SwapChance);
    c.Method("ctor", &CpuOpponentConfig::ctor);
}
