// Navigation mesh throughput, each figure beside a plain loop over the same polygons from
// the same run, on 8 x 8 tiles of 4 x 4 unit quads (1024 polygons):
//   PathSearch (sliced search corner to corner, then the path) vs PolygonLoop (one pass
//   over every polygon's vertices, the floor of any search that touches them all), and vs
//   PlainPathSearch (A* over the same polygons held as adjacency lists with their portals,
//   a binary heap, the same entry points on the portals, costs and heuristic; checked
//   before its timing to find the same polygon sequence)
//   NearestPoly (256 points, small boxes) vs NearestLoop (the closest polygon centre of
//   every polygon for each point)
//   BoxQuery (256 boxes of 3 x 3 units) vs BoxLoop (every polygon's bounds against each box)
//   CarveTile/1 and CarveTile/10 (CarvingBenchmark.cpp) vs CopyTile, and vs
//   ClipperCarveTile/1 and /10 (the polygon clipper cutting the same boxes' footprints)
//   CarvingPass/1 and /10 (CrowdBenchmark.cpp, the carving context's whole pass) vs
//   CarveTile/1 and /10
//   CrowdStep/agents/workers (CrowdBenchmark.cpp) with 1 and all workers vs without workers
//   CrowdUpdate/agents/workers (CrowdUpdateBenchmark.cpp, the crowd's whole update) vs
//   CrowdBareLoop/agents, and with workers vs without
//   PathRequests (CrowdUpdateBenchmark.cpp) vs PolygonLoop
// PathSearch and PlainPathSearch, and CarveTile and ClipperCarveTile, run in turns, seven
// rounds each, and stand for the medians of their rounds. After the usual table, a summary
// prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"

namespace
{
constexpr int kTilesPerSide = 8;
constexpr int kQuadsPerTileSide = 4;
constexpr float kWorldSize = float(kTilesPerSide * kQuadsPerTileSide);

struct NavigationScene
{
    NavMesh mesh;
    std::vector<NavMeshPolyRef> polys;
    std::vector<Vector3f> points;

    NavigationScene()
    {
        NavMeshBuildSettings settings;
        settings.tileSize = kQuadsPerTileSide;
        settings.cellSize = 1.0f;
        const int32_t surface = mesh.CreateSurface(kTilesPerSide * kTilesPerSide, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        for (int ty = 0; ty < kTilesPerSide; ++ty)
            for (int tx = 0; tx < kTilesPerSide; ++tx)
            {
                NavMeshTileBuilder builder;
                builder.x = tx;
                builder.y = ty;
                builder.buildTree = true;
                const float x0 = float(tx * kQuadsPerTileSide), z0 = float(ty * kQuadsPerTileSide);
                builder.SetBounds(Vector3f(x0, -1, z0), Vector3f(x0 + kQuadsPerTileSide, 1, z0 + kQuadsPerTileSide));
                for (int z = 0; z < kQuadsPerTileSide; ++z)
                    for (int x = 0; x < kQuadsPerTileSide; ++x)
                        builder.AddQuad(x0 + x, z0 + z, x0 + x + 1, z0 + z + 1);
                int32_t size = 0;
                unsigned char* data = builder.BuildOwned(&size);
                NavMeshPolyRef tileRef = 0;
                mesh.AddTile(data, size, kTileFreeData, surface, &tileRef);
                for (int p = 0; p < kQuadsPerTileSide * kQuadsPerTileSide; ++p)
                    polys.push_back(tileRef | NavMeshPolyRef(p));
            }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(0.0f, kWorldSize);
        for (int i = 0; i < 256; ++i)
            points.push_back(Vector3f(coordinate(random), 0.1f, coordinate(random)));
    }
};

const NavigationScene& Scene()
{
    static NavigationScene scene;
    return scene;
}

void BM_PathSearch(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    NavMeshQuery query(&scene.mesh, 2048);
    QueryFilter filter;
    NavMeshPolyRef path[256];
    const Vector3f start(0.5f, 0, 0.5f), end(kWorldSize - 0.5f, 0, kWorldSize - 0.5f);
    for (auto _ : state)
    {
        NavMeshStatus status = query.InitSlicedFindPath(scene.polys.front(), scene.polys.back(), start, end, &filter);
        while (NavMeshStatusInProgress(status))
            status = query.UpdateSlicedFindPath(256, nullptr);
        int count = 0;
        query.FinalizeSlicedFindPath(&count);
        query.GetPath(path, &count, 256);
        benchmark::DoNotOptimize(count);
    }
}

// The scene's polygons as a plain graph: each polygon's outline and area cost, and its
// neighbours in the mesh's link order with the two ends of the shared portal.
struct PlainPolygonGraph
{
    struct Edge
    {
        int target;
        Vector3f left, right;
    };
    std::vector<int> firstEdge;  // edges of polygon p: [firstEdge[p], firstEdge[p + 1])
    std::vector<Edge> edges;
    std::vector<Vector3f> outlines;  // kNavMeshVertsPerPoly a polygon
    std::vector<int> vertexCounts;
    std::vector<float> costs;

    explicit PlainPolygonGraph(const NavigationScene& scene)
    {
        std::unordered_map<NavMeshPolyRef, int> indexOf;
        for (size_t i = 0; i < scene.polys.size(); ++i)
            indexOf[scene.polys[i]] = int(i);
        const NavMeshQuery query(&scene.mesh, 0);
        const QueryFilter filter;
        outlines.resize(scene.polys.size() * kNavMeshVertsPerPoly);
        for (size_t i = 0; i < scene.polys.size(); ++i)
        {
            const NavMeshPolyRef ref = scene.polys[i];
            vertexCounts.push_back(scene.mesh.GetPolyGeometry(ref, &outlines[i * kNavMeshVertsPerPoly], nullptr, 0));
            costs.push_back(query.GetCost(ref, &filter));
            firstEdge.push_back(int(edges.size()));
            for (const NavMeshLink* link = scene.mesh.GetFirstLink(ref); link; link = scene.mesh.GetLink(link->next))
            {
                Edge edge{indexOf.at(link->ref), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
                query.GetPortalPoints(ref, link->ref, &edge.left, &edge.right);
                edges.push_back(edge);
            }
        }
        firstEdge.push_back(int(edges.size()));
    }

    // The point of polygon p's outline nearest to point in x and z.
    Vector3f ClosestOnOutline(int p, const Vector3f& point) const
    {
        const Vector3f* verts = &outlines[size_t(p) * kNavMeshVertsPerPoly];
        const int n = vertexCounts[size_t(p)];
        float best = std::numeric_limits<float>::max();
        Vector3f closest = verts[0];
        for (int i = 0; i < n; ++i)
        {
            const Vector3f& a = verts[i];
            const Vector3f& b = verts[(i + 1) % n];
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float ex = point.x - a.x, ez = point.z - a.z;
            const float length = dx * dx + dz * dz;
            const float t = length > 0.0f ? std::clamp((dx * ex + dz * ez) / length, 0.0f, 1.0f) : 0.0f;
            const float rx = dx * t - ex, rz = dz * t - ez;
            const float d = rx * rx + rz * rz;
            if (d < best)
            {
                best = d;
                closest = a + (b - a) * t;
            }
        }
        return closest;
    }
};

// A* from polygon start to polygon end: a node enters a polygon where the portal it came
// through is nearest its parent's entry (kept 5% off the portal's ends), the cost is the
// distance between entry points times the polygon's area cost, and the heuristic is the
// distance from the end to the polygon's outline, slightly shrunk. Nodes are reopened when
// reached more cheaply. Returns the polygon sequence from start to end.
class PlainPathSearch
{
public:
    explicit PlainPathSearch(const PlainPolygonGraph& graph) : m_Graph(graph), m_Nodes(graph.costs.size()) {}

    const std::vector<int>& Find(int start, int end, const Vector3f& startPos, const Vector3f& endPos)
    {
        for (Node& node : m_Nodes)
            node.state = kNew;
        m_Heap.clear();
        m_Path.clear();
        Node& first = m_Nodes[size_t(start)];
        first.pos = startPos;
        first.cost = 0.0f;
        first.total = Magnitude(endPos - m_Graph.ClosestOnOutline(start, endPos)) * 0.999f;
        first.parent = -1;
        Push(start);
        while (!m_Heap.empty())
        {
            const int best = Pop();
            Node& current = m_Nodes[size_t(best)];
            current.state = kClosed;
            if (best == end)
            {
                for (int p = end; p >= 0; p = m_Nodes[size_t(p)].parent)
                    m_Path.push_back(p);
                std::reverse(m_Path.begin(), m_Path.end());
                break;
            }
            for (int e = m_Graph.firstEdge[size_t(best)]; e < m_Graph.firstEdge[size_t(best) + 1]; ++e)
            {
                const PlainPolygonGraph::Edge& edge = m_Graph.edges[size_t(e)];
                if (edge.target == current.parent)
                    continue;
                Node& node = m_Nodes[size_t(edge.target)];
                if (node.state == kNew)
                {
                    const Vector3f d = edge.right - edge.left;
                    const float lengthSqr = SqrMagnitude(d);
                    const float t = lengthSqr > 1e-4f ? std::clamp(Dot(current.pos - edge.left, d) / lengthSqr, 0.05f, 0.95f) : 0.0f;
                    node.pos = edge.left + d * t;
                }
                float cost = current.cost + Magnitude(node.pos - current.pos) * m_Graph.costs[size_t(best)];
                float heuristic = 0.0f;
                if (edge.target == end)
                    cost += Magnitude(endPos - node.pos) * m_Graph.costs[size_t(end)];
                else
                    heuristic = Magnitude(endPos - m_Graph.ClosestOnOutline(edge.target, endPos)) * 0.999f;
                const float total = cost + heuristic;
                if (node.state != kNew && total >= node.total)
                    continue;
                node.parent = best;
                node.cost = cost;
                node.total = total;
                if (node.state == kOpen)
                    SiftUp(node.heapIndex);
                else
                    Push(edge.target);
            }
        }
        return m_Path;
    }

private:
    enum State : uint8_t
    {
        kNew,
        kOpen,
        kClosed
    };
    struct Node
    {
        Vector3f pos;
        float cost;
        float total;
        int parent;
        int heapIndex;
        State state;
    };

    bool Less(int a, int b) const { return m_Nodes[size_t(a)].total < m_Nodes[size_t(b)].total; }
    void Place(int slot, int node)
    {
        m_Heap[size_t(slot)] = node;
        m_Nodes[size_t(node)].heapIndex = slot;
    }
    void Push(int node)
    {
        m_Nodes[size_t(node)].state = kOpen;
        m_Heap.push_back(node);
        SiftUp(int(m_Heap.size()) - 1);
    }
    void SiftUp(int slot)
    {
        const int node = m_Heap[size_t(slot)];
        while (slot > 0 && Less(node, m_Heap[size_t((slot - 1) / 2)]))
        {
            Place(slot, m_Heap[size_t((slot - 1) / 2)]);
            slot = (slot - 1) / 2;
        }
        Place(slot, node);
    }
    int Pop()
    {
        const int top = m_Heap[0];
        const int last = m_Heap.back();
        m_Heap.pop_back();
        const int count = int(m_Heap.size());
        if (count > 0)
        {
            int slot = 0;
            for (int child = 1; child < count; child = 2 * slot + 1)
            {
                if (child + 1 < count && Less(m_Heap[size_t(child + 1)], m_Heap[size_t(child)]))
                    ++child;
                if (!Less(m_Heap[size_t(child)], last))
                    break;
                Place(slot, m_Heap[size_t(child)]);
                slot = child;
            }
            Place(slot, last);
        }
        return top;
    }

    const PlainPolygonGraph& m_Graph;
    std::vector<Node> m_Nodes;
    std::vector<int> m_Heap;
    std::vector<int> m_Path;
};

void BM_PlainPathSearch(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    const PlainPolygonGraph graph(scene);
    PlainPathSearch search(graph);
    const Vector3f start(0.5f, 0, 0.5f), end(kWorldSize - 0.5f, 0, kWorldSize - 0.5f);
    const int last = int(scene.polys.size()) - 1;

    NavMeshQuery query(&scene.mesh, 2048);
    QueryFilter filter;
    NavMeshStatus status = query.InitSlicedFindPath(scene.polys.front(), scene.polys.back(), start, end, &filter);
    while (NavMeshStatusInProgress(status))
        status = query.UpdateSlicedFindPath(256, nullptr);
    NavMeshPolyRef path[256];
    int count = 0;
    query.FinalizeSlicedFindPath(&count);
    query.GetPath(path, &count, 256);
    const std::vector<int>& plain = search.Find(0, last, start, end);
    bool same = int(plain.size()) == count;
    for (int i = 0; same && i < count; ++i)
        same = scene.polys[size_t(plain[size_t(i)])] == path[i];
    if (!same)
    {
        state.SkipWithError("the plain search and the query find different paths");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Find(0, last, start, end).size());
}

void BM_PolygonLoop(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (NavMeshPolyRef ref : scene.polys)
        {
            Vector3f verts[kNavMeshVertsPerPoly];
            const int n = scene.mesh.GetPolyGeometry(ref, verts, nullptr, 0);
            for (int i = 0; i < n; ++i)
                sum += verts[i].x + verts[i].z;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PolygonLoop);

void BM_NearestPoly(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    NavMeshQuery query(&scene.mesh, 0);
    QueryFilter filter;
    for (auto _ : state)
    {
        for (const Vector3f& p : scene.points)
        {
            NavMeshPolyRef ref = 0;
            Vector3f nearest;
            query.FindNearestPoly(p, Vector3f(0.5f, 1.0f, 0.5f), &filter, &ref, &nearest);
            benchmark::DoNotOptimize(ref);
        }
    }
}
BENCHMARK(BM_NearestPoly);

void BM_NearestLoop(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        for (const Vector3f& p : scene.points)
        {
            NavMeshPolyRef best = 0;
            float bestDistance = std::numeric_limits<float>::max();
            for (NavMeshPolyRef ref : scene.polys)
            {
                Vector3f verts[kNavMeshVertsPerPoly];
                const int n = scene.mesh.GetPolyGeometry(ref, verts, nullptr, 0);
                Vector3f center(0, 0, 0);
                for (int i = 0; i < n; ++i)
                    center += verts[i];
                center /= float(n);
                const float d = SqrMagnitude(center - p);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = ref;
                }
            }
            benchmark::DoNotOptimize(best);
        }
    }
}
BENCHMARK(BM_NearestLoop);

class CountingCallback : public NavMeshProcessCallback
{
public:
    void Process(const NavMeshTile*, const NavMeshPoly**, const NavMeshPolyRef*, int count) override { found += count; }
    int found = 0;
};

void BM_BoxQuery(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        CountingCallback callback;
        for (const Vector3f& p : scene.points)
            scene.mesh.QueryPolygons(-1, p, Vector3f(1.5f, 1.0f, 1.5f), &callback);
        benchmark::DoNotOptimize(callback.found);
    }
}
BENCHMARK(BM_BoxQuery);

void BM_BoxLoop(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        int found = 0;
        for (const Vector3f& p : scene.points)
        {
            const Vector3f lo = p - Vector3f(1.5f, 1.0f, 1.5f), hi = p + Vector3f(1.5f, 1.0f, 1.5f);
            for (NavMeshPolyRef ref : scene.polys)
            {
                Vector3f verts[kNavMeshVertsPerPoly];
                const int n = scene.mesh.GetPolyGeometry(ref, verts, nullptr, 0);
                Vector3f pmin = verts[0], pmax = verts[0];
                for (int i = 1; i < n; ++i)
                    for (int k = 0; k < 3; ++k)
                    {
                        pmin[k] = std::min(pmin[k], verts[i][k]);
                        pmax[k] = std::max(pmax[k], verts[i][k]);
                    }
                found += lo.x <= pmax.x && hi.x >= pmin.x && lo.y <= pmax.y && hi.y >= pmin.y && lo.z <= pmax.z && hi.z >= pmin.z;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BoxLoop);
}

// Registers CarveTile/1 and /10 in turns with ClipperCarveTile/1 and /10 (CarvingBenchmark.cpp).
void RegisterCarveTileRounds();
// Registers CrowdUpdate/1000 with no job system, one worker and all in turns (CrowdUpdateBenchmark.cpp).
void RegisterCrowdUpdateRounds();

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_PathSearch", &BM_PathSearch}, {"BM_PlainPathSearch", &BM_PlainPathSearch}});
    RegisterCarveTileRounds();
    RegisterCrowdUpdateRounds();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PathSearch", "BM_PolygonLoop");
        reporter.PrintPair("BM_PathSearch", "BM_PlainPathSearch");
        reporter.PrintPair("BM_NearestPoly", "BM_NearestLoop");
        reporter.PrintPair("BM_BoxQuery", "BM_BoxLoop");
        reporter.PrintPair("BM_CarveTile/1", "BM_CopyTile");
        reporter.PrintPair("BM_CarveTile/10", "BM_CopyTile");
        reporter.PrintPair("BM_CarveTile/1", "BM_ClipperCarveTile/1");
        reporter.PrintPair("BM_CarveTile/10", "BM_ClipperCarveTile/10");
        reporter.PrintPair("BM_CarvingPass/1", "BM_CarveTile/1");
        reporter.PrintPair("BM_CarvingPass/10", "BM_CarveTile/10");
        for (const char* agents : {"100", "500", "1000"})
            for (const char* workers : {"1", "-1"})
                reporter.PrintPair(std::string("BM_CrowdStep/") + agents + "/" + workers + "/real_time",
                                   std::string("BM_CrowdStep/") + agents + "/0/real_time");
        for (const char* agents : {"100", "500", "1000"})
        {
            reporter.PrintPair(std::string("BM_CrowdUpdate/") + agents + "/0/real_time", std::string("BM_CrowdBareLoop/") + agents);
            for (const char* workers : {"1", "-1"})
                reporter.PrintPair(std::string("BM_CrowdUpdate/") + agents + "/" + workers + "/real_time",
                                   std::string("BM_CrowdUpdate/") + agents + "/0/real_time");
        }
        reporter.PrintPair("BM_PathRequests", "BM_PolygonLoop");
    });
}
