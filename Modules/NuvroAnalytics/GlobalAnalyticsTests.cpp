#include "Modules/NuvroAnalytics/GlobalAnalytics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/NuvroWebRequest/TestWebConnection.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"

using namespace NuvroEngine::Analytics;

namespace
{
std::vector<std::pair<void (*)(void*), void*>> s_Posted;

void RecordPost(void (*job)(void*), void* data)
{
    s_Posted.push_back({job, data});
}

void RunPosted()
{
    std::vector<std::pair<void (*)(void*), void*>> posted;
    posted.swap(s_Posted);
    for (auto& [job, data] : posted)
        job(data);
}

bool NoSettings(AnalyticsCoreHost::ConnectSettings&)
{
    return false;
}

void CountSection(const void* count, const char*, const AnalyticsConfigJson&, bool, bool present)
{
    if (present)
        ++*static_cast<int*>(const_cast<void*>(count));
}
} // namespace

// The core is the service's listener. Its answers come on the service's worker and the web
// threads; they reach the core only through the main thread's queue, and steps left in the
// queue after the core went are dropped.
TEST(CoreDispatcherService, AnswersReachTheCoreOnlyThroughTheMainThreadQueue)
{
    s_Posted.clear();
    WebRequestTestEnvironment files{0};
    TestAnalyticsTimeSource clock;
    AnalyticsConfigStore store;
    CoreDispatcherService dispatcher(clock, 0);
    const std::string root = TestEnvironment::MakeTempFolder("answers");
    dispatcher.GetService().SetDataPaths(root + "/Documents", root + "/Caches");
    AnalyticsCoreHost host;
    host.dispatcher = &dispatcher;
    host.configStore = &store;
    host.clock = &clock;
    host.readConnectSettings = &NoSettings;
    host.postToMainThread = &RecordPost;
    int connectSections = 0;
    store.RegisterSectionListener("connect", &CountSection, &connectSections);
    {
        AnalyticsCoreStats core(host);
        ASSERT_TRUE(dispatcher.Start("p", 0));
        dispatcher.SetListener(&core);
        dispatcher.WriteFile("config", R"({"connect":{"enabled":false}})");
        dispatcher.LoadCachedConfig();
        dispatcher.GetService().GetQueue().RunPendingJobs();
        core.OnConfigDownloaded("config", "\"tag-2\"", true, 200);
        EXPECT_TRUE(core.GetPersistentValues().configEtag.empty());
        EXPECT_EQ(connectSections, 0);
        ASSERT_EQ(s_Posted.size(), 2u);
        RunPosted();
        EXPECT_EQ(connectSections, 1) << "the cached configuration was applied";
        EXPECT_EQ(core.GetPersistentValues().configEtag, "\"tag-2\"");

        core.OnConfigDownloaded("config", "\"tag-3\"", true, 200);
        EXPECT_FALSE(s_Posted.empty());
    }
    EXPECT_EQ(dispatcher.GetService().GetListener(), nullptr);
    // The core is gone: its steps are dropped, not run on freed memory.
    RunPosted();
    dispatcher.LoadCachedConfig();
    dispatcher.GetService().GetQueue().RunPendingJobs();
    EXPECT_TRUE(s_Posted.empty());
    dispatcher.Stop();
    store.UnregisterSectionListener("connect", &CountSection, &connectSections);
}

namespace
{
// Steps the core posts from the service's worker.
std::mutex s_WorkerPostedMutex;
std::vector<std::pair<void (*)(void*), void*>> s_WorkerPosted;

void RecordWorkerPost(void (*job)(void*), void* data)
{
    std::lock_guard<std::mutex> lock(s_WorkerPostedMutex);
    s_WorkerPosted.push_back({job, data});
}

size_t CountWorkerPosted()
{
    std::lock_guard<std::mutex> lock(s_WorkerPostedMutex);
    return s_WorkerPosted.size();
}
} // namespace

// A core that goes stops listening first: once it is destroyed, the answers its service's
// worker is still reading reach nothing, and a call under way was over before.
TEST(CoreDispatcherService, ACoreThatGoesIsNoLongerCalledFromTheServiceWorker)
{
    s_WorkerPosted.clear();
    WebRequestTestEnvironment files{0};
    TestAnalyticsTimeSource clock;
    CoreDispatcherService dispatcher(clock, 1);
    const std::string root = TestEnvironment::MakeTempFolder("going");
    dispatcher.GetService().SetDataPaths(root + "/Documents", root + "/Caches");
    AnalyticsCoreHost host;
    host.dispatcher = &dispatcher;
    host.clock = &clock;
    host.readConnectSettings = &NoSettings;
    host.postToMainThread = &RecordWorkerPost;
    auto core = std::make_unique<AnalyticsCoreStats>(host);
    ASSERT_TRUE(dispatcher.Start("p", 0));
    dispatcher.SetListener(core.get());
    dispatcher.WriteFile("config", "{}");
    for (int i = 0; i < 200; ++i)
        dispatcher.LoadCachedConfig();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CountWorkerPosted() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_NE(CountWorkerPosted(), 0u);
    core.reset();
    EXPECT_EQ(dispatcher.GetService().GetListener(), nullptr);
    const size_t posted = CountWorkerPosted();
    // The worker reads the rest of the files before it ends.
    dispatcher.Stop();
    EXPECT_EQ(CountWorkerPosted(), posted) << "an answer reached the core after it went";
    for (auto& [job, data] : s_WorkerPosted)
        job(data);
    s_WorkerPosted.clear();
}

namespace
{
// The web requests are played while the service stops; the clock moves only after a budget
// of polls, so the final request is not aborted as hung while the worker still works, and a
// request that never ends is aborted at last.
struct StopPump
{
    TestAnalyticsTimeSource& clock;
    WebRequestTestEnvironment& web;
    TestWebConnection& connection;
    int polls = 0;
};

void PumpWhileStopping(void* data)
{
    StopPump* pump = static_cast<StopPump*>(data);
    if (++pump->polls % 20000 == 0)
        pump->clock.Advance(1.0);
    pump->web.Pump(&pump->connection);
    std::this_thread::yield();
}
} // namespace

// The main thread permits the final statistics before it stops the service; the stopping
// dispatcher asks its listener, the core, for them on the worker, which writes them and
// sends them as the last request. Without a permit the stop sends nothing.
TEST(CoreDispatcherService, AStopSendsThePermittedStatisticsAsItsLastRequest)
{
    const char kUploadUrl[] = "https://events.test/v1";
    for (uint32_t workers : {0u, 1u})
    {
        SCOPED_TRACE(workers);
        TestWebConnection connection;
        WebRequestTestEnvironment web{0};
        TestAnalyticsTimeSource clock;
        CoreDispatcherService dispatcher(clock, workers);
        AnalyticsCoreHost host;
        host.dispatcher = &dispatcher;
        host.clock = &clock;
        host.readConnectSettings = &NoSettings;
        host.postToMainThread = &RecordPost;
        AnalyticsCoreStats core(host);
        dispatcher.SetListener(&core);
        dispatcher.SetDataKind(DispatcherService::kAnalytics);
        const std::string root = TestEnvironment::MakeTempFolder("stats");
        dispatcher.GetService().SetDataPaths(root + "/Documents", root + "/Caches");
        StopPump pump{clock, web, connection};
        dispatcher.GetService().GetDispatcher().SetPollPause(&PumpWhileStopping, &pump);
        DispatcherConfig config;
        config.format1Url = kUploadUrl;
        connection.Script(kUploadUrl, {});

        AnalyticsEventPermit permit;
        permit.name = "dispatcherStats";
        permit.prefix = "analytics";
        permit.version = 1;
        permit.timestampMs = 1600000000123;
        permit.timeSinceStartUs = 42;
        for (bool permitted : {false, true})
        {
            ASSERT_TRUE(dispatcher.Start("project-1", 0));
            dispatcher.BeginProducing("{\"s\":1}", 1, 0);
            dispatcher.BeginDispatching(config, {});
            // One event delivered first: the dispatcher has looked at its archive.
            connection.Script(kUploadUrl, {});
            const size_t before = connection.CountExchanges();
            AnalyticsEventRecord* event = new AnalyticsEventRecord("e", "{\"n\":1}");
            dispatcher.QueueEvent(event);
            event->Release();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (connection.CountExchanges() == before && std::chrono::steady_clock::now() < deadline)
            {
                dispatcher.GetService().GetQueue().RunPendingJobs();
                web.Pump(&connection);
                std::this_thread::yield();
            }
            ASSERT_EQ(connection.CountExchanges(), before + 1);
            // Its answer is taken before the stop, so the stop has nothing else to wait for.
            while (!(connection.Exchanges()[before].played && dispatcher.GetService().GetDispatcher().GetStep() == DataDispatcher::kStepIdle) &&
                   std::chrono::steady_clock::now() < deadline)
            {
                dispatcher.GetService().GetQueue().RunPendingJobs();
                web.Pump(&connection);
                std::this_thread::yield();
            }
            if (permitted)
                core.PermitDispatcherStats(permit);
            dispatcher.Stop();
            EXPECT_EQ(connection.CountExchanges(), before + (permitted ? 2u : 1u));
        }
        const std::vector<TestWebConnection::Exchange> exchanges = connection.Exchanges();
        ASSERT_EQ(exchanges.size(), 3u);
        const std::string& body = exchanges[2].body;
        // A line-format request: the session line, then the event with the statistics of
        // this run (the first event delivered) and the permit's stamps.
        EXPECT_EQ(body.find("{\"common\":{\"s\":1}}\n{\"type\":\"analytics.dispatcherStats.v1\",\"msg\":{\"config_response\":0,"), 0u) << body;
        EXPECT_NE(body.find(R"("queued_events":1,)"), std::string::npos) << body;
        EXPECT_NE(body.find(R"("dispatched_events":1,)"), std::string::npos) << body;
        EXPECT_NE(body.find(R"("last_response":200,"ts":1600000000123,"t_since_start":42}})"), std::string::npos) << body;
        s_Posted.clear();
    }
}
