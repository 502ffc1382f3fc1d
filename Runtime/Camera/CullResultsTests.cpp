#include "Runtime/Camera/CullResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// A job long enough that workers are still inside it when the results are destroyed.
struct SlowCullJob
{
    std::atomic<int32_t>* finished;
    static void Run(void* userData)
    {
        volatile uint32_t sink = 0;
        for (uint32_t i = 0; i < 2000000; ++i)
            sink = sink + i;
        static_cast<SlowCullJob*>(userData)->finished->fetch_add(1, std::memory_order_release);
    }
};

// Hears the destruction after the results have waited for their jobs, and before
// anything is freed: it notes how many jobs had finished by then.
class FinishedJobsWitness : public CullResultsCustomCallback
{
public:
    explicit FinishedJobsWitness(std::atomic<int32_t>& finished) : m_Finished(finished) {}
    uint32_t GetNodeCount() const override { return 0; }
    uint32_t AddRenderNodes(RenderNodeQueue&, uint32_t start, const RenderNodeLodData&, const LightProbeContext*, PagedScratchBuffer&) override { return start; }
    void OnCullResultsDestroyed() override { seen = m_Finished.load(std::memory_order_acquire); }

    int32_t seen = -1;

private:
    std::atomic<int32_t>& m_Finished;
};
} // namespace

TEST(CullResults, DestructionWaitsForTheJobsOfEveryFenceAndShadowedLight)
{
    for (int workers : {0, 2})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        std::atomic<int32_t> finished{0};
        SlowCullJob job{&finished};
        FinishedJobsWitness witness(finished);
        {
            CullResults results;
            JobFence* fences[] = {&results.occlusionFence, &results.sceneCullingFence, &results.lightCullingFinishFence, &results.lightCullingFence,
                                  &results.reflectionProbeCullingFence};
            for (JobFence* fence : fences)
                ScheduleJob(*fence, &SlowCullJob::Run, &job);
            results.shadowedLights.push_back(std::make_unique<ShadowedLightCulling>());
            ScheduleJob(results.shadowedLights.back()->fence, &SlowCullJob::Run, &job);
            results.customCallbacks.push_back(&witness);
        }
        EXPECT_EQ(6, witness.seen) << workers << " workers";
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    SetJobWorkerCountOverride(-1);
}

// One slow job at a time, on each fence in turn and on the shadowed light's: the others
// are done at once, so destruction that skips waiting for any one of them is seen, not
// only for the one whose job happens to finish last.
TEST(CullResults, DestructionWaitsForTheSlowJobWhicheverFenceHoldsIt)
{
    constexpr int kShadowedLightFence = 5;
    const char* const names[] = {"occlusion", "scene culling", "light culling finish", "light culling", "reflection probe culling", "shadowed light"};
    SetJobWorkerCountOverride(2);
    InitJobSystem();
    for (int slow = 0; slow <= kShadowedLightFence; ++slow)
    {
        std::atomic<int32_t> finished{0};
        SlowCullJob job{&finished};
        FinishedJobsWitness witness(finished);
        {
            CullResults results;
            JobFence* fences[] = {&results.occlusionFence, &results.sceneCullingFence, &results.lightCullingFinishFence, &results.lightCullingFence,
                                  &results.reflectionProbeCullingFence};
            results.shadowedLights.push_back(std::make_unique<ShadowedLightCulling>());
            JobFence& fence = slow == kShadowedLightFence ? results.shadowedLights.back()->fence : *fences[slow];
            ScheduleJob(fence, &SlowCullJob::Run, &job);
            results.customCallbacks.push_back(&witness);
        }
        EXPECT_EQ(1, witness.seen) << "the slow job on the " << names[slow] << " fence";
    }
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}

namespace
{
// Notes each clean-up callback's node, the thread it ran on, and whether the node still
// held its references when it ran. Nodes with a callback hold records of their own, so
// each record's count must be exactly the owner's one plus what the node holds on it.
struct CleanupWitness
{
    static inline std::vector<uint32_t> nodes;
    static inline std::vector<std::thread::id> threads;
    static inline int releasedBeforeCallback = 0;
    static void Run(RenderNodeQueue& queue, uint32_t index)
    {
        nodes.push_back(index);
        threads.push_back(std::this_thread::get_id());
        const RenderNode& node = queue.nodes[index];
        std::vector<const SharedMaterialData*> held;
        if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        {
            for (int32_t m = 0; m < node.materialCount; ++m)
                held.push_back(static_cast<const RenderNodeMaterialSlot*>(node.materials)[m].data);
        }
        else
            held.push_back(static_cast<const SharedMaterialData*>(node.materials));
        for (int32_t m = 0; node.materialEntries != nullptr && m < node.materialCount; ++m)
            held.push_back(node.materialEntries[m].data);
        bool released = false;
        for (const SharedMaterialData* record : held)
            released |= record->GetRefCount() != 1 + std::count(held.begin(), held.end(), record);
        releasedBeforeCallback += released ? 1 : 0;
    }
};
} // namespace

// The last release of a snapshot releases every reference its nodes hold, in each node
// form (one material, a material array, per-slot entries), and runs the clean-up
// callbacks on the releasing thread in node order, each before its node's references go;
// the same with and without job system workers.
TEST(CullResults, TheLastReleaseOfASnapshotReleasesEveryNodeReferenceAndCallsTheCleanUpsInNodeOrder)
{
    constexpr uint32_t kNodes = 5000;
    SharedMaterialData records[3];
    for (const int workers : {-1, 1, 3})
    {
        std::optional<JobSystemScope> jobs;
        if (workers >= 0)
            jobs.emplace(workers);
        CleanupWitness::nodes.clear();
        CleanupWitness::threads.clear();
        CleanupWitness::releasedBeforeCallback = 0;
        std::vector<RenderNodeMaterialSlot> slots(kNodes * 2);
        std::vector<RenderNodeMaterialEntry> entries(kNodes * 2);
        std::vector<uint32_t> expectedCallbacks;
        std::deque<SharedMaterialData> callbackRecords;
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        data->mainQueue.nodes.resize(kNodes);
        data->mainQueue.filledCount = kNodes;
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            // Callback nodes stand alone (every 997th) and in runs of ten across every 250th
            // node, so that a release walking the nodes in blocks would meet callbacks at
            // and across its blocks' borders.
            const uint32_t inQuarter = i % 250;
            const bool withCallback = i % 997 == 0 || inQuarter >= 245 || inQuarter < 5;
            SharedMaterialData& record = withCallback ? callbackRecords.emplace_back() : records[(i / 100) % 3];
            if (i % 7 == 3)
            {
                // Two slots, each with an entry: two references on each record.
                SharedMaterialData& second = withCallback ? callbackRecords.emplace_back() : records[(i + 1) % 3];
                node.materialCount = 2;
                slots[i * 2] = {&record, 0, 0};
                slots[i * 2 + 1] = {&second, 0, 0};
                node.materials = &slots[i * 2];
                node.materialKeys[0] = kRenderNodeMaterialArray;
                entries[i * 2] = {&record, -1};
                entries[i * 2 + 1] = {&second, -1};
                node.materialEntries = &entries[i * 2];
                record.AddRefs(2);
                second.AddRefs(2);
            }
            else
            {
                node.materialCount = 1;
                node.materials = &record;
                record.AddRef();
            }
            if (withCallback)
            {
                node.cleanupCallback = &CleanupWitness::Run;
                expectedCallbacks.push_back(i);
            }
        }
        data->Release();
        for (const SharedMaterialData& record : records)
            EXPECT_EQ(record.GetRefCount(), 1) << workers << " workers";
        for (const SharedMaterialData& record : callbackRecords)
            EXPECT_EQ(record.GetRefCount(), 1) << workers << " workers";
        EXPECT_EQ(CleanupWitness::nodes, expectedCallbacks) << workers << " workers";
        EXPECT_EQ(CleanupWitness::releasedBeforeCallback, 0) << workers << " workers";
        for (const std::thread::id thread : CleanupWitness::threads)
            ASSERT_EQ(thread, std::this_thread::get_id()) << workers << " workers";
    }
}
