#include "Game/Map/Camera/MapCameraFollow.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Map::MapCameraFollow, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapCameraFollow")
{
    using Game::Map::MapCameraFollow;
    c.Field("TargetSize", &MapCameraFollow::TargetSize);
    c.Field("SmoothFollow", &MapCameraFollow::SmoothFollow);
    c.Field("Target", &MapCameraFollow::Target);
    c.Field("Mode", &MapCameraFollow::Mode);
    c.Method("get_TargetSize", &MapCameraFollow::get_TargetSize);
    c.Method("set_TargetSize", &MapCameraFollow::set_TargetSize);
    c.Method("Smooth", &MapCameraFollow::Smooth).Virtual();
}
