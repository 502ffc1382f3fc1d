/*
 * Runs the one-time collection step and registers the collectible and marker behaviours with the
 * script runtime. Listeners of Collected run after the subclass's hook has finished.
 */
#include "Game/Map/MapCollectible.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
void MapCollectible::Collect()
{
    if (m_IsCollected)
        return;
    // Set before the hook and the event, so a nested Collect call from either one returns at once.
    m_IsCollected = true;
    OnCollected();
    Collected.Raise(*this);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapCollectible, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapCollectible")
{
    c.Field("State", &Game::Map::MapCollectible::State);
    c.Method("Collect", &Game::Map::MapCollectible::Collect);
    c.Method("Show", &Game::Map::MapCollectible::Show);
    c.Method("Hide", &Game::Map::MapCollectible::Hide);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapMarker, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapMarker")
{
    c.Field("MarkerObject", &Game::Map::MapMarker::MarkerObject);
    c.Field("Mode", &Game::Map::MapMarker::Mode);
    c.Method("SetMode", &Game::Map::MapMarker::SetMode);
}
