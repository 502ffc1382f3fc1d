#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Shaders/TestMaterialAccess.h"

namespace
{
// Kind numbers of this test; 1 fills in jobs through the standard fill step.
constexpr uint32_t kJobFilledType = 1;
constexpr uint32_t kMainThreadType = 2;

class RenderNodeQueueTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            InitJobSystem();
        SetMaterialAccess(&m_Materials);
        RegisterRenderNodeCallbacks(kJobFilledType, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
    }
    void TearDown() override
    {
        m_Queue.Cleanup(false);
        RegisterRenderNodeCallbacks(kJobFilledType, nullptr, nullptr, nullptr, nullptr);
        SetMaterialAccess(nullptr);
        if (GetParam())
        {
            ShutdownJobSystem();
            CleanupJobSystem();
        }
    }

    // n renderers of the type in source 0, all visible, with instance IDs 1..n.
    void MakeScene(int count, uint32_t type)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Renderers.push_back(std::make_unique<NodeTestRenderer>(type));
            m_Renderers.back()->id = static_cast<int32_t>(m_Renderers.size());
            SceneNode node;
            node.renderer = m_Renderers.back().get();
            m_Nodes.push_back(node);
            m_Visible.push_back(static_cast<int32_t>(m_Nodes.size() - 1));
        }
    }
    RenderNodePreparation* Begin(uint32_t extra = 0, RenderNodeLodSlots lod = RenderNodeLodData(), const JobFence* dependency = nullptr)
    {
        RenderNodeVisibleList lists[kRenderNodeSourceCount];
        RenderNodeSourceInfo infos[kRenderNodeSourceCount];
        lists[0] = RenderNodeVisibleList{m_Visible.data(), static_cast<uint32_t>(m_Visible.size()), 0};
        infos[0] = RenderNodeSourceInfo{nullptr, m_Nodes.data(), static_cast<uint32_t>(m_Nodes.size())};
        return PrepareRenderNodeQueueBegin(m_Queue, lists, infos, lod, extra, 0, nullptr, dependency);
    }
    std::vector<int32_t> FilledIDs() const
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            ids.push_back(m_Queue.nodes[i].instanceID);
        return ids;
    }

    TestMaterialAccess m_Materials;
    RenderNodeQueue m_Queue;
    std::vector<std::unique_ptr<NodeTestRenderer>> m_Renderers;
    std::vector<SceneNode> m_Nodes;
    std::vector<int32_t> m_Visible;
};

class FillingProvider : public CustomRenderNodeProvider
{
public:
    explicit FillingProvider(uint32_t count) : m_Count(count) {}
    uint32_t GetNodeCount() const override { return m_Count; }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData&, const LightProbeContext*, PagedScratchBuffer&) override
    {
        firstIndex = start;
        for (uint32_t i = 0; i < m_Count; ++i)
            queue.nodes[start + i].instanceID = -static_cast<int32_t>(i + 1);
        return start + m_Count;
    }
    uint32_t firstIndex = 99;

private:
    uint32_t m_Count;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Workers, RenderNodeQueueTest, ::testing::Bool());

TEST_P(RenderNodeQueueTest, NothingVisibleAndNoExtraNodesDoesNothing)
{
    m_Queue.nodes.resize(3);
    EXPECT_EQ(nullptr, Begin());
    EXPECT_FALSE(PrepareRenderNodeQueueEnd(nullptr, nullptr, 0));
    EXPECT_EQ(3u, m_Queue.nodes.size());
}

TEST_P(RenderNodeQueueTest, ProvidersAloneFillFromTheStartWithoutJobs)
{
    FillingProvider provider(3);
    CustomRenderNodeProvider* providers[] = {&provider};
    RenderNodePreparation* preparation = Begin(provider.GetNodeCount());
    ASSERT_NE(nullptr, preparation);
    EXPECT_EQ(0, GetRenderNodeJobCount(preparation));
    EXPECT_FALSE(PrepareRenderNodeQueueEnd(preparation, providers, 1));
    EXPECT_EQ(0u, provider.firstIndex);
    EXPECT_EQ((std::vector<int32_t>{-1, -2, -3}), FilledIDs());
}

TEST_P(RenderNodeQueueTest, EveryVisibleRendererGetsOneNodeFromJobsOrTheMainThread)
{
    // Alternating kinds: the job-filled kind is filled in place, the other deferred.
    for (int i = 0; i < 700; ++i)
        MakeScene(1, i % 3 == 0 ? kMainThreadType : kJobFilledType);
    RenderNodePreparation* preparation = Begin();
    const int jobs = GetRenderNodeJobCount(preparation);
    EXPECT_GE(jobs, 1);
    EXPECT_LE(jobs, kMaxRenderNodeJobs);
    EXPECT_LE(jobs, (700 + kMinRenderNodesPerJob - 1) / kMinRenderNodesPerJob);
    EXPECT_FALSE(PrepareRenderNodeQueueEnd(preparation, nullptr, 0));

    std::vector<int32_t> ids = FilledIDs();
    ASSERT_EQ(700u, ids.size());
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(i + 1, ids[static_cast<size_t>(i)]);
    for (const auto& renderer : m_Renderers)
        EXPECT_EQ(renderer->GetRendererType() == kMainThreadType, renderer->filledOnMainThread) << renderer->id;
    // Deferred nodes follow the job-filled ones in visible order.
    std::vector<int32_t> deferred;
    for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        if ((m_Queue.nodes[i].instanceID - 1) % 3 == 0)
            deferred.push_back(m_Queue.nodes[i].instanceID);
    EXPECT_TRUE(std::is_sorted(deferred.begin(), deferred.end()));
    EXPECT_EQ("RenderNodeQueue", std::string(m_Queue.pageAllocator.GetName()));
    EXPECT_GE(m_Queue.pageAllocator.GetPageCount(), 1u);
    m_Queue.Cleanup(true);
    EXPECT_EQ(0u, m_Queue.pageAllocator.GetPageCount());
    EXPECT_EQ(0u, m_Queue.GetNodeCount());
}

namespace
{
// Fills its node's probes, which reserves the node's extras, and puts its instance ID into
// their reflection probe box.
class ExtrasTestRenderer : public NodeTestRenderer
{
public:
    using NodeTestRenderer::NodeTestRenderer;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        const int32_t index = NodeTestRenderer::AddAsRenderNode(nodes, context);
        if (index < 0)
            return index;
        FillRenderNodeProbes(0, nullptr, -1, nullptr, context.ExtrasScratch(), nodes[index]);
        if (RenderNodeExtras* extras = nodes[index].extras; extras != nullptr)
            extras->reflectionProbeData[0] = static_cast<float>(id);
        return index;
    }
};
} // namespace

TEST_P(RenderNodeQueueTest, NodeExtrasLastUntilTheCleanUpAndAJobWithoutThemTakesNoPageForThem)
{
    struct Case
    {
        const char* name;
        int plain;
        int withExtras;
    };
    const Case cases[] = {
        {"none with extras", 700, 0},
        {"all with extras", 0, 700},
        {"every other with extras", 350, 350},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Renderers.clear();
        m_Nodes.clear();
        m_Visible.clear();
        for (int i = 0; i < c.plain + c.withExtras; ++i)
        {
            if (i % 2 == 1 ? i / 2 < c.withExtras : i / 2 >= c.plain)
                m_Renderers.push_back(std::make_unique<ExtrasTestRenderer>(kJobFilledType));
            else
                m_Renderers.push_back(std::make_unique<NodeTestRenderer>(kJobFilledType));
            m_Renderers.back()->id = static_cast<int32_t>(m_Renderers.size());
            SceneNode node;
            node.renderer = m_Renderers.back().get();
            m_Nodes.push_back(node);
            m_Visible.push_back(static_cast<int32_t>(m_Nodes.size() - 1));
        }
        RenderNodePreparation* preparation = Begin();
        const uint32_t contexts = static_cast<uint32_t>(std::max(GetRenderNodeJobCount(preparation), 1));
        EXPECT_FALSE(PrepareRenderNodeQueueEnd(preparation, nullptr, 0));
        ASSERT_EQ(700u, m_Queue.GetNodeCount());

        int withExtras = 0;
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = m_Queue.nodes[i];
            const auto& renderer = *m_Renderers[static_cast<size_t>(node.instanceID - 1)];
            const bool fillsExtras = typeid(renderer) == typeid(ExtrasTestRenderer);
            ASSERT_EQ(fillsExtras, node.extras != nullptr) << node.instanceID;
            if (node.extras == nullptr)
                continue;
            ++withExtras;
            EXPECT_EQ(static_cast<float>(node.instanceID), node.extras->reflectionProbeData[0]) << node.instanceID;
        }
        EXPECT_EQ(c.withExtras, withExtras);
        // Material entries need no page of their own here: each job's scratch keeps the one it
        // starts with, and its extras take pages only when it fills some.
        if (c.withExtras == 0)
            EXPECT_EQ(contexts, m_Queue.pageAllocator.GetPageCount());
        else
            EXPECT_GT(m_Queue.pageAllocator.GetPageCount(), contexts);
        m_Queue.Cleanup(true);
        EXPECT_EQ(0u, m_Queue.pageAllocator.GetPageCount());
    }
}

TEST_P(RenderNodeQueueTest, RefusedAndPendingRemovalEntriesProduceNoNode)
{
    MakeScene(6, kMainThreadType);
    MakeScene(6, kJobFilledType);
    m_Renderers[1]->refuses = true;
    m_Renderers[7]->refuses = true;
    m_Nodes[3].flags |= kSceneNodePendingRemoval;
    m_Nodes[9].flags |= kSceneNodePendingRemoval;
    EXPECT_TRUE(PrepareRenderNodeQueueEnd(Begin(), nullptr, 0)) << "fewer nodes than reserved";
    std::vector<int32_t> ids = FilledIDs();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int32_t>{1, 3, 5, 6, 7, 9, 11, 12}), ids);
    EXPECT_EQ(0, m_Renderers[3]->fillCount);
    EXPECT_EQ(0, m_Renderers[9]->fillCount);
    EXPECT_EQ(1, m_Renderers[1]->fillCount);
}

TEST_P(RenderNodeQueueTest, RenderersWhoseMaterialsAreNotReadyAreFilledOnTheMainThread)
{
    m_Materials.Add(5, 1, 1);
    m_Materials.Get(5).data->SetReady(false);
    MakeScene(4, kJobFilledType);
    m_Renderers[2]->materials = {5};
    PrepareRenderNodeQueueEnd(Begin(), nullptr, 0);
    EXPECT_EQ(4u, m_Queue.GetNodeCount());
    EXPECT_TRUE(m_Renderers[2]->filledOnMainThread);
    EXPECT_FALSE(m_Renderers[0]->filledOnMainThread);
    EXPECT_EQ(3, m_Queue.nodes[3].instanceID) << "the deferred node comes last";
    EXPECT_TRUE(m_Materials.Get(5).data->IsReady()) << "the main thread built it";
}

TEST_P(RenderNodeQueueTest, ARendererNotReadyAmongOthersSharingItsReadyMaterialIsFilledOnTheMainThread)
{
    // Renderers one after another in a run share material 4; two of them also use 5,
    // which is not ready: those two, and only those, wait for the main thread.
    m_Materials.Add(4, 1, 1);
    m_Materials.Add(5, 1, 1);
    m_Materials.Get(5).data->SetReady(false);
    MakeScene(300, kJobFilledType);
    for (auto& renderer : m_Renderers)
        renderer->materials = {4};
    m_Renderers[100]->materials = {4, 5};
    m_Renderers[101]->materials = {5};
    PrepareRenderNodeQueueEnd(Begin(), nullptr, 0);
    EXPECT_EQ(300u, m_Queue.GetNodeCount());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        EXPECT_EQ(i == 100 || i == 101, m_Renderers[i]->filledOnMainThread) << i;
}

TEST_P(RenderNodeQueueTest, EntriesNotReadyAtTheEdgesOfRunsAndChunksAreDeferredOnceInEntryOrder)
{
    // j: job-filled kind with a ready material, w: the same kind waiting for a material that
    // is not ready, p: removal pending, m: filled on the main thread. The fill step hands its
    // renderers on a few at a time within chunks of entries; the entries left for the main
    // thread come after the jobs' nodes, each once and in entry order.
    const std::string j8(8, 'j');
    const std::string cases[] = {
        "w",                                   // a run of one, deferred
        std::string(8, 'w') + "j",             // a whole run deferred, the next run fills
        "w" + std::string(6, 'j') + "ww" + std::string(6, 'j') + "w", // first and last entries of two runs
        "jpjpjpjpwjpw",                        // entries skipped inside a run before the deferred ones
        std::string(31, 'j') + "ww" + j8,      // the last entry of a chunk and the first of the next
        "jjjmwjjjjjjjjw" + j8 + j8 + "wm",     // runs broken by the other kind, a short last run
    };
    m_Materials.Add(4, 1, 1);
    m_Materials.Add(5, 1, 1);
    for (const std::string& order : cases)
    {
        m_Queue.Cleanup(true);
        m_Renderers.clear();
        m_Nodes.clear();
        m_Visible.clear();
        m_Materials.Get(5).data->SetReady(false);
        std::vector<int32_t> expected[2]; // the jobs' nodes, then the deferred ones
        for (char kind : order)
        {
            MakeScene(1, kind == 'm' ? kMainThreadType : kJobFilledType);
            m_Renderers.back()->materials = {kind == 'w' ? 5 : 4};
            if (kind == 'p')
                m_Nodes.back().flags |= kSceneNodePendingRemoval;
            else
                expected[kind == 'j' ? 0 : 1].push_back(m_Renderers.back()->id);
        }
        PrepareRenderNodeQueueEnd(Begin(), nullptr, 0);
        std::vector<int32_t> wanted = expected[0];
        wanted.insert(wanted.end(), expected[1].begin(), expected[1].end());
        EXPECT_EQ(wanted, FilledIDs()) << order;
        for (size_t i = 0; i < order.size(); ++i)
        {
            EXPECT_EQ(order[i] == 'w' || order[i] == 'm', m_Renderers[i]->filledOnMainThread) << order << ": entry " << i;
            EXPECT_EQ(order[i] == 'p' ? 0 : 1, m_Renderers[i]->fillCount) << order << ": entry " << i;
        }
    }
}

TEST(RenderNodeBlocks, TheCombineStepFillsGapsFromTheEndOfTheLastBlocks)
{
    struct Case
    {
        std::vector<uint32_t> written; // per block of 4
        std::vector<int32_t> ids;      // ids of the nodes 0..filled-1 afterwards
    };
    // Node k of block b starts with id 10 * b + k.
    const Case cases[] = {
        {{4, 4, 4}, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}},
        {{2, 4, 3}, {0, 1, 22, 21, 10, 11, 12, 13, 20}},
        {{0, 0, 2}, {21, 20}},
        {{1, 0, 0}, {0}},
        {{0, 0, 0}, {}},
        {{3, 1, 0}, {0, 1, 2, 10}},
    };
    for (const Case& c : cases)
    {
        const int blocks = static_cast<int>(c.written.size());
        std::vector<RenderNode> nodes(static_cast<size_t>(4 * blocks));
        JobRange ranges[kMaxRenderNodeJobs];
        uint32_t next[kMaxRenderNodeJobs];
        for (int b = 0; b < blocks; ++b)
        {
            ranges[b] = JobRange{4 * b, 4, blocks};
            next[b] = static_cast<uint32_t>(4 * b) + c.written[static_cast<size_t>(b)];
            for (int k = 0; k < 4; ++k)
                nodes[static_cast<size_t>(4 * b + k)].instanceID = 10 * b + k;
        }
        const uint32_t filled = CombineRenderNodeBlocks(nodes.data(), ranges, next, blocks);
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < filled; ++i)
            ids.push_back(nodes[i].instanceID);
        EXPECT_EQ(c.ids, ids) << c.written[0] << " " << c.written[1] << " " << c.written[2];
    }
}

TEST_P(RenderNodeQueueTest, EachNodeFadesByTheLODManagerOfItsSlot)
{
    // Slot 0 (the scene's groups) and slot 1 (a terrain's trees), each showing one level
    // per group, so a member of that level fades by minus the group's fade.
    const uint8_t sceneMasks[] = {0, 0x1, 0x2};
    const float sceneFades[] = {0, 0.25f, 0.5f};
    const uint8_t treeMasks[] = {0, 0x4};
    const float treeFades[] = {0, 0.75f};
    const RenderNodeLodData slots[] = {{sceneMasks, sceneFades, 3}, {treeMasks, treeFades, 2}};
    const struct
    {
        uint32_t group;
        uint16_t slot;
        uint8_t levels;
        float fade;
    } cases[] = {
        {0, 0, 0x1, 0.0f},     // in no LOD group
        {1, 0, 0x1, -0.25f},   // the scene's group 1
        {2, 0, 0x2, -0.5f},    // the scene's group 2
        {1, 1, 0x4, -0.75f},   // the trees' group 1, not the scene's
        {2, 1, 0x4, 0.0f},     // a group the trees' manager does not have
        {1, 2, 0x1, 0.0f},     // a slot beyond those given
    };
    MakeScene(int(std::size(cases)), kJobFilledType);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        m_Nodes[i].flags |= cases[i].group;
        m_Nodes[i].lodClear = cases[i].slot;
        m_Nodes[i].lodMask = cases[i].levels;
    }
    PrepareRenderNodeQueueEnd(Begin(0, RenderNodeLodSlots(slots, 2)), nullptr, 0);
    ASSERT_EQ(std::size(cases), size_t(m_Queue.GetNodeCount()));
    for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
    {
        const size_t c = size_t(m_Queue.nodes[i].instanceID - 1);
        EXPECT_EQ(cases[c].fade, m_Queue.nodes[i].lodFade) << "case " << c;
    }
}

namespace
{
bool IsEmptyNode(const RenderNode& node)
{
    const RenderNode empty = RenderNode();
    return node.instanceID == 0 && node.renderer == nullptr && node.materials == nullptr && node.materialEntries == nullptr &&
           node.rendererType == empty.rendererType && node.proxyVolumeIndex == empty.proxyVolumeIndex &&
           node.reflectionProbeIndices[0] == empty.reflectionProbeIndices[0] && node.layer == 0 && node.localToWorld.m_Data[0] == 0.0f &&
           node.worldAABB.m_Center.x == 0.0f;
}

// Counts the nodes handed to it that are not empty before it fills them.
class CheckingProvider : public CustomRenderNodeProvider
{
public:
    explicit CheckingProvider(uint32_t count) : m_Count(count) {}
    uint32_t GetNodeCount() const override { return m_Count; }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData&, const LightProbeContext*, PagedScratchBuffer&) override
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            notEmpty += IsEmptyNode(queue.nodes[start + i]) ? 0 : 1;
            queue.nodes[start + i].instanceID = -static_cast<int32_t>(i + 1);
        }
        return start + m_Count;
    }
    int notEmpty = 0;

private:
    uint32_t m_Count;
};
} // namespace

TEST_P(RenderNodeQueueTest, NodesLeftOrHandedOnAfterTheJobsStartEmptyInReusedStorage)
{
    // The queue's storage first holds nodes of another frame; the jobs then leave gaps
    // (refused entries), the main thread fills deferred entries and a provider fills the
    // slots after them: every node filled or kept is a fresh one.
    RenderNode stale = RenderNode();
    stale.instanceID = 777;
    stale.layer = 9;
    stale.proxyVolumeIndex = 3;
    stale.staticBatchId = 5; // no fill writes it: a filled node shows it only when its slot was not emptied first
    m_Queue.nodes.resize(1200, stale);
    m_Queue.Cleanup(true);
    for (int i = 0; i < 700; ++i)
        MakeScene(1, i % 5 == 0 ? kMainThreadType : kJobFilledType);
    for (int i = 0; i < 700; i += 7)
        m_Renderers[size_t(i)]->refuses = true;
    CheckingProvider provider(40);
    CustomRenderNodeProvider* providers[] = {&provider};
    PrepareRenderNodeQueueEnd(Begin(provider.GetNodeCount()), providers, 1);
    EXPECT_EQ(0, provider.notEmpty);
    std::vector<int32_t> ids = FilledIDs();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 777), 0);
    for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        ASSERT_EQ(m_Queue.nodes[i].staticBatchId, 0u) << "node " << i << " was filled over another frame's";
    EXPECT_EQ(ids.size(), size_t(700 - 100 + 40));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.front(), -40);
    EXPECT_EQ(ids.back(), 700);
}

namespace
{
// Writes into its slot and then refuses, as a fill that finds out late that it draws
// nothing may.
class ScribblingRenderer : public NodeTestRenderer
{
public:
    using NodeTestRenderer::NodeTestRenderer;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        nodes[context.nodeIndex].instanceID = 999;
        nodes[context.nodeIndex].staticBatchId = 9;
        return -1;
    }
};
} // namespace

TEST_P(RenderNodeQueueTest, ASlotARefusingRunFillWroteIntoIsEmptyForTheNodesAfterIt)
{
    // Entries in order: 'f' fills in jobs, 'x' is of the same kind but writes into its slot
    // and refuses, 'm' is deferred to the main thread. The deferred nodes and a provider's
    // take the slots after the jobs' nodes, the written one among them.
    const std::string chunk(31, 'f');
    const std::string cases[] = {
        "fxmm",                  // a deferred entry's step right after the refusal
        "mfxm",                  // the chunk was emptied before the run, the next step empties again
        "mffx",                  // the refusal is the block's last entry
        "m" + chunk + "xmm",     // the refusal ends a chunk, the next chunk starts with a deferral
        "mfxmfxf",               // runs and deferrals alternating
    };
    for (const std::string& order : cases)
    {
        m_Queue.Cleanup(true);
        m_Renderers.clear();
        m_Nodes.clear();
        m_Visible.clear();
        for (char kind : order)
        {
            if (kind == 'x')
            {
                m_Renderers.push_back(std::make_unique<ScribblingRenderer>(kJobFilledType));
                m_Renderers.back()->id = static_cast<int32_t>(m_Renderers.size());
                SceneNode node;
                node.renderer = m_Renderers.back().get();
                m_Nodes.push_back(node);
                m_Visible.push_back(static_cast<int32_t>(m_Nodes.size() - 1));
            }
            else
                MakeScene(1, kind == 'm' ? kMainThreadType : kJobFilledType);
        }
        CheckingProvider provider(3);
        CustomRenderNodeProvider* providers[] = {&provider};
        PrepareRenderNodeQueueEnd(Begin(provider.GetNodeCount()), providers, 1);
        EXPECT_EQ(0, provider.notEmpty) << order;
        const size_t refused = size_t(std::count(order.begin(), order.end(), 'x'));
        ASSERT_EQ(size_t(m_Queue.GetNodeCount()), order.size() - refused + 3) << order;
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        {
            EXPECT_NE(m_Queue.nodes[i].instanceID, 999) << order << ": node " << i;
            EXPECT_EQ(m_Queue.nodes[i].staticBatchId, 0u) << order << ": node " << i << " was filled over a refused fill's writes";
        }
    }
}

TEST_P(RenderNodeQueueTest, NodesFilledByTheJobsAreTheNodesOfFillsOneAtATime)
{
    // Runs of renderers sharing materials, several slots, empty slots that take the default
    // material and more distinct materials in a row than a job remembers.
    for (int32_t id = 1; id <= 7; ++id)
        m_Materials.Add(id, 0x10u + uint32_t(id), 0x20u + uint32_t(id), id == 2 ? 2450 : -1);
    MakeScene(900, kJobFilledType);
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        NodeTestRenderer& renderer = *m_Renderers[i];
        renderer.layer = uint32_t(i % 5);
        renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(float(i), 1.0f, 2.0f), Vector3f(0.5f, 0.25f, 1.0f)));
        renderer.Data().sortKey = uint32_t(i);
        const int32_t run = int32_t(i / 40) % 4;
        renderer.materials = run == 0 ? std::vector<int32_t>{1} : run == 1 ? std::vector<int32_t>{2, 1} : run == 2 ? std::vector<int32_t>{int32_t(i % 7) + 1} : std::vector<int32_t>{0, 6, 3};
    }
    EXPECT_FALSE(PrepareRenderNodeQueueEnd(Begin(), nullptr, 0));
    ASSERT_EQ(m_Renderers.size(), size_t(m_Queue.GetNodeCount()));

    RenderNodeQueue expected;
    expected.nodes.resize(m_Renderers.size());
    PagedScratchBuffer scratch(expected.pageAllocator);
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        RenderNodePrepareContext prepare;
        prepare.nodeIndex = uint32_t(i);
        prepare.scratch = &scratch;
        prepare.mainThread = false;
        ASSERT_EQ(int32_t(i), m_Renderers[i]->AddAsRenderNode(expected.nodes.data(), prepare));
    }
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        RenderNode filled = m_Queue.nodes[i];
        RenderNode wanted = expected.nodes[i];
        ASSERT_EQ(wanted.materialCount, filled.materialCount) << "node " << i;
        for (int32_t m = 0; m < wanted.materialCount; ++m)
        {
            EXPECT_EQ(wanted.materialEntries[m].data, filled.materialEntries[m].data) << "node " << i << " slot " << m;
            EXPECT_EQ(wanted.materialEntries[m].customRenderQueue, filled.materialEntries[m].customRenderQueue) << "node " << i << " slot " << m;
        }
        // Every byte but where each node's entries are kept.
        filled.materialEntries = wanted.materialEntries = nullptr;
        ASSERT_EQ(0, std::memcmp(&filled, &wanted, sizeof(RenderNode))) << "node " << i;
    }
    // Both queues hold one reference per entry on each record, besides the table's.
    std::map<const SharedMaterialData*, int> uses;
    for (const RenderNode& node : m_Queue.nodes)
        for (int32_t m = 0; m < node.materialCount; ++m)
            ++uses[node.materialEntries[m].data];
    for (const auto& [record, count] : uses)
        EXPECT_EQ(1 + 2 * count, record->GetRefCount());
    m_Queue.Cleanup(false);
    expected.Cleanup(false);
    for (const auto& [record, count] : uses)
        EXPECT_EQ(1, record->GetRefCount());
}

namespace
{
// Takes part in culling only: no drawable side.
class CullingOnlyRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
};
} // namespace

TEST_P(RenderNodeQueueTest, NodesHoldingTheirRenderersTypeGiveTheNodesOfNodesThatAskTheRenderer)
{
    // j: job-filled kind, m: filled on the main thread, r: refuses, p: removal pending,
    // c: culling only, n: no renderer. Runs are longer than one run fill, and break at
    // every kind of entry.
    const std::string cases[] = {
        std::string(70, 'j'),
        std::string(40, 'j') + "m" + std::string(40, 'j'),
        "jcjnjpjrj",
        "cnjjmmjjpp" + std::string(33, 'j') + "rc",
        "mmcmnjm",
    };
    for (int32_t id = 1; id <= 3; ++id)
        m_Materials.Add(id, 0x10u + uint32_t(id), 0x20u + uint32_t(id), -1);
    CullingOnlyRenderer cullingOnly;
    for (const std::string& order : cases)
    {
        m_Renderers.clear();
        m_Nodes.clear();
        m_Visible.clear();
        for (char kind : order)
        {
            MakeScene(1, kind == 'm' ? kMainThreadType : kJobFilledType);
            NodeTestRenderer& renderer = *m_Renderers.back();
            renderer.layer = uint32_t(m_Renderers.size() % 3);
            renderer.materials = {int32_t(m_Renderers.size() % 3) + 1};
            renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(float(m_Renderers.size()), 0.0f, 1.0f), Vector3f(1.0f, 2.0f, 3.0f)));
            renderer.refuses = kind == 'r';
            SceneNode& node = m_Nodes.back();
            if (kind == 'p')
                node.flags |= kSceneNodePendingRemoval;
            if (kind == 'c' || kind == 'n')
                node.renderer = kind == 'c' ? &cullingOnly : nullptr;
        }
        std::vector<RenderNode> filled[2];
        std::vector<const SharedMaterialData*> entryData[2];
        for (int typed = 0; typed < 2; ++typed)
        {
            for (SceneNode& node : m_Nodes)
                node.rendererType = typed != 0 ? SceneNodeRendererType(node.renderer) : kSceneNodeTypeUnknown;
            PrepareRenderNodeQueueEnd(Begin(), nullptr, 0);
            for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            {
                filled[typed].push_back(m_Queue.nodes[i]);
                ASSERT_EQ(1, filled[typed].back().materialCount) << order;
                entryData[typed].push_back(m_Queue.nodes[i].materialEntries[0].data);
                filled[typed].back().materialEntries = nullptr;
            }
            m_Queue.Cleanup(true);
        }
        ASSERT_EQ(filled[0].size(), filled[1].size()) << order;
        const size_t nodes = size_t(std::count(order.begin(), order.end(), 'j') + std::count(order.begin(), order.end(), 'm'));
        EXPECT_EQ(nodes, filled[1].size()) << order;
        EXPECT_EQ(entryData[0], entryData[1]) << order;
        for (size_t i = 0; i < filled[0].size(); ++i)
            ASSERT_EQ(0, std::memcmp(&filled[0][i], &filled[1][i], sizeof(RenderNode))) << order << ": node " << i;
    }
}

namespace
{
int s_DestroyedRecords = 0;
void CountDestroyedRecord(SharedMaterialData* data)
{
    ++s_DestroyedRecords;
    delete data;
}
} // namespace

TEST(RenderNodeQueueCleanup, EveryReferenceOfTheNodesIsReleasedOnceWhateverRunsTheRecordsMake)
{
    // Nodes by the records they hold: a single material (or an array) and the per-slot
    // entries; -1 for none. Records 0 and 1 are also held outside the queue.
    struct NodeRecords
    {
        std::vector<int> materials;
        std::vector<int> entries;
    };
    const std::vector<std::vector<NodeRecords>> cases = {
        {{{0}, {0}}, {{0}, {0}}, {{0}, {0}}},
        {{{0}, {0}}, {{1}, {1}}, {{0}, {0}}, {{2}, {2}}},
        {{{0, 1, 0}, {0, 1, 0}}, {{1, 1}, {1, 1}}, {{-1}, {-1}}, {{2}, {2}}, {{2}, {2}}},
        {{{-1}, {}}, {{3, -1}, {3, -1}}, {{3}, {3}}},
    };
    for (size_t c = 0; c < cases.size(); ++c)
    {
        s_DestroyedRecords = 0;
        SharedMaterialData* records[4];
        for (SharedMaterialData*& record : records)
            record = new SharedMaterialData(kMemMaterial, &CountDestroyedRecord);
        RenderNodeQueue queue;
        queue.nodes.resize(cases[c].size());
        PagedScratchBuffer scratch(queue.pageAllocator);
        for (size_t n = 0; n < cases[c].size(); ++n)
        {
            const NodeRecords& held = cases[c][n];
            RenderNode& node = queue.nodes[n];
            node.materialCount = int32_t(held.entries.size());
            node.materialEntries = static_cast<RenderNodeMaterialEntry*>(scratch.Reserve(uint32_t(sizeof(RenderNodeMaterialEntry) * held.entries.size())));
            for (size_t m = 0; m < held.entries.size(); ++m)
                node.materialEntries[m] = RenderNodeMaterialEntry{held.entries[m] >= 0 ? AcquireSharedMaterialData(records[held.entries[m]]) : nullptr, -1};
            std::vector<SharedMaterialData*> materials;
            for (int record : held.materials)
                materials.push_back(record >= 0 ? records[record] : nullptr);
            BaseRenderer::FillRenderNodeMaterials(materials.data(), int32_t(materials.size()), scratch, node);
        }
        // The records' own references go: only the nodes and the outside holders keep them.
        AcquireSharedMaterialData(records[0]);
        AcquireSharedMaterialData(records[1]);
        for (SharedMaterialData* record : records)
            ReleaseSharedMaterialData(record);
        std::vector<int> held(4, 0);
        for (const NodeRecords& node : cases[c])
            for (const std::vector<int>* list : {&node.materials, &node.entries})
                for (int record : *list)
                    held[size_t(record >= 0 ? record : 0)] += record >= 0 ? 1 : 0;
        const int unused = int(std::count(held.begin() + 2, held.end(), 0));
        EXPECT_EQ(unused, s_DestroyedRecords) << "case " << c << ": records no node holds went with their own reference";

        queue.Cleanup(false);
        EXPECT_EQ(2, s_DestroyedRecords) << "case " << c << ": records 2 and 3 went with the nodes";
        EXPECT_EQ(1, records[0]->GetRefCount()) << "case " << c;
        EXPECT_EQ(1, records[1]->GetRefCount()) << "case " << c;
        ReleaseSharedMaterialData(records[0]);
        ReleaseSharedMaterialData(records[1]);
        EXPECT_EQ(4, s_DestroyedRecords) << "case " << c;
    }
}

namespace
{
// Runs its own job system with a chosen worker count.
class RenderNodeJobSplitTest : public RenderNodeQueueTest
{
};

// Marks the nodes it fills in jobs, so that a node filled on the main thread shows the
// mark only when its slot was not emptied first.
class JobMarkingRenderer : public NodeTestRenderer
{
public:
    using NodeTestRenderer::NodeTestRenderer;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        const int32_t filled = NodeTestRenderer::AddAsRenderNode(nodes, context);
        if (filled != -1 && !context.mainThread)
            nodes[filled].staticBatchId = mark;
        filledOn = std::this_thread::get_id();
        return filled;
    }
    uint32_t mark = 0;
    std::thread::id filledOn;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(OwnJobSystem, RenderNodeJobSplitTest, ::testing::Values(false));

TEST_P(RenderNodeJobSplitTest, TheNodesAndTheirOrderDependOnTheBlocksNotOnTheJobsTheyRunAs)
{
    // Entries refused, pending removal and filled on the main thread leave gaps in every
    // job's run of nodes.
    constexpr int kEntries = 6000;
    for (int i = 0; i < kEntries; ++i)
    {
        auto renderer = std::make_unique<JobMarkingRenderer>(i % 11 == 5 ? kMainThreadType : kJobFilledType);
        renderer->id = i + 1;
        renderer->mark = uint32_t(i + 1);
        renderer->refuses = i % 7 == 3;
        SceneNode node;
        node.renderer = renderer.get();
        node.flags = i % 13 == 4 ? kSceneNodePendingRemoval : 0;
        m_Nodes.push_back(node);
        m_Visible.push_back(i);
        m_Renderers.push_back(std::move(renderer));
    }
    // On one processor the blocks run on the calling thread, one job each, as a worker
    // there would only take the core from it.
    const struct
    {
        int workers, processors;
    } cases[] = {{1, 8}, {2, 8}, {2, 1}, {1, 1}};
    for (const auto& c : cases)
    {
        const int workers = c.workers;
        // The in-place test reads the processor count while the jobs are scheduled.
        ProcessorCountScope device(c.processors);
        JobSystemScope jobs(workers, c.processors);
        // What one job per block gives: each block's filled entries in order from its
        // start, the gaps closed from the end of the last blocks, then the deferred
        // entries in order.
        JobRange blocks[kMaxRenderNodeJobs];
        const int blockCount = ConfigureRenderNodeBlocks(blocks, kEntries);
        std::vector<RenderNode> model(static_cast<size_t>(kEntries));
        uint32_t next[kMaxRenderNodeJobs];
        std::vector<int32_t> deferred;
        for (int b = 0; b < blockCount; ++b)
        {
            next[b] = uint32_t(blocks[b].start);
            for (int64_t i = blocks[b].start; i < blocks[b].start + blocks[b].count; ++i)
            {
                const NodeTestRenderer& renderer = *m_Renderers[size_t(i)];
                if ((m_Nodes[size_t(i)].flags & kSceneNodePendingRemoval) != 0 || renderer.refuses)
                    continue;
                if (renderer.GetRendererType() == kMainThreadType)
                    deferred.push_back(renderer.id);
                else
                    model[next[b]++].instanceID = renderer.id;
            }
        }
        std::vector<int32_t> expected;
        const uint32_t filled = CombineRenderNodeBlocks(model.data(), blocks, next, blockCount);
        for (uint32_t i = 0; i < filled; ++i)
            expected.push_back(model[i].instanceID);
        expected.insert(expected.end(), deferred.begin(), deferred.end());

        for (auto& renderer : m_Renderers)
            static_cast<JobMarkingRenderer&>(*renderer).filledOn = std::thread::id();
        RenderNodePreparation* preparation = Begin();
        if (c.processors > 1)
        {
            EXPECT_GT(GetRenderNodeJobCount(preparation), blockCount) << workers << " workers: the blocks run as several jobs each";
        }
        else
        {
            EXPECT_EQ(GetRenderNodeJobCount(preparation), blockCount) << workers << " workers on one processor: one job a block";
        }
        PrepareRenderNodeQueueEnd(preparation, nullptr, 0);
        EXPECT_EQ(expected, FilledIDs()) << workers << " workers, " << c.processors << " processors";
        size_t filledElsewhere = 0;
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = m_Queue.nodes[i];
            const JobMarkingRenderer& renderer = static_cast<const JobMarkingRenderer&>(*m_Renderers[size_t(node.instanceID - 1)]);
            ASSERT_EQ(renderer.filledOnMainThread ? 0u : renderer.mark, node.staticBatchId) << "node " << i << " was filled over another's";
            filledElsewhere += renderer.filledOn != std::this_thread::get_id() ? 1 : 0;
        }
        if (c.processors == 1)
        {
            EXPECT_EQ(0u, filledElsewhere) << workers << " workers on one processor: every node filled on the calling thread";
        }
        m_Queue.Cleanup(true);
    }
}

TEST(RenderNodeBlocks, WorkersBeyondTheProcessorsGiveTheBlocksOfTheWorkersThatCanRun)
{
    // Workers beyond the processors beside the scheduling thread only take turns on
    // them, so the same processors get the same split whatever the worker count.
    const auto blocksOf = [](int processors, int workers) {
        JobRange blocks[kMaxRenderNodeJobs];
        int count = 0;
        {
            JobSystemScope jobs(workers, processors);
            count = ConfigureRenderNodeBlocks(blocks, 10000);
        }
        std::vector<std::pair<int64_t, int64_t>> result;
        for (int b = 0; b < count; ++b)
            result.emplace_back(blocks[b].start, blocks[b].count);
        return result;
    };
    const struct
    {
        int processors, workers, sameAsWorkers;
    } cases[] = {{2, 2, 1}, {2, 6, 1}, {4, 8, 3}, {1, 2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(blocksOf(c.processors, c.sameAsWorkers), blocksOf(c.processors, c.workers)) << c.workers << " workers on " << c.processors << " processors";
    // More workers that can run do split more finely.
    EXPECT_LT(blocksOf(8, 1).size(), blocksOf(8, 4).size());
}

namespace
{
// Records whether the job its fill depends on had run when it was filled.
class DependencyCheckingRenderer : public NodeTestRenderer
{
public:
    using NodeTestRenderer::NodeTestRenderer;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        sawDependency = s_DependencyDone->load();
        return NodeTestRenderer::AddAsRenderNode(nodes, context);
    }
    static inline const std::atomic<bool>* s_DependencyDone = nullptr;
    bool sawDependency = false;
};

// Holds the only worker until released, so that a job scheduled after it waits in the queue.
struct HeldWorker
{
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<bool> releasedInTime{false};
    static void Hold(void* userData)
    {
        HeldWorker& held = *static_cast<HeldWorker*>(userData);
        held.started = true;
        held.releasedInTime = SpinUntil([&] { return held.released.load(); });
    }
};
} // namespace

// The nodes are filled only once the job they depend on has run, also when the blocks run
// on the calling thread: there it is still queued behind a busy worker, and the calling
// thread has to run it before the first block.
TEST_P(RenderNodeJobSplitTest, NodesAreFilledAfterTheJobTheyDependOn)
{
    constexpr int kEntries = 3000;
    for (int i = 0; i < kEntries; ++i)
    {
        m_Renderers.push_back(std::make_unique<DependencyCheckingRenderer>(kJobFilledType));
        m_Renderers.back()->id = i + 1;
        SceneNode node;
        node.renderer = m_Renderers.back().get();
        m_Nodes.push_back(node);
        m_Visible.push_back(i);
    }
    const struct
    {
        const char* name;
        int processors;
    } cases[] = {{"one processor: the blocks run here", 1}, {"eight processors: the blocks run as jobs", 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Whether the blocks run here is asked at each preparation, not only when the queue is built.
        ProcessorCountScope device(c.processors);
        std::optional<JobSystemScope> jobs(std::in_place, 1, c.processors);
        std::atomic<bool> dependencyDone{false};
        DependencyCheckingRenderer::s_DependencyDone = &dependencyDone;
        for (auto& renderer : m_Renderers)
            static_cast<DependencyCheckingRenderer&>(*renderer).sawDependency = false;

        HeldWorker held;
        JobFence holding;
        ScheduleJob(holding, &HeldWorker::Hold, &held);
        ASSERT_TRUE(SpinUntil([&] { return held.started.load(); }));
        JobFence dependency;
        ScheduleJob(dependency, [](void* done) { static_cast<std::atomic<bool>*>(done)->store(true); }, &dependencyDone);

        RenderNodePreparation* preparation = Begin(0, RenderNodeLodData(), &dependency);
        held.released = true;
        PrepareRenderNodeQueueEnd(preparation, nullptr, 0);
        SyncFences(&holding, 1);
        EXPECT_TRUE(held.releasedInTime.load());
        ASSERT_EQ(uint32_t(kEntries), m_Queue.GetNodeCount());
        int early = 0;
        for (const auto& renderer : m_Renderers)
            early += static_cast<const DependencyCheckingRenderer&>(*renderer).sawDependency ? 0 : 1;
        EXPECT_EQ(0, early) << "nodes filled before the job they depend on ran";
        m_Queue.Cleanup(true);
        jobs.reset();
        DependencyCheckingRenderer::s_DependencyDone = nullptr;
    }
}

namespace
{
int s_NodeCleanups = 0;
void CountNodeCleanup(RenderNodeQueue&, uint32_t)
{
    ++s_NodeCleanups;
}

// Besides the entries, holds its materials' records as the node's materials (an array
// for several), and with withCleanup a clean-up callback.
class MaterialHoldingRenderer : public NodeTestRenderer
{
public:
    using NodeTestRenderer::NodeTestRenderer;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        const int32_t filled = NodeTestRenderer::AddAsRenderNode(nodes, context);
        if (filled == -1)
            return filled;
        RenderNode& node = nodes[filled];
        std::vector<SharedMaterialData*> records;
        for (int32_t m = 0; node.materialEntries != nullptr && m < node.materialCount; ++m)
            records.push_back(node.materialEntries[m].data);
        FillRenderNodeMaterials(records.data(), int32_t(records.size()), *context.scratch, node);
        if (withCleanup)
            node.cleanupCallback = &CountNodeCleanup;
        return filled;
    }
    bool withCleanup = false;
};

// Fills its nodes after the jobs' with a counted reference on one record each and a
// clean-up callback, as a custom provider's nodes hold theirs.
class MaterialHoldingProvider : public CustomRenderNodeProvider
{
public:
    MaterialHoldingProvider(SharedMaterialData* record, uint32_t count) : m_Record(record), m_Count(count) {}
    uint32_t GetNodeCount() const override { return m_Count; }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData&, const LightProbeContext*, PagedScratchBuffer&) override
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            RenderNode& node = queue.nodes[start + i];
            node.materials = AcquireSharedMaterialData(m_Record);
            node.materialKeys[0] = m_Record->stateKey << 1;
            node.cleanupCallback = &CountNodeCleanup;
        }
        return start + m_Count;
    }

private:
    SharedMaterialData* m_Record;
    uint32_t m_Count;
};
} // namespace

TEST_P(RenderNodeJobSplitTest, EveryMaterialsReferencesComeBackAfterFramesWhateverFilledTheNodes)
{
    // Kinds by letter: j job-filled (entries only), h holding its materials too, m filled
    // on the main thread, r refuses, c holding with a clean-up callback. Materials by
    // digit, 0 being the default material; runs of one material and changes at every node.
    // Without a clean-up callback among the jobs' nodes, the queue releases those by record;
    // a provider's nodes, after them all, hold references and callbacks of their own.
    struct Case
    {
        const char* kinds;
        const char* materials[3];
        bool jobNodesByRecord;
    };
    const Case cases[] = {
        {"jjjjhhhh", {"1", "12", "123"}, true},
        {"jhmjrhjm", {"2", "21", "0"}, true},
        {"hhhhhhhc", {"3", "31", "1"}, false},
        {"mmmmjjjj", {"40", "4", "44"}, true},
    };
    for (int32_t id = 1; id <= 4; ++id)
        m_Materials.Add(id, 0x10u + uint32_t(id), 0x20u + uint32_t(id), id == 3 ? 2450 : -1);
    std::vector<SharedMaterialData*> records{m_Materials.GetDefault()};
    for (int32_t id = 1; id <= 4; ++id)
        records.push_back(m_Materials.Get(id).data);
    std::vector<int> baseline;
    for (SharedMaterialData* record : records)
        baseline.push_back(record->GetRefCount());

    // A provider's nodes come after the jobs' and the main thread's, and release their own.
    MaterialHoldingProvider provider(records[2], 3);
    CustomRenderNodeProvider* providers[] = {&provider};
    const auto checkFrame = [&](const std::string& label, bool jobNodesByRecord) {
        PrepareRenderNodeQueueEnd(Begin(provider.GetNodeCount()), providers, 1);
        std::map<const SharedMaterialData*, int> held;
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = m_Queue.nodes[i];
            if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
                for (int32_t m = 0; m < node.materialCount; ++m)
                    ++held[static_cast<const RenderNodeMaterialSlot*>(node.materials)[m].data];
            else
                ++held[static_cast<const SharedMaterialData*>(node.materials)];
            for (int32_t m = 0; node.materialEntries != nullptr && m < node.materialCount; ++m)
                ++held[node.materialEntries[m].data];
        }
        for (size_t r = 0; r < records.size(); ++r)
            EXPECT_EQ(baseline[r] + held[records[r]], records[r]->GetRefCount()) << label << ": material " << r << " while the nodes hold it";
        uint32_t jobNodes = 0;
        while (jobNodes < m_Queue.GetNodeCount() && m_Queue.nodes[jobNodes].renderer != nullptr &&
               !static_cast<const NodeTestRenderer*>(m_Queue.nodes[jobNodes].renderer)->filledOnMainThread)
            ++jobNodes;
        EXPECT_EQ(jobNodesByRecord ? jobNodes : 0u, m_Queue.recordCountedEnd) << label << ": the nodes released by record";
        // The clean-up does not read the nodes it releases by record: given a clean-up
        // callback and no references of their own, they neither call it nor release anything.
        for (uint32_t i = 0; i < m_Queue.recordCountedEnd; ++i)
        {
            RenderNode& node = m_Queue.nodes[i];
            node.materials = nullptr;
            node.materialKeys[0] = 0;
            node.materialEntries = nullptr;
            node.cleanupCallback = &CountNodeCleanup;
        }
        const int callbacks = int(std::count_if(m_Queue.nodes.begin() + m_Queue.recordCountedEnd, m_Queue.nodes.end(),
                                                [](const RenderNode& node) { return node.cleanupCallback != nullptr; }));
        s_NodeCleanups = 0;
        m_Queue.Cleanup(true);
        EXPECT_EQ(callbacks, s_NodeCleanups) << label;
        for (size_t r = 0; r < records.size(); ++r)
            EXPECT_EQ(baseline[r], records[r]->GetRefCount()) << label << ": material " << r << " after the clean-up";
    };
    // Processors staged, and the workers the job system makes of them; 0: no job system.
    const int processorCounts[] = {0, 2, 4};
    for (int processors : processorCounts)
    {
        std::optional<JobSystemScope> jobs;
        if (processors > 0)
            jobs.emplace(-1, processors);
        for (const Case& c : cases)
        {
            // Enough renderers for several blocks; the scene grows by a second copy of the
            // pattern, then loses every third renderer.
            const size_t kinds = std::strlen(c.kinds);
            const auto addRenderers = [&](size_t count) {
                for (size_t i = 0; i < count; ++i)
                {
                    const char kind = c.kinds[i % kinds];
                    const size_t n = m_Renderers.size();
                    const uint32_t type = kind == 'm' ? kMainThreadType : kJobFilledType;
                    if (kind == 'j')
                        m_Renderers.push_back(std::make_unique<NodeTestRenderer>(type));
                    else
                    {
                        auto holding = std::make_unique<MaterialHoldingRenderer>(type);
                        holding->withCleanup = kind == 'c';
                        m_Renderers.push_back(std::move(holding));
                    }
                    NodeTestRenderer& renderer = *m_Renderers.back();
                    renderer.id = int32_t(n + 1);
                    renderer.refuses = kind == 'r';
                    for (const char* d = c.materials[(n / 7) % 3]; *d != 0; ++d)
                        renderer.materials.push_back(*d - '0');
                    SceneNode node;
                    node.renderer = m_Renderers.back().get();
                    m_Nodes.push_back(node);
                    m_Visible.push_back(int32_t(m_Nodes.size() - 1));
                }
            };
            const std::string label = std::string(c.kinds) + ", " + std::to_string(processors) + " processors";
            m_Renderers.clear();
            m_Nodes.clear();
            m_Visible.clear();
            addRenderers(3 * kMinRenderNodesPerJob);
            checkFrame(label + ", first frame", c.jobNodesByRecord);
            addRenderers(2 * kMinRenderNodesPerJob + 5);
            checkFrame(label + ", renderers added", c.jobNodesByRecord);
            std::vector<int32_t> kept;
            for (size_t v = 0; v < m_Visible.size(); ++v)
                if (v % 3 != 1)
                    kept.push_back(m_Visible[v]);
            m_Visible = kept;
            checkFrame(label + ", renderers removed", c.jobNodesByRecord);
        }
    }
}
