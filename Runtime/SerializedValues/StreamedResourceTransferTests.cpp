/*
 * Checks the stored form of StreamedResource against bytes written out by hand, then through the
 * type tree and the checked read. The stream tests cover both byte orders and inputs that end too
 * early. The checked-read test builds a tree from a sample value, writes the same value, and reads
 * the bytes back through that tree, so the tree and the write must agree. The last test covers the
 * equality that the round trips rely on.
 */
#include "Runtime/File/StreamedResource.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
StreamedResource Resource(const char* source, uint64_t offset, uint64_t size)
{
    StreamedResource resource;
    resource.m_Source = source;
    resource.m_Offset = offset;
    resource.m_Size = size;
    return resource;
}

TEST(StreamedResource, StreamFormIsTheAlignedSourceThenTwo64BitValuesInTheStreamsByteOrder)
{
    // The offset has eight different bytes, so any wrong byte order shows up in the comparison.
    const StreamedResource resource = Resource("ab.resS", 0x0102030405060708ull, 9);
    struct Case
    {
        int options;
        std::vector<unsigned char> bytes;
    };
    // The length takes 4 bytes and the name 7, so one zero pads 11 to 12 before the offset; with
    // two 8-byte values the total is 28.
    const Case cases[] = {
        {0, {7, 0, 0, 0, 'a', 'b', '.', 'r', 'e', 's', 'S', 0, 8, 7, 6, 5, 4, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0, 0}},
        {kSwapEndianess, {0, 0, 0, 7, 'a', 'b', '.', 'r', 'e', 's', 'S', 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 9}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.options);
        StreamWriteTransfer writer(test.options);
        TransferWrite(writer, resource);
        EXPECT_EQ(writer.GetData(), test.bytes);

        // Reads the expected bytes, not the writer's output, so an error shared by writer and
        // reader cannot hide.
        StreamReadTransfer reader(test.bytes.data(), test.bytes.size(), test.options);
        StreamedResource back;
        EXPECT_TRUE(TransferFastRead(reader, back));
        EXPECT_EQ(back, resource);
    }
}

TEST(StreamedResource, DamagedStreamsFailWithoutReadingPastTheirEnd)
{
    // In the last input the string is complete: 4 length bytes, 'x' and 3 padding bytes. Only 4 of
    // the offset's 8 bytes follow.
    const std::vector<std::vector<unsigned char>> inputs = {
        {0xFF, 0xFF, 0xFF, 0x7F, 'x'},             // a length far beyond the bytes
        {0xFF, 0xFF, 0xFF, 0xFF},                  // a negative length
        {1, 0, 0, 0, 'x', 0, 0, 0, 5, 0, 0, 0},    // the offset cut short, no size
    };
    for (const std::vector<unsigned char>& input : inputs)
    {
        StreamReadTransfer reader(input.data(), input.size());
        // Offset and size start with known values to show that a failed read keeps them. The
        // source is not compared, because the last input replaces it before failing.
        StreamedResource back = Resource("kept", 1, 2);
        EXPECT_FALSE(TransferFastRead(reader, back));
        EXPECT_EQ(back.m_Offset, 1u);
        EXPECT_EQ(back.m_Size, 2u);
    }
}

TEST(StreamedResource, TypeTreeAndCheckedReadOfTheStoredForm)
{
    const StreamedResource resource = Resource("sharedassets0.resource", 4096, 1234567);
    TypeTree tree;
    TypeTreeTransfer build(tree, 0, &resource, sizeof(resource));
    TransferTypeTree(build, "m_Resource", resource);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.GetTypeName(), "StreamedResource");
    // -1 marks a record without a fixed size, here because it contains a string.
    EXPECT_EQ(root.GetNode().m_ByteSize, -1);
    TypeTreeIterator source = root.FirstChild();
    EXPECT_STREQ(source.GetName(), "m_Source");
    EXPECT_STREQ(source.GetTypeName(), "string");
    EXPECT_STREQ(source.FirstChild().GetTypeName(), "Array");
    // The first child of "Array" is passed over; its next sibling describes the element.
    EXPECT_STREQ(source.FirstChild().FirstChild().NextSibling().GetName(), "data");
    EXPECT_STREQ(source.FirstChild().FirstChild().NextSibling().GetTypeName(), "char");
    struct Leaf
    {
        const char* name;
        const char* type;
        int32_t size;
    };
    TypeTreeIterator leaf = source.NextSibling();
    for (const Leaf& expected : {Leaf{"m_Offset", "UInt64", 8}, Leaf{"m_Size", "UInt64", 8}})
    {
        EXPECT_STREQ(leaf.GetName(), expected.name);
        EXPECT_STREQ(leaf.GetTypeName(), expected.type);
        EXPECT_EQ(leaf.GetNode().m_ByteSize, expected.size);
        leaf = leaf.NextSibling();
    }

    // One tree serves both byte orders; the order comes from the options alone.
    for (int options : {0, int(kSwapEndianess)})
    {
        SCOPED_TRACE(options);
        StreamWriteTransfer writer(options);
        TransferWrite(writer, resource);
        const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
        StreamedResource back;
        TransferCheckedRead(transfer, "m_Resource", back);
        EXPECT_EQ(back, resource);
        transfer.GetCachedReader().End();
    }
}

TEST(StreamedResource, EqualWhenSourceOffsetAndSizeAreEqual)
{
    // Each unequal case changes a single member, so a member left out of the comparison would be
    // noticed.
    const StreamedResource base = Resource("a.resS", 16, 32);
    EXPECT_EQ(base, Resource("a.resS", 16, 32));
    EXPECT_NE(base, Resource("b.resS", 16, 32));
    EXPECT_NE(base, Resource("a.resS", 17, 32));
    EXPECT_NE(base, Resource("a.resS", 16, 33));
}
} // namespace
