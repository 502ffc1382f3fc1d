// The start-up scene's intro on the real player loop: the device settings before any
// load, the resolution tiers, the skip rules of the first video, the time-out that hands
// both videos to the platform's movie player, the logos' hold and fades, the notice,
// the start-up ad and the scene the intro ends in.

#include "Game/Story/Sequences/IntroVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Game/Missions/TestMissionServices.h"
#include "Game/Story/Sequences/QualityTier.h"
#include "Game/Story/Sequences/SavedScene.h"
#include "Game/Story/Sequences/SequenceTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"

namespace IntroVideoTests
{
// An ad panel whose ad shows for five frames.
class FiveFrameAdPanel : public Game::Core::StartupAdPanel
{
public:
    ScriptRuntime::IEnumerator Run() override
    {
        // Each yield lasts one frame, so framesShown reaches 5 only if the caller drives the
        // coroutine to its end.
        for (int frame = 0; frame < 5; ++frame)
        {
            ++framesShown;
            co_yield nullptr;
        }
    }
    int32_t framesShown;
};
} // namespace IntroVideoTests

NUVRO_SCRIPT_CLASS(IntroVideoTests::FiveFrameAdPanel, Game::Core::StartupAdPanel, "ScriptLoop.Tests.dll", "IntroVideoTests", "FiveFrameAdPanel")
{
    c.Method("Run", &IntroVideoTests::FiveFrameAdPanel::Run).Virtual();
}

namespace
{
using Game::Story::IntroVideo;
using Game::Story::QualityTier;
using ScriptRuntime::Ref;

TEST(QualityTierTest, ScreensAndMemoryGiveTheirTiers)
{
    // The rows sit on both sides of each border. 1023x580 is 593,340 pixels and still tier 1,
    // while 1024x580 is 593,920 and tier 2. Memory decides only from 1920x1080 upwards, where 1024
    // gives tier 2 with a warning and 1025 gives tier 4.
    struct Case
    {
        int64_t width, height;
        int32_t memory;
        int32_t tier;
        bool warns;
    };
    const Case cases[] = {
        {960, 540, 1024, 1, false},     // 518,400 pixels
        {1136, 640, 512, 2, false},     // 727,040 pixels
        {1023, 580, 1024, 1, false},    // 593,340: still small
        {1024, 580, 2048, 2, false},    // 593,920: the first medium size
        {1919, 1080, 512, 2, false},    // just under the large screens, any memory
        {1920, 1080, 1024, 2, true},    // 2,073,600 pixels, little memory
        {1920, 1080, 1025, 4, false},
        {1920, 1080, 2048, 4, false},
        {2732, 2048, 512, 2, true},
    };
    for (const Case& c : cases)
    {
        // Starts as true, so a ForDevice that left the flag unset would fail the rows that expect
        // no warning.
        bool warns = true;
        EXPECT_EQ(c.tier, QualityTier::ForDevice(c.width, c.height, c.memory, warns)) << c.width << "x" << c.height << " " << c.memory;
        EXPECT_EQ(c.warns, warns) << c.width << "x" << c.height << " " << c.memory;
    }
}

TEST(QualityTierTest, TheTiersTextureSuffix)
{
    EXPECT_EQ("", IntroVideo::SuffixForTier(1));
    EXPECT_EQ("@2x", IntroVideo::SuffixForTier(2));
    EXPECT_EQ("@4x", IntroVideo::SuffixForTier(4));
}

class IntroVideoTest : public SequenceSceneTest
{
protected:
    void SetUp() override
    {
        // DistrictMap serves as the default scene and Harbour as a saved one. A name outside this
        // list, such as Atlantis, counts as a scene the build does not hold.
        m_SceneNames = {"Loading", "DistrictMap", "Harbour"};
        SequenceSceneTest::SetUp();
        RecordSceneLoads();
        m_Tuning.defaultMapSceneName = "DistrictMap";
    }
    void TearDown() override
    {
        // The fixture drops its references before the base class takes the scene down.
        m_Intro = nullptr;
        m_Logos[0] = nullptr;
        m_Logos[1] = nullptr;
        SequenceSceneTest::TearDown();
    }
    // The start-up scene: the intro with its video player, backdrop, two logos, notice
    // and ad panel, woken once its fields are set; it starts in the next frame.
    void MakeScene(bool overrideTier = false, int32_t tier = 1, bool fiveFrameAd = false)
    {
        Ref<NuvroEngine::Video::VideoPlayer> player = MakeVideoPlayer();
        // Inactive from the start, so VideoShown can only turn true through the intro itself.
        m_VideoObject->SetActive(false);
        // Created inactive so that Awake and OnEnable wait for the SetActive call at the end.
        // Awake needs the notice and the ad panel to hide them, and OnEnable needs the video
        // player to subscribe to its end event; with an active holder they would find those fields
        // empty.
        Ref<NuvroEngine::GameObject> holder = Make("intro", false);
        m_Intro = holder->AddComponent<IntroVideo>();
        m_Intro->videoPlayer = player;
        m_Backdrop = Make("backdrop", false);
        m_Intro->backdrop = m_Backdrop;
        // Left active, like the ad panel, so a test can see that Awake hides it.
        m_Notice = Make("notice");
        m_Intro->notice = m_Notice;
        Ref<Game::Story::IntroLogos> logos = Make("logos")->AddComponent<Game::Story::IntroLogos>();
        for (int i = 0; i < 2; ++i)
        {
            // Logos start inactive, so LogoShown marks the moment ShowLogo begins with one.
            Ref<NuvroEngine::GameObject> logo = Make(i == 0 ? "logo1" : "logo2", false);
            m_Logos[i] = logo->AddComponent<Sprite2DToolkit::SpriteComponent>();
        }
        logos->firstLogo = m_Logos[0];
        logos->secondLogo = m_Logos[1];
        m_Intro->logoHolder = logos;
        m_AdPanelObject = Make("adPanel");
        if (fiveFrameAd)
            m_Intro->adPanel = m_AdPanelObject->AddComponent<IntroVideoTests::FiveFrameAdPanel>();
        else
            m_Intro->adPanel = m_AdPanelObject->AddComponent<Game::Core::StartupAdPanel>();
        m_Intro->overrideTier = overrideTier;
        m_Intro->tier = tier;
        holder->SetActive(true);
    }
    bool LogoShown(int index) { return m_Logos[index]->gameObject()->activeSelf(); }
    float LogoAlpha(int index) { return m_Logos[index]->Sprite().Alpha(); }
    int Loads() const { return static_cast<int>(m_Recorder->Count()); }
    // Frames to the scene load; fails past the budget.
    void RunToLoad()
    {
        // A fatal assertion leaves only this helper, not the test that called it, so the checks
        // after a failed RunToLoad still run.
        ASSERT_GE(StepUntilTrue([this] { return Loads() > 0; }), 0) << "no scene load";
    }

    Ref<IntroVideo> m_Intro;
    Ref<NuvroEngine::GameObject> m_Backdrop;
    Ref<NuvroEngine::GameObject> m_Notice;
    Ref<NuvroEngine::GameObject> m_AdPanelObject;
    Ref<Sprite2DToolkit::SpriteComponent> m_Logos[2];
};

TEST_F(IntroVideoTest, TheDeviceIsSetUpBeforeAnythingLoadsAndTheSceneHidesItsPanels)
{
    MakeScene();
    EXPECT_FALSE(m_Notice->activeSelf()) << "hidden when the intro wakes";
    EXPECT_FALSE(m_AdPanelObject->activeSelf());
    Step();
    // Checked first, and fatally, so the indexes 0 to 3 below exist.
    ASSERT_GE(m_DeviceCalls.size(), 4u);
    EXPECT_EQ("frameRate 60", m_DeviceCalls[0]);
    EXPECT_EQ("sleep -1", m_DeviceCalls[1]);
    EXPECT_EQ("multiTouch on", m_DeviceCalls[2]);
    // Recorded when the tier is read from the device; the override test expects no such call.
    EXPECT_EQ("screen", m_DeviceCalls[3]);
    // Index 4 also proves that no other device call came between the four settings and the video.
    EXPECT_EQ(4u, IndexOfCall("url")) << "the video after the settings";
    EXPECT_EQ("@2x", Sprite2D::PlatformSuffix()) << "1136x640 is the medium tier";
    // Start shows the video object only after an end-of-frame wait, so the checks on it need
    // further frames.
    StepFrames(2);
    EXPECT_EQ("url /bundle/StreamingAssets/" + std::string(IntroVideo::kFirstVideoFile), m_DeviceCalls[IndexOfCall("url")]);
    EXPECT_TRUE(m_Backdrop->activeSelf());
    EXPECT_TRUE(VideoShown());
}

TEST_F(IntroVideoTest, TheOverriddenTierLeavesTheDeviceUnread)
{
    // The test screen of 1136x640 would give tier 2, so the suffix "@4x" can only come from the
    // override.
    MakeScene(true, 4);
    StepFrames(3);
    EXPECT_EQ(0, CountCalls("screen"));
    EXPECT_EQ("@4x", Sprite2D::PlatformSuffix());
}

TEST_F(IntroVideoTest, AWholeIntroWithoutTapsPlaysBothVideosTheLogosAndTheNoticeThenLoadsTheFirstScene)
{
    // Set up before the scene runs, so the StartTracking call near the intro's end is recorded in
    // its calls.
    Game::Missions::TestMissionServices missions;
    MakeScene();
    StepFrames(30);
    EXPECT_EQ(1, CountCalls("play"));
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return LogoShown(0); }), 0);
    EXPECT_FALSE(VideoShown()) << "hidden after the first video";
    const double firstLogo = Seconds();
    ASSERT_GE(StepUntilTrue([this] { return LogoShown(1); }), 0);
    // Fade-in 0.3 within a hold of 2.0, then fade-out 0.5 and the pause 0.3.
    EXPECT_NEAR(2.8, Seconds() - firstLogo, 0.1) << "the first logo's hold and fade-out";
    // The second play call comes just after both logos are deactivated, so their state is checked
    // at this moment.
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
    EXPECT_FALSE(LogoShown(0));
    EXPECT_FALSE(LogoShown(1));
    // No device call is expected between the two videos, so the entry right after the first "play"
    // is the second video's url. A "stop" from a tap or a time-out would take that place.
    EXPECT_EQ("url /bundle/StreamingAssets/" + std::string(IntroVideo::kSecondVideoFile), m_DeviceCalls[IndexOfCall("play") + 1]);
    StepFrames(5);
    EXPECT_EQ(0, Loads()) << "the second video has no time-out";
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return m_Notice->activeSelf(); }), 0);
    const double noticeShown = Seconds();
    RunToLoad();
    EXPECT_NEAR(2.0, Seconds() - noticeShown, 0.05);
    EXPECT_FALSE(m_Notice->activeSelf());
    // No movie and no stop together show that both videos ended by themselves, not by time-out or
    // tap.
    EXPECT_TRUE(m_Movies.empty());
    EXPECT_EQ(0, CountCalls("stop"));

    const Game::FrontEnd::SceneLoadRequest& load = m_Recorder->Last();
    EXPECT_EQ("DistrictMap", load.sceneName) << "no saved scene: the first scene";
    EXPECT_TRUE(load.showTransition);
    EXPECT_EQ(IntroVideo::kStartupSceneName, load.currentSceneOverride);
    EXPECT_TRUE(load.skipRequiredCheck);
    EXPECT_TRUE(Game::FrontEnd::ITitleTransitionManager::ShowTitleFlag()) << "the map shows the title";
    EXPECT_TRUE(Game::Map::GameContext::IntroPlayed());
    EXPECT_EQ(1, std::count(missions.calls.begin(), missions.calls.end(), "tracking")) << "mission progress counts from the start";
    // Further frames would reveal a second load, for instance if Start ran again.
    StepFrames(10);
    EXPECT_EQ(1, Loads()) << "the intro loads once";
}

TEST_F(IntroVideoTest, ATapSkipsTheFirstVideoOnlyWhenItPlaysOrAfterThreeSeconds)
{
    struct Case
    {
        const char* name;
        bool playing;
        int tapFrame;
        bool skips;
    };
    // At 60 frames a second, frame 10 is about 0.17 s, frame 60 is 1 s and frame 200 is about 3.3
    // s, just past kSkipAfterSeconds. Only the middle row has neither a playing video nor enough
    // time.
    const Case cases[] = {
        {"playing, at once", true, 10, true},
        {"preparing, in the first seconds", false, 60, false},
        {"preparing, after three seconds", false, 200, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        startsPlaying = c.playing;
        // The frame count restarts so that tapFrame counts from this row's own scene. The recorded
        // calls and loads are cleared too, since the counts below are per row.
        m_Frame = 0;
        m_TapFrames = {c.tapFrame};
        m_DeviceCalls.clear();
        m_Recorder->Clear();
        MakeScene();
        StepFrames(c.tapFrame);
        EXPECT_EQ(c.skips ? 1 : 0, CountCalls("stop")) << "after the tap's frame";
        // Checks the logo only in the row where the tap is ignored; for the rows that skip, the
        // condition is false whatever the logo does.
        EXPECT_FALSE(!c.skips && LogoShown(0));
        // The ignored tap leaves the first video waiting, so it has to be ended here or the row
        // would run into the time-out.
        if (!c.skips)
            EndVideo();
        ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
        EndVideo();
        RunToLoad();
        // The old intro must be gone before the next row builds its scene, or both would react to
        // the same taps.
        NuvroEngine::Object::DestroyImmediate(m_Intro->gameObject().Get());
        Step();
    }
}

TEST_F(IntroVideoTest, TenSecondsWithoutAnEndHandBothVideosToTheMoviePlayer)
{
    MakeScene();
    // With no tap in this test, only the time-out branch can stop the player.
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("stop") == 1; }), 0);
    EXPECT_NEAR(10.0, Seconds(), 0.1);
    ASSERT_EQ(1u, m_Movies.size()) << "the first video as a movie at once";
    EXPECT_EQ(IntroVideo::kFirstMovieFile, m_Movies[0].path);
    // PlayMovie passes CancelOnInput and AspectFill; both arrive here as the number 2.
    EXPECT_EQ(2, m_Movies[0].controlMode);
    EXPECT_EQ(2, m_Movies[0].scalingMode);
    RunToLoad();
    EXPECT_EQ(1, CountCalls("play")) << "the video player is not asked again";
    ASSERT_EQ(2u, m_Movies.size());
    EXPECT_EQ(IntroVideo::kSecondMovieFile, m_Movies[1].path);
    EXPECT_EQ(2, m_Movies[1].controlMode);
    EXPECT_EQ(2, m_Movies[1].scalingMode);
}

TEST_F(IntroVideoTest, ATimelineOfTapsWithAVideoThatNeverEndsDrivesStartUpToTheFirstScene)
{
    // The player is still preparing when the first tap comes (no skip); the video never
    // reports its end; a tap ends the first logo's hold.
    startsPlaying = false;
    // Frame 30 is 0.5 s, too early to skip a video that is still preparing. Frame 720 is 12 s: the
    // time-out at 10 s and the 0.3 s pause put the first logo's hold at about 10.3 to 12.3 s, so
    // this tap falls inside it.
    TapAt(30);
    TapAt(720);
    MakeScene();
    ASSERT_GE(StepUntilTrue([this] { return !m_Movies.empty(); }), 0);
    EXPECT_NEAR(10.0, Seconds(), 0.1) << "the tap in the first seconds did not skip";
    ASSERT_GE(StepUntilTrue([this] { return LogoShown(0); }), 0);
    const int firstLogo = m_Frame;
    ASSERT_GE(StepUntilTrue([this] { return LogoShown(1); }), 0);
    // The 0.8 is the fade-out of 0.5 plus the pause of 0.3. The gap between the logos is then
    // about 2.5 s, against 2.8 s without the tap.
    EXPECT_NEAR((720 - firstLogo) * kFrame + 0.8, (m_Frame - firstLogo) * kFrame, 0.05) << "the tap ended the hold";
    RunToLoad();
    EXPECT_EQ(1, CountCalls("url")) << "the second video goes to the movie player too";
    ASSERT_EQ(2u, m_Movies.size());
    EXPECT_EQ(IntroVideo::kSecondMovieFile, m_Movies[1].path);
    EXPECT_LT(IndexOfCall("multiTouch"), IndexOfCall("url"));
    EXPECT_LT(NthCall("movie", 1), NthCall("movie", 2));
    ASSERT_EQ(1, Loads());
    EXPECT_EQ("DistrictMap", m_Recorder->Last().sceneName);
}

TEST_F(IntroVideoTest, AVideoPlayerThatCannotStartHandsOverAtOnce)
{
    // Makes PlayVideo return false, so the movie starts within three frames and not after the
    // ten-second time-out.
    failVideoPlay = true;
    MakeScene();
    StepFrames(3);
    ASSERT_EQ(1u, m_Movies.size());
    EXPECT_EQ(IntroVideo::kFirstMovieFile, m_Movies[0].path);
    RunToLoad();
    EXPECT_EQ(2u, m_Movies.size());
    EXPECT_EQ(0, CountCalls("play"));
}

TEST_F(IntroVideoTest, ATapEndsALogosHoldButItsFadeOutStillRuns)
{
    MakeScene();
    StepFrames(3);
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return LogoShown(0); }), 0);
    EXPECT_FLOAT_EQ(0.0f, LogoAlpha(0)) << "white with alpha 0 when shown";
    // 18 frames are 0.3 s, exactly fadeInTime, while the hold still has 1.7 s to run.
    StepFrames(18);
    EXPECT_NEAR(1.0f, LogoAlpha(0), 1e-3f) << "faded in after 0.3 s";
    TapAt(m_Frame + 3);
    // A frame number, not a time; it is turned into seconds with kFrame below.
    const double tapped = m_Frame + 3;
    // Ten steps end seven frames after the tap, about 0.12 s into the 0.5 s fade-out, so the alpha
    // must lie strictly between 0 and 1.
    StepFrames(10);
    EXPECT_GT(LogoAlpha(0), 0.0f) << "fading out";
    EXPECT_LT(LogoAlpha(0), 1.0f);
    ASSERT_GE(StepUntilTrue([this] { return LogoShown(1); }), 0);
    EXPECT_NEAR(0.8, (m_Frame - tapped) * kFrame, 0.05) << "fade-out and pause after the tap";
    // The first logo is still active when the second appears; only its alpha hides it.
    EXPECT_NEAR(0.0f, LogoAlpha(0), 1e-3f);
}

TEST_F(IntroVideoTest, TheSavedSceneIsLoadedWhenThereIsOne)
{
    Game::Figures::SaveSystem::SetString(Game::Story::SavedScene::kLastSceneKey, "Harbour");
    // Both values start at 1, so a pending value of 0 at the end can only come from the intro's
    // reset.
    Game::Figures::SaveSystem::SetInt(IntroVideo::kRestartAskedKey, 1);
    Game::Figures::SaveSystem::SetInt(IntroVideo::kRestartPendingKey, 1);
    MakeScene();
    StepFrames(3);
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
    EndVideo();
    // Capturing starts just before the last stretch, where the intro chooses its scene and logs
    // the return to it.
    LogCapture log;
    RunToLoad();
    EXPECT_EQ("Harbour", m_Recorder->Last().sceneName);
    EXPECT_TRUE(log.Contains(std::string(IntroVideo::kLastSceneLogText) + "Harbour"));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetIntOrDefault(IntroVideo::kRestartPendingKey, -1));
}

TEST_F(IntroVideoTest, ASavedSceneTheBuildDoesNotHoldGivesAWarningAndTheFirstScene)
{
    Game::Figures::SaveSystem::SetString(Game::Story::SavedScene::kLastSceneKey, "Atlantis");
    MakeScene();
    StepFrames(3);
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
    EndVideo();
    LogCapture log;
    RunToLoad();
    EXPECT_EQ("DistrictMap", m_Recorder->Last().sceneName);
    EXPECT_EQ(1, log.Count(std::string(Game::Story::SavedScene::kUnknownSceneWarning) + "Atlantis"));
    // Together with the check above, this shows that the unknown scene is the only warning logged
    // in this stretch.
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
}

TEST_F(IntroVideoTest, TheStartupAdRunsWhenTheAdsManagerAsksForIt)
{
    Ref<Game::Core::AdsManager> ads = Make("ads")->AddComponent<Game::Core::AdsManager>();
    ads->showStartupAd = true;
    MakeScene(false, 1, true);
    // Without the notice, the ad follows the second video directly and not after a further 2 s.
    m_Intro->showNotice = false;
    StepFrames(3);
    EndVideo();
    ASSERT_GE(StepUntilTrue([this] { return CountCalls("play") == 2; }), 0);
    EndVideo();
    // The wait also ends on a load, so an intro that skipped the ad fails at the next check with a
    // clear message instead of using up the frame budget.
    ASSERT_GE(StepUntilTrue([this] { return m_AdPanelObject->activeSelf() || Loads() > 0; }), 0);
    EXPECT_TRUE(m_AdPanelObject->activeSelf()) << "the panel shows before the load";
    EXPECT_EQ(0, Loads());
    RunToLoad();
    EXPECT_FALSE(m_AdPanelObject->activeSelf());
    // The cast holds because MakeScene was told to add the five-frame panel. A count of 5 shows
    // that Start waited for the whole ad before it loaded the scene.
    EXPECT_EQ(5, static_cast<IntroVideoTests::FiveFrameAdPanel*>(m_Intro->adPanel.Get())->framesShown);
}
} // namespace
