#include "Modules/Video/VideoPlatformPlayback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The platform media stand-in's test movies: 64 x 48 at 10 frames a second, 1 s red then
// 1 s blue (and a split-alpha one of 128 x 48).
std::string MoviePath(const char* name)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/Modules/Video/")) + "/Platform/AVFoundation/TestData/" + name;
}

struct PlatformPlaybackFixture : public ::testing::Test
{
    VideoPlaybackRequest Request(const std::string& path)
    {
        VideoPlaybackRequest request;
        request.path = path.c_str();
        request.kind = 0;
        request.callbacks.reachedEnd = [](void* userData) { ++*static_cast<int*>(userData); };
        request.callbacks.userData = &reachedEnd;
        return request;
    }
    double host = 0.0;
    int reachedEnd = 0;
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
    VideoPlatformPlayback playback(Request(MoviePath("colours.mp4")), [this] { return host; });
    ASSERT_EQ(0, playback.GetStatus());
    EXPECT_TRUE(playback.IsReady());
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
    VideoPlatformPlayback playback(Request(MoviePath("colours.mp4")), [this] { return host; });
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
    }
    EXPECT_EQ(4, seeks);
}

TEST_F(PlatformPlaybackFixture, TheEndCallsReachedEndAndALoopingPlaybackStartsOver)
{
    for (bool loop : {false, true})
    {
        reachedEnd = 0;
        host = 0.0;
        VideoPlatformPlayback playback(Request(MoviePath("colours.mp4")), [this] { return host; });
        playback.SetLoop(loop);
        playback.Play();
        host = 1.5;
        playback.Update();
        EXPECT_EQ(0, reachedEnd);
        host = 2.5;
        playback.Update();
        EXPECT_EQ(1, reachedEnd) << loop;
        EXPECT_EQ(loop, playback.IsPlaying());
        EXPECT_NEAR(loop ? 0.0 : playback.GetDuration(), playback.GetTime(), 1e-3) << loop;
    }
}

TEST_F(PlatformPlaybackFixture, MoviesThePlatformCannotPlayGiveCannotReadFile)
{
    for (const std::string& path : {MoviePath("missing.mp4"), std::string(__FILE__), std::string("https://example.invalid/a.mp4")})
    {
        VideoPlatformPlayback playback(Request(path), [this] { return host; });
        EXPECT_EQ(2, playback.GetStatus()) << path;
        EXPECT_FALSE(playback.IsReady());
        int64_t frame = -1;
        EXPECT_FALSE(playback.TryGetFrame(nullptr, frame));
        playback.Play();
        EXPECT_FALSE(playback.IsPlaying());
    }
    VideoPlatformPlaybackFactory factory([this] { return host; });
    for (int kind : {0, 1})
        EXPECT_TRUE(factory.CanCreate(kind, false)) << kind;
    for (int kind : {3, 4, 6})
        EXPECT_FALSE(factory.CanCreate(kind, false)) << kind;
}
