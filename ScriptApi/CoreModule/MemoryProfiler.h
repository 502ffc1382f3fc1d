#pragma once
// The script side of memory snapshots: the handler that fills a snapshot's metadata,
// packed for the engine, and the handler told once when the snapshot is written.
//
// Metadata layout (little-endian 32-bit integers, texts as UTF-16 units):
//   content length, content units, platform length, platform units, then either
//   screenshot byte count, its bytes, width, height, texture format; or a single 0.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine
{
class Texture2D;
}

namespace NuvroEngine::Profiling::Memory::Experimental
{
using ScriptRuntime::Ref;

class MemoryProfilerMetaData : public ScriptRuntime::Object
{
public:
    Ref<System::String> m_Content;
    Ref<System::String> m_Platform;
    Ref<Texture2D> m_Screenshot;
};

class MemoryProfiler : public ScriptRuntime::Object
{
public:
    using SnapshotFinishedHandler = ScriptRuntime::Delegate<void(Ref<System::String>, bool)>;
    using CollectMetaDataHandler = ScriptRuntime::Delegate<void(Ref<MemoryProfilerMetaData>)>;

    // The two handler fields, one pair per start of the script runtime; empty is unset.
    static SnapshotFinishedHandler& snapshotFinishedHandler();
    static CollectMetaDataHandler& collectMetaDataHandler();

    // Called by the engine by name: the packed metadata, empty without a handler.
    static Ref<ScriptRuntime::Array<uint8_t>> PrepareMetadata();
    // Called by the engine by name: the finished handler is taken, cleared, then called.
    static void FinalizeSnapshot(Ref<System::String> path, bool result);

    // Return the position after what they wrote; beyond the array raises the runtime's
    // index error, a null text its null-reference error.
    static int32_t WriteIntToBytes(ScriptRuntime::Array<uint8_t>* array, int32_t position, int32_t value);
    static int32_t WriteStringToBytes(ScriptRuntime::Array<uint8_t>* array, int32_t position, System::String* text);
};
} // namespace NuvroEngine::Profiling::Memory::Experimental
