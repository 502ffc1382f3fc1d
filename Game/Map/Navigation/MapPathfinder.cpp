#include "Game/Map/Navigation/MapPathfinder.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool s_PathfinderHoldStart = false;
} // namespace

bool MapPathfinder::HoldStart()
{
    return s_PathfinderHoldStart;
}

void MapPathfinder::SetHoldStart(bool hold)
{
    s_PathfinderHoldStart = hold;
}

void MapPathfinder::ResetStatics()
{
    s_PathfinderHoldStart = false;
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
    TargetNodes->set_Capacity(2);
    ZoomFrom = 12.0f;
    ZoomTo = 12.0f;
    InputEnabled = true;
    TapWalkEnabled = true;
}

void MapPathfinder::Awake()
{
    Route = ScriptRuntime::New<StepList>();
}

ScriptRuntime::IEnumerator MapPathfinder::Start()
{
    AnimationSpeedFactor = MoveSpeed;
    Nodes = ScriptRuntime::New<NodeList>();
    Ref<ScriptRuntime::Array<Ref<MapNode>>> found = NuvroEngine::Object::FindObjectsOfType<MapNode>();
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
        Nodes->Add((*found)[i]);
    if (Ref<NuvroEngine::Camera> camera = NuvroEngine::Camera::main(); camera != nullptr)
        Follow = camera->GetComponentInParent<MapCameraFollow>();
    if (Follow != nullptr)
        ZoomFrom = ZoomTo = Follow->get_TargetSize();
    SnapToNearestNode();
    for (int frame = 0; frame < 3; ++frame)
        co_yield nullptr;
    while (HoldStart())
        co_yield nullptr;
    PlayIdleAnimation();
    for (int frame = 0; frame < 2; ++frame)
        co_yield nullptr;
    SnapToNearestNode();
}

Ref<GameContext> MapPathfinder::get_Context()
{
    if (ContextCache == nullptr)
        ContextCache = GameContext::Instance();
    return ContextCache;
}
} // namespace Game::Map

namespace
{
void TraverseMapPathfinder(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::MapPathfinder*>(object)->ArrivalCallback.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Map::MapPathfinder, Game::Map::MapPathFinder, "Game.Map.dll", "Game.Map", "MapPathfinder")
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
    c.Method("SnapToNearestNode", &MapPathfinder::SnapToNearestNode);
    c.Method("NearestPointOnPaths", &MapPathfinder::NearestPointOnPaths);
    c.Method("FindNeighbourInDirection", &MapPathfinder::FindNeighbourInDirection);
    c.Method("IsOnRoute", &MapPathfinder::IsOnRoute);
    c.Method("GoToNode", &MapPathfinder::GoToNode);
    c.Method("MoveToNextStep", &MapPathfinder::MoveToNextStep);
    c.Method("WalkInDirection", &MapPathfinder::WalkInDirection);
    c.Method("OnArrived", &MapPathfinder::OnArrived);
    c.Method("StopMoving", &MapPathfinder::StopMoving);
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
