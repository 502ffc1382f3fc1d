#pragma once
// Audio effects that are not built into the sound kit: an AudioEffectDefinition (the
// native audio plug-in record, fixed layout, little-endian, 64-bit pointers) becomes a
// kit DSP whose callbacks forward to the definition's with an AudioEffectState. The
// adapter serves native plug-ins' effects and the engine's own definitions (the master
// DSP that advances the DSP clock).
//
// AudioEffectDefinition, 136 bytes: 0 structure size, 4 parameter record size, 8-16
// three unused words, 20 parameter count, 24 flags (uint64), 32 name char[32], then
// callbacks at 64 create, 72 release, 80 reset, 88 process, 96 set position, 104 the
// parameter records, 112 set float parameter, 120 get float parameter, 128 get float
// buffer (not bridged). Parameter record, 64 bytes: name char[16], unit char[16],
// description pointer, minimum, maximum, default (floats); bytes 52-63 unused.
// AudioEffectState, 128 bytes of which a plug-in sees the first 80.

#include <cstddef>
#include <cstdint>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AudioDSPClock;
struct AudioSpatializerData;
struct AudioEffectState;
class AudioPluginEffect;

typedef int (*AudioEffectCreateCallback)(AudioEffectState* state);
typedef int (*AudioEffectReleaseCallback)(AudioEffectState* state);
typedef int (*AudioEffectResetCallback)(AudioEffectState* state);
typedef int (*AudioEffectProcessCallback)(AudioEffectState* state, float* in, float* out, unsigned length, int inchannels, int outchannels);
typedef int (*AudioEffectSetPositionCallback)(AudioEffectState* state, unsigned position);
typedef int (*AudioEffectSetFloatParameterCallback)(AudioEffectState* state, int index, float value);
typedef int (*AudioEffectGetFloatParameterCallback)(AudioEffectState* state, int index, float* value, char* valuestr);
typedef int (*AudioEffectGetFloatBufferCallback)(AudioEffectState* state, const char* name, float* buffer, int numsamples);

inline constexpr uint64_t kAudioEffectDefinitionFlagSideChainTarget = 1;
inline constexpr uint64_t kAudioEffectDefinitionFlagSpatializer = 2;
inline constexpr uint64_t kAudioEffectDefinitionFlagAmbisonicDecoder = 4;
inline constexpr uint64_t kAudioEffectDefinitionFlagSharedSpatializerData = 16;

inline constexpr uint32_t kAudioEffectStateFlagMuted = 4;
inline constexpr uint32_t kAudioEffectStateFlagSideChainTarget = 8;
inline constexpr uint32_t kAudioEffectStateVersion = 0x10402;

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultval;
    uint8_t unused[12];
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "parameter records are 64 bytes");

struct AudioEffectDefinition
{
    uint32_t structsize;
    uint32_t paramstructsize;
    uint32_t unused0;
    uint32_t unused1;
    uint32_t unused2;
    uint32_t numparameters;
    uint64_t flags;
    char name[32];
    AudioEffectCreateCallback create;
    AudioEffectReleaseCallback release;
    AudioEffectResetCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setposition;
    AudioEffectParameterDefinition* paramdefs;
    AudioEffectSetFloatParameterCallback setfloatparameter;
    AudioEffectGetFloatParameterCallback getfloatparameter;
    AudioEffectGetFloatBufferCallback getfloatbuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136, "effect definitions are 136 bytes");
static_assert(offsetof(AudioEffectDefinition, create) == 64, "callbacks start at 64");

struct AudioEffectState
{
    uint32_t structsize;
    uint32_t samplerate;
    uint64_t currdsptick;
    uint64_t prevdsptick;
    float* sidechainbuffer;
    void* effectdata;
    uint32_t flags;
    uint32_t unused;
    AudioDSPClock* dspClock;
    AudioSpatializerData* spatializerdata;
    uint32_t dspbuffersize;
    uint32_t hostapiversion;
    void* ambisonicdata;
    uint8_t reserved[32];
    // Engine-private from here on.
    AudioPluginEffect* adapter;
    FMOD::DSP* dsp;
};
static_assert(sizeof(AudioEffectState) == 128, "effect states are 128 bytes");
static_assert(offsetof(AudioEffectState, adapter) == 112, "the engine's fields start at 112");

// The adapter of one definition; reference counted, plain integers, main thread.
class AudioPluginEffect
{
public:
    static AudioPluginEffect* Create(const AudioEffectDefinition& definition);
    void AddReference() { ++m_References; }
    // Drops one reference; the last frees the adapter.
    void Release();

    // A DSP of this effect, or null; effect data, side-chain buffer and ambisonic data
    // go into the state; a spatializer's data comes back through spatializerData.
    FMOD::DSP* CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer, void* ambisonicData,
                         AudioSpatializerData** spatializerData);

    const AudioEffectDefinition& GetDefinition() const { return m_Definition; }
    bool m_Keep = true;

    // Made by Create, freed by the last Release.
    AudioPluginEffect() = default;
    ~AudioPluginEffect() = default;

private:
    friend struct AudioPluginEffectBridges;

    FMOD::DSP_DESCRIPTION m_Description{};
    AudioEffectDefinition m_Definition{};
    dynamic_array<FMOD::DSP_PARAMETERDESC> m_KitParameters;
    dynamic_array<AudioEffectParameterDefinition> m_Parameters;
    dynamic_array<char*> m_Texts;
    int32_t m_References = 1;
};

// The audio manager's adapters after a scan of the registered native plug-ins; null and
// 0 while audio is disabled or the kit does not run.
AudioPluginEffect** GetAudioPluginEffects(int& count);
void GetAudioPluginEffectsWithFlags(dynamic_array<AudioPluginEffect*>& target, uint64_t mask);
