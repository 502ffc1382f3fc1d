// The device's context calls routed to the shell's main display through the hooks, on
// the real EGL driver; skips when the machine offers no EGL device.

#include <gtest/gtest.h>

#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EGLContext.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/GLESContextHooks.h"
#include "PlatformDependent/iPhonePlayer/RenderingShellBridge.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The shell's side: a shared context and the main display's, made on the first
// initRendering.
std::unique_ptr<EAGLContext> s_Shared;
// Created in the share group of s_Shared. It stays null until the shell's set-up callback or a
// test makes it, which lets a test play a display that is not ready.
std::unique_ptr<EAGLContext> s_Main;
int s_InitRenderings = 0;
// Counts how often the hooks ask for the main context, which tells a cached acquire from a fetched
// one.
int s_MainQueries = 0;
GfxFrameStatsRecord s_LastPresented;
int s_Presents = 0;

// Plays the shell for the hooks. The bridge takes plain function pointers, so its lambdas capture
// nothing and keep their state in the variables above.
class GLESContextHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves out the test body, but TearDown still runs, so the clean-up has
        // to cope with contexts that were never made.
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine";
        s_Shared = EAGLContext::initWithAPI(3);
        s_InitRenderings = s_MainQueries = s_Presents = 0;
        RenderingShellBridge bridge;
        bridge.sharedContext = [] { return s_Shared.get(); };
        bridge.initMainScreenRendering = [] {
            ++s_InitRenderings;
            // A repeated set-up is counted but keeps the existing context, so pointers cached by
            // the hooks stay valid when a test creates the device twice.
            if (s_Main == nullptr)
                s_Main = EAGLContext::initWithAPI(3, s_Shared.get());
        };
        bridge.mainScreenContext = [] {
            ++s_MainQueries;
            return s_Main.get();
        };
        bridge.presentContext = [](const GfxFrameStatsRecord* stats) {
            ++s_Presents;
            // Copied because the record is gone once the present returns.
            s_LastPresented = *stats;
        };
        SetRenderingShellBridge(bridge);
        InstallGLESContextHooks();
    }
    void TearDown() override
    {
        // The hooks and their cached pointers go first, then the bridge and the current binding,
        // and only then the contexts, so nothing still refers to a context when it is destroyed.
        UninstallGLESContextHooks();
        ResetGLESContextHooks();
        SetRenderingShellBridge(RenderingShellBridge());
        EAGLContext::setCurrentContext(nullptr);
        s_Main.reset();
        s_Shared.reset();
    }
};
}

TEST_F(GLESContextHooksTest, TheDevicesContextIsTheMainDisplays)
{
    ASSERT_TRUE(CreateMainGLContext(3));
    EXPECT_EQ(s_InitRenderings, 1);
    EXPECT_EQ(GLESMasterContext(), s_Shared.get());
    EXPECT_EQ(GLESCurrentContext(), s_Main.get());
    EXPECT_EQ(GetCurrentNativeGLContext(), s_Main->NativeHandle());

    ClearCurrentContext();
    EXPECT_EQ(GLESCurrentContext(), nullptr);
    // Device creation has already asked for the context, so the count is compared with this
    // snapshot and not with zero. An unchanged count shows that the acquire used the cache.
    const int queries = s_MainQueries;
    ASSERT_TRUE(MakeMainContextCurrent());
    EXPECT_EQ(GLESCurrentContext(), s_Main.get());
    EXPECT_EQ(s_MainQueries, queries);

    LogCapture capture;
    // The shell still supplies its API 3 context, so asking for 2 gets past the null check and
    // fails at the version check.
    EXPECT_FALSE(CreateMainGLContext(2));
    EXPECT_TRUE(capture.Contains("The main display's context is an OpenGL ES 3 context; OpenGL ES 2 was asked for"));
}

TEST_F(GLESContextHooksTest, AMissingMainContextIsFetchedAgainAtAcquire)
{
    // The display has no context yet: the device start fails, acquiring asks twice.
    RenderingShellBridge bridge = GetRenderingShellBridge();
    // This set-up only counts and creates nothing, so s_Main stays null.
    bridge.initMainScreenRendering = [] { ++s_InitRenderings; };
    SetRenderingShellBridge(bridge);
    LogCapture capture;
    EXPECT_FALSE(CreateMainGLContext(3));
    EXPECT_TRUE(capture.Contains("The main display has no OpenGL ES context"));
    // The failed creation made a query of its own; clearing the count leaves just the acquire's
    // two attempts.
    s_MainQueries = 0;
    EXPECT_FALSE(MakeMainContextCurrent());
    EXPECT_EQ(s_MainQueries, 2);

    // The display gets its context late. The next acquire finds it without another device
    // creation.
    s_Main = EAGLContext::initWithAPI(3, s_Shared.get());
    EXPECT_TRUE(MakeMainContextCurrent());
    EXPECT_EQ(GLESCurrentContext(), s_Main.get());
}

TEST_F(GLESContextHooksTest, PresentHandsTheFramesCountersToTheShell)
{
    RecordingGfxDevice device;
    device.GetFrameStats().SetDrawCounter(kGfxStatDrawCalls, 12);
    device.GetFrameStats().SetDrawCounter(kGfxStatTriangles, 340);
    // Called directly and not through the installed present hook, so the frame time is the given
    // 0.016 and not a clock reading.
    GLESPresentFrame(device, 0.016);
    EXPECT_EQ(s_Presents, 1);
    EXPECT_EQ(s_LastPresented.drawCalls, 12);
    EXPECT_EQ(s_LastPresented.triangles, 340);
    EXPECT_DOUBLE_EQ(s_LastPresented.frameSeconds, 0.016);

    // Starts as true so that the hook's write of false can be seen.
    bool replace = true;
    EXPECT_TRUE(GLESQueryFrameTarget(&replace));
    EXPECT_FALSE(replace);
    EXPECT_TRUE(GLESContextReadyForFlush());
    EXPECT_FALSE(GLESWindowFramebuffer().srgbWrite);
    GLESReleaseWindowFramebuffer();
    EXPECT_EQ(GLESWindowFramebuffer().framebuffer, 0u);
}
