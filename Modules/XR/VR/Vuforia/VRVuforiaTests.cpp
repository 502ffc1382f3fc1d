/*
 * Drives the Vuforia adapter through the callbacks it writes into a VRDeviceConfiguration, with a
 * fake plug-in in place of the wrapper library. A fake integration class copies a table of
 * captureless lambdas into the adapter; they take their answers from the VuforiaPlugin that
 * s_Plugin points at and note some of the calls there. A test that reaches the plug-in therefore
 * needs s_Plugin set first, and the adapter shut down before that object goes away. The fixture
 * does both, while the registration tests work on the global device registry and clear it by hand.
 */
#include "Modules/XR/VR/Vuforia/VRVuforia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/XR/XRSubsystemManager.h"
#include "Platform/Foundation/TestRuntimeClass.h"
#include "Modules/XR/XRPluginLoading.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Modules/XR/VR/VRDeviceRecords.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/VRInputState.h"

namespace
{
// The plug-in behind the table: what it reports and the order it was called in.
struct VuforiaPlugin
{
    // Holds only the calls whose lambdas use Note. Presence, change polls, poses, projections and
    // culling leave no entry, so the expected lists below omit them.
    std::vector<std::string> calls;
    bool distortionChanged = false;
    bool projectionSucceeds = true;
    bool cullingSucceeds = true;
    // Width, then height: 2000 / 1000 gives the aspect ratio of 2 that the device information test
    // expects.
    int32_t screen[2] = {2000, 1000};
    // Radians; their mean is 0.5, the angle the expected field of view is worked out from.
    float angles[2] = {0.6f, 0.4f};
    // The four vertices of a 2 by 2 grid, at the corners of the -1..1 square.
    float meshPositions[12] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    float meshUVs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // The first six indices are the two triangles of the grid's single cell. The 7s name no
    // vertex, so they show up if more than the grid's share is copied.
    uint16_t meshIndices[12] = {0, 1, 2, 2, 1, 3, 7, 7, 7, 7, 7, 7};
    int32_t meshIndexCount = 6;
};
// The table's entries are plain function pointers, most without a context argument, so the lambdas
// find the current fake through this global.
VuforiaPlugin* s_Plugin = nullptr;

// Dereferences s_Plugin unchecked, so a noted entry may only run while a fake is installed.
void Note(const char* call)
{
    s_Plugin->calls.push_back(call);
}

VRVuforiaPluginTable MakeTable()
{
    // Value-initialised, so reserved13 stays null; the thirteen function entries are all assigned
    // below.
    VRVuforiaPluginTable table{};
    table.isUserPresent = [](void* device) -> uint8_t { return device != nullptr ? 1 : 0; };
    table.beginUpdate = [] { Note("begin"); };
    table.endUpdate = [] { Note("end"); };
    table.hasDistortionChanged = [] { return s_Plugin->distortionChanged; };
    table.distortionMeshCopied = [] { Note("copied"); };
    table.getFieldOfView = [](float* angles) {
        Note("fov");
        angles[0] = s_Plugin->angles[0];
        angles[1] = s_Plugin->angles[1];
    };
    table.getScreenSize = [](int32_t* size) {
        Note("screen");
        size[0] = s_Plugin->screen[0];
        size[1] = s_Plugin->screen[1];
    };
    table.getDistortionGridSize = [](uint32_t* columns, uint32_t* rows) {
        Note("grid");
        *columns = 2;
        *rows = 2;
    };
    table.getDistortionMeshes = [](VRVuforiaDistortionMesh* left, VRVuforiaDistortionMesh* right) {
        Note("meshes");
        // The record gets pointers into the fake, not copies, so the fake has to outlive the
        // adapter's use of them.
        left->positions = s_Plugin->meshPositions;
        left->uvs = s_Plugin->meshUVs;
        left->indices = s_Plugin->meshIndices;
        left->indexCount = s_Plugin->meshIndexCount;
        (void)right; // the right eye has no mesh yet
    };
    // Writes only x of each position and y and w of each rotation; the rest keeps what the caller
    // put there. The rotation (0, 0.6, 0, 0.8) has unit length, as 0.36 + 0.64 = 1.
    table.getEyePoses = [](float* leftPosition, float* leftRotation, float* rightPosition, float* rightRotation) {
        leftPosition[0] = -0.032f;
        rightPosition[0] = 0.032f;
        leftRotation[1] = rightRotation[1] = 0.6f;
        leftRotation[3] = rightRotation[3] = 0.8f;
    };
    // Writes the matrix even when it reports failure, so a test can tell whether the adapter drops
    // a failed result. Element 0 identifies the eye: 2 for eye 0, 3 for eye 1.
    table.getEyeProjection = [](int32_t eye, float* matrix) {
        matrix[0] = 2.0f + eye;
        return s_Plugin->projectionSucceeds;
    };
    // Also writes before reporting failure, for the same reason as the projection.
    table.getCullingOverride = [](float* projection, float* transform) {
        projection[5] = 3.0f;
        transform[12] = 1.0f; // a translation of one along x
        return s_Plugin->cullingSucceeds;
    };
    // The argument becomes part of the note, so the call list checks its value as well as its
    // place in the order.
    table.endDeviceInfo = [](int32_t one) { Note(one == 1 ? "done(1)" : "done(?)"); };
    return table;
}

class VRVuforiaTest : public ::testing::Test
{
protected:
    VRVuforiaTest()
    {
        s_Plugin = &plugin;
        // Zeroed so that a callback the adapter does not set reads as null, which the tests check.
        std::memset(&configuration, 0, sizeof(configuration));
    }
    // The destructor body runs before the members are destroyed, so the adapter goes while the
    // fake and the integration are still alive. Clearing s_Plugin earlier would leave the table's
    // lambdas with a null pointer.
    ~VRVuforiaTest() override
    {
        ShutdownVuforia();
        s_Plugin = nullptr;
    }
    // The shell's integration class: fills the table it is handed for the library name.
    void InstallIntegration()
    {
        integration = std::make_unique<TestRuntimeClass>(kVuforiaIntegrationClass);
        // The first argument wraps the address of the adapter's table and the second a C string
        // with the library name. The whole table is overwritten, and the true answer reports that
        // loading succeeded.
        integration->AddMethod("loadPlugin:withName:", [this](const FoundationObjectRef& table, const FoundationObjectRef& name) {
            loadedLibrary = static_cast<const char*>(name->pointerValue());
            *static_cast<VRVuforiaPluginTable*>(const_cast<void*>(table->pointerValue())) = MakeTable();
            return FoundationObject::NumberWithBool(true);
        });
    }
    // The integration has to exist first, because initialising is what calls its load method.
    bool Initialise()
    {
        InstallIntegration();
        return InitializeVuforia(&configuration);
    }

    VuforiaPlugin plugin;
    VRDeviceConfiguration configuration;
    std::unique_ptr<TestRuntimeClass> integration;
    std::string loadedLibrary;
};
} // namespace

// Runs without InstallIntegration, so loading fails. The specific error comes first and the
// general one second.
TEST_F(VRVuforiaTest, WithoutTheIntegrationInitialisationLogsBothErrorsAndLeavesNoAdapter)
{
    LogCapture log;
    EXPECT_FALSE(InitializeVuforia(&configuration));
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].message, "VRVuforia: Loading Vuforia Plugin failed.");
    EXPECT_EQ(log.Records()[1].message, "VRVuforia: Initialization failed, can't initialize VRVuforia.");
    EXPECT_EQ(log.CountOfType(kLogTypeError), 2);
    EXPECT_FALSE(IsVuforiaInitialized());
    EXPECT_EQ(GetVuforiaPluginTable(), nullptr);
    EXPECT_EQ(configuration.deviceEvent, nullptr) << "the configuration is untouched";
}

TEST_F(VRVuforiaTest, InitialisationLoadsTheWrapperAndFillsTheFixedConfiguration)
{
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(loadedLibrary, "VuforiaWrapper");
    EXPECT_TRUE(IsVuforiaInitialized());
    // Widens every value to 64 bits so one loop can compare fields of different types; the name
    // identifies the field that failed.
    struct Field
    {
        const char* name;
        int64_t value;
        int64_t expected;
    };
    const VRDeviceConfiguration& c = configuration;
    const Field fields[] = {
        {"columns", c.distortionColumns, 20}, {"rows", c.distortionRows, 20}, {"layouts", c.eyeTextureLayoutMask, 1},
        {"width", c.eyeTextureWidth, 1024}, {"height", c.eyeTextureHeight, 1024}, {"buffers", c.eyeTextureBufferCount, 1},
        {"flags", c.eyeTextureFlags, 0}, {"mirror", c.mirrorBlitMode, 5}, {"mirror locked", c.mirrorBlitModeLocked, 1},
        {"sync", c.renderThreadSyncMode, 2}, {"176", c.flag176, 1}, {"177", c.invertFallbackEyeOffset, 0},
        {"178", c.eyePosesFromInputTracking, 1}, {"179", c.hasDeviceFieldOfView, 1}, {"180", c.stereoAspectIsAspectRatio, 1},
        {"181", c.hasDeviceStereoSeparation, 1}, {"182", c.hasEyeViewportRects, 0}, {"183", c.pauseWhileUnfocused, 0},
        {"185", c.unloadBlocked, 0},
    };
    for (const Field& field : fields)
        EXPECT_EQ(field.value, field.expected) << field.name;
    EXPECT_EQ(c.nativeDevicePointer, nullptr);
    EXPECT_NE(c.deviceEvent, nullptr);
    EXPECT_NE(c.renderThreadEvent, nullptr);
    EXPECT_NE(c.updateNodeStates, nullptr);
    EXPECT_NE(c.refreshConfiguration, nullptr);
    EXPECT_NE(c.overrideEyeProjection, nullptr);
    EXPECT_NE(c.overrideCullingMatrices, nullptr);
    EXPECT_NE(c.distortionMesh, nullptr);
    EXPECT_NE(c.distortionMaterial, nullptr);
    EXPECT_EQ(c.eyeTextureCreated, nullptr) << "only the adapter's own callbacks";

    // Event 16 is the shutdown event and frees the adapter; event 3 stands for the events that
    // must leave it alone.
    c.deviceEvent(3, 0);
    EXPECT_TRUE(IsVuforiaInitialized()) << "other events are ignored";
    c.deviceEvent(16, 0);
    EXPECT_FALSE(IsVuforiaInitialized());
    EXPECT_EQ(GetVuforiaPluginTable(), nullptr);
}

TEST_F(VRVuforiaTest, NodeStatesAreTheTwoEyesAndAnUntrackedCentre)
{
    ASSERT_TRUE(Initialise());
    VRNodeState records[4];
    // A non-zero fill shows what the adapter writes: velocity must turn to zero in the first three
    // records, while the fourth must keep 0x5a5a5a5a.
    std::memset(records, 0x5a, sizeof(records));
    configuration.updateNodeStates(records, 4);
    const char* const names[] = {"Left Eye", "Right Eye", "Center Eye"};
    const float x[] = {-0.032f, 0.032f, 0.0f};
    // The index doubles as node kind and unique id. The centre eye has no pose in the plug-in's
    // table and is expected at the origin with the identity rotation, with its tracked byte set
    // like the others.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(records[i].name, names[i]);
        EXPECT_EQ(records[i].nodeKind, i);
        EXPECT_EQ(records[i].uniqueId, i);
        EXPECT_EQ(records[i].availableFields, 3u);
        EXPECT_EQ(records[i].tracked, 1);
        EXPECT_EQ(records[i].position[0], x[i]);
        EXPECT_EQ(records[i].velocity[0], 0.0f) << "the record was zeroed";
    }
    EXPECT_EQ(records[0].rotation[1], 0.6f);
    EXPECT_EQ(records[2].rotation[1], 0.0f);
    EXPECT_EQ(records[2].rotation[3], 1.0f);
    EXPECT_EQ(records[3].uniqueId, 0x5a5a5a5a) << "the fourth record is not the adapter's";

    // The callbacks remain in the configuration after shutdown and can still be called. Without an
    // adapter they log and leave the record as it was, here with id 77.
    configuration.deviceEvent(16, 0);
    LogCapture log;
    records[0].uniqueId = 77;
    configuration.updateNodeStates(records, 4);
    EXPECT_EQ(log.Count("VRVuforia: Update tracking failed, can't update tracking from VRVuforia."), 1) << "once, at the first record";
    EXPECT_EQ(records[0].uniqueId, 77);
}

// The refresh replaces the fixed start values: the grid goes from 20 by 20 to 2 by 2 and the eye
// texture from 1024 by 1024 to the plug-in's screen size.
TEST_F(VRVuforiaTest, DeviceInformationGivesTheAspectFieldOfViewGridAndScreenSize)
{
    ASSERT_TRUE(Initialise());
    configuration.refreshConfiguration(&configuration);
    EXPECT_STREQ(configuration.modelName, "Vuforia");
    EXPECT_FLOAT_EQ(configuration.aspectRatio, 2.0f);
    // Half the vertical angle: tan(0.5) is about 0.546, divided by the aspect ratio 2 gives 0.273,
    // whose arc tangent is about 0.267 radians. Multiplying by 360 / pi doubles it and converts to
    // degrees, about 30.6.
    const float theta = std::atan(std::tan(0.5f) / 2.0f);
    EXPECT_FLOAT_EQ(configuration.fieldOfView, theta * 360.0f / 3.1415927f);
    EXPECT_EQ(configuration.distortionColumns, 2u);
    EXPECT_EQ(configuration.distortionRows, 2u);
    EXPECT_EQ(configuration.eyeTextureWidth, 2000u);
    EXPECT_EQ(configuration.eyeTextureHeight, 1000u);
    // The queries must lie between begin and end, and the closing call with 1 must come after end.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"begin", "screen", "fov", "grid", "end", "done(1)"}));

    ShutdownVuforia();
    LogCapture log;
    configuration.refreshConfiguration(&configuration);
    EXPECT_EQ(log.Count("VRVuforia: Update device info failed, can't update device info from VRVuforia."), 1);
}

TEST_F(VRVuforiaTest, ProjectionsAreForTheTwoEyesOnlyAndCullingTakesThePluginsMatrices)
{
    ASSERT_TRUE(Initialise());
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The fake would succeed for any eye, so this refusal has to come from the adapter. The near
    // and far distances have no counterpart in the plug-in's projection entry.
    EXPECT_FALSE(configuration.overrideEyeProjection(2, matrix.GetPtr(), 0.1f, 100.0f));
    ASSERT_TRUE(configuration.overrideEyeProjection(1, matrix.GetPtr(), 0.1f, 100.0f));
    EXPECT_EQ(matrix[0], 3.0f);
    EXPECT_EQ(matrix[5], 1.0f) << "the plug-in starts from identity";
    plugin.projectionSucceeds = false;
    // The fake writes 2 for eye 0 before failing, so an element 0 that is still 1 shows the
    // caller's matrix was left alone.
    matrix = Matrix4x4f::identity;
    EXPECT_FALSE(configuration.overrideEyeProjection(0, matrix.GetPtr(), 0.1f, 100.0f));
    EXPECT_EQ(matrix[0], 1.0f) << "a failed projection is not copied";

    Matrix4x4f view = Matrix4x4f::identity;
    view[13] = 5.0f; // a translation along y
    Matrix4x4f projection = Matrix4x4f::identity;
    float separation = 0.0f;
    // The translation by 1 along x combined with the view's 5 along y gives (1, 5, 0) in elements
    // 12 to 14. The projection is taken from the plug-in, whose element 5 is 3.
    ASSERT_TRUE(configuration.overrideCullingMatrices(view.GetPtr(), projection.GetPtr(), &separation));
    EXPECT_EQ(view[12], 1.0f) << "the plug-in's transform, then the engine's view";
    EXPECT_EQ(view[13], 5.0f);
    EXPECT_EQ(projection[5], 3.0f);
    plugin.cullingSucceeds = false;
    Matrix4x4f untouched = Matrix4x4f::identity;
    EXPECT_FALSE(configuration.overrideCullingMatrices(untouched.GetPtr(), projection.GetPtr(), &separation));
    EXPECT_EQ(untouched[12], 0.0f);
}

// The material callback polls for a change and refetches the meshes, answering whether it did; the
// mesh callback then copies one eye's mesh into the caller's arrays.
TEST_F(VRVuforiaTest, DistortionMeshesAreRebuiltWhenThePluginSaysSoAndCopiedIntoTheEnginesGrid)
{
    ASSERT_TRUE(Initialise());
    float positions[8] = {};
    float uvs[8] = {};
    uint32_t indices[6] = {9, 9, 9, 9, 9, 9};
    configuration.distortionMesh(0, 2, 2, positions, uvs, indices);
    // Element 2 is the x of the second vertex, which becomes 1 once a mesh is copied, so 0 means
    // nothing was written.
    EXPECT_EQ(positions[2], 0.0f) << "no mesh yet: nothing written";

    EXPECT_FALSE(configuration.distortionMaterial(nullptr)) << "unchanged";
    plugin.distortionChanged = true;
    EXPECT_TRUE(configuration.distortionMaterial(nullptr));
    // The exact list also shows that the mesh copy without a mesh and the unchanged poll made none
    // of the noted calls.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"begin", "meshes", "end"}));

    configuration.distortionMesh(0, 2, 2, positions, uvs, indices);
    // Positions move from -1..1 to 0..1 by (p + 1) / 2 and lose their z: (-1, 1, 0) becomes (0,
    // 1). Texture coordinates pass through unchanged.
    const float expectedPositions[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(positions[i], expectedPositions[i]) << i;
        EXPECT_EQ(uvs[i], plugin.meshUVs[i]) << i;
    }
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(plugin.calls.back(), "copied");

    struct Case
    {
        int32_t indexCount;
        uint32_t firstIndex;
        const char* why;
    };
    // A 2 by 2 grid has one cell, hence two triangles and six indices. With 5 the first index
    // keeps its 9; with 12 it becomes 0 and copying stops after the sixth.
    const Case cases[] = {
        {5, 9, "five indices make no triangle pair: vertices only"},
        {12, 0, "more indices than the grid's two triangles: only the grid's are copied"},
    };
    for (const Case& c : cases)
    {
        plugin.meshIndexCount = c.indexCount;
        // The changed flag is still set, so this fetches the mesh again with the new index count.
        configuration.distortionMaterial(nullptr);
        // One element longer than the grid needs: the seventh is a guard that must keep its 9.
        uint32_t bounded[7] = {9, 9, 9, 9, 9, 9, 9};
        configuration.distortionMesh(0, 2, 2, positions, uvs, bounded);
        EXPECT_EQ(bounded[0], c.firstIndex) << c.why;
        EXPECT_EQ(bounded[6], 9u) << c.why;
    }

    float rightPositions[8] = {};
    configuration.distortionMesh(1, 2, 2, rightPositions, uvs, indices);
    EXPECT_EQ(rightPositions[2], 0.0f) << "the right mesh is empty";
}

namespace
{
// The hook lambdas capture nothing, so they record into this shared list, which the test clears
// first.
std::vector<std::string> s_HookCalls;
}

TEST_F(VRVuforiaTest, RenderEventNineBracketsNothingWithTheRenderingHooksAndUserPresenceAsksThePlugin)
{
    s_HookCalls.clear();
    VRRenderThreadHooks hooks{[] { s_HookCalls.push_back("before"); }, [] { s_HookCalls.push_back("after"); }};
    ASSERT_TRUE(Initialise());
    // Event 2 must not call the hooks. The single comparison below covers both events, since a
    // stray call would lengthen the list.
    configuration.renderThreadEvent(2, 0, &hooks);
    configuration.renderThreadEvent(9, 0, &hooks);
    EXPECT_EQ(s_HookCalls, (std::vector<std::string>{"before", "after"}));
}

// Does not use the fixture, so it sets up and clears the fake, the adapter and the registry
// itself.
TEST(VRVuforiaRegistration, TheDefinitionNamesVuforiaAndAsksThePluginWhetherTheUserIsThere)
{
    // Static so that the captureless name source can read it. The enabled name is in lower case,
    // while the device registers as "Vuforia" and must still be found.
    static std::vector<std::string> s_Enabled;
    s_Enabled = {"vuforia"};
    SetVREnabledDeviceNamesSource([] {
        dynamic_array<core::string> names(kMemVR);
        for (const std::string& name : s_Enabled)
            names.push_back(core::string(name.c_str()));
        return names;
    });
    ClearVRDeviceDefinitions();
    EXPECT_STREQ(RegisterVuforiaDevice(), "Vuforia");
    const VRDeviceDefinition* definition = FindVRDeviceDefinition("Vuforia");
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->secondName, "Vuforia");
    EXPECT_EQ(definition->byte784, 1);
    EXPECT_EQ(definition->byte785, 1);
    EXPECT_EQ(definition->rendersToStereoBackBuffer, 0);
    EXPECT_EQ(definition->splashWithoutHeadFollow, 0);
    ASSERT_NE(definition->isUserPresent, nullptr);
    int device = 0;
    // The device pointer is valid here, so the 0 comes from the missing adapter and not from the
    // fake's null check.
    EXPECT_EQ(definition->isUserPresent(&device), 0) << "not initialised";

    VRDeviceConfiguration configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    TestRuntimeClass integration(kVuforiaIntegrationClass);
    integration.AddMethod("loadPlugin:withName:", [](const FoundationObjectRef& table, const FoundationObjectRef&) {
        *static_cast<VRVuforiaPluginTable*>(const_cast<void*>(table->pointerValue())) = MakeTable();
        return FoundationObject::NumberWithBool(true);
    });
    VuforiaPlugin plugin;
    // Must precede any call into the table, because the noted lambdas dereference it.
    s_Plugin = &plugin;
    ASSERT_TRUE(definition->initialize(&configuration));
    // The fake answers 1 only for a non-null pointer, so this pair shows that the device argument
    // is passed through.
    EXPECT_EQ(definition->isUserPresent(&device), 1);
    EXPECT_EQ(definition->isUserPresent(nullptr), 0);
    // The fake and the integration are locals, so the adapter is shut down before they go out of
    // scope. The registry and the name source are global and would otherwise carry over into later
    // tests.
    ShutdownVuforia();
    s_Plugin = nullptr;
    ClearVRDeviceDefinitions();
    SetVREnabledDeviceNamesSource(nullptr);
}

namespace
{
// Succeeds without touching the configuration, which is enough for the registry to settle on this
// device.
bool InitialiseFallback(VRDeviceConfiguration*)
{
    return true;
}
} // namespace

// Vuforia comes first in the list and fails for want of the integration class, so the registry
// must try the next name.
TEST(VRVuforiaRegistration, WithoutTheIntegrationTheRegistryGoesOnToTheNextDevice)
{
    SetVREnabledDeviceNamesSource([] {
        dynamic_array<core::string> names(kMemVR);
        names.push_back(core::string("Vuforia"));
        names.push_back(core::string("Fallback"));
        return names;
    });
    ClearVRDeviceDefinitions();
    RegisterVuforiaDevice();
    VRDeviceDefinition fallback;
    // Zeroing first leaves every callback but initialize null and every flag off.
    std::memset(&fallback, 0, sizeof(fallback));
    std::strcpy(fallback.name, "Fallback");
    fallback.initialize = &InitialiseFallback;
    RegisterVRDeviceDefinition(fallback);
    RecordingGfxDevice gfx;
    SetGfxDevice(&gfx);
    {
        // The inner scope destroys the registry while the recording graphics device is still
        // installed; only afterwards is the device pointer cleared.
        LogCapture log;
        VRDeviceRegistry registry;
        dynamic_array<core::string> names(kMemVR);
        names.push_back(core::string("Vuforia"));
        names.push_back(core::string("Fallback"));
        registry.LoadDevicesFromList(names, true);
        EXPECT_EQ(std::string(registry.GetLoadedDeviceName().c_str()), "Fallback");
        // One message of each kind means the failed device was tried exactly once.
        EXPECT_EQ(log.Count("VRVuforia: Loading Vuforia Plugin failed."), 1);
        EXPECT_EQ(log.Count("VRVuforia: Initialization failed, can't initialize VRVuforia."), 1);
        registry.UnloadDevice();
    }
    SetGfxDevice(nullptr);
    DestroyXRSubsystemManager();
    ClearVRDeviceDefinitions();
    SetVREnabledDeviceNamesSource(nullptr);
}
