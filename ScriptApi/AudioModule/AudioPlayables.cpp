/*
 * Registers the clip and mixer playable wrappers as script structs, each exposing its handle field
 * and the GetHandle method.
 */
#include "ScriptApi/AudioModule/AudioPlayables.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_STRUCT(NuvroEngine::Audio::AudioClipPlayable, "NuvroEngine.AudioModule.dll", "NuvroEngine.Audio", "AudioClipPlayable")
{
    // The binding is by member pointer, so it relies on the wrapper macro declaring m_Handle and
    // GetHandle in both structs.
    c.Field("m_Handle", &NuvroEngine::Audio::AudioClipPlayable::m_Handle);
    c.Method("GetHandle", &NuvroEngine::Audio::AudioClipPlayable::GetHandle);
}
NUVRO_SCRIPT_STRUCT(NuvroEngine::Audio::AudioMixerPlayable, "NuvroEngine.AudioModule.dll", "NuvroEngine.Audio", "AudioMixerPlayable")
{
    c.Field("m_Handle", &NuvroEngine::Audio::AudioMixerPlayable::m_Handle);
    c.Method("GetHandle", &NuvroEngine::Audio::AudioMixerPlayable::GetHandle);
}
