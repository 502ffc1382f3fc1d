// The ads configuration's reader: the app's entry configures the manager and asks for the
// banner (a second time when one was asked for before, the new view replacing the old);
// unreadable, mistyped or foreign configurations are logged and configure nothing; the
// device class from the model.

#include "Game/Platform/AdsConfigLoader.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AdsKit/TestAdServer.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"

namespace
{
using AdsKit::TestAdServer;
using Game::Platform::AdsConfigLoader;
using Game::Platform::AdsManager;

const std::string kConfig = R"({"other": 1, "adsConfig": {"maxApps": 0, "apps": [
  {"key": "elsewhere", "adUnit": "unit-0"},
  {"key": "figures", "name": "Figures", "scheme": "figuresapp", "adUnit": "unit-1", "contentId": "c-1",
   "displayKey": "Figures", "runThresholds": [1, 5], "minuteThresholds": [5, 10, 20], "thirdThresholds": [],
   "extras": {"theme": "robots"}}]}})";

class AdsConfigLoaderTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_Fakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.PlayerPrefs::HasKey(System.String)", [](ScriptRuntime::Object*) { return false; }).Static();
        AdsManager::ResetStatics();
    }
    void TearDown() override
    {
        AdsManager::ResetStatics();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    TestAdServer m_Server;
};

TEST_F(AdsConfigLoaderTest, TheAppsEntryConfiguresTheManagerAndAsksForTheBanner)
{
    AdsManager& ads = AdsManager::Instance();
    ads.RequestBanner();
    AdsConfigLoader loader("figures");
    loader.ParseConfig(&kConfig);

    ASSERT_TRUE(ads.Configured());
    EXPECT_EQ("unit-1", ads.Entry()->adUnit);
    EXPECT_EQ("c-1", ads.Entry()->contentId);
    ASSERT_TRUE(ads.Entry()->extras.has_value());
    EXPECT_EQ(1u, ads.Entry()->extras->size());
    EXPECT_EQ(0, loader.Config()->maxApps);
    EXPECT_EQ(2u, loader.Config()->apps.size());
    EXPECT_TRUE(ads.Stats().Initialised());
    EXPECT_EQ((std::vector<int32_t>{1, 5}), ads.Stats().runThresholds);

    const std::vector<TestAdServer::Load> loads = m_Server.Loads();
    ASSERT_EQ(2u, loads.size()) << "the held request, then the parse's own";
    EXPECT_EQ("banner", loads[0].kind);
    EXPECT_EQ("banner", loads[1].kind);
    EXPECT_EQ(1, AdsKit::BannerView::LiveCount()) << "the first view is destroyed when the second takes its place";
}

TEST_F(AdsConfigLoaderTest, AnUnusableConfigurationIsLoggedAndConfiguresNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* logged;
    };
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
        AdsConfigLoader loader("figures");
        loader.ParseConfig(&test.text);
        EXPECT_FALSE(AdsManager::Instance().Configured());
        ASSERT_EQ(1u, m_Log.size());
        EXPECT_EQ(0u, m_Log[0].find(std::string("0: ") + test.logged)) << m_Log[0];
    }
    AdsConfigLoader loader("figures");
    loader.ParseConfig(nullptr);
    EXPECT_FALSE(AdsManager::Instance().Configured());
    EXPECT_TRUE(m_Server.Loads().empty());
}

TEST_F(AdsConfigLoaderTest, TheDeviceClassComesFromTheModel)
{
    AdsConfigLoader::DetectDeviceClass("iPad7,3");
    EXPECT_FALSE(AdsManager::Instance().isPhone);
    AdsConfigLoader::DetectDeviceClass("iPhone10,1");
    EXPECT_TRUE(AdsManager::Instance().isPhone);

    AdsConfigLoader::DetectDeviceClass("iPad7,3");
    AdsConfigLoader loader("figures");
    loader.ParseConfig(&kConfig);
    ASSERT_NE(nullptr, AdsManager::Instance().Banner());
    EXPECT_EQ(600, AdsManager::Instance().Banner()->Size().width);
    EXPECT_EQ(400, AdsManager::Instance().Banner()->Size().height);
}
} // namespace
