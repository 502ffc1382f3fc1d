/*
 * These tests run the renderer culling jobs on hand-built sources and compare the visible lists
 * with an expectation worked out from the node index alone. MakeSource gives nodes a reason to
 * fail by divisibility of their index, and ExpectedSurvivors applies the same three divisors, so
 * the two must change together. A cull test sets the planes, attaches its sources, allocates the
 * index lists, schedules and then syncs the fence before it reads a list. The block split and the
 * source count are checked separately, without scheduling.
 */
#include "Runtime/Graphics/RenderScene/Culling/RendererCullingJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
class PlainSceneRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
};

// Nodes of one source and what a cull of them through the jobs keeps.
struct CullingSource
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

// A source of `count` nodes inside the culling box, with every third one outside it,
// every seventh shadows only and every eleventh on layer 5, which the mask leaves out.
CullingSource MakeSource(int32_t count, PlainSceneRenderer& renderer)
{
    // Nodes and bounds are pushed in step, so index i names the same object in both. Index 0 is
    // divisible by 3, 7 and 11 and fails all three tests at once. The nodes borrow the renderer,
    // which has to outlive the source.
    CullingSource source;
    for (int32_t i = 0; i < count; ++i)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.sceneHandle = 1;
        node.layer = i % 11 == 0 ? 5 : 0;
        if (i % 7 == 0)
            node.flags = kShadowCastingShadowsOnly << kSceneNodeShadowModeShift;
        source.nodes.push_back(node);
        // A center at x = 100 lies far beyond the plane with normal (-1, 0, 0) and distance 10:
        // -100 + 10 = -90, while a center at the origin gives 10.
        source.bounds.push_back(AABB(Vector3f(i % 3 == 0 ? 100.0f : 0.0f, 0, 0), Vector3f(1, 1, 1)));
    }
    return source;
}

std::vector<int32_t> ExpectedSurvivors(int32_t count)
{
    // For a count of 12 this is {1, 2, 4, 5, 8, 10}. The ascending order matters, because the
    // tests compare whole vectors and so also check that blocks are joined in order.
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < count; ++i)
        if (i % 3 != 0 && i % 7 != 0 && i % 11 != 0)
            kept.push_back(i);
    return kept;
}

// The six planes of the box [-10, 10] on every axis.
void SetBoxPlanes(CullingParameters& parameters)
{
    const Vector3f normals[] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int i = 0; i < 6; ++i)
        parameters.cullingPlanes[i] = Plane(normals[i], 10.0f);
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~(1u << 5);
}

void UseSource(CullResults& results, int list, CullingSource& source)
{
    // Stores raw pointers into the vectors: the source must neither grow nor go away until the
    // cull has been synced.
    results.parameters.renderers[list] = {source.bounds.data(), source.nodes.data(), int32_t(source.nodes.size())};
}

std::vector<int32_t> Indices(const IndexList& list) { return std::vector<int32_t>(list.indices, list.indices + list.count); }

// Blocks run side by side: the record only counts.
struct CallbackRecord
{
    std::atomic<int32_t> calls{0};
    std::atomic<int32_t> entries{0};
};

// Drops the odd node indices, counting the calls and the entries it is handed.
void DropOddNodes(const SceneNode*, const AABB*, IndexList& list, void* userData)
{
    CallbackRecord& record = *static_cast<CallbackRecord*>(userData);
    record.calls.fetch_add(1);
    record.entries.fetch_add(list.count);
    // Compacts in place: kept never passes i, so a write only hits an entry already read. {1, 2,
    // 4, 5} becomes {2, 4} with a count of 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.indices[i] % 2 == 0)
            list.indices[kept++] = list.indices[i];
    list.count = kept;
}
} // namespace

TEST(RendererCullingJobs, BlocksHoldAtLeast256NodesAndAtMostSixteenAreMade)
{
    // The cases sit on the edges of each limit: 511 / 256 gives 1 block and 512 / 256 gives 2.
    // With 100000 nodes the workers decide: 2 * 1 + 2 = 4, 2 * 4 + 2 = 10, and 2 * 12 + 2 = 26 is
    // capped at 16.
    struct Case
    {
        int32_t nodes, workers, blocks;
    } cases[] = {
        {0, 4, 0}, {1, 4, 1}, {255, 4, 1}, {511, 4, 1}, {512, 4, 2}, {600, 4, 2}, {100000, 0, 1}, {100000, 1, 4}, {100000, 4, 10}, {100000, 12, 16},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.blocks, GetRendererCullingBlockCount(test.nodes, test.workers)) << test.nodes << " nodes, " << test.workers << " workers";
}

TEST(RendererCullingJobs, CountUsedCullingSourcesCountsTheSourcesWithNodes)
{
    RendererCullList sources[kRendererListCount];
    EXPECT_EQ(0, CountUsedCullingSources(sources));
    // Four nodes in two sources must give 2, not 4.
    sources[1].count = 3;
    sources[4].count = 1;
    EXPECT_EQ(2, CountUsedCullingSources(sources));
}

TEST(RendererCullingJobs, EverySourceKeepsItsVisibleNodesInOrderWithAnyWorkerCount)
{
    PlainSceneRenderer renderer;
    CullingSource dynamicPart = MakeSource(3000, renderer);
    CullingSource intermediate = MakeSource(40, renderer);
    for (int workers : {-1, 0, 1, 4})
    {
        // -1 starts no job system, so the cull runs inside the schedule call. With 4 workers the
        // 3000 nodes are cut into 10 blocks, while the 40 nodes stay in one.
        std::optional<JobSystemScope> jobs;
        if (workers >= 0)
            jobs.emplace(workers);
        {
            CullResults results;
            SetBoxPlanes(results.parameters);
            UseSource(results, kDynamicRendererList, dynamicPart);
            UseSource(results, 3, intermediate);
            // Comes after UseSource because the lists are sized by the node counts of the attached
            // sources.
            AllocateCameraIndexLists(results);
            // Stale entries of a list whose source has no nodes are dropped.
            results.visible[2].list.count = 5;
            ScheduleRendererCulling(results.sceneCullingFence, JobFence(), results);
            results.sceneCullingFence.Sync();
            EXPECT_EQ(ExpectedSurvivors(3000), Indices(results.visible[kDynamicRendererList].list)) << workers << " workers";
            EXPECT_EQ(ExpectedSurvivors(40), Indices(results.visible[3].list)) << workers << " workers";
            for (int list : {0, 2, 4, 5})
                EXPECT_EQ(0, results.visible[list].list.count) << "list " << list;
        }
    }
}

TEST(RendererCullingJobs, ThePerNodeCallbackFiltersEachBlockAfterTheOtherTests)
{
    PlainSceneRenderer renderer;
    CullingSource source = MakeSource(1200, renderer);
    SetJobWorkerCountOverride(2);
    InitJobSystem();
    {
        // The inner scope destroys the results before the job system is shut down.
        CullResults results;
        SetBoxPlanes(results.parameters);
        CallbackRecord record;
        results.parameters.customCull = &DropOddNodes;
        results.parameters.customCullUserData = &record;
        UseSource(results, kDynamicRendererList, source);
        AllocateCameraIndexLists(results);
        ScheduleRendererCulling(results.sceneCullingFence, JobFence(), results);
        results.sceneCullingFence.Sync();
        std::vector<int32_t> expected;
        for (int32_t index : ExpectedSurvivors(1200))
            if (index % 2 == 0)
                expected.push_back(index);
        EXPECT_EQ(expected, Indices(results.visible[kDynamicRendererList].list));
        // 1200 / 256 = 4 is below 2 * 2 + 2 = 6, so four blocks of 300 nodes each call the
        // callback once.
        EXPECT_EQ(GetRendererCullingBlockCount(1200, 2), record.calls.load()) << "one call per block";
        EXPECT_EQ(int32_t(ExpectedSurvivors(1200).size()), record.entries.load()) << "the callback sees only what the other tests kept";
    }
    ShutdownJobSystem();
    CleanupJobSystem();
    // Replaces the override of 2 so that it does not carry over into later tests.
    SetJobWorkerCountOverride(-1);
}
