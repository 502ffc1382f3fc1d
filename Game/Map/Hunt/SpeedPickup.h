#pragma once
// A pickup of the ticket hunt: a boost (kind 0) or a slow-down (kind 1) standing on the map.
// When the hunt starts, a pickup that patrols moves from waypoint to waypoint at its speed
// (units per second). A closed path (first and last waypoint the same node) in loop mode
// goes round and round in its direction; any other path goes back and forth. When the
// avatar runs into it, it stops where it is, plays its collect state and sound and returns
// to the object pool once that state has played through. Its sprite shows its kind from
// the frame after it is enabled, and it faces the map's camera rig.

#include "Game/Map/Navigation/MapNode.h"
#include "Game/Map/Objects/MapTrigger.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Sprite2DToolkit
{
class SpriteComponent;
}

namespace Game::Map
{
class SpeedPickup : public MapTrigger
{
public:
    using NodeList = System::Collections::Generic::List<ScriptRuntime::Ref<MapNode>>;

    static constexpr int32_t kBoost = 0;
    static constexpr int32_t kSlowDown = 1;
    static constexpr int32_t kLoopMode = 0;
    static constexpr int32_t kBackAndForthMode = 1;
    static constexpr float kCollectedTime = 0.99f;
    static constexpr const char* kIdleState = "Idle";
    static constexpr const char* kBoostCollectState = "CollectBoost";
    static constexpr const char* kSlowDownCollectState = "CollectSlowDown";
    static constexpr const char* kBoostCollectSound = "hunt_boost_collect";
    static constexpr const char* kSlowDownCollectSound = "hunt_slow_collect";
    static constexpr const char* kBoostSprite = "PickupBoost";
    static constexpr const char* kSlowDownSprite = "PickupSlowDown";
    static constexpr const char* kMissingStartError = "SpeedPickup: the start waypoint is not among the waypoints";

    void ctor();

    bool get_Patrols() const { return patrols; }
    void set_Patrols(bool value) { patrols = value; }
    ScriptRuntime::Ref<MapNode> get_StartWaypoint() const { return startWaypoint; }
    void set_StartWaypoint(ScriptRuntime::Ref<MapNode> value) { startWaypoint = std::move(value); }
    ScriptRuntime::Ref<NodeList> get_Waypoints() const { return waypoints; }
    void set_Waypoints(ScriptRuntime::Ref<NodeList> value) { waypoints = std::move(value); }
    bool get_Reverse() const { return reverse; }
    void set_Reverse(bool value) { reverse = value; }
    float get_Speed() const { return speed; }
    void set_Speed(float value) { speed = value; }
    int32_t get_WaypointMode() const { return waypointMode; }
    void set_WaypointMode(int32_t value) { waypointMode = value; }

    void OnEnable();
    void OnDisable();
    // The pickup faces the scene's camera rig.
    void Start();
    // A frame after the enable, when the spawner has set the kind: the kind's sprite.
    ScriptRuntime::IEnumerator ShowKindSprite();
    void OnTriggered() override;

    // Handler of the hunt's start: begins the patrol (once) when the pickup patrols.
    void StartPatrol();
    // Waits for the collect state to play through, then returns the pickup to the pool.
    ScriptRuntime::IEnumerator ReleaseAfterCollect();
    bool get_IsMoving() const { return moveTween != nullptr && moveTween->IsActive(); }

    int32_t kind;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite;
    ScriptRuntime::Ref<MapNode> currentWaypoint;
    ScriptRuntime::Ref<MapNode> nextWaypoint;
    int32_t direction;
    int32_t waypointIndex;
    bool closedPath;
    bool patrols;
    ScriptRuntime::Ref<MapNode> startWaypoint;
    ScriptRuntime::Ref<NodeList> waypoints;
    bool reverse;
    float speed;
    int32_t waypointMode;

private:
    void OnWaypointReached();
    void ChooseNextIndex();
    void Move();

    Tweening::Vector3Tween moveTween;
};
} // namespace Game::Map
