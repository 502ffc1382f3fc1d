// The intro's two videos in the default bundle the build writes: found where the player's
// streaming assets path leads (beside the archive too, in the packed bundle), and played
// by the engine's clip playback from the first frame to the last within their second.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Game/Story/Sequences/IntroVideo.h"
#include "Modules/Video/VideoClipPlayback.h"
#include "Modules/Video/VideoMediaOutput.h"
#include "Modules/Video/VideoPresentationClock.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
// Plays each intro video of the built bundle through a real clip playback, but on a clock the test
// moves by hand. The fixture points the streaming assets path at the bundle and zeroes a file-wide
// end counter, which a plain callback raises. The test waits for each open, then loops: decode,
// step the clock, take a frame. Results so depend on the number of turns, not on how fast the
// machine runs.
class StepSource : public VideoSourceClock
{
public:
    double GetTime() const override { return now; }
    double now = 0.0;
};

int s_VideoEnds = 0;
void NoteVideoEnd(void*)
{
    ++s_VideoEnds;
}

double NoVideoTime()
{
    return 0.0;
}

class StoryVideosBundleTest : public DefaultBundleTest
{
protected:
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        LocalFileSystemiPhone::PlatformFolders folders;
        folders.bundlePath = NUVRO_DEFAULT_BUNDLE_DIR;
        LocalFileSystemiPhone::SetPlatformFolders(folders);
        // Replaces the video timing clock with one that stays at zero; TearDown must undo this and
        // the folders, as both outlive the fixture.
        SetVideoTimingClock(&NoVideoTime);
        s_VideoEnds = 0;
    }
    void TearDown() override
    {
        SetVideoTimingClock(nullptr);
        LocalFileSystemiPhone::ResetPlatformFolders();
        DefaultBundleTest::TearDown();
    }
};

TEST_F(StoryVideosBundleTest, EachIntroVideoLiesInTheStreamingAssetsAndPlaysToItsEndWithinASecond)
{
    const std::string streaming = GetStreamingAssetsPath().c_str();
    ASSERT_EQ(std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data/Raw", streaming);
    for (const char* file : {Game::Story::IntroVideo::kFirstVideoFile, Game::Story::IntroVideo::kSecondVideoFile})
    {
        SCOPED_TRACE(file);
        const std::string path = streaming + "/" + file;
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        // No slash precedes "Archive", so this is a sibling folder: for a bundle at out/App it
        // looks in out/AppArchive/Data/Raw.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "Archive/Data/Raw/" + file)) << "loose beside the archive";

        // Declared before the playback, which is given its address, so it is destroyed after it.
        StepSource source;
        VideoPlaybackRequest request;
        request.path = path.c_str();
        request.originalPath = path.c_str();
        request.kind = 6;
        request.callbacks.reachedEnd = &NoteVideoEnd;
        std::unique_ptr<VideoClipPlayback> playback(new VideoClipPlayback(request, 16));
        playback->GetPresentationClock().SetTimeSource(&source);
        // Opening runs as a background job, so the media is checked only after this wait and one
        // update.
        GetBackgroundJobQueue()->WaitForJob(playback->GetOpenFence());
        playback->Update();
        ASSERT_NE(nullptr, playback->GetMedia()) << "the movie opens";
        EXPECT_EQ(30u, playback->GetFrameCount());
        EXPECT_FLOAT_EQ(30.0f, playback->GetFrameRate());
        EXPECT_NEAR(1.0, playback->GetDuration(), 1e-6);
        EXPECT_EQ(128u, playback->GetWidth());
        EXPECT_EQ(72u, playback->GetHeight());

        playback->SetSkipOnDrop(false);
        playback->StartPlayback();
        int64_t lastShown = -1;
        int turns = 0;
        // The cap of 100 turns makes a playback that never stops fail below instead of hanging.
        for (; turns < 100 && playback->IsPlaying(); ++turns)
        {
            JobBatchDispatcher dispatcher;
            playback->ScheduleDecodeJobs(dispatcher);
            dispatcher.Flush();
            JobFence fence = playback->GetDecodeFence();
            // Waiting for the decode before time moves keeps a slow worker from costing turns.
            SyncFences(&fence, 1);
            source.now += 1.0 / 30.0;
            int64_t shown = -1;
            if (playback->UpdateFrame(nullptr, &shown))
                lastShown = shown;
            playback->Update();
        }
        EXPECT_FALSE(playback->IsPlaying());
        // Frames count from zero, so the last of 30 is 29.
        EXPECT_EQ(29, lastShown);
        // Thirty steps of 1/30 make one second; two more turns are allowed.
        EXPECT_LE(turns, 32) << "played in about a second";
        playback.reset();
    }
    // Zeroed once per test, not per video: one end from each.
    EXPECT_EQ(2, s_VideoEnds);
}
} // namespace
