/*
 * Stores the ability and record to show, refreshes the panel when either changes, and registers
 * the panel's class with the script runtime.
 */
#include "Game/Abilities/AbilityInfoPanel.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
void AbilityInfoPanel::Show(ScriptRuntime::Ref<AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> record)
{
    // Both are compared by identity, so the same ability with another record still refreshes.
    if (ability.Get() == m_Ability.Get() && record.Get() == m_Record.Get())
        return;
    m_Ability = std::move(ability);
    m_Record = std::move(record);
    // Refresh comes last, since it fills the panel from the two members.
    Refresh();
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityInfoPanel, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityInfoPanel")
{
    constexpr uint32_t kShown = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("ability", &Game::Abilities::AbilityInfoPanel::m_Ability, kShown);
    c.Field("record", &Game::Abilities::AbilityInfoPanel::m_Record, kShown);
    c.Method("Show", &Game::Abilities::AbilityInfoPanel::Show);
}
