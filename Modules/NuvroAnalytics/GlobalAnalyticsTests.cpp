#include "Modules/NuvroAnalytics/GlobalAnalytics.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"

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
        BaseNuvroAnalytics core(host);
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
