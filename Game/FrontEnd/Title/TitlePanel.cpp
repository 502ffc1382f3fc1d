/*
 * Switches a panel's listed objects on or off together and registers the panel with the script
 * runtime.
 */
#include "Game/FrontEnd/Title/TitlePanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::FrontEnd
{
void TitlePanel::SetActiveAll(bool active)
{
    // A null list counts as empty, and null entries are skipped below so the remaining objects
    // still switch.
    if (objects == nullptr)
        return;
    for (ScriptRuntime::Ref<NuvroEngine::GameObject>& item : *objects)
        if (item != nullptr)
            item->SetActive(active);
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::TitlePanel, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "TitlePanel")
{
    c.Field("objects", &Game::FrontEnd::TitlePanel::objects);
    c.Method("SetActiveAll", &Game::FrontEnd::TitlePanel::SetActiveAll);
}
