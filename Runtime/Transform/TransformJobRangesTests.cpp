/*
 * Checks how lists of storages are cut into job ranges and how their job fences are gathered. The
 * splitting test works from a table of lists and expected (start, count) pairs, while the fence
 * test runs real jobs and so has to start and stop the job system itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Transform/TransformJobRanges.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
TEST(TransformJobRanges, SplittingKeepsRunsOfOneStorageTogether)
{
    // Made-up addresses are enough here, since SplitTransformBatches compares the pointers and
    // does not follow them.
    TransformHierarchy* A = reinterpret_cast<TransformHierarchy*>(0x10);
    TransformHierarchy* B = reinterpret_cast<TransformHierarchy*>(0x20);
    TransformHierarchy* C = reinterpret_cast<TransformHierarchy*>(0x30);
    struct Case
    {
        std::vector<TransformHierarchy*> storages;
        uint32_t maxRanges;
        std::vector<std::pair<int64_t, int64_t>> expected;
    } cases[] = {
        {{nullptr, A, A, A, B, C, C}, 16, {{1, 3}, {4, 1}, {5, 2}}},
        {{A, A, A}, 16, {{0, 3}}},
        {{}, 16, {}},
        {{nullptr, nullptr}, 16, {}},
        {{A, B, C, A}, 2, {{0, 2}, {2, 2}}},
        {{A, A, A, A, B, C}, 2, {{0, 4}, {4, 2}}},  // size 3 extended over the run of A
        {{A, B, C}, 1, {{0, 3}}},
    };
    for (const Case& c : cases)
    {
        TransformAccessRange ranges[16];
        // In the first case size is (7 - 1 + 16) / 16 = 1. The null is skipped, and each range
        // then grows over its run, giving (1, 3), (4, 1) and (5, 2).
        uint32_t n = SplitTransformBatches(c.storages.data(), static_cast<uint32_t>(c.storages.size()), c.maxRanges, ranges);
        ASSERT_EQ(c.expected.size(), n) << c.storages.size();
        for (uint32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(c.expected[i].first, ranges[i].start);
            EXPECT_EQ(c.expected[i].second, ranges[i].count);
            EXPECT_EQ(static_cast<int64_t>(n), ranges[i].total);
        }
    }
}

void DoNothing(void*) {}

TEST(TransformJobRanges, FencesAreCollectedOncePerRunAndCleared)
{
    SetJobWorkerCountOverride(1);
    InitJobSystem();
    TransformHierarchy* storages[4];
    for (TransformHierarchy*& h : storages)
        h = CreateTestHierarchy({-1});
    JobFence first, second;
    ScheduleJob(first, &DoNothing, nullptr);
    ScheduleJob(second, &DoNothing, nullptr);
    storages[0]->fence = first;
    storages[1]->fence = first;
    storages[3]->fence = second;

    JobFence collected[4];
    // Slots 0 and 1 share a fence, which is taken once, and the empty one in slot 2 is skipped, so
    // two remain.
    EXPECT_EQ(2u, CollectUniqueFences(storages, 4, collected));
    EXPECT_EQ(first, collected[0]);
    EXPECT_EQ(second, collected[1]);
    for (TransformHierarchy* h : storages)
        EXPECT_TRUE(h->fence.IsEmpty());
    // The storages' own fences are cleared by now, so the jobs have to be waited for through the
    // collected copies.
    SyncFences(collected, 2);
    for (TransformHierarchy* h : storages)
        TransformHierarchy::Destroy(h);
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}
} // namespace
