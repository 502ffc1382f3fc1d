// The ads configuration's reader: the app's entry configures the manager and asks for the
// banner (a second time when one was asked for before, the new view replacing the old);
// unreadable, mistyped or foreign configurations are logged and configure nothing; the
// device class from the model and the build tag when the loader starts; the play
// statistics saved in their order.

#include "Game/Platform/AdsConfigLoader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/TestPluginEntries.h"
#include "Platform/AdsKit/TestAdServer.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using AdsKit::TestAdServer;
using Game::Platform::AdsConfigLoader;
using Game::Platform::AdsManager;
using ScriptRuntime::Ref;

// The time the fake clock gives; tests set it to move the statistics' run along without waiting.
int64_t s_NowMicroseconds = 0;

int64_t FakeNow()
{
    return s_NowMicroseconds;
}

// Another app's entry comes first and an unknown member stands beside "adsConfig", so the tests
// also show that the entry is chosen by key and that extra members do no harm.
const std::string kConfig = R"({"other": 1, "adsConfig": {"maxApps": 0, "apps": [
  {"key": "elsewhere", "adUnit": "unit-0"},
  {"key": "figures", "name": "Figures", "scheme": "figuresapp", "adUnit": "unit-1", "contentId": "c-1",
   "displayKey": "Figures", "runThresholds": [1, 5], "minuteThresholds": [5, 10, 20], "thirdThresholds": [],
   "extras": {"theme": "robots"}}]}})";

// Runs the loader as a component in the script loop, with the log, preferences, device model,
// clock and ad plug-in replaced. Both classes keep static state, so it is reset before and after
// each test.
class AdsConfigLoaderTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The loader is registered under this image, so the name is added before the base set-up
        // runs.
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        NuvroEngine::AddFakeIntPlayerPrefsCalls(*m_Fakes, &m_Prefs, &m_Saved);
        // Reads m_Model at the time of the call, so a test can change the model between two
        // starts.
        m_Fakes->Add<Ref<System::String>()>("NuvroEngine.SystemInfo::GetDeviceModel()", [this] { return System::String::New(m_Model); }).Static();
        m_Entries = std::make_unique<Game::Platform::TestPluginEntries>();
        AdsManager::ResetStatics();
        AdsConfigLoader::ResetStatics();
        System::SetDateTimeClock(&FakeNow);
    }
    void TearDown() override
    {
        // The clock is put back first. The game objects go while the fakes are still there, and
        // the statics are cleared after them, since a loader's OnDestroy also looks at the running
        // loader.
        System::SetDateTimeClock(nullptr);
        DestroyCreatedGameObjects();
        AdsConfigLoader::ResetStatics();
        AdsManager::ResetStatics();
        m_Entries.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // Returns a loader with its app key set but not started by this method; tests call ParseConfig
    // or Start themselves, so each decides what runs.
    Ref<AdsConfigLoader> MakeLoader(const char* appKey)
    {
        Ref<AdsConfigLoader> loader = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("ads"))->AddComponent<AdsConfigLoader>();
        loader->appKey = System::String::New(appKey);
        return loader;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Platform::TestPluginEntries> m_Entries;
    std::vector<std::string> m_Log;
    std::map<std::string, int32_t> m_Prefs;
    // One line per saved value, name and number, in the order of writing.
    std::vector<std::string> m_Saved;
    std::string m_Model = "iPhone10,1";
    TestAdServer m_Server;
};

TEST_F(AdsConfigLoaderTest, TheAppsEntryConfiguresTheManagerAndAsksForTheBanner)
{
    AdsManager& ads = AdsManager::Instance();
    // Asked for before there is a configuration, so the request is held. The parse lets it go and
    // then makes its own, which gives the two loads expected below.
    ads.RequestBanner();
    Ref<AdsConfigLoader> loader = MakeLoader("figures");
    loader->ParseConfig(&kConfig);

    ASSERT_TRUE(ads.Configured());
    EXPECT_EQ("unit-1", ads.Entry()->adUnit);
    EXPECT_EQ("c-1", ads.Entry()->contentId);
    ASSERT_TRUE(ads.Entry()->extras.has_value());
    EXPECT_EQ(1u, ads.Entry()->extras->size());
    // The 0 is written in the text and must be kept as it is, not treated as missing.
    EXPECT_EQ(0, loader->Config()->maxApps);
    EXPECT_EQ(2u, loader->Config()->apps.size());
    EXPECT_TRUE(ads.Stats().Initialised());
    EXPECT_EQ((std::vector<int32_t>{1, 5}), ads.Stats().runThresholds);

    const std::vector<TestAdServer::Load> loads = m_Server.Loads();
    ASSERT_EQ(2u, loads.size()) << "the held request, then the parse's own";
    EXPECT_EQ("banner", loads[0].kind);
    EXPECT_EQ("banner", loads[1].kind);
    EXPECT_EQ(1, AdsKit::BannerView::LiveCount()) << "the first view is destroyed when the second takes its place";
}

// Each case breaks one rule of the reader. The first is stopped by the check for empty text, the
// last gets through the reader and fails in the search for the key, and those between make the
// reader throw.
TEST_F(AdsConfigLoaderTest, AnUnusableConfigurationIsLoggedAndConfiguresNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* logged;
    };
    // 4294967296 is two to the power of 32, one more than the largest unsigned 32-bit value, so a
    // careless narrowing would turn it into 0.
    const Case cases[] = {
        {"empty", "", "Ads configuration is empty"},
        {"not JSON", "{\"adsConfig\": ", AdsConfigLoader::kParseErrorPrefix},
        {"not an object", "[1, 2]", AdsConfigLoader::kParseErrorPrefix},
        {"no member", R"({"ads": {}})", AdsConfigLoader::kParseErrorPrefix},
        {"mistyped key", R"({"adsConfig": {"apps": [{"key": 7}]}})", AdsConfigLoader::kParseErrorPrefix},
        {"threshold out of range", R"({"adsConfig": {"apps": [{"key": "figures", "runThresholds": [4294967296]}]}})", AdsConfigLoader::kParseErrorPrefix},
        {"extras not texts", R"({"adsConfig": {"apps": [{"key": "figures", "extras": {"a": 1}}]}})", AdsConfigLoader::kParseErrorPrefix},
        {"no entry for the app", R"({"adsConfig": {"apps": [{"key": "Figures"}]}})", "Ads configuration has no entry for figures"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Log.clear();
        Ref<AdsConfigLoader> loader = MakeLoader("figures");
        loader->ParseConfig(&test.text);
        EXPECT_FALSE(AdsManager::Instance().Configured());
        // Exactly one line: a failure is reported once, and no message of success follows it.
        ASSERT_EQ(1u, m_Log.size());
        // Position 0 means the line begins with the expected text. The prefix "0: " is what the
        // fake log puts before a message logged as an error.
        EXPECT_EQ(0u, m_Log[0].find(std::string("0: ") + test.logged)) << m_Log[0];
    }
    Ref<AdsConfigLoader> loader = MakeLoader("figures");
    // A null text takes the same path as an empty one and must not be dereferenced.
    loader->ParseConfig(nullptr);
    EXPECT_FALSE(AdsManager::Instance().Configured());
    // Checked once after all the cases: none of them may have asked for a banner.
    EXPECT_TRUE(m_Server.Loads().empty());
}

TEST_F(AdsConfigLoaderTest, TheDeviceClassComesFromTheModel)
{
    AdsConfigLoader::DetectDeviceClass("iPad7,3");
    EXPECT_FALSE(AdsManager::Instance().isPhone);
    AdsConfigLoader::DetectDeviceClass("iPhone10,1");
    EXPECT_TRUE(AdsManager::Instance().isPhone);

    // The class is set back to tablet before the parse, because the banner is made during the
    // parse and takes its size from the class at that moment.
    AdsConfigLoader::DetectDeviceClass("iPad7,3");
    Ref<AdsConfigLoader> loader = MakeLoader("figures");
    loader->ParseConfig(&kConfig);
    ASSERT_NE(nullptr, AdsManager::Instance().Banner());
    EXPECT_EQ(600, AdsManager::Instance().Banner()->Size().width);
    EXPECT_EQ(400, AdsManager::Instance().Banner()->Size().height);
}

TEST_F(AdsConfigLoaderTest, StartingTakesTheDeviceClassAndTheBuildTagAndKeepsTheRunningLoader)
{
    // Configured already: nothing is downloaded.
    const std::string config = kConfig;
    // This loader only parses and isn't started here, so it prepares the manager without the
    // download that Start would begin.
    MakeLoader("figures")->ParseConfig(&config);
    ASSERT_TRUE(AdsManager::Instance().Configured());
    for (const char* model : {"iPad7,3", "iPhone10,1"})
    {
        SCOPED_TRACE(model);
        m_Model = model;
        // A new loader for each model: the second replaces the first as the running one although
        // the first still exists.
        Ref<AdsConfigLoader> loader = MakeLoader("figures");
        loader->Start();
        EXPECT_EQ(loader.Get(), AdsConfigLoader::Instance().Get());
        EXPECT_EQ(std::string(model) == "iPhone10,1", AdsManager::Instance().isPhone);
#ifdef NDEBUG
        EXPECT_EQ(AdsConfigLoader::kReleaseBuildTag, AdsManager::Instance().buildTag);
#else
        EXPECT_EQ(AdsConfigLoader::kDebugBuildTag, AdsManager::Instance().buildTag);
#endif
        EXPECT_EQ(AdsConfigLoader::kAttempts, loader->attemptsLeft) << "no download was tried";
    }
}

TEST_F(AdsConfigLoaderTest, SavingTheStatisticsWritesTheLoadedValuesPlusThisRunsPart)
{
    // There is no stored value for the third counter, so it counts from 0 and the 3 set below is
    // saved as 3.
    m_Prefs = {{"AdStatsMinutes", 40}, {"AdStatsRuns", 6}};
    // Set before the parse, since the run's start is taken from the clock when the statistics
    // begin.
    s_NowMicroseconds = 1'000'000'000'000'000;
    Ref<AdsConfigLoader> loader = MakeLoader("figures");
    // Ending the game before any configuration must write nothing, or the stored values would be
    // overwritten from statistics that never loaded them.
    loader->OnApplicationQuit();
    EXPECT_TRUE(m_Saved.empty()) << "no statistics before the configuration";
    const std::string config = kConfig;
    loader->ParseConfig(&config);
    ASSERT_TRUE(AdsManager::Instance().Stats().Initialised());
    // Set after the parse, which starts the statistics.
    AdsManager::Instance().MutableStats().thirdThisRun = 3;

    // Whole minutes rounded half to even: 2.5 gives 2, 3.5 gives 4.
    const struct
    {
        // 89 seconds are about 1.48 minutes and round to 1, so 40 becomes 41. This case comes
        // after 210 seconds on purpose: the result falls from 44 to 41, which it couldn't do if
        // each save added to the one before.
        int64_t secondsIntoTheRun;
        const char* minutes;
    } cases[] = {{0, "AdStatsMinutes 40"}, {150, "AdStatsMinutes 42"}, {210, "AdStatsMinutes 44"}, {89, "AdStatsMinutes 41"}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.secondsIntoTheRun);
        s_NowMicroseconds = 1'000'000'000'000'000 + test.secondsIntoTheRun * 1'000'000;
        m_Saved.clear();
        AdsConfigLoader::SaveStats();
        // The runs are the stored 6 plus this one, and stay at 7 however often they are saved.
        EXPECT_EQ((std::vector<std::string>{test.minutes, "AdStatsRuns 7", "AdStatsThird 3"}), m_Saved) << "the same base every time";
    }
    // Leaving the foreground and ending save them too; coming back does not.
    for (const bool paused : {false, true})
    {
        SCOPED_TRACE(paused);
        m_Saved.clear();
        loader->OnApplicationPause(paused);
        // A pause writes the three values; the call with false, which marks the return to the
        // foreground, writes none.
        EXPECT_EQ(paused ? 3u : 0u, m_Saved.size());
    }
    m_Saved.clear();
    loader->OnApplicationQuit();
    EXPECT_EQ(3u, m_Saved.size());
}
} // namespace
