#pragma once
// An item lying on the district map that counts towards a collect mission of its group: a
// tap while the first such mission of the player's list is in progress records the item's
// key in the mission's entry, counts one unit of progress and flies a copy of the item to
// the HUD. Its look and hit area are the view, usually on a child object.

#include <cstdint>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}
namespace NuvroEngine
{
class Collider;
}
namespace Game::FrontEnd
{
class CameraFacing;
}

namespace Game::Map
{
class GameContext;
class TouchCameraController;

class MissionCollectibleView : public NuvroEngine::NovaBehaviour
{
public:
    void Start();
    void ShowCollectible();
    void HideCollectible();
    ScriptRuntime::Ref<NuvroEngine::Camera> get_Camera();

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    ScriptRuntime::Ref<NuvroEngine::Collider> HitCollider;
    ScriptRuntime::Ref<Game::FrontEnd::CameraFacing> Facing;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ReadyMarker;
    ScriptRuntime::Ref<NuvroEngine::Camera> CachedCamera;
};

class MissionCollectible : public NuvroEngine::NovaBehaviour
{
public:
    // Missions that collect items on the map have this goal type.
    static constexpr int32_t kCollectGoalType = 3;
    static constexpr const char* kHudLayerName = "HUD";
    static constexpr float kFlightSeconds = 0.8f;
    static constexpr float kFlightScale = 200.0f;
    static constexpr float kPopScale = 300.0f;
    static constexpr float kPopSeconds = 0.1f;

    void ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void Refresh();
    void OnViewTapped();
    void Collect();

    ScriptRuntime::Ref<System::String> get_ItemKey() const { return ItemKey; }
    int32_t get_GroupId() const { return GroupId; }
    ScriptRuntime::Ref<MissionCollectibleView> get_View() const { return View; }
    bool get_RememberInSave() const { return RememberInSave; }
    bool get_ShowWhenInactive() const { return ShowWhenInactive; }
    bool get_IsCollectible() const { return IsCollectible; }
    void set_IsCollectible(bool value) { IsCollectible = value; }

    ScriptRuntime::Ref<System::String> ItemKey;
    int32_t GroupId;
    ScriptRuntime::Ref<MissionCollectibleView> View;
    bool RememberInSave;
    bool ShowWhenInactive;
    ScriptRuntime::Ref<GameContext> Context;
    ScriptRuntime::Ref<TouchCameraController> CameraController;
    int32_t EntryId;
    bool IsCollectible;

private:
    void OnEntryEvent(int32_t) { Refresh(); }
    void OnEntryStarted(int32_t, bool) { Refresh(); }
    void SetViewActive(bool active);

    int32_t m_TapHandler;
};
} // namespace Game::Map
