// Reads arbitrary bytes as one program-blob entry: the reader must refuse or accept
// without reading outside the bytes, and an accepted entry's code must lie inside them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramBlobEntry.h"
#include "Runtime/Shaders/ShaderKeywords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!ShaderKeywordRegistry::IsCreated())
        ShaderKeywordRegistry::Create();
    const uint32_t type = GetSubProgramBlobEntryType(data, data + size);
    size_t codeOffset = 0;
    std::unique_ptr<SerializedSubProgram> subProgram(ReadSubProgramBlobEntry(data, data + size, &codeOffset));
    if (subProgram != nullptr)
    {
        if (uint32_t(subProgram->m_GpuProgramType) != type)
            std::abort();
        if (codeOffset + subProgram->m_ProgramCode.size() > size)
            std::abort();
    }
    return 0;
}
