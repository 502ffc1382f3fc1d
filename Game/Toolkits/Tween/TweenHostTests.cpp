// The tween manager on the engine's time calls, stepped by hand, and the completion
// wait polled as the coroutine scheduler polls it.

#include "Game/Toolkits/Tween/TweenHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;

// Two clocks, so that a test can stop the scaled one with a time scale of 0 while the unscaled one
// runs on.
float s_TweenHostDelta = 0;
float s_TweenHostUnscaledDelta = 0;
float ReadTweenHostDelta()
{
    return s_TweenHostDelta;
}
float ReadTweenHostUnscaledDelta()
{
    return s_TweenHostUnscaledDelta;
}
std::vector<std::string> s_TweenHostLoggedExceptions;
// Takes the place of the engine's log call and keeps only the class name, so no script object is
// held past Shutdown.
void RecordTweenHostException(ScriptRuntime::Object* exception, ScriptRuntime::Object*)
{
    s_TweenHostLoggedExceptions.push_back(ScriptRuntime::GetObjectClass(exception)->FullName());
}

class TweenHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Tween host tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_deltaTime()", &ReadTweenHostDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadTweenHostUnscaledDelta);
        // Debug::LogException ends in this call, which lets a test see what the manager's failure
        // handler logged.
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_LogException", &RecordTweenHostException);
        s_TweenHostLoggedExceptions.clear();
    }
    void TearDown() override
    {
        // The tweens capture the fixture and locals of the tests, so they are dropped before those
        // can be touched by another step.
        Tweening::TweenHost::Reset();
        ScriptRuntime::Shutdown();
    }
    // One frame of the engine's clock at the given time scale.
    void Frame(float unscaledDelta, float timeScale = 1)
    {
        // A delta of 0.25 at time scale 0 gives 0 scaled and 0.25 unscaled.
        s_TweenHostDelta = unscaledDelta * timeScale;
        s_TweenHostUnscaledDelta = unscaledDelta;
        Tweening::TweenHost::Step();
    }
    float m_Value = 0;
    std::shared_ptr<Tween::Tweener<float>> To(float end, float duration)
    {
        auto tween = Tweening::TweenHost::Manager().To<float>([this] { return m_Value; },
                                                              [this](float v) { m_Value = v; }, end, duration);
        // With linear ease the value equals end * time / duration, so expected values can be
        // worked out by hand.
        tween->SetEase(Tween::Ease::kLinear);
        return tween;
    }
};

TEST_F(TweenHostTest, StepsOnTheScaledAndUnscaledDeltas)
{
    auto scaled = To(1.0f, 1.0f);
    Frame(0.5f);
    EXPECT_NEAR(m_Value, 0.5f, 1e-6f);
    // The scaled delta is 0, so the tween stays where it was.
    Frame(0.25f, 0);
    EXPECT_NEAR(m_Value, 0.5f, 1e-6f);
    // The clock can be changed on a running tween: it keeps its 0.5 s, and the next frame adds the
    // unscaled 0.25 s to make 0.75.
    scaled->SetUnscaled(true);
    Frame(0.25f, 0);
    EXPECT_NEAR(m_Value, 0.75f, 1e-6f);
}

TEST_F(TweenHostTest, AScriptExceptionOfOneTweenIsLoggedOnceAndTheOthersGoOn)
{
    // This tween is made before the raising one and another after it, so the test shows that a
    // failure stops neither neighbour.
    auto before = To(1.0f, 1.0f);
    int raised = 0;
    Tweening::TweenHost::Manager().To<float>([] { return 0.0f; },
                                             [&raised](float) {
                                                 // Counted before the exception is raised, so a
                                                 // second call of the setter would show up as 2.
                                                 ++raised;
                                                 ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the tween's object is gone");
                                             },
                                             1.0f, 1.0f);
    float later = 0;
    Tweening::TweenHost::Manager()
        .To<float>([&later] { return later; }, [&later](float v) { later = v; }, 1.0f, 1.0f)
        ->SetEase(Tween::Ease::kLinear);
    Frame(0.25f);
    // The second frame tells whether the failed tween was dropped: its setter must not run again
    // and nothing more may be logged.
    Frame(0.25f);
    EXPECT_NEAR(m_Value, 0.5f, 1e-6f);
    EXPECT_NEAR(later, 0.5f, 1e-6f) << "the tween after the one that raised steps on";
    EXPECT_EQ(1, raised);
    EXPECT_EQ(std::vector<std::string>{"System.InvalidOperationException"}, s_TweenHostLoggedExceptions);
    EXPECT_TRUE(before->IsActive());
}

TEST_F(TweenHostTest, TheCompletionWaitEndsOnceInTheCompletingFrame)
{
    auto tween = To(1.0f, 0.3f);
    Ref<Tweening::WaitForTweenCompletion> wait = Tweening::WaitForTweenCompletion::For(tween);
    int resumed = 0;
    // At 0.1 s a frame the tween needs about three frames; the bound of ten only keeps a wait that
    // never ends from hanging the test.
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame(0.1f);
        // MoveNext is false as soon as keepWaiting is, which must happen in the frame that
        // completes the tween.
        if (!wait->MoveNext())
        {
            ++resumed;
            break;
        }
    }
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(m_Value, 1.0f);
    // Polling a finished wait again does not start it anew.
    EXPECT_FALSE(wait->MoveNext());
}

TEST_F(TweenHostTest, AWaitOnAnEndlessTweenRunsOutOfItsFrameBudgetAndAKillEndsIt)
{
    auto tween = To(1.0f, 0.2f);
    // -1 loops without end, so IsComplete never becomes true and the wait can only end through a
    // kill.
    tween->SetLoops(-1);
    Ref<Tweening::WaitForTweenCompletion> wait = Tweening::WaitForTweenCompletion::For(tween);
    const int budget = 100;
    int frames = 0;
    // The budget is what ends this loop: 100 frames of 0.1 s play the 0.2 s tween about 50 times
    // without the wait letting go.
    while (frames < budget && wait->MoveNext())
    {
        Frame(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, budget);
    // Killed without completing, the tween turns inactive, and that alone ends the wait.
    tween->Kill();
    EXPECT_FALSE(wait->MoveNext());
}
}
