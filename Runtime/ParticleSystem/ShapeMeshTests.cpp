/*
 * Tests the mesh side of particle emission below the level of components: building a cache of
 * primitives from a mesh, picking one of them by size, and the shape module's checks, emission and
 * bounds. BuildShapeMeshCache turns index data into primitives with a size each, and FindPrimitive
 * maps a sample from 0 to 1 onto the running total of those sizes. The module tests set a mesh,
 * call ValidateSources to fill the cache and take the mesh data, emit if needed, and then release
 * the data. The last test compares two ways of looking up a primitive and wants identical bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"

namespace
{
class ShapeMeshTest : public MeshTest
{
protected:
    // Flattens the primitives to three indices each, so a whole cache can be compared with one
    // list in which order and winding count.
    static std::vector<uint32_t> Indices(const ShapeMeshCache& cache)
    {
        std::vector<uint32_t> out;
        for (const ShapeEmissionPrimitive& p : cache.primitives)
            out.insert(out.end(), {p.i0, p.i1, p.i2});
        return out;
    }
};

const Matrix4x4f kMeshIdentity(Matrix4x4f::IdentityTag{});
} // namespace

TEST_F(ShapeMeshTest, TheCacheListsEachTopologysPrimitives)
{
    Mesh* strip = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    SetIndices(*strip, {0, 1, 2, 2, 3, 4}, kMeshTopologyTriangleStrip);
    ShapeMeshCache cache;
    ASSERT_TRUE(BuildShapeMeshCache(*strip, false, 0, true, cache));
    // The strip's six indices form four triangles. The two in the middle, (1, 2, 2) and (2, 2, 3),
    // repeat a vertex and are dropped. The last is the fourth in the strip, so its winding is
    // turned: (2, 3, 4) is stored as 3, 2, 4.
    EXPECT_EQ(Indices(cache), (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));
    EXPECT_EQ(cache.verticesPerPrimitive, 3);
    EXPECT_FLOAT_EQ(cache.primitives[0].size, 0.5f);
    EXPECT_EQ(cache.lookup.size(), 2u);
    EXPECT_EQ(cache.subMeshColors.size(), 1u);
    EXPECT_EQ(cache.subMeshColors[0], 0xFFFFFFFFu);

    // Lines keep their second end twice; a list of two segments of lengths 1 and 3.
    Mesh* lines = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    SetIndices(*lines, {0, 1, 2, 3}, kMeshTopologyLines);
    ASSERT_TRUE(BuildShapeMeshCache(*lines, false, 0, true, cache));
    EXPECT_EQ(Indices(cache), (std::vector<uint32_t>{0, 1, 1, 2, 3, 3}));
    EXPECT_EQ(cache.verticesPerPrimitive, 2);
    EXPECT_FLOAT_EQ(cache.totalSize, 4.0f);
    // The outputs start at values no correct lookup gives here, so one left unwritten is noticed.
    // Half of the total length 4 is 2; the first segment uses up 1, which leaves 1 of the second
    // segment's 3, a fraction of one third.
    uint32_t index = 9;
    float fraction = -1.0f;
    cache.FindPrimitive(0.5f, index, fraction);
    EXPECT_EQ(index, 1u);
    EXPECT_FLOAT_EQ(fraction, 1.0f / 3.0f);

    // Quads cannot be emitted from.
    Mesh* quads = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    SetIndices(*quads, {0, 1, 2, 3}, kMeshTopologyQuads);
    // The cache still holds the line segments from before, so a failed build has to empty it and
    // not merely return false.
    EXPECT_FALSE(BuildShapeMeshCache(*quads, false, 0, true, cache));
    EXPECT_TRUE(cache.primitives.empty());
}

TEST_F(ShapeMeshTest, AZeroAreaCacheFindsPrimitiveZeroAtTheStart)
{
    // All points lie on one line, so both triangles have area 0. The build still succeeds, and a
    // lookup has to give fraction 0 instead of dividing zero by zero.
    Mesh* flat = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    SetIndices(*flat, {0, 1, 2, 1, 2, 3}, kMeshTopologyTriangles);
    ShapeMeshCache cache;
    ASSERT_TRUE(BuildShapeMeshCache(*flat, false, 0, true, cache));
    EXPECT_EQ(cache.totalSize, 0.0f);
    for (float x : {0.0f, 0.5f, 1.0f})
    {
        uint32_t index = 9;
        float fraction = -1.0f;
        cache.FindPrimitive(x, index, fraction);
        EXPECT_EQ(index, 0u) << x;
        EXPECT_EQ(fraction, 0.0f) << x;
    }
}

TEST_F(ShapeMeshTest, SequentialVerticesLoopAndPingPong)
{
    std::vector<uint32_t> loop, pingPong;
    for (uint32_t n = 2; n < 8; ++n)
    {
        loop.push_back(shape_emission::SequentialVertex(kMultiModeLoop, n, 4));
        pingPong.push_back(shape_emission::SequentialVertex(kMultiModePingPong, n, 4));
    }
    EXPECT_EQ(loop, (std::vector<uint32_t>{2, 3, 0, 1, 2, 3}));
    // Ping-pong over four vertices repeats after eight steps and uses each end twice: 3 comes at n
    // = 3 and again at n = 4, then it runs back to 0 at n = 7. Looping is n modulo 4.
    EXPECT_EQ(pingPong, (std::vector<uint32_t>{2, 3, 3, 2, 1, 0}));
    // A count of zero must be caught before the modulo, which would otherwise divide by zero.
    EXPECT_EQ(shape_emission::SequentialVertex(kMultiModeLoop, 5, 0), 0u);
}

TEST_F(ShapeMeshTest, TheSourceChecksLogTheirWarnings)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    mesh->SetName("Flat");
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    ShapeModule module;
    module.type = kShapeMesh;
    module.m_Mesh = PPtr<Mesh>(mesh);
    LogCapture log;
    // Zero area: warned at every update with Edge or Triangle placement, not with Vertex.
    module.placementMode = kMeshPlacementVertex;
    module.ValidateSources(77);
    EXPECT_EQ(log.Records().size(), 0u);
    EXPECT_NE(module.m_MeshData, nullptr);
    module.ReleaseMeshData();
    module.placementMode = kMeshPlacementEdge;
    module.ValidateSources(77);
    // The second call has no release before it and changes no setting, so it shows that the
    // warning is given per validation and not once per mesh. The 77 passed in is the ID the record
    // carries.
    module.ValidateSources(77);
    ASSERT_EQ(log.Count("Particle System is trying to spawn on a mesh with zero surface area"), 2);
    EXPECT_EQ(log.Records()[0].instanceID, 77);
    module.ReleaseMeshData();

    // A mesh without its CPU data is refused and its reference cleared.
    log.Clear();
    mesh->SetIsReadable(false);
    module.ValidateSources(77);
    EXPECT_EQ(log.Count("Mesh Flat requires Read/Write Enabled to be set in the importer to work on the particle system shape module"), 1);
    EXPECT_EQ(module.m_Mesh.GetInstanceID(), 0);
    EXPECT_EQ(module.m_MeshData, nullptr);

    // A mesh of quads is not valid.
    log.Clear();
    Mesh* quads = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    SetIndices(*quads, {0, 1, 2, 3}, kMeshTopologyQuads);
    // The refused mesh was cleared from the module, so a new reference is needed. The log was
    // emptied so that the count covers this step alone.
    module.m_Mesh = PPtr<Mesh>(quads);
    module.ValidateSources(77);
    EXPECT_EQ(log.Count("Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag"), 1);
    EXPECT_EQ(module.m_MeshData, nullptr);
}

TEST_F(ShapeMeshTest, EmissionPlacesOnTheMeshAndEndsParticlesWithoutAlpha)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    for (int32_t placement : {kMeshPlacementVertex, kMeshPlacementEdge, kMeshPlacementTriangle})
    {
        ShapeModule module;
        module.type = kShapeMesh;
        module.placementMode = placement;
        module.m_Mesh = PPtr<Mesh>(mesh);
        // A fixed seed keeps the random placement the same from run to run.
        module.Seed(4);
        module.ValidateSources(1);
        ASSERT_NE(module.m_MeshData, nullptr);
        KernelTestParticles p(16, 40);
        for (size_t i = 0; i < 20; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                p->position[axis][i] = 0.0f;
            p->lifetimePercentage[i] = 0.0f;
            // Every other particle starts with alpha 0.
            p->color[i] = (i & 1) ? 0x00FFFFFFu : 0xFFFFFFFFu;
        }
        module.EmitParticles(Vector3f(1, 1, 1), *p, 0.0f, 0.0f, kMeshIdentity, 0, false, 16);
        module.ReleaseMeshData();
        for (size_t i = 0; i < 16; ++i)
        {
            const float x = p->position[0][i], y = p->position[1][i];
            EXPECT_GE(x, -1e-5f) << placement;
            EXPECT_GE(y, -1e-5f) << placement;
            // The triangle has legs of 2 along x and y, so points on it satisfy x + y <= 2. The
            // edge check below accepts a point on either leg or on the slanted side where x + y =
            // 2.
            EXPECT_LE(x + y, 2.0f + 1e-4f) << placement;
            if (placement == kMeshPlacementVertex)
            {
                EXPECT_TRUE((x == 0 && y == 0) || (x == 2 && y == 0) || (x == 0 && y == 2)) << x << " " << y;
            }
            if (placement == kMeshPlacementEdge)
            {
                EXPECT_TRUE(std::fabs(x) < 1e-4f || std::fabs(y) < 1e-4f || std::fabs(x + y - 2.0f) < 1e-4f) << x << " " << y;
            }
            // No normals: the direction is +z.
            EXPECT_NEAR(p->velocity[2][i], 1.0f, 1e-5f);
            // Compared as bits because the value that marks an ended particle must match exactly.
            // Odd particles started with alpha 0 and are ended; the even ones keep 0. Both kinds
            // count as emitted, hence the 16 below.
            EXPECT_EQ(FloatBits(p->lifetimePercentage[i]), (i & 1) ? 0x42C80001u : 0u) << i;
        }
        EXPECT_EQ(module.m_EmittedCount, 16u);
    }
}

TEST_F(ShapeMeshTest, AMeshSourceBoundsItsParticlesByItsOwnBox)
{
    Mesh* mesh = MakeMesh({{-1, 0, 0}, {3, 0, 0}, {-1, 2, 0}});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    mesh->RecalculateBounds();
    ShapeModule module;
    module.type = kShapeMesh;
    module.m_Mesh = PPtr<Mesh>(mesh);
    module.ValidateSources(1);
    module.ReleaseMeshData();
    Vector3f low, high;
    float s0 = 0.0f, s1 = 0.0f;
    // The mesh data has already been released, so the box must come from what validation cached.
    // The two last outputs are not checked.
    ASSERT_TRUE(module.CalculateBounds(low, high, Vector3f(1, 1, 1), s0, s1));
    EXPECT_EQ(low, Vector3f(-1, 0, 0));
    EXPECT_EQ(high, Vector3f(3, 2, 0));
}

TEST_F(ShapeMeshTest, TheSearchOfTheWalksSumsFindsWhatTheWalksFind)
{
    // Caches of many primitives of unequal sizes, with zero sizes and one primitive that
    // spans several entries; each sample is looked up by the search and by the walks
    // alone (the cache without its sums), bit for bit.
    struct Case
    {
        const char* name;
        // A `zeroEvery` of 0 means no zero sizes, and a `hugeAt` of UINT32_MAX lies past the last
        // primitive and so never matches.
        uint32_t primitives;
        uint32_t zeroEvery;
        uint32_t hugeAt;
    };
    const Case cases[] = {{"unequal", 5000, 0, UINT32_MAX}, {"with zero sizes", 3000, 3, UINT32_MAX}, {"one huge", 2000, 0, 700},
                          {"fewer than the table", 20, 4, 5}};
    for (const Case& c : cases)
    {
        ShapeMeshCache cache;
        RandomGenerator random(c.primitives);
        for (uint32_t p = 0; p < c.primitives; ++p)
        {
            float size = random.Range(0.01f, 3.0f);
            if (c.zeroEvery != 0 && p % c.zeroEvery == 0)
                size = 0.0f;
            if (p == c.hugeAt)
                size = 1000.0f * static_cast<float>(c.primitives);
            cache.primitives.push_back(ShapeEmissionPrimitive{size, p, p, p, 0});
            cache.totalSize += size;
        }
        // The total must be complete before the lookup is built. The copy is taken afterwards and
        // loses only its two sum arrays, so both caches share the same table and primitives and
        // differ just in how they search.
        cache.BuildLookup();
        ASSERT_EQ(cache.runningSizes.size(), cache.primitives.size()) << c.name;
        ShapeMeshCache walks = cache;
        walks.runningSizes.clear();
        walks.descendingSizes.clear();
        for (int k = 0; k <= 20000; ++k)
        {
            // The last round tests exactly 1, the upper end of the range, instead of leaving it to
            // chance.
            const float x = k == 20000 ? 1.0f : random.GetFloat();
            uint32_t searched = 0, walked = 0;
            float searchedFraction = 0.0f, walkedFraction = 0.0f;
            cache.FindPrimitive(x, searched, searchedFraction);
            walks.FindPrimitive(x, walked, walkedFraction);
            ASSERT_EQ(searched, walked) << c.name << " at " << x;
            ASSERT_EQ(std::memcmp(&searchedFraction, &walkedFraction, sizeof(float)), 0) << c.name << " at " << x;
        }
    }
}
