/*
 * Registers the two team widgets with the script runtime: the slot exposes its figure both as a
 * field and through its getter, the panel only its Setup.
 */
#include "Game/Online/VersusTeamWidgets.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::VersusTeamSlot, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "VersusTeamSlot")
{
    c.Field("figure", &Game::Online::VersusTeamSlot::m_Figure);
    c.Method("get_Figure", &Game::Online::VersusTeamSlot::Figure);
}

NUVRO_SCRIPT_CLASS(Game::Online::VersusTeamPanel, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "VersusTeamPanel")
{
    c.Method("Setup", &Game::Online::VersusTeamPanel::Setup);
}
