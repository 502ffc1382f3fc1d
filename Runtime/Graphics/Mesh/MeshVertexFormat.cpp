/*
 * Turns a vertex layout and the channels a shader wants into a device declaration.
 * GetVertexDeclaration reduces the wanted channels to a key, and only when that key's slot is
 * empty does it widen the key back to a mask and build from it. BuildDeclarationChannels places
 * the channels, fills the gaps and appends a second layout's streams. The manager keeps one format
 * per distinct layout, so its cached declarations are shared.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
constexpr uint32_t kNormalTangentColorMask = 0xE;
constexpr uint32_t kTexCoordMask = 0xFF0;
constexpr uint32_t kSkinMask = 0x3000;

bool IsTexCoord(int channel) { return channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord7; }

uint8_t DefaultStreamOffset(int channel)
{
    switch (channel)
    {
        case kShaderChannelNormal: return 0;
        case kShaderChannelTangent: return 4;
        case kShaderChannelColor: return 8;
        default: return 12;
    }
}
} // namespace

// The stream count is the highest stream plus one, so gaps count too: channels in streams 0 and 2
// give 3.
MeshVertexFormat::MeshVertexFormat(const VertexChannelsInfo& channels) : m_Channels(channels)
{
    int streams = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels.channels[c].IsValid())
        {
            m_AvailableChannels |= 1u << c;
            streams = std::max(streams, channels.channels[c].stream + 1);
        }
    m_StreamCount = static_cast<uint8_t>(streams);
}

int MeshVertexFormat::GetRequestKey(uint32_t requestedMask, uint32_t availableMask)
{
    const uint32_t missing = requestedMask & ~availableMask;
    const int bit0 = (missing & kNormalTangentColorMask) != 0 ? 1 : 0;
    // Levels are odd, and one is taken off below when bit 0 is clear, so the final OR cannot set
    // that bit by accident. With only TexCoord3 missing (0x80) the level is 5 and the key 4; with
    // a normal missing as well the key is 5.
    const int level = (missing & 0xFF0) == 0 ? 1 : (missing & 0xFC0) == 0 ? 3 : (missing & 0xF00) == 0 ? 5 : 7;
    const int texCoordBits = level - (bit0 ? 0 : 1);
    const int bit3 = (requestedMask & kSkinMask) != 0 ? 8 : 0;
    return bit0 | texCoordBits | bit3;
}

// Widens a key to the full channel groups it stands for, so that requests sharing a slot can share
// one declaration. Key 3 adds 0xE and 0x30 to the layout's own channels, even if just a normal and
// TexCoord1 were missing.
uint32_t MeshVertexFormat::GetMaskOfKey(int key, uint32_t availableMask)
{
    uint32_t mask = availableMask;
    if (key & 1)
        mask |= kNormalTangentColorMask;
    static const uint32_t kLevels[4] = {0, 0x30, 0xF0, 0xFF0};
    mask |= kLevels[(key >> 1) & 3];
    if ((key & 8) == 0)
        mask &= ~kSkinMask;
    return mask;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requestedMask, const MeshVertexFormat* second)
{
    // The key says nothing about the second layout, so a declaration that merges one must stay out
    // of the cache.
    if (second != nullptr)
        return CreateVertexDeclaration(device, requestedMask, second);
    const int key = GetRequestKey(requestedMask, m_AvailableChannels);
    if (m_DeclarationCache[key] == nullptr)
        m_DeclarationCache[key] = CreateVertexDeclaration(device, GetMaskOfKey(key, m_AvailableChannels), nullptr);
    return m_DeclarationCache[key];
}

VertexChannelsInfo MeshVertexFormat::BuildDeclarationChannels(uint32_t mask, const MeshVertexFormat* second) const
{
    VertexChannelsInfo shifted{};
    int nextStream = m_StreamCount;
    if (second != nullptr)
    {
        // Counts only streams the mask uses; the second layout's streams are numbered on from
        // there.
        const int s = CountStreamsForMask(*this, mask);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& entry = second->m_Channels.channels[c];
            // Channels pushed past the fourth stream are treated as missing.
            if (entry.IsValid() && entry.stream + s < kMaxVertexStreams)
            {
                shifted.channels[c] = entry;
                shifted.channels[c].stream = static_cast<uint8_t>(entry.stream + s);
            }
        }
        nextStream = s + second->m_StreamCount;
    }

    VertexChannelsInfo result{};
    ChannelInfo lastTexCoord;
    int defaultStream = -1;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
    {
        // The second layout wins where both supply a channel.
        ChannelInfo entry = shifted.channels[c].IsValid() ? shifted.channels[c] : m_Channels.channels[c];
        // Recorded before the mask test, so a texture coordinate that was not asked for can still
        // be borrowed by a higher one.
        if (IsTexCoord(c) && entry.IsValid())
            lastTexCoord = entry;
        if ((mask & (1u << c)) == 0)
            continue;
        if (entry.IsValid())
        {
            result.channels[c] = entry;
        }
        else if (IsTexCoord(c) && lastTexCoord.IsValid())
        {
            result.channels[c] = lastTexCoord;
        }
        else
        {
            // The default stream takes its number at the first gap; later gaps reuse it.
            if (defaultStream < 0)
                defaultStream = nextStream++;
            result.channels[c] = ChannelInfo{static_cast<uint8_t>(defaultStream), DefaultStreamOffset(c), kVertexFormatColor, 4};
        }
    }
    return result;
}

VertexDeclaration* MeshVertexFormat::CreateVertexDeclaration(GfxDevice& device, uint32_t mask, const MeshVertexFormat* second) const
{
    return device.GetVertexDeclaration(BuildDeclarationChannels(mask, second));
}

int CountStreamsForMask(const MeshVertexFormat& format, uint32_t mask)
{
    int streams = 0;
    const uint32_t present = mask & format.GetAvailableChannels();
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (present & (1u << c))
            streams = std::max(streams, format.GetChannels().channels[c].stream + 1);
    return streams;
}

bool NeedsDefaultStream(uint32_t requestedMask, uint32_t availableMask)
{
    const uint32_t missing = requestedMask & ~availableMask;
    if (missing == 0)
        return false;
    if (missing & kNormalTangentColorMask)
        return true;
    if (availableMask & (1u << kShaderChannelTexCoord0))
        return false;
    // A texture coordinate below the lowest missing one can be borrowed.
    const uint32_t lowestMissing = missing & (~missing + 1);
    return (availableMask & kTexCoordMask & (lowestMissing - 1)) == 0;
}

uint32_t GetChannelsNeedingDefaults(uint32_t requestedMask, uint32_t availableMask)
{
    const uint32_t missing = requestedMask & ~availableMask;
    uint32_t result = missing & kNormalTangentColorMask;
    // Missing texture coordinates are reported together as the TexCoord0 bit, and only if the
    // layout lacks TexCoord0.
    if ((missing & kTexCoordMask) != 0 && (availableMask & (1u << kShaderChannelTexCoord0)) == 0)
        result |= 1u << kShaderChannelTexCoord0;
    return result;
}

// Map nodes stay in place when others are added, so a returned pointer holds until Clear or the
// end of the manager.
MeshVertexFormat* MeshVertexFormatManager::GetVertexFormat(const VertexChannelsInfo& channels)
{
    auto it = m_Formats.find(channels);
    if (it == m_Formats.end())
        it = m_Formats.emplace(channels, MeshVertexFormat(channels)).first;
    return &it->second;
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager manager;
    return manager;
}
