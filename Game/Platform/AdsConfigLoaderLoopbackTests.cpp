// The ads configuration's download from a loopback HTTP server through the engine's legacy
// download object: a good answer configures the manager at once; failures are tried again
// half a second apart, three attempts in all, and then the game runs without ads.

#include "Game/Platform/AdsConfigLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nuvro/WWWConnection/WWWConnection.h"
#include "Game/Platform/TestPluginEntries.h"
#include "Platform/AdsKit/TestAdServer.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/NuvroWebRequestModule/WebRequestScriptTestFixture.h"
#include "ScriptApi/NuvroWebRequestWWWModule/WWW.h"
#include "Tools/TestServers/LoopbackHttpServer.h"

namespace
{
using Game::Platform::AdsConfigLoader;
using Game::Platform::AdsManager;
using ScriptRuntime::Ref;

// Leaves out most members of an entry, which the reader accepts as empty.
const std::string kDownloadedConfig = R"({"adsConfig": {"apps": [{"key": "figures", "adUnit": "unit-1", "extras": {"theme": "robots"}}]}})";

// Steps the loader's coroutine by hand against a real local server. Only the log, the stored
// preferences and the ad plug-in are replaced, so the requests and their errors come from the
// actual download code.
class AdsConfigLoaderLoopbackTest : public WebRequestScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        WebRequestScriptRuntimeTest::SetUp();
        InstallWWWConnection();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // A good configuration starts the play statistics, which look for saved values; answering
        // that there are none keeps real preferences out of the test.
        m_Fakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.PlayerPrefs::HasKey(System.String)", [](ScriptRuntime::Object*) { return false; }).Static();
        m_Entries = std::make_unique<Game::Platform::TestPluginEntries>();
        AdsManager::ResetStatics();
    }
    void TearDown() override
    {
        // The manager is reset while the plug-in entries and fakes it may still call are in place;
        // the rest is then taken down in the reverse order of SetUp.
        AdsManager::ResetStatics();
        m_Entries.reset();
        m_Fakes.reset();
        RemoveWWWConnection();
        WebRequestScriptRuntimeTest::TearDown();
    }
    // Runs the loader's download to its end: each download it waits for is pumped until it
    // is done, each pause is noted. False when a download did not end in time.
    bool RunFetch(AdsConfigLoader* loader)
    {
        ScriptRuntime::IEnumerator routine = loader->FetchConfig();
        // The longest run yields five times, three downloads and two pauses, so the limit of 20
        // steps only stops a routine that never ends. Reaching it still returns true, and the
        // counts of requests and pauses are what would show the error.
        for (int step = 0; step < 20 && routine->MoveNext(); ++step)
        {
            // Holds the yielded object for as long as the step works with it.
            Ref<ScriptRuntime::Object> current = routine->get_Current();
            if (auto* download = dynamic_cast<NuvroEngine::WWW*>(current.Get()))
            {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                // The download moves on only while the environment is pumped; the deadline turns a
                // hang into a failed test.
                while (!download->isDone())
                {
                    if (std::chrono::steady_clock::now() > deadline)
                        return false;
                    m_Environment.Pump(nullptr);
                }
            }
            else if (auto* wait = dynamic_cast<NuvroEngine::WaitForSeconds*>(current.Get()))
                m_Waits.push_back(wait->m_Seconds);
        }
        return true;
    }
    size_t LoggedCount(const char* text) const
    {
        // Counts lines that contain the text anywhere, so whatever stands before or after the
        // message doesn't matter.
        return std::count_if(m_Log.begin(), m_Log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Platform::TestPluginEntries> m_Entries;
    std::vector<std::string> m_Log;
    // The pauses in seconds, noted but not slept, which keeps the test fast.
    std::vector<float> m_Waits;
    // Takes the banner request that a good configuration makes straight away.
    AdsKit::TestAdServer m_AdServer;
};

TEST_F(AdsConfigLoaderLoopbackTest, TheDownloadIsTriedThreeTimesHalfASecondApart)
{
    const struct
    {
        const char* name;
        size_t failures;
        // The requests are one more than the failures, up to three: 0 failures need 1 request, 2
        // need 3, and 5 stop at 3.
        size_t requests;
        size_t waits;
        bool configured;
    } cases[] = {
        {"answered at once", 0, 1, 0, true},
        {"answered on the third attempt", 2, 3, 2, true},
        {"never answered", 5, 3, 2, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The manager's state is static, so without this the first case would leave the later ones
        // configured, and "never answered" could not pass.
        AdsManager::ResetStatics();
        m_Log.clear();
        m_Waits.clear();
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request, size_t index) {
            // The index counts requests from 0. With two failures, requests 0 and 1 get a 503 and
            // request 2 gets the configuration. A wrong path is refused as well, so a badly built
            // address would show up as failures.
            if (request.target != "/ads/config.json" || index < test.failures)
                return LoopbackHttpServer::Response(503, {}, "busy");
            return LoopbackHttpServer::Response(200, {}, kDownloadedConfig);
        });
        Ref<AdsConfigLoader> loader = ScriptRuntime::New<AdsConfigLoader>();
        EXPECT_EQ(AdsConfigLoader::kAttempts, loader->attemptsLeft);
        loader->appKey = System::String::New("figures");
        loader->configUrl = System::String::New(server.Url("/ads/config.json"));
        ASSERT_TRUE(RunFetch(loader.Get()));

        EXPECT_EQ(test.requests, server.Requests().size());
        // Compares the number of pauses and their length in one go: two pauses must be exactly two
        // entries of half a second.
        EXPECT_EQ(std::vector<float>(test.waits, AdsConfigLoader::kRetrySeconds), m_Waits);
        EXPECT_EQ(test.configured, AdsManager::Instance().Configured());
        EXPECT_EQ(test.waits, LoggedCount(AdsConfigLoader::kRetryLog));
        EXPECT_EQ(test.configured ? 0u : 1u, LoggedCount(AdsConfigLoader::kGiveUpLog));
        // Only attempts that were made can fail: with 5 failures planned but 3 requests sent,
        // three lines are expected, and with 2 planned, two.
        EXPECT_EQ(std::min(test.failures, test.requests), LoggedCount("Ads configuration download failed"));
    }
}
} // namespace
