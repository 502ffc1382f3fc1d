// The district map's graph work and its camera's pinch step, each beside its anchor in
// one run, on grids of 50 (10 x 5) and 200 (20 x 10) nodes two units apart, every edge
// listed at both ends:
//   MapPathfinder::SearchRoute from one corner to the other (the search and the route
//   of steps FindPath walks)
//       vs a plain Dijkstra over arrays of the same graph (positions, edge offsets,
//          neighbour indices and lengths) with the same linear scan, the same stop at the
//          target's first improvement and the route read back from predecessors
//   MapPathfinder::GetNodesByDistance from a corner (a new result list each call)
//       vs the plain Dijkstra to the end, the order kept in a reserved vector
//   MapPathfinder::SnapToPaths of a point beside the middle of the grid (the nearest
//   node's scan and its edges' nearest points by the triangle's angles and area)
//       vs a bare loop over the same nodes reading the same transform positions, with
//          the edges' nearest points by projection
//   one frame of ten fingers moving on the game's gesture manager with the touch
//   camera's pinch handler taking the step
//       vs the step's arithmetic alone over the same ten fingers
// On the script tests' player-loop fixture, started once; no frame runs, so the route's
// first step is killed after each search. Before the timed runs, the three searches on
// each grid are counted for allocations of every label (the script heap's blocks and
// operator new alike) over 100 calls after a warm-up of 10, and the counts per call are
// printed.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Toolkits/Gestures/GestureHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Map::MapNode;
using Game::Map::MapPathfinder;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr float kSpacing = 2.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One graph twice: as map nodes under a path finder, and as plain arrays.
struct Grid
{
    std::vector<Ref<MapNode>> nodes;
    Ref<MapPathfinder> avatar;
    Ref<NuvroEngine::GameObject> avatarObject;
    std::vector<Vector3> positions;
    std::vector<int> edgeStart;     // edges of node i: [edgeStart[i], edgeStart[i + 1])
    std::vector<int> edgeTarget;
    std::vector<float> edgeLength;
    std::vector<float> distance;
    std::vector<int> previous;
    std::vector<char> visited;
    std::vector<int> order;
    std::vector<int> route;
    int columns = 0;
    int rows = 0;
};

class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<float()>("NuvroEngine.Screen::get_dpi()", [] { return 160.0f; }).Static();
        m_Fakes->Add<int32_t()>("NuvroEngine.Input::get_touchCount()", [] { return 0; }).Static();
        Tweening::TweenHost::Reset();
        TouchGestures::GestureHost::Reset();
    }
    void Stop()
    {
        TouchGestures::GestureHost::Reset();
        Tweening::TweenHost::Reset();
        m_Fakes.reset();
        TearDown();
    }

    void MakeGrid(Grid& grid, int columns, int rows)
    {
        grid.columns = columns;
        grid.rows = rows;
        const int count = columns * rows;
        for (int i = 0; i < count; ++i)
        {
            Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("node"));
            const Vector3 at{kSpacing * float(i % columns), 0.0f, kSpacing * float(i / columns)};
            object->transform()->set_position(at);
            grid.nodes.push_back(object->AddComponent<MapNode>());
            grid.positions.push_back(at);
            m_Objects.push_back(object);
        }
        for (int i = 0; i < count; ++i)
        {
            grid.edgeStart.push_back(static_cast<int>(grid.edgeTarget.size()));
            const int column = i % columns, row = i / columns;
            const int around[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (const auto& step : around)
            {
                const int c = column + step[0], r = row + step[1];
                if (c < 0 || c >= columns || r < 0 || r >= rows)
                    continue;
                const int j = r * columns + c;
                grid.nodes[size_t(i)]->Neighbours->Add(grid.nodes[size_t(j)]);
                grid.edgeTarget.push_back(j);
                grid.edgeLength.push_back(Vector3::Distance(grid.positions[size_t(i)], grid.positions[size_t(j)]));
            }
        }
        grid.edgeStart.push_back(static_cast<int>(grid.edgeTarget.size()));
        for (const Ref<MapNode>& node : grid.nodes)
            node->Awake();
        grid.distance.assign(size_t(count), kInfinity);
        grid.previous.assign(size_t(count), -1);
        grid.visited.assign(size_t(count), 0);
        grid.order.reserve(size_t(count));
        grid.route.reserve(size_t(count));

        grid.avatarObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("avatar"));
        grid.avatar = grid.avatarObject->AddComponent<MapPathfinder>();
        grid.avatar->Nodes = ScriptRuntime::New<MapPathfinder::NodeList>();
        for (const Ref<MapNode>& node : grid.nodes)
            grid.avatar->Nodes->Add(node);
        grid.avatar->PlaceAtNode(grid.nodes.front());
        m_Objects.push_back(grid.avatarObject);
    }
    void MakeCamera()
    {
        m_RigObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("rig"));
        m_RigObject->SetActive(false);
        Ref<NuvroEngine::GameObject> camera = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("camera"));
        camera->transform()->SetParent(m_RigObject->transform(), false);
        camera->transform()->set_localPosition({0, 0, -12});
        m_Rig = m_RigObject->AddComponent<Game::Map::TouchCameraController>();
        m_Rig->CameraTransform = camera->transform();
        m_Rig->Camera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        m_RigObject->SetActive(true);
        m_Objects.push_back(camera);
        m_Objects.push_back(m_RigObject);
        // Ten fingers down, then the pinch under way.
        for (int i = 0; i < 10; ++i)
            m_Fingers.push_back({i + 1, {100.0f + 80.0f * float(i), 400.0f}, Gestures::PointerPhase::kBegan});
        TouchGestures::GestureHost::Manager().Update(0.016f, m_Fingers);
        for (Gestures::PointerInput& finger : m_Fingers)
            finger.phase = Gestures::PointerPhase::kMoved;
        MoveFingers();
        TouchGestures::GestureHost::Manager().Update(0.016f, m_Fingers);
    }
    // Spreads and closes the fingers in turns, so that the zoom stays inside its limits.
    void MoveFingers()
    {
        m_Spread = !m_Spread;
        for (size_t i = 0; i < m_Fingers.size(); ++i)
            m_Fingers[i].position.x += (m_Spread ? 1.0f : -1.0f) * float(i);
    }
    void Release()
    {
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        for (Grid* grid : {&m_Small, &m_Large})
        {
            grid->nodes.clear();
            grid->avatar = nullptr;
            grid->avatarObject = nullptr;
        }
        m_Rig = nullptr;
        m_RigObject = nullptr;
    }
    Grid& GridOf(int64_t count) { return count == 50 ? m_Small : m_Large; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    Grid m_Small, m_Large;
    Ref<NuvroEngine::GameObject> m_RigObject;
    Ref<Game::Map::TouchCameraController> m_Rig;
    std::vector<Gestures::PointerInput> m_Fingers;
    bool m_Spread = false;
};

BenchLoop* s_Loop = nullptr;

// The plain search from node 0: a linear scan for the nearest unvisited node, stopping at
// the first improvement of the target's distance when there is a target (-1: none).
void PlainDijkstra(Grid& grid, int target)
{
    const size_t count = grid.positions.size();
    std::fill(grid.distance.begin(), grid.distance.end(), kInfinity);
    std::fill(grid.visited.begin(), grid.visited.end(), 0);
    grid.order.clear();
    grid.distance[0] = 0.0f;
    for (;;)
    {
        int selected = -1;
        float best = kInfinity;
        for (size_t i = 0; i < count; ++i)
            if (grid.distance[i] < best && !grid.visited[i])
            {
                selected = int(i);
                best = grid.distance[i];
                if (best == 0.0f)
                    break;
            }
        if (selected < 0)
            return;
        grid.visited[size_t(selected)] = 1;
        grid.order.push_back(selected);
        for (int e = grid.edgeStart[size_t(selected)]; e < grid.edgeStart[size_t(selected) + 1]; ++e)
        {
            const int next = grid.edgeTarget[size_t(e)];
            const float d = best + grid.edgeLength[size_t(e)];
            if (d < grid.distance[size_t(next)])
            {
                grid.distance[size_t(next)] = d;
                grid.previous[size_t(next)] = selected;
                if (next == target)
                    return;
            }
        }
    }
}

void BM_SearchRoute(benchmark::State& state)
{
    Grid& grid = s_Loop->GridOf(state.range(0));
    const Ref<MapNode> target = grid.nodes.back();
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.avatar->SearchRoute(target));
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainRoute(benchmark::State& state)
{
    Grid& grid = s_Loop->GridOf(state.range(0));
    const int target = int(grid.positions.size()) - 1;
    for (auto _ : state)
    {
        PlainDijkstra(grid, target);
        grid.route.clear();
        for (int node = target; node > 0; node = grid.previous[size_t(node)])
            grid.route.push_back(node);
        benchmark::DoNotOptimize(grid.route.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NodesByDistance(benchmark::State& state)
{
    Grid& grid = s_Loop->GridOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.avatar->GetNodesByDistance());
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainOrder(benchmark::State& state)
{
    Grid& grid = s_Loop->GridOf(state.range(0));
    for (auto _ : state)
    {
        PlainDijkstra(grid, -1);
        benchmark::DoNotOptimize(grid.order.data());
    }
    state.SetItemsProcessed(state.iterations());
}

Vector3 MiddlePoint(const Grid& grid)
{
    return {kSpacing * float(grid.columns / 2) + 0.7f, 0.0f, kSpacing * float(grid.rows / 2) + 0.4f};
}

void BM_SnapToPaths(benchmark::State& state)
{
    Grid& grid = s_Loop->GridOf(state.range(0));
    const Vector3 point = MiddlePoint(grid);
    MapPathfinder::NodeRef nearest, end;
    Vector3 candidate{};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(grid.avatar->SnapToPaths(point, nearest, end, candidate));
        benchmark::DoNotOptimize(candidate);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainNearestPoint(benchmark::State& state)
{
    Grid& grid = s_Loop->GridOf(state.range(0));
    const Vector3 point = MiddlePoint(grid);
    for (auto _ : state)
    {
        // The nodes' positions are read from their transforms, as the path finder must.
        int nearest = -1;
        float best = kInfinity;
        for (size_t i = 0; i < grid.nodes.size(); ++i)
            if (const float d = Vector3::Distance(grid.nodes[i]->transform()->position(), point); d < best)
            {
                best = d;
                nearest = int(i);
            }
        const Vector3 a = grid.nodes[size_t(nearest)]->transform()->position();
        Vector3 candidate{};
        float closest = kInfinity;
        for (int e = grid.edgeStart[size_t(nearest)]; e < grid.edgeStart[size_t(nearest) + 1]; ++e)
        {
            // The projection onto the edge, clamped to its ends.
            const Vector3 b = grid.nodes[size_t(grid.edgeTarget[size_t(e)])]->transform()->position();
            const Vector3 along = b - a;
            const float t = std::clamp(Vector3::Dot(point - a, along) / Vector3::Dot(along, along), 0.0f, 1.0f);
            const Vector3 on = a + along * t;
            if (const float d = Vector3::Distance(on, point); d < closest)
            {
                closest = d;
                candidate = on;
            }
        }
        benchmark::DoNotOptimize(candidate);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PinchStep(benchmark::State& state)
{
    Gestures::GestureManager& gestures = TouchGestures::GestureHost::Manager();
    for (auto _ : state)
    {
        s_Loop->MoveFingers();
        gestures.Update(0.016f, s_Loop->m_Fingers);
    }
    benchmark::DoNotOptimize(s_Loop->m_Rig->TargetLocalPosition);
    state.SetItemsProcessed(state.iterations());
}

void BM_BarePinchStep(benchmark::State& state)
{
    std::vector<Gestures::Vector2> previous(s_Loop->m_Fingers.size());
    float z = -12.0f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < previous.size(); ++i)
            previous[i] = s_Loop->m_Fingers[i].position;
        s_Loop->MoveFingers();
        const std::vector<Gestures::PointerInput>& fingers = s_Loop->m_Fingers;
        const float now = Gestures::Distance(fingers[0].position, fingers[1].position);
        const float before = Gestures::Distance(previous[0], previous[1]);
        float delta = (now - before) / 160.0f;
        if (delta > 0.0f && z > -12.0f)
            delta *= 0.15f;
        z = std::clamp(z + delta, -14.0f, -10.0f);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
}
void PrintSearchAllocations()
{
    for (const int64_t size : {int64_t(50), int64_t(200)})
    {
        Grid& grid = s_Loop->GridOf(size);
        const Ref<MapNode> target = grid.nodes.back();
        const Vector3 point = MiddlePoint(grid);
        MapPathfinder::NodeRef nearest, end;
        Vector3 candidate{};
        const double route = AllocationsPerCall([&] { benchmark::DoNotOptimize(grid.avatar->SearchRoute(target)); });
        const double order = AllocationsPerCall([&] { benchmark::DoNotOptimize(grid.avatar->GetNodesByDistance()); });
        const double snap = AllocationsPerCall([&] { benchmark::DoNotOptimize(grid.avatar->SnapToPaths(point, nearest, end, candidate)); });
        std::printf("allocations per call once warm, %lld nodes: SearchRoute %.2f, GetNodesByDistance %.2f, SnapToPaths %.2f\n",
                    static_cast<long long>(size), route, order, snap);
    }
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakeGrid(loop->m_Small, 10, 5);
    loop->MakeGrid(loop->m_Large, 20, 10);
    loop->MakeCamera();
    PrintSearchAllocations();
    const std::vector<int64_t> sizes{50, 200};
    RegisterAlternatingRounds({{"BM_SearchRoute", &BM_SearchRoute}, {"BM_PlainRoute", &BM_PlainRoute}}, 7, sizes);
    RegisterAlternatingRounds({{"BM_NodesByDistance", &BM_NodesByDistance}, {"BM_PlainOrder", &BM_PlainOrder}}, 7, sizes);
    RegisterAlternatingRounds({{"BM_SnapToPaths", &BM_SnapToPaths}, {"BM_PlainNearestPoint", &BM_PlainNearestPoint}}, 7, sizes);
    RegisterAlternatingRounds({{"BM_PinchStep", &BM_PinchStep}, {"BM_BarePinchStep", &BM_BarePinchStep}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* size : {"/50", "/200"})
        {
            reporter.PrintPair(std::string("BM_SearchRoute") + size, std::string("BM_PlainRoute") + size);
            reporter.PrintPair(std::string("BM_NodesByDistance") + size, std::string("BM_PlainOrder") + size);
            reporter.PrintPair(std::string("BM_SnapToPaths") + size, std::string("BM_PlainNearestPoint") + size);
        }
        reporter.PrintPair("BM_PinchStep", "BM_BarePinchStep");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
