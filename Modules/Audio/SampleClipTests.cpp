/*
 * Checks the clip's mode and flag rules as a plain table, then its loading, playing and unloading
 * against a real sound manager. The fixture writes a short WAV file for each test and points clips
 * at it, while the clip fields, set by hand, decide how that file is opened. Declared length and
 * channel count therefore need not match the file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/SampleClip.h"
#include "Modules/Audio/SoundChannel.h"
#include "Modules/Audio/SoundTestSupport.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Must match the text logged by ComputeMode character for character; only the split between the
// literals differs.
const char kTrackerBackgroundMessage[] =
    "At present background loading of tracked music files is not supported and will therefore block the system. Consider changing the "
    "load type of the AudioClip such that it is loaded when the scene is initialized.";

// Each row changes a few settings and states the exact mode bits. Software sample rows give 0x152;
// a compressed sample has 0x200 in place of 0x100, and a stream has 0x80 instead. Formats 4, 5 and
// 8 swap 0x40 for 0x20, background loading adds 0x10000 and a tracker adds 0x4000.
TEST(SampleClipMode, FollowsFormatLoadTypeChannelsAndLength)
{
    struct Case
    {
        const char* name;
        int format;
        int loadType;
        int channels;
        float length;
        bool tracker;
        bool background;
        unsigned mode;
        uint32_t flags;
    };
    const Case cases[] = {
        {"format 4, sample", 4, 0, 2, 1.0f, false, false, 0x32 | 0x100, 0},
        {"format 5, sample", 5, 0, 2, 1.0f, false, false, 0x32 | 0x100, 0},
        {"format 8, sample", 8, 0, 2, 1.0f, false, false, 0x32 | 0x100, 0},
        {"format 1, sample", 1, 0, 2, 1.0f, false, false, 0x52 | 0x100, 0},
        {"stereo stream of 0.3 s stays compressed", 1, 2, 2, 0.3f, false, false, 0x252, 0},
        {"stereo stream of 0.5 s streams", 1, 2, 2, 0.5f, false, false, 0xD2, kSoundUniquePerChannel},
        {"6 channels, compressed format 1: streamed", 1, 1, 6, 1.0f, false, false, 0xD2, kSoundUniquePerChannel},
        {"6 channels, compressed format 0 stays compressed", 0, 1, 6, 1.0f, false, false, 0x252, 0},
        {"background loading", 1, 0, 2, 1.0f, false, true, 0x10152, 0},
        {"tracker", 1, 0, 2, 1.0f, true, false, 0x4152, 0},
        {"tracker in the background blocks", 1, 0, 2, 1.0f, true, true, 0x4152, 0},
        {"compressed tracker gets a sound per voice", 1, 1, 2, 1.0f, true, false, 0x4252, kSoundUniquePerChannel},
        {"unknown load type adds nothing", 1, 9, 2, 1.0f, false, false, 0x52, 0},
    };
    for (const Case& c : cases)
    {
        TestSampleClip clip;
        clip.m_CompressionFormat = c.format;
        clip.m_LoadType = c.loadType;
        clip.m_Channels = c.channels;
        clip.m_Length = c.length;
        clip.m_IsTrackerFormat = c.tracker;
        clip.m_LoadInBackground = c.background;
        // A new capture for each row keeps messages of earlier rows out of the count.
        LogCapture log;
        EXPECT_EQ(c.mode, clip.ComputeMode()) << c.name;
        EXPECT_EQ(c.flags, clip.ComputeHandleFlags()) << c.name;
        // Two messages, because ComputeHandleFlags calls ComputeMode again after the direct call.
        EXPECT_EQ(c.tracker && c.background ? 2 : 0, log.Count(kTrackerBackgroundMessage)) << c.name;
    }
}

class SampleClipTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        CreateGlobalFileSystem();
        CreateManager(true);
        m_Sounds = m_Manager->GetSoundManager();
        ASSERT_NE(nullptr, m_Sounds);
        // 4800 frames of two channels at 48000 Hz make 0.1 s of constant signal.
        std::vector<float> samples(4800 * 2, 0.25f);
        std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), 4800, 2, 48000, FMOD::SOUND_FORMAT_PCM16);
        // The test's name is part of the path, so tests of this fixture do not overwrite each
        // other's file.
        std::string path = ::testing::TempDir() + "SampleClipTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        // The temporary stream closes at the end of the statement, so the data is written out
        // before a clip opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        m_Resource.m_Source = path.c_str();
        m_Resource.m_Size = wav.size();
    }
    // Length and channels only steer ComputeMode here. Format 1 selects software mixing and, being
    // other than 0, lets a multichannel compressed clip turn into a stream.
    void PrepareClip(TestSampleClip& clip, int loadType, float length, int channels)
    {
        clip.m_Resource = m_Resource;
        clip.m_SubsoundIndex = -1;
        clip.m_LoadType = loadType;
        clip.m_Length = length;
        clip.m_Channels = channels;
        clip.m_CompressionFormat = 1;
    }
    SoundManager* m_Sounds = nullptr;
    StreamedResource m_Resource;
};

TEST_F(SampleClipTest, ShortStereoStreamsAreSharedAndMultichannelStreamsAreNot)
{
    TestSampleClip a, b;
    PrepareClip(a, SampleClip::kLoadTypeStream, 0.3f, 2);
    PrepareClip(b, SampleClip::kLoadTypeStream, 0.3f, 2);
    a.LoadData();
    b.LoadData();
    ASSERT_TRUE(a.GetSoundHandle().IsAlive());
    // At 0.3 s the stream setting falls back to a compressed sample without the unique flag, so
    // both clips get the same instance.
    EXPECT_EQ(a.GetSoundHandle().GetInstance(), b.GetSoundHandle().GetInstance());

    TestSampleClip wide;
    // Six channels turn the compressed setting into a stream, which carries the unique flag.
    PrepareClip(wide, SampleClip::kLoadTypeCompressedSample, 1.0f, 6);
    SoundChannel first = wide.CreateChannel(true, 0);
    ASSERT_TRUE(first.IsValid());
    // Noted before the second play, since that play moves the clip's handle to another instance.
    SoundHandle::Instance* firstInstance = wide.GetSoundHandle().GetInstance();
    SoundChannel second = wide.CreateChannel(true, 0);
    ASSERT_TRUE(second.IsValid());
    EXPECT_NE(firstInstance, wide.GetSoundHandle().GetInstance());
    EXPECT_NE(first->GetSound()->GetSound(), second->GetSound()->GetSound());
}

TEST_F(SampleClipTest, AnEndedStreamVoiceReleasesTheClipsHandleToIt)
{
    TestSampleClip clip;
    PrepareClip(clip, SampleClip::kLoadTypeStream, 1.0f, 2);
    SoundChannel first = clip.CreateChannel(false, 0);
    ASSERT_TRUE(first.IsValid());
    first->Stop();
    // The handle is given up during Stop itself, before any update runs.
    EXPECT_FALSE(clip.GetSoundHandle().IsAlive());
    // The kit is updated first, then the manager, after which the ended stream no longer counts as
    // loaded.
    m_Manager->GetFMODSystem()->update();
    m_Sounds->Update();
    EXPECT_EQ(0u, m_Sounds->GetLoadedCount());
    // The next play opens the stream anew.
    SoundChannel again = clip.CreateChannel(false, 0);
    ASSERT_TRUE(again.IsValid());
    EXPECT_TRUE(clip.GetSoundHandle().IsAlive());

    // A voice of a sample leaves the clip's handle alone.
    TestSampleClip sample;
    // The sample mode has no unique flag, so the handle outlives the voice and later plays can
    // reuse it.
    PrepareClip(sample, SampleClip::kLoadTypeSample, 1.0f, 2);
    SoundChannel voice = sample.CreateChannel(false, 0);
    voice->Stop();
    EXPECT_TRUE(sample.GetSoundHandle().IsAlive());
}

TEST_F(SampleClipTest, StartTimeGoesToTheStartDelayAsTwoWords)
{
    TestSampleClip clip;
    PrepareClip(clip, SampleClip::kLoadTypeSample, 0.1f, 2);
    struct Case
    {
        uint64_t startTime;
        unsigned high, low;
    };
    // A start time of 0 skips setDelay and the delay reads back as 0 and 0. The other value sets a
    // bit above the low 32 bits, so swapped or truncated words would show.
    const Case cases[] = {{0, 0, 0}, {(uint64_t(1) << 32) + 2, 1, 2}};
    for (const Case& c : cases)
    {
        SoundChannel channel = clip.CreateChannel(true, c.startTime);
        ASSERT_TRUE(channel.IsValid());
        ASSERT_NE(nullptr, channel->GetFMODChannel());
        // Starts at 7, which neither row expects, so a getDelay that wrote nothing would fail the
        // test.
        unsigned high = 7, low = 7;
        channel->GetFMODChannel()->getDelay(FMOD::DELAYTYPE_DSPCLOCK_START, &high, &low);
        EXPECT_EQ(c.high, high) << c.startTime;
        EXPECT_EQ(c.low, low) << c.startTime;
        channel->Stop();
    }
}

TEST_F(SampleClipTest, UnloadingDuringALoadWarnsAndWaitsAndListsAPreloadingClip)
{
    TestSampleClip clip;
    PrepareClip(clip, SampleClip::kLoadTypeSample, 0.1f, 2);
    // Adds the non-blocking mode, so LoadData returns while the sound is still opening and the
    // unload below meets an unfinished load.
    clip.m_LoadInBackground = true;
    clip.LoadData();
    EXPECT_EQ(SoundHandle::kLoadStateOpening, clip.GetLoadState());
    // The clip preloads by default, so loading it agrees with its setting and does not list it.
    EXPECT_FALSE(clip.m_ModifiedClipNode.IsInList());
    LogCapture log;
    EXPECT_TRUE(clip.UnloadData());
    EXPECT_EQ(1, log.Count("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts may be "
                           "doing too many dynamic load/unload operations which will negatively affect performance."));
    EXPECT_EQ(SoundHandle::kLoadStateNone, clip.GetLoadState());
    // Checked without an update in between: the unload must leave neither a pending load nor a
    // disposed sound behind when it returns.
    EXPECT_EQ(0u, m_Sounds->GetLoadingCount());
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());
    // Unloaded against its preload setting: listed until play mode ends.
    EXPECT_TRUE(clip.m_ModifiedClipNode.IsInList());
    // Leaving play mode restores the listed clip once and takes it off the list.
    SoundManager::OnExitPlayModeStatic();
    EXPECT_EQ(1, clip.m_RestoreCount);
    EXPECT_FALSE(clip.m_ModifiedClipNode.IsInList());
}
} // namespace
