#pragma once
// The map camera's follow component. It keeps the camera at the offset from its target
// that it had at start (eased by the follow speed when smooth following is on, else
// snapped), and eases the toolkit camera's orthographic size towards the target zoom (the
// zoom the avatar's walk and the map's nodes ask for). Story scenes point it at a place of
// the map for a while, with a follow mode of their own, and give it back. The smooth
// following is the player's setting, read again whenever a pause ends.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class MapCameraFollow : public NuvroEngine::NovaBehaviour
{
public:
    // The player preference that turns smooth following on (value 1).
    static constexpr const char* kSmoothCameraKey = "SmoothCamera";

    void ctor();

    // Takes the cameras from the children when unset and the offset from the target.
    void Start();
    void OnEnable() { LoadSetting(); }
    void OnApplicationPause(bool paused);
    void LateUpdate();
    void LoadSetting();

    float get_TargetZoom() const { return TargetZoom; }
    void set_TargetZoom(float zoom) { TargetZoom = zoom; }
    float get_ZoomSmoothTime() const { return ZoomSmoothTime; }
    void set_ZoomSmoothTime(float time) { ZoomSmoothTime = time; }
    virtual void EnableSmoothFollow() { Smooth = true; }
    ScriptRuntime::Ref<NuvroEngine::Transform> get_Target() const { return Target; }
    void set_Target(ScriptRuntime::Ref<NuvroEngine::Transform> target) { Target = std::move(target); }
    int32_t get_Mode() const { return Mode; }
    void set_Mode(int32_t mode) { Mode = mode; }

    ScriptRuntime::Ref<Sprite2DToolkit::ToolkitCameraComponent> ToolkitCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> SecondComponent;
    ScriptRuntime::Ref<NuvroEngine::Transform> Target;
    bool Smooth;
    // Easing factor per second of the smooth following.
    float FollowSpeed;
    // Camera position minus target position, taken at start.
    NuvroEngine::Vector3 Offset;
    float ZoomVelocity;
    float TargetZoom;
    float ZoomSmoothTime;
    int32_t Mode;
    // The object that the map's sequences shake, so that a shake never fights the follow.
    ScriptRuntime::Ref<NuvroEngine::Transform> ShakeTransform;
};
} // namespace Game::Map
