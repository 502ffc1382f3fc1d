/*
 * Keeps the installed hand-overs for the battle, item and shop scenes in three separate file-local
 * pointers, and registers the map's message and encounter classes with the script runtime. Each
 * Install changes its own pointer alone, so one scene's side can be present while another's is
 * absent. The pointers are not tied to a run of the script runtime: they stay as they are until
 * the matching Install is called again.
 */
#include "Game/Map/MapRequests.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
namespace
{
// These pointers own nothing, so whoever installs a hand-over must install null, or a successor,
// before destroying it; otherwise Installed would return a dangling pointer.
ItemSceneHandOver* s_ItemSceneHandOver = nullptr;
ShopSceneHandOver* s_ShopSceneHandOver = nullptr;
BattleSceneHandOver* s_BattleSceneHandOver = nullptr;
} // namespace

BattleSceneHandOver* BattleSceneHandOver::Installed()
{
    return s_BattleSceneHandOver;
}

// Replaces the previous hand-over without deleting or notifying it; the last call wins.
void BattleSceneHandOver::Install(BattleSceneHandOver* handOver)
{
    s_BattleSceneHandOver = handOver;
}

ItemSceneHandOver* ItemSceneHandOver::Installed()
{
    return s_ItemSceneHandOver;
}

void ItemSceneHandOver::Install(ItemSceneHandOver* handOver)
{
    s_ItemSceneHandOver = handOver;
}

ShopSceneHandOver* ShopSceneHandOver::Installed()
{
    return s_ShopSceneHandOver;
}

void ShopSceneHandOver::Install(ShopSceneHandOver* handOver)
{
    s_ShopSceneHandOver = handOver;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapUsable, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapUsable")
{
    c.Field("Node", &Game::Map::MapUsable::Node);
    c.Field("Key", &Game::Map::MapUsable::Key);
    // Registered as virtual to match the C++ declaration, whose empty body a derived usable
    // overrides.
    c.Method("Use", &Game::Map::MapUsable::Use).Virtual();
}
NUVRO_SCRIPT_CLASS(Game::Map::TriggerTappedMessage, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "TriggerTappedMessage")
{
    c.Field("trigger", &Game::Map::TriggerTappedMessage::trigger);
}
NUVRO_SCRIPT_CLASS(Game::Map::SignTappedMessage, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "SignTappedMessage")
{
    c.Field("sign", &Game::Map::SignTappedMessage::sign);
}
NUVRO_SCRIPT_CLASS(Game::Map::SceneChangeRequest, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "SceneChangeRequest")
{
    c.Field("sceneName", &Game::Map::SceneChangeRequest::sceneName);
    c.Field("spawnObjectName", &Game::Map::SceneChangeRequest::spawnObjectName);
    c.Field("startedAtStartNode", &Game::Map::SceneChangeRequest::startedAtStartNode);
}
NUVRO_SCRIPT_CLASS(Game::Map::ItemSceneRequest, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "ItemSceneRequest")
{
    c.Field("item", &Game::Map::ItemSceneRequest::item);
}
NUVRO_SCRIPT_CLASS(Game::Map::TeleportRequest, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "TeleportRequest")
{
    c.Field("node", &Game::Map::TeleportRequest::node);
    c.Field("stopFirst", &Game::Map::TeleportRequest::stopFirst);
}
NUVRO_SCRIPT_CLASS(Game::Map::MapEncounterVariant, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapEncounterVariant")
{
    c.Field("enabled", &Game::Map::MapEncounterVariant::enabled);
    c.Field("taskId", &Game::Map::MapEncounterVariant::taskId);
    c.Field("priority", &Game::Map::MapEncounterVariant::priority);
    c.Field("arena", &Game::Map::MapEncounterVariant::arena);
}
NUVRO_SCRIPT_CLASS(Game::Map::MapEncounterDefinition, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapEncounterDefinition")
{
    c.Field("number", &Game::Map::MapEncounterDefinition::number);
    c.Field("arena", &Game::Map::MapEncounterDefinition::arena);
    // The definition's ctor sets this to an empty list, so an encounter without variants has a
    // list of length 0 and not a null one.
    c.Field("variants", &Game::Map::MapEncounterDefinition::variants);
}
NUVRO_SCRIPT_CLASS(Game::Map::BattleRequest, Game::Core::GameMessage, "Game.Map.dll", "Game.Map", "BattleRequest")
{
    c.Field("arena", &Game::Map::BattleRequest::arena);
    c.Field("definition", &Game::Map::BattleRequest::definition);
}
