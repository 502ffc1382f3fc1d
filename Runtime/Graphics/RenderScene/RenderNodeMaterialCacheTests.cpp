#include "Runtime/Graphics/RenderScene/RenderNodeMaterialCache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/TestMaterialAccess.h"

namespace
{
class RenderNodeMaterialCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { SetMaterialAccess(&m_Materials); }
    void TearDown() override { SetMaterialAccess(nullptr); }

    struct Filled
    {
        std::vector<std::vector<RenderNodeMaterialEntry>> entries;
        std::map<const SharedMaterialData*, int> counts;
        // The references the nodes hold by record, and what the cache's ledger lists.
        std::map<const SharedMaterialData*, int> held;
        std::map<const SharedMaterialData*, int> ledger;
    };

    // Fills one node per material list the way a job fills a renderer's node: the entries
    // without building, then the node's own references on the entries' records (as the
    // renderers that draw their entries do). The counts are read once the cache, when one
    // is used, has gone; the queue still holds the nodes then.
    Filled FillNodes(const std::vector<std::vector<int32_t>>& lists, RenderNodeQueue& queue, bool cached)
    {
        Filled filled;
        queue.nodes.resize(lists.size());
        PagedScratchBuffer scratch(queue.pageAllocator);
        dynamic_array<RenderNodeRecordReferences> ledger;
        {
            std::unique_ptr<RenderNodeMaterialCache> cache = cached ? std::make_unique<RenderNodeMaterialCache>(scratch, &ledger) : nullptr;
            for (size_t i = 0; i < lists.size(); ++i)
            {
                NodeTestRenderer renderer;
                renderer.materials = lists[i];
                RenderNode& node = queue.nodes[i];
                BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(renderer, scratch, node);
                std::vector<SharedMaterialData*> records;
                for (int32_t m = 0; m < node.materialCount; ++m)
                    records.push_back(node.materialEntries[m].data);
                // Every third node draws its first slot with a record the cache does not list.
                if (i % 3 == 2 && !records.empty())
                    records[0] = m_Unlisted;
                BaseRenderer::FillRenderNodeMaterials(records.data(), int32_t(records.size()), scratch, node);
                filled.entries.emplace_back(node.materialEntries, node.materialEntries + node.materialCount);
                for (SharedMaterialData* record : records)
                    filled.held[record] += record != nullptr ? 1 : 0;
                for (int32_t m = 0; m < node.materialCount; ++m)
                    filled.held[node.materialEntries[m].data] += node.materialEntries[m].data != nullptr ? 1 : 0;
            }
        }
        for (const RenderNodeRecordReferences& references : ledger)
            filled.ledger[references.data] += references.count;
        std::erase_if(filled.held, [](const auto& record) { return record.second == 0; });
        for (const auto& list : filled.entries)
            for (const RenderNodeMaterialEntry& entry : list)
                if (entry.data != nullptr)
                    filled.counts[entry.data] = entry.data->GetRefCount();
        filled.counts[m_Unlisted] = m_Unlisted->GetRefCount();
        return filled;
    }

    TestMaterialAccess m_Materials;
    SharedMaterialData* m_Unlisted = m_Materials.Add(1000, 7, 7);
};

// Counts the destruction of the records made with it.
int s_Destroyed = 0;
void CountDestroyed(SharedMaterialData* data)
{
    ++s_Destroyed;
    delete data;
}
} // namespace

TEST(RenderNodeMaterialCacheScope, ACacheServesFillsIntoItsScratchOnItsThreadUntilItGoes)
{
    PageAllocator pages;
    pages.Initialize("RenderNodeMaterialCacheScope", kMemRenderer);
    const PagedScratchBuffer first(pages);
    const PagedScratchBuffer second(pages);
    EXPECT_EQ(nullptr, RenderNodeMaterialCache::GetCurrent(first));
    {
        RenderNodeMaterialCache outer(first);
        EXPECT_EQ(&outer, RenderNodeMaterialCache::GetCurrent(first));
        EXPECT_EQ(nullptr, RenderNodeMaterialCache::GetCurrent(second));
        {
            RenderNodeMaterialCache inner(second);
            EXPECT_EQ(&inner, RenderNodeMaterialCache::GetCurrent(second));
            EXPECT_EQ(nullptr, RenderNodeMaterialCache::GetCurrent(first)) << "fills into the outer scratch count at once meanwhile";
        }
        EXPECT_EQ(&outer, RenderNodeMaterialCache::GetCurrent(first));
        EXPECT_EQ(nullptr, RenderNodeMaterialCache::GetCurrent(second));
    }
    EXPECT_EQ(nullptr, RenderNodeMaterialCache::GetCurrent(first));
}

TEST_F(RenderNodeMaterialCacheTest, FillsUnderACacheGiveTheEntriesAndCountsOfFillsWithout)
{
    m_Materials.Add(1, 0x10, 0x20);
    m_Materials.Add(2, 0x11, 0x21, 2450);
    m_Materials.Add(3, 0x12, 0x22, 3000);
    m_Materials.Get(3).data->SetReady(false); // loaded, not ready: no record, its queue
    m_Materials.Add(4, 0x13, 0x23);
    m_Materials.Get(4).loaded = false; // the default material's record
    for (int32_t id = 5; id <= 9; ++id)
        m_Materials.Add(id, uint32_t(id), uint32_t(id));
    // Repeats, several slots, no material (0) and a missing one (77) take the default,
    // and more materials in a row than the cache lists at once.
    const std::vector<std::vector<int32_t>> lists = {
        {1}, {1}, {1, 2}, {2, 1}, {3}, {3, 1}, {4}, {0}, {77}, {5, 6, 7, 8, 9}, {1}, {9, 5}, {}, {1, 1}, {6}, {4, 4, 2},
    };
    RenderNodeQueue plainQueue;
    const Filled plain = FillNodes(lists, plainQueue, false);
    RenderNodeQueue cachedQueue;
    const Filled cached = FillNodes(lists, cachedQueue, true);

    ASSERT_EQ(plain.entries.size(), cached.entries.size());
    for (size_t i = 0; i < lists.size(); ++i)
    {
        ASSERT_EQ(plain.entries[i].size(), cached.entries[i].size()) << "node " << i;
        for (size_t m = 0; m < plain.entries[i].size(); ++m)
        {
            EXPECT_EQ(plain.entries[i][m].data, cached.entries[i][m].data) << "node " << i << " slot " << m;
            EXPECT_EQ(plain.entries[i][m].customRenderQueue, cached.entries[i][m].customRenderQueue) << "node " << i << " slot " << m;
        }
    }
    // Each queue's nodes hold the same references: the record's count with both queues'
    // nodes is the table's one and twice each queue's share.
    for (const auto& [record, count] : cached.counts)
        EXPECT_EQ(2 * plain.counts.at(record) - 1, count) << "a record held " << count << " times";
    // The cached fill's ledger lists every reference its nodes hold, by record, once; the
    // plain fill's lists none.
    EXPECT_EQ(cached.held, cached.ledger);
    EXPECT_TRUE(plain.ledger.empty());

    plainQueue.Cleanup(false);
    cachedQueue.Cleanup(false);
    for (const auto& [record, count] : cached.counts)
        EXPECT_EQ(1, record->GetRefCount()) << "only the table holds each record once the nodes are gone";
    EXPECT_EQ(1, m_Materials.GetDefault()->GetRefCount());
}

TEST_F(RenderNodeMaterialCacheTest, ARecordTheMaterialDropsWhileACacheListsItLivesUntilTheNodesGo)
{
    s_Destroyed = 0;
    TestMaterialAccess::Entry& entry = m_Materials.Get(5);
    entry.data = new SharedMaterialData(kMemMaterial, &CountDestroyed);
    entry.data->SetReady(true);
    SharedMaterialData* record = entry.data;
    RenderNodeQueue queue;
    queue.nodes.resize(3);
    PagedScratchBuffer scratch(queue.pageAllocator);
    PagedScratchBuffer otherScratch(queue.pageAllocator);
    RenderNode other = RenderNode();
    {
        RenderNodeMaterialCache cache(scratch);
        NodeTestRenderer renderer;
        renderer.materials = {5};
        for (RenderNode& node : queue.nodes)
            BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(renderer, scratch, node);
        // A fill into a scratch the cache does not serve (another job's, run while this
        // one waits) takes its reference at once.
        BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(renderer, otherScratch, other);
        ASSERT_EQ(record, other.materialEntries[0].data);
        EXPECT_EQ(3, record->GetRefCount());
        ReleaseSharedMaterialData(other.materialEntries[0].data);
        // The material lets go of its record while the nodes' references are not all counted.
        ReleaseSharedMaterialData(entry.data);
        entry.data = nullptr;
        EXPECT_EQ(0, s_Destroyed);
        EXPECT_EQ(1, record->GetRefCount());
    }
    EXPECT_EQ(3, record->GetRefCount()) << "one per node once the cache has gone";
    queue.Cleanup(false);
    EXPECT_EQ(1, s_Destroyed);
}
