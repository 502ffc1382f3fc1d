#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Modules/Video/VideoMediaLoaderRules.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(VideoMediaLoaderRules, BackslashesAreWarnedAboutOnceAndBecomeSlashes)
{
    CreateGlobalFileSystem();
    LogCapture log;
    bool isHttp = true;
    const core::string url = MakeVideoPlatformURL("clips\\a.mp4", isHttp);
    EXPECT_FALSE(isHttp);
    EXPECT_EQ(1, log.Count("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\nclips\\a.mp4\n"));
    const std::string text(url.c_str());
    ASSERT_GE(text.size(), 11u);
    EXPECT_EQ("clips/a.mp4", text.substr(text.size() - 11)) << text;
    EXPECT_EQ(std::string::npos, text.find('\\'));
    EXPECT_EQ(std::string::npos, text.find("://")) << "a local path, not a URL";
    DestroyGlobalFileSystem();
}

TEST(VideoMediaLoaderRules, TheBackslashWarningShowsNoCredentials)
{
    LogCapture log;
    bool isHttp = false;
    const core::string url = MakeVideoPlatformURL("https://ann:secret@cdn.example\\clips\\a.mp4?t=1", isHttp);
    EXPECT_TRUE(isHttp);
    EXPECT_EQ(std::string("https://ann:secret@cdn.example/clips/a.mp4?t=1"), url.c_str()) << "the platform gets the URL whole";
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ(std::string::npos, log.Records()[0].message.find("secret"));
    EXPECT_NE(std::string::npos, log.Records()[0].message.find("cdn.example\\clips\\a.mp4?t=1"));
}

TEST(VideoMediaLoaderRules, RemoteURLsAreKnownWhateverTheirCase)
{
    struct Case
    {
        const char* url;
        bool http;
        int keys;
    };
    const Case cases[] = {
        {"HTTP://cdn.example/a.mp4", true, 2},
        {"hTTpS://cdn.example/a.mp4", true, 2},
        {"ftp://cdn.example/a.mp4", false, 3},
        {"httpx://cdn.example/a.mp4", false, 3},
    };
    for (const Case& c : cases)
    {
        bool isHttp = false;
        const core::string url = MakeVideoPlatformURL(c.url, isHttp);
        EXPECT_EQ(c.http, isHttp) << c.url;
        const char* keys[3] = {};
        EXPECT_EQ(c.keys, GetVideoAssetKeys(isHttp, keys)) << c.url;
        EXPECT_STREQ("tracks", keys[0]);
        EXPECT_STREQ("playable", keys[1]);
        if (c.http)
        {
            EXPECT_EQ(std::string(c.url), url.c_str()) << "kept as given";
        }
    }
    bool isHttp = true;
    EXPECT_TRUE(MakeVideoPlatformURL("", isHttp).empty());
    EXPECT_FALSE(isHttp);
}

TEST(VideoMediaLoaderRules, ReadChunksFollowTheDataRatePerFrame)
{
    struct Case
    {
        double rate, fps;
        uint64_t chunk;
    };
    const Case cases[] = {
        {5000000, 25, 262144},          // 200000: nearer to 262144 than to 131072
        {100000, 30, 131072},           // 3333: the floor
        {1e9, 24, 16777216},            // 41666666: the ceiling
        {196608.0 * 10, 10, 262144},    // a tie goes to the larger
        {1e12, 1, 131072},              // above 2^31
        {1000, 0, 131072},              // no frame rate
        {std::nan(""), 30, 131072},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.chunk, ComputeVideoReadChunkSize(c.rate, c.fps)) << c.rate << " at " << c.fps;
}

TEST(VideoMediaLoaderRules, RatesSplitIntoACompositionMultiplierAndAPlayerRate)
{
    struct Case
    {
        float rate;
        int32_t current;
        bool pending;
        int32_t multiplier;
        float playerRate;
    };
    const Case cases[] = {
        {5.0f, 1, false, 4, 1.25f},
        {3.0f, 4, false, 4, 0.75f},
        {1.5f, 4, false, 2, 0.75f},
        {-2.0f, 1, false, 1, -2.0f},
        {1.0f, 1, false, 1, 1.0f},
        {8.0f, 1, true, 1, 8.0f},  // a change waits for its seek
        {0.25f, 8, false, 1, 0.25f},
    };
    for (const Case& c : cases)
    {
        const int32_t multiplier = ChooseVideoCompositionRateMultiplier(c.rate, c.current, c.pending);
        EXPECT_EQ(c.multiplier, multiplier) << c.rate << " from " << c.current;
        EXPECT_FLOAT_EQ(c.playerRate, c.rate / static_cast<float>(multiplier)) << c.rate;
    }
    VideoMediaTime before, after;
    ComputeVideoRateSeekTolerances(-2.0f, 1, 600, before, after);
    EXPECT_DOUBLE_EQ(1.0, before.Seconds()) << "backwards: a second before";
    EXPECT_DOUBLE_EQ(0.0, after.Seconds());
    ComputeVideoRateSeekTolerances(5.0f, 4, 600, before, after);
    EXPECT_DOUBLE_EQ(0.0, before.Seconds());
    EXPECT_DOUBLE_EQ(0.625, after.Seconds());
}

TEST(VideoMediaLoaderRules, DividingATimeCompressesItsScale)
{
    const VideoMediaTime second = VideoMediaTime::Make(600, 600);
    const VideoMediaTime half = DivideVideoMediaTime(second, 2);
    EXPECT_EQ(600, half.value);
    EXPECT_EQ(1200, half.timescale);
    EXPECT_DOUBLE_EQ(0.5, half.Seconds());

    const VideoMediaTime fine = VideoMediaTime::Make(3000, 1500000000);
    const VideoMediaTime halved = DivideVideoMediaTime(fine, 2);
    EXPECT_EQ(1500000000, halved.timescale) << "a scale that would overflow keeps it and divides the seconds";
    EXPECT_DOUBLE_EQ(1e-6, halved.Seconds());

    EXPECT_FALSE(DivideVideoMediaTime(VideoMediaTime::Make(0, 600), 0).IsValid());
    EXPECT_EQ(std::numeric_limits<double>::infinity(), DivideVideoMediaTime(second, 0).Seconds());
    EXPECT_EQ(-std::numeric_limits<double>::infinity(), DivideVideoMediaTime(VideoMediaTime::Make(-5, 600), 0).Seconds());
    EXPECT_FALSE(DivideVideoMediaTime(VideoMediaTime::Invalid(), 2).IsValid());
}

TEST(VideoMediaLoaderRules, ThePlatformClipTimeWrapsWhenLoopingAndStopsJustBeforeTheEnd)
{
    struct Case { double player; double duration; bool loop; double expected; };
    const Case cases[] = {
        {25.5, 10.0, true, 5.5},
        {25.5, 10.0, false, std::nextafter(10.0, 0.0)},
        {10.0, 10.0, false, std::nextafter(10.0, 0.0)},
        {1.5, 1.25, false, 1.25 - 2.220446049250313e-16},
        {4.0, 10.0, false, 4.0},
        {4.0, 0.0, false, 0.0}, // duration not known yet
        {std::numeric_limits<double>::quiet_NaN(), 10.0, true, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeVideoPlatformClipTime(c.player, c.duration, c.loop)) << c.player << " of " << c.duration << (c.loop ? " looping" : "");
    for (double duration : {1.0, 10.0, 3600.0})
        EXPECT_LT(ComputeVideoPlatformClipTime(duration + 1.0, duration, false), duration) << "finished, but before the end of " << duration;

    EXPECT_EQ(74u, ComputeVideoPlatformFrameCount(2.5f, 29.97f));
    EXPECT_EQ(0u, ComputeVideoPlatformFrameCount(0.0f, 30.0f));
    EXPECT_EQ(0u, ComputeVideoPlatformFrameCount(std::numeric_limits<float>::infinity(), 30.0f));
}
} // namespace
