/*
 * Registers the test picker under its PvpTeamPicker base, with no fields listed.
 */
#include "Game/Online/Screen/TestPvpTeamPicker.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::TestPvpTeamPicker, Game::Online::PvpTeamPicker, "ScriptLoop.Tests.dll", "Game.Online.Tests", "TestPvpTeamPicker")
{
}
