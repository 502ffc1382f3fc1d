/*
 * Checks the thread group without the kit, using a fake worker that counts its steps and records
 * the threads that ran them. The parameterized test takes a group through start, six phases, a
 * double stop and a restart, comparing step counts, thread names and console lines at each stage.
 * The other test never starts its group, so the shares run on the calling thread, one of them cut
 * short by a limiter.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// A kit worker with a fixed number of steps per thread index and phase; it records which
// threads ran the steps and under which names.
class CountingWorker : public Enlighten::CpuWorker
{
public:
    CountingWorker(int threads, int stepsPerPhase)
        : m_Remaining(static_cast<size_t>(threads)), m_Done(static_cast<size_t>(threads)), m_StepsPerPhase(stepsPerPhase)
    {
        BeginPhase();
    }

    void BeginPhase()
    {
        // Refills the counters without a lock, so it may run only between phases, while no worker
        // is stepping.
        for (int& remaining : m_Remaining)
            remaining = m_StepsPerPhase;
    }

    bool ExecuteTaskStep(int32_t threadIndex) override
    {
        // The two counter lists need no lock because each thread index touches its own element;
        // the sets below are shared by all workers and do.
        ++m_Done[static_cast<size_t>(threadIndex)];
        // On Linux a thread name holds 15 characters and a terminator. "EnlightenWorker" is
        // exactly 15 long, so it comes back whole.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Names.insert(name);
            m_Threads.insert(pthread_self());
        }
        // The step that uses up the count already answers false. With 5 steps the answers are four
        // times true, then false, which makes 5 calls and leaves 0 remaining.
        return --m_Remaining[static_cast<size_t>(threadIndex)] > 0;
    }

    std::vector<int> m_Remaining;
    std::vector<int> m_Done;
    int m_StepsPerPhase;
    std::mutex m_Mutex;
    std::set<std::string> m_Names;
    std::set<pthread_t> m_Threads;
};

class StopAfter : public Enlighten::ITaskLimiter
{
public:
    explicit StopAfter(int asks) : m_Asks(asks) {}
    // True from the given ask on: StopAfter(3) counts down to 2, 1 and 0 and answers false, false,
    // true.
    bool ShouldStop() override { return --m_Asks <= 0; }
    int m_Asks;
};

// The processors share one worker and differ in their thread index, which selects the counters a
// share uses. They hold its address, so the worker must outlive them.
std::vector<Enlighten::TaskProcessor> ProcessorsFor(Enlighten::CpuWorker& worker, int threads)
{
    std::vector<Enlighten::TaskProcessor> processors(static_cast<size_t>(threads));
    for (int i = 0; i < threads; ++i)
    {
        processors[static_cast<size_t>(i)].m_Worker = &worker;
        processors[static_cast<size_t>(i)].m_ThreadIndex = i;
    }
    return processors;
}

int CountOccurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class HLRTThreadGroupTest : public ::testing::TestWithParam<int>
{
};
}

TEST_P(HLRTThreadGroupTest, WorkersRunEveryPhaseToTheEndAndAreSetUpOncePerStart)
{
    const int threads = GetParam();
    LogCapture capture;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(threads);
    EXPECT_EQ(group->GetNumThreads(), threads);

    CountingWorker worker(threads, 5);
    std::vector<Enlighten::TaskProcessor> processors = ProcessorsFor(worker, threads);
    group->StartThreads();
    const char* phases[] = {"Enlighten Input Lighting", "Enlighten Solvers", "Enlighten Dynamic Object Interpolation"};
    for (int round = 0; round < 2; ++round)
    {
        for (const char* phase : phases)
        {
            worker.BeginPhase();
            group->ExecuteTaskProcessors(processors.data(), phase);
            // The call returns only when every worker has finished its share.
            for (int i = 0; i < threads; ++i)
                EXPECT_EQ(worker.m_Remaining[static_cast<size_t>(i)], 0) << phase;
        }
    }
    // Two rounds of three phases are 6 phases, each of 5 steps, so every index ends at 30.
    for (int i = 0; i < threads; ++i)
        EXPECT_EQ(worker.m_Done[static_cast<size_t>(i)], 6 * 5);
    EXPECT_EQ(worker.m_Names, (std::set<std::string>{"EnlightenWorker"}));
    // As many distinct thread ids as workers over all six phases: the same threads are reused, and
    // the caller, checked next, is not among them.
    EXPECT_EQ(worker.m_Threads.size(), static_cast<size_t>(threads));
    EXPECT_EQ(worker.m_Threads.count(pthread_self()), 0u);

    group->StopThreads();
    // The second stop finds only null entries and must do nothing.
    group->StopThreads();
    EXPECT_EQ(group->GetNumThreads(), threads);
    // Stopping deletes the threads but keeps the entries, so the count does not drop to 0.
    EXPECT_EQ(group->GetThreadSlotCount(), static_cast<size_t>(threads));

    // The set-up line once per start, one id line per worker at its start, none per phase.
    const std::string setUp = "Setting up " + std::to_string(threads) + " worker threads for Enlighten.\n";
    EXPECT_EQ(CountOccurrences(capture.ConsoleText(), setUp), 1);
    EXPECT_EQ(CountOccurrences(capture.ConsoleText(), "  Thread -> id: "), threads);
    // The priority is set before the thread runs, so each worker already reads it when it prints
    // its id line.
    EXPECT_EQ(CountOccurrences(capture.ConsoleText(), " -> priority: 1 \n"), threads);

    // A later start builds a fresh set of workers.
    group->StartThreads();
    worker.BeginPhase();
    group->ExecuteTaskProcessors(processors.data(), "");
    // One phase on top of the earlier six: 7 times 5 is 35. The fake worker keeps its totals
    // across the restart.
    EXPECT_EQ(worker.m_Done[0], 7 * 5);
    EXPECT_EQ(CountOccurrences(capture.ConsoleText(), setUp), 2);
    EXPECT_EQ(CountOccurrences(capture.ConsoleText(), "  Thread -> id: "), 2 * threads);
    // Released while the workers are still running; the destructor stops them.
    group->Release();
}

INSTANTIATE_TEST_SUITE_P(WorkerCounts, HLRTThreadGroupTest, ::testing::Values(1, 4));

TEST(HLRTThreadGroup, LimiterEndsAShareAndUnstartedGroupsRunSharesOnTheCaller)
{
    LogCapture capture;
    CountingWorker worker(2, 10);
    std::vector<Enlighten::TaskProcessor> processors = ProcessorsFor(worker, 2);
    StopAfter limiter(3);
    processors[0].m_Limiter = &limiter;

    // A local object, so its destructor ends it and Release must not be called.
    HLRTThreadGroup group(2);
    // Never started: nothing stops, and the work is not dropped.
    group.StopThreads();
    group.ExecuteTaskProcessors(processors.data(), "Enlighten Solvers");
    // The limiter is asked after steps 1, 2 and 3 and stops at the third, leaving 7 of the 10
    // steps undone. The second share has no such limit and runs all 10.
    EXPECT_EQ(worker.m_Done[0], 3);
    EXPECT_EQ(worker.m_Done[1], 10);
    EXPECT_EQ(worker.m_Threads, (std::set<pthread_t>{pthread_self()}));
    EXPECT_FALSE(capture.Contains("Setting up"));
    // Running shares on the caller prints nothing; the id lines come from worker threads alone.
    EXPECT_EQ(capture.ConsoleText(), "");
}
