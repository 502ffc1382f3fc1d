// The editable mesh on a game object: its engine mesh through the object's mesh filter,
// the UV channels that live on the engine mesh, and vertex records read from the model
// and the engine mesh together.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Color;
using Script::Vector2;
using Script::Vector3;
using Script::Vector4;
using ScriptRuntime::Ref;
using Vector4List = System::Collections::Generic::List<Vector4>;

using MeshBuildingEditableMeshEngineTest = MeshBuildingEngineTest;

// Lets the tests spell UV lists as four-component literals; channels stored as pairs keep just x
// and y of them.
ListRef<Vector4> Quads(const std::vector<Vector4>& values)
{
    ListRef<Vector4> list = ScriptRuntime::New<Vector4List>();
    for (const Vector4& value : values)
        list->Add(value);
    return list;
}

TEST_F(MeshBuildingEditableMeshEngineTest, TheSecondUVSetLivesOnTheEngineMesh)
{
    EditableMesh& editable = MakeEditable();
    EXPECT_EQ(nullptr, editable.mesh().Get());
    // Without an engine mesh the output is cleared and stays empty.
    ListRef<Vector4> output = Quads({{9, 9, 9, 9}});
    // The 9s are old content that would remain if the call merely returned early.
    editable.GetUVs(1, output);
    EXPECT_EQ(0, output->Count());
    // Channel 1 is stored on the engine mesh, so writing it without one fails, while reading above
    // does not.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { editable.SetUVs(1, Quads({{1, 2, 3, 4}})); }));

    Script::Mesh* mesh = NewMesh();
    editable.SetMesh(mesh);
    EXPECT_EQ(mesh, editable.mesh().Get());
    editable.SetUVs(1, Quads({{0.5f, 0.25f, 7, 9}, {1, 1, 0, 0}, {0, 1, 0, 0}}));
    EXPECT_EQ((Vector2{0.5f, 0.25f}), (*mesh->uv2().Get())[0]);
    editable.GetUVs(1, output);
    ASSERT_EQ(3, output->Count());
    // The engine mesh holds channel 1 as pairs, so the 7 and 9 given above are lost and z and w
    // read back as 0.
    EXPECT_EQ((Vector4{0.5f, 0.25f, 0, 0}), (*output.Get())[0]);

    // Channels 2 and 3 keep the list itself; channel 0 the pairs of its entries.
    ListRef<Vector4> second = Quads({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    editable.SetUVs(2, second);
    // Comparing the pointers shows that the channel is the caller's own list, so later changes to
    // that list would show in the editable mesh as well.
    EXPECT_EQ(second.Get(), editable.uvChannel2().Get());
    EXPECT_TRUE(editable.hasUVChannel2());
    EXPECT_FALSE(editable.hasUVChannel3());
    editable.SetUVs(0, Quads({{0.1f, 0.2f, 7, 9}}));
    // One entry is taken for a mesh of three vertices: the array's length follows the list passed
    // in.
    ASSERT_EQ(1, editable.uvs()->Length());
    EXPECT_EQ((Vector2{0.1f, 0.2f}), (*editable.uvs().Get())[0]);
}

TEST_F(MeshBuildingEditableMeshEngineTest, RecordsOfTheEditableMeshTakeOnlyWholeChannels)
{
    EditableMesh& editable = MakeEditable();
    Script::Mesh* mesh = NewMesh();
    mesh->set_normals(Positions({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    editable.SetMesh(mesh);
    // A colour array shorter than the positions is not a channel.
    editable.m_Colors = ScriptRuntime::NewArray<Color>(2);
    ListRef<int32_t> twice = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    // Naming vertex 1 twice checks that there is one record per list entry rather than per
    // distinct vertex.
    twice->Add(1);
    twice->Add(1);
    ArrayRef<Ref<VertexRecord>> records = VertexRecord::GetVertices(editable, twice);
    ASSERT_EQ(2, records->Length());
    EXPECT_NE((*records.Get())[0].Get(), (*records.Get())[1].Get());
    for (const Ref<VertexRecord>& record : *records.Get())
    {
        EXPECT_TRUE(record->hasPosition);
        EXPECT_TRUE(record->hasUV);
        EXPECT_TRUE(record->hasNormal);
        EXPECT_FALSE(record->hasColor);
        // Vertex 1 lies within the two colours, yet the short array is refused as a whole and the
        // record's colour stays zero.
        EXPECT_EQ(0.0f, record->color.r + record->color.g + record->color.b + record->color.a);
        EXPECT_FALSE(record->hasUVChannel2) << "no channel 2 list";
        EXPECT_EQ((Vector3{1, 0, 0}), record->position);
    }
    // Without an index list there is a record for each of the three vertices.
    EXPECT_EQ(3, VertexRecord::GetVertices(editable)->Length());
    // The mesh has vertices 0 to 2, so index 5 is out of range.
    twice->Add(5);
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { VertexRecord::GetVertices(editable, twice); }));
}

TEST_F(MeshBuildingEditableMeshEngineTest, SetVerticesWritesTheChannelsTheFirstRecordHas)
{
    EditableMesh& editable = MakeEditable();
    Script::Mesh* mesh = NewMesh();
    editable.SetMesh(mesh);
    ListRef<Ref<VertexRecord>> records = ScriptRuntime::New<System::Collections::Generic::List<Ref<VertexRecord>>>();
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<VertexRecord> record = VertexRecord::New();
        record->position = Vector3{static_cast<float>(i), 5, 0};
        // hasPosition is set by hand, while hasNormal is left alone although a normal is stored
        // below, so the flags and not the values decide which channels are written.
        record->hasPosition = true;
        record->normal = Vector3{0, 0, 1};
        records->Add(record);
    }
    editable.SetVertices(records, true);
    EXPECT_EQ((Vector3{2, 5, 0}), (*editable.positions().Get())[2]);
    // Record 2 must land at index 2 in the engine mesh as well as in the model after a call with
    // true.
    EXPECT_EQ((Vector3{2, 5, 0}), (*mesh->vertices().Get())[2]);
    EXPECT_EQ(0, mesh->normals()->Length()) << "the first record has no normal";
    EXPECT_EQ(0, mesh->colors()->Length()) << "nor a colour";
    ASSERT_EQ(3, editable.colors()->Length()) << "the model keeps the split's colours of the vertex count";
    // Zero green tells cleared colours from white, where it would be 1.
    EXPECT_EQ(0.0f, (*editable.colors().Get())[0].g);
}
} // namespace
