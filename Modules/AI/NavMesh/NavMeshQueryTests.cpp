/*
 * Checks the sliced path search, its node queue and node pool, and the straight-path corner finder
 * on small meshes of quads built by hand. A search runs in a fixed order: InitSlicedFindPath,
 * UpdateSlicedFindPath while the status is in progress, FinalizeSlicedFindPath, then GetPath,
 * which hands out the polygons and ends the search. A query object holds the state of one search
 * between those calls, so tests reuse one query for several searches in turn. Expected routes are
 * written as a tile's base reference combined with a polygon index, so they depend on the order in
 * which the quads were added.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"

namespace
{
struct SearchResult
{
    // This is the status from GetPath, not from the last update; bits gathered during the search,
    // such as partial result or out of nodes, are still expected in it.
    NavMeshStatus status;
    std::vector<NavMeshPolyRef> path;
};

// Runs a whole search in slices of 8 iterations and returns what GetPath reports. The statuses of
// Init and Finalize are not checked here, so a search that fails shows up in the returned status.
// maxPath is passed on unchanged, which lets a test provoke a path buffer that is too small.
SearchResult Search(NavMeshQuery& query, NavMeshPolyRef start, NavMeshPolyRef end, const Vector3f& startPos, const Vector3f& endPos,
                    const QueryFilter& filter, int maxPath = 64)
{
    SearchResult result;
    NavMeshStatus status = query.InitSlicedFindPath(start, end, startPos, endPos, &filter);
    // The guard ends the loop after 1000 updates, so a search that never leaves the in-progress
    // state fails its expectations instead of hanging the test run.
    for (int guard = 0; NavMeshStatusInProgress(status) && guard < 1000; ++guard)
        status = query.UpdateSlicedFindPath(8, nullptr);
    int count = 0;
    query.FinalizeSlicedFindPath(&count);
    // At least one element is allocated even for a maxPath of 0 or less, so that path.data()
    // points to real storage.
    std::vector<NavMeshPolyRef> path(size_t(maxPath > 0 ? maxPath : 1));
    result.status = query.GetPath(path.data(), &count, maxPath);
    // GetPath overwrites count with the number of references it wrote, so the vector shrinks from
    // maxPath elements to the real path before tests compare it.
    path.resize(size_t(count));
    result.path = path;
    return result;
}

// A U-shaped layout: a row of 5 quads at z in [0, 1], a return row at z in [2, 3] and a
// link quad at x in [4, 5], z in [1, 2].
struct UMesh
{
    NavMesh mesh;
    // Reference of the tile's polygon 0, set by the constructor once the tile is in the mesh.
    NavMeshPolyRef base = 0;
    UMesh()
    {
        NavMeshTileBuilder builder;
        for (int i = 0; i < 5; ++i)
            builder.AddQuad(float(i), 0, float(i + 1), 1);  // polygons 0..4
        builder.AddQuad(4, 1, 5, 2);                        // 5
        // The return row is added from right to left so that indices rise along the U: 4 is
        // followed by the link quad 5, then 6 above it, and 10 ends above 0. The full route from 0
        // to 10 is therefore simply 0, 1, 2 up to 10, which the loops in the tests rely on.
        for (int i = 4; i >= 0; --i)
            builder.AddQuad(float(i), 2, float(i + 1), 3);  // 6..10, x from 4 down to 0
        base = AddBuiltTile(mesh, builder, 1);
    }
    // The polygon index sits in the low bits of a reference and is 0 in base, so OR-ing an index
    // in gives that polygon. The index is not checked: Poly(11) yields a reference to no polygon
    // of the U.
    NavMeshPolyRef Poly(int i) const { return base | NavMeshPolyRef(i); }
};
}

TEST(NavMeshNodeQueue, TiesStayBelowTheParentAndTheLeftChildRisesFirst)
{
    NavMeshNode nodes[4] = {};
    // Nodes 0 and 3 tie at 1 and nodes 1 and 2 tie at 2, one pair for each half of the test.
    const float totals[] = {1.0f, 2.0f, 2.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        nodes[i].total = totals[i];
    NavMeshNodeQueue queue;
    ASSERT_TRUE(queue.Init(8));
    queue.Push(&nodes[0]);
    queue.Push(&nodes[3]);  // equal to the root: stays below it
    EXPECT_EQ(queue.Top(), &nodes[0]);
    EXPECT_EQ(queue.At(1), &nodes[3]);
    EXPECT_EQ(queue.Pop(), &nodes[0]);
    EXPECT_EQ(queue.Pop(), &nodes[3]);

    queue.Clear();
    NavMeshNode root = {};
    root.total = 0.0f;
    // After three pushes the heap holds root at 0, nodes[1] at 1 and nodes[2] at 2. Popping root
    // leaves two nodes with total 2, and the one from the left slot has to come up.
    queue.Push(&root);
    queue.Push(&nodes[1]);
    queue.Push(&nodes[2]);
    EXPECT_EQ(queue.Pop(), &root);
    EXPECT_EQ(queue.Top(), &nodes[1]);  // of the two equal children the left one

    // The total is changed before Modify is called, since the queue orders nodes by the total
    // stored in them. Going from 2 to 0.5 takes the node past nodes[1].
    nodes[2].total = 0.5f;
    queue.Modify(&nodes[2]);
    EXPECT_EQ(queue.Top(), &nodes[2]);
}

// Equal totals leave the queue in the order its sifting gives them, which decides the
// route a search takes between equally good polygons: pushes, pops and lowered totals
// over three levels of ties, with the node each pop must give.
TEST(NavMeshNodeQueue, EqualTotalsPopInTheHeapsOrder)
{
    enum Op
    {
        kPush,
        kPop,
        kLower,
    };
    // One operation of the script. For kPush and kLower, node selects the entry to act on; for
    // kPop it is the node that must come out, and total is not read.
    struct Step
    {
        Op op;
        int node;
        float total;  // pushed with, or lowered to
    };
    // After the first nine pushes, nodes 1, 4 and 7 share total 1 and pop in that order. The order
    // is not simply first in, first out: among the later ties at 2, node 9 leaves before 5 and 2,
    // although it was pushed after both. Changing the sifting, even to another valid heap, can
    // therefore break this table and alter the routes of searches.
    const Step steps[] = {
        {kPush, 0, 2},  {kPush, 1, 1},  {kPush, 2, 2},  {kPush, 3, 3},  {kPush, 4, 1},  {kPush, 5, 2},   {kPush, 6, 3},
        {kPush, 7, 1},  {kPush, 8, 2},  {kPop, 1, 0},   {kPop, 4, 0},   {kPop, 7, 0},   {kPush, 9, 2},   {kPush, 10, 1},
        {kPush, 11, 3}, {kLower, 6, 1}, {kLower, 3, 2}, {kPop, 10, 0},  {kPop, 6, 0},   {kPop, 0, 0},    {kPop, 3, 0},
        {kPop, 8, 0},   {kPop, 9, 0},   {kPop, 5, 0},   {kPop, 2, 0},   {kPop, 11, 0},
    };
    NavMeshNode nodes[12] = {};
    NavMeshNodeQueue queue;
    ASSERT_TRUE(queue.Init(16));
    int index = 0;
    for (const Step& step : steps)
    {
        NavMeshNode& node = nodes[step.node];
        if (step.op == kPush)
        {
            node.total = step.total;
            queue.Push(&node);
        }
        else if (step.op == kLower)
        {
            node.total = step.total;
            queue.Modify(&node);
        }
        else
            EXPECT_EQ(queue.Pop(), &node) << "step " << index;
        ++index;
    }
    // The script pushes 12 nodes and pops 12, so anything left over means that a node was
    // duplicated or a pop went missing.
    EXPECT_TRUE(queue.Empty());
}

// Unreachable polygons cost infinity and a broken area cost gives NaN: infinite totals still
// pop in order, and with NaN among them every node still leaves the queue once.
TEST(NavMeshNodeQueue, InfiniteAndNaNTotalsLeaveTheQueueOnceEach)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        std::vector<float> totals;
        int lowered;        // node whose total is then lowered, -1 for none
        float loweredTo;
        // Must be false for rows with NaN: a comparison with NaN is false in both directions, so
        // such totals have no increasing order to check.
        bool ordered;       // the pops must come out in increasing total
    } cases[] = {
        {{inf, 1, inf, 0, inf, 2, inf, inf, 3}, 2, 0.5f, true},
        {{inf, inf, inf, inf, inf}, 4, 1, true},
        {{2, nan, 1, nan, 0, 3, nan, 4}, 5, -1, false},
        {{nan, nan, nan, 1, 0}, 0, 0.25f, false},
    };
    for (const auto& c : cases)
    {
        std::vector<NavMeshNode> nodes(c.totals.size());
        NavMeshNodeQueue queue;
        // The capacity equals the number of nodes, so the pushes fill the queue completely.
        ASSERT_TRUE(queue.Init(int(nodes.size())));
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i].total = c.totals[i];
            queue.Push(&nodes[i]);
        }
        if (c.lowered >= 0)
        {
            nodes[size_t(c.lowered)].total = c.loweredTo;
            queue.Modify(&nodes[size_t(c.lowered)]);
        }
        std::vector<NavMeshNode*> popped;
        // The size limit lets at most one node too many come out. A queue that never becomes empty
        // then stops here and fails the size check below instead of looping forever.
        while (!queue.Empty() && popped.size() <= nodes.size())
            popped.push_back(queue.Pop());
        ASSERT_EQ(popped.size(), nodes.size());
        // With the sizes already equal, finding each node exactly once proves that the pops are a
        // permutation of the pushes: nothing lost, nothing repeated.
        for (NavMeshNode& node : nodes)
            EXPECT_EQ(std::count(popped.begin(), popped.end(), &node), 1) << c.totals.size();
        if (c.ordered)
        {
            for (size_t i = 1; i < popped.size(); ++i)
                EXPECT_LE(popped[i - 1]->total, popped[i]->total) << i;
        }
    }
}

// The pool finds every node it handed out, whichever bits of their references differ, until
// it is cleared; a full pool refuses new references but still finds the ones it holds.
TEST(NavMeshNodePool, FindsEachReferenceUntilClearedAndRefusesNewOnesWhenFull)
{
    // Rows with fewer hash buckets than nodes force collisions: 8 nodes in 2 buckets put at least
    // 4 in one of them, so lookups must tell apart references that share a bucket. The rows {5, 8}
    // and {40, 64} cover the opposite case, and pool sizes that are not powers of two.
    const struct
    {
        int maxNodes;
        int hashSize;
        const char* varied;  // the reference bits that tell the nodes apart
    } cases[] = {
        {4, 4, "polygon"}, {8, 2, "polygon"}, {16, 16, "tile"}, {16, 4, "salt"}, {64, 32, "all"}, {5, 8, "tile"}, {40, 64, "salt"},
    };
    for (const auto& c : cases)
    {
        const std::string varied = c.varied;
        // One reference more than the pool holds.
        std::vector<NavMeshPolyRef> refs;
        for (uint32_t i = 0; i <= uint32_t(c.maxNodes); ++i)
        {
            if (varied == "polygon")
                refs.push_back(EncodePolyRef(1, 3, i));
            else if (varied == "tile")
                refs.push_back(EncodePolyRef(1, i << 8, 7));
            else if (varied == "salt")
                refs.push_back(EncodePolyRef(i + 1, 3, 7));
            else
                refs.push_back(EncodePolyRef(i * 7 + 1, i * 131, i * 3, i & 1));
        }
        // The last reference is kept out of the fill and used to probe the full pool, so it must
        // differ from all those stored.
        const NavMeshPolyRef extra = refs.back();
        refs.pop_back();

        NavMeshNodePool pool;
        ASSERT_TRUE(pool.Init(c.maxNodes, c.hashSize));
        // Both rounds use the same pool object, so the second one also shows that Clear makes the
        // full capacity available again and leaves no old entries behind.
        for (int round = 0; round < 2; ++round)
        {
            // The second round fills the cleared pool in the other order.
            std::vector<NavMeshPolyRef> order = refs;
            if (round == 1)
                std::reverse(order.begin(), order.end());
            std::vector<NavMeshNode*> nodes;
            for (NavMeshPolyRef ref : order)
            {
                NavMeshNode* node = pool.GetNode(ref);
                ASSERT_NE(node, nullptr) << c.varied << " " << c.maxNodes << " round " << round;
                EXPECT_EQ(node->id, ref);
                // Checked before the push, so a match would mean that the pool gave the same node
                // to two different references.
                EXPECT_EQ(std::count(nodes.begin(), nodes.end(), node), 0) << c.varied << " " << c.maxNodes;
                nodes.push_back(node);
            }
            EXPECT_EQ(pool.GetNodeCount(), c.maxNodes);
            EXPECT_EQ(pool.GetNode(extra), nullptr) << c.varied << " " << c.maxNodes;
            // The refused GetNode must not leave a trace: looking the extra reference up
            // afterwards still finds nothing.
            EXPECT_EQ(pool.FindNode(extra), nullptr) << c.varied << " " << c.maxNodes;
            for (size_t i = 0; i < order.size(); ++i)
            {
                EXPECT_EQ(pool.FindNode(order[i]), nodes[i]) << c.varied << " " << c.maxNodes << " " << i;
                // For a reference the pool already holds, GetNode acts as a lookup and returns the
                // existing node, even when the pool is full. The count checked after this loop
                // confirms that nothing was allocated.
                EXPECT_EQ(pool.GetNode(order[i]), nodes[i]) << c.varied << " " << c.maxNodes << " " << i;
                EXPECT_EQ(pool.GetNodeAtIndex(pool.GetNodeIndex(nodes[i])), nodes[i]);
            }
            EXPECT_EQ(pool.GetNodeCount(), c.maxNodes);

            pool.Clear();
            EXPECT_EQ(pool.GetNodeCount(), 0);
            for (NavMeshPolyRef ref : order)
                EXPECT_EQ(pool.FindNode(ref), nullptr) << c.varied << " " << c.maxNodes << " cleared";
        }
    }
}

// Uses different slice sizes to show that the search resumes where the last update stopped. The
// rows of the U touch only through quad 5, so although start and end are just two units apart, the
// route has to pass all 11 polygons.
TEST(NavMeshPathSearch, FindsTheRouteAroundAndSlicesTheWork)
{
    UMesh u;
    NavMeshQuery query(&u.mesh, 64);
    QueryFilter filter;
    ASSERT_EQ(query.InitSlicedFindPath(u.Poly(0), u.Poly(10), Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 2.5f), &filter), kNavMeshInProgress);
    int done = 0;
    EXPECT_EQ(query.UpdateSlicedFindPath(2, &done), kNavMeshInProgress);
    // The search is far from finished after two iterations, so the whole budget must have been
    // used and reported.
    EXPECT_EQ(done, 2);
    NavMeshStatus status;
    do
        status = query.UpdateSlicedFindPath(1, &done);
    while (NavMeshStatusInProgress(status));
    EXPECT_EQ(status, kNavMeshSuccess);
    int count = 0;
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 11);
    NavMeshPolyRef path[16];
    EXPECT_EQ(query.GetPath(path, &count, 16), kNavMeshSuccess);
    ASSERT_EQ(count, 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(path[i], u.Poly(i)) << i;
    EXPECT_EQ(query.GetSearchStatus(), 0u);  // GetPath clears the search
}

TEST(NavMeshPathSearch, AreaCostsSteerTheRoute)
{
    // Two rows of three quads: the lower row's middle quad is expensive.
    NavMesh mesh;
    NavMeshTileBuilder builder;
    // Indices run along each row: 0, 1, 2 in the lower row and 3, 4, 5 in the upper one. Quad 1,
    // with row 0 and i 1, gets area 2 and the others area 0.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 3; ++i)
            builder.AddQuad(float(i), float(row), float(i + 1), float(row + 1), 0.0f, row == 0 && i == 1 ? 2 : 0);
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    NavMeshQuery query(&mesh, 64);
    QueryFilter filter;
    SearchResult cheap = Search(query, base | 0, base | 2, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), filter);
    EXPECT_EQ(cheap.path, (std::vector<NavMeshPolyRef>{base | 0, base | 1, base | 2}));
    // The filter is changed between two searches on the same mesh and query. Crossing quad 1 now
    // costs 100 per unit of length, far more than the few extra units through 3, 4 and 5.
    filter.areaCost[2] = 100.0f;
    SearchResult around = Search(query, base | 0, base | 2, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), filter);
    EXPECT_EQ(around.path, (std::vector<NavMeshPolyRef>{base | 0, base | 3, base | 4, base | 5, base | 2}));
    EXPECT_FLOAT_EQ(query.GetCost(base | 1, &filter), 100.0f);
}

TEST(NavMeshPathSearch, OutcomesAtTheEdges)
{
    UMesh u;
    // An island out of reach, next to the U's first row, in the tile below the U's.
    NavMeshTileBuilder islandBuilder;
    islandBuilder.y = -1;
    islandBuilder.AddQuad(0, -3, 1, -2);
    const NavMeshPolyRef island = AddBuiltTile(u.mesh, islandBuilder, 1);
    NavMeshQuery query(&u.mesh, 64);
    QueryFilter filter;
    const Vector3f start(0.5f, 0, 0.5f);

    // Unreachable: success with the partial bit, ending at the polygon nearest the end.
    SearchResult unreachable = Search(query, u.Poly(0), island, start, Vector3f(0.5f, 0, -2.5f), filter);
    EXPECT_EQ(unreachable.status, kNavMeshSuccess | kNavMeshPartialResult);
    EXPECT_EQ(unreachable.path, (std::vector<NavMeshPolyRef>{u.Poly(0)}));
    // Starting from the link quad, the polygon nearest the island is not the start. The search has
    // to spread along the first row and end its partial path at quad 0, whose edge at z = 0 faces
    // the island.
    SearchResult nearest = Search(query, u.Poly(5), island, Vector3f(4.5f, 0, 1.5f), Vector3f(0.5f, 0, -2.5f), filter);
    EXPECT_EQ(nearest.path.back(), u.Poly(0));

    // Start equal to end: the start alone.
    int count = 0;
    // Init finishes this search by itself and returns success rather than in progress, so Finalize
    // follows without any update. The references decide this, not the positions: start lies in
    // quad 0 while both references name quad 3.
    EXPECT_EQ(query.InitSlicedFindPath(u.Poly(3), u.Poly(3), start, start, &filter), kNavMeshSuccess);
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    NavMeshPolyRef one[1];
    EXPECT_EQ(query.GetPath(one, &count, 1), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], u.Poly(3));

    // maxPath too small: the first references and 0x10; an exact fit is whole.
    SearchResult cut = Search(query, u.Poly(0), u.Poly(10), start, Vector3f(0.5f, 0, 2.5f), filter, 4);
    EXPECT_EQ(cut.status, kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(cut.path, (std::vector<NavMeshPolyRef>{u.Poly(0), u.Poly(1), u.Poly(2), u.Poly(3)}));
    SearchResult exact = Search(query, u.Poly(0), u.Poly(10), start, Vector3f(0.5f, 0, 2.5f), filter, 11);
    EXPECT_EQ(exact.status, kNavMeshSuccess);
    EXPECT_EQ(exact.path.size(), 11u);

    // A filtered start fails at Init; a filtered end is never entered.
    QueryFilter excluding;
    // With no flag included, no polygon can pass the filter, the start among them.
    excluding.includeFlags = 0;
    EXPECT_EQ(query.InitSlicedFindPath(u.Poly(0), u.Poly(10), start, start, &excluding), 0x80000000u);
    NavMeshTileBuilder flagged;
    flagged.AddQuad(0, 0, 1, 1);
    flagged.AddQuad(1, 0, 2, 1);
    // Polygon 1 gets flags 2 while the filter includes 1. The two share no bit, since 2 & 1 is 0,
    // so the end is rejected although it borders the start.
    flagged.SetFlags(1, 2);
    NavMesh small;
    const NavMeshPolyRef base = AddBuiltTile(small, flagged, 1);
    NavMeshQuery smallQuery(&small, 16);
    QueryFilter onlyOne;
    onlyOne.includeFlags = 1;
    SearchResult blocked = Search(smallQuery, base | 0, base | 1, start, Vector3f(1.5f, 0, 0.5f), onlyOne);
    EXPECT_EQ(blocked.status, kNavMeshSuccess | kNavMeshPartialResult);
    EXPECT_EQ(blocked.path, (std::vector<NavMeshPolyRef>{base | 0}));

    // Invalid references.
    EXPECT_EQ(query.InitSlicedFindPath(0, u.Poly(1), start, start, &filter), 0x80000008u);
    EXPECT_EQ(query.InitSlicedFindPath(u.Poly(0), u.Poly(11) + 100, start, start, &filter), 0x80000008u);
}

TEST(NavMeshPathSearch, RunsOutOfNodesAndKeepsGoing)
{
    NavMesh mesh;
    const NavMeshPolyRef base = AddBuiltTile(mesh, RowTileBuilder(10), 1);
    // Ten quads in a row with room for 4 nodes: the search cannot reach quad 9, but it must return
    // the 4 polygons it could store rather than fail.
    NavMeshQuery query(&mesh, 4);
    QueryFilter filter;
    SearchResult result = Search(query, base | 0, base | 9, Vector3f(0.5f, 0, 0.5f), Vector3f(9.5f, 0, 0.5f), filter);
    EXPECT_TRUE(NavMeshStatusSucceed(result.status));
    EXPECT_TRUE(result.status & kNavMeshOutOfNodes);
    EXPECT_TRUE(result.status & kNavMeshPartialResult);
    EXPECT_EQ(result.path.size(), 4u);
}

TEST(NavMeshPathSearch, RemovingACrossedTileFailsTheNextUpdate)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    // Each tile holds a single quad, so the reference of the tile is also the reference of its
    // polygon 0 and can be passed directly as start or end.
    NavMeshTileBuilder a = CellTileBuilder(0, 0), b = CellTileBuilder(1, 0), c = CellTileBuilder(2, 0);
    a.AddQuad(0, 0, 1, 1);
    b.AddQuad(1, 0, 2, 1);
    c.AddQuad(2, 0, 3, 1);
    const NavMeshPolyRef ta = AddBuiltTile(mesh, a, 1);
    const NavMeshPolyRef tb = AddBuiltTile(mesh, b, 1);
    const NavMeshPolyRef tc = AddBuiltTile(mesh, c, 1);
    NavMeshQuery query(&mesh, 16);
    QueryFilter filter;
    ASSERT_EQ(query.InitSlicedFindPath(ta, tc, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter), kNavMeshInProgress);
    EXPECT_EQ(query.UpdateSlicedFindPath(1, nullptr), kNavMeshInProgress);  // tile b's node is open
    // The search still holds the reference to tile b from the previous update. Removing the tile
    // makes it stale, and the next update has to notice that before using the polygon.
    ASSERT_EQ(mesh.RemoveTile(tb, 1, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(query.UpdateSlicedFindPath(8, nullptr), 0x80000000u);
    // The value 5 is there to be overwritten: a failed Finalize must still set the count to 0, so
    // a caller that ignores the status reads no path.
    int count = 5;
    EXPECT_EQ(query.FinalizeSlicedFindPath(&count), 0x80000000u);
    EXPECT_EQ(count, 0);
}

TEST(NavMeshPathSearch, PartialFinalizeFollowsTheExistingPath)
{
    UMesh u;
    NavMeshQuery query(&u.mesh, 64);
    QueryFilter filter;
    ASSERT_EQ(query.InitSlicedFindPath(u.Poly(0), u.Poly(10), Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 2.5f), &filter), kNavMeshInProgress);
    // Three iterations get the search past quads 0, 1 and 2 but nowhere near the return row, so
    // quad 7 in the existing path below has not been reached.
    query.UpdateSlicedFindPath(3, nullptr);
    const NavMeshPolyRef existing[] = {u.Poly(0), u.Poly(1), u.Poly(2), u.Poly(7)};
    int count = 0;
    // An empty existing path is refused, yet the search must survive it, since the next line
    // finalizes the same search.
    EXPECT_EQ(query.FinalizeSlicedFindPathPartial(existing, 0, &count), 0x80000000u);
    // Only the success bit is compared, because a path that stops short of the requested end may
    // carry further status bits.
    EXPECT_EQ(query.FinalizeSlicedFindPathPartial(existing, 4, &count) & kNavMeshSuccess, kNavMeshSuccess);
    NavMeshPolyRef path[8];
    query.GetPath(path, &count, 8);
    ASSERT_GE(count, 1);
    EXPECT_EQ(path[0], u.Poly(0));
    EXPECT_EQ(path[count - 1], u.Poly(2));  // the last existing reference the search reached
}

// Each case reuses the same output arrays, so after a call only the first count entries belong to
// it. Points are checked in order from the start position to the end position.
TEST(NavMeshStraightPath, CornersOfCorridors)
{
    UMesh u;
    NavMeshQuery query(&u.mesh, 64);
    Vector3f points[8];
    uint8_t flags[8];
    NavMeshPolyRef refs[8];
    int count = 0;

    // One polygon: start and end.
    const NavMeshPolyRef single[] = {u.Poly(0)};
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.8f), single, 1, points, flags, refs, &count, 8), kNavMeshSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[0], kStraightPathStart);
    EXPECT_EQ(flags[1], kStraightPathEnd);
    EXPECT_EQ(refs[1], u.Poly(0));

    // Start equal to end: one point flagged as the end.
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), single, 1, points, flags, refs, &count, 8), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], kStraightPathEnd);
    EXPECT_EQ(refs[0], u.Poly(0));

    // A straight corridor: no corners.
    const NavMeshPolyRef straight[] = {u.Poly(0), u.Poly(1), u.Poly(2), u.Poly(3)};
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), straight, 4, points, flags, refs, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(count, 2);

    // Around the U: corners at the inner corners (4, 1) and (4, 2).
    std::vector<NavMeshPolyRef> around;
    for (int i = 0; i < 11; ++i)
        around.push_back(u.Poly(i));
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 2.5f), around.data(), 11, points, flags, refs, &count, 8),
              kNavMeshSuccess);
    // Start, two corners and end. The corners lie on the two edges of the link quad, where the
    // string pulled tight touches the inner side of the U.
    ASSERT_EQ(count, 4);
    EXPECT_TRUE(CompareApproximately(points[1], Vector3f(4, 0, 1), 1e-5f));
    EXPECT_TRUE(CompareApproximately(points[2], Vector3f(4, 0, 2), 1e-5f));
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[3], kStraightPathEnd);

    // Overflow: exactly maxStraightPath points, 0x10 and no end flag.
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 2.5f), around.data(), 11, points, flags, refs, &count, 3),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 3);
    EXPECT_NE(flags[2], kStraightPathEnd);
    // An end that fills the buffer exactly is the end.
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 2.5f), around.data(), 11, points, flags, refs, &count, 4),
              kNavMeshSuccess);
    EXPECT_EQ(flags[3], kStraightPathEnd);

    // A corner at the end position is not repeated.
    EXPECT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(4, 0, 1), around.data(), 6, points, flags, refs, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(count, 2);

    EXPECT_EQ(query.FindStraightPath(Vector3f(0, 0, 0), Vector3f(0, 0, 0), around.data(), 0, points, flags, refs, &count, 8), 0x80000008u);
    // Adding 5 << 48 changes the high bits and leaves the polygon index alone, so the reference
    // looks plausible but no longer matches a polygon in the mesh.
    const NavMeshPolyRef stale[] = {u.Poly(0) + (uint64_t(5) << 48)};
    EXPECT_EQ(query.FindStraightPath(Vector3f(0, 0, 0), Vector3f(0, 0, 0), stale, 1, points, flags, refs, &count, 8), 0x80000008u);
}

// Reversing a polygon swaps the two ends of each of its edges. If the corner search took left and
// right straight from the edge order, one of the two windings would bend around the wrong side.
TEST(NavMeshStraightPath, BothWindingsGiveTheSameCorners)
{
    // An L of three quads, built once in the store's winding and once reversed.
    for (bool reversed : {false, true})
    {
        NavMeshTileBuilder builder;
        const auto quad = [&](float x0, float z0, float x1, float z1) {
            std::vector<Vector3f> v = {Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1), Vector3f(x1, 0, z0)};
            if (reversed)
                std::reverse(v.begin(), v.end());
            builder.AddPolygon(v);
        };
        quad(0, 0, 1, 1);
        quad(1, 0, 2, 1);
        quad(1, 1, 2, 2);
        NavMesh mesh;
        const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
        NavMeshQuery query(&mesh, 16);
        const NavMeshPolyRef path[] = {base | 0, base | 1, base | 2};
        Vector3f points[4];
        uint8_t flags[4];
        int count = 0;
        // The straight line would reach x = 1 at z = 1.3, but the edge between the first two quads
        // ends at z = 1. The path must therefore bend at (1, 1), giving 3 points. This call also
        // passes no array for the references.
        ASSERT_EQ(query.FindStraightPath(Vector3f(0.2f, 0, 0.5f), Vector3f(1.5f, 0, 1.8f), path, 3, points, flags, nullptr, &count, 4), kNavMeshSuccess)
            << reversed;
        ASSERT_EQ(count, 3) << reversed;
        EXPECT_TRUE(CompareApproximately(points[1], Vector3f(1, 0, 1), 1e-5f)) << reversed;
    }
}
