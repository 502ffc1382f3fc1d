/*
 * Exercises the Cardboard adapter against a fake Google VR plug-in and a fake integration class,
 * without a headset or a real swap chain. The fixture publishes its fake through a global, and the
 * integration's load method copies a table of lambdas into the adapter, so plug-in calls land in
 * the fixture's data. Tests then drive the callbacks that initialisation left in the
 * configuration, by event number, and check the fields, the buffers and the ordered list of noted
 * calls. Device, wait function, clock and registry hooks are process-wide, so each test has to put
 * back what it replaces.
 */
#include "Modules/XR/VR/Daydream/VRDaydream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/XR/Subsystems/Input/XRInputDevice.h"
#include "Platform/Foundation/TestRuntimeClass.h"
#include "Modules/XR/XRPluginLoading.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Modules/XR/VR/VRDevice.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/VRInputState.h"
#include "Modules/XR/VR/VRSplashScreen.h"

using namespace VRDaydreamCalls;

namespace
{
// The Google VR plug-in behind the table: a context, viewports, a swap chain of three
// framebuffers, a head at the origin and eyes 3.2 cm to each side.
struct FakeGvr
{
    std::vector<std::string> calls;
    int context = 0;
    int list = 0;
    int viewports[8] = {};
    int viewportCount = 0;
    int descriptions[4] = {};
    int descriptionCount = 0;
    int swapChain = 0;
    int frame = 0;
    // Number of acquisitions that still succeed. It is decremented on failing attempts too, so it
    // runs below zero while the adapter waits and has to be set again, not incremented, to make
    // frames available.
    int framesReady = 1000;
    const char* vendor = "Google";
    const char* model = "Cardboard v2";
    // Width in the low 32 bits and height in the high 32: 2000 x 1000 for both eyes side by side,
    // which gives 1000 x 1000 for each eye.
    uint64_t targetSize = uint64_t(2000) | uint64_t(1000) << 32;
    // Half-angles in degrees in the order left, right, bottom, top. All four differ, so a swapped
    // pair shows up in the projection and aspect checks.
    float eyeFieldOfView[4] = {40.0f, 35.0f, 30.0f, 45.0f};
    std::vector<uint64_t> descriptionSizes;
    int32_t lastDescriptionCount = 0;
    bool createContextFails = false;
    // 0: the identity; 1: d(x) = 0.5 x + 0.25 per coordinate.
    int distortion = 0;
};
// The table holds plain function pointers, so its lambdas cannot capture the fixture and reach the
// fake through this pointer. It must be set before the first plug-in call and stay set until the
// adapter has shut down.
FakeGvr* s_Gvr = nullptr;

// Records a call in the order it was made. Some tests compare the whole list for equality, so
// noting a further entry, or dropping one, changes what they must expect.
void Note(const std::string& call)
{
    s_Gvr->calls.push_back(call);
}

// Stores a call under the table's common pointer type. Calling through that type is valid only
// after casting back to the exact signature, which is why each lambda is first cast to its typedef
// from VRDaydreamCalls.
template<typename Function>
void Set(VRDaydreamPluginTable& table, int index, Function function)
{
    table.entries[index] = reinterpret_cast<void (*)()>(function);
}

// Builds the table the integration hands over. Value initialisation leaves the entries not set
// below null, among them the multiview, sample count and colour format calls; a test that needs
// one of them has to add it here.
VRDaydreamPluginTable MakeTable()
{
    VRDaydreamPluginTable table{};
    Set(table, kGvrCreateContext, static_cast<CreateContext>([]() -> void* { return s_Gvr->createContextFails ? nullptr : &s_Gvr->context; }));
    // Destroy calls take the address of the caller's handle and null it, so a caller that keeps
    // using its own variable sees that the object is gone.
    Set(table, kGvrDestroyContext, static_cast<DestroyObject>([](void** context) {
        Note("destroy context");
        *context = nullptr;
    }));
    Set(table, kGvrInitializeGraphics, static_cast<ContextCall>([](void*) { Note("init graphics"); }));
    Set(table, kGvrGetRecommendedViewports, static_cast<ContextAndObject>([](void*, void*) {}));
    Set(table, kGvrGetRecommendedTargetSize, static_cast<TargetSize>([](void*) { return s_Gvr->targetSize; }));
    // Handles are addresses of array slots. The index wraps after eight, so a ninth viewport gets
    // the first one's address again; nothing is stored in the slots.
    Set(table, kGvrCreateViewport, static_cast<CreateObject>([](void*) -> void* { return &s_Gvr->viewports[s_Gvr->viewportCount++ % 8]; }));
    Set(table, kGvrDestroyViewport, static_cast<DestroyObject>([](void** viewport) { *viewport = nullptr; }));
    Set(table, kGvrGetViewportFieldOfView, static_cast<GetFieldOfView>([](void*, float* fov) { std::memcpy(fov, s_Gvr->eyeFieldOfView, sizeof(float) * 4); }));
    Set(table, kGvrCreateViewportList, static_cast<CreateObject>([](void*) -> void* { return &s_Gvr->list; }));
    Set(table, kGvrDestroyViewportList, static_cast<DestroyObject>([](void** list) { *list = nullptr; }));
    Set(table, kGvrGetListItem, static_cast<ListItem>([](void*, int32_t, void*) {}));
    Set(table, kGvrSetListItem, static_cast<ListItem>([](void*, int32_t, void*) {}));
    Set(table, kGvrSetSourceRect, static_cast<SetSourceRect>([](float, float right, float, float, void*) { Note("source rect " + std::to_string(right)); }));
    Set(table, kGvrCreateBufferDescription, static_cast<CreateObject>([](void*) -> void* { return &s_Gvr->descriptions[s_Gvr->descriptionCount++ % 4]; }));
    Set(table, kGvrDestroyBufferDescription, static_cast<DestroyObject>([](void** description) { *description = nullptr; }));
    Set(table, kGvrSetBufferDescriptionSize, static_cast<SetObjectSize>([](void*, uint64_t size) { s_Gvr->descriptionSizes.push_back(size); }));
    Set(table, kGvrCreateSwapChain, static_cast<CreateSwapChain>([](void*, void**, int32_t count) -> void* {
        Note("create swap chain");
        s_Gvr->lastDescriptionCount = count;
        return &s_Gvr->swapChain;
    }));
    Set(table, kGvrDestroySwapChain, static_cast<DestroyObject>([](void** swapChain) {
        Note("destroy swap chain");
        *swapChain = nullptr;
    }));
    // The post-decrement compares the old value: with 1 left this attempt succeeds and the next
    // one answers null.
    Set(table, kGvrAcquireFrame, static_cast<AcquireFrame>([](void*) -> void* { return s_Gvr->framesReady-- > 0 ? &s_Gvr->frame : nullptr; }));
    Set(table, kGvrBindFrame, static_cast<BindFrame>([](void*) {}));
    // Buffer 0 is framebuffer 40 and buffer 1 is 41, whichever frame is asked. The eye texture and
    // frame counter checks depend on these numbers.
    Set(table, kGvrGetFramebuffer, static_cast<GetFramebuffer>([](void*, int32_t buffer) { return 40 + buffer; }));
    // Submitting nulls the caller's frame handle, so the adapter has to acquire another frame
    // before it can submit again.
    Set(table, kGvrSubmitFrame, static_cast<SubmitFrame>([](void** frame, void*, const float*) {
        Note("submit");
        *frame = nullptr;
    }));
    Set(table, kGvrGetTimeNanoseconds, static_cast<GetTime>([]() -> int64_t { return 1000; }));
    // The identity reads the same in row-major and column-major order, so the engine's matrix can
    // be copied into the plug-in's layout without a transpose.
    Set(table, kGvrGetHeadMatrix, static_cast<GetHeadMatrix>([](void*, int64_t, float* matrix) {
        const Matrix4x4f identity = Matrix4x4f::identity;
        std::memcpy(matrix, identity.GetPtr(), sizeof(float) * 16);
    }));
    Set(table, kGvrApplyNeckModel, static_cast<ApplyNeckModel>([](void*, const float* in, int32_t, float* out) { std::memcpy(out, in, sizeof(float) * 16); }));
    Set(table, kGvrPauseTracking, static_cast<ContextCall>([](void*) { Note("pause"); }));
    Set(table, kGvrResumeTracking, static_cast<ContextCall>([](void*) { Note("resume"); }));
    Set(table, kGvrRefreshViewerProfile, static_cast<ContextCall>([](void*) { Note("refresh"); }));
    Set(table, kGvrRecenterTracking, static_cast<ContextCall>([](void*) { Note("recentre"); }));
    Set(table, kGvrGetViewerVendor, static_cast<GetText>([](void*) { return s_Gvr->vendor; }));
    Set(table, kGvrGetViewerModel, static_cast<GetText>([](void*) { return s_Gvr->model; }));
    Set(table, kGvrGetEyeFromHeadMatrix, static_cast<GetEyeFromHead>([](void*, int32_t eye, float* matrix) {
        // Row-major: the head seen from the left eye sits 3.2 cm to its right.
        Matrix4x4f identity = Matrix4x4f::identity;
        std::memcpy(matrix, identity.GetPtr(), sizeof(float) * 16);
        // Element 3 is the x translation in a row-major matrix. This is eye from head, so the
        // eye's place in head space is the inverse: +0.032 here puts the left eye at x = -0.032.
        matrix[3] = eye == 0 ? 0.032f : -0.032f;
    }));
    // Writes three x, y pairs, all with the same result, so a test's outcome does not depend on
    // which of the three is read. Mode 2 sends every point to (0.9, 0.9).
    Set(table, kGvrDistortPoint, static_cast<DistortPoint>([](void*, int32_t, const float* point, float* three) {
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 2; ++c)
                three[i * 2 + c] = s_Gvr->distortion == 0 ? point[c] : s_Gvr->distortion == 1 ? point[c] * 0.5f + 0.25f : 0.9f;
    }));
    return table;
}

// Ends a wait at its first step, so a test that runs out of frames neither sleeps nor loops unless
// it installs another wait function.
bool StopWaiting()
{
    return false;
}

// Owns the fake plug-in, the recording graphics device and the configuration for one test. Nothing
// is initialised by the constructor, so a test can change the fake or the renderer first and then
// call Initialise.
class VRDaydreamTest : public ::testing::Test
{
protected:
    VRDaydreamTest()
    {
        s_Gvr = &gvr;
        // Fields the adapter does not write read as zero, which lets a test tell them from the
        // non-zero values it expects.
        std::memset(&configuration, 0, sizeof(configuration));
        SetDaydreamFrameWait(&StopWaiting);
        SetGfxDevice(&gfx);
        SetRealGfxDevice(&gfx);
    }
    ~VRDaydreamTest() override
    {
        // Shutdown comes first because it still calls the plug-in, whose destroy entry notes the
        // call through s_Gvr. Clearing the pointer or the devices earlier would leave that call
        // without its target.
        ShutdownDaydream();
        SetDaydreamFrameWait(nullptr);
        SetDaydreamFrameClock(nullptr);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        s_Gvr = nullptr;
    }
    void InstallIntegration()
    {
        // Assignment alone would construct the new class while the old one of the same name still
        // exists, so the old one is released first. This matters for a test that initialises
        // twice.
        integration.reset();
        integration = std::make_unique<TestRuntimeClass>(kCardboardIntegrationClass);
        // Stands in for the integration's loader: the first argument wraps a pointer to the
        // adapter's table, which is filled in place, and the second wraps the plug-in's name, kept
        // for the tests.
        integration->AddMethod("loadPlugin:withName:", [this](const FoundationObjectRef& table, const FoundationObjectRef& name) {
            loadedName = static_cast<const char*>(name->pointerValue());
            *static_cast<VRDaydreamPluginTable*>(const_cast<void*>(table->pointerValue())) = MakeTable();
            return FoundationObject::NumberWithBool(true);
        });
        integration->AddMethod("setEnableTransitionView:");
        integration->AddMethod("onVRChangedEnableStatus:");
    }
    bool Initialise()
    {
        InstallIntegration();
        return InitializeCardboard(&configuration);
    }

    FakeGvr gvr;
    RecordingGfxDevice gfx;
    VRDeviceConfiguration configuration;
    // Null until InstallIntegration runs; the first test relies on that for the case without an
    // integration class.
    std::unique_ptr<TestRuntimeClass> integration;
    std::string loadedName;
};
} // namespace

// The first attempt has no integration class; the second has one but gets a null context. The
// loaded name shows that the second attempt reached the plug-in before it failed.
TEST_F(VRDaydreamTest, WithoutTheIntegrationOrAContextInitialisationFailsAndLeavesNoAdapter)
{
    EXPECT_FALSE(InitializeCardboard(&configuration));
    EXPECT_FALSE(IsDaydreamInitialized());
    gvr.createContextFails = true;
    EXPECT_FALSE(Initialise());
    EXPECT_FALSE(IsDaydreamInitialized());
    EXPECT_EQ(loadedName, "gvr");
}

TEST_F(VRDaydreamTest, CardboardFillsItsConfigurationAndNamesTheHeadsetAfterTheViewerModel)
{
    ASSERT_TRUE(Initialise());
    EXPECT_TRUE(IsDaydreamInitialized());
    // Widens every field to 64 bits so that flags, modes and counts of different types fit one
    // table, with a name to print when one of them differs.
    struct Field
    {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    const VRDeviceConfiguration& c = configuration;
    const Field fields[] = {
        {"164", c.flag164, 0}, {"165 (daydream)", c.flag165, 0}, {"sync", c.renderThreadSyncMode, 2}, {"metal flush", c.metalFlushMode, 0},
        {"186", c.updateWhileInactive, 1}, {"178", c.eyePosesFromInputTracking, 1}, {"179", c.hasDeviceFieldOfView, 1},
        {"180", c.stereoAspectIsAspectRatio, 1}, {"181", c.hasDeviceStereoSeparation, 1}, {"mirror locked", c.mirrorBlitModeLocked, 1},
        {"mirror (not Metal)", c.mirrorBlitMode, 0}, {"layouts", c.eyeTextureLayoutMask, 1}, {"buffers", c.eyeTextureBufferCount, 1},
        {"colour without player settings", c.eyeTextureColorFormat, 4}, {"depth of setting 0", c.eyeTextureDepthFormat, 2},
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.value, field.expected) << field.name;
    // Stored as an offset from 1, so -0.3 means an initial render scale of 0.7.
    EXPECT_FLOAT_EQ(c.initialRenderScaleMinusOne, -0.3f);
    EXPECT_EQ(c.nativeDevicePointer, &gvr.context);
    EXPECT_NE(c.eyeTextureCreated, nullptr);
    EXPECT_TRUE(c.eyeTextureReleased(0, 0, false));
    EXPECT_EQ(c.hook440(1, 2), 0);

    uint32_t ids[3];
    GetDaydreamInputIds(ids);
    // The second argument is the text's length without its terminator: 12 for the viewer model, 25
    // and 24 for the controllers. The order is headset, right, left.
    EXPECT_EQ(ids[0], XRInputUsageId("Cardboard v2", 12));
    EXPECT_EQ(uint32_t(c.headsetInputDeviceId), ids[0]);
    EXPECT_EQ(ids[1], XRInputUsageId("Daydream Controller Right", 25));
    EXPECT_EQ(ids[2], XRInputUsageId("Daydream Controller Left", 24));

    ShutdownDaydream();
    gvr.model = nullptr;
    // Clears the id left by the first initialisation, so the value checked below has to come from
    // the second one.
    std::memset(&configuration, 0, sizeof(configuration));
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(configuration.headsetInputDeviceId, 9) << "no viewer model";
}

TEST_F(VRDaydreamTest, OnMetalThePluginPresentsThroughTheMirrorAndNoSwapChainIsMade)
{
    // The renderer is switched before Initialise because the mirror mode is among the values
    // checked straight after it.
    gfx.SetRenderer(kGfxRendererMetal);
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(configuration.mirrorBlitMode, 5);
    const int32_t surface[3] = {1000, 1000, 1};
    // Starts non-null so that the null found afterwards proves the callback cleared it.
    void* texture = &gvr;
    EXPECT_FALSE(configuration.eyeTextureCreated(0, 0, 0, 1, surface, &texture));
    EXPECT_EQ(texture, nullptr);
    configuration.renderThreadEvent(4, 0, nullptr);
    EXPECT_EQ(std::count(gvr.calls.begin(), gvr.calls.end(), "create swap chain"), 0);
}

namespace
{
// Offsets the framebuffer by 700, so the result shows which framebuffer was asked about: eye 0
// goes through 40 to 740 and eye 1 through 41 to 741.
uint32_t TextureOfTestFramebuffer(uint32_t framebuffer)
{
    return 700 + framebuffer;
}
} // namespace

// Each eye renders into the texture behind the framebuffer the plug-in's frame has for
// it, as the graphics layer finds it; without a layer that answers there is none.
TEST_F(VRDaydreamTest, AnEyeTextureIsTheTextureBehindTheFramesFramebufferForThatEye)
{
    ASSERT_TRUE(Initialise());
    const int32_t surface[3] = {1000, 1000, 0};
    GfxNativeQueries queries;
    queries.framebufferColorTexture = &TextureOfTestFramebuffer;
    SetGfxNativeQueries(queries);
    struct Case { int32_t eye; uintptr_t texture; };
    for (const Case& c : {Case{0, 740}, Case{1, 741}})
    {
        void* texture = nullptr;
        EXPECT_TRUE(configuration.eyeTextureCreated(c.eye, 0, 0, 1, surface, &texture)) << c.eye;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(texture), c.texture) << c.eye;
    }
    // An empty set of queries covers the case where nothing answers, and also removes this test's
    // function from the process-wide setting.
    SetGfxNativeQueries(GfxNativeQueries());
    void* texture = &gvr;
    EXPECT_TRUE(configuration.eyeTextureCreated(1, 0, 0, 1, surface, &texture));
    EXPECT_EQ(texture, nullptr) << "no graphics layer answers";
}

TEST_F(VRDaydreamTest, EyesSitEitherSideOfTheHeadAndTheCentreBetweenThem)
{
    ASSERT_TRUE(Initialise());
    configuration.deviceEvent(0, 0); // the head pose
    VRNodeState records[6];
    // The pattern marks untouched memory, so the check on record 4 can see that the controllers'
    // records were skipped even though room for six was offered.
    std::memset(records, 0x5a, sizeof(records));
    configuration.updateNodeStates(records, 6);
    const char* const names[] = {"Left Eye", "Right Eye", "Center Eye", "Head"};
    // Each eye is the negated translation of its eye-from-head matrix, and the centre is the
    // midpoint: (-0.032 + 0.032) / 2 = 0.
    const float x[] = {-0.032f, 0.032f, 0.0f, 0.0f};
    uint32_t ids[3];
    GetDaydreamInputIds(ids);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(records[i].name, names[i]);
        EXPECT_EQ(records[i].nodeKind, i);
        EXPECT_EQ(uint32_t(records[i].uniqueId), ids[0]);
        EXPECT_EQ(records[i].availableFields, 3u);
        EXPECT_EQ(records[i].tracked, 1);
        EXPECT_NEAR(records[i].position[0], x[i], 1e-6f) << names[i];
        EXPECT_NEAR(records[i].position[2], 0.0f, 1e-6f) << names[i];
        EXPECT_NEAR(records[i].rotation[3], 1.0f, 1e-6f) << names[i];
    }
    EXPECT_EQ(records[4].uniqueId, 0x5a5a5a5a) << "the controllers' records are not written";
}

TEST_F(VRDaydreamTest, EyeProjectionsAreFrustaOfTheViewportsFieldOfView)
{
    ASSERT_TRUE(Initialise());
    const auto t = [](float degrees) { return std::tan(degrees / 360.0f * 2.0f * 3.1415927f); };
    // Index 2 is expected to give the same frustum as the two eyes, since the fake answers one
    // field of view for every viewport. Index 3 is refused below.
    for (int32_t eye : {0, 1, 2})
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        ASSERT_TRUE(configuration.overrideEyeProjection(eye, matrix.GetPtr(), 0.5f, 100.0f));
        Matrix4x4f expected = Matrix4x4f::identity;
        // A frustum takes extents on the near plane, so each tangent is scaled by the near
        // distance 0.5: the left edge is -tan(40°) x 0.5, about -0.42, and the top is tan(45°) x
        // 0.5 = 0.5.
        expected.SetFrustum(-t(40.0f) * 0.5f, t(35.0f) * 0.5f, -t(30.0f) * 0.5f, t(45.0f) * 0.5f, 0.5f, 100.0f);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(matrix[i], expected[i]) << "eye " << eye << " element " << i;
    }
    Matrix4x4f unused;
    EXPECT_FALSE(configuration.overrideEyeProjection(3, unused.GetPtr(), 0.5f, 100.0f));
}

TEST_F(VRDaydreamTest, TheModelNameJoinsVendorAndModelWithinItsFieldAndTheFieldOfViewIsTheWidest)
{
    ASSERT_TRUE(Initialise());
    const std::string longModel(80, 'm');
    // Only the pointer is stored, so the string must outlive the refresh that reads it.
    gvr.model = longModel.c_str();
    configuration.refreshConfiguration(&configuration);
    // The joined text has 9 + 80 = 89 characters and is cut to 63 followed by a terminator, so 54
    // of the 80 letters remain.
    EXPECT_EQ(std::string(configuration.modelName), ("Google - " + longModel).substr(0, 63));
    // Twice the widest half-angle: the top's 45 degrees gives 90. The aspect is then the tangent
    // of half the horizontal angle, 75 / 2 = 37.5 degrees, over tan(45°), about 0.77.
    EXPECT_FLOAT_EQ(configuration.fieldOfView, 90.0f);
    const float expectedAspect = std::tan((40.0f + 35.0f) / 360.0f * 2.0f * 3.1415927f * 0.5f) / std::tan(90.0f / 360.0f * 2.0f * 3.1415927f * 0.5f);
    EXPECT_FLOAT_EQ(configuration.aspectRatio, expectedAspect);
}

TEST_F(VRDaydreamTest, TheDistortionGridHasTwoTrianglesPerCellAndUndistortsItsPoints)
{
    ASSERT_TRUE(Initialise());
    float positions[12] = {};
    float uvs[12] = {};
    uint32_t indices[12] = {};
    // Three by two points make 6 points with two floats each, and two cells with 6 indices each,
    // so all three arrays hold 12 elements.
    configuration.distortionMesh(0, 3, 2, positions, uvs, indices);
    const float expectedUVs[12] = {0, 0, 0.5f, 0, 1, 0, 0, 1, 0.5f, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(uvs[i], expectedUVs[i]) << i;
        EXPECT_EQ(positions[i], expectedUVs[i]) << "an identity distortion keeps every point";
    }
    // Points are numbered row by row, so with a the cell's first corner and rows of 3 the
    // triangles are a+4, a+1, a and a, a+3, a+4. Cell 0 gives 4 1 0, 0 3 4; cell 1 gives 5 2 1, 1
    // 4 5.
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 12), (std::vector<uint32_t>{4, 1, 0, 0, 3, 4, 5, 2, 1, 1, 4, 5}));

    struct Case
    {
        float x, y;
    };
    gvr.distortion = 1;
    // The exact answer is x = 2 (t - 0.25): 0.5 stays 0.5, while 0.3 comes from 0.1 and 0.7 from
    // 0.9. Different targets for x and y show that the coordinates are solved separately.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{0.3f, 0.7f}, Case{0.7f, 0.4f}})
    {
        const float target[2] = {c.x, c.y};
        float found[2] = {};
        UndistortDaydreamPoint(0, target, 0.001f, found);
        // Distorts the found point again instead of comparing it with the exact source, since the
        // tolerance applies to the distorted result. The extra 0.0001 leaves room for float
        // rounding.
        EXPECT_NEAR(found[0] * 0.5f + 0.25f, c.x, 0.0011f) << c.x << ", " << c.y;
        EXPECT_NEAR(found[1] * 0.5f + 0.25f, c.y, 0.0011f) << c.x << ", " << c.y;
    }

    // A lens that sends every point to one place is never undistorted: the search stops at
    // its step bound with finite values, also from a target on the zero edge.
    gvr.distortion = 2;
    // With a constant distortion two samples never differ, so a secant step that divided by their
    // difference would give infinity or NaN.
    for (const Case& c : {Case{0.0f, 0.3f}, Case{0.5f, 0.5f}})
    {
        const float target[2] = {c.x, c.y};
        float found[2] = {};
        UndistortDaydreamPoint(0, target, 0.001f, found);
        EXPECT_TRUE(std::isfinite(found[0]) && std::isfinite(found[1])) << c.x << ", " << c.y;
    }
}

TEST_F(VRDaydreamTest, MainThreadEventsRecentreRescaleAndShutDown)
{
    ASSERT_TRUE(Initialise());
    EXPECT_FALSE(configuration.distortionMaterial(nullptr));
    configuration.deviceEvent(17, 1);
    EXPECT_FALSE(configuration.distortionMaterial(nullptr)) << "pausing changes nothing";
    configuration.deviceEvent(17, 0);
    EXPECT_TRUE(configuration.distortionMaterial(nullptr)) << "a resume may bring another viewer";
    EXPECT_FALSE(configuration.distortionMaterial(nullptr)) << "told once";
    configuration.deviceEvent(15, 0);
    configuration.deviceEvent(18, 0);
    configuration.deviceEvent(11, 0);
    configuration.deviceEvent(12, 0);
    // Asserted, not expected, because the lines below index the list. Entry 0 belongs to the
    // plug-in load during initialisation, so the events' calls start at 1.
    ASSERT_GE(integration->GetPerformed().size(), 4u);
    EXPECT_EQ(integration->GetPerformed()[1].selector, "setEnableTransitionView:");
    EXPECT_EQ(integration->GetPerformed()[2].selector, "onVRChangedEnableStatus:");
    EXPECT_TRUE(integration->GetPerformed()[2].first->boolValue());
    EXPECT_FALSE(integration->GetPerformed()[3].first->boolValue());
    configuration.deviceEvent(16, 0);
    EXPECT_FALSE(IsDaydreamInitialized());
    // The exact list also shows that event 17 on the main thread reaches neither the plug-in's
    // pause nor its resume; those belong to the render thread's event 6.
    EXPECT_EQ(gvr.calls, (std::vector<std::string>{"recentre", "destroy context"}));
}

TEST_F(VRDaydreamTest, TheRenderThreadMakesTheSwapChainAtTheWindowAndSubmitsEachFrame)
{
    ASSERT_TRUE(Initialise());
    std::vector<std::string> hooks;
    // The hooks are plain function pointers and cannot capture the local vector, so they reach it
    // through a static, which is cleared at the end because the vector dies with the test.
    static std::vector<std::string>* s_Hooks = nullptr;
    s_Hooks = &hooks;
    VRRenderThreadHooks around{[] { s_Hooks->push_back("before"); }, [] { s_Hooks->push_back("after"); }};

    configuration.renderThreadEvent(4, 0, &around);
    EXPECT_EQ(hooks, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(gvr.lastDescriptionCount, 2) << "one buffer description per eye without multiview";
    // The recommended 2000 x 1000 target is halved in width, so both descriptions are 1000 x 1000,
    // packed with the width in the low half.
    EXPECT_EQ(gvr.descriptionSizes, (std::vector<uint64_t>{uint64_t(1000) | uint64_t(1000) << 32, uint64_t(1000) | uint64_t(1000) << 32}));
    EXPECT_EQ(std::count(gvr.calls.begin(), gvr.calls.end(), "init graphics"), 1);

    // The eye textures find the frame's framebuffers; the frame start tells the device.
    const int32_t surface[3] = {1000, 1000, 0};
    // The second argument, 1, is the buffer index that the frame counter is expected to report
    // later, when the next frame again answers framebuffer 40 for this eye. A null texture pointer
    // is accepted.
    EXPECT_TRUE(configuration.eyeTextureCreated(0, 1, 0, 1, surface, nullptr));
    configuration.deviceEvent(2, 0);
    EXPECT_EQ(configuration.eyeTextureWidth, 1000u);
    EXPECT_EQ(configuration.eyeTextureHeight, 1000u);

    gvr.calls.clear();
    // Event 2 submits the frame in hand and then acquires the next, so submit is the first call
    // noted after the list was cleared.
    configuration.renderThreadEvent(2, 0, &around);
    EXPECT_EQ(gvr.calls.front(), "submit");
    configuration.deviceEvent(2, 0);
    EXPECT_EQ(configuration.frameCounter, 1u) << "the acquired frame's framebuffer is buffer 1's";

    gvr.calls.clear();
    configuration.renderThreadEvent(6, 1, &around);
    configuration.renderThreadEvent(2, 0, &around);
    EXPECT_EQ(gvr.calls, (std::vector<std::string>{"pause"})) << "a paused plug-in submits nothing";
    configuration.renderThreadEvent(6, 0, &around);
    configuration.renderThreadEvent(5, 0, &around);
    // The frame still in hand is submitted before the swap chain it came from is destroyed.
    EXPECT_EQ(gvr.calls, (std::vector<std::string>{"pause", "resume", "refresh", "submit", "destroy swap chain"}));

    // The list was last cleared before the pause, so the zero count below covers this second start
    // as well.
    configuration.renderThreadEvent(4, 0, &around);
    EXPECT_EQ(std::count(gvr.calls.begin(), gvr.calls.end(), "init graphics"), 0) << "the plug-in's graphics start once";
    s_Hooks = nullptr;
}

namespace
{
double s_FakeNow = 0.0;
int s_FrameWaits = 0;
double FakeNow()
{
    return s_FakeNow;
}
// Advances the fake clock by the 0.01 s of the default sleep and asks to go on, so the time budget
// is what has to end the wait.
bool StepFakeClock()
{
    ++s_FrameWaits;
    s_FakeNow += 0.01;
    return true;
}
} // namespace

TEST_F(VRDaydreamTest, APluginWithoutAFrameForTheWholeBudgetHasTheFrameSkipped)
{
    ASSERT_TRUE(Initialise());
    VRRenderThreadHooks around{nullptr, nullptr};
    configuration.renderThreadEvent(4, 0, &around);
    const int32_t surface[3] = {1000, 1000, 0};
    ASSERT_TRUE(configuration.eyeTextureCreated(0, 0, 0, 1, surface, nullptr));
    s_FakeNow = 0.0;
    s_FrameWaits = 0;
    SetDaydreamFrameClock(&FakeNow);
    SetDaydreamFrameWait(&StepFakeClock);

    // Set after the eye texture exists, so a frame can be obtained during set-up and the shortage
    // begins with the next acquisition.
    gvr.framesReady = 0;
    {
        LogCapture log;
        configuration.renderThreadEvent(2, 0, &around);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
        EXPECT_TRUE(log.Contains("the frame is skipped"));
    }
    // A budget of 1.0 s in steps of 0.01 s is 100 waits; one either way is allowed because the
    // summed steps are not exact in binary.
    EXPECT_NEAR(s_FrameWaits, int(kDaydreamFrameWaitBudget / 0.01), 1) << "waited out the budget on the clock, no longer";
    gvr.calls.clear();
    gvr.framesReady = 1000;
    // Nothing was acquired last time, so this event has no frame to submit; it acquires one, which
    // the following event submits.
    configuration.renderThreadEvent(2, 0, &around);
    EXPECT_EQ(std::count(gvr.calls.begin(), gvr.calls.end(), "submit"), 0) << "the skipped frame has nothing to submit";
    configuration.renderThreadEvent(2, 0, &around);
    EXPECT_EQ(std::count(gvr.calls.begin(), gvr.calls.end(), "submit"), 1) << "the next acquired frame is submitted";
}

TEST_F(VRDaydreamTest, TheHeadsetDescribesItsPosesAndControllersAreLeftAlone)
{
    ASSERT_TRUE(Initialise());
    uint32_t ids[3];
    GetDaydreamInputIds(ids);
    NuvroXRInputDeviceDefinition controller;
    configuration.describeInputDevice(int32_t(ids[1]), &controller);
    EXPECT_TRUE(controller.features.empty());

    NuvroXRInputDeviceDefinition headset;
    configuration.describeInputDevice(int32_t(ids[0]), &headset);
    EXPECT_EQ(std::string(headset.name.c_str()), "Daydream HMD");
    EXPECT_EQ(std::string(headset.manufacturer.c_str()), "Google");
    EXPECT_EQ(headset.role, 1);
    ASSERT_EQ(headset.features.size(), 10u);
    EXPECT_EQ(std::string(headset.features[2].name.c_str()), "Device - Position");
    EXPECT_EQ(headset.features[9].type, kNuvroXRInputFeatureTypeRotation);
}

// Works on the registry alone, so it needs no fixture. The list of definitions and the source of
// enabled names are process-wide: the list is emptied before and after, and the source is removed
// at the end.
TEST(VRDaydreamRegistration, TheCardboardDefinitionNamesItsLibrariesAndAUserWhoIsAlwaysThere)
{
    SetVREnabledDeviceNamesSource([] {
        dynamic_array<core::string> names(kMemVR);
        names.push_back(core::string("cardboard"));
        return names;
    });
    ClearVRDeviceDefinitions();
    EXPECT_STREQ(RegisterCardboardDevice(), "cardboard");
    const VRDeviceDefinition* definition = FindVRDeviceDefinition("Cardboard");
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->name, "cardboard");
    EXPECT_STREQ(definition->secondName, "Cardboard");
    EXPECT_STREQ(definition->libraryNames[0], "gvr");
    EXPECT_STREQ(definition->libraryNames[1], "libprotobuf-java-nano");
    EXPECT_STREQ(definition->libraryNames[2], "nuvrogvr");
    EXPECT_EQ(definition->libraryNameCount, 3);
    EXPECT_EQ(definition->byte785, 1);
    EXPECT_EQ(definition->isUserPresent(nullptr), 1);
    EXPECT_EQ(definition->initialize, &InitializeCardboard);
    ClearVRDeviceDefinitions();
    SetVREnabledDeviceNamesSource(nullptr);
}

namespace
{
VRSplashScreenParameters s_SplashParameters;
// Keeps a copy of the parameters the device asks for and answers null, so no splash screen is
// made.
VRSplashScreen* NoteSplashParameters(const VRSplashScreenParameters& parameters)
{
    s_SplashParameters = parameters;
    return nullptr;
}
} // namespace

TEST_F(VRDaydreamTest, TheDevicesSplashStandsStillFartherAwayFadesAndQuitsOnEscape)
{
    VRDeviceDefinition definition;
    std::memset(&definition, 0, sizeof(definition));
    std::strcpy(definition.name, "cardboard");
    VRDevice device(definition);
    // Made current before Initialise, so the adapter can find the device while it sets up, and
    // before the splash is requested from that same device.
    SetIVRDevice(&device);
    SetBuiltinVRSplashScreenMaker(&NoteSplashParameters);
    ASSERT_TRUE(Initialise());
    device.CreateSplashScreen();
    SetBuiltinVRSplashScreenMaker(nullptr);
    // The device is local to this test, while the fixture's shutdown runs after the test body has
    // ended, so the pointer must not outlive it.
    SetIVRDevice(nullptr);
    EXPECT_EQ(s_SplashParameters.followMode, 0);
    EXPECT_TRUE(s_SplashParameters.loadAsynchronously);
    EXPECT_EQ(s_SplashParameters.duration, 4.5f);
    EXPECT_EQ(s_SplashParameters.distance, 2.0f);
    EXPECT_EQ(s_SplashParameters.fadeDuration, 1.5f);
    EXPECT_TRUE(s_SplashParameters.quitOnEscape);
    EXPECT_EQ(s_SplashParameters.backgroundColor, ColorRGBAf(0.3019608f, 0.3019608f, 0.3019608f, 1.0f));
}
