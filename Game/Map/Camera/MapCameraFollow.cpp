/*
 * Keeps an object at a fixed offset from a target and eases an orthographic camera's size towards
 * TargetZoom. Start looks up missing camera references and measures the offset; LateUpdate then
 * moves the object and, separately, the zoom, so either works without the other. Smooth, which
 * LoadSetting reads from the stored preferences, chooses between easing and jumping to the target.
 */
#include "Game/Map/Camera/MapCameraFollow.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Map
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

void MapCameraFollow::ctor()
{
    FollowSpeed = 8.0f;
    TargetZoom = 12.0f;
}

void MapCameraFollow::Start()
{
    // References that are already set are kept; the search among the children only fills the empty
    // ones.
    if (ToolkitCamera == nullptr)
        ToolkitCamera = GetComponentInChildren<Sprite2DToolkit::ToolkitCameraComponent>();
    if (SecondComponent == nullptr)
        SecondComponent = GetComponentInChildren<NuvroEngine::Camera>();
    // The offset is measured once, from where the two objects stand at the start. A target
    // assigned later is followed with whatever offset is held by then.
    if (Target != nullptr)
        Offset = transform()->position() - Target->position();
}

void MapCameraFollow::LoadSetting()
{
    Ref<System::String> key = System::String::New(kSmoothCameraKey);
    // Without a stored value Smooth keeps its present state. A stored 1 turns it on and any other
    // number turns it off.
    if (NuvroEngine::PlayerPrefs::HasKey(key))
        Smooth = NuvroEngine::PlayerPrefs::GetInt(key, 0) == 1;
}

void MapCameraFollow::OnApplicationPause(bool paused)
{
    // Only the return from a pause reloads the setting, so a value stored meanwhile takes effect
    // then.
    if (!paused)
        LoadSetting();
}

void MapCameraFollow::LateUpdate()
{
    if (Target != nullptr)
    {
        const Vector3 desired = Target->position() + Offset;
        Ref<NuvroEngine::Transform> own = transform();
        // The smooth branch covers a share of the remaining gap each frame: at a speed of 8 and a
        // frame of 0.02 seconds, 16 percent. The other branch lands on the target's offset at
        // once.
        own->set_position(Smooth ? Vector3::Lerp(own->position(), desired, NuvroEngine::Time::deltaTime() * FollowSpeed) : desired);
    }
    if (ToolkitCamera == nullptr)
        return;
    Ref<NuvroEngine::Camera> camera = ToolkitCamera->ViewCamera();
    if (camera == nullptr)
        return;
    const float size = camera->orthographicSize();
    // Once the size is near enough to the target, nothing is written until TargetZoom or the size
    // changes.
    if (NuvroEngine::Mathf::Approximately(size, TargetZoom))
        return;
    // A velocity left as not-a-number would keep every later size not-a-number.
    if (std::isnan(ZoomVelocity))
        ZoomVelocity = 0.0f;
    // SmoothDamp reads and updates ZoomVelocity through the pointer, so the speed carries over
    // between frames and a new target picks up from the current motion. A local variable here
    // would restart the easing every frame.
    camera->set_orthographicSize(NuvroEngine::Mathf::SmoothDamp(size, TargetZoom, &ZoomVelocity, ZoomSmoothTime));
}
} // namespace Game::Map

// EnableSmoothFollow is the one method registered as virtual.
NUVRO_SCRIPT_CLASS(Game::Map::MapCameraFollow, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapCameraFollow")
{
    using Game::Map::MapCameraFollow;
    c.Field("ToolkitCamera", &MapCameraFollow::ToolkitCamera);
    c.Field("SecondComponent", &MapCameraFollow::SecondComponent);
    c.Field("Target", &MapCameraFollow::Target);
    c.Field("ShakeTransform", &MapCameraFollow::ShakeTransform);
    c.Field("Smooth", &MapCameraFollow::Smooth);
    c.Field("FollowSpeed", &MapCameraFollow::FollowSpeed);
    c.Field("Offset", &MapCameraFollow::Offset);
    c.Field("ZoomVelocity", &MapCameraFollow::ZoomVelocity);
    c.Field("TargetZoom", &MapCameraFollow::TargetZoom);
    c.Field("ZoomSmoothTime", &MapCameraFollow::ZoomSmoothTime);
    c.Field("Mode", &MapCameraFollow::Mode);
    c.Method("ctor", &MapCameraFollow::ctor);
    c.Method("Start", &MapCameraFollow::Start);
    c.Method("OnEnable", &MapCameraFollow::OnEnable);
    c.Method("OnApplicationPause", &MapCameraFollow::OnApplicationPause);
    c.Method("LateUpdate", &MapCameraFollow::LateUpdate);
    c.Method("LoadSetting", &MapCameraFollow::LoadSetting);
    c.Method("get_TargetZoom", &MapCameraFollow::get_TargetZoom);
    c.Method("set_TargetZoom", &MapCameraFollow::set_TargetZoom);
    c.Method("get_ZoomSmoothTime", &MapCameraFollow::get_ZoomSmoothTime);
    c.Method("set_ZoomSmoothTime", &MapCameraFollow::set_ZoomSmoothTime);
    c.Method("EnableSmoothFollow", &MapCameraFollow::EnableSmoothFollow).Virtual();
}
