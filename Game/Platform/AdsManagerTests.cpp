// The ads manager over the ads SDK stand-in's test server: bucket numbers, requests held
// before the configuration (one of each kind) and made when it arrives, the banner view a
// new request replaces being destroyed, the banner shown only once loaded, requests that
// are always child-directed and carry no statistics, device class or identifier, and the
// native ad's assets.

#include "Game/Platform/AdsManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/TestPluginEntries.h"
#include "Platform/AdsKit/TestAdServer.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using AdsKit::TestAdServer;
using Game::Platform::AdPlayStats;
using Game::Platform::AdsAppEntry;
using Game::Platform::AdsConfig;
using Game::Platform::AdsManager;

std::vector<std::string> KeysOf(const AdsKit::AdRequest& request)
{
    // Keeps the order and any duplicates, so comparing with an expected list also checks the
    // sequence in which BuildRequest added the extras.
    std::vector<std::string> keys;
    for (const auto& extra : request.extras)
        keys.push_back(extra.first);
    return keys;
}

std::string ValueOf(const AdsKit::AdRequest& request, const std::string& key)
{
    for (const auto& [extraKey, value] : request.extras)
    {
        if (extraKey == key)
            return value;
    }
    // A marker rather than an empty string, because an extra can be present with an empty text, as
    // the interstitial's installed apps are when none is found.
    return "<absent>";
}

// Gives each test a fresh manager, ad server, log and preference store, plus an entry complete
// enough for both a banner and an interstitial to load.
class AdsManagerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Collects the log lines in m_Log, each with a prefix in front of its text; those written
        // through LogError are matched below as "0: ".
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        NuvroEngine::AddFakeIntPlayerPrefsCalls(*m_Fakes, &m_Prefs);
        m_Entries = std::make_unique<Game::Platform::TestPluginEntries>();
        AdsManager::ResetStatics();
        m_Entry.key = "figures";
        m_Entry.scheme = "figuresapp";
        m_Entry.adUnit = "unit-1";
        m_Entry.contentId = "content-7";
        m_Entry.minuteThresholds = {5, 10, 20};
        // At least one extra is needed here, or RequestBanner would stop before loading.
        m_Entry.extras = std::vector<std::pair<std::string, std::string>>{{"theme", "robots"}, {"age", "under13"}};
    }
    void TearDown() override
    {
        // The manager goes first, while the fakes that its calls run into are still installed.
        AdsManager::ResetStatics();
        m_Entries.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    bool Logged(const std::string& part) const
    {
        // Matches a part of any line since SetUp. The log is not cleared in between, so an early
        // line keeps matching later in the same test.
        return std::any_of(m_Log.begin(), m_Log.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Platform::TestPluginEntries> m_Entries;
    std::vector<std::string> m_Log;
    std::map<std::string, int32_t> m_Prefs;
    TestAdServer m_Server;
    AdsAppEntry m_Entry;
    // One template id is enough to pass the check for an empty list in RequestNativeAd.
    std::vector<std::string> m_Templates{"tmpl"};
};

TEST(AdPlayStatsTest, BucketOfFindsTheThresholdBelowTheValue)
{
    struct Case
    {
        int32_t value;
        std::vector<int32_t> thresholds;
        const char* bucket;
    };
    const std::vector<int32_t> steps{5, 10, 20};
    // The pairs 9 and 10, then 19 and 20, sit on either side of a step. An empty list returns the
    // value as text, negative ones included, and a single threshold puts everything in bucket 0.
    const Case cases[] = {
        {0, steps, "0"}, {5, steps, "0"}, {9, steps, "0"}, {10, steps, "1"}, {19, steps, "1"},
        {20, steps, "2"}, {500, steps, "2"}, {7, {}, "7"}, {-3, {}, "-3"}, {3, {4}, "0"}, {40, {4}, "0"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(test.bucket, AdPlayStats::BucketOf(test.value, test.thresholds));
    }
}

TEST_F(AdsManagerTest, RequestsBeforeTheConfigurationAreHeldOnceAndMadeWhenItArrives)
{
    AdsManager& ads = AdsManager::Instance();
    ads.RequestBanner();
    ads.RequestBanner();
    // Null is accepted here because the configuration is checked before the statistics; the held
    // request remembers only that an interstitial was wanted.
    ads.RequestInterstitial(nullptr);
    ads.RequestInterstitial(nullptr);
    EXPECT_TRUE(ads.HasPendingBanner());
    EXPECT_TRUE(ads.HasPendingInterstitial());
    EXPECT_EQ(nullptr, ads.Banner());
    EXPECT_TRUE(m_Server.Loads().empty());

    // Both held requests are made inside this call. The interstitial gets the manager's own
    // statistics, so the null passed earlier does not stop it.
    ads.SetConfig(&m_Entry);
    EXPECT_TRUE(ads.Configured());
    EXPECT_FALSE(ads.HasPendingBanner());
    EXPECT_FALSE(ads.HasPendingInterstitial());
    std::vector<TestAdServer::Load> loads = m_Server.Loads();
    ASSERT_EQ(2u, loads.size()) << "one banner and one interstitial, however often they were asked for";
    // The banner is flushed before the interstitial, which fixes the order of the two loads.
    EXPECT_EQ("banner", loads[0].kind);
    EXPECT_EQ("interstitial", loads[1].kind);
    EXPECT_EQ("unit-1", loads[0].adUnit);

    // The parse of the configuration asks for the banner once more: a second view takes the
    // first one's place, and the first is gone.
    AdsKit::BannerView* first = ads.Banner();
    ASSERT_NE(nullptr, first);
    ads.RequestBanner();
    // The new view is constructed before the assignment frees the old one, so the two addresses
    // are sure to differ.
    EXPECT_NE(first, ads.Banner());
    loads = m_Server.Loads();
    EXPECT_EQ(2, std::count_if(loads.begin(), loads.end(), [](const TestAdServer::Load& load) { return load.kind == "banner"; }));
    // Counts the views not yet destroyed: two were made and the first was destroyed by the second
    // request.
    EXPECT_EQ(1, AdsKit::BannerView::LiveCount());
    EXPECT_EQ(AdsKit::AdPosition::kCenter, ads.Banner()->Position());
    // The phone size, since isPhone is true unless a test changes it.
    EXPECT_EQ(300, ads.Banner()->Size().width);
    EXPECT_EQ(250, ads.Banner()->Size().height);
}

TEST_F(AdsManagerTest, TheBannerShowsOnlyOnceLoaded)
{
    AdsManager& ads = AdsManager::Instance();
    ads.SetConfig(&m_Entry);
    ads.RequestBanner();
    EXPECT_FALSE(ads.ShowBanner()) << "not loaded yet";
    EXPECT_FALSE(ads.BannerLoaded());

    // The server's answer is set before the request because it arrives during LoadAd; the outcome
    // can be checked on the next line without running any frames.
    m_Server.bannerAnswer = TestAdServer::Answer::kFailed;
    ads.RequestBanner();
    EXPECT_FALSE(ads.ShowBanner());
    EXPECT_TRUE(Logged("0: Ads: banner failed to load: No fill"));

    m_Server.bannerAnswer = TestAdServer::Answer::kLoaded;
    ads.RequestBanner();
    EXPECT_TRUE(ads.BannerLoaded());
    EXPECT_FALSE(ads.Banner()->Visible()) << "a loaded banner waits hidden";
    EXPECT_TRUE(ads.ShowBanner());
    EXPECT_TRUE(ads.Banner()->Visible());
    ads.HideBanner();
    EXPECT_FALSE(ads.Banner()->Visible());

    // A new request replaces the loaded view with one that has not loaded.
    m_Server.bannerAnswer = TestAdServer::Answer::kNone;
    ads.RequestBanner();
    // Fails although the previous banner had loaded: RequestBanner cleared the loaded flag and
    // this answer never sets it again.
    EXPECT_FALSE(ads.ShowBanner());
    ads.DestroyBanner();
    EXPECT_EQ(0, AdsKit::BannerView::LiveCount());
    EXPECT_FALSE(ads.ShowBanner());
}

TEST_F(AdsManagerTest, EveryRequestIsChildDirectedWithoutStatisticsDeviceClassOrIdentifiers)
{
    AdsManager& ads = AdsManager::Instance();
    ads.buildTag = "release";
    AdsConfig config;
    // The same app twice, so that the number of URL checks below shows how often the list is
    // walked.
    config.apps = {m_Entry, m_Entry};
    config.maxApps = 2;
    ads.SetLoadedConfig(config);
    ads.SetConfig(&m_Entry);
    // Runs after SetConfig so that the statistics are really initialised; their absence from the
    // extras then means something.
    ads.InitStats();
    ads.RequestBanner();
    ads.RequestInterstitial(&ads.Stats());
    ads.RequestNativeAd("slot", "native-unit", &m_Templates);

    const std::vector<TestAdServer::Load> loads = m_Server.Loads();
    ASSERT_EQ(3u, loads.size());
    // The order BuildRequest uses: the entry's extras as configured, then the fixed pair, build
    // tag, content and installed apps.
    const std::vector<std::string> keys{"theme", "age", AdsManager::kFixedKey, AdsManager::kBuildTagKey, AdsManager::kContentIdKey, AdsManager::kInstalledAppsKey};
    for (const TestAdServer::Load& load : loads)
    {
        SCOPED_TRACE(load.kind);
        EXPECT_TRUE(load.request.childDirected);
        // The native request is built without BuildRequest and so has no extras at all.
        EXPECT_EQ(load.kind == "native" ? std::vector<std::string>{} : keys, KeysOf(load.request));
    }
    EXPECT_EQ("robots", ValueOf(loads[0].request, "theme"));
    EXPECT_EQ("release", ValueOf(loads[0].request, AdsManager::kBuildTagKey));
    EXPECT_EQ("content-7", ValueOf(loads[0].request, AdsManager::kContentIdKey));
    // The plug-in reports no other app: the banner says so with the placeholder, the
    // interstitial with an empty text.
    EXPECT_EQ(AdsManager::kNoAppsPlaceholder, ValueOf(loads[0].request, AdsManager::kInstalledAppsKey));
    EXPECT_EQ("", ValueOf(loads[1].request, AdsManager::kInstalledAppsKey));
    // Two apps times two requests, banner and interstitial, make 4; the native ad asks nothing.
    // The GetInstalledApps call below would add two more, so the count has to come first.
    EXPECT_EQ(4u, m_Entries->CountOf("CheckURLSchemeAvailable")) << "each configured app asked once per request";
    EXPECT_TRUE(ads.GetInstalledApps().empty());
}

TEST_F(AdsManagerTest, InstalledAppsAreTheConfiguredSchemesTheURLCheckAnswersTrimmedToMaxApps)
{
    AdsConfig config;
    for (const char* scheme : {"alpha", "beta", "gamma", "delta", "epsilon"})
    {
        AdsAppEntry app = m_Entry;
        app.scheme = scheme;
        config.apps.push_back(app);
    }
    // Listed in another order than the configuration and without gamma, so the expected results
    // show that the configuration decides the order and that an app not installed is left out.
    m_Entries->SetInstalledUrls({"delta://", "beta://", "alpha://", "epsilon://"});
    const struct
    {
        int32_t maxApps;
        std::vector<std::string> installed;
        const char* bannerText;
        const char* interstitialText;
    } cases[] = {
        {-1, {"alpha", "beta", "delta", "epsilon"}, "alpha,beta,delta,epsilon", "alpha,beta,delta,epsilon"},
        {2, {"alpha", "beta"}, "alpha,beta", "alpha,beta"},
        {4, {"alpha", "beta", "delta", "epsilon"}, "alpha,beta,delta,epsilon", "alpha,beta,delta,epsilon"},
        {0, {}, AdsManager::kNoAppsPlaceholder, ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.maxApps);
        AdsManager::ResetStatics();
        AdsManager& ads = AdsManager::Instance();
        config.maxApps = test.maxApps;
        ads.SetLoadedConfig(config);
        ads.SetConfig(&m_Entry);
        ads.InitStats();
        EXPECT_EQ(test.installed, ads.GetInstalledApps());
        // The server is shared by all the cases, so each one looks only at the loads added after
        // this count.
        const size_t before = m_Server.Loads().size();
        ads.RequestBanner();
        ads.RequestInterstitial(&ads.Stats());
        const std::vector<TestAdServer::Load> loads = m_Server.Loads();
        ASSERT_EQ(before + 2, loads.size());
        // The banner was requested first, so it is the first new load and the interstitial the
        // second.
        EXPECT_EQ(test.bannerText, ValueOf(loads[before].request, AdsManager::kInstalledAppsKey));
        EXPECT_EQ(test.interstitialText, ValueOf(loads[before + 1].request, AdsManager::kInstalledAppsKey));
    }
}

TEST_F(AdsManagerTest, AnEntryWithoutExtrasMakesTheBannerButNeverRequestsIt)
{
    struct Case
    {
        const char* name;
        bool hasDictionary;
        size_t interstitialLoads;
    };
    // An empty dictionary stops the banner but not the interstitial; a missing one stops both,
    // hence 1 and 0 interstitial loads.
    for (const Case& test : {Case{"empty dictionary", true, 1}, Case{"no dictionary", false, 0}})
    {
        SCOPED_TRACE(test.name);
        AdsManager::ResetStatics();
        AdsManager& fresh = AdsManager::Instance();
        m_Entry.extras.reset();
        if (test.hasDictionary)
            m_Entry.extras.emplace();
        const size_t before = m_Server.Loads().size();
        fresh.SetConfig(&m_Entry);
        fresh.RequestBanner();
        // The view is created before the extras are checked, so it exists even though it was never
        // asked to load.
        EXPECT_NE(nullptr, fresh.Banner());
        EXPECT_EQ(before, m_Server.Loads().size()) << "no banner request";
        EXPECT_FALSE(fresh.ShowBanner());
        fresh.InitStats();
        fresh.RequestInterstitial(&fresh.Stats());
        EXPECT_EQ(before + test.interstitialLoads, m_Server.Loads().size());
    }
}

TEST_F(AdsManagerTest, ALoadedInterstitialShowsAtOnceAndRequestsNeedStatistics)
{
    AdsManager& ads = AdsManager::Instance();
    ads.SetConfig(&m_Entry);
    ads.RequestInterstitial(nullptr);
    // The null check returns before any ad object is made.
    EXPECT_EQ(nullptr, ads.Interstitial());
    EXPECT_TRUE(Logged("0: Ads: interstitial requested without play statistics"));

    m_Server.interstitialAnswer = TestAdServer::Answer::kLoaded;
    // Stored before InitStats, which is when the preferences are read; a later change would not
    // reach the loaded statistics.
    m_Prefs[AdPlayStats::kRunsKey] = 4;
    ads.InitStats();
    EXPECT_EQ(4, ads.Stats().runs);
    EXPECT_EQ(0, ads.Stats().minutes) << "a missing key loads 0";
    EXPECT_EQ((std::vector<int32_t>{5, 10, 20}), ads.Stats().minuteThresholds);
    ads.RequestInterstitial(&ads.Stats());
    ASSERT_NE(nullptr, ads.Interstitial());
    // The load is answered during the request and OnInterstitialLoaded shows the ad at once, so it
    // has been shown by the time the request returns.
    EXPECT_EQ(1, ads.Interstitial()->ShowCount());
    // The ad no longer counts as loaded once shown, so this call does nothing.
    ads.ShowInterstitialIfLoaded();
    EXPECT_EQ(1, ads.Interstitial()->ShowCount()) << "shown once per load";
}

TEST_F(AdsManagerTest, SetConfigWithoutAnEntryLogsAndForgetsTheOneInUse)
{
    AdsManager& ads = AdsManager::Instance();
    ads.SetConfig(&m_Entry);
    ASSERT_TRUE(ads.Entry().has_value());
    ads.SetConfig(nullptr);
    EXPECT_FALSE(ads.Entry().has_value());
    EXPECT_TRUE(Logged("Ads: no app entry in the configuration"));
    // The manager still counts as configured; the missing entry alone is what sends the request
    // back to being held.
    ads.RequestBanner();
    EXPECT_TRUE(ads.HasPendingBanner()) << "without an entry nothing can be requested";
}

TEST_F(AdsManagerTest, NativeAdsNeedTheConfigurationAndTemplatesAndKeepTheirAssets)
{
    AdsManager& ads = AdsManager::Instance();
    ads.RequestNativeAd("slot", "native-unit", &m_Templates);
    EXPECT_TRUE(Logged("0: Ads: native ad requested before the configuration"));
    ads.SetConfig(&m_Entry);
    const std::vector<std::string> none;
    ads.RequestNativeAd("slot", "native-unit", &none);
    ads.RequestNativeAd("slot", "native-unit", nullptr);
    // None of the three requests so far reached the server: one came before the configuration, one
    // had an empty list and one had null.
    EXPECT_TRUE(m_Server.Loads().empty());

    m_Server.nativeAnswer = TestAdServer::Answer::kLoaded;
    // The template id, then the image assets, then the text assets, under the keys
    // OnNativeAdLoaded reads.
    m_Server.nativeAd = {"tmpl", {{AdsManager::kNativeImageKey, "poster.png"}}, {{AdsManager::kNativeTextKey, "Play now"}}};
    ads.RequestNativeAd("slot", "native-unit", &m_Templates);
    ASSERT_EQ(1u, m_Server.Loads().size());
    EXPECT_EQ("native-unit", m_Server.Loads()[0].adUnit);
    EXPECT_EQ("poster.png", ads.NativeTexture());
    EXPECT_EQ("Play now", ads.NativeText());
    EXPECT_EQ("slot", ads.NativeTarget());

    m_Server.nativeAnswer = TestAdServer::Answer::kFailed;
    ads.RequestNativeAd("slot", "native-unit", &m_Templates);
    // The failure handler adds the loader's name to the line, which tells it apart from a banner
    // failure with the same message.
    EXPECT_TRUE(Logged("0: Ads: native ad failed to load (NativeAdLoader): No fill"));
}
} // namespace
