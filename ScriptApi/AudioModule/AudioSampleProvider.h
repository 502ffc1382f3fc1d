#pragma once
// The script handle of a native sample queue. It is live while its ID is not 0;
// disposal (explicit, or when the object dies) tells the native provider to forget
// it, once. The two events may be raised on the audio thread.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::Experimental::Audio
{
class AudioSampleProvider : public ScriptRuntime::Object
{
public:
    using SampleFramesHandler = ScriptRuntime::Delegate<void(Ref<AudioSampleProvider>, uint32_t)>;
    using SampleFramesEvent = ScriptRuntime::InterlockedEvent<Ref<AudioSampleProvider>, uint32_t>;

    ~AudioSampleProvider() override;

    uint32_t id() const;
    void set_id(uint32_t value);
    void Dispose();

    SampleFramesEvent& sampleFramesAvailable() { return m_SampleFramesAvailable; }
    SampleFramesEvent& sampleFramesOverflow() { return m_SampleFramesOverflow; }

    // Entries the engine calls by name.
    void InvokeSampleFramesAvailable(uint32_t sampleFrameCount);
    void InvokeSampleFramesOverflow(uint32_t droppedSampleFrameCount);

    uint32_t m_Id;
    SampleFramesEvent m_SampleFramesAvailable;
    SampleFramesEvent m_SampleFramesOverflow;
};
} // namespace NuvroEngine::Experimental::Audio
