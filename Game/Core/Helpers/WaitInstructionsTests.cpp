// The wait instructions polled as the coroutine scheduler polls them, once a frame, over
// test time, input and animator calls.

#include "Game/Core/Helpers/WaitInstructions.h"

#include <gtest/gtest.h>

#include <memory>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using ScriptRuntime::Ref;

float s_WaitUnscaledDelta = 0;
bool s_WaitMouseDown = false;
float ReadWaitUnscaledDelta()
{
    return s_WaitUnscaledDelta;
}
bool ReadWaitMouseDown(int32_t button)
{
    return button == 0 && s_WaitMouseDown;
}

class WaitInstructionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Wait instruction tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_unscaledDeltaTime()", &ReadWaitUnscaledDelta);
        ScriptRuntime::AddInternalCall("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &ReadWaitMouseDown);
        s_WaitUnscaledDelta = 0;
        s_WaitMouseDown = false;
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }

    // The polls until the wait reads false, at most the budget; the budget plus one when
    // it never ended.
    template<typename Wait, typename BeforePoll>
    static int PollsUntilDone(Wait& wait, int budget, BeforePoll beforePoll)
    {
        for (int poll = 1; poll <= budget; ++poll)
        {
            beforePoll(poll);
            if (!wait->keepWaiting())
                return poll;
        }
        return budget + 1;
    }
};

TEST_F(WaitInstructionsTest, RealSecondsCountUnscaledTimeOnly)
{
    struct Case
    {
        float seconds;
        float unscaledDelta;
        int polls;
    };
    // A time scale of 0 leaves the unscaled delta as it is: one second of 0.1 s frames.
    const Case cases[] = {{0.0f, 0.1f, 1}, {-1.0f, 0.1f, 1}, {1.0f, 0.125f, 8}, {1.0f, 0.1f, 10}, {0.05f, 0.1f, 1}};
    for (const Case& c : cases)
    {
        Ref<Game::Core::WaitForRealSeconds> wait = ScriptRuntime::New<Game::Core::WaitForRealSeconds>(c.seconds);
        s_WaitUnscaledDelta = c.unscaledDelta;
        // 0.1 summed ten times lies a hair below 1 in float; allow the frame after.
        const int polls = PollsUntilDone(wait, 20, [](int) {});
        EXPECT_TRUE(polls == c.polls || (c.seconds == 1.0f && c.unscaledDelta == 0.1f && polls == 11))
            << c.seconds << " over " << c.unscaledDelta << ": " << polls;
    }
}

TEST_F(WaitInstructionsTest, ATapInTheFrameOfTheYieldIsIgnored)
{
    Ref<Game::Core::WaitForTap> wait = ScriptRuntime::New<Game::Core::WaitForTap>();
    // The button goes down in the yield's frame and again in the fourth.
    const int polls = PollsUntilDone(wait, 10, [](int poll) { s_WaitMouseDown = poll == 1 || poll == 4; });
    EXPECT_EQ(4, polls);
}

TEST_F(WaitInstructionsTest, AnimatorStateWaitsWhileInTheStateBeforeItsEnd)
{
    NuvroEngine::TestAnimatorCalls calls;
    Ref<NuvroEngine::Animator> animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
    calls.SetCurrent(animator.Get(), "Other", 0.2f);
    Ref<Game::Core::WaitForAnimatorState> other = ScriptRuntime::New<Game::Core::WaitForAnimatorState>(animator, System::String::New("Hit"));
    EXPECT_FALSE(other->keepWaiting()) << "another state ends the wait at the first poll";

    calls.SetCurrent(animator.Get(), "Hit", 0.0f);
    Ref<Game::Core::WaitForAnimatorState> wait = ScriptRuntime::New<Game::Core::WaitForAnimatorState>(animator, System::String::New("Hit"));
    const float times[] = {0.4f, 0.8f, 1.0f};
    const int polls = PollsUntilDone(wait, 3, [&](int poll) { calls.SetCurrent(animator.Get(), "Hit", times[poll - 1]); });
    EXPECT_EQ(3, polls);
}
} // namespace
