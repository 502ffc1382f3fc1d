#pragma once
// Puts the district map's touch camera at one fixed viewing angle at once, without the
// camera's turn: the angles become the camera's target and every tween of its transform
// is completed in the same frame. The scene decides when it runs.

#include "Game/Map/Camera/TouchCameraController.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class CameraAngleReset : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr NuvroEngine::Vector3 kAngles{39.0f, 331.0f, 359.0f};

    void ResetAngle();

    ScriptRuntime::Ref<Game::Map::TouchCameraController> touchCamera;
};
} // namespace Game::Missions
