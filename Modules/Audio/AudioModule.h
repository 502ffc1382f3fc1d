#pragma once
// The audio module: registers the audio classes under the module name "Audio", installs
// the three player-loop systems ("FixedUpdate/AudioFixedUpdate", "PostLateUpdate/
// UpdateAudio", "PostLateUpdate/UpdateVideoTextures") and publishes IAudio, through which
// the rest of the engine reaches audio. AudioModule holds no state: it forwards to the
// AudioManager and the other audio parts. It also gives the director the DSP clock.

#include "Runtime/Interfaces/ModuleInterfaces.h"

struct ModuleCallbackRegistry;

class AudioModule final : public IAudio
{
public:
    static void Initialize();
    static void Cleanup();
    static bool IsInitialized();

    void BeforeWorldDestroyed() override {}
    AudioCustomFilter* CreateAudioCustomFilter(Behaviour& behaviour) override;
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetOrCreateFilterDSP(AudioCustomFilter& filter) override;
    FMOD::DSP* GetFilterDSP(AudioCustomFilter& filter) override;
    void SetDSPBypass(FMOD::DSP& dsp, bool bypass) override;

    void SetPause(bool pause) override;
    void SetApplicationPause(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    uint64_t GetDSPClock() override;
    int GetOutputSampleRate() override;
    int GetDSPBufferSize() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void VideoTexturesSpareHook1() override;
    void VideoTexturesSpareHook2() override;
    AudioClip* CreateStreamedAudioClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int audioType) override;
    bool IsAudioFormatSupported(const char* path) override;
    void ApplySettings(int loadMode) override;
    bool SetActiveOutputDriver(const uint8_t* driverGUID) override;
    void SetSecondaryOutputDriver(const uint8_t* driverGUID) override;
    int GetNumOutputDrivers() override;
    bool IsAudioDisabled() override;
};

// What the module asks of a video texture each frame and at quit; the video textures
// register themselves.
class AudioModuleVideoTexture
{
public:
    virtual ~AudioModuleVideoTexture() = default;
    virtual void Stop() {}
    virtual void Pause() {}
    virtual void Update() {}
    virtual bool IsPlaying() const { return false; }
    virtual void ClearUpdatedThisFrame() {}
    virtual void UnloadFromGfxDevice() {}
    virtual void UploadToGfxDevice() {}
    virtual void SpareHook1() {}
    virtual void SpareHook2() {}
};
void RegisterVideoTexture(AudioModuleVideoTexture& texture);
void UnregisterVideoTexture(AudioModuleVideoTexture& texture);

// The DSP clock the director's graphs read, forwarded to IAudio.
class DirectorAudioClock;
DirectorAudioClock& GetAudioModuleDirectorClock();

void RegisterAudioClasses();
void RegisterAudioModule(ModuleCallbackRegistry& registry);
