/*
 * Receives the engine's audio notifications and spreads them to script subscribers and the
 * extension manager, and reads the configured plug-in names from the engine. A configuration
 * change is raised on one process-wide event, and an update goes straight to the extension
 * manager. A source that starts playing gets its spatializer first and then, for an ambisonic
 * clip, its decoder.
 */
#include "ScriptApi/AudioModule/AudioSettings.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AudioModule/AudioExtensionManager.h"
#include "ScriptApi/Calls/AudioModule/AudioSettingsCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<AudioSettingsCalls::GetSpatializerPluginName> s_SpatializerPluginName;
ScriptCall<AudioSettingsCalls::GetAmbisonicDecoderPluginName> s_AmbisonicDecoderPluginName;
} // namespace

Ref<System::String> AudioSettings::GetSpatializerPluginName()
{
    // The engine call's result is cast to a string without a check, then wrapped in a Ref for the
    // caller.
    return Ref<System::String>(static_cast<System::String*>(s_SpatializerPluginName()));
}

Ref<System::String> AudioSettings::GetAmbisonicDecoderPluginName()
{
    return Ref<System::String>(static_cast<System::String*>(s_AmbisonicDecoderPluginName()));
}

// Made once and never destroyed: the handlers' targets belong to the script runtime,
// which may be gone by the time the process's statics are destroyed.
ScriptRuntime::InterlockedEvent<bool>& AudioSettings::OnAudioConfigurationChanged()
{
    // A function-local static is initialised once, on first use, even when several threads arrive
    // together.
    static auto* s_ConfigurationChanged = new ScriptRuntime::InterlockedEvent<bool>();
    return *s_ConfigurationChanged;
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    OnAudioConfigurationChanged().Invoke(deviceWasChanged);
}

void AudioSettings::InvokeOnAudioManagerUpdate()
{
    AudioExtensionManager::Update();
}

void AudioSettings::InvokeOnAudioSourcePlay(AudioSource* source)
{
    Ref<AudioSourceExtension> spatializer = AudioExtensionManager::AttachSpatializer(source);
    // Attaching may yield no extension, in which case nothing is started and playback handling
    // goes on.
    if (spatializer.Get() != nullptr)
        AudioExtensionManager::StartExtension(spatializer.Get());
    // Guards the member call on the next line.
    if (source == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<AudioClip> clip = source->clip();
    // The clip is tested before its ambisonic flag is read, so a source without a clip simply ends
    // here.
    if (clip && clip->ambisonic())
    {
        Ref<AudioSourceExtension> decoder = AudioExtensionManager::AttachAmbisonicDecoder(source);
        if (decoder.Get() != nullptr)
            AudioExtensionManager::StartExtension(decoder.Get());
    }
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioSettings, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioSettings")
{
    // The engine finds these entries by their strings, so the strings must stay as they are even
    // if the C++ methods are renamed.
    c.Method("InvokeOnAudioConfigurationChanged", &NuvroEngine::AudioSettings::InvokeOnAudioConfigurationChanged);
    c.Method("InvokeOnAudioManagerUpdate", &NuvroEngine::AudioSettings::InvokeOnAudioManagerUpdate);
    c.Method("InvokeOnAudioSourcePlay", &NuvroEngine::AudioSettings::InvokeOnAudioSourcePlay);
}
