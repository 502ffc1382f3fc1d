/*
 * Switches the row's first button on and off and reports whether it is on, doing nothing when the
 * button is missing.
 */
#include "Game/Battle/BattleButtonRow.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
void BattleButtonRow::SetFirstShown(bool shown)
{
    if (NuvroEngine::Object::op_Implicit(m_FirstButton.Get()))
        m_FirstButton->SetActive(shown);
}

// False without a button; activeSelf is the button's own flag, whatever its parents' state.
bool BattleButtonRow::FirstShown()
{
    return NuvroEngine::Object::op_Implicit(m_FirstButton.Get()) && m_FirstButton->activeSelf();
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::BattleButtonRow, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "BattleButtonRow")
{
    using Game::Battle::BattleButtonRow;
    c.Field("firstButton", &BattleButtonRow::m_FirstButton);
    c.Method("SetFirstShown", &BattleButtonRow::SetFirstShown).Virtual();
}
