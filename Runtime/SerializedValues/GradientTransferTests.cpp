/*
 * Checks gradients in their stream form, their type tree description and both ways of reading them
 * back. ThreeKeyGradient provides current data, while VersionOneGradient describes and writes the
 * older four-byte colours, so that its tree and bytes can be passed together to
 * GradientCheckedRead. The tests cover exact byte positions, both byte orders, fields missing from
 * the data and the repair of key counts after a load.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// Different numbers of colour and alpha keys make the two sets visible in the stream: the second
// key combines the green of one set with the 0.75 alpha of the other.
Gradient ThreeKeyGradient()
{
    Gradient gradient;
    const GradientColorKey colors[3] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    const GradientAlphaKey alphas[2] = {{0.25f, 0.0f}, {0.75f, 1.0f}};
    gradient.SetColorKeys(colors, 3);
    gradient.SetAlphaKeys(alphas, 2);
    gradient.m_Mode = kGradientModeFixed;
    return gradient;
}

template<typename T>
T At(const std::vector<unsigned char>& bytes, size_t offset)
{
    // Copied with memcpy so that the offset need not be aligned for T. Nothing checks the range,
    // so the caller asserts the size beforehand.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The layout of version 1: each key stored as four bytes.
struct VersionOneGradient
{
    // Two of the eight keys are stored, which leaves the others to show that a reader keeps what
    // it does not find. The alpha of 51 would decode to 0.2.
    ColorRGBA32 keys[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 51)};
    // The six entries not listed are zero.
    uint16_t colorTimes[8] = {0, 65535};
    uint16_t alphaTimes[8] = {0, 40000};
    int32_t mode = 1;
    uint8_t colorCount = 2;
    // A single alpha key is below the minimum of two, so loading this data also exercises the
    // repair.
    uint8_t alphaCount = 1;

    void Describe(TypeTree& tree) const
    {
        // The nodes are added in the order in which Write emits the values; the two must be
        // changed together, or the reader would take bytes from the wrong place.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Holder", this, 0);
        build.BeginField("m_Gradient", "Gradient", this, 0);
        build.SetVersion(1);
        TransferTypeTree(build, "key0", keys[0], 0x1);
        TransferTypeTree(build, "key1", keys[1], 0x1);
        const char* const colorNames[8] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        const char* const alphaNames[8] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        for (const char* name : colorNames)
            build.TransferBasic(name, "UInt16", nullptr, 2, 0x1);
        for (const char* name : alphaNames)
            build.TransferBasic(name, "UInt16", nullptr, 2, 0x1);
        build.TransferBasic("m_Mode", "int", nullptr, 4, 0x1);
        build.TransferBasic("m_NumColorKeys", "UInt8", nullptr, 1, 0x1);
        build.TransferBasic("m_NumAlphaKeys", "UInt8", nullptr, 1, 0x1);
        build.Align();
        build.EndField();
        build.EndField();
    }
    dynamic_array<uint8_t> Write(int options) const
    {
        // Produces 48 bytes: 8 for the two colours, 32 for the times, 4 for the mode, 2 for the
        // counts and 2 of padding.
        StreamWriteTransfer writer(options);
        for (const ColorRGBA32& key : keys)
            TransferWrite(writer, key);
        for (uint16_t time : colorTimes)
            writer.Write<uint16_t>(time);
        for (uint16_t time : alphaTimes)
            writer.Write<uint16_t>(time);
        writer.Write<int32_t>(mode);
        writer.Write<uint8_t>(colorCount);
        writer.Write<uint8_t>(alphaCount);
        writer.Align();
        return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
    }
};

Gradient GradientCheckedRead(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, int options, const Gradient& start)
{
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
    // Works on a copy of start, so values absent from the tree can be compared with known ones
    // afterwards.
    Gradient gradient = start;
    transfer.BeginField("Base", "Holder", nullptr, false);
    gradient.TransferCheckedRead(transfer, "m_Gradient");
    transfer.EndField();
    // Catches a read that ran past the supplied bytes even if the resulting values happen to look
    // right.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    return gradient;
}
} // namespace

TEST(GradientTransfer, StreamLayoutIs168Bytes)
{
    const Gradient gradient = ThreeKeyGradient();
    StreamWriteTransfer writer;
    gradient.TransferWrite(writer);
    const std::vector<unsigned char>& bytes = writer.GetData();
    ASSERT_EQ(168u, bytes.size());
    // key1 is green with the second alpha key's alpha: floats 16..31.
    EXPECT_EQ(0.0f, At<float>(bytes, 16));
    // Byte 20 is the second float of key1, its green: 16 + 4.
    EXPECT_EQ(1.0f, At<float>(bytes, 20));
    EXPECT_EQ(0.75f, At<float>(bytes, 28));
    EXPECT_EQ(0u, At<uint16_t>(bytes, 128));     // ctime0
    // 0.5 * 65535 is 32767.5, stored here as 32768.
    EXPECT_EQ(32768u, At<uint16_t>(bytes, 130)); // ctime1 = 0.5
    EXPECT_EQ(65535u, At<uint16_t>(bytes, 132)); // ctime2
    // The alpha times start at 144, after 128 bytes of colours and 16 of colour times, so the
    // second one is at 146.
    EXPECT_EQ(65535u, At<uint16_t>(bytes, 146)); // atime1
    EXPECT_EQ(1, At<int32_t>(bytes, 160));       // m_Mode
    EXPECT_EQ(3u, bytes[164]);
    EXPECT_EQ(2u, bytes[165]);
    EXPECT_EQ(0u, bytes[166]);
    EXPECT_EQ(0u, bytes[167]);

    StreamReadTransfer reader(bytes.data(), bytes.size());
    Gradient back;
    back.TransferFastRead(reader);
    // The position includes the two padding bytes, so data that follows a gradient starts where
    // the reader stops.
    EXPECT_EQ(168u, reader.GetPosition());
    EXPECT_TRUE(back == gradient);
}

TEST(GradientTransfer, TypeTreeFieldsAndFlags)
{
    const Gradient gradient;
    TypeTree tree;
    // Passing the object and its size gives the builder a base from which the byte offsets checked
    // below are measured.
    TypeTreeTransfer build(tree, 0, &gradient, sizeof(gradient));
    gradient.TransferTypeTree(build, "m_Gradient");
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Gradient", root.GetTypeName());
    EXPECT_EQ(2, root.GetNode().m_Version);
    // Eight colours, eight colour times, eight alpha times, the mode and two counts make 27.
    EXPECT_EQ(27, root.GetChildCount());
    EXPECT_NE(0u, root.GetNode().m_MetaFlag & 0x8000u);

    struct Case { int index; const char* name; const char* type; int32_t size; int32_t offset; };
    // In memory the counts sit at 160 and 161 and the mode at 164, while the stream puts the mode
    // at 160 and the counts after it.
    const Case cases[] = {
        {0, "key0", "ColorRGBA", 16, 0},     {7, "key7", "ColorRGBA", 16, 112},  {8, "ctime0", "UInt16", 2, 128},
        {16, "atime0", "UInt16", 2, 144},    {24, "m_Mode", "int", 4, 164},      {25, "m_NumColorKeys", "UInt8", 1, 160},
        {26, "m_NumAlphaKeys", "UInt8", 1, 161},
    };
    for (const Case& c : cases)
    {
        // Children are reached by stepping through siblings, so index 0 is the first child and
        // takes no steps.
        TypeTreeIterator child = root.FirstChild();
        for (int i = 0; i < c.index; ++i)
            child = child.NextSibling();
        EXPECT_STREQ(c.name, child.GetName()) << c.index;
        EXPECT_STREQ(c.type, child.GetTypeName()) << c.name;
        EXPECT_EQ(c.size, child.GetNode().m_ByteSize) << c.name;
        EXPECT_NE(0u, child.GetNode().m_MetaFlag & 0x1u) << c.name;
        // Offsets follow the members' places in memory, not the stream order.
        EXPECT_EQ(c.offset, tree.GetByteOffset(child)) << c.name;
    }
    EXPECT_NE(0u, root.FirstChild().LastSibling().GetNode().m_MetaFlag & 0x4000u);
    EXPECT_EQ(4, root.FirstChild().GetChildCount());
}

TEST(GradientTransfer, CheckedReadOfTheCurrentLayoutInBothByteOrders)
{
    const Gradient gradient = ThreeKeyGradient();
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        TypeTree tree;
        {
            // The inner block ends the builder's lifetime before the tree is used for reading.
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "Holder", nullptr, 0);
            gradient.TransferTypeTree(build, "m_Gradient");
            build.EndField();
        }
        StreamWriteTransfer writer(options);
        gradient.TransferWrite(writer);
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        // Starting from a default gradient means that equality depends on the values having been
        // read from the bytes.
        EXPECT_TRUE(GradientCheckedRead(tree, bytes, options, Gradient()) == gradient) << options;

        // The same bytes go through the fast path with the same options, so both readers must
        // agree on the byte order.
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        Gradient fast;
        fast.TransferFastRead(reader);
        EXPECT_TRUE(fast == gradient) << options;
    }
}

TEST(GradientTransfer, VersionOneKeysAreBytesScaledTo01)
{
    // Converters stay registered until ClearTypeConverters at the end. The checks in between are
    // EXPECTs, which do not leave the test on failure, so that call is still reached.
    RegisterBuiltinTypeConverters();
    const VersionOneGradient old;
    TypeTree tree;
    old.Describe(tree);
    Gradient start;
    start.m_Keys[5] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f); // not stored: kept
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        const Gradient read = GradientCheckedRead(tree, old.Write(options), options, start);
        EXPECT_EQ(1.0f, read.m_Keys[0].r) << options;
        EXPECT_EQ(0.0f, read.m_Keys[0].g);
        EXPECT_EQ(0.0f, read.m_Keys[0].b);
        EXPECT_EQ(1.0f, read.m_Keys[0].a);
        EXPECT_EQ(1.0f, read.m_Keys[1].g);
        EXPECT_EQ(0.4f, read.m_Keys[5].a);
        EXPECT_EQ(65535u, read.m_ColorTimes[1]);
        EXPECT_EQ(1, read.m_Mode);
        EXPECT_EQ(2u, read.m_NumColorKeys);
        // One alpha key read: repaired to two, key 1 taking key 0's alpha, times 0 and 65535.
        EXPECT_EQ(2u, read.m_NumAlphaKeys);
        // The stored alpha of key 1 was 51, or 0.2; the repair has replaced it with the 1.0 of key
        // 0.
        EXPECT_EQ(1.0f, read.m_Keys[1].a);
        EXPECT_EQ(0u, read.m_AlphaTimes[0]);
        // Replaces the stored time of 40000.
        EXPECT_EQ(65535u, read.m_AlphaTimes[1]);
    }
    ClearTypeConverters();
}

TEST(GradientTransfer, FastReadRepairsKeyCounts)
{
    struct Case { uint8_t colorCount; uint8_t alphaCount; uint8_t expectedColors; uint8_t expectedAlphas; };
    // Each row gives the written counts, then the expected ones. {1, 5} raises only the colours to
    // 2, {200, 9} is cut to 8 on both sides, and {8, 2} lies on the limits and stays unchanged.
    const Case cases[] = {{1, 5, 2, 5}, {0, 0, 2, 2}, {200, 9, 8, 8}, {8, 2, 8, 2}};
    for (const Case& c : cases)
    {
        Gradient gradient = ThreeKeyGradient();
        // Key 1 starts out green, so finding 0.5 red and 0.125 blue in it later proves that it was
        // copied from key 0.
        gradient.m_Keys[0] = ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f);
        gradient.m_ColorTimes[0] = 100;
        gradient.m_ColorTimes[1] = 200;
        // Set directly on the members, and TransferWrite stores the counts as they stand, so the
        // invalid values reach the reader.
        gradient.m_NumColorKeys = c.colorCount;
        gradient.m_NumAlphaKeys = c.alphaCount;
        StreamWriteTransfer writer;
        gradient.TransferWrite(writer);
        StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
        Gradient back;
        back.TransferFastRead(reader);
        EXPECT_EQ(c.expectedColors, back.m_NumColorKeys) << int(c.colorCount);
        EXPECT_EQ(c.expectedAlphas, back.m_NumAlphaKeys) << int(c.alphaCount);
        // With fewer than two colour keys the written times 100 and 200 must also give way to the
        // full range, 0 and 65535.
        if (c.colorCount < 2)
        {
            EXPECT_EQ(0.5f, back.m_Keys[1].r);
            EXPECT_EQ(0.125f, back.m_Keys[1].b);
            EXPECT_EQ(0u, back.m_ColorTimes[0]);
            EXPECT_EQ(65535u, back.m_ColorTimes[1]);
        }
    }
}
