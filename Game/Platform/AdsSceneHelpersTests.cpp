// The ads' scene helpers: the ad scene's hold of five seconds and its fades on the loop's
// clock, and how it moves on offline or without a banner; the interstitial trigger's own
// statistics; the diagnostic list of installed schemes.

#include "Game/Platform/AdSplashScene.h"
#include "Game/Platform/InstalledAppsCheck.h"
#include "Game/Platform/InterstitialTrigger.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Platform/TestPluginEntries.h"
#include "Platform/AdsKit/TestAdServer.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using AdsKit::TestAdServer;
using Game::Platform::AdsAppEntry;
using Game::Platform::AdsConfig;
using Game::Platform::AdsManager;
using Game::Platform::AdSplashScene;
using Game::Platform::InstalledAppsCheck;
using Game::Platform::InterstitialTrigger;
using ScriptRuntime::Ref;

// Runs the scene helpers against the real manager, with the ad server, preferences, network state
// and scene loading replaced by fakes that a test can steer or read back.
class AdsSceneHelpersTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        Sprite2D::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // No key is ever found, so every statistic loads as 0 and LoadStat returns before it would
        // need a value from the preferences.
        m_Fakes->Add<bool(ScriptRuntime::Object*)>("NuvroEngine.PlayerPrefs::HasKey(System.String)", [](ScriptRuntime::Object*) { return false; }).Static();
        // Reads m_Reachability at each call, so a test can go offline midway; the tests use 0 for
        // offline and 2 for online.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_internetReachability()", [this] { return m_Reachability; }).Static();
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t*, bool)>(
            "NuvroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected",
            [this](ScriptRuntime::Object* name, int32_t, int32_t*, bool) -> ScriptRuntime::Object* {
                // Only the name is recorded; no scene is loaded, so the ad scene stays alive and a
                // second load would show up in m_Loaded.
                m_Loaded.push_back(System::String::Utf8Of(static_cast<System::String*>(name)));
                return nullptr;
            }).Static();
        m_Entries = std::make_unique<Game::Platform::TestPluginEntries>();
        AdsManager::ResetStatics();
        // The trigger's statistics are static and apart from the manager's, so they need a reset
        // of their own.
        InterstitialTrigger::ResetStatics();
        m_Entry.key = "figures";
        m_Entry.scheme = "figuresapp";
        m_Entry.displayKey = "Figures";
        m_Entry.adUnit = "unit-1";
        m_Entry.minuteThresholds = {5, 10};
        m_Entry.extras = std::vector<std::pair<std::string, std::string>>{{"theme", "robots"}};
    }
    void TearDown() override
    {
        // The scripts go first, while the manager and the fakes they may call are still there.
        DestroyCreatedGameObjects();
        InterstitialTrigger::ResetStatics();
        AdsManager::ResetStatics();
        m_Entries.reset();
        m_Fakes.reset();
        Sprite2D::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // The manager configured, its banner loaded (hidden) when asked.
    void Configure(bool bannerLoads)
    {
        // Must come before the request, since the banner's answer arrives while RequestBanner
        // runs. With kNone the view exists but never counts as loaded.
        m_Server.bannerAnswer = bannerLoads ? TestAdServer::Answer::kLoaded : TestAdServer::Answer::kNone;
        AdsManager::Instance().SetConfig(&m_Entry);
        AdsManager::Instance().RequestBanner();
    }
    Ref<AdSplashScene> MakeScene()
    {
        Ref<AdSplashScene> scene = AddSceneScript<AdSplashScene>("ad scene", false);
        // This is the name the tests expect in m_Loaded when the scene moves on.
        scene->nextScene = System::String::New("Title");
        scene->overlay = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("overlay"))->AddComponent<Sprite2DToolkit::SpriteComponent>();
        return scene;
    }
    // Red alone is enough, as the overlay fades between white at 1 and black at 0.
    float OverlayRed(const Ref<AdSplashScene>& scene) { return scene->overlay->Sprite().GetColor().r; }
    bool Logged(const std::string& part) const
    {
        return std::any_of(m_Log.begin(), m_Log.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Platform::TestPluginEntries> m_Entries;
    std::vector<std::string> m_Log;
    std::vector<std::string> m_Loaded;
    int32_t m_Reachability = 2;
    TestAdServer m_Server;
    AdsAppEntry m_Entry;
};

TEST_F(AdsSceneHelpersTest, TheAdSceneHoldsFiveSecondsThenFadesToBlackAndLoadsTheNextSceneOnce)
{
    Ref<AdSplashScene> scene = MakeScene();
    scene->gameObject()->SetActive(true);
    m_Loop.Frame(0.1);
    EXPECT_TRUE(Logged(AdSplashScene::kStartLog));
    // 45 frames of 0.1 seconds put the scene 4.5 seconds into its hold of five, close enough to
    // the end to catch one that is too short.
    for (int frame = 0; frame < 45; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(m_Loaded.empty()) << "still holding after 4.5 seconds";
    EXPECT_EQ(1.0f, OverlayRed(scene)) << "white while holding";
    // Catches the fade after it has begun but before the next scene is asked for, which proves
    // that the load waits for the fade.
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return OverlayRed(scene) < 1.0f; }, 10));
    EXPECT_TRUE(m_Loaded.empty()) << "fading";
    ASSERT_TRUE(m_Loop.FramesUntil([&] { return !m_Loaded.empty(); }, 10));
    EXPECT_EQ(0.0f, OverlayRed(scene)) << "black when it moves on";
    // Runs on well past the load, so that a repeated one would appear as a second "Title".
    for (int frame = 0; frame < 20; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(std::vector<std::string>{"Title"}, m_Loaded);
    EXPECT_TRUE(Logged(AdSplashScene::kLeaveLog));
}

TEST_F(AdsSceneHelpersTest, ContinueMovesOnAtOnceOfflineOrWithoutABannerAndShowsOneThatIsReady)
{
    const struct
    {
        const char* name;
        int32_t reachability;
        bool bannerLoads;
        std::vector<std::string> loaded;
        // The offline case has a banner ready on purpose: being offline wins over it. Only online
        // with a loaded banner stays in the scene, so nothing is loaded there.
        bool shown;
    } cases[] = {
        {"offline with a banner ready", 0, true, {"Title"}, false},
        {"online without a banner", 2, false, {"Title"}, false},
        {"online with a banner ready", 2, true, {}, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new manager for each case, since a banner loaded in one would still count as loaded in
        // the next.
        AdsManager::ResetStatics();
        Configure(test.bannerLoads);
        m_Reachability = test.reachability;
        m_Loaded.clear();
        Ref<AdSplashScene> scene = MakeScene();
        // Called directly on the scene without running a frame, so its effects have to be there
        // when it returns.
        scene->Continue();
        EXPECT_EQ(test.loaded, m_Loaded);
        EXPECT_EQ(test.shown, AdsManager::Instance().BannerLoaded() && AdsManager::Instance().Banner()->Visible());
        scene->Hide();
        // Holds in all three cases, including those where the banner was never shown.
        EXPECT_FALSE(AdsManager::Instance().Banner()->Visible());
    }
}

TEST_F(AdsSceneHelpersTest, TheShowSequenceFadesInAndHoldsOnlyWhenTheBannerShows)
{
    // The pass without a banner comes first; its log line has to be gone before the second pass
    // checks that it is absent.
    for (bool bannerLoads : {false, true})
    {
        SCOPED_TRACE(bannerLoads);
        AdsManager::ResetStatics();
        Configure(bannerLoads);
        m_Loaded.clear();
        Ref<AdSplashScene> scene = MakeScene();
        scene->gameObject()->SetActive(true);
        m_Loop.Frame(0.1);
        // Left running, that hold would also load the next scene, and the result could not be put
        // down to the sequence under test.
        scene->StopAllCoroutines(); // the hold its start began
        scene->StartCoroutine(scene->ShowSequence());
        // StartCoroutine runs the sequence up to its first yield at once, so the overlay is black
        // before any frame passes.
        EXPECT_EQ(0.0f, OverlayRed(scene)) << "black first";
        // Ends on either outcome, as the sequence may fade in fully or move on to the next scene.
        ASSERT_TRUE(m_Loop.FramesUntil([&] { return OverlayRed(scene) == 1.0f || !m_Loaded.empty(); }, 20));
        EXPECT_EQ(bannerLoads, AdsManager::Instance().BannerLoaded() && AdsManager::Instance().Banner()->Visible());
        ASSERT_TRUE(m_Loop.FramesUntil([&] { return !m_Loaded.empty(); }, 80));
        EXPECT_EQ(std::vector<std::string>{"Title"}, m_Loaded);
        EXPECT_EQ(!bannerLoads, Logged(AdSplashScene::kNoBannerLog));
        // Drops the line about the missing banner, which Logged would otherwise still find in the
        // pass that has one.
        m_Log.clear();
        scene->gameObject()->SetActive(false);
    }
}

TEST_F(AdsSceneHelpersTest, TheInterstitialTriggerUsesStatisticsOfItsOwn)
{
    Ref<InterstitialTrigger> trigger = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("trigger"))->AddComponent<InterstitialTrigger>();
    // There is no entry yet: the trigger's statistics only warn, and the manager holds the
    // request.
    trigger->RequestInterstitial();
    EXPECT_TRUE(Logged("Ad statistics: no app entry yet"));
    EXPECT_TRUE(AdsManager::Instance().HasPendingInterstitial()) << "held until the configuration arrives";

    m_Server.interstitialAnswer = TestAdServer::Answer::kLoaded;
    // Makes the held interstitial with the manager's own statistics, uninitialised as they are.
    AdsManager::Instance().SetConfig(&m_Entry);
    // Replaces the interstitial made by SetConfig with a new one, and this time the trigger's
    // statistics find an entry to copy from.
    trigger->RequestInterstitial();
    EXPECT_TRUE(InterstitialTrigger::SharedStats().Initialised());
    EXPECT_EQ((std::vector<int32_t>{5, 10}), InterstitialTrigger::SharedStats().minuteThresholds);
    EXPECT_FALSE(AdsManager::Instance().Stats().Initialised()) << "the manager's own stay apart";
    EXPECT_EQ(&InterstitialTrigger::SharedStats(), &InterstitialTrigger::SharedStats());
    ASSERT_NE(nullptr, AdsManager::Instance().Interstitial());
    // Counts the second ad only, since the count belongs to the ad object and the first was
    // replaced.
    EXPECT_EQ(1, AdsManager::Instance().Interstitial()->ShowCount()) << "shown as soon as it loaded";
}

TEST_F(AdsSceneHelpersTest, TheInstalledAppsCheckListsTheDisplayKeysThenInstalledThenTheOtherLines)
{
    AdsConfig config;
    // A copy with an empty display key, which must not produce a line in the report.
    AdsAppEntry unnamed = m_Entry;
    unnamed.displayKey.clear();
    config.apps = {m_Entry, unnamed};
    AdsManager::Instance().SetLoadedConfig(config);
    m_Entries->SetInstalledUrls({"beta://"});

    // The text holds an empty line, a line of one space and a final line break, none of which may
    // turn into a scheme.
    const InstalledAppsCheck::Result result = InstalledAppsCheck::CheckLines("alpha\n\n \nbeta\ngamma\n");
    EXPECT_EQ(std::vector<std::string>{"beta"}, result.installed);
    EXPECT_EQ((std::vector<std::string>{"alpha", "gamma"}), result.notInstalled) << "empty lines and single spaces skipped";

    // Cleared because the whole log is compared below, not just searched.
    m_Log.clear();
    InstalledAppsCheck::Report("alpha\nbeta");
    // The order is by group and not by input: alpha comes first in the text but last in the
    // report, because it is not installed.
    const std::vector<std::string> expected{std::string("3: Figures") + InstalledAppsCheck::kDisplayKeySuffix,
                                            std::string("3: beta") + InstalledAppsCheck::kInstalledSuffix,
                                            std::string("3: alpha") + InstalledAppsCheck::kNotInstalledSuffix};
    EXPECT_EQ(expected, m_Log);
}
} // namespace
