/*
 * Checks the job system from the arithmetic that cuts items into ranges up to jobs run on worker
 * threads. The range tests work on plain values, save one that starts and stops the job system
 * itself for each case; the fixture tests expect it running already, with one worker. Scheduled
 * work is followed through an atomic counter on the test's stack. Its fences are waited on, or the
 * queue holding the job is destroyed, before the counter is read and goes out of scope.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(JobRanges, JobCountFollowsWorkersAndItems)
{
    // The expected counts fit twice the workers plus one, capped at 16 and at the items divided by
    // minIndices, rounded up. So 3 workers give 8, 10 workers would give 22 but stop at 16, and 25
    // items of at least 10 make 3 jobs. No worker gives 1. The limited count starts from the
    // workers alone, under the same caps.
    const struct
    {
        int items, minIndices, workers, expected, limitedToWorkers;
    } cases[] = {
        {1000, 10, 3, 8, 3}, {1000, 10, 10, 16, 10}, {1000, 10, 0, 1, 1}, {25, 10, 8, 3, 3}, {1, 1, 1, 1, 1}, {100000, 1, 128, 16, 16},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CalculateJobCountForWorkers(c.items, c.minIndices, c.workers), c.expected) << c.items << "/" << c.minIndices << " on " << c.workers;
        EXPECT_EQ(CalculateJobCountLimitedToWorkers(c.items, c.minIndices, c.workers), c.limitedToWorkers) << c.items << "/" << c.minIndices << " on " << c.workers;
    }
    // No items still make one job, so that the ranges it sizes are never empty.
    EXPECT_EQ(CalculateJobCountLimitedToWorkers(0, 1, 4), 1);
}

// A split made while the process has fewer processors than workers is cut for the workers
// that can run beside the calling thread; the job count helpers keep counting every worker,
// since some callers' results follow their ranges.
TEST(JobRanges, TheConcurrentWorkersAreTheWorkersThatCanRunBesideTheCaller)
{
    // The concurrent count fits the processors less one for the caller, at least 1 and at most the
    // workers: 3 processors with 4 workers give 2, 1 processor with 3 workers still gives 1. The
    // job counts follow the workers column only, so 4 workers give 10 and 4 on 2, 3 or 16
    // processors.
    const struct
    {
        int processors, workers;
        uint32_t concurrent;
        int jobs, limitedJobs;
    } cases[] = {
        {2, 2, 1, 6, 2}, {2, 4, 1, 10, 4}, {1, 3, 1, 8, 3}, {3, 4, 2, 10, 4}, {16, 4, 4, 10, 4},
    };
    for (const auto& c : cases)
    {
        // Processors and workers are both set before the start, and the override is put back to -1
        // after the cleanup, so that no case leaks its setting into the next.
        ProcessorCountScope device(c.processors);
        SetJobWorkerCountOverride(c.workers);
        InitJobSystem();
        EXPECT_EQ(GetJobQueueThreadCount(), uint32_t(c.workers));
        EXPECT_EQ(GetJobQueueConcurrentWorkerCount(), c.concurrent) << c.processors << " processors, " << c.workers << " workers";
        EXPECT_EQ(CalculateJobCount(100000, 1), c.jobs) << c.processors << " processors, " << c.workers << " workers";
        EXPECT_EQ(CalculateJobCountLimitedToWorkers(100000, 1), c.limitedJobs) << c.processors << " processors, " << c.workers << " workers";
        // A stopped queue has no worker left to run anything.
        ShutdownJobSystem();
        EXPECT_EQ(GetJobQueueConcurrentWorkerCount(), 0u);
        EXPECT_EQ(CalculateJobCount(100000, 1), 1);
        EXPECT_EQ(CalculateJobCountLimitedToWorkers(100000, 1), 1);
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // The helpers also answer with no job system at all: one job, so a caller can size its split
    // without asking first.
    EXPECT_EQ(GetJobQueueConcurrentWorkerCount(), 0u);
    EXPECT_EQ(CalculateJobCount(100000, 1), 1);
    EXPECT_EQ(CalculateJobCountLimitedToWorkers(100000, 1), 1);
}

TEST(JobRanges, BlockRangesSplitTheItemsEvenly)
{
    JobRange ranges[16];
    ASSERT_EQ(ConfigureBlockRanges(ranges, 10, 3), 3);
    // The size is rounded up and the last range takes what is left: 10 items in 3 jobs are 4, 4
    // and 2, not 4, 3 and 3. Each range also carries the number of ranges.
    const JobRange expected[] = {{0, 4, 3}, {4, 4, 3}, {8, 2, 3}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ranges[i].start, expected[i].start) << i;
        EXPECT_EQ(ranges[i].count, expected[i].count) << i;
        EXPECT_EQ(ranges[i].total, expected[i].total) << i;
    }
    // More jobs than items: one item each, and no empty range.
    ASSERT_EQ(ConfigureBlockRanges(ranges, 2, 5), 2);
    EXPECT_EQ(ranges[1].start, 1);
    EXPECT_EQ(ranges[1].count, 1);
}

TEST(JobRanges, CompactingTailsFromTheLastRanges)
{
    JobRange ranges[3] = {{0, 4, 3}, {4, 0, 3}, {8, 2, 3}};
    EXPECT_EQ(RangesEnd(ranges, 3), 10);
    // Each take shortens the last range that still has items, from its end: {8, 2} gives 9, then
    // 8. The third argument is the range that is not taken from, and -1 says that nothing is left
    // above it.
    EXPECT_EQ(TakeLastIndexAbove(ranges, 3, 0), 9);
    EXPECT_EQ(TakeLastIndexAbove(ranges, 3, 0), 8);
    EXPECT_EQ(TakeLastIndexAbove(ranges, 3, 0), -1);  // range 1 is empty, range 0 is the floor
    EXPECT_EQ(RangesEnd(ranges, 3), 4);
    JobRange empty[2] = {{0, 0, 2}, {5, 0, 2}};
    // An empty range does not count towards the end, whatever its start: {5, 0} gives 0 here, not
    // 5.
    EXPECT_EQ(RangesEnd(empty, 2), 0);
}

TEST(JobRanges, BlockedRangesCutRunsAtTheBlockCapacity)
{
    BlockedRanges state(4);
    int added = 0;
    EXPECT_EQ(AppendBlockedRanges(state, 3, added), 0);
    EXPECT_EQ(added, 1);
    // The first run left room for one item in block 0, so the 6 items are cut 1, 4, 1. Offsets
    // restart at 0 with each run, and added is set anew by each call: 3, not 4.
    EXPECT_EQ(AppendBlockedRanges(state, 6, added), 1);
    EXPECT_EQ(added, 3);  // 1 fills the first block, then 4, then 1
    ASSERT_EQ(state.ranges.size(), 4u);
    const BlockRange expected[] = {{0, 3}, {0, 1}, {1, 4}, {5, 1}};
    const int runs[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(state.ranges[i].offset, expected[i].offset) << i;
        EXPECT_EQ(state.ranges[i].count, expected[i].count) << i;
        EXPECT_EQ(state.runIds[i], runs[i]) << i;
    }
    ASSERT_EQ(state.blocks.size(), 3u);
    EXPECT_EQ(state.blocks[0].rangeCount, 2);
    EXPECT_EQ(state.blocks[1].firstRange, 2);
    EXPECT_EQ(state.blocks[2].firstRange, 3);
    // The id that the next run will get, after runs 0 and 1.
    EXPECT_EQ(state.runId, 2);
}

TEST_F(JobSystemTest, StartsTheWorkerAndBackgroundQueues)
{
    EXPECT_EQ(GetJobQueueThreadCount(), 1u);
    EXPECT_STREQ(GetJobQueue().GetWorker(0)->GetName().c_str(), "Job.Worker 0");
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    ASSERT_NE(background, nullptr);
    JobQueue& queue = background->GetQueue();
    ASSERT_EQ(queue.GetWorkerCount(), 16u);
    EXPECT_STREQ(queue.GetWorker(0)->GetName().c_str(), "Background Job.Worker 0");
    EXPECT_STREQ(queue.GetWorker(15)->GetName().c_str(), "Background Job.Worker 15");
    EXPECT_EQ(queue.GetWorker(15)->GetPriority(), kLowestPriority);
    EXPECT_EQ(queue.GetWorker(0)->GetTempAllocatorSize(), 32768u);
    EXPECT_EQ(GetJobQueue().GetWorker(0)->GetTempAllocatorSize(), 262144u);
}

TEST_F(JobSystemTest, SchedulingSyncsTheCallersPreviousFence)
{
    std::atomic<int> counter{0};
    JobFence fence;
    ScheduleJob(fence, &Increment, &counter);
    // The copy keeps the first job's fence within reach, since the second call overwrites the
    // caller's.
    JobFence first = fence;
    ScheduleJob(fence, &Increment, &counter);
    // The first job finished before the second was scheduled.
    EXPECT_TRUE(IsFenceDone(first));
    fence.Sync();
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(counter.load(), 2);
    EXPECT_TRUE(IsFenceDone(JobFence()));
}

TEST_F(JobSystemTest, ArraysForEachAndDependencies)
{
    std::atomic<int> counter{0};
    JobArrayEntry jobs[3] = {{&Increment, &counter}, {&Increment, &counter}, {&Increment, &counter}};
    JobFence arrayFence;
    ScheduleJobArray(arrayFence, jobs, 3);
    JobFence forEach;
    ScheduleJobForEachDepends(forEach, [](void* data, uint32_t) { Increment(data); }, &counter, 5, nullptr, arrayFence);
    JobFence last;
    ScheduleJobDepends(last, &Increment, &counter, forEach);
    // Only the end of the chain is synced; the dependencies bring in the rest: 3 array jobs, 5
    // indices and 1 last job make 9.
    last.Sync();
    EXPECT_EQ(counter.load(), 9);
    EXPECT_TRUE(IsFenceDone(arrayFence));
    JobFence none;
    ScheduleJobArray(none, jobs, 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(JobSystemTest, SyncFencesWaitsForAll)
{
    std::atomic<int> counter{0};
    JobFence fences[4];
    for (JobFence& fence : fences)
        ScheduleJob(fence, &Increment, &counter);
    SyncFences(fences, 4);
    EXPECT_EQ(counter.load(), 4);
    SyncFences(nullptr, 0);
}

TEST_F(JobSystemTest, CombineFences)
{
    std::atomic<int> counter{0};
    JobFence a, b;
    ScheduleJob(a, &Increment, &counter);
    ScheduleJob(b, &Increment, &counter);
    JobFence result;
    // The same fence twice needs no new job: the result is that fence itself, and no dispatcher is
    // needed. Two different fences give a fence of their own, done only after both.
    JobFence same[2] = {a, a};
    CombineFences(result, nullptr, same, 2);
    EXPECT_EQ(result, a);
    JobFence both[2] = {a, b};
    CombineFences(result, GetGlobalJobBatchDispatcher(), both, 2);
    EXPECT_NE(result, a);
    EXPECT_NE(result, b);
    result.Sync();
    EXPECT_TRUE(IsFenceDone(a));
    EXPECT_TRUE(IsFenceDone(b));
    CombineFences(result, nullptr, both, 0);
    EXPECT_TRUE(result.IsEmpty());
}

TEST_F(JobSystemTest, DispatcherHandsOverWhenTheBatchIsFull)
{
    std::atomic<int> counter{0};
    JobBatchDispatcher dispatcher(0, 4);
    JobFence fences[4];
    for (int i = 0; i < 3; ++i)
    {
        dispatcher.ScheduleJob(fences[i], &Increment, &counter);
        EXPECT_EQ(dispatcher.GetPendingJobs(), i + 1);
    }
    // The fourth job fills the batch of 4 and hands over all four, so the fences can be synced
    // without a Flush.
    dispatcher.ScheduleJob(fences[3], &Increment, &counter);
    EXPECT_EQ(dispatcher.GetPendingJobs(), 0);
    for (JobFence& fence : fences)
        fence.Sync();
    EXPECT_EQ(counter.load(), 4);

    JobBatchDispatcher byWorkers;
    EXPECT_EQ(byWorkers.GetBatchSize(), 1);
}

TEST_F(JobSystemTest, DispatcherForEachAndWaitBeforeHandOver)
{
    std::atomic<int> counter{0};
    std::atomic<int> completions{0};
    struct Data
    {
        std::atomic<int>* counter;
        std::atomic<int>* completions;
    } data{&counter, &completions};
    // With no automatic hand-over no worker can take the job early, which makes the check for an
    // unfinished fence below certain rather than a race.
    JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kNeverHandOver);
    JobFence forEach;
    dispatcher.ScheduleJobForEach(forEach, [](void* d, uint32_t) { static_cast<Data*>(d)->counter->fetch_add(1); }, &data, 6,
                                  [](void* d) { static_cast<Data*>(d)->completions->fetch_add(1); });
    // Nothing was handed over: waiting runs the jobs here.
    EXPECT_FALSE(IsFenceDone(forEach));
    forEach.Wait();
    EXPECT_EQ(counter.load(), 6);
    // The completion runs once for the whole job, not once for each of the 6 indices.
    EXPECT_EQ(completions.load(), 1);
    dispatcher.Flush();
}

TEST(AtomicTaggedPointer, TheSixteenByteCompareAndSwapIsLockFreeHere)
{
    EXPECT_TRUE(IsTaggedPointerCompareExchangeLockFree());
}

TEST_F(JobSystemTest, UnrunMainThreadJobsAreDroppedAtShutdown)
{
    std::atomic<int> counter{0};
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&Increment, &counter);
    // Destroying the queue here, while the counter still lives, means that no job left in it can
    // reach the counter later.
    DestroyBackgroundJobQueue();
    EXPECT_EQ(counter.load(), 0);
}

TEST(JobAbort, LogsTheExceptionAndReturns)
{
    LogCapture capture;
    // The request is a flag that outlasts the call, so it is cleared before the test and again
    // after it.
    ClearJobAbortRequest();
    // The call returns like any other: it logs one record and raises the flag, and the code after
    // it goes on running.
    velkor_abort("IndexOutOfRangeException", "Index was outside the bounds of the array.");
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message,
              "IndexOutOfRangeException: Index was outside the bounds of the array.\nThis Exception was thrown from a job compiled with Velkor, which has "
              "limited exception support. Turn off velkor (Jobs -> Enable Velkor Compiler) to inspect full exceptions & stacktraces.");
    EXPECT_EQ(capture.Records()[0].mode, 0x460100);
    EXPECT_EQ(capture.Records()[0].line, -1);
    EXPECT_EQ(capture.Records()[0].exceptionType, "IndexOutOfRangeException");
    EXPECT_TRUE(JobAbortRequested());
    ClearJobAbortRequest();
}
}
