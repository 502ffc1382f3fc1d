/*
 * Walks twelve channels in index order with a running byte offset; each valid one must start
 * exactly there, so a gap, overlap or reordering fails, while an absent channel takes no space.
 */
#include "Runtime/GfxDevice/BatchableVertexLayout.h"

namespace
{
// Component sizes of the vertex formats by their stored byte.
constexpr int kFormatSizes[13] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

int ChannelSize(const ChannelInfo& channel)
{
    return channel.format < 13 ? kFormatSizes[channel.format] * (channel.dimension & 0x0F) : 0;
}
} // namespace

bool IsBatchableVertexLayout(const ChannelInfo* channels)
{
    constexpr int kFloat = 0;
    const int dimensions[3] = {3, 3, 4};
    int offset = 0;
    for (int c = 0; c < 3; ++c)
    {
        const ChannelInfo& channel = channels[c];
        if (!channel.IsValid())
            continue;
        // With all three present the offsets must be 0, 12 and 24; without a normal, the tangent
        // must start at 12.
        if (channel.stream != 0 || channel.format != kFloat || (channel.dimension & 0x0F) != dimensions[c] || channel.offset != offset)
            return false;
        offset += ChannelSize(channel);
    }
    // Colour (3) and the eight texture coordinates (4..11).
    for (int c = 3; c < 12; ++c)
    {
        const ChannelInfo& channel = channels[c];
        if (!channel.IsValid())
            continue;
        if (channel.stream != 0 || channel.offset != offset)
            return false;
        offset += ChannelSize(channel);
    }
    // A layout with no valid channels ends at 0 and passes.
    return offset % 4 == 0;
}
