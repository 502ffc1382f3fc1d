// Two per-frame pieces of the district map, each beside its anchor in one run:
//   one frame of MapLocation::Update over 40 places (the game clock a frame on, each
//   place's due check on its stagger slot, the viewport test of the due ones with the far
//   slow-down, the visual shown or hidden; a third of the places stand far outside the
//   view, the stagger slots 0 to 12 and then 2 to 12 again, as the places are given them)
//       vs a bare loop over the same 40 transforms and visuals doing the same due checks
//          (each on the game clock read for the place), viewport tests and visibility on
//          the same slots
//   one frame of a running ticket hunt with 20 patrolling speed pickups (the tween
//   manager's step moving each pickup toward its next waypoint of a closed loop of four
//   nodes, the next leg started at each corner, then the hunt's countdown update)
//       vs a plain loop moving the same 20 transforms along the same loops at the same
//          speeds, starting the next leg at each corner, and counting the same time down
// The camera's viewport mapping and the game clock are fake engine calls (the same ones
// on both sides), on the script tests' player-loop fixture, started once; no frame runs.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Map/GameContext.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/MapLocation.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Map::MapLocation;
using NuvroEngine::Vector3;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;

constexpr int kLocations = 40;
constexpr int kPickups = 20;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kPatrolSpeed = 1.5f;
constexpr float kLoopSide = 2.0f;

// A place's stagger slot as the places are given them.
int32_t StaggerOf(int i)
{
    return i < MapLocation::kStaggerEnd ? i : MapLocation::kStaggerRestart + (i - MapLocation::kStaggerEnd) % (MapLocation::kStaggerEnd - MapLocation::kStaggerRestart);
}

struct BareLocation
{
    Ref<NuvroEngine::Transform> transform;
    Ref<NuvroEngine::GameObject> visual;
    int32_t stagger;
    float lastCheck;
    float intervalScale;
    bool culled;
};

struct PlainPatrol
{
    Ref<NuvroEngine::Transform> transform;
    Vector3 corners[4];
    int next;
};

class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterQuaternionInternalCalls();
        RegisterRandomInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<float()>("NuvroEngine.Time::get_time()", [this] { return now; }).Static();
        m_Fakes->Add<float()>("NuvroEngine.Time::get_deltaTime()", [] { return kFrameTime; }).Static();
        m_Fakes->Add<float()>("NuvroEngine.Time::get_unscaledDeltaTime()", [] { return kFrameTime; }).Static();
        m_Fakes->Add<void(Object*, const Vector3f*, int32_t, Vector3f*)>(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            [](Object*, const Vector3f* world, int32_t, Vector3f* viewport) { *viewport = *world; });
        // A benchmark reads no calls back; recording them would cost both sides a growing list.
        m_Fakes->SetRecording(false);
        Tweening::TweenHost::Reset();
    }
    void Stop()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Objects.clear();
        locations.clear();
        bare.clear();
        plain.clear();
        hunt = nullptr;
        camera = nullptr;
        Game::Map::GameContext::ResetStatics();
        Game::Map::TicketHuntController::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Fakes.reset();
        TearDown();
    }
    Ref<NuvroEngine::GameObject> Keep(const char* name)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        m_Objects.push_back(object);
        return object;
    }
    void MakePlaces()
    {
        camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        for (int i = 0; i < kLocations; ++i)
        {
            // Two thirds in view, a third far outside it.
            const Vector3 at = i % 3 == 2 ? Vector3{9.5f, 0.5f, 1.0f} : Vector3{0.1f + 0.02f * float(i), 0.5f, 1.0f};
            Ref<NuvroEngine::GameObject> host = Keep("place");
            host->SetActive(false);
            host->transform()->set_position(at);
            Ref<NuvroEngine::GameObject> visual = Keep("visual");
            visual->transform()->SetParent(host->transform(), false);
            Ref<MapLocation> location = host->AddComponent<MapLocation>();
            location->LocationId = 100 + i;
            location->Visual = visual;
            location->CheckStagger = StaggerOf(i);
            location->CachedCamera = camera;
            locations.push_back(location);
            Ref<NuvroEngine::GameObject> bareHost = Keep("bare place");
            bareHost->transform()->set_position(at);
            Ref<NuvroEngine::GameObject> bareVisual = Keep("bare visual");
            bare.push_back({bareHost->transform(), bareVisual, StaggerOf(i), 0.0f, 1.0f, false});
        }
    }
    // 20 pickups, each on a loop of four nodes of its own, patrolling from its first corner
    // once the hunt has started; the plain patrols walk copies of the same loops.
    void MakeHunt()
    {
        Ref<NuvroEngine::GameObject> huntObject = Keep("hunt");
        hunt = huntObject->AddComponent<Game::Map::TicketHuntController>();
        for (int p = 0; p < kPickups; ++p)
        {
            const Vector3 origin{3.0f * float(p), 0.0f, 0.0f};
            const Vector3 corners[4] = {origin, origin + Vector3{kLoopSide, 0, 0}, origin + Vector3{kLoopSide, 0, kLoopSide}, origin + Vector3{0, 0, kLoopSide}};
            Ref<NuvroEngine::GameObject> object = Keep("pickup");
            object->SetActive(false);
            object->transform()->set_position(origin);
            Ref<Game::Map::SpeedPickup> pickup = object->AddComponent<Game::Map::SpeedPickup>();
            for (int c = 0; c < 5; ++c)
            {
                Ref<NuvroEngine::GameObject> nodeObject = Keep("node");
                nodeObject->transform()->set_position(corners[c % 4]);
                pickup->get_Waypoints()->Add(c < 4 ? nodeObject->AddComponent<Game::Map::MapNode>() : (*pickup->get_Waypoints())[0]);
            }
            pickup->set_Patrols(true);
            pickup->set_StartWaypoint((*pickup->get_Waypoints())[0]);
            pickup->set_Speed(kPatrolSpeed);
            object->SetActive(true);
            PlainPatrol patrol{};
            patrol.transform = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("plain"))->transform();
            m_Objects.push_back(patrol.transform->gameObject());
            patrol.transform->set_position(origin);
            for (int c = 0; c < 4; ++c)
                patrol.corners[c] = corners[c];
            patrol.next = 1;
            plain.push_back(patrol);
        }
        hunt->m_HuntStarted.Invoke();
        hunt->IsRunning = true;
        // Far from its last seconds and its end, the countdown only counts.
        hunt->TimeLeft = 1.0e9f;
        plainTimeLeft = hunt->TimeLeft;
    }

    float now = 0.0f;
    Ref<NuvroEngine::Camera> camera;
    std::vector<Ref<MapLocation>> locations;
    std::vector<BareLocation> bare;
    Ref<Game::Map::TicketHuntController> hunt;
    std::vector<PlainPatrol> plain;
    float plainTimeLeft = 0.0f;

private:
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
};

BenchLoop* s_Loop = nullptr;

void BM_LocationUpdate(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Loop->now += kFrameTime;
        for (const Ref<MapLocation>& location : s_Loop->locations)
            location->Update();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareLocationViewports(benchmark::State& state)
{
    constexpr float lo = -0.2f, hi = 1.2f;
    for (auto _ : state)
    {
        s_Loop->now += kFrameTime;
        for (BareLocation& place : s_Loop->bare)
        {
            // Each place reads the game clock, as each place's own update does.
            const float now = NuvroEngine::Time::time();
            if (!(now - place.lastCheck > place.intervalScale * (float(place.stagger) * MapLocation::kSlotSeconds)))
                continue;
            place.lastCheck = now;
            const Vector3 point = s_Loop->camera->WorldToViewportPoint(place.transform->position());
            place.intervalScale = 1.0f;
            if (point.x < MapLocation::kFarFactor * lo || point.x > MapLocation::kFarFactor * hi || point.y < MapLocation::kFarFactor * lo ||
                point.y > MapLocation::kFarFactor * hi)
                place.intervalScale = MapLocation::kFarIntervalScale;
            const bool inside = lo <= point.x && point.x <= hi && lo <= point.y && point.y <= hi;
            if (inside == place.culled)
            {
                place.culled = !inside;
                place.visual->SetActive(inside);
            }
            place.culled = !place.visual->activeSelf();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HuntFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Loop->now += kFrameTime;
        Tweening::TweenHost::Step();
        s_Loop->hunt->Update();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainPatrols(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Loop->now += kFrameTime;
        const float step = kPatrolSpeed * NuvroEngine::Time::deltaTime();
        for (PlainPatrol& patrol : s_Loop->plain)
        {
            const Vector3 at = patrol.transform->position();
            const Vector3 target = patrol.corners[patrol.next];
            const Vector3 towards = target - at;
            const float left = towards.magnitude();
            if (left <= step)
            {
                patrol.transform->set_position(target);
                patrol.next = (patrol.next + 1) % 4;
            }
            else
                patrol.transform->set_position(at + towards * (step / left));
        }
        s_Loop->plainTimeLeft -= NuvroEngine::Time::deltaTime();
        benchmark::DoNotOptimize(s_Loop->plainTimeLeft);
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakePlaces();
    loop->MakeHunt();
    RegisterAlternatingRounds({{"BM_LocationUpdate", &BM_LocationUpdate},
                               {"BM_BareLocationViewports", &BM_BareLocationViewports},
                               {"BM_HuntFrame", &BM_HuntFrame},
                               {"BM_PlainPatrols", &BM_PlainPatrols}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_LocationUpdate", "BM_BareLocationViewports");
        reporter.PrintPair("BM_HuntFrame", "BM_PlainPatrols");
    });
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
