// Reads arbitrary bytes as a compressed platform entry and the program blob it decodes
// to. The first 8 bytes give the decompressed length and the offset of the entry in the
// rest; every entry of the decoded blob is then looked up and read as a sub-program.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Runtime/Archive/Decompressor.h"
#include "Runtime/Shaders/Asset/ShaderProgramBlob.h"
#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/ShaderKeywords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    if (!ShaderKeywordRegistry::IsCreated())
        ShaderKeywordRegistry::Create();
    uint32_t decompressedLength = 0;
    uint32_t offset = 0;
    std::memcpy(&decompressedLength, data, 4);
    std::memcpy(&offset, data + 4, 4);
    // Keep the decoded size small enough for the fuzzer's memory limit.
    decompressedLength &= 0xFFFFF;
    dynamic_array<uint8_t> compressed(kMemTempAlloc);
    compressed.assign(data + 8, data + size);

    static IDecompressor* decompressor = CreateDecompressor(3, kMemTempAlloc);
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    const bool decoded = DecompressShaderBlob(*decompressor, compressed, blob, decompressedLength, uint32_t(compressed.size()) - (offset % (uint32_t(compressed.size()) + 1)), offset % (uint32_t(compressed.size()) + 1));
    if (decoded && blob.size() != decompressedLength)
        std::abort();
    if (!decoded)
        blob.assign(data + 8, data + size); // the rest as a blob of its own

    for (uint32_t index = 0; index < 64; ++index)
    {
        const uint8_t* entry = nullptr;
        uint32_t length = 0;
        if (!GetProgramBlobEntry(blob, index, &entry, &length))
            continue;
        if (entry < blob.data() || entry + length > blob.data() + blob.size())
            std::abort();
        size_t codeOffset = 0;
        std::unique_ptr<SerializedSubProgram> subProgram(ReadSubProgramBlobEntry(entry, entry + length, &codeOffset));
        (void)GetSubProgramBlobEntryType(entry, entry + length);
    }
    return 0;
}
