#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Camera/ShadowCasterCulling.h"

namespace
{
// A camera at the origin looking down -z (identity camera-to-world), with its frustum.
struct ShadowTestCamera
{
    ShadowCullData data;
    CullingParameters parameters;
    Plane frustum[6];
    Matrix4x4f clipToWorld;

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
        frustum[0] = Plane(Vector3f(c, 0, -s), 0);
        frustum[1] = Plane(Vector3f(-c, 0, -s), 0);
        frustum[2] = Plane(Vector3f(0, c, -s), 0);
        frustum[3] = Plane(Vector3f(0, -c, -s), 0);
        frustum[4] = Plane(Vector3f(0, 0, -1), -nearClip);
        frustum[5] = Plane(Vector3f(0, 0, 1), farClip);
    }
};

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
        EXPECT_FLOAT_EQ(camera.data.shadowRangeRadiusSqr, c.radius * c.radius);
        Vector4f fadeCenter;
        float distance, range;
        GetShadowFadeCenterAndRange(camera.data, fadeCenter, distance, range);
        EXPECT_EQ(fadeCenter.w, c.fadeW);
        EXPECT_FLOAT_EQ(range, c.shadowProjection != 0 ? c.radius : 50.0f);
        EXPECT_EQ(camera.data.shadowClipFar, 50.0f);
    }
}

TEST(ShadowCasterCulling, FadeParameters)
{
    Vector4f out;
    CalculateShadowFadeParameters(1000.0f, out, 1.0f, 50.0f, 40.0f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 20.0f);
    EXPECT_FLOAT_EQ(out.z, 0.1f);
    EXPECT_FLOAT_EQ(out.w, -3.0f);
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
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        const bool directional = trial % 2 == 0;
        const Vector3f light = directional ? Normalize(Vector3f(unit(random), unit(random), unit(random)))
                                           : Vector3f(40 * unit(random), 40 * unit(random), -50 + 60 * unit(random));
        ShadowCasterPlanes planes;
        CalculateShadowCasterCullingPlanes(false, camera.frustum, camera.clipToWorld, Vector3f(0, 0, 0),
                                           directional ? kShadowLightDirectional : kShadowLightPoint, light, planes, kNoSkippedPlanes, 1.0f, 1.0f);
        ASSERT_LE(planes.count, kMaxShadowCasterPlanes);
        for (float z : {-1.0f, -20.0f, -49.0f, -99.0f})
            for (float fx : {-0.99f, 0.0f, 0.99f})
                for (float fy : {-0.99f, 0.99f})
                {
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
    for (int i = 0; i < behind.count; ++i)
        EXPECT_FALSE(behind.planes[i].normal == camera.frustum[4].normal && behind.planes[i].distance == camera.frustum[4].distance);
    ShadowCasterPlanes onPlane;
    CalculateShadowCasterCullingPlanes(false, camera.frustum, camera.clipToWorld, Vector3f(0, 0, 0), kShadowLightPoint,
                                       Vector3f(0, 0, -0.5f), onPlane, kNoSkippedPlanes, 1.0f, 1.0f);
    EXPECT_EQ(onPlane.count, 6);
}

TEST(ShadowCasterCulling, ExtrusionDistanceAndMaskSplit)
{
    const Plane planes[2] = {Plane(Vector3f(0, 0, 1), 10), Plane(Vector3f(0, 0, -1), 10)};
    EXPECT_EQ(ComputeShadowExtrusionDistance(Vector3f(1, 0, 0), Vector3f(0, 0, 0), planes, 2, 1.0f), 0.0f);
    const float straight = ComputeShadowExtrusionDistance(Vector3f(0, 0, -1), Vector3f(0, 0, 0), planes, 2, 0.0f);
    EXPECT_NEAR(straight, 10.0f, 1e-4f);

    const uint8_t masks[4] = {0b01, 0b11, 0b10, 0b00};
    const int32_t indices[4] = {5, 6, 7, 8};
    std::vector<int32_t> lists[2];
    SplitCastersByMask(lists, masks, indices, 4, 2);
    EXPECT_EQ(lists[0], (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(lists[1], (std::vector<int32_t>{6, 7}));
}
