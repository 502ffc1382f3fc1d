#pragma once
// Test support: the district map's walkable graph on the real player loop, with the tween
// driver running, saves in memory, scene loads recorded, the map's scene controller and
// hub as recorders and the player's progress as a table. MakeNode and Link build any
// graph; MakeDistrict builds the ten-node district every walk test shares:
//
//            Gate (4, 8)            scene change to "Tower" at spawn "TowerDoor"
//              |
//   Park      Harbour (4, 4)        stop of a place open by day only
//  (-8, 4)     |
//    |  North  |
//    |  (0, 4) |
//  Closed - West - Plaza - East     Plaza is the cross, East (4, 0) a bend
//  (-8, 0)  (-4, 0) (0, 0)
//              |
//            South (0, -4)
//              |
//            Shop (0, -8)           conversation
//
// Every edge is listed at both ends; Closed is not accessible, so Park lies behind it.

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/MapLocation.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptApi/Calls/ScriptCallTypes.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
class MapGraphTest : public MapSceneTest
{
protected:
    enum District
    {
        kPlaza,
        kEast,
        kNorth,
        kWest,
        kSouth,
        kHarbour,
        kGate,
        kClosed,
        kShop,
        kPark,
        kDistrictSize,
    };
    static constexpr const char* kSceneName = "District";
    static constexpr const char* kConversationName = "ShopTalk";
    static constexpr const char* kGateScene = "Tower";
    static constexpr const char* kGateSpawn = "TowerDoor";

    void SetUp() override
    {
        MapSceneTest::SetUp();
        // No main camera: the avatar finds no camera follow by itself.
        ScriptRuntime::AddInternalCall("NuvroEngine.Camera::get_main()", &NoMainCamera);
        // The active scene is the map scene, kSceneName.
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", &ActiveScene);
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &SceneName);
        // The physics queries find nothing.
        ScriptRuntime::AddInternalCall("NuvroEngine.Physics::get_defaultPhysicsScene_Injected(NuvroEngine.PhysicsScene&)", &PhysicsScene);
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.Physics::OverlapBoxNonAlloc_Internal_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Vector3&,NuvroEngine.Vector3&,"
            "NuvroEngine.Collider[],NuvroEngine.Quaternion&,System.Int32,NuvroEngine.QueryTriggerInteraction)",
            &NoOverlaps);
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.Physics::Internal_RaycastAll_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,System.Int32,NuvroEngine.QueryTriggerInteraction)",
            &NoRayHits);
        ScriptRuntime::AddInternalCall("NuvroEngine.PhysicsScene::Internal_Raycast_Injected(NuvroEngine.PhysicsScene&,NuvroEngine.Ray&,System.Single,"
                                       "NuvroEngine.RaycastHit&,System.Int32,NuvroEngine.QueryTriggerInteraction)",
                                       &NoRayHit);
        Game::Core::TestResourceTable::Install();
        MapPathfinder::ResetStatics();
        TouchGestures::GestureHost::Reset();
        Tweening::TweenHost::EnsureDriver();
        m_Saves = std::make_unique<Game::Figures::TestSaveSystem>();
        m_Loads = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        m_Progress = std::make_unique<TestMapPlayerProgress>();
    }
    void TearDown() override
    {
        m_Nodes.clear();
        m_Avatar = nullptr;
        m_Conversation = nullptr;
        m_Progress.reset();
        m_Loads.reset();
        m_Saves.reset();
        MapPathfinder::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        MapSceneTest::TearDown();
        TouchGestures::GestureHost::Reset();
    }

    static ScriptRuntime::Object* NoMainCamera() { return nullptr; }
    static void ActiveScene(int32_t* handle) { *handle = 1; }
    static void PhysicsScene(int32_t* handle) { *handle = 1; }
    static int32_t NoOverlaps(const int32_t*, const Vector3f*, const Vector3f*, ScriptRuntime::Object*, const Quaternionf*, int32_t, int32_t) { return 0; }
    static ScriptRuntime::Object* NoRayHits(const int32_t*, const Ray*, float, int32_t, int32_t)
    {
        return ScriptRuntime::NewArray<NuvroEngine::RaycastHit>(0).DetachFloating();
    }
    static bool NoRayHit(const int32_t*, const Ray*, float, PhysicsQueryHit*, int32_t, int32_t) { return false; }
    static ScriptRuntime::Object* SceneName(int32_t) { return System::String::New(kSceneName).DetachFloating(); }

    ScriptRuntime::Ref<MapNode> MakeNode(const std::string& name, float x, float z)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = Make(name);
        object->transform()->set_position({x, 0.0f, z});
        ScriptRuntime::Ref<MapNode> node = object->AddComponent<MapNode>();
        m_Nodes.push_back(node);
        return node;
    }
    // Lists each node at the other's end.
    static void Link(const ScriptRuntime::Ref<MapNode>& a, const ScriptRuntime::Ref<MapNode>& b)
    {
        a->Neighbours->Add(b);
        b->Neighbours->Add(a);
    }
    // Every node made so far works out its edges, as at the scene's wake-up.
    void WakeNodes()
    {
        for (const ScriptRuntime::Ref<MapNode>& node : m_Nodes)
            node->Awake();
    }

    void MakeDistrict()
    {
        const struct
        {
            const char* name;
            float x, z;
        } places[kDistrictSize] = {
            {"Plaza", 0, 0},  {"East", 4, 0},   {"North", 0, 4}, {"West", -4, 0},  {"South", 0, -4},
            {"Harbour", 4, 4}, {"Gate", 4, 8}, {"Closed", -8, 0}, {"Shop", 0, -8}, {"Park", -8, 4},
        };
        for (const auto& place : places)
            MakeNode(place.name, place.x, place.z);
        const int edges[][2] = {{kPlaza, kEast},    {kPlaza, kNorth}, {kPlaza, kWest},   {kPlaza, kSouth}, {kEast, kHarbour},
                                {kHarbour, kGate},  {kWest, kClosed}, {kSouth, kShop},   {kClosed, kPark}};
        for (const auto& edge : edges)
            Link(m_Nodes[edge[0]], m_Nodes[edge[1]]);
        Node(kClosed)->IsAccessible = false;

        ScriptRuntime::Ref<MapLocation> harbour = Make("Harbour place")->AddComponent<MapLocation>();
        harbour->TimeOfDay = MapLocation::kDayOnly;
        Node(kHarbour)->IsStop = true;
        Node(kHarbour)->StopBehaviour = harbour;

        m_Conversation = Make(kConversationName);
        Node(kShop)->Conversation = m_Conversation;

        Node(kGate)->ChangesScene = true;
        Node(kGate)->TargetScene = System::String::New(kGateScene);
        Node(kGate)->TargetSpawnName = System::String::New(kGateSpawn);
        Node(kGate)->TargetStartFlag = true;
        WakeNodes();
    }
    // The map's hub with the badge texts its enable writes and its panel closed (not
    // busy), awake and current.
    ScriptRuntime::Ref<TestGameEvents> MakeHub()
    {
        ScriptRuntime::Ref<TestGameEvents> hub = MakeInactiveHub();
        hub->PanelAnimator = AnimatorIn(GameEvents::kPanelClosedState);
        hub->SetDay(true);
        hub->gameObject()->SetActive(true);
        return hub;
    }
    ScriptRuntime::Ref<MapNode> Node(int index) { return m_Nodes[static_cast<size_t>(index)]; }

    // The avatar, started on the node nearest to the point; its node list is the graph's
    // nodes in the order they were made.
    ScriptRuntime::Ref<MapPathfinder> MakeAvatar(float x, float z)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = Make("Avatar");
        object->transform()->set_position({x, 0.0f, z});
        m_Avatar = object->AddComponent<MapPathfinder>();
        m_Loop.Frame(0.0);
        m_Avatar->Nodes->Clear();
        for (const ScriptRuntime::Ref<MapNode>& node : m_Nodes)
            m_Avatar->Nodes->Add(node);
        // The rest of the start, up to the second placing five frames later.
        for (int frame = 0; frame < 5; ++frame)
            m_Loop.Frame(0.0);
        return m_Avatar;
    }
    NuvroEngine::Vector3 AvatarAt() { return m_Avatar->transform()->position(); }
    // Walks on for the seconds, a frame of 0.1 s at a time.
    void Walk(double seconds)
    {
        for (; seconds > 1e-6; seconds -= 0.1)
            m_Loop.Frame(seconds < 0.1 ? seconds : 0.1);
    }
    // Frames of 0.1 s until the avatar stands; false when it still walks after 20 s.
    bool WalkUntilStanding()
    {
        return m_Loop.FramesUntil([&] { return !m_Avatar->get_IsMoving() && m_Avatar->SettleTween == nullptr; }, 200);
    }
    std::string SavedString(const std::string& key)
    {
        return Game::Figures::SaveSystem::GetString(key, "<none>");
    }

    std::vector<ScriptRuntime::Ref<MapNode>> m_Nodes;
    ScriptRuntime::Ref<MapPathfinder> m_Avatar;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Conversation;
    std::unique_ptr<Game::Figures::TestSaveSystem> m_Saves;
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loads;
    std::unique_ptr<TestMapPlayerProgress> m_Progress;
};
} // namespace Game::Map
