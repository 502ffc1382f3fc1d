/*
 * Pins down the stream bytes, tree nodes and read results of the value-type transfers. Written
 * values are compared with literal bytes or floats first and then read back through
 * StreamReadTransfer, so a mistake made equally in write and read still shows. The checked reads
 * run against a stored tree that BuildTree assembles by hand, which lets a test store other types,
 * another field order or fewer fields than the current layout. Those tests share one order of
 * calls: Init on a MemoryCacheReader, BeginField on the root, the reads, EndField, then End on the
 * cached reader.
 */
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// Reinterprets stream bytes as floats in host byte order. The memcpy avoids reading floats through
// a byte pointer, and the division drops up to three trailing bytes, so a caller that cares about
// the exact length has to check it separately.
std::vector<float> AsFloats(const std::vector<unsigned char>& bytes)
{
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

// A stored tree built by hand: Base { <fields> }, each leaf (name, type, size).
struct Leaf { int level; const char* name; const char* type; int32_t size; bool array; };
// Leaves come in depth-first order, with levels starting at 1 for children of the root. A leaf may
// be at most one level deeper than the one before it, because its parent is looked up among the
// nodes still open.
void BuildTree(TypeTree& tree, const std::vector<Leaf>& leaves)
{
    tree.SetName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "Thing");
    std::vector<TypeTreeIterator> open = {tree.Root()};
    for (const Leaf& leaf : leaves)
    {
        // Cutting the stack to the leaf's level leaves its parent on top. After a level 2 leaf the
        // stack holds three nodes; a following level 1 leaf cuts it to the root alone and so
        // becomes a sibling of the earlier level 1 node.
        open.resize(static_cast<size_t>(leaf.level));
        const TypeTreeIterator node = tree.AddChild(open.back());
        tree.SetName(node, leaf.name);
        tree.SetTypeName(node, leaf.type);
        tree.GetNode(node).m_ByteSize = leaf.size;
        if (leaf.array)
            tree.GetNode(node).m_TypeFlags = 1;
        open.push_back(node);
    }
}
} // namespace

// Each element holds its own memory index, so the expected list reads directly as the order in
// which memory is visited: the first row takes indices 0, 4, 8 and 12.
TEST(ValueTypeTransfers, MatrixStreamIsRowByRow)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    StreamWriteTransfer writer;
    TransferWrite(writer, matrix);
    EXPECT_EQ((std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}), AsFloats(writer.GetData()));
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    Matrix4x4f back;
    TransferFastRead(reader, back);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<float>(i), back[i]);

    TypeTree tree;
    // Passing the matrix address and size gives the tree a base to measure byte offsets from. The
    // offsets describe memory, not the stream: e01 is the second float written, yet its offset is
    // 4 * 4 = 16.
    TypeTreeTransfer build(tree, 0, &matrix, sizeof(matrix));
    TransferTypeTree(build, "m_Matrix", matrix);
    EXPECT_EQ(64, tree.Root().GetNode().m_ByteSize);
    EXPECT_STREQ("e01", tree.Root().FirstChild().NextSibling().GetName());
    EXPECT_EQ(16, tree.GetByteOffset(tree.Root().FirstChild().NextSibling())); // memory index 4
}

// No enclosing field is opened here, so the value's own node becomes the root and can be checked
// directly. The trees are declared outside the blocks because they must outlive the transfers that
// fill them.
TEST(ValueTypeTransfers, TypeTreesOfTheValueTypes)
{
    struct Case { const char* typeName; int32_t size; int children; uint32_t flags; int version; };
    TypeTree trees[6];
    const Vector2f v2{};
    const Vector3f v3{};
    const Quaternionf q{};
    const ColorRGBAf color{};
    const ColorRGBA32 packed{};
    const GUID guid;
    { TypeTreeTransfer t(trees[0], 0); TransferTypeTree(t, "v", v2); }
    { TypeTreeTransfer t(trees[1], 0); TransferTypeTree(t, "v", v3); }
    { TypeTreeTransfer t(trees[2], 0); TransferTypeTree(t, "v", q); }
    { TypeTreeTransfer t(trees[3], 0); TransferTypeTree(t, "v", color); }
    { TypeTreeTransfer t(trees[4], 0); TransferTypeTree(t, "v", packed); }
    { TypeTreeTransfer t(trees[5], 0); TransferTypeTree(t, "v", guid); }
    // The rows follow the order of the trees array, as the loop pairs them by index. Both colours
    // share the type name ColorRGBA, and only size, child count, flags and version tell them
    // apart: 16 bytes in four children at version 1 against 4 bytes in one child at version 2.
    const Case cases[] = {
        {"Vector2f", 8, 2, kFlowStyleMetaFlag, 1}, {"Vector3f", 12, 3, kFlowStyleMetaFlag, 1},
        {"Quaternionf", 16, 4, kFlowStyleMetaFlag, 1}, {"ColorRGBA", 16, 4, kFlowStyleMetaFlag, 1},
        {"ColorRGBA", 4, 1, 0, 2}, {"GUID", 16, 4, 0, 1},
    };
    for (int i = 0; i < 6; ++i)
    {
        const TypeTreeIterator root = trees[i].Root();
        EXPECT_STREQ(cases[i].typeName, root.GetTypeName()) << i;
        EXPECT_EQ(cases[i].size, root.GetNode().m_ByteSize) << i;
        EXPECT_EQ(cases[i].children, root.GetChildCount()) << i;
        EXPECT_EQ(cases[i].flags, root.GetNode().m_MetaFlag) << i;
        EXPECT_EQ(cases[i].version, root.GetNode().m_Version) << i;
    }
    // The channel leaf is expected to carry the flow-style bit of its colour node as well as its
    // own 0x1, so the combined value is 0x200001.
    EXPECT_EQ(0x1u | kFlowStyleMetaFlag, trees[3].Root().FirstChild().GetNode().m_MetaFlag);
    EXPECT_STREQ("rgba", trees[4].Root().FirstChild().GetName());
    EXPECT_STREQ("data[3]", trees[5].Root().FirstChild().LastSibling().GetName());
}

// Four different channel values make any swap of bytes visible. The colour is stored as one
// unsigned int, which would normally be reversed for a file of the other byte order, so the
// checked read has to be tried with and without that option.
TEST(ValueTypeTransfers, PackedColourKeepsItsByteOrder)
{
    const ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
    StreamWriteTransfer writer;
    TransferWrite(writer, color);
    EXPECT_EQ((std::vector<unsigned char>{0x11, 0x22, 0x33, 0x44}), writer.GetData());

    TypeTree tree;
    BuildTree(tree, {{1, "m_Color", "ColorRGBA", 4, false}, {2, "rgba", "unsigned int", 4, false}});
    const dynamic_array<uint8_t> bytes = {0x11, 0x22, 0x33, 0x44};
    // The same four stored bytes are read under both options, and red must come out as 0x11 and
    // alpha as 0x44 each time. A plain word swap would exchange them.
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, bytes.size(), options);
        ColorRGBA32 back(0, 0, 0, 0);
        transfer.BeginField("Base", "Thing", nullptr, false);
        TransferCheckedRead(transfer, "m_Color", back);
        // The tree has no m_Missing, so the read must leave the preset channels alone; alpha
        // staying 4 shows it.
        ColorRGBA32 absent(1, 2, 3, 4);
        TransferCheckedRead(transfer, "m_Missing", absent);
        transfer.EndField();
        EXPECT_EQ(0x11, back.r) << options;
        EXPECT_EQ(0x44, back.a) << options;
        EXPECT_EQ(4, absent.a);
        transfer.GetCachedReader().End();
    }
}

// The stored position is 24 bytes of doubles while the target holds three floats, so the fields
// have to be found by name and converted. The GUID behind it also proves that the reader found the
// right place after the wider record.
TEST(ValueTypeTransfers, CheckedReadConvertsStoredDoublesAndKeepsAbsentRecords)
{
    // The double to float conversion depends on registered converters. They are registered outside
    // this test's own objects, so the test clears them again at its end.
    RegisterBuiltinTypeConverters();
    TypeTree tree;
    BuildTree(tree, {{1, "m_Position", "Vector3f", 24, false}, {2, "x", "double", 8, false}, {2, "y", "double", 8, false},
                     {2, "z", "double", 8, false}, {1, "m_Id", "GUID", 16, false}, {2, "data[0]", "unsigned int", 4, false},
                     {2, "data[1]", "unsigned int", 4, false}, {2, "data[2]", "unsigned int", 4, false},
                     {2, "data[3]", "unsigned int", 4, false}});
    StreamWriteTransfer writer;
    // These values are exactly representable as floats, which is why the results can be compared
    // with EXPECT_EQ after the conversion.
    for (double d : {1.5, -2.0, 8.25})
        writer.Write<double>(d);
    for (uint32_t word : {1u, 2u, 3u, 4u})
        writer.Write<uint32_t>(word);
    const std::vector<unsigned char>& data = writer.GetData();
    const dynamic_array<uint8_t> bytes(data.begin(), data.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    Vector3f position(0, 0, 0);
    // Preset to values other than zero, so that a read which cleared an absent field would be
    // noticed.
    Vector2f absent(7, 8);
    GUID id;
    transfer.BeginField("Base", "Thing", nullptr, false);
    TransferCheckedRead(transfer, "m_Position", position);
    TransferCheckedRead(transfer, "m_Velocity", absent);
    TransferCheckedRead(transfer, "m_Id", id);
    transfer.EndField();
    EXPECT_EQ(1.5f, position.x);
    EXPECT_EQ(-2.0f, position.y);
    EXPECT_EQ(8.25f, position.z);
    EXPECT_EQ(7.0f, absent.x);
    EXPECT_EQ(GUID(1, 2, 3, 4), id);
    transfer.GetCachedReader().End();
    ClearTypeConverters();
}

// Two arrays are written back to back, so the second one only reads correctly if the first
// consumed exactly its own bytes. Both element sizes are multiples of 4, so no padding is added
// and the total is 4 + 4 + 24 = 32 bytes.
TEST(ValueTypeTransfers, ArraysRoundTripAndPad)
{
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(1, 2, 3));
    points.push_back(Vector3f(4, 5, 6));
    dynamic_array<uint32_t> empty;
    StreamWriteTransfer writer;
    TransferArrayWrite_UInt32(writer, empty);
    TransferArrayWrite_Vector3f(writer, points);
    const std::vector<unsigned char>& data = writer.GetData();
    ASSERT_EQ(4u + 4u + 24u, data.size()); // the empty array is its count alone

    StreamReadTransfer reader(data.data(), data.size());
    dynamic_array<uint32_t> emptyBack;
    dynamic_array<Vector3f> pointsBack;
    EXPECT_TRUE(TransferArrayFastRead_UInt32(reader, emptyBack));
    EXPECT_TRUE(TransferArrayFastRead_Vector3f(reader, pointsBack));
    ASSERT_EQ(2u, pointsBack.size());
    EXPECT_EQ(6.0f, pointsBack[1].z);

    // A count that the remaining bytes cannot hold fails before resizing.
    const unsigned char crafted[8] = {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    // As a little-endian int32 the count is 0x0FFFFFFF, or 268435455 elements. At 12 bytes each
    // that is over 3 GB, while only four bytes follow the count.
    StreamReadTransfer bad(crafted, sizeof crafted);
    EXPECT_FALSE(TransferArrayFastRead_Vector3f(bad, pointsBack));
}

// One array holds plain integers and the other holds records with children of their own, so both
// kinds of element are read from the same stream.
TEST(ValueTypeTransfers, CheckedArraysAtFixedStridesAndElementByElement)
{
    // Base { m_Ids: vector { Array { size, data: unsigned int } }, m_Points: vector { Array { size, data: Vector3f { x, y, z } } } }
    TypeTree tree;
    // The vector and Array nodes have size -1 because their length depends on the stored count.
    // Only the Array nodes set the array flag, and their two children are the count and a
    // description of one element.
    BuildTree(tree, {{1, "m_Ids", "vector", -1, false}, {2, "Array", "Array", -1, true}, {3, "size", "int", 4, false},
                     {3, "data", "unsigned int", 4, false}, {1, "m_Points", "vector", -1, false}, {2, "Array", "Array", -1, true},
                     {3, "size", "int", 4, false}, {3, "data", "Vector3f", 12, false}, {4, "x", "float", 4, false},
                     {4, "y", "float", 4, false}, {4, "z", "float", 4, false}});
    // The stream must follow the tree by hand: 4 + 3 * 4 bytes for the ids, then 4 + 2 * 12 for
    // the points, 44 in all.
    StreamWriteTransfer writer;
    writer.Write<int32_t>(3);
    for (uint32_t id : {10u, 20u, 30u})
        writer.Write<uint32_t>(id);
    writer.Write<int32_t>(2);
    for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f})
        writer.Write<float>(f);
    const std::vector<unsigned char>& data = writer.GetData();
    const dynamic_array<uint8_t> bytes(data.begin(), data.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    dynamic_array<uint32_t> ids;
    dynamic_array<Vector3f> points;
    transfer.BeginField("Base", "Thing", nullptr, false);
    // A positive result means the field was found. The assertion stops the test otherwise, since
    // the array read expects the vector field to be open already.
    ASSERT_GT(transfer.BeginField("m_Ids", "vector", nullptr, false), 0);
    TransferArrayCheckedRead_UInt32(transfer, ids);
    transfer.EndField();
    ASSERT_GT(transfer.BeginField("m_Points", "vector", nullptr, false), 0);
    TransferArrayCheckedRead_Vector3f(transfer, points);
    transfer.EndField();
    transfer.EndField();
    ASSERT_EQ(3u, ids.size());
    EXPECT_EQ(30u, ids[2]);
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(4.0f, points[1].x);
    EXPECT_EQ(6.0f, points[1].z);
    // Both arrays end exactly at the last stored byte, so one element too many would run past the
    // data.
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

// Covers the write, the fast read and the tree. All four numbers differ and are exact as floats,
// so a swapped pair of fields would fail the comparison.
TEST(ValueTypeTransfers, RectIsFourFloatsInOrderAtVersionTwo)
{
    const Rectf rect(1.5f, -2.0f, 30.0f, 0.25f);
    StreamWriteTransfer writer;
    TransferWrite(writer, rect);
    EXPECT_EQ((std::vector<float>{1.5f, -2.0f, 30.0f, 0.25f}), AsFloats(writer.GetData()));
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    Rectf back;
    TransferFastRead(reader, back);
    EXPECT_EQ(rect, back);
    EXPECT_EQ(16u, reader.GetPosition());

    TypeTree tree;
    TypeTreeTransfer build(tree, 0, &rect, sizeof(rect));
    TransferTypeTree(build, "m_Rect", rect);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("Rectf", root.GetTypeName());
    EXPECT_EQ(2, root.GetNode().m_Version);
    EXPECT_EQ(16, root.GetNode().m_ByteSize);
    EXPECT_EQ(0u, root.GetNode().m_MetaFlag); // not flow style, unlike the vectors
    const char* const names[] = {"x", "y", "width", "height"};
    // The validity check comes before each use of the child, so a missing field ends the test
    // instead of reading an invalid node. The root size of 16 checked above leaves no room for a
    // fifth float.
    TypeTreeIterator child = root.FirstChild();
    for (int i = 0; i < 4; ++i, child = child.NextSibling())
    {
        ASSERT_TRUE(child.IsValid());
        EXPECT_STREQ(names[i], child.GetName());
        EXPECT_EQ(4 * i, tree.GetByteOffset(child));
    }
}

TEST(ValueTypeTransfers, RectCheckedReadByNameWithAConvertedAndAMissingField)
{
    // Stored: m_Rect { height: float, x: float, width: double } (y absent), version 1.
    RegisterBuiltinTypeConverters();
    TypeTree tree;
    // The record is 4 + 4 + 8 = 16 bytes, the same size as the current four floats. Size alone
    // therefore cannot reveal the different layout, and a raw copy would put the stored height
    // into x.
    BuildTree(tree, {{1, "m_Rect", "Rectf", 16, false}, {2, "height", "float", 4, false}, {2, "x", "float", 4, false},
                     {2, "width", "double", 8, false}});
    StreamWriteTransfer writer;
    writer.Write<float>(4.0f);
    writer.Write<float>(1.0f);
    writer.Write<double>(3.0);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, tree.Root(), 0, bytes.size(), 0);
    // The nines mark what the read did not touch. Only y has no stored field, so the expected
    // result is x 1, y 9, width 3 and height 4.
    Rectf rect(9, 9, 9, 9);
    transfer.BeginField("Base", "Thing", nullptr, false);
    TransferCheckedRead(transfer, "m_Rect", rect);
    transfer.EndField();
    EXPECT_EQ(Rectf(1, 9, 3, 4), rect);
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
    ClearTypeConverters();
}

// The write, the tree, the fast read and the checked read are all compared against one hash,
// filled byte by byte through its u64 storage with 0xA0 to 0xAF. Setting bytes instead of words
// keeps the expected order independent of the host's byte order.
TEST(ValueTypeTransfers, Hash128IsSixteenBytesInIndexOrderOnEveryPath)
{
    Hash128 hash;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(hash.u64);
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i);

    StreamWriteTransfer writer;
    TransferWrite(writer, hash);
    const std::vector<unsigned char>& data = writer.GetData();
    ASSERT_EQ(16u, data.size());
    EXPECT_EQ(0xA0, data[0]);
    EXPECT_EQ(0xAF, data[15]);
    StreamReadTransfer reader(data.data(), data.size());
    Hash128 back;
    TransferFastRead(reader, back);
    EXPECT_EQ(hash, back);

    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        // An enclosing Base is opened so that the hash becomes its child. The checked reads below
        // reuse this generated tree and look up m_Hash under the same root.
        build.BeginField("Base", "Thing", nullptr, 0);
        TransferTypeTree(build, "m_Hash", hash);
        build.EndField();
    }
    const TypeTreeIterator node = tree.Root().FirstChild();
    EXPECT_STREQ("Hash128", node.GetTypeName());
    EXPECT_EQ(16, node.GetNode().m_ByteSize);
    EXPECT_EQ(16, node.GetChildCount());
    EXPECT_STREQ("bytes[15]", node.FirstChild().LastSibling().GetName());
    EXPECT_STREQ("UInt8", node.FirstChild().GetTypeName());

    // The checked read takes the bytes as stored, whatever the byte order of the file.
    const dynamic_array<uint8_t> stored(data.begin(), data.end());
    // Each stored element is a single UInt8, so there is nothing to swap and both options must
    // give the same hash.
    for (int options : {0, static_cast<int>(kSwapEndianess)})
    {
        MemoryCacheReader provider(stored);
        CheckedReadTransfer transfer;
        transfer.Init(provider, tree.Root(), 0, stored.size(), options);
        Hash128 checked;
        transfer.BeginField("Base", "Thing", nullptr, false);
        TransferCheckedRead(transfer, "m_Hash", checked);
        transfer.EndField();
        EXPECT_EQ(hash, checked) << options;
        transfer.GetCachedReader().End();
    }
}
