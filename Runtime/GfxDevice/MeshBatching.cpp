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

int ChannelBytes(const ChannelInfo& channel)
{
    static const int kFormatSizes[13] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    const int components = channel.dimension & 0xF;
    return channel.format < 13 ? kFormatSizes[channel.format] * components : 0;
}

Vector3f ReadVector3(const uint8_t* bytes)
{
    Vector3f v;
    std::memcpy(&v, bytes, 12);
    return v;
}
}

uint32_t GetBatchChannelBytes(const ChannelInfo& channel) { return uint32_t(ChannelBytes(channel)); }

uint32_t WidenBatchChannelMask(uint32_t channelMask)
{
    const uint32_t others = channelMask & ~0x7u;
    if (others == 0)
        return channelMask;
    const int lowest = std::countr_zero(others);
    const int highest = 31 - std::countl_zero(others);
    const uint32_t span = highest == 31 ? ~0u << lowest : ((1u << (highest + 1)) - 1) & ~((1u << lowest) - 1);
    return channelMask | span;
}

uint32_t DynamicBatchIndexBudget(int workerCount)
{
    return std::max(kDynamicBatchMaxIndices / uint32_t(std::max(workerCount, 1)), 4000u);
}

uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint8_t* source, size_t byteOffset, uint32_t count, uint32_t sourceFirstVertex,
    uint32_t destinationBase, bool strip)
{
    const uint16_t delta = uint16_t(destinationBase - sourceFirstVertex);
    uint16_t* out = destination;
    auto shifted = [&](uint32_t i) {
        uint16_t index;
        std::memcpy(&index, source + byteOffset + size_t(i) * 2, 2);
        return uint16_t(index + delta);
    };
    if (strip && destinationBase != 0 && count != 0)
    {
        // A degenerate join from the previous strip: its last index again, then ours.
        out[0] = destination[-1];
        out[1] = shifted(0);
        out += 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        *out++ = shifted(i);
    if (strip && (count & 1u) != 0)
    {
        *out = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

uint64_t PackBatchSourceLayout(uint32_t positionStride, uint32_t otherStride, uint32_t otherBytes, uint32_t otherOffset)
{
    return (uint64_t(positionStride & 0xFF) << 48) | (uint64_t(otherStride & 0xFF) << 40) | (uint64_t(otherBytes & 0xFF) << 32) | otherOffset;
}

uint32_t TransformVerticesIntoStream(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* source, uint32_t firstVertex, uint32_t vertexCount,
    uint64_t sourceLayout, uint32_t flags)
{
    const uint32_t positionStride = uint32_t(sourceLayout >> 48) & 0xFF;
    const uint32_t otherStride = uint32_t(sourceLayout >> 40) & 0xFF;
    const uint32_t otherBytes = uint32_t(sourceLayout >> 32) & 0xFF;
    const uint32_t otherOffset = uint32_t(sourceLayout);
    const bool normal = (flags & kBatchTransformNormal) != 0;
    const bool tangent = (flags & kBatchTransformTangent) != 0;
    uint8_t* out = destination;
    for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v)
    {
        const uint8_t* vertex = source + size_t(v) * positionStride;
        const Vector3f position = matrix.MultiplyPoint3(ReadVector3(vertex));
        std::memcpy(out, &position, 12);
        out += 12;
        if (normal)
        {
            const Vector3f n = matrix.MultiplyVector3(ReadVector3(vertex + 12));
            std::memcpy(out, &n, 12);
            out += 12;
        }
        if (tangent)
        {
            const Vector3f t = matrix.MultiplyVector3(ReadVector3(vertex + 24));
            std::memcpy(out, &t, 12);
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

uint32_t TransformSpriteVerticesIntoStream(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* source, uint32_t firstVertex,
    uint32_t vertexCount, uint64_t sourceLayout, uint32_t flags, uint32_t color)
{
    const uint32_t positionStride = uint32_t(sourceLayout >> 48) & 0xFF;
    const uint32_t otherStride = uint32_t(sourceLayout >> 40) & 0xFF;
    const uint32_t otherBytes = std::min(uint32_t(sourceLayout >> 32) & 0xFF, 8u);
    const uint32_t otherOffset = uint32_t(sourceLayout);
    const float sx = (flags & kBatchTransformFlipX) != 0 ? -1.0f : 1.0f;
    const float sy = (flags & kBatchTransformFlipY) != 0 ? -1.0f : 1.0f;
    uint8_t* out = destination;
    for (uint32_t v = firstVertex; v < firstVertex + vertexCount; ++v, out += kBatchSpriteVertexSize)
    {
        Vector3f local = ReadVector3(source + size_t(v) * positionStride);
        local.x *= sx;
        local.y *= sy;
        const Vector3f position = matrix.MultiplyPoint3(local);
        std::memcpy(out, &position, 12);
        std::memcpy(out + 12, &color, 4);
        std::memset(out + 16, 0, 8);
        if (otherBytes != 0)
            std::memcpy(out + 16, source + otherOffset + size_t(v) * otherStride, otherBytes);
    }
    return vertexCount;
}

bool IsStandardPackedVertexLayout(const VertexChannelsInfo& layout, uint32_t channelMask)
{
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
    const int highest = kFirstOtherChannel + 31 - std::countl_zero(others);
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
