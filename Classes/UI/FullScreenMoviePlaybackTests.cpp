/*
 * Drives the movie player from script call to end with a fake video player, a hand-turned run loop
 * and hooks that act as the application shell. The hooks record the pause state and walk the
 * presentation chain from the fixture's root controller, so each test can see whether the engine
 * is paused and what is presented. A typical test calls Play, then StartAndBecomeReady, then ends
 * the movie in its own way and checks that the engine runs again.
 */
#include "Classes/UI/FullScreenMoviePlayback.h"

#include <gtest/gtest.h>

#include "Classes/UI/TestVideoPlayer.h"
#include "Platform/AVKit/AVPlayerViewController.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "PlatformDependent/iPhonePlayer/FullScreenMovie.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
bool s_MovieEnginePaused = false;
int s_MoviePauseCalls = 0;
UIViewController* s_MovieRoot = nullptr;

void PauseForMovie(bool paused)
{
    s_MovieEnginePaused = paused;
    ++s_MoviePauseCalls;
}
bool IsPausedForMovie()
{
    return s_MovieEnginePaused;
}
// The root, then whatever each presents.
UIViewController* TopMostForMovie()
{
    UIViewController* top = s_MovieRoot;
    while (top != nullptr && top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    return top;
}
UIViewController* RootForMovie()
{
    return s_MovieRoot;
}
// The ratio is 1.775, against 1.333 for the default 640x480 video, so the default video does not
// trigger the switch from fitting to filling.
CGSize LandscapeScreen()
{
    return CGSize{1136, 640};
}
const MovieShellHooks kMovieShell = {&PauseForMovie, &IsPausedForMovie, &TopMostForMovie, &RootForMovie, &LandscapeScreen};

// Its mask of 24 differs from the 26 answered without a root controller, so seeing 24 proves that
// the root was asked.
class RootController : public UIViewController
{
public:
    uint32_t supportedInterfaceOrientations() const override { return 24; }
    bool prefersStatusBarHidden() const override { return false; }
};

class FullScreenMoviePlaybackTest : public ::testing::Test
{
protected:
    // The bundle path, run loop, hooks and player factory are shared by the whole process, so each
    // test sets them anew instead of relying on what ran before.
    void SetUp() override
    {
        NSBundle::SetMainBundlePath("/Apps/Game.app");
        NSRunLoop::currentRunLoop().Reset();
        s_MovieEnginePaused = false;
        s_MoviePauseCalls = 0;
        s_MovieRoot = &m_Root;
        SetMovieShellHooks(&kMovieShell);
        Shell::SetVideoPlayerFactory(&TestVideoPlayer::Make);
        TestVideoPlayer::ResetCounts();
    }
    void TearDown() override
    {
        // The movie ends while the hooks and m_Root are still in place, because Finish calls the
        // hooks and may dismiss a controller that m_Root presents.
        FinishFullScreenMovieForTests();
        Shell::SetVideoPlayerFactory(nullptr);
        SetMovieShellHooks(nullptr);
        s_MovieRoot = nullptr;
        NSRunLoop::currentRunLoop().Reset();
        NSBundle::SetMainBundlePath("");
    }
    static void Play(const char* path, int32_t controlMode, int32_t scalingMode = 1)
    {
        // This array dies when Play returns, before the movie starts, so the later check of the
        // colour also proves that it was copied.
        const float background[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        NuvroPlayFullScreenMovie(path, background, controlMode, scalingMode);
    }
    // The turn of the run loop after the script call, and the media becoming ready.
    static TestVideoPlayer& StartAndBecomeReady(CGSize size = CGSize{640, 480})
    {
        NSRunLoop::currentRunLoop().runUntilDate(0.0);
        TestVideoPlayer* player = TestVideoPlayer::Latest();
        // The ASSERT macros of gtest need a void function, and this one returns a reference.
        EXPECT_NE(nullptr, player);
        player->BecomeReady(size);
        return *player;
    }

    RootController m_Root;
};

TEST_F(FullScreenMoviePlaybackTest, APathNamesABundleFileAndATextWithASchemeIsAURL)
{
    struct Case
    {
        const char* path;
        const char* url;
    };
    // Only a whole component of two dots is refused: "a..b.mp4" passes, while "Movies/.." is
    // refused although it would resolve to Data/Raw, inside the bundle.
    const Case cases[] = {
        {"intro.mp4", "file:///Apps/Game.app/Data/Raw/intro.mp4"},
        {"Movies/intro.mp4", "file:///Apps/Game.app/Data/Raw/Movies/intro.mp4"},
        {"/Movies/intro.mp4", "file:///Apps/Game.app/Movies/intro.mp4"},
        {"https://example.com/intro.mp4", "https://example.com/intro.mp4"},
        {"file:///var/mobile/Documents/intro.mp4", "file:///var/mobile/Documents/intro.mp4"},
        {"a..b.mp4", "file:///Apps/Game.app/Data/Raw/a..b.mp4"},
        {"../Documents/intro.mp4", ""},  // would leave the bundle
        {"/Data/../../etc/passwd", ""},
        {"Movies/..", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.url, MovieURLFromPath(c.path)) << c.path;

    LogCapture log;
    // The refusal comes before a movie object exists, so neither the playing state nor the pause
    // count moves.
    Play("../../secret.mp4", 0);
    EXPECT_FALSE(NuvroIsFullScreenMoviePlaying());
    EXPECT_EQ(0, s_MoviePauseCalls) << "a refused path pauses nothing";
    EXPECT_TRUE(log.Contains("leaves the application bundle"));
}

// Each stage is checked at its own point: the pause comes within the script call, the player only
// after a run-loop turn, the presentation only after readiness.
TEST_F(FullScreenMoviePlaybackTest, AMoviePausesTheEngineIsPresentedWhenReadyAndItsEndResumesTheEngine)
{
    Play("intro.mp4", 0, 1);
    EXPECT_TRUE(NuvroIsFullScreenMoviePlaying());
    EXPECT_TRUE(s_MovieEnginePaused);
    EXPECT_EQ(0, TestVideoPlayer::MadeCount()) << "the movie starts after the script call returned";

    TestVideoPlayer& player = StartAndBecomeReady();
    EXPECT_EQ("file:///Apps/Game.app/Data/Raw/intro.mp4", player.loadedUrl);
    AVPlayerViewController* controller = GetFullScreenMovieViewController();
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(controller, m_Root.presentedViewController());
    EXPECT_TRUE(controller->showsPlaybackControls);
    EXPECT_FALSE(controller->allowsPictureInPicturePlayback);
    EXPECT_EQ(1.0f, controller->backgroundColor[3]);
    EXPECT_EQ(player.player(), controller->player);
    EXPECT_EQ(std::string(AVLayerVideoGravityResizeAspect), controller->videoGravity) << "4:3 does not fill a 16:9 screen";
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(24u, controller->supportedInterfaceOrientations()) << "the movie turns like the game";
    EXPECT_FALSE(controller->prefersStatusBarHidden());

    player.ReachEnd();
    EXPECT_FALSE(NuvroIsFullScreenMoviePlaying());
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    EXPECT_FALSE(s_MovieEnginePaused);
    EXPECT_EQ(nullptr, TestVideoPlayer::Latest()) << "the player is unloaded and released";
}

TEST_F(FullScreenMoviePlaybackTest, TheControlModeDecidesTheControlsAndWhetherATouchEndsTheMovie)
{
    struct Case
    {
        int32_t controlMode;
        bool controls;
        bool touchEnds;
    };
    const Case cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, false}, {7, false, false}};
    for (const Case& c : cases)
    {
        Play("intro.mp4", c.controlMode);
        StartAndBecomeReady();
        AVPlayerViewController* controller = GetFullScreenMovieViewController();
        ASSERT_NE(nullptr, controller) << c.controlMode;
        EXPECT_EQ(c.controls, controller->showsPlaybackControls) << c.controlMode;
        EXPECT_EQ(!c.controls, controller->prefersStatusBarHidden()) << "the status bar hides with the controls";
        controller->deliverTouchesBegan();
        EXPECT_EQ(!c.touchEnds, NuvroIsFullScreenMoviePlaying()) << c.controlMode;
        // Mode 2 has ended by now and its player with it; modes 0, 1, 3 and 7 still run and are
        // ended by an error instead.
        if (NuvroIsFullScreenMoviePlaying())
        {
            TestVideoPlayer::Latest()->Fail("decoder error");
            EXPECT_FALSE(NuvroIsFullScreenMoviePlaying()) << "an error ends it like the end";
        }
        EXPECT_FALSE(s_MovieEnginePaused) << c.controlMode;
        EXPECT_EQ(nullptr, m_Root.presentedViewController()) << c.controlMode;
    }
}

TEST_F(FullScreenMoviePlaybackTest, ASecondRequestFinishesTheFirstAndAMovieSupersededBeforeItsStartNeverLoads)
{
    Play("first.mp4", 0);
    StartAndBecomeReady();
    ASSERT_NE(nullptr, m_Root.presentedViewController());
    // The first movie's end clears the pause flag and the second's request sets it, so a flag
    // still set afterwards shows that they happened in that order.
    Play("second.mp4", 3);
    EXPECT_EQ(nullptr, m_Root.presentedViewController()) << "the first is dismissed";
    EXPECT_TRUE(s_MovieEnginePaused) << "the second pauses again";
    TestVideoPlayer& second = StartAndBecomeReady();
    EXPECT_EQ("file:///Apps/Game.app/Data/Raw/second.mp4", second.loadedUrl);
    EXPECT_EQ(2, TestVideoPlayer::MadeCount());
    FinishFullScreenMovieForTests();

    TestVideoPlayer::ResetCounts();
    Play("early.mp4", 0);
    // Both starts are queued when the loop runs. The early one finds m_Finished set and returns
    // before making a player, so the count is 1 and not 2.
    Play("late.mp4", 0);
    NSRunLoop::currentRunLoop().runUntilDate(0.0);
    EXPECT_EQ(1, TestVideoPlayer::MadeCount()) << "only the newer movie starts";
    EXPECT_EQ("file:///Apps/Game.app/Data/Raw/late.mp4", TestVideoPlayer::Latest()->loadedUrl);
    EXPECT_TRUE(NuvroIsFullScreenMoviePlaying());
}

TEST_F(FullScreenMoviePlaybackTest, TheUsersDismissalEndsTheMovieAndAStalledMovieIsAskedToGoOn)
{
    Play("intro.mp4", 0);
    TestVideoPlayer& player = StartAndBecomeReady();
    NuvroResumeFullScreenMovie();
    EXPECT_EQ(0, player.resumeCount) << "a playing movie needs no resume";
    // A resume is passed on only to a player that is not playing, so the count moves from 0 to 1
    // only after the stall.
    player.Stall();
    NuvroResumeFullScreenMovie();
    EXPECT_EQ(1, player.resumeCount);

    // A dismissal from outside reaches the movie through its transitioning delegate, not through
    // the player.
    GetFullScreenMovieViewController()->dismiss();
    EXPECT_FALSE(NuvroIsFullScreenMoviePlaying());
    EXPECT_FALSE(s_MovieEnginePaused);
    // With no current movie the request must do nothing.
    NuvroResumeFullScreenMovie();
}

TEST_F(FullScreenMoviePlaybackTest, AFittedVideoOfTheScreensAspectFillsItAndWithoutMediaTheMovieEndsAtOnce)
{
    Play("intro.mp4", 0, 1);
    // The video has the size of the screen, so the aspects agree and scaling mode 1 turns from
    // fitting to filling.
    StartAndBecomeReady(CGSize{1136, 640});
    EXPECT_EQ(std::string(AVLayerVideoGravityResizeAspectFill), GetFullScreenMovieViewController()->videoGravity);
    FinishFullScreenMovieForTests();

    struct Case
    {
        int32_t scalingMode;
        const char* gravity;
    };
    // These run with the 640x480 video, whose aspect differs from the screen's, so the fill seen
    // for modes 0 and 2 comes from the mode itself.
    const Case cases[] = {{0, AVLayerVideoGravityResizeAspectFill}, {2, AVLayerVideoGravityResizeAspectFill}, {3, AVLayerVideoGravityResize}};
    for (const Case& c : cases)
    {
        Play("intro.mp4", 0, c.scalingMode);
        StartAndBecomeReady();
        EXPECT_EQ(std::string(c.gravity), GetFullScreenMovieViewController()->videoGravity) << c.scalingMode;
        FinishFullScreenMovieForTests();
    }

    // The default player has no media: its load fails, and the movie ends and resumes the engine.
    Shell::SetVideoPlayerFactory(nullptr);
    InstallFullScreenMoviePlayback();
    // Goes in through the engine's script entry, so the installed function table is covered too.
    Handheld::PlayFullScreenMovie(core::string("intro.mp4"), ColorRGBA32(0, 0, 0, 255), 0, 1);
    // The failure shows only after the run loop turns, as nothing is loaded within the call.
    EXPECT_TRUE(NuvroIsFullScreenMoviePlaying());
    NSRunLoop::currentRunLoop().runUntilDate(0.0);
    EXPECT_FALSE(NuvroIsFullScreenMoviePlaying());
    EXPECT_FALSE(s_MovieEnginePaused);
    // TearDown does not uninstall the engine's movie player, so it is done here.
    SetFullScreenMoviePlayer(nullptr);
}
} // namespace
