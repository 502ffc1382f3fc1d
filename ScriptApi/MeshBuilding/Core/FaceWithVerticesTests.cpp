// Appending faces with their own vertex records to an editable model.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/CoreRecordsTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FaceWithVertices.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using MeshBuildingFaceRecordsTest = MeshBuildingModelTest;

// Builds a record whose indexes count from its own first vertex, as Append expects. All vertices
// lie at y = 5, with x equal to their number, so they can be recognised after the merge. With
// empty groupIds the id list stays null instead of becoming an empty list.
Ref<FaceWithVertices> Record(int32_t vertexCount, const std::vector<int32_t>& indexes, const std::vector<int32_t>& groupIds)
{
    Ref<FaceWithVertices> record = ScriptRuntime::New<FaceWithVertices>();
    record->face = EditableFace::New(Ints(indexes));
    record->vertices = ScriptRuntime::New<System::Collections::Generic::List<Ref<VertexRecord>>>();
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        Ref<VertexRecord> vertex = VertexRecord::New(true);
        vertex->position = Vector3{static_cast<float>(i), 5, 0};
        record->vertices->Add(vertex);
    }
    if (!groupIds.empty())
    {
        record->sharedVertexGroupIds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
        for (int32_t id : groupIds)
            record->sharedVertexGroupIds->Add(id);
    }
    return record;
}

// Keeps the given order, which decides the numbering: earlier records receive the lower vertex
// indexes.
ListRef<Ref<FaceWithVertices>> Records(std::initializer_list<Ref<FaceWithVertices>> records)
{
    ListRef<Ref<FaceWithVertices>> list = ScriptRuntime::New<System::Collections::Generic::List<Ref<FaceWithVertices>>>();
    for (const Ref<FaceWithVertices>& record : records)
        list->Add(record);
    return list;
}

TEST_F(MeshBuildingFaceRecordsTest, AppendedFacesCountFromTheEndOfTheVertexList)
{
    // The two faces use only vertices 0 to 5 of these ten. New indexes must therefore start at the
    // vertex count, 10, and not after the highest index in use.
    std::vector<Vector3> ten;
    for (int32_t i = 0; i < 10; ++i)
        ten.push_back(Vector3{static_cast<float>(i), 0, 0});
    Ref<EditableMesh> mesh = ModelMesh(ten, {{0, 1, 2}, {3, 4, 5}});
    Ref<FaceWithVertices> first = Record(4, {0, 1, 2, 1, 3, 2}, {});
    Ref<FaceWithVertices> second = Record(3, {0, 1, 2}, {7, 8});  // one id fewer than vertexes
    // The mesh's own records would come from its engine mesh, which a model has none of.
    FaceWithVertices::VertexList vertices = ScriptRuntime::New<System::Collections::Generic::List<Ref<VertexRecord>>>();
    for (const Vector3& position : ten)
    {
        Ref<VertexRecord> vertex = VertexRecord::New(true);
        vertex->position = position;
        vertices->Add(vertex);
    }
    // The null face list and lookups are taken from the mesh, so the two old faces come first and
    // the new ones land at 2 and 3.
    FaceWithVertices::AppendTo(Records({first, second}), *mesh.Get(), vertices, nullptr, nullptr, nullptr);

    // Ten old vertices plus four and three new ones.
    EXPECT_EQ(17, mesh->vertexCount());
    ASSERT_EQ(4, mesh->faceCount());
    EXPECT_EQ(10, first->firstVertex());
    // Each index of the record plus 10, for example 3 becomes 13.
    EXPECT_EQ((std::vector<int32_t>{10, 11, 12, 11, 13, 12}), Values((*mesh->faces().Get())[2]->indexes()));
    EXPECT_EQ(14, second->firstVertex()) << "offset by the first record's count too";
    EXPECT_EQ((std::vector<int32_t>{14, 15, 16}), Values((*mesh->faces().Get())[3]->indexes()));
    // Combined vertex 13 is vertex 3 of the first record, hence x = 3 and y = 5.
    EXPECT_EQ((Vector3{3, 5, 0}), (*mesh->positions().Get())[13]);
    // No usable ids: every new vertex is in a group of its own, for positions and UVs.
    for (const GroupArray& groups : {mesh->sharedVertexGroups(), mesh->sharedUVGroups()})
    {
        // Counts groups with a single member that is a new vertex. The test for 10 and above
        // leaves out old vertices that are alone as well, so 4 + 3 = 7 is expected.
        int32_t alone = 0;
        for (const Ref<SharedVertexGroup>& group : *groups.Get())
            if (group->indexes()->Length() == 1 && (*group->indexes().Get())[0] >= 10)
                ++alone;
        EXPECT_EQ(7, alone);
    }
}

// Calls Append directly with empty lists, so the first record starts at 0 and its indexes keep
// their values.
TEST_F(MeshBuildingFaceRecordsTest, GroupIdsJoinTheLookupsAndFailuresKeepEarlierRecords)
{
    Lookup positions = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    FaceWithVertices::VertexList vertices = ScriptRuntime::New<System::Collections::Generic::List<Ref<VertexRecord>>>();
    FaceWithVertices::FaceList faces = ScriptRuntime::New<System::Collections::Generic::List<Ref<EditableFace>>>();
    // Three ids for three vertices, so they are used: the outer two join group 4 and the middle
    // one has none.
    Ref<FaceWithVertices> grouped = Record(3, {0, 1, 2}, {4, -1, 4});
    Ref<FaceWithVertices> broken = Record(3, {0, 1, 2}, {});
    // The null face is met after the record's vertices were counted but before any vertex or face
    // was added. This is why the counts below still show just the first record.
    broken->face = nullptr;
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
        FaceWithVertices::Append(Records({grouped, broken}), vertices, faces, positions, nullptr);
    }));
    EXPECT_EQ(1, faces->Count()) << "the record before the failure stays appended";
    EXPECT_EQ(3, vertices->Count());
    EXPECT_EQ(4, (*positions.Get())[0]);
    // Append stores -1 as it stands. Giving such a vertex a group of its own is left to the step
    // that turns the lookup into groups.
    EXPECT_EQ(-1, (*positions.Get())[1]);
    EXPECT_EQ(4, (*positions.Get())[2]);
}
} // namespace
