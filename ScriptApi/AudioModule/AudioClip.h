#pragma once
// The script face of an audio clip: whether it holds ambisonic audio, and the two
// callbacks through which the engine may ask script code for samples. The engine calls
// the two entries by name, possibly on its audio thread; a clip without callbacks
// ignores them. Clips loaded from assets have none.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
class AudioClip : public Object
{
public:
    using PCMReaderCallback = ScriptRuntime::Delegate<void(Ref<ScriptRuntime::Array<float>>)>;
    using PCMSetPositionCallback = ScriptRuntime::Delegate<void(int32_t)>;

    void ctor();
    bool ambisonic();

    // Entries the engine calls by name.
    void InvokePCMReaderCallback_Internal(Ref<ScriptRuntime::Array<float>> data);
    void InvokePCMSetPositionCallback_Internal(int32_t position);

    PCMReaderCallback m_PCMReaderCallback;
    PCMSetPositionCallback m_PCMSetPositionCallback;
};
} // namespace NuvroEngine
