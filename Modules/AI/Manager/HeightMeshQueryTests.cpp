#include "Modules/AI/Manager/HeightMeshQuery.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/AI/Manager/NavMeshData.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Graphics/RenderScene/TestTerrainManager.h"

namespace
{
// A triangle covering the square around the origin, as a height mesh (with or without a
// node tree); its corners are given as heights at (-2, -2), (-2, 4), (4, -2).
HeightMeshData Triangle(float h0, float h1, float h2, bool withNodes = false)
{
    HeightMeshData mesh;
    mesh.m_Vertices = {Vector3f(-2, h0, -2), Vector3f(-2, h1, 4), Vector3f(4, h2, -2)};
    mesh.m_Indices = {0, 1, 2};
    const float low = std::min({h0, h1, h2}), high = std::max({h0, h1, h2});
    mesh.m_Bounds = AABB(Vector3f(1, 0.5f * (low + high), 1), Vector3f(3, 0.5f * (high - low), 3));
    if (withNodes)
    {
        // An inner node over one leaf, then a far inner node whose subtree must be skipped.
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(-2, low, -2), Vector3f(4, high, 4), -2, 0});
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(-2, low, -2), Vector3f(4, high, 4), 0, 1});
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(50, 0, 50), Vector3f(60, 1, 60), -2, 0});
        mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(50, 0, 50), Vector3f(60, 1, 60), 7, 100});  // would read past the list
    }
    return mesh;
}

class HeightMeshQueryTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetITerrainManager(&terrains);
    }
    void TearDown() override
    {
        SetITerrainManager(nullptr);
        for (Object* o : m_Made)
            Object::DestroyPersistentAware(o);
        ObjectModelTest::TearDown();
    }
    // A loaded terrain asset whose ground is flat at the given height over x, z in [-10, 10].
    HeightmapData FlatTerrain(float height)
    {
        NavMeshData* asset = NewObject<NavMeshData>();  // any loaded object stands for the terrain data
        m_Made.push_back(asset);
        terrains.Data(asset->GetInstanceID()).interpolatedHeight = [height](const Vector3f&, const Vector3f& p, float& h) {
            if (p.x < -10 || p.x > 10 || p.z < -10 || p.z > 10)
                return false;
            h = height;
            return true;
        };
        HeightmapData heightmap;
        heightmap.terrainData = PPtr<Object>(asset);
        return heightmap;
    }
    void RegisterTestClasses() override { RegisterNavMeshDataClass(); }

    TestTerrainManager terrains;
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(HeightMeshQueryTest, TakesTheNearerOfMeshAndTerrainAndATieGoesToTheTerrain)
{
    const struct
    {
        float mesh, terrain, y, expected;
    } cases[] = {
        {1.0f, 0.0f, 1.2f, 1.0f},   // the mesh is nearer
        {0.0f, 1.0f, 1.2f, 1.0f},   // the terrain is nearer
        {1.25f, 0.75f, 1.0f, 0.75f}, // a tie: as far above as the terrain lies below
        {1.4f, 0.0f, 1.0f, 1.4f},   // a mesh step up within the climb counts
        {1.5f, 0.0f, 1.0f, 0.0f},   // exactly at the climb: not taken
        {0.0f, 1.0f, 1.0f, 0.0f},   // a terrain sample at the point: not taken
    };
    for (const auto& c : cases)
    {
        std::vector<HeightMeshData> meshes = {Triangle(c.mesh, c.mesh, c.mesh)};
        std::vector<HeightmapData> heightmaps = {FlatTerrain(c.terrain)};
        HeightMeshQuery query;
        query.AddSurface(1, &meshes, &heightmaps, 0.1f, 0.5f);
        Vector3f p(0, c.y, 0);
        EXPECT_TRUE(query.GetTerrainHeight(p)) << c.mesh << " " << c.terrain;
        EXPECT_EQ(p.y, c.expected) << c.mesh << " " << c.terrain;
    }
}

TEST_F(HeightMeshQueryTest, ASlopeGivesItsHighestPointInTheSquare)
{
    // Height rises by 1 per unit of x: within x in [-0.25, 0.25] the highest is at 0.25.
    for (bool withNodes : {false, true})
    {
        std::vector<HeightMeshData> meshes = {Triangle(-2.0f, -2.0f, 4.0f, withNodes)};
        HeightMeshQuery query;
        query.AddSurface(3, &meshes, nullptr, 0.25f, 10.0f);
        Vector3f p(0, 5, 0);
        ASSERT_TRUE(query.GetTerrainHeight(p));
        EXPECT_NEAR(p.y, 0.25f, 1e-5f);
    }
}

TEST_F(HeightMeshQueryTest, ATriangleTouchingTheSquareWithOneEdgeCounts)
{
    // The edge x = 0.1 is the square's +x border.
    HeightMeshData mesh;
    mesh.m_Vertices = {Vector3f(0.1f, 0.3f, -1), Vector3f(0.1f, 0.3f, 1), Vector3f(2, 0.3f, 0)};
    mesh.m_Indices = {0, 1, 2};
    mesh.m_Bounds = AABB(Vector3f(1, 0.3f, 0), Vector3f(1, 0, 1));
    std::vector<HeightMeshData> meshes = {mesh};
    HeightMeshQuery query;
    query.AddSurface(1, &meshes, nullptr, 0.1f, 1.0f);
    Vector3f p(0, 0.5f, 0);
    ASSERT_TRUE(query.GetTerrainHeight(p));
    EXPECT_FLOAT_EQ(p.y, 0.3f);
}

TEST_F(HeightMeshQueryTest, OutsideEverythingLeavesTheHeightAndAnswersFalse)
{
    std::vector<HeightMeshData> meshes = {Triangle(0, 0, 0, true)};
    std::vector<HeightmapData> heightmaps = {FlatTerrain(0.0f)};
    HeightMeshQuery query;
    Vector3f p(30, 1, 30);
    EXPECT_FALSE(query.GetTerrainHeight(p));  // no surfaces at all
    query.AddSurface(1, &meshes, &heightmaps, 0.1f, 0.5f);
    EXPECT_FALSE(query.GetTerrainHeight(p));
    EXPECT_EQ(p, Vector3f(30, 1, 30));
    // A terrain asset that is not loaded counts for nothing.
    std::vector<HeightmapData> unloaded(1);
    unloaded[0].terrainData.SetInstanceID(123456);
    HeightMeshQuery other;
    other.AddSurface(2, nullptr, &unloaded, 0.1f, 0.5f);
    Vector3f q(0, 1, 0);
    EXPECT_FALSE(other.GetTerrainHeight(q));
    EXPECT_EQ(q.y, 1.0f);
}

TEST_F(HeightMeshQueryTest, SurfacesWithoutHeightDataGetNoEntryAndTinyCellsAMinimalSquare)
{
    std::vector<HeightMeshData> none;
    HeightMeshQuery query;
    query.AddSurface(1, &none, nullptr, 0.1f, 0.5f);
    EXPECT_FALSE(query.HasSurface(1));
    // With a cell size of 0 the square is 0.001 wide on each side: a mesh whose edge lies
    // 0.0005 away reaches into it, one 0.002 away does not.
    for (float gap : {0.0005f, 0.002f})
    {
        HeightMeshData mesh;
        mesh.m_Vertices = {Vector3f(gap, 0.2f, -1), Vector3f(gap, 0.2f, 1), Vector3f(2, 0.2f, 0)};
        mesh.m_Indices = {0, 1, 2};
        mesh.m_Bounds = AABB(Vector3f(1, 0.2f, 0), Vector3f(1, 0, 1));
        std::vector<HeightMeshData> meshes = {mesh};
        HeightMeshQuery tiny;
        tiny.AddSurface(4, &meshes, nullptr, 0.0f, 1.0f);
        Vector3f p(0, 0.5f, 0);
        EXPECT_EQ(tiny.GetTerrainHeight(p), gap < 0.001f) << gap;
    }
    query.AddSurface(1, &none, nullptr, 0.1f, 0.5f);
    std::vector<HeightMeshData> meshes = {Triangle(0, 0, 0)};
    query.AddSurface(1, &meshes, nullptr, 0.1f, 0.5f);
    EXPECT_TRUE(query.HasSurface(1));
    query.RemoveSurface(1);
    EXPECT_FALSE(query.HasSurface(1));
}

TEST_F(HeightMeshQueryTest, TrianglesNamingMissingVerticesAreLeftOut)
{
    HeightMeshData mesh = Triangle(0.5f, 0.5f, 0.5f);
    mesh.m_Indices = {0, 1, 9, 0, 1, 2, -1, 0, 1};
    // A leaf claiming far more triangles than there are covers only those there are.
    mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(-2, 0, -2), Vector3f(4, 1, 4), 0, 0x7fffffff});
    std::vector<HeightMeshData> meshes = {mesh};
    HeightMeshQuery query;
    query.AddSurface(1, &meshes, nullptr, 0.1f, 0.5f);
    Vector3f p(0, 0.6f, 0);
    ASSERT_TRUE(query.GetTerrainHeight(p));
    EXPECT_EQ(p.y, 0.5f);
}
