/*
 * Exercises AudioClip with a real WAV file and real stream transfers: type lookup, stored byte
 * layout, preloading, resource path rules and sound re-creation. The fixture writes one WAV for
 * the running test, and NewClip builds clips that point at it. The loading tests create the
 * manager first, then take a clip through ApplyQualitySettings, which may leave a pending
 * instance, and OnLoaded, after which the sound shows as loaded and is counted by the
 * SoundManager. Each test destroys its own clips, and a test that moves the file system's current
 * folder puts it back, because that folder is shared state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioTestFixture.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// m_Resource describes the WAV written in SetUp. NewClip assigns it to each clip, so a test can
// then change one clip's path without affecting the clips it makes later.
class AudioClipTest : public AudioTest
{
protected:
    void RegisterTestClasses() override
    {
        AudioTest::RegisterTestClasses();
        RegisterAudioClipClasses();
    }
    // The file name contains the name of the running test, so tests sharing the temp folder do not
    // overwrite each other's sound.
    void SetUp() override
    {
        AudioTest::SetUp();
        CreateGlobalFileSystem();
        // Interleaved stereo: 4800 frames of 2 channels make 9600 floats, and 4800 frames at 48000
        // Hz last the 0.1 seconds that NewClip stores as the length.
        std::vector<float> samples(4800 * 2, 0.25f);
        std::vector<uint8_t> wav = SoundKit::WriteWav(samples.data(), 4800, 2, 48000, FMOD::SOUND_FORMAT_PCM16);
        std::string path = ::testing::TempDir() + "AudioClipTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav";
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a clip opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        m_Resource.m_Source = path.c_str();
        // The size counts the whole file, WAV header included, not just the 19200 bytes of 16-bit
        // samples.
        m_Resource.m_Size = wav.size();
    }
    // Fills the stored fields to agree with the WAV, so cases differ only by load type and preload
    // flag. It makes no loading call itself: the test has to call ApplyQualitySettings or
    // OnLoaded, and has to destroy the clip afterwards.
    AudioClip* NewClip(int loadType, bool preload)
    {
        AudioClip* clip = NewObject<AudioClip>();
        clip->m_Resource = m_Resource;
        clip->m_SubsoundIndex = -1;
        clip->m_LoadType = loadType;
        clip->m_PreloadAudioData = preload;
        clip->m_Channels = 2;
        clip->m_Frequency = 48000;
        clip->m_Length = 0.1f;
        clip->m_CompressionFormat = 1;
        return clip;
    }
    StreamedResource m_Resource;
};

// Copies through memcpy so that a value can be read at any byte offset without alignment or
// aliasing trouble. There is no bounds check, so the caller must know that offset + sizeof(T) lies
// within the bytes.
template<typename T>
T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST_F(AudioClipTest, TheClassesAreKnownByTheirStoredTypeIDs)
{
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    const TypeRecord* sample = FindTypeByPersistentID(271);
    const TypeRecord* clip = FindTypeByPersistentID(83);
    // These two are assertions rather than expectations because both records are dereferenced
    // below; a failed lookup has to end the test here.
    ASSERT_EQ(&SampleClip::s_Type, sample);
    ASSERT_EQ(&AudioClip::s_Type, clip);
    EXPECT_STREQ("SampleClip", sample->className);
    EXPECT_STREQ("AudioClip", clip->className);
    EXPECT_EQ(NamedObject::GetTypeStatic(), sample->base);
    EXPECT_EQ(&SampleClip::s_Type, clip->base);
    AudioClip* made = NewObject<AudioClip>();
    EXPECT_TRUE(made->Is<SampleClip>());
    EXPECT_TRUE(made->m_PreloadAudioData);
    EXPECT_EQ(0, made->m_LoadType);
    Object::DestroyPersistentAware(made);
}

// Each field gets a value that can be told from its neighbours, then the bytes are checked at
// fixed offsets and read back into a second clip. Stored data depends on this layout, so a moved
// or added field shows up here even when write and read still agree with each other.
TEST_F(AudioClipTest, TheStoredFormKeepsItsThirteenFieldsInOrderAndAligned)
{
    AudioClip* clip = NewObject<AudioClip>();
    clip->m_LoadType = 2;
    clip->m_Channels = 6;
    clip->m_Frequency = 44100;
    clip->m_BitsPerSample = 16;
    clip->m_Length = 2.5f;
    clip->m_IsTrackerFormat = true;
    clip->m_Ambisonic = true;
    clip->m_SubsoundIndex = 3;
    clip->m_PreloadAudioData = false;
    clip->m_LoadInBackground = true;
    clip->m_Legacy3D = true;
    // Seven characters, so the string needs one byte of padding and the alignment after it is
    // tested too.
    clip->m_Resource.m_Source = "ab.resS";
    // Every byte of the offset differs, so a truncated value, swapped halves or a wrong byte order
    // cannot pass.
    clip->m_Resource.m_Offset = 0x0102030405060708ull;
    clip->m_Resource.m_Size = 9;
    clip->m_CompressionFormat = 7;
    StreamWriteTransfer writer;
    clip->WriteToStream(writer);
    const std::vector<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    // The empty name takes 4 bytes; the flags are padded to the next int.
    ASSERT_EQ(68u, bytes.size());
    // Five 4-byte values follow the name at 4, 8, 12, 16 and 20. The two flags then take bytes 24
    // and 25, and padding moves the next int to 28.
    EXPECT_EQ(2, ReadAt<int32_t>(bytes, 4));
    EXPECT_EQ(6, ReadAt<int32_t>(bytes, 8));
    EXPECT_EQ(44100, ReadAt<int32_t>(bytes, 12));
    EXPECT_EQ(16, ReadAt<int32_t>(bytes, 16));
    EXPECT_EQ(2.5f, ReadAt<float>(bytes, 20));
    EXPECT_EQ(1, bytes[24]);
    EXPECT_EQ(1, bytes[25]);
    EXPECT_EQ(3, ReadAt<int32_t>(bytes, 28));
    EXPECT_EQ(0, bytes[32]);
    EXPECT_EQ(1, bytes[33]);
    EXPECT_EQ(1, bytes[34]);
    // The path is stored as its length at 36 and its characters at 40 to 46. One padding byte
    // brings the 64-bit offset to 48; the size follows at 56 and the last int at 64, which ends
    // the data at 68.
    EXPECT_EQ(7, ReadAt<int32_t>(bytes, 36));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 40, "ab.resS", 7));
    EXPECT_EQ(0x0102030405060708ull, ReadAt<uint64_t>(bytes, 48));
    EXPECT_EQ(9u, ReadAt<uint64_t>(bytes, 56));
    EXPECT_EQ(7, ReadAt<int32_t>(bytes, 64));

    AudioClip* copy = NewObject<AudioClip>();
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(2, copy->m_LoadType);
    EXPECT_EQ(6, copy->m_Channels);
    EXPECT_EQ(44100, copy->m_Frequency);
    EXPECT_EQ(16, copy->m_BitsPerSample);
    EXPECT_EQ(2.5f, copy->m_Length);
    EXPECT_TRUE(copy->m_IsTrackerFormat);
    EXPECT_TRUE(copy->m_Ambisonic);
    EXPECT_EQ(3, copy->m_SubsoundIndex);
    EXPECT_FALSE(copy->m_PreloadAudioData);
    EXPECT_TRUE(copy->m_LoadInBackground);
    EXPECT_TRUE(copy->m_Legacy3D);
    EXPECT_EQ(clip->m_Resource, copy->m_Resource);
    EXPECT_EQ(7, copy->m_CompressionFormat);
    Object::DestroyPersistentAware(clip);
    Object::DestroyPersistentAware(copy);
}

// Follows each case through its whole life: the pending instance after ApplyQualitySettings, the
// loaded and counted sound after OnLoaded, and an empty list after destruction.
TEST_F(AudioClipTest, APreloadingClipOpensItsSoundAfterTheReadAndFilesItWhenLoaded)
{
    CreateManager(true);
    SoundManager* sounds = m_Manager->GetSoundManager();
    ASSERT_NE(nullptr, sounds);
    struct Case
    {
        const char* name;
        int loadType;
        bool preload;
        // Whether ApplyQualitySettings should leave a pending instance. The later expectations
        // derive from it too: a pending clip ends up loaded and counted once, any other stays at
        // kLoadStateNone with a count of 0.
        bool pending;
    };
    const Case cases[] = {
        {"preloaded sample", SampleClip::kLoadTypeSample, true, true},
        {"preloaded compressed sample", SampleClip::kLoadTypeCompressedSample, true, true},
        {"a stream waits for its first play", SampleClip::kLoadTypeStream, true, false},
        {"no preload", SampleClip::kLoadTypeSample, false, false},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = NewClip(c.loadType, c.preload);
        clip->ApplyQualitySettings();
        EXPECT_EQ(c.pending, clip->GetPendingInstance() != nullptr) << c.name;
        EXPECT_EQ(0u, sounds->GetLoadedCount()) << c.name << ": the hook touches no list";
        clip->OnLoaded(kActivateAwakeFromLoad);
        EXPECT_EQ(nullptr, clip->GetPendingInstance()) << c.name;
        EXPECT_EQ(c.pending ? SoundHandle::kLoadStateLoaded : SoundHandle::kLoadStateNone, clip->GetLoadState()) << c.name;
        EXPECT_EQ(c.pending ? 1u : 0u, sounds->GetLoadedCount()) << c.name;
        Object::DestroyPersistentAware(clip);
        // The flush comes before the count is read, so sounds waiting for disposal are gone by
        // then and the next case starts from an empty list.
        sounds->FlushDisposedSounds();
        EXPECT_EQ(0u, sounds->GetLoadedCount()) << c.name << ": destruction releases the sound";
    }
}

// Stored clips name their resource relative to the data folder, the file system's
// current folder (in the player not the process's working folder).
TEST_F(AudioClipTest, ARelativeResourceIsOpenedInTheFileSystemsCurrentFolder)
{
    CreateManager(true);
    const std::string path = m_Resource.m_Source.c_str();
    const size_t slash = path.rfind('/');
    // Checked before the current folder changes, so a failure here returns early without leaving a
    // changed folder behind.
    ASSERT_NE(std::string::npos, slash);
    const core::string previous = FileSystem::SetCurrentDirectory(path.substr(0, slash).c_str());
    AudioClip* clip = NewClip(SampleClip::kLoadTypeSample, true);
    clip->m_Resource.m_Source = path.substr(slash + 1).c_str();
    clip->ApplyQualitySettings();
    EXPECT_NE(nullptr, clip->GetPendingInstance());
    clip->OnLoaded(kActivateAwakeFromLoad);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip->GetLoadState());
    Object::DestroyPersistentAware(clip);
    FileSystem::SetCurrentDirectory(previous.c_str());
}

// A read clip's resource path is outside input: it may name a file in the data folder or in
// a mounted bundle, nothing else. Every refused path below names a real sound file, so a
// clip that took it would open that file.
TEST_F(AudioClipTest, AReadClipRefusesAResourcePathOutsideTheDataFolder)
{
    CreateManager(true);
    const std::string wav = m_Resource.m_Source.c_str();
    // Dropping the 4 characters of ".wav" gives a folder name unique to this test. The layout is
    // root/x.wav outside the data folder and root/data/x.wav inside it.
    const std::string root = wav.substr(0, wav.size() - 4) + "_paths/";
    const std::string data = root + "data/";
    // The folder "a" must exist so that "a/../../x.wav" really leads somewhere: into data/a, up to
    // data, up to root, and there to root/x.wav.
    std::filesystem::create_directories(data + "a");
    std::ifstream source(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    std::ofstream(root + "x.wav", std::ios::binary) << bytes;
    std::ofstream(data + "x.wav", std::ios::binary) << bytes;
    const core::string previous = FileSystem::SetCurrentDirectory(data.c_str());

    struct Case
    {
        std::string path;
        bool allowed;
        // Kept apart from allowed because a path can be accepted and still open nothing: the
        // archive path passes the check, but this test mounts no such bundle.
        bool opens;
    };
    const Case cases[] = {
        {root + "x.wav", false, false},
        {"../x.wav", false, false},
        {"a/../../x.wav", false, false},
        {"x.wav", true, true},
        {"archive:/CAB-clip/x.wav", true, false},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = NewClip(SampleClip::kLoadTypeSample, true);
        clip->SetName("Tone");
        clip->m_Resource.m_Source = c.path.c_str();
        StreamWriteTransfer writer;
        // The path has to travel through the stored form, since it is the read that refuses it;
        // the clip that was assigned the path directly is only written, never opened.
        clip->WriteToStream(writer);
        const std::vector<uint8_t> stored(writer.GetData().begin(), writer.GetData().end());

        AudioClip* copy = NewObject<AudioClip>();
        LogCapture log;
        StreamReadTransfer reader(stored.data(), stored.size(), 0);
        copy->ReadFromStream(reader);
        copy->ApplyQualitySettings();
        const std::string message = "AudioClip 'Tone' names a resource file outside the data and bundle folders: '" + c.path + "'";
        // A refused path logs the message exactly once and reads back as an empty source; an
        // allowed one logs nothing and stays unchanged.
        EXPECT_EQ(c.allowed ? 0 : 1, log.Count(message)) << c.path;
        EXPECT_EQ(c.allowed ? c.path : std::string(), copy->m_Resource.m_Source.c_str()) << c.path;
        EXPECT_EQ(c.opens, copy->GetPendingInstance() != nullptr) << c.path;
        // The rest of the stored settings read as before.
        EXPECT_EQ(SampleClip::kLoadTypeSample, copy->m_LoadType) << c.path;
        EXPECT_EQ(48000, copy->m_Frequency) << c.path;
        EXPECT_EQ(1, copy->m_CompressionFormat) << c.path;
        copy->OnLoaded(kActivateAwakeFromLoad);
        EXPECT_EQ(c.opens ? SoundHandle::kLoadStateLoaded : SoundHandle::kLoadStateNone, copy->GetLoadState()) << c.path;
        Object::DestroyPersistentAware(clip);
        Object::DestroyPersistentAware(copy);
    }
    FileSystem::SetCurrentDirectory(previous.c_str());
}

TEST_F(AudioClipTest, OtherLoadModesRecreateThePreloadedSound)
{
    CreateManager(true);
    SoundManager* sounds = m_Manager->GetSoundManager();
    AudioClip* clip = NewClip(SampleClip::kLoadTypeSample, true);
    // ApplyQualitySettings is not called here, so OnLoaded has to open the sound by itself in this
    // load mode.
    clip->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(SoundHandle::kLoadStateLoaded, clip->GetLoadState());
    SoundHandle::Instance* first = clip->GetSoundHandle().GetInstance();
    ASSERT_NE(nullptr, first);
    // A second clip of the same resource shares the instance; re-creating keeps it shared.
    AudioClip* other = NewClip(SampleClip::kLoadTypeSample, true);
    other->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(first, other->GetSoundHandle().GetInstance());
    EXPECT_TRUE(clip->RecreateSound());
    // Still one entry for two clips: re-creating must not file the shared instance a second time.
    EXPECT_EQ(1u, sounds->GetLoadedCount());

    AudioClip* stream = NewClip(SampleClip::kLoadTypeStream, true);
    stream->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(SoundHandle::kLoadStateNone, stream->GetLoadState());
    Object::DestroyPersistentAware(clip);
    Object::DestroyPersistentAware(other);
    Object::DestroyPersistentAware(stream);
}

// The file exists and preload is on, so the kit that was not started is what keeps the clip
// closed. All three ways in are tried, and RecreateSound must report the failure by returning
// false.
TEST_F(AudioClipTest, WithoutAStartedKitAClipOpensNothing)
{
    CreateManager(false);
    AudioClip* clip = NewClip(SampleClip::kLoadTypeSample, true);
    clip->ApplyQualitySettings();
    EXPECT_EQ(nullptr, clip->GetPendingInstance());
    clip->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_FALSE(clip->RecreateSound());
    EXPECT_EQ(SoundHandle::kLoadStateNone, clip->GetLoadState());
    Object::DestroyPersistentAware(clip);
}
} // namespace
