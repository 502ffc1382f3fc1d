// The pause menu's quit as a player's input timeline drives it, on the default bundle in
// the player loop on the engine's clock: the timeline's touches reach the engine's touch
// store as the shell delivers them, the game's UI items take them from the frame's
// touches, and the quit loads the scene of the battle's mode through the bundle's
// loading overlay and scenes. For each mode one table row: the taps of its timeline, the
// scene it reaches, what it asks of the screens above the front end, and the frame the
// quit comes in (the frame of the release on the quit button, or after the confirmation
// of a scripted battle has closed). A tap beside
// the button does nothing, a second quit does nothing, and the log holds no error and no
// dropped entry. Every wait has a frame budget.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application/Player/PlayerFirstScene.h"
#include "Classes/InputTimeline.h"
#include "Classes/NuvroAppController.h"
#include "Classes/TimelinePlayback.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/TestFrontEndContext.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace TimelinePauseMenuTests
{
int s_QuitFrame = -1;
int s_QuitRequests = 0;
int s_Frame = 0;
void NoteQuitRequest()
{
    ++s_QuitRequests;
    s_QuitFrame = s_Frame;
}
} // namespace TimelinePauseMenuTests

namespace
{
using Game::FrontEnd::PauseMenu;
using Game::FrontEnd::SceneLoader;
using Game::FrontEnd::TestFrontEndContext;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// The device's screen: the default profile's 375 x 812 points at three pixels a point,
// portrait. A point (x, y) from the top left is the pixel (3 x, 2436 - 3 y) from the
// bottom left.
constexpr uint32_t kScreenPixelsWide = 1125;
constexpr uint32_t kScreenPixelsHigh = 2436;
// The buttons' hit areas in pixels, which the test gives them.
constexpr Sprite2D::Rect kQuitButtonArea{412.0f, 1068.0f, 300.0f, 300.0f};
constexpr Sprite2D::Rect kConfirmButtonArea{0.0f, 0.0f, 1125.0f, 600.0f};
// Taps in the timeline's points: on the quit button, beside it, on the pop-up's confirm.
constexpr const char* kOnQuit = "\"x\": 187, \"y\": 406";
constexpr const char* kBesideQuit = "\"x\": 20, \"y\": 20";
constexpr const char* kOnConfirm = "\"x\": 187, \"y\": 700";

struct Tap
{
    double time;
    const char* point;
};

std::string TimelineOf(const std::vector<Tap>& taps)
{
    std::string text = "{\"events\": [\n";
    for (size_t i = 0; i < taps.size(); ++i)
    {
        text += "  {\"time\": " + std::to_string(taps[i].time) + ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, " + taps[i].point + "},\n";
        text += "  {\"time\": " + std::to_string(taps[i].time + 0.1) + ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}";
        text += i + 1 < taps.size() ? ",\n" : "\n";
    }
    return text + "]}\n";
}

class TimelinePauseMenuTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        SceneLoader::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        SetScreenManager(&m_Screen);
        NuvroUpdateScreenSize(kScreenPixelsWide, kScreenPixelsHigh, kPortrait);
        StartTouchInput(true);
        GameToolkits::ToolkitStartup::StartToolkits();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        m_Playback.reset();
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        StopTouchInput();
        ResetTouches();
        SetScreenManager(nullptr);
        ResetIosScreenState();
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }

    // Plays the timeline from now on.
    void Play(const std::string& text)
    {
        std::string error;
        m_Timeline = InputTimeline();
        ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), m_Timeline, error)) << error;
        m_Playback = std::make_unique<TimelinePlayback>(m_Timeline);
        m_Start = GetTimeManager().GetCurTime();
        m_FrameTimes.clear();
        TimelinePauseMenuTests::s_Frame = 0;
    }
    // One frame as the shell runs it: the timeline's entries due by the engine's time
    // since the timeline started, the frame's touches, then the player loop (after the
    // preload thread has finished what it took).
    void Frame()
    {
        const double now = GetTimeManager().GetCurTime() - m_Start;
        m_FrameTimes.push_back(now);
        if (m_Playback != nullptr)
            m_Playback->Deliver(now, m_Controller);
        UpdateTouches();
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
        ++TimelinePauseMenuTests::s_Frame;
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
    // The first frame (from 0) of the timeline's entries due at the time.
    int FrameOf(double time) const
    {
        for (size_t frame = 0; frame < m_FrameTimes.size(); ++frame)
            if (m_FrameTimes[frame] >= time)
                return int(frame);
        return -1;
    }
    static std::string ActiveScene()
    {
        Ref<System::String> name = NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name();
        return System::String::Utf8Of(name);
    }
    // The battle's pause menu with its quit button alone, shown over a paused game.
    Ref<PauseMenu> OpenMenu()
    {
        Ref<GameObject> root = ScriptRuntime::New<GameObject>(System::String::New("Pause Menu"));
        root->SetActive(false);
        Ref<PauseMenu> menu = root->AddComponent<PauseMenu>();
        Ref<GameObject> quit = ScriptRuntime::New<GameObject>(System::String::New("Quit"));
        quit->transform()->SetParent(root->transform(), false);
        menu->quitButton = quit->AddComponent<Sprite2DToolkit::UIItemComponent>();
        menu->quitButton->Item().SetHitRect(kQuitButtonArea);
        menu->set_ShowResumeButton(false);
        menu->set_ShowSettingsButton(false);
        menu->add_QuitRequested(PauseMenu::QuitHandler(&TimelinePauseMenuTests::NoteQuitRequest));
        root->SetActive(true);
        Game::Core::PersistentAppManager::Instance()->m_IsPaused = true;
        return menu;
    }

    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    ScreenManagerIPhone m_Screen;
    NuvroAppController m_Controller;
    InputTimeline m_Timeline;
    std::unique_ptr<TimelinePlayback> m_Playback;
    double m_Start = 0.0;
    // The timeline's time at the start of each frame since it started.
    std::vector<double> m_FrameTimes;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(TimelinePauseMenuTest, EachModesQuitFromTheTimelineReachesItsSceneInTheFrameOfTheRelease)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        bool lobbyFlag;
        const char* scene;
        std::vector<std::string> calls;
        // A scripted battle asks first, and its confirm tap is the quit.
        bool confirms;
    };
    const Case cases[] = {
        {"no battle", TestFrontEndContext::kNoBattle, false, "Map", {"ClearPendingText"}, false},
        {"scripted", PauseMenu::kScriptedMode, false, "Map", {"ResetTowerBattleState", "ClearPendingText"}, true},
        {"online versus", PauseMenu::kOnlineVersusMode, false, PauseMenu::kAfterVersusScene, {std::string("SetSavedInt ") + PauseMenu::kVersusSaveKey + " 0"}, false},
        {"online versus from the lobby", PauseMenu::kOnlineVersusMode, true, "Map", {"ClearPendingText"}, false},
        {"first multiplayer", 3, false, PauseMenu::kAfterMultiplayerScene, {"LeaveOnlineRoom", "ResetOnlineMatchState"}, false},
        {"second multiplayer", 4, false, PauseMenu::kAfterMultiplayerScene, {"LeaveOnlineRoom", "ResetOnlineMatchState"}, false},
        {"last multiplayer", PauseMenu::kLastMultiplayerMode, false, PauseMenu::kAfterMultiplayerScene, {"LeaveOnlineRoom", "ResetOnlineMatchState"}, false},
        {"after the multiplayer modes", 6, false, "Map", {"ClearPendingText"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestFrontEndContext context;
        context.homeSceneName = "Map";
        context.battleMode = c.mode;
        context.lobbyFlag = c.lobbyFlag;
        TimelinePauseMenuTests::s_QuitRequests = 0;
        TimelinePauseMenuTests::s_QuitFrame = -1;
        LogCapture log;
        Ref<PauseMenu> menu = OpenMenu();
        // Beside the button, on it, then (but for the confirmation) on it again while the
        // load covers the screen.
        std::vector<Tap> taps = {{0.31, kBesideQuit}, {0.61, kOnQuit}};
        if (c.confirms)
            taps.push_back({1.51, kOnConfirm});
        else
            taps.push_back({0.91, kOnQuit});
        const double release = taps[c.confirms ? 2 : 1].time + 0.1;
        Play(TimelineOf(taps));

        if (c.confirms)
        {
            Ref<Game::FrontEnd::PopupWidget> popup;
            ASSERT_TRUE(FramesUntil([&popup] { return (popup = NuvroEngine::Object::FindObjectOfType<Game::FrontEnd::PopupWidget>()) != nullptr; }))
                << "the confirmation opens";
            EXPECT_EQ(0, TimelinePauseMenuTests::s_QuitRequests) << "not before the confirmation";
            EXPECT_FLOAT_EQ(PauseMenu::kConfirmDepth, popup->transform()->localPosition().z);
            popup->confirmButton->Item().SetHitRect(kConfirmButtonArea);
        }
        ASSERT_TRUE(FramesUntil([] { return TimelinePauseMenuTests::s_QuitRequests > 0; })) << "the quit comes";
        if (c.confirms)
            EXPECT_LT(FrameOf(release), TimelinePauseMenuTests::s_QuitFrame) << "once the confirmation has closed";
        else
            EXPECT_EQ(FrameOf(release), TimelinePauseMenuTests::s_QuitFrame) << "in the frame of the release";
        EXPECT_FALSE(Game::Core::PersistentAppManager::Instance()->IsPaused());
        EXPECT_EQ(c.scene, SceneLoader::TargetScene());
        EXPECT_TRUE(SceneLoader::ShowTransition());
        EXPECT_EQ(c.calls, context.calls);
        ASSERT_TRUE(FramesUntil([this] { return m_Playback->Finished(); }));
        ASSERT_TRUE(FramesUntil([] { return SceneLoader::TransitionDone(); })) << "the load ends";
        EXPECT_EQ(c.scene, ActiveScene());
        EXPECT_EQ(c.scene, SceneLoader::CurrentScene());
        EXPECT_FALSE(SceneLoader::IsLoading());
        EXPECT_TRUE(SceneLoader::SceneReady());
        EXPECT_EQ(1, TimelinePauseMenuTests::s_QuitRequests) << "the quit is done once";
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
        EXPECT_EQ(0, log.CountOfType(kLogTypeException));
        EXPECT_EQ(std::string::npos, log.ConsoleText().find("input timeline:")) << "every entry was delivered";
        Frame();
        m_Playback.reset();
    }
}
} // namespace
