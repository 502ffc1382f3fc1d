/*
 * These tests cover choosing the threading mode, creating and destroying the device, and ending
 * graphics jobs at the sync point. Fake factories and a fake processor count go into the service
 * table, options go in as boot arguments, and InitializeGfxDevice then runs its real path over
 * them. The device, the mode and the callback lists are process-wide, so the fixture destroys a
 * leftover device and clears the options after each test.
 */
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
// Read by the fake below whenever the mode is chosen. One processor leads to direct mode and two
// or more to threaded, unless an option decides first.
int s_ProcessorCount = 1;
int ProcessorCount() { return s_ProcessorCount; }
int MetalAPI() { return 4; }
int GLES3API() { return 3; }
// The device a fake factory made last, for comparison only: the device globals own it and
// DestroyGfxDevice deletes it.
GfxDevice* s_Created = nullptr;
GfxDevice* CreateRecordingMetal()
{
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetRenderer(kGfxRendererMetal);
    s_Created = device;
    return device;
}
GfxDevice* CreateRecordingGLES(GfxDeviceRenderer renderer)
{
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetRenderer(renderer);
    s_Created = device;
    return device;
}
GfxDevice* CreateNothing() { return nullptr; }

class GfxDeviceSetupTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the processor count installed below stands whatever the
        // base does to the services.
        GfxDeviceTest::SetUp();
        ResetCommandLine();
        InitBootConfigFromArguments(nullptr, 0);
        GetGfxDeviceServices().getProcessorCount = &ProcessorCount;
    }
    void TearDown() override
    {
        // Covers tests that end with a live device, whether by design or after a failed assertion.
        // It must come before the base tear-down, while the services DestroyGfxDevice calls are
        // still installed.
        if (HasGfxDevice())
            DestroyGfxDevice();
        InitBootConfigFromArguments(nullptr, 0);
        ResetCommandLine();
        GfxDeviceTest::TearDown();
    }
    // The case tables rely on each call replacing the options of the one before; a leftover
    // "-force-gfx-direct" would decide all later rows.
    static void SetOptions(std::vector<const char*> arguments)
    {
        InitBootConfigFromArguments(arguments.data(), int(arguments.size()));
    }
};
}

TEST_F(GfxDeviceSetupTest, ThreadingModeFromOptions)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int processors;
        bool batchMode;
        GfxThreadingMode expected;
    };
    // The rows follow the priority of the tests in GetGfxThreadingModeFromOptions. With all three
    // force options direct wins, and without it single-threaded does. Batch mode on 8 cores gives
    // the non-threaded client, but a forced direct mode still beats it. The graphics jobs options
    // of the last row are not consulted, so 8 cores give threaded.
    const Case cases[] = {
        {{}, 1, false, kGfxThreadingModeDirect},
        {{}, 2, false, kGfxThreadingModeThreaded},
        {{"-force-gfx-direct", "-force-gfx-st", "-force-gfx-mt"}, 8, false, kGfxThreadingModeDirect},
        {{"-force-gfx-st", "-force-gfx-mt"}, 8, false, kGfxThreadingModeNonThreadedClient},
        {{"-force-gfx-mt"}, 1, false, kGfxThreadingModeThreaded},
        {{}, 8, true, kGfxThreadingModeNonThreadedClient},
        {{"-force-gfx-direct"}, 8, true, kGfxThreadingModeDirect},
        {{"-gfx-disable-mt-rendering"}, 8, false, kGfxThreadingModeDirect},
        {{"-gfx-enable-gfx-jobs", "-force-gfx-jobs", "native"}, 8, false, kGfxThreadingModeThreaded},
    };
    for (const Case& c : cases)
    {
        SetOptions(c.arguments);
        s_ProcessorCount = c.processors;
        SetBatchmode(c.batchMode);
        EXPECT_EQ(GetGfxThreadingModeFromOptions(), c.expected) << c.arguments.size() << " options, " << c.processors << " cores";
    }
    SetBatchmode(false);
}

TEST_F(GfxDeviceSetupTest, ThreadingModeAdjustedForRenderer)
{
    struct Case
    {
        GfxThreadingMode mode;
        int renderer;
        GfxThreadingMode expected;
    };
    // Metal keeps threaded mode but drops native jobs to legacy jobs, while renderer 21 keeps
    // native jobs. The OpenGL renderers end in direct mode whatever was asked. Ids 1 and 24 lie
    // just outside the accepted range of 2 to 23.
    const Case cases[] = {
        {kGfxThreadingModeThreaded, kGfxRendererMetal, kGfxThreadingModeThreaded},
        {kGfxThreadingModeThreaded, kGfxRendererOpenGLES3x, kGfxThreadingModeDirect},
        {kGfxThreadingModeNativeJobs, kGfxRendererOpenGLES20, kGfxThreadingModeDirect},
        {kGfxThreadingModeThreaded, kGfxRendererOpenGLCore, kGfxThreadingModeDirect},
        {kGfxThreadingModeNativeJobs, kGfxRendererMetal, kGfxThreadingModeLegacyJobs},
        {kGfxThreadingModeNativeJobs, 21, kGfxThreadingModeNativeJobs},
        {kGfxThreadingModeThreaded, 1, kGfxThreadingModeDirect},
        {kGfxThreadingModeThreaded, 24, kGfxThreadingModeDirect},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustThreadingModeForRenderer(c.mode, c.renderer), c.expected) << c.mode << " on " << c.renderer;
}

TEST_F(GfxDeviceSetupTest, InitializeCreatesTheDirectDeviceAndDestroysIt)
{
    // One processor selects direct mode, so the GLES factory is called straight away and no client
    // device is involved.
    s_ProcessorCount = 1;
    GetGfxDeviceServices().getSelectedRenderingAPI = &GLES3API;
    GetGfxDeviceServices().createGLESDevice = &CreateRecordingGLES;
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, s_Created);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    EXPECT_EQ(&GetGfxDevice(), device);
    // In direct mode the created device is both the main and the real one.
    EXPECT_EQ(&GetRealGfxDevice(), device);
    EXPECT_TRUE(IsRenderThread());
    DestroyGfxDevice();
    EXPECT_FALSE(HasGfxDevice());
    // Destroying the main device must clear the real pointer too, since both named the same
    // object.
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
}

namespace
{
// What the device lists saw: for each call, whether a device was there.
std::vector<std::string> s_DeviceListCalls;
// Noting whether a device exists proves the order: start-up must come after the device is
// published and cleanup before it is deleted.
void RecordStartup() { s_DeviceListCalls.push_back(HasGfxDevice() ? "startup with device" : "startup without device"); }
void RecordCleanup() { s_DeviceListCalls.push_back(HasGfxDevice() ? "cleanup with device" : "cleanup without device"); }
} // namespace

TEST_F(GfxDeviceSetupTest, TheDeviceListsRunAfterCreationAndBeforeTheDeviceGoes)
{
    // The list is global, so entries from an earlier run of the test have to go first.
    s_DeviceListCalls.clear();
    GfxDeviceStartupCallbacks().Register(&RecordStartup);
    GfxDeviceCleanupCallbacks().Register(&RecordCleanup);
    s_ProcessorCount = 1;
    GetGfxDeviceServices().getSelectedRenderingAPI = &GLES3API;
    GetGfxDeviceServices().createGLESDevice = &CreateRecordingGLES;
    ASSERT_NE(InitializeGfxDevice(), nullptr);
    DestroyGfxDevice();
    // A second destruction has no device to clean up after.
    DestroyGfxDevice();
    // A failed creation runs no start-up.
    GetGfxDeviceServices().createGLESDevice = [](GfxDeviceRenderer) -> GfxDevice* { return nullptr; };
    EXPECT_EQ(InitializeGfxDevice(), nullptr);
    // The callback lists outlive the test, so entries left in them would run in later tests.
    GfxDeviceStartupCallbacks().Unregister(&RecordStartup);
    GfxDeviceCleanupCallbacks().Unregister(&RecordCleanup);
    // Exactly two entries show that neither the second destruction nor the failed creation added a
    // call.
    EXPECT_EQ(s_DeviceListCalls, (std::vector<std::string>{"startup with device", "cleanup with device"}));
}

TEST_F(GfxDeviceSetupTest, FailedCreationLeavesNoDeviceAndTheOptionsMode)
{
    // Four cores give threaded mode, which Metal keeps, so the client factory is asked and not
    // createMetalDevice.
    s_ProcessorCount = 4;
    GetGfxDeviceServices().getSelectedRenderingAPI = &MetalAPI;
    GetGfxDeviceServices().createMetalDevice = &CreateNothing;
    // Metal on several cores asks for a client, which nothing can create here.
    EXPECT_EQ(InitializeGfxDevice(), nullptr);
    EXPECT_FALSE(HasGfxDevice());
    // The failed attempt put back the mode chosen from the options.
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);

    // Direct mode now reaches the Metal factory itself, so this failure takes the other path
    // through CreateGfxDeviceForThreadingMode.
    SetOptions({"-force-gfx-direct"});
    EXPECT_EQ(InitializeGfxDevice(), nullptr) << "the Metal factory gives nothing";
    GetGfxDeviceServices().createMetalDevice = &CreateRecordingMetal;
    // Creation succeeds after two failures, which shows that they left nothing behind to block it.
    // TearDown destroys this device.
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
}

TEST_F(GfxDeviceSetupTest, NoRenderingAPIGivesTheNullDeviceOnlyWhenInstalled)
{
    // Several cores would ask for a client device, which the null renderer never needs.
    s_ProcessorCount = 4;
    // The default rendering API is 0, which maps to the null renderer, and its factory entry is
    // empty until InstallNullGfxDevice fills it.
    EXPECT_EQ(InitializeGfxDevice(), nullptr) << "no null device installed";
    InstallNullGfxDevice();
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererNull);
    // The options alone would give threaded mode on four cores; the null renderer overrides that.
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    EXPECT_EQ(&GetRealGfxDevice(), device);
    EXPECT_NE(dynamic_cast<NullGfxDevice*>(device), nullptr);
    // Repeated frames check that EndFrame leaves the device ready for the next BeginFrame.
    for (int frame = 0; frame < 3; ++frame)
    {
        device->BeginFrame();
        EXPECT_TRUE(device->IsInsideFrame());
        device->EndFrame();
    }
    DestroyGfxDevice();
    EXPECT_FALSE(HasGfxDevice());
}

TEST_F(GfxDeviceSetupTest, JobsSyncPointFromOptions)
{
    // The device is passed in directly and never becomes the main one, so a local object is
    // enough.
    RecordingGfxDevice device;
    struct Case
    {
        std::vector<const char*> arguments;
        int expected;
    };
    // The first row has no option and shows the device's own default, end of frame. The last row's
    // "never" is not a known name and falls back to that same default.
    const Case cases[] = {
        {{}, kGfxJobsSyncEndOfFrame},
        {{"-gfx-jobs-sync", "end-of-frame"}, kGfxJobsSyncEndOfFrame},
        {{"-gfx-jobs-sync", "after-script-update"}, kGfxJobsSyncAfterScriptUpdate},
        {{"-gfx-jobs-sync", "after-script-late-update"}, kGfxJobsSyncAfterScriptLateUpdate},
        {{"-gfx-jobs-sync", "wait-for-present"}, kGfxJobsSyncWaitForPresent},
        {{"-gfx-jobs-sync", "never"}, kGfxJobsSyncEndOfFrame},
    };
    for (const Case& c : cases)
    {
        SetOptions(c.arguments);
        EXPECT_EQ(ReadGraphicsJobsSyncPoint(device), c.expected);
    }
}

namespace
{
int s_EndOfJobsCallbacks = 0;
// Counting phase 0 alone keeps one round of callbacks at one count, even if the callback is also
// called for other phases.
void CountEndOfJobs(GfxDevice&, int phase)
{
    if (phase == 0)
        ++s_EndOfJobsCallbacks;
}
}

TEST_F(GfxDeviceSetupTest, JobsEndOnlyAtTheDevicesSyncPoint)
{
    // Allocated with new because DestroyGfxDevice deletes the main device at the end.
    RecordingGfxDevice* device = new RecordingGfxDevice();
    device->SetJobsSyncPoint(kGfxJobsSyncAfterScriptUpdate);
    device->RegisterDeviceCallback(&CountEndOfJobs);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_EndOfJobsCallbacks = 0;
    // Leaves a count of 3 for the matching sync point to take; the value returned here does not
    // matter.
    ExchangeGeometryJobFenceCount(3);
    // The device waits for the after-script-update point, so this call returns before it touches
    // the fences or callbacks.
    EndGraphicsJobsAtSyncPoint(kGfxJobsSyncEndOfFrame);
    EXPECT_EQ(s_EndOfJobsCallbacks, 0);
    EndGraphicsJobsAtSyncPoint(kGfxJobsSyncAfterScriptUpdate);
    EXPECT_EQ(s_EndOfJobsCallbacks, 1);
    EXPECT_EQ(device->CountCalls("WaitOnAllGeometryJobFences"), 1);
    // The matching call exchanged the 3 for 0 and passed it to the device, so a second exchange
    // finds 0.
    EXPECT_EQ(ExchangeGeometryJobFenceCount(0), 0u) << "the fence counter was taken";
    DestroyGfxDevice();
}

// The mapping reads no globals, so a plain test without the fixture will do. Value 0, no API,
// stands for the default branch.
TEST(RendererFromRenderingAPI, MapsTheShellsChoice)
{
    EXPECT_EQ(RendererFromRenderingAPI(2), kGfxRendererOpenGLES20);
    EXPECT_EQ(RendererFromRenderingAPI(3), kGfxRendererOpenGLES3x);
    EXPECT_EQ(RendererFromRenderingAPI(4), kGfxRendererMetal);
    EXPECT_EQ(RendererFromRenderingAPI(0), kGfxRendererNull);
}
