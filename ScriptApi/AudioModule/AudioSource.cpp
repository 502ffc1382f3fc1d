#include "ScriptApi/AudioModule/AudioSource.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
using SourceSelf = ScriptRuntime::Object*;
InternalCall<float(SourceSelf)> s_GetAudioSourceVolume("NuvroEngine.AudioSource::get_volume()");
InternalCall<void(SourceSelf, float)> s_SetAudioSourceVolume("NuvroEngine.AudioSource::set_volume(System.Single)");
InternalCall<float(SourceSelf)> s_GetAudioSourcePitch("NuvroEngine.AudioSource::get_pitch()");
InternalCall<void(SourceSelf, float)> s_SetAudioSourcePitch("NuvroEngine.AudioSource::set_pitch(System.Single)");
InternalCall<ScriptRuntime::Object*(SourceSelf)> s_GetAudioSourceClip("NuvroEngine.AudioSource::get_clip()");
InternalCall<void(SourceSelf, ScriptRuntime::Object*)> s_SetAudioSourceClip("NuvroEngine.AudioSource::set_clip(NuvroEngine.AudioClip)");
InternalCall<void(SourceSelf, bool)> s_SetAudioSourceLoop("NuvroEngine.AudioSource::set_loop(System.Boolean)");
InternalCall<void(SourceSelf, bool)> s_SetAudioSourcePlayOnAwake("NuvroEngine.AudioSource::set_playOnAwake(System.Boolean)");
InternalCall<void(SourceSelf, float)> s_SetAudioSourcePanStereo("NuvroEngine.AudioSource::set_panStereo(System.Single)");
InternalCall<void(SourceSelf, int32_t)> s_SetAudioSourcePriority("NuvroEngine.AudioSource::set_priority(System.Int32)");
InternalCall<void(SourceSelf, bool)> s_SetAudioSourceMute("NuvroEngine.AudioSource::set_mute(System.Boolean)");
InternalCall<float(SourceSelf)> s_GetAudioSourceMaxDistance("NuvroEngine.AudioSource::get_maxDistance()");
InternalCall<void(SourceSelf, AudioRolloffMode)> s_SetAudioSourceRolloffMode("NuvroEngine.AudioSource::set_rolloffMode(NuvroEngine.AudioRolloffMode)");
InternalCall<bool(SourceSelf)> s_GetAudioSourceSpatialize("NuvroEngine.AudioSource::get_spatializeInternal()");
InternalCall<bool(SourceSelf)> s_GetAudioSourceIsPlaying("NuvroEngine.AudioSource::get_isPlaying()");
InternalCall<void(SourceSelf, uint64_t)> s_AudioSourcePlay("NuvroEngine.AudioSource::Play(System.UInt64)");
InternalCall<void(SourceSelf, float)> s_AudioSourcePlayDelayed("NuvroEngine.AudioSource::PlayDelayed(System.Single)");
InternalCall<void(SourceSelf)> s_AudioSourceStop("NuvroEngine.AudioSource::Stop()");
InternalCall<void(SourceSelf)> s_AudioSourcePause("NuvroEngine.AudioSource::INTERNAL_CALL_Pause(NuvroEngine.AudioSource)");
InternalCall<void(SourceSelf)> s_AudioSourceUnPause("NuvroEngine.AudioSource::INTERNAL_CALL_UnPause(NuvroEngine.AudioSource)");
InternalCall<void(SourceSelf, ScriptRuntime::Object*, float)> s_AudioSourcePlayOneShot(
    "NuvroEngine.AudioSource::PlayOneShotHelper(NuvroEngine.AudioClip,System.Single)");
InternalCall<int32_t(SourceSelf)> s_AudioSourceExtensionCount("NuvroEngine.AudioSource::GetNumExtensionProperties()");
InternalCall<void(SourceSelf, int32_t, PropertyName*)> s_AudioSourceReadExtensionName(
    "NuvroEngine.AudioSource::INTERNAL_CALL_ReadExtensionName(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)");
InternalCall<void(SourceSelf, int32_t, PropertyName*)> s_AudioSourceReadExtensionPropertyName(
    "NuvroEngine.AudioSource::INTERNAL_CALL_ReadExtensionPropertyName(NuvroEngine.AudioSource,System.Int32,NuvroEngine.PropertyName&)");
InternalCall<float(SourceSelf, int32_t)> s_AudioSourceReadExtensionPropertyValue("NuvroEngine.AudioSource::ReadExtensionPropertyValue(System.Int32)");
InternalCall<void(SourceSelf, PropertyName*)> s_AudioSourceClearExtensionProperties(
    "NuvroEngine.AudioSource::INTERNAL_CALL_ClearExtensionProperties(NuvroEngine.AudioSource,NuvroEngine.PropertyName&)");

// The field's companion when it is alive, else a new one made from the type when that
// makes a companion, kept in the field.
Ref<AudioSourceExtension> CompanionInField(Ref<AudioSourceExtension>& field, Ref<System::Type> extensionType)
{
    if (field)
        return field;
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(std::move(extensionType));
    field = AsCast<AudioSourceExtension>(made.Get());
    return field;
}
} // namespace

float AudioSource::volume() { return s_GetAudioSourceVolume(this); }
void AudioSource::set_volume(float value) { s_SetAudioSourceVolume(this, value); }
float AudioSource::pitch() { return s_GetAudioSourcePitch(this); }
void AudioSource::set_pitch(float value) { s_SetAudioSourcePitch(this, value); }
Ref<AudioClip> AudioSource::clip() { return Ref<AudioClip>(static_cast<AudioClip*>(s_GetAudioSourceClip(this))); }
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
void AudioSource::Play(uint64_t delay) { s_AudioSourcePlay(this, delay); }
void AudioSource::PlayDelayed(float delay) { s_AudioSourcePlayDelayed(this, delay); }
void AudioSource::Stop() { s_AudioSourceStop(this); }
void AudioSource::Pause() { s_AudioSourcePause(this); }
void AudioSource::UnPause() { s_AudioSourceUnPause(this); }

void AudioSource::PlayOneShot(Ref<AudioClip> clip, float volumeScale)
{
    if (clip && clip->ambisonic())
    {
        Ref<AudioSourceExtension> companion = AudioExtensionManager::AttachAmbisonicDecoder(this);
        if (companion.Get() != nullptr)
            AudioExtensionManager::StartExtension(companion.Get());
    }
    s_AudioSourcePlayOneShot(this, clip.Get(), volumeScale);
}

int32_t AudioSource::GetNumExtensionProperties() { return s_AudioSourceExtensionCount(this); }

PropertyName AudioSource::ReadExtensionName(int32_t index)
{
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
void AudioSource::ClearExtensionProperties(PropertyName extensionName) { s_AudioSourceClearExtensionProperties(this, &extensionName); }

Ref<AudioSourceExtension> AudioSource::CreateSpatializerExtension(Ref<System::Type> extensionType)
{
    return CompanionInField(m_SpatializerExtension, std::move(extensionType));
}

Ref<AudioSourceExtension> AudioSource::CreateAmbisonicExtension(Ref<System::Type> extensionType)
{
    return CompanionInField(m_AmbisonicExtension, std::move(extensionType));
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::AudioRolloffMode, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioRolloffMode") {}

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioSource, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSource")
{
    using NuvroEngine::AudioSource;
    c.Field("spatializerExtension", &AudioSource::m_SpatializerExtension);
    c.Field("ambisonicExtension", &AudioSource::m_AmbisonicExtension);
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
