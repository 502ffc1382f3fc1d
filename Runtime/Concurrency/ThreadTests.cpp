/*
 * Checks the thread wrapper's life cycle, naming, priorities, sleep conversion and processor
 * moves, as well as per-thread values and temporary stacks. Most tests start a real thread with a
 * small entry function that writes into a probe, join it, and only then read the probe, as the
 * join makes the writes visible. System calls whose arguments or failures matter are replaced in
 * the shared call table, which has to be reset afterwards because later tests use it too. The pure
 * mapping and conversion functions are checked with tables of cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Concurrency/ThreadSpecificValue.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The flag starts as true, so reading false after the join also proves that the entry ran. The
// buffer is larger than the 16 bytes a system name needs, so any cut that shows was made before
// the name reached the system.
struct NameProbe
{
    char systemName[64] = {};
    bool isMainThread = true;
};

void* ReadOwnName(void* data)
{
    NameProbe* probe = static_cast<NameProbe*>(data);
    pthread_getname_np(pthread_self(), probe->systemName, sizeof(probe->systemName));
    probe->isMainThread = CurrentThreadIsMainThread();
    return nullptr;
}

// The data is the Thread that runs this entry. It returns only after a quit request, so a test can
// rely on the thread still running until then.
void* LoopUntilQuit(void* data)
{
    Thread* thread = static_cast<Thread*>(data);
    while (!thread->IsQuitRequested())
        Thread::YieldProcessor();
    return nullptr;
}

// The data must be the Thread running this entry, since WaitForExit recognises a self-join by
// comparing that object with the current one.
void* JoinSelf(void* data)
{
    static_cast<Thread*>(data)->WaitForExit(false);
    return nullptr;
}

// Records what the thread start asks of the quality-of-service call.
std::atomic<int> s_QualityOfServiceCalls{0};
// No class has the value -1, so it stands for a call that never came.
std::atomic<int> s_LastQualityOfService{-1};
int RecordQualityOfService(pthread_attr_t*, int qualityOfService, int)
{
    ++s_QualityOfServiceCalls;
    s_LastQualityOfService = qualityOfService;
    return 0;
}

// Replaces only the quality-of-service call and leaves the others real. The destructor restores
// the table even when a failed assertion leaves the test early.
class ThreadPlatformCallsScope
{
public:
    ThreadPlatformCallsScope()
    {
        s_QualityOfServiceCalls = 0;
        s_LastQualityOfService = -1;
        GetThreadPlatformCalls().setQualityOfService = RecordQualityOfService;
    }
    ~ThreadPlatformCallsScope() { ResetThreadPlatformCalls(); }
};

void* ReturnNothing(void*)
{
    return nullptr;
}
}

// The name has 18 bytes, so the system's copy loses the last three, while the object keeps them
// all. The final check shows that running another thread did not change which one counts as the
// main thread.
TEST(Thread, KeepsWholeNameAndGivesSystemFirst15Bytes)
{
    Thread thread;
    thread.SetName("BatchDeleteObjects");
    NameProbe probe;
    thread.Run(ReadOwnName, &probe);
    thread.WaitForExit(false);
    EXPECT_STREQ(probe.systemName, "BatchDeleteObje");
    EXPECT_EQ(thread.GetName(), "BatchDeleteObjects");
    EXPECT_EQ(thread.GetName().get_memory_label(), kMemThread);
    EXPECT_FALSE(probe.isMainThread);
    EXPECT_TRUE(CurrentThreadIsMainThread());
}

// The second round shows that the object can be used again: its check that no quit is requested
// holds only because Run lowers the flag the first round left raised.
TEST(Thread, WaitForExitRequestsQuitJoinsAndAllowsRunningAgain)
{
    Thread thread;
    thread.SetName("Looper");
    for (int round = 0; round < 2; ++round)
    {
        thread.Run(LoopUntilQuit, &thread);
        // This cannot race with the end of the thread, because the entry loops until the quit
        // request further down.
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_FALSE(thread.IsQuitRequested());
        thread.WaitForExit(true);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(thread.IsQuitRequested());
    }
}

TEST(Thread, RunningClearsWhenEntryReturnsOnItsOwn)
{
    Thread thread;
    thread.Run(ReturnNothing, nullptr);
    // Waits for the flag before any join, as WaitForExit would clear it itself and hide a thread
    // that did not.
    EXPECT_TRUE(SpinUntil([&] { return !thread.IsRunning(); }));
    // Still needed after the entry has returned: the destructor asserts that the thread was
    // joined.
    thread.WaitForExit(false);
}

TEST(Thread, JoiningItselfLogsAndReturns)
{
    LogCapture capture;
    Thread thread;
    thread.SetName("Selfish");
    thread.Run(JoinSelf, &thread);
    // The refused self-join left the thread unjoined, so this call does the real join. It must add
    // no message of its own, hence exactly one record below.
    thread.WaitForExit(false);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].message, "***Thread 'Selfish' tried to join itself!***");
    EXPECT_EQ(capture.Records()[0].type, kLogTypeError);
}

TEST(Thread, WaitForExitWithoutThreadDoesNothing)
{
    LogCapture capture;
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(capture.Records().empty());
}

// Priorities 3 and 99 are not in the enumeration and fall back to the default class. The last row
// gives a stack size of its own, for which Run skips the call, so the count stays 0 and the class
// -1.
TEST(Thread, QualityOfServiceOnlyForDefaultStackSize)
{
    ThreadPlatformCallsScope calls;
    struct Case { int priority; size_t stackSize; int expectedCalls; int expectedClass; } cases[] = {
        {kLowestPriority, 0, 1, kQualityOfServiceBackground},
        {kBelowNormalPriority, 0, 1, kQualityOfServiceUtility},
        {kNormalPriority, 0, 1, kQualityOfServiceDefault},
        {3, 0, 1, kQualityOfServiceDefault},
        {kHighPriority, 0, 1, kQualityOfServiceUserInitiated},
        {kHighestPriority, 0, 1, kQualityOfServiceUserInteractive},
        {99, 0, 1, kQualityOfServiceDefault},
        {kHighestPriority, 256 * 1024, 0, -1},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, since the scope object does so only once for the whole test.
        s_QualityOfServiceCalls = 0;
        s_LastQualityOfService = -1;
        Thread thread;
        thread.SetPriority(c.priority);
        thread.Run(ReturnNothing, nullptr, c.stackSize);
        thread.WaitForExit(false);
        EXPECT_EQ(s_QualityOfServiceCalls, c.expectedCalls) << "priority " << c.priority << " stack " << c.stackSize;
        EXPECT_EQ(s_LastQualityOfService, c.expectedClass) << "priority " << c.priority << " stack " << c.stackSize;
    }
}

TEST(Thread, MissingSystemCallsAreTolerated)
{
    // Nulls the entries first, so that the checks after the reset can pass only if the lookup
    // filled them again.
    GetThreadPlatformCalls().setQualityOfService = nullptr;
    GetThreadPlatformCalls().setCurrentThreadName = nullptr;
    ResetThreadPlatformCalls();
    ASSERT_NE(GetThreadPlatformCalls().setQualityOfService, nullptr);
    ASSERT_NE(GetThreadPlatformCalls().setCurrentThreadName, nullptr);
    // This system has no quality-of-service call; its stand-in accepts and ignores it.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    EXPECT_EQ(GetThreadPlatformCalls().setQualityOfService(&attributes, kQualityOfServiceUtility, 0), 0);
    pthread_attr_destroy(&attributes);
}

// The values 3, -1 and 6 name no level and take the minimum. The separate check at the end has an
// initial priority of 7: (7 - 10) / 2 is -1 in integer division, giving 9, where rounding down
// would give 8.
TEST(Thread, PriorityToSchedulingPriority)
{
    // minimum 10, maximum 50, initial 31: below normal is 10 + (31 - 10) / 2 = 20.
    struct Case { int priority; int expected; } cases[] = {
        {kLowestPriority, 10}, {kBelowNormalPriority, 20}, {kNormalPriority, 31},
        {3, 10}, {kHighPriority, 50}, {kHighestPriority, 50}, {-1, 10}, {6, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadPriorityToSchedulingPriority(c.priority, 10, 50, 31), c.expected) << "priority " << c.priority;
    // Division toward zero when the initial priority is below the minimum.
    EXPECT_EQ(ThreadPriorityToSchedulingPriority(kBelowNormalPriority, 10, 50, 7), 9);
}

// The levels are 10, 20, 31 and 50 in the first rows, and 40 lies on none of them, hence -1. The
// value 50 answers kHighPriority although kHighestPriority maps there as well.
TEST(Thread, ObtainedSchedulingPriorityMapsBackInOrderOfTests)
{
    struct Case { int obtained; int minimum; int maximum; int initial; int expected; } cases[] = {
        {10, 10, 50, 31, kLowestPriority},
        {20, 10, 50, 31, kBelowNormalPriority},
        {31, 10, 50, 31, kNormalPriority},
        {50, 10, 50, 31, kHighPriority},
        {40, 10, 50, 31, -1},
        // Everything equal (a policy with one level): the first test wins.
        {0, 0, 0, 0, kLowestPriority},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SchedulingPriorityToThreadPriority(c.obtained, c.minimum, c.maximum, c.initial), c.expected) << "obtained " << c.obtained;
}

TEST(Thread, SetPriorityRecordsAndAppliesToRunningThread)
{
    Thread thread;
    thread.SetPriority(kLowestPriority);
    EXPECT_EQ(thread.GetPriority(), kLowestPriority);
    // Run applies the priority stored while the object was idle; the SetPriority that follows
    // takes the other path, on a thread already running.
    thread.Run(LoopUntilQuit, &thread);
    thread.SetPriority(kBelowNormalPriority);
    // With a single-level policy the obtained priority equals the target; nothing changes.
    EXPECT_EQ(thread.GetPriority(), kBelowNormalPriority);
    thread.WaitForExit(true);
}

// The entry may change its own priority at once: Run has recorded the thread by then.
TEST(Thread, AnEntrySettingItsOwnPriorityAtOnceFindsTheThreadRecorded)
{
    // Repeated because the order in which the two threads proceed varies from run to run, and a
    // single round could miss a bad one.
    for (int i = 0; i < 20; ++i)
    {
        Thread thread;
        thread.SetPriority(kBelowNormalPriority);
        thread.Run(
            [](void* self) -> void* {
                static_cast<Thread*>(self)->SetPriority(kLowestPriority);
                return nullptr;
            },
            &thread);
        thread.WaitForExit(false);
        // The entry's value must be the one that lasts, so Run may not write the priority after
        // opening the gate.
        EXPECT_EQ(thread.GetPriority(), kLowestPriority);
    }
}

// Parts of a microsecond are cut off, not rounded: 0.0000015 seconds is 1.5 microseconds and
// becomes 1000 nanoseconds. Negative values and NaN give the zero duration.
TEST(Thread, SleepDurationIsMicrosecondResolution)
{
    struct Case { double seconds; long wholeSeconds; long nanoseconds; } cases[] = {
        {1.5, 1, 500000000},
        {0.0, 0, 0},
        {0.000001, 0, 1000},
        {0.0000015, 0, 1000},
        {2.25, 2, 250000000},
        {-3.0, 0, 0},
        {__builtin_nan(""), 0, 0},
    };
    for (const Case& c : cases)
    {
        timespec duration = Thread::SleepDuration(c.seconds);
        EXPECT_EQ(duration.tv_sec, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(duration.tv_nsec, c.nanoseconds) << c.seconds;
    }
    // Infinity has to become a long finite sleep without a fraction, not the zero duration that
    // NaN gets.
    timespec endless = Thread::SleepDuration(__builtin_inf());
    EXPECT_GT(endless.tv_sec, 0);
    EXPECT_EQ(endless.tv_nsec, 0);
}

TEST(Thread, MainThreadIdentityCanBeRecordedAgain)
{
    // Holds before this test records anything, because a static initialiser has already noted the
    // thread that started the program.
    EXPECT_TRUE(Thread::EqualThreadID(Thread::GetMainThreadID(), Thread::GetCurrentThreadID()));
    Thread::SetCurrentThreadAsMainThread();
    EXPECT_TRUE(CurrentThreadIsMainThread());
}

namespace
{
// A processor set the fake affinity calls hand out and record, with failures on demand.
struct FakeProcessors
{
    // What the fake system reports and what it was asked to set are kept apart, so a test can
    // compare the request itself with the expected set.
    uint64_t allowed[kThreadProcessorWords] = {};
    uint64_t set[kThreadProcessorWords] = {};
    int gets = 0;
    int sets = 0;
    bool getFails = false;
    bool setFails = false;
};
FakeProcessors s_FakeProcessors;

// Fills in the set even when told to fail. Code that ignored the result would carry on with
// believable data and reach the set call, which the count of calls then reveals.
int GetFakeProcessors(uint64_t* bits)
{
    ++s_FakeProcessors.gets;
    std::memcpy(bits, s_FakeProcessors.allowed, sizeof(s_FakeProcessors.allowed));
    return s_FakeProcessors.getFails ? -1 : 0;
}

// Records the request before failing, so the case whose set cannot be changed still expects {1} to
// have been asked for.
int SetFakeProcessors(const uint64_t* bits)
{
    ++s_FakeProcessors.sets;
    std::memcpy(s_FakeProcessors.set, bits, sizeof(s_FakeProcessors.set));
    return s_FakeProcessors.setFails ? -1 : 0;
}

// Returns the processors in ascending order, so the expected lists in the case table must be
// ascending too.
std::vector<int> ProcessorsOf(const uint64_t* bits)
{
    std::vector<int> processors;
    for (int i = 0; i < kThreadProcessorWords * 64; ++i)
        if ((bits[i / 64] >> (i % 64)) & 1)
            processors.push_back(i);
    return processors;
}

struct AffinityProbe
{
    int processor = -1;
    bool moved = false;
    cpu_set_t before{};
    cpu_set_t after{};
};

// Keeps the processor it read and uses that same value for the move, so the checks hold even if
// the system shifts the thread to another processor in between.
void* MoveOffOwnProcessor(void* data)
{
    AffinityProbe* probe = static_cast<AffinityProbe*>(data);
    sched_getaffinity(0, sizeof(probe->before), &probe->before);
    probe->processor = Thread::GetCurrentProcessor();
    probe->moved = Thread::MoveCurrentThreadOffProcessor(probe->processor);
    sched_getaffinity(0, sizeof(probe->after), &probe->after);
    return nullptr;
}
}

// Covers sets within one word and across several, the first and last valid processor numbers,
// failures of both calls, and giving a processor back. Processor 1023 is bit 63 of word 15, the
// highest one the array can hold.
TEST(Thread, MovingOffAProcessorTakesOnlyThatOneOutOfTheAllowedSet)
{
    struct Case
    {
        const char* what;
        std::vector<int> allowed;
        int processor;
        bool getFails, setFails;
        bool moved;
        std::vector<int> set;  // what the set call got; empty: not called
        int givenBack = -1;
        // The set the earlier move that took `givenBack` out left; empty: `allowed`, the set
        // unchanged since.
        std::vector<int> leftByMove = {};
    } cases[] = {
        {"two allowed", {0, 1}, 0, false, false, true, {1}},
        {"the other of two", {0, 1}, 1, false, false, true, {0}},
        {"several, across words", {3, 64, 130, 1023}, 64, false, false, true, {3, 130, 1023}},
        {"the first word emptied, a later one left", {2, 200}, 2, false, false, true, {200}},
        {"the last processor", {5, 1023}, 1023, false, false, true, {5}},
        {"the only one allowed", {4}, 4, false, false, false, {}},
        {"one not allowed anyway", {0, 1}, 2, false, false, false, {}},
        {"no processor known", {0, 1}, -1, false, false, false, {}},
        {"past the largest set", {0, 1}, kThreadProcessorWords * 64, false, false, false, {}},
        {"the set cannot be read", {0, 1}, 0, true, false, false, {}},
        {"the set cannot be changed", {0, 1}, 0, false, true, false, {1}},
        {"one given back, the only other", {1}, 1, false, false, true, {0}, 0},
        {"one given back, another left", {1, 2}, 2, false, false, true, {0, 1}, 0},
        {"one given back in another word", {3}, 3, false, false, true, {700}, 700},
        {"the one given back is the one to leave", {1}, 0, false, false, true, {1}, 0},
        {"given back, but the processor to leave is not allowed", {1}, 2, false, false, false, {}, 0},
        {"given back past the largest set: nothing given", {0, 1}, 0, false, false, true, {1}, kThreadProcessorWords * 64},
        {"given back, the set widened since: nothing given", {1, 2}, 2, false, false, true, {1}, 0, {1}},
        {"given back, the set narrowed since: nothing given", {2}, 2, false, false, false, {}, 0, {1, 2}},
        {"given back, the set moved since: nothing given", {2, 3}, 3, false, false, true, {2}, 0, {1, 2}},
    };
    for (const Case& c : cases)
    {
        s_FakeProcessors = FakeProcessors();
        for (int processor : c.allowed)
            s_FakeProcessors.allowed[processor / 64] |= uint64_t(1) << (processor % 64);
        s_FakeProcessors.getFails = c.getFails;
        s_FakeProcessors.setFails = c.setFails;
        GetThreadPlatformCalls().getCurrentThreadProcessors = GetFakeProcessors;
        GetThreadPlatformCalls().setCurrentThreadProcessors = SetFakeProcessors;
        // The record of the last move is thread-local and survives from case to case, so each of
        // these cases makes its own earlier move first. With a widened set, that move goes from
        // {0, 1} to {1}; the system then reports {1, 2}, which differs from the record, so leaving
        // 2 yields {1} without 0.
        if (c.givenBack >= 0 && c.givenBack < kThreadProcessorWords * 64)
        {
            // The earlier move of this thread that took `givenBack` out.
            const FakeProcessors now = s_FakeProcessors;
            std::memset(s_FakeProcessors.allowed, 0, sizeof(s_FakeProcessors.allowed));
            for (int processor : c.leftByMove.empty() ? c.allowed : c.leftByMove)
                s_FakeProcessors.allowed[processor / 64] |= uint64_t(1) << (processor % 64);
            // The earlier move can take this processor out only if it was allowed before.
            s_FakeProcessors.allowed[c.givenBack / 64] |= uint64_t(1) << (c.givenBack % 64);
            // The failures a case asks for belong to the move under test, not to its preparation.
            s_FakeProcessors.getFails = s_FakeProcessors.setFails = false;
            ASSERT_TRUE(Thread::MoveCurrentThreadOffProcessor(c.givenBack)) << c.what;
            // Brings back the case's own set and failures, and also the call counts from before
            // the preparation, so that only the move under test is counted.
            s_FakeProcessors = now;
        }
        EXPECT_EQ(Thread::MoveCurrentThreadOffProcessor(c.processor, c.givenBack), c.moved) << c.what;
        ResetThreadPlatformCalls();
        // An empty list means that the move gave up before the set call, so no call is expected.
        EXPECT_EQ(s_FakeProcessors.sets, c.set.empty() ? 0 : 1) << c.what;
        if (!c.set.empty())
        {
            EXPECT_EQ(ProcessorsOf(s_FakeProcessors.set), c.set) << c.what;
        }
    }
}

// The system's own calls: a thread leaves the processor it runs on and keeps the rest.
TEST(Thread, AThreadMovedOffItsProcessorKeepsTheOtherAllowedOnes)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    AffinityProbe probe;
    Thread thread;
    thread.Run(&MoveOffOwnProcessor, &probe);
    thread.WaitForExit(false);
    // On failure the entry got -1, the answer when the system cannot name the current processor,
    // and the checks below would have no valid index.
    ASSERT_GE(probe.processor, 0);
    ASSERT_TRUE(CPU_ISSET(probe.processor, &probe.before));
    // A thread confined to one processor cannot leave it, so the expected result depends on how
    // many this machine allows.
    EXPECT_EQ(probe.moved, CPU_COUNT(&probe.before) > 1);
    // Turns the earlier set into the expected one. Without a move it is left alone and must match
    // exactly.
    if (probe.moved)
        CPU_CLR(probe.processor, &probe.before);
    EXPECT_TRUE(CPU_EQUAL(&probe.before, &probe.after));
    // The starting thread's set is untouched.
    cpu_set_t afterwards;
    ASSERT_EQ(sched_getaffinity(0, sizeof(afterwards), &afterwards), 0);
    EXPECT_TRUE(CPU_EQUAL(&allowed, &afterwards));
}

TEST(ThreadSpecificValue, EachThreadSeesItsOwnValueUntilReset)
{
    // Static so that the lambda can use it without a capture; a lambda that captured could not be
    // converted to the plain function pointer Run takes.
    static ThreadSpecificValue value;
    int mine = 1;
    value.SetValue(&mine);
    struct Probe { void* seenAtStart; void* seenAfterSet; int own = 2; } probe{};
    Thread thread;
    thread.Run([](void* data) -> void* {
        Probe* p = static_cast<Probe*>(data);
        p->seenAtStart = value.GetValue();
        value.SetValue(&p->own);
        p->seenAfterSet = value.GetValue();
        return nullptr;
    }, &probe);
    thread.WaitForExit(false);
    EXPECT_EQ(probe.seenAtStart, nullptr);
    EXPECT_EQ(probe.seenAfterSet, &probe.own);
    // The other thread stored its own pointer under the same key, and this thread's value must not
    // have changed.
    EXPECT_EQ(value.GetValue(), &mine);
    value.Reset();
    // The main thread never cleared its value, so null here comes from the new key.
    EXPECT_EQ(value.GetValue(), nullptr);
}

namespace
{
// Written by the started thread and read after the join, within the child process.
size_t s_ObservedStackSize = 0;

void* RecordTemporaryStackSize(void*)
{
    StackAllocator* stack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentStack();
    // A missing stack is reported as 0, which fails the comparison instead of crashing the entry.
    s_ObservedStackSize = stack != nullptr ? stack->GetBlockSize() : 0;
    return nullptr;
}
}

// The memory manager's set-up is process-wide, so this runs in a child process.
TEST(ThreadDeathTest, EveryThreadGetsATemporaryStackOfItsConfiguredSize)
{
    // This style runs the test binary anew for the child instead of continuing from a bare fork,
    // which matters as other threads may exist by now.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The size, 256 * 1024, differs from the default of 64 * 1024, so a thread that ignored its
    // setting would fail. The exit code also covers the main thread, whose stack must outlive the
    // other thread's clean-up, and the printed size shows what was seen if the match fails.
    EXPECT_EXIT(
        {
            GetMemoryManager().InitializeMainThread();
            Thread thread;
            thread.SetTempAllocatorSize(262144);
            thread.Run(&RecordTemporaryStackSize, nullptr);
            thread.WaitForExit(false);
            bool mainThreadKeepsItsStack = GetMemoryManager().GetTemporaryAllocator()->GetCurrentStack() != nullptr;
            std::fprintf(stderr, "size %zu\n", s_ObservedStackSize);
            _exit(s_ObservedStackSize == 262144 && mainThreadKeepsItsStack ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "size 262144");
}
