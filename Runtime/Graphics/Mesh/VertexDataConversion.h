#pragma once
// Moves channels of vertexCount vertices from one vertex layout and data block into
// another, converting formats and dimensions. Pairs the conversion table lacks are logged
// once per channel and leave the destination channel as it was.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/VertexFormat.h"

class VertexData;

void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask,
                           const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels, uint8_t* destinationData);

// Float to 8-bit normalised: clamp to [0, 1], x 255, + 0.5, truncated (NaN gives 0).
uint8_t FloatToUNorm8(float value);
// Float to signed 8-bit normalised: floor(clamp(v, -1, 1) x 127 + 0.5) (NaN gives 0).
int8_t FloatToSNorm8(float value);

// Writes every vertex of the channel as `dimension` components of `format`, packed one
// vertex after another, converted from the stored format; zeros for a channel the data
// lacks. out holds vertex count x dimension x the format's size bytes.
void ReadChannelAs(const VertexData& data, int channel, uint8_t format, int dimension, void* out);

// The bytes of a whole vertex: a position, a normal and a texture pair side by side. Vertices
// of these three channels alone lie this far apart.
inline constexpr size_t kWholeVertexBytes = 8 * sizeof(float);

// Whether vertices hold their position, normal and first texture pair side by side (the
// normal 12 and the pair 24 bytes after the position) in one stride of at least a whole
// vertex's bytes: the layout whose vertices are read and written whole.
inline bool HoldsPositionNormalAndPairSideBySide(const uint8_t* position, size_t positionStride, const uint8_t* normal, size_t normalStride,
                                                 const uint8_t* pair, size_t pairStride)
{
    return position != nullptr && normal == position + 12 && pair == position + 24 && positionStride >= kWholeVertexBytes && normalStride == positionStride &&
           pairStride == positionStride;
}
