#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(JobWorkerCount, FollowsTheProcessorCountWithinBounds)
{
    const struct
    {
        int requested;
        int processors;
        uint32_t expected;
    } cases[] = {
        {-1, 1, 1}, {-1, 2, 1}, {-1, 4, 3}, {-1, 200, 128}, {-1, 0, 1}, {0, 8, 1}, {5, 2, 5}, {500, 2, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculateJobWorkerCount(c.requested, c.processors), c.expected) << c.requested << " " << c.processors;
}

TEST(JobQueue, AwakeWorkersLeaveTheSchedulingThreadAProcessor)
{
    const struct
    {
        int processors;
        uint32_t workers;
        uint32_t expected;
    } cases[] = {
        {1, 2, 1}, {2, 2, 1}, {2, 4, 1}, {3, 4, 2}, {5, 4, 4}, {16, 4, 4}, {8, 0, 0},
    };
    for (const auto& c : cases)
    {
        ProcessorCountScope device(c.processors);
        JobQueue queue(c.workers, 65536, -1, 3, "Test", "Worker");
        EXPECT_EQ(queue.GetAwakeWorkerLimit(), c.expected) << c.processors << " processors, " << c.workers << " workers";
    }
}

struct OverlapRecord
{
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<int> finished{0};
};

// Each iteration stays running long enough for a second awake worker to start one too.
void RunAndRecordOverlap(void* data, uint32_t)
{
    OverlapRecord& record = *static_cast<OverlapRecord*>(data);
    const int running = record.running.fetch_add(1) + 1;
    int most = record.mostRunning.load();
    while (running > most && !record.mostRunning.compare_exchange_weak(most, running))
    {
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (std::chrono::steady_clock::now() < until)
        Thread::YieldProcessor();
    record.running.fetch_sub(1);
    record.finished.fetch_add(1);
}

// On two processors with four workers, jobs that nobody waits for wake one worker, which
// runs them all: the others would only take turns on the processors with it.
TEST(JobQueue, MoreWorkersThanProcessorsWakeOnlyAsManyAsFit)
{
    ProcessorCountScope device(2);
    JobQueue queue(4, 65536, -1, 3, "Test", "Worker");
    ASSERT_TRUE(SpinUntil([&] { return queue.GetSleepingWorkerCount() == 4; }));
    for (int priority : {kJobPriorityReady, kJobPriorityQueued})
    {
        OverlapRecord record;
        queue.ScheduleJobForEach(&RunAndRecordOverlap, &record, 12, nullptr, queue.GetNoDependency(), priority);
        for (int i = 0; i < 4; ++i)
            queue.ScheduleJobForEach(&RunAndRecordOverlap, &record, 1, nullptr, queue.GetNoDependency(), priority);
        ASSERT_TRUE(SpinUntil([&] { return record.finished.load() == 16; })) << "priority " << priority;
        EXPECT_EQ(record.mostRunning.load(), 1) << "priority " << priority;
        ASSERT_TRUE(SpinUntil([&] { return queue.GetSleepingWorkerCount() == 4; })) << "priority " << priority;
    }
}

struct WaitOnQueuedRequest
{
    JobQueue* queue = nullptr;
    std::atomic<bool> requestDone{false};
    std::atomic<bool> waiterDone{false};
    std::atomic<bool> gaveUp{false};
};

void FinishRequest(void* data)
{
    static_cast<WaitOnQueuedRequest*>(data)->requestDone.store(true);
}

// A long job that queues a request on its own queue and polls for it, outside fences.
void WaitForQueuedRequest(void* data)
{
    WaitOnQueuedRequest* wait = static_cast<WaitOnQueuedRequest*>(data);
    wait->queue->ScheduleJob(&FinishRequest, wait, wait->queue->GetNoDependency(), kJobPriorityQueued);
    const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!wait->requestDone.load())
    {
        if (std::chrono::steady_clock::now() > budget)
        {
            wait->gaveUp.store(true);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    wait->waiterDone.store(true);
}

TEST(JobQueue, AQueueOfBlockingJobsWakesAWorkerForWhatARunningJobWaitsOn)
{
    ProcessorCountScope device(2);
    JobQueue queue(2, 65536, -1, 3u | JobQueue::kFlagJobsMayBlock, "Test", "Worker");
    EXPECT_EQ(queue.GetAwakeWorkerLimit(), 2u);
    ASSERT_TRUE(SpinUntil([&] { return queue.GetSleepingWorkerCount() == 2; }));
    WaitOnQueuedRequest wait;
    wait.queue = &queue;
    queue.ScheduleJob(&WaitForQueuedRequest, &wait, queue.GetNoDependency(), kJobPriorityQueued);
    ASSERT_TRUE(SpinUntil([&] { return wait.waiterDone.load(); }));
    EXPECT_FALSE(wait.gaveUp.load());
    EXPECT_TRUE(wait.requestDone.load());
}

TEST(JobQueue, NamesItsWorkers)
{
    JobQueue queue(3, 65536, -1, 3, "Job", "Worker");
    ASSERT_EQ(queue.GetWorkerCount(), 3u);
    EXPECT_STREQ(queue.GetWorker(0)->GetName().c_str(), "Job.Worker 0");
    EXPECT_STREQ(queue.GetWorker(2)->GetName().c_str(), "Job.Worker 2");
    EXPECT_EQ(queue.GetWorker(0)->GetTempAllocatorSize(), 65536u);
    EXPECT_EQ(queue.GetWorker(3), nullptr);
}

// Every test below runs with no worker (waiters do all the work), one worker (a 2-core
// machine) and several.
class JobQueueWorkers : public ::testing::TestWithParam<uint32_t>
{
protected:
    JobQueue queue{GetParam(), 65536, -1, 3, "Test", "Worker"};
};

struct ThreadRecord
{
    ThreadId thread{};
    std::atomic<int> runs{0};
};

void RecordThread(void* data)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(data);
    record->thread = Thread::GetCurrentThreadID();
    record->runs.fetch_add(1);
}

TEST_P(JobQueueWorkers, ScheduledJobsRunOnceAndTheirFencesComplete)
{
    for (int priority : {kJobPriorityQueued, kJobPriorityReady})
    {
        std::atomic<int> counter{0};
        std::vector<JobFence> fences;
        for (int i = 0; i < 200; ++i)
            fences.push_back(queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), priority));
        for (const JobFence& fence : fences)
            queue.WaitForGroup(fence.group, fence.version);
        for (const JobFence& fence : fences)
            EXPECT_TRUE(queue.IsGroupComplete(fence.group, fence.version));
        EXPECT_EQ(counter.load(), 200) << "priority " << priority;
    }
}

TEST_P(JobQueueWorkers, WaitingOnAGroupNeverKickedRunsItsJobOnTheWaiter)
{
    ThreadRecord record;
    JobGroup* group = queue.CreateJobGroup(1, queue.GetNoDependency());
    queue.SetJob(group, 0, &RecordThread, &record);
    // Prepared as for a batch that is handed over later: nobody else can run it yet.
    JobFence fence = queue.PrepareBatchedGroup(group);
    EXPECT_FALSE(queue.IsGroupComplete(fence.group, fence.version));
    queue.WaitForGroup(fence.group, fence.version);
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_TRUE(Thread::EqualThreadID(record.thread, Thread::GetCurrentThreadID()));
    // Handing the finished group over later neither runs it again nor loses it.
    queue.ScheduleGroups(group, group);
    JobFence next = queue.ScheduleJob(&RecordThread, &record, queue.GetNoDependency(), kJobPriorityQueued);
    queue.WaitForGroup(next.group, next.version);
    EXPECT_TRUE(SpinUntil([&] { return queue.GetPendingJobCount() <= 0; }));
    EXPECT_EQ(record.runs.load(), 2);
}

TEST_P(JobQueueWorkers, AFenceStaysCompleteAfterItsGroupIsReused)
{
    std::atomic<int> counter{0};
    JobFence first = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityReady);
    queue.WaitForGroup(first.group, first.version);
    // Recycled groups are reused last in, first out: hold new groups unscheduled, so that
    // each takes another free group, until the same group returns. (The thread that ran the
    // first job may give its group back a moment after the fence completes.)
    bool reused = false;
    std::vector<JobGroup*> held;
    std::vector<JobFence> pendingFences;
    for (int i = 0; i < 64 && !reused; ++i)
    {
        JobGroup* group = queue.CreateJobGroup(1, queue.GetNoDependency());
        queue.SetJob(group, 0, &Increment, &counter);
        JobFence pending = queue.PrepareBatchedGroup(group);
        reused = pending.group == first.group;
        EXPECT_TRUE(queue.IsGroupComplete(first.group, first.version));
        EXPECT_FALSE(queue.IsGroupComplete(pending.group, pending.version));
        if (reused)
        {
            EXPECT_GT(pending.version, first.version);
        }
        if (!held.empty())
            JobQueue::LinkGroups(held.back(), group);
        held.push_back(group);
        pendingFences.push_back(pending);
    }
    queue.ScheduleGroups(held.front(), held.back());
    for (const JobFence& pending : pendingFences)
        queue.WaitForGroup(pending.group, pending.version);
    EXPECT_TRUE(reused);
    EXPECT_EQ(counter.load(), 1 + static_cast<int>(held.size()));
}

struct ManyIterations
{
    static constexpr uint32_t kCount = 1000;
    std::atomic<int> runs[kCount] = {};
    std::atomic<int> total{0};
    std::atomic<int> completions{0};
    int totalAtCompletion = -1;
};

void CountIteration(void* data, uint32_t index)
{
    ManyIterations* record = static_cast<ManyIterations*>(data);
    record->runs[index].fetch_add(1);
    record->total.fetch_add(1);
}

void CountCompletion(void* data)
{
    ManyIterations* record = static_cast<ManyIterations*>(data);
    record->totalAtCompletion = record->total.load();
    record->completions.fetch_add(1);
}

TEST_P(JobQueueWorkers, ParallelForCallsItsCompletionOnceAfterTheLastIteration)
{
    for (int priority : {kJobPriorityQueued, kJobPriorityReady})
    {
        ManyIterations record;
        JobFence fence = queue.ScheduleJobForEach(&CountIteration, &record, 8, &CountCompletion, queue.GetNoDependency(), priority);
        queue.WaitForGroup(fence.group, fence.version);
        EXPECT_EQ(record.total.load(), 8);
        for (uint32_t index = 0; index < ManyIterations::kCount; ++index)
            EXPECT_EQ(record.runs[index].load(), index < 8 ? 1 : 0) << "iteration " << index;
        EXPECT_EQ(record.completions.load(), 1);
        EXPECT_EQ(record.totalAtCompletion, 8);
    }
}

// Threads take the iterations of a large group several at a time: each still runs once,
// the completion only after all of them, and the group after what it depends on, also
// when other groups' jobs lie on the ready stack beside it.
TEST_P(JobQueueWorkers, LargeParallelForsRunEachIterationOnceAfterTheirDependency)
{
    for (int priority : {kJobPriorityQueued, kJobPriorityReady})
    {
        ManyIterations first;
        ManyIterations second;
        JobFence a = queue.ScheduleJobForEach(&CountIteration, &first, ManyIterations::kCount, &CountCompletion, queue.GetNoDependency(), priority);
        std::atomic<int> singles{0};
        std::vector<JobFence> singleFences;
        for (int i = 0; i < 20; ++i)
            singleFences.push_back(queue.ScheduleJob(&Increment, &singles, queue.GetNoDependency(), kJobPriorityReady));
        JobFence b = queue.ScheduleJobForEach(&CountIteration, &second, ManyIterations::kCount, &CountCompletion, a, priority);
        queue.WaitForGroup(b.group, b.version);
        for (const JobFence& fence : singleFences)
            queue.WaitForGroup(fence.group, fence.version);
        EXPECT_TRUE(queue.IsGroupComplete(a.group, a.version));
        for (ManyIterations* record : {&first, &second})
        {
            EXPECT_EQ(record->total.load(), static_cast<int>(ManyIterations::kCount)) << "priority " << priority;
            EXPECT_EQ(record->completions.load(), 1);
            EXPECT_EQ(record->totalAtCompletion, static_cast<int>(ManyIterations::kCount));
            int wrong = 0;
            for (const std::atomic<int>& runs : record->runs)
                wrong += runs.load() != 1 ? 1 : 0;
            EXPECT_EQ(wrong, 0);
        }
        // The second group's iterations all ran after the first's completion.
        EXPECT_EQ(first.totalAtCompletion, static_cast<int>(ManyIterations::kCount));
        EXPECT_TRUE(SpinUntil([&] { return singles.load() == 20 && queue.GetPendingJobCount() == 0; }));
    }
}

// Workers take an iterated group's last iterations and the thread that waits for it the
// first, so that a group run again (the same work each frame) gives each thread about the
// iterations it ran the time before. Whatever the timing, the waiter's iterations are then
// the group's first ones and the workers' the rest.
struct SplitIterations
{
    ThreadId waiter{};
    // Workers exist and the group has two ends to take.
    bool hasWorkers = false;
    // Set by the waiter when no worker ran an iteration within the budget; it then stops holding.
    bool gaveUp = false;
    std::atomic<int> workerRuns{0};
    std::atomic<int> ranOnWaiter[ManyIterations::kCount] = {};
    std::atomic<int> runs[ManyIterations::kCount] = {};
};

void RecordWhoRuns(void* data, uint32_t index)
{
    SplitIterations* split = static_cast<SplitIterations*>(data);
    const bool onWaiter = Thread::EqualThreadID(Thread::GetCurrentThreadID(), split->waiter);
    // The waiter holds its first iteration until a worker has run one, so that both ends are taken.
    if (onWaiter && split->hasWorkers && !split->gaveUp)
        split->gaveUp = !SpinUntil([split] { return split->workerRuns.load() > 0; }, std::chrono::seconds(10));
    if (!onWaiter)
        split->workerRuns.fetch_add(1);
    split->ranOnWaiter[index].store(onWaiter ? 1 : 0);
    split->runs[index].fetch_add(1);
}

TEST_P(JobQueueWorkers, TheWaitingThreadRunsTheFirstIterationsAndTheWorkersTheLast)
{
    // A take holds at most 64 iterations, and at most what leaves each of the sharing
    // threads more: its share reaches the 64 at this many iterations left.
    const uint32_t fullTake = 2 * (queue.GetConcurrentWorkerCount() + 1) * 64;
    ASSERT_LT(fullTake, ManyIterations::kCount);
    for (uint32_t iterations : {1u, 2u, 3u, 5u, 64u, fullTake - 1, fullTake, fullTake + 1, ManyIterations::kCount})
    {
        SplitIterations split;
        split.waiter = Thread::GetCurrentThreadID();
        split.hasWorkers = GetParam() > 0 && iterations > 1;
        JobFence fence = queue.ScheduleJobForEach(&RecordWhoRuns, &split, iterations, nullptr, queue.GetNoDependency(), kJobPriorityReady);
        queue.WaitForGroup(fence.group, fence.version);
        uint32_t waiterRuns = 0;
        while (waiterRuns < iterations && split.ranOnWaiter[waiterRuns].load() == 1)
            ++waiterRuns;
        for (uint32_t index = 0; index < iterations; ++index)
        {
            EXPECT_EQ(split.runs[index].load(), 1) << iterations << " iterations, iteration " << index;
            EXPECT_EQ(split.ranOnWaiter[index].load(), index < waiterRuns ? 1 : 0) << iterations << " iterations, iteration " << index;
        }
        EXPECT_EQ(split.workerRuns.load(), static_cast<int>(iterations - waiterRuns)) << iterations << " iterations";
        EXPECT_FALSE(split.gaveUp) << iterations << " iterations: no worker ran one while the waiter held its first";
        if (split.hasWorkers)
        {
            EXPECT_GT(split.workerRuns.load(), 0) << iterations << " iterations";
        }
    }
}

struct NestedWaits
{
    JobQueue* queue;
    std::atomic<int> inner{0};
};

void WaitForAnInnerGroup(void* data, uint32_t)
{
    NestedWaits* nested = static_cast<NestedWaits*>(data);
    JobFence fence = nested->queue->ScheduleJobForEach([](void* counter, uint32_t) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }, &nested->inner, 3,
        nullptr, nested->queue->GetNoDependency(), kJobPriorityReady);
    nested->queue->WaitForGroup(fence.group, fence.version);
}

// Each iteration of a large group waits for a group of its own: a thread that holds
// several iterations still reaches the inner groups' jobs.
TEST_P(JobQueueWorkers, IterationsTakenTogetherMayEachWaitForOtherGroups)
{
    NestedWaits nested{&queue};
    JobFence fence = queue.ScheduleJobForEach(&WaitForAnInnerGroup, &nested, 300, nullptr, queue.GetNoDependency(), kJobPriorityReady);
    queue.WaitForGroup(fence.group, fence.version);
    EXPECT_EQ(nested.inner.load(), 300 * 3);
}

TEST_P(JobQueueWorkers, ZeroIterationsGiveAnEmptyFence)
{
    ManyIterations record;
    JobFence fence = queue.ScheduleJobForEach(&CountIteration, &record, 0, &CountCompletion, queue.GetNoDependency(), kJobPriorityQueued);
    EXPECT_TRUE(fence.IsEmpty());
    queue.WaitForGroup(fence.group, fence.version);
    EXPECT_EQ(record.completions.load(), 0);
}

struct OrderRecord
{
    std::atomic<int> next{0};
    int order[3] = {-1, -1, -1};
};

struct OrderedJob
{
    OrderRecord* record;
    int slot;
};

void RecordOrder(void* data)
{
    OrderedJob* job = static_cast<OrderedJob*>(data);
    job->record->order[job->slot] = job->record->next.fetch_add(1);
}

TEST_P(JobQueueWorkers, DependentJobsRunAfterWhatTheyDependOn)
{
    for (int priority : {kJobPriorityQueued, kJobPriorityReady})
    {
        OrderRecord record;
        OrderedJob jobs[3] = {{&record, 0}, {&record, 1}, {&record, 2}};
        JobFence a = queue.ScheduleJob(&RecordOrder, &jobs[0], queue.GetNoDependency(), priority);
        JobFence b = queue.ScheduleJob(&RecordOrder, &jobs[1], a, priority);
        JobFence c = queue.ScheduleJob(&RecordOrder, &jobs[2], b, priority);
        queue.WaitForGroup(c.group, c.version);
        EXPECT_EQ(record.order[0], 0);
        EXPECT_EQ(record.order[1], 1);
        EXPECT_EQ(record.order[2], 2);
        EXPECT_TRUE(queue.IsGroupComplete(a.group, a.version));
    }
}

TEST_P(JobQueueWorkers, DependencyGroupCompletesWithTheLastOfItsFences)
{
    std::atomic<int> counter{0};
    JobFence done1 = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityReady);
    JobFence done2 = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityReady);
    queue.WaitForGroup(done1.group, done1.version);
    queue.WaitForGroup(done2.group, done2.version);

    JobGroup* held = queue.CreateJobGroup(1, queue.GetNoDependency());
    queue.SetJob(held, 0, &Increment, &counter);
    JobFence third = queue.PrepareBatchedGroup(held);

    ManyIterations record;
    JobFence fences[3] = {done1, third, done2};
    JobFence combined = queue.ScheduleDependencyGroup(&CountCompletion, &record, fences, 3);
    // Waiting on the combination kicks the group it still waits for.
    queue.WaitForGroup(combined.group, combined.version);
    EXPECT_EQ(counter.load(), 3);
    EXPECT_EQ(record.completions.load(), 1);
    EXPECT_TRUE(queue.IsGroupComplete(third.group, third.version));
    queue.ScheduleGroups(held, held);
    EXPECT_TRUE(SpinUntil([&] { return queue.GetPendingJobCount() <= 0; }));
}

struct FanOut
{
    JobQueue* queue;
    std::atomic<int>* counter;
};

void ScheduleAndWaitInsideAJob(void* data)
{
    FanOut* fanOut = static_cast<FanOut*>(data);
    JobFence inner = fanOut->queue->ScheduleJobForEach(
        [](void* counter, uint32_t) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }, fanOut->counter, 16, nullptr,
        fanOut->queue->GetNoDependency(), kJobPriorityQueued);
    fanOut->queue->WaitForGroup(inner.group, inner.version);
}

TEST_P(JobQueueWorkers, JobsMayScheduleAndWaitForOtherJobs)
{
    std::atomic<int> counter{0};
    FanOut fanOut{&queue, &counter};
    std::vector<JobFence> fences;
    for (int i = 0; i < 8; ++i)
        fences.push_back(queue.ScheduleJob(&ScheduleAndWaitInsideAJob, &fanOut, queue.GetNoDependency(), kJobPriorityQueued));
    for (const JobFence& fence : fences)
        queue.WaitForGroup(fence.group, fence.version);
    EXPECT_EQ(counter.load(), 8 * 16);
}

void StressProducer(void* data)
{
    JobQueue* queue = static_cast<FanOut*>(data)->queue;
    std::atomic<int>* counter = static_cast<FanOut*>(data)->counter;
    std::vector<JobFence> fences;
    JobFence previous = queue->GetNoDependency();
    for (int i = 0; i < 200; ++i)
    {
        previous = queue->ScheduleJob(&Increment, counter, (i % 3) == 0 ? queue->GetNoDependency() : previous, i % 2);
        fences.push_back(previous);
    }
    for (const JobFence& fence : fences)
        queue->WaitForGroup(fence.group, fence.version);
}

TEST_P(JobQueueWorkers, SchedulingFromManyThreadsLosesNothing)
{
    std::atomic<int> counter{0};
    FanOut fanOut{&queue, &counter};
    Thread producers[3];
    for (Thread& producer : producers)
        producer.Run([](void* data) -> void* { StressProducer(data); return nullptr; }, &fanOut);
    StressProducer(&fanOut);
    for (Thread& producer : producers)
        producer.WaitForExit(false);
    EXPECT_EQ(counter.load(), 4 * 200);
}

// Without workers the waiting main thread must go on running jobs itself: a job that
// another thread releases while it waits (by finishing the job it depends on) has no
// other taker once that thread stops.
TEST(JobQueue, MainThreadWithoutWorkersRunsWhatAnotherThreadReleases)
{
    ASSERT_TRUE(CurrentThreadIsMainThread());
    struct Shared
    {
        JobQueue queue{0, 65536, -1, 3, "Test", "Worker"};
        std::atomic<bool> slowRunning{false};
        std::atomic<bool> waitReturned{false};
        std::atomic<bool> rescued{false};
        std::atomic<int> counter{0};
    } shared;
    Thread helper;
    helper.Run([](void* data) -> void* {
        Shared* shared = static_cast<Shared*>(data);
        // Runs the slow job only; finishing it makes the dependent job ready.
        while (!shared->queue.ExecuteOneJob())
            Thread::YieldProcessor();
        for (int i = 0; i < 5000 && !shared->waitReturned.load(); ++i)
            Thread::Sleep(0.001);
        // A main thread asleep would never wake: run the job here so that the test ends.
        if (!shared->waitReturned.load())
        {
            shared->rescued.store(true);
            while (!shared->waitReturned.load())
                if (!shared->queue.ExecuteOneJob())
                    Thread::YieldProcessor();
        }
        return nullptr;
    }, &shared);
    JobFence slow = shared.queue.ScheduleJob([](void* data) {
        static_cast<Shared*>(data)->slowRunning.store(true);
        // Long enough for the main thread to stop polling.
        Thread::Sleep(0.1);
    }, &shared, shared.queue.GetNoDependency(), kJobPriorityReady);
    ASSERT_TRUE(SpinUntil([&] { return shared.slowRunning.load(); }));
    JobFence dependent = shared.queue.ScheduleJob(&Increment, &shared.counter, slow, kJobPriorityReady);
    shared.queue.WaitForGroup(dependent.group, dependent.version);
    shared.waitReturned.store(true);
    helper.WaitForExit(false);
    EXPECT_FALSE(shared.rescued.load()) << "the main thread slept while the job it waited for was ready";
    EXPECT_EQ(shared.counter.load(), 1);
}

// A job that nobody waits for must still reach a worker, whether the worker is busy,
// watching the queues or asleep: a scheduler that sees a watching worker sends no wake-up.
TEST_P(JobQueueWorkers, JobsNobodyWaitsForRunOnTheWorkers)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "without workers only waiters run jobs";
    std::atomic<int> counter{0};
    for (int i = 0; i < 300; ++i)
    {
        if (i % 50 == 49)
        {
            // Long enough for every worker to stop watching and sleep.
            EXPECT_TRUE(SpinUntil([&] { return queue.GetActiveWorkerCount() == 0; }));
            Thread::Sleep(0.002);
        }
        queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), i % 2);
        ASSERT_TRUE(SpinUntil([&] { return counter.load() == i + 1; })) << "job " << i << " was never run";
    }
}

// The processor that every thread of a case reports (-1: the system does not say).
std::atomic<int> s_StagedProcessor{-1};
int StagedProcessor()
{
    return s_StagedProcessor.load();
}

// An idle worker on the processor the main thread last waited on sleeps without watching
// the queues first; a job scheduled while it decides to must still reach a worker. Every
// thread reports one processor here, or none, and the main thread waits on a job of its
// own now and then, so that each worker going idle takes the path its case stands for
// just as the next job nobody waits for arrives.
TEST(JobQueue, WorkersThatSleepWithoutWatchingStillTakeEveryJob)
{
    ASSERT_TRUE(CurrentThreadIsMainThread());
    const struct
    {
        int processor;
        uint32_t workers;
        int processors;
    } cases[] = {
        {3, 1, 2}, {3, 4, 5}, {3, 4, 2}, {-1, 1, 2}, {-1, 4, 5},
    };
    for (const auto& c : cases)
    {
        // The system's calls come back also when the case stops early, after its workers end.
        struct PlatformCallsReset
        {
            ~PlatformCallsReset() { ResetThreadPlatformCalls(); }
        } reset;
        s_StagedProcessor = c.processor;
        GetThreadPlatformCalls().getCurrentProcessor = &StagedProcessor;
        ProcessorCountScope device(c.processors);
        JobQueue queue(c.workers, 65536, -1, 3, "Test", "Worker");
        std::atomic<int> counter{0};
        std::atomic<int> waited{0};
        for (int i = 0; i < 2000; ++i)
        {
            if (i % 4 == 0)
            {
                JobFence own = queue.ScheduleJob(&Increment, &waited, queue.GetNoDependency(), kJobPriorityReady);
                queue.WaitForGroup(own.group, own.version);
            }
            queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), i % 2);
            ASSERT_TRUE(SpinUntil([&] { return counter.load() == i + 1; }, std::chrono::seconds(10)))
                << "job " << i << " was never run; processor " << c.processor << ", " << c.workers << " workers on " << c.processors << " processors";
        }
        EXPECT_EQ(waited.load(), 500);
    }
}

// The allowed processors the workers of a case read and set (one worker at a time).
uint64_t s_StagedProcessorSet[kThreadProcessorWords];
int GetStagedProcessorSet(uint64_t* bits)
{
    std::memcpy(bits, s_StagedProcessorSet, sizeof(s_StagedProcessorSet));
    return 0;
}
int SetStagedProcessorSet(const uint64_t* bits)
{
    std::memcpy(s_StagedProcessorSet, bits, sizeof(s_StagedProcessorSet));
    return 0;
}

// A worker leaves the processor the main thread last waited on, and when the main thread
// waits on another one, takes the first back and leaves the new one; the workers of a
// queue whose jobs may block stay where they are. Every thread reports the staged
// processor, of four allowed ones.
TEST(JobQueue, WorkersLeaveTheProcessorTheMainThreadWaitsOn)
{
    ASSERT_TRUE(CurrentThreadIsMainThread());
    const struct
    {
        uint32_t flags;
        uint64_t afterFirst;
        uint64_t afterSecond;
    } cases[] = {
        {3u, 0xbu, 0xdu},
        {3u | JobQueue::kFlagJobsMayBlock, 0xfu, 0xfu},
    };
    for (const auto& c : cases)
    {
        struct PlatformCallsReset
        {
            ~PlatformCallsReset() { ResetThreadPlatformCalls(); }
        } reset;
        std::memset(s_StagedProcessorSet, 0, sizeof(s_StagedProcessorSet));
        s_StagedProcessorSet[0] = 0xf;
        s_StagedProcessor = 2;
        GetThreadPlatformCalls().getCurrentProcessor = &StagedProcessor;
        GetThreadPlatformCalls().getCurrentThreadProcessors = &GetStagedProcessorSet;
        GetThreadPlatformCalls().setCurrentThreadProcessors = &SetStagedProcessorSet;
        ProcessorCountScope device(4);
        JobQueue queue(1, 65536, -1, c.flags, "Test", "Worker");
        std::atomic<int> counter{0};
        std::atomic<int> waited{0};
        // The worker's set as it runs a job nobody waits for (only a worker runs it).
        std::atomic<uint64_t> seen{0};
        struct Probe
        {
            std::atomic<int>* counter;
            std::atomic<uint64_t>* seen;
        } probe{&counter, &seen};
        auto setOnWorker = [&] {
            const int before = counter.load();
            queue.ScheduleJob([](void* data) {
                Probe& p = *static_cast<Probe*>(data);
                p.seen->store(s_StagedProcessorSet[0]);
                p.counter->fetch_add(1);
            }, &probe, queue.GetNoDependency(), kJobPriorityReady);
            EXPECT_TRUE(SpinUntil([&] { return counter.load() == before + 1; }, std::chrono::seconds(10)));
            return seen.load();
        };
        auto waitOnMainThread = [&] {
            JobFence own = queue.ScheduleJob(&Increment, &waited, queue.GetNoDependency(), kJobPriorityReady);
            queue.WaitForGroup(own.group, own.version);
        };
        waitOnMainThread();
        // A worker that read the main thread's processor just before the wait recorded it
        // moves at its next pass.
        for (int i = 0; i < 20 && setOnWorker() != c.afterFirst; ++i)
        {
        }
        EXPECT_EQ(setOnWorker(), c.afterFirst) << "flags " << c.flags;
        s_StagedProcessor = 1;
        waitOnMainThread();
        for (int i = 0; i < 20 && setOnWorker() != c.afterSecond; ++i)
        {
        }
        EXPECT_EQ(setOnWorker(), c.afterSecond) << "flags " << c.flags;
    }
}

struct HeldIteration
{
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
};

// Iteration 0 keeps its thread until the test releases it; the others return at once.
void HoldFirstIteration(void* data, uint32_t index)
{
    HeldIteration* held = static_cast<HeldIteration*>(data);
    if (index != 0)
        return;
    held->holding.store(true);
    SpinUntil([held] { return held->release.load(); });
}

// Jobs that wait for a job still running stay pending for as long as it runs: the idle
// workers look again a few times, then sleep instead of polling all the while.
TEST_P(JobQueueWorkers, IdleWorkersSleepWhileTheJobsLeftWaitForARunningOne)
{
    if (GetParam() == 0)
        GTEST_SKIP() << "without workers only waiters run jobs";
    const uint32_t workers = GetParam();
    HeldIteration held;
    // An iteration per worker wakes as many as may be awake; the group's first keeps one.
    JobFence running = queue.ScheduleJobForEach(&HoldFirstIteration, &held, workers, nullptr, queue.GetNoDependency(), kJobPriorityReady);
    ManyIterations waiting;
    JobFence dependent = queue.ScheduleJobForEach(&CountIteration, &waiting, 64, nullptr, running, kJobPriorityReady);
    ASSERT_TRUE(SpinUntil([&] { return held.holding.load(); }));
    EXPECT_TRUE(SpinUntil([&] { return queue.GetSleepingWorkerCount() == static_cast<int32_t>(workers - 1); }, std::chrono::seconds(10)))
        << queue.GetSleepingWorkerCount() << " of " << workers - 1 << " idle workers asleep, " << queue.GetPendingJobCount() << " jobs pending";
    EXPECT_EQ(waiting.total.load(), 0);
    held.release.store(true);
    queue.WaitForGroup(dependent.group, dependent.version);
    EXPECT_EQ(waiting.total.load(), 64);
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobQueueWorkers, ::testing::Values(0u, 1u, 4u));

// Each thread keeps the job nodes it gave back, and the last group it created and
// recycled: a thread that outlives every queue keeps valid nodes and its group for the
// next queue, and gives them all back when it ends (the sanitizer build's leak and
// use-after-free checks see a node or group lost or freed too early).
TEST(JobQueue, JobNodesKeptByAThreadOutliveItsQueues)
{
    ASSERT_FALSE(JobSystemExists());
    struct Shared
    {
        JobQueue* queue = nullptr;
        std::atomic<int> phase{0};
        std::atomic<int> counter{0};
    } shared;
    {
        Thread user;
        user.Run([](void* data) -> void* {
            Shared* shared = static_cast<Shared*>(data);
            for (int round = 0; round < 2; ++round)
            {
                while (shared->phase.load() != 2 * round + 1)
                    Thread::YieldProcessor();
                JobFence fence = shared->queue->ScheduleJobForEach([](void* counter, uint32_t) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); },
                    &shared->counter, 100, nullptr, shared->queue->GetNoDependency(), kJobPriorityReady);
                shared->queue->WaitForGroup(fence.group, fence.version);
                shared->phase.store(2 * round + 2);
            }
            return nullptr;
        }, &shared);
        for (int round = 0; round < 2; ++round)
        {
            shared.queue = new JobQueue(0, 65536, -1, 3, "Test", "Worker");
            shared.phase.store(2 * round + 1);
            ASSERT_TRUE(SpinUntil([&] { return shared.phase.load() == 2 * round + 2; }));
            delete shared.queue;
        }
        user.WaitForExit(false);
    }
    EXPECT_EQ(shared.counter.load(), 200);
}

// A thread that schedules and waits reuses its own group at once; a group recycled on
// another thread, or kept by a thread that ends, goes to the list every thread takes from.
TEST(JobQueue, RecycledGroupsGoBackToTheirCreatorOrToEveryThread)
{
    JobQueue queue(0, 65536, -1, 3, "Test", "Worker");
    std::atomic<int> counter{0};
    JobFence first = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityQueued);
    queue.WaitForGroup(first.group, first.version);
    JobFence second = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityQueued);
    EXPECT_EQ(second.group, first.group);
    EXPECT_GT(second.version, first.version);
    EXPECT_TRUE(queue.IsGroupComplete(first.group, first.version));
    EXPECT_FALSE(queue.IsGroupComplete(second.group, second.version));

    // Run on another thread, the group is recycled there and lands on the shared list...
    std::thread([&] { EXPECT_TRUE(queue.KickOneQueuedGroup()); }).join();
    EXPECT_TRUE(queue.IsGroupComplete(second.group, second.version));
    EXPECT_EQ(counter.load(), 2);
    // ...where a new thread's first group finds it; that thread keeps it when it gives it
    // back, and hands it on to the shared list when it ends.
    JobFence third;
    std::thread([&] {
        third = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityQueued);
        queue.WaitForGroup(third.group, third.version);
    }).join();
    EXPECT_EQ(third.group, first.group);
    EXPECT_TRUE(queue.IsGroupComplete(third.group, third.version));
    EXPECT_EQ(counter.load(), 3);
    JobGroup* fourth = queue.CreateJobGroup(0, queue.GetNoDependency());
    EXPECT_EQ(fourth, first.group);
    EXPECT_TRUE(queue.ScheduleGroup(fourth, kJobPriorityReady).IsEmpty());
}

TEST(JobQueue, ShutdownDrainsWhenAskedTo)
{
    std::atomic<int> counter{0};
    {
        JobQueue queue(1, 65536, -1, 3, "Test", "Worker");
        for (int i = 0; i < 50; ++i)
            queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityQueued);
        queue.Shutdown(2);
        EXPECT_EQ(counter.load(), 50);
    }
}

// A job that queues the next one on its queue as it runs, until `left` of them ran. A
// waiting relay also waits for the job it queued, and counts the waits that returned
// before that job had run.
struct Relay
{
    JobQueue* queue = nullptr;
    bool waits = false;
    std::atomic<int> left{0};
    std::atomic<int> ran{0};
    std::atomic<int> waitsReturnedEarly{0};
};

void RunAndQueueTheNext(void* data)
{
    Relay* relay = static_cast<Relay*>(data);
    const int ranSoFar = relay->ran.fetch_add(1) + 1;
    if (relay->left.fetch_sub(1) <= 1)
        return;
    const JobFence next = relay->queue->ScheduleJob(&RunAndQueueTheNext, relay, relay->queue->GetNoDependency(), kJobPriorityQueued);
    if (!relay->waits)
        return;
    relay->queue->WaitForGroup(next.group, next.version);
    if (relay->ran.load() == ranSoFar)
        relay->waitsReturnedEarly.fetch_add(1);
}

// A draining shutdown runs everything queued before it, with the completions, whatever the
// worker count (without workers the stopping thread runs it): queued and ready jobs, an
// iterated group, a job and a combining group that wait for a group handed over after
// them, jobs that queue more jobs as they run, and jobs that wait for those they queue.
// Those waits return only once the awaited job ran: a job queued during the drain gets a
// group of its own, never the queue's no-dependency group, which the shutdown gives back
// after the drain.
TEST_P(JobQueueWorkers, ADrainingShutdownRunsEveryQueuedJobAndCompletion)
{
    std::atomic<int> counter{0};
    ManyIterations iterated;
    ManyIterations combined;
    Relay relay;
    relay.queue = &queue;
    relay.left.store(5);
    Relay waitingRelay;
    waitingRelay.queue = &queue;
    waitingRelay.waits = true;
    waitingRelay.left.store(5);
    std::vector<JobFence> fences;
    for (int i = 0; i < 10; ++i)
        fences.push_back(queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), i % 2));
    fences.push_back(queue.ScheduleJobForEach(&CountIteration, &iterated, 100, &CountCompletion, queue.GetNoDependency(), kJobPriorityQueued));
    JobGroup* later = queue.CreateJobGroup(1, queue.GetNoDependency());
    queue.SetJob(later, 0, &Increment, &counter);
    const JobFence laterFence = queue.PrepareBatchedGroup(later);
    fences.push_back(laterFence);
    fences.push_back(queue.ScheduleJob(&Increment, &counter, laterFence, kJobPriorityQueued));
    const JobFence combinedFences[2] = {fences.front(), laterFence};
    fences.push_back(queue.ScheduleDependencyGroup(&CountCompletion, &combined, combinedFences, 2));
    fences.push_back(queue.ScheduleJob(&RunAndQueueTheNext, &relay, queue.GetNoDependency(), kJobPriorityQueued));
    fences.push_back(queue.ScheduleJob(&RunAndQueueTheNext, &waitingRelay, queue.GetNoDependency(), kJobPriorityQueued));
    queue.ScheduleGroups(later, later);

    queue.Shutdown(2);
    EXPECT_EQ(counter.load(), 12);
    EXPECT_EQ(iterated.total.load(), 100);
    EXPECT_EQ(iterated.completions.load(), 1);
    EXPECT_EQ(iterated.totalAtCompletion, 100);
    EXPECT_EQ(combined.completions.load(), 1);
    EXPECT_EQ(relay.ran.load(), 5);
    EXPECT_EQ(waitingRelay.ran.load(), 5);
    EXPECT_EQ(waitingRelay.waitsReturnedEarly.load(), 0);
    for (const JobFence& fence : fences)
        EXPECT_TRUE(queue.IsGroupComplete(fence.group, fence.version));
}

// A stop-now shutdown gives queued work back without running it; the groups and nodes it
// gives back (one of them kept by the stopping thread) serve the next queue.
TEST(JobQueue, StoppingAtOnceGivesQueuedWorkBackUnrun)
{
    std::atomic<int> counter{0};
    {
        JobQueue queue(0, 65536, -1, 3, "Test", "Worker");
        for (int i = 0; i < 10; ++i)
            queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityQueued);
        queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityReady);
        queue.Shutdown(1);
        EXPECT_EQ(counter.load(), 0);
    }
    JobQueue queue(0, 65536, -1, 3, "Test", "Worker");
    JobFence fence = queue.ScheduleJob(&Increment, &counter, queue.GetNoDependency(), kJobPriorityQueued);
    queue.WaitForGroup(fence.group, fence.version);
    EXPECT_EQ(counter.load(), 1);
}

TEST(JobQueue, ExecutingOneJobRunsExactlyOne)
{
    JobQueue queue(0, 65536, -1, 3, "Test", "Worker");
    ManyIterations record;
    JobFence fence = queue.ScheduleJobForEach(&CountIteration, &record, 100, &CountCompletion, queue.GetNoDependency(), kJobPriorityReady);
    std::atomic<int> single{0};
    for (int i = 1; i <= 100; ++i)
    {
        ASSERT_TRUE(queue.ExecuteOneJob());
        EXPECT_EQ(record.total.load(), i);
        // The group's jobs went onto the ready stack in one step: they come off in order.
        EXPECT_EQ(record.runs[i - 1].load(), 1);
        EXPECT_EQ(queue.GetPendingJobCount(), 100 - i);
        if (i == 40)
        {
            // A job scheduled meanwhile lies on top of the iterations left, and runs next.
            queue.ScheduleJob(&Increment, &single, queue.GetNoDependency(), kJobPriorityReady);
            EXPECT_EQ(queue.GetPendingJobCount(), 61);
            ASSERT_TRUE(queue.ExecuteOneJob());
            EXPECT_EQ(single.load(), 1);
            EXPECT_EQ(record.total.load(), 40);
        }
    }
    EXPECT_FALSE(queue.ExecuteOneJob());
    EXPECT_TRUE(queue.IsGroupComplete(fence.group, fence.version));
    EXPECT_EQ(record.completions.load(), 1);
}

// A stop-now shutdown gives back the jobs on the ready stack unrun, and with them their
// groups and the groups that waited for those: every fence then reads complete, and the
// groups serve the next queue.
TEST(JobQueue, StoppingAtOnceGivesBackTheGroupsOfReadyJobs)
{
    // Keeps the free lists alive between the two queues.
    JobQueue next(0, 65536, -1, 3, "Test", "Worker");
    std::atomic<int> counter{0};
    ManyIterations record;
    std::vector<JobFence> fences;
    {
        JobQueue queue(0, 65536, -1, 3, "Test", "Worker");
        JobFence iterated = queue.ScheduleJobForEach(&CountIteration, &record, 5, &CountCompletion, queue.GetNoDependency(), kJobPriorityReady);
        fences.push_back(iterated);
        fences.push_back(queue.ScheduleJob(&Increment, &counter, iterated, kJobPriorityReady));
        // A group handed to the queue after a dependent kicked it: the queue holds its
        // reference, its jobs are ready and the dependent's job waits for it.
        JobGroup* kicked = queue.CreateJobGroup(2, queue.GetNoDependency());
        queue.SetJob(kicked, 0, &Increment, &counter);
        queue.SetJob(kicked, 1, &Increment, &counter);
        JobFence kickedFence = queue.PrepareBatchedGroup(kicked);
        fences.push_back(kickedFence);
        fences.push_back(queue.ScheduleJob(&Increment, &counter, kickedFence, kJobPriorityReady));
        queue.ScheduleGroups(kicked, kicked);
        for (const JobFence& fence : fences)
            EXPECT_FALSE(queue.IsGroupComplete(fence.group, fence.version));
        queue.Shutdown(1);
        EXPECT_EQ(counter.load(), 0);
        EXPECT_EQ(record.total.load(), 0);
        EXPECT_EQ(record.completions.load(), 0);
        for (const JobFence& fence : fences)
            EXPECT_TRUE(queue.IsGroupComplete(fence.group, fence.version));
    }
    std::vector<JobGroup*> held;
    size_t found = 0;
    for (int i = 0; i < 64 && found < fences.size(); ++i)
    {
        held.push_back(next.CreateJobGroup(0, next.GetNoDependency()));
        for (const JobFence& fence : fences)
            found += fence.group == held.back() ? 1 : 0;
    }
    EXPECT_EQ(found, fences.size());
    for (JobGroup* group : held)
        next.ScheduleGroup(group, kJobPriorityReady);
}

TEST(JobQueue, AQueuedGroupKicksTheUnkickedGroupItDependsOn)
{
    JobQueue queue(0, 65536, -1, 3, "Test", "Worker");
    OrderRecord record;
    OrderedJob jobs[2] = {{&record, 0}, {&record, 1}};
    JobGroup* dependency = queue.CreateJobGroup(1, queue.GetNoDependency());
    queue.SetJob(dependency, 0, &RecordOrder, &jobs[0]);
    JobFence dependencyFence = queue.PrepareBatchedGroup(dependency);
    JobFence dependentFence = queue.ScheduleJob(&RecordOrder, &jobs[1], dependencyFence, kJobPriorityQueued);

    LogCapture capture;
    EXPECT_TRUE(queue.KickOneQueuedGroup());
    while (queue.ExecuteOneJob())
    {
    }
    EXPECT_TRUE(queue.IsGroupComplete(dependentFence.group, dependentFence.version));
    EXPECT_TRUE(queue.IsGroupComplete(dependencyFence.group, dependencyFence.version));
    EXPECT_EQ(record.order[0], 0);
    EXPECT_EQ(record.order[1], 1);
    EXPECT_EQ(capture.Count("ResolveDependency"), 0);
    queue.ScheduleGroups(dependency, dependency);
    EXPECT_TRUE(queue.KickOneQueuedGroup());
    EXPECT_FALSE(queue.KickOneQueuedGroup());
}
}
