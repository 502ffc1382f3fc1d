// The default bundle's title over the district map scene, loaded by name into the player's
// scene manager and run in the player loop on the engine's clock, with the toolkits
// started as the bundle's run-on-load method starts them, the saves in memory and the
// application layer's answers installed: with the title's flag set the map starts under
// the title, its menu shown, its camera's input locked and the map in the title's mode, and
// the notice shown until it is closed; play hands the map back; without the flag the map
// starts with the title hidden. Every wait has a frame budget.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Application/Player/PlayerFirstScene.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::FrontEnd::TitleTransitionManager;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

class TitleSceneBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Core::NoticePopup::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        TitleTransitionManager::ResetStatics();
        GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Map::MapOverlayRoot::ResetStatics();
        Game::Map::MapPathfinder::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        Tweening::TweenHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager | 1u << kPhysicsManager | 1u << kAudioManager).c_str(), "");
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        GameToolkits::ToolkitStartup::StartToolkits();
        NuvroEngine::PlayerPrefs::DeleteAll();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        NuvroEngine::PlayerPrefs::DeleteAll();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
    void Frame()
    {
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
    }
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // Loads the map scene and runs it until the title is there and, when asked, the map's
    // start has ended (which waits while the title shows).
    Ref<TitleTransitionManager> StartMap(bool started)
    {
        NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
        if (!FramesUntil([started] {
                return GameContext::Instance() != nullptr && TitleTransitionManager::get_Instance() != nullptr &&
                       (!started || GameContext::Instance()->get_ZoneTracking());
            }))
            return nullptr;
        return TitleTransitionManager::get_Instance();
    }
    static bool Shown(const Ref<Game::FrontEnd::TitlePanel>& panel) { return (*panel->objects)[0]->activeInHierarchy(); }
    static std::string Logged(const LogCapture& log)
    {
        std::string text;
        for (const CapturedLog& record : log.Records())
            text += record.message + "\n";
        return text;
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    Game::Figures::TestSaveSystem m_Saves;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(TitleSceneBundleTest, TheMapStartsUnderTheTitleAndPlayHandsItBack)
{
    LogCapture log;
    // A returning player: play hands the map back instead of loading the opening.
    Game::Figures::PlayerData::Instance()->AddUnlock(Game::Story::OpeningSequence::kOpeningDoneKey);
    TitleTransitionManager::set_ShowTitleFlag(true);
    Ref<TitleTransitionManager> title = StartMap(false);
    ASSERT_NE(title, nullptr) << "the map wakes with its title; the log:\n" << Logged(log);
    ASSERT_TRUE(FramesUntil([&] { return Shown(title->mainPanel); })) << Logged(log);
    EXPECT_TRUE(title->get_IsShowing());
    EXPECT_FALSE(TitleTransitionManager::get_ShowTitleFlag()) << "the intro clears the flag";
    for (const Ref<Game::FrontEnd::TitlePanel>& panel : {title->optionsPanel, title->extraPanel, title->languagePanel, title->offlinePanel})
        EXPECT_FALSE(Shown(panel));
    Ref<GameContext> map = GameContext::Instance();
    EXPECT_EQ(Game::FrontEnd::ITitleHost::kTitleMapMode, map->get_Mode());
    EXPECT_FALSE(map->TouchCamera->get_InputEnabled());
    EXPECT_FALSE(map->get_ZoneTracking()) << "the map's start waits while the title shows";
    EXPECT_EQ(map->TouchCamera->transform().Get(), title->driftTransform.Get()) << "the map's camera rig drifts behind the title";
    EXPECT_EQ(0, title->languageIndex) << "the bundle's language, English, is the first offered";

    // The notice shows until it is closed once; then it is seen.
    ASSERT_TRUE(FramesUntil([] { return Game::Core::NoticePopup::Instance() != nullptr; })) << Logged(log);
    EXPECT_EQ("Before you play", System::String::Utf8Of(Game::Core::NoticePopup::Instance()->titleText->text()));
    Game::Core::NoticePopup::Instance()->Close();
    ASSERT_TRUE(FramesUntil([] { return NuvroEngine::PlayerPrefs::GetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 0) == 1; }));

    // The language steps name the languages in the bundle's texts.
    title->ShowLanguagePanel();
    EXPECT_EQ("English", System::String::Utf8Of(title->languageLabel->text()));
    title->NextLanguage();
    EXPECT_EQ("Français", System::String::Utf8Of(title->languageLabel->text()));
    title->PreviousLanguage();
    EXPECT_EQ("English", System::String::Utf8Of(title->languageLabel->text()));

    title->StartPlay();
    ASSERT_TRUE(FramesUntil([&] { return !title->get_IsShowing() && !title->starting; })) << Logged(log);
    EXPECT_EQ(Game::FrontEnd::ITitleHost::kPlayMapMode, map->get_Mode());
    EXPECT_TRUE(map->TouchCamera->get_InputEnabled());
    EXPECT_FALSE(title->drifting);
    EXPECT_TRUE(FramesUntil([&] { return map->get_ZoneTracking(); })) << "the map's start goes on";
    for (const Ref<Game::FrontEnd::TitlePanel>& panel : {title->mainPanel, title->optionsPanel, title->languagePanel})
        EXPECT_FALSE(Shown(panel));
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    // The only errors are those of content the bundle's map lacks yet (its avatar's idle
    // animation, its camera's and dialogue's sounds, a texture format of this host).
    const char* const mapGaps[] = {"Sprite animation not found", "SoundPlayer: no audio clip named", "Texture creation failed"};
    for (const CapturedLog& record : log.Records())
    {
        if (record.type != kLogTypeError)
            continue;
        bool known = false;
        for (const char* gap : mapGaps)
            known = known || record.message.rfind(gap, 0) == 0;
        EXPECT_TRUE(known) << record.message;
    }
}

TEST_F(TitleSceneBundleTest, WithoutItsFlagTheMapStartsWithTheTitleHidden)
{
    LogCapture log;
    Ref<TitleTransitionManager> title = StartMap(true);
    ASSERT_NE(title, nullptr) << Logged(log);
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_FALSE(title->get_IsShowing());
    for (const Ref<Game::FrontEnd::TitlePanel>& panel : {title->mainPanel, title->optionsPanel, title->extraPanel, title->languagePanel, title->offlinePanel})
        EXPECT_FALSE(Shown(panel));
    EXPECT_NE(Game::FrontEnd::ITitleHost::kTitleMapMode, GameContext::Instance()->get_Mode());
    EXPECT_TRUE(GameContext::Instance()->TouchCamera->get_InputEnabled());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}
} // namespace
