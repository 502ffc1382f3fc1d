/*
 * Sets up the map's walking avatar, ties it to the scene's events and makes it known to the script
 * runtime. The constructor and Awake prepare values, lists and the tap gesture; Start then gathers
 * the nodes, subscribes to the event and button hubs and places the avatar, once before its waits
 * and once after them. Tap and pinch handlers follow enabling and disabling, while the hub
 * handlers stay from Start until OnDestroy. The calls that come in through the base class narrow
 * the node to MapNode and pass it on. The registration at the end pairs runtime names with the C++
 * members.
 */
#include "Game/Map/Navigation/MapPathfinder.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/FrontEnd/Views/CameraFacing.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/Scene/MapButtonHub.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// One flag for all path finders. It outlives any single one, so a hold can be set before the
// avatar of the next scene exists.
bool s_PathfinderHoldStart = false;
} // namespace

bool MapPathfinder::HoldStart()
{
    return s_PathfinderHoldStart;
}

// Start polls the flag once a frame, so clearing it lets a waiting start go on at its next
// resumption; nothing is signalled.
void MapPathfinder::SetHoldStart(bool hold)
{
    s_PathfinderHoldStart = hold;
}

// A hold left set would keep the next Start in its waiting loop, so it is cleared together with
// the statics of the looks.
void MapPathfinder::ResetStatics()
{
    s_PathfinderHoldStart = false;
    ResetLooksStatics();
}

void MapPathfinder::ctor()
{
    SwipeMode = 1;
    DirectionTolerance = 45.0f;
    ShortEdgeLength = 0.35f;
    TurnBackDistance = 0.15f;
    SwipeRange = 5.0f;
    MoveSpeed = 2.0f;
    LimitSwipeRange = true;
    RayExtension = 18.5f;
    TargetNodes = ScriptRuntime::New<NodeList>();
    // Only reserves room for two nodes; the list is still empty and may grow.
    TargetNodes->set_Capacity(2);
    // Both zooms keep this value only when Start finds no camera follow; otherwise they take its
    // target zoom.
    ZoomFrom = 12.0f;
    ZoomTo = 12.0f;
    InputEnabled = true;
    TapWalkEnabled = true;
    ChatterInterval = 120.0f;
    // In seconds: at 0.1 the trigger zones are tested about ten times a second at most, however
    // high the frame rate.
    OverlapInterval = 0.1f;
    // Made once with room for kOverlapCapacity (10) colliders, so the repeated zone tests can
    // share one array.
    OverlapBuffer = ScriptRuntime::NewArray<Ref<NuvroEngine::Collider>>(kOverlapCapacity);
    AvatarObjects = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
}

void MapPathfinder::Awake()
{
    Route = ScriptRuntime::New<StepList>();
    m_TapGesture = std::make_unique<Gestures::TapGesture>(TouchGestures::GestureHost::Manager());
    // Both limits are the touch camera's own constants, so changing them there changes what counts
    // as a tap here too.
    m_TapGesture->SetDistanceLimit(TouchCameraController::kTapDistanceLimit);
    m_TapGesture->SetTimeLimit(TouchCameraController::kTapTimeLimit);
    const int32_t saved = MapAvatar::ReadSaved();
    // A saved 0 means that no avatar was chosen and becomes 1; a saved 4 stays 4. This comes
    // before Start, whose RefreshAvatar shows the chosen kind.
    MapAvatar::SetCurrent(saved != 0 ? saved : 1);
}

// Everything up to the first co_yield runs in one go, so the nodes are gathered, the hubs
// subscribed and the avatar placed before any frame is waited for. Each co_yield nullptr waits one
// frame.
ScriptRuntime::IEnumerator MapPathfinder::Start()
{
    RefreshAvatar();
    // Taken here and not in the constructor, so that a MoveSpeed changed since then carries over
    // to the animation.
    AnimationSpeedFactor = MoveSpeed;
    Nodes = ScriptRuntime::New<NodeList>();
    Ref<ScriptRuntime::Array<Ref<MapNode>>> found = NuvroEngine::Object::FindObjectsOfType<MapNode>();
    // The null test comes before Length, so a search without a result leaves Nodes as an empty
    // list, not a missing one.
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
        Nodes->Add((*found)[i]);
    // The follow may sit on the camera's own object or on one above it. Without a main camera,
    // Follow keeps the value it had.
    if (Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main(); camera != nullptr)
        Follow = camera->GetComponentInParent<MapCameraFollow>();
    // Starting both ends at the same zoom means there is no zoom change to make until one of them
    // is altered.
    if (Follow != nullptr)
        ZoomFrom = ZoomTo = Follow->get_TargetZoom();
    // The default tap marker goes into the pool now, so that the first tap finds it there.
    if (Ref<NuvroEngine::GameObject> marker =
            Game::Core::ObjectPool::Spawn(System::String::New(std::string(kTapMarkerPrefix) + kDefaultGroundSuffix), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
        marker != nullptr)
        Game::Core::ObjectPool::Release(marker);
    // Both events lead to the same voice line. Without a hub the avatar still works, only without
    // these lines.
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
    {
        hub->add_ScreenEvent(GameEvents::Handler(Ref<MapPathfinder>(this), &MapPathfinder::PlayDayChangeLine));
        hub->add_StateEvent(GameEvents::Handler(Ref<MapPathfinder>(this), &MapPathfinder::PlayDayChangeLine));
    }
    if (Ref<MapButtonHub> buttons = MapButtonHub::Instance(); buttons != nullptr)
    {
        buttons->add_Pressed(MapButtonHub::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnButtonPressed));
        buttons->add_Released(MapButtonHub::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnButtonReleased));
    }
    // Starts with a full interval, 120 seconds by default, so the idle chatter does not begin as
    // soon as the map opens.
    ChatterTimer = ChatterInterval;
    // This first placing needs Nodes filled above. It gives the avatar a node to stand on during
    // the waits that follow.
    SnapToNearestNode();
    // The hold is looked at only after three frames, so one set during those frames still counts.
    for (int frame = 0; frame < 3; ++frame)
        co_yield nullptr;
    // There is no time limit: whoever sets the hold has to clear it, or the steps below do not
    // run.
    while (HoldStart())
        co_yield nullptr;
    // Repeated because the avatar's kind may have changed during the wait; the idle animation then
    // plays on the visual now shown.
    RefreshAvatar();
    PlayIdleAnimation();
    if (Ref<Game::FrontEnd::CameraFacing> facing = GetComponent<Game::FrontEnd::CameraFacing>(); facing != nullptr)
        facing->set_KeepFacing(true);
    for (int frame = 0; frame < 2; ++frame)
        co_yield nullptr;
    // Places the avatar again, since nodes or the avatar itself may have moved while the start was
    // waiting.
    SnapToNearestNode();
}

void MapPathfinder::OnEnable()
{
    // A handler id of 0 means "not subscribed", so a repeated enable adds no second tap handler.
    // The lambda holds a bare this, which is sound because the gesture belongs to this object and
    // goes in OnDestroy at the latest.
    if (m_TapGesture != nullptr && m_TapHandler == 0)
        m_TapHandler = m_TapGesture->OnTapped.Add([this](Gestures::TapGesture& tap) { OnTapped({tap.ScreenPosition().x, tap.ScreenPosition().y}); });
    if (TouchCamera != nullptr)
    {
        TouchCamera->add_PinchStarted(TouchCameraController::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnPinchStarted));
        TouchCamera->add_PinchEnded(TouchCameraController::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnPinchEnded));
    }
}

void MapPathfinder::OnDisable()
{
    if (m_TapGesture != nullptr && m_TapHandler != 0)
        m_TapGesture->OnTapped.Remove(m_TapHandler);
    // Cleared even when there is no gesture, so that the next OnEnable is free to subscribe again.
    m_TapHandler = 0;
    if (TouchCamera != nullptr)
    {
        // Removal works with a newly built handler: it names the same object and method as the one
        // added in OnEnable, so those pairs have to stay alike.
        TouchCamera->remove_PinchStarted(TouchCameraController::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnPinchStarted));
        TouchCamera->remove_PinchEnded(TouchCameraController::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnPinchEnded));
    }
    // With the handlers gone, the end of a running pinch would not be heard, and the flag would
    // stay set after the next enable.
    Pinching = false;
}

void MapPathfinder::OnDestroy()
{
    // Destroying the gesture also drops its tap handler, which points back to this object.
    m_TapGesture.reset();
    // The hubs are looked up again, not kept from Start; one that has already gone needs no
    // unsubscribing. The handlers mirror those added in Start.
    if (Ref<MapButtonHub> buttons = MapButtonHub::Instance(); buttons != nullptr)
    {
        buttons->remove_Pressed(MapButtonHub::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnButtonPressed));
        buttons->remove_Released(MapButtonHub::Handler(Ref<MapPathfinder>(this), &MapPathfinder::OnButtonReleased));
    }
    if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
    {
        hub->remove_ScreenEvent(GameEvents::Handler(Ref<MapPathfinder>(this), &MapPathfinder::PlayDayChangeLine));
        hub->remove_StateEvent(GameEvents::Handler(Ref<MapPathfinder>(this), &MapPathfinder::PlayDayChangeLine));
    }
}

// Changes only the record of where the avatar stands; it neither moves the avatar nor saves a
// position.
void MapPathfinder::SetAvatarNode(Ref<MapNodeBase> node)
{
    CurrentNode = NuvroEngine::CastTo<MapNode>(node.Get());
}

// The result is GoToNode's own, and the callback is moved on to it, not copied.
bool MapPathfinder::WalkTo(Ref<MapNodeBase> node, ArrivalAction onArrived)
{
    return GoToNode(NuvroEngine::CastTo<MapNode>(node.Get()), std::move(onArrived));
}

bool MapPathfinder::CanReach(Ref<MapNodeBase> node, bool includeClosed)
{
    return IsReachable(NuvroEngine::CastTo<MapNode>(node.Get()), includeClosed);
}

// The context is looked up on first use and then kept. While none exists, each call asks again and
// returns null, so callers have to test the result.
Ref<GameContext> MapPathfinder::get_Context()
{
    // A destroyed controller counts as missing.
    if (ContextCache == nullptr)
        ContextCache = GameContext::Instance();
    return ContextCache;
}
} // namespace Game::Map

namespace
{
// ArrivalCallback has no Field entry below, so the script references it holds are reported to the
// visitor here. The unchecked cast relies on this function being registered for MapPathfinder
// alone.
void TraverseMapPathfinder(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::MapPathfinder*>(object)->ArrivalCallback.VisitReferences(visitor);
}
} // namespace

// The strings are the names the runtime uses for the members, so renaming a C++ member leaves its
// string as it is.
NUVRO_SCRIPT_CLASS(Game::Map::MapPathfinder, Game::Map::MapPathfinderBase, "Game.Map.dll", "Game.Map", "MapPathfinder")
{
    using Game::Map::MapPathfinder;
    c.Traverse(&TraverseMapPathfinder);
    c.Field("SnapNode", &MapPathfinder::SnapNode);
    c.Field("SwipeMode", &MapPathfinder::SwipeMode);
    c.Field("DirectionTolerance", &MapPathfinder::DirectionTolerance);
    c.Field("ShortEdgeLength", &MapPathfinder::ShortEdgeLength);
    c.Field("TurnBackDistance", &MapPathfinder::TurnBackDistance);
    c.Field("SwipeRange", &MapPathfinder::SwipeRange);
    c.Field("MoveSpeed", &MapPathfinder::MoveSpeed);
    c.Field("LimitSwipeRange", &MapPathfinder::LimitSwipeRange);
    c.Field("RayExtension", &MapPathfinder::RayExtension);
    c.Field("AnimationSpeedFactor", &MapPathfinder::AnimationSpeedFactor);
    c.Field("SpeedEffectObject", &MapPathfinder::SpeedEffectObject);
    c.Field("SpeedEffectRoutine", &MapPathfinder::SpeedEffectRoutine);
    c.Field("CurrentNode", &MapPathfinder::CurrentNode);
    c.Field("PreviousNode", &MapPathfinder::PreviousNode);
    c.Field("Route", &MapPathfinder::Route);
    c.Field("Nodes", &MapPathfinder::Nodes);
    c.Field("FollowingRoute", &MapPathfinder::FollowingRoute);
    c.Field("WaitingForArrival", &MapPathfinder::WaitingForArrival);
    c.Field("ArrivalTarget", &MapPathfinder::ArrivalTarget);
    c.Field("HasTargetNode", &MapPathfinder::HasTargetNode);
    c.Field("TargetNodes", &MapPathfinder::TargetNodes);
    c.Field("Follow", &MapPathfinder::Follow);
    c.Field("ZoomFrom", &MapPathfinder::ZoomFrom);
    c.Field("ZoomTo", &MapPathfinder::ZoomTo);
    c.Field("ContextCache", &MapPathfinder::ContextCache);
    c.Field("InputEnabled", &MapPathfinder::InputEnabled);
    c.Field("TapWalkEnabled", &MapPathfinder::TapWalkEnabled);
    c.Field("AvatarVisual", &MapPathfinder::AvatarVisual);
    c.Field("VoiceTable", &MapPathfinder::VoiceTable);
    c.Field("ChatterInterval", &MapPathfinder::ChatterInterval);
    c.Field("ChatterTimer", &MapPathfinder::ChatterTimer);
    c.Field("OverlapInterval", &MapPathfinder::OverlapInterval);
    c.Field("LastOverlapTime", &MapPathfinder::LastOverlapTime);
    c.Field("OverlapBuffer", &MapPathfinder::OverlapBuffer);
    c.Field("AvatarObjects", &MapPathfinder::AvatarObjects);
    // One slot for each avatar kind; the number in the name is the kind itself, 1, 2, 4, 8 or 16.
    c.Field("AvatarVisual1", &MapPathfinder::AvatarVisual1);
    c.Field("AvatarVisual2", &MapPathfinder::AvatarVisual2);
    c.Field("AvatarVisual4", &MapPathfinder::AvatarVisual4);
    c.Field("AvatarVisual8", &MapPathfinder::AvatarVisual8);
    c.Field("AvatarVisual16", &MapPathfinder::AvatarVisual16);
    c.Method("OnDestroy", &MapPathfinder::OnDestroy);
    c.Method("OnEnable", &MapPathfinder::OnEnable);
    c.Method("OnDisable", &MapPathfinder::OnDisable);
    c.Method("OnTapped", &MapPathfinder::OnTapped);
    c.Method("OnSwipe", &MapPathfinder::OnSwipe);
    c.Method("OnPinchStarted", &MapPathfinder::OnPinchStarted);
    c.Method("OnPinchEnded", &MapPathfinder::OnPinchEnded);
    c.Method("OnButtonPressed", &MapPathfinder::OnButtonPressed);
    c.Method("OnButtonReleased", &MapPathfinder::OnButtonReleased);
    // The name equals kClearHeldButtonRoutine, so the two texts have to change together.
    c.Method("ClearHeldButtonLater", &MapPathfinder::ClearHeldButtonLater);
    c.Method("EnableSmoothFollowLater", &MapPathfinder::EnableSmoothFollowLater);
    c.Field("TouchCamera", &MapPathfinder::TouchCamera);
    c.Field("Pinching", &MapPathfinder::Pinching);
    c.Field("HeldButton", &MapPathfinder::HeldButton);
    // Entered under a property getter's name, which differs from the C++ name; get_HoldStart and
    // set_HoldStart below do the same for static methods.
    c.Method("get_AvatarKind", &MapPathfinder::AvatarKind);
    c.Method("GetAvatarCharacterId", &MapPathfinder::GetAvatarCharacterId);
    c.Method("HasAvatarOverride", &MapPathfinder::HasAvatarOverride);
    c.Method("EnsureAvatarKindLoaded", &MapPathfinder::EnsureAvatarKindLoaded);
    c.Method("SetAvatarKind", &MapPathfinder::SetAvatarKind);
    c.Method("RefreshAvatar", &MapPathfinder::RefreshAvatar);
    c.Method("ShowAvatarVisual", &MapPathfinder::ShowAvatarVisual);
    c.Method("DestroyAvatarObjects", &MapPathfinder::DestroyAvatarObjects);
    c.Method("FaceTowards", &MapPathfinder::FaceTowards);
    c.Method("PlayVoiceLine", &MapPathfinder::PlayVoiceLine);
    c.Method("PlayDayChangeLine", &MapPathfinder::PlayDayChangeLine);
    c.Method("Awake", &MapPathfinder::Awake);
    c.Method("Start", &MapPathfinder::Start);
    c.Method("Update", &MapPathfinder::Update);
    c.Method("FindPath", &MapPathfinder::FindPath);
    c.Method("FindPathOpenList", &MapPathfinder::FindPathOpenList);
    c.Method("IsReachable", &MapPathfinder::IsReachable);
    c.Method("GetNodesByDistance", &MapPathfinder::GetNodesByDistance);
    c.Method("ResetSearch", &MapPathfinder::ResetSearch);
    c.Method("FindNearestNode", &MapPathfinder::FindNearestNode);
    c.Method("IsSamePoint", &MapPathfinder::IsSamePoint);
    c.Method("SnapToNearestNode", &MapPathfinder::SnapToNearestNode).Virtual();
    c.Method("NearestPointOnPaths", &MapPathfinder::NearestPointOnPaths);
    c.Method("FindNeighbourInDirection", &MapPathfinder::FindNeighbourInDirection);
    c.Method("IsOnRoute", &MapPathfinder::IsOnRoute);
    c.Method("GoToNode", &MapPathfinder::GoToNode);
    c.Method("MoveToNextStep", &MapPathfinder::MoveToNextStep);
    c.Method("WalkInDirection", &MapPathfinder::WalkInDirection);
    c.Method("OnArrived", &MapPathfinder::OnArrived);
    c.Method("StopMoving", &MapPathfinder::StopMoving);
    c.Method("SetMoveSpeed", &MapPathfinder::SetMoveSpeed);
    c.Method("ApplySpeedEffect", &MapPathfinder::ApplySpeedEffect);
    c.Method("EndSpeedEffect", &MapPathfinder::EndSpeedEffect);
    c.Method("SpeedEffectTimer", &MapPathfinder::SpeedEffectTimer);
    // StopWalk is the base class's way in and only forwards to StopMoving, which has its own entry
    // above.
    c.Method("StopWalk", &MapPathfinder::StopWalk).Virtual();
    c.Method("PlaceAtNode", &MapPathfinder::PlaceAtNode);
    c.Method("RemoveStaleTarget", &MapPathfinder::RemoveStaleTarget);
    c.Method("PlayIdleAnimation", &MapPathfinder::PlayIdleAnimation);
    c.Method("get_IsMoving", &MapPathfinder::get_IsMoving);
    c.Method("get_CurrentNode", &MapPathfinder::get_CurrentNode);
    c.Method("set_CurrentNode", &MapPathfinder::set_CurrentNode);
    c.Method("get_Context", &MapPathfinder::get_Context);
    c.Method("get_HoldStart", &MapPathfinder::HoldStart);
    c.Method("set_HoldStart", &MapPathfinder::SetHoldStart);
}
