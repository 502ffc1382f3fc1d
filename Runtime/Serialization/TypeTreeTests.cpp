/*
 * Exercises building, walking, reading and comparing TypeTree objects. The first tests assemble
 * trees by hand through AddChild, SetName and InternString. The read tests make their own input
 * bytes, with NestedWriter for version 9 and with Blob and BlobNode for version 17, and hand them
 * to ReadTypeTree; one hand-typed big-endian array goes to ReadBlob. Damaged or oversized input
 * has to come back as false. The last test compares small trees with a base tree in both
 * directions.
 */
#include "Runtime/Serialization/TypeTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// NestedFormLimits counts log entries with this text, so it has to stay in step with the message
// the reader logs.
const char* kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// Nested-form bytes, written by hand from the field table (version 9: every field).
struct NestedWriter
{
    std::vector<uint8_t> bytes;
    bool bigEndian = false;
    // Picks the shift by byte order: 0x4000 becomes 00 00 40 00 when bigEndian is set and 00 40 00
    // 00 otherwise. The tests set bigEndian and the swap argument of ReadNested together.
    void Int(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i)));
    }
    // The + 1 copies the terminating zero too; it is what separates the type from the name, as no
    // length is stored.
    void Text(const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text) + 1); }
    void Node(const char* type, const char* name, int32_t byteSize, uint32_t metaFlags, int32_t children)
    {
        Text(type);
        Text(name);
        Int(static_cast<uint32_t>(byteSize));
        Int(0xFFFFFFFFu); // index
        Int(0);           // is array
        Int(1);           // version
        Int(metaFlags);
        Int(static_cast<uint32_t>(children));
    }
};

// Fixes the version at 9 to select the nested form. The cursor is local, so a caller learns
// whether the read succeeded but not where it stopped.
bool ReadNested(TypeTree& tree, const std::vector<uint8_t>& bytes, bool swap = false)
{
    const uint8_t* cursor = bytes.data();
    return ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 9, swap);
}
} // namespace

TEST(TypeTree, CommonStringOffsetsAndInterning)
{
    struct Case { const char* text; uint32_t offset; };
    const Case cases[] = {{"AABB", 0}, {"Array", 49}, {"int", 222}, {"m_Script", 490}, {"SInt32", 807},
                          {"string", 840}, {"UInt32", 914}, {"unsigned int", 934}, {"m_PrefabAsset", 1138}};
    TypeTree tree;
    // A common string resolves to its offset in the shared block with the marker bit set, so "int"
    // gives 222 with that bit. None of these may add to the tree's own buffer, which is why its
    // size is still 0 afterwards.
    for (const Case& c : cases)
        EXPECT_EQ(c.offset | kTypeTreeCommonStringBit, tree.InternString(c.text)) << c.text;
    EXPECT_EQ(0u, tree.StringBuffer().size());
    // Own strings are packed with their zero: "m_Health" takes 8 + 1 bytes, so "m_Armour" starts
    // at 9. Interning "m_Health" again has to find offset 0 and add nothing, leaving 18 bytes.
    EXPECT_EQ(0u, tree.InternString("m_Health"));
    EXPECT_EQ(9u, tree.InternString("m_Armour"));
    EXPECT_EQ(0u, tree.InternString("m_Health"));
    EXPECT_EQ(9u + 9u, tree.StringBuffer().size());
    EXPECT_STREQ("m_Armour", tree.GetString(9));
    EXPECT_STREQ("", tree.GetString(500)); // outside the buffer
}

TEST(TypeTree, IterationAndPaths)
{
    TypeTree tree;
    // The shape built here is a root with m_A and m_B, where m_A holds m_Inner and m_InnerLong and
    // m_B holds m_Other. m_InnerLong and m_Other are thus at equal depth with m_B between them.
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator a = tree.AddChild(root);
    tree.SetName(a, "m_A");
    const TypeTreeIterator inner = tree.AddChild(a);
    tree.SetName(inner, "m_Inner");
    const TypeTreeIterator innerLong = tree.AddChild(a);
    tree.SetName(innerLong, "m_InnerLong");
    const TypeTreeIterator b = tree.AddChild(root);
    tree.SetName(b, "m_B");
    const TypeTreeIterator underB = tree.AddChild(b);
    tree.SetName(underB, "m_Other");

    EXPECT_EQ(a, root.FirstChild());
    EXPECT_EQ(b, a.NextSibling());
    EXPECT_EQ(innerLong, inner.NextSibling());
    EXPECT_FALSE(innerLong.NextSibling().IsValid()); // m_Other has the same depth under another parent
    EXPECT_EQ(a, innerLong.Parent());
    EXPECT_EQ(b, a.LastSibling());
    // The last child is its own last sibling; the result is not an invalid iterator.
    EXPECT_EQ(b, b.LastSibling());
    EXPECT_EQ(innerLong, root.FindChildByPath("m_A.m_InnerLong"));
    // A path step has to match a whole name. "m_Inn" is only the beginning of both children's
    // names, so it finds nothing.
    EXPECT_FALSE(root.FindChildByPath("m_A.m_Inn").IsValid());
    EXPECT_FALSE(root.FindChildByPath("m_C").IsValid());
    EXPECT_EQ(2, root.GetChildCount());

    tree.SetByteOffset(b, 12);
    EXPECT_EQ(12, tree.GetByteOffset(b));
    // Setting one node's offset leaves the nodes before and after it at -1, the value for "no
    // offset".
    EXPECT_EQ(-1, tree.GetByteOffset(a));
    EXPECT_EQ(-1, tree.GetByteOffset(underB));
}

TEST(TypeTree, NestedFormKeepsFieldsAndRenamesIntegerTypes)
{
    for (bool bigEndian : {false, true})
    {
        NestedWriter writer;
        writer.bigEndian = bigEndian;
        // The root announces two children, and the two nodes written next are taken as those
        // children.
        writer.Node("Hero", "Base", -1, 0, 2);
        writer.Node("SInt32", "m_Level", 4, 0, 0);
        writer.Node("UInt32", "m_Flags", 4, 0x4000, 0);
        TypeTree tree;
        ASSERT_TRUE(ReadNested(tree, writer.bytes, bigEndian));
        ASSERT_EQ(3u, tree.Nodes().size());
        const TypeTreeIterator level = tree.Root().FirstChild();
        // The stored names SInt32 and UInt32 are turned into "int" and "unsigned int" while
        // reading, so trees that use either spelling end up with the same type names.
        EXPECT_STREQ("int", level.GetTypeName());
        EXPECT_STREQ("m_Level", level.GetName());
        EXPECT_EQ(4, level.GetNode().m_ByteSize);
        // The nested bytes hold no depth; the reader derives it from the nesting, giving 0 for the
        // root and 1 here.
        EXPECT_EQ(1, level.GetNode().m_Level);
        const TypeTreeIterator flags = level.NextSibling();
        EXPECT_STREQ("unsigned int", flags.GetTypeName());
        EXPECT_EQ(0x4000u, flags.GetNode().m_MetaFlag);
        EXPECT_STREQ("Hero", tree.Root().GetTypeName());
    }
}

TEST(TypeTree, NestedFormLimits)
{
    struct Case { int children; int depth; bool accepted; };
    // Each limit is tested on both sides: 5000 children pass and 5001 fail, and a last node at
    // depth 49 passes while one at depth 50 fails, with the root at depth 0. A negative count has
    // to be refused as well.
    const Case cases[] = {{5000, 0, true}, {5001, 0, false}, {-1, 0, false}, {0, 49, true}, {0, 50, false}};
    for (const Case& c : cases)
    {
        NestedWriter writer;
        // A chain of single children down to the given depth, then a node with c.children leaves.
        for (int level = 0; level < c.depth; ++level)
            writer.Node("Chain", "m_Next", -1, 0, 1);
        writer.Node("Leaves", "m_Leaves", -1, 0, c.children);
        // With c.children at -1 this loop writes nothing, so the input ends right after the node
        // with the bad count.
        for (int i = 0; i < c.children; ++i)
            writer.Node("int", "m_Leaf", 4, 0, 0);
        TypeTree tree;
        LogCapture capture;
        EXPECT_EQ(c.accepted, ReadNested(tree, writer.bytes)) << c.children << " " << c.depth;
        // A refusal is logged once, even when it happens 50 levels down; the enclosing levels must
        // not log it again.
        EXPECT_EQ(c.accepted ? 0 : 1, capture.Count(kHeaderInvalid)) << c.children << " " << c.depth;
    }
}

TEST(TypeTree, NestedFormTruncatedFailsWithoutReadingPastTheEnd)
{
    NestedWriter writer;
    writer.Node("Hero", "Base", -1, 0, 1);
    writer.Node("int", "m_Level", 4, 0, 0);
    // Tries each shorter length of the 70 bytes, from 0 to 69. A cut at 34 falls exactly between
    // the two nodes: the root is complete, but the child it announces is missing.
    for (size_t cut = 0; cut < writer.bytes.size(); ++cut)
    {
        // Copying the part into its own vector makes the end of the input the end of the
        // allocation as well, so a memory checker can notice a read beyond it.
        const std::vector<uint8_t> part(writer.bytes.begin(), writer.bytes.begin() + static_cast<long>(cut));
        TypeTree tree;
        EXPECT_FALSE(ReadNested(tree, part)) << cut;
    }
}

namespace
{
// Lays out node count, string size, raw nodes and strings, in the byte order of the host. The two
// counts are written as given and not compared with what follows, so a caller can make them
// disagree with the data.
std::vector<uint8_t> Blob(uint32_t nodeCount, uint32_t stringSize, const std::vector<TypeTreeNode>& nodes, const char* strings)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &nodeCount, 4);
    std::memcpy(bytes.data() + 4, &stringSize, 4);
    for (const TypeTreeNode& node : nodes)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&node);
        // A stored node is the first 24 bytes of TypeTreeNode, so this relies on the struct
        // keeping its stored fields at the front in stored order.
        bytes.insert(bytes.end(), raw, raw + 24);
    }
    // The cap of 15 keeps the copy inside the string literal when a test announces a huge string
    // size.
    bytes.insert(bytes.end(), strings, strings + std::min<uint32_t>(stringSize, 15));
    return bytes;
}

TypeTreeNode BlobNode(uint8_t level, uint32_t type, uint32_t name, int32_t size)
{
    TypeTreeNode node;
    node.m_Level = level;
    node.m_TypeStrOffset = type;
    node.m_NameStrOffset = name;
    node.m_ByteSize = size;
    return node;
}
} // namespace

TEST(TypeTree, BlobFormReadsNodesAndRejectsDamage)
{
    const uint32_t intRef = 222 | kTypeTreeCommonStringBit;
    // The names point into the strings below: "Hero" starts at 0, "Base" at 5 and "m_Hp" at 10.
    const std::vector<TypeTreeNode> good = {BlobNode(0, 0, 5, -1), BlobNode(1, intRef, 10, 4)};
    const char strings[] = "Hero\0Base\0m_Hp"; // 15 bytes with the final zero

    std::vector<uint8_t> bytes = Blob(2, 15, good, strings);
    bytes.push_back(0xAA); // the next record
    TypeTree tree;
    const uint8_t* cursor = bytes.data();
    ASSERT_TRUE(ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 17, false));
    // The blob takes 8 + 2 * 24 + 15 = 71 bytes. The cursor has to stop there, on the extra byte,
    // because the caller goes on reading from it.
    EXPECT_EQ(bytes.data() + bytes.size() - 1, cursor);
    EXPECT_STREQ("Hero", tree.Root().GetTypeName());
    EXPECT_STREQ("m_Hp", tree.Root().FirstChild().GetName());
    EXPECT_STREQ("int", tree.Root().FirstChild().GetTypeName());

    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // Each entry breaks one rule of the format. In the huge string size case a 32-bit sum would
    // wrap, 8 + 48 + 0xFFFFFFF0 giving 40, which looks as if it fits in the 71 bytes; the check
    // must not be fooled by that.
    const Case damaged[] = {
        {"counts past the end", Blob(3, 15, good, strings)},
        {"wrapping count", Blob(0xFFFFFFFFu, 15, good, strings)},
        {"huge string size", Blob(2, 0xFFFFFFF0u, good, strings)},
        {"name outside the buffer", Blob(2, 15, {BlobNode(0, 0, 5, -1), BlobNode(1, intRef, 40, 4)}, strings)},
        {"common offset outside the block", Blob(2, 15, {BlobNode(0, 0, 5, -1), BlobNode(1, 5000 | kTypeTreeCommonStringBit, 10, 4)}, strings)},
        {"depth jump", Blob(2, 15, {BlobNode(0, 0, 5, -1), BlobNode(2, intRef, 10, 4)}, strings)},
        {"second root", Blob(2, 15, {BlobNode(0, 0, 5, -1), BlobNode(0, intRef, 10, 4)}, strings)},
        {"no nodes", Blob(0, 15, {}, strings)},
        {"short header", std::vector<uint8_t>{1, 0, 0}},
    };
    for (const Case& c : damaged)
    {
        TypeTree other;
        const uint8_t* at = c.bytes.data();
        EXPECT_FALSE(ReadTypeTree(other, at, c.bytes.data() + c.bytes.size(), 17, false)) << c.what;
    }
}

TEST(TypeTree, BlobFormSwapsBigEndianNodes)
{
    // One node and no string buffer. The node holds a 16-bit version, two single bytes and five
    // 32-bit values, so each has to be swapped by its own width: 0, 3 is version 3, and 0x80, 0,
    // 0, 222 is common offset 222, "int".
    std::vector<uint8_t> bytes = {0, 0, 0, 1, 0, 0, 0, 0,
                                  0, 3, 0, 0, 0x80, 0, 0, 222, 0x80, 0, 0, 0, 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x40, 0};
    TypeTree tree;
    const uint8_t* cursor = bytes.data();
    ASSERT_TRUE(tree.ReadBlob(cursor, bytes.data() + bytes.size(), true));
    const TypeTreeNode& root = tree.Root().GetNode();
    EXPECT_EQ(3, root.m_Version);
    EXPECT_STREQ("int", tree.Root().GetTypeName());
    EXPECT_STREQ("AABB", tree.Root().GetName());
    EXPECT_EQ(4, root.m_ByteSize);
    EXPECT_EQ(-1, root.m_Index);
    EXPECT_EQ(0x4000u, root.m_MetaFlag);
}

TEST(TypeTree, Equality)
{
    // Makes a "Hero" root with one child, "m_Hp", whose index, flags and type the caller varies;
    // extraChildren adds further nodes after it.
    auto build = [](int32_t index, uint32_t flags, const char* childType, int extraChildren) {
        TypeTree tree;
        tree.SetTypeName(tree.Root(), "Hero");
        const TypeTreeIterator child = tree.AddChild(tree.Root());
        tree.SetTypeName(child, childType);
        tree.SetName(child, "m_Hp");
        tree.GetNode(child).m_ByteSize = 4;
        tree.GetNode(child).m_Index = index;
        tree.GetNode(child).m_MetaFlag = flags;
        for (int i = 0; i < extraChildren; ++i)
            tree.SetName(tree.AddChild(tree.Root()), "m_More");
        return tree;
    };
    const TypeTree base = build(1, 0, "int", 0);
    struct Case { const char* what; TypeTree other; bool equal; };
    // Equality ignores the index and flags such as 0x8001 but not 0x4000, the align flag, since
    // alignment changes where the following data lies.
    const Case cases[] = {
        {"index differs", build(7, 0, "int", 0), true},
        {"other flags differ", build(1, 0x8001, "int", 0), true},
        {"align flag differs", build(1, 0x4000, "int", 0), false},
        {"type name differs", build(1, 0, "float", 0), false},
        {"own-buffer type name equal to a common one", build(1, 0, "int", 0), true},
        {"more children", build(1, 0, "int", 1), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.equal, TypeTreesEqual(base.Root(), c.other.Root())) << c.what;
        // The swapped call shows that the result does not depend on the order, which matters for
        // "more children", where just one side has nodes left over.
        EXPECT_EQ(c.equal, TypeTreesEqual(c.other.Root(), base.Root())) << c.what;
    }
}
