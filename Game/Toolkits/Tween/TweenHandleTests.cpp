// The script objects over tweens: chained settings, callbacks as script delegates,
// sequences built from handles, control by id, and calls through the registered methods,
// on a hand-stepped clock.

#include "Game/Toolkits/Tween/TweenHandle.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using ScriptRuntime::Ref;
using Tweening::TweenHandle;
using Tweening::TweenSequence;

// Both time calls answer with this value, so tween time moves only when a test calls Frame.
float s_HandleDelta = 0;
float ReadHandleDelta()
{
    return s_HandleDelta;
}

// Static because the script delegate wraps a plain function that has no fixture to count in; it
// outlives a test, so SetUp sets it back to 0.
int s_HandleCompletions = 0;
void CountHandleCompletion()
{
    ++s_HandleCompletions;
}

class TweenHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Tween handle tests");
        // Step reads both deltas through these two calls. They share one source here, so scaled
        // and unscaled tweens would advance alike.
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_deltaTime()", &ReadHandleDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadHandleDelta);
        s_HandleCompletions = 0;
    }
    void TearDown() override
    {
        // The manager is static and its tweens capture this fixture and hold script delegates, so
        // they go before the runtime shuts down and the fixture dies.
        Tweening::TweenHost::Reset();
        ScriptRuntime::Shutdown();
    }
    void Frame(float delta)
    {
        s_HandleDelta = delta;
        Tweening::TweenHost::Step();
    }
    Ref<TweenHandle> To(float end, float duration)
    {
        // No ease is set here; tests that check a value midway choose ease 1, under which the
        // value follows time in proportion.
        return TweenHandle::For(Tweening::TweenHost::Manager().To<float>([this] { return m_Value; },
                                                                         [this](float v) { m_Value = v; }, end, duration));
    }
    float m_Value = 0;
};

TEST_F(TweenHandleTest, SettingsChainAndTheCompletionDelegateRunsOnce)
{
    Ref<TweenHandle> handle = To(4.0f, 1.0f);
    handle->SetEase(1)->SetDelay(0.5f)->SetId(7)->SetLoops(2, 1)->OnComplete(Tweening::TweenCallback(&CountHandleCompletion));
    // Two loops of 1 s make 2 s; the delay of 0.5 s is not part of the duration.
    EXPECT_EQ(handle->Duration(true), 2.0f);
    Frame(0.5f); // the delay
    // Half of the first loop: 4 * 0.5 = 2 for the value, and 0.5 s of 2 s = 0.25 for the share
    // over all loops.
    Frame(0.5f);
    EXPECT_NEAR(m_Value, 2.0f, 1e-5f);
    EXPECT_NEAR(handle->ElapsedPercentage(true), 0.25f, 1e-5f);
    EXPECT_TRUE(Tweening::TweenHost::IsTweeningById(7, true));
    // A paused tween stays with the manager: it still counts for its id, but not when only playing
    // ones are asked for.
    EXPECT_EQ(Tweening::TweenHost::PauseById(7), 1);
    EXPECT_FALSE(Tweening::TweenHost::IsTweeningById(7, true));
    EXPECT_TRUE(Tweening::TweenHost::IsTweeningById(7, false));
    EXPECT_EQ(Tweening::TweenHost::PlayById(7), 1);
    // 0.5 s + 1.5 s reaches the full 2 s, and the completion delegate runs once for the whole
    // tween, not once per loop.
    Frame(1.5f); // forth and back: the yoyo ends at the start
    EXPECT_NEAR(m_Value, 0.0f, 1e-5f);
    EXPECT_EQ(s_HandleCompletions, 1);
    EXPECT_FALSE(handle->IsActive());
    // A handle whose tween is gone answers as inactive and ignores calls.
    handle->SetDelay(1)->Play();
    // The id finds nothing once the tween is gone, so no tween is reached and the delegate is not
    // run again.
    EXPECT_EQ(Tweening::TweenHost::KillById(7, true), 0);
    EXPECT_EQ(TweenHandle::For(nullptr), nullptr);
}

TEST_F(TweenHandleTest, ASequenceOfHandlesRunsItsItemsOnOneLine)
{
    float second = 0;
    Ref<TweenHandle> secondTween = TweenHandle::For(Tweening::TweenHost::Manager().To<float>(
        [&] { return second; }, [&](float v) { second = v; }, 1.0f, 1.0f));
    Ref<TweenSequence> sequence = TweenSequence::Create();
    // Both tweens fill 0 to 1 s, the interval runs to 1.5 s and the callback sits there without
    // adding length. The null append changes nothing and still returns the sequence.
    sequence->Append(To(1.0f, 1.0f)->SetEase(1))
        ->Join(secondTween->SetEase(1))
        ->AppendInterval(0.5f)
        ->AppendCallback(Tweening::TweenCallback(&CountHandleCompletion))
        ->Append(nullptr);
    EXPECT_EQ(sequence->Duration(false), 1.5f);
    Frame(0.5f);
    EXPECT_NEAR(m_Value, 0.5f, 1e-5f);
    EXPECT_NEAR(second, 0.5f, 1e-5f); // joined: it started with the first
    // Items taken into a sequence no longer count on their own; the manager steps the sequence
    // alone.
    EXPECT_EQ(Tweening::TweenHost::Manager().ActiveCount(), 1);
    // Now at 1.25 s: the joined tween is at its end, the callback at 1.5 s still ahead.
    Frame(0.75f);
    EXPECT_EQ(second, 1.0f);
    EXPECT_EQ(s_HandleCompletions, 0);
    Frame(0.5f); // past the callback at the end of the interval
    EXPECT_EQ(s_HandleCompletions, 1);
    EXPECT_TRUE(sequence->IsComplete());
    // The sequence has already played to its end, so killing it with completion must not run the
    // callback a second time.
    sequence->Kill(true);
    EXPECT_EQ(s_HandleCompletions, 1);
}

TEST_F(TweenHandleTest, TheRegisteredMethodsReachTheTween)
{
    Ref<TweenHandle> handle = To(1.0f, 2.0f);
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassOf<TweenHandle>();
    // Methods are looked up by name and number of arguments.
    const ScriptRuntime::Method* duration = ScriptRuntime::FindMethod(klass, "Duration", 1);
    const ScriptRuntime::Method* kill = ScriptRuntime::FindMethod(klass, "Kill", 1);
    ASSERT_NE(duration, nullptr);
    ASSERT_NE(kill, nullptr);
    bool includeLoops = true;
    // Each argument is passed as a pointer to its value, so the bool must stay in scope during the
    // call.
    void* arguments[] = {&includeLoops};
    ScriptRuntime::Object* exception = nullptr;
    Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Invoke(duration, handle.Get(), arguments, &exception));
    ASSERT_EQ(exception, nullptr);
    // The float lies 16 bytes into the boxed object, behind the object header.
    EXPECT_EQ(*reinterpret_cast<const float*>(reinterpret_cast<const char*>(boxed.Get()) + 16), 2.0f);
    bool complete = true;
    void* killArguments[] = {&complete};
    ScriptRuntime::Invoke(kill, handle.Get(), killArguments, &exception);
    EXPECT_EQ(exception, nullptr);
    // Killing with completion puts the value at its end before the tween is dropped.
    EXPECT_EQ(m_Value, 1.0f);
    EXPECT_FALSE(handle->IsActive());
}
}
