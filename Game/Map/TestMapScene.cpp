/*
 * Registers the map scene's test doubles with the script runtime, each under the base class it
 * stands in for. An empty body adds no field or method of its own to the base's. The sources that
 * install themselves are plain C++ objects and have no entry here.
 */
#include "Game/Map/TestMapScene.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::TestOccluderFader, Game::Map::OccluderFader, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestOccluderFader") {}
NUVRO_SCRIPT_CLASS(Game::Map::TestMapNode, Game::Map::MapNodeBase, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestMapNode")
{
    c.Field("temporary", &Game::Map::TestMapNode::temporary);
}
NUVRO_SCRIPT_CLASS(Game::Map::TestMapPathfinderBase, Game::Map::MapPathfinderBase, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestMapPathfinderBase")
{
    c.Field("standsOn", &Game::Map::TestMapPathfinderBase::standsOn);
}
NUVRO_SCRIPT_CLASS(Game::Map::TestHudPanel, Game::Map::HudPanel, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestHudPanel") {}
// Awake and OnDestroy are registered by name, so both have to be listed for the double to become
// the current controller and to leave it again.
NUVRO_SCRIPT_CLASS(Game::Map::TestDayPhaseController, Game::Map::DayPhaseController, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestDayPhaseController")
{
    c.Method("Awake", &Game::Map::TestDayPhaseController::Awake);
    c.Method("OnDestroy", &Game::Map::TestDayPhaseController::OnDestroy);
}
NUVRO_SCRIPT_CLASS(Game::Map::TestGameEvents, Game::Map::GameEvents, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestGameEvents") {}
// Names the double's own Awake and Start, which place nothing.
NUVRO_SCRIPT_CLASS(Game::Map::TestGameContext, Game::Map::GameContext, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestGameContext")
{
    c.Method("Awake", &Game::Map::TestGameContext::Awake);
    c.Method("Start", &Game::Map::TestGameContext::Start);
}
NUVRO_SCRIPT_CLASS(Game::Map::TestMapUsable, Game::Map::MapUsable, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestMapUsable")
{
    c.Field("uses", &Game::Map::TestMapUsable::uses);
    c.Method("Use", &Game::Map::TestMapUsable::Use);
}
NUVRO_SCRIPT_CLASS(Game::Map::TestHuntCountdownDisplay, Game::Map::HuntCountdownDisplay, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TestHuntCountdownDisplay") {}
