#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Concurrency/SpinLockYield.h"
#include "Runtime/Concurrency/Thread.h"

namespace
{
// Runs a function on an engine thread.
template<typename Function>
class TestThread
{
public:
    explicit TestThread(Function function) : m_Function(function) { m_Thread.Run(&TestThread::Main, this); }
    ~TestThread() { Join(); }
    void Join() { m_Thread.WaitForExit(false); }

private:
    static void* Main(void* self)
    {
        static_cast<TestThread*>(self)->m_Function();
        return nullptr;
    }
    Function m_Function;
    Thread m_Thread;
};
}

TEST(SpinLock, StateWordCountsReadersAndMarksWriter)
{
    SpinLock lock;
    EXPECT_EQ(lock.GetState(), 0);
    lock.Lock();
    EXPECT_EQ(lock.GetState(), SpinLock::kExclusive);
    EXPECT_FALSE(lock.TryLock());
    lock.Unlock();
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetState(), 2);
    EXPECT_FALSE(lock.TryLock());
    lock.ReadUnlock();
    lock.ReadUnlock();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

// A waiter yields only to a holder noted on its own processor, so each way of taking the
// lock must leave the note right: the writer's processor, or unknown after a reader (who is
// not noted). A writer that moved between its two reads of the processor is not checked.
TEST(SpinLock, NotesTheProcessorOfTheWriterHoldingIt)
{
    SpinLock lock;
    EXPECT_EQ(lock.GetHolderProcessor(), SpinLock::kUnknownProcessor);
    enum Take { kLock, kTryLock, kReadLock };
    for (const Take take : {kLock, kReadLock, kTryLock, kReadLock, kLock})
    {
        SCOPED_TRACE(testing::Message() << "take " << take);
        if (take == kReadLock)
        {
            lock.ReadLock();
            EXPECT_EQ(lock.GetHolderProcessor(), SpinLock::kUnknownProcessor);
            lock.ReadUnlock();
            continue;
        }
        const int before = sched_getcpu();
        if (take == kLock)
            lock.Lock();
        else
            ASSERT_TRUE(lock.TryLock());
        const int noted = lock.GetHolderProcessor();
        const int after = sched_getcpu();
        lock.Unlock();
        if (before == after)
        {
            EXPECT_EQ(noted, before);
        }
    }
}

// A waiter that never yields to a holder waiting for its processor spins out its time slice
// each time; one that always yields hands its processor to other work while the holder runs
// elsewhere.
TEST(SpinLock, WaiterYieldsWhereTheHolderMayNeedItsProcessor)
{
    constexpr int kUnknown = SpinLock::kUnknownProcessor;
    constexpr int kEvery = SpinLock::kAttemptsBeforeYield;
    constexpr int kAny = SpinLock::kAttemptsBeforeAnyYield;
    struct Case
    {
        int holder;
        int current;
        int attempts;
        bool yields;
    };
    const Case cases[] = {
        {kUnknown, 3, kEvery, true},          // after a reader or before any writer
        {kUnknown, kUnknown, kEvery, true},   // the system tells neither
        {3, 3, kEvery, true},                 // the holder was noted here
        {0, 0, kAny - kEvery, true},
        {5, 3, kEvery, false},                // noted elsewhere: keep spinning
        {5, 3, kAny - kEvery, false},
        {5, 3, kAny + kEvery, false},
        {5, kUnknown, kEvery, false},
        {5, 3, kAny, true},                   // it may have moved here since
        {5, 3, 2 * kAny, true},
        {0, kUnknown, kAny, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "holder " << c.holder << " current " << c.current << " attempts " << c.attempts);
        EXPECT_EQ(SpinLockYieldsToHolder(c.holder, c.current, c.attempts), c.yields);
    }
}

TEST(SpinLock, ReaderWaitsForWriter)
{
    SpinLock lock;
    lock.Lock();
    std::atomic<bool> readerIn{false};
    TestThread reader([&] { SpinLock::ReadAutoLock read(lock); readerIn = true; });
    for (int i = 0; i < 1000; ++i)
        Thread::YieldProcessor();
    EXPECT_FALSE(readerIn);
    lock.Unlock();
    EXPECT_TRUE(SpinUntil([&] { return readerIn.load(); }));
}

TEST(SpinLock, ExcludesWritersOnSeveralThreads)
{
    SpinLock lock;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            SpinLock::AutoLock guard(lock);
            ++counter;
        }
    };
    {
        TestThread a(work);
        TestThread b(work);
        work();
    }
    EXPECT_EQ(counter, 60000);
}

TEST(Semaphore, SignalsAreCountedAndResetDropsThem)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Wait();
    semaphore.Wait();

    std::atomic<bool> woke{false};
    TestThread waiter([&] { semaphore.Wait(); woke = true; });
    semaphore.Signal();
    EXPECT_TRUE(SpinUntil([&] { return woke.load(); }));
    waiter.Join();

    semaphore.Signal();
    semaphore.Reset();
    woke = false;
    TestThread secondWaiter([&] { semaphore.Wait(); woke = true; });
    for (int i = 0; i < 1000; ++i)
        Thread::YieldProcessor();
    EXPECT_FALSE(woke) << "the signal before Reset must be gone";
    semaphore.Signal();
    EXPECT_TRUE(SpinUntil([&] { return woke.load(); }));
}

TEST(CountingSemaphore, SignalReleasesOnlyWaitersAndStopsAtMaximum)
{
    struct Case { int32_t initial; int32_t maximum; int32_t n; int32_t expectedCount; int expectedReleased; } cases[] = {
        {0, 4, 1, 1, 0},
        {3, 4, 5, 4, 0},
        {4, 4, 1, 4, 0},
        {0, INT32_MAX, INT32_MAX, INT32_MAX, 0},
        // From no signal and no waiter a signal is one exchange: it still stops at the
        // maximum, adds nothing at a maximum of zero and adds nothing for no signals.
        {0, 4, 6, 4, 0},
        {0, 0, 1, 0, 0},
        {0, 4, 0, 0, 0},
        // Any other count fails that exchange and goes the long way from the count it read.
        {2, 4, 1, 3, 0},
        {-1, 4, 1, 0, 1},
        {-2, 4, 1, -1, 1},
        {-2, 0, 3, 0, 2},
        {-3, 4, 5, 2, 3},
    };
    for (const Case& c : cases)
    {
        CountingSemaphore semaphore(c.initial, c.maximum);
        EXPECT_EQ(semaphore.Signal(c.n), c.expectedReleased);
        EXPECT_EQ(semaphore.GetCount(), c.expectedCount);
    }
}

TEST(CountingSemaphore, SignalFiveWithTwoWaitersAndMaximumFour)
{
    CountingSemaphore semaphore(0, 4);
    std::atomic<int> finished{0};
    std::atomic<int> waited{0};
    TestThread first([&] { waited += semaphore.Wait() ? 1 : 0; ++finished; });
    TestThread second([&] { waited += semaphore.Wait() ? 1 : 0; ++finished; });
    ASSERT_TRUE(SpinUntil([&] { return semaphore.GetCount() == -2; }));
    EXPECT_EQ(semaphore.Signal(5), 2);
    EXPECT_EQ(semaphore.GetCount(), 3);
    EXPECT_TRUE(SpinUntil([&] { return finished.load() == 2; }));
    EXPECT_EQ(waited.load(), 2) << "both waiters were released by the signal";
    // The remaining signals are taken without waiting.
    EXPECT_FALSE(semaphore.Wait());
    EXPECT_FALSE(semaphore.Wait());
    EXPECT_FALSE(semaphore.Wait());
    EXPECT_EQ(semaphore.GetCount(), 0);
}

// What the releasing thread records about the waiters it releases must hold before any
// of them runs: a released waiter that returns first sees a record without itself.
TEST(CountingSemaphore, SignalRecordsReleasedWaitersBeforeTheyReturn)
{
    CountingSemaphore semaphore(0, 4);
    std::atomic<int> recorded{0};
    std::atomic<int> returned{0};
    std::atomic<int> sawItselfUnrecorded{0};
    auto waiter = [&] {
        semaphore.Wait();
        if (recorded.load() == 0)
            ++sawItselfUnrecorded;
        ++returned;
    };
    TestThread first(waiter);
    TestThread second(waiter);
    ASSERT_TRUE(SpinUntil([&] { return semaphore.GetCount() == -2; }));
    int calls = 0;
    int returnedWhileRecording = 0;
    const int released = semaphore.Signal(3, [&](int count) {
        ++calls;
        // Time for a waiter that was already woken to return.
        for (int i = 0; i < 1000; ++i)
            Thread::YieldProcessor();
        returnedWhileRecording = returned.load();
        recorded = count;
    });
    EXPECT_EQ(released, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(recorded.load(), 2);
    EXPECT_EQ(returnedWhileRecording, 0);
    EXPECT_TRUE(SpinUntil([&] { return returned.load() == 2; }));
    EXPECT_EQ(sawItselfUnrecorded.load(), 0);
    EXPECT_EQ(semaphore.GetCount(), 1);

    // A signal that releases nobody records nothing.
    EXPECT_EQ(semaphore.Signal(1, [&](int) { ++calls; }), 0);
    EXPECT_EQ(calls, 1);
}

TEST(CountingSemaphore, TryWaitTakesOnlyASignalThatIsThere)
{
    CountingSemaphore semaphore(0, 4);
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_EQ(semaphore.GetCount(), 0) << "a failed try leaves no waiter behind";
    semaphore.Signal(2);
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_EQ(semaphore.GetCount(), 0);

    // With a waiter parked the count is negative: a try must not take the waiter's place.
    std::atomic<bool> woke{false};
    TestThread waiter([&] { semaphore.Wait(); woke = true; });
    ASSERT_TRUE(SpinUntil([&] { return semaphore.GetCount() == -1; }));
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_EQ(semaphore.GetCount(), -1);
    EXPECT_EQ(semaphore.Signal(1), 1);
    EXPECT_TRUE(SpinUntil([&] { return woke.load(); }));
}

// Signallers and waiters at once, the count passing through zero all the while: every
// signal is taken by exactly one wait, a waiter that went to sleep is woken exactly once,
// and nothing is left over. A signal that lost a race for the count would leave a waiter
// asleep; one counted twice would leave a wake-up behind for a later wait to take.
TEST(CountingSemaphore, SignallersAndWaitersAtOnceLoseAndDoubleNothing)
{
    struct Case
    {
        int signallers;
        int signalsEach;
        int32_t signalsPerCall;
        int waiters;
        // A waiter spins this many tries before it waits, as a completion wait does.
        int triesFirst;
    } cases[] = {
        {1, 20000, 1, 1, 0},
        {1, 20000, 1, 1, 64},
        {3, 6000, 1, 1, 64},
        {3, 6000, 1, 3, 0},
        {2, 3000, 3, 3, 16},
        {4, 2000, 2, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.signallers << " signallers, " << c.waiters << " waiters, " << c.triesFirst << " tries");
        const int total = c.signallers * c.signalsEach * c.signalsPerCall;
        ASSERT_EQ(total % c.waiters, 0);
        const int waitsEach = total / c.waiters;
        CountingSemaphore semaphore(0, INT32_MAX);
        std::atomic<int> released{0};
        std::atomic<int> slept{0};
        std::atomic<int> taken{0};
        std::atomic<int> waitersDone{0};
        auto signaller = [&] {
            for (int i = 0; i < c.signalsEach; ++i)
                released += semaphore.Signal(c.signalsPerCall);
        };
        auto waiter = [&] {
            for (int i = 0; i < waitsEach; ++i)
            {
                bool tookByTry = false;
                for (int tries = 0; tries < c.triesFirst && !tookByTry; ++tries)
                    tookByTry = semaphore.TryWait();
                if (!tookByTry && semaphore.Wait())
                    ++slept;
                ++taken;
            }
            ++waitersDone;
        };
        {
            std::vector<std::unique_ptr<TestThread<std::function<void()>>>> threads;
            for (int i = 0; i < c.waiters; ++i)
                threads.push_back(std::make_unique<TestThread<std::function<void()>>>(waiter));
            for (int i = 0; i < c.signallers; ++i)
                threads.push_back(std::make_unique<TestThread<std::function<void()>>>(signaller));
            const bool allDone = SpinUntil([&] { return waitersDone.load() == c.waiters; });
            EXPECT_TRUE(allDone) << taken.load() << " of " << total << " signals taken";
            // Frees waiters left asleep, so that the threads can be joined.
            if (!allDone)
                semaphore.Signal(total);
        }
        EXPECT_EQ(taken.load(), total);
        EXPECT_EQ(released.load(), slept.load()) << "each waiter released is one that slept";
        EXPECT_EQ(semaphore.GetCount(), 0);
        EXPECT_FALSE(semaphore.TryWait());
    }
}

TEST(ReadWriteLock, ReadersShareAndWriterWaitsForLastReader)
{
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetActiveReaders(), 2u);

    std::atomic<bool> writerIn{false};
    TestThread writer([&] { lock.WriteLock(); writerIn = true; lock.WriteUnlock(); });
    ASSERT_TRUE(SpinUntil([&] { return lock.GetWriters() == 1; }));
    lock.ReadUnlock();
    for (int i = 0; i < 1000; ++i)
        Thread::YieldProcessor();
    EXPECT_FALSE(writerIn);
    lock.ReadUnlock();
    EXPECT_TRUE(SpinUntil([&] { return writerIn.load(); }));
    writer.Join();
    EXPECT_EQ(lock.GetWriters(), 0u);
}

TEST(ReadWriteLock, WriterUnlockMakesAllWaitingReadersActiveAtOnce)
{
    ReadWriteLock lock;
    lock.WriteLock();
    std::atomic<int> readersIn{0};
    std::atomic<bool> release{false};
    auto reader = [&] {
        lock.ReadLock();
        ++readersIn;
        SpinUntil([&] { return release.load(); });
        lock.ReadUnlock();
    };
    TestThread a(reader);
    TestThread b(reader);
    TestThread c(reader);
    ASSERT_TRUE(SpinUntil([&] { return lock.GetWaitingReaders() == 3; }));
    EXPECT_EQ(lock.GetActiveReaders(), 0u);

    // A second writer queues behind the first; the readers still go first.
    std::atomic<bool> secondWriterIn{false};
    TestThread secondWriter([&] { lock.WriteLock(); secondWriterIn = true; lock.WriteUnlock(); });
    ASSERT_TRUE(SpinUntil([&] { return lock.GetWriters() == 2; }));

    lock.WriteUnlock();
    EXPECT_EQ(lock.GetActiveReaders(), 3u);
    EXPECT_EQ(lock.GetWaitingReaders(), 0u);
    EXPECT_EQ(lock.GetWriters(), 1u);
    EXPECT_TRUE(SpinUntil([&] { return readersIn.load() == 3; }));
    EXPECT_FALSE(secondWriterIn);

    release = true;
    EXPECT_TRUE(SpinUntil([&] { return secondWriterIn.load(); }));
}

TEST(ReadWriteLock, GuardsSharedDataUnderContention)
{
    ReadWriteLock lock;
    int64_t a = 0, b = 0;
    std::atomic<int> torn{0};
    auto writer = [&] {
        for (int i = 0; i < 5000; ++i)
        {
            ReadWriteLock::WriteAutoLock guard(lock);
            ++a;
            ++b;
        }
    };
    auto reader = [&] {
        for (int i = 0; i < 5000; ++i)
        {
            ReadWriteLock::ReadAutoLock guard(lock);
            if (a != b)
                ++torn;
        }
    };
    {
        TestThread w1(writer);
        TestThread w2(writer);
        TestThread r1(reader);
        reader();
    }
    EXPECT_EQ(a, 10000);
    EXPECT_EQ(b, 10000);
    EXPECT_EQ(torn, 0);
}
