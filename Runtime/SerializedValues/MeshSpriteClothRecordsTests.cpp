/*
 * Checks the records against layouts and byte counts worked out by hand. StoredRecord builds a
 * type tree and the matching bytes side by side, and a checked read then runs over the pair, which
 * lets the tests present old versions and records with fewer fields. The sub-mesh and bone tests
 * also write a record to a stream and read it back with the fast read. Tree and bytes must be
 * filled in the same order, because nothing in the helper ties a node to its value.
 */
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Builds the stored tree of one record under a root "Base" and writes its bytes.
struct StoredRecord
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes;
    // The path from the root to the node added last, indexed by level.
    std::vector<TypeTreeIterator> open;

    StoredRecord()
    {
        tree.SetName(tree.Root(), "Base");
        tree.SetTypeName(tree.Root(), "Holder");
        open.push_back(tree.Root());
    }
    // Adds a node under the latest node one level up. Trimming open to level entries leaves the
    // parent at the back: after a level 4 node, Node(3, ...) keeps three entries and attaches to
    // the level 2 node. The level must be at least 1, so that the root stays, and at most one more
    // than that of the node before.
    TypeTreeIterator Node(int level, const char* name, const char* type, int32_t size, uint16_t version = 1)
    {
        open.resize(static_cast<size_t>(level));
        const TypeTreeIterator node = tree.AddChild(open.back());
        tree.SetName(node, name);
        tree.SetTypeName(node, type);
        tree.GetNode(node).m_ByteSize = size;
        tree.GetNode(node).m_Version = version;
        open.push_back(node);
        return node;
    }
    void Floats(std::initializer_list<float> values)
    {
        for (float f : values)
            Bytes(&f, 4);
    }
    void U32(uint32_t value) { Bytes(&value, 4); }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(in[i]);
    }
};

// Stores the version 1 layout: five unsigned integers without a topology, the box and, on request,
// isTriStrip at the end.
void StoredVersionOneSubMesh(StoredRecord& stored, bool withTriStrip)
{
    stored.Node(1, "m_SubMesh", "SubMesh", withTriStrip ? 52 : 44, 1);
    for (const char* name : {"firstByte", "indexCount", "baseVertex", "firstVertex", "vertexCount"})
        stored.Node(2, name, "unsigned int", 4);
    stored.Node(2, "localAABB", "AABB", 24);
    stored.Node(3, "m_Center", "Vector3f", 12);
    for (const char* c : {"x", "y", "z"})
        stored.Node(4, c, "float", 4);
    stored.Node(3, "m_Extent", "Vector3f", 12);
    for (const char* c : {"x", "y", "z"})
        stored.Node(4, c, "float", 4);
    if (withTriStrip)
        stored.Node(2, "isTriStrip", "unsigned int", 4);
    for (uint32_t v : {6u, 30u, 0u, 2u, 20u})
        stored.U32(v);
    stored.Floats({1, 2, 3, 0.5f, 0.5f, 0.5f});
    // 5 rather than 1 shows that a nonzero flag is turned into topology 1, not copied.
    if (withTriStrip)
        stored.U32(5);
}
} // namespace

TEST(MeshSpriteClothRecords, SubMeshRoundTripIs48Bytes)
{
    SubMesh sub;
    sub.firstByte = 12;
    sub.indexCount = 36;
    sub.topology = 1;
    sub.baseVertex = 3;
    sub.firstVertex = 4;
    sub.vertexCount = 24;
    sub.localAABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    StreamWriteTransfer writer;
    sub.TransferWrite(writer);
    // Six 4-byte fields take 24 bytes, and the centre and extent of the box take 12 each.
    ASSERT_EQ(48u, writer.GetData().size());
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    SubMesh back;
    back.TransferFastRead(reader);
    EXPECT_EQ(36u, back.indexCount);
    EXPECT_EQ(1, back.topology);
    EXPECT_EQ(24u, back.vertexCount);
    EXPECT_EQ(6.0f, back.localAABB.m_Extent.z);
    EXPECT_EQ(0u, reader.GetRemaining());
}

TEST(MeshSpriteClothRecords, VersionOneSubMeshTakesTheTopologyFromTriStrip)
{
    struct Case { bool withTriStrip; int topology; };
    for (const Case& c : {Case{true, 1}, Case{false, 0}})
    {
        StoredRecord stored;
        StoredVersionOneSubMesh(stored, c.withTriStrip);
        MemoryCacheReader provider(stored.bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
        SubMesh sub;
        // 7 is neither of the expected results, so the test fails if the read leaves topology
        // alone. Without a stored isTriStrip it must still become 0.
        sub.topology = 7;
        // The root must be open before m_SubMesh can be looked up among its children.
        transfer.BeginField("Base", "Holder", nullptr, false);
        sub.TransferCheckedRead(transfer, "m_SubMesh");
        transfer.EndField();
        EXPECT_EQ(c.topology, sub.topology) << c.withTriStrip;
        EXPECT_EQ(30u, sub.indexCount);
        EXPECT_EQ(20u, sub.vertexCount);
        EXPECT_EQ(2.0f, sub.localAABB.m_Center.y);
        EXPECT_EQ(0.5f, sub.localAABB.m_Extent.x);
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
        transfer.GetCachedReader().End();
    }
}

TEST(MeshSpriteClothRecords, SpriteVertexUvOnlyFromVersionOne)
{
    for (uint16_t version : {1, 2})
    {
        StoredRecord stored;
        // The tree lists uv and the bytes hold it in both passes, so the version number alone
        // decides: version 1 gives a uv.y of 0.75 and version 2 leaves the default 0.
        stored.Node(1, "m_Vertex", "SpriteVertex", 20, version);
        stored.Node(2, "pos", "Vector3f", 12);
        for (const char* c : {"x", "y", "z"})
            stored.Node(3, c, "float", 4);
        stored.Node(2, "uv", "Vector2f", 8);
        for (const char* c : {"x", "y"})
            stored.Node(3, c, "float", 4);
        stored.Floats({1, 2, 3, 0.25f, 0.75f});
        MemoryCacheReader provider(stored.bytes);
        CheckedReadTransfer transfer;
        transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
        SpriteVertex vertex;
        transfer.BeginField("Base", "Holder", nullptr, false);
        vertex.TransferCheckedRead(transfer, "m_Vertex");
        transfer.EndField();
        EXPECT_EQ(3.0f, vertex.pos.z);
        EXPECT_EQ(version == 1 ? 0.75f : 0.0f, vertex.uv.y) << version;
        transfer.GetCachedReader().End();
    }
}

TEST(MeshSpriteClothRecords, SpriteBoneBytesAndTree)
{
    SpriteBone bone;
    bone.name = "Hips";
    bone.position = Vector3f(1, 2, 3);
    bone.rotation = Quaternionf(0, 0, 0, 1);
    bone.length = 0.5f;
    bone.parentId = -1;
    StreamWriteTransfer writer;
    bone.TransferWrite(writer);
    const std::vector<unsigned char>& data = writer.GetData();
    // The length, the four letters of "Hips", which need no padding, and 36 bytes of numbers: 12 +
    // 16 + 4 + 4.
    ASSERT_EQ(4u + 4u + 36u, data.size());
    // The low byte of the stored length comes first.
    EXPECT_EQ(4, data[0]);
    EXPECT_EQ('H', data[4]);
    EXPECT_EQ('s', data[7]);
    StreamReadTransfer reader(data.data(), data.size());
    SpriteBone back;
    back.TransferFastRead(reader);
    EXPECT_EQ("Hips", back.name);
    EXPECT_EQ(1.0f, back.rotation.w);
    EXPECT_EQ(-1, back.parentId);

    TypeTree tree;
    TypeTreeTransfer build(tree, 0);
    build.BeginField("Base", "Sprite", nullptr, 0);
    TransferArrayTypeTree_SpriteBone(build, "m_Bones", 0);
    build.EndField();
    const TypeTreeIterator data0 = tree.Root().FindChildByPath("m_Bones.Array.data");
    ASSERT_TRUE(data0.IsValid());
    EXPECT_STREQ("SpriteBone", data0.GetTypeName());
    EXPECT_STREQ("string", data0.FindChildByPath("name").GetTypeName());
    // A bone has no fixed size, since its name varies in length, and the tree marks that with -1.
    EXPECT_EQ(-1, data0.GetNode().m_ByteSize);
}

TEST(MeshSpriteClothRecords, BoneWeightArrayAddsZeroElementsAndReadsByName)
{
    StoredRecord stored;
    stored.Node(1, "m_Weights", "vector", -1);
    const TypeTreeIterator array = stored.Node(2, "Array", "Array", -1);
    stored.tree.GetNode(array).m_TypeFlags = 1;
    stored.Node(3, "size", "int", 4);
    // The stored element is half of BoneWeights4: two weights and two indices, 16 bytes instead of
    // 32. Fields are matched by name, so the other four keep the zeros of the newly added element.
    stored.Node(3, "data", "BoneWeights4", 16);
    for (const char* name : {"weight[0]", "weight[1]"})
        stored.Node(4, name, "float", 4);
    for (const char* name : {"boneIndex[0]", "boneIndex[1]"})
        stored.Node(4, name, "int", 4);
    // The element count, then two elements of two floats and two integers: 4 + 2 * 16 = 36 bytes.
    stored.U32(2);
    stored.Floats({0.75f, 0.25f});
    stored.U32(3);
    stored.U32(4);
    stored.Floats({1.0f, 0.0f});
    stored.U32(9);
    stored.U32(0);
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
    dynamic_array<BoneWeights4> weights;
    transfer.BeginField("Base", "Holder", nullptr, false);
    // The array read expects the vector field to be open already, so the caller opens it here and
    // closes it afterwards.
    ASSERT_GT(transfer.BeginField("m_Weights", "vector", nullptr, false), 0);
    TransferArrayCheckedRead_BoneWeights4(transfer, weights);
    transfer.EndField();
    transfer.EndField();
    ASSERT_EQ(2u, weights.size());
    EXPECT_EQ(0.25f, weights[0].weight[1]);
    EXPECT_EQ(4, weights[0].boneIndex[1]);
    EXPECT_EQ(9, weights[1].boneIndex[0]);
    EXPECT_EQ(0.0f, weights[1].weight[3]); // not stored: the added element's zero
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}
