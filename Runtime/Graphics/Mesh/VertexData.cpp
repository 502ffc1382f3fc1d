/*
 * Keeps a mesh's vertices in one block of memory divided into streams, and converts, stores and
 * loads that block. The channel records and the vertex count are the source: UpdateStreams derives
 * strides, stream offsets, the channel mask and the data size from them and has to run after
 * either changes. SetLayout places channels and ends in UpdateStreams; the converting constructor,
 * Resize and ResetForOverwrite then allocate to the derived size. The two readers fill the records
 * from stored data, derive the streams and check them before they allocate. A failed allocation
 * leaves an object with no vertices and no block.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// An entry holds the stream in its high four bits and the channel in its low four. Storing plain c
// therefore puts the channels into stream 0 in number order.
constexpr VertexStreamsLayout MakeDefaultStreamsLayout()
{
    VertexStreamsLayout layout{};
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = static_cast<uint8_t>(c);
    return layout;
}

// The format goes into the low byte and the dimension byte into the high one, so dimension 3 adds
// 0x300.
constexpr uint16_t Entry(uint8_t format, uint8_t dimension) { return static_cast<uint16_t>(format | (dimension << 8)); }

const char* const kChannelNames[kShaderChannelCount] = {
    "vertices", "normals", "tangents", "colors", "uv", "uv2", "uv3", "uv4", "uv5", "uv6", "uv7", "uv8",
    "blend weights", "blend indices"};
} // namespace

const VertexStreamsLayout DefaultStreamsLayout = MakeDefaultStreamsLayout();
// Indexed by channel number, so the order has to match kChannelNames: position, normal, tangent,
// colour, eight texture coordinates, blend weights and blend indices.
const VertexChannelsLayout DefaultChannelsLayout = {{
    Entry(kVertexFormatFloat, 3), Entry(kVertexFormatFloat, 3), Entry(kVertexFormatFloat, 4), Entry(kVertexFormatColor, 4),
    Entry(kVertexFormatFloat, 2), Entry(kVertexFormatFloat, 2), Entry(kVertexFormatFloat, 2), Entry(kVertexFormatFloat, 2),
    Entry(kVertexFormatFloat, 2), Entry(kVertexFormatFloat, 2), Entry(kVertexFormatFloat, 2), Entry(kVertexFormatFloat, 2),
    Entry(kVertexFormatFloat, 4), Entry(kVertexFormatUInt32, 4)}};

const char* GetShaderChannelName(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kChannelNames[channel] : "unknown";
}

// ---- construction and the data block ----

bool VertexData::AllocateZeroed(uint64_t size)
{
    // Size 0 succeeds without a block, so callers tell failure by the return value and not by a
    // null m_Data. The spare bytes behind the data are allocated but not counted in the size.
    FreeData();
    if (size == 0)
        return true;
    m_Data = static_cast<uint8_t*>(AllocateLabeledZeroed(1, static_cast<size_t>(size) + kVertexDataSpareBytes, kVertexDataAlignment,
                                                         kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data != nullptr)
        return true;
    EmptyAfterFailedAllocation();
    return false;
}

// Leaves the first size bytes unset, so the caller must write all of them; only the spare bytes
// behind them are zeroed.
bool VertexData::AllocateForOverwrite(uint64_t size)
{
    FreeData();
    if (size == 0)
        return true;
    m_Data = static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(size) + kVertexDataSpareBytes, kMemVertexData, kVertexDataAlignment, __FILE__, __LINE__));
    if (m_Data == nullptr)
    {
        EmptyAfterFailedAllocation();
        return false;
    }
    std::memset(m_Data + size, 0, kVertexDataSpareBytes);
    return true;
}

// The channel records stay. With the vertex count at 0 UpdateStreams arrives at a data size of 0.
void VertexData::EmptyAfterFailedAllocation()
{
    // The memory reported itself; no byte count may outlive the missing block.
    FreeData();
    m_VertexCount = 0;
    UpdateStreams();
}

// The new block starts zeroed, so a channel in the mask that the source lacks reads as zero.
VertexData::VertexData(const VertexData& source, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
    : VertexData()
{
    SetLayout(source.m_VertexCount, channelMask, 0, streams, channels);
    AllocateZeroed(m_DataSize);
    if (source.m_Data == nullptr || m_Data == nullptr)
        return;
    // The raw copy needs equal sizes, channels and records. A source read from storage may hold
    // more bytes than its layout needs, and then takes the conversion although the layouts match.
    if (m_DataSize == source.m_DataSize && m_CurrentChannels == source.m_CurrentChannels && SameLayoutAs(source))
        std::memcpy(m_Data, source.m_Data, static_cast<size_t>(m_DataSize));
    else
        ConvertVertexChannels(m_VertexCount, channelMask & source.m_CurrentChannels, source.m_Streams, source.m_Channels, source.m_Data,
                              m_Streams, m_Channels, m_Data);
}

// Keeps the source's channel order and formats. A channel left out of the mask leaves no gap, as
// SetLayout packs the remaining ones again.
VertexData::VertexData(const VertexData& source, uint32_t channelMask)
    : VertexData(source, channelMask, source.GetStreamsLayout(), source.GetChannelsLayout())
{
}

// m_OwnsData moves together with m_Data, so the duty to free a block stays with the object that
// holds it.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_BatchableLayout, other.m_BatchableLayout);
    std::swap(m_OwnsData, other.m_OwnsData);
    std::swap(m_Data, other.m_Data);
}

// Takes the count and size but neither m_Data nor m_OwnsData, so m_DataSize can afterwards
// describe a block this object does not have.
void VertexData::CopyLayoutFrom(const VertexData& other)
{
    std::memcpy(m_Channels, other.m_Channels, sizeof(m_Channels));
    std::memcpy(m_Streams, other.m_Streams, sizeof(m_Streams));
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    m_BatchableLayout = other.m_BatchableLayout;
}

// Compares the records byte by byte, stream offsets included. Objects with the same formats but
// different vertex counts can therefore differ once a second stream is in use, as its offset
// depends on the count.
bool VertexData::SameLayoutAs(const VertexData& other) const
{
    return std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0 &&
           std::memcmp(m_Streams, other.m_Streams, sizeof(m_Streams)) == 0;
}

// ---- layout ----

void VertexData::UpdateStreams()
{
    // Rebuilds the derived fields from m_Channels and m_VertexCount alone. If a longer stored
    // block was read before, this sets m_DataSize back to what the layout needs.
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (!channel.IsValid())
            continue;
        const uint8_t size = GetChannelSize(channel);
        // The mask keeps the index inside m_Streams even for stored records not yet checked;
        // HasValidStoredLayout refuses those afterwards.
        StreamInfo& stream = m_Streams[channel.stream & (kMaxVertexStreams - 1)];
        m_VertexSize += size;
        m_CurrentChannels |= 1u << c;
        stream.channelMask |= 1u << c;
        stream.stride += size;
    }
    // The products are 64-bit so a huge vertex count cannot wrap the data size.
    uint64_t running = 0;
    for (StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        // A stream starts on a multiple of 16: after 10 vertices of 12 bytes the next one begins
        // at 128, not 120. The end of the last stream is not rounded.
        running = (running + 15) & ~uint64_t(15);
        stream.offset = static_cast<uint32_t>(running);
        running += static_cast<uint64_t>(m_VertexCount) * stream.stride;
    }
    m_DataSize = running;
    // The skin channels do not take part in dynamic batching.
    VertexChannelsInfo layout;
    std::memcpy(layout.channels, m_Channels, sizeof(m_Channels));
    m_BatchableLayout = IsStandardPackedVertexLayout(layout, kAllShaderChannelsMask & ~((1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices)));
}

// Kept channels retain their format but are placed again; added ones take format and dimension
// from the table. The bytes in m_Data are not touched, so a caller that has a block must convert
// it, as Resize does.
void VertexData::SetLayout(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& streams,
                           const VertexChannelsLayout& channels)
{
    addMask &= kAllShaderChannelsMask;
    m_VertexCount = vertexCount;
    // Removal comes before addition, so a channel in both masks is cleared and then set up afresh.
    // ResetForOverwrite relies on this to start from nothing.
    const uint32_t newMask = (m_CurrentChannels & ~removeMask) | addMask;
    m_CurrentChannels = newMask;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (removeMask & (1u << c))
            m_Channels[c] = ChannelInfo();

    // With one running offset per stream, the channels of a stream are packed without gaps in the
    // order the table names them.
    uint32_t runningOffset[kMaxVertexStreams] = {};
    uint32_t placed = 0;
    for (int k = 0; k < kShaderChannelCount && placed != newMask; ++k)
    {
        const int c = streams.channels[k] & 15;
        const int s = (streams.channels[k] >> 4) & (kMaxVertexStreams - 1);
        const uint32_t bit = 1u << c;
        // Four bits can also name 14 and 15, which are no channels. The placed mask keeps a
        // repeated entry from taking space twice.
        if (c >= kShaderChannelCount || (newMask & bit) == 0 || (placed & bit) != 0)
            continue;
        ChannelInfo& channel = m_Channels[c];
        channel.stream = static_cast<uint8_t>(s);
        channel.offset = static_cast<uint8_t>(runningOffset[s]);
        if (addMask & bit)
        {
            channel.format = channels.GetFormat(c);
            const uint8_t dimensionByte = channels.GetDimensionByte(c);
            // The low four bits hold the dimension, the high four an alternate one that is
            // replaced only if the table has one. A channel with 0x23 becomes 0x24 under table
            // entry 0x04, and 0x34 under 0x34.
            channel.dimension = static_cast<uint8_t>((channel.dimension & 0xF0) | (dimensionByte & 0x0F));
            if (dimensionByte & 0xF0)
                channel.dimension = static_cast<uint8_t>((dimensionByte & 0xF0) | (channel.dimension & 0x0F));
        }
        runningOffset[s] += GetChannelSize(channel);
        placed |= bit;
    }
    UpdateStreams();
}

void VertexData::Resize(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    // SetLayout overwrites the records in place, and the conversion further down needs the old
    // ones to find its source bytes.
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint64_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;
    const bool ownedOld = m_OwnsData;

    SetLayout(vertexCount, addMask, removeMask, streams, channels);
    if (vertexCount == 0)
    {
        FreeData();
        return;
    }
    // Stream offsets take part in the comparison. Growing from 10 to 20 vertices of 12 bytes
    // leaves a single stream at 0 but moves a second one from 128 to 240, so only the first case
    // can reallocate in place. A block that is not owned takes the copying path too.
    const bool sameLayout = std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
                            std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0;
    if (oldData != nullptr && ownedOld && sameLayout)
    {
        m_Data = static_cast<uint8_t*>(ReallocateLabeled(oldData, static_cast<size_t>(m_DataSize) + kVertexDataSpareBytes, kVertexDataAlignment,
                                                         kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Data == nullptr)
        {
            // A failed reallocation keeps the old block: it goes too.
            FreeLabeled(oldData, kMemVertexData);
            EmptyAfterFailedAllocation();
            return;
        }
        // When the block grows, the old spare bytes become vertex data, so clearing starts at
        // oldSize and runs through the new spare bytes.
        if (m_DataSize > oldSize)
            std::memset(m_Data + oldSize, 0, static_cast<size_t>(m_DataSize - oldSize) + kVertexDataSpareBytes);
        else
            std::memset(m_Data + m_DataSize, 0, kVertexDataSpareBytes);
        return;
    }
    // The old block is detached first: AllocateZeroed begins with FreeData, which must not release
    // the bytes still to be converted.
    m_Data = nullptr;
    m_OwnsData = true;
    AllocateZeroed(m_DataSize);
    if (oldData != nullptr)
    {
        // Only vertices and channels present on both sides are converted; the others keep the
        // zeros of the new block. If the allocation failed, an owned old block is released all the
        // same and its vertices are lost.
        if (m_Data != nullptr)
            ConvertVertexChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData, m_Streams,
                                  m_Channels, m_Data);
        if (ownedOld)
            FreeLabeled(oldData, kMemVertexData);
    }
}

// Unlike Resize, this keeps nothing of the old vertices or channels. The caller has to write every
// channel of every vertex, since the stream bytes are not zeroed.
void VertexData::ResetForOverwrite(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    FreeData();
    SetLayout(vertexCount, channelMask, kAllShaderChannelsMask, streams, channels);
    if (m_VertexCount == 0 || m_DataSize == 0)
        return;
    m_Data = static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(m_DataSize) + kVertexDataSpareBytes, kMemVertexData, kVertexDataAlignment, __FILE__, __LINE__));
    if (m_Data == nullptr)
    {
        EmptyAfterFailedAllocation();
        return;
    }
#if NUVRO_DEBUG_ASSERTIONS
    // A byte the caller forgets to write shows as a pattern, not as a zero that passes.
    std::memset(m_Data, 0xCD, static_cast<size_t>(m_DataSize));
#endif
    // Streams lie in offset order; what no stream covers is zeroed.
    uint64_t covered = 0;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        // Clears the padding in front of this stream, such as bytes 120 to 127 before a stream at
        // 128.
        std::memset(m_Data + covered, 0, static_cast<size_t>(stream.offset - covered));
        covered = stream.offset + static_cast<uint64_t>(m_VertexCount) * stream.stride;
    }
    // The last stream ends at m_DataSize, so what is left to clear here are the spare bytes.
    std::memset(m_Data + covered, 0, static_cast<size_t>(m_DataSize + kVertexDataSpareBytes - covered));
}

// Sets up the layout only: m_DataSize is computed, but no block is allocated for it.
void VertexData::InitSingleChannel(uint32_t vertexCount, int channel, uint8_t format, int dimension)
{
    Assert(channel >= 0 && channel < kShaderChannelCount);
    FreeData();
    ClearChannels();
    m_VertexCount = vertexCount;
    m_Channels[channel].format = format;
    SetChannelDimension(m_Channels[channel], dimension);
    UpdateStreams();
}

// Gives a table from which SetLayout places the present channels in their present order again.
// Absent channels are listed as well, so that one added later finds an entry.
VertexStreamsLayout VertexData::GetStreamsLayout() const
{
    VertexStreamsLayout layout{};
    if (IsInChannelOrder())
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
            layout.channels[c] = static_cast<uint8_t>((m_Channels[c].stream << 4) | c);
        return layout;
    }
    // The keys sort by stream, then offset, then channel. Stream 1, offset 12 and channel 4 make
    // 0x01000C04, which ends up as table entry 0x14.
    uint32_t keys[kShaderChannelCount];
    int count = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (HasChannel(c))
            keys[count++] = (uint32_t(m_Channels[c].stream) << 24) | (uint32_t(m_Channels[c].offset) << 8) | uint32_t(c);
    // At most 14 keys: an insertion sort.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && keys[j - 1] > keys[j]; --j)
            std::swap(keys[j - 1], keys[j]);
    int k = 0;
    for (int i = 0; i < count; ++i)
        layout.channels[k++] = static_cast<uint8_t>(((keys[i] >> 24) << 4) | (keys[i] & 0xFF));
    // Absent channels go to the end with stream 0, so they cannot move the present ones.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!HasChannel(c))
            layout.channels[k++] = static_cast<uint8_t>(c);
    return layout;
}

VertexChannelsLayout VertexData::GetChannelsLayout() const
{
    VertexChannelsLayout layout{};
    // The dimension byte is passed on whole, so the alternate dimension in its high bits survives
    // the round trip through SetLayout.
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.Set(c, m_Channels[c].format, m_Channels[c].dimension);
    return layout;
}

// Checks that offsets do not fall as channel numbers rise, for each stream by itself. With the
// tangent at 36 and the colour, the next channel, at 24 the answer is false. Equal offsets pass.
bool VertexData::IsInChannelOrder() const
{
    int lastOffset[kMaxVertexStreams] = {};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!HasChannel(c))
            continue;
        const int s = m_Channels[c].stream & (kMaxVertexStreams - 1);
        if (m_Channels[c].offset < lastOffset[s])
            return false;
        lastOffset[s] = m_Channels[c].offset;
    }
    return true;
}

// ---- data access ----

void VertexData::FillVertices(uint32_t firstVertex, uint32_t count, uint32_t mask)
{
    // Gives vertices neutral values: zero for the channels in the mask, except that colour becomes
    // white.
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // firstVertex is below the count here, so the subtraction cannot wrap: with 10 vertices, a
    // first vertex of 8 and a count of 0xFFFFFFFF give 2.
    count = std::min(count, m_VertexCount - firstVertex);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & m_CurrentChannels & (1u << c)) == 0)
            continue;
        if (c == kShaderChannelColor)
        {
            FillColorsWhite(firstVertex, count);
            continue;
        }
        const StrideIterator it = GetChannelIterator(c, firstVertex);
        const uint8_t size = GetChannelSize(m_Channels[c]);
        for (uint32_t v = 0; v < count; ++v)
            std::memset(it.As<uint8_t>(v), 0x00, size);
    }
}

// Expects an existing block and a range already clamped by FillVertices; it checks neither.
void VertexData::FillColorsWhite(uint32_t firstVertex, uint32_t count)
{
    constexpr uint32_t kColorBit = 1u << kShaderChannelColor;
    // Opaque white as floats, converted to whatever format the colours are stored in.
    const std::vector<float> white(size_t(count) * 4, 1.0f);
    ChannelInfo whiteChannels[kShaderChannelCount] = {};
    whiteChannels[kShaderChannelColor].format = kVertexFormatFloat;
    whiteChannels[kShaderChannelColor].dimension = 4;
    StreamInfo whiteStreams[kMaxVertexStreams] = {};
    whiteStreams[0].channelMask = kColorBit;
    whiteStreams[0].stride = 4 * sizeof(float);
    // The streams as if they started at the first vertex filled.
    StreamInfo streams[kMaxVertexStreams];
    // The conversion call takes no first vertex, so the offsets in this local copy move instead:
    // vertex 8 at stride 36 lies 288 bytes further on. m_Streams itself stays unchanged.
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        streams[s] = m_Streams[s];
        streams[s].offset += firstVertex * streams[s].stride;
    }
    ConvertVertexChannels(count, kColorBit, whiteStreams, whiteChannels, reinterpret_cast<const uint8_t*>(white.data()), streams, m_Channels, m_Data);
}

void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (const StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        uint8_t* vertex = m_Data + stream.offset;
        for (uint32_t v = 0; v < m_VertexCount; ++v, vertex += stream.stride)
        {
            uint8_t* position = vertex;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& channel = m_Channels[c];
                const int dimension = GetChannelDimension(channel);
                // Components are reversed one by one, so the order of x, y and z stays: the float
                // bytes 3F 80 00 00 become 00 00 80 3F.
                if (channel.format == kVertexFormatFloat)
                    for (int k = 0; k < dimension; ++k)
                        std::reverse(position + 4 * k, position + 4 * k + 4);
                else if (channel.format == kVertexFormatFloat16)
                    for (int k = 0; k < dimension; ++k)
                        std::swap(position[2 * k], position[2 * k + 1]);
                position += GetChannelSize(channel);
            }
        }
    }
}

// An absent channel or an object without data gives a default iterator, while firstVertex is not
// compared with the vertex count. Stream offset 128, channel offset 12, vertex 3 and stride 20
// lead to byte 200.
StrideIterator VertexData::GetChannelIterator(int channel, uint32_t firstVertex) const
{
    StrideIterator it;
    if (m_Data == nullptr || channel < 0 || channel >= kShaderChannelCount || !HasChannel(channel))
        return it;
    const ChannelInfo& info = m_Channels[channel];
    const StreamInfo& stream = m_Streams[info.stream];
    it.pointer = m_Data + stream.offset + info.offset + static_cast<size_t>(firstVertex) * stream.stride;
    it.stride = stream.stride;
    return it;
}

// For callers that read one fixed type: the format must match exactly, while extra components are
// accepted because the stride steps over them.
StrideIterator VertexData::GetChannelIterator(int channel, uint8_t format, int minimumDimension, uint32_t firstVertex) const
{
    if (channel < 0 || channel >= kShaderChannelCount || m_Channels[channel].format != format ||
        GetChannelDimension(m_Channels[channel]) < minimumDimension)
        return StrideIterator();
    return GetChannelIterator(channel, firstVertex);
}

// ---- channel records and device adaptation ----

uint32_t BuildChannelInfo(ChannelInfo* outChannels, const VertexChannelsLayout& formats, uint32_t mask, uint32_t extraMask)
{
    return BuildChannelInfo(outChannels, formats, mask, 0, extraMask);
}

// Describes one packed stream and returns its stride. A channel in both mask and defaultMask uses
// formats. Entries of outChannels that are in none of the masks are not written, so their old
// contents stay.
uint32_t BuildChannelInfo(ChannelInfo* outChannels, const VertexChannelsLayout& formats, uint32_t mask, uint32_t defaultMask, uint32_t aliasMask)
{
    const uint32_t all = mask | defaultMask | aliasMask;
    uint32_t stride = 0;
    ChannelInfo last;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= all; ++c)
    {
        const uint32_t bit = 1u << c;
        ChannelInfo& channel = outChannels[c];
        if ((mask | defaultMask) & bit)
        {
            const VertexChannelsLayout& table = (mask & bit) ? formats : DefaultChannelsLayout;
            channel.stream = 0;
            channel.offset = static_cast<uint8_t>(stride);
            channel.format = table.GetFormat(c);
            channel.dimension = table.GetDimensionByte(c);
            stride += GetChannelSize(channel);
            last = channel;
        }
        else if (aliasMask & bit)
        {
            // An alias takes no bytes of its own but repeats the record of the nearest placed
            // channel before it. With position in mask and normal in aliasMask, the normal reads
            // the position's bytes at offset 0.
            channel = last;
        }
    }
    return stride;
}

uint32_t BuildDefaultChannelInfo(ChannelInfo* outChannels, uint32_t mask, uint32_t extraMask)
{
    return BuildChannelInfo(outChannels, DefaultChannelsLayout, mask, extraMask);
}

namespace
{
// Bit dimension - 1 stands for a dimension, so three components test the value 4. Dimension 0 is
// refused before it can reach the shift.
bool IsDimensionSupported(const GraphicsCaps& caps, uint8_t format, int dimension)
{
    return format < kVertexFormatCount && dimension >= 1 && (caps.vertexFormatMasks[format] & (1 << (dimension - 1))) != 0;
}

// The next format to try; the format itself when there is none.
uint8_t FallbackFormat(uint8_t format)
{
    // Integers widen to integers, and the other formats move towards float. Every chain ends in a
    // format that maps to itself, so the loop in AdaptVertexFormatsToDevice comes to an end.
    switch (format)
    {
        case kVertexFormatUInt8: return kVertexFormatUInt16;
        case kVertexFormatUInt16: return kVertexFormatUInt32;
        case kVertexFormatSInt8: return kVertexFormatSInt16;
        case kVertexFormatSInt16: return kVertexFormatSInt32;
        case kVertexFormatUNorm8:
        case kVertexFormatSNorm8: return kVertexFormatFloat16;
        case kVertexFormatFloat16:
        case kVertexFormatColor:
        case kVertexFormatUNorm16:
        case kVertexFormatSNorm16: return kVertexFormatFloat;
        default: return format;
    }
}
} // namespace

// Only proposes a layout and a mask of the channels that differ; the vertex data is not converted
// here. Float channels are accepted without asking the caps.
void AdaptVertexFormatsToDevice(const GraphicsCaps& caps, const VertexData& vertexData, VertexChannelsLayout& outChannelsLayout, uint32_t& outChangedMask)
{
    outChannelsLayout = vertexData.GetChannelsLayout();
    outChangedMask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!vertexData.HasChannel(c))
            continue;
        const ChannelInfo& channel = vertexData.GetChannel(c);
        uint8_t format = channel.format;
        int dimension = GetChannelDimension(channel);
        if (format == kVertexFormatFloat || IsDimensionSupported(caps, format, dimension))
            continue;
        for (;;)
        {
            // One more component is tried before a wider format because it costs less: three
            // UNorm8 become four, 4 bytes, where three Float16 would take 6.
            if (dimension <= 3 && IsDimensionSupported(caps, format, dimension + 1))
            {
                ++dimension;
                break;
            }
            const uint8_t next = FallbackFormat(format);
            if (next == format)
                break;  // 32-bit integers have nowhere further to go
            // The alternate dimension counts only on the fall to float: a dimension byte of 0x34
            // then goes from four components to three.
            if (next == kVertexFormatFloat && GetChannelAlternateDimension(channel) != 0)
                dimension = GetChannelAlternateDimension(channel);
            format = next;
            if (format == kVertexFormatFloat || IsDimensionSupported(caps, format, dimension))
                break;
        }
        if (format != channel.format || dimension != GetChannelDimension(channel))
        {
            outChannelsLayout.Set(c, format, static_cast<uint8_t>((channel.dimension & 0xF0) | dimension));
            outChangedMask |= 1u << c;
        }
    }

    // Without this capability a skinned mesh needs position, normal and tangent as plain floats,
    // even where the loop above accepted a packed format.
    if (vertexData.HasChannel(kShaderChannelBlendIndices) && !caps.hasNonFloatSkinnedPositions)
    {
        const int channels[3] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent};
        const int dimensions[3] = {3, 3, 4};
        for (int i = 0; i < 3; ++i)
        {
            const int c = channels[i];
            if (!vertexData.HasChannel(c))
                continue;
            // Tests the proposed layout and not the stored one, as the loop above may already have
            // changed the channel.
            if (outChannelsLayout.GetFormat(c) == kVertexFormatFloat && (outChannelsLayout.GetDimensionByte(c) & 0x0F) == dimensions[i])
                continue;
            outChannelsLayout.Set(c, kVertexFormatFloat, static_cast<uint8_t>((vertexData.GetChannel(c).dimension & 0xF0) | dimensions[i]));
            outChangedMask |= 1u << c;
        }
    }
}

// ---- stream form ----

void VertexData::TransferWrite(StreamWriteTransfer& transfer) const
{
    // TransferRead expects exactly this order and these widths. The streams are not written, as
    // the reader derives them from the channels.
    transfer.Write<uint32_t>(m_VertexCount);
    transfer.WriteCount(kShaderChannelCount);
    for (const ChannelInfo& channel : m_Channels)
    {
        transfer.Write<uint8_t>(channel.stream);
        transfer.Write<uint8_t>(channel.offset);
        transfer.Write<uint8_t>(channel.format);
        transfer.Write<uint8_t>(channel.dimension);
    }
    transfer.Align();
    // Without a block the size is written as 0 although the vertex count and channels keep their
    // values. If there are vertices, TransferRead accepts that only with mayStreamData.
    const uint64_t size = m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypelessData(static_cast<int32_t>(size), m_Data);
}

void VertexData::RejectStoredData(const char* reason)
{
    ErrorString(reason);
    FreeData();
    ClearChannels();
    m_VertexCount = 0;
    UpdateStreams();
}

// Has to run after UpdateStreams, whose strides it compares with. A channel of 16 bytes at offset
// 24 ends at 40 and is refused in a stream of stride 36.
bool VertexData::HasValidStoredLayout() const
{
    // Every present channel lies inside its stream's vertex, so no iterator reads past
    // the stream of the last vertex.
    for (const ChannelInfo& channel : m_Channels)
    {
        if (channel.stream >= kMaxVertexStreams || channel.format >= kVertexFormatCount)
            return false;
        // A present channel of dimension 0 has no bytes: a vertex count under it would
        // cost nothing to store and any amount once the channel is widened for a device.
        if (channel.IsValid() && GetChannelDimension(channel) == 0)
            return false;
        if (channel.IsValid() && uint32_t(channel.offset) + GetChannelSize(channel) > m_Streams[channel.stream].stride)
            return false;
    }
    return true;
}

bool VertexData::TransferRead(StreamReadTransfer& transfer, bool mayStreamData)
{
    FreeData();
    ClearChannels();
    m_VertexCount = transfer.Read<uint32_t>();
    int32_t storedChannels = 0;
    if (!transfer.ReadCount(storedChannels, 4))
        return false;
    // Records past the known channels are read as well, because the data behind them would
    // otherwise be looked for at the wrong position.
    for (int32_t i = 0; i < storedChannels; ++i)
    {
        ChannelInfo channel;
        channel.stream = transfer.Read<uint8_t>();
        channel.offset = transfer.Read<uint8_t>();
        channel.format = transfer.Read<uint8_t>();
        channel.dimension = transfer.Read<uint8_t>();
        // Only the first 14 stored records name channels this layout has.
        if (i < kShaderChannelCount)
            m_Channels[i] = channel;
    }
    transfer.Align();
    UpdateStreams();
    if (!HasValidStoredLayout())
    {
        RejectStoredData("Vertex data has an invalid channel layout.");
        transfer.MarkFailed();
        return false;
    }

    // The stored bytes must cover vertexCount x stride of every stream; a shorter block
    // would let later reads run past the allocation.
    // Every stored vertex takes a byte at least, also under a layout without channels.
    const uint64_t required = std::max<uint64_t>(m_DataSize, m_VertexCount);
    int32_t storedBytes = transfer.Read<int32_t>();
    // The layout is accepted with m_Data still null; the bytes have to be supplied separately
    // before the vertices can be used.
    if (mayStreamData && storedBytes == 0 && !transfer.HasFailed())
        return true;
    // The sign is tested before the casts, which would turn -1 into a huge count. Comparing with
    // the remaining bytes keeps a false count from causing a large allocation.
    if (transfer.HasFailed() || storedBytes < 0 || static_cast<uint64_t>(storedBytes) < required ||
        static_cast<uint64_t>(storedBytes) > transfer.GetRemaining())
    {
        ErrorString(FormatString("Vertex data holds %d bytes but its layout needs %llu.", storedBytes,
                                 static_cast<unsigned long long>(required)).c_str());
        ClearChannels();
        m_VertexCount = 0;
        UpdateStreams();
        transfer.MarkFailed();
        return false;
    }
    // The stored count may be larger than the layout needs; the extra bytes are kept and counted.
    m_DataSize = static_cast<uint64_t>(storedBytes);
    // The bytes were checked to lie in the stream: the read fills the block, which is
    // not zeroed first. Should it fail after all, the block is zeroed, not left unread.
    if (!AllocateForOverwrite(m_DataSize))
    {
        transfer.MarkFailed();
        return false;
    }
    if (!transfer.TransferTypelessData(storedBytes, m_Data) && m_Data != nullptr)
        std::memset(m_Data, 0, static_cast<size_t>(m_DataSize));
    return !transfer.HasFailed();
}

// ---- type tree and checked read ----

namespace
{
constexpr int kVertexDataVersion = 2;
// Channels of the version-1 mask and channel list, in their stored order.
constexpr int kLegacyChannelCount = 6;
// Bit k of the old mask means channel kLegacyToChannel[k], so bit 2 is the colour and bit 5 the
// tangent.
constexpr int kLegacyToChannel[kLegacyChannelCount] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor,
                                                       kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelTangent};

// The stored channel list: its first entries and its last one, which old data keeps the
// tangent in.
struct StoredChannels
{
    ChannelInfo entries[kShaderChannelCount] = {};
    ChannelInfo last;
    int32_t count = 0;
    bool present = false;

    // Records past the array are still counted and kept in last, so count can exceed the array and
    // code that reads entries has to clamp it.
    void Add(const ChannelInfo& channel)
    {
        if (count < kShaderChannelCount)
            entries[count] = channel;
        last = channel;
        ++count;
    }
};

// These names and types repeat the ones in TransferTypeTree and have to stay equal to them.
void ReadChannelInfo(CheckedReadTransfer& transfer, ChannelInfo& channel)
{
    transfer.TransferBasic(channel.stream, "stream", "UInt8");
    transfer.TransferBasic(channel.offset, "offset", "UInt8");
    transfer.TransferBasic(channel.format, "format", "UInt8");
    transfer.TransferBasic(channel.dimension, "dimension", "UInt8");
}

void ReadStoredChannels(CheckedReadTransfer& transfer, StoredChannels& stored)
{
    if (transfer.BeginField("m_Channels", "vector", nullptr, true) == kFieldAbsent)
        return;
    // Set for an empty list too, which keeps the caller from falling back to the old channel mask.
    stored.present = true;
    int32_t count = 0;
    if (transfer.BeginArray("Array", "Array", count) != 0)
    {
        // The bounds check ends the loop early when a false count runs past the data.
        for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
        {
            ChannelInfo channel;
            if (transfer.BeginField("data", "ChannelInfo", nullptr, true) != kFieldAbsent)
            {
                ReadChannelInfo(transfer, channel);
                transfer.EndField();
            }
            // Added even if the record is absent, so that the channels after it keep their
            // positions.
            stored.Add(channel);
        }
        transfer.EndArray();
    }
    transfer.EndField();
}

// The oldest form: a mask of the six legacy channels, packed in one stream in legacy order.
void BuildFromLegacyMask(uint32_t mask, StoredChannels& stored)
{
    // A channel missing from the mask still adds an empty record, so the count is always 6 and
    // TransferCheckedRead takes its legacy branch. Mask 0x23, which is position, normal and
    // tangent, gives offsets 0, 12 and 24.
    uint32_t offset = 0;
    for (int k = 0; k < kLegacyChannelCount; ++k)
    {
        ChannelInfo channel;
        if (mask & (1u << k))
        {
            const uint16_t entry = DefaultChannelsLayout.channels[kLegacyToChannel[k]];
            channel.stream = 0;
            channel.offset = static_cast<uint8_t>(offset);
            channel.format = static_cast<uint8_t>(entry & 0xFF);
            channel.dimension = static_cast<uint8_t>(entry >> 8);
            offset += GetChannelSize(channel);
        }
        stored.Add(channel);
    }
}
} // namespace

// Describes the fields in their current version. TransferCheckedRead looks them up by the same
// names, so a changed field has to change in both places.
void VertexData::TransferTypeTree(TypeTreeTransfer& transfer, const char* name) const
{
    transfer.BeginField(name, "VertexData", this, 0);
    transfer.SetVersion(kVertexDataVersion);
    transfer.TransferBasic("m_VertexCount", "unsigned int", &m_VertexCount, 4);
    transfer.BeginField("m_Channels", "vector", m_Channels, 0);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    transfer.BeginField("data", "ChannelInfo", m_Channels, 0);
    transfer.TransferBasic("stream", "UInt8", nullptr, 1);
    transfer.TransferBasic("offset", "UInt8", nullptr, 1);
    transfer.TransferBasic("format", "UInt8", nullptr, 1);
    transfer.TransferBasic("dimension", "UInt8", nullptr, 1);
    transfer.EndField();
    transfer.EndArray();
    transfer.EndField();
    transfer.Align();
    transfer.TransferTypeless(&m_DataSize, "m_DataSize", 0);
    transfer.EndField();
}

void VertexData::RejectMissingData()
{
    // The message is built before RejectStoredData clears the layout, so it still shows the size
    // that was needed.
    RejectStoredData(FormatString("Vertex data holds 0 bytes but its layout needs %llu.",
                                  static_cast<unsigned long long>(std::max<uint64_t>(m_DataSize, m_VertexCount))).c_str());
}

bool VertexData::TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, bool mayStreamData)
{
    // An absent field is no error: the object stays as it was.
    if (transfer.BeginField(name, "VertexData", nullptr, true) == kFieldAbsent)
        return true;
    transfer.SetVersion(kVertexDataVersion);
    const bool legacy = transfer.IsStoredVersionAtMost(1);

    uint32_t vertexCount = m_VertexCount;
    transfer.TransferBasic(vertexCount, "m_VertexCount", "unsigned int");
    StoredChannels stored;
    ReadStoredChannels(transfer, stored);
    // Version 1 data without a channel list has only a mask; where the list is present, it is used
    // instead.
    if (legacy && !stored.present)
    {
        uint32_t mask = 0;
        transfer.TransferBasic(mask, "m_CurrentChannels", "unsigned int");
        BuildFromLegacyMask(mask, stored);
    }

    ClearChannels();
    if (legacy && stored.count > 5)
    {
        // Legacy order: position, normal, the colour and texture coordinates, and the
        // tangent last.
        m_Channels[kShaderChannelVertex] = stored.entries[0];
        m_Channels[kShaderChannelNormal] = stored.entries[1];
        m_Channels[kShaderChannelTangent] = stored.last;
        // Entries move up by one because the tangent occupies channel 2. Of six records, entries
        // 2, 3 and 4 become the colour and the first two texture coordinates, and the sixth is
        // left out here as the tangent.
        for (int32_t i = 2; i < stored.count - 1 && i + 1 < kShaderChannelCount; ++i)
            m_Channels[i + 1] = stored.entries[i];
        ChannelInfo& color = m_Channels[kShaderChannelColor];
        // UpdateStreams below reads the dimension, so a legacy colour is set to four components
        // first.
        if (color.format == kVertexFormatColor && color.IsValid())
            SetChannelDimension(color, 4);
    }
    else
        for (int32_t i = 0; i < std::min<int32_t>(stored.count, kShaderChannelCount); ++i)
            m_Channels[i] = stored.entries[i];
    m_VertexCount = vertexCount;
    UpdateStreams();

    bool accepted = true;
    int32_t storedBytes = 0;
    if (transfer.GetCachedReader().IsOutOfBounds() || !HasValidStoredLayout())
    {
        RejectStoredData("Vertex data has an invalid channel layout.");
        accepted = false;
    }
    else if (transfer.TransferTypeless(storedBytes, "m_DataSize"))
    {
        // The bytes must cover every stream of the stored layout, and every vertex takes a
        // byte at least, also under a layout without channels.
        const uint64_t required = std::max<uint64_t>(m_DataSize, m_VertexCount);
        if (mayStreamData && storedBytes == 0 && !transfer.GetCachedReader().IsOutOfBounds())
        {
            // The layout alone: the bytes lie in a resource file.
        }
        else if (transfer.GetCachedReader().IsOutOfBounds() || static_cast<uint64_t>(storedBytes) < required)
        {
            RejectStoredData(FormatString("Vertex data holds %d bytes but its layout needs %llu.", storedBytes,
                                          static_cast<unsigned long long>(required)).c_str());
            accepted = false;
        }
        else
        {
            m_DataSize = static_cast<uint64_t>(storedBytes);
            // The block is zeroed first, unlike in TransferRead, so a read that stops short leaves
            // zeros behind.
            if (AllocateZeroed(m_DataSize))
                transfer.TransferTypelessData(storedBytes, m_Data);
            else
                accepted = false;
        }
    }
    // Refused data comes through here as well, since the field opened at the top has to be closed
    // before returning.
    transfer.EndField();

    if (accepted && legacy && m_Data != nullptr && HasChannel(kShaderChannelTangent))
    {
        // Old data kept the tangent behind the other channels: lay it out in channel order.
        VertexData canonical(*this, m_CurrentChannels, GetStreamsLayout(), GetChannelsLayout());
        Swap(canonical);
    }
    // The bounds are checked once more because the vertex bytes were read after the earlier
    // checks.
    return accepted && !transfer.GetCachedReader().IsOutOfBounds();
}
