#include "Modules/NuvroAnalytics/GlobalAnalytics.h"

#include <gtest/gtest.h>

#include <chrono>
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
} // namespace

// The service's answers come on its worker and the web threads; they reach the core only
// through the main thread's queue, and answers left in the queue after the core went are
// dropped.
TEST(CoreDispatcherService, AnswersReachTheCoreOnlyThroughTheMainThreadQueue)
{
    s_Posted.clear();
    TestAnalyticsTimeSource clock;
    AnalyticsConfigStore store;
    CoreDispatcherService dispatcher(clock, 0, &RecordPost);
    AnalyticsCoreHost host;
    host.dispatcher = &dispatcher;
    host.configStore = &store;
    host.clock = &clock;
    host.readConnectSettings = &NoSettings;
    {
        AnalyticsCoreStats core(host);
        dispatcher.SetCore(&core);
        dispatcher.OnConfigLoaded("config", "{}", true);
        dispatcher.OnConfigDownloaded("config", "\"tag-2\"", true, 200);
        EXPECT_TRUE(core.GetPersistentValues().configEtag.empty());
        ASSERT_EQ(s_Posted.size(), 2u);
        RunPosted();
        EXPECT_EQ(core.GetPersistentValues().configEtag, "\"tag-2\"");

        dispatcher.OnConfigDownloaded("config", "\"tag-3\"", true, 200);
        dispatcher.SetCore(nullptr);
    }
    // The core is gone: its answer is dropped, not delivered to freed memory.
    RunPosted();
    dispatcher.OnConfigLoaded("config", "{}", true);
    EXPECT_TRUE(s_Posted.empty());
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
// dispatcher asks for them on the worker, which writes them and sends them as the last
// request. Without a permit, or with one a later start forgot, the stop sends nothing.
TEST(CoreDispatcherService, AStopSendsThePermittedStatisticsAsItsLastRequest)
{
    const char kUploadUrl[] = "https://events.test/v1";
    for (uint32_t workers : {0u, 1u})
    {
        SCOPED_TRACE(workers);
        TestWebConnection connection;
        WebRequestTestEnvironment web{0};
        TestAnalyticsTimeSource clock;
        CoreDispatcherService dispatcher(clock, workers, &RecordPost);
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
        dispatcher.PermitDispatcherStats(permit);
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
                dispatcher.PermitDispatcherStats(permit);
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
