#pragma once
// The static audio settings: the configured plug-in names and the three notifications
// the engine's audio manager sends to scripts by name (the configuration changed, the
// end of an audio update, a source that starts playing).

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class AudioSource;

class AudioSettings : public ScriptRuntime::Object
{
public:
    using ConfigurationChangeHandler = ScriptRuntime::Delegate<void(bool)>;

    static Ref<System::String> GetSpatializerPluginName();
    static Ref<System::String> GetAmbisonicDecoderPluginName();

    // Subscribers of the configuration change, for the life of the script runtime.
    static ScriptRuntime::InterlockedEvent<bool>& OnAudioConfigurationChanged();

    // Entries the engine calls by name.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    static void InvokeOnAudioManagerUpdate();
    static void InvokeOnAudioSourcePlay(AudioSource* source);
};
} // namespace NuvroEngine
