/*
 * Registers the two test behaviours with the script runtime, the staged one deriving from the
 * plain one, with no members listed.
 */
#include "Game/Battle/TestActionBehaviour.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Battle::TestActionBehaviour, Game::Battle::ActionBehaviour, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "TestActionBehaviour") {}
NUVRO_SCRIPT_CLASS(Game::Battle::TestStagedBehaviour, Game::Battle::TestActionBehaviour, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "TestStagedBehaviour") {}
