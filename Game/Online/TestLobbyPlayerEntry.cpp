/*
 * Registers the test entry under its LobbyPlayerEntry base, with no fields listed.
 */
#include "Game/Online/TestLobbyPlayerEntry.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Online::TestLobbyPlayerEntry, Game::Online::LobbyPlayerEntry, "Game.Online.dll", "Game.Online", "TestLobbyPlayerEntry")
{
}
