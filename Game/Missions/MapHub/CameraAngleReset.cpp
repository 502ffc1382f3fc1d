/*
 * Gives the touch camera its fixed target angles and then finishes the tweens on its transform;
 * with no camera bound it does nothing.
 */
#include "Game/Missions/MapHub/CameraAngleReset.h"

#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
void CameraAngleReset::ResetAngle()
{
    if (touchCamera == nullptr)
        return;
    touchCamera->SetTargetAngles(kAngles);
    // Runs after the new target is set, so a tween started by that call is ended too.
    Tweening::TweenHost::KillTarget(touchCamera->transform(), true);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::CameraAngleReset, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "CameraAngleReset")
{
    using Game::Missions::CameraAngleReset;
    c.Field("touchCamera", &CameraAngleReset::touchCamera);
    c.Method("ResetAngle", &CameraAngleReset::ResetAngle);
}
