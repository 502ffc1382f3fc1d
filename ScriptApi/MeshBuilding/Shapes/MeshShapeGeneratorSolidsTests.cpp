// The solids: counts, template placement, and faces that point out of the solid.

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
using Script::Vector2;
using Script::Vector3;
using ScriptRuntime::Ref;

using MeshBuildingSolidsTest = MeshBuildingEngineTest;

// Every triangle's normal points away from the centre of the solid.
void ExpectOutward(EditableMesh& mesh, Vector3 centre, const std::string& name)
{
    ScriptRuntime::Array<Vector3>& p = *mesh.positions().Get();
    for (int32_t k = 0; k < mesh.faceCount(); ++k)
    {
        ScriptRuntime::Array<int32_t>& index = *(*mesh.faces().Get())[k]->indexes().Get();
        for (int32_t t = 0; t + 2 < index.Length(); t += 3)
        {
            const Vector3 a = p[index[t]], b = p[index[t + 1]], c = p[index[t + 2]];
            const Vector3 normal = Vector3::Cross(b - a, c - a);
            EXPECT_GT(Vector3::Dot(normal, (a + b + c) / 3.0f - centre), 0.0f) << name << " face " << k << " triangle " << t / 3;
        }
    }
}

TEST_F(MeshBuildingSolidsTest, CountsAndOutwardFaces)
{
    struct Case
    {
        std::string name;
        std::function<Ref<EditableMesh>()> make;
        int32_t positions;
        int32_t faces;
        Vector3 centre;
    };
    const Case cases[] = {
        {"cube", [] { return MeshShapeGenerator::CreateCube(Vector3{2, 4, 6}); }, 24, 6, {0, 0, 0}},
        {"prism", [] { return MeshShapeGenerator::CreatePrism(1, 1, 1); }, 18, 5, {0, 0.3f, 0}},
        {"icosphere 0", [] { return MeshShapeGenerator::CreateIcosphere(0, 2); }, 60, 20, {0, 0, 0}},
        {"icosphere 1", [] { return MeshShapeGenerator::CreateIcosphere(1, 2); }, 240, 80, {0, 0, 0}},
        {"icosphere 2", [] { return MeshShapeGenerator::CreateIcosphere(2, 2); }, 960, 320, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Ref<EditableMesh> mesh = Keep(c.make());
        ASSERT_NE(nullptr, mesh.Get()) << c.name;
        EXPECT_EQ(c.positions, mesh->vertexCount()) << c.name;
        EXPECT_EQ(c.faces, mesh->faceCount()) << c.name;
        ExpectOutward(*mesh.Get(), c.centre, c.name);
    }
}

TEST_F(MeshBuildingSolidsTest, CubeAndPrismTemplates)
{
    Ref<EditableMesh> cube = Keep(MeshShapeGenerator::CreateCube(Vector3{2, 4, 6}));
    for (const Vector3& p : *cube->positions().Get())
        EXPECT_EQ((std::vector<float>{1, 2, 3}), (std::vector<float>{std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}));
    Ref<EditableMesh> prism = Keep(MeshShapeGenerator::CreatePrism(1, 1, 1));
    EXPECT_EQ((Vector3{0, 1, -0.5f}), (*prism->positions().Get())[2]) << "the ridge at y, not y / 2";
    EXPECT_EQ(MeshShapeGenerator::kPrismName, prism->gameObject()->name()->ToUtf8());
}

TEST_F(MeshBuildingSolidsTest, DoorFrame)
{
    Ref<EditableMesh> door = Keep(MeshShapeGenerator::CreateDoor(4, 3, 1, 1, 0.5f));
    ASSERT_EQ(52, door->vertexCount());
    EXPECT_EQ(13, door->faceCount());
    const std::vector<Vector3> first = {{-2, 0, 0.5f}, {-1, 0, 0.5f}, {-2, 2, 0.5f}, {-1, 2, 0.5f}};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(first[i], (*door->positions().Get())[i]);
    // The front faces +z, the back (from position 20) -z.
    ScriptRuntime::Array<Vector3>& p = *door->positions().Get();
    EXPECT_EQ((Vector3{0, 0, 1}), Vector3::Cross(p[1] - p[0], p[2] - p[0]).normalized());
    EXPECT_EQ((Vector3{0, 0, -1}), Vector3::Cross(p[21] - p[20], p[22] - p[20]).normalized());
    EXPECT_EQ(0.0f, p[20].z);
    // A leg wider than half the door is placed as given.
    Ref<EditableMesh> wide = Keep(MeshShapeGenerator::CreateDoor(2, 3, 1, 3, 0.5f));
    EXPECT_EQ((Vector3{2, 0, 0.5f}), (*wide->positions().Get())[1]);
}

TEST_F(MeshBuildingSolidsTest, IcospherePointsLieOnTheSphereAndStayUnshared)
{
    Ref<EditableMesh> sphere = Keep(MeshShapeGenerator::CreateIcosphere(2, 3));
    for (const Vector3& p : *sphere->positions().Get())
        EXPECT_NEAR(3.0f, p.magnitude(), 1e-5f);
    EXPECT_EQ(960, sphere->sharedVertexGroups()->Length());
    for (const Ref<EditableFace>& face : *sphere->faces().Get())
        EXPECT_TRUE(face->customUV);
    for (const Vector2& uv : *sphere->uvs().Get())
        EXPECT_EQ((Vector2{0, 0}), uv);
    Ref<EditableMesh> point = Keep(MeshShapeGenerator::CreateIcosphere(1, 0));
    for (const Vector3& p : *point->positions().Get())
        EXPECT_EQ((Vector3{0, 0, 0}), p);
}
} // namespace
