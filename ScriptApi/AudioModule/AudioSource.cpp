#include "ScriptApi/AudioModule/AudioSource.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::InternalCall;
InternalCall<float(ScriptRuntime::Object*)> s_GetAudioSourceVolume("NuvroEngine.AudioSource::get_volume()");
InternalCall<void(ScriptRuntime::Object*, float)> s_SetAudioSourceVolume("NuvroEngine.AudioSource::set_volume(System.Single)");
}

float AudioSource::volume()
{
    return s_GetAudioSourceVolume(this);
}

void AudioSource::set_volume(float value)
{
    s_SetAudioSourceVolume(this, value);
}
}

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioSource, NuvroEngine::Behaviour, "NuvroEngine.AudioModule.dll", "NuvroEngine",
                   "AudioSource")
{
    c.Method("get_volume", &NuvroEngine::AudioSource::volume);
    c.Method("set_volume", &NuvroEngine::AudioSource::set_volume);
}
