/*
 * Registers the recording panel as a script class based on VersusTeamPanel, listing no members.
 */
#include "Game/Online/RecordingVersusTeamPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::RecordingVersusTeamPanel, Game::Online::VersusTeamPanel, "ScriptLoop.Tests.dll", "Game.Online.Tests",
                   "RecordingVersusTeamPanel")
{
}
