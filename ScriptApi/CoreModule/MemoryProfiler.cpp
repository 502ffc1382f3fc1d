/*
 * Packs script-supplied snapshot metadata into one byte array and passes a snapshot's outcome to a
 * one-shot handler. PrepareMetadata runs the collect handler on a new object, sizes the array from
 * what was filled in, then writes front to back, with the writers returning the position where the
 * next one starts. Both entry points reach their handlers through ProfilerStatics, which ties them
 * to the current runtime generation, so a handler set before a restart reads as unset afterwards.
 */
#include "ScriptApi/CoreModule/MemoryProfiler.h"

#include <mutex>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Assertions.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace NuvroEngine::Profiling::Memory::Experimental
{
namespace
{
// The handler fields, one record per start of the script runtime: a stop frees every
// script object, so an earlier start's record is retired untouched, never released.
struct MemoryProfilerStatics
{
    uint64_t generation = 0;
    MemoryProfiler::SnapshotFinishedHandler snapshotFinished;
    MemoryProfiler::CollectMetaDataHandler collectMetaData;
    MemoryProfilerStatics* retired = nullptr;
};

std::mutex s_MemoryProfilerStaticsLock;
MemoryProfilerStatics* s_MemoryProfilerStatics = nullptr;

MemoryProfilerStatics& ProfilerStatics()
{
    std::lock_guard<std::mutex> lock(s_MemoryProfilerStaticsLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // With a record of generation 1 in place, the first call in generation 2 links it behind a new
    // record with empty handlers; later calls in generation 2 return that new record.
    if (s_MemoryProfilerStatics == nullptr || s_MemoryProfilerStatics->generation != generation)
    {
        MemoryProfilerStatics* fresh = new MemoryProfilerStatics();
        fresh->generation = generation;
        fresh->retired = s_MemoryProfilerStatics;
        s_MemoryProfilerStatics = fresh;
    }
    return *s_MemoryProfilerStatics;
}

// Counts UTF-16 units, so a character stored as a surrogate pair counts as 2. The text must not be
// null.
int32_t TextLength(const Ref<System::String>& text)
{
    return text->Length();
}
} // namespace

MemoryProfiler::SnapshotFinishedHandler& MemoryProfiler::snapshotFinishedHandler() { return ProfilerStatics().snapshotFinished; }
MemoryProfiler::CollectMetaDataHandler& MemoryProfiler::collectMetaDataHandler() { return ProfilerStatics().collectMetaData; }

int32_t MemoryProfiler::WriteIntToBytes(ScriptRuntime::Array<uint8_t>* array, int32_t position, int32_t value)
{
    if (array == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Unsigned, so shifting a negative value brings in zeros: -2 is stored as FE FF FF FF.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int32_t i = 0; i < 4; ++i)
        (*array)[position + i] = static_cast<uint8_t>(bits >> (8 * i));
    return position + 4;
}

int32_t MemoryProfiler::WriteStringToBytes(ScriptRuntime::Array<uint8_t>* array, int32_t position, System::String* text)
{
    if (text == nullptr || array == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const int32_t length = text->Length();
    // No length or terminator is written, so PrepareMetadata puts the length in front itself. "ab"
    // at position 4 fills bytes 4 to 7, and 8 is returned.
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = text->Chars()[i];
        (*array)[position + 2 * i] = static_cast<uint8_t>(unit & 0xFF);
        (*array)[position + 2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    }
    return position + 2 * length;
}

Ref<ScriptRuntime::Array<uint8_t>> MemoryProfiler::PrepareMetadata()
{
    const CollectMetaDataHandler handler = collectMetaDataHandler();
    if (!handler)
        return ScriptRuntime::NewArray<uint8_t>(0);
    Ref<MemoryProfilerMetaData> data = ScriptRuntime::New<MemoryProfilerMetaData>();
    handler(data);
    // The handler may leave either text null; both are replaced here because measuring and writing
    // them below needs real text objects.
    if (data->m_Content.Get() == nullptr)
        data->m_Content = System::String::New("");
    if (data->m_Platform.Get() == nullptr)
        data->m_Platform = System::String::New("");

    const int32_t textBytes = 2 * (TextLength(data->m_Content) + TextLength(data->m_Platform));
    const bool hasScreenshot = data->m_Screenshot != nullptr;
    Ref<ScriptRuntime::Array<uint8_t>> raw = hasScreenshot ? data->m_Screenshot->GetRawTextureData() : nullptr;
    const int32_t rawLength = raw.Get() != nullptr ? raw->Length() : 0;
    // 24 is six 4-byte integers: two text lengths, byte count, width, height and format. 12 is the
    // two lengths and the closing 0. "ab" and "c" without a screenshot take 6 + 12 = 18 bytes.
    const int32_t size = hasScreenshot ? textBytes + rawLength + 24 : textBytes + 12;
    Ref<ScriptRuntime::Array<uint8_t>> bytes = ScriptRuntime::NewArray<uint8_t>(size);

    int32_t position = WriteIntToBytes(bytes.Get(), 0, TextLength(data->m_Content));
    position = WriteStringToBytes(bytes.Get(), position, data->m_Content.Get());
    position = WriteIntToBytes(bytes.Get(), position, TextLength(data->m_Platform));
    position = WriteStringToBytes(bytes.Get(), position, data->m_Platform.Get());
    if (hasScreenshot)
    {
        // A screenshot without raw data still writes a count of 0 and then width, height and
        // format, so a 0 here does not by itself mean there was no screenshot.
        position = WriteIntToBytes(bytes.Get(), position, rawLength);
        for (int32_t i = 0; i < rawLength; ++i)
            (*bytes)[position + i] = (*raw)[i];
        position += rawLength;
        position = WriteIntToBytes(bytes.Get(), position, data->m_Screenshot->width());
        position = WriteIntToBytes(bytes.Get(), position, data->m_Screenshot->height());
        position = WriteIntToBytes(bytes.Get(), position, static_cast<int32_t>(data->m_Screenshot->format()));
    }
    else
    {
        position = WriteIntToBytes(bytes.Get(), position, 0);
    }
    // A size that is too small would already have raised in a writer; this catches one that is too
    // large.
    AssertionChecks::AssertEqual(bytes->Length(), position);
    return bytes;
}

void MemoryProfiler::FinalizeSnapshot(Ref<System::String> path, bool result)
{
    SnapshotFinishedHandler& field = snapshotFinishedHandler();
    // Copied and cleared before the call, so a handler that registers another one for the next
    // snapshot does not lose it on return.
    const SnapshotFinishedHandler handler = field;
    field = nullptr;
    if (handler)
        handler(path, result);
}
} // namespace NuvroEngine::Profiling::Memory::Experimental

using NuvroEngine::Profiling::Memory::Experimental::MemoryProfiler;
using NuvroEngine::Profiling::Memory::Experimental::MemoryProfilerMetaData;

NUVRO_SCRIPT_CLASS(MemoryProfilerMetaData, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Profiling.Memory.Experimental", "MemoryProfilerMetaData")
{
    c.Field("m_Content", &MemoryProfilerMetaData::m_Content);
    c.Field("m_Platform", &MemoryProfilerMetaData::m_Platform);
    c.Field("m_Screenshot", &MemoryProfilerMetaData::m_Screenshot);
}
// The engine finds both methods by these strings, so they must stay even if the C++ names change.
NUVRO_SCRIPT_CLASS(MemoryProfiler, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Profiling.Memory.Experimental", "MemoryProfiler")
{
    c.Method("PrepareMetadata", &MemoryProfiler::PrepareMetadata);
    c.Method("FinalizeSnapshot", &MemoryProfiler::FinalizeSnapshot);
}
