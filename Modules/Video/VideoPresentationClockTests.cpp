#include <gtest/gtest.h>

#include "Modules/Video/VideoPresentationClock.h"

namespace
{
class ManualSourceClock : public VideoSourceClock
{
public:
    double GetTime() const override { return now; }
    double now = 0.0;
};

// A base clock whose own time and speed the test sets.
class SetClock : public VideoPresentationClock
{
public:
    double GetClockTime() const override { return clockTime; }
    double GetClockSpeed() const override { return speed; }
    void OnSetTime(double time) override
    {
        ++setTimeHooks;
        lastSetTime = time;
    }
    double clockTime = 0.0;
    double speed = 1.0;
    int setTimeHooks = 0;
    double lastSetTime = 0.0;
};

VideoReferenceTime RunningAt(double time)
{
    VideoReferenceTime reference;
    reference.Reset();
    reference.time = time;
    return reference;
}
} // namespace

TEST(VideoReferenceTime, AdvancesUnlessPaused)
{
    VideoReferenceTime reference;
    EXPECT_EQ(VideoReferenceTime::kStopped, reference.state);
    reference.Advance(1.0);
    EXPECT_DOUBLE_EQ(1.0, reference.time);
    reference.Reset();
    EXPECT_EQ(VideoReferenceTime::kRunning, reference.state);
    EXPECT_DOUBLE_EQ(0.0, reference.time);
    reference.state = VideoReferenceTime::kPaused;
    reference.Advance(0.5);
    EXPECT_DOUBLE_EQ(0.0, reference.time);
    reference.Resume();
    reference.Advance(0.5);
    EXPECT_DOUBLE_EQ(0.5, reference.time);
}

TEST(VideoPresentationClock, PauseAndResumeFollowTheReferenceTime)
{
    SetClock clock;
    VideoReferenceTime reference = RunningAt(10.0);
    clock.SetReferenceClock(&reference);
    clock.Start();
    reference.time = 12.0;
    clock.Pause();
    reference.time = 15.0;
    EXPECT_DOUBLE_EQ(2.0, clock.GetReferenceTime(1.0));
    clock.Start();
    reference.time = 16.0;
    EXPECT_DOUBLE_EQ(3.0, clock.GetReferenceTime(1.0));
    // Stopped, the time still follows the reference from the last start.
    clock.Stop();
    EXPECT_DOUBLE_EQ(6.0, clock.GetReferenceTime(2.0));
}

TEST(VideoPresentationClock, SetTimeMovesTheStartByTheSpeed)
{
    SetClock clock;
    clock.speed = 2.0;
    VideoReferenceTime reference = RunningAt(0.0);
    clock.SetReferenceClock(&reference);
    clock.Start();
    reference.time = 20.0;
    clock.m_UserSeek = true;
    clock.SetTime(7.0);
    EXPECT_FALSE(clock.m_UserSeek);
    EXPECT_DOUBLE_EQ(7.0, clock.GetReferenceTime(2.0));
    EXPECT_EQ(1, clock.setTimeHooks);

    // A negative speed changes nothing and calls no hook.
    clock.speed = -1.0;
    clock.SetTime(3.0);
    EXPECT_DOUBLE_EQ(7.0, clock.GetReferenceTime(2.0));
    EXPECT_EQ(1, clock.setTimeHooks);

    // While a resync seek runs the start stays, but the hook still runs.
    clock.speed = 2.0;
    clock.m_ResyncSeek = true;
    clock.SetTime(1.0);
    EXPECT_DOUBLE_EQ(7.0, clock.GetReferenceTime(2.0));
    EXPECT_EQ(2, clock.setTimeHooks);
    // Starting clears both seek flags.
    clock.m_UserSeek = true;
    clock.Start();
    EXPECT_FALSE(clock.m_ResyncSeek);
    EXPECT_FALSE(clock.m_UserSeek);
}

TEST(VideoPresentationClock, ASpeedOfZeroHoldsTheTime)
{
    SetClock clock;
    VideoReferenceTime reference = RunningAt(1.0);
    clock.SetReferenceClock(&reference);
    clock.Start();
    reference.time = 5.5;
    clock.SetSpeed(1.0, 0.0);
    reference.time = 100.0;
    EXPECT_DOUBLE_EQ(4.5, clock.GetReferenceTime(0.0));
    double drift = 0.0;
    EXPECT_FALSE(clock.GetDrift(false, 10.0, drift));
    clock.SetSpeed(0.0, 2.0);
    EXPECT_DOUBLE_EQ(4.5, clock.GetReferenceTime(2.0));
    reference.time = 101.0;
    EXPECT_DOUBLE_EQ(6.5, clock.GetReferenceTime(2.0));
}

TEST(VideoPresentationClock, ANewReferenceClockKeepsTheState)
{
    SetClock clock;
    VideoReferenceTime first = RunningAt(3.0);
    VideoReferenceTime second = RunningAt(8.0);
    clock.SetReferenceClock(&first);
    clock.Pause();
    clock.SetReferenceClock(&second);
    EXPECT_TRUE(clock.IsPaused());
    // Paused at the new clock's time, with the old start.
    EXPECT_DOUBLE_EQ(8.0, clock.GetReferenceTime(1.0));
    clock.SetReferenceClock(nullptr);
    EXPECT_DOUBLE_EQ(0.0, clock.GetReferenceTime(1.0));
}

TEST(VideoPresentationClock, DriftTakesTheShorterWayAcrossTheLoopPoint)
{
    struct Case
    {
        bool loop;
        double reference;
        double clockTime;
        double drift;
    };
    const Case cases[] = {
        {true, 9.8, 0.2, -0.4},  // the playback has wrapped already and is ahead
        {true, 0.2, 9.8, 0.4},   // the reference has wrapped, the playback is behind
        {true, 13.0, 2.5, 0.5},  // the reference is taken modulo the duration
        {false, 13.0, 9.0, 1.0}, // without looping it stops at the duration
        {false, 4.0, 5.0, -1.0},
    };
    for (const Case& test : cases)
    {
        SetClock clock;
        VideoReferenceTime reference = RunningAt(0.0);
        clock.SetReferenceClock(&reference);
        clock.Start();
        reference.time = test.reference;
        clock.clockTime = test.clockTime;
        double drift = 0.0;
        ASSERT_TRUE(clock.GetDrift(test.loop, 10.0, drift));
        EXPECT_NEAR(test.drift, drift, 1e-9) << test.reference << " " << test.clockTime;
    }
}

TEST(VideoPresentationClock, NoDriftWhileSeekingOrWithoutReference)
{
    SetClock clock;
    double drift = 0.0;
    EXPECT_FALSE(clock.GetDrift(false, 10.0, drift));
    VideoReferenceTime reference = RunningAt(0.0);
    clock.SetReferenceClock(&reference);
    clock.Start();
    clock.m_ResyncSeek = true;
    EXPECT_FALSE(clock.GetDrift(false, 10.0, drift));
    clock.m_ResyncSeek = false;
    clock.m_UserSeek = true;
    EXPECT_FALSE(clock.GetDrift(false, 10.0, drift));
    clock.m_UserSeek = false;
    EXPECT_TRUE(clock.GetDrift(false, 10.0, drift));
}

TEST(VideoClipPresentationClock, StoppedReportsZeroWhateverTheSource)
{
    ManualSourceClock source;
    VideoClipPresentationClock clock;
    EXPECT_EQ(GetRealtimeSourceClock(), clock.GetTimeSource());
    EXPECT_TRUE(clock.SupportsTimeSource());
    clock.SetTimeSource(&source);
    source.now = 50.0;
    EXPECT_DOUBLE_EQ(0.0, clock.GetClockTime());
    clock.Start();
    source.now = 52.0;
    EXPECT_DOUBLE_EQ(2.0, clock.GetClockTime());
    clock.Stop();
    EXPECT_DOUBLE_EQ(0.0, clock.GetClockTime());
}

TEST(VideoClipPresentationClock, RunsPausesAndSeeksOnItsSource)
{
    ManualSourceClock source;
    source.now = 10.0;
    VideoClipPresentationClock clock;
    clock.SetTimeSource(&source);
    clock.Start();
    source.now = 12.0;
    clock.Pause();
    source.now = 15.0;
    EXPECT_DOUBLE_EQ(2.0, clock.GetClockTime());
    clock.Start();
    source.now = 16.0;
    EXPECT_DOUBLE_EQ(3.0, clock.GetClockTime());
    clock.SetTime(7.0);
    EXPECT_DOUBLE_EQ(7.0, clock.GetClockTime());
    source.now = 17.0;
    EXPECT_DOUBLE_EQ(8.0, clock.GetClockTime());
    // Paused first from stopped, the clock starts counting at the next start.
    VideoClipPresentationClock fresh;
    fresh.SetTimeSource(&source);
    fresh.Pause();
    source.now = 20.0;
    EXPECT_DOUBLE_EQ(0.0, fresh.GetClockTime());
    fresh.Start();
    source.now = 21.0;
    EXPECT_DOUBLE_EQ(1.0, fresh.GetClockTime());
}

TEST(VideoClipPresentationClock, SpeedChangesKeepTheTimeContinuous)
{
    ManualSourceClock source;
    VideoClipPresentationClock clock;
    clock.SetTimeSource(&source);
    clock.Start();
    source.now = 4.5;
    clock.SetStoredSpeed(0.0);
    clock.SetSpeed(1.0, 0.0);
    source.now = 9.0;
    EXPECT_DOUBLE_EQ(4.5, clock.GetClockTime());
    clock.SetStoredSpeed(2.0);
    clock.SetSpeed(0.0, 2.0);
    EXPECT_DOUBLE_EQ(4.5, clock.GetClockTime());
    source.now = 10.0;
    EXPECT_DOUBLE_EQ(6.5, clock.GetClockTime());
    // Between two running speeds the time goes on from where it was.
    clock.SetStoredSpeed(0.5);
    clock.SetSpeed(2.0, 0.5);
    EXPECT_DOUBLE_EQ(6.5, clock.GetClockTime());
    source.now = 12.0;
    EXPECT_DOUBLE_EQ(7.5, clock.GetClockTime());
}

TEST(VideoClipPresentationClock, ANewTimeSourceContinuesTheTime)
{
    ManualSourceClock first;
    ManualSourceClock second;
    first.now = 3.0;
    second.now = 100.0;
    VideoClipPresentationClock clock;
    clock.SetTimeSource(&first);
    clock.Start();
    first.now = 5.0;
    clock.SetTimeSource(&second);
    EXPECT_DOUBLE_EQ(2.0, clock.GetClockTime());
    second.now = 101.0;
    EXPECT_DOUBLE_EQ(3.0, clock.GetClockTime());
    clock.SetTimeSource(nullptr);
    EXPECT_DOUBLE_EQ(0.0, clock.GetClockTime());
}
