/*
 * Provides the steps that merge small meshes into shared vertex and index streams: checking a
 * source layout, sizing the work, moving indices to their new base and writing transformed
 * vertices. IsStandardPackedVertexLayout tests for the arrangement the vertex copy relies on, with
 * position, normal and tangent packed at the start and the other channels in one block.
 * PackBatchSourceLayout squeezes the strides and the place of that block into one word, which both
 * vertex writers unpack again. All functions work on memory the caller provides and keep no state
 * between calls.
 */
#include "Runtime/GfxDevice/MeshBatching.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace
{
constexpr int kChannelPosition = 0;
constexpr int kChannelTangent = 2;
constexpr int kFirstOtherChannel = 3;
constexpr uint8_t kFormatFloat = 0;

// The low four bits of the dimension count the components, so three floats give 12 bytes. An
// unknown format gives 0.
int ChannelBytes(const ChannelInfo& channel)
{
    static const int kFormatSizes[13] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    const int components = channel.dimension & 0xF;
    return channel.format < 13 ? kFormatSizes[channel.format] * components : 0;
}

// A matrix's point and direction transforms, writing into output bytes that share no
// memory with the matrix or the source vertices: told so, the compiler keeps the matrix in
// registers instead of loading it again after every store. The sums keep the order of
// MultiplyPoint3 and MultiplyVector3, so every vertex comes out bit for bit as from them.
struct VertexTransform
{
    // Sixteen floats, column after column, with the translation at 12 to 14. The matrix is
    // borrowed and must outlive this object.
    const float* m;

    // Copies the bytes, so the source needs no float alignment.
    static float Load(const uint8_t* bytes)
    {
        float value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    static void Store(uint8_t* __restrict bytes, float value) { std::memcpy(bytes, &value, 4); }

    void WritePoint(uint8_t* __restrict out, float x, float y, float z) const
    {
        Store(out, m[0] * x + m[4] * y + m[8] * z + m[12]);
        Store(out + 4, m[1] * x + m[5] * y + m[9] * z + m[13]);
        Store(out + 8, m[2] * x + m[6] * y + m[10] * z + m[14]);
    }
    void WritePoint(uint8_t* __restrict out, const uint8_t* source) const { WritePoint(out, Load(source), Load(source + 4), Load(source + 8)); }
    // Leaves out the translation and does not normalise, so a scaling matrix changes the length of
    // the result.
    void WriteDirection(uint8_t* __restrict out, const uint8_t* source) const
    {
        const float x = Load(source), y = Load(source + 4), z = Load(source + 8);
        Store(out, m[0] * x + m[4] * y + m[8] * z);
        Store(out + 4, m[1] * x + m[5] * y + m[9] * z);
        Store(out + 8, m[2] * x + m[6] * y + m[10] * z);
    }
};
}

uint32_t GetBatchChannelBytes(const ChannelInfo& channel) { return uint32_t(ChannelBytes(channel)); }

// Fills the gaps between the lowest and highest channel from 3 upwards, because those channels are
// copied as one block. For 0x29, bits 0, 3 and 5, the span is 0x38 and the result 0x39. Bits 0 to
// 2 stay as they are.
uint32_t WidenBatchChannelMask(uint32_t channelMask)
{
    const uint32_t others = channelMask & ~0x7u;
    if (others == 0)
        return channelMask;
    const int lowest = std::countr_zero(others);
    const int highest = 31 - std::countl_zero(others);
    // Bit 31 needs its own case, since shifting a 32-bit value by 32 is undefined.
    const uint32_t span = highest == 31 ? ~0u << lowest : ((1u << (highest + 1)) - 1) & ~((1u << lowest) - 1);
    return channelMask | span;
}

uint32_t DynamicBatchIndexBudget(int workerCount)
{
    // Shares the index limit among the workers but never goes below 4000; a count of 0 or less is
    // treated as one worker.
    return std::max(kDynamicBatchMaxIndices / uint32_t(std::max(workerCount, 1)), 4000u);
}

uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint8_t* source, size_t byteOffset, uint32_t count, uint32_t sourceFirstVertex,
    uint32_t destinationBase, bool strip)
{
    // The difference may wrap, and the 16-bit addition undoes it: from first vertex 100 to base 10
    // the delta is 65446, and index 103 becomes 13.
    const uint16_t delta = uint16_t(destinationBase - sourceFirstVertex);
    uint16_t* out = destination;
    auto shifted = [&](uint32_t i) {
        uint16_t index;
        std::memcpy(&index, source + byteOffset + size_t(i) * 2, 2);
        return uint16_t(index + delta);
    };
    // A base of 0 marks the first strip, which has nothing to join. For any other, the index just
    // before the destination must already have been written.
    if (strip && destinationBase != 0 && count != 0)
    {
        // A degenerate join from the previous strip: its last index again, then ours.
        out[0] = destination[-1];
        out[1] = shifted(0);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = shifted(i);
    // Repeats the last index of an odd strip so that each strip ends on an even count and the next
    // keeps its winding. Five indices after a join become 2 + 5 + 1 = 8, so a strip can need three
    // more than its count.
    if (strip && (count & 1u) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

// Strides and the block size get eight bits each, so they must not exceed 255; the offset keeps
// all 32 bits.
uint64_t PackBatchSourceLayout(uint32_t positionStride, uint32_t otherStride, uint32_t otherBytes, uint32_t otherOffset)
{
    return (uint64_t(positionStride & 0xFF) << 48) | (uint64_t(otherStride & 0xFF) << 40) | (uint64_t(otherBytes & 0xFF) << 32) | otherOffset;
}

// Vertex numbers count from the start of the source, while output starts at the destination
// without gaps. Normals are read at byte 12 of a vertex and tangents at byte 24. With both flags
// and 8 other bytes, each output vertex takes 12 + 12 + 16 + 8 = 48 bytes.
uint32_t TransformVerticesIntoStream(uint8_t* __restrict destination, const Matrix4x4f& matrix, const uint8_t* source, uint32_t firstVertex, uint32_t vertexCount,
    uint64_t sourceLayout, uint32_t flags)
{
    const uint32_t positionStride = uint32_t(sourceLayout >> 48) & 0xFF;
    const uint32_t otherStride = uint32_t(sourceLayout >> 40) & 0xFF;
    const uint32_t otherBytes = uint32_t(sourceLayout >> 32) & 0xFF;
    const uint32_t otherOffset = uint32_t(sourceLayout);
    const bool normal = (flags & kBatchTransformNormal) != 0;
    const bool tangent = (flags & kBatchTransformTangent) != 0;
    const VertexTransform transform{matrix.m_Data};
    uint8_t* __restrict out = destination;
    for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v)
    {
        const uint8_t* vertex = source + size_t(v) * positionStride;
        transform.WritePoint(out, vertex);
        out += 12;
        if (normal)
        {
            transform.WriteDirection(out, vertex + 12);
            out += 12;
        }
        if (tangent)
        {
            transform.WriteDirection(out, vertex + 24);
            std::memcpy(out + 12, vertex + 36, 4); // the handedness stays
            out += 16;
        }
        if (otherBytes != 0)
        {
            std::memcpy(out, source + otherOffset + size_t(v) * otherStride, otherBytes);
            out += otherBytes;
        }
    }
    return vertexCount;
}

uint32_t TransformSpriteVerticesIntoStream(uint8_t* __restrict destination, const Matrix4x4f& matrix, const uint8_t* source, uint32_t firstVertex,
    uint32_t vertexCount, uint64_t sourceLayout, uint32_t flags, uint32_t color)
{
    const uint32_t positionStride = uint32_t(sourceLayout >> 48) & 0xFF;
    const uint32_t otherStride = uint32_t(sourceLayout >> 40) & 0xFF;
    // The output has eight bytes for the remaining data, so a larger block is cut to its first
    // eight.
    const uint32_t otherBytes = std::min(uint32_t(sourceLayout >> 32) & 0xFF, 8u);
    const uint32_t otherOffset = uint32_t(sourceLayout);
    // The flips negate the local coordinates before the matrix applies, so a sprite mirrors about
    // its own origin wherever it is placed.
    const float sx = (flags & kBatchTransformFlipX) != 0 ? -1.0f : 1.0f;
    const float sy = (flags & kBatchTransformFlipY) != 0 ? -1.0f : 1.0f;
    const VertexTransform transform{matrix.m_Data};
    uint8_t* __restrict out = destination;
    for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v, out += kBatchSpriteVertexSize)
    {
        const uint8_t* local = source + size_t(v) * positionStride;
        transform.WritePoint(out, VertexTransform::Load(local) * sx, VertexTransform::Load(local + 4) * sy, VertexTransform::Load(local + 8));
        std::memcpy(out + 12, &color, 4);
        if (otherBytes == 8)
        {
            // The usual sprite vertex: a whole texture coordinate, moved as one word.
            uint64_t uv;
            std::memcpy(&uv, source + otherOffset + size_t(v) * otherStride, 8);
            std::memcpy(out + 16, &uv, 8);
            continue;
        }
        // Clears the field first, so bytes the source does not supply read as zero.
        std::memset(out + 16, 0, 8);
        if (otherBytes != 0)
            std::memcpy(out + 16, source + otherOffset + size_t(v) * otherStride, otherBytes);
    }
    return vertexCount;
}

bool IsStandardPackedVertexLayout(const VertexChannelsInfo& layout, uint32_t channelMask)
{
    // Running offset of the first three channels. An absent one takes no room, so without a normal
    // the tangent is expected at 12.
    int offset = 0;
    static const int kDimensions[3] = {3, 3, 4};
    for (int c = kChannelPosition; c <= kChannelTangent; ++c)
    {
        const ChannelInfo& channel = layout.channels[c];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || channel.format != kFormatFloat || (channel.dimension & 0xF) != kDimensions[c] || channel.offset != offset)
            return false;
        offset += kDimensions[c] * 4;
    }
    const uint32_t others = channelMask >> kFirstOtherChannel;
    if (others == 0)
        return true;
    // The shift by 3 is added back: mask 0x28 leaves 0x5, whose top bit is 2, giving channel 5.
    const int highest = kFirstOtherChannel + 31 - std::countl_zero(others);
    // The first of the other channels may start anywhere; each later one must begin where the
    // previous ended. Channels between them count even when the mask leaves them out, since they
    // lie inside the copied block.
    int expected = -1;
    int bytes = 0;
    for (int c = kFirstOtherChannel; c <= highest && c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = layout.channels[c];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || (expected >= 0 && channel.offset != expected))
            return false;
        expected = channel.offset + ChannelBytes(channel);
        bytes += ChannelBytes(channel);
    }
    return bytes % 4 == 0;
}
