// The default bundle's title over the district map scene, loaded by name into the player's
// scene manager and run in the player loop on the engine's clock, with the toolkits
// started as the bundle's run-on-load method starts them, the saves in memory and the
// application layer's answers installed: with the title's flag set the map starts under
// the title, its menu shown, its camera's input locked and the map in the title's mode, and
// the notice shown until it is closed; play hands the map back; without the flag the map
// starts with the title hidden; the videos' subtitles play on the map scene's panel. Every
// wait has a frame budget.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Application/Player/PlayerFirstScene.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/SubtitlePanel.h"
#include "Game/Map/SubtitleTrack.h"
#include "Game/Story/Sequences/OpeningSequence.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

// Counts what the title's video player reports.
class VideoListener : public ScriptRuntime::Object
{
public:
    void OnStarted(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer>) { ++started; }
    void OnEnded(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer>) { ++ended; }
    void OnError(ScriptRuntime::Ref<NuvroEngine::Video::VideoPlayer>, ScriptRuntime::Ref<System::String> message) { errors.push_back(System::String::Utf8Of(message)); }
    int started = 0;
    int ended = 0;
    std::vector<std::string> errors;
};
NUVRO_SCRIPT_CLASS(VideoListener, ScriptRuntime::Object, "GameContent.Tests.dll", "GameContent.Tests", "TitleVideoListener") {}

namespace
{
using Game::FrontEnd::TitleTransitionManager;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

// The title's run over the map scene: the game statics it touches, the scene's start, the
// player loop on the engine's clock and the waits with their frame budgets. The fixtures
// below start the engine with or without graphics and run the title through this.
class TitleSceneRun
{
protected:
    static void ResetTitleStatics()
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
    // The first scene of the bundle's build and the toolkits, as the player starts them.
    void StartTitleRun()
    {
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        GameToolkits::ToolkitStartup::StartToolkits();
        NuvroEngine::PlayerPrefs::DeleteAll();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
        m_Running = true;
    }
    void StopTitleRun()
    {
        if (!m_Running)
            return;
        m_Running = false;
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        NuvroEngine::PlayerPrefs::DeleteAll();
    }
    void Frame()
    {
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
    }
    bool FramesUntil(const std::function<bool()>& done, int budget = kFrameBudget)
    {
        for (int frame = 0; frame < budget; ++frame)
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
    // The movies open and decode on worker threads against the system's clock, so their
    // two seconds take as many frames as the loop runs in them.
    static constexpr int kVideoFrameBudget = 20000;
    Game::Figures::TestSaveSystem m_Saves;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
    bool m_Running = false;
};

// Without graphics: the engine's managers the map needs are loaded by hand.
class TitleSceneBundleTest : public DefaultBundleTest, protected TitleSceneRun
{
protected:
    void ResetGameStatics() override { ResetTitleStatics(); }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager | 1u << kPhysicsManager | 1u << kAudioManager).c_str(), "");
        StartTitleRun();
    }
    void TearDown() override
    {
        StopTitleRun();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
};

// On the OpenGL ES device, whose start-up loads every global manager and the built-in
// shaders: the video player's frames need the decode shader, which only a device can run.
class TitleGraphicsBundleTest : public BundleGraphicsTest, protected TitleSceneRun
{
protected:
    void SetUp() override
    {
        BundleGraphicsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetTitleStatics();
        StartTitleRun();
    }
    void ReleaseBeforeEngineCleanup() override
    {
        StopTitleRun();
        ResetTitleStatics();
    }
    void TearDown() override
    {
        BundleGraphicsTest::TearDown();
        PlayerReleaseScenes();
    }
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
    // The camera's zoom speed is the value the title keeps: 1 behind the title, in the close
    // view at the title's distance.
    EXPECT_FLOAT_EQ(1.0f, title->savedCameraValue);
    EXPECT_FLOAT_EQ(1.0f, map->TouchCamera->ZoomSpeed);
    EXPECT_FALSE(map->TouchCamera->get_IsOverview());
    EXPECT_FLOAT_EQ(-TitleTransitionManager::kTitleViewAngle, map->TouchCamera->get_TargetLocalPosition().z);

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

    // The kept value goes back to the camera, which returns to its own close distance.
    title->savedCameraValue = 0.75f;
    title->StartPlay();
    ASSERT_TRUE(FramesUntil([&] { return !title->get_IsShowing() && !title->starting; })) << Logged(log);
    EXPECT_EQ(Game::FrontEnd::ITitleHost::kPlayMapMode, map->get_Mode());
    EXPECT_FLOAT_EQ(0.75f, map->TouchCamera->ZoomSpeed);
    EXPECT_FALSE(map->TouchCamera->get_IsOverview());
    EXPECT_FLOAT_EQ(map->TouchCamera->CloseLocalPosition.z, map->TouchCamera->get_TargetLocalPosition().z);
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
// The videos' subtitles on the map scene's panel the title's slot names: in the language the
// movies speak the panel stays hidden and plays nothing; in French it shows with the first
// movie's lines, then the second's, whose keys name the bundle's French texts, and hides
// after the movies. Without graphics the movies cannot play and are passed over, which the
// subtitles' turns do not depend on.
TEST_F(TitleSceneBundleTest, TheVideosSubtitlesPlayOnTheMapScenesPanelButInTheMoviesOwnLanguage)
{
    LogCapture log;
    Game::Figures::PlayerData::Instance()->AddUnlock(Game::Story::OpeningSequence::kOpeningDoneKey);
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
    TitleTransitionManager::set_ShowTitleFlag(true);
    Ref<TitleTransitionManager> title = StartMap(false);
    ASSERT_NE(title, nullptr) << Logged(log);
    ASSERT_TRUE(FramesUntil([&] { return Shown(title->mainPanel); })) << Logged(log);
    auto* panel = dynamic_cast<Game::Map::SubtitlePanel*>(title->subtitles.Get());
    ASSERT_NE(panel, nullptr) << "the slot names the scene's subtitle panel";
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    const auto keysOf = [](const Ref<Game::Map::SubtitleLine::List>& lines) {
        std::vector<std::string> keys;
        for (int32_t i = 0; lines != nullptr && i < lines->Count(); ++i)
            keys.push_back(System::String::Utf8Of((*lines)[i]->textKey));
        return keys;
    };
    ASSERT_EQ((std::vector<std::string>{"TITLE_SUBTITLE_FIRST_A", "TITLE_SUBTITLE_FIRST_B"}), keysOf(title->firstSubtitles));
    ASSERT_EQ(std::vector<std::string>{"TITLE_SUBTITLE_SECOND_A"}, keysOf(title->secondSubtitles));
    // The first movie's lines stand as a track the panel plays by name.
    Ref<Game::Map::SubtitleTrack> track = NuvroEngine::Resources::Load<Game::Map::SubtitleTrack>(
        System::String::New(std::string(Game::Map::SubtitlePanel::kTrackFolder) + "TitleFirst"));
    ASSERT_NE(nullptr, track.Get());
    EXPECT_EQ((std::vector<std::string>{"TITLE_SUBTITLE_FIRST_A", "TITLE_SUBTITLE_FIRST_B"}), keysOf(track->lines));
    EXPECT_FLOAT_EQ(0.5f, (*title->firstSubtitles)[1]->startTime);
    EXPECT_FLOAT_EQ(1.0f, (*title->firstSubtitles)[1]->endTime);

    LocalFileSystemiPhone::PlatformFolders folders;
    folders.bundlePath = NUVRO_DEFAULT_BUNDLE_DIR;
    LocalFileSystemiPhone::SetPlatformFolders(folders);
    title->ShowOptions();
    ASSERT_EQ(TitleTransitionManager::kNoSubtitlesLanguage, static_cast<int32_t>(Game::Core::LocalizationService::Language()));
    bool everShown = false;
    const Ref<Game::Map::SubtitlePanel::LineList> before = panel->playing;
    title->PlayIntroVideos();
    ASSERT_TRUE(FramesUntil([&] {
        everShown = everShown || panel->gameObject()->activeSelf();
        return title->videoPlayer->gameObject()->activeSelf();
    })) << Logged(log);
    ASSERT_TRUE(FramesUntil([&] {
        everShown = everShown || panel->gameObject()->activeSelf();
        return !title->videoBackdrop->activeSelf();
    }, kVideoFrameBudget)) << Logged(log);
    EXPECT_FALSE(everShown);
    EXPECT_EQ(before.Get(), panel->playing.Get()) << "no lines played";

    // The language goes back to the bundle's for the tests after this one, also when this
    // one stops early.
    struct LanguageKept
    {
        Game::Core::GameLanguage language = Game::Core::LocalizationService::Language();
        ~LanguageKept() { Game::Core::LocalizationService::SetLanguage(language); }
    } kept;
    title->NextLanguage();
    EXPECT_EQ("La ville se réveille.", Game::Core::LocalizationService::GetText("TITLE_SUBTITLE_FIRST_A"));
    EXPECT_EQ("Chaque figurine a son histoire.", Game::Core::LocalizationService::GetText("TITLE_SUBTITLE_FIRST_B"));
    EXPECT_EQ("Votre collection commence ici.", Game::Core::LocalizationService::GetText("TITLE_SUBTITLE_SECOND_A"));
    title->PlayIntroVideos();
    ASSERT_TRUE(FramesUntil([&] { return panel->playing.Get() == title->firstSubtitles.Get(); })) << Logged(log);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    // The panel's label shows the lines in the movie's language as they come.
    ASSERT_NE(nullptr, panel->Label.Get()) << "the bundle's panel has its label";
    std::vector<std::string> shownLines;
    ASSERT_TRUE(FramesUntil([&] {
        const std::string shown = System::String::Utf8Of(panel->Label->text());
        if (!shown.empty() && (shownLines.empty() || shownLines.back() != shown))
            shownLines.push_back(shown);
        return panel->playing.Get() == title->secondSubtitles.Get();
    }, kVideoFrameBudget)) << Logged(log);
    ASSERT_FALSE(shownLines.empty());
    EXPECT_EQ("La ville se réveille.", shownLines.front());
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return !title->videoBackdrop->activeSelf(); }, kVideoFrameBudget)) << Logged(log);
    EXPECT_FALSE(panel->gameObject()->activeSelf()) << "hidden after the movies";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    LocalFileSystemiPhone::ResetPlatformFolders();
}

// The reset from the options on the bundle's confirmation pop-up: a no to either question
// leaves the save, two yeses reset it and reload the map under the title.
TEST_F(TitleSceneBundleTest, TheResetAsksTwiceThenResetsTheSaveAndReloadsTheMapUnderTheTitle)
{
    using Game::FrontEnd::PopupWidget;
    using Game::Story::OpeningSequence;
    LogCapture log;
    Game::Figures::PlayerData::Instance()->AddUnlock(OpeningSequence::kOpeningDoneKey);
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
    TitleTransitionManager::set_ShowTitleFlag(true);
    Ref<TitleTransitionManager> title = StartMap(false);
    ASSERT_NE(title, nullptr) << Logged(log);
    ASSERT_TRUE(FramesUntil([&] { return Shown(title->mainPanel); })) << Logged(log);
    title->ShowOptions();
    // The question that shows the warning, once it takes taps.
    auto question = [&](const char* warningKey) -> Ref<PopupWidget> {
        const std::string warning = Game::Core::LocalizationService::GetText(warningKey);
        Ref<PopupWidget> shown;
        FramesUntil([&] {
            shown = NuvroEngine::Object::FindObjectOfType<PopupWidget>();
            return shown != nullptr && !shown->closing && System::String::Utf8Of(shown->messageText->text()) == warning;
        });
        return shown != nullptr && System::String::Utf8Of(shown->messageText->text()) == warning ? shown : nullptr;
    };
    auto answer = [&](const Ref<PopupWidget>& popup, bool yes) {
        (yes ? popup->confirmButton : popup->cancelButton)->Item().SimulateClick();
        FramesUntil([&] { return !popup->gameObject()->activeSelf(); });
    };
    const bool noAt[][2] = {{true, false}, {false, true}};
    for (const auto& no : noAt)
    {
        title->ResetProgress();
        Ref<PopupWidget> first = question(TitleTransitionManager::kResetFirstWarningKey);
        ASSERT_NE(first, nullptr) << Logged(log);
        answer(first, !no[0]);
        if (!no[0])
        {
            Ref<PopupWidget> second = question(TitleTransitionManager::kResetSecondWarningKey);
            ASSERT_NE(second, nullptr) << Logged(log);
            answer(second, false);
        }
        for (int frame = 0; frame < 10; ++frame)
            Frame();
        EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked(OpeningSequence::kOpeningDoneKey)) << "a no leaves the save";
        EXPECT_EQ(title.Get(), TitleTransitionManager::get_Instance().Get()) << "and the map";
    }

    Ref<GameContext> map = GameContext::Instance();
    title->ResetProgress();
    Ref<PopupWidget> first = question(TitleTransitionManager::kResetFirstWarningKey);
    ASSERT_NE(first, nullptr) << Logged(log);
    answer(first, true);
    Ref<PopupWidget> second = question(TitleTransitionManager::kResetSecondWarningKey);
    ASSERT_NE(second, nullptr) << Logged(log);
    answer(second, true);
    ASSERT_TRUE(FramesUntil([&] {
        Ref<TitleTransitionManager> now = TitleTransitionManager::get_Instance();
        return now != nullptr && now.Get() != title.Get() && GameContext::Instance() != nullptr && GameContext::Instance().Get() != map.Get() &&
               Shown(now->mainPanel);
    }, 900)) << "the map reloads under the title; the log:\n" << Logged(log);
    EXPECT_FALSE(Game::Figures::PlayerData::Instance()->IsUnlocked(OpeningSequence::kOpeningDoneKey)) << "the save is reset";
    EXPECT_TRUE(TitleTransitionManager::get_Instance()->get_IsShowing());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

TEST_F(TitleGraphicsBundleTest, TheOptionsReplayTheIntroVideosThroughTheTitlesOwnPlayer)
{
    LogCapture log;
    Game::Figures::PlayerData::Instance()->AddUnlock(Game::Story::OpeningSequence::kOpeningDoneKey);
    NuvroEngine::PlayerPrefs::SetInt(System::String::New(TitleTransitionManager::kNoticeSeenKey), 1);
    TitleTransitionManager::set_ShowTitleFlag(true);
    Ref<TitleTransitionManager> title = StartMap(false);
    ASSERT_NE(title, nullptr) << Logged(log);
    ASSERT_TRUE(FramesUntil([&] { return Shown(title->mainPanel); })) << Logged(log);
    ASSERT_NE(title->videoPlayer, nullptr);
    EXPECT_FALSE(title->videoPlayer->gameObject()->activeSelf()) << "the player shows only while the videos play";
    Ref<NuvroEngine::Camera> mapCamera = GameContext::Instance()->TouchCamera->ViewCamera();
    ASSERT_NE(mapCamera, nullptr);
    Ref<VideoListener> listener = ScriptRuntime::New<VideoListener>();
    using Player = NuvroEngine::Video::VideoPlayer;
    title->videoPlayer->started.Add(Player::NotifyEvent::Handler(listener, &VideoListener::OnStarted));
    title->videoPlayer->loopPointReached.Add(Player::NotifyEvent::Handler(listener, &VideoListener::OnEnded));
    title->videoPlayer->errorReceived.Add(Player::ErrorEvent::Handler(listener, &VideoListener::OnError));

    // The player finds the movies where the streaming assets path leads.
    LocalFileSystemiPhone::PlatformFolders folders;
    folders.bundlePath = NUVRO_DEFAULT_BUNDLE_DIR;
    LocalFileSystemiPhone::SetPlatformFolders(folders);
    title->ShowOptions();
    title->PlayIntroVideos();
    ASSERT_TRUE(FramesUntil([&] { return title->videoPlayer->gameObject()->activeSelf(); })) << Logged(log);
    EXPECT_TRUE(title->videoBackdrop->activeSelf());
    EXPECT_FALSE(mapCamera->enabled()) << "the map's camera is off while the videos play";
    // Each of the start-up's movies plays to its end, then the title comes back.
    ASSERT_TRUE(FramesUntil([&] { return !title->videoBackdrop->activeSelf(); }, kVideoFrameBudget)) << Logged(log);
    EXPECT_EQ(2, listener->started);
    EXPECT_EQ(2, listener->ended);
    EXPECT_TRUE(listener->errors.empty()) << listener->errors.front();
    EXPECT_FALSE(title->videoPlayer->gameObject()->activeSelf());
    EXPECT_TRUE(mapCamera->enabled());
    EXPECT_EQ(0, NuvroEngine::PlayerPrefs::GetInt(System::String::New(Game::Core::SoundPlayer::MuteKey(Game::Core::SoundPlayer::kMusicGroup)), 0))
        << "the music's mute setting is written back";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    LocalFileSystemiPhone::ResetPlatformFolders();
}
} // namespace
