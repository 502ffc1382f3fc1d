#pragma once
// A building of the district map that opens a place of the place catalogue (its shop
// scene). The building stays locked until the place's unlock task has a record, shows its
// status on a badge, and, while one of the place's timed tasks runs, a countdown of the
// task's time left under its marker. Expanded, a tap walks the avatar to the building's
// node and enters: the return place and the clock are saved and the shop scene opens with
// the place's content (or its best variant whose task record is held).

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "Game/Map/MapPlaceCatalog.h"
#include "Game/Map/MapSceneParts.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}

namespace Game::FrontEnd
{
class MenuPanel;
}

namespace Game::Map
{
class LocationBadge;

class MapLocationMarker : public NuvroEngine::NovaBehaviour
{
public:
    using OpenHandler = MapEvent<bool>::Handler;

    static constexpr const char* kIdleState = "MarkerIdle";
    static constexpr const char* kTapState = "MarkerTap";
    static constexpr const char* kTapSound = "map_marker_tap";
    static constexpr const char* kTimerPath = "Map/PlaceTaskTimer";
    static constexpr NuvroEngine::Vector3 kTimerPosition{0.0f, -14.8f, -0.01f};
    static constexpr const char* kTimerDigitPrefix = "0";
    static constexpr const char* kTimerSeparator = ":";
    static constexpr const char* kShowWidgetRoutine = "ShowWidgetRoutine";
    static constexpr const char* kHideWidgetRoutine = "HideWidgetRoutine";
    static constexpr int32_t kBadgeOpen = 1;
    static constexpr int32_t kBadgeLocked = 4;
    // The marker widget's close-view scale, and its sprite and scale while a task runs.
    static constexpr float kMarkerScale = 0.4f;
    static constexpr const char* kRunningTaskSprite = "map_marker_task";
    static constexpr float kRunningTaskScale = 0.85f;

    // The countdown's text for the seconds left: minutes and seconds, two digits each.
    static std::string CountdownText(int64_t secondsLeft);

    void ctor();
    void OnEnable();
    void OnDisable();
    ScriptRuntime::IEnumerator SetupRoutine();
    void Setup();
    void RefreshLock();
    void RefreshTaskState();
    void OnTaskStarted(ScriptRuntime::Ref<ScriptRuntime::Object> task);
    void OnTaskFinished(ScriptRuntime::Ref<ScriptRuntime::Object> task);
    // The hub's timed event of a task that started: the countdown, when it shows one.
    void OnTimedEventStarted(ScriptRuntime::Ref<ScriptRuntime::Object> timedEvent);
    void OnFirstHalfStarted();
    void OnSecondHalfStarted();
    void Expand();
    void Collapse();
    // Switch the marker widget's second display option (its second sprite) on or off.
    void EnableMarkerOption() { SetSecondOption(true); }
    void DisableMarkerOption() { SetSecondOption(false); }
    void Refresh() { RefreshLock(); }
    void OnTap();
    void OnArrived();
    void EnterLocation();
    ScriptRuntime::IEnumerator CountdownRoutine(int32_t taskId, int32_t duration);
    ScriptRuntime::IEnumerator ShowWidgetRoutine();
    ScriptRuntime::IEnumerator HideWidgetRoutine();

    void add_OpenChanged(const OpenHandler& handler) { m_OpenChanged.Add(handler); }
    void remove_OpenChanged(const OpenHandler& handler) { m_OpenChanged.Remove(handler); }

    int32_t LocationId;
    int32_t LoadedPlaceId;
    bool HasRunningTask;
    int32_t RunningTaskId;
    ScriptRuntime::Ref<MapNodeBase> Node;
    bool IsFirstHalfOfDay;
    bool IsOpen;
    bool Initialised;
    bool IsCollapsed;
    float SavedMarkerScale;
    ScriptRuntime::Ref<MapPlace> Place;
    ScriptRuntime::Ref<LocationBadge> Badge;
    ScriptRuntime::Ref<NuvroEngine::GameObject> TaskTimer;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> AnimatorCompanion;
    ScriptRuntime::Ref<NuvroEngine::Animator> Animator;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> TapItem;
    MapEvent<bool> m_OpenChanged;

private:
    void SubscribeHub(bool subscribe);
    void SetBadgeState(int32_t state);
    void HideBadge();
    void PlayIdle();
    void FreezeIdle();
    ScriptRuntime::Ref<NuvroEngine::Animator> MarkerAnimator();
    ScriptRuntime::Ref<NuvroEngine::GameObject> MarkerWidget();
    ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> MarkerPanel();
    void SetWidgetShown(bool shown);
    void SetSecondOption(bool on);
    bool PlaceRunsTask(int32_t taskId) const;

    int32_t m_TapHandler = 0;
};
} // namespace Game::Map
