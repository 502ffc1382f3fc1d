#include "Runtime/Camera/CullResults.h"

#include <gtest/gtest.h>

#include <atomic>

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
