#pragma once
// The district map's avatar: its place in the node graph, its route and its walk. The
// graph side answers the nearest node, the nearest point of the drawn paths to a tapped
// point, shortest routes (a linear scan for the nearest unvisited node per step, the
// graphs being tens of nodes), reachability and the neighbour in a swiped direction. The
// walk goes step by step with one speed-based position tween per step: at 98 % of a step
// its arrival is handled and a short settle tween finishes it while the next step may
// already run. Stopping between two nodes splices a temporary node into the edge; a tap
// between two nodes makes a temporary target node. Where the avatar stops is saved as
// its position's text and the scene's name.
//
// The scene controller reaches it through its MapPathFinder base (StopWalk is
// StopMoving).

#include <memory>
#include <string>

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::Map
{
class MapPathfinder : public MapPathFinder
{
public:
    using NodeRef = ScriptRuntime::Ref<MapNode>;
    using NodeList = MapNode::NodeList;
    using StepList = System::Collections::Generic::List<ScriptRuntime::Ref<MapPathStep>>;
    using ArrivalAction = ScriptRuntime::Delegate<void()>;

    static constexpr const char* kStopNodeName = "StopNode";
    static constexpr const char* kTargetNodeName = "TargetNode";
    static constexpr const char* kTargetDistanceLabel = "Tap target from nearest node: ";
    static constexpr const char* kTargetMarkerPath = "Map/TargetMarker";
    static constexpr const char* kPositionKey = "MapAvatarPosition";
    static constexpr const char* kSceneKey = "MapAvatarScene";
    static constexpr const char* kIdleAnimation = "Idle";
    static constexpr const char* kSideWalkAnimation = "WalkSide";
    static constexpr const char* kUpWalkAnimation = "WalkUp";
    static constexpr const char* kDownWalkAnimation = "WalkDown";
    static constexpr const char* kNoNodeError = "MapPathfinder: GoToNode was given no node";
    static constexpr const char* kNoPreviousNodeText = "MapPathfinder: no edge back from {0} to {1}";
    static constexpr const char* kLooseNodeText = "MapPathfinder: the temporary node {0} is not linked to the step it left for";
    // Arrival is handled at this fraction of a step.
    static constexpr float kArrivalFraction = 0.98f;
    // Dead zone of the facing test.
    static constexpr float kFacingDeadZone = 0.1f;
    static constexpr float kSamePointSquared = 0.0001f;
    static constexpr int32_t kMapTimeOnLeaving = 20;

    void ctor();
    void Awake();
    // Takes the scene's nodes, finds the camera follow and puts the avatar on the nearest
    // accessible node; again five frames later, after any hold of the start.
    ScriptRuntime::IEnumerator Start();

    // While set, the start waits before it places the avatar the second time.
    static bool HoldStart();
    static void SetHoldStart(bool hold);
    static void ResetStatics();

    // Graph.
    bool FindPath(NodeRef target);
    bool FindPathOpenList(NodeRef target);
    bool IsReachable(NodeRef target, bool includeClosed);
    ScriptRuntime::Ref<NodeList> GetNodesByDistance();
    void ResetSearch();
    NodeRef FindNearestNode(bool accessibleOnly, NuvroEngine::Vector3 point);
    static bool IsSamePoint(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b);
    void SnapToNearestNode();
    bool NearestPointOnPaths(NuvroEngine::Vector3 point);
    ScriptRuntime::Ref<MapPathStep> FindNeighbourInDirection(NodeRef node, float angle);
    bool IsOnRoute(const NodeRef& node);

    // Walk.
    bool GoToNode(NodeRef node, ArrivalAction onArrived);
    bool MoveToNextStep();
    bool WalkInDirection(bool fromSwipe, float angle);
    void OnStepUpdate();
    void OnArrived();
    void StopMoving(bool playIdle, bool savePosition);
    void StopWalk(bool playIdle, bool savePosition) override { StopMoving(playIdle, savePosition); }
    void PlaceAtNode(NodeRef node);
    void RemoveStaleTarget();
    void EnterScene(const std::string& sceneName);
    void PlayIdleAnimation();
    void SavePosition();
    bool get_IsMoving() const { return MoveTween != nullptr; }

    // Per frame: drops an arrival callback whose target left the route.
    void Update();

    NodeRef get_CurrentNode() const { return CurrentNode; }
    void set_CurrentNode(NodeRef node) { CurrentNode = std::move(node); }
    ScriptRuntime::Ref<GameContext> get_Context();

    NodeRef SnapNode;
    int32_t SwipeMode;
    float DirectionTolerance;
    float ShortEdgeLength;
    float TurnBackDistance;
    float SwipeRange;
    float MoveSpeed;
    bool LimitSwipeRange;
    float RayExtension;
    float AnimationSpeedFactor;
    NodeRef CurrentNode;
    NodeRef PreviousNode;
    ScriptRuntime::Ref<StepList> Route;
    ScriptRuntime::Ref<NodeList> Nodes;
    bool FollowingRoute;
    bool WaitingForArrival;
    ArrivalAction ArrivalCallback;
    NodeRef ArrivalTarget;
    bool HasTargetNode;
    ScriptRuntime::Ref<NodeList> TargetNodes;
    ScriptRuntime::Ref<MapCameraFollow> Follow;
    float ZoomFrom;
    float ZoomTo;
    ScriptRuntime::Ref<GameContext> ContextCache;
    bool InputEnabled;
    bool TapWalkEnabled;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual;

    Tweening::Vector3Tween MoveTween;
    Tweening::Vector3Tween SettleTween;

private:
    NuvroEngine::Vector3 AvatarPosition();
    void SetFlipped(bool flipped);
    float FollowSize() const;
    void SetFollowSize(float size);
    NodeRef NewTemporaryNode(const char* name, NuvroEngine::Vector3 position);
    void DiscardNode(const NodeRef& node, bool destroy);
    void QueueStep(NodeRef node);
    void BuildRoute(const NodeRef& start, const NodeRef& target);
    bool ContinueWalk(const NodeRef& node, bool followBend);
};
} // namespace Game::Map
