/*
 * Keeps a shader's vertex channel bindings as source and target pairs, together with a bit map of
 * the sources that were bound. Bind optionally validates a pair, then holds at most one entry per
 * target. UpgradeChannelNumbering rewrites both the pairs and the map from the older numbering and
 * must run once, since a second run would shift the channels again.
 */
#include "Runtime/Shaders/GpuPrograms/ParserBindChannels.h"

#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"

bool ParserBindChannels::IsValidBinding(int source, int target)
{
    if (source == 0 && target == 0)
        return true;
    if (target == -1)
        return true;
    // Targets 13 to 28 take any source. Below them, 1 to 3 pair just with themselves, and sources
    // 4 to 11 reach targets 4 to 12: 5 to 12 is valid, 3 to 4 is not.
    if (target >= 13 && target <= 28)
        return true;
    if (source == target && source >= 1 && source <= 3)
        return true;
    return source >= 4 && source <= 11 && target >= 4 && target <= 12;
}

void ParserBindChannels::Bind(int source, int target, int validateFlags, ShaderErrors* errors)
{
    if ((validateFlags & 1) != 0 && !IsValidBinding(source, target))
    {
        if (errors != nullptr)
            errors->AddError(FormatString("Invalid channel binding (%d to %d)", source, target).c_str(), 0, false);
        return;
    }
    if (target != -1)
    {
        bool replaced = false;
        for (ShaderBindChannel& channel : m_Channels)
        {
            if (channel.target == target)
            {
                channel.source = source;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            m_Channels.push_back(ShaderBindChannel{source, target});
    }
    // Bits are added and not removed: binding 4 to 5 and then 6 to 5 leaves bits 4 and 6 here,
    // while ComputeSourceMask reports just 6. A target of -1 is recorded here alone.
    m_SourceMap = int32_t(uint32_t(m_SourceMap) | (1u << (uint32_t(source) & 31)));
}

uint32_t ParserBindChannels::ComputeSourceMask() const
{
    uint32_t mask = 0;
    for (const ShaderBindChannel& channel : m_Channels)
    {
        if (channel.target != -1)
            mask |= 1u << (uint32_t(channel.source) & 31);
    }
    return mask;
}

void ParserBindChannels::UpgradeChannelNumbering()
{
    // Older numbering: today's channel 2 was 7, today's 3-7 were 2-6, and channels from 8
    // on were one lower than today.
    uint32_t old = uint32_t(m_SourceMap);
    // Bits 0 and 1 keep their places. An old map of 0x84 (channels 7 and 2) becomes 0x4 | 0x8 =
    // 0xC.
    uint32_t mask = old & 0x3u;
    if (old & (1u << 7))
        mask |= 1u << 2;
    mask |= (old & 0x7Cu) << 1;        // bits 2-6 -> 3-7
    mask |= (old & 0x7FFFFF00u) << 1;  // bits 8-30 -> 9-31
    m_SourceMap = int32_t(mask);

    for (ShaderBindChannel& channel : m_Channels)
    {
        if (channel.source == 7)
            channel.source = 2;
        else if (channel.source >= 2)
            channel.source += 1;

        // One else-if chain, so that a target moved from 2 to 1 is not moved on to 3.
        if (channel.target == 2)
            channel.target = 1;
        else if (channel.target == 1)
            channel.target = 3;
        else if (channel.target >= 3)
            channel.target += 1;

        // After the remapping, source 2 can only be the old 7, and its target is forced to 2 as
        // well.
        if (channel.source == 2)
            channel.target = 2;
    }
}
