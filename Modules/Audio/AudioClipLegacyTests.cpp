// Clips fed by a movie's queued audio and by script reader methods, played through the
// manager's kit.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioClipLegacy.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Modules/Audio/SoundChannel.h"
#include "Modules/WebStream/TestWWWStream.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace AudioClipLegacyTestClasses
{
struct ReaderRecord
{
    int reads = 0;
    std::vector<int32_t> lengths;
    std::vector<int32_t> positions;
    bool raise = false;
};
inline ReaderRecord s_Reader;

// The clip's script object: the native pointer comes first; its reader writes 0.25 into
// every sample it is given.
class ReaderClip : public ScriptRuntime::Object
{
public:
    void Read(ScriptRuntime::Ref<ScriptRuntime::Array<float>> data)
    {
        ++s_Reader.reads;
        s_Reader.lengths.push_back(data->Length());
        for (int32_t i = 0; i < data->Length(); ++i)
            (*data)[i] = 0.25f;
        if (s_Reader.raise)
            ScriptRuntime::ThrowNullReferenceException();
    }
    void SetPosition(int32_t position) { s_Reader.positions.push_back(position); }
    void* m_CachedPtr;
};
} // namespace AudioClipLegacyTestClasses

NUVRO_SCRIPT_CLASS(AudioClipLegacyTestClasses::ReaderClip, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioClip")
{
    c.Method("Read", &AudioClipLegacyTestClasses::ReaderClip::Read);
    c.Method("SetPosition", &AudioClipLegacyTestClasses::ReaderClip::SetPosition);
}

namespace
{
using AudioClipLegacyTestClasses::s_Reader;

constexpr const char* kNotLegacy = "on non-legacy AudioClip!";

class AudioClipLegacyTest : public AudioComponentTest
{
protected:
    void RegisterAudioComponentClasses() override
    {
        RegisterAudioClipClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        AudioComponentTest::SetUp();
        CreateGlobalFileSystem();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Audio Clip Legacy Tests");
        // The shared clip array is made of the runtime's float class, which the script
        // manager keeps.
        m_ScriptManager = NewObject<NovaManager>();
        FillCoreScriptingClasses(GetCoreScriptingClasses());
        m_Manager->GetScriptFilterBuffers()->Allocate();
        s_Reader = AudioClipLegacyTestClasses::ReaderRecord();
        m_Manager->GetFMODSystem()->setOutputCapture(true);
    }
    void TearDown() override
    {
        // The clips outlive the script runtime here: they let go of their wrappers first.
        for (ScriptRuntime::Ref<ScriptRuntime::Object>& wrapper : m_Wrappers)
            if (::Object* native = static_cast<::Object*>(Scripting::GetCachedPtr(wrapper.Get())))
                native->SetScriptWrapper(nullptr);
        m_Wrappers.clear();
        for (AudioClip* clip : m_Clips)
            Object::DestroyPersistentAware(clip);
        GetCoreScriptingClasses() = CoreScriptingClasses();
        m_Manager->GetScriptFilterBuffers()->Allocate();
        Object::DestroyPersistentAware(m_ScriptManager);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        AudioComponentTest::TearDown();
    }
    AudioClip* NewClip()
    {
        AudioClip* clip = NewObject<AudioClip>();
        m_Clips.push_back(clip);
        return clip;
    }
    // A mono 48 kHz clip whose samples the script object's Read gives.
    AudioClip* ScriptFedClip(bool stream, int32_t lengthInSamples = 48000)
    {
        AudioClip* clip = NewClip();
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        AudioClipLegacyData& legacy = clip->EnsureLegacyData();
        legacy.scriptReader = 1;
        legacy.lengthInSamples = lengthInSamples;
        legacy.scriptStream = stream;
        legacy.sampleFormat = FMOD::SOUND_FORMAT_PCMFLOAT;
        legacy.soundType = 16;
        ScriptRuntime::Ref<AudioClipLegacyTestClasses::ReaderClip> wrapper = ScriptRuntime::New<AudioClipLegacyTestClasses::ReaderClip>();
        Scripting::ConnectScriptingWrapper(wrapper.Get(), clip);
        m_Wrappers.push_back(ScriptRuntime::Ref<ScriptRuntime::Object>(wrapper.Get()));
        ScriptingClassPtr klass = Scripting::GetObjectClass(wrapper.Get());
        legacy.readerCallback = Scripting::GetMethodByNameAnyParams(klass, "Read");
        legacy.positionCallback = Scripting::GetMethodByNameAnyParams(klass, "SetPosition");
        return clip;
    }
    // A plain clip of a constant sound read from a WAV file.
    AudioClip* PlainClip()
    {
        std::vector<float> samples(4800, 0.5f);
        std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
        const std::string path = ::testing::TempDir() + "AudioClipLegacyTest_" + std::to_string(m_Clips.size()) + ".wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        AudioClip* clip = NewClip();
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_SubsoundIndex = -1;
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        clip->m_Length = 0.1f;
        return clip;
    }
    static FMOD::Sound* KitSound(const AudioClip& clip)
    {
        SoundHandle::Instance* instance = clip.GetSoundHandle().GetInstance();
        return instance != nullptr ? instance->GetSound() : nullptr;
    }
    std::vector<float> PumpAndTake(unsigned frames)
    {
        m_Manager->GetFMODSystem()->Pump(frames);
        std::vector<float> out;
        m_Manager->GetFMODSystem()->takeCapturedOutput(out);
        return out;
    }

    std::vector<AudioClip*> m_Clips;
    std::vector<ScriptRuntime::Ref<ScriptRuntime::Object>> m_Wrappers;
    NovaManager* m_ScriptManager = nullptr;
};

TEST_F(AudioClipLegacyTest, AMovieSourceMakesTheClipA22050HzMonoSixteenBitStream)
{
    AudioClip* clip = NewClip();
    EXPECT_EQ(nullptr, clip->GetLegacyData());
    clip->SetMovieSource(clip);  // any non-null movie
    AudioClipLegacyData* legacy = clip->GetLegacyData();
    ASSERT_NE(nullptr, legacy);
    EXPECT_TRUE(legacy->externalSource);
    EXPECT_EQ(22050, clip->m_Frequency);
    EXPECT_EQ(1, clip->m_Channels);
    EXPECT_EQ(16, clip->m_BitsPerSample);
    EXPECT_EQ(FMOD::SOUND_FORMAT_PCM16, legacy->sampleFormat);
    EXPECT_EQ(16, legacy->soundType);
    EXPECT_EQ(3, legacy->readyState);

    ASSERT_TRUE(clip->RecreateSound());
    EXPECT_EQ(0, legacy->readyState);
    unsigned mode = 0;
    ASSERT_NE(nullptr, KitSound(*clip));
    KitSound(*clip)->getMode(&mode);
    EXPECT_NE(0u, mode & FMOD::MODE_CREATESTREAM);

    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_TRUE(channel.IsValid());
    channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
    std::vector<float> silent = PumpAndTake(1024);
    ASSERT_FALSE(silent.empty());
    EXPECT_EQ(0.0f, silent[200]) << "nothing queued: the stream waits in silence";

    // A second of half-scale samples: the stream starts once a whole read is queued.
    std::vector<int16_t> samples(22050, 16384);
    ASSERT_TRUE(clip->QueueAudioData(samples.data(), static_cast<unsigned>(samples.size() * sizeof(int16_t))));
    std::vector<float> heard = PumpAndTake(1024);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(0.5f, heard[200]);
    channel->Stop();
}

TEST_F(AudioClipLegacyTest, TheQueueGivesOnlyWholeRequestsFromItsFront)
{
    AudioClip* clip = NewClip();
    clip->SetMovieSource(clip);
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(clip->QueueAudioData(bytes.data(), 100));
    struct Case
    {
        unsigned request;
        bool delivered;
        uint8_t firstByte;  // of what was delivered
        size_t left;
    };
    const Case cases[] = {{101, false, 0, 100}, {60, true, 0, 40}, {41, false, 0, 40}, {40, true, 60, 0}, {1, false, 0, 0}, {0, true, 0, 0}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out(128, 0xEE);
        void* destination = out.data();
        EXPECT_EQ(c.delivered, clip->GetQueuedAudioData(&destination, c.request)) << c.request;
        if (c.delivered && c.request > 0)
        {
            EXPECT_EQ(c.firstByte, out[0]) << c.request;
            EXPECT_EQ(static_cast<uint8_t>(c.firstByte + c.request - 1), out[c.request - 1]) << c.request;
        }
        if (!c.delivered)
        {
            EXPECT_EQ(0xEE, out[0]) << "nothing of a refused request is written";
        }
        EXPECT_EQ(c.left, clip->GetLegacyData()->queue.size()) << c.request;
    }
}

TEST_F(AudioClipLegacyTest, AScriptFedStreamPlaysWhatItsReaderWrites)
{
    AudioClip* clip = ScriptFedClip(true);
    ASSERT_TRUE(clip->RecreateSound());
    EXPECT_EQ(0, clip->GetLegacyData()->readyState);
    EXPECT_NE(nullptr, clip->GetLegacyData()->scriptContext);
    unsigned mode = 0;
    KitSound(*clip)->getMode(&mode);
    EXPECT_EQ(FMOD::MODE_OPENUSER | FMOD::MODE_CREATESTREAM | FMOD::MODE_SOFTWARE | FMOD::MODE_3D | FMOD::MODE_LOOP_NORMAL, mode);
    EXPECT_EQ(0, s_Reader.reads) << "a stream reads as it plays";

    SoundChannel channel = clip->CreateChannel(false, 0);
    ASSERT_TRUE(channel.IsValid());
    channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
    std::vector<float> heard = PumpAndTake(1024);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(0.25f, heard[200]);
    ASSERT_FALSE(s_Reader.lengths.empty());
    EXPECT_EQ(4096, s_Reader.lengths[0]) << "the kit's decode buffer of 16384 bytes";

    // A new position reaches the position method.
    ASSERT_EQ(FMOD::OK, channel->GetFMODChannel()->setPosition(1000, FMOD::TIMEUNIT_PCM));
    EXPECT_EQ(std::vector<int32_t>{1000}, s_Reader.positions);
    channel->Stop();

    clip->ReleaseSound();
    EXPECT_EQ(nullptr, clip->GetLegacyData()->scriptContext) << "the context goes with the sound";
}

TEST_F(AudioClipLegacyTest, AScriptFedSampleIsReadWholeWhenItIsMade)
{
    AudioClip* clip = ScriptFedClip(false, 10000);
    ASSERT_TRUE(clip->RecreateSound());
    unsigned mode = 0;
    KitSound(*clip)->getMode(&mode);
    EXPECT_EQ(0u, mode & FMOD::MODE_CREATESTREAM);
    EXPECT_NE(0u, mode & FMOD::MODE_CREATESAMPLE);
    // 40000 bytes in reads of at most 16384.
    EXPECT_EQ((std::vector<int32_t>{4096, 4096, 1808}), s_Reader.lengths);
    std::vector<float> frames(10000, 0.0f);
    unsigned copied = 0;
    ASSERT_EQ(FMOD::OK, KitSound(*clip)->readFrames(0, frames.data(), 10000, &copied));
    EXPECT_EQ(10000u, copied);
    EXPECT_FLOAT_EQ(0.25f, frames[9999]);
}

// The reader's array has the request's length, beyond the shared array's 4096 floats
// too; a reader that raises leaves the kit's buffer as it was.
TEST_F(AudioClipLegacyTest, TheReaderIsGivenAnArrayOfTheRequestsSize)
{
    AudioClip* clip = ScriptFedClip(true);
    ASSERT_TRUE(clip->RecreateSound());
    FMOD::Sound* sound = KitSound(*clip);
    struct Case
    {
        unsigned bytes;
        bool raise;
        int32_t length;
        float written;
    };
    const Case cases[] = {{1024, false, 256, 0.25f}, {20000, false, 5000, 0.25f}, {64, true, 16, -1.0f}};
    for (const Case& c : cases)
    {
        s_Reader.lengths.clear();
        s_Reader.raise = c.raise;
        std::vector<float> buffer(c.bytes / sizeof(float), -1.0f);
        LogCapture log;
        EXPECT_EQ(FMOD::OK, AudioClip::ScriptPCMReadCallback(sound, buffer.data(), c.bytes)) << c.bytes;
        EXPECT_EQ(std::vector<int32_t>{c.length}, s_Reader.lengths) << c.bytes;
        EXPECT_FLOAT_EQ(c.written, buffer.back()) << c.bytes;
    }
}

TEST_F(AudioClipLegacyTest, CallbacksOfClipsWithoutLegacyDataAnswerTheirFailures)
{
    AudioClip* plain = PlainClip();
    ASSERT_TRUE(plain->LoadData());
    FMOD::Sound* sound = KitSound(*plain);
    ASSERT_NE(nullptr, sound);
    float buffer[16] = {};
    void* destination = buffer;
    LogCapture log;
    EXPECT_EQ(FMOD::ERR_FILE_EOF, AudioClip::ScriptPCMReadCallback(sound, buffer, sizeof(buffer)));
    EXPECT_EQ(FMOD::ERR_FILE_COULDNOTSEEK, AudioClip::ScriptPCMSetPositionCallback(sound, 0, 10, FMOD::TIMEUNIT_PCM));
    EXPECT_EQ(FMOD::ERR_NOTREADY, AudioClip::moviepcmread(sound, buffer, sizeof(buffer)));
    EXPECT_FALSE(plain->GetQueuedAudioData(&destination, 4));
    EXPECT_EQ(4, log.Count(kNotLegacy));
    EXPECT_EQ(1, log.Count("Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy AudioClip!"));

    // A sound that is no clip's answers without a log.
    FMOD::CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD::SOUND_FORMAT_PCM16;
    info.length = 4;
    FMOD::Sound* orphan = nullptr;
    ASSERT_EQ(FMOD::OK, m_Manager->GetFMODSystem()->createSound(nullptr, FMOD::MODE_OPENUSER, &info, &orphan));
    LogCapture quiet;
    EXPECT_EQ(FMOD::ERR_FILE_EOF, AudioClip::ScriptPCMReadCallback(orphan, buffer, sizeof(buffer)));
    EXPECT_EQ(FMOD::ERR_FILE_COULDNOTSEEK, AudioClip::ScriptPCMSetPositionCallback(orphan, 0, 10, FMOD::TIMEUNIT_PCM));
    EXPECT_EQ(FMOD::ERR_FILE_NOTFOUND, AudioClip::moviepcmread(orphan, buffer, sizeof(buffer)));
    EXPECT_EQ(0, quiet.CountOfType(kLogTypeError));
    orphan->release();
}

TEST_F(AudioClipLegacyTest, WithAudioDisabledAClipTakesNoMovie)
{
    m_Manager->m_DisableAudio = true;
    AudioClip* clip = NewClip();
    clip->SetMovieSource(clip);
    EXPECT_EQ(nullptr, clip->GetLegacyData());
    m_Manager->m_DisableAudio = false;
}
// A clip of a download stream opens through the stream's file callbacks: a streamed one
// as soon as the stream is there, another only once the download is complete.
TEST_F(AudioClipLegacyTest, AWebStreamClipPlaysTheDownloadedSoundOnceItMayOpen)
{
    std::vector<float> samples(4800, 0.5f);
    const std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
    struct Case
    {
        const char* name;
        bool streamed;
        bool completeFirst;
        bool opensAtSetUp;
    };
    const Case cases[] = {
        {"streamed, all there", true, true, true},
        {"not streamed, download incomplete", false, false, false},
        {"not streamed, download complete", false, true, true},
    };
    for (const Case& c : cases)
    {
        TestWWWStream stream;
        stream.SetTotalSize(static_cast<uint32_t>(wav.size()));
        if (c.completeFirst)
            stream.Arrive(wav);
        AudioClip* clip = NewClip();
        clip->m_Frequency = 48000;
        clip->m_Channels = 1;
        ASSERT_TRUE(clip->InitWebStream(&stream, "https://user:secret@example.com/sounds/clip.WAV?x=1#y", nullptr, c.streamed, false, 20))
            << c.name;
        AudioClipLegacyData* legacy = clip->GetLegacyData();
        ASSERT_NE(nullptr, legacy);
        EXPECT_EQ(20, legacy->soundType) << c.name;
        EXPECT_TRUE(legacy->externalSource) << c.name;
        EXPECT_EQ(c.opensAtSetUp, clip->GetSoundHandle().IsAlive()) << c.name;
        if (!c.completeFirst)
        {
            stream.Arrive(wav);
            EXPECT_TRUE(clip->RecreateSound()) << c.name << ": opens once complete";
        }
        SoundChannel channel = clip->CreateChannel(false, 0);
        ASSERT_TRUE(channel.IsValid()) << c.name;
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        std::vector<float> heard = PumpAndTake(1024);
        ASSERT_FALSE(heard.empty());
        EXPECT_FLOAT_EQ(0.5f, heard[200]) << c.name;
        channel->Stop();
        Object::DestroyPersistentAware(clip);
        m_Clips.pop_back();
        EXPECT_EQ(0, stream.References()) << c.name << ": every reference given back";
    }
}

TEST_F(AudioClipLegacyTest, AWebStreamClipOfAnUnknownTypeOrAStreamedTrackerIsNotSetUp)
{
    struct Case
    {
        const char* url;
        int soundType;
        bool streamed;
        const char* error;
    };
    const Case cases[] = {
        {"https://example.com/sounds/clip", 0, true, "Unable to determine the audio type from the URL"},
        {"https://example.com/sounds/song.xm", 0, true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
    };
    for (const Case& c : cases)
    {
        TestWWWStream stream;
        AudioClip* clip = NewClip();
        LogCapture log;
        EXPECT_FALSE(clip->InitWebStream(&stream, c.url, nullptr, c.streamed, false, c.soundType)) << c.url;
        EXPECT_TRUE(log.Contains(c.error)) << c.url;
        EXPECT_EQ(0, stream.References()) << c.url;
        EXPECT_FALSE(clip->GetSoundHandle().IsAlive()) << c.url;
    }
}
// The audio module's streamed clips: a new clip bound to the download, or none (the clip
// made for it destroyed) when the download cannot be set up.
TEST_F(AudioClipLegacyTest, TheModuleMakesAClipOfADownloadOrNone)
{
    AudioModule::Initialize();
    std::vector<float> samples(4800, 0.5f);
    const std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), samples.size(), 1, 48000, FMOD::SOUND_FORMAT_PCMFLOAT);
    TestWWWStream stream;
    stream.SetTotalSize(static_cast<uint32_t>(wav.size()));
    stream.Arrive(wav);
    AudioClip* clip = GetIAudio()->CreateStreamedAudioClip(&stream, "https://example.com/clip.wav", true, false, 0);
    ASSERT_NE(nullptr, clip);
    ASSERT_NE(nullptr, clip->GetLegacyData());
    EXPECT_EQ(&stream, clip->GetLegacyData()->webStream);
    EXPECT_TRUE(clip->GetSoundHandle().IsAlive());
    Object::DestroyPersistentAware(clip);
    EXPECT_EQ(0, stream.References());

    LogCapture log;
    EXPECT_EQ(nullptr, GetIAudio()->CreateStreamedAudioClip(&stream, "https://example.com/clip", true, false, 0));
    EXPECT_EQ(0, stream.References()) << "the refused clip is gone with its references";
    AudioModule::Cleanup();
}
} // namespace
