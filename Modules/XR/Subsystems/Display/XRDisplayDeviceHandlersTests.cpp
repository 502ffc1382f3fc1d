/*
 * Runs a display with a fake plug-in and checks what the VR device then answers for eye views and
 * culling, and checks the mirror's crop on its own. The plug-in callbacks copy a PoseFrame owned
 * by the fixture into each frame, so a test fills that struct, calls Run and queries the returned
 * device. The frame must be filled before Run, because the answers come from the display's read
 * copy. Tests that loop over cases stop the display after each one, since Start does nothing while
 * it is running.
 */
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Modules/XR/VR/RecordingVRDevice.h"
#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRDeviceShim.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Half of pi, in radians.
constexpr float kQuarterTurn = 1.5707964f;

// What the plug-in writes into every frame.
struct PoseFrame
{
    XRPose eyes[2] = {};
    int32_t cullingPassIndex = 0;
    XRCullingPass cullingPasses[kXRMaxCullingPasses] = {};
};

// The two bytes are the frame's startFlag and the runsNativeGraphics byte right after it. The 1
// makes SinglePassLayout answer false, and the 0 keeps the populate step from bracketing the call
// with the real graphics device.
int32_t HandlersStart(XRSubsystem*, void*, uint8_t* flags)
{
    flags[0] = 1;
    flags[1] = 0;
    return 0;
}
int32_t PopulatePoses(XRSubsystem*, void* userData, const XRFrameHints*, XRFrameDesc* frame)
{
    // The user data is the fixture's PoseFrame, read again on each call, so a changed value
    // reaches the next populated frame.
    const PoseFrame& source = *static_cast<const PoseFrame*>(userData);
    // Multi-pass: each eye its own pass, render params 0.
    for (int eye = 0; eye < 2; ++eye)
        frame->renderPasses[eye].renderParams[0].pose = source.eyes[eye];
    frame->renderPasses[0].cullingPassIndex = source.cullingPassIndex;
    // Both arrays have kXRMaxCullingPasses elements of the same type, so the size of the source
    // fits the target exactly.
    std::memcpy(frame->cullingPasses, source.cullingPasses, sizeof(source.cullingPasses));
    return 0;
}
int32_t HandlersStop(XRSubsystem*, void*)
{
    return 0;
}
// A status of 0 lets StartBase succeed; anything else would make Start take its handlers out
// again.
int32_t HandlersLifecycleStart(XRSubsystem*, void*)
{
    return 0;
}
void HandlersLifecycleNothing(XRSubsystem*, void*) {}

XRPose PoseOf(const Vector3f& position, const Quaternionf& rotation)
{
    return XRPose{{position.x, position.y, position.z}, {rotation.x, rotation.y, rotation.z, rotation.w}};
}

// Compares with a tolerance because a quarter turn in floats leaves tiny remainders where exact
// maths gives 0.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class XRDisplayDeviceHandlersTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        SetGfxDevice(&gfx);
        ResetXRTextureIds();
        // The lifecycle callbacks are filled in before the subsystem is given the descriptor.
        descriptor.lifecycle.Start = &HandlersLifecycleStart;
        descriptor.lifecycle.Stop = &HandlersLifecycleNothing;
        descriptor.lifecycle.Shutdown = &HandlersLifecycleNothing;
        subsystem = std::make_unique<XRDisplaySubsystem>();
        subsystem->SetDescriptor(&descriptor);
        // A local is enough here, since RegisterDisplayProvider copies the members. The frame it
        // points to must outlive the subsystem's use of it, which is why it is a fixture member.
        const XRDisplayProvider provider = {&frame, &HandlersStart, &PopulatePoses, &HandlersStop};
        ASSERT_EQ(XRDisplaySubsystem::RegisterDisplayProvider(subsystem.get(), &provider), 0);
        SetIVRDevice(&device);
    }
    void TearDown() override
    {
        // The subsystem goes first, while both devices are still set: its shutdown waits on a
        // fence of the graphics device.
        subsystem->Shutdown();
        subsystem.reset();
        SetIVRDevice(nullptr);
        ResetXRTextureIds();
        SetGfxDevice(nullptr);
        CameraTest::TearDown();
    }
    // Starts the display and runs one frame, so that the plug-in's frame is read.
    IVRDevice& Run()
    {
        // Start issues the first populate into the write copy, which can be read only after a
        // further swap, hence the frame hooks below. EXPECT is used because ASSERT needs a
        // function returning void.
        EXPECT_EQ(subsystem->Start(), 0);
        XRFrameStartedHook();
        XRPostPresentHook();
        XRFrameStartedHook();
        // Fetched after Start, when the handlers are in place, so that calls go through the shim's
        // entries.
        return *GetIVRDevice();
    }
    // The main camera ("MainCamera" is tag 5), under a parent when one is given.
    Camera* MakeMainCamera(Transform* parent)
    {
        Camera* camera = MakeCamera("main", 0.0f, false);
        GameObject* gameObject = camera->GetGameObject();
        gameObject->SetTagInternal(5);
        // Only the parent matters to the display's poses, so keeping the camera's own world
        // position changes no expected value.
        if (parent != nullptr)
            gameObject->QueryComponent<Transform>()->SetParent(parent, Transform::kWorldPositionStays);
        gameObject->SetActive(true);
        // These planes matter to the culling test, where a kind 0 projection is scaled by the near
        // plane.
        camera->SetNear(0.5f);
        camera->SetFar(50.0f);
        return camera;
    }

    RecordingGfxDevice gfx;
    RecordingVRDevice device;
    PoseFrame frame;
    XRDisplaySubsystemDescriptor descriptor;
    std::unique_ptr<XRDisplaySubsystem> subsystem;
};
} // namespace

// A view matrix maps the eye's world position to the origin and a point one metre ahead
// of it (along the pose's forward axis) to (0, 0, -1).
TEST_F(XRDisplayDeviceHandlersTest, EyeViewMatricesLookDownNegativeZFromTheEyesWorldPose)
{
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0, 1, 0), kQuarterTurn);  // forward becomes +x
    // The two eyes differ in position and rotation, so reading the wrong render pass would fail
    // the second case.
    frame.eyes[0] = PoseOf(Vector3f(1, 2, 3), turn);
    frame.eyes[1] = PoseOf(Vector3f(-1, 0, 0), Quaternionf(0, 0, 0, 1));

    struct Case
    {
        const char* what;
        bool parented;
        int32_t eye;
        Vector3f worldEye;
        Vector3f worldAhead;
    };
    // The parent: at (10, 0, 0), a quarter turn about y, scale 2. The pose (1, 2, 3) is then
    // (10, 0, 0) + turn * (2, 4, 6) = (16, 4, -2), looking along turn * turn * z = -z.
    const Case cases[] = {
        {"eye 0 without a parent", false, 0, {1, 2, 3}, {2, 2, 3}},
        {"eye 1 (its own pass)", false, 1, {-1, 0, 0}, {-1, 0, 1}},
        {"eye 0 under the parent", true, 0, {16, 4, -2}, {16, 4, -3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform* parent = nullptr;
        if (c.parented)
        {
            GameObject* space = MakeGameObject("tracking space");
            space->SetActive(true);
            parent = space->QueryComponent<Transform>();
            // Position, rotation and a scale other than 1 are all set, so leaving out any one of
            // them would move the expected eye.
            parent->SetPosition(Vector3f(10, 0, 0));
            parent->SetRotation(turn);
            parent->SetLocalScale(Vector3f(2, 2, 2));
        }
        Camera* camera = MakeMainCamera(parent);
        IVRDevice& vr = Run();
        const Matrix4x4f view = vr.GetStereoViewMatrix(camera, c.eye);
        ExpectNear(view.MultiplyPoint3(c.worldEye), Vector3f(0, 0, 0), "the eye");
        // The point ahead is one world unit away even under the parent of scale 2, as the view
        // matrix holds no scale.
        ExpectNear(view.MultiplyPoint3(c.worldAhead), Vector3f(0, 0, -1), "a point ahead");
        subsystem->Stop();
        // The next case makes a main camera of its own, so this one is switched off to leave only
        // one active.
        camera->GetGameObject()->SetActive(false);
    }
    // After Stop the recording device is the current one again, which shows that the entries were
    // reset.
    EXPECT_EQ(GetIVRDevice(), &device);
}

TEST_F(XRDisplayDeviceHandlersTest, CullingComesFromThePassRenderPassZeroNamesOrFromAZeroPass)
{
    // Each pass gets values of its own, so a wrong index shows up. Pass 3 sits at x = 4, with 13
    // as its first matrix element and a separation of 3.06.
    for (int32_t i = 0; i < kXRMaxCullingPasses; ++i)
    {
        XRCullingPass& pass = frame.cullingPasses[i];
        pass.pose = PoseOf(Vector3f(float(i + 1), 0, 0), Quaternionf(0, 0, 0, 1));
        pass.projection.kind = 1;
        // Multiples of 5 (0, 5, 10 and 15) are the diagonal of a 4 x 4 matrix, so this writes the
        // identity.
        for (int k = 0; k < 16; ++k)
            pass.projection.matrix[k] = k % 5 == 0 ? 1.0f : 0.0f;
        pass.projection.matrix[0] = float(10 + i);
        const float separation = 0.06f + float(i);
        std::memcpy(&pass.separation, &separation, sizeof(separation));
    }
    // Tangents of kind 0 are scaled by the camera's near plane (0.5).
    XRCullingPass& frustum = frame.cullingPasses[2];
    // The tangents share storage with the matrix, so they overwrite its first four floats, and the
    // kind must change with them.
    frustum.projection.kind = 0;
    frustum.projection.halfAngles.left = -1.0f;
    frustum.projection.halfAngles.right = 1.0f;
    frustum.projection.halfAngles.top = 2.0f;
    frustum.projection.halfAngles.bottom = -2.0f;
    Camera* camera = MakeMainCamera(nullptr);

    struct Case
    {
        int32_t index;
        int32_t pass;  // -1: the zero pass
    };
    // Index 4 is the first one past the table and -1 the first one below it. Index 2 is the pass
    // with tangents.
    const Case cases[] = {{0, 0}, {2, 2}, {3, 3}, {4, -1}, {-1, -1}, {-7, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        frame.cullingPassIndex = c.index;
        IVRDevice& vr = Run();
        VRStereoCullingParameters out;
        // A value no pass holds, so that a 0 read back proves the handler wrote it.
        out.separation = 99.0f;
        ASSERT_TRUE(vr.GetStereoCullingParameters(camera, &out));
        if (c.pass < 0)
        {
            EXPECT_EQ(out.separation, 0.0f);
            ExpectNear(out.view.MultiplyPoint3(Vector3f(0, 0, 1)), Vector3f(0, 0, -1), "a zero pose sits at the origin");
        }
        else
        {
            EXPECT_FLOAT_EQ(out.separation, 0.06f + float(c.pass)) << "the plug-in's bits";
            ExpectNear(out.view.MultiplyPoint3(Vector3f(float(c.pass + 1), 0, 0)), Vector3f(0, 0, 0), "the pass's pose");
            if (c.pass == 2)
            {
                Matrix4x4f expected;
                // Tangents of 1 and 2 times the near plane of 0.5 give half extents of 0.5 and 1.
                expected.SetFrustum(-0.5f, 0.5f, -1.0f, 1.0f, 0.5f, 50.0f);
                for (int k = 0; k < 16; ++k)
                    EXPECT_NEAR(out.projection[k], expected[k], 1e-5f) << k;
            }
            else
            {
                EXPECT_EQ(out.projection.Get(0, 0), float(10 + c.pass)) << "a stored matrix as it is";
            }
        }
        subsystem->Stop();
    }
}

// The crop is a pure function of two aspects, so it needs neither the fixture nor a device.
TEST(XRMirrorSourceRectTest, TheMirrorShowsTheCentreOfTheEyeTextureInTheScreensShape)
{
    struct Case
    {
        float textureAspect;
        float screenAspect;
        // In the order x, y, width, height, as fractions of the texture.
        Rectf expected;
    };
    const Case cases[] = {
        {2.0f, 1.0f, {0.25f, 0.0f, 0.5f, 1.0f}},    // wider texture: its middle half across
        {1.0f, 2.0f, {0.0f, 0.25f, 1.0f, 0.5f}},    // taller texture: its middle half down
        {1.5f, 1.5f, {0.0f, 0.0f, 1.0f, 1.0f}},
        {0.0f, 1.0f, {0.0f, 0.0f, 1.0f, 1.0f}},     // a texture of height 0
        {2.0f, 0.0f, {0.0f, 0.0f, 1.0f, 1.0f}},     // no screen
    };
    for (const Case& c : cases)
    {
        const Rectf rect = XRMirrorSourceRect(c.textureAspect, c.screenAspect);
        EXPECT_FLOAT_EQ(rect.x, c.expected.x) << c.textureAspect << " on " << c.screenAspect;
        EXPECT_FLOAT_EQ(rect.y, c.expected.y) << c.textureAspect << " on " << c.screenAspect;
        EXPECT_FLOAT_EQ(rect.width, c.expected.width) << c.textureAspect << " on " << c.screenAspect;
        EXPECT_FLOAT_EQ(rect.height, c.expected.height) << c.textureAspect << " on " << c.screenAspect;
    }
}
