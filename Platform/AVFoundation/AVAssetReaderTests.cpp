/*
 * Checks the asset reader against small movie files kept beside the test source. One test walks
 * the frames of several time ranges and compares count, times and colours; the other goes through
 * the outputs and assets a reader turns down. Each reader follows the order the class needs: load
 * the asset's keys, set the range, add the output, start, then pull samples until null.
 */
#include "Platform/AVFoundation/AVAssetReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace AVFoundation
{
namespace
{
std::string ReaderFixturePath(const char* name)
{
    // Takes the directory from the path the compiler was given for this source, so the fixtures
    // are found whatever the working directory is.
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/TestData/" + name;
}

// This test program's environment has key loads complete at once.
std::shared_ptr<AVURLAsset> LoadedForReading(const std::string& url)
{
    auto asset = std::make_shared<AVURLAsset>(url);
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
    return asset;
}

// Red or blue, from a BGRA pixel in the middle of the frame.
const char* ReaderColourOf(CMSampleBufferRef sample)
{
    CoreVideo::CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
    // Row 24, column 32, at four bytes a pixel; the row step comes from the buffer because rows
    // may be padded. In BGRA order byte 0 is blue and byte 2 is red, and the thresholds leave room
    // for small colour errors from video coding.
    const uint8_t* pixel = static_cast<const uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(image)) + 24 * CoreVideo::CVPixelBufferGetBytesPerRow(image) + 32 * 4;
    if (pixel[2] > 230 && pixel[0] < 25)
        return "red";
    if (pixel[0] > 230 && pixel[2] < 25)
        return "blue";
    return "other";
}
} // namespace

TEST(AVAssetReader, TheTrackOutputGivesEveryFrameInOrderWithinTheTimeRange)
{
    std::shared_ptr<AVURLAsset> asset = LoadedForReading(ReaderFixturePath("colours.mp4"));
    struct Case { double start; double duration; int frames; const char* first; const char* last; };
    // The frames lie 0.1 s apart, so 2.0 s holds 20. The range of 0.5 s from 1.0 holds those at
    // 1.0 to 1.4, five in number, because the end is exclusive. A negative duration stands for an
    // invalid one, which reads to the end: 0.5 to 1.9 gives 15.
    const Case cases[] = {{0.0, 2.0, 20, "red", "blue"}, {1.0, 0.5, 5, "blue", "blue"}, {0.5, -1.0, 15, "red", "blue"}};
    for (const Case& c : cases)
    {
        std::string error;
        AVAssetReader reader(asset, &error);
        EXPECT_TRUE(error.empty()) << error;
        reader.setTimeRange(CMTimeMakeWithSeconds(c.start, 600), c.duration < 0 ? kCMTimeInvalid : CMTimeMakeWithSeconds(c.duration, 600));
        AVAssetReaderTrackOutput output(asset->tracksWithMediaType(AVMediaTypeVideo)[0], CoreVideo::kCVPixelFormatType_32BGRA);
        output.setAlwaysCopiesSampleData(false);
        ASSERT_TRUE(reader.canAddOutput(&output));
        reader.addOutput(&output);
        EXPECT_EQ(nullptr, output.copyNextSampleBuffer()) << "nothing before reading starts";
        ASSERT_TRUE(reader.startReading());
        int frames = 0;
        double expected = c.start;
        std::string first, last;
        while (CMSampleBufferRef sample = output.copyNextSampleBuffer())
        {
            EXPECT_NEAR(expected, CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(sample)), 1e-9) << c.start;
            EXPECT_EQ(64u, CoreVideo::CVPixelBufferGetWidth(CMSampleBufferGetImageBuffer(sample)));
            if (frames == 0)
                first = ReaderColourOf(sample);
            last = ReaderColourOf(sample);
            expected += 0.1;
            ++frames;
            // Each sample came with a reference for the caller, so it is released before the next
            // one is fetched.
            CMSampleBufferRelease(sample);
        }
        EXPECT_EQ(c.frames, frames) << c.start;
        EXPECT_EQ(c.first, first) << c.start;
        EXPECT_EQ(c.last, last) << c.start;
        EXPECT_EQ(AVAssetReaderStatusCompleted, reader.status());
    }
}

TEST(AVAssetReader, OutputsAndAssetsItCannotReadAreRefused)
{
    std::shared_ptr<AVURLAsset> asset = LoadedForReading(ReaderFixturePath("colours-audio.mp4"));
    AVAssetReader reader(asset, nullptr);
    AVAssetReaderTrackOutput audio(asset->tracksWithMediaType(AVMediaTypeAudio)[0], CoreVideo::kCVPixelFormatType_32BGRA);
    AVAssetReaderTrackOutput argb(asset->tracksWithMediaType(AVMediaTypeVideo)[0], CoreVideo::kCVPixelFormatType_32ARGB);
    AVAssetReaderTrackOutput video(asset->tracksWithMediaType(AVMediaTypeVideo)[0], CoreVideo::kCVPixelFormatType_32BGRA);
    AVAssetReaderTrackOutput second(asset->tracksWithMediaType(AVMediaTypeVideo)[0], CoreVideo::kCVPixelFormatType_32BGRA);
    // The first two are turned down for their media type and their pixel format, the third for
    // being null; none of these calls changes the reader.
    EXPECT_FALSE(reader.canAddOutput(&audio));
    EXPECT_FALSE(reader.canAddOutput(&argb));
    EXPECT_FALSE(reader.canAddOutput(nullptr));
    reader.addOutput(&video);
    EXPECT_FALSE(reader.canAddOutput(&second)) << "one output";
    EXPECT_TRUE(reader.startReading());
    reader.cancelReading();
    EXPECT_EQ(AVAssetReaderStatusCancelled, reader.status());
    EXPECT_EQ(nullptr, video.copyNextSampleBuffer());

    // Neither asset ends up with a movie behind it: the first file cannot be opened, and no
    // delegate serves the second URL's scheme. The reader therefore has its error from
    // construction on, and starting it only turns that into the failed status.
    for (const std::string& url : {ReaderFixturePath("missing.mp4"), std::string("https://example.invalid/a.mp4")})
    {
        std::string error;
        AVAssetReader refused(LoadedForReading(url), &error);
        EXPECT_FALSE(error.empty()) << url;
        EXPECT_FALSE(refused.startReading()) << url;
        EXPECT_EQ(AVAssetReaderStatusFailed, refused.status());
    }
}
} // namespace AVFoundation
