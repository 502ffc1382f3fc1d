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
// The scene controller reaches it through MapPathfinderBase (StopWalk is StopMoving,
// WalkTo GoToNode, CanReach IsReachable, TurnTowards FaceTowards, SpeakVoiceLine
// PlayVoiceLine; the node the avatar stands on is CurrentNode).

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Camera/MapCameraFollow.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/Navigation/CharacterSoundTable.h"
#include "Game/Map/Navigation/GroundSurface.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Gestures/Recognizers.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Map
{
class MapPathfinder : public MapPathfinderBase
{
public:
    using NodeRef = ScriptRuntime::Ref<MapNode>;
    using NodeList = MapNode::NodeList;
    using StepList = System::Collections::Generic::List<ScriptRuntime::Ref<MapPathStep>>;

    static constexpr const char* kStopNodeName = "StopNode";
    static constexpr const char* kTargetNodeName = "TargetNode";
    static constexpr const char* kTargetDistanceLabel = "Tap target from nearest node: ";
    static constexpr const char* kTargetMarkerPath = "Map/TargetMarker";
    // The scene controller reads the position back when the map starts again.
    static constexpr const char* kPositionKey = GameContext::kAvatarPositionKey;
    static constexpr const char* kSceneKey = GameContext::kAvatarSceneKey;
    static constexpr const char* kIdleAnimation = "Idle";
    static constexpr const char* kSideWalkAnimation = "WalkSide";
    static constexpr const char* kUpWalkAnimation = "WalkUp";
    static constexpr const char* kDownWalkAnimation = "WalkDown";
    // Every walk animation's name holds this text.
    static constexpr const char* kWalkAnimationPart = "Walk";
    static constexpr const char* kNoNodeError = "MapPathfinder: GoToNode was given no node";
    static constexpr const char* kNoPreviousNodeText = "MapPathfinder: no edge back from {0} to {1}";
    static constexpr const char* kLooseNodeText = "MapPathfinder: the temporary node {0} is not linked to the step it left for";
    // Arrival is handled at this fraction of a step.
    static constexpr float kArrivalFraction = 0.98f;
    // Dead zone of the facing test.
    static constexpr float kFacingDeadZone = 0.1f;
    static constexpr float kSamePointSquared = 0.0001f;
    static constexpr int32_t kMapTimeOnLeaving = GameContext::kMapTimeOnLeaving;
    static constexpr const char* kAvatarOverrideKey = "MapAvatarOverride";
    static constexpr const char* kCloneSuffix = "(Clone)";
    // The physics layer of the map's trigger zones.
    static constexpr int32_t kTriggerLayer = 9;
    static constexpr int32_t kOverlapCapacity = 10;
    // The ticket hunt's speed effects: 0 a boost, 1 a slow-down.
    static constexpr int32_t kBoostEffect = 0;
    static constexpr int32_t kSlowEffect = 1;
    static constexpr const char* kBoostEffectPath = "Map/BoostEffect";
    static constexpr const char* kBoostSound = "hunt_boost";
    static constexpr float kDayLineChance = 0.5f;
    // Input.
    static constexpr const char* kPassThroughButtonName = "MapPassThroughButton";
    static constexpr int32_t kGameLayer = 5;
    static constexpr int32_t kInterfaceLayer = 8;
    static constexpr int32_t kSurfaceLayer = 10;
    static constexpr int32_t kGroundLayer = 11;
    static constexpr const char* kTapMarkerPrefix = "Map/TapMarker";
    static constexpr const char* kDefaultGroundSuffix = "Street";
    static constexpr const char* kGroundSuffix1 = "Grass";
    static constexpr const char* kGroundSuffix2 = "Sand";
    static constexpr const char* kTapSoundPrefix = "Sounds/Map/";
    static constexpr const char* kClearHeldButtonRoutine = "ClearHeldButtonLater";
    // A tap this near the avatar stops it instead of walking.
    static constexpr float kNearTapDistance = 0.35f;

    enum class TapSoundList
    {
        kNone,
        kDefault,
        kKind1,
        kKind2,
    };
    // The tap marker's ground suffix, whether it stands on the hit surface along its
    // normal (else flat at the ground point), and the sounds to pick from.
    struct TapLook
    {
        const char* suffix;
        TapSoundList sounds;
        bool followsNormal;
    };
    // What a tap's second ray found: a collider or none, its layer, and the kind of its
    // ground surface (-1 without one).
    static TapLook ChooseTapLook(bool hit, bool onGroundLayer, bool onSurfaceLayer, int32_t groundKind);
    static const char* const* TapSoundsOf(TapSoundList list);

    void ctor();
    void Awake();
    // Takes the scene's nodes, finds the camera follow and puts the avatar on the nearest
    // accessible node; once any hold of the start is over, switches on the avatar's camera
    // facing (when its object has one), and places it again two frames later.
    ScriptRuntime::IEnumerator Start();
    void OnDestroy();

    // While set, the start waits before it places the avatar the second time.
    static bool HoldStart();
    static void SetHoldStart(bool hold);
    static void ResetStatics();

    // Looks. The kind (1, 2, 4, 8 or 16) is the map avatar's, 1 while none is chosen;
    // its names are the kinds' own, compared without letter case (another name is 1).
    static int32_t AvatarKind();
    static int32_t ParseAvatarKind(const std::string& name);
    static std::string AvatarKindName(int32_t kind);
    static void EnsureAvatarKindLoaded();
    static bool AvatarKindLoaded();
    static bool HasAvatarOverride();
    // The character the collection screens show for the avatar.
    static int32_t GetAvatarCharacterId();
    static std::string GetAvatarResourceName(const std::string& name) { return name; }
    // The resources path of the visual of a kind (1, 2, 4, 8 or 16), and the name of its
    // object; empty for another kind.
    static std::string AvatarResourcePath(int32_t kind);
    static std::string AvatarVisualName(int32_t kind);
    void SetAvatarKind(int32_t kind);
    // Shows the saved kind's visual with the facing of the one shown before.
    void RefreshAvatar();
    void ShowAvatarVisual(ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> visual);
    // The kind's visual: the one kept, a child of the kind's name, or one made from the
    // kind's resource (which first destroys the visuals made before).
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> VisualOf(int32_t kind);
    void DestroyAvatarObjects();
    void FaceTowards(ScriptRuntime::Ref<NuvroEngine::Transform> target);
    // Voice lines of categories 1, 3 and 6 (others play nothing) at the configured chance,
    // and the line at the turn of the day at even odds.
    void PlayVoiceLine(int32_t category);
    void PlayDayChangeLine();

    // Graph.
    bool FindPath(NodeRef target);
    // The search of FindPath without the walk: the route of steps to the target, left in
    // Route; false (Route untouched) when there is none.
    bool SearchRoute(const NodeRef& target);
    bool FindPathOpenList(NodeRef target);
    bool IsReachable(NodeRef target, bool includeClosed);
    ScriptRuntime::Ref<NodeList> GetNodesByDistance();
    void ResetSearch();
    NodeRef FindNearestNode(bool accessibleOnly, NuvroEngine::Vector3 point);
    static bool IsSamePoint(NuvroEngine::Vector3 a, NuvroEngine::Vector3 b);
    void SnapToNearestNode() override;
    bool NearestPointOnPaths(NuvroEngine::Vector3 point);
    // The point of the paths around the accessible node nearest to the point: that node,
    // the end of its edge the point lies nearest to and the point on that edge; false
    // when the node has no usable edge (or there is no node).
    bool SnapToPaths(NuvroEngine::Vector3 point, NodeRef& nearest, NodeRef& edgeEnd, NuvroEngine::Vector3& candidate);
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
    // A new walking speed, applied at once: a running step goes on to its node at it.
    void SetMoveSpeed(float speed) override;
    float MoveSpeedNow() override { return MoveSpeed; }
    // A boost or slow-down of the hunt's settings for their time; another kind only
    // restarts the timer, with no time.
    void ApplySpeedEffect(int32_t kind);
    // Ends an effect now at the speed and stops the avatar.
    void EndSpeedEffect(float speed) override;
    // Counts the effect's time down a frame at a time, then returns the normal speed while
    // a hunt runs.
    ScriptRuntime::IEnumerator SpeedEffectTimer(float normalSpeed, float duration);
    ScriptRuntime::Ref<MapNodeBase> AvatarNode() override { return CurrentNode; }
    void SetAvatarNode(ScriptRuntime::Ref<MapNodeBase> node) override;
    bool WalkTo(ScriptRuntime::Ref<MapNodeBase> node, ArrivalAction onArrived) override;
    bool CanReach(ScriptRuntime::Ref<MapNodeBase> node, bool includeClosed) override;
    void TurnTowards(ScriptRuntime::Ref<NuvroEngine::Transform> target) override { FaceTowards(std::move(target)); }
    void SpeakVoiceLine(int32_t category) override { PlayVoiceLine(category); }
    bool AcceptsInput() override { return InputEnabled; }
    bool HasAvatarAnimation() override { return AvatarVisual.Get() != nullptr; }
    bool IsWalking() override;
    void SetAvatarFlipped(bool flipped) override { SetFlipped(flipped); }
    void PlaceAtNode(NodeRef node);
    void RemoveStaleTarget();
    void EnterScene(const std::string& sceneName);
    void PlayIdleAnimation();
    void SavePosition();
    bool get_IsMoving() const { return MoveTween != nullptr; }

    // Input. A tap of the tap gesture at a screen point; a swipe from one point to another
    // on the screen and on the ground.
    void OnEnable();
    void OnDisable();
    void OnTapped(NuvroEngine::Vector2 screen);
    void OnSwipe(NuvroEngine::Vector2 startScreen, NuvroEngine::Vector2 endScreen, NuvroEngine::Vector3 startWorld, NuvroEngine::Vector3 endWorld);
    void OnPinchStarted();
    void OnPinchEnded();
    void OnButtonPressed(ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button);
    void OnButtonReleased(ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> button);
    ScriptRuntime::IEnumerator ClearHeldButtonLater();
    // Once the frame has ended, the camera's follow turns to smooth following (for those
    // who start it; the path finder never does).
    ScriptRuntime::IEnumerator EnableSmoothFollowLater();
    Gestures::TapGesture* TapGesture() const { return m_TapGesture.get(); }

    // Per frame: the trigger zones the avatar stands in (every OverlapInterval seconds),
    // the idle chatter, and an arrival callback whose target left the route dropped.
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

    void SetAcceptsInput(bool accepts) override { InputEnabled = accepts; }
    bool TapWalkEnabled;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual;
    ScriptRuntime::Ref<CharacterSoundTable> VoiceTable;
    ScriptRuntime::Ref<TouchCameraController> TouchCamera;
    bool Pinching;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> HeldButton;
    float ChatterInterval;
    float ChatterTimer;
    float OverlapInterval;
    float LastOverlapTime;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Collider>>> OverlapBuffer;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> AvatarObjects;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual1;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual2;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual4;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual8;
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer> AvatarVisual16;

    Tweening::Vector3Tween MoveTween;
    Tweening::Vector3Tween SettleTween;
    ScriptRuntime::Ref<NuvroEngine::GameObject> SpeedEffectObject;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> SpeedEffectRoutine;

private:
    static void ResetLooksStatics();
    // Plays the sound in the voice group; its source when the game's sound player plays it.
    static ScriptRuntime::Ref<NuvroEngine::AudioSource> PlayVoiceSound(const std::string& name);
    void ReleaseSpeedEffectObject();
    // Scratch of the searches, kept so that a search allocates nothing once warm.
    std::vector<MapNode*> m_SearchBack;
    std::vector<MapNode*> m_SearchWalk;

    NuvroEngine::Vector3 AvatarPosition();
    ScriptRuntime::Ref<Game::Core::SpriteAnimationPlayer>& VisualSlot(int32_t kind);
    bool VoiceBlocked();
    ScriptRuntime::Ref<CharacterSoundEntry> VoiceEntry();
    void PlayVoiceFrom(const ScriptRuntime::Ref<RandomTextList>& lines);
    void TestTriggers();
    bool HeldButtonIsPassThrough() const;
    bool TapTakenByInterface(const NuvroEngine::Ray& ray, float distance);
    // With a scene controller, the head-up display's figure panel (when there is one).
    void CloseFigurePanel();
    // One of the settings' swipe sounds at random, under the map's sound folder.
    void PlaySwipeSound();
    void ShowTapMarker(const NuvroEngine::Ray& ray, float distance, NuvroEngine::Vector3 ground);
    std::unique_ptr<Gestures::TapGesture> m_TapGesture;
    int m_TapHandler = 0;
    void Chatter();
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
