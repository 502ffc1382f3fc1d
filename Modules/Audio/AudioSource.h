#pragma once
// AudioSource: plays its clip (or, without one, the script audio filter of a sibling
// script component) on kit channels placed at its game object. Every channel of the
// source plays in its dry group "ASrcDryGroup", which feeds the wet group "ASrcWetGroup"
// (the filter DSPs) and then the output (a mixer group, or the audio manager's
// "FX_UseVol" / "NoFX_UseVol"); with BypassEffects the dry group feeds the output
// directly. A start waits paused in the manager's scheduled list until the manager's
// next update starts it, at once or at a time on the DSP clock. Once per frame (once
// per fixed step on a physics body) one parameter cache is computed and applied to the
// main channel, the one-shots and the channels other producers attached.
//
// Stream form (version 4) after the Behaviour part: "OutputAudioMixerGroup",
// "m_audioClip" (references), "m_PlayOnAwake" (bool, align), "m_Volume", "m_Pitch"
// (floats), "Loop", "Mute", "Spatialize", "SpatializePostEffects" (bools, align),
// "Priority" (int32), "DopplerLevel", "MinDistance", "MaxDistance", "Pan2D" (floats),
// "rolloffMode" (int32), "BypassEffects", "BypassListenerEffects", "BypassReverbZones"
// (bools, align), then the curves "rolloffCustomCurve", "panLevelCustomCurve",
// "spreadCustomCurve" and "reverbZoneMixCustomCurve".

#include <cstdint>

#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/SoundChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialization/TransferFwd.h"

class AudioClip;
class AudioCustomFilter;
class AudioMixerGroup;
struct AudioSpatializerData;
struct AudioAmbisonicData;

// What a source hands its channels each update.
struct AudioSourceParameterCache
{
    Vector3f position{0, 0, 0};
    Vector3f velocity{0, 0, 0};
    float distance = 0;
    Vector3f relativeVelocity{0, 0, 0};
    Vector3f listenerToSource{0, 0, 0};
    float spatialBlendLevel = 0;
    float spread = 0;
    float stereoPan = 0;
    float minDistance = 0;
    float maxDistance = 0;
    float reverbZoneMix = 0;
    int32_t reverbRoom = 0;
    float dopplerPitch = 0;
    float dopplerLevel = 0;
    float sourceMatrix[16] = {};
    float listenerMatrix[16] = {};
    int32_t speakerChannels = 0;
    float distanceAttenuation = 0;
    float volume = 0;
    bool mute = false;
    int32_t priority = 0;
};

class AudioSource : public AudioBehaviour, public AudioSourceEntry
{
public:
    typedef AudioBehaviour Super;

    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };
    enum UpdateMode : uint32_t
    {
        kUpdateModeUnknown = 0,
        kUpdateModeFixed = 1,
        kUpdateModeFrame = 2,
    };

    AudioSource(MemLabelId label, int creationMode);
    ~AudioSource() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Playback.
    void Play(double time);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    void SetAudioClip(AudioClip* clip);
    AudioClip* GetAudioClip() const;
    void AttachChannel(const SoundChannel& channel);
    void DetachChannel(const SoundChannel& channel);

    // What the audio manager calls.
    void Update() override;
    void FixedUpdate() override;
    void UpdatePauseState() override;
    FMOD::Channel* GetMainChannel() override;
    void SetStartScheduled() override { m_StartScheduled = true; }
    void StopWithOneShots() override { Stop(true); }
    void ReleaseKitObjects() override { ReleaseKitResources(); }
    void ReloadKitObjects() override {}
    void RerouteIfOutputTo(const AudioMixerEntry* mixer) override;
    // The output group when it is a mixer group; null otherwise.
    AudioMixerGroup* GetOutputMixerGroup() const;

    // Parameters.
    void SetPitch(float pitch);
    void SetLoop(bool loop);
    void SetSpatialize(bool spatialize);
    void ApplySettings();
    void SetupGroups();
    void ApplyOutputGroup();
    void ApplyFilters();
    void SetSpatializerActive(bool active);
    void UpdateSpatializerData();
    // The voice of an ambisonic clip gets the decoder the audio settings name, fed from
    // the source's decoder block; the decoder's parameters are pushed or read back.
    void SetupAmbisonicDecoder(const SoundChannel& channel);
    void UpdateAmbisonicData();
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);

    // The per-frame spatial work.
    void UpdateChannels();
    void UpdateParameterCache();
    bool UpdateChannel(const SoundChannel& channel);
    float ComputeRolloff(float distance) const;
    UpdateMode DecideUpdateMode() const;

    // The script side: the deprecated delay in samples at 44.1 kHz, a delay in seconds,
    // and a pitch from script (infinite and NaN values warned and ignored).
    void PlayFromScript(uint64_t delay);
    void PlayDelayed(float delay);
    void SetPitchFromScript(float pitch);

    // Extension properties: (extension name, property name, value) records.
    struct ExtensionProperty
    {
        int32_t extensionName;
        int32_t propertyName;
        float value;
    };
    void AddExtensionProperty(int32_t extensionName, int32_t propertyName, float value);
    int32_t GetNumExtensionProperties() const { return static_cast<int32_t>(m_ExtensionProperties.size()); }
    int32_t ReadExtensionName(int32_t index) const;
    int32_t ReadExtensionPropertyName(int32_t index) const;
    float ReadExtensionPropertyValue(int32_t index) const;
    void ClearExtensionProperties(int32_t extensionName);

    // State, for tests and the neighbours that read it.
    const SoundChannel& GetChannel() const { return m_Channel; }
    const dynamic_array<SoundChannel>& GetOneShots() const { return m_OneShots; }
    const dynamic_array<SoundChannel>& GetAttachedChannels() const { return m_AttachedChannels; }
    const AudioSourceParameterCache& GetParameterCache() const { return m_Cache; }
    AudioSourceParameterCache& GetParameterCache() { return m_Cache; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    FMOD::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    AudioAmbisonicData* GetAmbisonicData() const { return m_AmbisonicData; }
    UpdateMode GetUpdateMode() const { return m_UpdateMode; }
    bool IsPaused() const { return m_Paused; }
    bool IsStartScheduled() const { return m_StartScheduled; }
    bool IsPlayOnAwakePending() const { return m_PendingPlayOnAwake; }
    bool IsSpatializerInactive() const { return m_SpatializerInactive; }
    bool WasReadFromLegacyData() const { return m_LegacyData; }

    // Serialized.
    // An AudioMixerGroup (resolved through its mixer once one is loaded).
    PPtr<Object> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    bool m_SpatializePostEffects = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

private:
    template<typename Fields>
    void TransferLegacyFields(Fields& fields);
    void SetDefaultCurveKeys();
    // The custom rolloff a new source starts with: full volume at the source, none at
    // the max distance.
    static const AnimationCurve& DefaultRolloffCurve();
    // Kit objects of the source (steps shared by disabling and the kit's shut-down).
    void ReleaseKitResources();
    void ReleaseFilterChain(bool force);
    void CollectFilterDSPs(dynamic_array<FMOD::DSP*>& dsps, bool create);
    bool PlayScriptFilter();
    void RecordPauseStart();
    void ShiftScheduledTimes(uint64_t ticks);
    void InvokePlayEvent();
    void FreeAmbisonicData();
    bool IsLive(const SoundChannel& channel) const { return channel.IsValid(); }

    SoundChannel m_Channel;
    dynamic_array<SoundChannel> m_OneShots;
    dynamic_array<SoundChannel> m_AttachedChannels;
    dynamic_array<SoundChannel> m_ScratchChannels;
    AudioCustomFilter* m_PlayedFilter = nullptr;
    bool m_PendingPlayOnAwake = false;
    bool m_StartScheduled = false;
    bool m_Paused = true;
    // Kept beside a flag: a pause can start while the clock still reads 0.
    uint64_t m_PauseStartClock = 0;
    bool m_PauseStartRecorded = false;
    UpdateMode m_UpdateMode = kUpdateModeUnknown;

    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    FMOD::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr;
    AudioAmbisonicData* m_AmbisonicData = nullptr;
    bool m_SpatializerInactive = false;
    bool m_LegacyData = false;
    dynamic_array<ExtensionProperty> m_ExtensionProperties;
    AudioSourceParameterCache m_Cache;
};

void RegisterAudioSourceClass();
