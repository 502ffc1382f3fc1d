#include "Runtime/Camera/ScriptableCullingParameters.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
class ScriptableCullingTest : public CameraTest
{
protected:
    void TearDown() override
    {
        SetShadowQualityFunction(nullptr);
        SetIVRDevice(nullptr);
        CameraTest::TearDown();
    }
    static float Distance(const Plane& plane, const Vector3f& point) { return Dot(plane.normal, point) + plane.distance; }
    static bool NearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            if (std::fabs(a.m_Data[i] - b.m_Data[i]) > 1e-4f * std::max(1.0f, std::fabs(a.m_Data[i])))
                return false;
        return true;
    }
};

TEST_F(ScriptableCullingTest, CamerasThatCannotRenderLeaveTheRecordUntouched)
{
    struct Case
    {
        const char* what;
        Rectf viewport;
        float nearPlane, farPlane, fov;
    } cases[] = {
        {"zero-width rectangle", Rectf(0, 0, 0, 1), 0.3f, 1000, 60},
        {"zero-height rectangle", Rectf(0, 0, 1, 0), 0.3f, 1000, 60},
        {"far not beyond near", Rectf(0, 0, 1, 1), 5, 5, 60},
    };
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera("Main");
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        ScriptableCullingParameters parameters;
        parameters.threshold = 7.0f;
        parameters.flags = 99;
        EXPECT_FALSE(GetScriptableCullingParameters(*camera, false, parameters)) << c.what;
        EXPECT_EQ(7.0f, parameters.threshold) << c.what;
        EXPECT_EQ(99, parameters.flags) << c.what;
    }
}

TEST_F(ScriptableCullingTest, APlainCameraCullsThroughItsOwnFrustum)
{
    Camera* camera = MakeCamera("Main");
    ScriptableCullingParameters parameters;
    ASSERT_TRUE(GetScriptableCullingParameters(*camera, true, parameters));
    EXPECT_EQ(kScriptableCullingAlways, parameters.flags);
    EXPECT_EQ(-1.0f, parameters.threshold);
    EXPECT_EQ(1000.0f, parameters.farClip);
    EXPECT_EQ(kDefaultSceneCullingMask, parameters.base.sceneMask);
    EXPECT_EQ(camera->GetInstanceID(), parameters.cameraInstanceID);
    EXPECT_EQ(Rectf(0, 0, 100, 100), parameters.pixelRect);
    EXPECT_NEAR(0.3f, parameters.projectionNear, 1e-4f);
    EXPECT_NEAR(1000.0f, parameters.projectionFar, 0.5f);
    EXPECT_FALSE(parameters.hasObliqueProjection);
    EXPECT_TRUE(NearlyEqual(parameters.worldToClip, parameters.cullingMatrix));
    EXPECT_EQ(Vector3f(0, 0, 1), parameters.viewDirection);

    // Points ahead inside every plane; behind the near plane, past the far plane or far to
    // the side outside.
    struct Point
    {
        Vector3f position;
        bool inside;
    } points[] = {
        {Vector3f(0, 0, 10), true},
        {Vector3f(0, 0, 0.1f), false},
        {Vector3f(0, 0, 1001), false},
        {Vector3f(100, 0, 10), false},
        {Vector3f(0, -100, 10), false},
    };
    for (const Point& point : points)
    {
        bool inside = true;
        for (const Plane& plane : parameters.cullingPlanes)
            inside = inside && Distance(plane, point.position) >= 0.0f;
        EXPECT_EQ(point.inside, inside) << point.position.x << " " << point.position.y << " " << point.position.z;
    }
    // Without quality settings the shadow planes are the culling planes.
    EXPECT_EQ(1000.0f, parameters.shadowDistance);
    EXPECT_NEAR(Distance(parameters.cullingPlanes[5], Vector3f(0, 0, 500)), Distance(parameters.shadowCullingPlanes[5], Vector3f(0, 0, 500)), 1e-3f);
}

// The shadow distance moves only the shadow set's far plane; the camera's own far plane
// stays at its far clip.
TEST_F(ScriptableCullingTest, ShadowDistanceLimitsOnlyTheShadowPlanes)
{
    struct Case
    {
        ShadowQualityValues quality;
        float expectedDistance;
        bool shadowsFlag;
    } cases[] = {
        {{1, 50.0f}, 50.0f, true},
        {{0, 50.0f}, 50.0f, false},
        {{2, 5000.0f}, 1000.0f, true},
    };
    static ShadowQualityValues s_Quality;
    SetShadowQualityFunction([](ShadowQualityValues& values) {
        values = s_Quality;
        return true;
    });
    Camera* camera = MakeCamera("Main");
    for (const Case& c : cases)
    {
        s_Quality = c.quality;
        ScriptableCullingParameters parameters;
        ASSERT_TRUE(GetScriptableCullingParameters(*camera, false, parameters));
        EXPECT_EQ(c.expectedDistance, parameters.shadowDistance);
        EXPECT_EQ(c.shadowsFlag, (parameters.flags & kScriptableCullingShadows) != 0);
        const Vector3f between(0, 0, (c.expectedDistance + 1000.0f) * 0.5f);
        EXPECT_GE(Distance(parameters.cullingPlanes[5], Vector3f(0, 0, 999)), 0.0f);
        if (c.expectedDistance < 1000.0f)
        {
            EXPECT_LT(Distance(parameters.shadowCullingPlanes[5], between), 0.0f);
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(parameters.cullingPlanes[i].distance, parameters.shadowCullingPlanes[i].distance) << i;
    }
}

TEST_F(ScriptableCullingTest, AnObliqueProjectionCullsThroughARebuiltFrustum)
{
    Camera* camera = MakeCamera("Main");
    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // Tilt the near plane: row 2 picks up x and y terms.
    oblique.Get(2, 0) = 0.3f;
    oblique.Get(2, 1) = -0.2f;
    camera->SetProjectionMatrix(oblique);
    ScriptableCullingParameters parameters;
    ASSERT_TRUE(GetScriptableCullingParameters(*camera, false, parameters));
    EXPECT_TRUE(parameters.hasObliqueProjection);
    Matrix4x4f plain;
    MultiplyMatrices4x4(camera->CalculateProjectionMatrix(camera->GetNear(), camera->GetFar(), camera->GetFov(), camera->GetAspect()),
                        parameters.worldToCamera, plain);
    EXPECT_TRUE(NearlyEqual(plain, parameters.cullingMatrix));
    EXPECT_FALSE(NearlyEqual(parameters.worldToClip, parameters.cullingMatrix));
}

class StereoDevice : public IVRDevice
{
public:
    bool IsActive() const override { return true; }
    bool GetCullingMatrices(const Camera&, Matrix4x4f& view, Matrix4x4f& projection, float& stereoValue) override
    {
        view = this->view;
        projection = this->projection;
        stereoValue = 0.064f;
        return true;
    }
    Matrix4x4f view = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f projection = Matrix4x4f(Matrix4x4f::IdentityTag{});
};

TEST_F(ScriptableCullingTest, StereoUsesTheDeviceViewAndGivesTheCameraItsOwnBack)
{
    Camera* camera = MakeCamera("Main");
    const Matrix4x4f ownProjection = camera->GetProjectionMatrix();
    StereoDevice device;
    device.view.SetTranslate(Vector3f(0.5f, 0, 0));
    device.projection.SetPerspective(100, 1, 0.3f, 1000);
    SetIVRDevice(&device);

    ScriptableCullingParameters mono;
    ASSERT_TRUE(GetScriptableCullingParameters(*camera, false, mono));
    EXPECT_EQ(0, mono.flags & kScriptableCullingStereo);

    ScriptableCullingParameters stereo;
    ASSERT_TRUE(GetScriptableCullingParameters(*camera, true, stereo));
    EXPECT_NE(0, stereo.flags & kScriptableCullingStereo);
    EXPECT_EQ(0.064f, stereo.stereoValue);
    EXPECT_TRUE(NearlyEqual(device.view, stereo.stereoView));
    EXPECT_TRUE(NearlyEqual(device.projection, stereo.stereoProjection));
    EXPECT_TRUE(NearlyEqual(device.view, stereo.worldToCamera));
    EXPECT_TRUE(NearlyEqual(ownProjection, camera->GetProjectionMatrix()));
    EXPECT_FALSE(NearlyEqual(mono.worldToClip, stereo.worldToClip));

    // A camera that renders no eye is culled alone.
    camera->SetTargetEye(0);
    ScriptableCullingParameters noEyes;
    ASSERT_TRUE(GetScriptableCullingParameters(*camera, true, noEyes));
    EXPECT_EQ(0, noEyes.flags & kScriptableCullingStereo);
}
} // namespace

TEST_F(ScriptableCullingTest, TheRecordCarriesTheCamerasOrientationAndLayerDistances)
{
    Camera* camera = MakeCamera("Main");
    camera->GetGameObject()->QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f * 0.5f));
    float distances[32] = {};
    distances[3] = 40.0f;
    camera->SetLayerCullDistances(distances);
    camera->SetLayerCullSpherical(true);
    ScriptableCullingParameters parameters;
    ASSERT_TRUE(GetScriptableCullingParameters(*camera, true, parameters));
    // Turned a quarter about y: forward is +x, right is -z, up stays +y.
    const struct
    {
        Vector3f actual, expected;
    } axes[] = {{parameters.cameraForward, Vector3f(1, 0, 0)}, {parameters.cameraRight, Vector3f(0, 0, -1)}, {parameters.cameraUp, Vector3f(0, 1, 0)}};
    for (const auto& axis : axes)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(axis.expected[i], axis.actual[i], 1e-4f) << i;
    EXPECT_NEAR(90.0f, parameters.cameraEulerAngles.y, 1e-3f);
    EXPECT_EQ(40.0f, parameters.layerCullDistances[3]);
    EXPECT_EQ(0.0f, parameters.layerCullDistances[4]);
    EXPECT_EQ(1, parameters.layerCullSpherical);
}

TEST_F(ScriptableCullingTest, TheBaseBlockLimitsLayersAsTheCamerasOwnCull)
{
    Camera* camera = MakeCamera("Main");
    camera->SetFar(100.0f);
    float distances[32] = {};
    distances[5] = 20.0f;
    camera->SetLayerCullDistances(distances);
    SceneNode node;
    node.layer = 5;
    for (bool spherical : {false, true})
    {
        camera->SetLayerCullSpherical(spherical);
        ScriptableCullingParameters parameters;
        ASSERT_TRUE(GetScriptableCullingParameters(*camera, false, parameters));
        // Boxes ahead of the camera along its view direction.
        const AABB nearBox(parameters.viewDirection * 10.0f, Vector3f(1, 1, 1));
        const AABB farBox(parameters.viewDirection * 50.0f, Vector3f(1, 1, 1));
        CullingParameters own;
        camera->CalculateCullingParameters(own);
        EXPECT_EQ(own.layerCullMode, parameters.base.layerCullMode) << spherical;
        EXPECT_EQ(own.layerCullDistances[5], parameters.base.layerCullDistances[5]) << spherical;
        EXPECT_TRUE(PassesLayerCullDistance(node, nearBox, parameters.base)) << spherical;
        EXPECT_FALSE(PassesLayerCullDistance(node, farBox, parameters.base)) << spherical;
        node.layer = 6; // no distance of its own: the far clip limits it
        EXPECT_TRUE(PassesLayerCullDistance(node, farBox, parameters.base)) << spherical;
        node.layer = 5;
    }
}
