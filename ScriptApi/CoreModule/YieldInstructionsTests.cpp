// The polled yield instructions on a stepped real-time clock: when a real-time wait
// starts, ends and starts again, and how the condition waits answer.

#include "ScriptApi/CoreModule/YieldInstructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace YieldInstructionTests
{
// The real-time clock the engine's time call reads, stepped by the tests.
float s_RealTime = 0.0f;
float ReadRealTime()
{
    return s_RealTime;
}

bool s_Condition = false;
int s_Polls = 0;
bool PollCondition()
{
    ++s_Polls;
    return s_Condition;
}

class NotWaiting : public NuvroEngine::CustomYieldInstruction
{
public:
    bool keepWaiting() override { return false; }
};
} // namespace YieldInstructionTests

NUVRO_SCRIPT_CLASS(YieldInstructionTests::NotWaiting, NuvroEngine::CustomYieldInstruction, "Tests.dll", "Tests", "NotWaiting")
{
    c.Method("get_keepWaiting", &YieldInstructionTests::NotWaiting::keepWaiting).Virtual();
}

namespace
{
using namespace YieldInstructionTests;

class YieldInstructionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Yield instruction tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.Time::get_realtimeSinceStartup", &ReadRealTime);
        s_RealTime = 10.0f;
        s_Condition = false;
        s_Polls = 0;
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

TEST_F(YieldInstructionTest, ARealTimeWaitStartsAtItsFirstPollAndAgainAfterItEnds)
{
    auto wait = ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(1.0f);
    EXPECT_EQ(-1.0f, wait->m_WaitUntilTime);
    // Polled once a step, the clock moving a quarter second between steps.
    std::vector<bool> waiting;
    for (int step = 0; step < 5; ++step)
    {
        waiting.push_back(wait->MoveNext());
        if (step == 1)
            wait->set_waitTime(5.0f);  // the running wait keeps its deadline
        s_RealTime += 0.25f;
    }
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false}), waiting);
    EXPECT_EQ(-1.0f, wait->m_WaitUntilTime);
    // Yielded again, it waits its new time in full.
    s_RealTime = 20.0f;
    EXPECT_TRUE(wait->MoveNext());
    s_RealTime = 24.99f;
    EXPECT_TRUE(wait->MoveNext());
    s_RealTime = 25.0f;
    EXPECT_FALSE(wait->MoveNext());
}

TEST_F(YieldInstructionTest, ConditionWaitsAnswerThePredicateAtEachPoll)
{
    auto until = ScriptRuntime::New<NuvroEngine::WaitUntil>(NuvroEngine::WaitPredicate(&PollCondition));
    auto whilst = ScriptRuntime::New<NuvroEngine::WaitWhile>(NuvroEngine::WaitPredicate(&PollCondition));
    EXPECT_TRUE(until->MoveNext());
    EXPECT_FALSE(whilst->MoveNext());
    s_Condition = true;
    EXPECT_FALSE(until->MoveNext());
    EXPECT_TRUE(whilst->MoveNext());
    EXPECT_EQ(4, s_Polls);
    EXPECT_EQ(nullptr, until->get_Current().Get());

    auto unset = ScriptRuntime::New<NuvroEngine::WaitUntil>(NuvroEngine::WaitPredicate());
    EXPECT_THROW(unset->MoveNext(), ScriptRuntime::ScriptException);
    auto unsetWhile = ScriptRuntime::New<NuvroEngine::WaitWhile>(NuvroEngine::WaitPredicate());
    EXPECT_THROW(unsetWhile->MoveNext(), ScriptRuntime::ScriptException);
}

TEST_F(YieldInstructionTest, TheEnumeratorStepsThroughTheVirtualProperty)
{
    auto done = ScriptRuntime::New<NotWaiting>();
    EXPECT_EQ(nullptr, done->get_Current().Get());
    EXPECT_FALSE(done->MoveNext());
    EXPECT_EQ(nullptr, done->get_Current().Get());
    // The engine steps it through the enumerator interface it finds on the class.
    const ScriptRuntime::Method* moveNext = ScriptRuntime::FindMethod(ScriptRuntime::GetObjectClass(done.Get()), "MoveNext", 0);
    ASSERT_NE(nullptr, moveNext);
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::Object* moved = ScriptRuntime::Invoke(moveNext, done.Get(), nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, moved);
    EXPECT_FALSE(*static_cast<const bool*>(ScriptRuntime::Unbox(moved)));
}
} // namespace
