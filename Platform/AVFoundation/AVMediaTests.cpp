#include "Platform/AVFoundation/AVMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace AVFoundation
{
namespace
{
// The movies written by Tools/VideoFixtures/make-video-fixtures.sh: 64 x 48 (128 x 48 with
// its alpha half), 10 frames a second, 1 s red then 1 s blue.
std::string FixturePath(const char* name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/TestData/" + name;
}

std::shared_ptr<AVURLAsset> LoadedAsset(const std::string& url)
{
    auto asset = std::make_shared<AVURLAsset>(url);
    bool completed = false;
    asset->loadValuesAsynchronouslyForKeys({"tracks", "duration", "playable"}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    return asset;
}

struct Pixel { int b, g, r, a; };

Pixel PixelAt(CoreVideo::CVPixelBufferRef buffer, size_t x, size_t y)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer)) + y * CoreVideo::CVPixelBufferGetBytesPerRow(buffer) + x * 4;
    return Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// MPEG-4 video keeps colours to a few steps of their value.
void ExpectColour(Pixel expected, Pixel actual, const std::string& where)
{
    EXPECT_NEAR(expected.b, actual.b, 12) << where;
    EXPECT_NEAR(expected.g, actual.g, 12) << where;
    EXPECT_NEAR(expected.r, actual.r, 12) << where;
    EXPECT_EQ(255, actual.a) << where;
}

const Pixel kRed = {0, 0, 255, 255};
const Pixel kBlue = {255, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kBlack = {0, 0, 0, 255};
} // namespace

TEST(AVMedia, TimesConvertToSecondsAndInvalidTimesToNaN)
{
    EXPECT_DOUBLE_EQ(3.0, CMTimeGetSeconds(CMTimeMake(90, 30)));
    EXPECT_DOUBLE_EQ(-0.5, CMTimeGetSeconds(CMTimeMakeWithSeconds(-0.5, 600)));
    EXPECT_EQ(1500, CMTimeMakeWithSeconds(2.5, 600).value);
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
    EXPECT_FALSE(CMTimeMakeWithSeconds(NAN, 600).IsValid());
    EXPECT_FALSE(CMTimeMakeWithSeconds(1e30, 600).IsValid());
    EXPECT_FALSE(CMTimeMakeWithSeconds(1.0, 0).IsValid());
}

TEST(AVMedia, TheKeysOfAMovieFileLoadWithItsTracksAndDuration)
{
    for (const std::string& url : {FixturePath("colours.mp4"), "file://" + FixturePath("colours.mp4")})
    {
        std::shared_ptr<AVURLAsset> asset = LoadedAsset(url);
        for (const char* key : {"tracks", "duration", "playable"})
            EXPECT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey(key, nullptr)) << key;
        EXPECT_NEAR(2.0, CMTimeGetSeconds(asset->duration()), 1e-2);
        EXPECT_TRUE(asset->isPlayable());
        const std::vector<AVAssetTrack> video = asset->tracksWithMediaType(AVMediaTypeVideo);
        ASSERT_EQ(1u, video.size());
        EXPECT_EQ(64.0f, video[0].naturalWidth);
        EXPECT_EQ(48.0f, video[0].naturalHeight);
        EXPECT_FLOAT_EQ(10.0f, video[0].nominalFrameRate);
        EXPECT_TRUE(asset->tracksWithMediaType(AVMediaTypeAudio).empty());
    }
}

TEST(AVMedia, KeysFailWithAReasonForMissingFilesOtherSchemesAndUnknownKeys)
{
    struct Case { std::string url; std::string key; std::string reasonHas; };
    const Case cases[] = {
        {FixturePath("missing.mp4"), "tracks", "missing.mp4"},
        {"https://example.invalid/a.mp4", "duration", "not served"},
        {FixturePath("colours.mp4"), "tracksX", "not known"},
    };
    for (const Case& c : cases)
    {
        AVURLAsset asset(c.url);
        EXPECT_EQ(AVKeyValueStatusUnknown, asset.statusOfValueForKey(c.key, nullptr));
        asset.loadValuesAsynchronouslyForKeys({c.key}, nullptr);
        std::string reason;
        EXPECT_EQ(AVKeyValueStatusFailed, asset.statusOfValueForKey(c.key, &reason)) << c.url;
        EXPECT_NE(std::string::npos, reason.find(c.reasonHas)) << reason;
    }
    // A file that is no movie fails the same way.
    AVURLAsset notAMovie(__FILE__);
    notAMovie.loadValuesAsynchronouslyForKeys({"tracks"}, nullptr);
    EXPECT_EQ(AVKeyValueStatusFailed, notAMovie.statusOfValueForKey("tracks", nullptr));
    AVPlayerItem item(std::make_shared<AVURLAsset>(FixturePath("missing.mp4")));
    EXPECT_EQ(AVPlayerItemStatusFailed, item.status());
    EXPECT_FALSE(item.duration().IsValid());
}

TEST(AVMedia, TheVideoOutputGivesTheFrameShownAtEachItemTimeAsBGRA)
{
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours.mp4")));
    ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status());
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);

    // Forward, within a frame, backwards over a key frame, and past the last frame.
    struct Case { double seconds; Pixel colour; double frameSeconds; };
    const Case cases[] = {
        {0.0, kRed, 0.0}, {0.45, kRed, 0.4}, {1.0, kBlue, 1.0}, {1.55, kBlue, 1.5},
        {0.75, kRed, 0.7}, {0.05, kRed, 0.0}, {1.95, kBlue, 1.9}, {30.0, kBlue, 1.9},
    };
    for (const Case& c : cases)
    {
        const std::string where = "at " + std::to_string(c.seconds);
        CMTime shown;
        CoreVideo::CVPixelBufferRef frame = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(c.seconds, 600), &shown);
        ASSERT_NE(nullptr, frame) << where;
        EXPECT_EQ(CoreVideo::kCVPixelFormatType_32BGRA, CoreVideo::CVPixelBufferGetPixelFormatType(frame));
        EXPECT_EQ(64u, CoreVideo::CVPixelBufferGetWidth(frame));
        EXPECT_EQ(48u, CoreVideo::CVPixelBufferGetHeight(frame));
        EXPECT_NEAR(c.frameSeconds, CMTimeGetSeconds(shown), 1e-3) << where;
        ExpectColour(c.colour, PixelAt(frame, 0, 0), where);
        ExpectColour(c.colour, PixelAt(frame, 63, 47), where);
        CoreVideo::CVPixelBufferRelease(frame);
    }
}

TEST(AVMedia, ANewPixelBufferIsReportedOnlyForAnotherFrame)
{
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours.mp4")));
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    EXPECT_TRUE(output.hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600)));
    CoreVideo::CVPixelBufferRelease(output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600), nullptr));
    EXPECT_FALSE(output.hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.25, 600)));
    EXPECT_TRUE(output.hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.3, 600)));
    EXPECT_FALSE(output.hasNewPixelBufferForItemTime(kCMTimeInvalid));
    EXPECT_EQ(nullptr, output.copyPixelBufferForItemTime(kCMTimeInvalid, nullptr));

    // Outputs of another format, or not added to an item, give nothing.
    AVPlayerItemVideoOutput argb(CoreVideo::kCVPixelFormatType_32ARGB);
    item->addOutput(&argb);
    AVPlayerItemVideoOutput detached(CoreVideo::kCVPixelFormatType_32BGRA);
    for (AVPlayerItemVideoOutput* none : {&argb, &detached})
    {
        EXPECT_FALSE(none->hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600)));
        EXPECT_EQ(nullptr, none->copyPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600), nullptr));
    }
}

TEST(AVMedia, SplitAlphaMoviesKeepTheirAlphaHalfInTheFrame)
{
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours-alpha.mp4")));
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    struct Case { double seconds; Pixel colour; Pixel alpha; };
    for (const Case& c : {Case{0.5, kRed, kWhite}, Case{1.5, kBlue, kBlack}})
    {
        CoreVideo::CVPixelBufferRef frame = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(c.seconds, 600), nullptr);
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(128u, CoreVideo::CVPixelBufferGetWidth(frame));
        ExpectColour(c.colour, PixelAt(frame, 16, 24), "colour half");
        ExpectColour(c.alpha, PixelAt(frame, 112, 24), "alpha half");
        CoreVideo::CVPixelBufferRelease(frame);
    }
}

TEST(AVMedia, ThePlayersTimeFollowsTheHostClockAtItsRateWithinTheItem)
{
    double host = 100.0;
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours.mp4")));
    const double duration = CMTimeGetSeconds(item->duration());
    AVPlayer player(item, [&] { return host; });
    struct Step { const char* action; double hostAdvance; double expectedSeconds; };
    const Step steps[] = {
        {"nothing", 0.5, 0.0},    // not playing yet
        {"play", 0.5, 0.5},
        {"pause", 0.7, 0.5},
        {"rate 2", 0.25, 1.0},
        {"seek 0.2", 0.1, 0.4},
        {"play", 5.0, duration},  // kept at the end
        {"seek -1", 0.0, 0.0},
    };
    for (const Step& step : steps)
    {
        const std::string action = step.action;
        if (action == "play")
            player.play();
        else if (action == "pause")
            player.pause();
        else if (action == "rate 2")
            player.setRate(2.0f);
        else if (action == "seek 0.2")
            player.seekToTime(CMTimeMakeWithSeconds(0.2, 600));
        else if (action == "seek -1")
            player.seekToTime(CMTimeMakeWithSeconds(-1.0, 600));
        host += step.hostAdvance;
        EXPECT_NEAR(step.expectedSeconds, CMTimeGetSeconds(player.currentTime()), 1e-4) << action;
    }
}
} // namespace AVFoundation

namespace AVFoundation
{
namespace
{
// Serves a movie's bytes from memory as the delegate of a custom scheme, at once, later
// (never: keeps the request), or not at all.
struct MemoryMovieDelegate : public AVAssetResourceLoaderDelegate
{
    enum Answer { kServe, kKeep, kRefuse };
    std::vector<uint8_t> bytes;
    Answer answer = kServe;
    int requests = 0;
    int cancelled = 0;

    bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest& request) override
    {
        ++requests;
        if (answer != kServe)
            return answer == kKeep;
        if (AVAssetResourceLoadingContentInformationRequest* information = request.contentInformationRequest())
        {
            information->contentLength = int64_t(bytes.size());
            information->byteRangeAccessSupported = true;
        }
        if (AVAssetResourceLoadingDataRequest* data = request.dataRequest())
        {
            const size_t offset = size_t(data->requestedOffset);
            const size_t length = std::min(size_t(data->requestedLength), bytes.size() - std::min(offset, bytes.size()));
            request.respondWithData(bytes.data() + offset, length, nullptr, nullptr);
        }
        request.finishLoading();
        return true;
    }
    void didCancelLoadingRequest(AVAssetResourceLoadingRequest&) override { ++cancelled; }
};

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        uint8_t chunk[4096];
        size_t read;
        while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + read);
        std::fclose(file);
    }
    return bytes;
}
} // namespace

TEST(AVMedia, AMovieOfAnotherSchemeIsReadThroughTheResourceLoadersDelegate)
{
    MemoryMovieDelegate delegate;
    delegate.bytes = FileBytes(FixturePath("colours.mp4"));
    ASSERT_FALSE(delegate.bytes.empty());
    auto asset = std::make_shared<AVURLAsset>("memvideo:///colours.mp4");
    asset->resourceLoader().setDelegate(&delegate);
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
    ASSERT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey("tracks", nullptr));
    ASSERT_TRUE(asset->isPlayable());
    auto item = std::make_shared<AVPlayerItem>(asset);
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    const struct { double seconds; Pixel colour; } frames[] = {{0.5, kRed}, {1.5, kBlue}, {0.2, kRed}};
    for (const auto& frame : frames)
    {
        CoreVideo::CVPixelBufferRef buffer = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(frame.seconds, 600), nullptr);
        ASSERT_NE(nullptr, buffer) << frame.seconds;
        ExpectColour(frame.colour, PixelAt(buffer, 32, 24), std::to_string(frame.seconds));
        CoreVideo::CVPixelBufferRelease(buffer);
    }
    EXPECT_EQ(0, delegate.cancelled);
    asset->resourceLoader().setDelegate(nullptr);
}

TEST(AVMedia, AResourceRequestTheDelegateRefusesOrNeverFinishesFailsTheKeys)
{
    const double timeout = GetResourceLoadingTimeout();
    EXPECT_EQ(30.0, timeout);
    // No wait here: a request still open when handed over has run out of time.
    SetResourceLoadingTimeout(0.0);
    struct Case { MemoryMovieDelegate::Answer answer; const char* reason; int cancelled; };
    const Case cases[] = {
        {MemoryMovieDelegate::kRefuse, "failed", 0},
        {MemoryMovieDelegate::kKeep, "timed out", 1},
    };
    for (const Case& c : cases)
    {
        MemoryMovieDelegate delegate;
        delegate.answer = c.answer;
        AVURLAsset asset("memvideo:///a.mp4");
        asset.resourceLoader().setDelegate(&delegate);
        bool completed = false;
        asset.loadValuesAsynchronouslyForKeys({"tracks"}, [&] { completed = true; });
        EXPECT_TRUE(completed);
        std::string error;
        EXPECT_EQ(AVKeyValueStatusFailed, asset.statusOfValueForKey("tracks", &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_NE(std::string::npos, error.find("memvideo:///a.mp4")) << error;
        EXPECT_EQ(1, delegate.requests);
        EXPECT_EQ(c.cancelled, delegate.cancelled);
    }
    SetResourceLoadingTimeout(timeout);
}
} // namespace AVFoundation
