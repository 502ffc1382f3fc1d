#pragma once
// Writing shader parameter values into the constant buffers of the bound programs. Values
// arrive as 32-bit floats and are stored in the type the parameter asks for.

#include <cstddef>
#include <cstdint>

class MetalConstantBufferManager;
struct GpuValueParameter;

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
// Bytes one element of a parameter takes in packed values: 64 for a matrix, 4 for a
// scalar, 16 for a vector.
size_t MetalPackedElementSize(const GpuValueParameter& value);
// Writes `count` packed elements of a parameter at its offset in a binding, in its data
// type: matrices as 4x4 floats, scalars one after the other, vectors by their components
// (two tightly, three in the room of four, four as they come). False when nothing was written.
bool WritePackedMetalValue(MetalConstantBufferManager& manager, int binding, const GpuValueParameter& value, const uint8_t* elements, uint32_t count);
