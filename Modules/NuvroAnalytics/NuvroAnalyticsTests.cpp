/*
 * Drives the analytics object as scripts use it, against a test clock, a test dispatcher and a
 * configuration store. Custom events enter through the send calls, pass the switches and limits,
 * and are compared as JSON once the dispatcher has them. Configuration texts enter through the
 * store and reach the custom limits while the hooks are attached; they also feed the remote
 * settings and their notices. The switch, the start settings and the notice lists are file statics
 * shared with plain callback functions, so they are set before the object that reads them is built
 * or used.
 */
#include "Modules/NuvroAnalytics/NuvroAnalytics.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/TestAnalyticsAllocations.h"
#include "Modules/NuvroAnalytics/TestAnalyticsDispatcherService.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/NuvroAnalytics/UserCustomEvent.h"

using namespace NuvroEngine::Analytics;

namespace
{
// Keeps its value from one test to the next, so MakeHost and the tests without the fixture set it
// before they build an analytics object.
bool s_AnalyticsSwitch = true;

bool TestAnalyticsSwitch()
{
    return s_AnalyticsSwitch;
}

class NuvroAnalyticsServiceTest : public ::testing::Test
{
protected:
    // The custom limits follow the configuration while the hooks are attached.
    NuvroAnalyticsServiceTest() { m_Service.AttachHooks(); }

    // The host is made before the analytics object that reads it.
    AnalyticsCoreHost MakeHost()
    {
        // Runs while m_Host is initialised, which is before m_Service is built, so a test that
        // left the switch off does not affect the next one.
        s_AnalyticsSwitch = true;
        AnalyticsCoreHost host;
        host.dispatcher = &m_Dispatcher;
        host.configStore = &m_Store;
        host.clock = &m_Clock;
        return host;
    }

    // The 200 is the status that the completed notice later reports.
    void Apply(const char* text) { m_Store.ApplyConfig(text, true, true, 200); }

    // What was queued, handed over.
    std::vector<std::string> Sent()
    {
        // The dispatcher must count as started before the flush, so that the waiting events are
        // handed over to it.
        m_Dispatcher.started = true;
        m_Service.GetSubmission().FlushPending();
        std::vector<std::string> json;
        // Copies the JSON of everything the dispatcher holds. The list is not cleared here, so a
        // test calls this once, after its last send.
        for (const AnalyticsEventRecord* event : m_Dispatcher.events)
            json.push_back(event->GetJson());
        return json;
    }

    // The declaration order matters: MakeHost stores the addresses of the clock, dispatcher and
    // store, and m_Service is built from the finished host. Destruction runs the other way, so
    // m_Service goes first, while what the host points to still exists.
    TestAnalyticsTimeSource m_Clock;
    TestAnalyticsDispatcherService m_Dispatcher;
    AnalyticsConfigStore m_Store;
    AnalyticsCoreHost m_Host = MakeHost();
    NuvroAnalytics m_Service{m_Host, &TestAnalyticsSwitch};
};

TEST_F(NuvroAnalyticsServiceTest, ACustomEventIsQueuedWithItsParametersBeforeTheStampsAndItsNameAfter)
{
    UserCustomEvent event("levelUp");
    event.AddString("level", "forest");
    EXPECT_EQ(m_Service.SendCustomEvent(event), kAnalyticsResultOk);
    EXPECT_EQ(m_Service.SendCustomEventName("quit"), kAnalyticsResultOk);
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    // The whole text is compared, so the order of the fields is fixed as well as their values.
    // Nothing here moves the clock between the two sends, hence equal stamps. The event sent by
    // name alone has no custom_params object at all.
    EXPECT_EQ(sent[0], R"({"type":"analytics.custom.v1","msg":{"custom_params":{"level":"forest"},"ts":1767225600000,"t_since_start":100000000,"name":"levelUp"}})");
    EXPECT_EQ(sent[1], R"({"type":"analytics.custom.v1","msg":{"ts":1767225600000,"t_since_start":100000000,"name":"quit"}})");
    // The script's event keeps its parameters: it is not consumed by sending.
    EXPECT_EQ(event.GetParameterCount(), 1u);
}

// The first rounds let buffers grow and are not counted; after them a send with a string, an
// integer and a bool, a send by name and the flush must all manage without allocating.
TEST_F(NuvroAnalyticsServiceTest, SendingACustomEventAllocatesNothingOnceWarm)
{
    m_Dispatcher.keepEvents = false;
    m_Dispatcher.started = true;
    UserCustomEvent event("levelUp");
    event.AddString("level", "forest");
    event.AddInt32("score", 12);
    event.AddBool("boss", true);
    // Flushes in each round, so events do not pile up in the submission while allocations are
    // counted.
    auto sendBoth = [&] {
        ASSERT_EQ(m_Service.SendCustomEvent(event), kAnalyticsResultOk);
        ASSERT_EQ(m_Service.SendCustomEventName("quit"), kAnalyticsResultOk);
        m_Service.GetSubmission().FlushPending();
    };
    // Both share the hourly window of every custom event (100 by default).
    for (int i = 0; i < 3; ++i)
        sendBoth();
    // Three warm-up rounds send 6 events and the 40 counted rounds send 80. The total of 86 stays
    // below the hourly 100, so no send is refused and the check on the count can expect exactly 80
    // more.
    const size_t queued = m_Dispatcher.queuedCount;
    EXPECT_EQ(CountAllocationsOf(40, sendBoth), 0u);
    EXPECT_EQ(m_Dispatcher.queuedCount, queued + 80);
}

TEST_F(NuvroAnalyticsServiceTest, TheSwitchesAreCheckedFirst)
{
    // Turned off after the object was built, and the next send already sees it: the switch is read
    // when sending, not remembered from construction. It gives a different result from the
    // configuration's own "enabled" value below.
    s_AnalyticsSwitch = false;
    EXPECT_EQ(m_Service.SendCustomEventName("a"), kAnalyticsResultNotInitialized);
    s_AnalyticsSwitch = true;
    Apply(R"({"analytics":{"enabled":false}})");
    EXPECT_EQ(m_Service.SendCustomEventName("a"), kAnalyticsResultAnalyticsDisabled);
    // 101 characters would exceed the name limit, so this event has two grounds for refusal and
    // the result shows which check comes first.
    UserCustomEvent tooLong(std::string(101, 'n'));
    EXPECT_EQ(m_Service.SendCustomEvent(tooLong), kAnalyticsResultAnalyticsDisabled) << "the switch comes before the limits";
    Apply(R"({"analytics":{"enabled":true}})");
    EXPECT_EQ(m_Service.SendCustomEventName("a"), kAnalyticsResultOk);
}

TEST_F(NuvroAnalyticsServiceTest, TheDefaultLimitsBoundNameItemsAndSize)
{
    // Each pair of rows sits on both sides of one limit: name lengths 100 and 101, then 10 and 11
    // items, then the size. In the size rows the key "k0" has 2 characters, so a value of 498
    // makes 500 and passes, while 499 makes 501 and is refused.
    const struct
    {
        size_t nameLength;
        int items;
        size_t valueLength;
        AnalyticsResult result;
    } cases[] = {
        {100, 0, 0, kAnalyticsResultOk},
        {101, 0, 0, kAnalyticsResultSizeLimitReached},
        {4, 10, 1, kAnalyticsResultOk},
        {4, 11, 1, kAnalyticsResultTooManyItems},
        {4, 1, 498, kAnalyticsResultOk},
        {4, 1, 499, kAnalyticsResultSizeLimitReached},
    };
    for (const auto& row : cases)
    {
        UserCustomEvent event(std::string(row.nameLength, 'e'));
        // Keys must differ for the items to count separately. Items 0 to 9 give "k0" to "k9", and
        // item 10 gives "k0x" instead of a second "k0".
        for (int item = 0; item < row.items; ++item)
            event.AddString(("k" + std::to_string(item % 10) + (item >= 10 ? "x" : "")).c_str(), std::string(row.valueLength, 'v'));
        EXPECT_EQ(m_Service.SendCustomEvent(event), row.result) << row.nameLength << " " << row.items << " " << row.valueLength;
    }
}

TEST_F(NuvroAnalyticsServiceTest, TheHundredAndFirstCustomEventOfTheHourIsRefusedWithOneNotice)
{
    // The names all differ, yet they use up one window, because none of them has limits of its
    // own.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(m_Service.SendCustomEventName(("e" + std::to_string(i)).c_str()), kAnalyticsResultOk);
    EXPECT_EQ(m_Service.SendCustomEventName("late"), kAnalyticsResultTooManyRequests);
    EXPECT_EQ(m_Service.SendCustomEventName("later"), kAnalyticsResultTooManyRequests);
    const std::vector<std::string> sent = Sent();
    // 100 accepted events plus one notice. Two sends were refused, so a notice for each refusal
    // would make 102.
    ASSERT_EQ(sent.size(), 101u);
    EXPECT_EQ(sent[100].find(R"({"type":"analytics.customLimitReached.v1")"), 0u) << sent[100];
    EXPECT_EQ(sent[100].find("\"name\""), std::string::npos) << "the shared window has no name";
}

TEST_F(NuvroAnalyticsServiceTest, ANameWithLimitsOfItsOwnHasItsOwnWindow)
{
    // The limit of 1 makes the second "boss" the first refusal. "other" still passes afterwards,
    // because it counts in the shared window.
    Apply(R"({"analytics":{"events":{"custom_limits":{"boss":{"max_event_per_hour":1}}}}})");
    ASSERT_EQ(m_Service.GetCustomLimits().customLimits.count("boss"), 1u);
    EXPECT_EQ(m_Service.SendCustomEventName("boss"), kAnalyticsResultOk);
    EXPECT_EQ(m_Service.SendCustomEventName("boss"), kAnalyticsResultTooManyRequests);
    EXPECT_EQ(m_Service.SendCustomEventName("other"), kAnalyticsResultOk);
    const std::vector<std::string> sent = Sent();
    // In order: the accepted "boss", the notice with its limit and name, then "other". Unlike the
    // notice of the shared window, this one carries the event name.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[1].find(R"("limit":1,)"), std::string::npos) << sent[1];
    EXPECT_NE(sent[1].find(R"("name":"boss")"), std::string::npos) << sent[1];
}

TEST_F(NuvroAnalyticsServiceTest, RemoteSettingsFollowThePrefsSection)
{
    m_Service.AttachHooks();
    RemoteSettingsBinding* settings = m_Service.GetRemoteSettings();
    ASSERT_NE(settings, nullptr);
    // Before a configuration brings the key, the caller's default comes back.
    EXPECT_EQ(RemoteSettingsBinding::GetInt(settings, "speed", 7), 7);
    Apply(R"({"prefs":{"speed":3.9,"name":"forest"}})");
    // 3.9 is cut to 3, not rounded to 4.
    EXPECT_EQ(RemoteSettingsBinding::GetInt(settings, "speed", 7), 3);
    EXPECT_EQ(RemoteSettingsBinding::GetString(settings, "name", ""), "forest");
    // A configuration without the section keeps what came before.
    Apply(R"({"other":1})");
    EXPECT_EQ(RemoteSettingsBinding::GetInt(settings, "speed", 7), 3);
}

// ReadStartSettings takes no data argument of its own, so each round passes its settings through
// this static.
AnalyticsCoreHost::ConnectSettings s_StartSettings;

bool ReadStartSettings(AnalyticsCoreHost::ConnectSettings& settings)
{
    settings = s_StartSettings;
    return true;
}

// Without the settings' initialise-on-startup switch the first cached configuration asks
// for no download; the custom limits are read only while the hooks are attached.
TEST(NuvroAnalyticsStart, TheSettingsDecideTheFirstRequestAndTheHooksTheCustomLimits)
{
    for (bool initializeOnStartup : {true, false})
    {
        SCOPED_TRACE(initializeOnStartup);
        TestAnalyticsTimeSource clock;
        TestAnalyticsDispatcherService dispatcher;
        AnalyticsConfigStore store;
        AnalyticsCoreHost host;
        host.dispatcher = &dispatcher;
        host.configStore = &store;
        host.clock = &clock;
        host.readConnectSettings = &ReadStartSettings;
        // Starts from fresh settings, so nothing from the round before carries over, and fills
        // them before the analytics object is built.
        s_StartSettings = AnalyticsCoreHost::ConnectSettings();
        s_StartSettings.enabled = true;
        s_StartSettings.configUrl = "https://config.test/v1";
        s_StartSettings.eventUrl = "https://events.test/v1";
        s_StartSettings.initializeOnStartup = initializeOnStartup;
        s_AnalyticsSwitch = true;
        NuvroAnalytics analytics(host, &TestAnalyticsSwitch);
        store.ApplyConfig(R"({"analytics":{"enabled":false}})", false, true, 0);
        EXPECT_TRUE(analytics.GetCustomLimits().enabled) << "not attached yet";
        analytics.AttachHooks();
        analytics.OnSessionChanged(1, 7, 0, 1, 5);
        analytics.ApplyConfigLoaded("", false);
        // Compared with the flag itself, so the request must appear in the first round and must be
        // absent in the second.
        EXPECT_EQ(dispatcher.Called("RequestConfig"), initializeOnStartup);
        // The extra key makes this text differ from the one applied before the hooks were
        // attached; the store reports an identical text as unchanged.
        store.ApplyConfig(R"({"analytics":{"enabled":false},"other":1})", false, true, 0);
        EXPECT_FALSE(analytics.GetCustomLimits().enabled);
        analytics.DetachHooks();
        // This text would enable custom events again, so a limit that stays disabled proves that
        // the detached object no longer follows the store.
        store.ApplyConfig(R"({"analytics":{"enabled":true}})", false, true, 0);
        EXPECT_FALSE(analytics.GetCustomLimits().enabled) << "detached again";
    }
}

TEST(NuvroAnalyticsServiceEntry, TheAnalyticsServiceIsEnabledOnlyWithTheSwitches)
{
    TestAnalyticsTimeSource clock;
    AnalyticsConfigStore store;
    AnalyticsCoreHost host;
    host.configStore = &store;
    host.clock = &clock;
    // Off before construction, so the object starts without its service entry. After the switch is
    // turned on, the explicit update call adds the entry.
    s_AnalyticsSwitch = false;
    NuvroAnalytics off(host, &TestAnalyticsSwitch);
    EXPECT_FALSE(off.GetSubmission().GetLimits().HasEnabledServices());
    s_AnalyticsSwitch = true;
    off.UpdateAnalyticsServiceEntry();
    EXPECT_TRUE(off.GetSubmission().GetLimits().HasEnabledServices());
}
} // namespace

namespace
{
std::vector<std::string> s_RemoteNotices;
std::vector<std::pair<void (*)(void*), void*>> s_Queued;

void NoteBeforeFetch()
{
    s_RemoteNotices.push_back("before");
}

void NoteUpdated(bool fromResponse)
{
    s_RemoteNotices.push_back(std::string("updated ") + (fromResponse ? "1" : "0"));
}

void NoteCompleted(bool fromResponse, bool changed, int32_t status)
{
    // The bools become 0 or 1 through integer promotion, so a response with unchanged text and
    // status 200 reads "completed 1 0 200".
    s_RemoteNotices.push_back("completed " + std::to_string(fromResponse) + " " + std::to_string(changed) + " " + std::to_string(status));
}

// Stands in for the main thread's queue: jobs are only stored, and the test runs them later in the
// order they came.
void QueueNotice(void (*job)(void*), void* data)
{
    s_Queued.push_back({job, data});
}

// Checks both the content of the notices and their timing: the one before a fetch arrives at once,
// the others only when the queued jobs run.
TEST_F(NuvroAnalyticsServiceTest, RemoteSettingsNoticesAreQueuedAroundEachConfiguration)
{
    s_RemoteNotices.clear();
    s_Queued.clear();
    RemoteSettingsNotices notices;
    notices.beforeFetch = &NoteBeforeFetch;
    notices.updated = &NoteUpdated;
    notices.completed = &NoteCompleted;
    notices.post = &QueueNotice;
    m_Service.GetRemoteSettingsBinding().SetNotices(notices);
    // The fixture has already attached the hooks. The exact list at the end also shows that
    // attaching twice does not double a notice.
    m_Service.AttachHooks();

    m_Store.GetBeforeRequestCallbacks().Invoke();
    EXPECT_EQ(s_RemoteNotices, (std::vector<std::string>{"before"}));
    Apply(R"({"prefs":{"speed":2}})");
    Apply(R"({"prefs":{"speed":2}})");
    Apply(R"({"other":1})");
    EXPECT_EQ(s_RemoteNotices.size(), 1u) << "the others wait for the main thread";
    for (auto& [job, data] : s_Queued)
        job(data);
    // The first text gives an update and a completion. The same text again gives only a completion
    // with changed 0. The third has no "prefs" section, so it completes with changed 1 but without
    // an update.
    EXPECT_EQ(s_RemoteNotices, (std::vector<std::string>{"before", "updated 1", "completed 1 1 200", "completed 1 0 200", "completed 1 1 200"}));
}
} // namespace
