#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/TimerWheel.h"

namespace NNET
{
namespace
{
struct Fired
{
    std::vector<std::pair<TimerListKind, TimerEntry*>> entries;

    static void Record(void* context, TimerListKind list, TimerEntry& entry)
    {
        static_cast<Fired*>(context)->entries.emplace_back(list, &entry);
    }
};
} // namespace

TEST(TimerWheelTest, TheDefaultWheelHasABucketPerMillisecondOfItsSpan)
{
    TimerWheel wheel(1, 12000, 1000);
    EXPECT_EQ(wheel.BucketCount(), 12001u);
    EXPECT_FALSE(wheel.IsArmed());
    EXPECT_EQ(wheel.NextDueTime(), 1000u + 0x3FFFFFFFu);

    TimerEntry soon, late;
    ASSERT_TRUE(wheel.Insert(soon, kTimerPing, 0, 1000));
    EXPECT_EQ(wheel.BucketOf(soon), 1);  // a delay of 0 lands one bucket ahead
    EXPECT_EQ(wheel.NextDueTime(), 1001u);
    ASSERT_TRUE(wheel.Insert(late, kTimerResend, 20000, 1000));
    EXPECT_EQ(wheel.BucketOf(late), 12000);  // the bucket just behind the current one
    EXPECT_FALSE(wheel.Insert(soon, kTimerSend, 5, 1000)) << "a linked entry is not inserted again";
}

// A span of 2^32 steps or more has no wheel: the maximum timeout and resolution a script
// sets are its own, so such a wheel says so once and refuses timers instead of wrapping its
// bucket count to nothing and dividing by it.
TEST(TimerWheelTest, ASpanTooLongForTheWheelIsReportedAndRefusesTimers)
{
    struct Case
    {
        uint32_t minTimeout;
        uint32_t maxTimeout;
    };
    const Case cases[] = {{1, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minTimeout);
        LogCapture log;
        TimerWheel wheel(c.minTimeout, c.maxTimeout, 1000);
        EXPECT_EQ(wheel.BucketCount(), 0u);
        EXPECT_EQ(log.Count("Timer wheel for a maximum timer timeout of 4294967295 ms in steps of 1 ms could not be allocated; no timer will fire"), 1);
        TimerEntry entry;
        EXPECT_FALSE(wheel.Insert(entry, kTimerPing, 5, 1000));
        Fired fired;
        wheel.RunDue(1010, &Fired::Record, &fired);
        EXPECT_TRUE(fired.entries.empty());
        EXPECT_EQ(wheel.BucketOf(entry), -1);
    }
}

// A maximum timeout below the resolution (both set by scripts) still leaves a bucket ahead
// of the current one: with only the current bucket an entry that has turns to wait went
// back into the list being run, and running the wheel never returned.
TEST(TimerWheelTest, ASpanShorterThanOneStepStillFiresEachTimerAtItsTime)
{
    struct Case
    {
        uint32_t minTimeout;
        uint32_t maxTimeout;
        uint32_t delay;
        uint32_t firesAt;
    };
    const Case cases[] = {
        {16, 10, 0, 16}, {16, 10, 40, 32}, {16, 0, 100, 96}, {1, 0, 0, 1}, {1, 0, 5, 5}, {0, 0, 3, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minTimeout << " " << c.maxTimeout << " " << c.delay);
        TimerWheel wheel(c.minTimeout, c.maxTimeout, 0);
        EXPECT_EQ(wheel.BucketCount(), 2u);
        TimerEntry entry;
        ASSERT_TRUE(wheel.Insert(entry, kTimerPing, c.delay, 0));
        Fired fired;
        uint32_t firedAt = 0;
        for (uint32_t now = 0; now <= c.firesAt + 20 && firedAt == 0; ++now)
        {
            wheel.RunDue(now, Fired::Record, &fired);
            if (!fired.entries.empty())
                firedAt = now;
        }
        EXPECT_EQ(firedAt, c.firesAt);
        EXPECT_EQ(fired.entries.size(), 1u);
        EXPECT_FALSE(wheel.IsArmed());
    }
}

TEST(TimerWheelTest, ADelayBeyondTheSpanFiresAfterItsWholeDelay)
{
    TimerWheel wheel(1, 12000, 0);
    TimerEntry entry;
    ASSERT_TRUE(wheel.Insert(entry, kTimerConnect, 20000, 0));
    Fired fired;
    for (uint32_t now : {1u, 11999u, 12000u, 12001u, 19999u})
    {
        wheel.RunDue(now, Fired::Record, &fired);
        EXPECT_TRUE(fired.entries.empty()) << now;
        EXPECT_TRUE(entry.IsLinked()) << now;
    }
    wheel.RunDue(20000, Fired::Record, &fired);
    ASSERT_EQ(fired.entries.size(), 1u);
    EXPECT_EQ(fired.entries[0].second, &entry);
    EXPECT_FALSE(entry.IsLinked());
}

TEST(TimerWheelTest, DueListsRunInTheirFixedOrderAndCancelledTimersNever)
{
    TimerWheel wheel(1, 12000, 0);
    TimerEntry resend, ping, connect, acknowledgement, send, cancelled;
    const std::pair<TimerEntry*, TimerListKind> inserts[] = {{&resend, kTimerResend}, {&ping, kTimerPing}, {&connect, kTimerConnect},
        {&acknowledgement, kTimerAcknowledgement}, {&send, kTimerSend}, {&cancelled, kTimerPing}};
    for (const auto& [entry, list] : inserts)
        ASSERT_TRUE(wheel.Insert(*entry, list, 30, 0));
    cancelled.Unlink();
    Fired fired;
    wheel.RunDue(29, Fired::Record, &fired);
    EXPECT_TRUE(fired.entries.empty());
    wheel.RunDue(31, Fired::Record, &fired);
    const std::vector<TimerEntry*> order = {&connect, &ping, &resend, &send, &acknowledgement};
    ASSERT_EQ(fired.entries.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(fired.entries[i].second, order[i]) << i;
    EXPECT_FALSE(wheel.IsArmed());
}

// Several timers of one list in one bucket, some cancelled before they are due (the first,
// one between, the last, all of them), through the entry or through the wheel: the others
// fire in the order they were armed, and a timer whose handler cancels a later one of its
// list leaves that one unfired.
TEST(TimerWheelTest, TimersOfOneListFireInTheirOrderAroundCancelledOnes)
{
    struct Case
    {
        const char* name;
        std::vector<int> cancelled;
        std::vector<int> fired;
    };
    const Case cases[] = {
        {"none", {}, {0, 1, 2, 3, 4}},
        {"the first", {0}, {1, 2, 3, 4}},
        {"one between", {2}, {0, 1, 3, 4}},
        {"the last", {4}, {0, 1, 2, 3}},
        {"the first two and the last", {0, 1, 4}, {2, 3}},
        {"all but one", {0, 1, 3, 4}, {2}},
        {"all", {0, 1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases)
        for (const bool onWheel : {false, true})
    {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(onWheel ? "cancelled on the wheel" : "unlinked");
        TimerWheel wheel(1, 12000, 0);
        std::vector<TimerEntry> entries(5);
        for (TimerEntry& entry : entries)
            ASSERT_TRUE(wheel.Insert(entry, kTimerSend, 40, 0));
        for (int index : c.cancelled)
        {
            if (onWheel)
                wheel.Cancel(entries[size_t(index)], kTimerSend);
            else
                entries[size_t(index)].Unlink();
            EXPECT_FALSE(entries[size_t(index)].IsLinked());
            EXPECT_EQ(wheel.BucketOf(entries[size_t(index)]), -1);
        }
        Fired fired;
        wheel.RunDue(40, Fired::Record, &fired);
        std::vector<int> order;
        for (const auto& [list, entry] : fired.entries)
            order.push_back(int(entry - entries.data()));
        EXPECT_EQ(order, c.fired);
        for (const TimerEntry& entry : entries)
            EXPECT_FALSE(entry.IsLinked());

        // The emptied list takes timers again, which fire on their own.
        ASSERT_TRUE(wheel.Insert(entries[3], kTimerSend, 5, 40));
        ASSERT_TRUE(wheel.Insert(entries[1], kTimerSend, 5, 40));
        fired.entries.clear();
        wheel.RunDue(45, Fired::Record, &fired);
        ASSERT_EQ(fired.entries.size(), 2u);
        EXPECT_EQ(fired.entries[0].second, &entries[3]);
        EXPECT_EQ(fired.entries[1].second, &entries[1]);
    }

    struct Canceller
    {
        std::vector<TimerEntry>* entries;
        std::vector<TimerEntry*> fired;
        static void Fire(void* context, TimerListKind, TimerEntry& entry)
        {
            Canceller& self = *static_cast<Canceller*>(context);
            self.fired.push_back(&entry);
            if (&entry == &(*self.entries)[1])
                (*self.entries)[3].Unlink();
        }
    };
    TimerWheel wheel(1, 12000, 0);
    std::vector<TimerEntry> entries(5);
    for (TimerEntry& entry : entries)
        ASSERT_TRUE(wheel.Insert(entry, kTimerPing, 10, 0));
    Canceller canceller{&entries, {}};
    wheel.RunDue(10, &Canceller::Fire, &canceller);
    EXPECT_EQ(canceller.fired, (std::vector<TimerEntry*>{&entries[0], &entries[1], &entries[2], &entries[4]}));
}

// A timer cancelled on the wheel that leaves its bucket without timers takes the bucket out
// of the wheel's look for due buckets. Whatever else waits there, in its list or another
// kind's, still fires, and so do the buckets after it, also within the same pass; a timer
// of another list kind or wheel only leaves its list. The wheel's timers are due at 10 and 20.
TEST(TimerWheelTest, ABucketEmptiedByACancelIsPassedOverAndTheRestFire)
{
    enum Where
    {
        kThisWheel,
        kOtherWheel,  // armed on a second wheel, cancelled on the first
        kNoWheel,     // never armed
    };
    struct Timer
    {
        TimerListKind kind;
        uint32_t delay;
        int cancel;  // -1, or the list kind it is cancelled with
        Where where;
        bool armedAgain;   // armed again with its delay after the cancel
        uint32_t firedAt;  // 0: never
    };
    struct Case
    {
        const char* name;
        std::vector<Timer> timers;
    };
    const Case cases[] = {
        {"the only timer of the next bucket", {{kTimerResend, 10, kTimerResend, kThisWheel, false, 0}, {kTimerResend, 20, -1, kThisWheel, false, 20}}},
        {"one of two timers of a list", {{kTimerResend, 10, kTimerResend, kThisWheel, false, 0}, {kTimerResend, 10, -1, kThisWheel, false, 10}}},
        {"the first of a list of three", {{kTimerResend, 10, kTimerResend, kThisWheel, false, 0}, {kTimerResend, 10, -1, kThisWheel, false, 10},
                                              {kTimerResend, 10, -1, kThisWheel, false, 10}}},
        {"one kind of two", {{kTimerResend, 10, kTimerResend, kThisWheel, false, 0}, {kTimerPing, 10, -1, kThisWheel, false, 10}}},
        {"the other kind of two", {{kTimerResend, 10, -1, kThisWheel, false, 10}, {kTimerPing, 10, kTimerPing, kThisWheel, false, 0}}},
        {"both kinds of a bucket", {{kTimerResend, 10, kTimerResend, kThisWheel, false, 0}, {kTimerPing, 10, kTimerPing, kThisWheel, false, 0},
                                        {kTimerSend, 20, -1, kThisWheel, false, 20}}},
        {"cancelled as another kind", {{kTimerResend, 10, kTimerPing, kThisWheel, false, 0}, {kTimerPing, 10, -1, kThisWheel, false, 10}}},
        {"a timer of another wheel", {{kTimerResend, 10, kTimerResend, kOtherWheel, false, 0}, {kTimerResend, 10, -1, kThisWheel, false, 10}}},
        {"cancelled and armed again", {{kTimerResend, 10, kTimerResend, kThisWheel, true, 10}, {kTimerResend, 20, -1, kThisWheel, false, 20}}},
        {"a timer in no list", {{kTimerResend, 10, -1, kThisWheel, false, 10}, {kTimerResend, 20, kTimerResend, kNoWheel, false, 0}}},
    };
    for (const Case& c : cases)
        for (const bool everyStep : {true, false})
    {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(everyStep ? "a pass every millisecond" : "one pass at 25");
        TimerWheel wheel(1, 200, 0), other(1, 200, 0);
        std::vector<TimerEntry> entries(c.timers.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const Timer& timer = c.timers[i];
            if (timer.where != kNoWheel)
            {
                ASSERT_TRUE((timer.where == kOtherWheel ? other : wheel).Insert(entries[i], timer.kind, timer.delay, 0));
            }
        }
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const Timer& timer = c.timers[i];
            if (timer.cancel < 0)
                continue;
            wheel.Cancel(entries[i], TimerListKind(timer.cancel));
            EXPECT_FALSE(entries[i].IsLinked()) << i;
            if (timer.armedAgain)
            {
                ASSERT_TRUE(wheel.Insert(entries[i], timer.kind, timer.delay, 0));
            }
        }
        std::vector<uint32_t> firedAt(entries.size(), 0);
        for (uint32_t now = everyStep ? 1 : 25; now <= 25; ++now)
        {
            Fired fired;
            wheel.RunDue(now, Fired::Record, &fired);
            for (const auto& [list, entry] : fired.entries)
                firedAt[size_t(entry - entries.data())] = now;
        }
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const uint32_t expected = c.timers[i].firedAt;
            EXPECT_EQ(firedAt[i], everyStep || expected == 0 ? expected : 25u) << i;
        }
        EXPECT_FALSE(wheel.IsArmed());
    }

    // Looking for due buckets one at a time passes over an emptied one as well.
    TimerWheel wheel(1, 200, 0);
    TimerEntry cancelled, later;
    ASSERT_TRUE(wheel.Insert(cancelled, kTimerAcknowledgement, 10, 0));
    ASSERT_TRUE(wheel.Insert(later, kTimerAcknowledgement, 20, 0));
    wheel.Cancel(cancelled, kTimerAcknowledgement);
    EXPECT_FALSE(wheel.NextDueBucket(5));
    EXPECT_TRUE(wheel.NextDueBucket(25));
    EXPECT_EQ(wheel.CurrentTime(), 20u);
    EXPECT_FALSE(wheel.NextDueBucket(25));
}

// The first timer of a bucket that runs cancels, on the wheel, another timer: of its own
// list, of another kind in its bucket, of a later bucket (alone there or not), or itself,
// already out of its list; or cancels one and arms it again. The cancelled timer never
// fires, every other fires when due, in the same pass or a later one, and the wheel is
// left with nothing armed. The wheel holds A and B (resend) and C (send) at 10, D
// (acknowledgement) at 20, E and F (ping) at 30.
TEST(TimerWheelTest, ATimerCancelledOnTheWheelWhileItsBucketRunsNeverFiresAndTheRestDo)
{
    enum
    {
        A,
        B,
        C,
        D,
        E,
        F,
        kTimers
    };
    const TimerListKind kinds[kTimers] = {kTimerResend, kTimerResend, kTimerSend, kTimerAcknowledgement, kTimerPing, kTimerPing};
    const uint32_t delays[kTimers] = {10, 10, 10, 20, 30, 30};
    struct Case
    {
        const char* name;
        int cancelled;
        bool armedAgain;  // 15 after the pass that cancelled it
        std::vector<uint32_t> firedAt;  // by timer, with a pass every millisecond; 0: never
    };
    const Case cases[] = {
        {"a later timer of its list", B, false, {10, 0, 10, 20, 30, 30}},
        {"a timer of another kind in its bucket", C, false, {10, 10, 0, 20, 30, 30}},
        {"the only timer of the next bucket", D, false, {10, 10, 10, 0, 30, 30}},
        {"one of two timers of a later bucket", E, false, {10, 10, 10, 20, 0, 30}},
        {"itself", A, false, {10, 10, 10, 20, 30, 30}},
        {"the only timer of the next bucket, armed again", D, true, {10, 10, 10, 25, 30, 30}},
    };
    struct Runner
    {
        TimerWheel* wheel;
        std::vector<TimerEntry>* entries;
        const Case* c;
        const TimerListKind* kinds;
        uint32_t now;
        std::vector<uint32_t> firedAt;
        static void Fire(void* context, TimerListKind, TimerEntry& entry)
        {
            Runner& self = *static_cast<Runner*>(context);
            const size_t index = size_t(&entry - self.entries->data());
            self.firedAt[index] = self.now;
            if (index != A)
                return;
            TimerEntry& target = (*self.entries)[size_t(self.c->cancelled)];
            self.wheel->Cancel(target, self.kinds[self.c->cancelled]);
            EXPECT_FALSE(target.IsLinked());
            if (self.c->armedAgain)
            {
                EXPECT_TRUE(self.wheel->Insert(target, self.kinds[self.c->cancelled], 15, self.now));
            }
        }
    };
    for (const Case& c : cases)
        for (const bool everyStep : {true, false})
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(everyStep ? "a pass every millisecond" : "passes at 35 and 60");
            TimerWheel wheel(1, 200, 0);
            std::vector<TimerEntry> entries(kTimers);
            for (size_t i = 0; i < entries.size(); ++i)
                ASSERT_TRUE(wheel.Insert(entries[i], kinds[i], delays[i], 0));
            Runner runner{&wheel, &entries, &c, kinds, 0, std::vector<uint32_t>(kTimers, 0)};
            for (uint32_t now = 1; now <= 60; ++now)
            {
                if (!everyStep && now != 35 && now != 60)
                    continue;
                runner.now = now;
                wheel.RunDue(now, &Runner::Fire, &runner);
            }
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const uint32_t expected = c.firedAt[i];
                const bool armedAgain = c.armedAgain && int(i) == c.cancelled;
                EXPECT_EQ(runner.firedAt[i], everyStep || expected == 0 ? expected : armedAgain ? 60u : 35u) << i;
                EXPECT_FALSE(entries[i].IsLinked()) << i;
            }
            EXPECT_FALSE(wheel.IsArmed());
        }
}

TEST(TimerWheelTest, AClockThatGoesBackFindsNothingDueAndChangesNothing)
{
    TimerWheel wheel(1, 12000, 0);
    TimerEntry entry;
    ASSERT_TRUE(wheel.Insert(entry, kTimerSend, 100, 0));
    EXPECT_FALSE(wheel.NextDueBucket(50));
    const uint32_t index = wheel.CurrentIndex(), time = wheel.CurrentTime(), due = wheel.NextDueTime();
    EXPECT_EQ(time, 50u);
    EXPECT_FALSE(wheel.NextDueBucket(20));
    EXPECT_EQ(wheel.CurrentIndex(), index);
    EXPECT_EQ(wheel.CurrentTime(), time);
    EXPECT_EQ(wheel.NextDueTime(), due);
    EXPECT_TRUE(wheel.NextDueBucket(100));
}

TEST(TimerWheelTest, TimesWrapAndRoundToTheResolution)
{
    EXPECT_TRUE(IsTimeLater(5, 0xFFFFFFF0u));
    EXPECT_FALSE(IsTimeLater(0xFFFFFFF0u, 5));
    EXPECT_FALSE(IsTimeLater(7, 7));
    // Around half a turn apart: just under it the larger time is later, just over it the
    // smaller one; exactly half a turn apart the smaller one is.
    struct Later
    {
        uint32_t a;
        uint32_t b;
        bool later;
    };
    const Later halves[] = {
        {0x7FFFFFFFu, 0, true}, {0, 0x7FFFFFFFu, false}, {0x80000000u, 0, false}, {0, 0x80000000u, true},
        {0x80000001u, 0, false}, {0, 0x80000001u, true}, {0xFFFFFFFFu, 0x7FFFFFFFu, false}, {0x7FFFFFFFu, 0xFFFFFFFFu, true},
        {0x80000005u, 5, false}, {5, 0x80000005u, true}, {1, 0, true}, {0, 0xFFFFFFFFu, true},
    };
    for (const Later& c : halves)
        EXPECT_EQ(IsTimeLater(c.a, c.b), c.later) << std::hex << c.a << " after " << c.b;

    // A resolution that divides 2^32 keeps the buckets' times on its steps across the wrap.
    TimerWheel wheel(16, 1600, 0xFFFFFFF5u);
    EXPECT_EQ(wheel.BucketCount(), 101u);
    EXPECT_EQ(wheel.CurrentTime(), 0xFFFFFFF0u);
    TimerEntry entry;
    ASSERT_TRUE(wheel.Insert(entry, kTimerAcknowledgement, 40, 0xFFFFFFF5u));  // due at 29, rounded down to 16
    Fired fired;
    wheel.RunDue(15, Fired::Record, &fired);
    EXPECT_TRUE(fired.entries.empty());
    wheel.RunDue(16, Fired::Record, &fired);
    EXPECT_EQ(fired.entries.size(), 1u);
}
TEST(TimerWheelTest, TimersSpreadAroundATurnedWheelFireAtTheirTimes)
{
    // The wheel first turns part way, so that later timers wrap past its end; the delays
    // leave runs of empty buckets shorter and longer than 64 between them.
    struct Case
    {
        uint32_t resolution;
        uint32_t span;
        std::vector<uint32_t> delays;
    };
    const Case cases[] = {
        {1, 200, {1, 13, 50, 51, 63, 64, 65, 120, 199, 200, 500}},
        {10, 1000, {10, 17, 640, 650, 990, 1000, 2500}},
        {1, 12000, {1, 11999, 12000}},
    };
    for (const Case& c : cases)
    {
        TimerWheel wheel(c.resolution, c.span, 0);
        TimerEntry opener;
        const uint32_t start = 150;
        ASSERT_TRUE(wheel.Insert(opener, kTimerPing, start, 0));
        Fired fired;
        wheel.RunDue(start, Fired::Record, &fired);
        ASSERT_EQ(fired.entries.size(), 1u) << c.resolution;
        ASSERT_NE(wheel.CurrentIndex(), 0u);

        std::vector<TimerEntry> entries(c.delays.size());
        for (size_t i = 0; i < entries.size(); ++i)
            ASSERT_TRUE(wheel.Insert(entries[i], kTimerResend, c.delays[i], start));
        std::vector<uint32_t> firedAt(entries.size(), 0);
        for (uint32_t now = start + 1; now <= start + c.delays.back() + c.resolution; ++now)
        {
            fired.entries.clear();
            wheel.RunDue(now, Fired::Record, &fired);
            for (const auto& [list, entry] : fired.entries)
                firedAt[size_t(entry - entries.data())] = now;
        }
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const uint32_t due = start + c.delays[i];
            EXPECT_EQ(firedAt[i], due - due % c.resolution) << "resolution " << c.resolution << ", delay " << c.delays[i];
        }
        EXPECT_FALSE(wheel.IsArmed()) << c.resolution;
    }
}
} // namespace NNET
