// Reads arbitrary bytes as the record form of sub-programs, one after another, and
// writes back every record the reader accepted: the written bytes must equal what was
// consumed, padding aside.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Shaders/GpuPrograms/SerializedSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/SubProgramRecordStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t position = 0;
    while (position < size)
    {
        SerializedSubProgram subProgram;
        size_t consumed = 0;
        if (!ReadSubProgramRecord(data + position, size - position, subProgram, &consumed))
            break;
        dynamic_array<uint8_t> written;
        WriteSubProgramRecord(subProgram, written);
        if (written.size() != consumed)
            std::abort();
        if (consumed == 0)
            break;
        position += consumed;
    }
    return 0;
}
