// Older stored forms of a sprite's render data, read by name: version 1 geometry
// (vertices with their texture coordinates and 16-bit indices) becomes the mesh with one
// sub-mesh over it, or leaves the mesh empty when either half is missing; version 2 adds a
// skin, laid out in a stream of its own, and an empty one takes the skin channels away.

#include "Runtime/2D/Sprite/SpriteRenderRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/TestStoredTypeTree.h"

namespace
{
// Declares a null texture reference and appends its bytes in the same call, file id 0 and then
// path id 0. The 12 bytes of the node are the 4 of the int and the 8 of the SInt64. Nodes and
// values have to be added in the same order, since the tree describes the bytes in sequence.
void StoredPPtr(TestStoredTypeTree& stored, const char* name)
{
    stored.Node(2, name, "PPtr<Texture2D>", 12);
    stored.Node(3, "m_FileID", "int", 4);
    stored.Node(3, "m_PathID", "SInt64", 8);
    stored.Value<int32_t>(0);
    stored.Value<int64_t>(0);
}

// Declares the nodes only. The caller appends one float for each component straight afterwards, or
// none when the type describes the element of a list. The node's size follows from the names
// given: four components make a Rectf of 16 bytes.
void StoredVector(TestStoredTypeTree& stored, int level, const char* name, const char* type, std::initializer_list<const char*> components)
{
    stored.Node(level, name, type, int32_t(components.size() * 4));
    for (const char* component : components)
        stored.Node(level + 1, component, "float", 4);
}

// The fields before the geometry: both textures and an empty sub-mesh list.
void StoredHead(TestStoredTypeTree& stored, uint16_t version)
{
    stored.Node(1, "m_RD", "SpriteRenderData", -1, version);
    StoredPPtr(stored, "texture");
    StoredPPtr(stored, "alphaTexture");
    // The stored count that follows is 0, so the fields of an element need no nodes here.
    stored.Vector(2, "m_SubMeshes", "SubMesh", 48, false, 2);
    stored.Value<int32_t>(0);
}

// The fields after the geometry, in every version.
void StoredTail(TestStoredTypeTree& stored)
{
    StoredVector(stored, 2, "textureRect", "Rectf", {"x", "y", "width", "height"});
    stored.Floats({0, 0, 100, 50});
    StoredVector(stored, 2, "textureRectOffset", "Vector2f", {"x", "y"});
    stored.Floats({0, 0});
    StoredVector(stored, 2, "atlasRectOffset", "Vector2f", {"x", "y"});
    stored.Floats({-1, -1});
    stored.Node(2, "settingsRaw", "unsigned int", 4);
    // 0x80 is bit 7, kSpriteSettingsFinalUVs, so the stored texture coordinates are marked as
    // final.
    stored.Value<uint32_t>(0x80);
    StoredVector(stored, 2, "uvTransform", "Vector4f", {"x", "y", "z", "w"});
    stored.Floats({100, 50, 100, 25});
    stored.Node(2, "downscaleMultiplier", "float", 4);
    stored.Value(1.0f);
}

// Runs the record's name-matching read over the built tree and bytes. The record is stored as the
// field m_RD inside a holder, so the holder's root is opened as a field first and closed after the
// read. The bounds check then shows that the tree never led the reader past the end of the bytes.
void ReadStored(SpriteRenderRecord& record, TestStoredTypeTree& stored)
{
    MemoryCacheReader provider(stored.bytes);
    CheckedReadTransfer transfer;
    transfer.Init(provider, stored.tree.Root(), 0, stored.bytes.size(), 0);
    transfer.BeginField("Base", "Holder", nullptr, false);
    record.TransferCheckedRead(transfer, "m_RD");
    transfer.EndField();
    EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    transfer.GetCachedReader().End();
}

TEST(SpriteRenderRecordVersions, VersionOneGeometryBecomesTheMeshWithOneSubMesh)
{
    struct Case
    {
        const char* name;
        uint32_t vertices;
        uint32_t indices;
    };
    // The second and third case each lack one half of the geometry and must leave the mesh empty,
    // even though the other half is stored.
    const Case cases[] = {{"quad", 4, 6}, {"no indices", 4, 0}, {"no vertices", 0, 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestStoredTypeTree stored("Holder");
        StoredHead(stored, 1);
        // An element has 20 bytes, three floats of position and two of texture coordinate. Its
        // fields are declared at level 5, three below the vector's own node.
        stored.Vector(2, "vertices", "SpriteVertex", 20, false, 1);
        StoredVector(stored, 5, "pos", "Vector3f", {"x", "y", "z"});
        StoredVector(stored, 5, "uv", "Vector2f", {"x", "y"});
        stored.Value<int32_t>(int32_t(c.vertices));
        // Vertex i gets the position (i, 2i, 0) and the coordinates (i/4, 1 - i/4). Vertex 3 is
        // therefore (3, 6, 0) with (0.75, 0.25), the values looked up below.
        for (uint32_t i = 0; i < c.vertices; ++i)
            stored.Floats({float(i), float(i) * 2, 0, float(i) / 4, 1 - float(i) / 4});
        stored.Vector(2, "indices", "UInt16", 2, true);
        stored.Value<int32_t>(int32_t(c.indices));
        const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
        for (uint32_t i = 0; i < c.indices; ++i)
            stored.Value<uint16_t>(quad[i]);
        // The index list is declared as aligned, so the bytes are aligned as well before the tail
        // is appended. Otherwise the fields after it could be read from shifted positions.
        stored.Align();
        StoredTail(stored);

        SpriteRenderRecord record;
        ReadStored(record, stored);
        const SharedMeshData& mesh = record.GetMesh();
        // These fields are stored after the geometry. They are checked before the cases part,
        // because they must arrive even when the geometry is incomplete and dropped.
        EXPECT_EQ(100.0f, record.textureRect.width);
        EXPECT_EQ(25.0f, record.uvTransform.w);
        EXPECT_EQ(0x80u, record.settingsRaw);
        if (c.vertices == 0 || c.indices == 0)
        {
            EXPECT_EQ(0u, mesh.m_VertexData.GetVertexCount());
            EXPECT_EQ(0u, mesh.GetIndexCount());
            EXPECT_TRUE(mesh.subMeshes.empty());
            continue;
        }
        ASSERT_EQ(4u, mesh.m_VertexData.GetVertexCount());
        ASSERT_EQ(6u, mesh.GetIndexCount());
        uint16_t indices[6];
        // Six indices of two bytes each make 12 bytes. In the quad 0, 1, 2, 2, 3, 0 the entry at
        // place 4 is 3.
        std::memcpy(indices, mesh.m_IndexBuffer.data(), 12);
        EXPECT_EQ(3, indices[4]);
        const float* position = mesh.m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(3);
        EXPECT_EQ(3.0f, position[0]);
        EXPECT_EQ(6.0f, position[1]);
        const float* uv = mesh.m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(3);
        EXPECT_EQ(0.75f, uv[0]);
        EXPECT_EQ(0.25f, uv[1]);
        ASSERT_EQ(1u, mesh.subMeshes.size());
        EXPECT_EQ(0u, mesh.subMeshes[0].firstByte);
        EXPECT_EQ(6u, mesh.subMeshes[0].indexCount);
        EXPECT_EQ(4u, mesh.subMeshes[0].vertexCount);
        EXPECT_EQ(kMeshTopologyTriangles, mesh.subMeshes[0].topology);
    }
}

// Four vertices with position and texture coordinate, and optionally a skin already.
void FillRecordMesh(SpriteRenderRecord& record, bool skinned)
{
    // The acquired mesh carries a reference of its own, which is given back at the end of this
    // function. The record keeps the mesh alive after that.
    SharedMeshData* mesh = record.AcquireWritableMesh();
    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    if (skinned)
        channels |= (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    mesh->m_VertexData.Resize(4, channels, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    // The x positions run from 10 to 13, so the 13 of vertex 3 can be recognised after the vertex
    // data has been laid out anew.
    for (uint32_t i = 0; i < 4; ++i)
        mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i)[0] = float(i) + 10;
    mesh->Release();
}

TEST(SpriteRenderRecordVersions, VersionTwoAppliesItsSkinInAStreamOfItsOwn)
{
    // Two records are applied to a mesh of four vertices without a skin. An empty list is applied
    // to a mesh that already has one, so that there are channels to take away.
    for (uint32_t records : {2u, 0u})
    {
        SCOPED_TRACE(records);
        TestStoredTypeTree stored("Holder");
        StoredHead(stored, 2);
        // An element has 32 bytes, four float weights and four int bone indices. No vertex or
        // index data is declared in this form, so the mesh filled in before the read is the one
        // that receives the skin.
        const TypeTreeIterator skin = stored.Vector(2, "m_SourceSkin", "BoneWeights4", 32);
        (void)skin;
        for (const char* name : {"weight[0]", "weight[1]", "weight[2]", "weight[3]"})
            stored.Node(5, name, "float", 4);
        for (const char* name : {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"})
            stored.Node(5, name, "int", 4);
        stored.Value<int32_t>(int32_t(records));
        for (uint32_t r = 0; r < records; ++r)
        {
            stored.Floats({0.75f, 0.25f, 0, 0});
            // Record r names the bones r, 1, 0, 0, which makes record 1 the one whose first two
            // bone indices are both 1.
            for (int32_t bone : {int32_t(r), 1, 0, 0})
                stored.Value(bone);
        }
        StoredTail(stored);

        SpriteRenderRecord record;
        FillRecordMesh(record, records == 0);
        // Cleared so that the 1 found after the read can only have been set by the read.
        record.uploadDirty = 0;
        ReadStored(record, stored);
        const VertexData& data = record.GetMesh().m_VertexData;
        EXPECT_EQ(4u, data.GetVertexCount()) << "the larger of the two counts";
        EXPECT_EQ(13.0f, data.GetChannelIterator(kShaderChannelVertex).As<float>(3)[0]) << "positions stay";
        EXPECT_EQ(1, record.uploadDirty);
        if (records == 0)
        {
            EXPECT_FALSE(data.HasChannel(kShaderChannelBlendWeights));
            EXPECT_FALSE(data.HasChannel(kShaderChannelBlendIndices));
            continue;
        }
        ASSERT_TRUE(data.HasChannel(kShaderChannelBlendWeights));
        ASSERT_TRUE(data.HasChannel(kShaderChannelBlendIndices));
        EXPECT_EQ(0, data.GetChannel(kShaderChannelVertex).stream);
        EXPECT_EQ(1, data.GetChannel(kShaderChannelTexCoord0).stream);
        EXPECT_EQ(2, data.GetChannel(kShaderChannelBlendWeights).stream);
        EXPECT_EQ(2, data.GetChannel(kShaderChannelBlendIndices).stream);
        // Viewing the stream as BoneWeights4 works only while it holds nothing but the four
        // weights and the four indices of each vertex, in that order and without gaps. Record 1
        // then starts 32 bytes after the stream's offset.
        const BoneWeights4* weights = reinterpret_cast<const BoneWeights4*>(data.GetData() + data.GetStream(2).offset);
        EXPECT_EQ(0.75f, weights[1].weight[0]);
        EXPECT_EQ(1, weights[1].boneIndex[0]);
        EXPECT_EQ(1, weights[1].boneIndex[1]);
    }
}
} // namespace
