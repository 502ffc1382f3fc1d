// The stairs and the shapes built from circles: counts, clamps, placement and facing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Shapes/MeshShapeGenerator.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using Script::Quaternion;
using Script::Vector2;
using Script::Vector3;
using ScriptRuntime::Ref;

using MeshBuildingRoundShapesTest = MeshBuildingEngineTest;

void ExpectNear(Vector3 expected, Vector3 actual, const std::string& what)
{
    // Sines and cosines of right angles do not come out as exact zeros in float, hence the
    // tolerance.
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST_F(MeshBuildingRoundShapesTest, CountsOfEveryGenerator)
{
    struct Case
    {
        std::string name;
        // Held as a function so that each mesh is built inside the loop, where its name is at hand
        // for the messages.
        std::function<Ref<EditableMesh>()> make;
        int32_t positions;
        int32_t faces;
    };
    // Numbers written as sums follow the generator's parts. The cylinder with 7 divisions is
    // raised to 8, the one with 100 is cut to 64, and the torus of 2 x 2 is raised to three
    // segments each way: 3 strips of 2 rings with 6 points are 36 positions, and 3 * 3 quads are 9
    // faces. The arch of one cut has no segment and must still return a mesh, only an empty one.
    const Case cases[] = {
        {"stairs 1 with sides", [] { return MeshShapeGenerator::CreateStairs(1, true, 2, 1, 1); }, 20, 5},
        {"stairs 3 with sides", [] { return MeshShapeGenerator::CreateStairs(3, true, 2, 1, 1); }, 64, 17},
        {"stairs 3 bare", [] { return MeshShapeGenerator::CreateStairs(3, false, 2, 1, 1); }, 24, 6},
        {"curved thin with sides", [] { return MeshShapeGenerator::CreateCurvedStairs(2, true, 1, 1, 0, 90); }, 14 + 11 + 4, 4 + 3 + 1},
        {"curved with sides", [] { return MeshShapeGenerator::CreateCurvedStairs(2, true, 1, 1, 1, 90); }, 16 + 22 + 4, 4 + 6 + 1},
        {"block stairs", [] { return MeshShapeGenerator::CreateBlockStairs(2, false, false, true, 2, 1, 1); }, 16, 4},
        {"block stairs with sides and back", [] { return MeshShapeGenerator::CreateBlockStairs(2, true, true, false, 2, 1, 1); }, 36, 9},
        {"cylinder 7", [] { return MeshShapeGenerator::CreateCylinder(7, 0, 0, 1, 2); }, 80, 24},
        {"cylinder 100", [] { return MeshShapeGenerator::CreateCylinder(100, 0, 0, 1, 2); }, 4 * 64 + 6 * 64, 64 + 128},
        {"cylinder 8 cut twice", [] { return MeshShapeGenerator::CreateCylinder(8, 2, 0, 1, 2); }, 4 * 8 * 3 + 48, 24 + 16},
        {"cone 3", [] { return MeshShapeGenerator::CreateCone(3, 1, 2); }, 18, 6},
        {"pipe 4", [] { return MeshShapeGenerator::CreatePipe(4, 1, 1, 2, 0.25f); }, 4 * (2 * 4 * 2 + 2 * 4), 2 * 4 * 2 + 2 * 4},
        {"arch 360", [] { return MeshShapeGenerator::CreateArch(5, true, true, false, false, true, 360, 2, 0.5f, 1); }, 32, 8},
        {"arch 180", [] { return MeshShapeGenerator::CreateArch(5, true, true, false, false, true, 180, 2, 0.5f, 1); }, 40, 10},
        {"arch of one cut", [] { return MeshShapeGenerator::CreateArch(1, true, true, true, true, true, 180, 2, 0.5f, 1); }, 0, 0},
        {"torus 2 x 2", [] { return MeshShapeGenerator::CreateTorus(2, 2, true, 2, 0.5f, 360, 360); }, 36, 9},
    };
    for (const Case& c : cases)
    {
        Ref<EditableMesh> mesh = Keep(c.make());
        ASSERT_NE(nullptr, mesh.Get()) << c.name;
        EXPECT_EQ(c.positions, mesh->vertexCount()) << c.name;
        EXPECT_EQ(c.faces, mesh->faceCount()) << c.name;
    }
}

TEST_F(MeshBuildingRoundShapesTest, CirclesAndClamps)
{
    // Three points make two segments, so the middle point at 90 degrees appears twice, as the end
    // of one pair and the start of the next.
    ArrayRef<Vector3> arc = MeshShapeGenerator::GetCirclePoints(3, 1, 180, Quaternion::identity(), 0);
    const std::vector<Vector3> expected = {{1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}};
    ASSERT_EQ(4, arc->Length());
    for (int32_t i = 0; i < 4; ++i)
        ExpectNear(expected[i], (*arc.Get())[i], "arc " + std::to_string(i));

    Ref<EditableMesh> cylinder = Keep(MeshShapeGenerator::CreateCylinder(4, 0, 0, 3, 2));
    ExpectNear({3, 0, 0}, (*cylinder->positions().Get())[0], "first circle point");
    // Position 2 is the lower corner of the next division, a quarter turn on with four divisions.
    // It shows that the circle runs from +x towards +z.
    ExpectNear({0, 0, 3}, (*cylinder->positions().Get())[2], "second circle point");

    // An inner radius above the outer one is cut down to it: every ring then circles the origin.
    Ref<EditableMesh> torus = Keep(MeshShapeGenerator::CreateTorus(2, 2, false, 2, 5, 360, 360));
    // With the inner radius cut to 2 the offset is 0, so each point lies at the tube's radius from
    // the origin.
    for (const Vector3& p : *torus->positions().Get())
        EXPECT_NEAR(2.0f, p.magnitude(), 1e-5f);
    for (const Ref<EditableFace>& face : *torus->faces().Get())
        EXPECT_TRUE(face->customUV);
    for (const Vector2& uv : *torus->uvs().Get())
        EXPECT_EQ((Vector2{0, 0}), uv);

    // The cone's sides face out and up, its bottom down.
    Ref<EditableMesh> cone = Keep(MeshShapeGenerator::CreateCone(3, 1, 2));
    ScriptRuntime::Array<Vector3>& p = *cone->positions().Get();
    // The generator adds a side and then a bottom triangle per division, so even faces are sides
    // and odd ones bottoms.
    for (int32_t k = 0; k < 6; ++k)
    {
        ScriptRuntime::Array<int32_t>& index = *(*cone->faces().Get())[k]->indexes().Get();
        // Only the sign of y is looked at, so the product is left without normalizing.
        const Vector3 normal = Vector3::Cross(p[index[1]] - p[index[0]], p[index[2]] - p[index[0]]);
        if (k % 2 == 0)
            EXPECT_GT(normal.y, 0.0f) << k;
        else
            EXPECT_LT(normal.y, 0.0f) << k;
    }
}

TEST_F(MeshBuildingRoundShapesTest, CurvedStairsTurnBothWays)
{
    Ref<EditableMesh> left = Keep(MeshShapeGenerator::CreateCurvedStairs(2, true, 1, 1, 1, 90));
    Ref<EditableMesh> right = Keep(MeshShapeGenerator::CreateCurvedStairs(2, true, 1, 1, 1, -90));
    ASSERT_EQ(left->vertexCount(), right->vertexCount());
    for (int32_t i = 0; i < left->vertexCount(); ++i)
    {
        const Vector3 a = (*left->positions().Get())[i];
        // The negative circumference mirrors the stairs in x and keeps the order of the positions,
        // which is why they can be compared index by index.
        EXPECT_EQ((Vector3{-a.x, a.y, a.z}), (*right->positions().Get())[i]) << i;
    }
    for (int32_t k = 0; k < left->faceCount(); ++k)
    {
        std::vector<int32_t> forward = Values((*left->faces().Get())[k]->indexes());
        // Mirroring alone would turn every face inside out. Reversing the index order of each face
        // makes up for it, so both stairs face outwards.
        EXPECT_EQ(std::vector<int32_t>(forward.rbegin(), forward.rend()), Values((*right->faces().Get())[k]->indexes())) << k;
    }
    // Two steps over 90 degrees take 45 each, and 337.5 is 360 less half of such a step.
    EXPECT_NEAR(337.5f, (*left->faces().Get())[1]->uv->rotation, 1e-3f) << "the first tread";
    // The straight stairs' side quads reach the top of the first step.
    Ref<EditableMesh> one = Keep(MeshShapeGenerator::CreateStairs(1, true, 2, 3, 1));
    // The single step's riser and tread take positions 0 to 7, so 10 is the third corner of the
    // first side quad. With one step its top is the full height of 3.
    EXPECT_EQ((Vector3{0, 3, 0}), (*one->positions().Get())[10]);
}
} // namespace
