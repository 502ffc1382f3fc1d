/*
 * Checks the fitting of shadow cameras by running ShadowProjectionJob on hand-built headers and
 * reading back its matrices, splits and per-pass caster lists. The first fixture creates lights
 * and headers, lets a test adjust header fields, and then the job runs synchronously, so changes
 * have to be made before that call. Expected values are mostly recovered from the resulting
 * matrices by projecting known points or inverting matrix entries. The second fixture covers
 * CollectShadowCasterEntries, which turns a render node's material slots into caster entries. It
 * installs a global table of fake shaders and materials that must be removed again after each
 * test.
 */
#include "Runtime/Graphics/Shadows/ShadowProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/TestCameraMaterialQueries.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"

namespace
{
// Multiplies the matrix by (p, 1) and returns all four components without dividing by w, so tests
// can look at w itself. Callers that want map coordinates after a perspective projection divide by
// p.w on their own.
Vector4f ProjectWith(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3), m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
}

class ShadowProjectionTest : public ::testing::Test
{
protected:
    // Drops the fixture's own references, headers first and then lights. The vectors behind the
    // headers' caster pointers are members, so they are still alive while this runs.
    void TearDown() override
    {
        for (ShadowMapJobHeader* header : headers)
            header->Release();
        for (SharedLightData* light : lights)
            light->Release();
    }
    SharedLightData* Light(int type, const Vector3f& position = Vector3f(0, 10, 0))
    {
        SharedLightData* light = MakeShadowTestLight(type, position);
        // Remembered for TearDown, so tests never release a light themselves, not even after a
        // failed ASSERT returns early.
        lights.push_back(light);
        return light;
    }
    // A header whose only casters are the given extra boxes.
    ShadowMapJobHeader* Header(SharedLightData* light, const ShadowCullData& camera, std::vector<AABB> extra, int size = 1024, int cascades = 1)
    {
        ShadowMapJobHeader* header = MakeShadowTestHeader(light, camera, receivers, size, cascades);
        headers.push_back(header);
        // Headers keep raw pointers into these inner vectors. When the outer vector grows it moves
        // the inner ones, which keeps their buffers in place, so headers made earlier in the same
        // test stay valid.
        extraBounds.push_back(std::move(extra));
        std::vector<int32_t>& indices = extraIndices.emplace_back();
        for (size_t i = 0; i < extraBounds.back().size(); ++i)
            indices.push_back(int32_t(i));
        // The address is taken after the last push_back, because growing the index list could move
        // its buffer.
        header->extraCasterIndices = indices.data();
        header->extraCasterCount = int32_t(indices.size());
        header->extraCasterBounds = extraBounds.back().data();
        header->extraCasterBoundsCount = int32_t(extraBounds.back().size());
        return header;
    }
    // Puts the header into projection mode 1 with the camera's own matrices, the same three fields
    // PrepareShadowMap fills for that mode. It has to run before the projection job.
    static void UseSphereFit(ShadowMapJobHeader& header)
    {
        header.projectionMode = 1;
        header.sphereFitProjection = header.camera.projection;
        header.sphereFitCameraToWorld = header.camera.cameraToWorld;
    }

    std::vector<ShadowMapJobHeader*> headers;
    std::vector<SharedLightData*> lights;
    std::vector<std::vector<AABB>> extraBounds;
    std::vector<std::vector<int32_t>> extraIndices;
    const MinMaxAABB receivers = MinMaxAABB(Vector3f(-10, -1, -40), Vector3f(10, 1, 0));
    const ShadowCullData camera = MakeShadowTestCamera(Vector3f(0, 1, 0), 60, 0.3f, 100, 50);
    const AABB caster = AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
};

// An empty extra list leaves nothing to cast. Each matrix then maps an arbitrary point to x 0, w 1
// and a constant depth: 0 normally, 1 with reversed depth.
TEST_F(ShadowProjectionTest, WithoutCastersEveryPointMapsToTheUnshadowedEnd)
{
    for (bool reversed : {false, true})
    {
        ShadowMapJobHeader* header = Header(Light(kLightDirectional), camera, {});
        // Set before the job runs, since the expected constant depth depends on it.
        header->reversedDepth = reversed;
        ShadowProjectionJob(*header);
        EXPECT_EQ(header->splitCount, 0) << "stopped before the cascades";
        for (int s = 0; s < kMaxShadowSplits; ++s)
        {
            // The loop covers all kMaxShadowSplits matrices although splitCount is 0, so a shader
            // reading any cascade finds the unshadowed value.
            const Vector4f p = ProjectWith(header->worldToShadow[s], Vector3f(3, 4, 5));
            EXPECT_EQ(p.x, 0.0f);
            EXPECT_EQ(p.z, reversed ? 1.0f : 0.0f) << "reversed " << reversed;
            EXPECT_EQ(p.w, 1.0f);
        }
    }
}

TEST_F(ShadowProjectionTest, ReversedDepthNegatesTheDepthRowOnly)
{
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.3f, 100);
    for (bool reversed : {false, true})
    {
        Matrix4x4f out;
        ApplyReversedDepth(reversed, projection, out);
        // Row 2 produces clip-space z, so flipping its four entries turns z into -z while x, y and
        // w keep their values. Exact comparison is fine because a sign change does not round.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(out.Get(r, c), r == 2 && reversed ? -projection.Get(r, c) : projection.Get(r, c)) << r << "," << c;
    }
}

TEST_F(ShadowProjectionTest, CubeFacesTakeTheirPlanesFromTheRangeAndTheLightsNearPlane)
{
    struct Case
    {
        float range, lightNear, nearPlane, farPlane;
    };
    // The far plane is 1.01 times the range: 5 gives 5.05 and 50 gives 50.5. The near planes fit
    // the larger of the light's own value and the smaller of 0.1 and 1% of the range: range 5
    // gives 0.05, range 50 gives 0.1, and a light value of 0.3 wins over 0.1.
    const Case cases[] = {{5, 0.01f, 0.05f, 5.05f}, {50, 0.01f, 0.1f, 50.5f}, {50, 0.3f, 0.3f, 50.5f}};
    for (const Case& c : cases)
    {
        SharedLightData* light = Light(kLightPoint, Vector3f(0, 0, 0));
        light->range = c.range;
        light->shadowNearPlane = c.lightNear;
        ShadowMapJobHeader* header = Header(light, camera, {caster});
        ShadowProjectionJob(*header);
        for (int face = 0; face < kShadowCubeFaceCount; ++face)
        {
            const Matrix4x4f& p = header->faceProjections[face];
            // A perspective matrix holds -(f+n)/(f-n) at (2,2) and -2fn/(f-n) at (2,3), so
            // dividing by (2,2) - 1 yields n and by (2,2) + 1 yields f. With n 0.05 and f 5.05 the
            // entries are -1.02 and -0.101: -0.101 / -2.02 = 0.05 and -0.101 / -0.02 = 5.05.
            EXPECT_NEAR(p.Get(2, 3) / (p.Get(2, 2) - 1.0f), c.nearPlane, 1e-4f) << c.range;
            // The divisor is close to zero here, which magnifies rounding, hence the wider
            // tolerance than for the near plane.
            EXPECT_NEAR(p.Get(2, 3) / (p.Get(2, 2) + 1.0f), c.farPlane, 1e-2f) << c.range;
        }
    }
}

TEST_F(ShadowProjectionTest, ExtraCastersOfAPointLightGoToTheFacesTheyAreIn)
{
    SharedLightData* light = Light(kLightPoint, Vector3f(0, 0, 0));
    light->range = 50;
    // One box straight along each axis; face k looks along the negated third row of its rotation.
    const Vector3f directions[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // Each box is 10 units out and reaches 0.5 to the side, well inside the 90 degree view of one
    // face, so it must not show up in a neighbouring face.
    std::vector<AABB> boxes;
    for (const Vector3f& d : directions)
        boxes.push_back(AABB(d * 10.0f, Vector3f(0.5f, 0.5f, 0.5f)));
    ShadowMapJobHeader* header = Header(light, camera, boxes);
    ShadowProjectionJob(*header);
    ASSERT_EQ(header->passExtraCount, 6);
    for (int face = 0; face < 6; ++face)
    {
        Vector3f rows[3];
        GetShadowCubeFaceRotation(face, rows);
        EXPECT_EQ(header->faceDirections[face], -rows[2]);
        // The box index is looked up from the face's direction, so the test does not depend on the
        // order in which faces are numbered.
        int expected = -1;
        for (int d = 0; d < 6; ++d)
            if (directions[d] == -rows[2])
                expected = d;
        // Asserted before the element is read, as an empty list would make the next access
        // invalid.
        ASSERT_EQ(header->passExtraCasters[face].size(), 1u) << "face " << face;
        EXPECT_EQ(header->passExtraCasters[face][0], expected) << "face " << face;
    }
}

TEST_F(ShadowProjectionTest, FourCascadesFillTheirAtlasCells)
{
    // A 2048 map with four cascades splits into two by two cells of 1024 texels.
    ShadowMapJobHeader* header = Header(Light(kLightDirectional), camera, {caster}, 2048, 4);
    UseSphereFit(*header);
    ShadowProjectionJob(*header);
    ASSERT_EQ(header->splitCount, 4);
    EXPECT_EQ(header->splitWidth, 1024);
    EXPECT_EQ(header->splitHeight, 1024);
    for (int s = 0; s < 4; ++s)
    {
        const ShadowSplit& split = header->splits[s];
        ASSERT_TRUE(split.valid) << s;
        // The cascade's own sphere lands in the middle of its cell.
        const Vector4f p = ProjectWith(header->worldToShadow[s], split.sphereCenter);
        // Cells run left to right and then up in y, each half the map wide. Cascade 1 is centred
        // at (0.75, 0.25), cascade 2 at (0.25, 0.75) and cascade 3 at (0.75, 0.75).
        EXPECT_NEAR(p.x / p.w, 0.25f + 0.5f * float(s % 2), 0.01f) << s;
        EXPECT_NEAR(p.y / p.w, 0.25f + 0.5f * float(s / 2), 0.01f) << s;
        // The fourth component holds the squared radius, which can be compared with a squared
        // distance without a square root.
        EXPECT_FLOAT_EQ(header->splitSpheres[s].w, split.sphereRadius * split.sphereRadius);
    }
}

TEST_F(ShadowProjectionTest, CascadeBordersGrowByTenTexelsOnlyWithSeveralCascades)
{
    struct Case
    {
        int cascades, size, cell;
        float growth;
    };
    // Growth is relative to the cell and not to the whole map: ten texels of a 1024 cell make the
    // width 1034/1024, about 1.0098 times the sphere's diameter. A single cascade has no neighbour
    // in the map and keeps the plain diameter.
    const Case cases[] = {{1, 1024, 1024, 1.0f}, {4, 2048, 1024, 1.0f + 10.0f / 1024.0f}, {2, 2048, 1024, 1.0f + 10.0f / 1024.0f}};
    for (const Case& c : cases)
    {
        ShadowMapJobHeader* header = Header(Light(kLightDirectional), camera, {caster}, c.size, c.cascades);
        // Two cascades use a map half as high, 2048 by 1024, which gives two square cells.
        // ChooseShadowMapFormat does this in the real set-up, but it is not called here.
        if (c.cascades == 2)
            header->height = uint32_t(c.size / 2);
        UseSphereFit(*header);
        ShadowProjectionJob(*header);
        const ShadowSplit& split = header->splits[0];
        ASSERT_TRUE(split.valid);
        // An orthographic projection stores 2 / width at (0,0), so the inverse gives the cascade's
        // width in world units.
        const float width = 2.0f / split.projection.Get(0, 0);
        EXPECT_NEAR(width, 2.0f * split.sphereRadius * c.growth, 1e-3f * width) << c.cascades;
        EXPECT_NEAR(split.texelSizeX, width / float(c.cell), 1e-6f) << c.cascades;
    }
}

TEST_F(ShadowProjectionTest, TheNearPlaneOffsetPullsTheShadowNearPlaneTowardsTheLight)
{
    // Covers a positive, a zero and a negative offset. The negative one must behave like zero, so
    // it cannot push the near plane away from the light and cut off casters.
    for (float offset : {2.0f, 0.0f, -1.0f})
    {
        ShadowMapJobHeader* header = Header(Light(kLightDirectional), camera, {caster});
        UseSphereFit(*header);
        header->nearPlaneOffset = offset;
        ShadowProjectionJob(*header);
        const ShadowSplit& split = header->splits[0];
        ASSERT_TRUE(split.valid);
        // The depth extent is the sphere's diameter: h = r.
        const float h = split.sphereRadius;
        // Every unit of offset moves the near plane by 10 world units: offset 2 gives 0.1h - 20,
        // while 0 and -1 both give 0.1h. The far plane stays at 2.3h in all three rounds.
        EXPECT_NEAR(split.nearPlane, 0.1f * h - 10.0f * std::max(offset, 0.0f), 1e-3f) << offset;
        EXPECT_NEAR(split.farPlane, 2.3f * h, 1e-3f) << offset;
    }
}

TEST_F(ShadowProjectionTest, AMovingCameraMovesItsCascadeByWholeTexels)
{
    // A point fixed in the world, with uneven coordinates so that it does not fall on a texel
    // boundary by chance.
    const Vector3f fixedPoint(1.234f, 0.0f, -7.89f);
    float u[2], texel[2];
    const float offsets[2] = {0.0f, 0.01371f};
    for (int i = 0; i < 2; ++i)
    {
        ShadowMapJobHeader* header = Header(Light(kLightDirectional), MakeShadowTestCamera(Vector3f(offsets[i], 1, 0), 60, 0.3f, 100, 50), {caster});
        UseSphereFit(*header);
        ShadowProjectionJob(*header);
        ASSERT_TRUE(header->splits[0].valid);
        // The map has one cascade and is 1024 texels wide, so x times 1024 is the point's position
        // in texels. The projection is orthographic, which leaves w at 1 and makes a division
        // unnecessary.
        u[i] = ProjectWith(header->worldToShadow[0], fixedPoint).x * 1024.0f;
        texel[i] = header->splits[0].texelSizeX;
    }
    // Texel positions from the two rounds can be compared only if a texel covers the same world
    // size in both.
    ASSERT_NEAR(texel[0], texel[1], 1e-6f) << "the sphere keeps its size";
    const float moved = u[0] - u[1];
    // The rounded distance may be zero, which is also a whole number of texels. A fractional move
    // would make shadow edges shimmer while the camera moves.
    EXPECT_NEAR(moved, std::round(moved), 0.02f) << "the point's texel position moves by whole texels";
}

TEST_F(ShadowProjectionTest, AnEmptyReceiverSetLeavesTheCascadeInvalid)
{
    ShadowMapJobHeader* header = Header(Light(kLightDirectional), camera, {caster});
    // A valid box, but far outside what the camera sees. In contrast to the test without casters,
    // the job gets as far as the cascades, so splitCount is 1 and the split itself is marked
    // invalid.
    header->casterBounds = MinMaxAABB(Vector3f(500, 500, 500), Vector3f(501, 501, 501));
    ShadowProjectionJob(*header);
    ASSERT_EQ(header->splitCount, 1);
    EXPECT_FALSE(header->splits[0].valid);
    EXPECT_EQ(ProjectWith(header->worldToShadow[0], Vector3f(0, 0, -5)).w, 1.0f) << "keeps the default matrix";
    EXPECT_EQ(ProjectWith(header->worldToShadow[0], Vector3f(0, 0, -5)).x, 0.0f);
}

TEST_F(ShadowProjectionTest, ASpotLightMapsItsAxisToTheMapCentre)
{
    // The origin lies 10 units from the light, half of its range of 20, and a cotangent of 1 means
    // a half angle of 45 degrees. A point on the axis must land at the centre of the map with a
    // depth strictly between the two planes.
    SharedLightData* light = Light(kLightSpot, Vector3f(0, 10, 0));
    light->range = 20;
    light->cotanHalfSpotAngle = 1.0f;
    ShadowMapJobHeader* header = Header(light, camera, {caster});
    ShadowProjectionJob(*header);
    const Vector4f p = ProjectWith(header->worldToShadow[0], Vector3f(0, 0, 0));
    EXPECT_NEAR(p.x / p.w, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y / p.w, 0.5f, 1e-5f);
    EXPECT_GT(p.z / p.w, 0.0f);
    EXPECT_LT(p.z / p.w, 1.0f);
    ASSERT_EQ(header->passExtraCount, 1);
    EXPECT_EQ(header->passExtraCasters[0].size(), 1u) << "its one pass takes the terrain caster";
}

// Caster entries from render nodes: materials whose shaders have a shadow caster pass.
class ShadowCasterEntriesTest : public ::testing::Test
{
protected:
    // Light mode 8 is what makes a pass a caster in these tests: the first shader has modes 4 and
    // 8 and casts, the second has only 4 and does not. The third material is known to the queries
    // but has no shader.
    void SetUp() override
    {
        SetCameraMaterialQueries(&queries);
        queries.loopShaders[Shader1()] = TestLoopShader::Forward({4, 8});
        queries.loopShaders[Shader2()] = TestLoopShader::Forward({4});
        for (int i = 0; i < 3; ++i)
            materials[i] = new SharedMaterialData();
        queries.loopMaterials[materials[0]].shader = Shader1();
        queries.loopMaterials[materials[1]].shader = Shader2();
        queries.loopMaterials[materials[2]].shader = nullptr;
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before that
        // member goes away.
        SetCameraMaterialQueries(nullptr);
        for (SharedMaterialData* material : materials)
            delete material;
    }
    // Made-up addresses with no object behind them. They serve as lookup keys and for comparison
    // and must never be dereferenced.
    static Shader* Shader1() { return reinterpret_cast<Shader*>(uintptr_t(0x1000)); }
    static Shader* Shader2() { return reinterpret_cast<Shader*>(uintptr_t(0x2000)); }

    TestCameraMaterialQueries queries;
    SharedMaterialData* materials[3] = {};
};

TEST_F(ShadowCasterEntriesTest, OnlySlotsWithACasterPassGetEntriesWithTheirSubMeshes)
{
    struct Case
    {
        const char* what;
        std::vector<int> slots; // material per slot: 0 casts, 1 has no caster pass, 2 has no shader, -1 none
        int subMeshCount, firstSubMesh;
        std::vector<int> expectedSubMeshes;
    };
    // An entry keeps the number of its slot, so skipped slots leave gaps: {1, 0, 2, -1, 0} yields
    // 1 and 4. With a batch count of 3 and a first sub-mesh of 12 the result is 12 + min(slot, 2),
    // so slots 2, 3 and 4 all give 14.
    const Case cases[] = {
        {"plain mesh", {0, 0}, 0, 0, {0, 1}},
        {"slots without caster pass, shader or material", {1, 0, 2, -1, 0}, 0, 0, {1, 4}},
        {"static batch: slots past the sub-meshes take the last", {0, 0, 0, 0, 0}, 3, 12, {12, 13, 14, 14, 14}},
        {"nothing casts", {1, 2}, 0, 0, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<RenderNodeMaterialSlot> slots;
        for (int m : c.slots)
            slots.push_back(RenderNodeMaterialSlot{m >= 0 ? materials[m] : nullptr, 0, 0});
        RenderNode node;
        node.materialCount = int32_t(slots.size());
        node.materials = slots.data();
        // This key marks the materials pointer as an array of slots. The replacement test below
        // leaves it out and points straight at a single material.
        node.materialKeys[0] = kRenderNodeMaterialArray;
        node.data.staticBatchSubMeshCount = uint16_t(c.subMeshCount);
        node.firstSubMesh = uint32_t(c.firstSubMesh);
        dynamic_array<ShadowCasterRange> ranges(kMemTempJobAlloc);
        dynamic_array<ShadowCasterEntry> entries(kMemTempJobAlloc);
        // An entry that is already there shows that new ones are appended: the range has to start
        // at 1, not 0.
        entries.push_back(ShadowCasterEntry());
        const bool added = CollectShadowCasterEntries(ranges, entries, node, 7, ShadowReplacement());
        ASSERT_EQ(added, !c.expectedSubMeshes.empty()) << c.what;
        ASSERT_EQ(entries.size(), c.expectedSubMeshes.size() + 1) << c.what;
        for (size_t i = 0; i < c.expectedSubMeshes.size(); ++i)
        {
            EXPECT_EQ(entries[i + 1].subMesh, c.expectedSubMeshes[i]) << c.what << " entry " << i;
            EXPECT_EQ(entries[i + 1].shader, Shader1()) << c.what;
        }
        if (added)
        {
            ASSERT_EQ(ranges.size(), 1u);
            EXPECT_EQ(ranges[0].nodeIndex, 7);
            EXPECT_EQ(ranges[0].firstEntry, 1) << "after the entries already there";
            // The end is exclusive, one past the node's last entry.
            EXPECT_EQ(ranges[0].endEntry, int32_t(entries.size()));
        }
        else
            EXPECT_TRUE(ranges.empty()) << c.what;
    }
}

TEST_F(ShadowCasterEntriesTest, AReplacementShaderDrawsWithItsMatchingSubShader)
{
    Shader* replacement = reinterpret_cast<Shader*>(uintptr_t(0x3000));
    TestLoopShader replacing = TestLoopShader::Forward({4});
    replacing.subShaders.push_back({ShaderPassDescription{}});
    replacing.subShaders[1][0].lightMode = 8;
    queries.loopShaders[replacement] = replacing;
    // This material's own shader has no caster pass, so entries can come only from the
    // replacement. Sub-shader 0 of the replacement has no caster pass either, which makes index 1
    // the one that works.
    queries.loopMaterials[materials[1]].replacementSubShaders[replacement] = 1;
    RenderNode node;
    node.materialCount = 1;
    node.materials = materials[1];
    for (bool matching : {true, false})
    {
        // Without the mapping the material has no matching sub-shader, and the node must add
        // nothing although the replacement could cast.
        if (!matching)
            queries.loopMaterials[materials[1]].replacementSubShaders.clear();
        dynamic_array<ShadowCasterRange> ranges(kMemTempJobAlloc);
        dynamic_array<ShadowCasterEntry> entries(kMemTempJobAlloc);
        EXPECT_EQ(CollectShadowCasterEntries(ranges, entries, node, 0, ShadowReplacement{replacement, 5}), matching);
        if (matching)
        {
            EXPECT_EQ(entries[0].shader, replacement);
            EXPECT_EQ(entries[0].subShader, 1);
        }
    }
}
} // namespace
