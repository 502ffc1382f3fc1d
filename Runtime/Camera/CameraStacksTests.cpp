// Camera stacks: which cameras share a stack, where a stack renders, and the targets and
// temporaries its state hands out while the render manager walks it.

#include "Runtime/Camera/CameraStackRenderingState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/TestStereoVRDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// What one camera saw of its stack while it rendered. The test reads these after the stack is
// done, when the stack target is already back in the pool, so the pointers serve for comparison
// and are not dereferenced.
struct StackTargetSeen
{
    Camera* camera;
    CameraStackTargetType type;
    RenderTexture* current;
    RenderTexture* output;
    Texture* hookTarget;
};
// Filled in render order by RecordStackTargets, which is a plain function and so keeps its results
// outside the fixture. SetUp clears it so that nothing carries over from an earlier test.
std::vector<StackTargetSeen> s_StackTargetsSeen;

// Installed as the render manager's camera function. The stack's state is current just while its
// cameras render, so it has to be sampled from in here; afterwards GetCurrentStackState is null
// again.
void RecordStackTargets(Camera& camera, void*)
{
    CameraStackRenderingState* state = GetRenderManager()->GetCurrentStackState();
    ASSERT_NE(state, nullptr);
    // This has to come before the two queries below. The hook allocates the stack target on first
    // demand, while GetCurrentTarget merely looks it up, so for the first camera of a stack the
    // other order would record a null current target.
    Texture* hookTarget = GetCameraRenderHooks().cameraStackTarget(camera);
    s_StackTargetsSeen.push_back({&camera, state->GetTargetType(), state->GetCurrentTarget(), state->GetOutputTarget(), hookTarget});
}

class CameraStacksTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterQualitySettingsClass();
    }
    // Order matters: the caps are reset before a test changes them, the quality object has to
    // exist before SetAntiAliasing writes to it, and the pool has to be installed before a state
    // requests a texture from it.
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        GetGraphicsCaps() = GraphicsCaps();
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, quality);
        SetAntiAliasing(1);
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        InstallCameraStackHooks();
        s_StackTargetsSeen.clear();
    }
    // Undoes SetUp while the objects of the base fixture still exist. The pool is emptied before
    // it is uninstalled, and the global caps go back to their defaults so that a test's device
    // settings do not reach the next one.
    void TearDown() override
    {
        GetRenderManager()->SetRenderCameraFunction(nullptr, nullptr);
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        SetManagerInContext(kQualitySettings, nullptr);
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    // Sets the quality level's anti-aliasing, which GetQualityAntiAliasing reads. It must run
    // before InitForStack, because a state decides its target type once, at that point.
    void SetAntiAliasing(int samples)
    {
        // Index 0 needs a level behind it, so one is added when the defaults left the list empty.
        if (quality->GetLevels().empty())
            quality->GetLevels().emplace_back();
        quality->SetCurrentIndex(0);
        quality->GetLevels()[0].antiAliasing = samples;
    }
    // A camera with the full viewport and no target texture. Two of these have equal keys and
    // share a stack until a test changes one of them.
    Camera* ScreenCamera(const char* name, float depth)
    {
        Camera* camera = MakeCamera(name, depth);
        camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        return camera;
    }
    // Stacks hold instance IDs rather than pointers, so expected lists are built the same way; the
    // argument order is the render order.
    static std::vector<int32_t> IDs(std::initializer_list<Camera*> cameras)
    {
        std::vector<int32_t> ids;
        for (Camera* camera : cameras)
            ids.push_back(camera->GetInstanceID());
        return ids;
    }
    // Takes the camera through the same two steps as a display's stack, grouping and then
    // InitForStack, and treats it as the first stack. No target is requested, so the pool stays
    // untouched.
    CameraStackTargetType TypeOfOneCameraStack(Camera* camera)
    {
        std::vector<CameraStack> stacks;
        BuildCameraStacks(IDs({camera}), stacks);
        EXPECT_EQ(stacks.size(), 1u);
        CameraStackRenderingState state;
        state.InitForStack(stacks[0], true);
        return state.GetTargetType();
    }

    // Installed as the quality manager from SetUp to TearDown, which is how changes made through
    // it reach the code under test.
    QualitySettings* quality = nullptr;
    // States live inside the test bodies and so end before TearDown empties the pool. Its in-use
    // count shows whether a stack handed back what it took.
    RenderBufferManager pool;
};
} // namespace

// X and Y have equal keys and become stack 0. The 32x32 target texture is part of Z's key, so Z
// starts stack 1 and renders straight into that texture, without an intermediate.
TEST_F(CameraStacksTest, CamerasSharingViewportAndTargetStackAndATextureCameraStandsAlone)
{
    Camera* x = ScreenCamera("X", 0);
    Camera* y = ScreenCamera("Y", 1);
    Camera* z = ScreenCamera("Z", 2);
    z->SetTargetTexture(MakeTexture(32, 32));
    std::vector<CameraStack> stacks;
    BuildCameraStacks(IDs({x, y, z}), stacks);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0].cameras, IDs({x, y}));
    EXPECT_EQ(stacks[1].cameras, IDs({z}));
    CameraStackRenderingState state;
    state.InitForStack(stacks[1], false);
    EXPECT_EQ(state.GetTargetType(), kStackTargetCameraTarget);
}

TEST_F(CameraStacksTest, ADisabledCameraBetweenEqualKeysDoesNotSplitTheStackAndAnyOtherDifferenceDoes)
{
    Camera* x = ScreenCamera("X", 0);
    Camera* off = ScreenCamera("off", 1);
    // The disabled camera's viewport differs on purpose. If it were grouped before being skipped,
    // the list would fall apart into X, off, Y and half; with it skipped, X and Y are neighbours
    // and two stacks remain.
    off->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    off->SetEnabled(false);
    Camera* y = ScreenCamera("Y", 2);
    Camera* half = ScreenCamera("half", 3);
    half->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    std::vector<CameraStack> stacks;
    BuildCameraStacks(IDs({x, off, y, half}), stacks);
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_EQ(stacks[0].cameras, IDs({x, y}));
    EXPECT_EQ(stacks[1].cameras, IDs({half}));
}

// Multisampling belongs to the stack, not to the camera: a single deferred camera turns it off for
// the others in its stack, here for one that would keep it when alone.
TEST_F(CameraStacksTest, ADeferredCameraTurnsTheStacksMultisamplingOff)
{
    SetAntiAliasing(4);
    GetGraphicsCaps().hasDeferredFinishFirst = GetGraphicsCaps().hasDeferredFinishSecond = true;
    Camera* deferred = ScreenCamera("deferred", 0);
    deferred->SetRenderingPath(kRenderPathDeferred);
    Camera* msaa = ScreenCamera("msaa", 1);
    std::vector<CameraStack> stacks;
    BuildCameraStacks(IDs({msaa}), stacks);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_TRUE(stacks[0].msaa) << "alone the camera keeps multisampling";
    // The same vector is passed again. The size of 1 checked below also shows that
    // BuildCameraStacks replaces the earlier content instead of appending to it.
    BuildCameraStacks(IDs({deferred, msaa}), stacks);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_TRUE(stacks[0].deferred);
    EXPECT_FALSE(stacks[0].msaa);
}

TEST_F(CameraStacksTest, WhereAScreenStackRenders)
{
    // The first row is the one that needs the stack target: the quality level asks for 4 samples,
    // the device can multisample and the camera refuses. Take away one of these and the stack goes
    // straight to the back buffer. Without device support, for example, the quality value 4 counts
    // as 1.
    struct Case
    {
        const char* name;
        int antiAliasing;
        bool allowMSAA;
        bool hdr;
        bool multisampleDevice;
        CameraStackTargetType type;
    } cases[] = {
        {"anti-aliasing 4, camera refuses MSAA", 4, false, false, true, kStackTargetIntermediate},
        {"anti-aliasing 4 with MSAA", 4, true, false, true, kStackTargetBackBuffer},
        {"anti-aliasing 1", 1, false, false, true, kStackTargetBackBuffer},
        {"device without multisampling", 4, false, false, false, kStackTargetBackBuffer},
        {"HDR camera, tier without HDR", 1, true, true, true, kStackTargetBackBuffer},
    };
    for (const Case& c : cases)
    {
        SetAntiAliasing(c.antiAliasing);
        GetGraphicsCaps().hasMultiSample = c.multisampleDevice;
        // Cameras of earlier rows stay around and enabled, but just the new one's ID is put in the
        // list, so they cannot join its stack.
        Camera* camera = ScreenCamera(c.name, 0);
        camera->SetAllowMSAA(c.allowMSAA);
        camera->SetHDR(c.hdr);
        EXPECT_EQ(TypeOfOneCameraStack(camera), c.type) << c.name;
    }
}

// The key is filled in by hand and the camera list stays empty, which InitForStack accepts; the
// type then follows from the stereo flag and the viewport.
TEST_F(CameraStacksTest, AStereoStackThatCoversHalfTheViewportRendersThroughTheStackTarget)
{
    CameraStack stack;
    stack.key.stereoEnabled = true;
    stack.key.viewport = Rectf(0, 0, 0.5f, 1);
    CameraStackRenderingState state;
    state.InitForStack(stack, true);
    EXPECT_EQ(state.GetTargetType(), kStackTargetStereoIntermediate);
}

TEST_F(CameraStacksTest, BuiltinTemporariesAreKeptPerTypeAndAFailedOneIsAskedForAgain)
{
    CameraStackRenderingState state;
    // Type 1 has no slot, so the request must return whatever is active at the moment, and the
    // size and formats passed with it have no effect.
    RenderTexture* active = RenderTexture::GetActive();
    EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(kBuiltinRenderTextureCurrentActive, 8, 8, 0, 0, 0, 0, 1), active);
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u) << "type 1 takes nothing from the pool";

    RenderTexture* depth = state.GetTemporaryBuiltinRenderTexture(3, 16, 8, 2, 0, 0, 0, 1);
    ASSERT_NE(depth, nullptr);
    // A filled slot is returned before the arguments are looked at: the first request made it
    // 16x8, and asking for 64x64 still yields that texture.
    EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(3, 64, 64, 2, 0, 0, 0, 1), depth) << "the slot's texture, whatever is asked";
    EXPECT_EQ(state.GetBuiltinRenderTexture(3), depth);

    // With no pool installed the request cannot be met. Type 4 is used because slot 3 is already
    // filled and would return its texture without asking the pool.
    SetRenderBufferManager(nullptr);
    {
        LogCapture log;
        EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(4, 16, 8, 2, 7, 0, 0, 1), nullptr);
        EXPECT_EQ(state.GetTemporaryBuiltinRenderTexture(4, 16, 8, 2, 7, 0, 0, 1), nullptr);
        // Two requests give two warnings, so the failure is not remembered. The numbers come from
        // the arguments: type 4, 16x8, depth format 2, then color format 7, which the message
        // prints first.
        EXPECT_EQ(log.Count("Failed to create temporary builtin render texture (type 4 size 16x8 color format 7 depth format 2)"), 2);
    }
    // The pool has to be back before ReleaseStackTargets, since the texture in slot 3 came from it
    // and must return to it.
    SetRenderBufferManager(&pool);
    EXPECT_NE(state.GetTemporaryBuiltinRenderTexture(4, 16, 8, 2, 7, 0, 0, 1), nullptr) << "the empty slot is tried again";
    state.ReleaseStackTargets();
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
    EXPECT_EQ(state.GetBuiltinRenderTexture(3), nullptr);
}

TEST_F(CameraStacksTest, AnIntermediateStackSharesOneTargetAndTheLastCameraOutputsToTheScreen)
{
    SetAntiAliasing(4);
    Camera* first = ScreenCamera("first", 0);
    Camera* second = ScreenCamera("second", 1);
    // Refusing MSAA at quality 4 is what sends a screen stack through the intermediate target.
    // Both cameras get the same settings, and their equal keys keep them in one stack.
    for (Camera* camera : {first, second})
    {
        camera->SetAllowMSAA(false);
        camera->SetHDR(false);
    }
    GetRenderManager()->SetRenderCameraFunction(&RecordStackTargets, nullptr);
    GetRenderManager()->RenderCameras(0);
    ASSERT_EQ(s_StackTargetsSeen.size(), 2u);
    // Holding references into the vector is fine here because rendering is over and nothing is
    // appended any more.
    const StackTargetSeen& a = s_StackTargetsSeen[0];
    const StackTargetSeen& b = s_StackTargetsSeen[1];
    EXPECT_EQ(a.camera, first);
    EXPECT_EQ(a.type, kStackTargetIntermediate);
    ASSERT_NE(a.hookTarget, nullptr) << "the stack target is made on first demand";
    EXPECT_EQ(a.current, a.hookTarget);
    EXPECT_EQ(a.output, a.hookTarget) << "a camera before the last writes on into the stack target";
    EXPECT_EQ(b.hookTarget, a.hookTarget) << "one target for the whole stack";
    EXPECT_EQ(b.current, a.hookTarget);
    EXPECT_EQ(b.output, nullptr) << "the last camera's output is the back buffer";
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u) << "the stack target goes back when the stack is done";
    EXPECT_EQ(GetRenderManager()->GetCurrentStackState(), nullptr);
}

// The scope has to do for one camera what the render manager does for a display's stack: make a
// state current, give the camera its target, and at the end return the textures and restore the
// former state.
TEST_F(CameraStacksTest, AStandaloneRenderHasAStackOfItsOwnForItsScope)
{
    SetAntiAliasing(4);
    Camera* camera = ScreenCamera("alone", 0);
    camera->SetAllowMSAA(false);
    camera->SetHDR(false);
    CameraStackRenderingState* outer = GetRenderManager()->GetCurrentStackState();
    {
        CameraRenderingScope scope(*camera);
        CameraStackRenderingState* state = GetRenderManager()->GetCurrentStackState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetTargetType(), kStackTargetIntermediate);
        EXPECT_NE(camera->GetCurrentTargetTexture(), nullptr) << "the camera renders into the scope's stack target";
        EXPECT_EQ(GetRenderManager()->GetCurrentCamera(), camera);
    }
    EXPECT_EQ(GetRenderManager()->GetCurrentStackState(), outer);
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}

namespace
{
// Stereo stacks with a VR device that has a left and a right eye texture.
class CameraStereoStacksTest : public CameraStacksTest
{
protected:
    // The size limits are set after the base SetUp, which resets the caps. The eyes are 200x100,
    // so a stack target that follows their layout is easy to tell from one of the camera's size.
    void SetUp() override
    {
        CameraStacksTest::SetUp();
        vr = std::make_unique<TestStereoVRDevice>();
        left = MakeObject<RenderTexture>();
        right = MakeObject<RenderTexture>();
        vr->eyeTextures[0] = left;
        vr->eyeTextures[1] = right;
        vr->eyeTextureDesc.width = 200;
        vr->eyeTextureDesc.height = 100;
        GetGraphicsCaps().maxTextureSize = GetGraphicsCaps().maxRenderTextureSize = 4096;
        GetGraphicsCaps().maxTextureArraySlices = 16;
    }
    // The creation flags asked for; sRGB follows the project's colour space.
    static uint32_t RequestedFlags(const RenderTexture& texture) { return texture.GetDesc().flags & ~uint32_t(kRTFlagSRGB); }
    // The hook set by one test is cleared and the device, which points at the eye textures, is
    // dropped while the base fixture is still up.
    void TearDown() override
    {
        GetCameraRenderHooks().hasFlaggedCommandBuffers = nullptr;
        vr.reset();
        CameraStacksTest::TearDown();
    }
    // Builds the stack directly instead of through BuildCameraStacks, so msaa and the viewport can
    // be chosen without a camera that yields them. A test that needs a camera adds its ID itself.
    static CameraStack StereoStack(bool msaa, const Rectf& viewport = Rectf(0, 0, 1, 1))
    {
        CameraStack stack;
        stack.key.stereoEnabled = true;
        stack.key.viewport = viewport;
        stack.msaa = msaa;
        return stack;
    }

    std::unique_ptr<TestStereoVRDevice> vr;
    RenderTexture* left = nullptr;
    RenderTexture* right = nullptr;
};
} // namespace

TEST_F(CameraStereoStacksTest, WhereAStereoStackRenders)
{
    // The eye textures are used directly when the stack is the first, covers the whole viewport,
    // has an eye texture and has neither HDR nor a flagged command buffer. With msaa the device
    // must also be able to bind multisampled textures of the eyes' dimension, 2D or 2D array, or
    // the stack renders into a copy. For another dimension neither capability counts. In the last
    // row the flagged buffer wins although the 2D eyes could be bound.
    struct Case
    {
        const char* name;
        bool msaa;
        int32_t eyeDimension;
        bool bindsMultisampled2D, bindsMultisampledArray;
        bool eyeTexture, firstStack, hdr, flaggedCommandBuffer;
        CameraStackTargetType type;
    } cases[] = {
        {"no anti-aliasing", false, kTexDim2D, false, false, true, true, false, false, kStackTargetStereoEyeTextures},
        {"anti-aliased 2D eyes the device binds", true, kTexDim2D, true, false, true, true, false, false, kStackTargetStereoEyeTextures},
        {"anti-aliased 2D eyes it cannot bind", true, kTexDim2D, false, true, true, true, false, false, kStackTargetStereoEyeCopy},
        {"anti-aliased array eyes the device binds", true, kTexDim2DArray, false, true, true, true, false, false, kStackTargetStereoEyeTextures},
        {"anti-aliased array eyes it cannot bind", true, kTexDim2DArray, true, false, true, true, false, false, kStackTargetStereoEyeCopy},
        {"anti-aliased eyes of another dimension", true, kTexDim3D, false, false, true, true, false, false, kStackTargetStereoEyeTextures},
        {"no eye texture", false, kTexDim2D, false, false, false, true, false, false, kStackTargetStereoIntermediate},
        {"a later stack", false, kTexDim2D, false, false, true, false, false, false, kStackTargetStereoIntermediate},
        {"HDR", false, kTexDim2D, false, false, true, true, true, false, kStackTargetStereoIntermediate},
        {"a flagged command buffer", true, kTexDim2D, true, false, true, true, false, true, kStackTargetStereoIntermediate},
    };
    Camera* camera = ScreenCamera("eyes", 0);
    for (const Case& c : cases)
    {
        vr->eyeTextureDesc.words[kVREyeWordDimension] = c.eyeDimension;
        // Just the left eye is taken away; the right one stays, so a missing left texture is
        // enough to fall back to the stack target.
        vr->eyeTextures[0] = c.eyeTexture ? left : nullptr;
        GetGraphicsCaps().hasBindMultisampledTexture = c.bindsMultisampled2D;
        GetGraphicsCaps().hasBindMultisampledTexture2DArray = c.bindsMultisampledArray;
        // Static so that the lambda below can read it without a capture; the assignment on the
        // next line refreshes it for each row.
        static bool s_Flagged = false;
        s_Flagged = c.flaggedCommandBuffer;
        GetCameraRenderHooks().hasFlaggedCommandBuffers = [](Camera&) { return s_Flagged; };
        CameraStack stack = StereoStack(c.msaa);
        stack.hdr = c.hdr;
        // The command buffer hook is asked about a camera, so the stack needs one in its list for
        // the flagged row to have an effect.
        stack.cameras.push_back(camera->GetInstanceID());
        CameraStackRenderingState state;
        state.InitForStack(stack, c.firstStack);
        EXPECT_EQ(state.GetTargetType(), c.type) << c.name;
    }
}

TEST_F(CameraStereoStacksTest, AStackRenderingIntoTheEyeTexturesTakesEachEyesTextureAndMakesNoTarget)
{
    CameraStackRenderingState state;
    state.InitForStack(StereoStack(false), true);
    ASSERT_EQ(state.GetTargetType(), kStackTargetStereoEyeTextures);
    for (const int eye : {0, 1})
    {
        // The eye is switched on a state that is already set up: the target type stays as decided,
        // and the queries pick the texture of the current eye.
        state.SetCurrentEye(eye);
        RenderTexture* texture = eye == 0 ? left : right;
        EXPECT_EQ(state.GetOrCreateStackTarget(), texture) << eye;
        EXPECT_EQ(state.GetCurrentTarget(), texture) << eye;
        EXPECT_EQ(state.GetFinalTarget(), texture) << eye;
    }
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
    // The device is still told about the camera and finishes the frame, but CopyEyeTextures is
    // left out because the cameras drew into its own textures.
    state.FinishStereoStack();
    EXPECT_TRUE(vr->copies.empty()) << "no stack target to hand over";
    EXPECT_EQ(vr->calls, (std::vector<std::string>{"OnCameraTargetChanged", "BlitEyeTexturesToScreen"}));
}

TEST_F(CameraStereoStacksTest, AnEyeTextureCopyIsLaidOutLikeTheEyesAndHandedToTheDeviceAtTheEnd)
{
    SetAntiAliasing(4);
    GetGraphicsCaps().hasBindMultisampledTexture = false;
    // The copy is flipped when the device's texture origin is at the top or when the eye textures
    // are flipped themselves; either is enough. A sampleable depth carries over from the eyes, and
    // NoResolve and AutoGenerateMips are requested in each row. The sRGB flag is listed but masked
    // out of the comparison.
    struct Case
    {
        bool originIsTop;
        uint32_t eyeFlags;
        uint32_t flags;
    } cases[] = {
        {false, 0, kRTFlagNoResolve | kRTFlagSRGB | kRTFlagAutoGenerateMips},
        {true, 0, kRTFlagFlip | kRTFlagNoResolve | kRTFlagSRGB | kRTFlagAutoGenerateMips},
        {false, kRTFlagFlip, kRTFlagFlip | kRTFlagNoResolve | kRTFlagSRGB | kRTFlagAutoGenerateMips},
        {false, kRTFlagSampleableDepth, kRTFlagSampleableDepth | kRTFlagNoResolve | kRTFlagSRGB | kRTFlagAutoGenerateMips},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().textureOriginIsTop = c.originIsTop;
        vr->eyeTextureDesc.words[kVREyeWordFlags] = int32_t(c.eyeFlags);
        // The device is shared by the rows, so its record is emptied to keep the count of one copy
        // below valid for each of them.
        vr->copies.clear();
        vr->calls.clear();
        CameraStackRenderingState state;
        state.InitForStack(StereoStack(true), true);
        ASSERT_EQ(state.GetTargetType(), kStackTargetStereoEyeCopy);
        // With the right eye current, the final target has to be the right eye's texture, while
        // rendering goes to the one stack target.
        state.SetCurrentEye(1);
        RenderTexture* target = state.GetOrCreateStackTarget();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(RequestedFlags(*target), c.flags & ~uint32_t(kRTFlagSRGB)) << c.originIsTop << " " << c.eyeFlags;
        EXPECT_EQ(target->GetDesc().width, 200);
        EXPECT_EQ(target->GetDesc().height, 100);
        // The 4 samples come from the quality level set at the top of the test; width and height
        // come from the eye textures.
        EXPECT_EQ(target->GetDesc().antiAliasing, 4);
        EXPECT_EQ(state.GetCurrentTarget(), target);
        EXPECT_EQ(state.GetFinalTarget(), right) << "the stack ends in the eye textures";
        state.FinishStereoStack();
        ASSERT_EQ(vr->copies.size(), 1u);
        EXPECT_EQ(vr->copies[0].left, target);
        EXPECT_EQ(vr->copies[0].flags, 1) << "marked as a copy of the eye textures";
        EXPECT_EQ(vr->calls, (std::vector<std::string>{"CopyEyeTextures", "OnCameraTargetChanged", "BlitEyeTexturesToScreen"}));
        state.ReleaseStackTargets();
    }
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}

TEST_F(CameraStereoStacksTest, AStackOnPartOfTheEyesSizesItsTargetsByItsShareOfTheEyeTextures)
{
    // An odd width makes the rounding visible: half of 101 is 50.5, which becomes 51, while the
    // full height share leaves 80 unchanged. Two slices and the array dimension must survive the
    // scaling.
    vr->eyeTextureDesc.width = 101;
    vr->eyeTextureDesc.height = 80;
    vr->eyeTextureDesc.volumeDepth = 2;
    vr->eyeTextureDesc.words[kVREyeWordDimension] = kTexDim2DArray;
    CameraStackRenderingState state;
    state.InitForStack(StereoStack(false, Rectf(0, 0, 0.5f, 1)), true);
    ASSERT_EQ(state.GetTargetType(), kStackTargetStereoIntermediate);

    RenderTexture* target = state.GetOrCreateStackTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetDesc().width, 51) << "50.5 rounds up";
    EXPECT_EQ(target->GetDesc().height, 80);
    EXPECT_EQ(target->GetDesc().volumeDepth, 2);
    EXPECT_EQ(target->GetDesc().dimension, kTexDim2DArray);
    // Unlike a copy of the eye textures, the stereo intermediate is requested without NoResolve.
    EXPECT_EQ(RequestedFlags(*target), uint32_t(kRTFlagFlip | kRTFlagAutoGenerateMips));

    // A size of -1 stands for the stack's share of the eyes, 51x80. An explicit 16x8 is taken as
    // it is and not scaled by the viewport; both still get the eyes' array layout.
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{-1, -1, 51, 80}, {16, 8, 16, 8}};
    // Types 3 and 4 pick cases 0 and 1. Each case needs a type of its own, since a second request
    // for a filled slot would return the first texture.
    for (int type = 3; type < 5; ++type)
    {
        const Case& c = cases[type - 3];
        RenderTexture* temporary = state.GetTemporaryBuiltinRenderTexture(type, c.width, c.height, 2, 0, 0, 0, 1);
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->GetDesc().width, c.expectedWidth);
        EXPECT_EQ(temporary->GetDesc().height, c.expectedHeight);
        EXPECT_EQ(temporary->GetDesc().volumeDepth, 2) << "one slice per eye";
        EXPECT_EQ(temporary->GetDesc().dimension, kTexDim2DArray);
    }
    state.FinishStereoStack();
    ASSERT_EQ(vr->copies.size(), 1u);
    // The stack target is handed over here too, but it is not marked as a copy of the eye
    // textures, because the stack covers just part of them.
    EXPECT_EQ(vr->copies[0].flags, 0);
    // Three textures go back at this point: the stack target and the temporaries of types 3 and 4.
    state.ReleaseStackTargets();
    EXPECT_EQ(pool.GetInUseTextureCount(), 0u);
}
