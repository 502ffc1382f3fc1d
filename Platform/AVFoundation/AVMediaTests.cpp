#include "Platform/AVFoundation/AVMedia.h"

#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVNotifications.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace AVFoundation
{
namespace
{
// Key loads complete at once unless a test dispatches them otherwise.
struct InlineDispatchEnvironment : public ::testing::Environment
{
    // Running the job inside the call means loadValuesAsynchronouslyForKeys has finished,
    // completions included, when it returns. Tests that capture locals by reference in a
    // completion rely on this.
    void SetUp() override { SetAVDispatchFunction([](std::function<void()> job) { job(); }); }
    void TearDown() override { SetAVDispatchFunction(nullptr); }
};
::testing::Environment* const s_InlineDispatch = ::testing::AddGlobalTestEnvironment(new InlineDispatchEnvironment);

// The movies written by Tools/VideoFixtures/make-video-fixtures.sh: 64 x 48 (128 x 48 with
// its alpha half), 10 frames a second, 1 s red then 1 s blue.
std::string FixturePath(const char* name)
{
    // Fixtures are found relative to this source file as the compiler names it, so the source tree
    // must be reachable at run time under that path, written with forward slashes.
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/TestData/" + name;
}

// Loads all three keys before handing the asset over, which an AVPlayerItem needs. It expects
// inline dispatch: under a HeldDispatch the completion would not have run yet, the check would
// fail, and the lambda would be left holding a reference to a dead local.
std::shared_ptr<AVURLAsset> LoadedAsset(const std::string& url)
{
    auto asset = std::make_shared<AVURLAsset>(url);
    bool completed = false;
    asset->loadValuesAsynchronouslyForKeys({"tracks", "duration", "playable"}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    return asset;
}

// Members follow the byte order of 32-bit BGRA in memory, so a pixel's four bytes fill them in
// sequence.
struct Pixel { int b, g, r, a; };

// The caller keeps x and y inside the buffer, since nothing here checks them.
Pixel PixelAt(CoreVideo::CVPixelBufferRef buffer, size_t x, size_t y)
{
    // Rows are stepped by the buffer's own stride, because a row may be padded beyond width times
    // 4. Pixel (63, 47) of a 64 x 48 frame is at 47 strides plus 252 bytes.
    const uint8_t* bytes = static_cast<const uint8_t*>(CoreVideo::CVPixelBufferGetBaseAddress(buffer)) + y * CoreVideo::CVPixelBufferGetBytesPerRow(buffer) + x * 4;
    return Pixel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

// MPEG-4 video keeps colours to a few steps of their value.
void ExpectColour(Pixel expected, Pixel actual, const std::string& where)
{
    // A tolerance of 12 lets a decoded red of 250 pass for 255, yet red and blue stay 255 apart in
    // two channels and cannot be confused.
    EXPECT_NEAR(expected.b, actual.b, 12) << where;
    EXPECT_NEAR(expected.g, actual.g, 12) << where;
    EXPECT_NEAR(expected.r, actual.r, 12) << where;
    // Alpha has no tolerance: it is not coded in the video, and every frame is expected to come
    // out fully opaque.
    EXPECT_EQ(255, actual.a) << where;
}

// Initialisers are in b, g, r, a order, so red has its 255 third.
const Pixel kRed = {0, 0, 255, 255};
const Pixel kBlue = {255, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kBlack = {0, 0, 0, 255};
} // namespace

TEST(AVMedia, TimesConvertToSecondsAndInvalidTimesToNaN)
{
    EXPECT_DOUBLE_EQ(3.0, CMTimeGetSeconds(CMTimeMake(90, 30)));
    // Negative times are valid: -0.5 s at 600 ticks a second is -300 ticks, which converts back
    // exactly.
    EXPECT_DOUBLE_EQ(-0.5, CMTimeGetSeconds(CMTimeMakeWithSeconds(-0.5, 600)));
    EXPECT_EQ(1500, CMTimeMakeWithSeconds(2.5, 600).value);
    EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
    // Three ways to get an invalid time: a value that is no number, a tick count (6e32) far beyond
    // 64 bits, and a timescale of zero.
    EXPECT_FALSE(CMTimeMakeWithSeconds(NAN, 600).IsValid());
    EXPECT_FALSE(CMTimeMakeWithSeconds(1e30, 600).IsValid());
    EXPECT_FALSE(CMTimeMakeWithSeconds(1.0, 0).IsValid());
}

TEST(AVMedia, TheKeysOfAMovieFileLoadWithItsTracksAndDuration)
{
    // The bare path and the file URL name the same movie and must give the same results.
    for (const std::string& url : {FixturePath("colours.mp4"), "file://" + FixturePath("colours.mp4")})
    {
        std::shared_ptr<AVURLAsset> asset = LoadedAsset(url);
        for (const char* key : {"tracks", "duration", "playable"})
            EXPECT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey(key, nullptr)) << key;
        // Twenty frames at 10 a second last 2 s; the margin leaves room for the container's own
        // rounding.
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
    // Only a piece of the reason is compared, enough to tell which kind of failure it was without
    // tying the test to the full wording.
    struct Case { std::string url; std::string key; std::string reasonHas; };
    const Case cases[] = {
        {FixturePath("missing.mp4"), "tracks", "missing.mp4"},
        {"https://example.invalid/a.mp4", "duration", "not served"},
        {FixturePath("colours.mp4"), "tracksX", "not known"},
    };
    for (const Case& c : cases)
    {
        AVURLAsset asset(c.url);
        // A key is unknown until it is asked for, even one the asset does not support; only the
        // load turns it into a failure.
        EXPECT_EQ(AVKeyValueStatusUnknown, asset.statusOfValueForKey(c.key, nullptr));
        // A null completion is accepted. The status can be read on the next line because the job
        // ran inside this call.
        asset.loadValuesAsynchronouslyForKeys({c.key}, nullptr);
        std::string reason;
        EXPECT_EQ(AVKeyValueStatusFailed, asset.statusOfValueForKey(c.key, &reason)) << c.url;
        EXPECT_NE(std::string::npos, reason.find(c.reasonHas)) << reason;
    }
    // A file that is no movie fails the same way.
    AVURLAsset notAMovie(__FILE__);
    // This source file exists and can be opened, so the failure comes from probing its contents
    // and not from finding it.
    notAMovie.loadValuesAsynchronouslyForKeys({"tracks"}, nullptr);
    EXPECT_EQ(AVKeyValueStatusFailed, notAMovie.statusOfValueForKey("tracks", nullptr));
    // Nobody loaded this asset's keys, so the item is failed from construction and has no duration
    // to give.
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
    // Frames start every 0.1 s, so 0.45 shows the one from 0.4 and 1.55 the one from 1.5. The
    // order matters: going from 1.55 to 0.75 makes the decoder go back, and 30.0 shows that the
    // last frame, from 1.9, stays up after the end.
    const Case cases[] = {
        {0.0, kRed, 0.0}, {0.45, kRed, 0.4}, {1.0, kBlue, 1.0}, {1.55, kBlue, 1.5},
        {0.75, kRed, 0.7}, {0.05, kRed, 0.0}, {1.95, kBlue, 1.9}, {30.0, kBlue, 1.9},
    };
    for (const Case& c : cases)
    {
        const std::string where = "at " + std::to_string(c.seconds);
        CMTime shown;
        // The times in the table are whole counts at 600 ticks a second, 0.45 s being 270, so no
        // rounding moves a request into a neighbouring frame.
        CoreVideo::CVPixelBufferRef frame = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(c.seconds, 600), &shown);
        ASSERT_NE(nullptr, frame) << where;
        EXPECT_EQ(CoreVideo::kCVPixelFormatType_32BGRA, CoreVideo::CVPixelBufferGetPixelFormatType(frame));
        EXPECT_EQ(64u, CoreVideo::CVPixelBufferGetWidth(frame));
        EXPECT_EQ(48u, CoreVideo::CVPixelBufferGetHeight(frame));
        EXPECT_NEAR(c.frameSeconds, CMTimeGetSeconds(shown), 1e-3) << where;
        // The first and last pixels together catch a wrong stride, offset or size that one sample
        // in the middle could miss.
        ExpectColour(c.colour, PixelAt(frame, 0, 0), where);
        ExpectColour(c.colour, PixelAt(frame, 63, 47), where);
        // Each copy hands over one reference, which has to be given back on every pass.
        CoreVideo::CVPixelBufferRelease(frame);
    }
}

TEST(AVMedia, ANewPixelBufferIsReportedOnlyForAnotherFrame)
{
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours.mp4")));
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    // Nothing has been copied yet, so whichever frame is shown counts as new. Asking does not mark
    // it as seen; only the copy on the next line does.
    EXPECT_TRUE(output.hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600)));
    CoreVideo::CVPixelBufferRelease(output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600), nullptr));
    // 0.25 s still falls in the frame that started at 0.2, the one just copied, while 0.3 starts
    // the next one.
    EXPECT_FALSE(output.hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.25, 600)));
    EXPECT_TRUE(output.hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.3, 600)));
    EXPECT_FALSE(output.hasNewPixelBufferForItemTime(kCMTimeInvalid));
    EXPECT_EQ(nullptr, output.copyPixelBufferForItemTime(kCMTimeInvalid, nullptr));

    // Outputs of another format, or not added to an item, give nothing.
    AVPlayerItemVideoOutput argb(CoreVideo::kCVPixelFormatType_32ARGB);
    // An item takes a second output beside the first. This one is attached properly, so it is the
    // pixel format alone that leaves it without frames.
    item->addOutput(&argb);
    AVPlayerItemVideoOutput detached(CoreVideo::kCVPixelFormatType_32BGRA);
    // Both outputs are asked for 0.2 s, a time at which the working output above did give a frame.
    for (AVPlayerItemVideoOutput* none : {&argb, &detached})
    {
        EXPECT_FALSE(none->hasNewPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600)));
        EXPECT_EQ(nullptr, none->copyPixelBufferForItemTime(CMTimeMakeWithSeconds(0.2, 600), nullptr));
    }
}

TEST(AVMedia, SplitAlphaMoviesKeepTheirAlphaHalfInTheFrame)
{
    // The colour picture fills columns 0 to 63 and the alpha picture columns 64 to 127. The alpha
    // half arrives as ordinary grey pixels and is not merged into the alpha channel, which stays
    // 255 in both halves.
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours-alpha.mp4")));
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    struct Case { double seconds; Pixel colour; Pixel alpha; };
    // The alpha half is white during the red second and black during the blue one, so a frame from
    // the wrong second fails in both halves.
    for (const Case& c : {Case{0.5, kRed, kWhite}, Case{1.5, kBlue, kBlack}})
    {
        CoreVideo::CVPixelBufferRef frame = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(c.seconds, 600), nullptr);
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(128u, CoreVideo::CVPixelBufferGetWidth(frame));
        // Column 16 lies well inside the left half and column 112 well inside the right, away from
        // the seam at 64 where compression mixes the two.
        ExpectColour(c.colour, PixelAt(frame, 16, 24), "colour half");
        ExpectColour(c.alpha, PixelAt(frame, 112, 24), "alpha half");
        CoreVideo::CVPixelBufferRelease(frame);
    }
}

TEST(AVMedia, ThePlayersTimeFollowsTheHostClockAtItsRateWithinTheItem)
{
    // Starting the clock at 100 shows that only differences in host time count; a player using the
    // raw value would sit at its end at once.
    double host = 100.0;
    auto item = std::make_shared<AVPlayerItem>(LoadedAsset(FixturePath("colours.mp4")));
    const double duration = CMTimeGetSeconds(item->duration());
    AVPlayer player(item, [&] { return host; });
    struct Step { const char* action; double hostAdvance; double expectedSeconds; };
    // Each step starts from the state the one before left. Rate 2 for 0.25 s adds 0.5 to the
    // paused 0.5 and gives 1.0. The seek keeps that rate, so 0.1 s later the time is 0.2 + 0.2 =
    // 0.4. Playing 5 s from there would reach 5.4 and is held at the duration, and a seek to -1 is
    // held at 0.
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
        // The clock moves after the action, so each expected time is what the new state makes of
        // the advance.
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
// (never: keeps the request), or not at all. Bytes from readableUpTo on cannot be read: a
// request is served up to there, and one starting there is refused.
struct MemoryMovieDelegate : public AVAssetResourceLoaderDelegate
{
    // kServe finishes the request within the callback. kKeep claims it by returning true but never
    // finishes it, and kRefuse returns false.
    enum Answer { kServe, kKeep, kRefuse };
    std::vector<uint8_t> bytes;
    Answer answer = kServe;
    // The default sets no limit, since no movie reaches that size.
    size_t readableUpTo = SIZE_MAX;
    // Counts requests of every kind, including refused and kept ones, so a test can tell whether
    // the loader tried again.
    int requests = 0;
    int cancelled = 0;

    bool shouldWaitForLoadingOfRequestedResource(AVAssetResourceLoadingRequest& request) override
    {
        ++requests;
        if (answer != kServe)
            return answer == kKeep;
        // The length reported is the whole movie's even when readableUpTo is lower, so the reader
        // expects bytes that it then fails to get.
        if (AVAssetResourceLoadingContentInformationRequest* information = request.contentInformationRequest())
        {
            information->contentLength = int64_t(bytes.size());
            information->byteRangeAccessSupported = true;
        }
        if (AVAssetResourceLoadingDataRequest* data = request.dataRequest())
        {
            const size_t offset = size_t(data->requestedOffset);
            if (offset >= readableUpTo)
                return false;
            const size_t readable = std::min(bytes.size(), readableUpTo);
            // The length is cut to what is readable: with 1000 bytes, a limit of 600 and a request
            // for 200 at 500, 100 bytes are served. The inner min keeps the unsigned subtraction
            // from wrapping when the offset lies past the end.
            const size_t length = std::min(size_t(data->requestedLength), readable - std::min(offset, readable));
            request.respondWithData(bytes.data() + offset, length, nullptr, nullptr);
        }
        // A shortened answer is still finished without an error, so the reader learns of the cut
        // only from the byte count.
        request.finishLoading();
        return true;
    }
    void didCancelLoadingRequest(AVAssetResourceLoadingRequest&) override { ++cancelled; }
};

// A file that cannot be opened gives an empty vector, not an error, so callers check the result
// before relying on it.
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
    // Declared before the asset, item and output, so it is destroyed after them; they read through
    // it for as long as they decode.
    MemoryMovieDelegate delegate;
    delegate.bytes = FileBytes(FixturePath("colours.mp4"));
    ASSERT_FALSE(delegate.bytes.empty());
    auto asset = std::make_shared<AVURLAsset>("memvideo:///colours.mp4");
    // The delegate has to be in place before the keys are asked for, because with inline dispatch
    // the movie is opened inside the load call.
    asset->resourceLoader().setDelegate(&delegate);
    asset->loadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
    ASSERT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey("tracks", nullptr));
    ASSERT_TRUE(asset->isPlayable());
    auto item = std::make_shared<AVPlayerItem>(asset);
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    // Going from 1.5 back to 0.2 forces a read at an earlier offset, so the delegate must serve
    // ranges out of order.
    const struct { double seconds; Pixel colour; } frames[] = {{0.5, kRed}, {1.5, kBlue}, {0.2, kRed}};
    for (const auto& frame : frames)
    {
        CoreVideo::CVPixelBufferRef buffer = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(frame.seconds, 600), nullptr);
        ASSERT_NE(nullptr, buffer) << frame.seconds;
        ExpectColour(frame.colour, PixelAt(buffer, 32, 24), std::to_string(frame.seconds));
        CoreVideo::CVPixelBufferRelease(buffer);
    }
    EXPECT_EQ(0, delegate.cancelled);
    // Detaches the delegate while it is still alive, so the loader is not left pointing at a local
    // of this test.
    asset->resourceLoader().setDelegate(nullptr);
}

TEST(AVMedia, AResourceRequestTheDelegateRefusesOrNeverFinishesFailsTheKeys)
{
    // Keeps the process-wide timeout to restore at the end, and pins its default of 30 seconds on
    // the way.
    const double timeout = GetResourceLoadingTimeout();
    EXPECT_EQ(30.0, timeout);
    // No wait here: a request still open when handed over has run out of time.
    SetResourceLoadingTimeout(0.0);
    // A refused request is already over, so nothing is cancelled. A kept one is still open when
    // time runs out, and the loader must tell the delegate that it gave up.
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
        // The first failure is final: the load does not ask the delegate a second time.
        EXPECT_EQ(1, delegate.requests);
        EXPECT_EQ(c.cancelled, delegate.cancelled);
    }
    // The checks above are all EXPECTs, which do not leave the test early, so this line is reached
    // even when one fails and later tests get the normal timeout.
    SetResourceLoadingTimeout(timeout);
}
} // namespace AVFoundation

namespace AVFoundation
{
namespace
{
// Holds the platform's jobs until the test runs them, here or on threads it joins.
struct HeldDispatch
{
    // The installed function captures this object, so it must stay where it is until its
    // destructor replaces that function. The list has no lock, so jobs must not be dispatched from
    // several threads at once.
    HeldDispatch()
    {
        SetAVDispatchFunction([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
    }
    // Goes back to running jobs inline, the state the test environment set up, and not to the
    // platform's default of one thread per job.
    ~HeldDispatch() { SetAVDispatchFunction([](std::function<void()> job) { job(); }); }
    void RunHere()
    {
        // Taking the list first leaves an empty one behind: a job that dispatches another neither
        // disturbs this loop nor gets its new job run until the next call.
        std::vector<std::function<void()>> now;
        now.swap(jobs);
        for (std::function<void()>& job : now)
            job();
    }
    void RunOnThreadsAndJoin()
    {
        std::vector<std::function<void()>> now;
        now.swap(jobs);
        std::vector<std::thread> threads;
        for (std::function<void()>& job : now)
            threads.emplace_back(std::move(job));
        // Once joined, everything the jobs wrote is visible to the test thread, so results can be
        // read without a lock.
        for (std::thread& thread : threads)
            thread.join();
    }
    std::vector<std::function<void()>> jobs;
};
} // namespace

TEST(AVMedia, KeysLoadAwayFromTheCallerAndEveryCompletionRunsOnceTheyHave)
{
    HeldDispatch dispatch;
    auto asset = std::make_shared<AVURLAsset>(FixturePath("colours.mp4"));
    std::vector<std::thread::id> completedOn;
    // Recording the thread shows both that the completion ran and where it ran.
    asset->loadValuesAsynchronouslyForKeys({"tracks"}, [&] { completedOn.push_back(std::this_thread::get_id()); });
    asset->loadValuesAsynchronouslyForKeys({"duration"}, [&] { completedOn.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(AVKeyValueStatusLoading, asset->statusOfValueForKey("tracks", nullptr));
    EXPECT_EQ(AVKeyValueStatusLoading, asset->statusOfValueForKey("duration", nullptr));
    EXPECT_FALSE(asset->isPlayable());
    EXPECT_FALSE(asset->duration().IsValid());
    // Two loads before the job runs share a single probe, and the second only adds its completion
    // to the first.
    ASSERT_EQ(1u, dispatch.jobs.size()) << "the movie is probed once";
    dispatch.RunOnThreadsAndJoin();
    ASSERT_EQ(2u, completedOn.size());
    // The job ran on a thread of its own, and both completions ran there one after the other, so
    // pushing to the same vector needs no lock.
    EXPECT_NE(std::this_thread::get_id(), completedOn[0]);
    EXPECT_EQ(completedOn[0], completedOn[1]);
    EXPECT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey("tracks", nullptr));
    EXPECT_TRUE(asset->isPlayable());
    // A later load of loaded keys completes through the dispatch too.
    bool again = false;
    // Even with nothing left to load, the completion is not called from inside this call. Callers
    // can count on the same order of events whether or not the keys were loaded before.
    asset->loadValuesAsynchronouslyForKeys({"tracks"}, [&] { again = true; });
    EXPECT_FALSE(again);
    dispatch.RunHere();
    EXPECT_TRUE(again);
}

TEST(AVMedia, CancelledLoadsReportCancelledKeysAndAnAssetMayGoWhileItsKeysLoad)
{
    HeldDispatch dispatch;
    auto asset = std::make_shared<AVURLAsset>(FixturePath("colours.mp4"));
    bool completed = false;
    asset->loadValuesAsynchronouslyForKeys({"tracks"}, [&] { completed = true; });
    // Cancelling while the job is still held means the probe has not begun. The completion must
    // still run, or a caller waiting for it would wait for good, and the movie must not appear
    // afterwards.
    asset->cancelLoading();
    dispatch.RunHere();
    EXPECT_TRUE(completed);
    EXPECT_EQ(AVKeyValueStatusCancelled, asset->statusOfValueForKey("tracks", nullptr));
    EXPECT_EQ(nullptr, asset->MovieFile());

    int late = 0;
    auto gone = std::make_shared<AVURLAsset>(FixturePath("colours.mp4"));
    gone->loadValuesAsynchronouslyForKeys({"tracks"}, [&] { ++late; });
    // Drops the last reference held here while the job is pending. The job has to live on what it
    // holds itself, and the completion still runs exactly once.
    gone.reset();
    dispatch.RunOnThreadsAndJoin();
    EXPECT_EQ(1, late);
}
} // namespace AVFoundation

namespace AVFoundation
{
namespace
{
// A tap that keeps what it was given: frames per call, their time ranges, and the
// squared samples of each channel.
struct RecordingTap
{
    // Each entry matches the one at the same index in ranges, as both are pushed in the same call.
    std::vector<int64_t> frames;
    std::vector<CMTimeRangeSeconds> ranges;
    double energy[2] = {0, 0};
    int64_t preparedMaxFrames = 0;
    bool finalized = false;

    // Makes the recorder the tap's storage, which is how the other callbacks, being static, find
    // their way back to it.
    static void Init(MTAudioProcessingTapRef, void* clientInfo, void** storage) { *storage = clientInfo; }
    static void Finalize(MTAudioProcessingTapRef tap) { static_cast<RecordingTap*>(MTAudioProcessingTapGetStorage(tap))->finalized = true; }
    static void Prepare(MTAudioProcessingTapRef tap, int64_t maxFrames, const AudioStreamBasicDescription*)
    {
        static_cast<RecordingTap*>(MTAudioProcessingTapGetStorage(tap))->preparedMaxFrames = maxFrames;
    }
    static void Process(MTAudioProcessingTapRef tap, int64_t numberFrames, uint32_t, AudioBufferList* list, int64_t* framesOut, uint32_t*)
    {
        RecordingTap& self = *static_cast<RecordingTap*>(MTAudioProcessingTapGetStorage(tap));
        CMTimeRangeSeconds range;
        // The tap must pull its audio itself. When that fails, nothing is recorded, so frames and
        // ranges stay in step.
        if (MTAudioProcessingTapGetSourceAudio(tap, numberFrames, list, nullptr, &range, framesOut) != 0)
            return;
        self.frames.push_back(*framesOut);
        self.ranges.push_back(range);
        // Each buffer holds one channel as floats. The bound of 2 matches the size of energy;
        // further channels are ignored.
        for (size_t c = 0; c < list->mBuffers.size() && c < 2; ++c)
            for (int64_t i = 0; i < *framesOut; ++i)
                self.energy[c] += double(static_cast<float*>(list->mBuffers[c].mData)[i]) * static_cast<float*>(list->mBuffers[c].mData)[i];
    }

    // Returns a tap with one reference that the caller must release. The tap keeps a plain pointer
    // to this recorder, which therefore has to outlive it, up to and including the finalize
    // callback.
    MTAudioProcessingTapRef Create()
    {
        MTAudioProcessingTapCallbacks callbacks;
        callbacks.clientInfo = this;
        callbacks.init = &Init;
        callbacks.finalize = &Finalize;
        callbacks.prepare = &Prepare;
        callbacks.process = &Process;
        MTAudioProcessingTapRef tap = nullptr;
        EXPECT_EQ(0, MTAudioProcessingTapCreate(callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap));
        return tap;
    }
    int64_t Total() const
    {
        int64_t total = 0;
        for (int64_t count : frames)
            total += count;
        return total;
    }
};
} // namespace

TEST(AVMedia, AudioTapsGetTheirTracksDecodedSamplesUpToThePlayersTime)
{
    std::shared_ptr<AVURLAsset> asset = LoadedAsset(FixturePath("colours-audio.mp4"));
    const std::vector<AVAssetTrack> audio = asset->tracksWithMediaType(AVMediaTypeAudio);
    ASSERT_EQ(1u, audio.size());
    EXPECT_EQ(2u, audio[0].channelCount);
    EXPECT_EQ(8000.0, audio[0].sampleRate);
    EXPECT_EQ("eng", audio[0].languageCode);
    EXPECT_TRUE(asset->tracksWithMediaType(AVMediaTypeVideo)[0].languageCode.empty());

    // Declared before the item and player, so it is still there if the tap is finalized only when
    // they go.
    RecordingTap recorder;
    auto item = std::make_shared<AVPlayerItem>(asset);
    {
        // The inner scope drops the test's own references to the tap and the mix, leaving the
        // item's mix as the owner. The finalized checks at the end depend on that.
        MTAudioProcessingTapRef tap = recorder.Create();
        auto mix = std::make_shared<AVMutableAudioMix>();
        mix->inputParameters.push_back({audio[0].trackID, 1.0f, HoldAudioTap(tap)});
        MTAudioProcessingTapRelease(tap);
        item->setAudioMix(mix);
    }
    double host = 0.0;
    AVPlayer player(item, [&] { return host; });
    player.play();
    // Half a second at 8000 samples a second is 4000 frames, which takes at least four pieces of
    // at most 1024.
    host = 0.5;
    player.RenderAudio();
    EXPECT_EQ(1024, recorder.preparedMaxFrames);
    EXPECT_EQ(4000, recorder.Total());
    double expectedStart = 0.0;
    // Each piece must start exactly where the one before ended, so neither a gap nor an overlap
    // goes unnoticed.
    for (size_t i = 0; i < recorder.frames.size(); ++i)
    {
        EXPECT_LE(recorder.frames[i], 1024);
        EXPECT_TRUE(recorder.ranges[i].valid);
        EXPECT_DOUBLE_EQ(expectedStart, recorder.ranges[i].start) << "piece " << i;
        expectedStart += recorder.ranges[i].duration;
    }
    // A sine with an amplitude of 1/8 has a mean square of 1/128, about 31 over 4000 frames, which
    // leaves a clear margin above 10 on the left and below 1 on the right.
    EXPECT_GT(recorder.energy[0], 10.0) << "the tone (an eighth of full scale) is on the left";
    EXPECT_LT(recorder.energy[1], 1.0) << "silence on the right";

    // Back to the start: the track's audio starts over there.
    player.seekToTime(CMTimeMake(0, 600));
    // The recordings are emptied so that the totals below count the second rendering alone: from 0
    // to 0.25 s, 2000 frames.
    recorder.frames.clear();
    recorder.ranges.clear();
    host = 0.75;
    player.RenderAudio();
    ASSERT_FALSE(recorder.ranges.empty());
    EXPECT_DOUBLE_EQ(0.0, recorder.ranges[0].start);
    EXPECT_EQ(2000, recorder.Total());

    // A disabled track gives its tap nothing.
    item->setTrackEnabled(audio[0].trackID, false);
    recorder.frames.clear();
    host = 1.0;
    player.RenderAudio();
    EXPECT_EQ(0, recorder.Total());
    EXPECT_FALSE(recorder.finalized);
    // Taking the mix away is followed by one more rendering before the check, so that the player
    // too has had a turn without the mix.
    item->setAudioMix(nullptr);
    player.RenderAudio();
    EXPECT_TRUE(recorder.finalized) << "the last reference went with the mix";
}
} // namespace AVFoundation

namespace AVFoundation
{
namespace
{
// Counts one item's did-play-to-end notifications and keeps the errors of its
// failed-to-play-to-end ones.
struct ItemEndWatcher
{
    // Both registrations are limited to this item as sender, so other items' posts are not
    // counted. The lambdas hold this object's address, so it must not be copied or moved.
    explicit ItemEndWatcher(const AVPlayerItem* item)
    {
        NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
        center.addObserver(this, AVPlayerItemDidPlayToEndTimeNotification, [this](const NSNotification&) { ++ends; }, item);
        center.addObserver(this, AVPlayerItemFailedToPlayToEndTimeNotification,
            [this](const NSNotification& notification) { failures.push_back(notification.textForKey(AVPlayerItemFailedToPlayToEndTimeErrorKey)); }, item);
    }
    // One call removes both registrations, as they share this observer.
    ~ItemEndWatcher() { NSNotificationCenter::defaultCenter().removeObserver(this); }
    int ends = 0;
    std::vector<std::string> failures;
};

// Where a movie's samples start: after the header of its media data box.
size_t MediaDataStart(const std::vector<uint8_t>& bytes)
{
    // A box begins with a 4-byte size and then its 4-byte name, so the contents start 4 bytes
    // after the place where the name is found. A real result is at least 4, which leaves 0 free to
    // mean not found.
    const uint8_t name[] = {'m', 'd', 'a', 't'};
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(name), std::end(name));
    return found == bytes.end() ? 0 : size_t(found - bytes.begin()) + 4;
}

// The path depends only on the name, so a later run overwrites the earlier file. A failed write is
// not reported here; it shows when the movie is loaded.
std::string WriteMovie(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = ::testing::TempDir() + "AVMedia_" + name + ".mp4";
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}
} // namespace

TEST(AVMedia, MediaThatCannotBeReadOrDecodedPartWayFailsThePlayToTheEndWithItsReason)
{
    const std::vector<uint8_t> whole = FileBytes(FixturePath("colours.mp4"));
    const size_t samples = MediaDataStart(whole);
    ASSERT_GT(samples, 0u);
    // The fixture's key frames (every fifth) take 67 bytes, the others 16: the first five
    // frames (0.0 to 0.4 s) end here.
    const size_t fifthFrameEnd = samples + 67 + 4 * 16;
    struct Case
    {
        const char* name;
        bool served;
        size_t keep;          // bytes of the file kept
        size_t damageFrom;    // bytes overwritten with noise
        size_t damageTo;
        size_t readableUpTo;  // served movies: bytes the delegate can read
        const char* reason;   // null: plays to its end
    };
    // The first five frames take 67 + 64 = 131 bytes, so a cut there falls between frames, while 7
    // more bytes leave a stump of the sixth frame, the one due at 0.5 s. By the same sizes the
    // damage from 100 to 400 begins inside the fourth frame and runs into the sixteenth, so the
    // first three stay whole and can be shown.
    const Case cases[] = {
        {"whole", false, whole.size(), 0, 0, SIZE_MAX, nullptr},
        {"cut-between-frames", false, fifthFrameEnd, 0, 0, SIZE_MAX, "ends before its video track does"},
        {"cut-within-a-frame", false, fifthFrameEnd + 7, 0, 0, SIZE_MAX, "damaged or cut short at 0.500 s"},
        {"damaged", false, whole.size(), samples + 100, samples + 400, SIZE_MAX, "could not be decoded"},
        {"served-whole", true, whole.size(), 0, 0, SIZE_MAX, nullptr},
        {"served-unreadable-part-way", true, whole.size(), 0, 0, fifthFrameEnd, "could not be read"},
        {"served-unreadable-within-a-frame", true, whole.size(), 0, 0, fifthFrameEnd + 7, "damaged or cut short at 0.500 s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep));
        // The noise follows from the position, so every run damages the movie in the same way. For
        // undamaged cases the range is empty and the loop does nothing.
        for (size_t i = c.damageFrom; i < c.damageTo && i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 37);
        // Made afresh for each case and declared before the asset, so it outlives whatever reads
        // through it.
        MemoryMovieDelegate delegate;
        std::shared_ptr<AVURLAsset> asset;
        if (c.served)
        {
            delegate.bytes = bytes;
            delegate.readableUpTo = c.readableUpTo;
            asset = std::make_shared<AVURLAsset>("memvideo:///colours.mp4");
            asset->resourceLoader().setDelegate(&delegate);
            asset->loadValuesAsynchronouslyForKeys({"tracks", "duration", "playable"}, nullptr);
        }
        else
            asset = LoadedAsset(WriteMovie(c.name, bytes));
        // The movie's index is whole: it opens and starts as any other.
        ASSERT_EQ(AVKeyValueStatusLoaded, asset->statusOfValueForKey("tracks", nullptr));
        auto item = std::make_shared<AVPlayerItem>(asset);
        ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status());
        AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
        item->addOutput(&output);
        double host = 0.0;
        AVPlayer player(item, [&] { return host; });
        ItemEndWatcher watcher(item.get());
        // The status as its observer saw it, and how many failures had been posted then.
        std::vector<std::pair<AVPlayerItemStatus, size_t>> statusChanges;
        // Noting the number of posted failures inside the callback records the order of the two
        // events. The vector's address doubles as the observer's identity.
        item->addStatusObserver(&statusChanges, [&] { statusChanges.emplace_back(item->status(), watcher.failures.size()); });
        int removedObserverCalls = 0;
        // An observer added and taken off at once must stay silent even in the cases where the
        // status does change.
        item->addStatusObserver(&removedObserverCalls, [&] { ++removedObserverCalls; });
        item->removeStatusObserver(&removedObserverCalls);
        // Read before anything fails, to compare with what the failed item reports later.
        const CMTime duration = item->duration();
        player.play();
        int framesShown = 0;
        // Frame by frame, then well past the end: the outcome is told once.
        for (int frame = 0; frame < 30; ++frame)
        {
            // Twenty-five steps of 0.1 s reach 2.5 s, past the 2 s movie, and five steps of 5 s
            // follow, which would bring out a second end or failure post.
            host += frame < 25 ? 0.1 : 5.0;
            // Asking for the frame is what makes the decoder read on, and so what runs into the
            // broken part. A null result is no error here, as it is expected once decoding fails.
            if (CoreVideo::CVPixelBufferRef buffer = output.copyPixelBufferForItemTime(player.currentTime(), nullptr))
            {
                ++framesShown;
                CoreVideo::CVPixelBufferRelease(buffer);
            }
            // Status callbacks and end or failure posts are delivered when the run loop turns;
            // without this the watcher would hear nothing.
            NSRunLoop::currentRunLoop().runUntilDate(0.0);
        }
        EXPECT_GE(framesShown, 1) << "frames before the failure are shown";
        if (c.reason == nullptr)
        {
            EXPECT_EQ(1, watcher.ends);
            EXPECT_TRUE(watcher.failures.empty());
            EXPECT_EQ("", item->playbackError());
            EXPECT_EQ(AVPlayerItemStatusReadyToPlay, item->status());
            EXPECT_TRUE(statusChanges.empty());
        }
        else
        {
            EXPECT_EQ(0, watcher.ends) << "a failed play never reaches its end";
            ASSERT_EQ(1u, watcher.failures.size());
            EXPECT_NE(std::string::npos, watcher.failures[0].find(c.reason)) << watcher.failures[0];
            EXPECT_EQ(watcher.failures[0], item->playbackError());
            EXPECT_EQ(0.0f, player.rate()) << "the player stops where it failed";
            EXPECT_EQ(AVPlayerItemStatusFailed, item->status()) << "the item is left failed";
            EXPECT_EQ(watcher.failures[0], item->error()) << "with the play's reason";
            using Change = std::pair<AVPlayerItemStatus, size_t>;
            // A single entry with a count of 0 means the item was already failed, and its
            // observers told, when the notification went out.
            EXPECT_EQ((std::vector<Change>{{AVPlayerItemStatusFailed, 0u}}), statusChanges) << "observed once, before the failure's post";
            EXPECT_DOUBLE_EQ(CMTimeGetSeconds(duration), CMTimeGetSeconds(item->duration())) << "a failed play keeps the item's duration";
        }
        EXPECT_EQ(0, removedObserverCalls);
        // The callback holds references to locals of this pass, so it is removed before they go.
        item->removeStatusObserver(&statusChanges);
        if (c.served)
        {
            // The reader check that follows applies to movies on disk only; a served movie ends
            // here with its delegate detached.
            asset->resourceLoader().setDelegate(nullptr);
            continue;
        }
        // A reader of the same file fails the same way instead of completing.
        AVAssetReader reader(asset, nullptr);
        AVAssetReaderTrackOutput readerOutput(asset->tracksWithMediaType(AVMediaTypeVideo)[0], CoreVideo::kCVPixelFormatType_32BGRA);
        reader.addOutput(&readerOutput);
        ASSERT_TRUE(reader.startReading());
        // A null sample means either the end or a failure, so the loop stops in both cases and the
        // reader's status afterwards tells which it was.
        while (CMSampleBufferRef sample = readerOutput.copyNextSampleBuffer())
            CMSampleBufferRelease(sample);
        if (c.reason == nullptr)
            EXPECT_EQ(AVAssetReaderStatusCompleted, reader.status());
        else
        {
            EXPECT_EQ(AVAssetReaderStatusFailed, reader.status());
            EXPECT_NE(std::string::npos, reader.error().find(c.reason)) << reader.error();
        }
    }
}
} // namespace AVFoundation

namespace AVFoundation
{
TEST(AVMedia, AnItemOfAScaledCompositionPlaysTheAssetCompressedInTime)
{
    std::shared_ptr<AVURLAsset> asset = LoadedAsset(FixturePath("colours.mp4"));
    const CMTime zero = CMTimeMake(0, 600);
    auto composition = std::make_shared<AVMutableComposition>();
    EXPECT_FALSE(composition->duration().IsValid());
    // One second of a two-second asset is refused, and the composition stays empty, which is why
    // the full insert that follows still succeeds.
    EXPECT_FALSE(composition->insertTimeRange(zero, CMTimeMake(600, 600), asset, zero)) << "only the whole asset";
    ASSERT_TRUE(composition->insertTimeRange(zero, asset->duration(), asset, zero));
    EXPECT_FALSE(composition->insertTimeRange(zero, asset->duration(), asset, zero)) << "once";
    // Half a second is only part of the composition, so the call changes nothing and the length
    // stays 2 s.
    composition->scaleTimeRange(zero, CMTimeMake(300, 600), CMTimeMake(150, 600));
    EXPECT_NEAR(2.0, CMTimeGetSeconds(composition->duration()), 1e-6) << "only the whole range is scaled";
    // Four times faster: half a second.
    composition->scaleTimeRange(zero, composition->duration(), CMTimeMake(300, 600));
    EXPECT_NEAR(0.5, CMTimeGetSeconds(composition->duration()), 1e-6);
    // Two seconds of asset over half a second of composition gives 4 asset seconds per second.
    EXPECT_DOUBLE_EQ(4.0, composition->AssetSecondsPerSecond());

    auto item = std::make_shared<AVPlayerItem>(composition);
    ASSERT_EQ(AVPlayerItemStatusReadyToPlay, item->status());
    EXPECT_EQ(asset, item->asset());
    EXPECT_NEAR(0.5, CMTimeGetSeconds(item->duration()), 1e-6);
    AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    struct Case { double itemSeconds; Pixel colour; double shownSeconds; };
    // Item times are multiplied by 4 to find the frame, and the frame's time is divided by 4 on
    // the way back. 0.24 s plays asset time 0.96, which shows the frame from 0.9, reported as
    // 0.225; 0.3 s plays 1.2, in the blue second.
    for (const Case& c : {Case{0.2, kRed, 0.2}, Case{0.3, kBlue, 0.3}, Case{0.24, kRed, 0.225}})
    {
        CMTime shown;
        CoreVideo::CVPixelBufferRef frame = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(c.itemSeconds, 600), &shown);
        ASSERT_NE(nullptr, frame) << c.itemSeconds;
        ExpectColour(c.colour, PixelAt(frame, 32, 24), std::to_string(c.itemSeconds));
        EXPECT_NEAR(c.shownSeconds, CMTimeGetSeconds(shown), 1e-4) << "the frame's own time in the item's time";
        CoreVideo::CVPixelBufferRelease(frame);
    }

    // Stretched back, the same item plays the asset at its own pace again.
    composition->scaleTimeRange(zero, composition->duration(), asset->duration());
    // At 0.3 s the same output gave blue a moment ago and must now give red. The item shares the
    // composition, so a new scale takes effect without a new item or attaching the output again.
    CoreVideo::CVPixelBufferRef frame = output.copyPixelBufferForItemTime(CMTimeMakeWithSeconds(0.3, 600), nullptr);
    ASSERT_NE(nullptr, frame);
    ExpectColour(kRed, PixelAt(frame, 32, 24), "0.3 s of the asset");
    CoreVideo::CVPixelBufferRelease(frame);
}
} // namespace AVFoundation
