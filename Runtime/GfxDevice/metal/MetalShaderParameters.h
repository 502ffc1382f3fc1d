#pragma once
// Writing shader parameter values into the constant buffers of the bound programs. Values
// arrive as 32-bit floats and are stored in the type the parameter asks for.

#include <cstddef>
#include <cstdint>

class MetalConstantBufferManager;

enum MetalParameterDataType
{
    kMetalParameterFloat = 0,
    kMetalParameterBool = 2,
    kMetalParameterHalf = 3,
    kMetalParameterShort = 4,
    kMetalParameterInt = 1,  // and every other type: 32-bit integers
};

// Bytes per element of a data type.
size_t MetalParameterElementSize(int dataType);
// Converts `count` floats into `destination` (count × the element size): bools become
// 1 where the float is not 0, halves round as IEEE half precision, shorts and ints are
// truncated (a NaN gives 0 and values outside the type's range its nearest end).
void ConvertMetalParameterValues(int dataType, const float* values, size_t count, uint8_t* destination);
// Converts and writes the values at a byte offset of a binding; nothing for binding -1.
// False when nothing was written.
bool WriteConstantValue(MetalConstantBufferManager& manager, int binding, int dataType, uint32_t offset, const float* values, size_t count);
