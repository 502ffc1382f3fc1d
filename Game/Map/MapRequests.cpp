#include "Game/Map/MapRequests.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
namespace
{
ItemSceneHandOver* s_ItemSceneHandOver = nullptr;
}

ItemSceneHandOver* ItemSceneHandOver::Installed()
{
    return s_ItemSceneHandOver;
}

void ItemSceneHandOver::Install(ItemSceneHandOver* handOver)
{
    s_ItemSceneHandOver = handOver;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapUsable, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapUsable")
{
    c.Field("Node", &Game::Map::MapUsable::Node);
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
