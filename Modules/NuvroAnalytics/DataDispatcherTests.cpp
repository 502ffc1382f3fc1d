#include "Modules/NuvroAnalytics/DataDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/NuvroAnalytics/CloudJobQueue.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/SpookyHash.h"

using namespace NuvroEngine::Analytics;

namespace
{
const char kEventsUrl[] = "https://events.test/v1";
const char kLinesUrl[] = "https://events.test/v2";

class RecordingDispatcherListener final : public IDataDispatcherListener
{
public:
    int OnDispatcherStopping() override
    {
        ++stoppingCalls;
        return 0;
    }
    void OnBeforeSend(const std::string&, const std::string&, uint32_t attempt) override { attempts.push_back(attempt); }
    // On the thread that completes the web request.
    void OnResponse(const std::string&, const std::string&, uint32_t, int32_t status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
    }
    std::vector<int32_t> Statuses()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return statuses;
    }
    void OnContainerReceived(const std::string&, const std::vector<std::string>& events, std::vector<uint32_t>) override { received.push_back(events.size()); }

    int stoppingCalls = 0;
    std::vector<uint32_t> attempts;
    std::vector<size_t> received;

private:
    std::mutex mutex;
    std::vector<int32_t> statuses;
};

std::string HeaderOf(const TestWebConnection::Exchange& exchange, const char* name)
{
    const char* value = exchange.headers.Get(name);
    return value != nullptr ? value : "(none)";
}

class DataDispatcherTest : public ::testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        m_Archive = TestEnvironment::MakeTempFolder("archive");
        EventContainer::ResetCounter();
        m_Config.format1Url = kEventsUrl;
        m_Config.format2Url = kLinesUrl;
        m_Config.maxNumInGroup = 10;
        m_Config.maxKilobytesInGroup = 0;
        ASSERT_TRUE(m_Queue.Create());
        Initialize();
    }
    void TearDown() override
    {
        m_Dispatcher.Shutdown();
        m_Queue.Destroy();
    }
    void Initialize()
    {
        ASSERT_TRUE(m_Dispatcher.Initialize(m_Archive, m_Buffer, sizeof(m_Buffer), &m_Queue));
        m_Dispatcher.SetListener(&m_Listener);
        m_Dispatcher.SetPollPause(&DataDispatcherTest::PollPause, this);
    }
    // The stop protocol's pause: half a second of the fake clock and one round of the
    // web request's jobs.
    static void PollPause(void* self)
    {
        DataDispatcherTest* test = static_cast<DataDispatcherTest*>(self);
        test->m_Time.Advance(0.5);
        ++test->m_Pauses;
        test->m_Web.Pump(test->m_Deliver ? &test->m_Connection : nullptr);
    }

    // A container archived `age` seconds ago by the system's own writer.
    std::string Archive(uint32_t age, const std::string& session, const std::vector<std::string>& events, const std::string& group = std::string(), uint64_t progress = 0)
    {
        TestAnalyticsTimeSource then;
        then.wallMs = m_Time.wallMs.load() - uint64_t{age} * 1000u;
        EventContainer container;
        container.SetFolder(m_Archive);
        container.SetTimeSource(&then);
        container.SetSessionHeader(session);
        if (!group.empty())
            container.SetGroupHeader(group);
        for (const std::string& event : events)
            container.AddEvent(event, 0);
        container.SetProgress(progress);
        EXPECT_TRUE(container.Save());
        return container.GetName();
    }

    void Begin() { ASSERT_TRUE(m_Dispatcher.Begin(&m_Config, {{"debug_device", "true"}})); }

    // Runs the worker's jobs, the web request's jobs and the scripted answers until the
    // condition holds; false when the budget ran out first.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // Web requests may run on other workers: the budget is time, not rounds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            m_Queue.RunPendingJobs();
            m_Web.Pump(m_Deliver ? &m_Connection : nullptr);
            m_Queue.RunPendingJobs();
            if (done())
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Until `count` requests were answered and the dispatcher has settled.
    bool PumpRequests(size_t count)
    {
        return PumpUntil([&] {
            const DataDispatcher::Step step = m_Dispatcher.GetStep();
            return m_Listener.Statuses().size() >= count && step != DataDispatcher::kStepSending;
        });
    }
    std::vector<TestWebConnection::Exchange> Exchanges() const { return m_Connection.Exchanges(); }
    bool IsArchived(const std::string& name) const { return IsDirectoryCreated(m_Archive + "/" + name); }

    // The connection outlives the environment, whose shutdown aborts what is still live.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Web{GetParam()};
    TestAnalyticsTimeSource m_Time;
    CloudJobQueue m_Queue{0};
    DataDispatcher m_Dispatcher{m_Time};
    RecordingDispatcherListener m_Listener;
    DispatcherConfig m_Config;
    std::string m_Archive;
    char m_Buffer[2048];
    bool m_Deliver = true;
    int m_Pauses = 0;
};
INSTANTIATE_TEST_SUITE_P(Workers, DataDispatcherTest, ::testing::Values(0u, 2u));
} // namespace

TEST_P(DataDispatcherTest, RequestBodiesFollowTheFormatOfTheirGroup)
{
    struct Case
    {
        const char* label;
        int32_t configFormat;
        uint32_t maxNumInGroup;
        const char* group;
        std::vector<std::string> events;
        std::vector<std::string> bodies;
        const char* url;
    };
    const Case cases[] = {
        {"one event per request", 1, 1, "", {"{\"a\":1}", "{\"b\":2}"},
            {"{\"header\":{\"s\":1},\"events\":[{\"a\":1}]}", "{\"header\":{\"s\":1},\"events\":[{\"b\":2}]}"}, kEventsUrl},
        {"events in an array", 1, 10, "", {"{\"a\":1}", "{\"b\":2}"}, {"{\"header\":{\"s\":1},\"events\":[{\"a\":1},{\"b\":2}]}"}, kEventsUrl},
        {"lines", 2, 10, "", {"{\"a\":1}", "{\"b\":2}"}, {"{\"common\":{\"s\":1}}\n{\"a\":1}\n{\"b\":2}\n"}, kLinesUrl},
        {"group of lines", 1, 10, "2", {"{\"a\":1}"}, {"{\"common\":{\"s\":1}}\n{\"a\":1}\n"}, kLinesUrl},
        {"raw events, unchecked", 1, 10, "3|https://events.test/raw", {"not json"}, {"not json"}, "https://events.test/raw"},
        {"raw events to another host", 1, 10, "3|https://elsewhere.test/raw", {"{\"r\":1}"}, {"{\"r\":1}"}, kLinesUrl},
        {"raw events without https", 1, 10, "3|http://events.test/raw", {"{\"r\":2}"}, {"{\"r\":2}"}, kLinesUrl},
        {"raw events behind credentials", 1, 10, "3|https://events.test@elsewhere.test/raw", {"{\"r\":3}"}, {"{\"r\":3}"}, kLinesUrl},
        {"invalid events skipped", 1, 10, "", {"[1]", "{\"a\":1}", ""}, {"{\"header\":{\"s\":1},\"events\":[{\"a\":1}]}"}, kEventsUrl},
    };
    size_t seen = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        m_Config.format = test.configFormat;
        m_Config.maxNumInGroup = test.maxNumInGroup;
        ASSERT_TRUE(m_Dispatcher.Shutdown());
        Initialize();
        const std::string name = Archive(10, "{\"s\":1}", test.events, test.group);
        for (size_t i = 0; i < test.bodies.size(); ++i)
            m_Connection.Script(test.url, {});
        Begin();
        ASSERT_TRUE(PumpRequests(seen + test.bodies.size()));
        const auto exchanges = Exchanges();
        ASSERT_EQ(exchanges.size(), seen + test.bodies.size());
        for (size_t i = 0; i < test.bodies.size(); ++i)
        {
            const TestWebConnection::Exchange& exchange = exchanges[seen + i];
            EXPECT_EQ(exchange.url, test.url);
            EXPECT_EQ(exchange.method, "POST");
            EXPECT_EQ(exchange.body, test.bodies[i]);
            EXPECT_EQ(HeaderOf(exchange, "Content-Type"), "application/json");
            EXPECT_EQ(HeaderOf(exchange, "Accept"), "*/*");
            EXPECT_EQ(HeaderOf(exchange, "debug_device"), "true");
            if (test.configFormat == 1 && test.group[0] == '\0')
            {
                rapidjson::Document document;
                EXPECT_FALSE(document.Parse(exchange.body.c_str()).HasParseError()) << exchange.body;
            }
        }
        EXPECT_FALSE(IsArchived(name));
        seen += test.bodies.size();
    }
}

TEST_P(DataDispatcherTest, RequestsCarryTheirCountsTimeAndBlockId)
{
    m_Config.maxNumInGroup = 2;
    Archive(10, "{\"s\":1}", {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"});
    m_Connection.Script(kEventsUrl, {});
    m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpRequests(2));
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(HeaderOf(exchanges[0], "event_count"), "2");
    EXPECT_EQ(HeaderOf(exchanges[1], "event_count"), "1");
    EXPECT_EQ(HeaderOf(exchanges[0], "data_retry_count"), "1");
    EXPECT_EQ(HeaderOf(exchanges[0], "continuous_request"), "1");
    EXPECT_EQ(HeaderOf(exchanges[1], "continuous_request"), "2");
    EXPECT_EQ(HeaderOf(exchanges[0], "expired_session_dropped"), "0");
    EXPECT_EQ(HeaderOf(exchanges[0], "request_ts"), std::to_string(m_Time.wallMs.load()));

    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(exchanges[0].body.data(), exchanges[0].body.size(), &first, &second);
    char expected[33];
    std::snprintf(expected, sizeof(expected), "%016llx%016llx", static_cast<unsigned long long>(__builtin_bswap64(first)), static_cast<unsigned long long>(__builtin_bswap64(second)));
    EXPECT_EQ(HeaderOf(exchanges[0], "data_block_id"), expected);
}

TEST_P(DataDispatcherTest, ResponsesDeleteOrKeepTheirContainers)
{
    struct Case
    {
        int64_t status;
        int64_t platformError;
        bool deleted;
        std::vector<int32_t> schedule;
        uint32_t wait;
    };
    const Case cases[] = {
        {200, 0, true, {}, 0},
        {404, 0, true, {}, 0},
        {503, 0, false, {}, 60},
        {503, 0, false, {7, 9}, 7},
        {0, -1009, false, {0, 5}, 60},
        {500, 0, false, {3}, 3},
    };
    size_t seen = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.status);
        m_Config.retrySchedule = test.schedule;
        ASSERT_TRUE(m_Dispatcher.Shutdown());
        Initialize();
        // What an earlier case kept is cleared first.
        DeleteFileOrDirectory(m_Archive, true);
        CreateDirectory(m_Archive.c_str(), false);
        const std::string name = Archive(10, "{\"s\":1}", {"{\"a\":1}"});
        TestWebConnection::Response response;
        response.status = test.status;
        response.platformError = test.platformError;
        m_Connection.Script(kEventsUrl, response);
        Begin();
        ASSERT_TRUE(PumpRequests(++seen));
        EXPECT_EQ(IsArchived(name), !test.deleted);
        EXPECT_EQ(m_Dispatcher.GetWaitLength(), test.wait);
        EXPECT_EQ(m_Dispatcher.GetStep(), test.deleted ? DataDispatcher::kStepIdle : DataDispatcher::kStepWaiting);
        const DataDispatcher::Statistics& stats = m_Dispatcher.GetStatistics();
        // Only a success counts as dispatched; a refused request as dropped.
        EXPECT_EQ(stats.dispatchedEvents, test.status == 200 ? 1u : 0u);
        EXPECT_EQ(stats.droppedContainers, test.status == 404 ? 1u : 0u);
    }
}

TEST_P(DataDispatcherTest, AFailedRequestIsRetriedAfterItsWaitWithTheNextAttemptCount)
{
    m_Config.retrySchedule = {30, 90};
    const std::string name = Archive(10, "{\"s\":1}", {"{\"a\":1}"});
    TestWebConnection::Response failure;
    failure.status = 503;
    m_Connection.Script(kEventsUrl, failure);
    m_Connection.Script(kEventsUrl, failure);
    m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpRequests(1));
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 30u);

    // The wait is whole seconds of the engine's clock, checked once per frame.
    m_Time.Advance(29.0);
    m_Dispatcher.CheckRetryTimer();
    ASSERT_TRUE(PumpUntil([] { return true; }));
    EXPECT_EQ(m_Connection.CountExchanges(), 1u);
    m_Time.Advance(1.0);
    m_Dispatcher.CheckRetryTimer();
    ASSERT_TRUE(PumpRequests(2));
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 90u);
    m_Time.Advance(90.0);
    m_Dispatcher.CheckRetryTimer();
    ASSERT_TRUE(PumpRequests(3));

    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(HeaderOf(exchanges[0], "data_retry_count"), "1");
    EXPECT_EQ(HeaderOf(exchanges[1], "data_retry_count"), "2");
    EXPECT_EQ(HeaderOf(exchanges[2], "data_retry_count"), "3");
    EXPECT_EQ(exchanges[2].body, exchanges[0].body);
    EXPECT_EQ(HeaderOf(exchanges[2], "data_block_id"), HeaderOf(exchanges[0], "data_block_id"));
    EXPECT_FALSE(IsArchived(name));
    EXPECT_EQ(m_Dispatcher.GetStatistics().maxRetries, 3u);
    EXPECT_EQ(m_Listener.attempts, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_P(DataDispatcherTest, ANewSessionRestartsAPendingWaitFromTheFirstInterval)
{
    struct Case
    {
        std::vector<int32_t> schedule;
        uint32_t restarted;
    };
    const Case cases[] = {{{20, 40, 80}, 20}, {{}, 60}, {{0, 40}, 60}};
    for (const Case& test : cases)
    {
        m_Config.retrySchedule = test.schedule;
        ASSERT_TRUE(m_Dispatcher.Shutdown());
        Initialize();
        DeleteFileOrDirectory(m_Archive, true);
        CreateDirectory(m_Archive.c_str(), false);
        Archive(10, "{\"s\":1}", {"{\"a\":1}"});
        const size_t before = m_Listener.Statuses().size();
        Begin();
        ASSERT_TRUE(PumpRequests(before + 1));
        m_Time.Advance(10.0);
        // Two retries move the schedule on.
        m_Time.Advance(100.0);
        m_Dispatcher.CheckRetryTimer();
        ASSERT_TRUE(PumpRequests(before + 2));
        m_Time.Advance(15.0);
        m_Dispatcher.ResetRetrySchedule();
        EXPECT_EQ(m_Dispatcher.GetRetryIndex(), 0u);
        EXPECT_EQ(m_Dispatcher.GetWaitLength(), test.restarted);
        m_Time.Advance(test.restarted - 1.0);
        m_Dispatcher.CheckRetryTimer();
        EXPECT_EQ(m_Dispatcher.GetWaitLength(), test.restarted);
        m_Time.Advance(1.0);
        m_Dispatcher.CheckRetryTimer();
        EXPECT_EQ(m_Dispatcher.GetWaitLength(), 0u);
        ASSERT_TRUE(PumpRequests(before + 3));
    }
}

TEST_P(DataDispatcherTest, TheTwentyFirstBackToBackRequestWaitsAMinute)
{
    m_Config.maxNumInGroup = 1;
    std::vector<std::string> events;
    for (int i = 0; i < 21; ++i)
    {
        events.push_back("{\"n\":" + std::to_string(i) + "}");
        m_Connection.Script(kEventsUrl, {});
    }
    Archive(10, "{\"s\":1}", events);
    Begin();
    ASSERT_TRUE(PumpRequests(20));
    ASSERT_TRUE(PumpUntil([&] { return m_Dispatcher.GetStep() == DataDispatcher::kStepWaiting; }));
    EXPECT_EQ(m_Connection.CountExchanges(), 20u);
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 60u);
    EXPECT_EQ(m_Dispatcher.GetStatistics().continuousLimitReached, 1u);
    m_Time.Advance(60.0);
    m_Dispatcher.CheckRetryTimer();
    ASSERT_TRUE(PumpRequests(21));
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 21u);
    EXPECT_EQ(HeaderOf(exchanges[19], "continuous_request"), "20");
    EXPECT_EQ(HeaderOf(exchanges[20], "continuous_request"), "1");
    EXPECT_EQ(exchanges[20].body, "{\"header\":{\"s\":1},\"events\":[{\"n\":20}]}");
}

TEST_P(DataDispatcherTest, ExpiredAndDeliveredContainersAreDeletedUnsent)
{
    const std::string expired = Archive(2592000, "{\"s\":1}", {"{\"old\":1}"});
    const std::string young = Archive(2591999, "{\"s\":1}", {"{\"young\":1}"});
    const std::string delivered = Archive(5, "{\"s\":1}", {"{\"sent\":1}"});
    CreateFileIfMissing(m_Archive + "/" + delivered + "/d");
    m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpRequests(1));
    ASSERT_TRUE(PumpUntil([&] { return m_Dispatcher.GetScanState() == DataDispatcher::kScanned; }));
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].body, "{\"header\":{\"s\":1},\"events\":[{\"young\":1}]}");
    EXPECT_EQ(HeaderOf(exchanges[0], "expired_session_dropped"), "1");
    for (const std::string& name : {expired, young, delivered})
        EXPECT_FALSE(IsArchived(name)) << name;
    const DataDispatcher::Statistics& stats = m_Dispatcher.GetStatistics();
    EXPECT_EQ(stats.expiredContainers, 1u);
    EXPECT_EQ(stats.droppedContainers, 1u);
    EXPECT_EQ(stats.foundPastContainers, 3u);
}

TEST_P(DataDispatcherTest, ARequestKeepsToOneSessionAndOneGroup)
{
    const std::string a = Archive(30, "{\"s\":1}", {"{\"a\":1}"});
    const std::string b = Archive(20, "{\"s\":2}", {"{\"b\":1}"});
    const std::string c = Archive(10, "{\"s\":2}", {"{\"c\":1}"}, "2");
    for (int i = 0; i < 3; ++i)
    {
        m_Connection.Script(kEventsUrl, {});
        m_Connection.Script(kLinesUrl, {});
    }
    Begin();
    ASSERT_TRUE(PumpRequests(3));
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[0].body, "{\"header\":{\"s\":1},\"events\":[{\"a\":1}]}");
    EXPECT_EQ(exchanges[1].body, "{\"header\":{\"s\":2},\"events\":[{\"b\":1}]}");
    EXPECT_EQ(exchanges[2].body, "{\"common\":{\"s\":2}}\n{\"c\":1}\n");
    EXPECT_EQ(m_Dispatcher.GetStatistics().dispatchedSessions, 2u);
}

TEST_P(DataDispatcherTest, AnEventOverTheByteBudgetGoesAlone)
{
    m_Config.maxKilobytesInGroup = 1;
    const std::string big = "{\"big\":\"" + std::string(1500, 'x') + "\"}";
    const std::string small = "{\"small\":1}";
    Archive(10, "{\"s\":1}", {small, big, small});
    for (int i = 0; i < 3; ++i)
        m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpRequests(3));
    const auto exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 3u);
    EXPECT_EQ(HeaderOf(exchanges[0], "event_count"), "1");
    EXPECT_EQ(exchanges[1].body, "{\"header\":{\"s\":1},\"events\":[" + big + "]}");
    EXPECT_EQ(HeaderOf(exchanges[2], "event_count"), "1");
}

TEST_P(DataDispatcherTest, APartlySentContainerSendsOnlyTheRestAfterARestart)
{
    m_Config.maxNumInGroup = 2;
    const std::string name = Archive(10, "{\"s\":1}", {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"});
    m_Connection.Script(kEventsUrl, {});
    Begin();
    // The second request finds no host; the process ends during its wait.
    ASSERT_TRUE(PumpRequests(2));
    ASSERT_EQ(m_Dispatcher.GetStep(), DataDispatcher::kStepWaiting);
    // The stop sends the waiting request once more; it hangs and is aborted.
    m_Deliver = false;
    ASSERT_TRUE(m_Dispatcher.Shutdown());
    m_Deliver = true;
    ASSERT_TRUE(IsArchived(name));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(ReadFileToArray(bytes, m_Archive + "/" + name + "/p"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2");

    Initialize();
    m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpUntil([&] { return !IsArchived(name) && m_Dispatcher.GetStep() == DataDispatcher::kStepIdle; }));
    const auto exchanges = Exchanges();
    // The next run sends only the rest, as a request of its own.
    ASSERT_GE(exchanges.size(), 3u);
    EXPECT_EQ(exchanges[0].body, "{\"header\":{\"s\":1},\"events\":[{\"a\":1},{\"b\":2}]}");
    for (size_t i = 1; i < exchanges.size(); ++i)
        EXPECT_EQ(exchanges[i].body, "{\"header\":{\"s\":1},\"events\":[{\"c\":3}]}");
    EXPECT_EQ(HeaderOf(exchanges.back(), "data_retry_count"), "1");
}

TEST_P(DataDispatcherTest, ShutdownAbortsAHungRequestAfterMoreThanTwoSeconds)
{
    Archive(10, "{\"s\":1}", {"{\"a\":1}"});
    m_Deliver = false;
    Begin();
    ASSERT_TRUE(PumpUntil([&] { return m_Connection.CountExchanges() == 1 && m_Dispatcher.GetStep() == DataDispatcher::kStepSending; }));
    ASSERT_TRUE(m_Dispatcher.Shutdown());
    EXPECT_EQ(m_Dispatcher.GetStep(), DataDispatcher::kStepStopped);
    // Polls of half a second: the abort comes once 3 whole seconds have passed, never
    // earlier. With the request's steps on background workers its abort can take
    // more than one try, so the upper bound holds where the steps run here.
    EXPECT_GE(m_Pauses, 6);
    if (GetParam() == 0)
    {
        EXPECT_LE(m_Pauses, 8);
    }
    // The aborted request completed as a failure.
    EXPECT_EQ(m_Listener.Statuses(), std::vector<int32_t>{0});
    EXPECT_FALSE(m_Dispatcher.Shutdown());
}

TEST_P(DataDispatcherTest, DuplicateIdsKeepTheFirstName)
{
    const std::string name = Archive(10, "{\"s\":1}", {"{\"a\":1}"});
    const std::string twin = name.substr(0, name.find('.')) + ".ffffffff";
    ASSERT_TRUE(CreateDirectory((m_Archive + "/" + twin).c_str(), false));
    m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpRequests(1));
    ASSERT_TRUE(PumpUntil([&] { return m_Dispatcher.GetScanState() == DataDispatcher::kScanned; }));
    EXPECT_EQ(m_Dispatcher.GetStatistics().foundPastContainers, 1u);
    EXPECT_EQ(m_Connection.CountExchanges(), 1u);
}

TEST_P(DataDispatcherTest, StatisticsAreWrittenInTheirOrder)
{
    Archive(10, "{\"s\":1}", {"{\"a\":1}", "x"});
    m_Connection.Script(kEventsUrl, {});
    Begin();
    ASSERT_TRUE(PumpRequests(1));
    rapidjson::StringBuffer buffer;
    AnalyticsJsonWriter writer(buffer);
    writer.StartObject();
    m_Dispatcher.WriteStats(writer);
    writer.EndObject();
    const std::string text = buffer.GetString();
    EXPECT_EQ(text.find("{\"found_past_containers\":1,\"received_recent_containers\":0,\"dispatched_bytes\":"), 0u) << text;
    EXPECT_NE(text.find("\"bad_events\":1,\"dropped_bad_events\":1,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"response\":{\"200\":1},\"min_response_in_ms\":{\"200\":"), std::string::npos) << text;
    EXPECT_NE(text.find(",\"last_response\":200}"), std::string::npos) << text;
}
