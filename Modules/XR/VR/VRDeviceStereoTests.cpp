/*
 * The tests build a VRDevice from a plug-in definition made of function pointers, drive it through
 * frames, eyes and blits, and compare the matrices, viewports, poses and calls that result. One
 * fixture holds a device that is constructed but not initialised, whose configuration a test edits
 * directly; the derived fixture initialises and registers a device on top of a recording graphics
 * device. The plug-in callbacks have no context of their own, so they report through file-level
 * pointers and lists, which the fixture resets before every test. Plug-in settings are copied into
 * the configuration during initialisation and so must be set before the device is made active. A
 * device is unregistered before it is destroyed.
 */
#include "Modules/XR/VR/VRDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Modules/XR/TestXRInputTrackingQueries.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/RecordingStereoRenderTarget.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Modules/XR/VR/VREyeTextureSet.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// The matrix tests need no running plug-in: the configuration is filled in by hand and the device
// is asked for its results straight away. Tests that need an initialised device put a callback
// into the definition and build a second device from it.
class VRDeviceStereoTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // Zeroing comes before the name is copied in, and it leaves every callback that a test
        // does not set as null.
        std::memset(&definition, 0, sizeof(definition));
        std::strcpy(definition.name, "Stereo");
        device = std::make_unique<VRDevice>(definition);
        // Eye textures of 1000 x 1000, one buffer: each eye renders into its own.
        VRDeviceConfiguration& configuration = device->GetConfiguration();
        // Equal sides give an eye aspect of 1, which is why the frustum tests can use one half
        // extent for both width and height.
        configuration.eyeTextureWidth = 1000;
        configuration.eyeTextureHeight = 1000;
        configuration.eyeTextureBufferCount = 1;
        camera = MakeCamera("eye camera");
        // The expected frustums repeat these numbers as literals: near 0.3, far 100 and a half
        // angle of 30 degrees. A change here has to be carried into the tests.
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        camera->SetFov(60.0f);
    }
    void TearDown() override
    {
        // The device goes first, while the subsystem manager and the camera fixture still exist.
        device.reset();
        DestroyXRSubsystemManager();
        CameraTest::TearDown();
    }
    // Builds the expected matrix with the engine's own SetFrustum, so what is tested is the choice
    // of planes and not the matrix layout. The planes are given at the near distance.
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

// The answer OverrideProjection gives. It outlives a test, so a test that sets it has to put it
// back to false.
bool s_OverrideProjection = false;
// Writes into the matrix even when it answers false, so a refusal also shows whether the device
// discards what the plug-in wrote. For eye 1 with planes 0.3 and 100 the element becomes 101.3.
bool OverrideProjection(int32_t eye, float* matrix, float nearPlane, float farPlane)
{
    matrix[0] = float(eye) + nearPlane + farPlane;
    return s_OverrideProjection;
}
bool OverrideCulling(float* view, float*, float* separation)
{
    // Element 12 is the x translation, as the matrices are stored by columns. The projection
    // argument is left untouched.
    view[12] = 42.0f;
    *separation = 0.5f;
    return true;
}
// Has a non-zero origin and two different sizes, so a dropped offset or swapped axes would show in
// the results.
VRDeviceRect HalfViewport(void*, bool)
{
    return VRDeviceRect{0.25f, 0.1f, 0.5f, 0.8f};
}
} // namespace

TEST_F(VRDeviceStereoTest, WithoutTrackedEyesEachEyeSitsHalfTheSeparationToItsSide)
{
    // Half of 0.022 is 0.011. A view matrix moves the world rather than the eye, so the left eye
    // at x = -0.011 appears as a translation of +0.011.
    camera->SetStereoSeparation(0.022f);
    const Matrix4x4f centre = camera->GetWorldToCameraMatrix();
    struct Case
    {
        int32_t eye;
        uint8_t inverted;
        float x;
    };
    // Eye 2 is the centre and gets no offset. The inverted flag swaps the signs of the two side
    // eyes.
    const Case cases[] = {{0, 0, 0.011f}, {1, 0, -0.011f}, {2, 0, 0.0f}, {0, 1, -0.011f}, {1, 1, 0.011f}};
    for (const Case& c : cases)
    {
        device->GetConfiguration().invertFallbackEyeOffset = c.inverted;
        const Matrix4x4f view = device->GetStereoViewMatrix(camera, c.eye);
        EXPECT_NEAR(view.Get(0, 3), centre.Get(0, 3) + c.x, 1e-6f) << "eye " << c.eye << " inverted " << int(c.inverted);
        EXPECT_EQ(view.Get(1, 3), centre.Get(1, 3));
        Matrix4x4f throughInterface;
        // The second way to ask for the view has to give the identical matrix, hence the exact
        // comparison.
        EXPECT_TRUE(device->GetEyeViewMatrix(*camera, c.eye, throughInterface));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(throughInterface[i], view[i]);
    }
}

TEST_F(VRDeviceStereoTest, EachEyesFrustumShiftsTowardsTheConvergencePlane)
{
    camera->SetStereoSeparation(0.064f);
    camera->SetStereoConvergence(10.0f);
    // Half the height of the near plane at 60 degrees: 0.3 x tan(30) = 0.1732.
    const float t = 0.3f * std::tan(30.0f * kDegreesToRadians);
    // The left eye's shift is 0.3 x (-0.5 x 0.064) / 10 = -0.00096: both side planes grow by it.
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 0), -t + 0.00096f, t + 0.00096f, -t, t, 0.3f, 100.0f);
    // The right eye's offset has the opposite sign, so both side planes move by -0.00096. The
    // width stays 2t and just the centre shifts.
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 1), -t - 0.00096f, t - 0.00096f, -t, t, 0.3f, 100.0f);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -t, t, -t, t, 0.3f, 100.0f);

    // The shift divides by the convergence, so 0 needs a case of its own: the eye gets the centred
    // frustum.
    camera->SetStereoConvergence(0.0f);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 0), -t, t, -t, t, 0.3f, 100.0f);

    device->GetConfiguration().overrideEyeProjection = &OverrideProjection;
    s_OverrideProjection = true;
    EXPECT_FLOAT_EQ(device->GetStereoProjectionMatrix(camera, 1)[0], 1.0f + 0.3f + 100.0f) << "the plug-in's own projection";
    // The callback is still installed and still writes element 0, but its false answer makes the
    // device use its own frustum.
    s_OverrideProjection = false;
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -t, t, -t, t, 0.3f, 100.0f);
}

TEST_F(VRDeviceStereoTest, AProjectionZoomOfTwoHalvesTheFrustumsAngles)
{
    // The zoom divides the angle and not the extent: 90 / 2 = 45 degrees, a half angle of 22.5, so
    // t is 0.3 x 0.4142 = 0.1243. Halving the extent would have given 0.15.
    camera->SetFov(90.0f);
    device->SetProjectionZoom(2.0f);
    const float t = 0.3f * std::tan(22.5f * kDegreesToRadians);
    ExpectFrustum(device->GetStereoProjectionMatrix(camera, 2), -t, t, -t, t, 0.3f, 100.0f);
    // A zoom below 1 is raised to 1, so the frustum is the plain 90 degree one, with a half extent
    // of 0.3 x tan(45) = 0.3.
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
    // The right eye gets the right half: x = 0.5 and width 0.5, at full height.
    EXPECT_EQ(device->GetEyeViewport(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 0), Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(device->GetEyeViewport(Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 1), Rectf(0.0f, 0.0f, 1.0f, 1.0f)) << "mode 1 keeps it";
    // Halving the width but not the height takes the aspect of the square eye from 1 to 0.5.
    EXPECT_FLOAT_EQ(device->GetStereoAspect(Rectf(0.0f, 0.0f, 1.0f, 1.0f)), 0.5f);

    configuration.eyeViewportRect = &HalfViewport;
    EXPECT_EQ(device->GetEyeViewportRect(false), Rectf(0.25f, 0.1f, 0.5f, 0.8f));
    // Passing true drops the rectangle's origin and keeps its size.
    EXPECT_EQ(device->GetEyeViewportRect(true), Rectf(0.0f, 0.0f, 0.5f, 0.8f));

    // Neither the eye size nor the rectangle, whose height is 0, gives a usable ratio now. The
    // aspect must still be positive, because the projection is built from it.
    configuration.eyeTextureWidth = configuration.eyeTextureHeight = 0;
    configuration.eyeViewportRect = nullptr;
    EXPECT_GT(device->GetStereoAspect(Rectf(0.0f, 0.0f, 1.0f, 0.0f)), 0.0f) << "no size: still a usable aspect";
}

TEST_F(VRDeviceStereoTest, OneCullingFrustumStandsBehindBothEyes)
{
    camera->SetStereoSeparation(0.064f);
    // With an aspect of 1 the horizontal half angle equals the vertical one, 30 degrees, so the
    // distance below can be worked out from the field of view alone.
    camera->SetAspect(1.0f);
    camera->SetFov(60.0f);
    Matrix4x4f view, projection;
    float separation = 0.0f;
    ASSERT_TRUE(device->GetCullingMatrices(*camera, view, projection, separation));
    EXPECT_FLOAT_EQ(separation, 0.064f);
    // How far back a single viewpoint must stand for its side planes to pass through both eyes:
    // half the separation over the tangent of the half angle, 0.032 / 0.5774 = 0.0554.
    const float distance = 0.064f * 0.5f / std::tan(30.0f * kDegreesToRadians);
    const Matrix4x4f centre = camera->GetWorldToCameraMatrix();
    // The camera looks along +z; the view's third row is its forward axis negated.
    const Vector3f back(-centre[2] * distance, -centre[6] * distance, -centre[10] * distance);
    Matrix4x4f expectedView = centre;
    // Moving the world forward equals stepping the viewpoint back, which is why the vector called
    // back points along the camera's forward axis.
    expectedView.Translate(back);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view[i], expectedView[i], 1e-6f) << i;
    // Both planes move out by the step back, so they stay where they were in the world: near
    // becomes 0.3554 and far 100.0554.
    const float nearPlane = 0.3f + distance;
    const float t = nearPlane * std::tan(30.0f * kDegreesToRadians);
    ExpectFrustum(projection, -t, t, -t, t, nearPlane, 100.0f + distance);

    // The same request now takes the plug-in's values: 42 and 0.5 come straight from
    // OverrideCulling.
    device->GetConfiguration().overrideCullingMatrices = &OverrideCulling;
    ASSERT_TRUE(device->GetCullingMatrices(*camera, view, projection, separation));
    EXPECT_EQ(view[12], 42.0f);
    EXPECT_EQ(separation, 0.5f);
    float deviceSeparation = 0.0f;
    // The culling matrices fell back on the camera's separation, but this query reports only a
    // tracked one and answers false.
    EXPECT_FALSE(device->GetStereoSeparation(deviceSeparation)) << "no tracked eyes";
}

namespace
{
// The smallest initialize callback these tests need: it turns on eye poses from the tracking, and
// returning true lets Initialize succeed.
bool TrackEyes(VRDeviceConfiguration* configuration)
{
    configuration->eyePosesFromInputTracking = 1;
    return true;
}
// Makes a complete record in which just the kind and the x position vary.
void SetNode(VRNodeState& node, int32_t kind, float x)
{
    std::memset(&node, 0, sizeof(node));
    node.nodeKind = kind;
    node.position[0] = x;
    // The fourth component is w, so with the rest zeroed this is the identity rotation. All zeros
    // would not be a rotation.
    node.rotation[3] = 1.0f;
    node.availableFields = 3;
    node.tracked = 1;
}
} // namespace

TEST_F(VRDeviceStereoTest, TrackedEyesGiveTheViewsAndTheSeparation)
{
    definition.initialize = &TrackEyes;
    device = std::make_unique<VRDevice>(definition);
    ASSERT_TRUE(device->Initialize(true));
    // This refers to the device's own list, so the poses written below are the ones it reads.
    std::vector<VRNodeState>& nodes = device->GetInputState()->GetNodeStatesForPlugin();
    // Every record first gets a kind that is none of the eyes, so no leftover record can be taken
    // for eye 0, 1 or 2.
    for (VRNodeState& node : nodes)
        SetNode(node, 9, 0.0f);
    ASSERT_GE(nodes.size(), 3u);
    SetNode(nodes[0], 0, -0.032f);
    SetNode(nodes[1], 1, 0.032f);
    SetNode(nodes[2], 2, 0.0f);
    // Deliberately far from the tracked 0.064: falling back on the camera would give 0.25 for the
    // left eye and not 0.032.
    camera->SetStereoSeparation(0.5f);

    const Matrix4x4f left = device->GetStereoViewMatrix(camera, 0);
    EXPECT_NEAR(left.Get(0, 3), 0.032f, 1e-6f) << "the tracked eye, not half the camera's separation";
    float separation = 0.0f;
    ASSERT_TRUE(device->GetStereoSeparation(separation));
    // The distance between the tracked positions: 0.032 - (-0.032) = 0.064.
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
    // A null camera must be ignored. There is nothing to compare; the call just has to return.
    device->SetCameraStereoTarget(nullptr, true);

    device->AddTrackedCamera(camera); // no input record yet: nothing happens
    definition.initialize = &TrackEyes;
    device = std::make_unique<VRDevice>(definition);
    ASSERT_TRUE(device->Initialize(true));
    // Tracking is keyed by the instance ID of the transform, while the stereo target mark above is
    // keyed by the ID of the camera.
    const int32_t transformID = camera->GetGameObject()->QueryComponent<Transform>()->GetInstanceID();
    device->AddTrackedCamera(camera);
    EXPECT_TRUE(device->GetInputState()->IsTracked(transformID));
    device->RemoveTrackedCamera(camera);
    EXPECT_FALSE(device->GetInputState()->IsTracked(transformID));
    device->Shutdown();
}

TEST_F(VRDeviceStereoTest, TheEyeViewportIsFullSizeOnlyWhenItCoversTheWholeScaledEyeTexture)
{
    EXPECT_TRUE(device->IsEyeViewportFullSize());
    device->GetConfiguration().eyeViewportRect = &HalfViewport;
    EXPECT_FALSE(device->IsEyeViewportFullSize()) << "0.5 x 0.8 of the texture";
}

namespace
{
// What the plug-in of the eye-rendering tests is told and answers.
struct EyeRenderingPlugin
{
    // Pairs of event code and payload in the order sent. A float payload arrives as its bit
    // pattern, see Bits.
    std::vector<std::pair<int32_t, intptr_t>> events;
    // The same pairs for the events sent to the render thread, which use codes of their own.
    std::vector<std::pair<int32_t, intptr_t>> renderEvents;
    // Kept apart from meshEyes because a plug-in can be told of the eye without being asked for
    // its mesh.
    std::vector<int32_t> beforeMeshEyes;
    std::vector<int32_t> meshEyes;
    std::vector<Vector3f> clipPlanes;  // reversed depth, near, far
    // This and the next two fields are read once, while the device initialises. Changing them
    // afterwards does nothing until MakeActive is called again.
    int32_t bufferCount = 0;
    uint8_t stereoBackBuffer = 0;
    uint8_t eyePosesFromTracking = 0;
    // Unlike the settings above, the pose is read whenever the device updates its node states, so
    // a test can move the head between frames.
    Vector3f centrePosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf centreRotation = Quaternionf::identity();
};
// The callbacks are plain function pointers and cannot capture the fixture, so they find their
// recorder here. It must be set before a device is initialised and stay set until that device is
// gone.
EyeRenderingPlugin* s_EyeRendering = nullptr;

// Two floats per position: the corners of the unit square, which covers the whole eye.
const float kMeshPositions[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
// The last index names a position the mesh does not have.
const uint16_t kMeshIndices[] = {0, 1, 2, 0, 2, 9};

// The initialize callback of the eye tests: it installs recording callbacks and copies the chosen
// settings into the configuration.
bool FillEyeRendering(VRDeviceConfiguration* configuration)
{
    configuration->deviceEvent = [](int32_t event, intptr_t payload) { s_EyeRendering->events.emplace_back(event, payload); };
    configuration->renderThreadEvent = [](int32_t event, intptr_t data, void*) { s_EyeRendering->renderEvents.emplace_back(event, data); };
    configuration->beforeOcclusionMesh = [](int32_t eye) { s_EyeRendering->beforeMeshEyes.push_back(eye); };
    // The 4 is the number of positions, while the count handed back is the number of indices, 6
    // for two triangles.
    configuration->occlusionMesh = [](int32_t eye, void* vertices, int32_t* count) {
        s_EyeRendering->meshEyes.push_back(eye);
        *static_cast<VROcclusionMesh*>(vertices) = VROcclusionMesh{kMeshPositions, 4, kMeshIndices};
        *count = 6;
    };
    // The flag is stored as 1 or 0 so that one vector holds the whole report.
    configuration->trackedCameraClipPlanes = [](bool reversed, float nearPlane, float farPlane) {
        s_EyeRendering->clipPlanes.emplace_back(reversed ? 1.0f : 0.0f, nearPlane, farPlane);
    };
    // Only the first record is written, as the centre eye (kind 2). The side eyes keep whatever
    // the device put there.
    configuration->updateNodeStates = [](VRNodeState* records, int32_t) {
        VRNodeState& centre = records[0];
        centre.nodeKind = 2;
        const Vector3f& p = s_EyeRendering->centrePosition;
        const Quaternionf& r = s_EyeRendering->centreRotation;
        centre.position[0] = p.x, centre.position[1] = p.y, centre.position[2] = p.z;
        centre.rotation[0] = r.x, centre.rotation[1] = r.y, centre.rotation[2] = r.z, centre.rotation[3] = r.w;
    };
    configuration->eyeTextureBufferCount = s_EyeRendering->bufferCount;
    configuration->eyeTextureWidth = 1000;
    configuration->eyeTextureHeight = 1000;
    configuration->eyePosesFromInputTracking = s_EyeRendering->eyePosesFromTracking;
    return true;
}
uint8_t EyeRenderingUserPresent(void*) { return 1; }

// What the device asked of its stand-in eye textures.
struct MirrorCall
{
    int32_t mode;
    bool fit;
    Rectf left, right;
    // Null means the screen.
    RenderTexture* target;
};
struct CopyCall
{
    RenderTexture* left;
    RenderTexture* right;
    bool resolve, withDepth;
};
// These lists live outside the eye textures, so the calls can still be read however long the
// object that made them lasts.
std::vector<MirrorCall> s_MirrorCalls;
// Read on every layout query, so a test can switch the layout of a running device.
int32_t s_StandInLayout = 1;
std::vector<CopyCall> s_CopyCalls;

// Eye textures that stand for a set of separate eye textures.
class StandInEyeTextures final : public VREyeTextures
{
public:
    const VREyeTextureDesc& GetDescriptor() const override { return m_Desc; }
    bool HasFirstTexture() const override { return true; }
    // Two samples differ from what the quality level asks for; the camera target test relies on
    // that difference.
    int32_t GetAntiAliasing() const override { return 2; }
    int32_t ReleaseTextures() override { return 1; }
    int32_t GetCurrentLayout() const override { return s_StandInLayout; }
    void BlitToScreen(int32_t mode, bool fit, const Rectf& left, const Rectf& right, RenderTexture* target) override
    {
        s_MirrorCalls.push_back({mode, fit, left, right, target});
    }
    void CopyFrom(RenderTexture* left, RenderTexture* right, bool resolve, bool withDepth) override { s_CopyCalls.push_back({left, right, resolve, withDepth}); }

private:
    // GetDescriptor hands out a reference, so the descriptor has to live as long as the object.
    VREyeTextureDesc m_Desc = kDefaultVREyeTextureDesc;
};
// Ignores the configuration, so the textures behave the same for any settings a test chooses.
VREyeTextures* MakeStandInEyeTextures(const VRDeviceConfiguration&) { return new StandInEyeTextures(); }

// The recording device keeping the immediate vertices and viewports it was given.
class EyeRecordingDevice : public RecordingGfxDevice
{
public:
    // The base is called first so that its call counts keep working. The z value is dropped
    // because the occlusion mesh is flat.
    void ImmediateVertex(float x, float y, float z) override
    {
        RecordingGfxDevice::ImmediateVertex(x, y, z);
        vertices.emplace_back(x, y);
    }
    void SetViewport(const RectInt& rect) override
    {
        RecordingGfxDevice::SetViewport(rect);
        viewports.push_back(rect);
    }
    // A target that is not square, so a mix-up of width and height would show.
    int GetCurrentTargetWidth() const override { return 800; }
    int GetCurrentTargetHeight() const override { return 600; }
    // Sets the inherited mode directly, without going through any recorded call.
    void ForceSinglePassStereo(int mode) { m_SinglePassStereo = mode; }

    std::vector<Vector2f> vertices;
    std::vector<RectInt> viewports;
};

int s_OcclusionPasses = 0;
// Answering true tells the device that the pass is ready and the mesh can be drawn; the counter
// shows how often it was asked for.
bool SetOcclusionPass()
{
    ++s_OcclusionPasses;
    return true;
}

// Adds what a running device talks to: the plug-in recorder, the recording graphics device and the
// eye texture factory. Tests fill in the plug-in's fields, then call MakeActive.
class VRDeviceEyeTest : public VRDeviceStereoTest
{
protected:
    void SetUp() override
    {
        VRDeviceStereoTest::SetUp();
        s_EyeRendering = &plugin;
        // The counters and lists are file-level and keep their contents from one test to the next,
        // so they start empty here.
        s_OcclusionPasses = 0;
        s_MirrorCalls.clear();
        s_CopyCalls.clear();
        s_StandInLayout = 1;
        SetGfxDevice(&gfx);
        SetVREyeTextureFactory(&MakeStandInEyeTextures);
    }
    void TearDown() override
    {
        // The order matters: the device is unregistered, then destroyed while the recording
        // graphics device and the recorder are still in place. A callback made during destruction
        // would go through s_EyeRendering, so that pointer is cleared after the device is gone.
        SetIVRDevice(nullptr);
        device.reset();
        SetVREyeTextureFactory(nullptr);
        SetVROcclusionMeshPassFunction(nullptr);
        SetPlayModeActiveThisFrame(false);
        SetGfxDevice(nullptr);
        s_EyeRendering = nullptr;
        VRDeviceStereoTest::TearDown();
    }
    // Initialises a new device from the plug-in's current fields and registers it. Assigning it
    // destroys the one before, so a test calling this again first unregisters the old device, and
    // references to that one are no longer valid.
    VRDevice& MakeActive()
    {
        definition.initialize = &FillEyeRendering;
        definition.isUserPresent = &EyeRenderingUserPresent;
        definition.rendersToStereoBackBuffer = plugin.stereoBackBuffer;
        device = std::make_unique<VRDevice>(definition);
        EXPECT_TRUE(device->Initialize(true));
        EXPECT_TRUE(device->IsActive());
        SetIVRDevice(device.get());
        // Whatever initialisation sent or drew is forgotten, so counts in a test start from zero.
        plugin.events.clear();
        plugin.renderEvents.clear();
        gfx.ClearCalls();
        return *device;
    }
    // Matches the event code and ignores the payload.
    int CountEvents(const std::vector<std::pair<int32_t, intptr_t>>& events, int32_t event) const
    {
        int count = 0;
        for (const auto& sent : events)
            count += sent.first == event ? 1 : 0;
        return count;
    }
    // Gives a float's bit pattern as an event payload: 0.5 becomes 0x3F000000. Going through an
    // unsigned integer keeps a set top bit from being sign-extended.
    static intptr_t Bits(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return intptr_t(bits);
    }
    Transform& CameraTransformOf(Camera& of) { return *of.GetGameObject()->QueryComponent<Transform>(); }

    EyeRenderingPlugin plugin;
    EyeRecordingDevice gfx;
};

void ExpectRect(const Rectf& rect, float x, float y, float width, float height)
{
    EXPECT_FLOAT_EQ(rect.x, x);
    EXPECT_FLOAT_EQ(rect.y, y);
    EXPECT_FLOAT_EQ(rect.width, width);
    EXPECT_FLOAT_EQ(rect.height, height);
}
} // namespace

TEST_F(VRDeviceEyeTest, TheFirstEyeOfAFrameFixesTheViewportScaleUntilFrameEnd)
{
    VRDevice& vr = MakeActive();
    vr.SetRenderViewportScale(0.5f);
    // Drops anything the scale change itself sent, so that the comparison below sees only what the
    // first eye causes.
    plugin.events.clear();
    vr.SetupEye(camera, 0, 0);
    // The first eye of a frame sends the fixed scale and then the frame counter, here 0. The
    // render thread gets the same two values under codes 7 and 8.
    const std::vector<std::pair<int32_t, intptr_t>> firstEye = {{4, Bits(0.5f)}, {5, 0}};
    EXPECT_EQ(plugin.events, firstEye);
    const std::vector<std::pair<int32_t, intptr_t>> firstEyeRendering = {{7, Bits(0.5f)}, {8, 0}};
    EXPECT_EQ(plugin.renderEvents, firstEyeRendering);
    {
        LogCapture capture;
        // Both eyes of a frame have to use one scale, so a change made after the first eye has
        // started is refused with a message and the old value stays.
        vr.SetRenderViewportScale(0.7f);
        EXPECT_EQ(capture.Count("Cannot change renderViewportScale while cameras are rendering!"), 1);
    }
    EXPECT_EQ(vr.GetRenderViewportScale(), 0.5f);
    vr.EndEye(camera, 0);
    vr.SetupEye(camera, 1, 0);
    vr.EndEye(camera, 1);
    EXPECT_EQ(CountEvents(plugin.events, 5), 1) << "the second eye is not a first eye";

    // After these two calls the frame is over, so the next eye 0 counts as a first eye again and
    // carries counter 1.
    vr.OnAfterRendering();
    vr.OnPostPresent();
    vr.SetupEye(camera, 0, 0);
    EXPECT_EQ(CountEvents(plugin.events, 5), 2);
    EXPECT_EQ(plugin.events.back(), (std::pair<int32_t, intptr_t>(5, 1))) << "the next frame's counter";
}

TEST_F(VRDeviceEyeTest, EachEyeTellsTheGraphicsDeviceItsIndexUntilItEnds)
{
    VRDevice& vr = MakeActive();
    vr.SetupEye(camera, 1, 0);
    EXPECT_TRUE(vr.IsRenderingEye());
    EXPECT_EQ(gfx.GetStereoEyeIndex(), 1);
    // Shaders read the eye from this vector, so it has to change together with the device's own
    // index, both here and when the eye ends.
    EXPECT_EQ(gfx.GetBuiltinParams().vectors[kBuiltinVectorStereoEyeIndex][0], 1.0f);
    vr.EndEye(camera, 1);
    EXPECT_FALSE(vr.IsRenderingEye());
    EXPECT_EQ(gfx.GetStereoEyeIndex(), 0);
    EXPECT_EQ(gfx.GetBuiltinParams().vectors[kBuiltinVectorStereoEyeIndex][0], 0.0f);
    EXPECT_EQ(plugin.renderEvents.back(), (std::pair<int32_t, intptr_t>(1, 1))) << "the render thread hears the eye end";
    // The unbind is issued even though nothing was bound.
    EXPECT_EQ(gfx.CountCalls("UnbindVRFramebuffer"), 1);
    EXPECT_EQ(gfx.CountCalls("BindVRFramebuffer"), 0) << "no native stereo back buffer";

    // An inactive device leaves eye rendering alone.
    vr.SetEnabled(false);
    vr.SetupEye(camera, 1, 0);
    EXPECT_FALSE(vr.IsRenderingEye());
    EXPECT_EQ(gfx.GetStereoEyeIndex(), 0);
}

TEST_F(VRDeviceEyeTest, ANativeStereoBackBufferHasTheEyeSelectedWhileTheDeviceHasBuffers)
{
    struct Case
    {
        uint8_t stereoBackBuffer;
        int32_t bufferCount;
        bool withCamera;
        int selected;
    };
    // The back buffer is bound when three things come together: the plug-in has a stereo one, the
    // device has eye texture buffers, and a camera is given. The other cases take away one of them
    // each.
    const Case cases[] = {{1, 1, true, 1}, {1, 0, true, 0}, {0, 1, true, 0}, {1, 1, false, 0}};
    for (const Case& c : cases)
    {
        plugin.stereoBackBuffer = c.stereoBackBuffer;
        plugin.bufferCount = c.bufferCount;
        VRDevice& vr = MakeActive();
        vr.SetupEye(c.withCamera ? camera : nullptr, 0, 0);
        EXPECT_EQ(gfx.CountCalls("BindVRFramebuffer"), c.selected) << int(c.stereoBackBuffer) << " " << c.bufferCount << " " << c.withCamera;
        vr.EndEye(c.withCamera ? camera : nullptr, 0);
        // The settings are read at initialisation, so every case needs a new device, and the old
        // one is unregistered before it goes.
        SetIVRDevice(nullptr);
        device.reset();
    }
}

TEST_F(VRDeviceEyeTest, AStereoRenderTargetOfTheRenderManagerTakesTheEyeInsteadOfTheBackBuffer)
{
    struct Case
    {
        int32_t bufferCount;
        bool withCamera;
        std::vector<int> selected;
    };
    const Case cases[] = {{1, true, {1}}, {0, true, {}}, {1, false, {}}};
    // The native back buffer is available in all cases, so the count of 0 binds shows that the
    // render target takes its place and is not merely the only choice.
    plugin.stereoBackBuffer = 1;
    for (const Case& c : cases)
    {
        plugin.bufferCount = c.bufferCount;
        VRDevice& vr = MakeActive();
        RecordingStereoRenderTarget target;
        GetRenderManager()->SetStereoRenderTargetState(&target);
        vr.SetupEye(c.withCamera ? camera : nullptr, 1, 0);
        EXPECT_EQ(target.selectedEyes, c.selected) << c.bufferCount << " " << c.withCamera;
        EXPECT_EQ(gfx.CountCalls("BindVRFramebuffer"), 0) << "the native back buffer stays alone";
        vr.EndEye(c.withCamera ? camera : nullptr, 1);
        // The target is a local of the loop, so the render manager must let go of it before the
        // iteration ends.
        GetRenderManager()->SetStereoRenderTargetState(nullptr);
        SetIVRDevice(nullptr);
        device.reset();
    }
}

TEST_F(VRDeviceEyeTest, EachEyeRendersIntoItsPartOfTheCamerasOwnRectangle)
{
    // No eye textures and no stereo back buffer: both eyes share the screen side by side.
    VRDevice& vr = MakeActive();
    struct Case
    {
        Rectf rect;
        int32_t eye, mode;
        Rectf expected;
    };
    // The rectangle is squeezed into the eye's half of the screen and not cut in two. In the third
    // case x becomes 0.5 + 0.5 x 0.2 = 0.6 and the width 0.5 x 0.6 = 0.3.
    const Case cases[] = {
        {Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, Rectf(0.0f, 0.0f, 0.5f, 1.0f)},
        {Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 0, Rectf(0.5f, 0.0f, 0.5f, 1.0f)},
        {Rectf(0.2f, 0.0f, 0.6f, 1.0f), 1, 0, Rectf(0.6f, 0.0f, 0.3f, 1.0f)},
        {Rectf(0.0f, 0.0f, 1.0f, 1.0f), 1, 1, Rectf(0.0f, 0.0f, 1.0f, 1.0f)},  // mode 1 keeps the eyes whole
    };
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.rect);
        // SetupEye overwrites the camera's own rectangle and EndEye puts the saved one back, so
        // the two calls have to be paired.
        vr.SetupEye(camera, c.eye, c.mode);
        ExpectRect(camera->GetNormalizedViewportRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        vr.EndEye(camera, c.eye);
        ExpectRect(camera->GetNormalizedViewportRect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    }
    // The second eye takes its half of the camera's rectangle, not of the first eye's.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    vr.SetupEye(camera, 0, 0);
    // There is no EndEye in between on purpose. Starting from the first eye's rectangle would give
    // a width of 0.25 and not 0.5.
    vr.SetupEye(camera, 1, 0);
    ExpectRect(camera->GetNormalizedViewportRect(), 0.5f, 0.0f, 0.5f, 1.0f);
    vr.EndEye(camera, 1);

    // Eyes with textures of their own render into the whole of each.
    SetIVRDevice(nullptr);
    // The buffer count takes effect with a new device. From the next MakeActive on, vr refers to a
    // destroyed one, hence the second reference.
    plugin.bufferCount = 1;
    VRDevice& textured = MakeActive();
    textured.SetupEye(camera, 1, 0);
    ExpectRect(camera->GetNormalizedViewportRect(), 0.0f, 0.0f, 1.0f, 1.0f);
    textured.EndEye(camera, 1);
}

TEST_F(VRDeviceEyeTest, TheOcclusionMeshIsDrawnForTheEyeAtTheMaskScale)
{
    SetVROcclusionMeshPassFunction(&SetOcclusionPass);
    VRDevice& vr = MakeActive();
    vr.RenderOcclusionMesh(camera);
    EXPECT_TRUE(plugin.beforeMeshEyes.empty()) << "outside eye rendering nothing is drawn";

    // Each coordinate becomes 0.5 + (x - 0.5) x 2, so 0 turns into -0.5 and 1 into 1.5.
    vr.SetOcclusionMaskScale(2.0f);
    vr.SetupEye(camera, 1, 0);
    vr.RenderOcclusionMesh(camera);
    EXPECT_EQ(plugin.beforeMeshEyes, std::vector<int32_t>{1});
    EXPECT_EQ(plugin.meshEyes, std::vector<int32_t>{1});
    EXPECT_EQ(s_OcclusionPasses, 1);
    // Scaled about the eye's centre; the index beyond the mesh's four positions is left out.
    const std::vector<Vector2f> expected = {{-0.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 1.5f}, {-0.5f, -0.5f}, {1.5f, 1.5f}};
    // Six indices less the one out of range leave five vertices. The assertion stops the test
    // before the loop could read past a shorter list.
    ASSERT_EQ(gfx.vertices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(gfx.vertices[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(gfx.vertices[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(gfx.CountCalls("ImmediateEnd"), 1);

    // Disabled, or on an eye viewport smaller than the eye, nothing is asked or drawn.
    gfx.vertices.clear();
    plugin.beforeMeshEyes.clear();
    // The two reasons to skip the mesh are tried one after the other, each undone before the next,
    // so neither can hide behind the other.
    vr.SetOcclusionMeshEnabled(false);
    vr.RenderOcclusionMesh(camera);
    vr.SetOcclusionMeshEnabled(true);
    vr.GetConfiguration().eyeViewportRect = &HalfViewport;
    vr.RenderOcclusionMesh(camera);
    vr.GetConfiguration().eyeViewportRect = nullptr;
    EXPECT_TRUE(plugin.beforeMeshEyes.empty());

    // Without the occlusion material the plug-in still hears of the eye.
    SetVROcclusionMeshPassFunction(nullptr);
    // With no pass to draw with, the plug-in is told of the eye but no vertex is sent.
    vr.RenderOcclusionMesh(camera);
    EXPECT_EQ(plugin.beforeMeshEyes, std::vector<int32_t>{1});
    EXPECT_TRUE(gfx.vertices.empty());
    vr.EndEye(camera, 1);
}

// Claims this one event and no other.
bool ClaimsOcclusionMesh(uint32_t eventId)
{
    return eventId == kPluginRenderEventOcclusionMesh;
}

TEST_F(VRDeviceEyeTest, AnOcclusionMeshClaimedByANativePluginIsLeftToIt)
{
    SetVROcclusionMeshPassFunction(&SetOcclusionPass);
    // Only the third callback is given, the one that answers which events the extension claims.
    AddRenderingExtension({nullptr, nullptr, &ClaimsOcclusionMesh});
    VRDevice& vr = MakeActive();
    vr.SetupEye(camera, 0, 0);
    vr.RenderOcclusionMesh(camera);
    // A claimed mesh skips even the notice that is still given when the pass function is missing.
    EXPECT_TRUE(plugin.beforeMeshEyes.empty());
    EXPECT_TRUE(plugin.meshEyes.empty());
    EXPECT_TRUE(gfx.vertices.empty());
    vr.EndEye(camera, 0);
    // Extensions are registered globally, so without this the claim would suppress the mesh in
    // later tests.
    ResetPluginInterfaceState();
}

TEST_F(VRDeviceEyeTest, OnePassSideBySideDrawsEachEyesMeshInItsHalf)
{
    SetVROcclusionMeshPassFunction(&SetOcclusionPass);
    VRDevice& vr = MakeActive();
    gfx.ForceSinglePassStereo(kSinglePassStereoSideBySide);
    // This is the viewport the device has to split and later restore. It is cleared from the
    // record, so the list holds only the device's own changes.
    gfx.SetViewport(RectInt{0, 0, 800, 600});
    gfx.viewports.clear();
    // A value that is neither eye 0 nor eye 1, so it can be told whether the device puts the
    // active eye back after drawing both.
    gfx.SetStereoActiveEye(3);
    vr.SetupEye(camera, 0, 0);
    vr.RenderOcclusionMesh(camera);
    EXPECT_EQ(plugin.meshEyes, (std::vector<int32_t>{0, 1}));
    // 800 / 2 = 400 pixels for each eye; the second half starts at x = 400.
    const std::vector<RectInt> halves = {RectInt{0, 0, 400, 600}, RectInt{400, 0, 400, 600}, RectInt{0, 0, 800, 600}};
    EXPECT_EQ(gfx.viewports, halves) << "each eye's half, then the viewport as it was";
    EXPECT_EQ(gfx.GetStereoActiveEye(), 3);
    EXPECT_EQ(gfx.CountCalls("SaveStereoMatrices"), 1);
    EXPECT_EQ(gfx.CountCalls("RestoreStereoMatrices"), 1);
    // Five usable vertices per eye, drawn twice.
    EXPECT_EQ(gfx.vertices.size(), 10u);
    vr.EndEye(camera, 0);
}

TEST_F(VRDeviceEyeTest, StereoCamerasTakeTheHeadPoseOnTheirFirstPoseWhilePlayModeRuns)
{
    plugin.eyePosesFromTracking = 1;
    plugin.centrePosition = Vector3f(0.1f, 0.2f, 0.3f);
    plugin.centreRotation = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.5f);
    // A quarter turn about y. It does not commute with the head's tilt about x, so multiplying in
    // the wrong order would give another rotation.
    const Quaternionf start = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f);
    Transform& transform = CameraTransformOf(*camera);
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetLocalRotation(start);
    VRDevice& vr = MakeActive();
    SetPlayModeActiveThisFrame(true);

    // The camera's starting pose acts as the parent of the head pose. The turn takes (0.1, 0.2,
    // 0.3) to (0.3, 0.2, -0.1), so the camera ends at (1.3, 2.2, 2.9).
    const Vector3f expectedPosition = Vector3f(1.0f, 2.0f, 3.0f) + RotateVectorByQuat(start, plugin.centrePosition);
    const Quaternionf expectedRotation = start * plugin.centreRotation;
    // In the second frame the transform already holds the head pose. Building on it again would
    // move the camera twice, so the device must start from the pose it first found.
    for (int frame = 0; frame < 2; ++frame)
    {
        vr.OnUpdate();
        const Vector3f position = transform.GetLocalPosition();
        EXPECT_NEAR(position.x, expectedPosition.x, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(position.y, expectedPosition.y, 1e-5f);
        EXPECT_NEAR(position.z, expectedPosition.z, 1e-5f) << "the pose does not pile up";
        const Quaternionf rotation = transform.GetLocalRotation();
        EXPECT_NEAR(rotation.x, expectedRotation.x, 1e-5f);
        EXPECT_NEAR(rotation.y, expectedRotation.y, 1e-5f);
        EXPECT_NEAR(rotation.w, expectedRotation.w, 1e-5f);
    }
    ASSERT_FALSE(plugin.clipPlanes.empty());
    EXPECT_EQ(plugin.clipPlanes.back().x, 0.0f);
    EXPECT_FLOAT_EQ(plugin.clipPlanes.back().y, 0.3f);
    EXPECT_FLOAT_EQ(plugin.clipPlanes.back().z, 100.0f);

    // Without positional tracking only the rotation follows the head.
    vr.GetInputState()->PositionalTracking() = false;
    // A followed position would take x to 6. It must stay at the last tracked 1.3, not go back to
    // the starting 1 either.
    plugin.centrePosition = Vector3f(5.0f, 5.0f, 5.0f);
    vr.OnBeforeRendering();
    EXPECT_NEAR(transform.GetLocalPosition().x, expectedPosition.x, 1e-5f);
}

TEST_F(VRDeviceEyeTest, TheHeadPoseTakesEachPartOfTheCentreEyeFromXRInputTrackingWhereItTracksIt)
{
    plugin.eyePosesFromTracking = 1;
    plugin.centrePosition = Vector3f(0.1f, 0.2f, 0.3f);
    plugin.centreRotation = AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.5f);
    const Vector3f trackedPosition(-1.0f, 0.5f, 2.0f);
    const Quaternionf trackedRotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.25f);
    struct Case
    {
        const char* name;
        bool tracksPosition, tracksRotation, tracksLeftEye;
    };
    const Case cases[] = {
        {"both from the tracking", true, true, false},
        {"the position only", true, false, false},
        {"the rotation only", false, true, false},
        {"neither: the device's record", false, false, false},
        {"a node of another type changes nothing", false, false, true},
    };
    Transform& transform = CameraTransformOf(*camera);
    for (const Case& c : cases)
    {
        // Created anew in every case, so poses from one case do not reach the next. Index 2 is the
        // centre eye and 0 the left one.
        TestXRInputTrackingQueries tracking;
        if (c.tracksPosition)
            tracking.positions[2] = trackedPosition;
        if (c.tracksRotation)
            tracking.rotations[2] = trackedRotation;
        if (c.tracksLeftEye)
        {
            tracking.positions[0] = trackedPosition;
            tracking.rotations[0] = trackedRotation;
        }
        // The previous case moved the camera, and a new device starts from the pose it finds. From
        // the origin without rotation, the result equals the head pose itself.
        transform.SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        transform.SetLocalRotation(Quaternionf::identity());
        VRDevice& vr = MakeActive();
        SetPlayModeActiveThisFrame(true);
        vr.OnUpdate();
        // Position and rotation are chosen independently, so one can come from the tracking while
        // the other comes from the plug-in's record.
        const Vector3f expectedPosition = c.tracksPosition ? trackedPosition : plugin.centrePosition;
        const Quaternionf expectedRotation = c.tracksRotation ? trackedRotation : plugin.centreRotation;
        const Vector3f position = transform.GetLocalPosition();
        const Quaternionf rotation = transform.GetLocalRotation();
        EXPECT_NEAR(position.x, expectedPosition.x, 1e-5f) << c.name;
        EXPECT_NEAR(position.z, expectedPosition.z, 1e-5f) << c.name;
        EXPECT_NEAR(rotation.x, expectedRotation.x, 1e-5f) << c.name;
        EXPECT_NEAR(rotation.z, expectedRotation.z, 1e-5f) << c.name;
        EXPECT_NEAR(rotation.w, expectedRotation.w, 1e-5f) << c.name;
        SetIVRDevice(nullptr);
        device.reset();
    }
}

TEST_F(VRDeviceEyeTest, TheInterpupillaryDistanceTakesBothEyesFromXRInputTrackingOnlyWhenItTracksBoth)
{
    VRDevice& vr = MakeActive();
    ASSERT_NE(vr.GetInputState(), nullptr);
    // Read before the tracking queries exist, so it is the value from the device's own records.
    const float recorded = vr.GetInterpupillaryDistance();
    TestXRInputTrackingQueries tracking;
    tracking.positions[0] = Vector3f(-0.05f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(vr.GetInterpupillaryDistance(), recorded) << "one eye tracked: both from the record";
    // With both eyes tracked the distance is 0.05 - (-0.05) = 0.1.
    tracking.positions[1] = Vector3f(0.05f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(vr.GetInterpupillaryDistance(), 0.1f);
}

TEST_F(VRDeviceEyeTest, CamerasOutsideThePlayModeOrStereoOrTrackingStayWhereTheyAre)
{
    struct Case
    {
        const char* name;
        uint8_t eyePoses;
        bool playMode;
        int targetEye;
    };
    // Each case takes away one condition and leaves the other two met.
    const Case cases[] = {
        {"play mode not running", 1, false, 3},
        {"no target eye", 1, true, 0},
        {"eye poses not from the tracking", 0, true, 3},
    };
    // A pose applied by mistake would take x from 1 to 1.5.
    plugin.centrePosition = Vector3f(0.5f, 0.0f, 0.0f);
    for (const Case& c : cases)
    {
        plugin.eyePosesFromTracking = c.eyePoses;
        Transform& transform = CameraTransformOf(*camera);
        transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        camera->SetTargetEye(c.targetEye);
        VRDevice& vr = MakeActive();
        SetPlayModeActiveThisFrame(c.playMode);
        vr.OnUpdate();
        EXPECT_EQ(transform.GetLocalPosition().x, 1.0f) << c.name;
        SetIVRDevice(nullptr);
        device.reset();
    }
}

TEST_F(VRDeviceEyeTest, AStereoTargetCameraIsRegisteredWithTheTrackingAndKeepsItsPose)
{
    plugin.eyePosesFromTracking = 1;
    plugin.centrePosition = Vector3f(0.5f, 0.0f, 0.0f);
    Transform& transform = CameraTransformOf(*camera);
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    VRDevice& vr = MakeActive();
    // Marking the camera as a stereo target changes what the update does with it: its transform is
    // registered and its clip planes are reported, but the head pose is not written into it.
    vr.SetCameraStereoTarget(camera, true);
    SetPlayModeActiveThisFrame(true);
    vr.OnUpdate();
    EXPECT_TRUE(vr.GetInputState()->IsTracked(transform.GetInstanceID()));
    EXPECT_EQ(plugin.clipPlanes.size(), 1u);
    EXPECT_EQ(transform.GetLocalPosition().x, 1.0f);
}

TEST_F(VRDeviceEyeTest, ACameraTargetChangeRemakesEyeTexturesOfAnotherAntiAliasing)
{
    // The stand-in eye textures have 2 samples; the quality level asks for none.
    plugin.bufferCount = 1;
    VRDevice& vr = MakeActive();
    Camera* other = MakeCamera("other camera");
    TestTexture* target = MakeTexture(64, 64);
    struct Case
    {
        const char* name;
        Camera* current;
        bool currentHasTarget;
        int changedTargetEye;
        bool dirty;
    };
    // The flag is set only if the current camera has no target texture of its own and the changed
    // camera renders to an eye. The changed camera is the same in all cases; the current one
    // varies.
    const Case cases[] = {
        {"the current camera renders into the eye textures", camera, false, 3, true},
        {"the current camera renders into a texture", other, true, 3, false},
        {"the changed camera renders no eyes", camera, false, 0, false},
        {"no current camera", nullptr, false, 3, false},
    };
    for (const Case& c : cases)
    {
        other->SetTargetTexture(c.currentHasTarget ? target : nullptr);
        camera->SetTargetEye(c.changedTargetEye);
        GetRenderManager()->SetCurrentCamera(c.current);
        vr.OnBeforeRendering();  // makes eye textures asked for anew, and clears the request
        // If the request were still pending from the case before, the check below would pass or
        // fail for the wrong reason.
        ASSERT_FALSE(vr.IsEyeTexturesDirty());
        vr.OnCameraTargetChanged(camera);
        EXPECT_EQ(vr.IsEyeTexturesDirty(), c.dirty) << c.name;
        camera->SetTargetEye(3);
    }
    GetRenderManager()->SetCurrentCamera(nullptr);
}

TEST_F(VRDeviceEyeTest, TheMirrorShowsTheEyesAsTheMirrorModeSaysWhileMirroring)
{
    plugin.bufferCount = 1;
    VRDevice& vr = MakeActive();
    vr.BlitEyeTexturesToScreen();
    EXPECT_TRUE(s_MirrorCalls.empty()) << "mirror blit mode 0 shows nothing";

    ASSERT_TRUE(vr.SetMirrorBlitMode(2));
    vr.GetConfiguration().mirrorFit = 1;
    vr.BlitEyeTexturesToScreen();
    ASSERT_EQ(s_MirrorCalls.size(), 1u);
    EXPECT_EQ(s_MirrorCalls[0].mode, 2);
    EXPECT_TRUE(s_MirrorCalls[0].fit);
    EXPECT_EQ(s_MirrorCalls[0].target, nullptr) << "onto the screen";
    ExpectRect(s_MirrorCalls[0].left, 0.0f, 0.0f, 1.0f, 1.0f);
    ExpectRect(s_MirrorCalls[0].right, 0.0f, 0.0f, 1.0f, 1.0f);

    // The device's own eye rectangles, except in mode 4.
    VRDeviceConfiguration& configuration = vr.GetConfiguration();
    configuration.hasEyeViewportRects = 1;
    // Two packed rectangles of x, y, width and height, the left eye's first.
    const float rects[8] = {0.1f, 0.0f, 0.4f, 1.0f, 0.5f, 0.2f, 0.4f, 0.6f};
    std::memcpy(configuration.eyeViewports, rects, sizeof(rects));
    vr.SetRenderViewportScale(0.5f);
    vr.BlitEyeTexturesToScreen();
    // The viewport scale multiplies all four numbers: the left x of 0.1 becomes 0.05 and the width
    // of 0.4 becomes 0.2.
    ExpectRect(s_MirrorCalls.back().left, 0.05f, 0.0f, 0.2f, 0.5f);
    ExpectRect(s_MirrorCalls.back().right, 0.25f, 0.1f, 0.2f, 0.3f);
    ASSERT_TRUE(vr.SetMirrorBlitMode(4));
    vr.BlitEyeTexturesToScreen();
    // Mode 4 ignores the device's rectangles, so the whole eye is scaled to 0.5 x 0.5.
    ExpectRect(s_MirrorCalls.back().right, 0.0f, 0.0f, 0.5f, 0.5f);

    // A mirror target takes the left eye, cropped.
    int storage = 0;
    // Just an address to recognise in the recorded call. There is no texture behind it, so it must
    // not be dereferenced.
    RenderTexture* target = reinterpret_cast<RenderTexture*>(&storage);
    vr.SetMirrorTarget(target);
    vr.BlitEyeTexturesToScreen();
    // The blit mode is still 4 and mirrorFit still 1; a mirror target overrides both.
    EXPECT_EQ(s_MirrorCalls.back().mode, 1);
    EXPECT_FALSE(s_MirrorCalls.back().fit);
    EXPECT_EQ(s_MirrorCalls.back().target, target);
    vr.SetMirrorTarget(nullptr);

    // Nothing is mirrored from a stereo render target that is not the one shown.
    RecordingStereoRenderTarget stereoTarget;
    stereoTarget.finalTarget = false;
    GetRenderManager()->SetStereoRenderTargetState(&stereoTarget);
    const size_t beforeTarget = s_MirrorCalls.size();
    vr.BlitEyeTexturesToScreen();
    EXPECT_EQ(s_MirrorCalls.size(), beforeTarget);
    stereoTarget.finalTarget = true;
    vr.BlitEyeTexturesToScreen();
    EXPECT_EQ(s_MirrorCalls.size(), beforeTarget + 1) << "the final target is mirrored";
    // Detached before the local target goes out of scope.
    GetRenderManager()->SetStereoRenderTargetState(nullptr);

    const size_t shown = s_MirrorCalls.size();
    vr.SetMirrorMode(false);
    vr.BlitEyeTexturesToScreen();
    EXPECT_EQ(s_MirrorCalls.size(), shown) << "mirroring off";
}

TEST_F(VRDeviceEyeTest, CopiedEyeTexturesTakeOneTextureForBothEyesWhenThePairHoldsOne)
{
    plugin.bufferCount = 1;
    VRDevice& vr = MakeActive();
    // Two distinct addresses that tell the eyes apart. They are compared and not used as textures.
    int storage[2] = {};
    RenderTexture* left = reinterpret_cast<RenderTexture*>(&storage[0]);
    RenderTexture* right = reinterpret_cast<RenderTexture*>(&storage[1]);
    VREyeTexturePair one = {left, nullptr};
    vr.CopyEyeTextures(&one, 1);
    VREyeTexturePair two = {left, right};
    vr.CopyEyeTextures(&two, 0);
    // A null pair is ignored, which is why two copies are recorded after three calls.
    vr.CopyEyeTextures(nullptr, 1);
    ASSERT_EQ(s_CopyCalls.size(), 2u);
    EXPECT_EQ(s_CopyCalls[0].right, left);
    EXPECT_TRUE(s_CopyCalls[0].resolve);
    EXPECT_FALSE(s_CopyCalls[0].withDepth) << "the device allocates no depth";
    EXPECT_EQ(s_CopyCalls[1].right, right);
    EXPECT_FALSE(s_CopyCalls[1].resolve);
}

TEST_F(VRDeviceStereoTest, TheCullingParameterRecordHoldsTheCullingMatrices)
{
    VRStereoCullingParameters parameters;
    // The record is filled from the same calculation as GetCullingMatrices, so the values must
    // match exactly.
    ASSERT_TRUE(device->GetStereoCullingParameters(camera, &parameters));
    Matrix4x4f view, projection;
    float separation = 0.0f;
    ASSERT_TRUE(device->GetCullingMatrices(*camera, view, projection, separation));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(parameters.view[i], view[i]);
        EXPECT_EQ(parameters.projection[i], projection[i]);
    }
    EXPECT_EQ(parameters.separation, separation);
    // A null record or a null camera is answered with false.
    EXPECT_FALSE(device->GetStereoCullingParameters(camera, nullptr));
    EXPECT_FALSE(device->GetStereoCullingParameters(nullptr, &parameters));
}

TEST_F(VRDeviceEyeTest, DoubleWideEyesRenderIntoTheirHalfAtTheEyesOwnAspect)
{
    // The device has a buffer, yet the eyes still split the width, because in this layout both lie
    // in one texture.
    s_StandInLayout = kVREyeTextureLayoutDoubleWide;
    plugin.bufferCount = 1;
    VRDevice& vr = MakeActive();
    const Rectf whole(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(vr.GetEyeViewport(whole, 0, 0), Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(vr.GetEyeViewport(whole, 1, 0), Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    // Eyes of 1000 x 1000 side by side in one texture: each eye is square.
    EXPECT_FLOAT_EQ(vr.GetStereoAspect(whole), 1.0f);
    // Switched on the running device. With separate textures each eye fills its own, and the
    // aspect stays 1 in both layouts, unlike the shared screen, where it drops to 0.5.
    s_StandInLayout = kVREyeTextureLayoutSeparate;
    EXPECT_FLOAT_EQ(vr.GetStereoAspect(whole), 1.0f);
    EXPECT_EQ(vr.GetEyeViewport(whole, 1, 0), whole);
}
