/*
 * Connects an audio clip's script object to the engine: the ambisonic query goes out through a
 * bound engine call, while the two callback entries come in by registered name and forward to
 * whichever delegate is set.
 */
#include "ScriptApi/AudioModule/AudioClip.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/AudioModule/AudioClipCalls.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<AudioClipCalls::get_ambisonic> s_AudioClipAmbisonic;

void TraverseAudioClip(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // Neither delegate is registered as a field below, so this traversal is what reports the
    // script objects they refer to. Another member that holds references needs its own visit here.
    auto* clip = static_cast<AudioClip*>(object);
    clip->m_PCMReaderCallback.VisitReferences(visitor);
    clip->m_PCMSetPositionCallback.VisitReferences(visitor);
}
} // namespace

void AudioClip::ctor()
{
    m_PCMReaderCallback = nullptr;
    m_PCMSetPositionCallback = nullptr;
}

bool AudioClip::ambisonic()
{
    return s_AudioClipAmbisonic(this);
}

void AudioClip::InvokePCMReaderCallback_Internal(Ref<ScriptRuntime::Array<float>> data)
{
    // With no delegate set the request ends here and the array is left as it came.
    if (m_PCMReaderCallback)
        m_PCMReaderCallback(std::move(data));
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback)
        m_PCMSetPositionCallback(position);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::AudioClip, NuvroEngine::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine", "AudioClip")
{
    c.Traverse(&NuvroEngine::TraverseAudioClip);
    c.Method("get_ambisonic", &NuvroEngine::AudioClip::ambisonic);
    c.Method("InvokePCMReaderCallback_Internal", &NuvroEngine::AudioClip::InvokePCMReaderCallback_Internal);
    c.Method("InvokePCMSetPositionCallback_Internal", &NuvroEngine::AudioClip::InvokePCMSetPositionCallback_Internal);
}
