/*
 * Gives a new zone its defaults, measures its box corner to corner and registers the type with the
 * script runtime.
 */
#include "Game/Map/MapZone.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void MapZone::ctor()
{
    GizmoColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    // The second vector is the full size, not the half size, so the default box runs from -2.5 to
    // 2.5 on each axis.
    Box = NuvroEngine::Bounds::New(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, NuvroEngine::Vector3{kDefaultBoxSize, kDefaultBoxSize, kDefaultBoxSize});
}

float MapZone::get_DiagonalLength() const
{
    return NuvroEngine::Vector3::Distance(Box.min(), Box.max());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapZone, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapZone")
{
    // Zones are stored with the scene's controller.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("ZoneId", &Game::Map::MapZone::ZoneId);
    c.Field("GizmoColour", &Game::Map::MapZone::GizmoColour);
    c.Field("Box", &Game::Map::MapZone::Box);
    c.Method("get_DiagonalLength", &Game::Map::MapZone::get_DiagonalLength);
}
