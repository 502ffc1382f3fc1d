// Triangle, list and face normals, the tangent frame of a face, vertex normals and
// smoothing by groups.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/FakeMaterialWorld.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshUtility.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The tolerance is absolute and applies to each component separately; the text names the case when
// a check inside a loop or a list fails.
void ExpectNearVector(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// One face of two indexes (its caches cannot be built from so few, so they are left out).
Ref<EditableMesh> ShortFaceMesh()
{
    // The mesh is built from a whole triangle and its index array is replaced afterwards. All
    // three positions remain, so only the index count is too small.
    Ref<EditableMesh> mesh = ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    (*mesh->faces().Get())[0]->m_Indexes = Ints({0, 1});
    return mesh;
}

// The tangent frame reaches the engine's orthonormalisation.
class MeshBuildingNormalsTest : public MeshBuildingModelTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the maths calls are then added to what it
        // prepared.
        MeshBuildingModelTest::SetUp();
        RegisterMathfInternalCalls();
    }
};

TEST_F(MeshBuildingNormalsTest, TriangleAndListNormals)
{
    ExpectNearVector({0, 0, 1}, MeshMath::Normal(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), "counter-clockwise from +z");
    // The edges (1, 0, 0) and (2, 0, 0) have a zero cross product, so this takes the degenerate
    // branch.
    ExpectNearVector({0, 0, 0}, MeshMath::Normal(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0}), "collinear");

    // Two triangles facing +z and +x average to their normalised mean.
    const ArrayRef<Vector3> positions = Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // The mean of (0, 0, 1) and (1, 0, 0) is (0.5, 0, 0.5); normalising it gives 1 / sqrt(2) in x
    // and z.
    const float half = 0.70710678f;
    ExpectNearVector({half, 0, half}, MeshMath::Normal(positions, Ints({0, 1, 2, 3, 4, 5})), "list of two");
    ExpectNearVector({half, 0, half}, MeshMath::Normal(positions), "bare list of two");
    ExpectNearVector({0, 0, 0}, MeshMath::Normal(positions, Ints({})), "empty index list");
    // Two indexes are not a whole triangle. The +z result comes from positions 0, 1 and 2,
    // although the list names 3 and 4 from the triangle that faces +x.
    ExpectNearVector({0, 0, 1}, MeshMath::Normal(positions, Ints({3, 4})), "not whole triangles: the first three positions");
    ExpectNearVector({0, 0, 0}, MeshMath::Normal(Positions({{0, 0, 0}, {1, 0, 0}})), "fewer than three");
    ExpectNearVector({0, 0, 0}, MeshMath::Normal(ArrayRef<Vector3>()), "null");
}

TEST_F(MeshBuildingNormalsTest, FaceNormals)
{
    // A quad of six indexes takes its first triangle's normal.
    Ref<EditableMesh> quads = TwoQuadsSharingAnEdge();
    ExpectNearVector({0, 0, 1}, MeshMath::FaceNormal(*quads.Get(), *(*quads->faces().Get())[0].Get()), "first triangle");

    // Nine indexes: the fitted plane of a slightly bent patch, turned to agree with the
    // first triangle (which faces -z).
    Ref<EditableMesh> patch = ModelMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0.1f}, {2, 0, 0}}, {{0, 1, 2, 2, 1, 3, 2, 3, 4}});
    // Nine indexes are past the limit of 8 in FaceNormal, so the plane is fitted. Vertex 3 is
    // raised by 0.1, which tilts the fit, whereas the first triangle's normal is exactly (0, 0,
    // -1). A non-zero x or y therefore shows that the fit was used, and the negative z shows that
    // its sign follows the first triangle.
    const Vector3 normal = MeshMath::FaceNormal(*patch.Get(), *(*patch->faces().Get())[0].Get());
    EXPECT_LT(normal.z, -0.9f);
    EXPECT_GT(std::fabs(normal.x) + std::fabs(normal.y), 1e-3f) << "the fit, not the first triangle";

    Ref<EditableMesh> small = ShortFaceMesh();
    // FaceNormal reads indexes[2] without asking for the length, so two indexes raise the
    // runtime's range error.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { MeshMath::FaceNormal(*small.Get(), *(*small->faces().Get())[0].Get()); }));
}

TEST_F(MeshBuildingNormalsTest, TheTangentFrameOfAFaceKeepsItsHandedness)
{
    // The cases differ only in the second corner's UV, the one that sets the direction of U along
    // the first edge.
    struct Case
    {
        Vector2 secondUV;
        Vector3 tangent;
    };
    // Mirrored U turns the orthonormalised direction to -x and the handedness to -1, so
    // the tangent comes out as +x again.
    const Case cases[] = {{{1, 0}, {1, 0, 0}}, {{-1, 0}, {1, 0, 0}}};
    for (const Case& c : cases)
    {
        Ref<EditableMesh> mesh = ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        (*mesh->uvs().Get())[1] = c.secondUV;
        (*mesh->uvs().Get())[2] = Vector2{0, 1};
        Vector3 normal;
        Vector3 tangent;
        Vector3 bitangent;
        MeshMath::NormalTangentBitangent(*mesh.Get(), *(*mesh->faces().Get())[0].Get(), &normal, &tangent, &bitangent);
        ExpectNearVector({0, 0, 1}, normal, "normal");
        ExpectNearVector(c.tangent, tangent, "tangent");
        // The bitangent is the cross product of +z and the final tangent +x, so it is +y for both
        // UV layouts.
        ExpectNearVector({0, 1, 0}, bitangent, "bitangent");
    }
    Ref<EditableMesh> mesh = ShortFaceMesh();
    // The outputs start as ones, so the zeros checked below must have been written by the method
    // and cannot be left over from initialisation.
    Vector3 normal{1, 1, 1};
    Vector3 tangent{1, 1, 1};
    Vector3 bitangent{1, 1, 1};
    MeshMath::NormalTangentBitangent(*mesh.Get(), *(*mesh->faces().Get())[0].Get(), &normal, &tangent, &bitangent);
    EXPECT_EQ(Vector3::zero(), normal);
    EXPECT_EQ(Vector3::zero(), tangent);
    EXPECT_EQ(Vector3::zero(), bitangent);
    // The short face is reported by a single warning and raises nothing, unlike the direct
    // FaceNormal call on the same kind of mesh.
    EXPECT_EQ(1u, m_Log.size());
}

TEST_F(MeshBuildingNormalsTest, VertexNormalsAverageTheTrianglesThatUseEachVertex)
{
    // Two triangles sharing the edge 1-2: one faces +z, the other +x.
    Ref<EditableMesh> mesh = ModelMesh({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {9, 9, 9}}, {{3, 1, 0}, {0, 1, 2}});
    ArrayRef<Vector3> normals = MeshUtility::CalculateVertexNormals(*mesh.Get());
    // Vertexes 0 and 1 belong to both triangles, so they get the plain mean of +z and +x. Its
    // length is about 0.707, which shows that CalculateVertexNormals does not normalise the mean.
    ExpectNearVector({0.5f, 0, 0.5f}, (*normals.Get())[0], "shared 0");
    ExpectNearVector({0.5f, 0, 0.5f}, (*normals.Get())[1], "shared 1");
    ExpectNearVector({1, 0, 0}, (*normals.Get())[2], "own 2");
    ExpectNearVector({0, 0, 1}, (*normals.Get())[3], "own 3");
    // Vertex 4 is in no face and keeps the zero of the new array; a division by its use count
    // would not give zero.
    ExpectNearVector({0, 0, 0}, (*normals.Get())[4], "unused");
}

TEST_F(MeshBuildingNormalsTest, SmoothingAveragesWithinAPositionGroupAndASmoothingGroup)
{
    struct Case
    {
        int32_t first;
        int32_t second;
        bool averaged;
    };
    // The pairs cover both ends of the smoothing range, 1 and 24, and the values just outside it,
    // 0 and 25, with -1 as a negative one. Equal groups outside the range do not smooth, and
    // neither do two different groups inside it.
    const Case cases[] = {{1, 1, true}, {24, 24, true}, {1, 2, false}, {0, 0, false}, {25, 25, false}, {-1, -1, false}};
    for (const Case& c : cases)
    {
        // Vertexes 0 and 3 share a position; each belongs to its own face.
        Ref<EditableMesh> mesh = ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}}, {{0, 1, 2}, {3, 4, 5}});
        (*mesh->faces().Get())[0]->smoothingGroup = c.first;
        (*mesh->faces().Get())[1]->smoothingGroup = c.second;
        // The two vertexes that share a position start as +x and +y, so averaging gives (0.5, 0.5,
        // 0) for both and an untouched pair stays distinct. The array is made anew for each case
        // because SmoothNormals writes into it.
        ArrayRef<Vector3> normals = Positions({{1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}});
        MeshUtility::SmoothNormals(*mesh.Get(), normals);
        const std::string what = std::to_string(c.first) + " and " + std::to_string(c.second);
        ExpectNearVector(c.averaged ? Vector3{0.5f, 0.5f, 0} : Vector3{1, 0, 0}, (*normals.Get())[0], what);
        ExpectNearVector(c.averaged ? Vector3{0.5f, 0.5f, 0} : Vector3{0, 1, 0}, (*normals.Get())[3], what);
        // Averaged over itself or skipped altogether, a vertex with no partner keeps its normal,
        // so this holds in every case.
        ExpectNearVector({0, 0, 1}, (*normals.Get())[1], what + ": a vertex alone in its group");
    }
    Ref<EditableMesh> mesh = ModelMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    (*mesh->faces().Get())[0]->smoothingGroup = 1;
    // One normal is given for three vertexes. Group 1 makes the smoothing pass read all of them,
    // and the first index past the array's end raises the range error.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { MeshUtility::SmoothNormals(*mesh.Get(), Positions({{1, 0, 0}})); }));
}
} // namespace
