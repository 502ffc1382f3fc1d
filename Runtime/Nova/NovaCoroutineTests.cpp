// Coroutines of script behaviours on the real player loop: when each kind of yielded
// value resumes, nesting and waiting on another coroutine, stopping, and what
// deactivation, disabling and destruction do to running coroutines.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptThreading.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

namespace NovaCoroutineTestClasses
{
using NovaBehaviourTestClasses::DescribeFrames;
using NovaBehaviourTestClasses::Note;
using ScriptRuntime::IEnumerator;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

NovaBehaviour* Host(const NovaTestClasses::EngineObject* script)
{
    return static_cast<NovaBehaviour*>(script->m_CachedPtr);
}

class Yielder : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Update() { Note("Update"); }
    void LateUpdate() { Note("LateUpdate"); }
    void OnDisable() { Note("OnDisable with " + std::to_string(Host(this)->GetCoroutineCount()) + " coroutines"); }

    IEnumerator EveryFrame()
    {
        for (int i = 1; i <= 3; ++i)
        {
            Note("frame step " + std::to_string(i));
            co_yield nullptr;
        }
    }
    IEnumerator WaitZeroSeconds()
    {
        Note("before wait");
        co_yield New<NovaTestClasses::WaitForSeconds>(0.0f);
        Note("after wait");
    }
    IEnumerator WaitSeconds()
    {
        co_yield New<NovaTestClasses::WaitForSeconds>(0.5f);
        Note("after half a second");
    }
    IEnumerator WaitNaN()
    {
        co_yield New<NovaTestClasses::WaitForSeconds>(std::nanf(""));
        Note("after NaN");
    }
    IEnumerator WaitEndOfFrame()
    {
        for (;;)
        {
            co_yield New<NovaTestClasses::WaitForEndOfFrame>();
            Note("end of frame");
        }
    }
    IEnumerator ThrowsOnItsSecondStep()
    {
        Note("first step");
        co_yield nullptr;
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "second step");
    }
    // Notes the script method of the innermost frame its step runs in.
    IEnumerator NotesItsFrame()
    {
        for (int i = 1; i <= 2; ++i)
        {
            const std::vector<ScriptRuntime::StackFrameRecord> frames = ScriptRuntime::CaptureStackFrames(0);
            Note(frames.empty() || frames[0].method == nullptr ? std::string("no frame") : "step in " + frames[0].method->name);
            co_yield nullptr;
        }
    }
    // Notes how many frames its step runs in and the method of the innermost, every frame.
    IEnumerator NotesItsFrames()
    {
        for (;;)
        {
            Note(DescribeFrames());
            co_yield nullptr;
        }
    }
    // Notes its frames as NotesItsFrames does, then ends its second step as s_SecondStep says.
    IEnumerator NotesItsFramesThenEndsItsSecondStep()
    {
        Note(DescribeFrames());
        co_yield nullptr;
        Note(DescribeFrames());
        if (s_SecondStep == kThrows)
            ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "second step");
        if (s_SecondStep == kWaitsForTheEndOfFrame)
            co_yield New<NovaTestClasses::WaitForEndOfFrame>();
        if (s_SecondStep == kRunsAPass)
        {
            GetDelayedCallManager().Update(kRunDynamicFrameRate);
            Note("after the pass " + DescribeFrames());
            co_yield nullptr;
            Note(DescribeFrames());
        }
        if (s_SecondStep == kStopsItself)
        {
            Host(this)->StopAllCoroutines();
            co_yield nullptr;
            Note("resumed after stop");
        }
    }
    IEnumerator ThrowsAtOnce()
    {
        Note("failing child");
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "first step");
        co_yield nullptr;
    }
    IEnumerator ParentOfAFailingChild()
    {
        Note("parent before");
        co_yield ThrowsAtOnce();
        Note("parent after");
    }
    IEnumerator NeverYields()
    {
        Note("ran to the end");
        co_return;
    }
    IEnumerator Child()
    {
        Note("child 1");
        co_yield nullptr;
        Note("child 2");
    }
    IEnumerator Parent()
    {
        Note("parent 1");
        co_yield Child();
        Note("parent 2");
    }
    // Waits for Child started as a coroutine of its own on the same behaviour.
    IEnumerator ParentOfAStartedChild()
    {
        Note("parent 1");
        co_yield Ref<ScriptRuntime::Object>(static_cast<ScriptRuntime::Object*>(Host(this)->StartCoroutineFromEnumerator(Child().Get())));
        Note("parent 2");
    }
    // Waits for Parent started on the same behaviour, which itself waits on a nested Child.
    IEnumerator GrandparentOfAStartedParent()
    {
        Note("grandparent 1");
        co_yield Ref<ScriptRuntime::Object>(static_cast<ScriptRuntime::Object*>(Host(this)->StartCoroutineFromEnumerator(Parent().Get())));
        Note("grandparent 2");
    }
    IEnumerator WaitFor()
    {
        co_yield s_Shared;
        Note("waiter continued");
    }
    IEnumerator StopsItself()
    {
        Note("before stop");
        Host(this)->StopAllCoroutines();
        m_AfterStop = 1;  // the frame is still whole: its object and locals live
        Note("after stop");
        co_yield nullptr;
        Note("resumed after stop");
    }
    IEnumerator StopsItselfOnItsSecondStep()
    {
        Note("first step");
        co_yield nullptr;
        Note("second step");
        Host(this)->StopAllCoroutines();
        co_yield nullptr;
        Note("resumed after stop");
    }

    // What s_FirstWait names: a wait, or a nested coroutine that resumes once.
    Ref<ScriptRuntime::Object> MakeFirstWait()
    {
        switch (s_FirstWait)
        {
        case kFixedStep:
            return New<NovaTestClasses::WaitForFixedUpdate>();
        case kEndOfFrame:
            return New<NovaTestClasses::WaitForEndOfFrame>();
        case kNestedCoroutine:
            return Child();
        case kZeroSeconds:
            break;
        }
        return New<NovaTestClasses::WaitForSeconds>(0.0f);
    }
    // Waits as s_FirstWait says, then yields null twice.
    IEnumerator WaitThenEveryFrame()
    {
        co_yield MakeFirstWait();
        Note("woken");
        co_yield nullptr;
        Note("next frame 1");
        co_yield nullptr;
        Note("next frame 2");
    }
    // The same after yielding null twice, so that the wait comes from a step that a
    // resume for the next frame made, the second time by running again.
    IEnumerator WaitAfterTwoFramesThenEveryFrame()
    {
        co_yield nullptr;
        co_yield nullptr;
        Note("waits");
        co_yield MakeFirstWait();
        Note("woken");
        co_yield nullptr;
        Note("next frame 1");
        co_yield nullptr;
        Note("next frame 2");
    }

    // Note the label given when they start, every frame, after a yield of null or of a
    // zero-second wait; the first to run in a frame also runs the action waiting for one.
    IEnumerator LabelEveryFrame()
    {
        const std::string label = s_Label;
        for (;;)
        {
            Note(label);
            RunWaitingAction();
            co_yield nullptr;
        }
    }
    IEnumerator LabelAfterZeroWaits()
    {
        const std::string label = s_Label;
        for (;;)
        {
            Note(label);
            RunWaitingAction();
            co_yield New<NovaTestClasses::WaitForSeconds>(0.0f);
        }
    }
    static void RunWaitingAction()
    {
        if (!s_Action)
            return;
        const std::function<void()> action = std::move(s_Action);
        s_Action = nullptr;
        action();
    }

    int32_t m_AfterStop;
    static inline Ref<NovaTestClasses::CoroutineObject> s_Shared;
    enum FirstWait
    {
        kFixedStep,
        kEndOfFrame,
        kZeroSeconds,
        kNestedCoroutine,
    };
    static inline FirstWait s_FirstWait = kZeroSeconds;
    enum SecondStep
    {
        kThrows,
        kWaitsForTheEndOfFrame,
        kStopsItself,
        kFinishes,
        kRunsAPass,
    };
    static inline SecondStep s_SecondStep = kFinishes;
    static inline const char* s_Label = "";
    static inline std::function<void()> s_Action;
};

// Starts the named coroutine from its first Update.
class StartsInUpdate : public Yielder
{
public:
    void Update()
    {
        Note("Update");
        if (s_Name != nullptr)
        {
            Host(this)->StartCoroutineByName(s_Name, nullptr);
            s_Name = nullptr;
        }
    }
    static inline const char* s_Name = nullptr;
};

// An enumerator of the game's own, not the runtime's: its Current getter notes each read
// and answers null, then a wait, then null again.
class CountingEnumerator : public ScriptRuntime::Object
{
public:
    bool MoveNext()
    {
        Note("MoveNext " + std::to_string(++m_Steps));
        return m_Steps <= 3;
    }
    Ref<ScriptRuntime::Object> get_Current()
    {
        Note("Current " + std::to_string(m_Steps));
        if (m_Steps == 2)
            return New<NovaTestClasses::WaitForEndOfFrame>();
        return nullptr;
    }
    void Reset() {}
    int m_Steps = 0;
};
} // namespace NovaCoroutineTestClasses

using namespace NovaCoroutineTestClasses;

NUVRO_SCRIPT_CLASS(Yielder, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Yielder")
{
    c.Field("m_AfterStop", &Yielder::m_AfterStop);
    c.Method("Update", &Yielder::Update);
    c.Method("LateUpdate", &Yielder::LateUpdate);
    c.Method("OnDisable", &Yielder::OnDisable);
    c.Method("EveryFrame", &Yielder::EveryFrame);
    c.Method("WaitZeroSeconds", &Yielder::WaitZeroSeconds);
    c.Method("WaitSeconds", &Yielder::WaitSeconds);
    c.Method("WaitNaN", &Yielder::WaitNaN);
    c.Method("WaitEndOfFrame", &Yielder::WaitEndOfFrame);
    c.Method("NeverYields", &Yielder::NeverYields);
    c.Method("ThrowsOnItsSecondStep", &Yielder::ThrowsOnItsSecondStep);
    c.Method("ThrowsAtOnce", &Yielder::ThrowsAtOnce);
    c.Method("NotesItsFrame", &Yielder::NotesItsFrame);
    c.Method("NotesItsFrames", &Yielder::NotesItsFrames);
    c.Method("NotesItsFramesThenEndsItsSecondStep", &Yielder::NotesItsFramesThenEndsItsSecondStep);
    c.Method("ParentOfAFailingChild", &Yielder::ParentOfAFailingChild);
    c.Method("Child", &Yielder::Child);
    c.Method("Parent", &Yielder::Parent);
    c.Method("ParentOfAStartedChild", &Yielder::ParentOfAStartedChild);
    c.Method("GrandparentOfAStartedParent", &Yielder::GrandparentOfAStartedParent);
    c.Method("WaitFor", &Yielder::WaitFor);
    c.Method("StopsItself", &Yielder::StopsItself);
    c.Method("StopsItselfOnItsSecondStep", &Yielder::StopsItselfOnItsSecondStep);
    c.Method("WaitThenEveryFrame", &Yielder::WaitThenEveryFrame);
    c.Method("WaitAfterTwoFramesThenEveryFrame", &Yielder::WaitAfterTwoFramesThenEveryFrame);
    c.Method("LabelEveryFrame", &Yielder::LabelEveryFrame);
    c.Method("LabelAfterZeroWaits", &Yielder::LabelAfterZeroWaits);
}
NUVRO_SCRIPT_CLASS(CountingEnumerator, ScriptRuntime::Object, NovaTestClasses::kGameImage, "Game", "CountingEnumerator")
{
    c.Implements<System::Collections::IEnumerator>();
    c.Method("MoveNext", &CountingEnumerator::MoveNext).Virtual();
    c.Method("get_Current", &CountingEnumerator::get_Current).Virtual();
    c.Method("Reset", &CountingEnumerator::Reset).Virtual();
}
NUVRO_SCRIPT_CLASS(StartsInUpdate, Yielder, NovaTestClasses::kGameImage, "Game", "StartsInUpdate")
{
    c.Method("Update", &StartsInUpdate::Update);
}

namespace
{
typedef std::vector<std::string> CoroutineCalls;

class NovaCoroutineTest : public NovaBehaviourTest
{
protected:
    void TearDown() override
    {
        Yielder::s_Shared = nullptr;
        StartsInUpdate::s_Name = nullptr;
        Yielder::s_Action = nullptr;
        Yielder::s_SecondStep = Yielder::kFinishes;
        NovaBehaviourTest::TearDown();
    }
    // A yielder whose Start and first frame are behind it.
    template<typename ScriptClass = Yielder>
    NovaBehaviour* ReadyYielder()
    {
        NovaBehaviour* behaviour = AddScript<ScriptClass>(MakeActiveGameObject("yielder"));
        Frame();
        TakeCalls();
        return behaviour;
    }
    ScriptingObjectPtr Run(NovaBehaviour* behaviour, IEnumerator (Yielder::*coroutine)())
    {
        Yielder* script = static_cast<Yielder*>(behaviour->GetInstance());
        return behaviour->StartCoroutineFromEnumerator((script->*coroutine)().Get());
    }
};

TEST_F(NovaCoroutineTest, YieldNullResumesOncePerFrameAfterTheUpdates)
{
    StartsInUpdate::s_Name = "EveryFrame";
    AddScript<StartsInUpdate>(MakeActiveGameObject("yielder"));
    EXPECT_EQ((CoroutineCalls{"Update", "frame step 1", "LateUpdate"}), Frame()) << "the first step runs inside the start";
    EXPECT_EQ((CoroutineCalls{"Update", "frame step 2", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "frame step 3", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
}

TEST_F(NovaCoroutineTest, WaitsResumeInTheFrameTheyBecomeDue)
{
    struct Row
    {
        const char* name;
        IEnumerator (Yielder::*coroutine)();
        double secondsPerFrame;
        std::vector<CoroutineCalls> frames;
    };
    const Row rows[] = {
        {"zero seconds: the next frame, never the same", &Yielder::WaitZeroSeconds, 0.0, {{"Update", "after wait", "LateUpdate"}, {"Update", "LateUpdate"}}},
        {"half a second at 0.2 s per frame", &Yielder::WaitSeconds, 0.2,
         {{"Update", "LateUpdate"}, {"Update", "LateUpdate"}, {"Update", "after half a second", "LateUpdate"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* behaviour = ReadyYielder();
        Run(behaviour, row.coroutine);
        TakeCalls();
        for (const CoroutineCalls& frame : row.frames)
            EXPECT_EQ(frame, Frame(row.secondsPerFrame));
        DestroyObjectImmediate(behaviour->GetGameObject());
    }
}

// Whatever woke a coroutine, its yields of null resume it once a frame after the updates:
// never in a fixed step or at the end of a frame, like the wait that woke it.
TEST_F(NovaCoroutineTest, YieldingNullAfterAnotherWaitResumesInTheNextFramesUpdatePass)
{
    struct Row
    {
        const char* name;
        Yielder::FirstWait firstWait;
        CoroutineCalls wokenFrame;
    };
    const Row rows[] = {
        {"after a fixed step", Yielder::kFixedStep, {"woken", "Update", "LateUpdate"}},
        {"after the end of a frame", Yielder::kEndOfFrame, {"Update", "LateUpdate", "woken"}},
        {"after zero seconds", Yielder::kZeroSeconds, {"Update", "woken", "LateUpdate"}},
        {"after a nested coroutine", Yielder::kNestedCoroutine, {"Update", "child 2", "woken", "LateUpdate"}},
    };
    SetPlayerRenderingEnabled(true);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* behaviour = ReadyYielder();
        Yielder::s_FirstWait = row.firstWait;
        Run(behaviour, &Yielder::WaitThenEveryFrame);
        TakeCalls();
        // Frames of five fixed steps each.
        EXPECT_EQ(row.wokenFrame, Frame(0.1));
        EXPECT_EQ((CoroutineCalls{"Update", "next frame 1", "LateUpdate"}), Frame(0.1));
        EXPECT_EQ((CoroutineCalls{"Update", "next frame 2", "LateUpdate"}), Frame(0.1));
        EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame(0.1));
        EXPECT_EQ(0u, behaviour->GetCoroutineCount());
        DestroyObjectImmediate(behaviour->GetGameObject());
    }
}

// The same for a wait that a step resumed for the next frame yields, after it ran again
// in place: the wait resumes as its kind does, and the yields of null after it once a
// frame after the updates.
TEST_F(NovaCoroutineTest, AWaitYieldedFromAStepResumedForTheNextFrameResumesAsItsKindDoes)
{
    struct Row
    {
        const char* name;
        Yielder::FirstWait firstWait;
        // From the frame whose step yields the wait on.
        std::vector<CoroutineCalls> frames;
    };
    const Row rows[] = {
        {"a fixed step",
         Yielder::kFixedStep,
         {{"Update", "waits", "LateUpdate"}, {"woken", "Update", "LateUpdate"}, {"Update", "next frame 1", "LateUpdate"}, {"Update", "next frame 2", "LateUpdate"}}},
        {"the end of the frame",
         Yielder::kEndOfFrame,
         {{"Update", "waits", "LateUpdate", "woken"}, {"Update", "next frame 1", "LateUpdate"}, {"Update", "next frame 2", "LateUpdate"}}},
        {"zero seconds",
         Yielder::kZeroSeconds,
         {{"Update", "waits", "LateUpdate"}, {"Update", "woken", "LateUpdate"}, {"Update", "next frame 1", "LateUpdate"}, {"Update", "next frame 2", "LateUpdate"}}},
        {"a nested coroutine",
         Yielder::kNestedCoroutine,
         {{"Update", "waits", "child 1", "LateUpdate"},
          {"Update", "child 2", "woken", "LateUpdate"},
          {"Update", "next frame 1", "LateUpdate"},
          {"Update", "next frame 2", "LateUpdate"}}},
    };
    SetPlayerRenderingEnabled(true);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* behaviour = ReadyYielder();
        Yielder::s_FirstWait = row.firstWait;
        Run(behaviour, &Yielder::WaitAfterTwoFramesThenEveryFrame);
        EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame(0.1)) << "yields null again";
        for (size_t frame = 0; frame < row.frames.size(); ++frame)
            EXPECT_EQ(row.frames[frame], Frame(0.1)) << "frame " << frame;
        EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame(0.1));
        EXPECT_EQ(0u, behaviour->GetCoroutineCount());
        DestroyObjectImmediate(behaviour->GetGameObject());
    }
}

// Only the runtime's own enumerator has its null Current read in place: any other has its
// getter called at every step, whatever it answered before.
TEST_F(NovaCoroutineTest, AnotherEnumeratorsCurrentIsReadThroughItsGetterAtEveryStep)
{
    SetPlayerRenderingEnabled(true);
    NovaBehaviour* behaviour = ReadyYielder();
    behaviour->StartCoroutineFromEnumerator(New<CountingEnumerator>().Get());
    EXPECT_EQ((CoroutineCalls{"MoveNext 1", "Current 1"}), TakeCalls());
    // The wait the second step yields ends with the same frame.
    EXPECT_EQ((CoroutineCalls{"Update", "MoveNext 2", "Current 2", "LateUpdate", "MoveNext 3", "Current 3"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "MoveNext 4", "LateUpdate"}), Frame());
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());
}

TEST_F(NovaCoroutineTest, ANaNWaitNeverEndsAndOthersStillRun)
{
    NovaBehaviour* behaviour = ReadyYielder();
    LogCapture log;
    Run(behaviour, &Yielder::WaitNaN);
    Run(behaviour, &Yielder::WaitSeconds);
    TakeCalls();
    EXPECT_EQ(1, log.Count("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."));
    CoroutineCalls calls;
    for (int frame = 0; frame < 20; ++frame)
        for (const std::string& call : Frame(0.25))
            if (call != "Update" && call != "LateUpdate")
                calls.push_back(call);
    EXPECT_EQ((CoroutineCalls{"after half a second"}), calls);
    EXPECT_EQ(1u, behaviour->GetCoroutineCount()) << "the NaN wait stays pending";
}

TEST_F(NovaCoroutineTest, EndOfFrameResumesOnlyInRenderedFrames)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Run(behaviour, &Yielder::WaitEndOfFrame);
    SetPlayerRenderingEnabled(true);
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate", "end of frame"}), Frame());
    SetPlayerRenderingEnabled(false);
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
    SetPlayerRenderingEnabled(true);
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate", "end of frame"}), Frame());
}

TEST_F(NovaCoroutineTest, WithTheScriptHelperEveryStepGoesThroughInvokeMoveNext)
{
    SetCoreModuleHostEntriesGetter([] {
        CoreModuleHostEntries entries = NovaTestClasses::Entries();
        entries.setupCoroutineInvokeMoveNext =
            Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<NovaTestClasses::SetupCoroutine>(), "InvokeMoveNext");
        return entries;
    });
    NovaBehaviour* behaviour = ReadyYielder();
    NovaTestClasses::SetupCoroutine::s_Calls.clear();
    Run(behaviour, &Yielder::EveryFrame);
    EXPECT_EQ((CoroutineCalls{"frame step 1"}), TakeCalls());
    EXPECT_EQ((CoroutineCalls{"Update", "frame step 2", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "frame step 3", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
    EXPECT_EQ(4u, NovaTestClasses::SetupCoroutine::s_Calls.size()) << "three steps that moved and the one that ended";
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());

    LogCapture log;
    Run(behaviour, &Yielder::ThrowsOnItsSecondStep);
    EXPECT_EQ((CoroutineCalls{"first step"}), TakeCalls());
    Frame();
    ASSERT_EQ(1, log.CountOfType(kLogTypeException));
    EXPECT_EQ(behaviour->GetInstanceID(), log.Records()[0].instanceID) << "logged against the behaviour";
    EXPECT_EQ(0u, behaviour->GetCoroutineCount()) << "a step that threw ends the coroutine";
}

// The runtime's own enumerator is stepped without the script helper: each step runs in a
// script frame of MoveNext, and a step that throws is logged against the behaviour and
// ends the coroutine, in its start as in a later frame.
TEST_F(NovaCoroutineTest, TheRuntimesEnumeratorStepsInAFrameOfMoveNextAndEndsWhenAStepThrows)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Run(behaviour, &Yielder::NotesItsFrame);
    EXPECT_EQ((CoroutineCalls{"step in MoveNext"}), TakeCalls());
    EXPECT_EQ((CoroutineCalls{"Update", "step in MoveNext", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());

    struct Row
    {
        const char* name;
        IEnumerator (Yielder::*coroutine)();
        int framesBeforeTheThrow;
        const char* message;
    };
    const Row rows[] = {
        {"throws in its start", &Yielder::ThrowsAtOnce, 0, "first step"},
        {"throws in a later frame", &Yielder::ThrowsOnItsSecondStep, 1, "second step"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LogCapture log;
        Run(behaviour, row.coroutine);
        TakeCalls();
        for (int i = 0; i < row.framesBeforeTheThrow; ++i)
        {
            EXPECT_EQ(0, log.CountOfType(kLogTypeException));
            Frame();
        }
        ASSERT_EQ(1, log.CountOfType(kLogTypeException));
        EXPECT_EQ(1, log.Count(row.message));
        EXPECT_EQ(behaviour->GetInstanceID(), log.Records()[0].instanceID) << "logged against the behaviour";
        EXPECT_EQ(0u, behaviour->GetCoroutineCount()) << "a step that threw ends the coroutine";
        EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
    }
}

// A resumed step runs in a frame of MoveNext over the frames the thread entered before,
// also when the thread's frame storage is full as the resume comes and grows for it, and
// goes on the next frame. The resumes run straight from the delayed calls, so that no
// update grows the storage first.
TEST_F(NovaCoroutineTest, AResumedStepRunsInAFrameOfMoveNextOverTheFramesEntered)
{
    for (const FrameStorageRow& row : kFrameStorageRows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* behaviour = ReadyYielder();
        Run(behaviour, &Yielder::NotesItsFrames);
        EXPECT_EQ((CoroutineCalls{"1 MoveNext"}), TakeCalls());
        for (int resume = 0; resume < 2; ++resume)
        {
            const EnteredFrames entered(row.fillStorage);
            m_Clock.Advance(0.1);
            m_Time->Update();
            m_Delayed->Update(kRunDynamicFrameRate);
            EXPECT_EQ((CoroutineCalls{std::to_string(entered.Count() + 1) + " MoveNext"}), TakeCalls()) << "resume " << resume;
        }
        EXPECT_EQ((CoroutineCalls{"Update", "1 MoveNext", "LateUpdate"}), Frame()) << "on the player loop";
        behaviour->StopAllCoroutines();
        DestroyObjectImmediate(behaviour->GetGameObject());
        TakeCalls();
    }
}

// The resumes of one pass step one after another, each in a frame of MoveNext over the
// frames entered. A step among them that throws, yields a wait, stops its coroutine or
// finishes ends as it would alone, the throw logged once against its behaviour and nothing
// else logged, and the steps after it still run at the same depth; the pass leaves no frame
// behind.
TEST_F(NovaCoroutineTest, ResumesOfOnePassStepAtOneDepthWhateverTheStepBeforeThemDid)
{
    struct Row
    {
        const char* name;
        Yielder::SecondStep secondStep;
        int exceptions;
    };
    const Row rows[] = {
        {"throws", Yielder::kThrows, 1},
        {"yields a wait", Yielder::kWaitsForTheEndOfFrame, 0},
        {"stops itself", Yielder::kStopsItself, 0},
        {"finishes", Yielder::kFinishes, 0},
    };
    for (const FrameStorageRow& storage : kFrameStorageRows)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(storage.name) + ", the middle one " + row.name);
            Yielder::s_SecondStep = row.secondStep;
            NovaBehaviour* behaviours[] = {ReadyYielder(), ReadyYielder(), ReadyYielder()};
            Run(behaviours[0], &Yielder::NotesItsFrames);
            Run(behaviours[1], &Yielder::NotesItsFramesThenEndsItsSecondStep);
            Run(behaviours[2], &Yielder::NotesItsFrames);
            EXPECT_EQ((CoroutineCalls{"1 MoveNext", "1 MoveNext", "1 MoveNext"}), TakeCalls());
            LogCapture log;
            for (int resume = 0; resume < 2; ++resume)
            {
                const EnteredFrames entered(storage.fillStorage);
                const std::string step = std::to_string(entered.Count() + 1) + " MoveNext";
                m_Clock.Advance(0.1);
                m_Time->Update();
                m_Delayed->Update(kRunDynamicFrameRate);
                // The middle one notes only its second step.
                const CoroutineCalls expected = resume == 0 ? CoroutineCalls{step, step, step} : CoroutineCalls{step, step};
                EXPECT_EQ(expected, TakeCalls()) << "resume " << resume;
                EXPECT_EQ(entered.Count(), ScriptRuntime::CaptureStackFrames(0).size()) << "the frames the pass started with";
            }
            EXPECT_EQ(size_t(row.exceptions), log.Records().size()) << "what was logged";
            ASSERT_EQ(row.exceptions, log.CountOfType(kLogTypeException));
            if (row.exceptions != 0)
            {
                EXPECT_EQ(behaviours[1]->GetInstanceID(), log.Records()[0].instanceID) << "logged against its behaviour";
            }
            EXPECT_EQ(row.secondStep == Yielder::kWaitsForTheEndOfFrame ? 1u : 0u, behaviours[1]->GetCoroutineCount());
            EXPECT_EQ(1u, behaviours[2]->GetCoroutineCount());
            for (NovaBehaviour* behaviour : behaviours)
            {
                behaviour->StopAllCoroutines();
                DestroyObjectImmediate(behaviour->GetGameObject());
            }
            TakeCalls();
        }
}

// A resume of the game's own enumerator, whose steps cannot run in place, goes the general
// way wherever it stands among the resumes of one pass that step in place: its MoveNext and
// Current getter are called, and the resumes after it step in a frame of MoveNext over the
// frames entered, as the ones before it did.
// A pass run from a step among the resumes of a pass makes the resumes after it, each a frame
// deeper, and the step goes on in its own frame; the next pass steps them all at one depth
// again, and neither leaves a frame behind.
TEST_F(NovaCoroutineTest, APassRunFromAResumedStepMakesTheResumesAfterItAndLeavesTheStepsFrame)
{
    for (const FrameStorageRow& storage : kFrameStorageRows)
    {
        SCOPED_TRACE(storage.name);
        Yielder::s_SecondStep = Yielder::kRunsAPass;
        NovaBehaviour* behaviours[] = {ReadyYielder(), ReadyYielder(), ReadyYielder()};
        Run(behaviours[0], &Yielder::NotesItsFrames);
        Run(behaviours[1], &Yielder::NotesItsFramesThenEndsItsSecondStep);
        Run(behaviours[2], &Yielder::NotesItsFrames);
        TakeCalls();
        LogCapture log;
        for (int resume = 0; resume < 2; ++resume)
        {
            const EnteredFrames entered(storage.fillStorage);
            const std::string step = std::to_string(entered.Count() + 1) + " MoveNext";
            m_Clock.Advance(0.1);
            m_Time->Update();
            m_Delayed->Update(kRunDynamicFrameRate);
            const CoroutineCalls expected = resume == 0 ? CoroutineCalls{step, step, std::to_string(entered.Count() + 2) + " MoveNext", "after the pass " + step}
                                                        : CoroutineCalls{step, step, step};
            EXPECT_EQ(expected, TakeCalls()) << "resume " << resume;
            EXPECT_EQ(entered.Count(), ScriptRuntime::CaptureStackFrames(0).size()) << "the frames the pass started with";
        }
        EXPECT_EQ(0u, log.Records().size()) << "nothing logged";
        EXPECT_EQ(0u, behaviours[1]->GetCoroutineCount()) << "the one that ran the pass finished";
        for (NovaBehaviour* behaviour : behaviours)
        {
            behaviour->StopAllCoroutines();
            DestroyObjectImmediate(behaviour->GetGameObject());
        }
        TakeCalls();
    }
}

TEST_F(NovaCoroutineTest, AResumeOfTheGamesOwnEnumeratorAmongResumesInPlaceGoesTheGeneralWay)
{
    for (const FrameStorageRow& storage : kFrameStorageRows)
        for (size_t gamesOwn = 0; gamesOwn < 3; ++gamesOwn)
        {
            SCOPED_TRACE(std::string(storage.name) + ", the game's own enumerator at " + std::to_string(gamesOwn));
            NovaBehaviour* behaviours[] = {ReadyYielder(), ReadyYielder(), ReadyYielder()};
            for (size_t index = 0; index < 3; ++index)
                if (index == gamesOwn)
                    behaviours[index]->StartCoroutineFromEnumerator(New<CountingEnumerator>().Get());
                else
                    Run(behaviours[index], &Yielder::NotesItsFrames);
            TakeCalls();
            const EnteredFrames entered(storage.fillStorage);
            const std::string step = std::to_string(entered.Count() + 1) + " MoveNext";
            m_Clock.Advance(0.1);
            m_Time->Update();
            m_Delayed->Update(kRunDynamicFrameRate);
            CoroutineCalls expected;
            for (size_t index = 0; index < 3; ++index)
                if (index == gamesOwn)
                    expected.insert(expected.end(), {"MoveNext 2", "Current 2"});
                else
                    expected.push_back(step);
            EXPECT_EQ(expected, TakeCalls());
            EXPECT_EQ(entered.Count(), ScriptRuntime::CaptureStackFrames(0).size()) << "the frames the pass started with";
            for (NovaBehaviour* behaviour : behaviours)
            {
                behaviour->StopAllCoroutines();
                DestroyObjectImmediate(behaviour->GetGameObject());
            }
            TakeCalls();
        }
}

TEST_F(NovaCoroutineTest, ACoroutineThatNeverYieldsEndsInsideItsStart)
{
    NovaBehaviour* behaviour = ReadyYielder();
    EXPECT_EQ(nullptr, Run(behaviour, &Yielder::NeverYields)) << "the script receives null";
    EXPECT_EQ((CoroutineCalls{"ran to the end"}), TakeCalls());
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());
}

TEST_F(NovaCoroutineTest, ANestedCoroutineResumesItsParentInTheSamePass)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Run(behaviour, &Yielder::Parent);
    EXPECT_EQ((CoroutineCalls{"parent 1", "child 1"}), TakeCalls());
    EXPECT_EQ(2u, behaviour->GetCoroutineCount());
    EXPECT_EQ((CoroutineCalls{"Update", "child 2", "parent 2", "LateUpdate"}), Frame());
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());
}

TEST_F(NovaCoroutineTest, ANestedCoroutineFailingInItsFirstStepEndsBothRecords)
{
    NovaBehaviour* behaviour = ReadyYielder();
    LogCapture log;
    EXPECT_EQ(nullptr, Run(behaviour, &Yielder::ParentOfAFailingChild));
    EXPECT_EQ((CoroutineCalls{"parent before", "failing child"}), TakeCalls());
    EXPECT_EQ(1, log.CountOfType(kLogTypeException));
    // Neither record is left behind, and the parent never goes on.
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());
    EXPECT_EQ(m_LiveCoroutinesAtStart, Coroutine::GetLiveCount());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
}

TEST_F(NovaCoroutineTest, StoppingTheParentStopsTheNestedOne)
{
    NovaBehaviour* behaviour = ReadyYielder();
    ScriptingObjectPtr parent = Run(behaviour, &Yielder::Parent);
    TakeCalls();
    behaviour->StopCoroutineByRecord(static_cast<Coroutine*>(Scripting::GetCachedPtr(parent)));
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame());
}

// A coroutine waiting on another of the same behaviour (yielded as an enumerator, or started
// and yielded as its coroutine) while the behaviour is disabled, its object deactivated or
// destroyed, or its coroutines stopped: a disabled behaviour's chain runs to its end, any
// other end drops the whole chain at once, and every record is freed once, left in no list.
TEST_F(NovaCoroutineTest, EndingABehaviourWhoseCoroutineWaitsOnAnotherOfItsOwnEndsTheChainOnce)
{
    struct Chain
    {
        const char* name;
        IEnumerator (Yielder::*coroutine)();
        CoroutineCalls started;
        // The next frame's calls from the coroutines, when they go on.
        CoroutineCalls resumed;
    };
    const Chain chains[] = {
        {"a nested enumerator", &Yielder::Parent, {"parent 1", "child 1"}, {"child 2", "parent 2"}},
        {"a started coroutine", &Yielder::ParentOfAStartedChild, {"parent 1", "child 1"}, {"child 2", "parent 2"}},
        {"a started coroutine waiting on a nested enumerator", &Yielder::GrandparentOfAStartedParent, {"grandparent 1", "parent 1", "child 1"},
         {"child 2", "parent 2", "grandparent 2"}},
    };
    struct Ending
    {
        const char* name;
        std::function<void(NovaBehaviour*)> action;
        bool callsOnDisable;
        // Whether the coroutines live on and resume.
        bool goesOn;
        // Whether the behaviour still updates.
        bool updates;
    };
    const Ending endings[] = {
        {"disables the behaviour", [](NovaBehaviour* behaviour) { behaviour->SetEnabled(false); }, true, true, false},
        {"deactivates its object", [](NovaBehaviour* behaviour) { behaviour->GetGameObject()->SetActive(false); }, true, false, false},
        {"destroys the behaviour", [](NovaBehaviour* behaviour) { DestroyObjectImmediate(behaviour); }, true, false, false},
        {"destroys its object", [](NovaBehaviour* behaviour) { DestroyObjectImmediate(behaviour->GetGameObject()); }, true, false, false},
        {"stops its coroutines", [](NovaBehaviour* behaviour) { behaviour->StopAllCoroutines(); }, false, false, true},
    };
    for (const Chain& chain : chains)
        for (const Ending& ending : endings)
        {
            SCOPED_TRACE(std::string(chain.name) + ", then " + ending.name);
            NovaBehaviour* behaviour = ReadyYielder();
            const int32_t id = behaviour->GetInstanceID();
            Run(behaviour, chain.coroutine);
            EXPECT_EQ(chain.started, TakeCalls());
            EXPECT_EQ(chain.started.size(), behaviour->GetCoroutineCount());
            LogCapture log;
            ending.action(behaviour);
            CoroutineCalls onDisable;
            if (ending.callsOnDisable)
                onDisable.push_back("OnDisable with " + std::to_string(ending.goesOn ? chain.started.size() : 0) + " coroutines");
            EXPECT_EQ(onDisable, TakeCalls());
            CoroutineCalls next;
            if (ending.updates)
                next.push_back("Update");
            if (ending.goesOn)
                next.insert(next.end(), chain.resumed.begin(), chain.resumed.end());
            if (ending.updates)
                next.push_back("LateUpdate");
            EXPECT_EQ(next, Frame());
            if (Object* left = Object::IDToPointer(id))
                DestroyObjectImmediate(static_cast<NovaBehaviour*>(left)->GetGameObject());
            ScriptRuntime::CollectGarbage();
            EXPECT_EQ(0u, log.Records().size()) << (log.Records().empty() ? std::string() : log.Records()[0].message);
            EXPECT_EQ(m_LiveCoroutinesAtStart, Coroutine::GetLiveCount()) << "every record freed";
            TakeCalls();
        }
}

TEST_F(NovaCoroutineTest, OnlyOneCoroutineMayWaitForAnother)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Yielder::s_Shared = Ref<NovaTestClasses::CoroutineObject>(static_cast<NovaTestClasses::CoroutineObject*>(Run(behaviour, &Yielder::Child)));
    LogCapture log;
    Run(behaviour, &Yielder::WaitFor);
    Run(behaviour, &Yielder::WaitFor);
    EXPECT_EQ(1, log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"));
    // An error against the behaviour; the second waiter's record is already gone.
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(behaviour->GetInstanceID(), log.Records()[0].instanceID);
    EXPECT_EQ(m_LiveCoroutinesAtStart + 2, Coroutine::GetLiveCount()) << "the child and its first waiter";
    TakeCalls();
    EXPECT_EQ((CoroutineCalls{"Update", "child 2", "waiter continued", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame()) << "the second waiter never continues";
}

TEST_F(NovaCoroutineTest, DeactivationStopsCoroutinesBeforeOnDisableAndDisablingDoesNot)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Run(behaviour, &Yielder::EveryFrame);
    TakeCalls();
    behaviour->SetEnabled(false);
    EXPECT_EQ((CoroutineCalls{"OnDisable with 1 coroutines"}), TakeCalls());
    EXPECT_EQ((CoroutineCalls{"frame step 2"}), Frame()) << "a disabled behaviour's coroutines keep running";
    behaviour->SetEnabled(true);
    behaviour->GetGameObject()->SetActive(false);
    EXPECT_EQ((CoroutineCalls{"OnDisable with 0 coroutines"}), TakeCalls());
    EXPECT_EQ(CoroutineCalls{}, Frame());
}

TEST_F(NovaCoroutineTest, StartingOnAnInactiveObjectIsRefused)
{
    GameObject* gameObject = MakeGameObject("sleeper");
    NovaBehaviour* behaviour = AddScript<Yielder>(gameObject);
    LogCapture log;
    EXPECT_EQ(nullptr, behaviour->StartCoroutineByName("EveryFrame", nullptr));
    EXPECT_EQ(nullptr, Run(behaviour, &Yielder::EveryFrame));
    EXPECT_EQ(1, log.Count("Coroutine 'EveryFrame' couldn't be started because the the game object 'sleeper' is inactive!"));
    EXPECT_EQ(1, log.Count("Coroutine couldn't be started because the the game object 'sleeper' is inactive!"));
    gameObject->SetActive(true);
    EXPECT_EQ(nullptr, behaviour->StartCoroutineByName("NoSuchMethod", nullptr));
    EXPECT_EQ(1, log.Count("Coroutine 'NoSuchMethod' couldn't be started!"));
}

TEST_F(NovaCoroutineTest, StopByNameStopsEveryPendingResumeOfThatName)
{
    NovaBehaviour* behaviour = ReadyYielder();
    behaviour->StartCoroutineByName("EveryFrame", nullptr);
    behaviour->StartCoroutineByName("EveryFrame", nullptr);
    behaviour->StartCoroutineByName("WaitEndOfFrame", nullptr);
    TakeCalls();
    behaviour->StopCoroutineByName("EveryFrame");
    EXPECT_EQ(1u, behaviour->GetCoroutineCount()) << "records of the name leave the list once nothing resumes them";
    SetPlayerRenderingEnabled(true);
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate", "end of frame"}), Frame());
}

TEST_F(NovaCoroutineTest, StoppingFromInsideItsOwnStepFinishesTheStep)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Run(behaviour, &Yielder::StopsItself);
    EXPECT_EQ((CoroutineCalls{"before stop", "after stop"}), TakeCalls());
    EXPECT_EQ(1, static_cast<Yielder*>(behaviour->GetInstance())->m_AfterStop);
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame()) << "a stopped coroutine is not resumed";
}

TEST_F(NovaCoroutineTest, StoppingFromInsideAResumedStepThatYieldsNullIsNotResumedAgain)
{
    NovaBehaviour* behaviour = ReadyYielder();
    Run(behaviour, &Yielder::StopsItselfOnItsSecondStep);
    EXPECT_EQ((CoroutineCalls{"first step"}), TakeCalls());
    EXPECT_EQ((CoroutineCalls{"Update", "second step", "LateUpdate"}), Frame());
    EXPECT_EQ((CoroutineCalls{"Update", "LateUpdate"}), Frame()) << "a stopped coroutine is not resumed";
    EXPECT_EQ(0u, behaviour->GetCoroutineCount());
}

// A step that a resume for the next frame makes may stop its coroutine or one waiting for
// it, disable, deactivate or destroy its behaviour, throw, or run or clear the delayed
// calls: the step finishes, its coroutine is resumed again only while it lives on, and its
// record is freed once nothing refers to it.
TEST_F(NovaCoroutineTest, AResumedStepThatEndsItsCoroutineOrItsBehaviourFinishesAndFreesTheRecordOnce)
{
    struct Row
    {
        const char* name;
        // What the coroutine's second step does: to its behaviour, its record, and the
        // behaviour of a coroutine that waits for it.
        std::function<void(NovaBehaviour*, Coroutine*, NovaBehaviour*)> action;
        CoroutineCalls resumedFrame;
        CoroutineCalls nextFrame;
        int exceptions;
        // Whether a coroutine of another behaviour waits for it.
        bool waited = false;
    };
    const auto raise = [] { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "in a resumed step"); };
    const Row rows[] = {
        {"stops itself by its record", [](NovaBehaviour* self, Coroutine* record, NovaBehaviour*) { self->StopCoroutineByRecord(record); },
         {"Update", "x", "LateUpdate"}, {"Update", "LateUpdate"}, 0},
        {"stops itself by its enumerator",
         [](NovaBehaviour* self, Coroutine* record, NovaBehaviour*) { self->StopCoroutineByEnumerator(record->GetEnumerator()); },
         {"Update", "x", "LateUpdate"}, {"Update", "LateUpdate"}, 0},
        {"stops itself by name", [](NovaBehaviour* self, Coroutine*, NovaBehaviour*) { self->StopCoroutineByName("LabelEveryFrame"); },
         {"Update", "x", "LateUpdate"}, {"Update", "LateUpdate"}, 0},
        {"stops its behaviour's coroutines", [](NovaBehaviour* self, Coroutine*, NovaBehaviour*) { self->StopAllCoroutines(); },
         {"Update", "x", "LateUpdate"}, {"Update", "LateUpdate"}, 0},
        {"destroys its behaviour", [](NovaBehaviour* self, Coroutine*, NovaBehaviour*) { DestroyObjectImmediate(self); },
         {"Update", "x", "OnDisable with 0 coroutines"}, {}, 0},
        {"destroys its game object", [](NovaBehaviour* self, Coroutine*, NovaBehaviour*) { DestroyObjectImmediate(self->GetGameObject()); },
         {"Update", "x", "OnDisable with 0 coroutines"}, {}, 0},
        {"deactivates its game object", [](NovaBehaviour* self, Coroutine*, NovaBehaviour*) { self->GetGameObject()->SetActive(false); },
         {"Update", "x", "OnDisable with 0 coroutines"}, {}, 0},
        {"disables its behaviour", [](NovaBehaviour* self, Coroutine*, NovaBehaviour*) { self->SetEnabled(false); },
         {"Update", "x", "OnDisable with 1 coroutines"}, {"x"}, 0},
        {"throws", [raise](NovaBehaviour*, Coroutine*, NovaBehaviour*) { raise(); }, {"Update", "x", "LateUpdate"}, {"Update", "LateUpdate"}, 1},
        {"stops itself, then throws",
         [raise](NovaBehaviour* self, Coroutine* record, NovaBehaviour*) {
             self->StopCoroutineByRecord(record);
             raise();
         },
         {"Update", "x", "LateUpdate"}, {"Update", "LateUpdate"}, 1},
        {"destroys its game object, then throws",
         [raise](NovaBehaviour* self, Coroutine*, NovaBehaviour*) {
             DestroyObjectImmediate(self->GetGameObject());
             raise();
         },
         {"Update", "x", "OnDisable with 0 coroutines"}, {}, 1},
        {"stops the coroutine that waits for it", [](NovaBehaviour*, Coroutine*, NovaBehaviour* waiting) { waiting->StopAllCoroutines(); },
         {"Update", "Update", "x", "LateUpdate", "LateUpdate"}, {"Update", "Update", "x", "LateUpdate", "LateUpdate"}, 0, true},
        {"destroys the behaviour of the coroutine that waits for it", [](NovaBehaviour*, Coroutine*, NovaBehaviour* waiting) { DestroyObjectImmediate(waiting); },
         {"Update", "Update", "x", "OnDisable with 0 coroutines", "LateUpdate"}, {"Update", "x", "LateUpdate"}, 0, true},
        {"clears the delayed calls", [this](NovaBehaviour*, Coroutine*, NovaBehaviour*) { m_Delayed->ClearAll(); }, {"Update", "x", "LateUpdate"},
         {"Update", "x", "LateUpdate"}, 0},
        {"runs the delayed calls again", [this](NovaBehaviour*, Coroutine*, NovaBehaviour*) { m_Delayed->Update(kRunDynamicFrameRate); },
         {"Update", "x", "LateUpdate"}, {"Update", "x", "LateUpdate"}, 0},
        // Last: the behaviours made before lose their wrappers as well. The step's frame
        // holds the instance, so the coroutine goes on without its behaviour's updates.
        {"lets the runtime forget every wrapper", [](NovaBehaviour*, Coroutine*, NovaBehaviour*) { Object::ForgetAllScriptWrappers(); }, {"Update", "x"},
         {"x"}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* self = ReadyYielder();
        NovaBehaviour* waiting = row.waited ? ReadyYielder() : nullptr;
        const int32_t selfID = self->GetInstanceID();
        const int32_t waitingID = row.waited ? waiting->GetInstanceID() : 0;
        Yielder::s_Label = "x";
        Coroutine* record = self->StartCoroutineByName("LabelEveryFrame", nullptr);
        ASSERT_NE(nullptr, record);
        if (row.waited)
        {
            Yielder::s_Shared = Ref<NovaTestClasses::CoroutineObject>(static_cast<NovaTestClasses::CoroutineObject*>(Coroutine::WrapCoroutine(record)));
            Run(waiting, &Yielder::WaitFor);
        }
        EXPECT_EQ((CoroutineCalls{"x"}), TakeCalls());
        LogCapture log;
        Yielder::s_Action = [&] { row.action(self, record, waiting); };
        EXPECT_EQ(row.resumedFrame, Frame());
        EXPECT_EQ(row.nextFrame, Frame());
        EXPECT_EQ(row.exceptions, log.CountOfType(kLogTypeException));
        Yielder::s_Shared = nullptr;
        for (const int32_t id : {selfID, waitingID})
            if (Object* behaviour = Object::IDToPointer(id))
                DestroyObjectImmediate(static_cast<NovaBehaviour*>(behaviour)->GetGameObject());
        ScriptRuntime::CollectGarbage();
        EXPECT_EQ(m_LiveCoroutinesAtStart, Coroutine::GetLiveCount()) << "every record freed";
        TakeCalls();
    }
}

TEST_F(NovaCoroutineTest, AFinalisedCoroutineObjectLeavesItsCoroutineRunning)
{
    NovaBehaviour* behaviour = ReadyYielder();
    const int live = Coroutine::GetLiveCount();
    Run(behaviour, &Yielder::EveryFrame);  // the wrapper is floating: the collection finalises it
    ScriptRuntime::CollectGarbage();
    TakeCalls();
    EXPECT_EQ(live + 1, Coroutine::GetLiveCount());
    EXPECT_EQ((CoroutineCalls{"Update", "frame step 2", "LateUpdate"}), Frame());
    Frame();
    Frame();
    EXPECT_EQ(live, Coroutine::GetLiveCount()) << "freed when the coroutine ended";
}

TEST_F(NovaCoroutineTest, DestroyingTheBehaviourDropsItsWaitingCoroutines)
{
    NovaBehaviour* behaviour = ReadyYielder();
    const int live = Coroutine::GetLiveCount();
    Yielder::s_Shared = Ref<NovaTestClasses::CoroutineObject>(static_cast<NovaTestClasses::CoroutineObject*>(Run(behaviour, &Yielder::EveryFrame)));
    Run(behaviour, &Yielder::WaitSeconds);
    Run(behaviour, &Yielder::Parent);
    TakeCalls();
    DestroyObjectImmediate(behaviour->GetGameObject());
    EXPECT_EQ(CoroutineCalls{}, Frame());
    ScriptRuntime::CollectGarbage();  // finalises the wrappers nothing holds
    EXPECT_EQ(live + 1, Coroutine::GetLiveCount()) << "only the record a script object holds is left";
    Yielder::s_Shared = nullptr;
    EXPECT_EQ(live, Coroutine::GetLiveCount());
}

// A resume steps the frame its enumerator had when last read; a Dispose of the enumerator
// between its steps, from outside the pass or from an earlier step of the same pass, ends
// the coroutine at its next resume without stepping the destroyed frame. Disposing another
// enumerator changes nothing for it.
TEST_F(NovaCoroutineTest, AnEnumeratorDisposedBetweenStepsEndsItsCoroutineAtItsNextResume)
{
    const auto dispose = [](ScriptingObjectPtr enumerator) { static_cast<ScriptRuntime::Enumerator*>(enumerator)->Dispose(); };
    struct Row
    {
        const char* name;
        // Given the two coroutines' enumerators, "x" resumed before "y", and one that no
        // coroutine runs: what happens before the frame, and what the first step in the frame does.
        std::function<void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr)> before;
        std::function<void(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr)> inFirstStep;
        CoroutineCalls frame;
        size_t runningAfter;
    };
    const Row rows[] = {
        {"none disposed", nullptr, nullptr, {"Update", "x", "y", "LateUpdate"}, 2},
        {"the later one's disposed before the frame", [dispose](ScriptingObjectPtr, ScriptingObjectPtr y, ScriptingObjectPtr) { dispose(y); }, nullptr,
         {"Update", "x", "LateUpdate"}, 1},
        {"the earlier one's disposed before the frame", [dispose](ScriptingObjectPtr x, ScriptingObjectPtr, ScriptingObjectPtr) { dispose(x); }, nullptr,
         {"Update", "y", "LateUpdate"}, 1},
        {"the later one's disposed by the earlier one's step", nullptr,
         [dispose](ScriptingObjectPtr, ScriptingObjectPtr y, ScriptingObjectPtr) { dispose(y); }, {"Update", "x", "LateUpdate"}, 1},
        {"another enumerator disposed before the frame", [dispose](ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr other) { dispose(other); },
         nullptr, {"Update", "x", "y", "LateUpdate"}, 2},
        {"another enumerator disposed by the earlier one's step", nullptr,
         [dispose](ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr other) { dispose(other); }, {"Update", "x", "y", "LateUpdate"}, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* behaviour = ReadyYielder();
        Coroutine* records[2] = {};
        const char* labels[] = {"x", "y"};
        for (int index = 0; index < 2; ++index)
        {
            Yielder::s_Label = labels[index];
            records[index] = behaviour->StartCoroutineByName("LabelEveryFrame", nullptr);
            ASSERT_NE(nullptr, records[index]);
        }
        Yielder* script = static_cast<Yielder*>(behaviour->GetInstance());
        IEnumerator other = script->EveryFrame();
        EXPECT_EQ((CoroutineCalls{"x", "y"}), TakeCalls());
        // A frame in which both resume, so that each has stepped its frame since it started.
        EXPECT_EQ((CoroutineCalls{"Update", "x", "y", "LateUpdate"}), Frame());
        const ScriptingObjectPtr x = records[0]->GetEnumerator();
        const ScriptingObjectPtr y = records[1]->GetEnumerator();
        if (row.before)
            row.before(x, y, other.Get());
        if (row.inFirstStep)
            Yielder::s_Action = [&] { row.inFirstStep(x, y, other.Get()); };
        EXPECT_EQ(row.frame, Frame());
        EXPECT_EQ(row.runningAfter, behaviour->GetCoroutineCount());
        EXPECT_EQ(row.frame, Frame()) << "the next frame resumes the same coroutines";
        other = nullptr;
        DestroyObjectImmediate(behaviour->GetGameObject());
        ScriptRuntime::CollectGarbage();
        EXPECT_EQ(m_LiveCoroutinesAtStart, Coroutine::GetLiveCount()) << "every record freed";
        TakeCalls();
    }
}

// Coroutines that yield null and those woken by a zero-second wait resume in one order
// frame after frame, the order they first ran in, whichever behaviour runs them; stopping
// one from an earlier step of the same frame, disabling a behaviour and destroying one
// leave the others in that order. The first to run takes each row's action.
TEST_F(NovaCoroutineTest, ResumesOfEveryKindKeepTheOrderTheyFirstRanIn)
{
    NovaBehaviour* first = ReadyYielder();
    NovaBehaviour* second = ReadyYielder();
    auto start = [](NovaBehaviour* behaviour, const char* label, const char* coroutine) {
        Yielder::s_Label = label;
        behaviour->StartCoroutineByName(coroutine, nullptr);
    };
    start(first, "a", "LabelEveryFrame");
    start(first, "b", "LabelAfterZeroWaits");
    start(second, "c", "LabelEveryFrame");
    start(first, "d", "LabelEveryFrame");
    start(second, "e", "LabelAfterZeroWaits");
    EXPECT_EQ((CoroutineCalls{"a", "b", "c", "d", "e"}), TakeCalls());
    struct Row
    {
        const char* name;
        std::function<void()> action;
        CoroutineCalls frame;
    };
    const Row rows[] = {
        {"every kind", nullptr, {"Update", "Update", "a", "b", "c", "d", "e", "LateUpdate", "LateUpdate"}},
        {"a later one stopped from the first step", [second] { second->StopCoroutineByName("LabelEveryFrame"); },
         {"Update", "Update", "a", "b", "d", "e", "LateUpdate", "LateUpdate"}},
        {"an earlier one stopped from the first step", [first] { first->StopCoroutineByName("LabelAfterZeroWaits"); },
         {"Update", "Update", "a", "d", "e", "LateUpdate", "LateUpdate"}},
        {"a disabled behaviour", [first] { first->SetEnabled(false); }, {"Update", "Update", "a", "OnDisable with 2 coroutines", "d", "e", "LateUpdate"}},
        {"its behaviour destroyed by the first step", [first] { DestroyObjectImmediate(first->GetGameObject()); }, {"Update", "a", "e", "LateUpdate"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Yielder::s_Action = row.action;
        EXPECT_EQ(row.frame, Frame());
    }
    EXPECT_EQ(1u, second->GetCoroutineCount());
}

// Coroutines that yield null resume together frame after frame. One stopped between two
// frames, wherever it stands among them, or started again, is resumed no more at its old
// place, and the others go on in their order.
TEST_F(NovaCoroutineTest, CoroutinesResumedTogetherLoseOnlyThoseStoppedBetweenFrames)
{
    const char* const labels[] = {"a", "b", "c", "d", "e"};
    struct Row
    {
        const char* name;
        // Given the behaviour and the records of a to e.
        std::function<void(NovaBehaviour*, Coroutine* const*)> between;
        CoroutineCalls resumed;
    };
    const auto stop = [](std::initializer_list<int> which) {
        return [which = std::vector<int>(which)](NovaBehaviour* behaviour, Coroutine* const* records) {
            for (const int index : which)
                behaviour->StopCoroutineByRecord(records[index]);
        };
    };
    const Row rows[] = {
        {"none stopped", nullptr, {"a", "b", "c", "d", "e"}},
        {"the first stopped", stop({0}), {"b", "c", "d", "e"}},
        {"the second stopped", stop({1}), {"a", "c", "d", "e"}},
        {"a middle one stopped", stop({2}), {"a", "b", "d", "e"}},
        {"the last stopped", stop({4}), {"a", "b", "c", "d"}},
        {"two stopped, the earlier first", stop({1, 3}), {"a", "c", "e"}},
        {"two stopped, the later first", stop({3, 1}), {"a", "c", "e"}},
        {"every one stopped but the last", stop({0, 1, 2, 3}), {"e"}},
        {"a middle one stopped and started again",
         [](NovaBehaviour* behaviour, Coroutine* const* records) {
             behaviour->StopCoroutineByRecord(records[2]);
             Yielder::s_Label = "c again";
             behaviour->StartCoroutineByName("LabelEveryFrame", nullptr);
         },
         {"a", "b", "d", "e", "c again"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NovaBehaviour* behaviour = ReadyYielder();
        Coroutine* records[5];
        for (int index = 0; index < 5; ++index)
        {
            Yielder::s_Label = labels[index];
            records[index] = behaviour->StartCoroutineByName("LabelEveryFrame", nullptr);
            ASSERT_NE(nullptr, records[index]);
        }
        TakeCalls();
        // The second frame resumes them as the first placed them together.
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ((CoroutineCalls{"Update", "a", "b", "c", "d", "e", "LateUpdate"}), Frame()) << "frame " << frame;
        if (row.between)
        {
            row.between(behaviour, records);
            TakeCalls();
        }
        CoroutineCalls expected{"Update"};
        expected.insert(expected.end(), row.resumed.begin(), row.resumed.end());
        expected.push_back("LateUpdate");
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(expected, Frame()) << "frame " << frame << " after";
        behaviour->StopAllCoroutines();
        DestroyObjectImmediate(behaviour->GetGameObject());
        TakeCalls();
    }
}
} // namespace
