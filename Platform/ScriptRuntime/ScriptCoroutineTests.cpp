/*
 * Drives coroutines of a small script class and checks who keeps whom alive. The object and its
 * frame locals log their destruction to a shared event list, so the tests can compare the order of
 * teardown as well as the number of live objects. They cover stepping to the end, dropping or
 * disposing a routine early, collecting an object that stores its own routine, and starting a
 * coroutine through Invoke.
 */
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;
using namespace TestScripts;

namespace TestScripts
{
// A behaviour whose coroutine writes its own fields after each yield and ends with
// a frame local whose destructor still writes the object.
class Blinker : public Object
{
public:
    ~Blinker() override { s_Events.push_back("object destroyed"); }

    IEnumerator Run(int32_t steps)
    {
        // Destroyed when the body runs to its end, or with the frame if the coroutine is stopped
        // at a yield. Its destructor writes through self, so the object has to outlive the frame's
        // locals.
        struct EndMark
        {
            Blinker* self;
            ~EndMark()
            {
                self->m_Ended = true;
                s_Events.push_back("frame ended");
            }
        } mark{this};
        for (int32_t i = 0; i < steps; ++i)
        {
            co_yield nullptr;
            ++m_Blinks;
        }
    }

    // Yields null, an object, null, then ends.
    IEnumerator Alternate()
    {
        co_yield nullptr;
        co_yield Ref<Object>(New<Blinker>().Get());
        co_yield nullptr;
    }

    int32_t m_Blinks;
    bool m_Ended;
    IEnumerator m_Routine;  // a routine kept by its own object: a cycle
    static inline std::vector<std::string> s_Events;
};
}

NUVRO_SCRIPT_CLASS(Blinker, Object, "Tests.dll", "Tests", "Blinker")
{
    c.Field("m_Blinks", &Blinker::m_Blinks);
    c.Field("m_Routine", &Blinker::m_Routine);
    // Registered so that the invocation test can find it by name and argument count.
    c.Method("Run", &Blinker::Run);
}

namespace
{
class CoroutineTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        // The list is static and would otherwise carry events over from the previous test.
        Blinker::s_Events.clear();
    }
};

// The order for any frame whose body has started: the promise releases its owner only after the
// frame's locals are gone.
const std::vector<std::string> kFrameThenObject = {"frame ended", "object destroyed"};
}

TEST_F(CoroutineTest, MemberCoroutineKeepsItsObjectAliveBetweenSteps)
{
    Ref<Blinker> blinker = New<Blinker>();
    // Stays usable after the reference below is dropped, for as long as the routine's frame
    // exists.
    Blinker* raw = blinker.Get();
    IEnumerator routine = blinker->Run(3);
    ASSERT_TRUE(routine->MoveNext());
    blinker = nullptr;  // nothing but the coroutine holds the object now
    // The one count left is the owner reference in the coroutine's promise.
    EXPECT_EQ(1u, raw->RefCount());

    ASSERT_TRUE(routine->MoveNext());
    ASSERT_TRUE(routine->MoveNext());
    // Run(3) stops at three yields, with m_Blinks at 0, 1 and 2. This fourth step makes it 3,
    // leaves the loop and finishes, which destroys the mark but not the frame.
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(3, raw->m_Blinks);
    EXPECT_TRUE(raw->m_Ended);
    EXPECT_EQ(std::vector<std::string>{"frame ended"}, Blinker::s_Events) << "a finished coroutine still holds its object";

    routine = nullptr;
    EXPECT_EQ(kFrameThenObject, Blinker::s_Events);
    EXPECT_EQ(0u, Live());
}

TEST_F(CoroutineTest, CurrentIsReadAsNullInPlaceExactlyWhenTheGetterAnswersNull)
{
    Ref<Blinker> blinker = New<Blinker>();
    IEnumerator routine = blinker->Alternate();
    struct Step
    {
        bool moves;
        bool currentIsNull;
    };
    // One entry per step of Alternate: null, an object, null, then the end, where MoveNext answers
    // false and Current is cleared.
    const Step steps[] = {{true, true}, {true, false}, {true, true}, {false, true}};
    EXPECT_TRUE(routine->IsCurrentNull()) << "before the first step";
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.moves, routine->MoveNext());
        EXPECT_EQ(step.currentIsNull, routine->get_Current().Get() == nullptr);
        EXPECT_EQ(step.currentIsNull, routine->IsCurrentNull());
    }
}

TEST_F(CoroutineTest, StoppingAnUnfinishedCoroutineEndsItsFrameBeforeReleasingItsObject)
{
    struct Case
    {
        const char* name;
        void (*stop)(IEnumerator& routine);
    };
    const Case cases[] = {
        {"last reference dropped", [](IEnumerator& routine) { routine = nullptr; }},
        {"disposed", [](IEnumerator& routine) { routine->Dispose(); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Blinker::s_Events.clear();
        // The temporary reference to the new object ends with this statement, leaving the frame as
        // its only holder.
        IEnumerator routine = New<Blinker>()->Run(5);
        ASSERT_TRUE(routine->MoveNext());
        ASSERT_TRUE(routine->MoveNext());
        test.stop(routine);
        EXPECT_EQ(kFrameThenObject, Blinker::s_Events);
        // After Dispose the enumerator itself is still alive without a frame, so it has to go
        // before the live count can reach zero.
        routine = nullptr;
        EXPECT_EQ(0u, Live());
    }
}

// A holder that kept an enumerator's handle learns of its change from the count: a Dispose
// that ends a frame counts once, whether the frame had started, was suspended or finished;
// one that finds no frame does not count.
TEST_F(CoroutineTest, DisposingAFrameCountsOneHandleChange)
{
    struct Case
    {
        const char* name;
        int steps;
        int disposals;
    };
    // Run(3) finishes on its fourth step, hence 4 for the finished case. In the last case the
    // second Dispose finds an empty handle and adds nothing, so the count still rises by one.
    const Case cases[] = {
        {"not started", 0, 1},
        {"suspended", 2, 1},
        {"finished", 4, 1},
        {"disposed twice", 2, 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        IEnumerator routine = New<Blinker>()->Run(3);
        for (int i = 0; i < test.steps; ++i)
            routine->MoveNext();
        const uint64_t before = Enumerator::HandleChanges();
        for (int i = 0; i < test.disposals; ++i)
            routine->Dispose();
        EXPECT_EQ(before + 1, Enumerator::HandleChanges());
    }
}

TEST_F(CoroutineTest, ObjectThatKeepsItsOwnCoroutineIsCollected)
{
    struct Case
    {
        const char* name;
        int stepsBeforeLettingGo;
        std::vector<std::string> events;
    };
    // A coroutine that was never stepped is suspended ahead of its body, so no mark exists to log
    // the end of the frame.
    const Case cases[] = {
        {"not started", 0, {"object destroyed"}},  // the frame's local was never made
        {"suspended", 2, kFrameThenObject},
        {"finished", 4, kFrameThenObject},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Blinker::s_Events.clear();
        {
            Ref<Blinker> blinker = New<Blinker>();
            blinker->m_Routine = blinker->Run(3);
            for (int i = 0; i < test.stepsBeforeLettingGo; ++i)
                blinker->m_Routine->MoveNext();
        }
        // The two are the object and its enumerator: the field holds the enumerator, whose frame
        // holds the object.
        EXPECT_EQ(2u, Live()) << "counting alone cannot free the object and its routine";
        CollectGarbage();
        EXPECT_EQ(0u, Live());
        EXPECT_EQ(test.events, Blinker::s_Events);
    }
}

TEST_F(CoroutineTest, DisposingReleasesTheObjectThatHeldTheLastReferenceToTheRoutine)
{
    // A raw pointer, because a Ref here would keep the routine alive and the object's field would
    // no longer be its last reference. It dangles once Dispose returns.
    Enumerator* routine;
    {
        Ref<Blinker> blinker = New<Blinker>();
        blinker->m_Routine = blinker->Run(2);
        routine = blinker->m_Routine.Get();
        ASSERT_TRUE(routine->MoveNext());
    }
    // The routine's own reference to its object is the only outside one; ending the
    // frame frees the object, whose field was the last reference to the routine.
    routine->Dispose();
    EXPECT_EQ(kFrameThenObject, Blinker::s_Events);
    EXPECT_EQ(0u, Live());
}

TEST_F(CoroutineTest, CoroutineStartedThroughInvocationHoldsItsTarget)
{
    Ref<Blinker> blinker = New<Blinker>();
    const Method* run = FindMethod(ClassOf<Blinker>(), "Run", 1);
    ASSERT_NE(nullptr, run);
    int32_t steps = 1;
    void* arguments[] = {&steps};
    Object* exception = nullptr;
    Ref<Object> routine(Invoke(run, blinker.Get(), arguments, &exception));
    ASSERT_NE(nullptr, routine.Get());
    // One count is the local reference, the other the owner reference taken by the frame.
    EXPECT_EQ(2u, blinker->RefCount());

    // The liveness walk reaches the object through its running routine.
    std::vector<Object*> found;
    auto report = [](Object** objects, int count, void* userData) {
        static_cast<std::vector<Object*>*>(userData)->insert(static_cast<std::vector<Object*>*>(userData)->end(), objects, objects + count);
    };
    LivenessState* walk = BeginLiveness(ClassOf<Blinker>(), 8, report, &found, nullptr, nullptr);
    LivenessFromRoot(routine.Get(), walk);
    EndLiveness(walk);
    // The walk starts at the routine, which is not a Blinker and so is not reported itself. The
    // object can only be found through the frame's owner reference.
    EXPECT_EQ(std::vector<Object*>{blinker.Get()}, found);

    routine = nullptr;
    // Dropping the routine destroys its suspended frame, which takes the count from 2 back to 1.
    EXPECT_EQ(1u, blinker->RefCount());
}
