// The plane generator: cell order, corner layout, facing and the centred pivot.

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Vector3;
using ScriptRuntime::Ref;

using MeshBuildingPlaneTest = MeshBuildingEngineTest;

TEST_F(MeshBuildingPlaneTest, OneCellIsCentredOnItsPivot)
{
    // One cell makes su = 2 and sv = 4, so the constant shift in u and v is a whole cell and shows
    // clearly in the pivot.
    Ref<EditableMesh> plane = Keep(MeshShapeGenerator::CreatePlane(2, 4, 0, 0, Axis::Forward, false));
    ASSERT_EQ(4, plane->vertexCount());
    ASSERT_EQ(1, plane->faceCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 1, 3, 2}), Values((*plane->faces().Get())[0]->indexes()));
    // Corners u in {-3, -1}, v in {-6, -2} before centring; the object takes the centre.
    const std::vector<Vector3> expected = {{-1, -2, 0}, {1, -2, 0}, {-1, 2, 0}, {1, 2, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], (*plane->positions().Get())[i]) << i;
        EXPECT_EQ(expected[i], (*plane->mesh()->vertices().Get())[i]) << "written to the engine mesh too";
    }
    // The shift the corners lost in local space is found here: -2 is the middle of -3 and -1, and
    // -4 the middle of -6 and -2.
    EXPECT_EQ((Vector3{-2, -4, 0}), plane->transform()->position());
    EXPECT_EQ(MeshShapeGenerator::kPlaneName, plane->gameObject()->name()->ToUtf8());
}

TEST_F(MeshBuildingPlaneTest, CellsRunRowByRowAndFaceTheirAxis)
{
    Ref<EditableMesh> plane = Keep(MeshShapeGenerator::CreatePlane(3, 2, 2, 1, Axis::Up, false));
    ASSERT_EQ(6, plane->faceCount());
    // Two width cuts make rows of three cells, so face 4 is row 1, cell 1 counted from zero, and
    // its corners start at 4 * 4 = 16.
    EXPECT_EQ(16, (*(*plane->faces().Get())[4]->indexes().Get())[0]) << "row 2, cell 2";
    const struct
    {
        Axis axis;
        Vector3 normal;
    } cases[] = {{Axis::Right, {1, 0, 0}}, {Axis::Left, {-1, 0, 0}}, {Axis::Up, {0, 1, 0}}, {Axis::Down, {0, -1, 0}}, {Axis::Forward, {0, 0, 1}}, {Axis::Backward, {0, 0, -1}}};
    for (const auto& c : cases)
    {
        // Two cells by three, so that exchanging rows and columns would not go unnoticed.
        Ref<EditableMesh> facing = Keep(MeshShapeGenerator::CreatePlane(3, 2, 1, 2, c.axis, false));
        ScriptRuntime::Array<Vector3>& p = *facing->positions().Get();
        for (const Ref<EditableFace>& face : *facing->faces().Get())
        {
            ScriptRuntime::Array<int32_t>& index = *face->indexes().Get();
            // Steps over the face's two triangles, since each must face the axis on its own. The
            // normal follows from the index order, the cross product of the edges leaving the
            // first corner.
            for (int32_t t = 0; t < 6; t += 3)
                EXPECT_EQ(c.normal, Vector3::Normalize(Vector3::Cross(p[index[t + 1]] - p[index[t]], p[index[t + 2]] - p[index[t]]))) << int32_t(c.axis);
        }
    }
    // The value 6 matches no case of the axis switch, so all corners collapse onto the origin.
    // Their centre is the origin as well, and centring leaves them there.
    Ref<EditableMesh> nowhere = Keep(MeshShapeGenerator::CreatePlane(3, 2, 1, 1, static_cast<Axis>(6), false));
    for (const Vector3& position : *nowhere->positions().Get())
        EXPECT_EQ((Vector3{0, 0, 0}), position);
}

TEST_F(MeshBuildingPlaneTest, TheGamesPlaneAndRefusedCompactBuffers)
{
    Ref<EditableMesh> plane = Keep(MeshShapeGenerator::CreatePlane(10, 10, 25, 25, Axis::Up, false));
    // 25 cuts make 26 cells each way: 26 * 26 = 676 faces and 4 * 676 = 2704 vertexes, with one UV
    // and one normal for each.
    EXPECT_EQ(676, plane->faceCount());
    EXPECT_EQ(2704, plane->vertexCount());
    EXPECT_EQ(2704, plane->uvs()->Length());
    EXPECT_EQ(2704, plane->mesh()->normals()->Length());
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([] { MeshShapeGenerator::CreatePlane(1, 1, 1, 1, Axis::Up, true); }));
}
TEST_F(MeshBuildingPlaneTest, TheGamesRoadRecoloursOneFace)
{
    Ref<EditableMesh> plane = Keep(MeshShapeGenerator::CreatePlane(10, 10, 25, 25, Axis::Up, false));
    EditableMesh::SetFaceMaterial(plane->faces(), EditableMeshMaterials::defaultMaterial());
    // The search below compares local positions, so moving the object does not change which face
    // is nearest.
    plane->transform()->set_position(Vector3{1, 0, 2});
    plane->ToMesh();
    plane->Refresh(EditableMesh::kRefreshAll);
    Ref<Script::Mesh> mesh = plane->mesh();
    // All faces were given the same material before the rebuild, so they end up in a single
    // submesh.
    EXPECT_EQ(1, mesh->subMeshCount());

    // The face whose centre is nearest to the point is coloured, and the refresh writes the
    // colours alone.
    const Vector3 point{0.3f, 0, -0.2f};
    // A negative index means that no face was taken yet, so the first face is accepted whatever
    // best holds. The strict comparison keeps the earlier face on a tie.
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t k = 0; k < plane->faceCount(); ++k)
    {
        // The six indexes name two corners twice; the distinct ones are four, so the centre is
        // their plain mean.
        ArrayRef<int32_t> distinct = (*plane->faces().Get())[k]->distinctIndexes();
        Vector3 centre{0, 0, 0};
        for (int32_t i : *distinct.Get())
            centre = centre + (*plane->positions().Get())[i];
        centre = centre / static_cast<float>(distinct->Length());
        const float distance = Vector3::Distance(centre, point);
        if (nearest < 0 || distance < best)
        {
            nearest = k;
            best = distance;
        }
    }
    // Read before the colouring, to be held against fresh reads of the mesh after RefreshColors.
    ArrayRef<Vector3> vertices = mesh->vertices();
    ArrayRef<Vector3> normals = mesh->normals();
    ArrayRef<Script::Vector2> uvs = mesh->uv();
    ArrayRef<Script::Vector4> tangents = mesh->tangents();
    plane->SetFaceColor((*plane->faces().Get())[nearest], Script::Color{1, 0, 0, 1});
    plane->RefreshColors();
    ArrayRef<Script::Color> colors = mesh->colors();
    int32_t red = 0;
    // Red is the colour with no green. The count works only as long as the uncoloured vertexes
    // have some green.
    for (const Script::Color& color : *colors.Get())
        red += color.g == 0.0f ? 1 : 0;
    // Corners are not shared between cells, so colouring one face touches its own four vertexes
    // and does not bleed into the neighbours.
    EXPECT_EQ(4, red);
    for (int32_t i = 0; i < plane->vertexCount(); ++i)
    {
        // An assertion that stops at the first difference, as a broken refresh could otherwise
        // report thousands of vertexes.
        ASSERT_EQ((*vertices.Get())[i], (*mesh->vertices().Get())[i]);
        ASSERT_EQ((*normals.Get())[i], (*mesh->normals().Get())[i]);
        ASSERT_EQ((*uvs.Get())[i], (*mesh->uv().Get())[i]);
        ASSERT_EQ((*tangents.Get())[i], (*mesh->tangents().Get())[i]);
    }
}
} // namespace
