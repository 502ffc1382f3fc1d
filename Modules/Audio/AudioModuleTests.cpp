/*
 * Exercises the audio module through the pointer GetIAudio returns, first with no AudioManager and
 * then with one, since the forwarded calls have to answer in both states. The tests call
 * Initialize themselves, and the fixture takes the module down afterwards. Manager fields are read
 * directly to prove that a forwarded call arrived, and Pump advances the mix by a given number of
 * samples, so clock values can be compared exactly.
 */
#include "Modules/Audio/AudioModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/Audio/AudioTestFixture.h"
#include "Runtime/Director/Core/DirectorFrameTime.h"

namespace
{
class AudioModuleTest : public AudioTest
{
protected:
    // Takes the module down before the base fixture goes. A test may already have done so itself,
    // which is fine because Cleanup can be repeated.
    void TearDown() override
    {
        AudioModule::Cleanup();
        AudioTest::TearDown();
    }
};

TEST_F(AudioModuleTest, InitialiseOnceCleanUpOnce)
{
    // Starts from no interface, whatever state the module was in before.
    AudioModule::Cleanup();
    EXPECT_EQ(nullptr, GetIAudio());
    AudioModule::Initialize();
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    AudioModule::Initialize();
    EXPECT_EQ(audio, GetIAudio()) << "a second initialise makes nothing new";
    AudioModule::Cleanup();
    EXPECT_EQ(nullptr, GetIAudio());
    AudioModule::Cleanup();
    EXPECT_FALSE(AudioModule::IsInitialized());
}

TEST_F(AudioModuleTest, ForwardsToTheManager)
{
    AudioModule::Initialize();
    IAudio& audio = *GetIAudio();
    // Without a manager the getters fall back to zero or false, and the two calls that follow pass
    // simply by returning.
    EXPECT_TRUE(audio.IsAudioDisabled()) << "no manager yet";
    EXPECT_EQ(0u, audio.GetDSPClock());
    EXPECT_EQ(0, audio.GetNumOutputDrivers());
    EXPECT_FALSE(audio.SetActiveOutputDriver(nullptr));
    audio.DestroyAudioCustomFilter(nullptr);
    audio.SetApplicationPause(true);

    AudioManager& manager = CreateManager(true);
    EXPECT_FALSE(audio.IsAudioDisabled());
    EXPECT_EQ(48000, audio.GetOutputSampleRate());
    EXPECT_EQ(1024, audio.GetDSPBufferSize());
    EXPECT_EQ(1, audio.GetNumOutputDrivers());
    Pump(2048);
    EXPECT_EQ(manager.GetDSPClock(), audio.GetDSPClock());
    // The same call above had no manager to reach; this one must set the flag.
    audio.SetApplicationPause(true);
    EXPECT_TRUE(manager.m_ApplicationPause);
    audio.SetPause(true);
    EXPECT_TRUE(manager.m_ListenerPause);

    const uint8_t id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    audio.SetSecondaryOutputDriver(id);
    EXPECT_EQ(0, std::memcmp(id, manager.m_SecondaryDriverGUID, 16));
    // A null id clears all 16 stored bytes instead of leaving the last id in place.
    audio.SetSecondaryOutputDriver(nullptr);
    const uint8_t zero[16] = {};
    EXPECT_EQ(0, std::memcmp(zero, manager.m_SecondaryDriverGUID, 16));

    manager.m_DisableAudio = true;
    EXPECT_TRUE(audio.IsAudioDisabled());
}

TEST_F(AudioModuleTest, AudioFormatsByExtension)
{
    AudioModule::Initialize();
    struct Case
    {
        const char* path;
        bool supported;
    };
    // Case is ignored (Hit.WAV), and only the end of the whole string counts: in folder.ogg/file
    // the dot belongs to a folder, and in a.ogg?x=1 the query becomes part of the extension.
    const Case cases[] = {
        {"music.ogg", true},         {"Sounds/Hit.WAV", true}, {"tracker.xm", true},  {"tracker.s3m", true},
        {"song.mp3", false},         {"song.mp2", false},      {"clip.aiff", false},  {"noextension", false},
        {"folder.ogg/file", false},  {"a.ogg?x=1", false},     {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.supported, GetIAudio()->IsAudioFormatSupported(c.path)) << c.path;
    EXPECT_FALSE(GetIAudio()->IsAudioFormatSupported(nullptr));
}

// Logs one character per call, so one string comparison checks both which calls came and their
// order. The spare hooks are not logged.
class CountingVideoTexture : public AudioModuleVideoTexture
{
public:
    void Stop() override { calls += "S"; }
    void Pause() override { calls += "P"; }
    void Update() override { calls += "U"; }
    bool IsPlaying() const override { return playing; }
    void ClearUpdatedThisFrame() override { calls += "c"; }
    void UnloadFromGfxDevice() override { calls += "1"; }
    void UploadToGfxDevice() override { calls += "2"; }
    std::string calls;
    bool playing = false;
};

TEST_F(AudioModuleTest, VideoTexturesThroughTheInterface)
{
    AudioModule::Initialize();
    CountingVideoTexture idle, playing;
    playing.playing = true;
    RegisterVideoTexture(idle);
    RegisterVideoTexture(playing);
    // A second registration must not double the calls, and one unregister must be enough to undo
    // both.
    RegisterVideoTexture(playing);
    GetIAudio()->UpdateVideoTextures();
    GetIAudio()->PauseVideoTextures();
    GetIAudio()->StopVideoTextures();
    // Update gives "c" to both textures but "U" only to the one that is playing; pause adds "P" to
    // both, and stop adds "S12".
    EXPECT_EQ("cPS12", idle.calls);
    EXPECT_EQ("cUPS12", playing.calls);
    UnregisterVideoTexture(idle);
    UnregisterVideoTexture(playing);
    GetIAudio()->PauseVideoTextures();
    EXPECT_EQ("cUPS12", playing.calls);
}

TEST_F(AudioModuleTest, TheDirectorReadsTheDSPClock)
{
    AudioModule::Initialize();
    DirectorFrameTime record;
    record.unscaledDelta = 0.1f;
    UpdateDirectorClock(record, &GetAudioModuleDirectorClock());
    EXPECT_EQ(0u, record.sampleRate) << "no manager, no clock";
    CreateManager(true);
    // A fresh record, so the values checked below can only come from the second update.
    record = DirectorFrameTime();
    record.unscaledDelta = 0.1f;
    Pump(4096);
    UpdateDirectorClock(record, &GetAudioModuleDirectorClock());
    EXPECT_EQ(48000u, record.sampleRate);
    EXPECT_EQ(1024u, record.bufferSize);
    EXPECT_EQ(4096u, record.lastDSPClock);
}
} // namespace
