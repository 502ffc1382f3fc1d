#include "PlatformDependent/iPhonePlayer/MetalFormatTables.h"

namespace
{
constexpr uint32_t kVertexFormats[13][4] = {
    {28, 29, 30, 31}, // float
    {0, 25, 26, 27},  // half
    {0, 7, 8, 9},     // 8-bit colour
    {0, 7, 8, 9},     // unorm8
    {0, 10, 11, 12},  // snorm8
    {0, 19, 20, 21},  // unorm16
    {0, 22, 23, 24},  // snorm16
    {0, 1, 2, 3},     // uint8
    {0, 4, 5, 6},     // sint8
    {0, 13, 14, 15},  // uint16
    {0, 16, 17, 18},  // sint16
    {36, 37, 38, 39}, // uint32
    {32, 33, 34, 35}, // sint32
};

// One scalar kind of Metal's data types: the first type number of its vector run
// (scalar, 2, 3, 4 components), the vertex and attribute format of each width, and the
// scalar's byte size.
struct DataTypeRun
{
    uint32_t firstType;
    uint32_t vertexFormats[4];
    uint32_t attributeFormats[4];
    uint32_t scalarSize;
};
constexpr DataTypeRun kDataTypeRuns[] = {
    {3, {28, 29, 30, 31}, {28, 29, 30, 31}, 4},  // float
    {16, {0, 25, 26, 27}, {53, 25, 26, 27}, 2},  // half
    {29, {32, 33, 34, 35}, {32, 33, 34, 35}, 4}, // int
    {33, {36, 37, 38, 39}, {36, 37, 38, 39}, 4}, // uint
    {37, {0, 0, 0, 0}, {50, 16, 17, 18}, 2},     // short
    {41, {0, 13, 14, 15}, {49, 13, 14, 15}, 2},  // ushort
    {45, {0, 0, 0, 0}, {46, 4, 5, 6}, 1},        // char
    {49, {0, 1, 2, 3}, {45, 1, 2, 3}, 1},        // uchar
};

const DataTypeRun* RunOf(uint32_t dataType, uint32_t& components)
{
    for (const DataTypeRun& run : kDataTypeRuns)
        if (dataType >= run.firstType && dataType < run.firstType + 4)
        {
            components = dataType - run.firstType + 1;
            return &run;
        }
    return nullptr;
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
}

uint32_t MetalVertexFormatFor(uint32_t engineFormat, uint32_t dimension)
{
    if (engineFormat >= 13 || dimension < 1 || dimension > 4)
        return 0;
    return kVertexFormats[engineFormat][dimension - 1];
}

uint32_t MetalVertexFormatForChannel(uint32_t channelDescriptor)
{
    return MetalVertexFormatFor((channelDescriptor >> 16) & 0xFF, (channelDescriptor >> 24) & 0x0F);
}

uint32_t MetalVertexFormatForDataType(uint32_t dataType)
{
    uint32_t components = 0;
    const DataTypeRun* run = dataType >= 3 && dataType <= 52 ? RunOf(dataType, components) : nullptr;
    return run != nullptr ? run->vertexFormats[components - 1] : 0;
}

uint32_t MetalAttributeFormatAndSize(uint32_t dataType, uint32_t* size)
{
    uint32_t components = 0, bytes = 0, format = 0;
    if (const DataTypeRun* run = RunOf(dataType, components))
    {
        format = run->attributeFormats[components - 1];
        bytes = run->scalarSize * components;
    }
    else if ((dataType >= 7 && dataType <= 15) || (dataType >= 20 && dataType <= 28))
    {
        // Matrices (float 7-15, half 20-28), columns 2-4 by rows 2-4: no attribute format,
        // but they take their room in a control-point layout.
        uint32_t index = dataType <= 15 ? dataType - 7 : dataType - 20;
        bytes = (dataType <= 15 ? 4u : 2u) * (index / 3 + 2) * (index % 3 + 2);
    }
    else if (dataType >= 53 && dataType <= 56)
        bytes = dataType - 52;
    if (size != nullptr)
        *size = bytes != 0 ? NextPowerOfTwo(bytes) : 0;
    return format;
}
