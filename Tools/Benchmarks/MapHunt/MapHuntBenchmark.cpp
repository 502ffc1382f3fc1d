// The ticket hunt's placement by layout beside its anchor in one run, on a grid of 200
// map nodes (20 x 10) two units apart, every edge listed at both ends, the node in the
// middle of the left column closed:
//   TicketHuntLayouts::SpawnLayout with three layouts of six points each (four tickets,
//   two pickups), one of them with a point on the closed node: the reachable nodes by
//   distance from the avatar's corner, the layouts whose points are all reachable, a
//   seeded pick among them and the spawns from the object pool (released again after
//   each call, at once)
//       vs a plain reachability pass over arrays of the same graph (the same linear-scan
//          Dijkstra the path finder's order is measured against), the same test of each
//          layout's points against the reached nodes and the same pick, with no spawn
// On the script tests' player-loop fixture, started once; no frame runs.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <limits>
#include <memory>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Hunt/SpeedPickup.h"
#include "Game/Map/Hunt/TicketHuntLayouts.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Map::MapNode;
using Game::Map::MapPathfinder;
using Game::Map::TicketHuntLayouts;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Node i stands in column i % 20 and row i / 20, so the 200 nodes run row by row: node 45 is
// column 5, row 2, at (10, 0, 4). The layout table and the plain arrays rely on this numbering,
// and changing either size moves every node named in the table.
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr float kSpacing = 2.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// (10 / 2) * 20 = 100, which is column 0 of row 5.
constexpr int kClosedNode = (kRows / 2) * kColumns;
// Each layout's nodes: four tickets, then two pickups. The second has a point on the
// closed node, so it is never chosen.
const int kLayoutNodes[3][6] = {{21, 45, 88, 130, 64, 150}, {kClosedNode, 77, 99, 140, 33, 171}, {5, 58, 112, 199, 86, 163}};

// The test fixture is used as an ordinary object: main calls its steps by hand, and the benchmark
// functions reach the graph and the layouts through its public fields.
class BenchLoop : public ScriptLoopTest
{
public:
    // The test framework's base class leaves this pure virtual, so an empty body is needed before
    // the class can be created outside a test.
    void TestBody() override {}
    // SetUp comes first because everything after it creates script objects or registers calls on
    // the running fixture. The two prefabs are entered under the path constants of
    // TicketHuntLayouts before any layout is spawned.
    void Start()
    {
        SetUp();
        RegisterQuaternionInternalCalls();
        RegisterRandomInternalCalls();
        RegisterScriptableObjectInternalCalls();
        Tweening::TweenHost::Reset();
        Game::Core::TestResourceTable::Install();
        Ref<NuvroEngine::GameObject> ticket = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("HuntTicket")));
        ticket->SetActive(false);
        Game::Core::TestResourceTable::AddObject(TicketHuntLayouts::kTicketPath, ticket);
        Ref<NuvroEngine::GameObject> pickup = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("SpeedPickup")));
        pickup->SetActive(false);
        pickup->AddComponent<Game::Map::SpeedPickup>();
        Game::Core::TestResourceTable::AddObject(TicketHuntLayouts::kPickupPath, pickup);
        m_Tuning = std::make_unique<Game::Map::TestMapTuning>();
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<Game::Map::TicketHuntSettings>();
        m_Tuning->huntSettings = m_Settings;
    }
    // Takes things down in reverse: scene objects first, then the references to them, the
    // settings, the static state, and the fixture last, since destroying objects still needs the
    // script runtime that TearDown ends.
    void Stop()
    {
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        nodes.clear();
        avatar = nullptr;
        layouts = nullptr;
        m_Context = nullptr;
        // The tuning lets go of the settings before they are destroyed, so it never holds a dead
        // object.
        m_Tuning->huntSettings = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get());
        m_Settings = nullptr;
        m_Tuning.reset();
        Game::Map::GameContext::ResetStatics();
        TicketHuntLayouts::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        Tweening::TweenHost::Reset();
        TearDown();
    }
    // Records the object for Stop to destroy and hands the same reference back, so that creation
    // and registration fit in one expression.
    Ref<NuvroEngine::GameObject> Keep(Ref<NuvroEngine::GameObject> object)
    {
        m_Objects.push_back(object);
        return object;
    }
    // Builds the graph twice from one numbering, as map nodes and as flat arrays. It appends to
    // both, so it is meant to run once, after Start and before MakeLayouts, which looks nodes up
    // by index.
    void MakeGrid()
    {
        const int count = kColumns * kRows;
        for (int i = 0; i < count; ++i)
        {
            Ref<NuvroEngine::GameObject> object = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("node")));
            const Vector3 at{kSpacing * float(i % kColumns), 0.0f, kSpacing * float(i / kColumns)};
            object->transform()->set_position(at);
            nodes.push_back(object->AddComponent<MapNode>());
        }
        // A second pass, because a node's neighbours include later ones: node 0 links to 1 and 20,
        // which must already exist.
        for (int i = 0; i < count; ++i)
        {
            // Node i's edges fill [edgeStart[i], edgeStart[i + 1]). Node 0 has two, so edgeStart
            // begins 0, 2.
            edgeStart.push_back(static_cast<int>(edgeTarget.size()));
            const int column = i % kColumns, row = i / kColumns;
            const int around[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (const auto& step : around)
            {
                const int c = column + step[0], r = row + step[1];
                if (c < 0 || c >= kColumns || r < 0 || r >= kRows)
                    continue;
                const int j = r * kColumns + c;
                nodes[size_t(i)]->Neighbours->Add(nodes[size_t(j)]);
                edgeTarget.push_back(j);
                edgeLength.push_back(kSpacing);
            }
        }
        // A closing entry gives the last node an end too: 201 offsets for 200 nodes, the last
        // being 740, as 370 edges are each listed twice.
        edgeStart.push_back(static_cast<int>(edgeTarget.size()));
        // Only the map node is marked. The arrays keep the edges into it, and PlainReach leaves it
        // out by comparing the index, so both sides must use the same constant.
        nodes[kClosedNode]->IsAccessible = false;
        for (const Ref<MapNode>& node : nodes)
            node->Awake();
        distance.assign(size_t(count), kInfinity);
        visited.assign(size_t(count), 0);
        order.reserve(size_t(count));

        Ref<NuvroEngine::GameObject> avatarObject = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("avatar")));
        avatar = avatarObject->AddComponent<MapPathfinder>();
        avatar->Nodes = ScriptRuntime::New<MapPathfinder::NodeList>();
        for (const Ref<MapNode>& node : nodes)
            avatar->Nodes->Add(node);
        // The avatar starts at node 0, the node PlainReach also starts from; a different corner
        // here would make the two sides measure different searches.
        avatar->PlaceAtNode(nodes.front());
        Ref<NuvroEngine::GameObject> contextObject = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("context")));
        contextObject->SetActive(false);
        m_Context = contextObject->AddComponent<Game::Map::GameContext>();
        m_Context->PathFinder = avatar;
        Game::Map::GameContext::SetInstance(m_Context);
    }
    // Turns the node table into components: each layout is an object carrying six spawn points
    // that refer to nodes of the grid.
    void MakeLayouts()
    {
        Ref<NuvroEngine::GameObject> holder = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("layouts")));
        holder->SetActive(false);
        layouts = holder->AddComponent<TicketHuntLayouts>();
        layouts->layouts = ScriptRuntime::NewArray<Ref<Game::Map::TicketHuntLayout>>(3);
        for (int l = 0; l < 3; ++l)
        {
            Ref<NuvroEngine::GameObject> object = Keep(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("layout")));
            Ref<Game::Map::TicketHuntLayout> layout = object->AddComponent<Game::Map::TicketHuntLayout>();
            layout->spawnPoints = ScriptRuntime::NewArray<Ref<Game::Map::HuntSpawnPoint>>(6);
            for (int p = 0; p < 6; ++p)
            {
                Ref<Game::Map::HuntSpawnPoint> point;
                // The position in the table row decides the type: entries 0 to 3 become tickets, 4
                // and 5 pickups. For the first layout, nodes 21, 45, 88 and 130 get tickets, 64
                // and 150 pickups.
                if (p < 4)
                    point = object->AddComponent<Game::Map::TicketSpawnPoint>();
                else
                    point = object->AddComponent<Game::Map::PickupSpawnPoint>();
                point->node = nodes[size_t(kLayoutNodes[l][p])];
                (*layout->spawnPoints)[p] = point;
            }
            (*layouts->layouts)[l] = layout;
        }
    }

    std::vector<Ref<MapNode>> nodes;
    Ref<MapPathfinder> avatar;
    Ref<TicketHuntLayouts> layouts;
    std::vector<int> edgeStart, edgeTarget;
    std::vector<float> edgeLength, distance;
    // Sized once in MakeGrid and only refilled by each search, so the plain side allocates nothing
    // while it is timed.
    std::vector<char> visited;
    std::vector<int> order;

private:
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::unique_ptr<Game::Map::TestMapTuning> m_Tuning;
    Ref<Game::Map::TicketHuntSettings> m_Settings;
    Ref<Game::Map::GameContext> m_Context;
};

BenchLoop* s_Loop = nullptr;

// The plain reachability: a linear-scan Dijkstra from node 0 that never enters a closed
// node, the order of the reached nodes kept.
void PlainReach(BenchLoop& loop)
{
    const size_t count = loop.nodes.size();
    std::fill(loop.distance.begin(), loop.distance.end(), kInfinity);
    std::fill(loop.visited.begin(), loop.visited.end(), 0);
    loop.order.clear();
    loop.distance[0] = 0.0f;
    for (;;)
    {
        int selected = -1;
        float best = kInfinity;
        // Strict comparison lets the lowest index win a tie: after node 0, nodes 1 and 20 both lie
        // at 2, and 1 is taken first. It also keeps out nodes still at infinity.
        for (size_t i = 0; i < count; ++i)
            if (loop.distance[i] < best && !loop.visited[i])
            {
                selected = int(i);
                best = loop.distance[i];
            }
        // No unvisited node has a finite distance left, so the search is over. Here that is after
        // 199 nodes, all but the closed one.
        if (selected < 0)
            return;
        loop.visited[size_t(selected)] = 1;
        loop.order.push_back(selected);
        for (int e = loop.edgeStart[size_t(selected)]; e < loop.edgeStart[size_t(selected) + 1]; ++e)
        {
            const int next = loop.edgeTarget[size_t(e)];
            // Skipping it here keeps its distance infinite and forces a way round: node 120, six
            // rows up the left column, is reached through column 1 at 16 instead of 12.
            if (next == kClosedNode)
                continue;
            // Visited nodes need no test of their own, because lengths are positive and a settled
            // distance can't be improved.
            if (const float d = best + loop.edgeLength[size_t(e)]; d < loop.distance[size_t(next)])
                loop.distance[size_t(next)] = d;
        }
    }
}

void BM_SpawnLayout(benchmark::State& state)
{
    // Reseeding on every entry makes each run of the benchmark start from the same random
    // sequence, whatever ran before it.
    NuvroEngine::Random::InitState(7);
    Ref<TicketHuntLayouts::ObjectList> pickups;
    Ref<TicketHuntLayouts::ObjectList> tickets;
    for (auto _ : state)
    {
        // Both lists are filled by the call, pickups first and tickets second; swapping the
        // arguments would compile, as they share one type.
        s_Loop->layouts->SpawnLayout(pickups, tickets);
        // The release lies inside the timed loop and so counts towards the result. Without it,
        // each iteration would leave six more objects in use.
        for (const Ref<TicketHuntLayouts::ObjectList>& list : {tickets, pickups})
            for (int32_t i = 0; i < list->Count(); ++i)
                Game::Core::ObjectPool::Release((*list)[i], true);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainReachability(benchmark::State& state)
{
    NuvroEngine::Random::InitState(7);
    std::vector<int> usable;
    // Room for all three layouts is taken before timing, so push_back never allocates in the loop.
    usable.reserve(3);
    for (auto _ : state)
    {
        PlainReach(*s_Loop);
        usable.clear();
        for (int l = 0; l < 3; ++l)
        {
            bool all = true;
            // Stops at the first point that wasn't reached. The second layout fails at once on
            // node 100, leaving usable as {0, 2}.
            for (int p = 0; p < 6 && all; ++p)
                all = s_Loop->visited[size_t(kLayoutNodes[l][p])] != 0;
            if (all)
                usable.push_back(l);
        }
        // The pick indexes the list directly, which relies on at least one layout being usable;
        // the size, 2 here, is the bound that Range must stay below. DoNotOptimize keeps the
        // compiler from dropping the unused pick.
        benchmark::DoNotOptimize(usable[size_t(NuvroEngine::Random::Range(0, static_cast<int32_t>(usable.size())))]);
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    // The benchmarks are registered as plain function pointers and can't capture anything, so they
    // find the fixture through this pointer. It must be set before RunBenchmarks and stay valid
    // until that returns.
    s_Loop = loop.get();
    loop->Start();
    loop->MakeGrid();
    loop->MakeLayouts();
    RegisterAlternatingRounds({{"BM_SpawnLayout", &BM_SpawnLayout}, {"BM_PlainReachability", &BM_PlainReachability}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_SpawnLayout", "BM_PlainReachability");
    });
    // The status is kept until the scene is taken down, so the teardown happens while the fixture
    // is still alive and the exit code is not lost.
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
