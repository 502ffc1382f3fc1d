// The script log road: Debug, the logger's filter and texts, the engine's handler and
// its records, assertions, and the forwarder of log records to the script callback.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "PlatformBindings/Core/DebugBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "ScriptApi/CoreModule/Assertions.h"
#include "ScriptApi/CoreModule/RecordingLogSink.h"

namespace DebugBindingsTestHelpers
{
using NuvroEngine::LogType;
using ScriptRuntime::Ref;

// A script log callback that counts its calls and throws.
class ThrowingLogCallback : public ScriptRuntime::Object
{
public:
    // Takes the four arguments the forwarder passes, in its order. The count goes up before the
    // throw, so a failing call is counted as well.
    static void Call(Ref<System::String>, Ref<System::String>, LogType, bool)
    {
        ++s_Calls;
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "the callback failed");
    }
    static inline int s_Calls = 0;
};

// Script-side wrapper class for a native object, needed where a test wants a log context or an
// engine object that can be destroyed.
class LogContextObject : public NuvroEngine::Object
{
};
} // namespace DebugBindingsTestHelpers

using DebugBindingsTestHelpers::LogContextObject;
using DebugBindingsTestHelpers::ThrowingLogCallback;
using ScriptLogType = NuvroEngine::LogType;

NUVRO_SCRIPT_CLASS(ThrowingLogCallback, ScriptRuntime::Object, "Tests.dll", "Tests", "ThrowingLogCallback")
{
    c.Method("Call", &ThrowingLogCallback::Call);
}
NUVRO_SCRIPT_CLASS(LogContextObject, NuvroEngine::Object, "Tests.dll", "Tests", "DebugLogContextObject") {}

namespace
{
using NuvroEngine::AssertionChecks;
using ScriptRuntime::Ref;
using NuvroEngine::Debug;
using NuvroEngine::Logger;
using NuvroEngine::RecordingLogSink;

Ref<System::String> Text(const char* text)
{
    return System::String::New(text);
}

// Gives the class name without its namespace, such as "ArgumentNullException", or "" when the body
// throws no script exception.
std::string DebugRaisedBy(const std::function<void()>& body)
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

class DebugBindingsTest : public ScriptHostTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptHostTest::RegisterTestClasses();
        // Some tests create native TextAsset objects to stand behind their wrappers.
        RegisterTextAssetClass();
    }
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Both registrations are needed: the first brings Internal_Log, which plain messages use,
        // the second the exception, Debug and Application calls.
        RegisterScriptLogInternalCalls();
        RegisterDebugBindingsInternalCalls();
        ThrowingLogCallback::s_Calls = 0;
    }
    void TearDown() override
    {
        // The listener list, the callback method and the raise flag are global and outlive a test.
        // They are reset while the runtime still stands, because the method set by a test belongs
        // to a class of that runtime. Unregistering also runs for tests that never added the
        // forwarder.
        GetGlobalCallbacks().logMessage.Unregister(&LogCallbackForwarder);
        SetLogCallbackMethod(nullptr);
        AssertionChecks::set_raiseExceptions(false);
        ScriptHostTest::TearDown();
    }
    // The sink takes the place of the engine's handler, so whatever passes the logger's filter
    // lands in m_Entries and not in the engine log.
    Ref<Logger> LoggerOver(const Ref<RecordingLogSink>& sink)
    {
        return ScriptRuntime::New<Logger>(Ref<ScriptRuntime::Object>(sink));
    }
};

TEST_F(DebugBindingsTest, DebugReachesTheEngineWithTheScriptModeOfItsType)
{
    LogCapture capture;
    Debug::Log(Text("plain"));
    Debug::LogWarning(Text("careful"));
    Debug::LogError(Text("broken"));
    Debug::LogAssertion(Text("asserted"));
    // Both elements of the new array are null and format as nothing, so "{0} and {1}" becomes "
    // and ".
    Debug::LogFormat(Text("{0} and {1}"), ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(2));
    ASSERT_EQ(5u, capture.Records().size());
    const struct
    {
        const char* message;
        int32_t mode;
    } kExpected[] = {
        {"plain", kLogModeScriptingLog},         {"careful", kLogModeScriptingWarning}, {"broken", kLogModeScriptingError},
        {"asserted", kLogModeScriptingAssertion}, {" and ", kLogModeScriptingLog},
    };
    // Rows and records are matched by position, so the table has to follow the order of the calls
    // above.
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(kExpected[i].message, capture.Records()[i].message);
        EXPECT_EQ(kExpected[i].mode | kLogModeMayIgnoreLineNumber, capture.Records()[i].mode) << kExpected[i].message;
        EXPECT_EQ("./Runtime/Export/Debug.bindings", capture.Records()[i].file);
    }
}

TEST_F(DebugBindingsTest, ExceptionsAreLoggedAsExceptionsAndANullOneRaises)
{
    LogCapture capture;
    Debug::LogException(ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", "went wrong"));
    ASSERT_EQ(1u, capture.Records().size());
    EXPECT_EQ(kLogTypeException, capture.Records()[0].type);
    EXPECT_NE(std::string::npos, capture.Records()[0].message.find("went wrong"));
    // The null is refused before anything is logged, so the count stays at the one record from
    // above.
    EXPECT_EQ("ArgumentNullException", DebugRaisedBy([] { Debug::LogException(nullptr); }));
    EXPECT_EQ(1u, capture.Records().size()) << "no record for a null exception";
}

TEST_F(DebugBindingsTest, AWorkerThreadsMessageCarriesNoInstanceID)
{
    TextAsset* native = NewObject<TextAsset>();
    // Ties a script wrapper to the native object, from which the log takes the instance ID.
    Ref<NuvroEngine::Object> context(static_cast<NuvroEngine::Object*>(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<LogContextObject>(), native)));
    LogCapture capture;
    Debug::Log(Text("main"), context);
    std::thread worker([&] {
        // The worker has to be attached before it creates a text or logs through script code.
        ScriptingThreadAttachScope attach(ScriptRuntime::GetDomain());
        Debug::Log(Text("worker"), context);
    });
    // Joining first makes sure the worker has finished with the capture before its records are
    // read.
    worker.join();
    ASSERT_EQ(2u, capture.Records().size());
    EXPECT_EQ(native->GetInstanceID(), capture.Records()[0].instanceID);
    // The context is the same live object as before; only the thread differs, and off the main
    // thread the ID is 0.
    EXPECT_EQ(0, capture.Records()[1].instanceID);
    // The wrapper reference is dropped before its native object is destroyed.
    context = nullptr;
    Object::DestroyPersistentAware(native);
}

TEST_F(DebugBindingsTest, TheLoggerFiltersByTypeAndByItsEnabledFlag)
{
    const struct
    {
        ScriptLogType filter;
        bool enabled;
        const char* passed;  // one letter per call that reached the sink: L, W, E, X
    } kFilters[] = {
        {ScriptLogType::Log, true, "LWEX"},
        {ScriptLogType::Warning, true, "WEX"},
        {ScriptLogType::Error, true, "EX"},
        {ScriptLogType::Exception, true, "X"},
        {ScriptLogType::Log, false, ""},
    };
    // Each row gets a fresh sink and logger, so no entry or setting carries over. A disabled
    // logger drops exceptions too, though they pass each filter in the table.
    for (const auto& row : kFilters)
    {
        Ref<RecordingLogSink> sink = ScriptRuntime::New<RecordingLogSink>();
        Ref<Logger> logger = LoggerOver(sink);
        logger->set_filterLogType(row.filter);
        logger->set_logEnabled(row.enabled);
        logger->Log(ScriptLogType::Log, Text("l"));
        logger->LogWarning(Text("tag"), Text("w"));
        logger->LogError(Text("tag"), Text("e"));
        logger->LogException(ScriptRuntime::CreateCorlibException("System", "InvalidOperationException", "x"), nullptr);
        std::string passed;
        // The type's number picks its letter: Error is 0 and gives E, Log is 3 and gives L,
        // Exception is 4 and gives X. With the filter at Warning, 2, the log call is dropped and
        // the others give "WEX".
        for (const RecordingLogSink::Entry& entry : sink->m_Entries)
            passed += "EAWLX"[static_cast<int>(entry.type)];
        EXPECT_EQ(row.passed, passed) << "filter " << static_cast<int>(row.filter) << (row.enabled ? "" : ", disabled");
    }
    Ref<Logger> logger = LoggerOver(ScriptRuntime::New<RecordingLogSink>());
    // Exception is numbered 4 and Error 0, so merely comparing "not above the filter" would let
    // errors through. This filter has to admit exceptions alone.
    logger->set_filterLogType(ScriptLogType::Exception);
    EXPECT_TRUE(logger->IsLogTypeAllowed(ScriptLogType::Exception));
    EXPECT_FALSE(logger->IsLogTypeAllowed(ScriptLogType::Error));
}

TEST_F(DebugBindingsTest, TheDefaultLoggerIsOneObjectForARunAndTheNextRunMakesItsOwn)
{
    Ref<Logger> first = Debug::logger();
    ASSERT_NE(nullptr, first);
    // Marks this object: the flag shows below that the second request returned the same logger,
    // and later that the next run did not.
    first->set_logEnabled(false);
    // Compared relatively, because the logger is also referenced from elsewhere and the absolute
    // count is not the point.
    const uint32_t counted = first->RefCount();
    {
        // Lives only in this block, so its reference is given back before the count is checked
        // again.
        const Ref<Logger> again = Debug::logger();
        EXPECT_EQ(first.Get(), again.Get());
        EXPECT_FALSE(again->logEnabled());
        EXPECT_EQ(counted + 1, first->RefCount()) << "each reference handed out is counted";
    }
    EXPECT_EQ(counted, first->RefCount());

    // The stop frees the run's logger with every other object; the next run's is new.
    first = nullptr;
    // Called by hand to end one run and begin the next within a single test. The framework's own
    // TearDown at the end then matches this second SetUp. The reference above had to be cleared
    // first so that it does not outlive its runtime.
    TearDown();
    SetUp();
    const Ref<Logger> next = Debug::logger();
    ASSERT_NE(nullptr, next);
    // The enabled flag is the proof of a new logger; comparing addresses would not do, since freed
    // memory can be used again.
    EXPECT_TRUE(next->logEnabled());
    EXPECT_EQ(next.Get(), Debug::logger().Get());
}

TEST_F(DebugBindingsTest, TheLoggerHandsTheSinkTextsOfItsMessages)
{
    // The sink records the format and its arguments separately, joined by "|", so the checks see
    // what the logger passed on before any formatting.
    Ref<RecordingLogSink> sink = ScriptRuntime::New<RecordingLogSink>();
    Ref<Logger> logger = LoggerOver(sink);
    const float value = 1.5f;
    logger->Log(ScriptLogType::Log, nullptr);
    // The float has to be boxed, as the logger takes its message as an object.
    logger->Log(ScriptLogType::Log, Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<float>(), &value)));
    logger->Log(Text("Battle"), Text("started"));
    ASSERT_EQ(3u, sink->m_Entries.size());
    EXPECT_EQ("{0}|Null", sink->m_Entries[0].text) << "the text for null";
    EXPECT_EQ("{0}|1.5", sink->m_Entries[1].text) << "a float with a point";
    EXPECT_EQ("{0}: {1}|Battle|started", sink->m_Entries[2].text) << "tag, then message";

    // Without a handler a message that passes the filter raises. With the filter at Error the same
    // message is dropped before the handler is needed, so nothing is raised.
    logger->set_logHandler(nullptr);
    EXPECT_EQ("NullReferenceException", DebugRaisedBy([&] { logger->Log(ScriptLogType::Log, Text("x")); }));
    logger->set_filterLogType(ScriptLogType::Error);
    EXPECT_EQ("", DebugRaisedBy([&] { logger->Log(ScriptLogType::Log, Text("x")); })) << "a filtered message needs no handler";
}

TEST_F(DebugBindingsTest, FailedAssertionsLogOnceOrThrow)
{
    LogCapture capture;
    AssertionChecks::AssertEqual(3, 3);
    EXPECT_TRUE(capture.Records().empty());
    AssertionChecks::AssertEqual(3, 4);
    ASSERT_EQ(1u, capture.Records().size()) << "logged once, nothing thrown";
    EXPECT_EQ(kLogModeScriptingAssertion | kLogModeMayIgnoreLineNumber, capture.Records()[0].mode);
    // The second argument comes first in the text: AssertEqual(3, 4) reports "4 == 3".
    EXPECT_NE(std::string::npos, capture.Records()[0].message.find("4 == 3")) << capture.Records()[0].message;

    AssertionChecks::AssertFail(Text("base"), Text("mine"));
    ASSERT_EQ(2u, capture.Records().size());
    // In the log the user's message stands before the base text; the exception's own Message,
    // checked below, has them the other way round.
    EXPECT_EQ("mine\nbase", capture.Records()[1].message);

    // From here a failed assertion throws instead of logging, so the record count stays at 2.
    // TearDown switches this off again.
    AssertionChecks::set_raiseExceptions(true);
    EXPECT_EQ("AssertionFailure", DebugRaisedBy([] { AssertionChecks::AssertEqual(3, 4); }));
    EXPECT_EQ(2u, capture.Records().size());
    Ref<NuvroEngine::AssertionFailure> plain = ScriptRuntime::New<NuvroEngine::AssertionFailure>(Text("base"), Ref<System::String>());
    EXPECT_EQ("base", plain->Message()->ToUtf8()) << "no user message: the base message exactly";
    Ref<NuvroEngine::AssertionFailure> joined = ScriptRuntime::New<NuvroEngine::AssertionFailure>(Text("base"), Text("mine"));
    EXPECT_EQ("base\nmine", joined->Message()->ToUtf8());
}

TEST_F(DebugBindingsTest, GenericEqualityUsesTheEngineObjectRuleOrTheComparer)
{
    LogCapture capture;
    TextAsset* native = NewObject<TextAsset>();
    Ref<LogContextObject> wrapper(static_cast<LogContextObject*>(Scripting::NewObjectForNative(ScriptRuntime::ClassOf<LogContextObject>(), native)));
    // Only the native side goes; the wrapper stays referenced, which gives a non-null reference to
    // a destroyed object.
    Object::DestroyPersistentAware(native);
    // A destroyed object equals null by the engine-object rule.
    AssertionChecks::AssertEqual<Ref<LogContextObject>>(wrapper, Ref<LogContextObject>(), nullptr);
    EXPECT_TRUE(capture.Records().empty());
    AssertionChecks::AssertEqual<int32_t>(5, 5, nullptr);
    EXPECT_TRUE(capture.Records().empty());
    AssertionChecks::AssertEqual<int32_t>(5, 6, Text("counts"));
    ASSERT_EQ(1u, capture.Records().size());
    // Position 0 means the text starts with the user's message, followed by a line break.
    EXPECT_EQ(0u, capture.Records()[0].message.find("counts\n"));
    const NuvroEngine::DefaultEqualityComparer<int32_t>* none = nullptr;
    // The values are equal, yet a null comparer still raises: equality is asked of the comparer,
    // without a shortcut.
    EXPECT_EQ("NullReferenceException", DebugRaisedBy([&] { AssertionChecks::AssertEqual<int32_t>(5, 5, nullptr, none); }));
}

TEST_F(DebugBindingsTest, TheLogCallbackIsOneListenerWhateverTheCallsSay)
{
    ScriptRuntime::InternalCall<void(bool)> setDefined("NuvroEngine.Application::SetLogCallbackDefined");
    // Other listeners may already be present, so the counts are compared with this one and not
    // with fixed numbers.
    const uint32_t before = GetGlobalCallbacks().logMessage.Count();
    setDefined(true);
    setDefined(true);
    EXPECT_EQ(before + 1, GetGlobalCallbacks().logMessage.Count()) << "registered once";
    setDefined(false);
    EXPECT_FALSE(IsLogCallbackForwarderRegistered()) << "twice on, once off: no listener";
    EXPECT_EQ(before, GetGlobalCallbacks().logMessage.Count());
}

TEST_F(DebugBindingsTest, AnExceptionOfTheLogCallbackIsLoggedWithoutComingBack)
{
    // The 4 is the number of parameters of Call. The method is set before the forwarder is
    // switched on, so no record goes to the default callback in between.
    SetLogCallbackMethod(Scripting::GetMethodByName(ScriptRuntime::ClassOf<ThrowingLogCallback>(), "Call", 4));
    // If the lookup gave null, the forwarder would turn to Application.CallLogCallback and this
    // test would be counting the wrong callback.
    ASSERT_NE(nullptr, Scripting::GetMethodByName(ScriptRuntime::ClassOf<ThrowingLogCallback>(), "Call", 4));
    ScriptRuntime::InternalCall<void(bool)> setDefined("NuvroEngine.Application::SetLogCallbackDefined");
    setDefined(true);
    LogCapture capture;
    // The record reaches the callback, which throws; the forwarder logs that exception with its
    // flag set, so the second pass returns early and the count stays at 1.
    Debug::Log(Text("hello"));
    EXPECT_EQ(1, ThrowingLogCallback::s_Calls) << "the callback's own exception does not reach it again";
    // The listeners hear a record before it is written, so the callback's exception
    // comes out first.
    ASSERT_EQ(2u, capture.Records().size());
    EXPECT_EQ(kLogTypeException, capture.Records()[0].type);
    EXPECT_EQ("InvalidOperationException: the callback failed", capture.Records()[0].message);
    EXPECT_EQ("hello", capture.Records()[1].message);
    // Shows that the flag was cleared again; left set, it would hold the count at 1.
    Debug::Log(Text("again"));
    EXPECT_EQ(2, ThrowingLogCallback::s_Calls) << "later records reach the callback as before";
}
} // namespace
