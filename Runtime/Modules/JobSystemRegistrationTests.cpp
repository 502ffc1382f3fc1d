#include "Runtime/Modules/JobSystemRegistration.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Misc/PlayerLoop.h"

TEST_F(JobSystemTest, AMainThreadJobFromAWorkerRunsOnceWhenTheMainThreadDrainsThemOrInTheNextFrame)
{
    struct Data
    {
        std::atomic<int> ran{0};
        ThreadId thread{};
    };
    const struct
    {
        const char* name;
        void (*drain)();
    } drains[] = {
        {"by hand", [] { GetBackgroundJobQueue()->ExecuteMainThreadJobs(); }},
        {"through the player loop", [] { PlayerLoop(); }},
    };
    for (const auto& drain : drains)
    {
        SCOPED_TRACE(drain.name);
        Data data;
        JobFence fence = GetBackgroundJobQueue()->ScheduleJob(
            [](void* d) {
                GetBackgroundJobQueue()->ScheduleMainThreadJob(
                    [](void* inner) {
                        static_cast<Data*>(inner)->thread = Thread::GetCurrentThreadID();
                        static_cast<Data*>(inner)->ran.fetch_add(1);
                    },
                    d);
            },
            &data);
        GetBackgroundJobQueue()->WaitForJob(fence);
        EXPECT_TRUE(GetBackgroundJobQueue()->IsJobComplete(fence));
        EXPECT_EQ(data.ran.load(), 0);
        drain.drain();
        EXPECT_EQ(data.ran.load(), 1);
        EXPECT_TRUE(Thread::EqualThreadID(data.thread, Thread::GetCurrentThreadID()));
        drain.drain();
        EXPECT_EQ(data.ran.load(), 1);
    }
    CleanupPlayerLoop();
}

// Its long jobs wait on requests they queue there, so no processor count may keep a worker asleep.
TEST_F(JobSystemTest, TheBackgroundQueueMayWakeEveryWorker)
{
    const JobQueue& queue = GetBackgroundJobQueue()->GetQueue();
    EXPECT_EQ(queue.GetAwakeWorkerLimit(), queue.GetWorkerCount());
}

TEST_F(JobSystemTest, TheJobSystemTakesItsMainThreadSystemOutOfTheFrameWhenItStops)
{
    EXPECT_NE(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateExecuteMainThreadJobs], nullptr);
    ShutdownJobSystem();
    CleanupJobSystem();
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateExecuteMainThreadJobs], nullptr);
}
