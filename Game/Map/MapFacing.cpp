/*
 * Copies the target's rotation onto this object once a frame, in the late update, and registers
 * the class with the script runtime.
 */
#include "Game/Map/MapFacing.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
void MapFacing::LateUpdate()
{
    // A destroyed target fails this test as well, so it counts as none.
    if (NuvroEngine::Object::op_Implicit(Target.Get()))
        transform()->set_rotation(Target->rotation());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::MapFacing, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapFacing")
{
    using Game::Map::MapFacing;
    c.Field("Target", &MapFacing::Target);
    c.Method("get_Target", &MapFacing::get_Target);
    c.Method("set_Target", &MapFacing::set_Target);
    c.Method("LateUpdate", &MapFacing::LateUpdate);
}
