// The script Application over the engine's application calls: the quit veto, the log
// events on the main thread and on workers, the mobile-platform test and the listener
// that the first log subscription turns on.

#include "ScriptApi/CoreModule/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Application/Bindings/ApplicationBindings.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Device/DeviceBindings.h"
#include "PlatformBindings/Core/ApplicationCallBindings.h"
#include "PlatformBindings/Core/DebugBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"

namespace
{
using NuvroEngine::Application;
using NuvroEngine::LogType;

// The handlers are plain functions with no state of their own, so each appends here. Comparing the
// whole list checks the order of calls as well as their number.
std::vector<std::string> s_AppHeard;
// The fake engine calls below read this value and the next when called, so a test chooses its
// device just by assigning them.
int32_t s_AppPlatform = 8;
int32_t s_AppDeviceType = 1;
std::vector<bool> s_LogCallbackDefined;

int32_t TestPlatform()
{
    return s_AppPlatform;
}
int32_t TestDeviceType()
{
    return s_AppDeviceType;
}
void RecordLogCallbackDefined(bool defined)
{
    s_LogCallbackDefined.push_back(defined);
}

// Records itself before throwing, so the list shows that it was asked even though it gives no
// answer.
bool VetoThrows()
{
    s_AppHeard.push_back("throws");
    ScriptRuntime::ThrowNullReferenceException();
}
bool VetoRefuses()
{
    s_AppHeard.push_back("refuses");
    return false;
}
bool VetoAgrees()
{
    s_AppHeard.push_back("agrees");
    return true;
}
// Joins the text and the numeric log type, so a warning "here" becomes "main here 2". The stack
// trace is ignored.
void MainLogHandler(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String>, LogType type)
{
    s_AppHeard.push_back("main " + message->ToUtf8() + " " + std::to_string(static_cast<int>(type)));
}
void ThreadedLogHandler(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String>, LogType type)
{
    s_AppHeard.push_back("threaded " + message->ToUtf8() + " " + std::to_string(static_cast<int>(type)));
}

class ApplicationScriptTest : public ScriptHostTest
{
protected:
    // The two lists outlive a single test, hence the clearing. The platform and device type are
    // not reset here, so a test that changes them must put them back.
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterScriptLogInternalCalls();
        RegisterDebugBindingsInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::SetLogCallbackDefined", &RecordLogCallbackDefined);
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_platform", &TestPlatform);
        ScriptRuntime::AddInternalCall("NuvroEngine.SystemInfo::GetDeviceType", &TestDeviceType);
        s_AppHeard.clear();
        s_LogCallbackDefined.clear();
    }
};

TEST_F(ApplicationScriptTest, TheQuitVetoAsksEveryHandlerUntilOneRefuses)
{
    struct Case
    {
        std::vector<Application::WantsToQuitHandler> handlers;
        bool answer;
        std::vector<std::string> asked;
        int exceptionsLogged;
    };
    // In the third row the first handler throws, which is logged and counts as no answer; the
    // second refuses and the third is never asked, giving false and one logged exception. The last
    // row shows that a throw alone does not stop the quit.
    const Case cases[] = {
        {{}, true, {}, 0},
        {{&VetoAgrees, &VetoAgrees}, true, {"agrees", "agrees"}, 0},
        {{&VetoThrows, &VetoRefuses, &VetoAgrees}, false, {"throws", "refuses"}, 1},
        {{&VetoRefuses, &VetoThrows}, false, {"refuses"}, 0},
        {{&VetoThrows}, true, {"throws"}, 1},
    };
    for (const Case& test : cases)
    {
        for (const Application::WantsToQuitHandler& handler : test.handlers)
            Application::add_wantsToQuit(handler);
        s_AppHeard.clear();
        // Created anew for each row, because the expected exception count is per row and not a
        // running total.
        LogCapture log;
        EXPECT_EQ(test.answer, Application::Internal_ApplicationWantsToQuit());
        EXPECT_EQ(test.asked, s_AppHeard);
        EXPECT_EQ(test.exceptionsLogged, log.CountOfType(kLogTypeException));
        // Subscriptions would carry over into the next row, so every add is matched by one remove,
        // including both adds of VetoAgrees in the second row.
        for (const Application::WantsToQuitHandler& handler : test.handlers)
            Application::remove_wantsToQuit(handler);
    }
}

TEST_F(ApplicationScriptTest, WorkerMessagesReachOnlyTheThreadedHandlers)
{
    Application::add_logMessageReceived(&MainLogHandler);
    Application::add_logMessageReceivedThreaded(&ThreadedLogHandler);
    // Both calls run on the test's own thread; the last argument alone marks a message as coming
    // from the main thread or from a worker.
    Application::CallLogCallback(System::String::New("here"), System::String::New(""), LogType::Warning, true);
    Application::CallLogCallback(System::String::New("there"), System::String::New(""), LogType::Error, false);
    // For "here" the main handler runs before the threaded one, and "there" skips the main
    // handler. Warning is recorded as 2 and Error as 0.
    const std::vector<std::string> expected = {"main here 2", "threaded here 2", "threaded there 0"};
    EXPECT_EQ(expected, s_AppHeard);

    // Removing what was never added changes nothing; removing the handlers leaves the
    // engine's listener on.
    Application::remove_logMessageReceived(&ThreadedLogHandler);
    Application::remove_logMessageReceived(&MainLogHandler);
    Application::remove_logMessageReceivedThreaded(&ThreadedLogHandler);
    s_AppHeard.clear();
    Application::CallLogCallback(System::String::New("gone"), System::String::New(""), LogType::Log, true);
    EXPECT_TRUE(s_AppHeard.empty());
    // Two subscriptions give two entries. A false here would mean that a removal had switched the
    // listener off.
    EXPECT_EQ(std::vector<bool>({true, true}), s_LogCallbackDefined);
}

TEST_F(ApplicationScriptTest, MobilePlatformsAreTheHandHeldOnes)
{
    struct Case
    {
        int32_t platform;
        int32_t deviceType;
        bool mobile;
    };
    // Platform 18 is mobile with device type 1 but not with 3, while 8 and 11 are mobile even with
    // 3. Platforms 9, 10, 0 and 21 stay non-mobile with type 1, so a hand-held device type is not
    // enough by itself.
    const Case cases[] = {
        {8, 3, true}, {11, 3, true}, {9, 1, false}, {10, 1, false}, {0, 1, false},
        {18, 1, true}, {19, 1, true}, {20, 1, true}, {18, 3, false}, {20, 0, false}, {21, 1, false},
    };
    for (const Case& test : cases)
    {
        s_AppPlatform = test.platform;
        s_AppDeviceType = test.deviceType;
        EXPECT_EQ(test.mobile, Application::isMobilePlatform()) << test.platform << " " << test.deviceType;
    }
    // Restores the starting values, since the fixture does not and later tests read the same
    // variables.
    s_AppPlatform = 8;
    s_AppDeviceType = 1;
    EXPECT_FALSE(Application::isEditor());
}
TEST_F(ApplicationScriptTest, TheForwardersReachTheEngineCallsTheyName)
{
    RegisterApplicationCallInternalCalls();
    ScriptRuntime::InternalCall<ScriptRuntime::Ref<System::String>()> engineVersion("NuvroEngine.Application::get_nuvroVersion");
    // An ASSERT, not an EXPECT: the next line dereferences the result, so the test has to stop
    // here on null.
    ASSERT_NE(nullptr, Application::nuvroVersion().Get());
    EXPECT_EQ(engineVersion()->ToUtf8(), Application::nuvroVersion()->ToUtf8());
    EXPECT_NE(nullptr, Application::version().Get());
    EXPECT_NE(nullptr, Application::identifier().Get());
    EXPECT_NE(nullptr, Application::cloudProjectId().Get());
    EXPECT_EQ(NuvroEngine::RuntimePlatform::IPhonePlayer, Application::platform());
    Application::set_runInBackground(true);
}
// The members over the engine's folder, language and reachability calls reach them.
class ApplicationFoldersTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterApplicationBindings();
        RegisterSystemInfoInternalCalls();
    }
};

TEST_F(ApplicationFoldersTest, FoldersLanguageAndReachabilityComeFromTheEngine)
{
    EXPECT_EQ(std::string(GetDataPath().c_str()), Application::dataPath()->ToUtf8());
    EXPECT_EQ(std::string(GetStreamingAssetsPath().c_str()), Application::streamingAssetsPath()->ToUtf8());
    // The language depends on the machine running the test, so only the range 0 to 42 is checked,
    // and likewise 0 to 2 for reachability.
    const int32_t language = static_cast<int32_t>(Application::systemLanguage());
    EXPECT_TRUE(language >= 0 && language <= static_cast<int32_t>(NuvroEngine::SystemLanguage::Unknown)) << language;
    const int32_t reachability = static_cast<int32_t>(Application::internetReachability());
    EXPECT_TRUE(reachability >= 0 && reachability <= 2) << reachability;
}
} // namespace
