/*
 * Checks VRDevice's eye views, projections, viewports, culling matrices and camera marking against
 * values worked out from the camera's settings. The fixture's device is not initialized and has no
 * input state, so it takes the camera-based paths, and tests change its configuration directly.
 * Tests that need tracked eyes put a callback in the definition, build a second device from it and
 * initialize that one. Small static callbacks stand in for a plug-in's overrides and return values
 * that are easy to recognise.
 */
#include "Runtime/VR/VRDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VR/VRInputState.h"

namespace
{
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

class VRDeviceStereoTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // A zeroed definition has no callbacks, and its zero rendersToStereoBackBuffer lets the
        // viewport test reach the side-by-side case.
        std::memset(&definition, 0, sizeof(definition));
        std::strcpy(definition.name, "Stereo");
        device = std::make_unique<VRDevice>(definition);
        // Eye textures of 1000 x 1000, one buffer: each eye renders into its own.
        VRDeviceConfiguration& configuration = device->GetConfiguration();
        configuration.eyeTextureWidth = 1000;
        configuration.eyeTextureHeight = 1000;
        configuration.eyeTextureBufferCount = 1;
        camera = MakeCamera("eye camera");
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        // Square eye textures give an aspect of 1, so a 60 degree field of view makes the near
        // plane's half height and half width both 0.3 x tan(30), about 0.173.
        camera->SetFov(60.0f);
    }
    void TearDown() override
    {
        // The device goes before the subsystem manager and the base fixture's cameras are torn
        // down.
        device.reset();
        DestroyXRSubsystemManager();
        CameraTest::TearDown();
    }
    // The expected matrix is built with the same SetFrustum, so this checks the extents and planes
    // the device chose, not the matrix layout itself.
    static void ExpectFrustum(const Matrix4x4f& matrix, float left, float right, float bottom, float top, float nearPlane, float farPlane)
    {
        Matrix4x4f expected;
        expected.SetFrustum(left, right, bottom, top, nearPlane, farPlane);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(matrix[i], expected[i], 1e-5f) << "element " << i;
    }

    VRDeviceDefinition definition;
    std::unique_ptr<VRDevice> device;
    Camera* camera = nullptr;
};

// Decides whether OverrideProjection claims the projection; the callback writes to the matrix in
// either case.
bool s_OverrideProjection = false;
bool OverrideProjection(int32_t eye, float* matrix, float nearPlane, float farPlane)
{
    // Packs the three arguments into one element, so a single comparison shows that eye and planes
    // arrived: eye 1 with planes 0.3 and 100 gives 101.3.
    matrix[0] = float(eye) + nearPlane + farPlane;
    return s_OverrideProjection;
}
bool OverrideCulling(float* view, float*, float* separation)
{
    // Marker values, unlike what the camera would produce, so the test can tell that the computed
    // step back was skipped.
    view[12] = 42.0f;
    *separation = 0.5f;
    return true;
}
VRDeviceRect HalfViewport(void*, bool)
{
    // Returns an offset even when only the size is asked for, which lets a test see that
    // GetEyeViewportRect drops it.
    return VRDeviceRect{0.25f, 0.1f, 0.5f, 0.8f};
}
} // namespace

TEST_F(VRDeviceStereoTest, WithoutTrackedEyesEachEyeSitsHalfTheSeparationToItsSide)
{
    camera->SetStereoSeparation(0.022f);
    const Matrix4x4f centre = camera->GetWorldToCameraMatrix();
    struct Case
    {
        int32_t eye;
        uint8_t inverted;
        float x;
    };
    // Half of 0.022 is 0.011, and the view moves opposite to the eye, so the left eye's x is
    // positive. Inverting swaps the signs, and eye 2 stays at the centre.
    const Case cases[] = {{0, 0, 0.011f}, {1, 0, -0.011f}, {2, 0, 0.0f}, {0, 1, -0.011f}, {1, 1, 0.011f}};
    for (const Case& c : cases)
    {
        device->GetConfiguration().invertFallbackEyeOffset = c.inverted;
        const Matrix4x4f view = device->GetStereoViewMatrix(camera, c.eye);
        EXPECT_NEAR(view.Get(0, 3), centre.Get(0, 3) + c.x, 1e-6f) << "eye " << c.eye << " inverted " << int(c.inverted);
        EXPECT_EQ(view.Get(1, 3), centre.Get(1, 3));
        Matrix4x4f throughInterface;
        EXPECT_TRUE(device->GetEyeViewMatrix(*camera, c.eye, throughInterface));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(throughInterface[i], view[i]);
    }
}

TEST_F(VRDeviceStereoTest, EachEyesFrustumShiftsTowardsTheConvergencePlane)
{
    camera->SetStereoSeparation(0.064f);
    camera->SetStereoConvergence(10.0f);
    // With an aspect of 1 this one value serves as both half width and half height.
    const float t = 0.3f * std::tan(30.0f * kDegreesToRadians);
    // The left eye's shift is 0.3 x (-0.5 x 0.064) / 10 = -0.00096: both side planes grow by it.
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 0), -t + 0.00096f, t + 0.00096f, -t, t, 0.3f, 100.0f);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 1), -t - 0.00096f, t - 0.00096f, -t, t, 0.3f, 100.0f);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -t, t, -t, t, 0.3f, 100.0f);

    // Zero must skip the shift, which divides by the convergence; the left eye then gets the
    // centred frustum.
    camera->SetStereoConvergence(0.0f);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 0), -t, t, -t, t, 0.3f, 100.0f);

    device->GetConfiguration().overrideEyeProjection = &OverrideProjection;
    s_OverrideProjection = true;
    EXPECT_FLOAT_EQ(device->GetStereoProjectionMatrix(camera, 1)[0], 1.0f + 0.3f + 100.0f) << "the plug-in's own projection";
    // The callback still overwrites an element but now returns false, so the match below proves
    // that nothing it wrote survives.
    s_OverrideProjection = false;
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -t, t, -t, t, 0.3f, 100.0f);
}

TEST_F(VRDeviceStereoTest, AProjectionZoomOfTwoHalvesTheFrustumsAngles)
{
    camera->SetFov(90.0f);
    device->SetProjectionZoom(2.0f);
    // The half angle of 45 degrees is divided by 2, which gives 0.3 x tan(22.5), about 0.124.
    // Halving the extent itself would give 0.15.
    const float t = 0.3f * std::tan(22.5f * kDegreesToRadians);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -t, t, -t, t, 0.3f, 100.0f);
    // A zoom below 1 is held at 1, so the frustum returns to the plain 45 degrees, where the
    // extent equals the near distance of 0.3.
    device->SetProjectionZoom(0.5f);
    EXPECT_EQ(device->GetProjectionZoom(), 1.0f);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -0.3f, 0.3f, -0.3f, 0.3f, 0.3f, 100.0f);
}

TEST_F(VRDeviceStereoTest, EyeViewportsAndTheStereoAspect)
{
    VRDeviceConfiguration& configuration = device->GetConfiguration();
    EXPECT_EQ(device->GetEyeViewportRect(false), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(device->GetEyeViewport(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 0), Rectf(0.0f, 0.0f, 1.0f, 1.0f)) << "an eye texture each";

    // Without eye textures and a native stereo back buffer, the eyes share the screen.
    configuration.eyeTextureBufferCount = 0;
    EXPECT_EQ(device->GetEyeViewport(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 0), Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(device->GetEyeViewport(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 1), Rectf(0.0f, 0.0f, 1.0f, 1.0f)) << "mode 1 keeps it";
    EXPECT_FLOAT_EQ(device->GetStereoAspect(Rectf(0.0f, 0.0f, 1.0f, 1.0f)), 0.5f);

    configuration.eyeViewportRect = &HalfViewport;
    EXPECT_EQ(device->GetEyeViewportRect(false), Rectf(0.25f, 0.1f, 0.5f, 0.8f));
    EXPECT_EQ(device->GetEyeViewportRect(true), Rectf(0.0f, 0.0f, 0.5f, 0.8f));

    // Zero texture height and the zero viewport height below both make the aspect's denominator 0,
    // which has to yield 1 and not a division by zero.
    configuration.eyeTextureWidth = configuration.eyeTextureHeight = 0;
    configuration.eyeViewportRect = nullptr;
    EXPECT_GT(device->GetStereoAspect(Rectf(0.0f, 0.0f, 1.0f, 0.0f)), 0.0f) << "no size: still a usable aspect";
}

TEST_F(VRDeviceStereoTest, OneCullingFrustumStandsBehindBothEyes)
{
    camera->SetStereoSeparation(0.064f);
    camera->SetAspect(1.0f);
    camera->SetFov(60.0f);
    Matrix4x4f view, projection;
    float separation = 0.0f;
    ASSERT_TRUE(device->GetCullingMatrices(*camera, view, projection, separation));
    EXPECT_FLOAT_EQ(separation, 0.064f);
    // This is 0.032 / 0.577, about 0.0554: the distance behind the eyes at which a 60 degree
    // frustum is as wide as their separation.
    const float distance = 0.064f * 0.5f / std::tan(30.0f * kDegreesToRadians);
    const Matrix4x4f centre = camera->GetWorldToCameraMatrix();
    // The camera looks along +z; the view's third row is its forward axis negated.
    const Vector3f back(-centre[2] * distance, -centre[6] * distance, -centre[10] * distance);
    Matrix4x4f expectedView = centre;
    expectedView.Translate(back);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view[i], expectedView[i], 1e-6f) << i;
    // The near plane moves from 0.3 to about 0.3554 and the far plane by the same amount. The
    // angle stays, so the extents grow with the near distance.
    const float nearPlane = 0.3f + distance;
    const float t = nearPlane * std::tan(30.0f * kDegreesToRadians);
    ExpectFrustum(projection, -t, t, -t, t, nearPlane, 100.0f + distance);

    device->GetConfiguration().overrideCullingMatrices = &OverrideCulling;
    ASSERT_TRUE(device->GetCullingMatrices(*camera, view, projection, separation));
    EXPECT_EQ(view[12], 42.0f);
    EXPECT_EQ(separation, 0.5f);
    float deviceSeparation = 0.0f;
    EXPECT_FALSE(device->GetStereoSeparation(deviceSeparation)) << "no tracked eyes";
}

namespace
{
// Without this flag the device ignores tracked poses even when it has an input state.
bool TrackEyes(VRDeviceConfiguration* configuration)
{
    configuration->eyePosesFromInputTracking = 1;
    return true;
}
void SetNode(VRNodeState& node, int32_t kind, float x)
{
    std::memset(&node, 0, sizeof(node));
    node.nodeKind = kind;
    node.position[0] = x;
    // With the other three components zeroed, this is the identity rotation, so a tracked eye
    // differs from the centre only by its x position.
    node.rotation[3] = 1.0f;
    node.availableFields = 3;
    node.tracked = 1;
}
} // namespace

TEST_F(VRDeviceStereoTest, TrackedEyesGiveTheViewsAndTheSeparation)
{
    definition.initialize = &TrackEyes;
    // The first device was built while the definition had no initialize callback, so a new one is
    // needed to pick it up.
    device = std::make_unique<VRDevice>(definition);
    ASSERT_TRUE(device->Initialize(true));
    std::vector<VRNodeState>& nodes = device->GetInputState()->GetNodeStatesForPlugin();
    // Every slot first gets a kind other than 0, 1 and 2, so each of the three nodes set below is
    // the single one of its kind.
    for (VRNodeState& node : nodes)
        SetNode(node, 9, 0.0f);
    ASSERT_GE(nodes.size(), 3u);
    SetNode(nodes[0], 0, -0.032f);
    SetNode(nodes[1], 1, 0.032f);
    SetNode(nodes[2], 2, 0.0f);
    // Chosen far from the tracked 0.064: falling back to the camera would shift the left view by
    // 0.25 instead of 0.032.
    camera->SetStereoSeparation(0.5f);

    const Matrix4x4f left = device->GetStereoViewMatrix(camera, 0);
    EXPECT_NEAR(left.Get(0, 3), 0.032f, 1e-6f) << "the tracked eye, not half the camera's separation";
    float separation = 0.0f;
    ASSERT_TRUE(device->GetStereoSeparation(separation));
    EXPECT_NEAR(separation, 0.064f, 1e-6f);
    Matrix4x4f view, projection;
    ASSERT_TRUE(device->GetCullingMatrices(*camera, view, projection, separation));
    EXPECT_NEAR(separation, 0.064f, 1e-6f);
    device->Shutdown();
}

TEST_F(VRDeviceStereoTest, CamerasAreMarkedAsStereoTargetsAndTrackedByTheirTransforms)
{
    Camera* other = MakeCamera("other camera");
    device->SetCameraStereoTarget(camera, true);
    EXPECT_TRUE(device->IsCameraStereoTarget(camera->GetInstanceID()));
    EXPECT_FALSE(device->IsCameraStereoTarget(other->GetInstanceID()));
    device->SetCameraStereoTarget(camera, false);
    EXPECT_FALSE(device->IsCameraStereoTarget(camera->GetInstanceID()));
    // A null camera must be ignored, since there is no instance ID to store.
    device->SetCameraStereoTarget(nullptr, true);

    device->AddTrackedCamera(camera); // no input record yet: nothing happens
    definition.initialize = &TrackEyes;
    device = std::make_unique<VRDevice>(definition);
    ASSERT_TRUE(device->Initialize(true));
    // Tracking is looked up by the Transform's ID, whereas the stereo target marks above use the
    // camera's own.
    const int32_t transformID = camera->GetGameObject()->QueryComponent<Transform>()->GetInstanceID();
    device->AddTrackedCamera(camera);
    EXPECT_TRUE(device->GetInputState()->IsTracked(transformID));
    device->RemoveTrackedCamera(camera);
    EXPECT_FALSE(device->GetInputState()->IsTracked(transformID));
    device->Shutdown();
}

TEST_F(VRDeviceStereoTest, TheEyeViewportIsFullSizeOnlyWhenItCoversTheWholeScaledEyeTexture)
{
    // Without a callback the rect is built from the viewport scale itself, so it matches by
    // construction.
    EXPECT_TRUE(device->IsEyeViewportFullSize());
    device->GetConfiguration().eyeViewportRect = &HalfViewport;
    EXPECT_FALSE(device->IsEyeViewportFullSize()) << "0.5 x 0.8 of the texture";
}
