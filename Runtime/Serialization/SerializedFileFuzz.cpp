// Opens arbitrary bytes as a serialized file: any input must be refused or give a
// file whose every object lies inside the data and whose lookups stay in range.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile.h"

namespace
{
bool SilenceConsole(LogType, const char*, va_list)
{
    return false;
}

class CopiedReader : public MemoryCacheReader
{
public:
    CopiedReader(const uint8_t* data, size_t size) : MemoryCacheReader(m_Bytes), m_Bytes(data, data + size) {}

private:
    // Constructed before use: the base only keeps the reference.
    dynamic_array<uint8_t> m_Bytes;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = [] {
        SetConsolePrintHook(&SilenceConsole);
        return true;
    }();
    (void)initialized;
    SerializedFile* file = new SerializedFile();
    if (file->InitializeRead(std::make_unique<CopiedReader>(data, size), 0, 0, -1) == SerializedFile::kSuccess)
    {
        for (const SerializedObjectInfo& object : file->GetObjects())
        {
            if (uint64_t(object.byteStart) + object.byteSize > size || size_t(object.typeIndex) >= file->GetTypes().size())
                __builtin_trap();
            if (file->FindObject(object.pathID) == nullptr)
                __builtin_trap();
        }
    }
    file->Release();
    return 0;
}
