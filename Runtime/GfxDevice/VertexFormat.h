#pragma once
// The vocabulary of vertex layouts: the 14 shader channels (channel i is bit i of every
// channel mask), the 13 vertex formats stored as one byte each, and the two compact
// layout descriptors used to ask for a layout without building a VertexData.

#include <cstdint>

#include "Runtime/GfxDevice/VertexDeclaration.h"

enum ShaderChannel : int
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelTangent,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTexCoord4,
    kShaderChannelTexCoord5,
    kShaderChannelTexCoord6,
    kShaderChannelTexCoord7,
    kShaderChannelBlendWeights,
    kShaderChannelBlendIndices,
};
static_assert(kShaderChannelBlendIndices + 1 == kShaderChannelCount);

inline constexpr uint32_t kAllShaderChannelsMask = (1u << kShaderChannelCount) - 1;
// The bit of one channel in a channel mask.
inline constexpr uint32_t ShaderChannelBit(int channel) { return 1u << channel; }

enum VertexFormat : uint8_t
{
    kVertexFormatFloat = 0,
    kVertexFormatFloat16,
    kVertexFormatColor,
    kVertexFormatUNorm8,
    kVertexFormatSNorm8,
    kVertexFormatUNorm16,
    kVertexFormatSNorm16,
    kVertexFormatUInt8,
    kVertexFormatSInt8,
    kVertexFormatUInt16,
    kVertexFormatSInt16,
    kVertexFormatUInt32,
    kVertexFormatSInt32,
    kVertexFormatCount
};

inline constexpr uint8_t kVertexFormatSizes[kVertexFormatCount] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

// Component size in bytes; a format byte out of the table has size 0.
inline uint8_t GetVertexFormatSize(uint8_t format)
{
    return format < kVertexFormatCount ? kVertexFormatSizes[format] : 0;
}

inline int GetChannelDimension(const ChannelInfo& channel) { return channel.dimension & 0x0F; }
inline int GetChannelAlternateDimension(const ChannelInfo& channel) { return channel.dimension >> 4; }
// Writes the component count and keeps the alternate dimension in the upper bits.
inline void SetChannelDimension(ChannelInfo& channel, int dimension)
{
    channel.dimension = static_cast<uint8_t>((channel.dimension & 0xF0) | (dimension & 0x0F));
}
// Bytes per vertex of a channel, computed in 8 bits.
inline uint8_t GetChannelSize(const ChannelInfo& channel)
{
    return static_cast<uint8_t>(GetVertexFormatSize(channel.format) * GetChannelDimension(channel));
}

// The name used in messages about a channel ("vertices", "uv2", ...).
const char* GetShaderChannelName(int channel);

// Byte k is (stream << 4) | channel: channels are placed in this order.
struct VertexStreamsLayout
{
    uint8_t channels[kShaderChannelCount];
};

// Per channel: the format in the low byte, the dimension byte in the high byte.
struct VertexChannelsLayout
{
    uint16_t channels[kShaderChannelCount];

    uint8_t GetFormat(int channel) const { return static_cast<uint8_t>(channels[channel] & 0xFF); }
    uint8_t GetDimensionByte(int channel) const { return static_cast<uint8_t>(channels[channel] >> 8); }
    void Set(int channel, uint8_t format, uint8_t dimensionByte)
    {
        channels[channel] = static_cast<uint16_t>(format | (dimensionByte << 8));
    }
};

extern const VertexStreamsLayout DefaultStreamsLayout;       // every channel in stream 0, channel order
extern const VertexChannelsLayout DefaultChannelsLayout;    // the default format and dimension of each channel

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;

    bool operator==(const StreamInfo&) const = default;
};
