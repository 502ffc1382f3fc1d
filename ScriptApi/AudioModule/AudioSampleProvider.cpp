/*
 * Ties a script object to a native sample provider by a numeric ID and passes the engine's sample
 * notifications on to script subscribers. The ID is the shared state: it is read, set and cleared
 * atomically, and whoever clears a non-zero ID makes the one release call. The destructor goes
 * through the same Dispose as scripts do.
 */
#include "ScriptApi/AudioModule/AudioSampleProvider.h"

#include <atomic>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/AudioModule/AudioSampleProviderCalls.h"

namespace NuvroEngine::Experimental::Audio
{
namespace
{
ScriptRuntime::ScriptCall<AudioSampleProviderCalls::InternalSetScriptingPtr> s_SetProviderScriptingPtr;

// Reports the references held by the two events to the runtime's visitor. An event member added to
// the class has to be visited here too. The cast is unchecked, so this function fits only objects
// of this class.
void TraverseSampleProvider(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* provider = static_cast<AudioSampleProvider*>(object);
    provider->m_SampleFramesAvailable.VisitReferences(visitor);
    provider->m_SampleFramesOverflow.VisitReferences(visitor);
}
} // namespace

AudioSampleProvider::~AudioSampleProvider()
{
    // The object's death is its finalizer; a release that fails here cannot leave it.
    try
    {
        Dispose();
    }
    catch (const ScriptRuntime::ScriptException&)
    {
    }
}

uint32_t AudioSampleProvider::id() const
{
    // atomic_ref needs a non-const object, hence the const_cast; the load itself writes nothing.
    // Acquire pairs with the release store in set_id.
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_Id)).load(std::memory_order_acquire);
}

void AudioSampleProvider::set_id(uint32_t value)
{
    std::atomic_ref<uint32_t>(m_Id).store(value, std::memory_order_release);
}

// The ID is taken by an exchange, so two disposals (a script's and the finalizer's, or
// two threads') release the native provider once.
void AudioSampleProvider::Dispose()
{
    // With ID 7, the first caller gets 7 and leaves 0; a second caller gets 0 and skips the engine
    // call. A separate read and write would let two threads both see 7.
    const uint32_t id = std::atomic_ref<uint32_t>(m_Id).exchange(0, std::memory_order_acq_rel);
    if (id != 0)
        s_SetProviderScriptingPtr(id, nullptr);
}

void AudioSampleProvider::InvokeSampleFramesAvailable(uint32_t sampleFrameCount)
{
    // Handlers receive the provider itself as first argument, so one handler can serve several
    // providers.
    m_SampleFramesAvailable.Invoke(Ref<AudioSampleProvider>(this), sampleFrameCount);
}

void AudioSampleProvider::InvokeSampleFramesOverflow(uint32_t droppedSampleFrameCount)
{
    m_SampleFramesOverflow.Invoke(Ref<AudioSampleProvider>(this), droppedSampleFrameCount);
}
} // namespace NuvroEngine::Experimental::Audio

NUVRO_SCRIPT_CLASS(NuvroEngine::Experimental::Audio::AudioSampleProvider, ScriptRuntime::Object, "NuvroEngine.AudioModule.dll", "NuvroEngine.Experimental.Audio",
                   "AudioSampleProvider")
{
    using NuvroEngine::Experimental::Audio::AudioSampleProvider;
    // Registers the visitor for the events, which are not bound as fields below.
    c.Traverse(&NuvroEngine::Experimental::Audio::TraverseSampleProvider);
    c.Field("m_Id", &AudioSampleProvider::m_Id);
    c.Method("get_id", &AudioSampleProvider::id);
    c.Method("set_id", &AudioSampleProvider::set_id);
    c.Method("Dispose", &AudioSampleProvider::Dispose);
    c.Method("InvokeSampleFramesAvailable", &AudioSampleProvider::InvokeSampleFramesAvailable);
    c.Method("InvokeSampleFramesOverflow", &AudioSampleProvider::InvokeSampleFramesOverflow);
}
