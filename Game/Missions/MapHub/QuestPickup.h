#pragma once
// A collectible a mission places on the district map. It is offered (shown, highlighted and
// tappable) while one of its missions is played unfinished, or once a given mission is
// finished; a tap reports progress to the mission tracker, flies the pickup into the
// head-up display, grows it, shrinks it away and hides it, and writes its key into the
// save so that it never comes back. Not offered, it is hidden or, when so set, shown
// without its highlight and not tappable. The player data's mission changes refresh it.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Missions
{
class QuestPickup : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kFlySeconds = 0.8f;
    static constexpr float kScaleSeconds = 0.6980392f;
    static constexpr float kFlyScale = 125.0f;
    static constexpr float kGrownScale = 175.0f;
    static constexpr const char* kHudLayer = "HUD";
    static constexpr const char* kCollectState = "PickupCollect";
    static constexpr const char* kCollectSound = "pickup_collect";
    static constexpr const char* kPickupSound = "pickup_taken";

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    ScriptRuntime::IEnumerator Start() { return Setup(); }
    void OnDestroy();

    ScriptRuntime::IEnumerator Setup();
    void Refresh();
    void SetShown();
    void SetHidden(bool collected);
    void OnTapped();
    void Collect();
    void Grow();
    void Shrink();
    void HideVisual();
    void OnMissionStarted(int32_t id, bool announced) { (void)id, (void)announced, Refresh(); }
    void OnMissionReady(int32_t id) { (void)id, Refresh(); }
    void OnMissionClaimed(int32_t id) { (void)id, Refresh(); }

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button;
    ScriptRuntime::Ref<NuvroEngine::Collider> collider;
    ScriptRuntime::Ref<System::String> pickupKey;
    int32_t missionId;
    int32_t secondMissionId;
    int32_t afterMissionId;
    bool alwaysVisible;
    bool useSecondMission;
    // The progress key reported to the tracker.
    ScriptRuntime::Ref<System::String> progressValue;
    ScriptRuntime::Ref<NuvroEngine::GameObject> visual;
    ScriptRuntime::Ref<NuvroEngine::GameObject> highlight;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>> spareList;

private:
    void Listen(bool listen);

    int m_ClickHandler = 0;
    bool m_Listening = false;
};
} // namespace Game::Missions
