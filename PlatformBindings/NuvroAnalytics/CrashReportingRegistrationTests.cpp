/*
 * Drives the module through the engine's callbacks against a scripted web connection. Each test
 * registers the module in a registry of its own, initializes it, invokes the global callbacks as
 * the engine would, and reads the uploader's state or the requests exchanged. The callbacks and
 * the uploader are process-wide, so each test ends with the module's cleanup; without it,
 * listeners and reports would carry over into the next.
 */
#include "PlatformBindings/NuvroAnalytics/CrashReportingRegistration.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/CrashReportUploader.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Modules/NuvroWebRequest/TestWebConnection.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"

// The module's uploader listens to the log once, however often run-time data is released,
// captures exceptions the log reports, flushes when the session pauses, and lets go of
// everything at the module's end.
TEST(CrashReportingRegistration, TheUploaderListensOnceAndFlushesWithTheSession)
{
    TestWebConnection connection;
    WebRequestTestEnvironment web{0};
    for (int i = 0; i < 4; ++i)
        connection.Script("https://crash.test/api/v2/projects/project-3/reports", {});

    ModuleCallbackRegistry registry;
    RegisterCrashReportingModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "CrashReporting");
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The global list may already hold other listeners, so the checks compare with this baseline
    // instead of a fixed count.
    const uint32_t listeners = callbacks.logMessage.Count();
    registry.moduleInitialize.Invoke();
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(callbacks.logMessage.Count(), listeners + 1);
    callbacks.releaseRuntimeData.Invoke();
    callbacks.releaseRuntimeData.Invoke();
    EXPECT_EQ(callbacks.logMessage.Count(), listeners + 1);

    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = "https://crash.test";
    GetCrashReportUploader().Configure(settings, "project-3");
    LogRecord record;
    record.message = "Battle state lost";
    record.stackTrace = "Game.Battle.Resolve ()";
    callbacks.logMessage.Invoke(record, kLogTypeException, true);
    // The same record again joins the report already stored, so the count below is 1.
    callbacks.logMessage.Invoke(record, kLogTypeException, true);
    EXPECT_EQ(GetCrashReportUploader().CountStoredReports(), 1u);
    // State 2 takes the flush branch, and the handler ignores the other four arguments. The store
    // is empty right after the call, before the web requests have been pumped.
    callbacks.analyticsSessionChanged.Invoke(2, 7, 0, 1, 0);
    EXPECT_EQ(GetCrashReportUploader().CountStoredReports(), 0u);
    // At most 100 rounds, so a request that never goes out fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 100 && connection.CountExchanges() < 2; ++i)
        web.Pump(&connection);
    EXPECT_EQ(connection.CountExchanges(), 2u);

    registry.moduleCleanup.Invoke();
    EXPECT_EQ(callbacks.logMessage.Count(), listeners);
    EXPECT_FALSE(registry.modules[0]->initialized);
}

// The exception's class the log record names keys the report and is its "type": two
// exceptions of one message and trace but different classes are two reports.
TEST(CrashReportingRegistration, ReportsKeyOnTheLoggedExceptionClass)
{
    TestWebConnection connection;
    WebRequestTestEnvironment web{0};
    for (int i = 0; i < 2; ++i)
        connection.Script("https://crash.test/api/v2/projects/project-3/reports", {});
    ModuleCallbackRegistry registry;
    RegisterCrashReportingModule(registry);
    registry.moduleInitialize.Invoke();
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = "https://crash.test";
    GetCrashReportUploader().Configure(settings, "project-3");

    LogRecord record;
    record.message = "Battle state lost";
    record.stackTrace = "Game.Battle.Resolve ()";
    record.exceptionType = "System.InvalidOperationException";
    GetGlobalCallbacks().logMessage.Invoke(record, kLogTypeException, true);
    // One record is reused and only the class changes. Three messages give two reports, as the
    // third repeats the second's class, message and trace.
    record.exceptionType = "System.ArgumentException";
    GetGlobalCallbacks().logMessage.Invoke(record, kLogTypeException, true);
    GetGlobalCallbacks().logMessage.Invoke(record, kLogTypeException, true);
    EXPECT_EQ(GetCrashReportUploader().CountStoredReports(), 2u);
    for (int i = 0; i < 100 && connection.CountExchanges() < 2; ++i)
        web.Pump(&connection);
    const std::vector<TestWebConnection::Exchange> exchanges = connection.Exchanges();
    // Fatal on a mismatch, because the next checks index exchanges 0 and 1.
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_NE(exchanges[0].body.find(R"("managed_exception":{"type":"System.InvalidOperationException","message":"Battle state lost")"), std::string::npos)
        << exchanges[0].body;
    EXPECT_NE(exchanges[1].body.find(R"("type":"System.ArgumentException")"), std::string::npos) << exchanges[1].body;
    registry.moduleCleanup.Invoke();
}

namespace
{
class CrashReportingConfigurationTest : public ObjectModelTest
{
protected:
    // Makes the settings class known to the object system, so that NewObject can build it in the
    // test.
    void RegisterTestClasses() override { RegisterNuvroConnectClasses(); }
};
} // namespace

// The uploader configures itself once the player has loaded its global managers, and only
// when they hold connect settings.
TEST_F(CrashReportingConfigurationTest, TheUploaderConfiguresWhenTheGlobalManagersAreLoaded)
{
    TestWebConnection connection;
    WebRequestTestEnvironment web{0};
    ModuleCallbackRegistry registry;
    RegisterCrashReportingModule(registry);
    registry.moduleInitialize.Invoke();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();

    // No connect settings are in place yet, so ConfigureCrashReporting returns before it reaches
    // Configure.
    callbacks.globalManagersLoaded.Invoke();
    EXPECT_FALSE(GetCrashReportUploader().IsStarted()) << "no connect settings";

    NuvroConnectSettings* settings = NewObject<NuvroConnectSettings>();
    settings->ResetToDefaults();
    settings->GetCrashReportingSettings().m_Enabled = true;
    settings->GetCrashReportingSettings().m_EventUrl = "https://crash.test";
    SetManagerInContext(kNuvroConnectSettings, settings);
    // The handler is still registered after the first load, so loading again with settings in
    // place configures the same uploader.
    callbacks.globalManagersLoaded.Invoke();
    EXPECT_TRUE(GetCrashReportUploader().IsStarted());
    EXPECT_TRUE(GetCrashReportUploader().IsEnabled());
    // A result of 0 from rfind at position 0 means the URL begins with this text; what comes after
    // it is left open, as the project id is taken from the player settings.
    EXPECT_EQ(GetCrashReportUploader().GetReportsUrl().rfind("https://crash.test/api/v2/projects/", 0), 0u) << GetCrashReportUploader().GetReportsUrl();

    // The module goes first, then the context's pointer, then the object, so the context is not
    // left pointing at destroyed settings.
    registry.moduleCleanup.Invoke();
    SetManagerInContext(kNuvroConnectSettings, nullptr);
    Object::DestroyPersistentAware(settings);
}
