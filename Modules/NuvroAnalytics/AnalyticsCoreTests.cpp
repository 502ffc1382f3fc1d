/*
 * Drives the analytics core through whole sessions with scripted inputs and checks what it sends.
 * The fixture's host gives each core a test clock, a recording dispatcher, a config store and
 * callbacks that answer from variables at namespace scope. A test sets those variables, starts a
 * session, feeds the configuration by hand and then reads the core's state and the calls and
 * events the dispatcher kept. Hooks are attached only in the tests that call Update or use the
 * global session broadcast, and are detached at their end.
 */
#include "Modules/NuvroAnalytics/AnalyticsCoreStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/TestAnalyticsAllocations.h"
#include "Modules/NuvroAnalytics/TestAnalyticsDispatcherService.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Runtime/Misc/GlobalCallbacks.h"

using namespace NuvroEngine::Analytics;

namespace
{
// What the host callbacks below report. These variables outlive a test, so the fixture's
// constructor puts the settings, the two flags and the device back before each one.
AnalyticsCoreHost::ConnectSettings s_Settings;
bool s_HaveSettings = true;
bool s_Interactive = true;
DeviceIdentity s_Device;

bool TestConnectSettings(AnalyticsCoreHost::ConnectSettings& settings)
{
    // The settings are filled in even when the answer is false, so a test with s_HaveSettings off
    // shows that the return value alone keeps the core from starting.
    settings = s_Settings;
    return s_HaveSettings;
}

bool TestInteractive()
{
    return s_Interactive;
}

bool TestDeviceIdentity(DeviceIdentity& identity)
{
    identity = s_Device;
    return true;
}

DeviceDetails s_Details;

void TestDeviceDetails(DeviceDetails& details)
{
    details = s_Details;
}

// Two running timeouts: the first "appRunning" is due after 60 s, the later ones every 300 s.
const char kConfig[] = R"({"connect":{"enabled":true,"app_running_timeout_in_sec":[60,300]}})";

class AnalyticsCoreTest : public ::testing::Test
{
protected:
    // The defaults describe a run that may start: settings present, analytics enabled, both
    // endpoints set, interactive. A test then changes just the values it is about. The device and
    // the settings name the same application and engine versions.
    AnalyticsCoreTest()
    {
        s_Settings = AnalyticsCoreHost::ConnectSettings();
        s_Settings.enabled = true;
        s_Settings.configUrl = "https://config.test/v1";
        s_Settings.eventUrl = "https://events.test/v1";
        s_Settings.cloudProjectId = "project-9";
        s_Settings.productId = "0123456789abcdef0123456789abcdef";
        s_Settings.engineVersion = "2024.1.0";
        s_Settings.appVersion = "1.0";
        s_HaveSettings = true;
        s_Interactive = true;
        s_Device = DeviceIdentity();
        s_Device.osVersion = "iOS 17.2";
        s_Device.appVersion = "1.0";
        s_Device.engineVersion = "2024.1.0";
        // The host points at the fixture's own members. Cores are locals of a test body, so they
        // are gone before these are destroyed.
        m_Host.dispatcher = &m_Dispatcher;
        m_Host.configStore = &m_Store;
        m_Host.clock = &m_Clock;
        m_Host.readConnectSettings = &TestConnectSettings;
        m_Host.isInteractiveRun = &TestInteractive;
        m_Host.collectDeviceIdentity = &TestDeviceIdentity;
    }

    // The first argument is the session change: in these tests 1 starts, 2 pauses, 3 resumes and 0
    // stops. The second is the session id that ends up in the headers.
    void StartSession(AnalyticsCoreStats& core, uint64_t id) { core.OnSessionChanged(1, id, 0, 1, 5); }

    // The cached configuration, then the downloaded one.
    void ReceiveConfig(AnalyticsCoreStats& core, const char* text = kConfig)
    {
        // The order matters. The failed cached load makes the core ask for a download, the
        // response then supplies the status and the etag, and the second load brings the text that
        // moves the core from configuring to running or, when it switches analytics off, to
        // paused.
        core.ApplyConfigLoaded("", false);
        core.ApplyConfigDownloaded(200, "\"tag-1\"");
        core.ApplyConfigLoaded(text, true);
    }

    // Type and text have to match in the same event. The text is looked up literally in the JSON,
    // so the order of the keys and the lack of spaces are part of what a test asserts.
    bool HasEventContaining(const char* type, const char* text) const
    {
        for (const AnalyticsEventRecord* event : m_Dispatcher.events)
            if (event->GetTypeName() == type && event->GetJson().find(text) != std::string::npos)
                return true;
        return false;
    }

    TestAnalyticsTimeSource m_Clock;
    TestAnalyticsDispatcherService m_Dispatcher;
    AnalyticsConfigStore m_Store;
    AnalyticsCoreHost m_Host;
};

TEST_F(AnalyticsCoreTest, ANonInteractiveRunWithoutTestModeNeverStarts)
{
    s_Interactive = false;
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateNone);
    EXPECT_TRUE(m_Dispatcher.calls.empty());
    EXPECT_EQ(m_Dispatcher.dataKind, 0);

    // The same core is used again: settings changed after its construction take effect at the next
    // session start. Test mode makes up for the run not being interactive.
    s_Settings.testMode = true;
    s_Settings.testInitMode = 3;
    StartSession(core, 8);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateConfiguring);
    EXPECT_TRUE(m_Dispatcher.Called("Start project-9 0")) << "init mode 3 counts as 0";
    EXPECT_EQ(m_Dispatcher.dataKind, 1) << "the dispatcher carries analytics data from its first start";
}

TEST_F(AnalyticsCoreTest, MissingSettingsOrEndpointsKeepTheServiceIdle)
{
    const struct
    {
        bool have;
        const char* configUrl;
        const char* eventUrl;
    } cases[] = {{false, "https://config.test/v1", "https://events.test/v1"}, {true, "", "https://events.test/v1"}, {true, "https://config.test/v1", ""}};
    for (const auto& row : cases)
    {
        s_HaveSettings = row.have;
        s_Settings.configUrl = row.configUrl;
        s_Settings.eventUrl = row.eventUrl;
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateNone) << row.have << row.configUrl << row.eventUrl;
    }
}

TEST_F(AnalyticsCoreTest, WithoutACloudProjectTheAppIdIsLocalAndTheProductId)
{
    s_Settings.cloudProjectId = "";
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    EXPECT_EQ(core.GetAppId(), "local.0123456789abcdef0123456789abcdef");
    EXPECT_EQ(core.GetCommonHeader().appid, core.GetAppId());
    EXPECT_EQ(core.GetCommonHeader().sdkVersion, "u2024.1.0");
    EXPECT_EQ(core.GetCommonHeader().sessionid, 7u);
}

TEST_F(AnalyticsCoreTest, TheStateMachineConfiguresBeforeRunningAndRefusesAPauseWhileStarted)
{
    AnalyticsCoreStats core(m_Host);
    // From the initial state neither running nor paused can be reached. The service has to be
    // started first, and a second start is refused.
    EXPECT_FALSE(core.SetState(AnalyticsCoreStats::kStateRunning));
    EXPECT_FALSE(core.SetState(AnalyticsCoreStats::kStatePaused));
    EXPECT_TRUE(core.SetState(AnalyticsCoreStats::kStateStarted));
    EXPECT_FALSE(core.SetState(AnalyticsCoreStats::kStateStarted));
    EXPECT_FALSE(core.SetState(AnalyticsCoreStats::kStatePaused));
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateStarted);
    // Asking for running is accepted but lands in configuring, since no configuration has been
    // applied yet; the step loads the cached one. A true result therefore does not mean that the
    // requested state was reached.
    EXPECT_TRUE(core.SetState(AnalyticsCoreStats::kStateRunning));
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateConfiguring);
    EXPECT_TRUE(m_Dispatcher.Called("LoadCachedConfig"));
}

TEST_F(AnalyticsCoreTest, TheFirstRunRequestsTheConfigurationThenSendsAppStartAndAppInstall)
{
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    core.ApplyConfigLoaded("", false);
    // Without a cached configuration the core turns to the download. The request body carries the
    // app id and ends in a newline, and the core goes on configuring until a text is applied.
    EXPECT_EQ(m_Dispatcher.configUrl, "https://config.test/v1");
    EXPECT_NE(m_Dispatcher.configBody.find(R"("appid":"project-9")"), std::string::npos);
    EXPECT_EQ(m_Dispatcher.configBody.back(), '\n');
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateConfiguring);

    core.ApplyConfigDownloaded(200, "\"tag-1\"");
    core.ApplyConfigLoaded(kConfig, true);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateRunning);
    EXPECT_EQ(core.GetPersistentValues().configEtag, "\"tag-1\"");
    const std::vector<std::string> types = m_Dispatcher.EventTypes();
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], "analytics.appStart.v1");
    EXPECT_EQ(types[1], "analytics.appInstall.v1");
    EXPECT_EQ(types[2], "analytics.deviceInfo.v1");
    // No session came before this one, hence the previous id 0. The install event names both the
    // engine and the application version, while an update after a new application version names
    // only that one.
    EXPECT_TRUE(HasEventContaining("analytics.appStart.v1", R"("previous_sessionid":0)"));
    EXPECT_TRUE(HasEventContaining("analytics.appInstall.v1", R"("nuvro_ver":"2024.1.0","app_ver":"1.0")"));
    EXPECT_TRUE(core.GetPersistentValues().appInstalled);
    EXPECT_TRUE(m_Dispatcher.Called("StartNewSession"));
    EXPECT_NE(m_Dispatcher.sessionHeader.find(R"("sessionid":7)"), std::string::npos);
    EXPECT_EQ(m_Dispatcher.dispatcherConfig.format1Url, "https://events.test/v1");
}

TEST_F(AnalyticsCoreTest, AResumeOfTheSameSessionSendsAppResume)
{
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    ReceiveConfig(core);
    core.OnSessionChanged(2, 7, 0, 1, 0);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStatePaused);
    EXPECT_EQ(m_Dispatcher.EventTypes().back(), "analytics.appRunning.v1");
    EXPECT_TRUE(m_Dispatcher.Called("PauseProducing"));
    // Index of the first event the resume adds. The session id 7 is unchanged, so "appResume" has
    // to come first and no "appStart" may follow.
    const size_t before = m_Dispatcher.events.size();
    core.OnSessionChanged(3, 7, 0, 1, 1);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateRunning);
    ASSERT_GT(m_Dispatcher.events.size(), before);
    EXPECT_EQ(m_Dispatcher.events[before]->GetTypeName(), "analytics.appResume.v1");
    for (size_t i = before; i < m_Dispatcher.events.size(); ++i)
        EXPECT_NE(m_Dispatcher.events[i]->GetTypeName(), "analytics.appStart.v1");
}

TEST_F(AnalyticsCoreTest, AppRunningFollowsTheConfiguredIntervals)
{
    AnalyticsCoreStats core(m_Host);
    core.AttachHooks();
    StartSession(core, 7);
    ReceiveConfig(core);
    EXPECT_EQ(core.GetRunningInterval(), 60);
    auto runningEvents = [this] {
        size_t count = 0;
        for (const std::string& type : m_Dispatcher.EventTypes())
            count += type == "analytics.appRunning.v1" ? 1 : 0;
        return count;
    };
    core.Update();
    // Seconds since the start and expected totals: 59 gives 0, 60 gives 1, 359 is still 1 because
    // only 299 passed since the first event, 360 gives 2 and 660 gives 3. The one-second steps pin
    // the boundary: an interval ends when it is reached, not when it is exceeded.
    const struct
    {
        double advance;
        size_t running;
    } steps[] = {{59.0, 0}, {1.0, 1}, {299.0, 1}, {1.0, 2}, {300.0, 3}};
    for (const auto& step : steps)
    {
        m_Clock.Advance(step.advance);
        core.Update();
        EXPECT_EQ(runningEvents(), step.running) << m_Clock.elapsed.load();
    }
    EXPECT_EQ(core.GetRunningInterval(), 300);
    core.DetachHooks();
}

TEST_F(AnalyticsCoreTest, AConfigurationThatDisablesAnalyticsOrSaysThePlayerOptedOutStopsEverything)
{
    const char* const configurations[] = {R"({"connect":{"enabled":false}})", R"({"connect":{"enabled":true,"player_opted_out":true}})"};
    for (const char* configuration : configurations)
    {
        // Each configuration gets its own dispatcher, so the empty event list at the end speaks
        // for this pass alone. It is declared before the core and so outlives it.
        TestAnalyticsDispatcherService dispatcher;
        m_Host.dispatcher = &dispatcher;
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        // Submitted while the core is still configuring, so the event has to wait as pending.
        BaseAnalyticsEvent early("levelStart", 0);
        core.GetSubmission().SendServiceEvent(early, false, false);
        EXPECT_EQ(core.GetSubmission().CountPending(), 1u);
        core.ApplyConfigLoaded("", false);
        // The refusing configuration must both pause the core and drop what was waiting: the
        // pending count falls from 1 to 0 while the dispatcher has received nothing.
        core.ApplyConfigLoaded(configuration, true);
        EXPECT_FALSE(core.IsAnalyticsEnabled()) << configuration;
        EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStatePaused) << configuration;
        EXPECT_EQ(core.GetSubmission().CountPending(), 0u);
        BaseAnalyticsEvent late("levelEnd", 0);
        core.GetSubmission().SendServiceEvent(late, true, false);
        EXPECT_TRUE(dispatcher.events.empty()) << configuration;
        // The host must not keep pointing at a dispatcher that ends with this iteration.
        m_Host.dispatcher = &m_Dispatcher;
    }
}

// The final statistics are allowed and stamped before the service stops, and only while
// analytics may send; the stopping service asks the core, its listener, for them and gets
// them with its own statistics as parameters.
TEST_F(AnalyticsCoreTest, AStopPermitsTheFinalDispatcherStatisticsOnlyWhileAnalyticsSends)
{
    {
        // The enclosing block ends this core's life before the listener is checked again, because
        // its destruction has to clear the pointer it left in the dispatcher.
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        EXPECT_EQ(m_Dispatcher.listener, &core) << "the core listens from its start";
        ReceiveConfig(core);
        core.OnSessionChanged(0, 7, 0, 1, 2);
        EXPECT_EQ(m_Dispatcher.statsQueued, 1);
        ASSERT_GE(m_Dispatcher.events.size(), 2u);
        const AnalyticsEventRecord* stats = m_Dispatcher.events.back();
        EXPECT_EQ(stats->GetTypeName(), "analytics.dispatcherStats.v1");
        // Position 0 means that the JSON begins with this text. The 200 is the status
        // ReceiveConfig passed to ApplyConfigDownloaded.
        EXPECT_EQ(stats->GetJson().find(R"({"type":"analytics.dispatcherStats.v1","msg":{"config_response":200,"ts":)"), 0u) << stats->GetJson();
        EXPECT_EQ(m_Dispatcher.events[m_Dispatcher.events.size() - 2]->GetTypeName(), "analytics.appStop.v1");
    }
    EXPECT_EQ(m_Dispatcher.listener, nullptr) << "a core that goes stops listening";
    TestAnalyticsDispatcherService dispatcher;
    m_Host.dispatcher = &dispatcher;
    {
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        ReceiveConfig(core, R"({"connect":{"enabled":false}})");
        ASSERT_FALSE(core.IsAnalyticsEnabled());
        core.OnSessionChanged(0, 7, 0, 1, 2);
        EXPECT_TRUE(dispatcher.Called("Stop"));
        EXPECT_EQ(dispatcher.statsQueued, 0) << "analytics is switched off";
        EXPECT_TRUE(dispatcher.events.empty());
    }
    m_Host.dispatcher = &m_Dispatcher;
}

TEST_F(AnalyticsCoreTest, ANewApplicationVersionSendsAppUpdateWithOnlyTheAppVersion)
{
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    ReceiveConfig(core);
    core.OnSessionChanged(0, 7, 0, 1, 2);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateStopped);
    // The stopping service's final statistics follow the stop event.
    const std::vector<std::string> stopped = m_Dispatcher.EventTypes();
    ASSERT_GE(stopped.size(), 2u);
    EXPECT_EQ(stopped[stopped.size() - 2], "analytics.appStop.v1");
    EXPECT_EQ(stopped.back(), "analytics.dispatcherStats.v1");
    EXPECT_TRUE(m_Dispatcher.Called("Stop"));

    // Both sources of the application version change together. The engine version stays
    // "2024.1.0", so the update has nothing else to report.
    s_Device.appVersion = "1.1";
    s_Settings.appVersion = "1.1";
    // The first session's events stay in the dispatcher. Comparing only what comes after this
    // index makes the list exact, so a second "appInstall" would fail the test.
    const size_t before = m_Dispatcher.events.size();
    StartSession(core, 8);
    ReceiveConfig(core);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateRunning);
    std::vector<std::string> types;
    for (size_t i = before; i < m_Dispatcher.events.size(); ++i)
        types.push_back(m_Dispatcher.events[i]->GetTypeName());
    EXPECT_EQ(types, (std::vector<std::string>{"analytics.appStart.v1", "analytics.appUpdate.v1", "analytics.deviceInfo.v1"}));
    EXPECT_TRUE(HasEventContaining("analytics.appUpdate.v1", R"("msg":{"app_ver":"1.1","ts")"));
    EXPECT_EQ(core.GetPersistentValues().appVersion, "1.1");
}

TEST_F(AnalyticsCoreTest, ADeviceWithVRDevicesInItsBuildIsFollowedByTheVRDeviceEvent)
{
    for (bool listed : {false, true})
    {
        TestAnalyticsDispatcherService dispatcher;
        m_Host.dispatcher = &dispatcher;
        m_Host.collectDeviceDetails = &TestDeviceDetails;
        s_Details = DeviceDetails();
        if (listed)
            s_Details.vrDevices = {"cardboard"};
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        ReceiveConfig(core);
        // Compared as a whole: three events without a VR device, and a fourth directly behind
        // "deviceInfo" when one is listed.
        std::vector<std::string> expected{"analytics.appStart.v1", "analytics.appInstall.v1", "analytics.deviceInfo.v1"};
        if (listed)
            expected.push_back("analytics.xrDeviceInfo.v1");
        EXPECT_EQ(dispatcher.EventTypes(), expected) << listed;
        m_Host.dispatcher = &m_Dispatcher;
    }
}

TEST_F(AnalyticsCoreTest, TheSessionBroadcastReachesTheAttachedCore)
{
    AnalyticsCoreStats core(m_Host);
    core.AttachHooks();
    GetGlobalCallbacks().analyticsSessionChanged.Invoke(1, 7, 0, 1, 5);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateConfiguring);
    // The callback is global, so a core has to leave it explicitly. The stop broadcast that
    // follows must not move this one out of configuring.
    core.DetachHooks();
    GetGlobalCallbacks().analyticsSessionChanged.Invoke(0, 7, 0, 1, 2);
    EXPECT_EQ(core.GetState(), AnalyticsCoreStats::kStateConfiguring);
}
} // namespace

namespace
{
TEST_F(AnalyticsCoreTest, AnInstallStoredByAnEarlierRunIsNotSentAgain)
{
    PersistentValues earlier;
    earlier.appInstalled = true;
    earlier.engineVersion = "2024.1.0";
    earlier.appVersion = "1.0";
    // Stored before the core exists, so that the session start finds it. The versions equal those
    // the fixture's device reports, so the run looks like a repeated start of the same
    // application.
    m_Dispatcher.files["values"] = earlier.ToText().c_str();
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    ReceiveConfig(core);
    const std::vector<std::string> types = m_Dispatcher.EventTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types[0], "analytics.appStart.v1");
    for (const std::string& type : types)
        EXPECT_NE(type, "analytics.appInstall.v1");
    // The values are written back with what this run saw.
    PersistentValues written;
    ASSERT_TRUE(written.FromText(m_Dispatcher.files["values"].c_str()));
    EXPECT_TRUE(written.appInstalled);
    EXPECT_NE(written.appInfoHash, 0u);
}
} // namespace

namespace
{
unsigned long long s_Sample = 0;

unsigned long long CollectSample()
{
    return s_Sample;
}

// Registers a collector reading s_Sample and an enabled event sampled from it.
ContinuousEvent::EventData* ConfigureSampledEvent(AnalyticsCoreStats& core, const char* collectorName,
                                                  const char* eventName, float period)
{
    ContinuousEvent::Manager& manager = core.GetContinuousEventManager();
    auto* factory = new ContinuousEvent::FactoryForFunctorT<unsigned long long>(&CollectSample);
    manager.RegisterCollector(collectorName, factory);
    // Gives up the reference that came with new. It has to follow RegisterCollector, which is
    // handed the factory while this reference is still held.
    factory->Release();
    ContinuousEvent::EventDataConfig config;
    config.collectorName = collectorName;
    config.period = period;
    return manager.ConfigureEvent(eventName, true, config);
}

TEST_F(AnalyticsCoreTest, ContinuousEventsAreSampledWhileRunningAndSentWhenTheServicePauses)
{
    AnalyticsCoreStats core(m_Host);
    core.AttachHooks();
    StartSession(core, 7);
    ReceiveConfig(core);
    ASSERT_NE(ConfigureSampledEvent(core, "col_test", "perf.sample_ms.v1", 300.0f), nullptr);
    core.Update();
    // Three frames one second apart. With a period of 300 the event is not due in that time, so it
    // is expected from the pause that follows.
    for (unsigned long long sample : {10ull, 20ull, 30ull})
    {
        s_Sample = sample;
        m_Clock.Advance(1.0);
        core.Update();
    }
    core.OnSessionChanged(2, 7, 0, 1, 0);
    bool found = false;
    for (const AnalyticsEventRecord* event : m_Dispatcher.events)
        if (event->GetTypeName() == "perf.sample_ms.v1")
            found = true;
    EXPECT_TRUE(found) << "the pause flushes the continuous events";
    core.DetachHooks();
}
} // namespace

namespace
{
const char* s_AdsIdError = "";

// Answers at once, inside the request, and passes an identifier even when it also passes an error.
void TestAdvertisingId(IAdsIdListener& listener)
{
    listener.OnAdsIdReceived("6D92078A-8246-4BA4-AE5B-76104861E7DC", true, s_AdsIdError);
}

TEST_F(AnalyticsCoreTest, ANewSessionWithAdsOnSendsTheAdvertisingFormOfTheDeviceEvent)
{
    // Only the first row meets all conditions. The others fail one each: ads off, tracking limited
    // by the configuration, or an identifier that came with an error and must not be used.
    const struct
    {
        bool ads;
        const char* config;
        const char* error;
        bool sent;
    } cases[] = {
        {true, kConfig, "", true},
        {false, kConfig, "", false},
        {true, R"({"connect":{"enabled":true,"limit_user_tracking":true}})", "", false},
        {true, kConfig, "no identifier yet", false},
    };
    for (const auto& row : cases)
    {
        TestAnalyticsDispatcherService dispatcher;
        m_Host.dispatcher = &dispatcher;
        m_Host.requestAdvertisingId = &TestAdvertisingId;
        s_Settings.adsEnabled = row.ads;
        s_AdsIdError = row.error;
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        ReceiveConfig(core, row.config);
        bool found = false;
        // Searches events of every type, so an identifier carried by some other event would also
        // fail the rows that expect none.
        for (const AnalyticsEventRecord* event : dispatcher.events)
            if (event->GetJson().find(R"("adsid":"6D92078A-8246-4BA4-AE5B-76104861E7DC","ads_tracking":true)") != std::string::npos)
                found = true;
        EXPECT_EQ(found, row.sent) << row.ads << " " << row.config << " " << row.error;
        m_Host.dispatcher = &m_Dispatcher;
    }
}
} // namespace

namespace
{
const char kVendorId[] = "2B8E61F0-93A4-4C17-B5D2-0E6A7C3F9D18";
// The test below compares this text by address, so a table row has to name the constant itself and
// not repeat its text.
const char kLimitedConfig[] = R"({"connect":{"enabled":true,"limit_user_tracking":true}})";
const char kUnlimitedConfig[] = R"({"connect":{"enabled":true,"limit_user_tracking":false}})";

core::string TestVendorIdentifier()
{
    return kVendorId;
}

// The header the dispatcher carries after each step of a run: a configuration that limits
// user tracking, or a withheld device id, must keep the vendor id out of it from then on,
// whether it comes before the first event or after events were sent.
TEST_F(AnalyticsCoreTest, TheSessionHeaderCarriesTheVendorIdOnlyWhileTrackingIsNotLimited)
{
    enum Step
    {
        kCachedThenDownloaded, // the first configuration, before any event
        kConfigLater,          // a further configuration while running
        kResume,               // pause and resume: the header is written again
        kWithhold,
        kRelease,
    };
    // The steps and deviceIds run in parallel: entry i of the second is the id expected after step
    // i, so both need the same length. In "withheld and limited" the last step lifts the limit,
    // yet the id stays "unknown" because it is still withheld.
    const struct
    {
        const char* name;
        std::vector<std::pair<Step, const char*>> steps;
        std::vector<const char*> deviceIds; // after each step
    } cases[] = {
        {"config then event", {{kCachedThenDownloaded, kLimitedConfig}, {kResume, nullptr}}, {"unknown", "unknown"}},
        {"event then config", {{kCachedThenDownloaded, kConfig}, {kResume, nullptr}, {kConfigLater, kLimitedConfig}, {kResume, nullptr}},
         {kVendorId, kVendorId, "unknown", "unknown"}},
        {"limit lifted", {{kCachedThenDownloaded, kLimitedConfig}, {kConfigLater, kUnlimitedConfig}}, {"unknown", kVendorId}},
        {"withheld while running", {{kCachedThenDownloaded, kConfig}, {kWithhold, nullptr}, {kResume, nullptr}, {kRelease, nullptr}},
         {kVendorId, "unknown", "unknown", kVendorId}},
        {"withheld and limited", {{kCachedThenDownloaded, kLimitedConfig}, {kWithhold, nullptr}, {kConfigLater, kUnlimitedConfig}},
         {"unknown", "unknown", "unknown"}},
    };
    // Looked for after every step, which shows that only the device id is replaced and the rest of
    // the header survives.
    s_Settings.buildGuid = "00112233445566778899aabbccddeeff";
    for (const auto& row : cases)
    {
        // Each row has its own dispatcher and store, so a limit applied in one row cannot carry
        // over into the next.
        TestAnalyticsDispatcherService dispatcher;
        AnalyticsConfigStore store;
        m_Host.dispatcher = &dispatcher;
        m_Host.configStore = &store;
        m_Host.vendorIdentifier = &TestVendorIdentifier;
        AnalyticsCoreStats core(m_Host);
        StartSession(core, 7);
        for (size_t i = 0; i < row.steps.size(); ++i)
        {
            const size_t eventsBefore = dispatcher.events.size();
            switch (row.steps[i].first)
            {
                case kCachedThenDownloaded:
                    // The cached text is applied first, and the request that follows must already
                    // obey it. The check works both ways: a limited text keeps the vendor id out
                    // of the body, and the other text must leave it in.
                    core.ApplyConfigLoaded(row.steps[i].second, true);
                    EXPECT_EQ(dispatcher.configBody.find(kVendorId) == std::string::npos, row.steps[i].second == kLimitedConfig)
                        << row.name << ": the configuration request carries the header too";
                    core.ApplyConfigDownloaded(200, "\"tag-1\"");
                    core.ApplyConfigLoaded(row.steps[i].second, true);
                    break;
                case kConfigLater: core.ApplyConfigLoaded(row.steps[i].second, true); break;
                case kResume:
                    core.OnSessionChanged(2, 7, 0, 1, 0);
                    core.OnSessionChanged(3, 7, 0, 1, 1);
                    EXPECT_GT(dispatcher.events.size(), eventsBefore) << row.name;
                    break;
                case kWithhold: core.SetDeviceIdWithheld(true); break;
                case kRelease: core.SetDeviceIdWithheld(false); break;
            }
            ASSERT_EQ(core.GetState(), AnalyticsCoreStats::kStateRunning) << row.name << " step " << i;
            const std::string deviceId = std::string(R"("deviceid":")") + row.deviceIds[i] + "\"";
            EXPECT_NE(dispatcher.sessionHeader.find(deviceId), std::string::npos) << row.name << " step " << i << ": " << dispatcher.sessionHeader;
            EXPECT_NE(dispatcher.sessionHeader.find(R"("build_guid":"00112233445566778899aabbccddeeff")"), std::string::npos) << row.name;
        }
        m_Host.dispatcher = &m_Dispatcher;
        m_Host.configStore = &m_Store;
    }
}

core::string s_ValuesPreference;

bool NoPersistentPath()
{
    return false;
}

core::string ReadTestValuesPreference()
{
    return s_ValuesPreference;
}

void WriteTestValuesPreference(const core::string& text)
{
    s_ValuesPreference = text;
}

TEST_F(AnalyticsCoreTest, WithoutAPersistentPathTheValuesLiveInThePreferences)
{
    PersistentValues earlier;
    earlier.appInstalled = true;
    s_ValuesPreference = earlier.ToText();
    m_Host.hasPersistentDataPath = &NoPersistentPath;
    m_Host.readValuesPreference = &ReadTestValuesPreference;
    m_Host.writeValuesPreference = &WriteTestValuesPreference;
    AnalyticsCoreStats core(m_Host);
    StartSession(core, 7);
    ReceiveConfig(core);
    for (const std::string& type : m_Dispatcher.EventTypes())
        EXPECT_NE(type, "analytics.appInstall.v1");
    // Uses count because operator[] would create the entry it looks for. The values must not be
    // written to the file in addition to the preference.
    EXPECT_EQ(m_Dispatcher.files.count("values"), 0u);
    PersistentValues written;
    ASSERT_TRUE(written.FromText(s_ValuesPreference));
    EXPECT_TRUE(written.appInstalled);
    EXPECT_NE(written.appInfoHash, 0u);
}

TEST_F(AnalyticsCoreTest, ARunningCoresFramesAllocateNothingOnceWarm)
{
    // Frames that sample a continuous event, with an "appRunning" event among them.
    m_Dispatcher.keepEvents = false;
    AnalyticsCoreStats core(m_Host);
    core.AttachHooks();
    StartSession(core, 7);
    ReceiveConfig(core);
    // The period of 100000 lies far beyond the 361 seconds this test covers, so the event is
    // sampled but does not fall due.
    ASSERT_NE(ConfigureSampledEvent(core, "col_frames", "perf.frames_ms.v1", 100000.0f), nullptr);
    core.Update();
    // Past the first "appRunning" (60 s), so that the interval is 300 s from then on.
    for (int frame = 0; frame < 61; ++frame)
    {
        m_Clock.Advance(1.0);
        core.Update();
    }
    const size_t queued = m_Dispatcher.queuedCount;
    // A hundred frames of 3 s run from 61 s to 361 s. The first "appRunning" fell at 60 s and the
    // next is due at 360 s, so the hundredth frame sends it, and the count of zero allocations
    // covers that send too.
    auto frame = [&] {
        m_Clock.Advance(3.0);
        core.Update();
    };
    EXPECT_EQ(CountAllocationsOf(100, frame), 0u);
    EXPECT_EQ(m_Dispatcher.queuedCount, queued + 1) << "one appRunning";
    core.DetachHooks();
}
} // namespace
