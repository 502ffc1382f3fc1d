/*
 * Checks how a camera works with a VR device: when it is stereo, which matrices and separation it
 * uses, and how large its render target is. EyeDevice answers with fixed numbers that differ
 * between the eyes, so a mixed-up eye shows in the results, and it logs the cameras added and
 * removed. The fixture registers the device before a test makes its cameras. Tests then flip the
 * device's public flags and read the outcome through the camera, which asks the device again on
 * later calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
// A device with fixed eye matrices that records the cameras it was given.
class EyeDevice : public IVRDevice
{
public:
    bool IsActive() const override { return active; }
    // An add records the camera's ID and a removal its negation, so one list shows both the kind
    // of call and the order.
    void AddCamera(Camera& camera) override { events.push_back(camera.GetInstanceID()); }
    void RemoveCamera(Camera& camera) override { events.push_back(-camera.GetInstanceID()); }
    bool GetEyeViewMatrix(const Camera&, int eye, Matrix4x4f& out) override
    {
        // A view matrix moves the world opposite to the eye, so +0.03 puts eye 0 at x = -0.03.
        // There is no z flip, so these eyes look down -z.
        out.SetTranslate(Vector3f(eye == 0 ? 0.03f : -0.03f, 0, 0));
        return true;
    }
    bool GetEyeProjectionMatrix(const Camera&, int eye, Matrix4x4f& out) override
    {
        out.SetPerspective(eye == 0 ? 90.0f : 80.0f, 1, 0.1f, 100);
        return true;
    }
    bool GetStereoSeparation(float& value) const override
    {
        // Returning false leaves value untouched, and the camera then reports its own separation.
        if (!reportsSeparation)
            return false;
        value = 0.07f;
        return true;
    }
    bool GetEyeTextureSize(int& width, int& height) const override
    {
        if (!hasEyeTextures)
            return false;
        width = 640;
        height = 480;
        return true;
    }
    bool active = true;
    bool reportsSeparation = true;
    // Off by default, so the conversion tests work in pixels of the 100 x 100 screen rather than
    // of a 640 x 480 eye texture.
    bool hasEyeTextures = false;
    std::vector<int32_t> events;
};

class CameraStereoTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        SetIVRDevice(&m_Device);
    }
    void TearDown() override
    {
        // The base tears down first, while the device is still registered, so a camera destroyed
        // in that step can still reach it. m_Device belongs to the test object, so the global
        // pointer must be cleared before that object goes.
        CameraTest::TearDown();
        SetIVRDevice(nullptr);
    }
    EyeDevice m_Device;
};

TEST_F(CameraStereoTest, TheDeviceTakesAndDropsCamerasByTargetEye)
{
    Camera* camera = MakeCamera("Main");
    const int32_t id = camera->GetInstanceID();
    camera->SetTargetEye(3);  // unchanged: nothing told
    camera->SetTargetEye(0);
    camera->SetTargetEye(1);
    camera->SetTargetEye(2);
    // The step from 1 to 2 adds the camera a second time without a removal. Creating the camera
    // logged nothing, since the list begins with the removal.
    EXPECT_EQ((std::vector<int32_t>{-id, id, id}), m_Device.events);
    // A destroyed camera leaves the device.
    m_Device.events.clear();
    DestroyGameObject(camera->GetGameObject());
    EXPECT_EQ(std::vector<int32_t>{-id}, m_Device.events);
}

TEST_F(CameraStereoTest, StereoNeedsAnActiveDeviceAnEyeAndNoTargetTexture)
{
    struct Case
    {
        bool active;
        int targetEye;
        bool targetTexture;
        bool intoTexture;
        bool stereo;
    } cases[] = {
        {true, 3, false, false, true},
        {false, 3, false, false, false},
        {true, 0, false, false, false},
        {true, 3, true, false, false},
        {true, 3, true, true, true},
    };
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera("Main");
        m_Device.active = c.active;
        camera->SetTargetEye(c.targetEye);
        if (c.targetTexture)
            camera->SetTargetTexture(MakeTexture(64, 64));
        camera->SetStereoIntoTargetTexture(c.intoTexture);
        EXPECT_EQ(c.stereo, camera->GetStereoEnabled()) << c.active << c.targetEye << c.targetTexture << c.intoTexture;
    }
    // This takes the null device branch, where the rows above only had an inactive device.
    SetIVRDevice(nullptr);
    EXPECT_FALSE(MakeCamera("Main")->GetStereoEnabled());
}

TEST_F(CameraStereoTest, EyeMatricesAndSeparationComeFromTheDevice)
{
    Camera* camera = MakeCamera("Main");
    // Element (0, 3) is the x translation of the view matrix.
    EXPECT_EQ(0.03f, camera->GetStereoViewMatrix(0).Get(0, 3));
    EXPECT_EQ(-0.03f, camera->GetStereoViewMatrix(1).Get(0, 3));
    Matrix4x4f expected;
    expected.SetPerspective(80.0f, 1, 0.1f, 100);
    EXPECT_EQ(expected.m_Data[0], camera->GetStereoProjectionMatrix(1).m_Data[0]);
    Matrix4x4f product;
    // The projection goes on the left, the same order as in the camera, so the elements can be
    // compared exactly.
    MultiplyMatrices4x4(camera->GetStereoProjectionMatrix(0), camera->GetStereoViewMatrix(0), product);
    const Matrix4x4f& worldToClip = camera->GetStereoWorldToClipMatrix(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(product.m_Data[i], worldToClip.m_Data[i]) << i;

    EXPECT_EQ(0.07f, camera->GetStereoSeparation());
    m_Device.reportsSeparation = false;
    // 0.022 is the camera's own separation, used once the device declines to report one.
    EXPECT_EQ(0.022f, camera->GetStereoSeparation());
    m_Device.active = false;
    // The device would report 0.07 again, but an inactive device is not asked.
    m_Device.reportsSeparation = true;
    EXPECT_EQ(0.022f, camera->GetStereoSeparation());
}

TEST_F(CameraStereoTest, EyeConversionsUseTheEyesMatrices)
{
    Camera* camera = MakeCamera("Main");
    // The left eye sits at x -0.03 looking down -z with a 90 degree projection; the
    // camera's own view (60 degrees) must play no part in its conversions.
    const Vector3f world(1, 0.5f, -10);
    // Seen from x = -0.03 the point is 1.03 to the right at depth 10. With 90 degrees the half
    // width there is also 10, so x is 50 + 50 * 0.103 = 55.15 and y is 50 + 50 * 0.05 = 52.5.
    const Vector3f screen = camera->WorldToScreenPoint(world, kStereoscopicEyeLeft);
    EXPECT_NEAR(screen.x, 50.0f + 50.0f * 1.03f / 10.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 50.0f + 50.0f * 0.5f / 10.0f, 1e-3f);
    EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
    const Vector3f back = camera->ScreenToWorldPoint(screen, kStereoscopicEyeLeft);
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
    EXPECT_NEAR(back.z, world.z, 1e-3f);
    const Vector3f viewport = camera->WorldToViewportPoint(world, kStereoscopicEyeLeft);
    EXPECT_NEAR(viewport.x, screen.x / 100.0f, 1e-5f);
    const Vector3f fromViewport = camera->ViewportToWorldPoint(viewport, kStereoscopicEyeLeft);
    EXPECT_NEAR(fromViewport.x, world.x, 1e-3f);

    // The screen's centre gives a ray along the eye's axis, so its origin keeps the eye's x
    // offset.
    const Ray ray = camera->ScreenPointToRay(Vector2f(50, 50), kStereoscopicEyeLeft);
    EXPECT_NEAR(ray.origin.x, -0.03f, 1e-5f);
    EXPECT_NEAR(ray.direction.z, -1.0f, 1e-5f);

    // Any value above 1 is the mono view.
    for (int eye : {2, 5})
    {
        // The point is at z = +10 here because the camera's own view looks along +z, unlike the
        // device's eyes.
        const Vector3f mono = camera->WorldToScreenPoint(Vector3f(1, 0.5f, 10), eye);
        EXPECT_EQ(mono, camera->WorldToScreenPoint(Vector3f(1, 0.5f, 10))) << eye;
    }
}

TEST_F(CameraStereoTest, EyeFrustumCornersFollowTheEyeProjection)
{
    Camera* camera = MakeCamera("Main");
    struct Case
    {
        int eye;
        // Half the frustum's width at distance 10, which is 10 * tan(fov / 2): tan 45 gives 10,
        // tan 40 gives 8.39 and tan 30 gives 5.77. The aspect is 1, so the half height is the
        // same.
        float halfWidth;
    } cases[] = {
        {kStereoscopicEyeLeft, 10.0f},          // 90 degrees
        {kStereoscopicEyeRight, 8.3909963f},    // 80 degrees
        {kStereoscopicEyeMono, 5.7735027f},     // the camera's 60 degrees
    };
    for (const Case& c : cases)
    {
        Vector3f corners[4];
        camera->CalculateFrustumCorners(Rectf(0, 0, 1, 1), 10.0f, corners, c.eye);
        // Corner 2 is the upper right one, where x and y are both positive.
        EXPECT_NEAR(corners[2].x, c.halfWidth, 1e-3f) << c.eye;
        EXPECT_NEAR(corners[2].y, c.halfWidth, 1e-3f) << c.eye;
        EXPECT_NEAR(corners[2].z, 10.0f, 1e-4f) << c.eye;
        const Vector3f edge = camera->ViewportToCameraPoint(Vector3f(1, 0.5f, 10), c.eye);
        EXPECT_GT(edge.x, 0.0f) << c.eye;
        EXPECT_NEAR(edge.y, 0.0f, 1e-4f) << c.eye;
    }
}

TEST_F(CameraStereoTest, RenderTargetSizeOrder)
{
    RenderSurfaceBase offscreen;
    offscreen.width = 32;
    offscreen.height = 16;
    RenderSurfaceBase backBuffer;
    backBuffer.width = 200;
    backBuffer.height = 120;
    backBuffer.backBuffer = true;
    struct Case
    {
        bool targetTexture;
        RenderSurfaceBase* color;
        bool deviceActive;
        bool eyeTextures;
        // The rows give the precedence: target texture, then an offscreen colour buffer, then the
        // active device's eye texture, then the back buffer, then the screen. A back buffer of 200
        // x 120 thus yields to the 640 x 480 eye texture, but an offscreen 32 x 16 buffer does
        // not.
        float width, height;
    } cases[] = {
        {true, &offscreen, true, true, 64, 64},
        {false, &offscreen, true, true, 32, 16},
        {false, &backBuffer, true, true, 640, 480},
        {false, &backBuffer, false, true, 200, 120},
        {false, &backBuffer, true, false, 200, 120},
        {false, nullptr, true, true, 640, 480},
        {false, nullptr, false, true, 100, 100},
    };
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera("Main");
        m_Device.active = c.deviceActive;
        m_Device.hasEyeTextures = c.eyeTextures;
        if (c.targetTexture)
        {
            camera->SetTargetTexture(MakeTexture(64, 64));
            // Keeps the camera stereo despite its texture, so the eye texture is a real rival that
            // the target texture has to beat.
            camera->SetStereoIntoTargetTexture(true);
        }
        camera->SetTargetBuffers(RenderSurfaceHandle(c.color), RenderSurfaceHandle());
        const Rectf size = camera->GetRenderTargetSize();
        EXPECT_EQ(size.width, c.width) << (&c - cases);
        EXPECT_EQ(size.height, c.height) << (&c - cases);
        // The surfaces live on this function's stack while the cameras last until tear-down, so
        // the handles to them must be dropped here.
        camera->SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
    }
}
} // namespace
