/*
 * Creates and destroys the one AudioModule, publishes it as the IAudio interface and connects it
 * to the player loop and the director's clock. The loop callbacks reach the module through
 * GetIAudio, and most of its methods pass the call on to the AudioManager, doing nothing or
 * answering 0 or false when there is none. Video textures are kept in a separate list of plain
 * pointers that the module's loops walk. Initialize must come before the callbacks can do any
 * work, and Cleanup undoes it in an order that leaves no one a pointer to the deleted module.
 */
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/SoundManager.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioManager.h"
#include "Runtime/Director/Core/DirectorFrameTime.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Nova/NovaBehaviour.h"

void ForgetAudioSettingsScriptClass();

namespace
{
// Non-null exactly between Initialize and Cleanup, so it doubles as the initialized flag.
AudioModule* s_AudioModule = nullptr;
// Not owned, and not emptied by Cleanup: a texture stays listed until it is unregistered.
std::vector<AudioModuleVideoTexture*> s_VideoTextures;

// The director's DSP-clock time reads the output through the interface.
class AudioModuleClock final : public DirectorAudioClock
{
public:
    // Each call looks the interface up anew, so this static clock holds no pointer to the module
    // and can outlive it. Without an interface the three values are 0, so a caller that divides by
    // the rate has to check it.
    uint32_t GetSampleRate() override { return GetIAudio() != nullptr ? static_cast<uint32_t>(GetIAudio()->GetOutputSampleRate()) : 0; }
    uint32_t GetDSPBufferSize() override { return GetIAudio() != nullptr ? static_cast<uint32_t>(GetIAudio()->GetDSPBufferSize()) : 0; }
    uint64_t GetDSPClock() override { return GetIAudio() != nullptr ? GetIAudio()->GetDSPClock() : 0; }
};
AudioModuleClock s_DirectorClock;

// Limited to frames with play mode active, unlike UpdateAudio below, which runs whenever the
// interface is set.
void AudioFixedUpdate()
{
    if (IsPlayModeActiveThisFrame())
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
}

void UpdateAudio()
{
    if (IAudio* audio = GetIAudio())
        audio->Update();
}

void UpdateVideoTexturesSystem()
{
    // HasGfxDevice has to be asked before GetGfxDevice is used; the order of the conditions
    // matters.
    if (IsPlayerRenderingEnabled() && HasGfxDevice() && GetGfxDevice().IsValidState())
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
}

} // namespace

// A second call does nothing, so the unload callback is not registered twice. The graph manager
// gets the clock only if it exists by now.
void AudioModule::Initialize()
{
    if (s_AudioModule != nullptr)
        return;
    s_AudioModule = NuvroNew<AudioModule>(kMemAudio);
    // Set before the callbacks, which find the module through this interface.
    SetIAudio(s_AudioModule);
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateAudioFixedUpdate, &AudioFixedUpdate);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateAudio, &UpdateAudio);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateVideoTextures, &UpdateVideoTexturesSystem);
    if (PlayableGraphManager* graphs = GetPlayableGraphManagerPtr())
        graphs->SetAudioClock(&s_DirectorClock);
    // A class looked up in an earlier script runtime is not this one's.
    ForgetAudioSettingsScriptClass();
    GetGlobalCallbacks().beforeDomainUnload.Register(&ForgetAudioSettingsScriptClass);
}

// Takes the callbacks, the clock and the interface away before the delete, so nothing can reach
// the module while it goes. Resetting the pointer last allows a later Initialize.
void AudioModule::Cleanup()
{
    if (s_AudioModule == nullptr)
        return;
    SetPlayerLoopCallback(kPlayerLoopFixedUpdateAudioFixedUpdate, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateAudio, nullptr);
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateVideoTextures, nullptr);
    if (PlayableGraphManager* graphs = GetPlayableGraphManagerPtr())
        graphs->SetAudioClock(nullptr);
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&ForgetAudioSettingsScriptClass);
    ForgetAudioSettingsScriptClass();
    SetIAudio(nullptr);
    NuvroDelete(s_AudioModule, kMemAudio);
    s_AudioModule = nullptr;
}

bool AudioModule::IsInitialized()
{
    return s_AudioModule != nullptr;
}

// The cast is unchecked, so the behaviour must really be a NovaBehaviour. The filter belongs to
// the caller until DestroyAudioCustomFilter, which frees it under the same memory label.
AudioCustomFilter* AudioModule::CreateAudioCustomFilter(Behaviour& behaviour)
{
    return NuvroNew<AudioCustomFilter>(kMemAudio, static_cast<NovaBehaviour*>(&behaviour));
}

void AudioModule::DestroyAudioCustomFilter(AudioCustomFilter* filter)
{
    if (filter != nullptr)
        NuvroDelete(filter, kMemAudio);
}

FMOD::DSP* AudioModule::GetOrCreateFilterDSP(AudioCustomFilter& filter)
{
    return filter.GetOrCreateDSP();
}

FMOD::DSP* AudioModule::GetFilterDSP(AudioCustomFilter& filter)
{
    return filter.GetDSP();
}

void AudioModule::SetDSPBypass(FMOD::DSP& dsp, bool bypass)
{
    SetScriptFilterBypass(dsp, bypass);
}

void AudioModule::SetPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(pause);
}

void AudioModule::SetApplicationPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetApplicationPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

// The manager goes first, and its sound manager is fetched only after that update, so a change
// made during it is seen here.
void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

uint64_t AudioModule::GetDSPClock()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPClock() : 0;
}

int AudioModule::GetOutputSampleRate()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetOutputSampleRate() : 0;
}

int AudioModule::GetDSPBufferSize()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPBufferSize() : 0;
}

// Treats the registered textures alike, playing or not. The loop runs over a copy of the list, as
// in the methods below, so a call that registers or unregisters a texture does not invalidate the
// iteration. One removed midway is still visited and must stay alive until the loop ends.
void AudioModule::StopVideoTextures()
{
    for (AudioModuleVideoTexture* texture : std::vector<AudioModuleVideoTexture*>(s_VideoTextures))
    {
        texture->Stop();
        texture->UnloadFromGfxDevice();
        texture->UploadToGfxDevice();
    }
}

void AudioModule::UpdateVideoTextures()
{
    for (AudioModuleVideoTexture* texture : std::vector<AudioModuleVideoTexture*>(s_VideoTextures))
    {
        // Cleared for paused and stopped textures too, and before Update, so a mark from an
        // earlier frame does not linger.
        texture->ClearUpdatedThisFrame();
        if (texture->IsPlaying())
            texture->Update();
    }
}

void AudioModule::PauseVideoTextures()
{
    for (AudioModuleVideoTexture* texture : std::vector<AudioModuleVideoTexture*>(s_VideoTextures))
        texture->Pause();
}

void AudioModule::VideoTexturesSpareHook1()
{
    for (AudioModuleVideoTexture* texture : std::vector<AudioModuleVideoTexture*>(s_VideoTextures))
        texture->SpareHook1();
}

void AudioModule::VideoTexturesSpareHook2()
{
    for (AudioModuleVideoTexture* texture : std::vector<AudioModuleVideoTexture*>(s_VideoTextures))
        texture->SpareHook2();
}

// Returns a clip only when the stream was accepted. On failure the new clip is destroyed here, so
// the caller gets null and has no clip to release.
AudioClip* AudioModule::CreateStreamedAudioClip(IWWWStream* stream, const char* url, bool streamed, bool compressed, int audioType)
{
    AudioClip* clip = NewObject<AudioClip>();
    clip->EnsureLegacyData();
    clip->Reset();
    if (clip->InitWebStream(stream, url, nullptr, streamed, compressed, audioType))
        return clip;
    Object::DestroyPersistentAware(clip);
    return nullptr;
}

bool AudioModule::IsAudioFormatSupported(const char* path)
{
    // The extension is what follows the last "." of the last path component; a query
    // or fragment after it names no type. MPEG ("mp2", "mp3") is not played.
    if (path == nullptr)
        return false;
    // Cutting at the last slash first keeps a dot in a folder name out of it: "music.v2/track"
    // leaves "track", which has no dot and is refused.
    const char* component = std::strrchr(path, '/');
    component = component != nullptr ? component + 1 : path;
    const char* dot = std::strrchr(component, '.');
    if (dot == nullptr)
        return false;
    // Compared whole and without regard to case: "a/song.OGG" passes, while "song.ogg?x=1" yields
    // "ogg?x=1" and fails, as does the empty extension of "song.".
    const char* const kSupported[] = {"ogg", "wav", "it", "xm", "s3m", "mod"};
    for (const char* extension : kSupported)
        if (strcasecmp(dot + 1, extension) == 0)
            return true;
    return false;
}

void AudioModule::ApplySettings(int loadMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->OnLoaded(loadMode);
}

// False means either that there is no manager or that it refused the driver; the caller cannot
// tell which.
bool AudioModule::SetActiveOutputDriver(const uint8_t* driverGUID)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->SetActiveOutputDriver(driverGUID);
}

void AudioModule::SetSecondaryOutputDriver(const uint8_t* driverGUID)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetSecondaryOutputDriver(driverGUID);
}

int AudioModule::GetNumOutputDrivers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetNumOutputDrivers() : 0;
}

bool AudioModule::IsAudioDisabled()
{
    // The leading :: selects the global function; without it the method would call itself without
    // end.
    return ::IsAudioDisabled();
}

// Registering twice keeps one entry. The address is stored, so the texture must not move and must
// be unregistered before it is destroyed. The list has no lock, so these two functions and the
// loops over it belong on one thread.
void RegisterVideoTexture(AudioModuleVideoTexture& texture)
{
    if (std::find(s_VideoTextures.begin(), s_VideoTextures.end(), &texture) == s_VideoTextures.end())
        s_VideoTextures.push_back(&texture);
}

void UnregisterVideoTexture(AudioModuleVideoTexture& texture)
{
    // For a texture that is not listed, remove answers the end and nothing is erased. The others
    // keep their order.
    s_VideoTextures.erase(std::remove(s_VideoTextures.begin(), s_VideoTextures.end(), &texture), s_VideoTextures.end());
}

// Usable before Initialize and after Cleanup as well; the clock then reads 0 as long as no
// interface is set.
DirectorAudioClock& GetAudioModuleDirectorClock()
{
    return s_DirectorClock;
}
