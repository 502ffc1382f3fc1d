// The script host's classes: stack-trace and exception texts, tracked references, the
// engine's exception, the unhandled-exception catcher and the main thread's
// synchronisation context.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/NuvroLogWriter.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace ScriptHostClassTests
{
using ScriptRuntime::Ref;

// One list takes the logged exceptions, the crash reports and the notes of the worklist's
// callbacks, so a test can check their order against each other. It has no lock: a callback sent
// from a worker thread still runs on the test's own thread, inside the pass.
std::vector<std::string> s_Events;

// Stand-ins for the engine's calls: each notes what reached it.
void NoteLoggedException(ScriptRuntime::Object* exception, ScriptRuntime::Object*)
{
    const auto* thrown = static_cast<System::Exception*>(exception);
    // The class name comes first and a message follows when there is one, as in "log
    // FormatException inner". The cast to Exception needs a real exception; a thrown string gives
    // a crash report and no log entry.
    s_Events.push_back("log " + ScriptRuntime::GetObjectClass(exception)->name + (thrown->m_Message.Get() != nullptr ? " " + thrown->m_Message->ToUtf8() : ""));
}

std::string TextOrNull(const Ref<System::String>& text)
{
    // Spelling out a missing text keeps it apart from an empty one in the expected strings.
    return text.Get() != nullptr ? text->ToUtf8() : "null";
}

std::string s_Written;
void NoteWrittenText(ScriptRuntime::Object* text)
{
    // Writes are joined into one string, so a test sees the exact stream of characters however
    // many calls carried it. A null that got this far would show up as "(null)", which is how the
    // null writes are proved to stop earlier.
    s_Written += text != nullptr ? static_cast<System::String*>(text)->ToUtf8() : "(null)";
}

void NoteCrashReport(Ref<System::String> type, Ref<System::String> message, Ref<System::String> stack)
{
    // Type, message and stack are joined with single spaces: "crash System.Exception outer at
    // Outer()".
    s_Events.push_back("crash " + TextOrNull(type) + " " + TextOrNull(message) + " " + TextOrNull(stack));
}

// Methods whose frames the trace tests print.
class TraceSubject : public ScriptRuntime::Object
{
public:
    // The bodies stay empty because the tests look these methods up and print them without calling
    // them. Aim's parameter types are what the trace shows as "(Int32, String)".
    static void Fire() {}
    static void Aim(int32_t, Ref<System::String>) {}
};

// Work for the synchronisation context.
class Worklist : public ScriptRuntime::Object
{
public:
    // The state is cast to a string unchecked, so whoever posts this callback must pass a string
    // or null.
    void Note(Ref<ScriptRuntime::Object> state) { s_Events.push_back(state.Get() != nullptr ? static_cast<System::String*>(state.Get())->ToUtf8() : "null"); }
    void PostAnother(Ref<ScriptRuntime::Object>)
    {
        // Noted before the new work is posted, so "first" belongs to the running pass while the
        // posted text can appear in the next one at the earliest. m_Context must be set before
        // this runs.
        s_Events.push_back("first");
        m_Context->Post(NuvroEngine::NuvroSynchronizationContext::Callback(Ref<Worklist>(this), &Worklist::Note), System::String::New("posted during the pass"));
    }
    // Raises a proper exception, which the pass logs before it goes on with the next callback.
    void Fail(Ref<ScriptRuntime::Object>) { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "work failed"); }
    // Raises an object that is no exception, which the pass lets through to its caller.
    void ThrowNonException(Ref<ScriptRuntime::Object>) { ScriptRuntime::Raise(ScriptRuntime::New<Worklist>().Get()); }

    // The tests that set this clear it before they end, so that the worklist does not keep the
    // context while the context may still have queued work that refers to the worklist.
    Ref<NuvroEngine::NuvroSynchronizationContext> m_Context;
};

// This time moves forward in FakeSleep and nowhere else. It runs on from one test to the next, so
// a test may count on differences but not on a starting value.
int64_t s_FakeMilliseconds = 0;
int64_t FakeMilliseconds()
{
    return s_FakeMilliseconds;
}
void FakeSleep(int32_t milliseconds)
{
    // Sleeping for 5 adds exactly 5 to the clock, so a wait with a time limit comes to its end at
    // once and the same way on each run.
    s_FakeMilliseconds += milliseconds;
}
} // namespace ScriptHostClassTests

using namespace ScriptHostClassTests;

// The namespace and class name given here are the ones a printed frame begins with:
// "Game.Battle.TraceSubject:Fire()".
NUVRO_SCRIPT_CLASS(TraceSubject, ScriptRuntime::Object, "Tests.dll", "Game.Battle", "TraceSubject")
{
    // FindMethod finds a method by the name registered here and its number of parameters; the
    // fixture's Subject depends on both entries.
    c.Method("Fire", &TraceSubject::Fire);
    c.Method("Aim", &TraceSubject::Aim);
}
// The registered class name is what HostRaisedBy answers when a Worklist object is itself thrown.
NUVRO_SCRIPT_CLASS(Worklist, ScriptRuntime::Object, "Tests.dll", "", "Worklist")
{
    c.Field("m_Context", &Worklist::m_Context);
}

namespace
{
using NuvroEngine::NuvroSynchronizationContext;
using NuvroEngine::StackTraceUtility;
using ScriptRuntime::StackFrameRecord;
using Callback = NuvroSynchronizationContext::Callback;

// Runs the body and answers the short class name of the script object it raised, which need not be
// an exception. A body that ends normally reaches the last return. A C++ exception of another kind
// passes through.
std::string HostRaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->name;
    }
    return "";
}

// Builds an exception without throwing it, so its trace is exactly the given text or null. Chains
// are made by nesting calls: the last argument is the inner exception, so the innermost call
// stands deepest.
Ref<System::Exception> ExceptionWith(const char* name, const char* message, const char* trace, Ref<System::Exception> inner = nullptr)
{
    Ref<System::Exception> exception = ScriptRuntime::CreateCorlibException("System", name, message);
    exception->m_StackTrace = trace != nullptr ? System::String::New(trace) : nullptr;
    exception->m_InnerException = std::move(inner);
    return exception;
}

class ScriptHostClassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The domain comes first, since the internal calls and script objects below belong to it
        // and TearDown shuts it down after each test.
        ScriptRuntime::InitializeDomain("Script host class tests");
        s_Events.clear();
        // The engine's calls are bound by these full names, so each must match the name the script
        // class asks for. They are added again for each test because each one starts a new domain.
        ScriptRuntime::AddInternalCall("NuvroEngine.DebugLogHandler::Internal_LogException", &NoteLoggedException);
        ScriptRuntime::AddInternalCall("NuvroEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler", &NoteCrashReport);
        ScriptRuntime::AddInternalCall("NuvroEngine.NuvroLogWriter::WriteStringToNuvroLogImpl", &NoteWrittenText);
        s_Written.clear();
        // With the fake clock in place, the time limit of ExecutePendingTasks is measured in
        // FakeSleep's steps and not in real time.
        NuvroSynchronizationContext::SetClock({&FakeMilliseconds, &FakeSleep});
    }
    void TearDown() override
    {
        // The clock and the project folder outlive a single test, and a leftover folder would
        // shorten the file names a later trace test expects whole. The folder is a script string,
        // so it is let go before the runtime shuts down.
        NuvroSynchronizationContext::SetClock({});
        StackTraceUtility::SetProjectFolder(nullptr);
        ScriptRuntime::Shutdown();
    }
    const ScriptRuntime::Method* Subject(const char* name, int parameters)
    {
        // The number of parameters is part of the search: Fire is found with 0 and Aim with 2.
        return ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<TraceSubject>(), name, parameters);
    }
    // Makes a context for the calling thread and reads it back as the current one. The unchecked
    // cast holds because the line before has just installed a context of that class.
    Ref<NuvroSynchronizationContext> MainContext()
    {
        NuvroSynchronizationContext::InitializeSynchronizationContext();
        Ref<System::Threading::SynchronizationContext> current = System::Threading::SynchronizationContext::Current();
        return Ref<NuvroSynchronizationContext>(static_cast<NuvroSynchronizationContext*>(current.Get()));
    }
};

TEST_F(ScriptHostClassTest, StackFramesPrintTheirMethodAndTheirLocationWhenTheyHaveOne)
{
    // The three frames cover a method without a file, a method with a file and line, and a file
    // without a method. The last is left out altogether, so two lines come out of three frames.
    const std::vector<StackFrameRecord> frames = {
        {Subject("Fire", 0), nullptr, 0},
        {Subject("Aim", 2), "/work/game/Assets/Battle.cs", 12},
        {nullptr, "skipped.cs", 1},
    };
    EXPECT_EQ("Game.Battle.TraceSubject:Fire()\nGame.Battle.TraceSubject:Aim(Int32, String) (at /work/game/Assets/Battle.cs:12)\n",
              StackTraceUtility::FormatStackTrace(frames))
        << "no file: no location; an empty project folder keeps names whole";

    // The folder is given with backslashes and kept with forward slashes.
    StackTraceUtility::SetProjectFolder(System::String::New("\\work\\game\\"));
    EXPECT_EQ("/work/game/", StackTraceUtility::GetProjectFolder()->ToUtf8());
    // A frame's file name with backslashes still matches the stored folder. Only the folder part
    // is cut: what remains, "Assets\Battle.cs", keeps the separators it came with.
    const std::vector<StackFrameRecord> inProject = {{Subject("Aim", 2), "\\work\\game\\Assets\\Battle.cs", 3}};
    EXPECT_EQ("Game.Battle.TraceSubject:Aim(Int32, String) (at Assets\\Battle.cs:3)\n", StackTraceUtility::FormatStackTrace(inProject))
        << "cut from the name as the frame gave it";

    // An invocation enters a frame for its method.
    std::string seen;
    // The scopes stack up in this order, so Aim is the innermost frame. Capturing with 1 leaves
    // that frame out, and Fire with its own file and line is what remains.
    const ScriptRuntime::StackFrameScope outer(Subject("Fire", 0), "Assets/Outer.cs", 7);
    const ScriptRuntime::StackFrameScope inner(Subject("Aim", 2));
    EXPECT_EQ("Game.Battle.TraceSubject:Fire() (at Assets/Outer.cs:7)\n", StackTraceUtility::FormatStackTrace(ScriptRuntime::CaptureStackFrames(1)));
}

TEST_F(ScriptHostClassTest, ExceptionChainsGiveTheInnermostMessageAndTheInnerTraceFirst)
{
    Ref<System::String> message;
    Ref<System::String> trace;
    // The message is two spaces, not an empty string, so this also shows that white space alone
    // counts as no message: no colon follows the class name.
    StackTraceUtility::ExtractStringFromExceptionInternal(ExceptionWith("InvalidOperationException", "  ", "at Blank()"), &message, &trace);
    EXPECT_EQ("InvalidOperationException", message->ToUtf8()) << "a blank message adds nothing";
    EXPECT_EQ("at Blank()\n", trace->ToUtf8());

    // The message comes from the deepest exception. The trace starts there too and works outwards,
    // with each outer exception announced by a "Rethrow as" line before its own trace.
    Ref<System::Exception> chain = ExceptionWith("Exception", "outer", "at Outer()",
                                                 ExceptionWith("ArgumentException", "middle", "at Middle()", ExceptionWith("FormatException", "inner", "at Inner()")));
    StackTraceUtility::ExtractStringFromExceptionInternal(chain, &message, &trace);
    EXPECT_EQ("FormatException: inner", message->ToUtf8());
    EXPECT_EQ("at Inner()\nRethrow as ArgumentException: middle\nat Middle()\nRethrow as Exception: outer\nat Outer()\n", trace->ToUtf8());

    // Null and an object that is no exception are refused with the same exception class.
    EXPECT_EQ("ArgumentException", HostRaisedBy([&] { StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, &message, &trace); }));
    EXPECT_EQ("ArgumentException", HostRaisedBy([&] { StackTraceUtility::ExtractStringFromExceptionInternal(System::String::New("text"), &message, &trace); }));
}

TEST_F(ScriptHostClassTest, TrackedReferencesCompareByTheirPointer)
{
    using NuvroEngine::TrackedReference;
    Ref<TrackedReference> a = ScriptRuntime::New<TrackedReference>();
    Ref<TrackedReference> b = ScriptRuntime::New<TrackedReference>();
    // Two separate objects get the same pointer value, so the equalities below can hold only by
    // comparing the value and not the objects. The hash must agree as well, as for any two equal
    // objects.
    a->m_Ptr = b->m_Ptr = 0x1234;
    EXPECT_TRUE(TrackedReference::op_Equality(a, b));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(TrackedReference::op_Equality(a, nullptr));
    // The object b still exists; its zero pointer alone makes it equal to null.
    b->m_Ptr = 0;
    EXPECT_TRUE(TrackedReference::op_Equality(b, nullptr)) << "a zero pointer equals null";
    EXPECT_TRUE(TrackedReference::op_Equality(nullptr, nullptr));
    // An object of another class compares as unequal and raises nothing.
    EXPECT_FALSE(a->Equals(System::String::New("x")));

    Ref<NuvroEngine::NuvroException> exception = ScriptRuntime::New<NuvroEngine::NuvroException>(System::String::New("engine failed"));
    EXPECT_EQ("engine failed", exception->m_Message->ToUtf8());
    // The constant is too big for a signed 32-bit number, so it is cast to match the field, where
    // it reads as -2147467261. The constructor without a message sets the same code.
    EXPECT_EQ(static_cast<int32_t>(0x80004003u), exception->m_HResult);
    EXPECT_EQ(static_cast<int32_t>(0x80004003u), ScriptRuntime::New<NuvroEngine::NuvroException>()->m_HResult);
}

TEST_F(ScriptHostClassTest, AnUnhandledChainIsLoggedOutermostFirstBeforeTheCrashReport)
{
    NuvroEngine::UnhandledExceptionHandler::RegisterUECatcher();
    EXPECT_TRUE(NuvroEngine::UnhandledExceptionHandler::IsRegistered());
    // Only the outermost exception has a trace, and the crash report gives that exception's type,
    // message and trace. The two inner ones are seen in the log entries alone.
    Ref<System::Exception> chain = ExceptionWith("Exception", "outer", "at Outer()",
                                                 ExceptionWith("ArgumentException", "middle", nullptr, ExceptionWith("FormatException", "inner", nullptr)));
    ScriptRuntime::RaiseUnhandledException(chain.Get());
    const std::vector<std::string> expected = {"log Exception outer", "log ArgumentException middle", "log FormatException inner", "crash System.Exception outer at Outer()"};
    EXPECT_EQ(expected, s_Events);

    s_Events.clear();
    // A thrown string has no type, message or stack to report, so the crash report is still sent
    // but with three nulls, and nothing is logged.
    ScriptRuntime::RaiseUnhandledException(System::String::New("not an exception").Get());
    EXPECT_EQ(std::vector<std::string>{"crash null null null"}, s_Events) << "a thrown non-exception";
}

TEST_F(ScriptHostClassTest, TheConsoleWritesThroughTheEngineLogWriter)
{
    using NuvroEngine::NuvroLogWriter;
    // Before Init the console has no writer: the line is lost and nothing is raised.
    System::Console::WriteLine(System::String::New("before"));
    EXPECT_EQ("", s_Written) << "no writer installed yet";
    NuvroLogWriter::Init();
    Ref<System::IO::TextWriter> out = System::Console::Out();
    ASSERT_NE(nullptr, out.Get());
    out->Write(u'x');
    EXPECT_EQ("x", s_Written) << "one character, nothing added";
    // Null is tried both through the writer and through the static method beneath it; either would
    // have left "(null)" in the text had it reached the engine's call.
    out->Write(Ref<System::String>());
    NuvroLogWriter::WriteStringToNuvroLog(nullptr);
    EXPECT_EQ("x", s_Written) << "null writes nothing";
    System::Console::WriteLine(System::String::New("line"));
    EXPECT_EQ("xline\n", s_Written) << "the line end comes from the line write";

    // The range is a start and a count: from "abcd", start 1 and count 2 give "bc".
    Ref<ScriptRuntime::Array<char16_t>> buffer = ScriptRuntime::NewArray<char16_t>(4);
    std::u16string_view letters = u"abcd";
    std::copy(letters.begin(), letters.end(), buffer->begin());
    s_Written.clear();
    out->Write(buffer, 1, 2);
    EXPECT_EQ("bc", s_Written);
    // Start 3 and count 2 would end at 5 in a buffer of 4. A negative start raises a different
    // exception class, and a null buffer is refused even when the count is 0.
    EXPECT_EQ("ArgumentException", HostRaisedBy([&] { out->Write(buffer, 3, 2); }));
    EXPECT_EQ("ArgumentOutOfRangeException", HostRaisedBy([&] { out->Write(buffer, -1, 1); }));
    EXPECT_EQ("ArgumentNullException", HostRaisedBy([&] { out->Write(Ref<ScriptRuntime::Array<char16_t>>(), 0, 0); }));
    EXPECT_EQ("ArgumentNullException", HostRaisedBy([] { System::Console::SetOut(nullptr); }));
}

TEST_F(ScriptHostClassTest, SendRunsAtOnceOnTheMainThreadAndPostsWaitForThePass)
{
    Ref<NuvroSynchronizationContext> context = MainContext();
    ASSERT_NE(nullptr, context.Get());
    Ref<Worklist> work = ScriptRuntime::New<Worklist>();
    work->m_Context = context;
    // The test's thread made the context, so Send runs the callback directly; waiting for a pass
    // here would block the thread that has to run it.
    context->Send(Callback(work, &Worklist::Note), System::String::New("sent"));
    EXPECT_EQ(std::vector<std::string>{"sent"}, s_Events) << "run before Send returns";

    s_Events.clear();
    context->Post(Callback(work, &Worklist::Note), System::String::New("one"));
    // This callback posts further work while the pass runs. The pass takes what was waiting when
    // it began, so the new work stays queued for the second ExecuteTasks and cannot keep the first
    // one going.
    context->Post(Callback(work, &Worklist::PostAnother), nullptr);
    context->Post(Callback(work, &Worklist::Note), System::String::New("two"));
    EXPECT_TRUE(s_Events.empty());
    NuvroSynchronizationContext::ExecuteTasks();
    EXPECT_EQ((std::vector<std::string>{"one", "first", "two"}), s_Events) << "posting order";
    s_Events.clear();
    NuvroSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(std::vector<std::string>{"posted during the pass"}, s_Events) << "the following pass";
    work->m_Context = nullptr;
}

TEST_F(ScriptHostClassTest, PendingTasksRunOnePassWithoutTime)
{
    Ref<NuvroSynchronizationContext> context = MainContext();
    Ref<Worklist> work = ScriptRuntime::New<Worklist>();
    work->m_Context = context;
    context->Post(Callback(work, &Worklist::PostAnother), nullptr);
    // With no time allowed one pass still runs. It leaves the newly posted work behind, and false
    // reports that something is pending.
    EXPECT_FALSE(NuvroSynchronizationContext::ExecutePendingTasks(0)) << "the work posted during the pass is left";
    EXPECT_EQ(std::vector<std::string>{"first"}, s_Events) << "one pass";
    // Five milliseconds of fake time are enough for the remaining work, so the queue empties and
    // the answer is true.
    EXPECT_TRUE(NuvroSynchronizationContext::ExecutePendingTasks(5));
    EXPECT_EQ((std::vector<std::string>{"first", "posted during the pass"}), s_Events);
    work->m_Context = nullptr;

    // The current context is now of the base class, which has no queue for these calls to run, so
    // there is nothing to wait for and the answer is true.
    System::Threading::SynchronizationContext::SetSynchronizationContext(ScriptRuntime::New<System::Threading::SynchronizationContext>());
    EXPECT_TRUE(NuvroSynchronizationContext::ExecutePendingTasks(0)) << "another context class";
    // The old context still accepts a post, but ExecuteTasks goes by the current context, so the
    // count of events stays at two.
    context->Post(Callback(work, &Worklist::Note), System::String::New("left"));
    NuvroSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(2u, s_Events.size()) << "ExecuteTasks leaves another context class alone";
}

TEST_F(ScriptHostClassTest, AFailingCallbackIsLoggedAndTheListIsClearedWhateverIsThrown)
{
    Ref<NuvroSynchronizationContext> context = MainContext();
    Ref<Worklist> work = ScriptRuntime::New<Worklist>();
    context->Post(Callback(work, &Worklist::Fail), nullptr);
    // An empty callback raises a null reference when it is called. That is logged like a failure
    // inside a callback, and the work behind it still runs.
    context->Post(Callback(), nullptr);
    context->Post(Callback(work, &Worklist::Note), System::String::New("after"));
    NuvroSynchronizationContext::ExecuteTasks();
    EXPECT_EQ((std::vector<std::string>{"log InvalidOperationException work failed", "log NullReferenceException Object reference not set to an instance of an object",
                                        "after"}),
              s_Events)
        << "exceptions are logged and the pass goes on";

    s_Events.clear();
    // The thrown Worklist leaves the pass at once, so the work posted after it is not reached.
    // Clearing the list on the way out means that work is lost and not kept for the next pass.
    context->Post(Callback(work, &Worklist::ThrowNonException), nullptr);
    context->Post(Callback(work, &Worklist::Note), System::String::New("dropped"));
    EXPECT_EQ("Worklist", HostRaisedBy([] { NuvroSynchronizationContext::ExecuteTasks(); })) << "a non-exception is not caught";
    EXPECT_TRUE(context->m_CurrentFrameWork.empty()) << "the pass's list is cleared all the same";
    NuvroSynchronizationContext::ExecuteTasks();
    EXPECT_TRUE(s_Events.empty()) << "nothing of that pass runs again";

    // No operation was started, so the count has to stay at 0; a count of -1 would swallow the
    // next operation that really starts.
    context->OperationCompleted();
    EXPECT_EQ(0, context->m_TrackedCount.load());
    EXPECT_FALSE(context->HasPendingWork()) << "an unmatched completion leaves nothing pending";
}

TEST_F(ScriptHostClassTest, SendFromAWorkerWaitsForThePassAndRaisesAfterShutDown)
{
    Ref<NuvroSynchronizationContext> context = MainContext();
    Ref<Worklist> work = ScriptRuntime::New<Worklist>();
    std::string workerResult = "running";
    // A thread must be attached to the runtime before it touches script objects. It writes
    // workerResult, and the test reads that only after joining the thread, so the string needs no
    // lock.
    std::thread worker([&] {
        ScriptRuntime::AttachCurrentThread();
        workerResult = HostRaisedBy([&] { context->Send(Callback(work, &Worklist::Note), System::String::New("from the worker")); });
    });
    // The worker's request is in the queue once HasPendingWork sees it.
    while (!context->HasPendingWork())
        std::this_thread::yield();
    // The pass runs the worker's callback on this thread and then releases the worker; joining
    // before the pass would wait for ever.
    NuvroSynchronizationContext::ExecuteTasks();
    worker.join();
    EXPECT_EQ("", workerResult) << "released by the pass";
    EXPECT_EQ(std::vector<std::string>{"from the worker"}, s_Events);

    std::thread waiting([&] {
        ScriptRuntime::AttachCurrentThread();
        workerResult = HostRaisedBy([&] { context->Send(Callback(work, &Worklist::Note), System::String::New("never run")); });
    });
    while (!context->HasPendingWork())
        std::this_thread::yield();
    // The second sender is already queued, so shutting down has to wake it. It wakes to an
    // exception because its callback did not run.
    NuvroSynchronizationContext::ShutDownSynchronizationContext();
    waiting.join();
    EXPECT_EQ("InvalidOperationException", workerResult) << "a waiting sender is released";

    // After the shutdown no pass will come, so Send raises at once. The test's own reference keeps
    // the context object usable until then.
    std::thread late([&] {
        ScriptRuntime::AttachCurrentThread();
        workerResult = HostRaisedBy([&] { context->Send(Callback(work, &Worklist::Note), System::String::New("too late")); });
    });
    late.join();
    EXPECT_EQ("InvalidOperationException", workerResult) << "instead of blocking for ever";
}
} // namespace
