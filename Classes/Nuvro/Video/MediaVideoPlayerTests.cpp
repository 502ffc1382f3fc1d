/*
 * Checks the video player against a short two-colour movie, and the texture cache both alone and
 * against a real main-screen surface. Time is simulated: the players read m_Host as their clock,
 * so a test moves playback by assigning it. Key loading runs inline, while completions and
 * notifications wait for the main run loop, which the tests pump with runUntilDate(0) when they
 * want delivery. The flags, run loop and rendering API are process-wide, so both fixtures restore
 * what they change.
 */
#include "Classes/Nuvro/Video/MediaVideoPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/MetalHelper.h"
#include "Classes/Nuvro/Display/NuvroView.h"
#include "Classes/Nuvro/Video/VideoTextureCacheFunctions.h"
#include "Classes/Nuvro/Video/VideoPlayerView.h"
#include "Platform/AVFoundation/AVNotifications.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The platform media stand-in's test movie: 64 x 48 at 10 frames a second, 1 s red then
// 1 s blue.
std::string MoviePath()
{
    // The root is cut from this source's own path, so the compiler must be given a path with a
    // directory ahead of /Classes/Nuvro/Video/, and moving this file or the movie breaks the
    // lookup. rfind takes the last match, in case the checkout's own path contains the same
    // folders.
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/Classes/Nuvro/Video/")) + "/Platform/AVFoundation/TestData/colours.mp4";
}

// Counts the callbacks and keeps the error texts in order, so a test can tell a missing call from
// a repeated one. The player holds it by reference, so it must outlive the player.
struct RecordingDelegate : public Shell::VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerTryResume() override {}
    void onPlayerError(const std::string& error) override { errors.push_back(error); }
    int ready = 0;
    int finished = 0;
    std::vector<std::string> errors;
};

class MediaVideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NuvroSetSelectedRenderingAPI(apiMetal);
        // Runs each platform job at once on the calling thread. The key loads thus finish inside
        // loadVideo, and only the hop to the main run loop is left for the tests to control.
        AVFoundation::SetAVDispatchFunction([](std::function<void()> job) { job(); });
        NSRunLoop::currentRunLoop().Reset();
        // The flag is shared by all players; left set by an earlier test, it would restart the
        // paused players here.
        MediaVideoPlayer::ResetAudioRouteChangedForTests();
    }
    void TearDown() override
    {
        // The player goes first, while the run loop and notification state it unregisters from are
        // still in place.
        m_Player.reset();
        NSRunLoop::currentRunLoop().Reset();
        AVFoundation::SetAVDispatchFunction(nullptr);
        MediaVideoPlayer::ResetAudioRouteChangedForTests();
        ResetRenderingBridgeForTests();
        NuvroSetSelectedRenderingAPI(0);
    }
    MediaVideoPlayer& Load(const std::string& url)
    {
        // The lambda reads m_Host at each call, so assigning m_Host later moves the player's time.
        // Any earlier player is destroyed by this assignment, and references to it end here.
        m_Player = std::make_unique<MediaVideoPlayer>(m_Delegate, [this] { return m_Host; });
        EXPECT_TRUE(m_Player->loadVideo(url));
        // The keys' completion hops to the main run loop.
        NSRunLoop::currentRunLoop().runUntilDate(0);
        return *m_Player;
    }
    // The colour of a Metal frame texture's middle pixel.
    static const char* ColourOf(int64_t texture)
    {
        const MTLTexture* metal = reinterpret_cast<const MTLTexture*>(texture);
        uint8_t bgra[4] = {};
        // One pixel at (32, 24), the centre of a 64 x 48 frame, away from the edges.
        metal->getBytes(bgra, 4, MTLRegionMake2D(32, 24, 1, 1), 0);
        // Bytes are in blue, green, red, alpha order, so index 2 is red and index 0 is blue. The
        // ranges allow for decoded colours that are slightly off the pure ones.
        if (bgra[2] > 230 && bgra[0] < 25)
            return "red";
        if (bgra[0] > 230 && bgra[2] < 25)
            return "blue";
        return "other";
    }

    RecordingDelegate m_Delegate;
    std::unique_ptr<MediaVideoPlayer> m_Player;
    double m_Host = 0.0;
};
} // namespace

TEST_F(MediaVideoPlayerTest, AMovieBecomesReadyOnTheMainRunLoopWithItsSizeAndDuration)
{
    m_Player = std::make_unique<MediaVideoPlayer>(m_Delegate, [this] { return m_Host; });
    ASSERT_TRUE(m_Player->loadVideo("file://" + MoviePath()));
    // loadVideo has returned true, yet nothing is prepared until the run loop turns: no readiness,
    // no duration and a null player.
    EXPECT_FALSE(m_Player->readyToPlay());
    EXPECT_EQ(0.0f, m_Player->durationSeconds());
    EXPECT_EQ(nullptr, m_Player->player());
    NSRunLoop::currentRunLoop().runUntilDate(0);
    EXPECT_TRUE(m_Player->readyToPlay());
    EXPECT_EQ(1, m_Delegate.ready);
    EXPECT_EQ(64.0f, m_Player->videoSize().width);
    EXPECT_EQ(48.0f, m_Player->videoSize().height);
    EXPECT_FLOAT_EQ(2.0f, m_Player->durationSeconds());
    EXPECT_NE(nullptr, m_Player->player());
    EXPECT_TRUE(m_Player->playVideoPlayer());
    EXPECT_TRUE(m_Player->isPlaying());
    m_Player->pause();
    EXPECT_FALSE(m_Player->isPlaying());
    m_Player->resume();
    EXPECT_TRUE(m_Player->isPlaying());
    EXPECT_TRUE(m_Player->setAudioVolume(0.5f));
    m_Player->unloadPlayer();
    EXPECT_FALSE(m_Player->readyToPlay());
    // Unloading clears m_PlayerReady, so the volume call that worked above is now refused.
    EXPECT_FALSE(m_Player->setAudioVolume(0.5f));
    EXPECT_EQ(0.0f, m_Player->videoSize().width);
}

TEST_F(MediaVideoPlayerTest, FramesBecomeTexturesOfTheFirstSampleAfterThePlayersTime)
{
    MediaVideoPlayer& player = Load("file://" + MoviePath());
    ASSERT_TRUE(player.playToTexture());
    struct Step { double host; bool sameAsBefore; const char* colour; };
    // Playback starts with m_Host at 0, so the host time is also the player's time. At 10 frames a
    // second, 0.05 selects the sample at 0.1, 0.55 the one at 0.6, both red, and 1.55 the one at
    // 1.6, in the blue second.
    const Step steps[] = {
        {0.05, false, "red"},
        {0.05, true, "red"}, // the same player time: nothing is read
        {0.55, false, "red"},
        {1.55, false, "blue"},
    };
    int64_t previous = -1;
    for (const Step& step : steps)
    {
        m_Host = step.host;
        const int64_t texture = player.curFrameTexture();
        ASSERT_NE(0, texture) << step.host;
        if (step.sameAsBefore)
        {
            EXPECT_EQ(previous, texture) << step.host;
        }
        EXPECT_STREQ(step.colour, ColourOf(texture)) << step.host;
        previous = texture;
    }
    // The last sample is at 1.9, so none is later than the player's time. The first call runs the
    // reader dry and releases the texture; the second sees an unchanged time and returns the now
    // empty current texture.
    m_Host = 2.5;
    EXPECT_EQ(0, player.curFrameTexture()) << "after the last sample";
    EXPECT_EQ(0, player.curFrameTexture());
    EXPECT_TRUE(m_Delegate.errors.empty());
}

TEST_F(MediaVideoPlayerTest, APathThatIsNoFileURLPlaysButGivesNoTextures)
{
    LogCapture log;
    MediaVideoPlayer& player = Load(MoviePath());
    ASSERT_TRUE(player.readyToPlay());
    EXPECT_FALSE(MediaVideoPlayer::CanPlayToTexture(MoviePath()));
    EXPECT_TRUE(MediaVideoPlayer::CanPlayToTexture("file://" + MoviePath()));
    EXPECT_FALSE(player.playToTexture());
    EXPECT_NE(std::string::npos, log.ConsoleText().find("[prepareReader]Error: non-file url. no video to texture.\n")) << log.ConsoleText();
    ASSERT_EQ(1u, m_Delegate.errors.size());
    EXPECT_EQ("", m_Delegate.errors[0]) << "a plain text error hands the delegate no error";
    // prepareReader refuses the URL before it creates a reader, and without a reader the frame is
    // 0.
    EXPECT_EQ(0, player.curFrameTexture());
    // The refusal concerns textures only: the movie stays ready and can still be played.
    EXPECT_TRUE(player.playVideoPlayer());
}

TEST_F(MediaVideoPlayerTest, MoviesThatDoNotLoadAreReportedFromPreparation)
{
    LogCapture log;
    // The .invalid domain is reserved and never resolves, so the load fails whatever the network.
    MediaVideoPlayer& player = Load("https://example.invalid/a.mp4");
    EXPECT_FALSE(player.readyToPlay());
    ASSERT_EQ(1u, m_Delegate.errors.size());
    // A text here shows that the platform's own error was passed on; the "Item cannot be played"
    // report would hand over an empty string.
    EXPECT_FALSE(m_Delegate.errors[0].empty());
    EXPECT_NE(std::string::npos, log.ConsoleText().find("[prepareAsset]Error: ")) << log.ConsoleText();
    EXPECT_FALSE(player.playVideoPlayer());
}

TEST_F(MediaVideoPlayerTest, SeeksByWholeSecondsOrByAnyTimestamp)
{
    MediaVideoPlayer& player = Load("file://" + MoviePath());
    struct Case { bool bySeconds; float seconds; AVFoundation::CMTime stamp; double expected; };
    // seekTo works with a time scale of 1, so 1.7 lands on 2 and 0.4 on 0. The timestamp 17/10
    // keeps its own scale and arrives at exactly 1.7.
    const Case cases[] = {
        {true, 1.7f, {}, 2.0},
        {true, 0.4f, {}, 0.0},
        {false, 0.0f, AVFoundation::CMTimeMake(17, 10), 1.7},
    };
    for (const Case& c : cases)
    {
        if (c.bySeconds)
            player.seekTo(c.seconds);
        else
            player.seekToTimestamp(c.stamp);
        // player() returns the AVPlayer as a void pointer, so this cast restores the type it came
        // from. Nothing is playing, so the time read back is the seek target itself.
        auto* system = static_cast<AVFoundation::AVPlayer*>(player.player());
        EXPECT_NEAR(c.expected, AVFoundation::CMTimeGetSeconds(system->currentTime()), 1e-6) << c.seconds;
    }
}

TEST_F(MediaVideoPlayerTest, AfterAnAudioRouteChangeAStoppedTexturePlaybackPlaysAgain)
{
    MediaVideoPlayer& player = Load("file://" + MoviePath());
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    m_Host = 0.1;
    // The paused player's time is still 0 although the host has moved on, and with no route change
    // recorded this call must leave it stopped.
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying()) << "no route change yet";
    MediaVideoPlayer::audioRouteChanged();
    // The player's time has not changed since the last call, so this also proves that the restart
    // happens before the early return for an unchanged time.
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(MediaVideoPlayerTest, PixelFormatsOtherThanColourAndHalfFloatMakeNoTexture)
{
    LogCapture log;
    // Used directly, with no player or reader, so that the pixel format is the only thing that
    // varies.
    CMVideoSampling sampling;
    CMVideoSampling_Init(&sampling);
    ASSERT_NE(nullptr, sampling.cvTextureCache);
    struct Case { CoreVideo::OSType format; bool texture; const char* printed; };
    const Case cases[] = {
        {CoreVideo::kCVPixelFormatType_32BGRA, true, nullptr},
        {CoreVideo::kCVPixelFormatType_32ARGB, false, "CMVideoSampling_SampleBuffer: unexpected pixel format '"},
    };
    for (const Case& c : cases)
    {
        CoreVideo::CVPixelBufferRef image = nullptr;
        ASSERT_EQ(CoreVideo::kCVReturnSuccess, CoreVideo::CVPixelBufferCreate(8, 4, c.format, &image));
        int width = 0, height = 0;
        const intptr_t texture = CMVideoSampling_SampleBuffer(&sampling, image, &width, &height);
        EXPECT_EQ(c.texture, texture != 0) << c.format;
        // The size is reported for the refused format too, though no texture is made.
        EXPECT_EQ(8, width);
        EXPECT_EQ(4, height);
        EXPECT_EQ(texture, CMVideoSampling_CurrentTexture(&sampling));
        // Creation gives one reference and the sampling record holds another. A texture adds a
        // third, which is subtracted: 3 - 1 for the accepted format and 2 - 0 for the refused one,
        // both 2.
        EXPECT_EQ(2, CoreVideo::CVPixelBufferGetRetainCount(image) - (c.texture ? 1 : 0)) << "the record keeps the image";
        if (c.printed != nullptr)
        {
            EXPECT_NE(std::string::npos, log.ConsoleText().find(c.printed)) << log.ConsoleText();
        }
        // Gives up only the test's own reference; the record keeps the image until the next sample
        // or the final release.
        CoreVideo::CVPixelBufferRelease(image);
    }
    CMVideoSampling_Release(&sampling);
    EXPECT_EQ(nullptr, sampling.cvTextureCache);
    EXPECT_EQ(nullptr, sampling.cvImageBuffer);
}

TEST_F(MediaVideoPlayerTest, APlayIntoAViewTellsTheDelegateOfTheEndOnceAndLeavesThePlayerThere)
{
    m_Player = std::make_unique<MediaVideoPlayer>(m_Delegate, [this] { return m_Host; });
    VideoPlayerView view;
    // No movie has been loaded, so the call must fail before it hands the view anything.
    EXPECT_FALSE(m_Player->playToView(view)) << "not ready";
    EXPECT_EQ(nullptr, view.player());
    MediaVideoPlayer& player = Load("file://" + MoviePath());
    ASSERT_TRUE(player.playToView(view));
    EXPECT_EQ(player.player(), view.player().get());
    EXPECT_TRUE(player.isPlaying());

    struct Step { double host; int finished; };
    // The movie lasts 2 s: at 1.5 it is still running, at 2.5 the end has passed and is told, and
    // at 3.0 it must not be told again.
    const Step steps[] = {{1.5, 0}, {2.5, 1}, {3.0, 1}};
    for (const Step& step : steps)
    {
        m_Host = step.host;
        NSRunLoop::currentRunLoop().runUntilDate(0);
        EXPECT_EQ(step.finished, m_Delegate.finished) << "at " << step.host;
    }
    EXPECT_TRUE(player.readyToPlay()) << "not let go";
    EXPECT_NEAR(2.0, AVFoundation::CMTimeGetSeconds(view.player()->currentTime()), 1e-6) << "not rewound";

    // Replayed after a rewind, it tells the end again.
    player.rewind();
    // The rewind happened at host time 3.0, so the two-second movie ends again at 5.0. No new play
    // call is needed.
    m_Host = 5.0;
    NSRunLoop::currentRunLoop().runUntilDate(0);
    EXPECT_EQ(2, m_Delegate.finished);
}

TEST_F(MediaVideoPlayerTest, AViewKeepsItsPlayerButAnOldOrUnloadedMovieNoLongerReachesTheDelegate)
{
    MediaVideoPlayer& player = Load("file://" + MoviePath());
    VideoPlayerView firstView;
    ASSERT_TRUE(player.playToView(firstView));
    // Holding the old player also keeps its address in use, so the later comparison with the new
    // player's address cannot match by reuse.
    const std::shared_ptr<AVFoundation::AVPlayer> first = firstView.player();

    // A second movie in the same player: the view still shows the first, whose end is no
    // longer the delegate's.
    EXPECT_TRUE(player.loadVideo("file://" + MoviePath()));
    NSRunLoop::currentRunLoop().runUntilDate(0);
    ASSERT_TRUE(player.readyToPlay());
    EXPECT_EQ(2, m_Delegate.ready) << "the delegate hears once that the second movie is ready";
    ASSERT_NE(player.player(), first.get());
    VideoPlayerView secondView;
    ASSERT_TRUE(player.playToView(secondView));
    // Both movies now run from host time 0 and have ended by 2.5. The count of 1 therefore shows
    // that the first item's end observer was really removed.
    first->seekToTime(AVFoundation::CMTimeMake(0, 1));
    first->play();
    m_Host = 2.5;
    NSRunLoop::currentRunLoop().runUntilDate(0);
    EXPECT_EQ(1, m_Delegate.finished) << "only the second movie's end";

    // Unloaded, the player's view keeps a valid player whose end reaches nobody.
    m_Delegate.finished = 0;
    player.unloadPlayer();
    const std::shared_ptr<AVFoundation::AVPlayer> second = secondView.player();
    ASSERT_NE(nullptr, second);
    // Unloading paused this player, so it is rewound and started by hand. From host time 2.5 it
    // ends at 4.5, before the 5.0 set below.
    second->seekToTime(AVFoundation::CMTimeMake(0, 1));
    second->play();
    m_Host = 5.0;
    NSRunLoop::currentRunLoop().runUntilDate(0);
    EXPECT_EQ(0, m_Delegate.finished);
    // Proves that the movie did reach its end, so the zero count means that nobody was told, not
    // that nothing happened.
    EXPECT_NEAR(2.0, AVFoundation::CMTimeGetSeconds(second->currentTime()), 1e-6);
}

TEST_F(MediaVideoPlayerTest, TheAudioRouteChangeNotificationRestartsAStoppedTexturePlayback)
{
    MediaVideoPlayer& player = Load("file://" + MoviePath());
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    m_Host = 0.1;
    // The handler ignores the reason, so the one posted here stands for any other.
    AVFoundation::AVPostAudioRouteChange(AVFoundation::AVAudioSessionRouteChangeReasonNewDeviceAvailable);
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying()) << "the notification waits for the run loop";
    NSRunLoop::currentRunLoop().runUntilDate(0);
    m_Host = 0.2;
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying()) << "any reason";
}

// The main screen's Metal surface, built as the shell builds it, whose colour format the
// colour frames follow.
class VideoTextureCacheDisplayTest : public ::testing::Test
{
protected:
    // The order matters: the rendering API is chosen before the view class is initialised for it,
    // the main display gets its window and view before rendering is set up, and the surface is
    // recreated last, when all of these exist.
    void SetUp() override
    {
        DeviceProfile profile;
        profile.screenWidth = 375.0f;
        profile.screenHeight = 667.0f;
        profile.scale = 2.0f;
        SetDeviceProfile(profile);
        ResetIosScreenState();
        ResetDisplayListForTests();
        NuvroSetSelectedRenderingAPI(apiMetal);
        NuvroRenderingView::InitializeForAPI(apiMetal);
        SetRealGfxDevice(&m_Device);
        m_Manager = &DisplayManager::Initialize();
        m_Window = std::make_unique<UIView>(CGRect{0.0f, 0.0f, 375.0f, 667.0f});
        m_View = NuvroView::initFromMainScreen();
        m_Manager->mainDisplay()->createWithWindow(m_Window.get(), m_View.get());
        SetupRenderingMTL();
        NuvroGfxInitedCallback();
        m_View->recreateRenderingSurface();
    }
    void TearDown() override
    {
        // The display manager goes before the view and window, which it was given as raw pointers.
        UIScreen::DisconnectAllScreensForTests();
        DisplayManager::DestroyForTests();
        m_View.reset();
        m_Window.reset();
        ResetRenderingBridgeForTests();
        SetDisplayDeviceSupport(false, false);
        // The global device pointer refers to m_Device, which dies with the fixture, so it must be
        // cleared here.
        SetRealGfxDevice(nullptr);
        NuvroSetSelectedRenderingAPI(0);
        NuvroRenderingView::InitializeForAPI(0);
        ResetDeviceProfile();
        ResetIosScreenState();
        ResetDisplayListForTests();
    }

    RecordingGfxDevice m_Device;
    DisplayManager* m_Manager = nullptr;
    std::unique_ptr<UIView> m_Window;
    std::unique_ptr<NuvroView> m_View;
};

TEST_F(VideoTextureCacheDisplayTest, ColourFramesTakeTheMainSurfacesColourFormatIn8BitsAChannel)
{
    struct Case { int32_t wideColor, srgb; uint32_t surfaceFormat; MTLPixelFormat frameFormat; };
    const Case cases[] = {
        {0, 0, MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm},
        {0, 1, MTLPixelFormatBGRA8Unorm_sRGB, MTLPixelFormatBGRA8Unorm_sRGB},
        // Wide-colour formats cannot view 8-bit frames: their 8-bit form of the same encoding.
        {1, 0, MTLPixelFormatBGR10_XR, MTLPixelFormatBGRA8Unorm},
        {1, 1, MTLPixelFormatBGR10_XR_sRGB, MTLPixelFormatBGRA8Unorm_sRGB},
    };
    // Turned on for the wide-colour cases and turned off again in TearDown.
    SetDisplayDeviceSupport(true, true);
    CoreVideo::CVPixelBufferRef image = nullptr;
    ASSERT_EQ(CoreVideo::kCVReturnSuccess, CoreVideo::CVPixelBufferCreate(8, 4, CoreVideo::kCVPixelFormatType_32BGRA, &image));
    // One cache and one image serve all four cases, so a different frame format can come only from
    // the surface.
    void* cache = CreateVideoTextureCache();
    ASSERT_NE(nullptr, cache);
    for (const Case& c : cases)
    {
        // The screen's surface built again in that format, as a change of its colour
        // settings builds it.
        NuvroDisplaySurfaceMTL* surface = m_Manager->mainDisplay()->surfaceMTL();
        ASSERT_NE(nullptr, surface);
        // Both settings are written before the surface is released and built again, because the
        // build takes its colour format from them.
        surface->wideColor = c.wideColor;
        surface->srgb = c.srgb;
        ReleaseSystemSurfaceMTL(surface);
        BuildSystemSurfaceMTL(surface);
        // Confirms the surface's format first; without it, a wrong frame format could not be told
        // from a surface that was never rebuilt as asked.
        ASSERT_EQ(c.surfaceFormat, surface->colorFormat) << c.wideColor << c.srgb;
        void* texture = CreateColorTextureFromImage(cache, image, 8, 4);
        ASSERT_NE(nullptr, texture) << c.wideColor << c.srgb;
        EXPECT_EQ(c.frameFormat, reinterpret_cast<const MTLTexture*>(GetTextureFromCVTextureCache(texture))->pixelFormat()) << c.wideColor << c.srgb;
        // Each texture is released before the next case, and all of them before the cache that
        // made them.
        ReleaseVideoCacheTexture(texture);
    }
    ReleaseVideoTextureCache(cache);
    CoreVideo::CVPixelBufferRelease(image);
}
