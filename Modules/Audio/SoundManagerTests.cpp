/*
 * Checks the sound manager from outside, through its handles, counters and log output, while the
 * kit's calls can be made to fail on demand. Tests write small sound files, ask the manager for
 * handles, and step time by hand, since opens without blocking, queued releases and ended voices
 * are followed up in the manager's update. Sharing, retries, channel start-up, unloading and
 * shutdown are covered in turn. Injected failures and the flush pause hook are global state, so a
 * test that leaves one in force has to reset it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/SoundChannel.h"
#include "Modules/Audio/SoundManager.h"
#include "Modules/Audio/SoundTestSupport.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Holds a borrowed pointer to the sound manager that the audio manager made. A test that closes
// the kit has to clear that pointer itself, because the object behind it goes away with the close.
class SoundManagerTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        CreateGlobalFileSystem();
        CreateManager(true);
        m_Sounds = m_Manager->GetSoundManager();
        ASSERT_NE(nullptr, m_Sounds);
        // Despite its name this is a path prefix and no directory is made: WriteResource appends
        // an underscore and the file name, as in "SoundManagerTest_PlayResults_a.wav". The test's
        // name in it keeps tests from overwriting each other's files.
        m_Folder = ::testing::TempDir() + "SoundManagerTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::remove(m_Folder.c_str());
    }

    // A file of the bytes in the test's temporary space, as a resource of the whole file.
    StreamedResource WriteResource(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::string path = m_Folder + "_" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before any open reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Offset = 0;
        resource.m_Size = bytes.size();
        return resource;
    }
    StreamedResource WriteWavResource(const char* name, size_t frames = 4800)
    {
        // A constant level is enough because these tests never look at the audio. The default 4800
        // frames last 100 ms at 48 kHz.
        std::vector<float> samples(frames, 0.25f);
        return WriteResource(name, SoundKit::WriteWav(samples.data(), frames, 1, 48000, FMOD::SOUND_FORMAT_PCM16));
    }
    // A bank of two sub-sounds: PCM16 and Vorbis.
    StreamedResource WriteBankResource(const char* name)
    {
        SoundKit::SoundBankEntry pcm;
        pcm.samples.assign(4800, 0.5f);
        SoundKit::SoundBankEntry vorbis;
        vorbis.format = FMOD::SOUND_FORMAT_VORBIS;
        std::vector<float> tone(4800);
        // A square wave with a period of 48 samples, which is 1 kHz at 48 kHz, so the encoder gets
        // a real signal instead of a constant.
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = (i % 48) < 24 ? 0.3f : -0.3f;
        EXPECT_EQ(FMOD::OK, SoundKit::EncodeVorbis(tone.data(), tone.size(), 1, 48000, 0.4f, vorbis.vorbis));
        // The order fixes the indices: PCM is sub-sound 0 and Vorbis is sub-sound 1.
        return WriteResource(name, SoundKit::WriteSoundBank({pcm, vorbis}));
    }
    // Frames of the kit's update and the manager's, as the audio module runs them.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The kit goes first so that the manager, polling in the same frame, sees the states
            // the kit has just reached. A plain file opened without blocking is loaded after one
            // such frame.
            m_Manager->GetFMODSystem()->update();
            m_Sounds->Update();
        }
    }

    SoundManager* m_Sounds = nullptr;
    std::string m_Folder;
};

TEST_F(SoundManagerTest, SharesLoadedSoundsOfTheSameResourceSubSoundAndMode)
{
    StreamedResource wav = WriteWavResource("a.wav");
    StreamedResource other = WriteWavResource("b.wav");
    TestSampleClip clipA, clipB;
    // This handle stays alive for the whole test, which keeps its instance among the loaded ones
    // for every case below to be compared with. Mode 0 blocks, so the sound is loaded when the
    // call returns.
    SoundHandle first = m_Sounds->GetHandle(wav, -1, 0, 0, &clipA, false);
    ASSERT_TRUE(first.IsAlive());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, first.GetLoadState());
    struct Case
    {
        const char* name;
        StreamedResource resource;
        int subsound;
        unsigned mode;
        uint32_t flags;
        bool forceNew;
        bool shared;
    };
    // Each case changes one thing against the first request. Sub-sounds -1 and 0 count as
    // different requests even for a plain file that has no sub-sounds to choose from.
    const Case cases[] = {
        {"same everything", wav, -1, 0, 0, false, true},
        {"other resource", other, -1, 0, 0, false, false},
        {"other sub-sound", wav, 0, 0, 0, false, false},
        {"other mode", wav, -1, FMOD::MODE_LOOP_NORMAL, 0, false, false},
        // The cached instance decides: a shareable one is shared with any asker.
        {"asks for a sound per channel", wav, -1, 0, kSoundUniquePerChannel, false, true},
        {"forced new", wav, -1, 0, 0, true, false},
    };
    for (const Case& c : cases)
    {
        // Asking with another clip shows that the clip is not part of what is compared. The handle
        // dies at the end of each pass, so an unshared instance never becomes a candidate for the
        // next case.
        SoundHandle second = m_Sounds->GetHandle(c.resource, c.subsound, c.mode, c.flags, &clipB, c.forceNew);
        ASSERT_TRUE(second.IsAlive()) << c.name;
        EXPECT_EQ(c.shared, second.GetInstance() == first.GetInstance()) << c.name;
        EXPECT_EQ(c.shared, second->GetSound() == first->GetSound()) << c.name;
    }
    // An instance flagged unique is never handed out again.
    StreamedResource third = WriteWavResource("c.wav");
    // A resource not used before, so no shareable instance exists for it. The second request
    // carries no flag and still gets its own sound, because the flag on the existing instance is
    // what rules out sharing.
    SoundHandle unique = m_Sounds->GetHandle(third, -1, 0, kSoundUniquePerChannel, &clipA, false);
    SoundHandle again = m_Sounds->GetHandle(third, -1, 0, 0, &clipA, false);
    EXPECT_NE(unique.GetInstance(), again.GetInstance());
    EXPECT_NE(unique->GetSound(), again->GetSound());
}

TEST_F(SoundManagerTest, LoadingInstancesAreNotSharedAndOutliveTheirLastHandle)
{
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip;
    SoundHandle first = m_Sounds->GetHandle(wav, -1, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    ASSERT_TRUE(first.IsAlive());
    EXPECT_EQ(SoundHandle::kLoadStateOpening, first.GetLoadState());
    SoundHandle second = m_Sounds->GetHandle(wav, -1, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    EXPECT_NE(first.GetInstance(), second.GetInstance());
    // The raw pointer stays usable after both handles are released because an instance that is
    // still opening is kept until its open has finished.
    SoundHandle::Instance* instance = first.GetInstance();
    second.Release();
    first.Release();
    EXPECT_EQ(2u, m_Sounds->GetLoadingCount());
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());

    Frames(1);
    // Both opens finished without a handle, and the update that finished them did not queue them:
    // only giving up a handle on a loaded instance does that.
    EXPECT_EQ(2u, m_Sounds->GetLoadedCount());
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());
    // Loaded now, it is the sharing cache's first answer.
    SoundHandle shared = m_Sounds->GetHandle(wav, -1, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    EXPECT_EQ(instance, shared.GetInstance());
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, shared.GetLoadState());
    // Giving up a loaded instance's last handle queues it; the next update destroys it.
    shared.Release();
    EXPECT_EQ(1u, m_Sounds->GetDisposedCount());
    // A queued instance still exists until the next update, so a handle can be made from it.
    // IsNull looks only at the record.
    EXPECT_FALSE(SoundHandle(instance).IsNull());
    Frames(1);
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());
    // The one left is the second open. It has had no handle since it loaded, so nothing has
    // triggered its release.
    EXPECT_EQ(1u, m_Sounds->GetLoadedCount());
}

TEST_F(SoundManagerTest, UnsupportedFormatIsRetriedOnceAndNothingElseIs)
{
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip;
    struct Case
    {
        FMOD::RESULT injected;
        int count;
        bool made;
    };
    // With one format error the first attempt fails and the retry succeeds. With two, the retry
    // uses up the second and the request fails. The bad-file error is injected once, so a wrong
    // retry would succeed and show up as a live handle.
    const Case cases[] = {
        {FMOD::ERR_FORMAT, 1, true},
        {FMOD::ERR_FORMAT, 2, false},
        {FMOD::ERR_FILE_BAD, 1, false},
    };
    for (const Case& c : cases)
    {
        SoundKit::FailCall("System::createSound", c.injected, c.count);
        LogCapture log;
        // Forced new, so that a loaded instance can never answer in place of a real creation call.
        SoundHandle handle = m_Sounds->GetHandle(wav, -1, 0, 0, &clip, true);
        EXPECT_EQ(c.made, handle.IsAlive()) << c.injected << " x" << c.count;
        EXPECT_EQ(c.made ? 0 : 1, log.Count("Error: Cannot create FMOD::Sound instance for resource " + std::string(wav.m_Source.c_str()) + ", (" +
                                            FMOD::ResultText(c.injected) + ")"))
            << c.injected << " x" << c.count;
        // Whatever was injected and not taken would show up here.
        EXPECT_EQ(FMOD::OK, SoundKit::TakeInjectedFailure("System::createSound"));
    }
}

TEST_F(SoundManagerTest, SubSoundSelectionAndWhatIsReleased)
{
    StreamedResource bank = WriteBankResource("bank.bin");
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip;
    struct Case
    {
        const char* name;
        StreamedResource resource;
        int subsound;
        unsigned mode;
        bool container;
        const char* releaseCall;
    };
    // A container is kept only for the bank. Asking a plain file for sub-sound 0 leaves the file's
    // own sound as the one to play and to release.
    const Case cases[] = {
        {"bank, second sub-sound", bank, 1, 0, true, "m_FSB->release()"},
        {"bank, second sub-sound, opened without blocking", bank, 1, FMOD::MODE_NONBLOCKING, true, "m_FSB->release()"},
        {"plain file", wav, 0, 0, false, "m_Sound->release()"},
        {"plain file, opened without blocking", wav, 0, FMOD::MODE_NONBLOCKING, false, "m_Sound->release()"},
    };
    for (const Case& c : cases)
    {
        SoundHandle handle = m_Sounds->GetHandle(c.resource, c.subsound, c.mode, 0, &clip, true);
        ASSERT_TRUE(handle.IsAlive()) << c.name;
        // A bank opened without blocking finishes in stages, first the container and then the
        // sub-sound, so one frame would not do. The blocking cases are loaded already and are
        // unaffected.
        Frames(3);
        ASSERT_EQ(SoundHandle::kLoadStateLoaded, handle.GetLoadState()) << c.name;
        EXPECT_EQ(c.container, handle->GetContainer() != nullptr) << c.name;
        ASSERT_NE(nullptr, handle->GetSound()) << c.name;
        if (c.container)
        {
            // Index 1 can be fixed here because both cases with a container ask for sub-sound 1.
            FMOD::Sound* expected = nullptr;
            handle->GetContainer()->getSubSound(1, &expected);
            EXPECT_EQ(expected, handle->GetSound()) << c.name;
        }
        // The loaded sound carries the instance's user data.
        void* userData = nullptr;
        handle->GetSound()->getUserData(&userData);
        EXPECT_EQ(handle.GetInstance(), GetSoundUserDataObject<SoundHandle::Instance>(userData)) << c.name;

        // One release, of the container when there is one: a refused release shows which.
        SoundKit::FailCall("Sound::release", FMOD::ERR_INVALID_HANDLE, -1);
        LogCapture log;
        // Giving up the handle only queues the instance; the kit's release is called in the frame
        // that follows.
        handle.Release();
        Frames(1);
        EXPECT_EQ(1, log.Count("release()")) << c.name;
        EXPECT_EQ(1, log.Count(c.releaseCall)) << c.name;
        SoundKit::FailCall("Sound::release", FMOD::OK, 0);
        SoundKit::ResetHooks();
    }
}

TEST_F(SoundManagerTest, CompressedFormSevenGetsItsEncoderDelayAsLoopStart)
{
    // The file has 96000 frames, so the loop end expected below still lies inside it.
    StreamedResource wav = WriteWavResource("a.wav", 48000 * 2);
    TestSampleClip clip;
    clip.m_CompressionFormat = 7;
    clip.m_Length = 1.0f;
    clip.m_Frequency = 44100;
    SoundHandle handle = m_Sounds->GetHandle(wav, -1, 0, 0, &clip, true);
    ASSERT_TRUE(handle.IsAlive());
    unsigned start = 0, end = 0;
    ASSERT_EQ(FMOD::OK, handle->GetSound()->getLoopPoints(&start, FMOD::TIMEUNIT_PCM, &end, FMOD::TIMEUNIT_PCM));
    EXPECT_EQ(2112u, start);
    // The end is the delay plus the clip's own length in frames: 2112 + 1.0 * 44100 = 46212. It
    // follows the clip's frequency, not the 48 kHz of the file.
    EXPECT_EQ(46212u, end);

    clip.m_CompressionFormat = 6;
    // Without forcing a new sound the request would match the loaded instance above, whose loop
    // points are already set, and the changed format would never be looked at.
    SoundHandle plain = m_Sounds->GetHandle(wav, -1, 0, 0, &clip, true);
    plain->GetSound()->getLoopPoints(&start, FMOD::TIMEUNIT_PCM, &end, FMOD::TIMEUNIT_PCM);
    EXPECT_EQ(0u, start);
}

TEST(SoundUserData, TagIsTheChecksumOfTheSignatureAndOtherTagsReadAsAbsent)
{
    // The tag is computed from this exact text, in which only the type's name varies, so changing
    // a name or the text's form changes the tag.
    EXPECT_EQ(CRC32::ComputeText("static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]"),
              GetSoundUserDataTag<SoundHandle::Instance>());
    EXPECT_EQ(CRC32::ComputeText("static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]"),
              GetSoundUserDataTag<SoundChannelInstance>());
    // Any address will do, since the lookup only compares tags and hands the pointer back.
    int object = 0;
    SoundUserDataGeneric record{GetSoundUserDataTag<SoundHandle::Instance>(), &object, "SoundHandle::Instance"};
    EXPECT_EQ(static_cast<void*>(&object), GetSoundUserDataObject<SoundHandle::Instance>(&record));
    EXPECT_EQ(nullptr, GetSoundUserDataObject<SoundChannelInstance>(&record));
    // A single differing bit is enough for the record to read as absent.
    record.m_TypeTag ^= 1u;
    EXPECT_EQ(nullptr, GetSoundUserDataObject<SoundHandle::Instance>(&record));
    EXPECT_EQ(nullptr, GetSoundUserDataObject<SoundHandle::Instance>(nullptr));
}

using SoundManagerDeathTest = SoundManagerTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has an alias.
TEST_F(SoundManagerDeathTest, CallsFromAnotherThreadStopTheProgram)
{
    // The threadsafe style starts the test binary afresh for the child instead of only forking,
    // which matters because the statement creates a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole statement runs in the child process, so redirecting its output leaves this process
    // alone. Output is unbuffered so that the message is written before the program stops. The
    // pattern is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(
        {
            // The log prints to standard output; the death test reads standard error.
            dup2(STDERR_FILENO, STDOUT_FILENO);
            setvbuf(stdout, nullptr, _IONBF, 0);
            std::thread worker([this] { m_Sounds->Update(); });
            worker.join();
        },
        "Function void SoundManager::Update\\(\\) may only be called from main thread!");
}

TEST_F(SoundManagerTest, PlayResults)
{
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip;
    SoundHandle handle = m_Sounds->GetHandle(wav, -1, 0, 0, &clip, false);
    ASSERT_TRUE(handle.IsAlive());
    struct Case
    {
        FMOD::RESULT injected;
        const char* message;
        LogType type;
        bool proxy;
    };
    // Running out of channels and a bad file both yield no proxy, and differ in being a warning or
    // an error. A kit that is not ready still yields a proxy, without a kit channel, because
    // playback is only deferred.
    const Case cases[] = {
        {FMOD::OK, nullptr, kLogTypeLog, true},
        {FMOD::ERR_CHANNEL_ALLOC, "Ran out of virtual channels. Sound will not be played.", kLogTypeWarning, false},
        {FMOD::ERR_NOTREADY, "Streaming system overload -- deferring playback. FMOD Error: ", kLogTypeWarning, true},
        {FMOD::ERR_FILE_BAD, "Sound could not be played. FMOD Error: ", kLogTypeError, false},
    };
    for (const Case& c : cases)
    {
        if (c.injected != FMOD::OK)
            SoundKit::FailCall("System::playSound", c.injected);
        LogCapture log;
        SoundChannel channel = handle.CreateChannel(false);
        EXPECT_EQ(c.proxy, channel.IsValid()) << c.injected;
        if (c.message != nullptr)
        {
            ASSERT_EQ(1u, log.Records().size()) << c.injected;
            EXPECT_NE(std::string::npos, log.Records()[0].message.find(c.message)) << c.injected;
            EXPECT_EQ(std::string::npos, log.Records()[0].message.find("(null)")) << c.injected;
            EXPECT_EQ(c.type, log.Records()[0].type) << c.injected;
            EXPECT_EQ(1234, log.Records()[0].instanceID) << c.injected;
        }
        else
            EXPECT_TRUE(log.Records().empty());
        if (channel.IsValid())
        {
            // Started without its kit channel only when the kit was not ready.
            EXPECT_EQ(c.injected == FMOD::OK, channel->GetFMODChannel() != nullptr) << c.injected;
            // Stopping has to take the proxy out of the playing list or, for the deferred case,
            // the pending list; both counts are checked after the loop.
            channel->Stop();
        }
    }
    EXPECT_EQ(0u, handle->GetChannelCount());
    EXPECT_EQ(0u, handle->GetPendingChannelCount());

    // A disposed instance refuses to play.
    SoundHandle::Instance* instance = handle.GetInstance();
    SoundHandle keep = handle;
    // No update runs between this and the attempt to play, so the refusal is tested before the
    // next update's pass over the queue.
    m_Sounds->DisposeSound(instance);
    LogCapture log;
    EXPECT_FALSE(handle.CreateChannel(false).IsValid());
    EXPECT_EQ(1, log.Count("Error: Trying to play disposed sound!\n"));
}

TEST_F(SoundManagerTest, ChannelsAskedForDuringTheLoadStartPausedOnceItIsLoaded)
{
    StreamedResource bank = WriteBankResource("bank.bin");
    TestSampleClip clip;
    SoundHandle handle = m_Sounds->GetHandle(bank, 0, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    // Both proxies are valid at once but have no kit channel yet. They wait in the pending list,
    // each keeping its own paused state for the start.
    SoundChannel playing = handle.CreateChannel(false);
    SoundChannel paused = handle.CreateChannel(true);
    ASSERT_TRUE(playing.IsValid());
    ASSERT_TRUE(paused.IsValid());
    EXPECT_EQ(nullptr, playing->GetFMODChannel());
    EXPECT_EQ(2u, handle->GetPendingChannelCount());
    // Container ready, then the sub-sound, then the channels.
    int frames = 0;
    // The limit of ten frames turns a load that never finishes into a failed assertion instead of
    // a hang.
    while (handle.GetLoadState() != SoundHandle::kLoadStateLoaded && frames < 10)
    {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(SoundHandle::kLoadStateLoaded, handle.GetLoadState());
    ASSERT_NE(nullptr, playing->GetFMODChannel());
    ASSERT_NE(nullptr, paused->GetFMODChannel());
    EXPECT_EQ(0u, handle->GetPendingChannelCount());
    EXPECT_EQ(2u, handle->GetChannelCount());
    // Starts as the opposite of the expected answer, so a call that writes nothing fails the
    // check. The second query works the same way, since the variable then holds false.
    bool isPaused = true;
    playing->GetFMODChannel()->getPaused(&isPaused);
    EXPECT_FALSE(isPaused);
    paused->GetFMODChannel()->getPaused(&isPaused);
    EXPECT_TRUE(isPaused);
    void* userData = nullptr;
    playing->GetFMODChannel()->getUserData(&userData);
    EXPECT_EQ(playing.Get(), GetSoundUserDataObject<SoundChannelInstance>(userData));
}

TEST_F(SoundManagerTest, AUniquePerChannelClipMovesItsHandleToASecondSound)
{
    // At 480 frames the sound lasts 10 ms, so pumping 4800 frames below runs well past its end.
    StreamedResource wav = WriteWavResource("a.wav", 480);
    TestSampleClip clip;
    SoundHandle clipHandle = m_Sounds->GetHandle(wav, -1, 0, kSoundUniquePerChannel, &clip, false);
    SoundHandle::Instance* first = clipHandle.GetInstance();
    SoundChannel one = clipHandle.CreateChannel(false);
    ASSERT_TRUE(one.IsValid());
    EXPECT_EQ(first, clipHandle.GetInstance());
    // The first voice is still playing, so this call makes a second kit sound and repoints the
    // handle it was called on. The earlier channel stays with the first instance.
    SoundChannel two = clipHandle.CreateChannel(false);
    ASSERT_TRUE(two.IsValid());
    ASSERT_NE(first, clipHandle.GetInstance());
    EXPECT_NE(first->GetSound(), clipHandle->GetSound());
    EXPECT_EQ(clipHandle.GetInstance(), two->GetSound().GetInstance());
    EXPECT_EQ(first, one->GetSound().GetInstance());
    // Once the first voice ends, its instance has no handle left and goes away.
    m_Manager->GetFMODSystem()->Pump(4800);
    Frames(2);
    // From here the pointer to the first instance is dangling and may not be dereferenced. The one
    // loaded instance left is the one the clip's handle moved to.
    EXPECT_FALSE(one.IsValid());
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());
    EXPECT_EQ(1u, m_Sounds->GetLoadedCount());
}

TEST_F(SoundManagerTest, UnloadClipDisposesItsSoundsAndKillsTheirHandles)
{
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip, other;
    clip.m_Resource = wav;
    SoundHandle mine = m_Sounds->GetHandle(wav, -1, 0, 0, &clip, false);
    // The different mode keeps this from sharing the loaded instance, so the unload meets one
    // loaded and one opening sound.
    SoundHandle loading = m_Sounds->GetHandle(wav, -1, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    SoundHandle theirs = m_Sounds->GetHandle(WriteWavResource("b.wav"), -1, 0, 0, &other, false);
    SoundChannel channel = mine.CreateChannel(false);
    m_Sounds->RegisterModifiedClip(clip);
    // The unload flushes what it disposes before it returns, which is why the counts below are
    // zero without a frame in between.
    m_Sounds->UnloadClip(clip);
    EXPECT_FALSE(mine.IsAlive());
    EXPECT_FALSE(loading.IsAlive());
    // A dead handle reports no state at all, not a failed load.
    EXPECT_EQ(SoundHandle::kLoadStateNone, mine.GetLoadState());
    EXPECT_FALSE(channel.IsValid());
    EXPECT_TRUE(theirs.IsAlive());
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());
    EXPECT_EQ(0u, m_Sounds->GetLoadingCount());
    EXPECT_FALSE(clip.m_ModifiedClipNode.IsInList());
}
// Global because the hook is a plain function pointer, to which a capturing lambda cannot convert.
int g_FlushPauses = 0;

TEST_F(SoundManagerTest, FlushingGivesUpOnAnOpenThatNeverEnds)
{
    SetSoundFlushPauseHook([] { ++g_FlushPauses; });
    g_FlushPauses = 0;
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip;
    clip.m_Resource = wav;
    // Nothing to flush: no pass and no pause.
    m_Sounds->FlushDisposedSounds();
    EXPECT_EQ(0, g_FlushPauses);

    SoundHandle handle = m_Sounds->GetHandle(wav, -1, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    // With every state query refused, the open never counts as finished and its sound cannot be
    // released.
    SoundKit::FailCall("Sound::getOpenState", FMOD::ERR_INVALID_HANDLE, -1);
    {
        LogCapture log;
        m_Sounds->UnloadClip(clip);
        EXPECT_EQ(1, log.Count("1 disposed sounds did not finish opening in time; they stay queued."));
    }
    // One pause for each pass. With the default pause of 10 ms the 500 passes would take about
    // five seconds.
    EXPECT_EQ(SoundManager::kMaxFlushPasses, g_FlushPauses);
    EXPECT_EQ(1u, m_Sounds->GetDisposedCount());
    // Once the kit answers again the queued sound goes in the next update.
    SoundKit::ResetHooks();
    Frames(2);
    EXPECT_EQ(0u, m_Sounds->GetDisposedCount());
    SetSoundFlushPauseHook(nullptr);
}

TEST_F(SoundManagerTest, ClosingGivesUpOnAnOpenThatNeverEnds)
{
    SetSoundFlushPauseHook([] { ++g_FlushPauses; });
    g_FlushPauses = 0;
    StreamedResource wav = WriteWavResource("a.wav");
    TestSampleClip clip;
    clip.m_Resource = wav;
    SoundHandle handle = m_Sounds->GetHandle(wav, -1, FMOD::MODE_NONBLOCKING, 0, &clip, false);
    ASSERT_TRUE(handle.IsAlive());
    SoundKit::FailCall("Sound::getOpenState", FMOD::ERR_INVALID_HANDLE, -1);
    {
        LogCapture log;
        // Destroys the sound manager while the open is still pending, with a handle still held
        // outside.
        m_Manager->CloseFMOD();
        EXPECT_EQ(1, log.Count("1 sounds were still opening when the sound manager closed; they are released unfinished."));
    }
    EXPECT_EQ(nullptr, GetSoundManager());
    // The close's own wait, then the flush of what it disposed: each bounded.
    EXPECT_GE(g_FlushPauses, SoundManager::kMaxFlushPasses);
    EXPECT_LE(g_FlushPauses, 2 * SoundManager::kMaxFlushPasses);
    // The handle outlives both the instance and the manager, and has to read as dead instead of
    // pointing at freed memory.
    EXPECT_FALSE(handle.IsAlive());
    SoundKit::ResetHooks();
    SetSoundFlushPauseHook(nullptr);
    m_Sounds = nullptr;
}
} // namespace
