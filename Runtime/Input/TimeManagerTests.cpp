/*
 * Drives a time manager from a clock that moves only when a test advances it, and checks game
 * time, fixed steps, frame counts and the serialized form. The fixture registers the manager in
 * its context slot and gives it the fake clock, so direct calls and the player loop reach the same
 * object. A test steps a frame, then calls StepFixedTime until it returns false, which is what
 * hands the current time back to the frame's clock. Tests that need measured deltas call Settle
 * first, because the two frames after a reset don't follow the clock. The last two tests cover the
 * stream layout and reading from a stored type tree.
 */
#include "Runtime/Input/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
class TimeManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterTimeManagerClass(); }
    void SetUp() override
    {
        // The base set-up has to come first, since NewObject below relies on the object system and
        // the registered class.
        ObjectModelTest::SetUp();
        m_Time = NewObject<TimeManager>();
        // GetTimeManager() finds the manager through this slot; RecordFixedStep depends on it.
        SetManagerInContext(kTimeManager, m_Time);
        // Setting the clock also restarts the times, so each test begins in the state just after a
        // reset, with the first frame still to come.
        m_Time->SetClock(&m_Clock);
    }
    void TearDown() override
    {
        // The manager goes while the base fixture's object system is still up. It holds a plain
        // pointer to m_Clock, a member of the fixture, which therefore outlives it.
        Object::DestroyPersistentAware(m_Time);
        ObjectModelTest::TearDown();
    }
    void Step(double seconds) { FrameStepper(m_Clock, *m_Time).Step(seconds); }
    // Steps past the frame after the reset and the fixed 0.02 s frame, and runs the
    // fixed steps those frames made due.
    void Settle()
    {
        // With scale 1 this leaves both clocks at 0.02: the first frame advances nothing, the
        // second adds 0.02, and the fixed steps run at 0 and 0.02. Two frames are counted.
        Step(0.0);
        Step(0.02);
        while (m_Time->StepFixedTime())
        {
        }
    }
    // Collects the results of StepFixedTime up to and including the first false, so {true, true,
    // false} means two steps ran. The cap of 100 keeps a clock that never catches up from hanging
    // the test; the list then ends in true.
    std::vector<bool> FixedSteps()
    {
        std::vector<bool> steps;
        for (int i = 0; i < 100; ++i)
        {
            steps.push_back(m_Time->StepFixedTime());
            if (!steps.back())
                break;
        }
        return steps;
    }

    // Starts away from zero, so a manager that used raw clock readings instead of the distance
    // from its own zero would show it.
    FakeClock m_Clock{100.0};
    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, TheFirstFramesAfterAResetAdvanceNothingThenAFixedStepThenTheMeasuredTime)
{
    m_Time->SetTimeScale(2.0f);
    Step(0.5);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    // Half a second passes, but the second frame takes the 0.02 s fixed step instead, scaled by 2
    // to 0.04. The third frame is the first to use the clock: 0.1 s times 2 gives 0.2, for a total
    // of 0.24.
    Step(0.5);
    EXPECT_FLOAT_EQ(float(m_Time->GetCurTime()), 0.04f);
    Step(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.04 + 0.2, 1e-6);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.2f, 1e-6f);
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 0.1f, 1e-6f);
}

TEST_F(TimeManagerTest, ALongFrameIsClampedAndTheNextMeasuresFromTheNewZero)
{
    Settle();
    const double before = m_Time->GetCurTime();
    Step(2.0);
    EXPECT_NEAR(m_Time->GetCurTime() - before, 1.0 / 3.0, 1e-6);
    // The clamp applies to game time only; the unscaled delta still reports the full 2 s.
    EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), 2.0f, 1e-5f);
    // The part of the stall that was cut off is dropped, not carried over. Otherwise this frame
    // would have about 1.77 s to catch up and would hit the clamp again.
    Step(0.1);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.1f, 1e-5f);
}

TEST_F(TimeManagerTest, TimeScaleScalesGameTimeButNotUnscaledTime)
{
    Settle();
    struct Case
    {
        float scale;
        double elapsed;
        float delta;
    };
    // The largest scaled delta, 3 x 0.1 = 0.3, stays just under the 1/3 s maximum, so the clamp
    // doesn't disturb any row.
    for (const Case& test : {Case{0.5f, 0.1, 0.05f}, Case{1.0f, 0.1, 0.1f}, Case{3.0f, 0.1, 0.3f}, Case{0.0f, 0.1, 0.0f}})
    {
        SCOPED_TRACE(test.scale);
        m_Time->SetTimeScale(test.scale);
        // Uses up the fixed steps still due from the previous row, of which only one was taken by
        // the check at the end. Without this the row with scale 0 would find an old step pending.
        while (m_Time->StepFixedTime())
        {
        }
        const double unscaledBefore = m_Time->GetUnscaledTime();
        Step(test.elapsed);
        EXPECT_NEAR(m_Time->GetDeltaTime(), test.delta, 1e-5f);
        EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), float(test.elapsed), 1e-5f);
        EXPECT_NEAR(m_Time->GetUnscaledTime() - unscaledBefore, test.elapsed, 1e-6);
        // With scale 0 game time stands still, so no fixed step becomes due.
        EXPECT_EQ(m_Time->StepFixedTime(), test.scale != 0.0f);
    }
}

TEST_F(TimeManagerTest, AFrameOfFiveHundredthsRunsTwoFixedSteps)
{
    Settle();
    // Dynamic time goes from 0.02 to 0.07. Fixed steps at 0.04 and 0.06 fit; 0.08 would pass the
    // frame's time, so the third call returns false.
    Step(0.05);
    EXPECT_EQ(FixedSteps(), (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(m_Time->IsInsideFixedStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetDynamicTime());
    EXPECT_NEAR(m_Time->GetFixedTime(), 0.06, 1e-6);
}

TEST_F(TimeManagerTest, InsideAFixedStepTheFixedClockIsTheCurrentOne)
{
    Settle();
    // Dynamic time becomes 0.05, which leaves room for one step, from 0.02 to 0.04.
    Step(0.03);
    EXPECT_TRUE(m_Time->HasFixedStepPending());
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsInsideFixedStep());
    EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime());
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    // The refused call also ends the fixed step and makes the dynamic clock current again.
    EXPECT_FALSE(m_Time->StepFixedTime());
    EXPECT_FALSE(m_Time->HasFixedStepPending());
}

TEST_F(TimeManagerTest, TheFirstFixedStepAfterAResetDoesNotAdvance)
{
    // A step is due before any frame has run. It stays at 0, so fixed updates see time zero once
    // before the clock moves.
    EXPECT_TRUE(m_Time->HasFixedStepPending());
    EXPECT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    EXPECT_FALSE(m_Time->StepFixedTime());
}

TEST_F(TimeManagerTest, NegativeOrNaNTimeScalesAreRefused)
{
    m_Time->SetTimeScale(0.5f);
    // NaN needs its own case because every ordered comparison with it is false, so a bare "less
    // than 0" check would let it pass. A refused value logs one error and leaves the old scale in
    // place.
    for (float scale : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        LogCapture capture;
        m_Time->SetTimeScale(scale);
        EXPECT_EQ(capture.Count("Time.timeScale is out of range. The value cannot be less than 0.0"), 1);
        EXPECT_EQ(m_Time->GetTimeScale(), 0.5f);
    }
    m_Time->SetTimeScale(4.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), 4.0f);
}

TEST_F(TimeManagerTest, ConsistencyClampsTheFixedTimestepAndRaisesTheMaximums)
{
    struct Case
    {
        float fixed;
        float expectedFixed;
        float expectedMaximum;
    };
    // A timestep of 20 is cut to 10, and the frame maximum rises from 1/3 to 10 so that a frame
    // can hold at least one fixed step. A timestep of 0 becomes 0.0001, which keeps the fixed
    // clock moving.
    for (const Case& test : {Case{20.0f, 10.0f, 10.0f}, Case{0.0f, 0.0001f, 1.0f / 3.0f}, Case{0.02f, 0.02f, 1.0f / 3.0f}})
    {
        SCOPED_TRACE(test.fixed);
        // Restores the maximums, which the first row raises to 10 and which would otherwise carry
        // over into the next rows.
        m_Time->ResetToDefaults();
        m_Time->SetFixedDeltaTime(test.fixed);
        m_Time->CheckConsistency();
        EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), test.expectedFixed);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), test.expectedMaximum);
        EXPECT_GE(m_Time->GetMaximumParticleDeltaTime(), test.expectedFixed);
    }
}

TEST_F(TimeManagerTest, PausedFramesOnlyCountAndAPauseChangeStepsByAFixedDelta)
{
    Settle();
    const double before = m_Time->GetCurTime();
    m_Time->SetPaused(true);
    Step(1.0);
    EXPECT_EQ(m_Time->GetCurTime(), before);
    // Two frames from Settle plus the paused one.
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    m_Time->SetPaused(false);
    // After this the next frame ignores the clock and advances by the fixed timestep, so neither
    // the paused second nor the 0.25 s shows up as a jump in game time.
    m_Time->OnPauseChanged();
    Step(0.25);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
}

// The change count moves whenever the current, fixed or frame time or the frame count
// does, so a reader that kept what it computed from them sees when to compute it again;
// settings that take effect from the next frame leave all of those as they are.
TEST_F(TimeManagerTest, TheChangeCountMovesWithEveryChangeOfTheTimesOrTheFrameCount)
{
    struct Row
    {
        const char* name;
        std::function<void()> change;
        bool movesTimes;
    };
    const std::vector<Row> rows = {
        {"a frame", [this] { m_Time->Update(); }, true},
        {"a paused frame",
         [this] {
             m_Time->SetPaused(true);
             m_Time->Update();
         },
         true},
        {"a reset", [this] { m_Time->ResetTime(true); }, true},
        {"a new clock", [this] { m_Time->SetClock(&m_Clock); }, true},
        {"a fixed step taken",
         [this] {
             // Fixed time is 0.06 and the frame's is 0.07, so a 0.02 step would not be due.
             // Shortened to 0.001 it lands on 0.061 and is taken.
             m_Time->SetFixedDeltaTime(0.001f);
             m_Time->StepFixedTime();
         },
         true},
        // From the last fixed step's time back to the frame's.
        {"the end of the fixed steps", [this] { m_Time->StepFixedTime(); }, true},
        {"a time scale", [this] { m_Time->SetTimeScale(0.5f); }, false},
        {"a fixed timestep", [this] { m_Time->SetFixedDeltaTime(0.01f); }, false},
        {"a maximum frame time", [this] { m_Time->SetMaximumDeltaTime(0.1f); }, false},
        {"a capture frame rate", [this] { m_Time->SetCaptureFramerate(30); }, false},
        {"a pause", [this] { m_Time->SetPaused(true); }, false},
        {"a pause change", [this] { m_Time->OnPauseChanged(); }, false},
        {"a level load", [this] { m_Time->OnLevelLoaded(); }, false},
    };
    // The values are compared exactly, with no tolerance, because a reader's kept result is out of
    // date after the smallest change.
    struct Times
    {
        double current, fixed, frame;
        int32_t frameCount;
        bool operator==(const Times&) const = default;
    };
    const auto times = [this] { return Times{m_Time->GetCurTime(), m_Time->GetFixedTime(), m_Time->GetDynamicTime(), m_Time->GetFrameCount()}; };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Time->SetPaused(false);
        m_Time->SetTimeScale(1.0f);
        m_Time->SetFixedDeltaTime(0.02f);
        m_Time->SetMaximumDeltaTime(1.0f / 3.0f);
        m_Time->ResetTime(true);
        Settle();
        // Inside the last fixed step of a frame, behind the frame's time.
        Step(0.05);
        // Asking HasFixedStepPending instead of looping until StepFixedTime returns false leaves
        // the manager inside its last step. Current time is then 0.06 against the frame's 0.07,
        // which the row that ends the fixed steps needs in order to see a change.
        while (m_Time->HasFixedStepPending())
            m_Time->StepFixedTime();
        ASSERT_TRUE(m_Time->IsInsideFixedStep());
        ASSERT_LT(m_Time->GetCurTime(), m_Time->GetDynamicTime());
        const Times before = times();
        const uint64_t changes = m_Time->GetTimeChangeCount();
        row.change();
        const bool moved = !(times() == before);
        EXPECT_EQ(row.movesTimes, moved);
        // Only one direction is required: changed times must change the count. A count that moves
        // without them merely costs a reader one needless recomputation.
        if (moved)
        {
            EXPECT_NE(changes, m_Time->GetTimeChangeCount());
        }
    }
    m_Time->SetPaused(false);
}

TEST_F(TimeManagerTest, CaptureFramerateAdvancesByWholeFrames)
{
    Settle();
    m_Time->SetCaptureFramerate(25);
    Step(1.0);
    // One frame at 25 per second is 1/25 = 0.04 s, although the clock moved a whole second.
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.04f);
}

TEST_F(TimeManagerTest, ALevelLoadSkipsTheNextFrame)
{
    Settle();
    // Starts the same two-frame sequence as a reset, but game time keeps its value: the first
    // frame adds nothing and the second adds the fixed 0.02 s, so loading time doesn't enter the
    // game clock.
    m_Time->OnLevelLoaded();
    const double before = m_Time->GetCurTime();
    Step(0.3);
    EXPECT_EQ(m_Time->GetCurTime(), before);
    Step(0.3);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
}

// What one frame of the player loop saw: game time and delta after the time step, and
// the fixed steps it ran with the game time inside each.
struct FrameRecord
{
    double time;
    float delta;
    float unscaledDelta;
    std::vector<double> fixedTimes;
};
// The player loop callback is a plain function and can't capture anything, so it reaches the
// current frame's list through this pointer. It must be set before PlayerLoop runs and must not be
// used once that record is gone.
std::vector<double>* s_FixedTimes = nullptr;

void RecordFixedStep()
{
    s_FixedTimes->push_back(GetTimeManager().GetCurTime());
}

TEST_F(TimeManagerTest, ARunOfFramesThroughThePlayerLoopFollowsTheTimeRules)
{
    InstallCorePlayerLoopCallbacks();
    SetPlayerLoopCallback(kPlayerLoopFixedUpdatePhysicsFixedUpdate, &RecordFixedStep);
    // Per frame: the time scale set before it, the seconds it took, then what it must
    // report. Fixed steps are 0.02 s; the dynamic clock may advance at most 1/3 s.
    const struct
    {
        float scale;
        double seconds;
        double time;
        float delta;
        int fixedSteps;
    } frames[] = {
        {1.0f, 0.5, 0.0, 0.0f, 1},                       // after the reset: no advance; the first fixed step does not move
        {1.0f, 0.5, 0.02, 0.02f, 1},                     // then one fixed 0.02 s, whatever the clock says
        {1.0f, 1.0 / 30, 0.02 + 1.0 / 30, 1.0f / 30, 1}, // then the measured time
        {1.0f, 2.0, 0.02 + 1.0 / 30 + 1.0 / 3, 1.0f / 3, 17}, // a 2 s stall advances 1/3 s
        {0.5f, 0.1, 0.02 + 1.0 / 30 + 1.0 / 3 + 0.05, 0.05f, 2},
        {0.0f, 0.1, 0.02 + 1.0 / 30 + 1.0 / 3 + 0.05, 0.0f, 0}, // a stopped clock runs no fixed step
        {1.0f, 1.0 / 30, 0.02 + 2.0 / 30 + 1.0 / 3 + 0.05, 1.0f / 30, 2},
    };
    std::vector<FrameRecord> seen;
    for (const auto& frame : frames)
    {
        m_Time->SetTimeScale(frame.scale);
        m_Clock.Advance(frame.seconds);
        FrameRecord record{};
        // Points into a record local to this iteration; the copy into seen is made only after the
        // loop has filled it.
        s_FixedTimes = &record.fixedTimes;
        PlayerLoop();
        record.time = m_Time->GetCurTime();
        record.delta = m_Time->GetDeltaTime();
        record.unscaledDelta = m_Time->GetUnscaledDeltaTime();
        seen.push_back(record);
    }
    // Everything global is undone before the checks, because a failing ASSERT returns from the
    // test at once and would leave the callbacks installed for later tests.
    s_FixedTimes = nullptr;
    RemoveCorePlayerLoopCallbacks();
    ClearPlayerLoopCallbackSlots();
    CleanupPlayerLoop();
    EndOfFrameCallbacks::Destroy();
    ResetPlayerLoopFrameValues();

    // Runs on across frames, since the fixed clock does not restart with each one. In the fourth
    // frame, for example, time reaches about 0.387, so the steps run from 0.06 to 0.38, which
    // makes 17.
    int fixedStep = 0;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(seen[i].time, frames[i].time, 1e-6);
        if (i > 0)
        {
            EXPECT_NEAR(seen[i].delta, frames[i].delta, 1e-6f);
            EXPECT_NEAR(seen[i].unscaledDelta, float(frames[i].seconds), 1e-5f);
        }
        ASSERT_EQ(int(seen[i].fixedTimes.size()), frames[i].fixedSteps);
        // Inside a fixed step the game time is the fixed clock: 0, then one step further
        // each time, never ahead of the frame's own time.
        for (double inside : seen[i].fixedTimes)
        {
            EXPECT_NEAR(inside, 0.02 * fixedStep++, 1e-5);
            EXPECT_LE(inside, seen[i].time + 1e-9);
        }
    }
    EXPECT_EQ(m_Time->GetFrameCount(), 7);
}

TEST_F(TimeManagerTest, TheStepperStopsWhenItsFrameBudgetRunsOut)
{
    FrameStepper stepper(m_Clock, *m_Time);
    // Game time goes 0, 0.02, 0.12 and so on in tenths, passing 0.5 at 0.52 on the seventh frame,
    // well within the budget of 100.
    EXPECT_TRUE(stepper.StepUntil([&] { return m_Time->GetCurTime() > 0.5; }, 0.1, 100));
    EXPECT_FALSE(stepper.StepUntil([] { return false; }, 0.1, 5));
    // Real time counts from the clock's reading when it was set, 100, and is not affected by
    // scaling or clamping.
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), m_Clock.GetElapsedSeconds() - 100.0, 1e-9);
}
} // namespace

TEST_F(TimeManagerTest, SerializedFormIsFourFloatsInOrderAndSwappedWhenBigEndian)
{
    // 0.01, 0.25, 2 and 0.05 as little-endian floats, then the same big-endian.
    const std::vector<uint8_t> little = {0x0A, 0xD7, 0x23, 0x3C, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x40, 0xCD, 0xCC, 0x4C, 0x3D};
    std::vector<uint8_t> big(little);
    // Reverses each four-byte word by swapping its outer and inner pairs: 0A D7 23 3C becomes 3C
    // 23 D7 0A.
    for (size_t i = 0; i < big.size(); i += 4)
        std::swap(big[i], big[i + 3]), std::swap(big[i + 1], big[i + 2]);
    struct Case { const std::vector<uint8_t>* bytes; int options; };
    const Case cases[] = {{&little, 0}, {&big, kSwapEndianess}};
    for (const Case& c : cases)
    {
        StreamReadTransfer reader(c.bytes->data(), c.bytes->size(), c.options);
        m_Time->ReadFromStream(reader);
        EXPECT_FALSE(reader.HasFailed());
        // Exact equality is right here, as the float's bits are taken over without arithmetic.
        EXPECT_EQ(0.01f, m_Time->GetFixedTimeHolder().deltaTime) << c.options;
        EXPECT_EQ(0.25f, m_Time->GetMaximumDeltaTime());
        EXPECT_EQ(2.0f, m_Time->GetTimeScale());
        EXPECT_EQ(0.05f, m_Time->GetMaximumParticleDeltaTime());
    }
    StreamWriteTransfer writer;
    m_Time->WriteToStream(writer);
    EXPECT_EQ(little, writer.GetData());
}

TEST_F(TimeManagerTest, CheckedReadKeepsFieldsTheStoredTreeLacks)
{
    // A stored layout without "m_TimeScale".
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "TimeManager", nullptr, 0);
        build.TransferBasic("Fixed Timestep", "float", nullptr, 4);
        build.TransferBasic("Maximum Allowed Timestep", "float", nullptr, 4);
        build.TransferBasic("Maximum Particle Timestep", "float", nullptr, 4);
        build.EndField();
    }
    // Fields are matched by name: the third float has to reach the particle maximum, while reading
    // by position would put 0.05 into the time scale.
    const float values[] = {0.01f, 0.25f, 0.05f};
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    // Differs from the default of 1, so the check below can tell a kept value from a reset one.
    m_Time->SetTimeScale(1.5f);
    EXPECT_TRUE(ReadObjectChecked(*m_Time, tree, bytes));
    EXPECT_EQ(0.01f, m_Time->GetFixedTimeHolder().deltaTime);
    EXPECT_EQ(0.25f, m_Time->GetMaximumDeltaTime());
    EXPECT_EQ(1.5f, m_Time->GetTimeScale());
    EXPECT_EQ(0.05f, m_Time->GetMaximumParticleDeltaTime());

    // The tree built from the object itself has all four fields, in the order in which the stream
    // stores them.
    TypeTree built;
    BuildTypeTreeForObject(*m_Time, built, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator child = built.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    const std::vector<std::string> expected = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale", "Maximum Particle Timestep"};
    EXPECT_EQ(expected, names);
}
