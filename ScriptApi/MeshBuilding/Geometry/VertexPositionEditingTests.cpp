// Moving the vertexes of an editable mesh on a game object: shared positions move
// together, world-grid snapping, the face holding a triangle, and their failures.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexPositionEditing.h"
#include "ScriptApi/MeshBuilding/Geometry/VertexRecord.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Vector3;
using ScriptRuntime::Ref;

using MeshBuildingVertexEditingTest = MeshBuildingEngineTest;

// Builds a face array with a single face; each three indexes in the list form one triangle.
EditableMesh::FaceArray OneFace(const std::vector<int32_t>& indexes)
{
    EditableMesh::FaceArray faces = ScriptRuntime::NewArray<Ref<EditableFace>>(1);
    (*faces.Get())[0] = EditableFace::New(Ints(indexes));
    return faces;
}

TEST_F(MeshBuildingVertexEditingTest, MovingACubeCornerMovesItsThreeCoincidentVertexes)
{
    // Six sides of four corners give 24 vertexes, so each of the eight cube corners occurs three
    // times.
    ArrayRef<Vector3> corners = ScriptRuntime::NewArray<Vector3>(24);
    for (int32_t i = 0; i < 24; ++i)
        (*corners.Get())[i] = EditableMeshMaterials::cubeCorners[EditableMeshMaterials::cubeSideIndexes[i]];
    Ref<EditableMesh> cube = Keep(EditableMesh::CreateWithQuads(corners));
    const Vector3 corner = EditableMeshMaterials::cubeCorners[0];
    // Index 0 is given twice on purpose. The expected rise is one unit, not two, so this also
    // checks that repeats are collapsed before the offset is added.
    VertexPositionEditing::TranslateVerticesInWorldSpace(*cube.Get(), Ints({0, 0}), Vector3{0, 1, 0});
    int32_t moved = 0;
    for (int32_t i = 0; i < 24; ++i)
    {
        const Vector3 now = (*cube->positions().Get())[i];
        const bool shared = EditableMeshMaterials::cubeSideIndexes[i] == 0;
        moved += shared ? 1 : 0;
        const Vector3 expected = shared ? corner + Vector3{0, 1, 0} : (*corners.Get())[i];
        EXPECT_EQ(expected, now) << i;
        EXPECT_EQ(now, (*cube->mesh()->vertices().Get())[i]) << "written back";
    }
    // The count shows that the loop really met the three coincident vertexes and did not just
    // compare unmoved ones.
    EXPECT_EQ(3, moved);
}

// The first vertex goes from x 0.2 to 0.7 in every case. A step of 1 takes x to 1, and y 0.3 drops
// to 0 unless only the moved axis is snapped. Steps of 0 and 1e-45 both count as no snapping, so
// 0.7 and 0.3 remain.
TEST_F(MeshBuildingVertexEditingTest, SnappingToTheWorldGrid)
{
    struct Case
    {
        float snap;
        bool axisOnly;
        Vector3 expected;
    };
    for (const Case& c : {Case{1, true, {1, 0.3f, 0}}, Case{1, false, {1, 0, 0}}, Case{0, true, {0.7f, 0.3f, 0}}, Case{1e-45f, false, {0.7f, 0.3f, 0}}})
    {
        // A move edits the mesh in place, so each case starts from a new one. The three positions
        // differ, which means that vertex 0 has no partner to take along.
        Ref<EditableMesh> mesh = Keep(EditableMesh::CreateWithPositionsFaces(Positions({{0.2f, 0.3f, 0}, {5, 5, 0}, {5, 6, 0}}), OneFace({0, 1, 2})));
        VertexPositionEditing::TranslateVerticesInWorldSpace(*mesh.Get(), Ints({0}), c.axisOnly, nullptr, Vector3{0.5f, 0, 0}, c.snap);
        const Vector3 got = (*mesh->positions().Get())[0];
        // The snapped path goes through two matrices, so the result is compared with a tolerance.
        EXPECT_NEAR(c.expected.x, got.x, 1e-6f) << c.snap << " " << c.axisOnly;
        EXPECT_NEAR(c.expected.y, got.y, 1e-6f) << c.snap << " " << c.axisOnly;
        EXPECT_EQ((Vector3{5, 5, 0}), (*mesh->positions().Get())[1]);
    }
}

TEST_F(MeshBuildingVertexEditingTest, LookupsAndFailures)
{
    Ref<EditableMesh> mesh = Keep(EditableMesh::CreateWithPositionsFaces(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), OneFace({0, 1, 2, 1, 3, 2})));
    // Starting from 7 proves that the failed search itself writes -1.
    int32_t index = 7;
    // The face is made of triangles 0-1-2 and 1-3-2. Neither lies within {0, 1, 3}, while {3, 2,
    // 1} covers the second one whatever the order.
    EXPECT_FALSE(VertexPositionEditing::TryGetFaceIndexWithTriangle(*mesh.Get(), {0, 1, 3}, &index));
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(VertexPositionEditing::TryGetFaceIndexWithTriangle(*mesh.Get(), {3, 2, 1}, &index));
    EXPECT_EQ(0, index);

    // Emptied so that the count below covers the single warning from the null index array.
    m_Log.clear();
    EXPECT_EQ(nullptr, VertexPositionEditing::VerticesInWorldSpace(*mesh.Get(), nullptr).Get());
    EXPECT_EQ(1u, m_Log.size());

    // An index the lookup lacks fails before anything moves.
    EXPECT_EQ("System.Collections.Generic.KeyNotFoundException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { VertexPositionEditing::TranslateVerticesInWorldSpace(*mesh.Get(), Ints({1, 9}), Vector3{1, 1, 1}); }));
    // Index 1 is valid and comes before the bad 9, yet it has not moved, because the indexes are
    // expanded before the first write.
    EXPECT_EQ((Vector3{1, 0, 0}), (*mesh->positions().Get())[1]);

    // The point list looks for its editable mesh again while it has none.
    NovaBehaviour* behaviour = AddScript<PointListShape>("Points");
    PointListShape& points = ScriptOf<PointListShape>(behaviour);
    EXPECT_TRUE(points.flag());
    // This first call finds nothing, and the later one must still succeed once the component has
    // been added.
    EXPECT_EQ(nullptr, points.editableMesh().Get());
    Add<::MeshRenderer>(behaviour->GetGameObject());
    Ref<EditableMesh> added = AddScriptOn<EditableMesh>(behaviour->GetGameObject());
    EXPECT_EQ(added.Get(), points.editableMesh().Get());
}

TEST_F(MeshBuildingVertexEditingTest, SharedVertexValuesReplaceTheModelsArraysAndLeaveTheEngineMesh)
{
    // Two triangles that meet at (1, 0, 0): vertexes 1 and 3 share a position.
    Ref<EditableMesh> mesh = Keep(EditableMesh::CreateWithPositionsFaces(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                                                         OneFace({0, 1, 2, 3, 4, 5})));
    // Vertexes 2 and 5 also share a position, so a length of 2 is not enough to pick the group;
    // its first index must be 1 as well.
    int32_t shared = -1;
    for (int32_t k = 0; k < mesh->sharedVertexGroups()->Length(); ++k)
        if ((*mesh->sharedVertexGroups().Get())[k]->indexes()->Length() == 2 && (*(*mesh->sharedVertexGroups().Get())[k]->indexes().Get())[0] == 1)
            shared = k;
    // A fatal assertion, because the value is used as a group index further down.
    ASSERT_GE(shared, 0);
    // Holding the old arrays serves two purposes: their identity shows whether they were replaced,
    // and their contents give the expected values for vertexes outside the group.
    ArrayRef<Vector3> before = mesh->positions();
    ArrayRef<Script::Vector2> uvsBefore = mesh->uvs();
    // The array's length is the first index past its end, the tightest case for the range check.
    ASSERT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
        VertexPositionEditing::SetSharedVertexValues(*mesh.Get(), mesh->sharedVertexGroups()->Length(), VertexRecord::New(true));
    }));
    EXPECT_EQ(before.Get(), mesh->positions().Get()) << "a group outside the array changes nothing";

    Ref<VertexRecord> record = VertexRecord::New(true);
    record->position = Vector3{5, 5, 5};
    record->color = Script::Color{1, 0, 0, 1};
    record->uv = Script::Vector2{0.5f, 0.25f};
    VertexPositionEditing::SetSharedVertexValues(*mesh.Get(), shared, record);
    EXPECT_NE(before.Get(), mesh->positions().Get()) << "the arrays are replaced";
    for (int32_t i = 0; i < 6; ++i)
    {
        const bool inGroup = i == 1 || i == 3;
        EXPECT_EQ(inGroup ? (Vector3{5, 5, 5}) : (*before.Get())[i], (*mesh->positions().Get())[i]) << i;
        // Green alone tells the two apart: the red record has 0 there, while the untouched
        // vertexes are expected to have 1.
        EXPECT_EQ(inGroup ? 0.0f : 1.0f, (*mesh->colors().Get())[i].g) << i;
        EXPECT_EQ(inGroup ? 0.25f : (*uvsBefore.Get())[i].y, (*mesh->uvs().Get())[i].y) << i;
    }
    // The model now has (5, 5, 5) at vertex 1, so the old value here can only come from an engine
    // mesh that was not written.
    EXPECT_EQ((Vector3{1, 0, 0}), (*mesh->mesh()->vertices().Get())[1]) << "the engine mesh is left alone";
}
} // namespace
