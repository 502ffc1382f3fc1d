#pragma once
// The district map's scene pieces that the scene context holds and the map's interface
// reaches: the view-occluder fader, the avatar's path finder, the touch camera (its own
// library's), the head-up display's widgets and its panels. The map's own classes
// derive from these and fill in what the map does; the base forms do only what is said
// beside each.

#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/MapEvent.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
// Fades the map objects that stand between the camera and the objects it tracks (added
// and removed by AddTarget and RemoveTarget). While suspended it starts no fade;
// RestoreAll ends the running fades and brings every faded object back to full view.
// The base form tracks nothing.
class OccluderFader : public NuvroEngine::NovaBehaviour
{
public:
    bool IsSuspended() const { return Suspended; }
    void SetSuspended(bool suspended) { Suspended = suspended; }
    virtual void RestoreAll() {}
    virtual void AddTarget(ScriptRuntime::Ref<NuvroEngine::Transform> target) { (void)target; }
    virtual void RemoveTarget(ScriptRuntime::Ref<NuvroEngine::Transform> target) { (void)target; }

    bool Suspended;
};

// What the scene context reads of a node of the map's graph (Navigation/MapNode, which
// sits above this library): whether it is a temporary node, made where the avatar
// stopped or a tap led, that is no lasting part of the graph.
class MapNodeBase : public NuvroEngine::NovaBehaviour
{
public:
    virtual bool IsTemporaryNode() const { return false; }
    // Whether the avatar's walk halts on the node; the base form keeps no flag.
    virtual void set_IsStop(bool value) { (void)value; }
    // The node's transform, asked of the engine once: the scene's node searches read it
    // for every node.
    const ScriptRuntime::Ref<NuvroEngine::Transform>& NodeTransform()
    {
        if (CachedTransform.Get() == nullptr)
            CachedTransform = transform();
        return CachedTransform;
    }

    // Marks a node someone stands on (a visitor placed there).
    void SetOccupied(bool value) { Occupied = value; }
    bool get_IsOccupied() const { return Occupied; }

    ScriptRuntime::Ref<NuvroEngine::Transform> CachedTransform;
    // Set while a story scene leads the avatar to this node.
    bool Marked;
    // The node's number in the scene, by which missions point at it.
    int32_t Number;
    bool Occupied;
};

// What the scene context holds of the avatar's path finder (Navigation/MapPathfinder,
// which sits above this library): StopWalk ends a running walk where the avatar stands;
// it does nothing when no walk runs. The node the avatar stands on, its walk to a node
// with what to do on arrival, reachability, facing, voice lines, its input switch and its
// sprite animation; the base forms stand for an avatar without a graph.
class MapPathfinderBase : public NuvroEngine::NovaBehaviour
{
public:
    using ArrivalAction = ScriptRuntime::Delegate<void()>;

    virtual void StopWalk(bool playIdle, bool savePosition)
    {
        (void)playIdle;
        (void)savePosition;
    }
    virtual ScriptRuntime::Ref<MapNodeBase> AvatarNode() { return nullptr; }
    virtual void SetAvatarNode(ScriptRuntime::Ref<MapNodeBase> node) { (void)node; }
    virtual bool WalkTo(ScriptRuntime::Ref<MapNodeBase> node, ArrivalAction onArrived)
    {
        (void)node;
        (void)onArrived;
        return false;
    }
    virtual bool CanReach(ScriptRuntime::Ref<MapNodeBase> node, bool includeClosed)
    {
        (void)node;
        (void)includeClosed;
        return false;
    }
    virtual void TurnTowards(ScriptRuntime::Ref<NuvroEngine::Transform> target) { (void)target; }
    virtual void SpeakVoiceLine(int32_t category) { (void)category; }
    virtual bool AcceptsInput() { return true; }
    // Switches the map's taps off and on; the base form ignores it.
    virtual void SetAcceptsInput(bool accepts) { (void)accepts; }
    virtual bool HasAvatarAnimation() { return true; }
    // Whether the avatar plays one of its walk animations now; the base form never walks.
    virtual bool IsWalking() { return false; }
    virtual void SetAvatarFlipped(bool flipped) { (void)flipped; }
    // Puts the avatar on the nearest accessible node of its graph; the base form has none.
    virtual void SnapToNearestNode() {}
    // The walking speed, its change at once, and the end of a timed speed effect at a
    // speed (which also stops the avatar). Nothing here.
    virtual float MoveSpeedNow() { return 0.0f; }
    virtual void SetMoveSpeed(float speed) { (void)speed; }
    virtual void EndSpeedEffect(float speed) { (void)speed; }
};

// An entry of a list of the map's nodes, such as the groups whose stop flags the developer
// commands reset.
class MapNodeRecord : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<MapNodeBase> Node;
};

// A marker of the head-up display: the component it points at (may be none), the
// behaviour that takes its input, and whether it is locked and has been unlocked. The
// object shown or hidden for the widget is the parent of the widget's own transform.
class HudWidget : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> ShownObject();

    ScriptRuntime::Ref<NuvroEngine::Component> Target;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> Input;
    bool Locked;
    bool Unlocked;
};

// What the hub's day cycle tells the map's day-phase presentation as a half of the day
// begins (DayNight/DayNightSwitcher, which sits above this library, fills it in): the
// presentation that woke last in the scene, none between scenes. The base forms show
// nothing.
class DayPhaseController : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<DayPhaseController> Current();
    static void ResetStatics();

    virtual void SwitchToDay() {}
    virtual void SwitchToNight() {}
    // Shows the half of the day at once, without a transition (the map's start).
    virtual void ShowPhaseAtOnce(bool day) { (void)day; }

protected:
    void BecomeCurrent();
    // Leaves Current to none when this one is current.
    void LeaveCurrent();
};

// A panel of the head-up display that shows and hides itself over a time, and says
// whether it has set itself up (a panel opening for the first time has not).
class HudPanel : public NuvroEngine::NovaBehaviour
{
public:
    virtual void Show(float fadeTime) { (void)fadeTime; }
    virtual void Hide(float fadeTime) { (void)fadeTime; }

    bool Initialised;
};
} // namespace Game::Map
