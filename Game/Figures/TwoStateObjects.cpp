/*
 * Switches two game objects in opposition from one bool and registers the class and its members by
 * name with the script runtime.
 */
#include "Game/Figures/TwoStateObjects.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
void TwoStateObjects::set_State(bool state)
{
    State = state;
    // Runs even when the value is unchanged, so objects toggled elsewhere are brought back in
    // line.
    Apply();
}

void TwoStateObjects::Apply()
{
    // Either object may be null; the other is still switched.
    if (First != nullptr)
        First->SetActive(State);
    if (Second != nullptr)
        Second->SetActive(!State);
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::TwoStateObjects, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "TwoStateObjects")
{
    using Game::Figures::TwoStateObjects;
    c.Field("First", &TwoStateObjects::First);
    c.Field("Second", &TwoStateObjects::Second);
    c.Field("State", &TwoStateObjects::State);
    c.Method("get_State", &TwoStateObjects::get_State);
    c.Method("set_State", &TwoStateObjects::set_State);
}
