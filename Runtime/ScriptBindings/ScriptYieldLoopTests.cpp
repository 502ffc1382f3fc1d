// The core module's yield instructions and handles on the real player loop: in which
// frame a coroutine goes on after each kind of wait, what a second waiter on one handle
// gets, and that a failing poll ends both coroutines with the error logged against the
// behaviour. Every wait runs under a frame budget.

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/TestAsyncOperation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingAsyncOperation.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace ScriptYieldLoopClasses
{
using ScriptRuntime::IEnumerator;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// The frame the loop is in (0 before the first stepped frame) and what the coroutines
// noted, each as "<text>@<frame>".
int s_Frame = 0;
std::vector<std::string> s_Notes;
void Note(const std::string& text)
{
    s_Notes.push_back(text + "@" + std::to_string(s_Frame));
}

int s_Polls = 0;
bool s_Condition = false;
bool PollCondition()
{
    ++s_Polls;
    return s_Condition;
}

class Waiter : public NuvroEngine::NovaBehaviour
{
public:
    IEnumerator YieldThenNote(Ref<ScriptRuntime::Object> yielded, std::string name)
    {
        Note(name + " waits");
        co_yield yielded;
        Note(name + " goes on");
    }
    // Yields the same real-time wait twice, changing its time during the first wait.
    IEnumerator RealTimeTwice(Ref<NuvroEngine::WaitForSecondsRealtime> wait)
    {
        co_yield wait;
        Note("first wait over");
        co_yield wait;
        Note("second wait over");
    }
    IEnumerator OneFrame()
    {
        Note("child steps");
        co_yield nullptr;
        Note("child ends");
    }
    Ref<NuvroEngine::Coroutine> Begin(IEnumerator routine) { return StartCoroutine(routine); }
};
} // namespace ScriptYieldLoopClasses

NUVRO_SCRIPT_CLASS(ScriptYieldLoopClasses::Waiter, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "Tests", "YieldLoopWaiter")
{
    c.Method("YieldThenNote", &ScriptYieldLoopClasses::Waiter::YieldThenNote);
    c.Method("RealTimeTwice", &ScriptYieldLoopClasses::Waiter::RealTimeTwice);
    c.Method("OneFrame", &ScriptYieldLoopClasses::Waiter::OneFrame);
}

namespace
{
using namespace ScriptYieldLoopClasses;

constexpr int kFrameBudget = 30;

class ScriptYieldLoopTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        s_Frame = 0;
        s_Notes.clear();
        s_Polls = 0;
        s_Condition = false;
        m_Behaviour = AddScript<Waiter>("waiter");
        m_BehaviourID = m_Behaviour->GetInstanceID();
    }
    void TearDown() override
    {
        m_Loop.Time().SetTimeScale(1.0f);
        ScriptLoopTest::TearDown();
    }

    Waiter& Script() { return ScriptOf<Waiter>(m_Behaviour); }
    void Frame(double seconds = 0.1)
    {
        ++s_Frame;
        m_Loop.Frame(seconds);
    }
    // Frames until the note is there; false when the budget ran out first.
    bool FramesUntilNoted(const std::string& text, double seconds = 0.1)
    {
        for (int i = 0; i < kFrameBudget; ++i)
        {
            for (const std::string& note : s_Notes)
                if (note.rfind(text + "@", 0) == 0)
                    return true;
            Frame(seconds);
        }
        return false;
    }
    Ref<NuvroEngine::AsyncOperation> WrapOperation(TestAsyncOperation* operation)
    {
        return Ref<NuvroEngine::AsyncOperation>(
            static_cast<NuvroEngine::AsyncOperation*>(static_cast<ScriptRuntime::Object*>(Scripting::NewScriptAsyncOperation(operation, "AsyncOperation"))));
    }

    NovaBehaviour* m_Behaviour = nullptr;
    int32_t m_BehaviourID = 0;
};

TEST_F(ScriptYieldLoopTest, ShortWaitsAndSettledConditionsGoOnInTheNextFrame)
{
    const struct
    {
        const char* what;
        std::function<Ref<ScriptRuntime::Object>()> make;
        int polls;
    } cases[] = {
        {"WaitForSeconds(0)", [] { return New<NuvroEngine::WaitForSeconds>(0.0f); }, 0},
        {"WaitForSeconds(-1)", [] { return New<NuvroEngine::WaitForSeconds>(-1.0f); }, 0},
        {"WaitUntil already true", [] { s_Condition = true; return New<NuvroEngine::WaitUntil>(NuvroEngine::WaitPredicate(&PollCondition)); }, 1},
        {"WaitWhile already false", [] { s_Condition = false; return New<NuvroEngine::WaitWhile>(NuvroEngine::WaitPredicate(&PollCondition)); }, 1},
        {"null", [] { return Ref<ScriptRuntime::Object>(); }, 0},
    };
    for (const auto& c : cases)
    {
        s_Notes.clear();
        s_Polls = 0;
        const int startFrame = s_Frame;
        Script().Begin(Script().YieldThenNote(c.make(), "routine"));
        ASSERT_TRUE(FramesUntilNoted("routine goes on")) << c.what;
        const std::string waits = "routine waits@" + std::to_string(startFrame);
        const std::string goesOn = "routine goes on@" + std::to_string(startFrame + 1);
        EXPECT_EQ((std::vector<std::string>{waits, goesOn}), s_Notes) << c.what;
        EXPECT_EQ(c.polls, s_Polls) << c.what;
    }
}

TEST_F(ScriptYieldLoopTest, ARealTimeWaitRunsAtTimeScaleZeroAndAgainInFullWhenYieldedAgain)
{
    m_Loop.Time().SetTimeScale(0.0f);
    auto wait = New<NuvroEngine::WaitForSecondsRealtime>(1.0f);
    Script().Begin(Script().RealTimeTwice(wait));
    // A quarter second a frame: the first wait ends after four frames, its deadline
    // kept while the time changes to two seconds, which the second wait then takes.
    Frame(0.25);
    wait->set_waitTime(2.0f);
    ASSERT_TRUE(FramesUntilNoted("first wait over", 0.25));
    ASSERT_TRUE(FramesUntilNoted("second wait over", 0.25));
    EXPECT_EQ((std::vector<std::string>{"first wait over@4", "second wait over@12"}), s_Notes);
}

TEST_F(ScriptYieldLoopTest, ARaisingPredicateEndsBothCoroutinesLoggedAgainstTheBehaviour)
{
    const int liveBefore = Coroutine::GetLiveCount();
    LogCapture log;
    const struct
    {
        const char* what;
        std::function<Ref<ScriptRuntime::Object>()> make;
    } cases[] = {
        {"WaitUntil", [] { return New<NuvroEngine::WaitUntil>(NuvroEngine::WaitPredicate()); }},
        {"WaitWhile", [] { return New<NuvroEngine::WaitWhile>(NuvroEngine::WaitPredicate()); }},
    };
    for (const auto& c : cases)
    {
        s_Notes.clear();
        log.Clear();
        Script().Begin(Script().YieldThenNote(c.make(), "routine"));
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ((std::vector<std::string>{"routine waits@" + std::to_string(s_Frame - 3)}), s_Notes) << c.what << ": never resumed";
        ASSERT_EQ(1, log.Count("NullReferenceException")) << c.what;
        for (const CapturedLog& record : log.Records())
            if (record.message.find("NullReferenceException") != std::string::npos)
            {
                EXPECT_EQ(m_BehaviourID, record.instanceID) << c.what;
            }
        EXPECT_EQ(liveBefore, Coroutine::GetLiveCount()) << c.what << ": both records freed";
    }
}

TEST_F(ScriptYieldLoopTest, AnOperationYieldedTwiceResumesItsFirstWaiterAtCompletionAndTheSecondNextFrame)
{
    TestAsyncOperation* native = NewAsyncOperation<TestAsyncOperation>(kMemTempAlloc);
    Ref<NuvroEngine::AsyncOperation> operation = WrapOperation(native);
    ASSERT_NE(nullptr, operation.Get());
    LogCapture log;
    Script().Begin(Script().YieldThenNote(operation, "first"));
    Script().Begin(Script().YieldThenNote(operation, "second"));
    EXPECT_EQ(1, log.Count("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once."));
    Frame();
    Frame();
    native->Complete();
    Frame();
    EXPECT_EQ((std::vector<std::string>{"first waits@0", "second waits@0", "second goes on@1", "first goes on@2"}), s_Notes);
    // A second completion calls nothing more.
    native->InvokeCompletionEvent();
    EXPECT_EQ(4u, s_Notes.size());
}

TEST_F(ScriptYieldLoopTest, ACoroutineHandleTakesOneWaiterAndAFinishedOneGoesOnAtOnce)
{
    LogCapture log;
    Ref<NuvroEngine::Coroutine> child = Script().Begin(Script().OneFrame());
    ASSERT_NE(nullptr, child.Get());
    Script().Begin(Script().YieldThenNote(child, "first"));
    Script().Begin(Script().YieldThenNote(child, "second"));
    EXPECT_EQ(1, log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));
    ASSERT_TRUE(FramesUntilNoted("first goes on"));
    Frame();
    Frame();
    // The second waiter was ended, never resumed; the first went on when the child ended.
    EXPECT_EQ((std::vector<std::string>{"child steps@0", "first waits@0", "second waits@0", "child ends@1", "first goes on@1"}), s_Notes);

    // Yielded once it is over, the handle lets its waiter go on within the same step.
    s_Notes.clear();
    Script().Begin(Script().YieldThenNote(child, "late"));
    EXPECT_EQ((std::vector<std::string>{"late waits@3", "late goes on@3"}), s_Notes);
}
} // namespace
