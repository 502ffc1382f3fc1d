/*
 * Checks that meshes stored in older layouts still load into Mesh. OlderStoredMesh runs one
 * Transfer twice, first to build the type tree and then to write the bytes, so description and
 * data agree field by field; ReadInto stamps the version and hands both to the checked reader. One
 * test feeds version 5 per-channel arrays, the other version 8 bone weight records beside a vertex
 * block, and both inspect the resulting mesh.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// The fields of an older stored mesh layout that its reader must still take: a name, the
// version 8 bone weights, and either the vertex block or the per-channel arrays of
// version 5 and before.
struct OlderStoredMesh
{
    // Set it before ReadInto: it picks the layout in Transfer and is stamped on the type tree's
    // root. Above 5 the vertex block is stored and the arrays below are ignored; at 5 or less it
    // is the reverse.
    int version = 8;
    core::string name{"Old"};
    dynamic_array<BoneWeights4> skin{kMemTempAlloc};
    VertexData vertexData;
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    dynamic_array<Vector3f> normals{kMemTempAlloc};

    // The order of calls is the stored order, so moving a field changes both the tree and the
    // bytes.
    template<typename Fields>
    void Transfer(Fields& fields)
    {
        fields.String("m_Name", name);
        fields.Array("m_Skin", skin, [&](BoneWeights4& record) {
            fields.Record("data", "BoneWeights4", &record, [&] {
                // The four weights precede the four bone indices, each a separately named field,
                // from "weight[0]" to "boneIndex[3]".
                for (int i = 0; i < 4; ++i)
                {
                    const std::string weight = "weight[" + std::to_string(i) + "]";
                    fields.Basic(weight.c_str(), record.weight[i]);
                }
                for (int i = 0; i < 4; ++i)
                {
                    const std::string bone = "boneIndex[" + std::to_string(i) + "]";
                    fields.Basic(bone.c_str(), record.boneIndex[i]);
                }
            });
        });
        if (version > 5)
        {
            // The vertex block bypasses Fields, so each pass calls VertexData's own function on
            // the underlying transfer: one describes the block, the other writes it.
            if constexpr (std::is_same_v<Fields, TypeTreeFields>)
                vertexData.TransferTypeTree(fields.GetTransfer(), "m_VertexData");
            else
                vertexData.TransferWrite(fields.GetTransfer());
            return;
        }
        fields.Array("m_Vertices", vertices, [&](Vector3f& value) { fields.Value("data", value); });
        fields.Array("m_UV", uv, [&](Vector2f& value) { fields.Value("data", value); });
        // Left empty, as are tangents and colors below: the fields still take their place in the
        // layout, with no items.
        dynamic_array<Vector2f> uv1(kMemTempAlloc);
        fields.Array("m_UV1", uv1, [&](Vector2f& value) { fields.Value("data", value); });
        dynamic_array<Vector4f> tangents(kMemTempAlloc);
        fields.Array("m_Tangents", tangents, [&](Vector4f& value) { fields.Value("data", value); });
        fields.Array("m_Normals", normals, [&](Vector3f& value) { fields.Value("data", value); });
        dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
        fields.Array("m_Colors", colors, [&](ColorRGBA32& value) { fields.Value("data", value); });
    }

    // Reads the stored form into the mesh through its checked reader.
    bool ReadInto(Mesh& mesh)
    {
        TypeTree tree;
        {
            TypeTreeTransfer builder(tree, 0);
            builder.BeginField("Base", "Mesh", nullptr, 0);
            TypeTreeFields fields(builder);
            Transfer(fields);
            builder.EndField();
        }
        // The version travels in the root node, not in the bytes, which hold just the fields.
        tree.GetNode(tree.Root()).m_Version = uint16_t(version);
        StreamWriteTransfer writer(0);
        StreamWriteFields fields(writer);
        Transfer(fields);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(writer.GetData().begin(), writer.GetData().end());
        return ReadObjectChecked(mesh, tree, bytes);
    }
};

class MeshLegacyTransferTest : public MeshTest
{
};
} // namespace

TEST_F(MeshLegacyTransferTest, Version5ArraysBecomeTheChannelsTheyFill)
{
    OlderStoredMesh stored;
    stored.version = 5;
    for (const Vector3f& v : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)})
        stored.vertices.push_back(v);
    // The third normal differs from the others, so the check at index 2 would notice a shifted or
    // repeated element.
    for (const Vector3f& n : {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, -1)})
        stored.normals.push_back(n);
    // Shorter than the vertices: the third vertex keeps 0.
    stored.uv.push_back(Vector2f(0, 0));
    stored.uv.push_back(Vector2f(1, 0));
    Mesh* mesh = MakeMesh();
    ASSERT_TRUE(stored.ReadInto(*mesh));
    ASSERT_EQ(3u, mesh->GetVertexCount());
    // An exact match, not a subset test: the empty m_UV1, m_Tangents and m_Colors arrays must not
    // create channels.
    EXPECT_EQ(ShaderChannelBit(kShaderChannelVertex) | ShaderChannelBit(kShaderChannelNormal) | ShaderChannelBit(kShaderChannelTexCoord0),
              mesh->GetAvailableChannels());
    EXPECT_EQ(Vector3f(1, 0, 0), *mesh->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3).As<Vector3f>(1));
    EXPECT_EQ(Vector3f(0, 0, -1), *mesh->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3).As<Vector3f>(2));
    EXPECT_EQ(Vector2f(1, 0), *mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<Vector2f>(1));
    EXPECT_EQ(Vector2f(0, 0), *mesh->GetChannel(kShaderChannelTexCoord0, kVertexFormatFloat, 2).As<Vector2f>(2));
}

TEST_F(MeshLegacyTransferTest, Version8SkinRecordsBecomeBoneWeightsOnlyAtTheVertexCount)
{
    // The mesh has three vertices in each case. Three records skin it, two leave it unskinned with
    // one logged error, and none leaves it unskinned without an error. Loading succeeds every
    // time.
    const struct { const char* name; uint32_t records; bool skinned; int errors; } cases[] = {
        {"one per vertex", 3, true, 0},
        {"fewer", 2, false, 1},
        {"none", 0, false, 0},
    };
    for (const auto& c : cases)
    {
        OlderStoredMesh stored;
        stored.vertexData.Resize(3, ShaderChannelBit(kShaderChannelVertex), 0, DefaultStreamsLayout, DefaultChannelsLayout);
        for (uint32_t i = 0; i < c.records; ++i)
        {
            BoneWeights4 record;
            record.weight[0] = 1.0f;
            // Bones are numbered from 1, so the record of vertex 2 holds bone 3, the value checked
            // at the end; a zero index could not pass for it.
            record.boneIndex[0] = int32_t(i) + 1;
            stored.skin.push_back(record);
        }
        Mesh* mesh = MakeMesh();
        // Created before the read to catch what loading logs, and anew for each case so that
        // counts do not add up.
        LogCapture log;
        ASSERT_TRUE(stored.ReadInto(*mesh)) << c.name;
        EXPECT_EQ(3u, mesh->GetVertexCount()) << c.name;
        EXPECT_EQ(c.skinned, mesh->IsSkinned()) << c.name;
        EXPECT_EQ(c.errors, log.Count("Serialized bone weights have unexpected size")) << c.name;
        if (c.skinned)
        {
            EXPECT_EQ(3, mesh->GetBoneWeights()[2].boneIndex[0]) << c.name;
        }
    }
}
