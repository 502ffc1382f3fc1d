/*
 * Forwards playback control and properties of an audio source to the engine, keeping no copy of
 * volume, pitch, clip or play state, so each read asks the engine again. What lives on this side
 * is the pair of extension fields, filled on demand through one shared helper. PlayOneShot is the
 * one playback call with a step of its own: it attaches and starts an ambisonic decoder through
 * the extension manager before the engine plays the clip.
 */
#include "ScriptApi/AudioModule/AudioSource.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"
#include "ScriptApi/Calls/AudioModule/AudioSourceCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using SourceSelf = ScriptRuntime::Object*;
// One call object per engine entry, bound by the template argument. The methods below pass the
// source as first argument, followed by their own parameters.
ScriptCall<AudioSourceCalls::get_volume> s_GetAudioSourceVolume;
ScriptCall<AudioSourceCalls::set_volume> s_SetAudioSourceVolume;
ScriptCall<AudioSourceCalls::get_pitch> s_GetAudioSourcePitch;
ScriptCall<AudioSourceCalls::set_pitch> s_SetAudioSourcePitch;
ScriptCall<AudioSourceCalls::get_clip> s_GetAudioSourceClip;
ScriptCall<AudioSourceCalls::set_clip> s_SetAudioSourceClip;
ScriptCall<AudioSourceCalls::set_loop> s_SetAudioSourceLoop;
ScriptCall<AudioSourceCalls::set_playOnAwake> s_SetAudioSourcePlayOnAwake;
ScriptCall<AudioSourceCalls::set_panStereo> s_SetAudioSourcePanStereo;
ScriptCall<AudioSourceCalls::set_priority> s_SetAudioSourcePriority;
ScriptCall<AudioSourceCalls::set_mute> s_SetAudioSourceMute;
ScriptCall<AudioSourceCalls::get_maxDistance> s_GetAudioSourceMaxDistance;
ScriptCall<AudioSourceCalls::set_rolloffMode> s_SetAudioSourceRolloffMode;
ScriptCall<AudioSourceCalls::get_spatializeInternal> s_GetAudioSourceSpatialize;
ScriptCall<AudioSourceCalls::get_isPlaying> s_GetAudioSourceIsPlaying;
ScriptCall<AudioSourceCalls::Play> s_AudioSourcePlay;
ScriptCall<AudioSourceCalls::PlayDelayed> s_AudioSourcePlayDelayed;
ScriptCall<AudioSourceCalls::Stop> s_AudioSourceStop;
ScriptCall<AudioSourceCalls::INTERNAL_CALL_Pause> s_AudioSourcePause;
ScriptCall<AudioSourceCalls::INTERNAL_CALL_UnPause> s_AudioSourceUnPause;
ScriptCall<AudioSourceCalls::PlayOneShotHelper> s_AudioSourcePlayOneShot;
ScriptCall<AudioSourceCalls::GetNumExtensionProperties> s_AudioSourceExtensionCount;
ScriptCall<AudioSourceCalls::INTERNAL_CALL_ReadExtensionName> s_AudioSourceReadExtensionName;
ScriptCall<AudioSourceCalls::INTERNAL_CALL_ReadExtensionPropertyName> s_AudioSourceReadExtensionPropertyName;
ScriptCall<AudioSourceCalls::ReadExtensionPropertyValue> s_AudioSourceReadExtensionPropertyValue;
ScriptCall<AudioSourceCalls::INTERNAL_CALL_ClearExtensionProperties> s_AudioSourceClearExtensionProperties;

// The field's companion when it is alive, else a new one made from the type when that
// makes a companion, kept in the field.
Ref<AudioSourceExtension> CompanionInField(Ref<AudioSourceExtension>& field, Ref<System::Type> extensionType)
{
    // The requested type matters only when the field is empty; an existing companion is returned
    // even if it is of another type.
    if (field)
        return field;
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(std::move(extensionType));
    // The field is a reference to the source's own member, so this assignment is what makes later
    // calls find the companion. If the created object is no source extension, the field is set to
    // null and the next call creates again.
    field = AsCast<AudioSourceExtension>(made.Get());
    return field;
}
} // namespace

// The accessors from here to UnPause hold no logic. Limits on the values are left to the engine,
// so a check needed on the script side would have to be added in the setter concerned.
float AudioSource::volume() { return s_GetAudioSourceVolume(this); }
void AudioSource::set_volume(float value) { s_SetAudioSourceVolume(this, value); }
float AudioSource::pitch() { return s_GetAudioSourcePitch(this); }
void AudioSource::set_pitch(float value) { s_SetAudioSourcePitch(this, value); }
// The engine hands back an untyped object, which is cast without a check and may be null when no
// clip is set; callers test the result before using it.
Ref<AudioClip> AudioSource::clip() { return Ref<AudioClip>(static_cast<AudioClip*>(s_GetAudioSourceClip(this))); }
// The engine takes a plain pointer. The by-value Ref holds the clip until the call has returned.
void AudioSource::set_clip(Ref<AudioClip> value) { s_SetAudioSourceClip(this, value.Get()); }
void AudioSource::set_loop(bool value) { s_SetAudioSourceLoop(this, value); }
void AudioSource::set_playOnAwake(bool value) { s_SetAudioSourcePlayOnAwake(this, value); }
void AudioSource::set_panStereo(float value) { s_SetAudioSourcePanStereo(this, value); }
void AudioSource::set_priority(int32_t value) { s_SetAudioSourcePriority(this, value); }
void AudioSource::set_mute(bool value) { s_SetAudioSourceMute(this, value); }
float AudioSource::maxDistance() { return s_GetAudioSourceMaxDistance(this); }
void AudioSource::set_rolloffMode(AudioRolloffMode value) { s_SetAudioSourceRolloffMode(this, value); }
bool AudioSource::spatialize() { return s_GetAudioSourceSpatialize(this); }
bool AudioSource::isPlaying() { return s_GetAudioSourceIsPlaying(this); }
// The overload without arguments ends up here with a delay of 0. This delay is an integer, while
// PlayDelayed takes a float, so the two are not interchangeable.
void AudioSource::Play(uint64_t delay) { s_AudioSourcePlay(this, delay); }
void AudioSource::PlayDelayed(float delay) { s_AudioSourcePlayDelayed(this, delay); }
void AudioSource::Stop() { s_AudioSourceStop(this); }
void AudioSource::Pause() { s_AudioSourcePause(this); }
void AudioSource::UnPause() { s_AudioSourceUnPause(this); }

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale)
{
    // The null test short-circuits, so the ambisonic flag is read only from a usable clip. The
    // clip given here is examined, not the one set on the source, as the two can differ.
    if (clip && clip->ambisonic())
    {
        // The manager may return no companion, for which starting is skipped; the sound is still
        // played.
        Ref<AudioSourceExtension> companion = AudioExtensionManager::AttachAmbisonicDecoder(this);
        if (companion.Get() != nullptr)
            AudioExtensionManager::StartExtension(companion.Get());
    }
    // Runs for every clip, ambisonic or not, and a null one is passed on as a null pointer. It
    // comes last so that a companion is already started when the sound begins.
    s_AudioSourcePlayOneShot(this, clip.Get(), volumeScale);
}

int32_t AudioSource::GetNumExtensionProperties() { return s_AudioSourceExtensionCount(this); }

PropertyName AudioSource::ReadExtensionName(int32_t index)
{
    // The engine fills this local through the pointer, and the method returns a copy. An index
    // that is out of range is not caught here.
    PropertyName name{};
    s_AudioSourceReadExtensionName(this, index, &name);
    return name;
}

PropertyName AudioSource::ReadExtensionPropertyName(int32_t index)
{
    PropertyName name{};
    s_AudioSourceReadExtensionPropertyName(this, index, &name);
    return name;
}

float AudioSource::ReadExtensionPropertyValue(int32_t index) { return s_AudioSourceReadExtensionPropertyValue(this, index); }
// The name is passed by address, and that address is good only for the duration of the call.
void AudioSource::ClearExtensionProperties(PropertyName extensionName) { s_AudioSourceClearExtensionProperties(this, &extensionName); }

Ref<AudioSourceExtension> AudioSource::CreateSpatializerExtension(Ref<System::Type> extensionType)
{
    // Passing the field itself selects which companion is reused or made. Spatializer and
    // ambisonic companions have separate fields, so one source can hold both at once.
    return CompanionInField(m_SpatializerExtension, std::move(extensionType));
}

Ref<AudioSourceExtension> AudioSource::CreateAmbisonicExtension(Ref<System::Type> extensionType)
{
    // Filling this field leaves the spatializer's untouched.
    return CompanionInField(m_AmbisonicExtension, std::move(extensionType));
}
} // namespace NuvroEngine

// The enum is registered by name alone; its values are not listed.
NUVRO_SCRIPT_STRUCT(NuvroEngine::AudioRolloffMode, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioRolloffMode") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioSource, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSource")
{
    using NuvroEngine::AudioSource;
    // Both companion fields are registered under script names without the m_ prefix. The strings
    // are what scripts are matched against, so they have to stay fixed when a C++ member is
    // renamed.
    c.Field("spatializerExtension", &AudioSource::m_SpatializerExtension);
    c.Field("ambisonicExtension", &AudioSource::m_AmbisonicExtension);
    // Properties are bound as plain methods with get_ and set_ names, which is why the getter
    // volume appears as get_volume.
    c.Method("get_volume", &AudioSource::volume);
    c.Method("set_volume", &AudioSource::set_volume);
    c.Method("get_isPlaying", &AudioSource::isPlaying);
    c.Method("Stop", &AudioSource::Stop);
    c.Method("Pause", &AudioSource::Pause);
    c.Method("UnPause", &AudioSource::UnPause);
    c.Method("PlayDelayed", &AudioSource::PlayDelayed);
    c.Method("set_loop", &AudioSource::set_loop);
    c.Method("set_priority", &AudioSource::set_priority);
    c.Method("set_mute", &AudioSource::set_mute);
}
