#include "Modules/Video/VideoPlatformPlayback.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Video/TestVideoMetalGpu.h"
#include "Modules/Video/VideoByteRangeServing.h"
#include "Modules/Video/VideoDecodeShader.h"
#include "Modules/Video/VideoDecodeShaderTestFixture.h"
#include "Modules/Video/VideoMediaLoader.h"
#include "Platform/AVFoundation/AVMedia.h"
#include "Platform/AVFoundation/AVNotifications.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The platform media stand-in's test movies: 64 x 48 at 10 frames a second, 1 s red then
// 1 s blue (and a split-alpha one of 128 x 48 whose right half is white, then black).
std::string MoviePath(const char* name)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/Modules/Video/")) + "/Platform/AVFoundation/TestData/" + name;
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool DecodeShaderThere()
{
    return true;
}

bool DecodeShaderMissing()
{
    return false;
}

struct PlatformPlaybackFixture : public ::testing::Test
{
    VideoPlaybackRequest Request(const std::string& path, uint64_t offset = 0, uint64_t size = 0, bool splitAlpha = false)
    {
        VideoPlaybackRequest request;
        request.path = path.c_str();
        request.offset = offset;
        request.size = size;
        request.splitAlpha = splitAlpha;
        request.kind = 0;
        request.callbacks.reachedEnd = [](void* userData) { ++static_cast<PlatformPlaybackFixture*>(userData)->reachedEnd; };
        request.callbacks.ready = [](void* userData) { ++static_cast<PlatformPlaybackFixture*>(userData)->ready; };
        request.callbacks.error = [](void* userData, const char* message) { static_cast<PlatformPlaybackFixture*>(userData)->errors.push_back(message); };
        request.callbacks.userData = this;
        return request;
    }
    std::unique_ptr<VideoPlatformPlayback> Make(const VideoPlaybackRequest& request)
    {
        return std::make_unique<VideoPlatformPlayback>(request, [this] { return host; }, &DecodeShaderThere);
    }
    // Opening takes a frame for the keys and one for the output.
    void Open(VideoPlatformPlayback& playback)
    {
        for (int frame = 0; frame < 4 && !playback.IsReady(); ++frame)
            playback.Update();
        ASSERT_TRUE(playback.IsReady());
    }
    // One frame as the playback manager runs it: the platform's notifications, then the
    // playback's update.
    void Frame(VideoPlatformPlayback& playback)
    {
        VideoPlatformPlaybackFactory([this] { return host; }).ProcessPlatformEvents();
        playback.Update();
    }
    // A bundle holding the movie between other bytes, at the offset; the file is removed
    // with the fixture.
    std::string WriteBundle(const char* movie, size_t before, size_t after)
    {
        const std::vector<char> bytes = FileBytes(MoviePath(movie));
        EXPECT_FALSE(bytes.empty());
        movieSize = bytes.size();
        bundle = ::testing::TempDir() + "PlatformPlaybackBundle_" + std::to_string(::getpid()) + ".bundle";
        std::ofstream out(bundle, std::ios::binary);
        const std::vector<char> filler(std::max(before, after), 'x');
        out.write(filler.data(), static_cast<std::streamsize>(before));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.write(filler.data(), static_cast<std::streamsize>(after));
        return bundle;
    }
    void SetUp() override
    {
        CreateGlobalFileSystem();
        // The served pieces' buffers are pooled; no trim thread runs behind the tests.
        SetVideoReadBufferTimer(VideoReadBufferTimer{[] {}, [] {}});
        // The platform's key loads complete at once unless a test holds them.
        AVFoundation::SetAVDispatchFunction([this](std::function<void()> job) {
            if (holdJobs)
                heldJobs.push_back(std::move(job));
            else
                job();
        });
    }
    void TearDown() override
    {
        AVFoundation::SetAVDispatchFunction(nullptr);
        ClearVideoReadBufferPool();
        SetVideoReadBufferTimer(VideoReadBufferTimer());
        if (!bundle.empty())
            std::remove(bundle.c_str());
        DestroyGlobalFileSystem();
    }
    // Runs the held jobs on threads of their own, as the platform does, and waits for them.
    void RunHeldJobsOnThreads()
    {
        std::vector<std::function<void()>> jobs;
        jobs.swap(heldJobs);
        std::vector<std::thread> threads;
        for (std::function<void()>& job : jobs)
            threads.emplace_back(std::move(job));
        for (std::thread& thread : threads)
            thread.join();
    }
    bool holdJobs = false;
    std::vector<std::function<void()>> heldJobs;
    double host = 0.0;
    int reachedEnd = 0;
    int ready = 0;
    std::vector<std::string> errors;
    std::string bundle;
    size_t movieSize = 0;
};

// Red or blue within the few steps MPEG-4 keeps colours to.
const char* ColourOf(const Image& image)
{
    const uint8_t* pixel = image.GetImageData();
    if (pixel[0] > 230 && pixel[2] < 25)
        return "red";
    if (pixel[2] > 230 && pixel[0] < 25)
        return "blue";
    return "other";
}
} // namespace

TEST_F(PlatformPlaybackFixture, APlayingMovieIsDecodedFrameByFrameAtThePlayersTime)
{
    std::unique_ptr<VideoPlatformPlayback> made = Make(Request(MoviePath("colours.mp4")));
    VideoPlatformPlayback& playback = *made;
    ASSERT_EQ(0, playback.GetStatus());
    Open(playback);
    EXPECT_EQ(64u, playback.GetWidth());
    EXPECT_EQ(48u, playback.GetHeight());
    EXPECT_FLOAT_EQ(10.0f, playback.GetFrameRate());
    EXPECT_EQ(20u, playback.GetFrameCount());
    playback.Play();

    struct Step { double hostAdvance; bool newFrame; int64_t frame; const char* colour; };
    const Step steps[] = {
        {0.0, true, 0, "red"},
        {0.05, false, 0, nullptr},   // still the first frame
        {0.05, true, 1, "red"},
        {0.85, true, 9, "red"},
        {0.1, true, 10, "blue"},
        {0.5, true, 15, "blue"},
    };
    for (const Step& step : steps)
    {
        host += step.hostAdvance;
        int64_t frame = -1;
        ASSERT_EQ(step.newFrame, playback.TryGetFrame(nullptr, frame)) << "at " << host;
        if (!step.newFrame)
            continue;
        EXPECT_EQ(step.frame, frame) << "at " << host;
        EXPECT_STREQ(step.colour, ColourOf(playback.GetPresentedImage())) << "at " << host;
        EXPECT_EQ(64, playback.GetPresentedImage().GetWidth());
    }
}

TEST_F(PlatformPlaybackFixture, SeeksGoToExactFrameTimesAndBack)
{
    std::unique_ptr<VideoPlatformPlayback> made = Make(Request(MoviePath("colours.mp4")));
    VideoPlatformPlayback& playback = *made;
    Open(playback);
    int seeks = 0;
    auto counted = [](void* userData) { ++*static_cast<int*>(userData); };
    struct Case { bool byFrame; double where; int64_t frame; const char* colour; };
    const Case cases[] = {
        {true, 13, 13, "blue"}, {false, 0.3, 3, "red"}, {true, 10, 10, "blue"}, {false, 0.95, 9, "red"},
    };
    for (const Case& c : cases)
    {
        if (c.byFrame)
            playback.SeekToFrame(static_cast<int64_t>(c.where), counted, &seeks);
        else
            playback.SeekToTime(counted, &seeks, c.where);
        int64_t frame = -1;
        ASSERT_TRUE(playback.TryGetFrame(nullptr, frame)) << c.where;
        EXPECT_EQ(c.frame, frame) << c.where;
        EXPECT_STREQ(c.colour, ColourOf(playback.GetPresentedImage())) << c.where;
        EXPECT_FALSE(playback.TryGetFrame(nullptr, frame)) << "nothing new since";
    }
    EXPECT_EQ(0, seeks) << "seeks finish from the update queue";
    playback.Update();
    EXPECT_EQ(4, seeks);
}

TEST_F(PlatformPlaybackFixture, TheEndCallsReachedEndAndALoopingPlaybackStartsOver)
{
    for (bool loop : {false, true})
    {
        reachedEnd = 0;
        host = 0.0;
        std::unique_ptr<VideoPlatformPlayback> made = Make(Request(MoviePath("colours.mp4")));
        VideoPlatformPlayback& playback = *made;
        Open(playback);
        playback.SetLoop(loop);
        playback.Play();
        host = 1.5;
        Frame(playback);
        EXPECT_EQ(0, reachedEnd);
        host = 2.5;
        playback.Update();
        EXPECT_EQ(0, reachedEnd) << "the end arrives as the platform's notification";
        Frame(playback);
        EXPECT_EQ(1, reachedEnd) << loop;
        Frame(playback);
        EXPECT_EQ(1, reachedEnd) << loop;
        EXPECT_EQ(loop, playback.IsPlaying());
        EXPECT_NEAR(loop ? 0.0 : playback.GetDuration(), playback.GetTime(), 1e-3) << loop;
    }
}

TEST_F(PlatformPlaybackFixture, FastRatesCompressTheCompositionWhileTheClipTimeStaysTheClips)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours.mp4")));
    Open(*playback);
    const std::shared_ptr<AVFoundation::AVPlayerItem> item = playback->GetLoader().GetPlayerItem();
    ASSERT_NE(nullptr, item->composition()) << "a playable movie plays through a composition";
    EXPECT_NEAR(2.0, AVFoundation::CMTimeGetSeconds(item->duration()), 1e-6) << "not compressed at rate 1";
    playback->Play();
    host = 0.5;
    Frame(*playback);
    // Each rate: the item's compression, then the clip time after 0.2 s of the host clock
    // and the frame shown there.
    struct Step { float rate; double itemSeconds; double clipAfter; int64_t frame; const char* colour; };
    const Step steps[] = {
        {5.0f, 0.5, 1.5, 15, "blue"},  // multiplier 4, the player at 1.25
        {3.0f, 0.5, 1.5 + 0.6, 0, nullptr}, // keeps 4, the player at 0.75 (past the end: not shown)
    };
    double clip = 0.5;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.rate);
        playback->SetPlaybackRate(step.rate);
        EXPECT_NEAR(step.itemSeconds, AVFoundation::CMTimeGetSeconds(item->duration()), 1e-6);
        EXPECT_NEAR(clip, playback->GetTime(), 1e-3) << "the position is kept across the change";
        Frame(*playback);
        host += 0.2;
        clip = step.clipAfter;
        if (step.colour == nullptr)
            break;
        int64_t frame = -1;
        ASSERT_TRUE(playback->TryGetFrame(nullptr, frame));
        EXPECT_EQ(step.frame, frame);
        EXPECT_STREQ(step.colour, ColourOf(playback->GetPresentedImage()));
        EXPECT_NEAR(clip, playback->GetTime(), 1e-3);
    }
    // Back to a slow rate: 1.5 is at most half of 4, so the multiplier becomes 2.
    host = 10.0;
    playback->SeekToTime(nullptr, nullptr, 0.2);
    Frame(*playback);
    playback->SetPlaybackRate(1.5f);
    EXPECT_NEAR(1.0, AVFoundation::CMTimeGetSeconds(item->duration()), 1e-6);
    Frame(*playback);
    host += 0.4;
    EXPECT_NEAR(0.2 + 0.6, playback->GetTime(), 1e-3);
}

TEST_F(PlatformPlaybackFixture, AnEndArrivingWhileTheMultiplierChangesCountsOnceTheSeekLandedAtTheEnd)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours.mp4")));
    Open(*playback);
    playback->Play();
    host = 1.95;
    Frame(*playback);
    EXPECT_EQ(0, reachedEnd);
    // Rate 4: the item is compressed four times and its position sought again; the end
    // comes before that seek has landed.
    playback->SetPlaybackRate(4.0f);
    host += 0.1;
    Frame(*playback);
    EXPECT_EQ(0, reachedEnd) << "not while the change waits";
    Frame(*playback);
    EXPECT_EQ(1, reachedEnd) << "the player was still at the end once the seek landed";
    Frame(*playback);
    EXPECT_EQ(1, reachedEnd);
    EXPECT_FALSE(playback->IsPlaying());
}

TEST_F(PlatformPlaybackFixture, MoviesThePlatformCannotPlayFailWithCannotReadFileAfterTheTracksRetries)
{
    struct Case { std::string path; const char* shown; };
    const Case cases[] = {
        {MoviePath("missing.mp4"), "file://"},
        {std::string(__FILE__), "file://"},
        {"https://user:secret@example.invalid/a.mp4?token=1", "https://example.invalid/a.mp4?token=1"},
    };
    for (const Case& c : cases)
    {
        errors.clear();
        std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(c.path));
        EXPECT_EQ(0, playback->GetStatus()) << "opening goes on: " << c.path;
        // The "tracks" key is retried four times without a word, one frame each.
        for (int frame = 0; frame < 5; ++frame)
        {
            EXPECT_TRUE(errors.empty()) << c.path << " frame " << frame;
            playback->Update();
        }
        EXPECT_EQ(2, playback->GetStatus()) << c.path;
        ASSERT_EQ(1u, errors.size()) << c.path;
        EXPECT_EQ(0u, errors[0].find("Player failed to load \"")) << errors[0];
        EXPECT_NE(std::string::npos, errors[0].find(c.shown)) << errors[0];
        EXPECT_EQ(std::string::npos, errors[0].find("secret")) << errors[0];
        EXPECT_FALSE(playback->IsReady());
        int64_t frame = -1;
        EXPECT_FALSE(playback->TryGetFrame(nullptr, frame));
        playback->Play();
        EXPECT_FALSE(playback->IsReady());
        playback->Update();
        EXPECT_EQ(1u, errors.size()) << "reported once";
    }
    VideoPlatformPlaybackFactory factory([this] { return host; });
    for (int kind : {0, 1})
        EXPECT_TRUE(factory.CanCreate(kind, false)) << kind;
    for (int kind : {3, 4, 6})
        EXPECT_FALSE(factory.CanCreate(kind, false)) << kind;
}

TEST_F(PlatformPlaybackFixture, OpeningRunsInStagesAndAPlayAskedForEarlyStartsWhenReady)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours.mp4")));
    playback->Play();
    playback->SetLoop(true);
    EXPECT_FALSE(playback->IsReady());
    EXPECT_EQ(0u, playback->GetWidth()) << "nothing is known before the tracks are read";
    EXPECT_EQ(1000000000, playback->GetLoader().GetTimeScale());
    playback->Update(); // the keys loaded: item and player
    EXPECT_FALSE(playback->IsReady());
    EXPECT_EQ(0, ready);
    EXPECT_EQ(64u, playback->GetWidth());
    playback->Update(); // the output
    EXPECT_TRUE(playback->IsReady());
    EXPECT_EQ(1, ready);
    EXPECT_TRUE(playback->IsPlaying()) << "the early play starts by itself";
    EXPECT_FALSE(playback->GetLoop()) << "a loop set before ready is ignored";
    host = 0.55;
    int64_t frame = -1;
    ASSERT_TRUE(playback->TryGetFrame(nullptr, frame));
    EXPECT_EQ(5, frame);
    playback->Update();
    EXPECT_EQ(1, ready);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlatformPlaybackFixture, ClipsInsideABundleAreReadThroughTheByteRangeScheme)
{
    struct Case { size_t before; size_t after; bool wholeRest; };
    const Case cases[] = {{1000, 500, false}, {1000, 0, true}};
    for (const Case& c : cases)
    {
        host = 0.0;
        const std::string path = WriteBundle("colours.mp4", c.before, c.after);
        std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(path, c.before, c.wholeRest ? 0 : movieSize));
        Open(*playback);
        EXPECT_EQ(64u, playback->GetWidth());
        EXPECT_EQ(20u, playback->GetFrameCount());
        EXPECT_EQ(131072u, playback->GetLoader().GetReadChunkSize()) << "a small movie reads the smallest chunks";
        playback->Play();
        for (const auto& step : {std::pair<double, const char*>{0.5, "red"}, {1.5, "blue"}})
        {
            host = step.first;
            int64_t frame = -1;
            ASSERT_TRUE(playback->TryGetFrame(nullptr, frame)) << step.first;
            EXPECT_STREQ(step.second, ColourOf(playback->GetPresentedImage())) << step.first;
        }
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    }
    // A range of a file that is not there fails at once.
    std::unique_ptr<VideoPlatformPlayback> missing = Make(Request(MoviePath("missing.bundle"), 10, 100));
    EXPECT_EQ(2, missing->GetStatus());
}

TEST_F(PlatformPlaybackFixture, SplitAlphaFramesJoinTheirHalvesOnlyWhenOpenedFromAFile)
{
    const std::string path = WriteBundle("colours-alpha.mp4", 64, 0);
    struct Case { bool fromFile; int32_t pass; int presentedWidth; };
    const Case cases[] = {{true, kVideoDecodeFlipRGBASplitToRGBA, 64}, {false, kVideoDecodeFlipRGBAToRGBA, 128}};
    for (const Case& c : cases)
    {
        host = 0.0;
        std::unique_ptr<VideoPlatformPlayback> playback =
            c.fromFile ? Make(Request(path, 64, 0, true)) : Make(Request(MoviePath("colours-alpha.mp4"), 0, 0, true));
        Open(*playback);
        EXPECT_EQ(64u, playback->GetWidth()) << c.fromFile;
        EXPECT_EQ(1, playback->GetPixelFormat()) << c.fromFile;
        EXPECT_EQ(c.pass, playback->GetBlitPass()) << c.fromFile;
        playback->Play();
        for (const auto& step : {std::pair<double, int>{0.5, 255}, {1.5, 0}})
        {
            host = step.first;
            int64_t frame = -1;
            ASSERT_TRUE(playback->TryGetFrame(nullptr, frame));
            const Image& image = playback->GetPresentedImage();
            EXPECT_EQ(c.presentedWidth, image.GetWidth());
            if (c.fromFile)
            {
                EXPECT_NEAR(step.second, image.GetImageData()[3], 12) << "alpha from the right half at " << step.first;
            }
        }
    }
    // The same clip of another playback without the split: its own alpha.
    std::unique_ptr<VideoPlatformPlayback> plain = Make(Request(path, 64, 0, false));
    Open(*plain);
    EXPECT_EQ(128u, plain->GetWidth());
    EXPECT_EQ(0, plain->GetPixelFormat());
}

TEST_F(PlatformPlaybackFixture, WithoutTheDecodeShaderNothingOpens)
{
    std::unique_ptr<VideoPlatformPlayback> playback(new VideoPlatformPlayback(Request(MoviePath("colours.mp4")), [this] { return host; }, &DecodeShaderMissing));
    EXPECT_EQ(8, playback->GetStatus());
    for (int frame = 0; frame < 3; ++frame)
        playback->Update();
    EXPECT_FALSE(playback->IsReady());
    EXPECT_EQ(0u, playback->GetWidth());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlatformPlaybackFixture, AStallSeeksToTheCurrentTimeAndAnAudioRouteLossRestartsPlay)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours.mp4")));
    Open(*playback);
    playback->Play();
    host = 0.75;
    LogCapture log;
    AVFoundation::AVPostPlaybackStalled(playback->GetLoader().GetPlayerItem());
    Frame(*playback);
    EXPECT_EQ(1, log.Count("Video playback stalled at 0.75s. Forcing resume.\n\nUnable to maintain real-time playback of clip."));
    EXPECT_DOUBLE_EQ(0.75, playback->GetTime());
    for (int64_t reason : {AVFoundation::AVAudioSessionRouteChangeReasonNewDeviceAvailable, AVFoundation::AVAudioSessionRouteChangeReasonOldDeviceUnavailable})
        AVFoundation::AVPostAudioRouteChange(reason);
    Frame(*playback);
    EXPECT_EQ(1, log.Count("Restarting video playback after audio device change"));
    EXPECT_TRUE(playback->IsPlaying());
    playback->Pause();
    AVFoundation::AVPostAudioRouteChange(AVFoundation::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    Frame(*playback);
    EXPECT_EQ(1, log.Count("Restarting video playback after audio device change")) << "only while playing";
}

TEST_F(PlatformPlaybackFixture, AFailedPlayToTheEndReportsThePlatformsErrorFromTheMainThread)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours.mp4")));
    Open(*playback);
    playback->Play();
    // Posted on a platform thread; nothing reaches the playback until the run loop turns.
    std::thread platform([&] { AVFoundation::AVPostFailedToPlayToEndTime(playback->GetLoader().GetPlayerItem(), "The media could not be read."); });
    platform.join();
    playback->Update();
    EXPECT_TRUE(errors.empty());
    Frame(*playback);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("Player failed to play to end \"file://" + MoviePath("colours.mp4") + "\"\nThe media could not be read.", errors[0]);
    EXPECT_TRUE(playback->IsPlaying()) << "the playback stays alive";
}

TEST_F(PlatformPlaybackFixture, AMovieCutShortPartWayReportsItsFailedPlayInsteadOfReachingItsEnd)
{
    // The movie's index and a little more than its first half second of frames.
    std::vector<char> bytes = FileBytes(MoviePath("colours.mp4"));
    ASSERT_GT(bytes.size(), 1100u);
    bytes.resize(1100);
    const std::string cut = ::testing::TempDir() + "PlatformPlaybackCut_" + std::to_string(::getpid()) + ".mp4";
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(cut));
    Open(*playback);
    EXPECT_EQ(20u, playback->GetFrameCount()) << "the index still tells the whole movie";
    playback->Play();
    int framesShown = 0;
    for (int frame = 0; frame < 30; ++frame)
    {
        Frame(*playback);
        int64_t shown = -1;
        if (playback->TryGetFrame(nullptr, shown))
        {
            ++framesShown;
            EXPECT_STREQ("red", ColourOf(playback->GetPresentedImage())) << "frame " << shown;
        }
        host += frame < 25 ? 0.1 : 5.0;
    }
    std::remove(cut.c_str());
    EXPECT_EQ(5, framesShown) << "the frames that are there play: 0.0 to 0.4 s";
    // The item's status turning failed is heard first, then the failed play's notification;
    // each is told once.
    ASSERT_EQ(2u, errors.size());
    const std::string statusPrefix = "Error decoding file://" + cut + "\n";
    EXPECT_EQ(statusPrefix, errors[0].substr(0, statusPrefix.size()));
    EXPECT_NE(std::string::npos, errors[0].find("cut short", statusPrefix.size())) << "the item's error follows: " << errors[0];
    const std::string prefix = "Player failed to play to end \"file://" + cut + "\"\n";
    EXPECT_EQ(prefix, errors[1].substr(0, prefix.size()));
    EXPECT_NE(std::string::npos, errors[1].find("cut short", prefix.size())) << "the platform's reason follows: " << errors[1];
    EXPECT_EQ(0, reachedEnd) << "a play that failed never reaches its end";
    EXPECT_EQ(AVFoundation::AVPlayerItemStatusFailed, playback->GetLoader().GetPlayerItem()->status()) << "the item is left failed";
    EXPECT_FALSE(playback->GetLoader().CanStep()) << "a failed item no longer steps";
}

TEST_F(PlatformPlaybackFixture, NotificationsOfAnotherOrAClosedItemReachNoPlayback)
{
    std::unique_ptr<VideoPlatformPlayback> first = Make(Request(MoviePath("colours.mp4")));
    std::unique_ptr<VideoPlatformPlayback> second = Make(Request(MoviePath("colours.mp4")));
    Open(*first);
    Open(*second);
    AVFoundation::AVPostFailedToPlayToEndTime(first->GetLoader().GetPlayerItem(), "first");
    Frame(*second);
    EXPECT_EQ(std::vector<std::string>{"Player failed to play to end \"file://" + MoviePath("colours.mp4") + "\"\nfirst"}, errors) << "only the first's loader";

    errors.clear();
    LogCapture log;
    AVFoundation::AVPostFailedToPlayToEndTime(first->GetLoader().GetPlayerItem(), "gone");
    first.reset();
    AVFoundation::AVPostPlaybackStalled(second->GetLoader().GetPlayerItem());
    second->GetLoader().Close();
    Frame(*second);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(0, log.Count("Video playback stalled at 0.00s. Forcing resume.\n\nUnable to maintain real-time playback of clip."));
}

TEST_F(PlatformPlaybackFixture, KeysLoadedOnAPlatformThreadOpenThePlaybackAtTheNextFrames)
{
    holdJobs = true;
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours.mp4")));
    playback->Update();
    EXPECT_EQ(0u, playback->GetWidth()) << "the keys are still loading";
    RunHeldJobsOnThreads();
    Open(*playback);
    EXPECT_EQ(64u, playback->GetWidth());
    EXPECT_EQ(1, ready);
}

TEST_F(PlatformPlaybackFixture, KeysThePlatformNeverAnswersFailTheLoadAfterThirtySeconds)
{
    holdJobs = true;
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request("https://user:secret@example.invalid/a.mp4?q=1"));
    LogCapture log;
    for (double at : {1.0, 29.9})
    {
        host = at;
        playback->Update();
        EXPECT_TRUE(errors.empty()) << at;
        EXPECT_EQ(0, playback->GetStatus()) << at;
    }
    host = 30.0;
    playback->Update();
    EXPECT_EQ(2, playback->GetStatus());
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("Player failed to load \"https://example.invalid/a.mp4?q=1\"", errors[0]);
    EXPECT_EQ(1, log.Count("Player failed to load \"https://example.invalid/a.mp4?q=1\""));
    // The platform answering after all changes nothing.
    RunHeldJobsOnThreads();
    host = 31.0;
    playback->Update();
    playback->Update();
    EXPECT_EQ(1u, errors.size());
    EXPECT_FALSE(playback->IsReady());

    // A load that completes after its playback went away queues nothing.
    std::unique_ptr<VideoPlatformPlayback> gone = Make(Request(MoviePath("colours.mp4")));
    gone.reset();
    RunHeldJobsOnThreads();
    EXPECT_EQ(0, ready);
}

TEST_F(PlatformPlaybackFixture, AudioTracksRoutedToTheEngineAreTappedIntoTheirProviders)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours-audio.mp4")));
    playback->SetAudioTarget(0, true, true, 0);
    Open(*playback);
    EXPECT_EQ(1u, playback->GetAudioTrackCount());
    EXPECT_EQ("eng", playback->GetAudioLanguageCode(0));
    EXPECT_EQ(2u, playback->GetAudioChannelCount(0));
    EXPECT_EQ(8000u, playback->GetAudioSampleRate(0));
    EXPECT_EQ("", playback->GetAudioLanguageCode(1));
    EXPECT_EQ(0u, playback->GetAudioChannelCount(1));
    EXPECT_EQ(0u, playback->GetAudioSampleRate(1));
    const AudioSampleProviderHandle& provider = playback->GetAudioProvider(0);
    ASSERT_TRUE(provider.IsValid());
    EXPECT_EQ(2u, provider->GetChannelCount());

    playback->StartPlayback();
    host = 0.5;
    playback->Update();
    EXPECT_EQ(4000u, provider->GetAvailableSampleFrameCount());
    std::vector<float> frames(2 * 4000);
    ASSERT_EQ(4000u, provider->ConsumeSampleFrames(frames.data(), frames.size()));
    double left = 0.0, right = 0.0;
    // Past the provider's fade-in.
    for (size_t i = 64; i < 4000; ++i)
    {
        left += double(frames[2 * i]) * frames[2 * i];
        right += double(frames[2 * i + 1]) * frames[2 * i + 1];
    }
    EXPECT_GT(left, 10.0) << "interleaved with the tone first";
    EXPECT_LT(right, 1.0);
    // A tapped track plays nothing of its own: no direct audio.
    EXPECT_EQ(0.0f, playback->GetDirectAudioVolume(0));
    EXPECT_FALSE(playback->GetDirectAudioMute(0));
}

TEST_F(PlatformPlaybackFixture, TracksThePlatformPlaysItselfKeepTheirVolumeAndMute)
{
    std::unique_ptr<VideoPlatformPlayback> playback = Make(Request(MoviePath("colours-audio.mp4")));
    playback->SetAudioTarget(0, true, false, 0);
    Open(*playback);
    EXPECT_TRUE(playback->SupportsDirectAudio());
    EXPECT_FALSE(playback->GetAudioProvider(0).IsValid());
    EXPECT_EQ(1.0f, playback->GetDirectAudioVolume(0));
    struct Step { bool setMute; float volume; bool mute; float expectedVolume; bool expectedMute; };
    const Step steps[] = {
        {false, 0.25f, false, 0.25f, false},
        {true, 0.0f, true, 0.25f, true},
        {false, 0.5f, false, 0.5f, true}, // a volume while muted is kept for later
        {true, 0.0f, false, 0.5f, false},
    };
    for (const Step& step : steps)
    {
        if (step.setMute)
            playback->SetDirectAudioMute(0, step.mute);
        else
            playback->SetDirectAudioVolume(0, step.volume);
        EXPECT_EQ(step.expectedVolume, playback->GetDirectAudioVolume(0));
        EXPECT_EQ(step.expectedMute, playback->GetDirectAudioMute(0));
    }
    playback->SetDirectAudioVolume(3, 0.5f);
    EXPECT_EQ(0.0f, playback->GetDirectAudioVolume(3));
    EXPECT_FALSE(playback->GetDirectAudioMute(3));
}

namespace
{
// A blit the decode pass hands its source to: what the source's native texture (a Metal
// texture of the device's cache) showed in its middle, and the pass.
struct RecordedFrameBlit
{
    TextureID source;
    void* native;
    int pass;
    const char* colour;
};
std::vector<RecordedFrameBlit>* s_FrameBlits = nullptr;

bool RecordFrameBlit(Texture* source, RenderTexture*, int, int32_t, int pass, uint32_t, int, const Vector2f&, const Vector2f&, const char*)
{
    // The recording device keeps a registered native texture as the id's native resource.
    void* native = GetNativeResource(source->GetTextureID().m_ID);
    const char* colour = "none";
    if (const MTLTexture* metal = static_cast<const MTLTexture*>(native))
    {
        uint8_t bgra[4] = {};
        metal->getBytes(bgra, 4, MTLRegionMake2D(32, 24, 1, 1), 0);
        colour = bgra[2] > 230 && bgra[0] < 25 ? "red" : (bgra[0] > 230 && bgra[2] < 25 ? "blue" : "other");
    }
    s_FrameBlits->push_back(RecordedFrameBlit{source->GetTextureID(), native, pass, colour});
    return true;
}

// Platform playbacks drawing into render textures on a recording device standing for
// Metal, with the decode shader there and the blits recorded.
class PlatformPlaybackBlitTest : public VideoDecodeShaderTest
{
protected:
    void SetUp() override
    {
        VideoDecodeShaderTest::SetUp();
        CreateGlobalFileSystem();
        AVFoundation::SetAVDispatchFunction([](std::function<void()> job) { job(); });
        GraphicsBlitFunctions blits = GetGraphicsBlitFunctions();
        blits.blitWithMaterial = &RecordFrameBlit;
        SetGraphicsBlitFunctions(blits);
        s_FrameBlits = &m_Blits;
        MakeFullDecodeShader();
    }
    void TearDown() override
    {
        s_FrameBlits = nullptr;
        AVFoundation::SetAVDispatchFunction(nullptr);
        DestroyGlobalFileSystem();
        VideoDecodeShaderTest::TearDown();
    }
    std::unique_ptr<VideoPlatformPlayback> OpenPlaying(const char* movie)
    {
        VideoPlaybackRequest request;
        request.path = MoviePath(movie).c_str();
        request.kind = 0;
        auto playback = std::make_unique<VideoPlatformPlayback>(request, [this] { return m_Host; }, &DecodeShaderThere);
        for (int frame = 0; frame < 4 && !playback->IsReady(); ++frame)
            playback->Update();
        EXPECT_TRUE(playback->IsReady());
        playback->Play();
        return playback;
    }

    double m_Host = 0.0;
    std::vector<RecordedFrameBlit> m_Blits;
};
} // namespace

TEST_F(PlatformPlaybackBlitTest, FramesAreDrawnFromTheirTexturesOfTheDevicesCacheThroughOneWrapper)
{
    TestVideoMetalGpu gpu;
    gpu.NewCurrentBuffer();
    std::unique_ptr<VideoPlatformPlayback> playback = OpenPlaying("colours.mp4");
    RenderTexture* target = MakeTarget(64, 48);
    struct Step { double host; const char* colour; };
    for (const Step& step : {Step{0.5, "red"}, Step{1.5, "blue"}})
    {
        m_Host = step.host;
        int64_t frame = -1;
        ASSERT_TRUE(playback->TryGetFrame(target, frame)) << step.host;
        ASSERT_FALSE(m_Blits.empty());
        const RecordedFrameBlit& blit = m_Blits.back();
        EXPECT_STREQ(step.colour, blit.colour) << "the cache's texture of the frame at " << step.host;
        EXPECT_EQ(kVideoDecodeFlipRGBAToRGBA, blit.pass);
    }
    ASSERT_EQ(2u, m_Blits.size());
    EXPECT_EQ(m_Blits[0].source, m_Blits[1].source) << "one wrapper shows every frame";
    EXPECT_NE(m_Blits[0].native, m_Blits[1].native) << "rebound to each frame's own texture";
    EXPECT_EQ(2, m_Quads.CountCalls("RegisterNativeTexture"));
    // Gone with its playback: the wrapper lets go of the frame, and the cache goes once the
    // GPU has finished with the frames it holds.
    const int unregistered = m_Quads.CountCalls("UnregisterNativeTexture");
    playback.reset();
    EXPECT_EQ(unregistered + 1, m_Quads.CountCalls("UnregisterNativeTexture"));
    gpu.current->commit();
}

TEST_F(PlatformPlaybackBlitTest, WithoutItsPlatformCacheADeviceGetsNoFrameAndOneWithoutAnyGetsAnUpload)
{
    // A Metal device whose platform cache cannot be made (no Metal device answers): no frame.
    std::unique_ptr<VideoPlatformPlayback> playback = OpenPlaying("colours.mp4");
    RenderTexture* target = MakeTarget(64, 48);
    m_Host = 0.5;
    int64_t frame = -1;
    EXPECT_FALSE(playback->TryGetFrame(target, frame));
    EXPECT_TRUE(m_Blits.empty());

    // A device with no platform texture cache at all draws an upload of the frame.
    m_Quads.SetRenderer(kGfxRendererNull);
    m_Host = 1.5;
    ASSERT_TRUE(playback->TryGetFrame(target, frame));
    ASSERT_EQ(1u, m_Blits.size());
    EXPECT_EQ(0, m_Quads.CountCalls("RegisterNativeTexture")) << "no native texture is bound";
    EXPECT_STREQ("blue", ColourOf(playback->GetPresentedImage()));
}
