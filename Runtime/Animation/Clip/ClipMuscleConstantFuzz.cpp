// Reads arbitrary bytes as the stored form of a clip muscle constant, then measures the
// block form of what was read.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Clip/ClipMuscleConstantTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"

using namespace kolvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    memory::ChainedAllocator allocator;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    StreamReadTransfer reader(data, size);
    ReadClipMuscleConstant(reader, *constant, allocator);
    volatile uint32_t blockSize = GetClipMuscleConstantBlockSize(*constant);
    (void)blockSize;
    return 0;
}
