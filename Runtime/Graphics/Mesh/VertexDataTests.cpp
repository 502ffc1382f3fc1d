/*
 * Checks the vertex block from layout through resizing, filling, copying and adapting formats to a
 * device, to both ways of storing and reading it. Most tests lay out a small block, put
 * recognisable values in it, run one operation and compare offsets, strides and bytes with figures
 * worked out by hand. The reading tests build their input with a stream writer; the checked ones
 * also need a type tree whose fields follow the same order as the written bytes. Refused reads are
 * expected to leave an empty block and a logged message.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

// The allocation test asks for more memory than there is: under the address and thread
// checkers too the allocator answers null instead of ending the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// Each sanitizer runtime looks for a hook with its own fixed name, hence two functions, with C
// linkage to keep the names unmangled.
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
// In the default formats these take 12 + 12 + 8 = 32 bytes a vertex.
constexpr uint32_t kPositionNormalUV = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord0);

// Builds a placement list from bytes in placing order. The low four bits name the channel and the
// high four the stream, so 0x14 puts channel 4, the first texture pair, in stream 1. Takes at most
// kShaderChannelCount entries.
VertexStreamsLayout StreamsOf(std::initializer_list<uint8_t> placed)
{
    VertexStreamsLayout layout{};
    int k = 0;
    for (uint8_t b : placed)
        layout.channels[k++] = b;
    // Entries left at zero would name channel 0 in stream 0, which is the position, so the rest
    // are filled with a number past the last channel.
    for (; k < kShaderChannelCount; ++k)
        layout.channels[k] = 0x0F;  // names no channel
    return layout;
}

// Vertex v gets (v, v + 0.5, -v), so vertex 3 holds (3, 3.5, -3) and a value found later tells
// which vertex it came from. The block must store positions as three floats, since the format is
// not checked here.
void FillPositions(VertexData& data)
{
    const StrideIterator it = data.GetChannelIterator(kShaderChannelVertex);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
    {
        float* p = it.As<float>(v);
        p[0] = float(v);
        p[1] = float(v) + 0.5f;
        p[2] = -float(v);
    }
}
} // namespace

TEST(VertexData, SingleStreamLayoutPacksChannelsInOrder)
{
    VertexData data;
    data.Resize(5, kPositionNormalUV, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    EXPECT_EQ(32u, data.GetStream(0).stride);
    EXPECT_EQ(0, data.GetChannel(kShaderChannelVertex).offset);
    EXPECT_EQ(12, data.GetChannel(kShaderChannelNormal).offset);
    EXPECT_EQ(24, data.GetChannel(kShaderChannelTexCoord0).offset);
    EXPECT_EQ(32u * 5, data.GetDataSize());
    EXPECT_EQ(32u, data.GetVertexSize());
    EXPECT_EQ(kPositionNormalUV, data.GetChannelMask());
    EXPECT_TRUE(data.IsBatchableLayout());

    // The block is 32-byte aligned and its 16 spare bytes are zero.
    ASSERT_NE(nullptr, data.GetData());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data.GetData()) % 32);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(0, data.GetData()[data.GetDataSize() + i]);
}

TEST(VertexData, SecondStreamStartsOnSixteenBytes)
{
    VertexData data;
    // Position in stream 0 (12 bytes), two UVs in stream 1 (8 bytes... one UV).
    data.SetLayout(3, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0), 0,
                   StreamsOf({0x00, 0x14}), DefaultChannelsLayout);
    EXPECT_EQ(12u, data.GetStream(0).stride);
    EXPECT_EQ(8u, data.GetStream(1).stride);
    EXPECT_EQ(0u, data.GetStream(0).offset);
    // Stream 0 ends at 3 x 12 = 36, and the next multiple of 16 is 48. Stream 1 adds 3 x 8 = 24
    // bytes, which gives 72; the end of the last stream is not rounded up.
    EXPECT_EQ(48u, data.GetStream(1).offset);
    EXPECT_EQ(72u, data.GetDataSize());
    // A stream without channels keeps offset 0 and does not point at the end of the block.
    EXPECT_EQ(0u, data.GetStream(2).offset);
    EXPECT_FALSE(data.IsBatchableLayout());
}

TEST(VertexData, SetLayoutPlacesEachChannelOnceAndSkipsOthers)
{
    VertexData data;
    // Normal twice, a channel outside the mask first: each channel is placed once.
    data.SetLayout(1, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal), 0,
                   StreamsOf({kShaderChannelColor, kShaderChannelNormal, kShaderChannelNormal, kShaderChannelVertex}), DefaultChannelsLayout);
    // Offsets follow the placing order, not the channel index: the normal comes first at 0 and the
    // position follows its 12 bytes. The repeated normal takes no room, so the stride stays 24.
    EXPECT_EQ(0, data.GetChannel(kShaderChannelNormal).offset);
    EXPECT_EQ(12, data.GetChannel(kShaderChannelVertex).offset);
    // Being named in the placement list does not add a channel; the mask decides which ones exist.
    EXPECT_FALSE(data.GetChannel(kShaderChannelColor).IsValid());
    EXPECT_EQ(24u, data.GetStream(0).stride);

    const VertexStreamsLayout order = data.GetStreamsLayout();
    EXPECT_EQ(kShaderChannelNormal, order.channels[0]);
    EXPECT_EQ(kShaderChannelVertex, order.channels[1]);
    EXPECT_EQ(kShaderChannelTangent, order.channels[2]);  // absent channels follow in index order
    EXPECT_FALSE(data.IsInChannelOrder());
}

TEST(VertexData, ResizeKeepsDataAndZeroFillsGrowth)
{
    VertexData data;
    data.Resize(4, ShaderChannelBit(kShaderChannelVertex), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    FillPositions(data);
    // The mask only adds channels: with 0 the position stays and just the vertex count changes.
    data.Resize(10, 0, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    // Fetched after the resize, because growing may move the block and leave earlier pointers
    // dangling.
    const StrideIterator it = data.GetChannelIterator(kShaderChannelVertex);
    EXPECT_EQ(3.5f, it.As<float>(3)[1]);
    for (uint32_t v = 4; v < 10; ++v)
        EXPECT_EQ(0.0f, it.As<float>(v)[0]);

    // Adding a channel converts into a new block and keeps the old channel's values.
    data.Resize(10, ShaderChannelBit(kShaderChannelColor), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    EXPECT_EQ(-2.0f, data.GetChannelIterator(kShaderChannelVertex).As<float>(2)[2]);
    EXPECT_EQ(0u, *data.GetChannelIterator(kShaderChannelColor).As<uint32_t>(2));

    // A count of zero releases the block, after which iterators test false.
    data.Resize(0, 0, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    EXPECT_EQ(nullptr, data.GetData());
    EXPECT_FALSE(data.GetChannelIterator(kShaderChannelVertex));
    // Even an empty iterator has a stride of 1 and not 0.
    EXPECT_EQ(1u, data.GetChannelIterator(kShaderChannelVertex).stride);
}

// A block laid out for overwriting drops the old channels and gets the layout Resize
// would give; the bytes between the streams and the spare bytes after them are zero.
TEST(VertexData, ALayoutForOverwritingZeroesOnlyWhatNoStreamCovers)
{
    const uint32_t channels = ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0);
    const VertexStreamsLayout streams = StreamsOf({0x00, 0x14});
    VertexData resized;
    resized.Resize(3, channels, 0, streams, DefaultChannelsLayout);
    VertexData data;
    // Starts from other channels and another count, so anything kept from the old layout would
    // show in the comparison with the block built by Resize.
    data.Resize(5, ShaderChannelBit(kShaderChannelColor) | ShaderChannelBit(kShaderChannelNormal), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    // The old block is 5 x 16 = 80 bytes. If its memory is reused, the gap at 36 to 48 and the
    // first spare bytes from 72 hold 0xAB unless they are cleared.
    std::memset(data.GetData(), 0xAB, size_t(data.GetDataSize()));
    data.ResetForOverwrite(3, channels, streams, DefaultChannelsLayout);
    EXPECT_TRUE(data.SameLayoutAs(resized));
    EXPECT_EQ(channels, data.GetChannelMask());
    ASSERT_EQ(72u, data.GetDataSize());
    ASSERT_NE(nullptr, data.GetData());
    // Stream 0 ends at 36 bytes, stream 1 starts at 48 and ends at 72.
    for (size_t b = 36; b < 48; ++b)
        EXPECT_EQ(0, data.GetData()[b]) << "gap byte " << b;
    for (size_t b = 72; b < 72 + kVertexDataSpareBytes; ++b)
        EXPECT_EQ(0, data.GetData()[b]) << "spare byte " << b;

    // With no vertices the same call gives up the block, although channels are still asked for.
    data.ResetForOverwrite(0, channels, streams, DefaultChannelsLayout);
    EXPECT_EQ(nullptr, data.GetData());
    EXPECT_EQ(0u, data.GetVertexCount());
}

TEST(VertexData, FillVerticesWritesOpaqueWhiteForColorOnly)
{
    VertexData data;
    data.Resize(3, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    FillPositions(data);
    // Covers two vertices starting at index 1, so vertex 0 lies outside the range and must keep
    // its values.
    data.FillVertices(1, 2, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor));
    EXPECT_EQ(0xFFFFFFFFu, *data.GetChannelIterator(kShaderChannelColor).As<uint32_t>(1));
    EXPECT_EQ(0u, *data.GetChannelIterator(kShaderChannelColor).As<uint32_t>(0));
    // Vertex 2 had x = 2 before, so 0 here shows that channels other than the colour are filled
    // with zeros.
    EXPECT_EQ(0.0f, data.GetChannelIterator(kShaderChannelVertex).As<float>(2)[0]);
    EXPECT_EQ(0.0f, data.GetChannelIterator(kShaderChannelVertex).As<float>(0)[0]);
    // This is the check that shows vertex 0 was left alone: its x was 0 from the start, but a fill
    // would have cleared the 0.5 in y.
    EXPECT_EQ(0.5f, data.GetChannelIterator(kShaderChannelVertex).As<float>(0)[1]);
}

TEST(VertexData, TypedIteratorsDemandFormatAndDimension)
{
    VertexData data;
    data.Resize(2, ShaderChannelBit(kShaderChannelVertex), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    // Format and dimension must both match what is stored; no conversion is offered. A mismatch
    // and an absent channel give the same empty iterator, so callers need a single test.
    EXPECT_TRUE(data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3));
    EXPECT_FALSE(data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 4));
    EXPECT_FALSE(data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat16, 3));
    EXPECT_FALSE(data.GetChannelIterator(kShaderChannelNormal, kVertexFormatFloat, 3));
}

TEST(VertexData, CopyWithNewLayoutConverts)
{
    VertexData data;
    data.Resize(3, ShaderChannelBit(kShaderChannelVertex), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    FillPositions(data);
    VertexChannelsLayout halves = DefaultChannelsLayout;
    // Four halves take 8 bytes against 12 for three floats, so the copy has to convert each vertex
    // and cannot move the block as it is.
    halves.Set(kShaderChannelVertex, kVertexFormatFloat16, 4);
    VertexData copy(data, ShaderChannelBit(kShaderChannelVertex), DefaultStreamsLayout, halves);
    EXPECT_EQ(8u, copy.GetStream(0).stride);
    const uint16_t* v2 = copy.GetChannelIterator(kShaderChannelVertex).As<uint16_t>(2);
    // Vertex 2 has x = 2, which is 0x4000 as a half.
    EXPECT_EQ(0x4000, v2[0]);
    EXPECT_EQ(0x3C00, v2[3]);  // w of a position is 1

    // Without a layout argument the copy keeps the source's formats and placement, so the blocks
    // can be compared byte for byte.
    VertexData same(data, data.GetChannelMask());
    ASSERT_EQ(data.GetDataSize(), same.GetDataSize());
    EXPECT_EQ(0, std::memcmp(data.GetData(), same.GetData(), data.GetDataSize()));
}

TEST(VertexData, SwapEndiannessSwapsFloatComponentsOnly)
{
    VertexData data;
    data.Resize(1, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    uint8_t* bytes = data.GetData();
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    data.SwapEndianness();
    // Each of the three floats is reversed within its own four bytes. The colour at bytes 12 to 15
    // keeps its order, being a row of single bytes.
    const uint8_t expected[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 12, 13, 14, 15};
    EXPECT_EQ(0, std::memcmp(expected, bytes, 16));
}

TEST(VertexData, BuildChannelInfoAliasesExtraChannels)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    const uint32_t stride = BuildDefaultChannelInfo(channels, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor), ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord1));
    // Only the channels of the first mask take room, 12 + 4 bytes. Those of the second mask are
    // given the place and format of a channel already there, so several channels may read the same
    // bytes.
    EXPECT_EQ(16u, stride);
    EXPECT_EQ(0, channels[kShaderChannelNormal].offset);           // copies the position
    EXPECT_EQ(kVertexFormatFloat, channels[kShaderChannelNormal].format);
    EXPECT_EQ(12, channels[kShaderChannelTexCoord1].offset);       // copies the colour
    EXPECT_EQ(kVertexFormatColor, channels[kShaderChannelTexCoord1].format);
}

TEST(VertexData, AdaptFormatsToDevice)
{
    GraphicsCaps caps;
    // In each mask, bit n - 1 allows n components: 1 << 3 admits four only, 0xF admits one to
    // four, and 0 rules the format out.
    caps.vertexFormatMasks[kVertexFormatUInt8] = 1 << 3;       // x4 only
    caps.vertexFormatMasks[kVertexFormatFloat16] = 0;
    caps.vertexFormatMasks[kVertexFormatSNorm8] = 0;
    caps.vertexFormatMasks[kVertexFormatUInt32] = 0xF;

    struct Case { uint8_t format; uint8_t dimensionByte; uint8_t expectedFormat; int expectedDimension; };
    // Three UInt8 components are refused but four are allowed, so the channel is widened within
    // its format. SNorm8 is ruled out in every size, and so is Float16, which leaves float. In
    // 0x34 the low four bits give dimension 4 and the high four the alternate 3.
    const Case cases[] = {
        {kVertexFormatUInt8, 3, kVertexFormatUInt8, 4},
        {kVertexFormatSNorm8, 4, kVertexFormatFloat, 4},
        {kVertexFormatSNorm8, 0x34, kVertexFormatFloat, 3},  // the alternate dimension on the step to float
        {kVertexFormatFloat, 2, kVertexFormatFloat, 2},
    };
    for (const Case& c : cases)
    {
        VertexChannelsLayout formats = DefaultChannelsLayout;
        formats.Set(kShaderChannelTexCoord0, c.format, c.dimensionByte);
        VertexData data;
        data.SetLayout(1, ShaderChannelBit(kShaderChannelTexCoord0), 0, DefaultStreamsLayout, formats);
        VertexChannelsLayout adapted;
        uint32_t changed = 0;
        AdaptVertexFormatsToDevice(caps, data, adapted, changed);
        EXPECT_EQ(c.expectedFormat, adapted.GetFormat(kShaderChannelTexCoord0)) << int(c.format);
        EXPECT_EQ(c.expectedDimension, adapted.GetDimensionByte(kShaderChannelTexCoord0) & 0x0F) << int(c.format);
        // A changed dimension counts as much as a changed format. Only the low four bits are
        // compared, so 0x34 stands for 4 and ending at 3 is a change.
        EXPECT_EQ(c.expectedFormat != c.format || c.expectedDimension != (c.dimensionByte & 0x0F), changed != 0);
    }

    // Skinned meshes: positions go back to float unless the device allows otherwise.
    caps.vertexFormatMasks[kVertexFormatFloat16] = 0xF;
    VertexChannelsLayout formats = DefaultChannelsLayout;
    formats.Set(kShaderChannelVertex, kVertexFormatFloat16, 4);
    VertexData skinned;
    // The blend indices are what make this mesh count as skinned.
    skinned.SetLayout(1, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelBlendIndices), 0, DefaultStreamsLayout, formats);
    VertexChannelsLayout adapted;
    uint32_t changed = 0;
    AdaptVertexFormatsToDevice(caps, skinned, adapted, changed);
    EXPECT_EQ(kVertexFormatFloat, adapted.GetFormat(kShaderChannelVertex));
    EXPECT_EQ(3, adapted.GetDimensionByte(kShaderChannelVertex) & 0x0F);
    // Reports the position alone; the blend indices keep their format.
    EXPECT_EQ(ShaderChannelBit(kShaderChannelVertex), changed);
    caps.hasNonFloatSkinnedPositions = true;
    AdaptVertexFormatsToDevice(caps, skinned, adapted, changed);
    // The variable still held the position's bit from the call before, so 0 also shows that each
    // call starts its result afresh.
    EXPECT_EQ(0u, changed);
}

TEST(VertexData, StreamFormRoundTrips)
{
    VertexData data;
    data.Resize(3, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    FillPositions(data);
    StreamWriteTransfer writer;
    data.TransferWrite(writer);
    const std::vector<unsigned char>& bytes = writer.GetData();
    // The vertex count, the number of channel records, 14 records of 4 bytes (absent channels are
    // written too), the byte count, and 3 vertices of 16 bytes.
    ASSERT_EQ(4u + 4u + 56u + 4u + 48u, bytes.size());

    StreamReadTransfer reader(bytes.data(), bytes.size());
    VertexData back;
    ASSERT_TRUE(back.TransferRead(reader));
    EXPECT_TRUE(back.SameLayoutAs(data));
    EXPECT_EQ(0, std::memcmp(data.GetData(), back.GetData(), 48));
}

TEST(VertexData, StreamReadRejectsShortDataAndCutsLongChannelLists)
{
    // A layout of 1000 vertices x 12 bytes with only 12 stored bytes.
    StreamWriteTransfer shortWriter;
    shortWriter.Write<uint32_t>(1000);
    // One record is enough: channels past the end of a stored list count as absent.
    shortWriter.WriteCount(1);
    for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(kVertexFormatFloat), uint8_t(3)})
        shortWriter.Write<uint8_t>(b);
    const uint8_t twelve[12] = {};
    shortWriter.TransferTypelessData(12, twelve);
    {
        LogCapture log;
        StreamReadTransfer reader(shortWriter.GetData().data(), shortWriter.GetData().size());
        VertexData data;
        EXPECT_FALSE(data.TransferRead(reader));
        EXPECT_EQ(nullptr, data.GetData());
        EXPECT_EQ(0u, data.GetVertexCount());
        EXPECT_TRUE(log.Contains("Vertex data holds 12 bytes but its layout needs 12000."));
    }

    // A byte count that covers the layout but runs past the stream: the read fails
    // without a block of the claimed size (about 2 GB), and nothing of the layout stays.
    // Within the stream, the block holds the stored bytes.
    for (bool cut : {true, false})
    {
        LogCapture log;
        StreamWriteTransfer writer;
        writer.Write<uint32_t>(2);
        writer.WriteCount(1);
        for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(kVertexFormatFloat), uint8_t(3)})
            writer.Write<uint8_t>(b);
        const float stored[6] = {1, 2, 3, 4, 5, 6};
        if (cut)
        {
            // Writes the count and the bytes separately, so the count can claim 2147483632 bytes
            // while only 24 follow. TransferTypelessData in the other branch writes a count that
            // matches.
            writer.Write<int32_t>(0x7FFFFFF0);
            writer.WriteDirect(stored, sizeof(stored));
        }
        else
            writer.TransferTypelessData(int32_t(sizeof(stored)), stored);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        VertexData data;
        EXPECT_EQ(!cut, data.TransferRead(reader)) << cut;
        EXPECT_EQ(cut ? 0u : 2u, data.GetVertexCount()) << cut;
        if (cut)
        {
            EXPECT_EQ(nullptr, data.GetData());
            EXPECT_TRUE(log.Contains("Vertex data holds 2147483632 bytes but its layout needs 24."));
            // The refused read has no block, so the checks below apply only to the complete
            // stream.
            continue;
        }
        EXPECT_EQ(0, log.CountOfType(kLogTypeError));
        ASSERT_NE(nullptr, data.GetData());
        EXPECT_EQ(0, std::memcmp(stored, data.GetData(), sizeof(stored)));
    }

    // 16 stored records: the first 14 are kept, the rest skipped.
    StreamWriteTransfer longWriter;
    longWriter.Write<uint32_t>(1);
    longWriter.WriteCount(16);
    // Record 0 is the position with one float; records 14 and 15 also claim a float but lie past
    // the last channel. They must still be consumed, or the byte count after them would be read
    // from the wrong place.
    for (int i = 0; i < 16; ++i)
        for (uint8_t b : {uint8_t(0), uint8_t(0), uint8_t(kVertexFormatFloat), uint8_t(i == 0 || i >= 14 ? 1 : 0)})
            longWriter.Write<uint8_t>(b);
    const uint8_t four[4] = {1, 2, 3, 4};
    longWriter.TransferTypelessData(4, four);
    StreamReadTransfer reader(longWriter.GetData().data(), longWriter.GetData().size());
    VertexData data;
    ASSERT_TRUE(data.TransferRead(reader));
    EXPECT_EQ(ShaderChannelBit(kShaderChannelVertex), data.GetChannelMask());
    // One vertex with one float: the two records past the end add nothing to the stride.
    EXPECT_EQ(4u, data.GetDataSize());
    EXPECT_EQ(4, data.GetData()[3]);
}

namespace
{
// Reads the field "m_VertexData" of a record stored with `tree` from `bytes`.
bool ReadChecked(VertexData& data, const TypeTree& tree, const std::vector<unsigned char>& bytes)
{
    // The provider reads from this local array, so the array has to be declared first and outlive
    // it.
    dynamic_array<uint8_t> copy;
    copy.assign(bytes.begin(), bytes.end());
    MemoryCacheReader provider(copy);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, copy.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    // Kept in a variable so the closing calls below run after a refused read as well.
    const bool read = data.TransferCheckedRead(transfer, "m_VertexData");
    transfer.EndField();
    transfer.GetCachedReader().End();
    return read;
}

// Takes the layout of the fields from the class itself, wrapped in the same Base record that
// ReadChecked opens. The tree describes the stored form and can also read bytes of blocks with
// other channels.
TypeTree CurrentTree(const VertexData& data)
{
    TypeTree tree;
    TypeTreeTransfer build(tree, 0, nullptr, 0);
    build.BeginField("Base", "Holder", nullptr, 0);
    data.TransferTypeTree(build, "m_VertexData");
    build.EndField();
    return tree;
}

// A version-1 tree: the count, then either a channel list or the six-channel mask, then the bytes.
TypeTree LegacyTree(bool withChannelList)
{
    TypeTree tree;
    TypeTreeTransfer build(tree, 0, nullptr, 0);
    build.BeginField("Base", "Holder", nullptr, 0);
    build.BeginField("m_VertexData", "VertexData", nullptr, 0);
    build.SetVersion(1);
    build.TransferBasic("m_VertexCount", "unsigned int", nullptr, 4);
    if (withChannelList)
    {
        build.BeginField("m_Channels", "vector", nullptr, 0);
        build.BeginArray("Array", "Array", nullptr, 0);
        build.BeginField("data", "ChannelInfo", nullptr, 0);
        for (const char* name : {"stream", "offset", "format", "dimension"})
            build.TransferBasic(name, "UInt8", nullptr, 1);
        build.EndField();
        build.EndArray();
        build.EndField();
        // The writer of the list form aligns at this same point; tree and bytes have to agree on
        // it.
        build.Align();
    }
    else
        build.TransferBasic("m_CurrentChannels", "unsigned int", nullptr, 4);
    build.TransferTypeless(nullptr, "m_DataSize", 0);
    build.EndField();
    build.EndField();
    return tree;
}

// Writes one channel record in the order in which the trees name its fields. The last byte may
// carry an alternate dimension in its high four bits, as 0x40 does further down.
void WriteChannel(StreamWriteTransfer& writer, uint8_t stream, uint8_t offset, uint8_t format, uint8_t dimension)
{
    for (uint8_t b : {stream, offset, format, dimension})
        writer.Write<uint8_t>(b);
}

// Two vertices of (position, normal, tangent) packed in legacy order, the tangent last.
std::vector<float> LegacyVertices()
{
    // Each number tells its place: 100 for each vertex plus the index within it. Position is 0 to
    // 2, normal 3 to 5 and tangent 6 to 9, so the second vertex's tangent starts with 106.
    std::vector<float> values;
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 10; ++i)
            values.push_back(float(v * 100 + i));
    return values;
}
} // namespace

TEST(VertexData, CheckedReadOfItsOwnTreeRestoresLayoutAndBytes)
{
    VertexData data;
    data.Resize(3, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelColor), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    FillPositions(data);
    const TypeTree tree = CurrentTree(data);
    StreamWriteTransfer writer;
    data.TransferWrite(writer);

    VertexData back;
    // The target starts without any layout, so all it ends up with comes from the tree and the
    // bytes.
    ASSERT_TRUE(ReadChecked(back, tree, writer.GetData()));
    EXPECT_TRUE(back.SameLayoutAs(data));
    EXPECT_EQ(data.GetDataSize(), back.GetDataSize());
    EXPECT_EQ(0, std::memcmp(data.GetData(), back.GetData(), data.GetDataSize()));
}

TEST(VertexData, CheckedReadTakesTheLegacyMaskAndChannelOrder)
{
    const std::vector<float> vertices = LegacyVertices();
    // These are bits of the old order, not of ShaderChannelBit. The tangent has bit 5 here but is
    // the seventh entry in the list form, so the two forms need separate mappings.
    const uint32_t legacyMask = 1u | 2u | 32u;  // position, normal, tangent

    // Mask form: the channels are packed in legacy order, the tangent at byte 24.
    StreamWriteTransfer maskWriter;
    maskWriter.Write<uint32_t>(2);
    maskWriter.Write<uint32_t>(legacyMask);
    // 2 vertices x 10 floats x 4 bytes = 80 bytes; this form stores no offsets or formats.
    maskWriter.TransferTypelessData(int32_t(vertices.size() * 4), vertices.data());
    // List form: seven legacy entries, colour as one packed Color, the tangent last.
    StreamWriteTransfer listWriter;
    listWriter.Write<uint32_t>(2);
    listWriter.WriteCount(7);
    WriteChannel(listWriter, 0, 0, kVertexFormatFloat, 3);
    WriteChannel(listWriter, 0, 12, kVertexFormatFloat, 3);
    WriteChannel(listWriter, 0, 24, kVertexFormatColor, 1);
    // Empty records hold the places of the absent channels. Without them the tangent would not be
    // seventh and would be taken for another channel.
    for (int i = 0; i < 3; ++i)
        WriteChannel(listWriter, 0, 0, 0, 0);
    // Starts at 12 + 12 + 4 = 28, after the packed colour, and makes the stride 44 bytes.
    WriteChannel(listWriter, 0, 28, kVertexFormatFloat, 4);
    listWriter.Align();
    std::vector<float> withColor;
    for (int v = 0; v < 2; ++v)
    {
        // Splits each vertex after its first six floats to make room for the colour, which turns
        // 10 floats into 11, or 44 bytes, as the offsets above require.
        withColor.insert(withColor.end(), vertices.begin() + v * 10, vertices.begin() + v * 10 + 6);
        withColor.push_back(0);  // the colour's four bytes
        withColor.insert(withColor.end(), vertices.begin() + v * 10 + 6, vertices.begin() + v * 10 + 10);
    }
    listWriter.TransferTypelessData(int32_t(withColor.size() * 4), withColor.data());

    const struct { const char* form; bool list; const std::vector<unsigned char>& bytes; uint32_t mask; } cases[] = {
        {"mask", false, maskWriter.GetData(), ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTangent)},
        {"list", true, listWriter.GetData(),
         ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTangent) | ShaderChannelBit(kShaderChannelColor)},
    };
    for (const auto& c : cases)
    {
        VertexData data;
        ASSERT_TRUE(ReadChecked(data, LegacyTree(c.list), c.bytes)) << c.form;
        // The expected masks use current channel bits, so this checks the renumbering as well as
        // the presence of each channel.
        EXPECT_EQ(c.mask, data.GetChannelMask()) << c.form;
        EXPECT_EQ(2u, data.GetVertexCount());
        EXPECT_EQ(kVertexFormatFloat, data.GetChannel(kShaderChannelTangent).format) << c.form;
        EXPECT_EQ(4, GetChannelDimension(data.GetChannel(kShaderChannelTangent))) << c.form;
        for (uint32_t v = 0; v < 2; ++v)
        {
            const float* tangent = data.GetChannelIterator(kShaderChannelTangent).As<float>(v);
            const float* normal = data.GetChannelIterator(kShaderChannelNormal).As<float>(v);
            // For the second vertex these are 106, 109 and 103. A wrong offset or stride would
            // bring in a number that belongs to another slot.
            EXPECT_EQ(float(v * 100 + 6), tangent[0]) << c.form;
            EXPECT_EQ(float(v * 100 + 9), tangent[3]) << c.form;
            EXPECT_EQ(float(v * 100 + 3), normal[0]) << c.form;
        }
        if (c.list)
        {
            // The colour was stored as one packed component; after the read the channel counts
            // four.
            EXPECT_EQ(4, GetChannelDimension(data.GetChannel(kShaderChannelColor)));
        }
    }
}

TEST(VertexData, CheckedReadRefusesShortBytesAndChannelsOutsideTheirStream)
{
    VertexData source;
    source.Resize(4, ShaderChannelBit(kShaderChannelVertex), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    // The tree depends on the class and not on these four vertices, so it serves for all the
    // inputs below.
    const TypeTree tree = CurrentTree(source);

    StreamWriteTransfer shortWriter;
    shortWriter.Write<uint32_t>(1000);
    shortWriter.WriteCount(1);
    WriteChannel(shortWriter, 0, 0, kVertexFormatFloat, 3);
    const uint8_t twelve[12] = {};
    shortWriter.TransferTypelessData(12, twelve);

    // An offset that puts the channel's last bytes past the vertex.
    StreamWriteTransfer offsetWriter;
    offsetWriter.Write<uint32_t>(1);
    offsetWriter.WriteCount(1);
    WriteChannel(offsetWriter, 0, 200, kVertexFormatFloat, 3);
    // Twelve bytes are just what one vertex of three floats takes, so the refusal has to come from
    // the offset and not from the size.
    offsetWriter.TransferTypelessData(12, twelve);

    // A channel with a format but dimension 0 (its alternate dimension 4) under 2^26
    // vertices: the layout stores no bytes, and the channel widened to four floats for a
    // device would need a gigabyte.
    StreamWriteTransfer flatWriter;
    flatWriter.Write<uint32_t>(1u << 26);
    flatWriter.WriteCount(1);
    WriteChannel(flatWriter, 0, 0, kVertexFormatUNorm8, 0x40);
    flatWriter.TransferTypelessData(0, twelve);

    // 2^26 vertices without a channel in no bytes.
    StreamWriteTransfer bareWriter;
    // A layout without channels is still counted at one byte a vertex, so 2^26 = 67108864 bytes
    // are asked for and only 12 are stored. This keeps a few bytes from claiming a huge vertex
    // count.
    bareWriter.Write<uint32_t>(1u << 26);
    bareWriter.WriteCount(0);
    bareWriter.TransferTypelessData(12, twelve);

    const struct { const char* name; const std::vector<unsigned char>& bytes; const char* message; } cases[] = {
        {"short", shortWriter.GetData(), "Vertex data holds 12 bytes but its layout needs 12000."},
        {"offset", offsetWriter.GetData(), "Vertex data has an invalid channel layout."},
        {"dimension 0", flatWriter.GetData(), "Vertex data has an invalid channel layout."},
        {"no channels", bareWriter.GetData(), "Vertex data holds 12 bytes but its layout needs 67108864."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        VertexData data;
        // Starts with a filled block, so the checks below show that a refused read also drops what
        // was there before.
        data.Resize(2, ShaderChannelBit(kShaderChannelVertex), 0, DefaultStreamsLayout, DefaultChannelsLayout);
        EXPECT_FALSE(ReadChecked(data, tree, c.bytes)) << c.name;
        EXPECT_EQ(nullptr, data.GetData()) << c.name;
        EXPECT_EQ(0u, data.GetChannelMask()) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;

        // The current tree and the stream form share one byte layout, so the same bytes can go
        // through both readers and must be refused by both.
        StreamReadTransfer reader(c.bytes.data(), c.bytes.size());
        VertexData streamed;
        EXPECT_FALSE(streamed.TransferRead(reader)) << c.name;
        EXPECT_EQ(nullptr, streamed.GetData()) << c.name;
        EXPECT_EQ(0u, streamed.GetVertexCount()) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
}

// A stream read fills its block from the stored bytes without zeroing it first: the
// block holds those bytes and the spare bytes after it are zero, also in memory that
// held other bytes before (the block read into had its spare bytes written over).
TEST(VertexData, StreamReadHoldsTheStoredBytesAndZeroSpareBytes)
{
    // At 12 + 8 bytes a vertex, the blocks are 20, 60 and 20000 bytes long.
    for (uint32_t vertices : {1u, 3u, 1000u})
    {
        VertexData source;
        source.Resize(vertices, ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelTexCoord0), 0, DefaultStreamsLayout,
                      DefaultChannelsLayout);
        const size_t size = size_t(source.GetDataSize());
        // Neighbouring bytes differ by 7, and since 7 is odd the pattern repeats only after 256
        // bytes, so shifted or missing bytes show up.
        for (size_t b = 0; b < size; ++b)
            source.GetData()[b] = uint8_t(b * 7 + 1);
        StreamWriteTransfer writer;
        source.TransferWrite(writer);

        VertexData read;
        read.Resize(vertices, source.GetChannelMask(), 0, DefaultStreamsLayout, DefaultChannelsLayout);
        // Writes over the spare bytes as well, which is allowed because the block is allocated
        // that much longer than its data size.
        std::memset(read.GetData(), 0xAB, size + kVertexDataSpareBytes);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        ASSERT_TRUE(read.TransferRead(reader)) << vertices;
        ASSERT_EQ(size, size_t(read.GetDataSize())) << vertices;
        EXPECT_EQ(0, std::memcmp(source.GetData(), read.GetData(), size)) << vertices;
        for (size_t b = size; b < size + kVertexDataSpareBytes; ++b)
            EXPECT_EQ(0, read.GetData()[b]) << vertices << " vertices, spare byte " << b - size;
    }
}

// A size the memory cannot give (2^32 - 1 vertices of 14 four-float channels, about 960
// GB) leaves the block empty: no vertices, no bytes, no data, so nothing reads or writes
// bytes that are not there.
TEST(VertexData, AResizeTheMemoryCannotServeLeavesTheBlockEmpty)
{
    VertexChannelsLayout wide = DefaultChannelsLayout;
    // Each vertex then takes 14 x 16 = 224 bytes, which times 2^32 - 1 is about 962 GB.
    for (int c = 0; c < kShaderChannelCount; ++c)
        wide.Set(c, kVertexFormatFloat, 4);
    // Once from an empty block and once from a filled one, where the failed resize must not leave
    // the old four vertices behind.
    for (bool grown : {false, true})
    {
        VertexData data;
        if (grown)
            data.Resize(4, kAllShaderChannelsMask, 0, DefaultStreamsLayout, wide);
        LogCapture log;
        data.Resize(0xFFFFFFFFu, kAllShaderChannelsMask, 0, DefaultStreamsLayout, wide);
        EXPECT_EQ(nullptr, data.GetData()) << grown;
        EXPECT_EQ(0u, data.GetVertexCount()) << grown;
        EXPECT_EQ(0u, data.GetDataSize()) << grown;
        StreamWriteTransfer writer;
        // The emptied block must still store in a consistent form: a count of 0 that reads back
        // without an error.
        data.TransferWrite(writer);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        VertexData again;
        EXPECT_TRUE(again.TransferRead(reader)) << grown;
        EXPECT_EQ(0u, again.GetVertexCount()) << grown;
    }
}
