/*
 * Registers the test pause menu with the script runtime under its base class, adding no fields or
 * methods.
 */
#include "Game/FrontEnd/PauseMenu/TestPauseMenu.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::FrontEnd::TestPauseMenu, Game::FrontEnd::PauseMenu, "Game.FrontEnd.dll", "Game.FrontEnd", "TestPauseMenu") {}
