#pragma once
// AudioManager: the project's audio settings and the owner of the sound kit. Loaded with
// the global managers (slot 3), it starts the kit, picks the output, builds the four
// channel groups every engine sound is routed through ("FX_IgnoreVol" and "NoFX_IgnoreVol"
// under the master group, "FX_UseVol" and "NoFX_UseVol" under them, the latter two at the
// master volume), puts the master DSP that counts mixed frames on the master group, and
// each frame drives the registered audio components, scheduled starts, pause, device
// changes and the kit's update.
//
// Stream form (class version 2): "m_Volume", "Rolloff Scale", "Doppler Factor" (floats),
// "Default Speaker Mode", "m_SampleRate", "m_DSPBufferSize", "m_VirtualVoiceCount",
// "m_RealVoiceCount" (int32), "m_SpatializerPlugin", "m_AmbisonicDecoderPlugin"
// (strings, each padded to 4), "m_DisableAudio", "m_VirtualizeEffects" (bools, padded
// to 4), "m_RequestedDSPBufferSize" (int32).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Modules/Audio/AudioManagedObjects.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioPluginEffect;
class ScriptFilterBuffers;
class SoundManager;

// The engine-wide DSP clock: output sample frames mixed, advanced by the master DSP on
// the mixer thread; the main thread keeps the rate, the block length and the flags.
struct AudioDSPClock
{
    std::atomic<uint64_t> dspClock{0};
    std::atomic<uint32_t> flags{0};  // bit 0: a frame update ran; bit 1: the player is paused
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferLength{0};
};

struct AudioEffectState;
// The plug-in's distance attenuation: (state, distance, attenuation in, attenuation out),
// 0 when it answered.
typedef int (*AudioDistanceAttenuationCallback)(AudioEffectState* state, float distanceIn, float attenuationIn, float* attenuationOut);

// Spatial data handed to plug-in effects: the listener's world-to-local matrix, the
// source's local-to-world matrix and the source's mixing values of its last update
// (an audio source writes them into its spatializer's block).
struct AudioSpatializerData
{
    float listenermatrix[16];
    float sourcematrix[16];
    float spatialblend;
    float reverbzonemix;
    float spread;
    float stereopan;
    AudioDistanceAttenuationCallback distanceattenuationcallback;
    float minDistance;
    float maxDistance;
};
static_assert(sizeof(AudioSpatializerData) == 160, "spatializer data is 160 bytes");
void InitializeSpatializerData(AudioSpatializerData& data);

// The block an ambisonic decoder plug-in reads: the same matrices and mixing values as
// the spatializer's, the speaker channel count to decode to and the source's volume.
// The parameter values (one per decoder parameter, +infinity while not yet known) are
// the engine's own; plug-ins see the block only up to them.
struct AudioAmbisonicData
{
    float listenermatrix[16];
    float sourcematrix[16];
    float spatialblend = 0;
    float reverbzonemix = 0;
    float spread = 0;
    float stereopan = 0;
    AudioDistanceAttenuationCallback distanceattenuationcallback = nullptr;
    int32_t ambisonicOutChannels = 0;
    float volume = 1.0f;
    dynamic_array<float> parameters;

    AudioAmbisonicData();
};
static_assert(offsetof(AudioAmbisonicData, distanceattenuationcallback) == 144, "the callback sits at 144");
static_assert(offsetof(AudioAmbisonicData, ambisonicOutChannels) == 152, "the speaker channel count sits at 152");
static_assert(offsetof(AudioAmbisonicData, parameters) == 160, "the plug-in's part of the block is 160 bytes");

class AudioManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    AudioManager(MemLabelId label, int creationMode);
    ~AudioManager() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Start-up and shut-down of the kit.
    bool InitFMOD(int outputType);
    // A WAV file the kit writes its mixed output to in place of the device, taken by
    // every start of the kit from then on (the player's -audio-out); empty for the device.
    static void SetOutputFile(const core::string& path);
    static const core::string& GetOutputFile();
    // The file output has no device to pace it: without a mixer thread the kit mixes
    // when asked. Mixes on the calling thread until the file holds `seconds` of sound
    // since the kit started, in whole mix periods (so it runs up to one period ahead,
    // as a device's mix does). Nothing without a file output or with a mixer thread.
    void MixOutputFile(double seconds);
    bool SetupOutput(bool useDriverRate, int outputType);
    void CloseFMOD();
    // A failed step: stores the code and its text and logs "<message>: "<text>" (<code>)".
    bool CheckFMODResult(FMOD::RESULT result, const char* message);
    // Keeps the code and its text as the last error, without a log.
    void RecordLastError(FMOD::RESULT result);

    // Per frame and per fixed step.
    void Update();
    void FixedUpdate();
    void SetPause(bool pause);
    void SetApplicationPause(bool pause);
    void ApplyPauseState();
    void StartScheduledSources();
    void ResetSoundSystem(FMOD::OUTPUTTYPE* previousOutput = nullptr);
    void InvokeConfigurationChanged();
    bool SetActiveOutputDriver(const uint8_t* driverGUID);
    void SetSecondaryOutputDriver(const uint8_t* driverGUID);
    static FMOD::RESULT FMODSystemCallback(FMOD::System* system, FMOD::SYSTEM_CALLBACKTYPE type, void* data1, void* data2);
    void RerouteReverbUnits();

    // Registries.
    void ScheduleSource(AudioSourceEntry& source, double time);
    void AddSource(AudioSourceEntry& source);
    void RemoveSource(AudioSourceEntry& source);
    void AddListener(AudioListenerEntry& listener);
    void RemoveListener(AudioListenerEntry& listener);
    AudioListenerEntry* GetActiveListener();
    // The listener registered first (null without one), which scripts' extensions follow.
    AudioListenerEntry* GetFirstListener();
    void AddReverbZone(AudioReverbZoneEntry& zone);
    void RemoveReverbZone(AudioReverbZoneEntry& zone);
    void AddMixer(AudioMixerEntry& mixer);
    void RemoveMixer(AudioMixerEntry& mixer);
    bool IsMixerListed(const AudioMixerEntry& mixer) const { return mixer.m_MixerNode.IsInList(); }
    // Re-routes every source and mixer whose output goes into the mixer (all for null).
    void RerouteMixerDependents(const AudioMixerEntry* mixer);
    void AddPlayableOutput(AudioPlayableOutput& output);
    void SetListenerAttributes(const FMOD::VECTOR& position, const FMOD::VECTOR& velocity, const FMOD::VECTOR& forward,
                               const FMOD::VECTOR& up);

    // Queries.
    uint64_t GetDSPClock() const;
    int GetOutputSampleRate() const;
    int GetDSPBufferSize() const;
    int GetNumOutputDrivers() const;
    float GetVolume() const { return m_AppliedVolume; }
    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    FMOD::ChannelGroup* GetMasterChannelGroup() const { return m_ChannelGroup_FMODMaster; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    AudioDSPClock& GetDSPClockRecord() { return m_DSPClock; }
    AudioSpatializerData& GetSpatializerData() { return m_SpatializerData; }
    dynamic_array<AudioPluginEffect*>& GetPluginEffects();
    ScriptFilterBuffers* GetScriptFilterBuffers();
    // Without making them: the mixer thread never makes managed arrays.
    ScriptFilterBuffers* PeekScriptFilterBuffers() const { return m_ScriptFilterBuffers; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    const core::string& GetLastErrorString() const { return m_LastErrorString; }
    FMOD::RESULT GetLastErrorCode() const { return m_LastErrorCode; }

    // Plug-in selection by the names in the settings.
    core::string GetSpatializerPluginName();
    core::string GetAmbisonicDecoderPluginName(uint32_t flags);
    AudioPluginEffect* FindSpatializerPlugin();
    AudioPluginEffect* FindAmbisonicDecoderPlugin(uint32_t flags);

    // The script-filter buffers are (re)made when the script runtime has (re)loaded.
    static void RefreshScriptFilterBuffersOf(const void* manager);

    // Settings, serialized.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_DefaultSpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;
    int32_t m_RequestedDSPBufferSize;

    // Runtime state other Parts read.
    float m_AppliedVolume = 1.0f;
    bool m_ListenerPause = false;
    bool m_ApplicationPause = false;
    uint64_t m_PausedDSPClocks = 0;
    uint64_t m_PauseStartDSPClock = 0;
    bool m_PauseClockRunning = false;  // the clock can be 0 when a pause starts
    int32_t m_ActiveSpeakerMode = 2;
    int32_t m_ActiveSampleRate = 0;
    int32_t m_ActiveDSPBufferSize = 0;
    int32_t m_ActiveVirtualVoiceCount = 512;
    int32_t m_ActiveRealVoiceCount = 32;
    int32_t m_ActiveRequestedDSPBufferSize = 0;
    unsigned m_DriverCaps = 0;
    int32_t m_DriverSpeakerMode = 2;
    uint32_t m_DefaultDSPBufferLength = 0;
    bool m_EmulatedOutput = false;
    bool m_ConfigurationChangedPending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int32_t m_ConfigurationCallbackDepth = 0;
    uint8_t m_CurrentDriverGUID[16] = {};
    uint8_t m_SecondaryDriverGUID[16] = {};
    unsigned m_RecorderOutputHandle = 0;
    // Frames the file output holds since the kit started.
    uint64_t m_OutputFileFrames = 0;

private:
    template<typename Fields>
    void TransferSettings(Fields& fields);
    void CallScriptSettingsMethod(const char* name, bool withArgument, bool argument);
    void ReleaseKitGroups();
    void UnregisterRefresh();

    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    FMOD::DSP* m_MasterDSP = nullptr;
    FMOD::Output* m_RecorderOutput = nullptr;
    SoundManager* m_SoundManager = nullptr;
    ScriptFilterBuffers* m_ScriptFilterBuffers = nullptr;
    dynamic_array<AudioPluginEffect*> m_PluginEffects;
    AudioDSPClock m_DSPClock;
    AudioSpatializerData m_SpatializerData;
    core::string m_SpatializerNameCache;
    core::string m_AmbisonicNameCache;
    core::string m_LastErrorString;
    FMOD::RESULT m_LastErrorCode = FMOD::OK;
    bool m_RefreshRegistered = false;

    List<AudioSourceEntry> m_Sources;
    List<AudioSourceEntry> m_ScheduledSources;
    List<AudioListenerEntry> m_Listeners;
    List<AudioReverbZoneEntry> m_ReverbZones;
    List<AudioMixerEntry> m_Mixers;
    dynamic_array<AudioPlayableOutput*> m_PlayableOutputs;
};

// Manager slot 3; null while no audio manager is loaded.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
FMOD::System* GetFMODSystem();
// Whether audio calls must do nothing: no manager, or audio disabled.
bool IsAudioDisabled();

// The engine label of a kit memory type (read as 16 bits).
MemLabelId GetFMODMemoryLabel(unsigned memoryType);

// Logs a failed kit call as "<file>(<line>) : Error executing <call> (<text>)" and
// answers whether it succeeded.
bool CheckFMODCall(FMOD::RESULT result, const char* file, int line, const char* callText);
#define FMOD_CHECKED(call) CheckFMODCall((call), __FILE__, __LINE__, #call)

void RegisterAudioManagerClass();

// Stands in for the script class "NuvroEngine.AudioSettings" while tests run without
// one: the two hooks receive what its "InvokeOnAudioConfigurationChanged" and
// "InvokeOnAudioManagerUpdate" methods would.
struct AudioSettingsScriptHooks
{
    void (*configurationChanged)(bool deviceWasChanged) = nullptr;
    void (*managerUpdate)() = nullptr;
    // Receives the instance ID of the source "InvokeOnAudioSourcePlay" is called for.
    void (*sourcePlay)(int instanceID) = nullptr;
};
void SetAudioSettingsScriptHooks(const AudioSettingsScriptHooks& hooks);
// Calls a static method of "NuvroEngine.AudioSettings" in "NuvroEngine.AudioModule.dll"
// (resolved once per script domain), with the bool argument when withArgument is set.
void CallAudioSettingsScriptMethod(const char* name, bool withArgument, bool argument);
// The same with the script object of an engine object as the one argument.
void CallAudioSettingsScriptMethodWithObject(const char* name, int instanceID);
void ForgetAudioSettingsScriptClass();
// "InvokeOnAudioSourcePlay" with the source's script object (made when missing).
void InvokeOnAudioSourcePlay(int sourceInstanceID);
