/*
 * Gives script code its way into the native audio objects. An instance call receives a script
 * wrapper, turns it into the native component through Scripting::GetNativeSelf, which raises the
 * null reference for a wrapper of nothing or of another kind, and then reads a field, writes one
 * or calls a method. The static calls start from the audio manager instead and have an answer
 * ready for when there is none. RegisterAudioInternalCalls binds the call lists, and a static
 * registrar hands that function over during static initialisation, before any script can call.
 */
#include "Modules/Audio/Bindings/AudioBindings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioFilter.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioManager.h"
#include "Modules/Audio/AudioPluginEffect.h"
#include "Modules/Audio/AudioSampleProvider.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/AudioModule/AudioClipCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioDistortionFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioExtensionManagerCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioHighPassFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioListenerCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioLowPassFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioReverbFilterCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioSampleProviderCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioSettingsCalls.h"
#include "ScriptApi/Calls/AudioModule/AudioSourceCalls.h"

// The roll-off mode and the property name as the script side declares them, so that the
// calls' signatures are the ones script code resolves. A property name is one 32-bit ID.
namespace NuvroEngine
{
// A fixed underlying type lets these enums be passed by value and cast to int32_t without their
// enumerators being known here. The type has to stay int32_t on both sides.
enum class AudioRolloffMode : int32_t;
enum class AudioReverbPreset : int32_t;
enum class FFTWindow : int32_t;
// Stays incomplete, so only pointers to it can be passed; IdOf reads what they point at.
struct PropertyName;
} // namespace NuvroEngine

namespace
{
using NuvroEngine::AudioReverbPreset;
using NuvroEngine::AudioRolloffMode;
using NuvroEngine::FFTWindow;
using NuvroEngine::PropertyName;

// Views the script's struct as its single 32-bit ID. It returns a reference, so the same helper
// serves the reads, which write the ID out, and the clear, which takes it in.
int32_t& IdOf(PropertyName* name)
{
    // The raise has to come before the cast pointer is dereferenced.
    if (name == nullptr)
        Scripting::RaiseNullReference();
    return *reinterpret_cast<int32_t*>(name);
}

float AudioSource_get_volume(ScriptingObjectPtr self) { return Scripting::GetNativeSelf<AudioSource>(self).m_Volume; }
// Out-of-range volumes are pulled to the nearest end: 1.5 is stored as 1 and -0.5 as 0.
void AudioSource_set_volume(ScriptingObjectPtr self, float value) { Scripting::GetNativeSelf<AudioSource>(self).m_Volume = std::clamp(value, 0.0f, 1.0f); }
float AudioSource_get_pitch(ScriptingObjectPtr self) { return Scripting::GetNativeSelf<AudioSource>(self).m_Pitch; }

// An infinite or NaN pitch is warned about and ignored, also for a destroyed source.
void AudioSource_set_pitch(ScriptingObjectPtr self, float value)
{
    // This test comes before the native lookup that can raise, which is why a bad pitch on a
    // destroyed source ends in a warning and not in an exception.
    if (!std::isfinite(value))
    {
        // The warning only needs an instance ID, so the lookup that tolerates a missing native is
        // used, and 0 is logged when there is no source.
        AudioSource* source = Scripting::GetNativeOrNull<AudioSource>(self);
        WarningStringObject(std::isinf(value) ? "Attempt to set pitch to infinite value from script ignored!" : "Attempt to set pitch to NaN value from script ignored!",
                            source != nullptr ? source->GetInstanceID() : 0);
        return;
    }
    Scripting::GetNativeSelf<AudioSource>(self).SetPitch(value);
}

ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    // A source without a clip gives the script null.
    return Scripting::GetScriptingWrapper(Scripting::GetNativeSelf<AudioSource>(self).GetAudioClip());
}

void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    // A null or destroyed clip arrives as null and takes the current clip away, which also stops a
    // playing source.
    Scripting::GetNativeSelf<AudioSource>(self).SetAudioClip(Scripting::GetNativeOrNull<AudioClip>(clip));
}

// A delay in samples at 44.1 kHz; any delay is warned about as deprecated.
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    if (delay != 0)
    {
        // The warning is logged before the source is required, so a delayed Play on a destroyed
        // source warns first and then raises the null reference below.
        AudioSource* source = Scripting::GetNativeOrNull<AudioSource>(self);
        WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                            source != nullptr ? source->GetInstanceID() : 0);
    }
    // The factor is 1/44100, the seconds per sample, whatever the clip's own rate: 22050 samples
    // become 0.5 s. The product is taken in double so that long delays keep their precision.
    Scripting::GetNativeSelf<AudioSource>(self).Play(static_cast<double>(delay) * 2.2675736961451248e-05);
}

void AudioSource_PlayDelayed(ScriptingObjectPtr self, float delay) { Scripting::GetNativeSelf<AudioSource>(self).PlayDelayed(delay); }
void AudioSource_Stop(ScriptingObjectPtr self) { Scripting::GetNativeSelf<AudioSource>(self).Stop(true); }
void AudioSource_Pause(ScriptingObjectPtr self) { Scripting::GetNativeSelf<AudioSource>(self).Pause(); }
void AudioSource_UnPause(ScriptingObjectPtr self) { Scripting::GetNativeSelf<AudioSource>(self).UnPause(); }
bool AudioSource_get_isPlaying(ScriptingObjectPtr self) { return Scripting::GetNativeSelf<AudioSource>(self).IsPlaying(); }

// Without a live clip nothing happens, and the source is not even looked at.
void AudioSource_PlayOneShotHelper(ScriptingObjectPtr self, ScriptingObjectPtr clip, float volumeScale)
{
    // PlayOneShot takes the clip by reference, so a null must be turned away here. The volume
    // scale is handed on without a clamp.
    AudioClip* native = Scripting::GetNativeOrNull<AudioClip>(clip);
    if (native == nullptr)
        return;
    Scripting::GetNativeSelf<AudioSource>(self).PlayOneShot(*native, volumeScale);
}

void AudioSource_set_loop(ScriptingObjectPtr self, bool value) { Scripting::GetNativeSelf<AudioSource>(self).SetLoop(value); }
// Only the stored flag changes; this call itself starts nothing.
void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool value) { Scripting::GetNativeSelf<AudioSource>(self).m_PlayOnAwake = value; }
void AudioSource_set_panStereo(ScriptingObjectPtr self, float value) { Scripting::GetNativeSelf<AudioSource>(self).m_Pan2D = std::clamp(value, -1.0f, 1.0f); }
bool AudioSource_get_spatializeInternal(ScriptingObjectPtr self) { return Scripting::GetNativeSelf<AudioSource>(self).m_Spatialize; }
// Both ends are valid values, so 256 is kept, 300 becomes 256 and -1 becomes 0.
void AudioSource_set_priority(ScriptingObjectPtr self, int32_t value) { Scripting::GetNativeSelf<AudioSource>(self).m_Priority = std::clamp(value, 0, 256); }
void AudioSource_set_mute(ScriptingObjectPtr self, bool value) { Scripting::GetNativeSelf<AudioSource>(self).m_Mute = value; }
float AudioSource_get_maxDistance(ScriptingObjectPtr self) { return Scripting::GetNativeSelf<AudioSource>(self).m_MaxDistance; }
// The mode is stored as its plain number, without a range check.
void AudioSource_set_rolloffMode(ScriptingObjectPtr self, AudioRolloffMode mode) { Scripting::GetNativeSelf<AudioSource>(self).m_RolloffMode = static_cast<int32_t>(mode); }

// The extension property records of a source or a listener; reads outside [0, count)
// answer 0 (the natives' own rule).
template<typename T>
int32_t Engine_GetNumExtensionProperties(ScriptingObjectPtr self)
{
    // The count is the exclusive upper bound for the index that the three read calls below take.
    return Scripting::GetNativeSelf<T>(self).GetNumExtensionProperties();
}
template<typename T>
void ReadExtensionName(ScriptingObjectPtr self, int32_t index, PropertyName* name)
{
    // The right side is evaluated before the left (C++17), so the native is looked up and read
    // before the name pointer is checked. An index outside the records overwrites the script's ID
    // with 0.
    IdOf(name) = static_cast<int32_t>(Scripting::GetNativeSelf<T>(self).ReadExtensionName(index));
}
template<typename T>
void ReadExtensionPropertyName(ScriptingObjectPtr self, int32_t index, PropertyName* name)
{
    IdOf(name) = static_cast<int32_t>(Scripting::GetNativeSelf<T>(self).ReadExtensionPropertyName(index));
}
template<typename T>
float Engine_ReadExtensionPropertyValue(ScriptingObjectPtr self, int32_t index)
{
    // The 0 for a bad index looks just like a stored 0, so a caller has to tell them apart by the
    // count.
    return Scripting::GetNativeSelf<T>(self).ReadExtensionPropertyValue(index);
}
template<typename T>
void ClearExtensionProperties(ScriptingObjectPtr self, PropertyName* extensionName)
{
    T& native = Scripting::GetNativeSelf<T>(self);
    // The ID is cast to the type that ReadExtensionName returns, so one template fits both
    // components even if their ID types differ in sign. The call inside decltype is not evaluated
    // and reads no record.
    native.ClearExtensionProperties(static_cast<decltype(native.ReadExtensionName(0))>(IdOf(extensionName)));
}

// The built-in filters: the low-pass keeps its cutoff as a one-key level curve; the others
// store the value and hand it to their effect at once through their update.
void AudioLowPassFilter_set_cutoffFrequency(ScriptingObjectPtr self, float hz) { Scripting::GetNativeSelf<AudioLowPassFilter>(self).SetCutoffFrequency(hz); }

void AudioHighPassFilter_set_cutoffFrequency(ScriptingObjectPtr self, float hz)
{
    AudioHighPassFilter& filter = Scripting::GetNativeSelf<AudioHighPassFilter>(self);
    // The field has to be set before Update, which hands the stored value to the effect; the other
    // way round the effect would get the previous cutoff. The value is not clamped here.
    filter.m_CutoffFrequency = hz;
    filter.Update();
}

void AudioDistortionFilter_set_distortionLevel(ScriptingObjectPtr self, float level)
{
    AudioDistortionFilter& filter = Scripting::GetNativeSelf<AudioDistortionFilter>(self);
    // Same order as in the high-pass: store first, then let Update pass it on.
    filter.m_DistortionLevel = level;
    filter.Update();
}

void AudioReverbFilter_set_reverbPreset(ScriptingObjectPtr self, AudioReverbPreset preset)
{
    // The preset goes through a method because choosing one also applies its values, not just its
    // number.
    Scripting::GetNativeSelf<AudioReverbFilter>(self).SetReverbPreset(static_cast<int32_t>(preset));
}

bool AudioClip_get_ambisonic(ScriptingObjectPtr self)
{
    return Scripting::GetNativeSelf<AudioClip>(self).m_Ambisonic;
}

// Binds (or with null lets go of) the script object of the provider with the ID, which
// then hears of its overflows; an unknown ID does nothing.
void AudioSampleProvider_InternalSetScriptingPtr(uint32_t id, ScriptingObjectPtr object)
{
    AudioSampleProviderHandle provider;
    // The handle may be dereferenced only when Acquire succeeds, so the call sits inside the test.
    if (AudioSampleProvider::Acquire(id, provider))
        provider->SetScriptObject(object);
}

// The listener registered first with the audio manager; null without one.
ScriptingObjectPtr AudioExtensionManager_GetAudioListener()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The cast gives null both for no first listener and for one of another type, and the script
    // then gets null as well.
    AudioListener* listener = manager != nullptr ? dynamic_cast<AudioListener*>(manager->GetFirstListener()) : nullptr;
    return Scripting::GetScriptingWrapper(listener);
}

// The master volume (1 without an audio manager).
float AudioListener_get_volume()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : 1.0f;
}

// The master group's spectrum of one output channel written straight into the array. A
// length the kit cannot analyse is logged; a missing master group is silent; a channel
// the output does not have throws.
void AudioListener_GetSpectrumDataHelper(ScriptingArrayPtr samples, int32_t channel, FFTWindow window)
{
    // A null array counts as length 0 and so fails the range check below.
    const int length = Scripting::GetArrayLength(samples);
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 100 & 99 is 96
    // and is refused.
    if (length < 64 || length > 8192 || (length & (length - 1)) != 0)
    {
        ErrorString("AudioListener.GetSpectrumData failed; Length of sample buffer must be a power of two between 64 and 8192.");
        return;
    }
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    // Covers both no manager and a manager whose sound system is not running. Only audio that was
    // switched off is worth an error; otherwise the array is left as it was without a word.
    if (system == nullptr)
    {
        if (IsAudioDisabled())
            ErrorString("Audio system is disabled, so AudioListener.GetSpectrumData cannot be called. Please check the audio project settings.");
        return;
    }
    FMOD::ChannelGroup* master = nullptr;
    if (system->getMasterChannelGroup(&master) != FMOD::OK || master == nullptr)
        return;
    int outputChannels = 0;
    // A negative channel is refused before the output is asked. A failed query raises the same
    // exception, as there is no channel count to compare with. With two outputs, channels 0 and 1
    // pass and 2 throws.
    if (channel < 0 || system->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr) != FMOD::OK ||
        channel >= outputChannels)
        Scripting::RaiseArgumentException("AudioListener.GetSpectrumData failed; invalid channel");
    // Points at the array's own storage, so no copy back is needed. The length check has already
    // made sure that there is a first element.
    float* values = static_cast<float*>(Scripting::GetArrayElementAddress(samples, 0, sizeof(float)));
    // The script's window number is passed on unchanged, so both enums have to number their
    // windows alike.
    master->getSpectrum(values, length, channel, static_cast<FMOD::DSP_FFT_WINDOW>(window));
}

// Without an audio manager (audio off) there is no plug-in: the names are empty.
ScriptingObjectPtr AudioSettings_GetSpatializerPluginName()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The characters need to live only until NewString returns; even a temporary string would last
    // to the end of this statement.
    return Scripting::NewString(manager != nullptr ? manager->GetSpatializerPluginName().c_str() : "");
}

ScriptingObjectPtr AudioSettings_GetAmbisonicDecoderPluginName()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The flag tells the manager which kind of plug-in is asked for.
    return Scripting::NewString(manager != nullptr ? manager->GetAmbisonicDecoderPluginName(uint32_t(kAudioEffectDefinitionFlagAmbisonicDecoder)).c_str() : "");
}

// Exists for its constructor, which runs during static initialisation and hands over the address
// of the function below.
struct AudioCallsRegistrar
{
    AudioCallsRegistrar() { AddInternalCallRegistrar(&RegisterAudioInternalCalls); }
} s_AudioCallsRegistrar;
} // namespace

// Binds one call list per script class. The tests call it directly once the script domain is up,
// and one of them looks up the calls by their text, so an entry missing from a list shows there.
void RegisterAudioInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(AudioSourceCalls, NUVRO_AUDIO_SOURCE_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioListenerCalls, NUVRO_AUDIO_LISTENER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioLowPassFilterCalls, NUVRO_AUDIO_LOW_PASS_FILTER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioHighPassFilterCalls, NUVRO_AUDIO_HIGH_PASS_FILTER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioDistortionFilterCalls, NUVRO_AUDIO_DISTORTION_FILTER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioReverbFilterCalls, NUVRO_AUDIO_REVERB_FILTER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioClipCalls, NUVRO_AUDIO_CLIP_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioExtensionManagerCalls, NUVRO_AUDIO_EXTENSION_MANAGER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioSampleProviderCalls, NUVRO_AUDIO_SAMPLE_PROVIDER_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(AudioSettingsCalls, NUVRO_AUDIO_SETTINGS_CALLS);
}
