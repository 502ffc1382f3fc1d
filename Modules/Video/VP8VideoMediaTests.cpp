/*
 * Checks VP8VideoMedia against small WebM movies that the tests describe with webm_test::Movie,
 * write to disk and open through OpenRange, Open or the factory table. The expected pictures are
 * known in advance: FrameLuma and AlphaLuma give the brightness for a frame number, so the mean of
 * a decoded plane tells which frame came out. Unless a test changes it, a movie has ten 16 x 16
 * frames 0.04 s apart, which is where the values 10, 0.4 and 25 come from. The lacing test works
 * on bytes alone and needs no file. The live media count and the graphics caps outlast a test, so
 * the first is compared with its starting value and the second is put back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Video/TestWebmWriter.h"
#include "Modules/Video/VP8VideoMedia.h"
#include "Modules/Video/VorbisTrackDecoder.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Gives each test its own global file system, created before the body and destroyed after it. A
// media declared in a test body is gone by the time TearDown runs, so it can use the file system
// for its whole life.
class VP8VideoMediaTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateGlobalFileSystem(); }
    void TearDown() override { DestroyGlobalFileSystem(); }

    // The file is named after the running test plus the suffix. Two movies that must exist at once
    // in one test need different suffixes; a loop may reuse a name because the media of the
    // previous round is destroyed before the next Write.
    std::string Write(const webm_test::Movie& movie, const char* suffix = "")
    {
        return webm_test::WriteMovieFile(movie, std::string("VP8VideoMediaTest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix + ".webm");
    }
    // The defaults ask for plain output with split alpha allowed, so a test names only the setting
    // it is about.
    static SimpleMediaAttributes Request(int32_t outputMode = kVideoOutputPlain, int32_t splitAlpha = 1)
    {
        SimpleMediaAttributes request;
        request.SetOutputMode(outputMode);
        request.SetSplitAlpha(splitAlpha);
        return request;
    }
};

// The frame's mean luma from its Y image.
int MeanLuma(const ImageReference& image, int width, int height)
{
    // Rows are fetched one by one through GetRowPtr, so the sum does not depend on the distance
    // between rows. Only the given width is read, which lets a caller measure the left part of a
    // wider image.
    long sum = 0;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            sum += image.GetRowPtr(row)[x];
    // Rounds the mean to the nearest integer instead of cutting it off, so the small tolerances in
    // the tests are not used up by truncation.
    return static_cast<int>(std::lround(double(sum) / (width * height)));
}

// The three planes for a 16 x 16 movie, reused from one decode to the next. The chroma planes are
// half the size in both directions.
struct YuvFrame
{
    // Twice the picture's width: with an alpha track the alpha picture is put in columns 16 to 31,
    // and without one only columns 0 to 15 are measured.
    Image y{16 * 2, 16, kTexFormatAlpha8};
    Image u{8, 8, kTexFormatAlpha8};
    Image v{8, 8, kTexFormatAlpha8};
    bool Decode(VP8VideoMedia& media, VideoFrameInfo& info) { return media.DecodeFrameYUV(&y, &u, &v, info); }
};
} // namespace

TEST_F(VP8VideoMediaTest, OpensAndDescribesTheMovie)
{
    webm_test::Movie movie;
    // The display size differs from the coded 16 x 16 on purpose. GetSize must keep reporting the
    // coded size, while the display size shows up only in the pixel aspect ratio.
    movie.displayWidth = 24;
    movie.displayHeight = 18;
    const std::string path = Write(movie);
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    const MediaAttributes& attributes = media.GetAttributes();
    EXPECT_EQ(kVideoMediaKindWebM, attributes.GetMediaKind());
    uint32_t width = 0, height = 0;
    attributes.GetSize(width, height);
    EXPECT_EQ(16u, width);
    EXPECT_EQ(16u, height);
    EXPECT_FLOAT_EQ(25.0f, attributes.GetFrameRate());
    EXPECT_EQ(10u, attributes.GetFrameCount());
    EXPECT_EQ(10, media.GetFrameCount());
    // Ten frames at 25 per second last 10 / 25 = 0.4 s.
    EXPECT_DOUBLE_EQ(0.4, media.GetDuration());
    uint32_t numerator = 0, denominator = 0;
    attributes.GetPixelAspectRatio(numerator, denominator);
    // (16 x 24) : (16 x 18) = 4 : 3
    EXPECT_EQ(4u, numerator);
    EXPECT_EQ(3u, denominator);
    EXPECT_EQ(kVideoOutputPlain, attributes.GetOutputMode());
    EXPECT_EQ(0u, attributes.GetAudioTrackCount());
    EXPECT_EQ(core::string(path.c_str()), media.GetPath());
    EXPECT_TRUE(media.Close());
    // Closing puts the count back to its unopened value of -1 and clears the attributes, so
    // nothing of the old movie can be read from a closed media.
    EXPECT_EQ(-1, media.GetFrameCount());
    EXPECT_EQ(0u, media.GetAttributes().GetFrameCount());
}

TEST_F(VP8VideoMediaTest, OnlyReadOpensSucceed)
{
    const std::string path = Write(webm_test::Movie());
    VP8VideoMedia media;
    EXPECT_FALSE(media.OpenRange(path.c_str(), 0, 0, "w", Request()));
    EXPECT_FALSE(media.OpenRange(nullptr, 0, 0, "r", Request()));
    // The same object opens after two refusals, so a refused open must not leave it half open.
    EXPECT_TRUE(media.Open(path.c_str(), "r", Request()));
}

TEST_F(VP8VideoMediaTest, DecodesEveryFrameInOrderThenReportsTheEnd)
{
    const std::string path = Write(webm_test::Movie());
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    YuvFrame frame;
    // Index and time describe the start of the frame just decoded, while GetCurrentTime has moved
    // to its end. For frame 3 that is a time of 0.12 and a current time of 0.16.
    for (int index = 0; index < 10; ++index)
    {
        VideoFrameInfo info;
        ASSERT_TRUE(frame.Decode(media, info)) << index;
        EXPECT_EQ(index, info.index);
        EXPECT_NEAR(index * 0.04, info.time, 1e-9);
        EXPECT_NEAR(webm_test::FrameLuma(index), MeanLuma(frame.y, 16, 16), 2) << index;
        // The test pictures are grey, so both chroma planes sit at the neutral value 128.
        EXPECT_NEAR(128, MeanLuma(frame.u, 8, 8), 2);
        EXPECT_NEAR((index + 1) * 0.04, media.GetCurrentTime(), 1e-9);
    }
    VideoFrameInfo end;
    EXPECT_FALSE(frame.Decode(media, end));
    // The failing decode still fills in the info: it names the last frame, 9. The count becomes
    // that index plus one, which here agrees with the 10 taken from the duration.
    EXPECT_EQ(9, end.index);
    EXPECT_EQ(10, media.GetFrameCount());
    // Rewinding starts over at the first frame.
    ASSERT_TRUE(media.Rewind());
    VideoFrameInfo first;
    ASSERT_TRUE(frame.Decode(media, first));
    EXPECT_EQ(0, first.index);
    EXPECT_NEAR(webm_test::FrameLuma(0), MeanLuma(frame.y, 16, 16), 2);
}

// Decode jobs reach the end of the stream, which corrects the frame count, while the main
// thread reads the count for the clip's length; the thread checker sees both sides here.
TEST_F(VP8VideoMediaTest, TheFrameCountIsReadWhileAnotherThreadDecodesToTheEnd)
{
    const std::string path = Write(webm_test::Movie());
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    // Set by the decoder thread after its last decode, which ends the reading loop below. It is
    // also set if the first decode fails, so the loop cannot hang on a movie that does not decode.
    std::atomic<bool> ended{false};
    std::thread decoder([&] {
        YuvFrame frame;
        VideoFrameInfo info;
        while (frame.Decode(media, info))
        {
        }
        ended.store(true, std::memory_order_release);
    });
    // A release before each read moves this thread's clock on, so the thread checker does not
    // take the reads for ones made before the decoder started; nothing acquires it.
    std::atomic<int> tick{0};
    // Wrong values are counted and checked once after the join, so a bad count gives one failure
    // and not one for each turn of a very fast loop.
    int wrongReads = 0;
    while (!ended.load(std::memory_order_acquire))
    {
        tick.store(1, std::memory_order_release);
        // 10 is right before and after the end is reached: the duration gives 0.4 x 25 = 10 and
        // the last index gives 9 + 1 = 10. Any other value would be a passing state that the main
        // thread must not see.
        wrongReads += media.GetFrameCount() != 10;
    }
    // The lambda holds references to the media and the flag, so the thread has to finish before
    // these go out of scope. Destroying a thread that is still joinable would end the program.
    decoder.join();
    EXPECT_EQ(0, wrongReads);
    EXPECT_EQ(10, media.GetFrameCount());
}

TEST_F(VP8VideoMediaTest, ConvertsFramesToRGBA)
{
    const std::string path = Write(webm_test::Movie());
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    Image rgba(16, 16, kTexFormatRGBA32);
    VideoFrameInfo info;
    ASSERT_TRUE(media.DecodeFrameRGBA(rgba, info));
    const int luma = webm_test::FrameLuma(0);
    // The luma to grey step in fixed point with 6 fraction bits. With neutral chroma the constants
    // come to -14240 + 13056 = -1184, so luma 16 gives 74 x 16 - 1184 = 0 and luma 235 gives 16206
    // >> 6 = 253. Darker values turn negative and are clamped to 0.
    const int grey = std::max(0, std::min(255, (74 * luma - 14240 + 102 * 128) >> 6));
    EXPECT_NEAR(grey, rgba.GetRowPtr(8)[8 * 4], 3);
    // The movie has no alpha, so every pixel is expected to be opaque; the fourth byte of pixel 8
    // stands for them.
    EXPECT_EQ(255, rgba.GetRowPtr(8)[8 * 4 + 3]);
    // An image without pixels is refused even though a movie is open and has frames left.
    Image none;
    EXPECT_FALSE(media.DecodeFrameRGBA(none, info));
}

TEST_F(VP8VideoMediaTest, AlphaTracksDecodeTheirSecondStream)
{
    webm_test::Movie movie;
    movie.alpha = true;
    const std::string path = Write(movie);
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    // The request asked for plain output, but a track with alpha switches the mode to the one with
    // alpha.
    EXPECT_EQ(kVideoOutputWithAlpha, media.GetAttributes().GetOutputMode());
    YuvFrame frame;
    VideoFrameInfo info;
    // Two decodes, so that the checks look at frame 1. By then the colour and alpha streams must
    // both have advanced by one frame and still belong together.
    ASSERT_TRUE(frame.Decode(media, info));
    ASSERT_TRUE(frame.Decode(media, info));
    // The alpha picture lies beside the colour in the Y image.
    EXPECT_NEAR(webm_test::FrameLuma(1), MeanLuma(frame.y, 16, 16), 2);
    EXPECT_NEAR(webm_test::AlphaLuma(1), MeanLuma(frame.y.ClipImage(16, 0, 16, 16), 16, 16), 2);

    Image rgba(16, 16, kTexFormatRGBA32);
    ASSERT_TRUE(media.DecodeFrameRGBA(rgba, info));
    // RGBA and YUV decodes share one read position, so this third decode gives frame 2, and its
    // alpha comes from the second stream.
    EXPECT_NEAR(webm_test::AlphaLuma(2), rgba.GetRowPtr(4)[4 * 4 + 3], 2);
}

TEST_F(VP8VideoMediaTest, SplitAlphaRequestsHalveTheWidth)
{
    webm_test::Movie movie;
    // A 32 wide picture holds 16 columns of colour and 16 of alpha when it is split.
    movie.width = 32;
    const std::string path = Write(movie);
    struct Case
    {
        int32_t mode;
        int32_t splitAlpha;
        uint32_t width;
        int32_t outputMode;
    };
    // The width is halved only when the request allows split alpha and also asks for one of the
    // two modes that carry alpha. In the other cases the full 32 columns are kept and the mode
    // falls back to plain.
    const Case cases[] = {
        {kVideoOutputSplitAlpha, 1, 16, kVideoOutputSplitAlpha},
        {kVideoOutputWithAlpha, 1, 16, kVideoOutputWithAlpha},
        {kVideoOutputSplitAlpha, 0, 32, kVideoOutputPlain},
        {kVideoOutputTexture, 1, 32, kVideoOutputPlain},
    };
    for (const Case& test : cases)
    {
        VP8VideoMedia media;
        ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request(test.mode, test.splitAlpha)));
        uint32_t width = 0, height = 0;
        media.GetAttributes().GetSize(width, height);
        EXPECT_EQ(test.width, width) << test.mode << " " << test.splitAlpha;
        EXPECT_EQ(test.outputMode, media.GetAttributes().GetOutputMode());
    }
    // A split-alpha frame takes its alpha from the right half of the picture.
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request(kVideoOutputSplitAlpha)));
    Image rgba(16, 16, kTexFormatRGBA32);
    VideoFrameInfo info;
    ASSERT_TRUE(media.DecodeFrameRGBA(rgba, info));
    // Alpha is the luma of the right half as it stands, without the range conversion that the
    // colour goes through, so it is compared with FrameLuma directly.
    EXPECT_NEAR(webm_test::FrameLuma(0), rgba.GetRowPtr(3)[4 * 5 + 3], 3);
    // A target wider than the half is clipped to it: nothing past the half is converted.
    Image wide(32, 16, kTexFormatRGBA32);
    // Fills the target with a known pattern whose alpha is 4, so that pixels the decode does not
    // touch can be recognised.
    wide.ClearImage(ColorRGBA32(1, 2, 3, 4), 3);
    ASSERT_TRUE(media.DecodeFrameRGBA(wide, info));
    // Column 20 lies past the 16 columns of the half, so it must still hold the 4 from the fill.
    EXPECT_EQ(4, wide.GetRowPtr(0)[4 * 20 + 3]);
}

TEST_F(VP8VideoMediaTest, FrameRatesComeFromTheTrackItsDefaultDurationOrTheBlocks)
{
    struct Case
    {
        double frameRate;
        uint64_t defaultDuration;
        int64_t frameDurationNs;
        int frames;
        double expected;
    };
    const Case cases[] = {
        {0.0, 40000000, 40000000, 10, 25.0},   // from the default duration
        {12.0, 40000000, 40000000, 10, 12.0},  // the track's own rate wins
        {0.0, 0, 50000000, 30, 20.0},          // measured over the first second
        {150.0, 0, 40000000, 30, 25.0},        // above 120: measured
        {0.0, 0, 40000000, 1, 30.0},           // one frame gives no span: 30
    };
    for (const Case& test : cases)
    {
        webm_test::Movie movie;
        movie.frameRate = test.frameRate;
        movie.defaultDuration = test.defaultDuration;
        movie.frameDurationNs = test.frameDurationNs;
        movie.frames = test.frames;
        // The first two cases have 10 frames and so share a file name, as do the third and fourth
        // with 30. Each case rewrites the file before opening it, and the media of the case before
        // is already destroyed.
        const std::string path = Write(movie, std::to_string(test.frames).c_str());
        VP8VideoMedia media;
        ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
        // For the third case, blocks 50 ms apart give 1 / 0.05 = 20 frames per second.
        EXPECT_NEAR(test.expected, media.GetFrameRate(), 1e-9) << test.frameRate << " " << test.defaultDuration;
        // Measuring leaves the demuxer at the start.
        YuvFrame frame;
        VideoFrameInfo info;
        ASSERT_TRUE(frame.Decode(media, info));
        EXPECT_EQ(0, info.index);
    }
}

TEST_F(VP8VideoMediaTest, TheFrameCountRoundsTheDurationToTheNearestFrame)
{
    struct Case
    {
        double durationNs;
        int64_t frames;
    };
    // At 25 frames per second, 10.02 s is 250.5 frames and rounds up to 251, while 10.019 s is
    // 250.475 and rounds down to 250. A duration of zero gives a count of 0, which is not the -1
    // of an unopened media. The count follows the duration even though the file holds far fewer
    // frames.
    const Case cases[] = {{10.02e9, 251}, {10.0e9, 250}, {10.019e9, 250}, {0.0, 0}};
    for (const Case& test : cases)
    {
        webm_test::Movie movie;
        movie.durationNs = test.durationNs;
        const std::string path = Write(movie);
        VP8VideoMedia media;
        ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
        EXPECT_EQ(test.frames, media.GetFrameCount()) << test.durationNs;
    }
}

TEST_F(VP8VideoMediaTest, SeeksLandBeforeTheTargetFrame)
{
    webm_test::Movie movie;
    // Twelve frames give three groups, with keyframes at 0, 4 and 8.
    movie.frames = 12;
    const std::string path = Write(movie);
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    YuvFrame frame;
    VideoFrameInfo info;

    // At the current frame nothing moves.
    const size_t before = media.GetDemuxPosition();
    EXPECT_TRUE(media.Seek(0.0, 0.0));
    EXPECT_EQ(before, media.GetDemuxPosition());
    // Out of range.
    EXPECT_FALSE(media.Seek(12 * 0.04, 0.0));
    EXPECT_FALSE(media.Seek(-1.0, 0.0));

    struct Case
    {
        double time;
        int64_t nextFrame;
    };
    // Keyframes every 4 frames: a seek decodes forward from the keyframe before the time
    // until the next frame is the target's; one frame past a keyframe starts at the
    // keyframe itself.
    const Case cases[] = {{0.28, 7}, {0.16, 4}, {0.40, 10}, {0.04, 0}, {0.44, 11}, {0.20, 4}};
    // The cases run on one media, each from where the last one stopped, so they seek backward and
    // forward in turn. For 0.28 the keyframe is frame 4 at 0.16; frames 4, 5 and 6 are decoded and
    // frame 7 is next. For 0.20, frame 5 is one past that keyframe, so frame 4 is next.
    for (const Case& test : cases)
    {
        ASSERT_TRUE(media.Seek(test.time, 0.0)) << test.time;
        ASSERT_TRUE(frame.Decode(media, info)) << test.time;
        EXPECT_EQ(test.nextFrame, info.index) << test.time;
        // The index alone could be right while the decoder still held the picture of another
        // position. The brightness shows that the decoder state moved together with the demuxer.
        EXPECT_NEAR(webm_test::FrameLuma(static_cast<int>(test.nextFrame)), MeanLuma(frame.y, 16, 16), 2) << test.time;
    }
    // A tolerance that reaches the target from the keyframe stops at the keyframe.
    ASSERT_TRUE(media.Seek(0.36, 0.2));
    ASSERT_TRUE(frame.Decode(media, info));
    EXPECT_EQ(8, info.index);
}

TEST_F(VP8VideoMediaTest, SkipsFramesAndSeeksNeedCues)
{
    webm_test::Movie movie;
    movie.cues = false;
    const std::string path = Write(movie);
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    // Without cues a seek fails even for a time inside the movie. Skipping works because it only
    // reads forward.
    EXPECT_FALSE(media.Seek(0.2, 0.0));
    EXPECT_TRUE(media.SkipFrames(0));
    EXPECT_TRUE(media.SkipFrames(3));
    // Frames 0 to 2 are passed, so the current time is the end of frame 2: 3 x 0.04 = 0.12.
    EXPECT_NEAR(0.12, media.GetCurrentTime(), 1e-9);
    YuvFrame frame;
    VideoFrameInfo info;
    ASSERT_TRUE(frame.Decode(media, info));
    EXPECT_EQ(3, info.index);
    // Frame 3 lies between keyframes, so its picture depends on what the decoder was given during
    // the skip.
    EXPECT_NEAR(webm_test::FrameLuma(3), MeanLuma(frame.y, 16, 16), 2);
    // Skipping past the end stops there.
    EXPECT_TRUE(media.SkipFrames(50));
    EXPECT_FALSE(frame.Decode(media, info));
}

TEST_F(VP8VideoMediaTest, BrokenMoviesReportWhatFailed)
{
    const std::string good = Write(webm_test::Movie());
    webm_test::Movie noVideo;
    noVideo.videoTrack = false;
    webm_test::Movie otherCodec;
    otherCodec.codecId = "V_VP9";

    std::vector<uint8_t> headerOnly;
    webm_test::PutUnsigned(headerOnly, 0x4286, 1);
    // This file ends after a valid header, so the parser gets past its first stage and fails when
    // it looks for the segment.
    std::vector<uint8_t> justHeader;
    webm_test::PutElement(justHeader, 0x1A45DFA3, headerOnly);
    std::vector<uint8_t> brokenSegment = justHeader;
    webm_test::PutId(brokenSegment, 0x18538067);
    // A size takes eight bytes here: 0x01, then seven bytes with the highest first. The outer
    // element claims 0x40 = 64 bytes and the inner one below claims 0x30 = 48, but just two bytes
    // follow, so the segment is found and its load fails.
    brokenSegment.insert(brokenSegment.end(), {0x01, 0, 0, 0, 0, 0, 0, 0x40});
    webm_test::PutId(brokenSegment, 0x1654AE6B);
    brokenSegment.insert(brokenSegment.end(), {0x01, 0, 0, 0, 0, 0, 0, 0x30, 0xFF, 0xFF});

    struct Case
    {
        std::string path;
        std::string message;
    };
    const std::string garbage = webm_test::WriteBytesFile({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'}, "VP8VideoMediaTest_garbage.webm");
    const std::string header = webm_test::WriteBytesFile(justHeader, "VP8VideoMediaTest_header.webm");
    const std::string segment = webm_test::WriteBytesFile(brokenSegment, "VP8VideoMediaTest_segment.webm");
    const std::string missing = good + ".missing";
    const std::string noVideoPath = Write(noVideo, "NoVideo");
    const std::string otherCodecPath = Write(otherCodec, "OtherCodec");
    // The cases fail at successive stages: header, segment creation, segment load, track search,
    // codec check. A missing file reports the same failure as garbage, because the first read is
    // where both go wrong. The codec is named without its prefix, so V_VP9 is reported as VP9.
    const Case cases[] = {
        {garbage, "Error: Unable to read movie header for " + garbage + "\n\nmkvparser::EBMLHeader::Parse() failed"},
        {missing, "Error: Unable to read movie header for " + missing + "\n\nmkvparser::EBMLHeader::Parse() failed"},
        {header, "Error: Unable to read movie header for " + header + "\n\nmkvparser::Segment::CreateInstance() failed"},
        {segment, "Error: Unable to read movie header for " + segment + "\n\nmkvparser::Segment::Load() failed"},
        {noVideoPath, "Error: No video tracks were found in " + noVideoPath},
        {otherCodecPath, "Error: Unsupported video codec 'VP9' found in " + otherCodecPath},
    };
    for (const Case& test : cases)
    {
        // A fresh capture for each case, made before the open, so a message from an earlier case
        // cannot satisfy this one.
        LogCapture log;
        VP8VideoMedia media;
        EXPECT_FALSE(media.OpenRange(test.path.c_str(), 0, 0, "r", Request())) << test.path;
        EXPECT_TRUE(log.Contains(test.message.c_str())) << test.message;
        YuvFrame frame;
        VideoFrameInfo info;
        // A media whose open failed must refuse to decode, with no reader or decoder set up behind
        // it.
        EXPECT_FALSE(frame.Decode(media, info));
    }
}

// The size a track claims sizes every frame buffer of its playback: a size no texture of the
// device holds, or one its first frame does not have, is refused with the file named before
// any buffer is made. The movies are a kilobyte or two of 16 x 16 frames.
TEST_F(VP8VideoMediaTest, TrackSizesNoTextureHoldsOrTheFirstFrameLacksAreRefused)
{
    // Keeps the device limit and puts it back in the destructor, which also runs when a failed
    // check leaves the test early. The caps are global, so a changed limit would otherwise reach
    // later tests.
    struct RestoredCaps
    {
        int32_t maxTextureSize = GetGraphicsCaps().maxTextureSize;
        ~RestoredCaps() { GetGraphicsCaps().maxTextureSize = maxTextureSize; }
    } restored;
    struct Case
    {
        const char* name;
        int32_t maxTextureSize;
        uint64_t trackWidth, trackHeight;
        // Null: the movie opens.
        const char* refusal;
    };
    // The limit is inclusive: 16 x 16 opens with a limit of 16 and is refused with 8. One side
    // over the limit is enough, as in Tall. The limit is checked before the first frame is
    // compared, since Huge and Tall also differ from their 16 x 16 frames but report the limit.
    const Case cases[] = {
        {"Huge", 16384, 100000, 100000, "is larger than the largest texture size 16384"},
        {"Tall", 16384, 16, 100000, "is larger than the largest texture size 16384"},
        {"AtTheLimit", 16, 16, 16, nullptr},
        {"AboveASmallLimit", 8, 16, 16, "is larger than the largest texture size 8"},
        {"WiderThanItsFrames", 16384, 32, 16, "differs from its first frame's size 16 x 16"},
        {"ShorterThanItsFrames", 16384, 16, 8, "differs from its first frame's size 16 x 16"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        webm_test::Movie movie;
        movie.trackWidth = test.trackWidth;
        movie.trackHeight = test.trackHeight;
        const std::string path = Write(movie, test.name);
        // Has to be set before the open, which is when the limit is compared.
        GetGraphicsCaps().maxTextureSize = test.maxTextureSize;
        LogCapture log;
        VP8VideoMedia media;
        const bool opened = media.OpenRange(path.c_str(), 0, 0, "r", Request());
        if (test.refusal == nullptr)
        {
            EXPECT_TRUE(opened);
            continue;
        }
        EXPECT_FALSE(opened);
        const std::string message = "Error: Video size " + std::to_string(test.trackWidth) + " x " + std::to_string(test.trackHeight) + " of " + path + " " + test.refusal;
        EXPECT_TRUE(log.Contains(message.c_str())) << message;
        EXPECT_EQ(-1, media.GetFrameCount());
        // Starts at 1 so that the 0 below can only come from GetSize and not from the initial
        // value.
        uint32_t width = 1, height = 1;
        media.GetAttributes().GetSize(width, height);
        EXPECT_EQ(0u, width);
        YuvFrame frame;
        VideoFrameInfo info;
        EXPECT_FALSE(frame.Decode(media, info));
    }
}

TEST_F(VP8VideoMediaTest, AMovieInsideALargerFileOpensFromItsRange)
{
    const std::vector<uint8_t> bytes = webm_test::WriteMovie(webm_test::Movie());
    // 100 filler bytes before the movie and 50 after it. Positions inside the movie then differ
    // from file positions by 100, so a read that forgot the offset would hit filler.
    std::vector<uint8_t> file(100, 0xEE);
    file.insert(file.end(), bytes.begin(), bytes.end());
    file.insert(file.end(), 50, 0xEE);
    const std::string path = webm_test::WriteBytesFile(file, "VP8VideoMediaTest_range.bin");
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 100, bytes.size(), "r", Request()));
    YuvFrame frame;
    VideoFrameInfo info;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(frame.Decode(media, info));
    // The end must come from the range's size. The 50 bytes behind the movie are not to be read as
    // more frames.
    EXPECT_FALSE(frame.Decode(media, info));
}

TEST_F(VP8VideoMediaTest, ACutShortMovieKeepsTheFramesReadWhole)
{
    std::vector<uint8_t> bytes = webm_test::WriteMovie(webm_test::Movie());
    // Cuts the file in the middle of the movie data. The header and tracks come early enough to
    // survive, so the open succeeds and the missing frames show up as an early end.
    bytes.resize(bytes.size() * 2 / 3);
    const std::string path = webm_test::WriteBytesFile(bytes, "VP8VideoMediaTest_cut.webm");
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    YuvFrame frame;
    VideoFrameInfo info;
    int decoded = 0;
    while (frame.Decode(media, info))
        ++decoded;
    // The exact number depends on how large the encoded frames are, so only bounds are checked:
    // some frames survive and some are lost.
    EXPECT_GT(decoded, 2);
    EXPECT_LT(decoded, 10);
}

TEST_F(VP8VideoMediaTest, CountsTheLiveMedia)
{
    // The count is shared by the whole process, so the test compares with the value it found and
    // does not assume zero.
    const int before = VP8VideoMedia::GetLiveCount();
    std::unique_ptr<VideoClipMedia> media(CreateVP8VideoMedia(kVideoMediaKindWebM));
    EXPECT_EQ(before + 1, VP8VideoMedia::GetLiveCount());
    media.reset();
    EXPECT_EQ(before, VP8VideoMedia::GetLiveCount());
}

// The factory makes a media for WebM only; of the table's entries only reading a movie of
// kind 4 yields one, and every media whose open failed is destroyed again.
TEST_F(VP8VideoMediaTest, TheFactoryTableOpensOnlyWebMForReading)
{
    const int before = VP8VideoMedia::GetLiveCount();
    for (int32_t kind : {0, 1, 3, 6})
        EXPECT_EQ(nullptr, CreateVP8VideoMedia(kind)) << kind;
    const std::string path = Write(webm_test::Movie());
    const std::vector<VideoMediaFactoryEntry>& table = GetVideoMediaFactoryTable();
    // Two modes for each of three kinds. An assertion, because the checks below mean little with a
    // wrong table.
    ASSERT_EQ(6u, table.size());
    for (const VideoMediaFactoryEntry& entry : table)
    {
        SCOPED_TRACE(std::to_string(entry.kind) + entry.mode);
        const bool yields = entry.kind == kVideoMediaKindWebM && std::string(entry.mode) == "r";
        VideoClipMedia* media = entry.open(path.c_str(), Request());
        EXPECT_EQ(yields, media != nullptr);
        if (media != nullptr)
        {
            EXPECT_EQ(10, media->GetFrameCount());
            EXPECT_EQ(before + 1, VP8VideoMedia::GetLiveCount());
            // The caller owns the media an entry gives and hands it back through the factory's
            // companion. The live count checked below falls back only if that destroys it.
            DestroyVP8VideoMedia(media);
        }
        // A file that does not exist makes even the entry that can succeed fail. The unchanged
        // live count then shows that the media made for the attempt was destroyed.
        EXPECT_EQ(nullptr, entry.open("missing.webm", Request()));
        EXPECT_EQ(before, VP8VideoMedia::GetLiveCount());
    }
    // Modes are copied into strings so that the comparison below looks at their text; comparing
    // the table's char pointers would compare addresses.
    std::vector<std::pair<int32_t, std::string>> entries;
    for (const VideoMediaFactoryEntry& entry : table)
        entries.emplace_back(entry.kind, entry.mode);
    EXPECT_EQ(entries, (std::vector<std::pair<int32_t, std::string>>{{0, "r"}, {0, "w"}, {3, "r"}, {3, "w"}, {4, "r"}, {4, "w"}}));
}

namespace
{
// Wraps an encoded stream as a movie track: the laced headers become the codec's private data and
// each packet one block. Channels and rate are written to the track separately, so callers pass
// the same values they encoded with.
webm_test::AudioTrack VorbisTrack(const webm_test::VorbisStream& stream, int channels, double rate, const char* language)
{
    webm_test::AudioTrack track;
    track.codecPrivate = stream.codecPrivate;
    track.blocks = stream.packets;
    track.channels = static_cast<uint64_t>(channels);
    track.sampleRate = rate;
    track.language = language;
    return track;
}
} // namespace

TEST_F(VP8VideoMediaTest, VorbisTracksDecodeAlongTheVideo)
{
    webm_test::Movie movie;
    movie.audio.push_back(VorbisTrack(webm_test::EncodeVorbis(2, 48000, 10), 2, 48000, "fra"));
    movie.audio.push_back(VorbisTrack(webm_test::EncodeVorbis(1, 22050, 10), 1, 22050, "deu"));
    const std::string path = Write(movie);
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    const MediaAttributes& attributes = media.GetAttributes();
    ASSERT_EQ(2u, attributes.GetAudioTrackCount());
    EXPECT_EQ(2, attributes.GetAudioChannelCount(0));
    EXPECT_EQ(48000, attributes.GetAudioSampleRate(0));
    EXPECT_EQ(core::string("fra"), attributes.GetAudioLanguage(0));
    EXPECT_EQ(1, attributes.GetAudioChannelCount(1));
    EXPECT_EQ(22050, attributes.GetAudioSampleRate(1));
    // Track 2 does not exist. The attributes answer with 0 and an empty string, while ReadAudio
    // below returns false for the same number.
    EXPECT_EQ(0, attributes.GetAudioChannelCount(2));
    EXPECT_EQ(core::string(), attributes.GetAudioLanguage(2));

    // Done before the first decode, so nothing has been gathered for track 1. Reading a disabled
    // track still succeeds but gives no samples, unlike reading a track that does not exist.
    media.EnableAudioTrack(1, false);
    YuvFrame frame;
    VideoFrameInfo info;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(frame.Decode(media, info));
    // The second read decodes the audio block after the first frame, and so on.
    dynamic_array<float> samples(kMemVideo);
    // An array passed in empty takes everything held so far and is resized to fit.
    ASSERT_TRUE(media.ReadAudio(0, samples));
    ASSERT_GT(samples.size(), 0u);
    // Samples of the two channels are interleaved, so a whole number of sample frames has an even
    // length.
    EXPECT_EQ(0u, samples.size() % 2);
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    // Rules out silence, which would pass the size checks just as well.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    dynamic_array<float> none(kMemVideo);
    ASSERT_TRUE(media.ReadAudio(1, none));
    EXPECT_EQ(0u, none.size());
    EXPECT_FALSE(media.ReadAudio(2, none));

    // A buffer smaller than what is held takes only its size, from the front.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame.Decode(media, info));
    dynamic_array<float> part(kMemVideo);
    part.resize_initialized(4, 0.0f);
    ASSERT_TRUE(media.ReadAudio(0, part));
    EXPECT_EQ(4u, part.size());
    dynamic_array<float> rest(kMemVideo);
    ASSERT_TRUE(media.ReadAudio(0, rest));
    EXPECT_GT(rest.size(), 0u);
    dynamic_array<float> empty(kMemVideo);
    // The read before took all that was left. With no decode in between there is nothing to give,
    // which is a success with size 0.
    ASSERT_TRUE(media.ReadAudio(0, empty));
    EXPECT_EQ(0u, empty.size());
}

TEST_F(VP8VideoMediaTest, ALongCommentHeaderIsLacedOverTwoBytes)
{
    // Asks for the comment length that makes the whole comment header 300 bytes. Sizes of 255 and
    // more need a second lacing byte: 255 + 45 = 300.
    const size_t comment = webm_test::VorbisCommentLengthForHeaderSize(1, 44100, 300);
    const webm_test::VorbisStream stream = webm_test::EncodeVorbis(1, 44100, 6, comment);
    ASSERT_EQ(300u, stream.commentHeaderSize);
    // Count byte, then the identification header's size, then 255 and 45.
    ASSERT_GE(stream.codecPrivate.size(), 4u);
    EXPECT_EQ(255, stream.codecPrivate[2]);
    EXPECT_EQ(45, stream.codecPrivate[3]);
    webm_test::Movie movie;
    movie.audio.push_back(VorbisTrack(stream, 1, 44100, "eng"));
    const std::string path = Write(movie);
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    EXPECT_EQ(1, media.GetAttributes().GetAudioChannelCount(0));
    EXPECT_EQ(44100, media.GetAttributes().GetAudioSampleRate(0));
}

TEST_F(VP8VideoMediaTest, UnsupportedAudioPlaysWithoutSound)
{
    webm_test::Movie movie;
    webm_test::AudioTrack opus;
    opus.codecId = "A_OPUS";
    opus.codecPrivate = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
    // One block of meaningless bytes for each of the ten frames. Every decode below reads past
    // one, so they must be skipped without reaching a decoder.
    opus.blocks.assign(10, std::vector<uint8_t>{1, 2, 3});
    movie.audio.push_back(opus);
    webm_test::AudioTrack damaged = VorbisTrack(webm_test::EncodeVorbis(1, 8000, 4), 1, 8000, "eng");
    // The first byte is the number of packets less one, so it must be 2 for the three Vorbis
    // headers. With 3 the split is refused and no decoder is set up.
    damaged.codecPrivate[0] = 3;
    movie.audio.push_back(damaged);
    const std::string path = Write(movie);
    LogCapture log;
    VP8VideoMedia media;
    ASSERT_TRUE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    EXPECT_EQ(1, log.Count(("Error: Unsupported codec 'OPUS' found in audio track 0 of " + path).c_str()));
    // A Vorbis track whose headers do not set up is dropped without a message.
    EXPECT_EQ(1u, log.Records().size());
    // Tracks that cannot be played stay in the list with 0 channels and a rate of 0, so the
    // numbers of the other tracks do not shift.
    ASSERT_EQ(2u, media.GetAttributes().GetAudioTrackCount());
    EXPECT_EQ(0, media.GetAttributes().GetAudioChannelCount(0));
    EXPECT_EQ(0, media.GetAttributes().GetAudioSampleRate(1));
    dynamic_array<float> samples(kMemVideo);
    EXPECT_FALSE(media.ReadAudio(0, samples));
    YuvFrame frame;
    VideoFrameInfo info;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(frame.Decode(media, info));
}

TEST(XiphHeaders, SplitsLacedPacketsAndRefusesBadLayouts)
{
    struct Case
    {
        std::vector<uint8_t> data;
        bool ok;
        size_t sizes[3];
    };
    std::vector<uint8_t> long300 = {2, 3, 255, 45};
    // Four bytes of count and lacing, then packets of 3, 300 and 5 bytes: 312 in all.
    long300.resize(4 + 3 + 300 + 5, 7);
    // Only the first two sizes are stored; the third packet is whatever remains. In the first case
    // 5 bytes follow the lacing, so 1 and 2 leave 2. In the third case nothing remains, and an
    // empty last packet is accepted. In the fourth case 1 + 3 = 4 is more than the 3 bytes
    // present.
    const Case cases[] = {
        {{2, 1, 2, 'a', 'b', 'c', 'd', 'e'}, true, {1, 2, 2}},
        {long300, true, {3, 300, 5}},
        {{2, 1, 2, 'a', 'b', 'c'}, true, {1, 2, 0}},
        {{2, 1, 3, 'a', 'b', 'c'}, false, {}},  // the second packet runs past the end
        {{2, 255}, false, {}},                 // lacing runs past the end
        {{1, 1, 1, 'a', 'b'}, false, {}},      // not three packets
        {{}, false, {}},
    };
    for (const Case& test : cases)
    {
        std::vector<uint8_t> packets[3];
        ASSERT_EQ(test.ok, SplitXiphHeaders(test.data, packets)) << test.data.size();
        if (!test.ok)
            continue;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(test.sizes[i], packets[i].size()) << i;
    }
}

TEST_F(VP8VideoMediaTest, ElementsLargerThanTheMovieAreRefused)
{
    // Nested elements that all claim about a terabyte, in a file of a few dozen bytes.
    auto putClaimed = [](std::vector<uint8_t>& out, uint32_t id, uint64_t size) {
        webm_test::PutId(out, id);
        // Writes the size in its eight byte form: the marker 0x01, then seven bytes from the
        // highest down. For 1 << 40 the second of these seven is 1 and the others are 0.
        out.push_back(0x01);
        for (int i = 6; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(size >> (8 * i)));
    };
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> header;
    webm_test::PutString(header, 0x4282, "webm");
    webm_test::PutElement(bytes, 0x1A45DFA3, header);
    // 2 to the power 40 is 1,099,511,627,776 bytes. Each outer element claims 100 more than the
    // one inside it, so every child fits its parent and the claims contradict only the real length
    // of the file.
    const uint64_t huge = uint64_t(1) << 40;
    putClaimed(bytes, 0x18538067, huge + 300);
    putClaimed(bytes, 0x1654AE6B, huge + 200);
    putClaimed(bytes, 0xAE, huge + 100);
    webm_test::PutUnsigned(bytes, 0xD7, 1);
    webm_test::PutUnsigned(bytes, 0x83, 1);
    webm_test::PutString(bytes, 0x86, "V_VP8");
    putClaimed(bytes, 0x63A2, huge);
    // The innermost element claims the full terabyte but gets 16 bytes.
    bytes.insert(bytes.end(), 16, 0xAB);
    const std::string path = webm_test::WriteBytesFile(bytes, "VP8VideoMediaTest_overflow.webm");
    LogCapture log;
    VP8VideoMedia media;
    EXPECT_FALSE(media.OpenRange(path.c_str(), 0, 0, "r", Request()));
    // The open must end as an ordinary failed load with its message, and not by trying to allocate
    // or read what the elements claim.
    EXPECT_TRUE(log.Contains("mkvparser::Segment::Load() failed"));
}
