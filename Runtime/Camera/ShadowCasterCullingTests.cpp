/*
 * Checks the shadow range, fade, caster-plane, extrusion and mask functions against values that
 * can be worked out by hand. Most tests build a simple camera at the origin, feed its matrices and
 * planes to the function under test, and compare the result with a table or a geometric property.
 * The plane test instead uses many generated lights and asks only that points of the frustum are
 * kept. The mask tests place small boxes around cascades or cube faces, where the expected bits
 * follow from the distances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// A camera at the origin looking down -z (identity camera-to-world), with its frustum.
struct ShadowTestCamera
{
    ShadowCullData data;
    CullingParameters parameters;
    Plane frustum[6];
    Matrix4x4f clipToWorld;

    // The view is identity, so the inverse of the projection alone maps clip space to world space.
    // The clip matrix, the projection and the planes must all describe the same field of view and
    // distances, or the plane tests would compare two different volumes.
    ShadowTestCamera(float fieldOfView, float nearClip, float farClip)
    {
        data.cameraToWorld.SetIdentity();
        data.fieldOfView = fieldOfView;
        data.aspect = 1.0f;
        data.projectionNear = nearClip;
        data.projectionFar = farClip;
        data.cameraFar = farClip;
        Matrix4x4f projection;
        projection.SetPerspective(fieldOfView, 1.0f, nearClip, farClip);
        Matrix4x4f::InvertGeneral(projection, clipToWorld);
        data.clipToWorld = clipToWorld;
        // Inward planes of the symmetric frustum (left, right, bottom, top, near, far).
        const float half = fieldOfView * 0.5f * 3.14159265f / 180.0f;
        const float s = std::sin(half), c = std::cos(half);
        // Normals point inward, so a positive distance means inside. With a 60 degree field of
        // view, half is 30 and the left plane asks for x >= z * tan 30: at z = -10 that is x >=
        // -5.77.
        frustum[0] = Plane(Vector3f(c, 0, -s), 0);
        frustum[1] = Plane(Vector3f(-c, 0, -s), 0);
        frustum[2] = Plane(Vector3f(0, c, -s), 0);
        frustum[3] = Plane(Vector3f(0, -c, -s), 0);
        // The distance is -z - nearClip, so points with z <= -nearClip are inside; the far plane
        // below keeps z >= -farClip.
        frustum[4] = Plane(Vector3f(0, 0, -1), -nearClip);
        frustum[5] = Plane(Vector3f(0, 0, 1), farClip);
    }
};

// The tolerance absorbs rounding for points that lie on a plane. With no planes, every point
// counts as inside.
bool IsPointInsideCasterPlanes(const ShadowCasterPlanes& planes, const Vector3f& p)
{
    for (int i = 0; i < planes.count; ++i)
        if (planes.planes[i].GetDistanceToPoint(p) < -1e-3f)
            return false;
    return true;
}

const uint8_t kNoSkippedPlanes[6] = {};
} // namespace

TEST(ShadowCasterCulling, ShadowRangeSphereOrUnbounded)
{
    struct Case
    {
        int shadowProjection;
        bool orthographic;
        float fieldOfView;
        Vector3f center;
        float radius;
        float fadeW;
    };
    // In the sphere rows the centre's distance and the radius add up to the shadow distance of 50
    // (10 + 40, 20 + 30, 0 + 50), so the sphere ends exactly that far ahead of the camera. A field
    // of view of 200 puts the centre on the camera. The last row switches the sphere off.
    const Case cases[] = {
        {1, false, 90.0f, Vector3f(0, 0, -10), 40.0f, 1.0f},
        {1, true, 90.0f, Vector3f(0, 0, -20), 30.0f, 1.0f},
        {1, false, 200.0f, Vector3f(0, 0, 0), 50.0f, 1.0f},
        {0, false, 90.0f, Vector3f(0, 0, 0), 1e15f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ShadowTestCamera camera(c.fieldOfView, 0.3f, 1000.0f);
        camera.data.isOrthographic = c.orthographic ? 1 : 0;
        camera.data.orthoSize = 5.0f;
        PrepareShadowCullData(camera.data, camera.parameters, c.shadowProjection, 50.0f, false, Matrix4x4f::identity);
        EXPECT_NEAR(camera.data.shadowRangeCenter.z, c.center.z, 1e-4f) << c.shadowProjection << " " << c.fieldOfView;
        EXPECT_FLOAT_EQ(camera.data.shadowRangeRadius, c.radius);
        // Even the unbounded radius can be squared: 1e15 squared is 1e30, which still fits in a
        // float.
        EXPECT_FLOAT_EQ(camera.data.shadowRangeRadiusSqr, c.radius * c.radius);
        Vector4f fadeCenter;
        float distance, range;
        GetShadowFadeCenterAndRange(camera.data, fadeCenter, distance, range);
        EXPECT_EQ(fadeCenter.w, c.fadeW);
        // Without a sphere the fade range is the shadow distance itself, not the huge radius.
        EXPECT_FLOAT_EQ(range, c.shadowProjection != 0 ? c.radius : 50.0f);
        // The shadow clip matrix ends at the shadow distance of 50, not at the camera's far plane
        // of 1000.
        EXPECT_EQ(camera.data.shadowClipFar, 50.0f);
    }
}

TEST(ShadowCasterCulling, FadeParameters)
{
    Vector4f out;
    CalculateShadowFadeParameters(1000.0f, out, 1.0f, 50.0f, 40.0f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 20.0f);
    // Together z and w form a ramp, distance * z + w: at 30 it is 3 - 3 = 0 and at 40 it is 4 - 3
    // = 1, so it spans the last quarter of the range.
    EXPECT_FLOAT_EQ(out.z, 0.1f);
    EXPECT_FLOAT_EQ(out.w, -3.0f);
    // A zero range must not divide into the ramp: z = 0 and w = 1 make it 1 at any distance. The
    // strength of 0.25 is stored as 1 - 0.25 = 0.75.
    CalculateShadowFadeParameters(1000.0f, out, 0.25f, 50.0f, 0.0f);
    EXPECT_FLOAT_EQ(out.x, 0.75f);
    EXPECT_TRUE(std::isinf(out.y));
    EXPECT_EQ(out.z, 0.0f);
    EXPECT_EQ(out.w, 1.0f);
}

// Whatever the light, the planes keep every point of the frustum, and there are never more
// than ten.
TEST(ShadowCasterCulling, CasterPlanesKeepTheShadowedVolumeAndStayWithinTen)
{
    ShadowTestCamera camera(60.0f, 0.5f, 100.0f);
    // The fixed seed repeats the same lights on each run of a build, so a failing trial number can
    // be reproduced.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Even trials use a direction, odd ones a position. Positions have z from -110 to 10 while
        // the frustum spans -0.5 to -100, so lights can fall behind, inside and beyond it.
        const bool directional = trial % 2 == 0;
        const Vector3f light = directional ? Normalize(Vector3f(unit(random), unit(random), unit(random)))
                                           : Vector3f(40 * unit(random), 40 * unit(random), -50 + 60 * unit(random));
        ShadowCasterPlanes planes;
        CalculateShadowCasterCullingPlanes(false, camera.frustum, camera.clipToWorld, Vector3f(0, 0, 0),
                                           directional ? kShadowLightDirectional : kShadowLightPoint, light, planes, kNoSkippedPlanes, 1.0f, 1.0f);
        // Stops the test on failure, before the loop below would read planes past the end of the
        // fixed array.
        ASSERT_LE(planes.count, kMaxShadowCasterPlanes);
        for (float z : {-1.0f, -20.0f, -49.0f, -99.0f})
            for (float fx : {-0.99f, 0.0f, 0.99f})
                for (float fy : {-0.99f, 0.99f})
                {
                    // Half the frustum's width at this depth: about 11.55 at z = -20, so the
                    // factor 0.99 samples x = 11.43, just inside the side plane.
                    const float halfWidth = -z * std::tan(30.0f * 3.14159265f / 180.0f);
                    EXPECT_TRUE(IsPointInsideCasterPlanes(planes, Vector3f(fx * halfWidth, fy * halfWidth, z))) << trial << " light " << light.x << "," << light.y << "," << light.z << " at " << fx << "," << fy << "," << z << " planes " << planes.count;
                }
    }
}

TEST(ShadowCasterCulling, LocalLightBehindOrInsideTheFrustum)
{
    ShadowTestCamera camera(60.0f, 0.5f, 100.0f);
    // A local light more than 0.01 behind the near plane drops it; one inside the frustum
    // (here exactly on the near plane) faces every plane, so there is no silhouette edge.
    ShadowCasterPlanes behind;
    CalculateShadowCasterCullingPlanes(false, camera.frustum, camera.clipToWorld, Vector3f(0, 0, 0), kShadowLightPoint,
                                       Vector3f(0, 0, 1), behind, kNoSkippedPlanes, 1.0f, 1.0f);
    // Compares normal and distance together, so another plane that merely shares the near plane's
    // direction does not fail the test.
    for (int i = 0; i < behind.count; ++i)
        EXPECT_FALSE(behind.planes[i].normal == camera.frustum[4].normal && behind.planes[i].distance == camera.frustum[4].distance);
    ShadowCasterPlanes onPlane;
    CalculateShadowCasterCullingPlanes(false, camera.frustum, camera.clipToWorld, Vector3f(0, 0, 0), kShadowLightPoint,
                                       Vector3f(0, 0, -0.5f), onPlane, kNoSkippedPlanes, 1.0f, 1.0f);
    // Six means that each frustum plane was kept and no edge plane was added.
    EXPECT_EQ(onPlane.count, 6);
}

TEST(ShadowCasterCulling, ExtrusionDistanceAndMaskSplit)
{
    // Inward planes that bound the slab from z = -10 to z = 10. A direction along x is parallel to
    // both and needs no extrusion, while a point at the centre moving along -z leaves after 10
    // units.
    const Plane planes[2] = {Plane(Vector3f(0, 0, 1), 10), Plane(Vector3f(0, 0, -1), 10)};
    EXPECT_EQ(ComputeShadowExtrusionDistance(Vector3f(1, 0, 0), Vector3f(0, 0, 0), planes, 2, 1.0f), 0.0f);
    const float straight = ComputeShadowExtrusionDistance(Vector3f(0, 0, -1), Vector3f(0, 0, 0), planes, 2, 0.0f);
    EXPECT_NEAR(straight, 10.0f, 1e-4f);

    // Covers one list, both lists and no list: 5 goes to the first, 6 to both, 7 to the second and
    // 8 is dropped.
    const uint8_t masks[4] = {0b01, 0b11, 0b10, 0b00};
    const int32_t indices[4] = {5, 6, 7, 8};
    std::vector<int32_t> lists[2];
    SplitCastersByMask(lists, masks, indices, 4, 2);
    EXPECT_EQ(lists[0], (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(lists[1], (std::vector<int32_t>{6, 7}));
}

namespace
{
// A directional light shining straight down: X, Y and Z (its travel direction) axes.
const Vector3f kDownLightAxes[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)};

// A view matrix looking along `forward` with `up` (camera looking down its -z).
Matrix4x4f FaceView(const Vector3f& forward, const Vector3f& up)
{
    // The matrix rows are the view axes, with z opposite to forward so that forward maps to -z.
    // For +X with up +Y, the point (5, 0, 0) becomes (0, 0, -5). Nothing is normalised, so forward
    // and up must be perpendicular unit vectors.
    const Vector3f z = forward * -1.0f;
    const Vector3f x = Cross(forward, up);
    const Vector3f rows[3] = {x, up, z};
    Matrix4x4f view;
    view.SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        // Elements are stored column by column, index column * 4 + row. The translation stays
        // zero, which puts the viewer at the origin.
        view.m_Data[0 * 4 + r] = rows[r].x;
        view.m_Data[1 * 4 + r] = rows[r].y;
        view.m_Data[2 * 4 + r] = rows[r].z;
    }
    return view;
}
} // namespace

TEST(ShadowCasterCulling, CastersGoToTheCascadesTheirShadowReaches)
{
    ShadowTestCamera camera(60.0f, 0.3f, 30.0f);
    ShadowCullData& data = camera.data;
    std::copy(camera.frustum, camera.frustum + 6, data.frustumPlanes);
    std::copy(camera.frustum, camera.frustum + 6, data.cullingPlanes);
    data.shadowClipToWorld = camera.clipToWorld;
    data.cameraNear = 0.3f;
    data.shadowDistance = 30.0f;
    data.shadowClipFar = 30.0f;
    // The middle record is disabled but keeps its place: the third cascade still answers to bit 2,
    // so a caster in the first and third has the mask 0b101.
    ShadowCascadeRecord cascades[3];
    cascades[0] = {true, Vector3f(0, 0, -5), 5.0f, 0.3f, 10.0f};
    cascades[1] = {false, Vector3f(0, 0, -8), 1.0f, 5.0f, 10.0f};
    cascades[2] = {true, Vector3f(0, 0, -20), 12.0f, 10.0f, 30.0f};
    struct Case
    {
        const char* name;
        AABB box;
        uint8_t mask;
    };
    // Spheres reach along z from 0 to -10 and from -8 to -32, so z = -9.5 lies in both. The box at
    // x = 14 has a bounding radius of about 0.87, and 12 + 0.87 is less than 14, so sweeping it
    // down along y does not bring it into the far sphere.
    const Case cases[] = {
        // Its whole shadow capsule stays in the first sphere: that cascade only.
        {"firstOnly", AABB(Vector3f(0, 0.5f, -5), Vector3f(0.1f, 0.1f, 0.1f)), 0b001},
        {"farOnly", AABB(Vector3f(0, 0, -20), Vector3f(0.5f, 0.5f, 0.5f)), 0b100},
        {"between", AABB(Vector3f(0, 0, -9.5f), Vector3f(0.2f, 0.2f, 0.2f)), 0b101},
        {"behindTheCamera", AABB(Vector3f(0, 0, 5), Vector3f(0.2f, 0.2f, 0.2f)), 0b000},
        // Across the light from every cascade sphere.
        {"besideTheSpheres", AABB(Vector3f(14, 0, -20), Vector3f(0.5f, 0.5f, 0.5f)), 0b000},
    };
    std::vector<AABB> boxes;
    for (const Case& c : cases)
        boxes.push_back(c.box);
    // Preset to all ones so that an expected mask of zero proves the function wrote it.
    std::vector<uint8_t> masks(boxes.size(), 0xFF);
    ComputeCascadeMasks(masks.data(), boxes.data(), int32_t(boxes.size()), cascades, 3, kDownLightAxes, data, kShadowLightDirectional);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(int(masks[i]), int(cases[i].mask)) << cases[i].name;

    // A light without cascades of its own: one cascade and not directional leaves the masks.
    std::vector<uint8_t> untouched(boxes.size(), 0xAB);
    ComputeCascadeMasks(untouched.data(), boxes.data(), int32_t(boxes.size()), cascades, 1, kDownLightAxes, data, kShadowLightSpot);
    EXPECT_EQ(untouched, std::vector<uint8_t>(boxes.size(), 0xAB));
    // Other lights start from every cascade bit and only the cascade planes clear bits.
    ShadowCascadeEntry entries[2];
    // The entries' spheres keep a radius of 0, which shows that they play no part when the light
    // is not directional.
    entries[0].bit = 1;
    entries[1].bit = 2;
    const Plane keepNear(Vector3f(0, 0, 1), 10.0f); // z >= -10
    const Plane keepFar(Vector3f(0, 0, -1), -10.0f); // z <= -10
    entries[0].planeCount = PrepareOptimizedPlanes(&keepNear, 1, entries[0].planes);
    entries[1].planeCount = PrepareOptimizedPlanes(&keepFar, 1, entries[1].planes);
    // The box spans z from -6 to -4, wholly outside the second cascade's plane, so only the first
    // bit survives. The next box spans -11 to -9, straddles both planes and keeps both bits.
    EXPECT_EQ(int(ComputeCasterCascadeMask(3, AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), entries, 2, kDownLightAxes, camera.frustum, false)), 1);
    EXPECT_EQ(int(ComputeCasterCascadeMask(3, AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), entries, 2, kDownLightAxes, camera.frustum, false)), 3);
}

TEST(ShadowCasterCulling, PointLightCastersMarkTheCubeFacesTheyTouch)
{
    // Faces +X, -X, +Y, -Y, +Z, -Z of a light at the origin.
    const Vector3f forwards[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // The Y faces use Z as up, because an up parallel to forward would make the cross product in
    // FaceView zero.
    const Vector3f ups[6] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
    Matrix4x4f views[6], projections[6];
    for (int face = 0; face < 6; ++face)
    {
        views[face] = FaceView(forwards[face], ups[face]);
        // With 90 degrees and a square aspect, the six faces meet at the cube's edges without
        // gaps. The near and far distances do not affect the masks, as only the side planes are
        // tested.
        projections[face].SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    }
    const AABB boxes[4] = {
        AABB(Vector3f(5, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
        AABB(Vector3f(0, 0, -4), Vector3f(0.5f, 0.5f, 0.5f)),
        AABB(Vector3f(3, 3, 0), Vector3f(0.2f, 0.2f, 0.2f)),   // on the edge of +X and +Y
        AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),   // around the light
    };
    uint8_t masks[4] = {};
    ComputePointLightFaceMasks(masks, boxes, 4, views, projections);
    EXPECT_EQ(int(masks[0]), 0b000001);
    EXPECT_EQ(int(masks[1]), 0b100000);
    // The box spans 2.8 to 3.2 in both x and y, so it crosses the x = y plane between faces 0 and
    // 2 and gets both bits; its z of at most 0.2 keeps it out of the Z faces.
    EXPECT_EQ(int(masks[2]), 0b000101);
    // A box around the light lies partly inside the side planes of each face, so it must be drawn
    // into all six.
    EXPECT_EQ(int(masks[3]), 0b111111);
}
