#pragma once
// The format mappings the Metal device's pipeline creation uses: an engine vertex channel
// or a shader attribute's Metal data type to a Metal vertex format, and a stage-input
// attribute's format and aligned size. The numbers are Metal's public enumeration values;
// 0 is the invalid format.

#include <cstdint>

// Engine vertex formats 0-12 (float, half, colour, unorm8, snorm8, unorm16, snorm16,
// uint8, sint8, uint16, sint16, uint32, sint32) by dimension 1-4; single 8- and 16-bit
// components have no Metal format.
uint32_t MetalVertexFormatFor(uint32_t engineFormat, uint32_t dimension);
// The channel descriptor as the vertex layout packs it: format in the third byte,
// dimension in the low four bits of the fourth.
uint32_t MetalVertexFormatForChannel(uint32_t channelDescriptor);
uint32_t MetalVertexFormatForDataType(uint32_t dataType);
// The attribute format; size is scalar size × components × columns rounded up to a power
// of two. Any other number gives format 0 and size 0.
uint32_t MetalAttributeFormatAndSize(uint32_t dataType, uint32_t* size);
