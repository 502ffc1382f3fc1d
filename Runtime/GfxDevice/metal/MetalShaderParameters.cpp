/*
 * Converts shader parameter values from floats to the type a Metal shader declares and writes them
 * into a bound constant buffer. WritePackedMetalValue takes elements as they are packed for the
 * CPU, rearranges two- and three-component vectors to the buffer's layout and passes the runs on
 * to WriteConstantValue. That function sends floats straight to the constant buffer manager and
 * converts other types in a temporary buffer first.
 */
#include "Runtime/GfxDevice/metal/MetalShaderParameters.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Platform/Base/Half.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"

namespace
{
// Drops the fraction and saturates: 2.9 gives 2, -2.9 gives -2, and 40000 as a short gives 32767.
// NaN gives 0. Casting a float outside the integer's range would be undefined behaviour, so the
// limits are tested first.
template<typename Integer>
Integer TruncateToInteger(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= float(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    // The largest 32-bit integer rounds up to 2147483648 as a float. The test therefore needs >=,
    // since that value itself no longer fits.
    if (value >= float(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return Integer(value);
}
}

size_t MetalParameterElementSize(int dataType)
{
    switch (dataType)
    {
    case kMetalParameterBool: return 1;
    case kMetalParameterHalf:
    case kMetalParameterShort: return 2;
    default: return 4;
    }
}

// The destination needs count times the element size in bytes. Values are copied bytewise, so it
// need not be aligned for the type.
void ConvertMetalParameterValues(int dataType, const float* values, size_t count, uint8_t* destination)
{
    for (size_t i = 0; i < count; ++i)
    {
        switch (dataType)
        {
        case kMetalParameterFloat:
            std::memcpy(destination + 4 * i, values + i, 4);
            break;
        case kMetalParameterBool:
            destination[i] = values[i] != 0.0f ? 1 : 0;
            break;
        case kMetalParameterHalf:
        {
            uint16_t half = FloatToHalf(values[i]);
            std::memcpy(destination + 2 * i, &half, 2);
            break;
        }
        case kMetalParameterShort:
        {
            int16_t value = TruncateToInteger<int16_t>(values[i]);
            std::memcpy(destination + 2 * i, &value, 2);
            break;
        }
        default:
        {
            int32_t value = TruncateToInteger<int32_t>(values[i]);
            std::memcpy(destination + 4 * i, &value, 4);
            break;
        }
        }
    }
}

bool WriteConstantValue(MetalConstantBufferManager& manager, int binding, int dataType, uint32_t offset, const float* values, size_t count)
{
    if (binding < 0)
        return false;
    if (dataType == kMetalParameterFloat)
        return manager.WriteConstantBuffer(binding, offset, values, count * 4);
    // Small runs convert on the stack.
    constexpr size_t kStackBytes = 2000;
    // 1000 halves take exactly 2000 bytes and stay on the stack; 1001 go to the heap. The vector
    // is declared outside the branch so that its memory lives until the write.
    const size_t bytes = count * MetalParameterElementSize(dataType);
    uint8_t stack[kStackBytes];
    std::vector<uint8_t> heap;
    uint8_t* converted = stack;
    if (bytes > kStackBytes)
    {
        heap.resize(bytes);
        converted = heap.data();
    }
    ConvertMetalParameterValues(dataType, values, count, converted);
    return manager.WriteConstantBuffer(binding, offset, converted, bytes);
}

// Size of one element as packed on the CPU: 64 bytes with the matrix flag, 4 for a scalar, and 16
// for any vector, even one with two components.
size_t MetalPackedElementSize(const GpuValueParameter& value)
{
    if ((value.flags & 1) != 0)
        return 64;
    return value.columns <= 1 && value.rows <= 1 ? 4 : 16;
}

bool WritePackedMetalValue(MetalConstantBufferManager& manager, int binding, const GpuValueParameter& value, const uint8_t* elements, uint32_t count)
{
    if (binding < 0 || count == 0 || value.index < 0)
        return false;
    const size_t packedFloats = MetalPackedElementSize(value) / sizeof(float);
    // The elements are copied so that the two-component case can compact them in place without
    // changing the caller's data.
    std::vector<float> floats(size_t(count) * packedFloats);
    std::memcpy(floats.data(), elements, floats.size() * sizeof(float));
    // The value's index serves as its byte offset in the constant buffer.
    const uint32_t offset = uint32_t(value.index);
    const int columns = value.columns;
    // Matrices, scalars and four-component vectors are laid out as they are packed.
    if ((value.flags & 1) != 0 || packedFloats == 1 || columns >= 4)
        return WriteConstantValue(manager, binding, value.type, offset, floats.data(), floats.size());
    // Every packed vector takes 16 bytes; in the buffer two components follow each other
    // tightly and three take the room of four.
    if (columns == 2)
    {
        // Going forwards is essential: each write lands at or before its read position, so no
        // unread value is lost. Element 1 moves from floats 4 and 5 to floats 2 and 3.
        for (uint32_t i = 0; i < count; ++i)
            floats[i * 2] = floats[i * 4], floats[i * 2 + 1] = floats[i * 4 + 1];
        return WriteConstantValue(manager, binding, value.type, offset, floats.data(), size_t(count) * 2);
    }
    // The stride is four components of the target type: 16 bytes for floats, 8 for halves. Float
    // elements at offset 32 thus start at 32, 48 and 64.
    const uint32_t elementStride = uint32_t(4 * MetalParameterElementSize(value.type));
    bool written = false;
    // Elements are written one at a time so that the unused fourth component in the buffer is left
    // alone. The result is true if at least one write reported true.
    for (uint32_t i = 0; i < count; ++i)
        written |= WriteConstantValue(manager, binding, value.type, offset + i * elementStride, floats.data() + i * 4, size_t(columns));
    return written;
}
