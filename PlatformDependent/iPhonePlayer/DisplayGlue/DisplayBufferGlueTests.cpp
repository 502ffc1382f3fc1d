/*
 * Exercises the display buffer functions against a recording device that the fixture installs as
 * the real one, so the tests can read back bound targets, the back buffer and device calls. Hooks
 * for quality settings and camera detaching are plain function pointers fed from file-level
 * variables. Much of the state involved is global, so the fixture clears what it shares between
 * tests, and a test that changes more puts that back itself.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/UIKit/DeviceProfile.h"
#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
int32_t s_AntiAliasing = 0;
// Returning true reports that a setting exists, so its value replaces the caller's default.
bool QualityAntiAliasing(int32_t* antiAliasing)
{
    *antiAliasing = s_AntiAliasing;
    return true;
}

class DisplayBufferGlueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRealGfxDevice(&device);
        // The once-only log set exists from the static initialisation on.
        RunStaticInitializers();
        ClearLogMessageOnceSet();
    }
    // Uninstalls the device before the fixture's member is destroyed, and removes the hooks,
    // texture ids and once-only log entries so that the next test starts from nothing.
    void TearDown() override
    {
        SetRealGfxDevice(nullptr);
        SetQualityAntiAliasingQuery(nullptr);
        SetDisplayCameraDetacher(nullptr);
        ResetTextureIDRegistry();
        ReleaseNativeResourceTable();
        ClearLogMessageOnceSet();
    }
    RecordingGfxDevice device;
};

// The detacher is a plain function pointer and cannot capture, so what it receives is kept here
// for the test to compare.
RenderSurfaceBase* s_DetachedColor = nullptr;
RenderSurfaceBase* s_DetachedDepth = nullptr;
void RecordDetach(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    s_DetachedColor = color;
    s_DetachedDepth = depth;
}
}

TEST_F(DisplayBufferGlueTest, AntiAliasingBecomesASampleCountOfOneToFour)
{
    // No query is installed yet, so the argument itself is converted: 1 stays 1 and 8 is cut to 4.
    EXPECT_EQ(NuvroRequestedSampleCount(1), 1);
    EXPECT_EQ(NuvroRequestedSampleCount(8), 4);
    SetQualityAntiAliasingQuery(QualityAntiAliasing);
    // Pairs of setting and expected count. The default passed below is 1, so the first pair giving
    // 4 shows that the setting wins over it; 3 stays 3, as counts are not rounded to a power of
    // two.
    const int32_t cases[][2] = {{8, 4}, {0, 1}, {-2, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}};
    for (const auto& c : cases)
    {
        s_AntiAliasing = c[0];
        EXPECT_EQ(NuvroRequestedSampleCount(1), c[1]) << c[0];
    }
}

TEST_F(DisplayBufferGlueTest, MemorylessSurfacesKeepNothingAndSayItOnce)
{
    DisplayBufferDesc desc{64, 32, 1, 1, 1};
    RenderSurfaceBase* color = NuvroCreateBufferGLES(nullptr, true, 0, 7, 0x8058, desc);
    RenderSurfaceBase* depth = NuvroCreateBufferGLES(nullptr, false, 0, 8, 0x88F0, desc);
    RenderSurfaceBase* plain = NuvroCreateBufferGLES(nullptr, true, 0, 9, 0x8058, desc);
    ASSERT_NE(color, nullptr);
    // The bit is set by hand because these surfaces wrap GL renderbuffers; the plain surface goes
    // without it as the control.
    color->flags |= kSurfaceCreateMemoryless;
    depth->flags |= kSurfaceCreateMemoryless;
    LogCapture capture;
    // Each round starts from a fresh setup, so the actions have to be changed both times, while
    // the warnings counted after the loop must still number one per text.
    for (int bind = 0; bind < 2; ++bind)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.color[1] = plain;
        setup.colorCount = 2;
        setup.depth = depth;
        // A clear is kept: only keeping the old contents is impossible.
        setup.colorLoadAction[1] = kGfxRTLoadActionLoad;
        CheckMemorylessActions(setup);
        EXPECT_EQ(setup.colorLoadAction[0], kGfxRTLoadActionDontCare);
        EXPECT_EQ(setup.colorStoreAction[0], kGfxRTStoreActionDontCare);
        EXPECT_EQ(setup.colorLoadAction[1], kGfxRTLoadActionLoad);
        EXPECT_EQ(setup.colorStoreAction[1], kGfxRTStoreActionStore);
        EXPECT_EQ(setup.depthLoadAction, kGfxRTLoadActionDontCare);
        EXPECT_EQ(setup.depthStoreAction, kGfxRTStoreActionDontCare);
    }
    for (const char* text : {"Ignoring color surface load action as it is memoryless", "Ignoring color surface store action as it is memoryless",
             "Ignoring depth surface load action as it is memoryless", "Ignoring depth surface store action as it is memoryless"})
        EXPECT_EQ(capture.Count(text), 1) << text;

    RenderTargetSetup cleared;
    cleared.color[0] = color;
    cleared.colorCount = 1;
    cleared.colorLoadAction[0] = kGfxRTLoadActionClear;
    CheckMemorylessActions(cleared);
    EXPECT_EQ(cleared.colorLoadAction[0], kGfxRTLoadActionClear);
    for (RenderSurfaceBase* surface : {color, depth, plain})
        NuvroDestroyEngineBuffer(surface);
}

TEST_F(DisplayBufferGlueTest, BindingWithoutColourBindsTheDepthAlone)
{
    // Asks for 8 samples, which the surface must store as 4.
    DisplayBufferDesc desc{16, 16, 1, 8, 1};
    RenderSurfaceBase* color = NuvroCreateBufferGLES(nullptr, true, 0, 3, 0x8058, desc);
    RenderSurfaceBase* depth = NuvroCreateDummyDepthBuffer(nullptr, false, desc);
    EXPECT_EQ(color->samples, 4);
    EXPECT_TRUE(color->backBuffer);
    EXPECT_EQ(depth->flags, 64u);

    // A null colour has to give a count of 0, not one target that is null.
    NuvroBindRenderBuffers(nullptr, depth);
    EXPECT_EQ(device.GetBoundTargets().colorCount, 0);
    EXPECT_EQ(device.GetBoundTargets().depth, depth);
    NuvroBindRenderBuffers(color, depth);
    EXPECT_EQ(device.GetBoundTargets().colorCount, 1);
    EXPECT_EQ(device.GetBoundTargets().color[0], color);
    EXPECT_EQ(device.GetBoundTargets().cubemapFace, -1);

    NuvroSetBackBufferSurfaces(color, depth);
    ASSERT_NE(device.GetBackBufferColorSurface().object, nullptr);
    EXPECT_EQ(device.GetBackBufferColorSurface().object->width, 16);
    EXPECT_TRUE(device.GetBackBufferColorSurface().object->backBuffer);
    EXPECT_EQ(device.GetBoundTargets().color[0], color);
    NuvroDestroyEngineBuffer(color);
    NuvroDestroyEngineBuffer(depth);
}

TEST_F(DisplayBufferGlueTest, ATextureBufferTakesATextureIdThatItsDestructionGivesBack)
{
    // Zero samples are requested here, and the surface must hold 1.
    DisplayBufferDesc desc{32, 16, 1, 0, 1};
    RenderSurfaceBase* surface = NuvroCreateBufferGLES(nullptr, true, 41, 0, 0x8058, desc);
    ASSERT_TRUE(surface->textureID.IsValid());
    EXPECT_EQ(surface->samples, 1);
    // The native resource table holds the GL name itself, cast to a pointer, under the surface's
    // texture id.
    EXPECT_EQ(GetNativeResource(surface->textureID.m_ID), reinterpret_cast<void*>(intptr_t(41)));
    EXPECT_EQ(DisplayBufferTextureGLES(surface), 41u);
    NuvroRegisterFramebufferGLES(surface, nullptr, 12);
    EXPECT_EQ(RegisteredFramebufferGLES(surface), 12u);
    // Updating keeps the id; a dummy depth made over it gives the id back.
    TextureID id = surface->textureID;
    // Passing the surface back in updates it in place: the wrapped name goes from 41 to 42, while
    // the surface pointer and texture id stay the same for whoever holds them.
    EXPECT_EQ(NuvroCreateBufferGLES(surface, true, 42, 0, 0x8058, desc), surface);
    EXPECT_EQ(surface->textureID.m_ID, id.m_ID);
    NuvroCreateDummyDepthBuffer(surface, false, desc);
    EXPECT_FALSE(surface->textureID.IsValid());
    // Turning the surface into a dummy also drops framebuffer 12, registered for it above.
    EXPECT_EQ(RegisteredFramebufferGLES(surface), 0u);
    NuvroDestroyEngineBuffer(surface);
    // Destroying null must be accepted.
    NuvroDestroyEngineBuffer(nullptr);
}

TEST_F(DisplayBufferGlueTest, DisconnectedScreensHandTheirBuffersToTheCameraDetacher)
{
    // The two integers only lend distinct addresses. RecordDetach stores the pointers without
    // reading through them, so no real surfaces are needed.
    int color = 0, depth = 0;
    // Runs before a detacher is installed, to show that the call then passes quietly.
    NuvroDetachCamerasFromDisplay(reinterpret_cast<RenderSurfaceBase*>(&color), nullptr);
    SetDisplayCameraDetacher(RecordDetach);
    NuvroDetachCamerasFromDisplay(reinterpret_cast<RenderSurfaceBase*>(&color), reinterpret_cast<RenderSurfaceBase*>(&depth));
    EXPECT_EQ(s_DetachedColor, reinterpret_cast<RenderSurfaceBase*>(&color));
    EXPECT_EQ(s_DetachedDepth, reinterpret_cast<RenderSurfaceBase*>(&depth));
    // No screenshot service is registered by this test, so the query answers false and the capture
    // has to return without doing anything.
    EXPECT_FALSE(NuvroScreenshotRequested());
    NuvroCaptureScreenshot();
}

TEST_F(DisplayBufferGlueTest, DisplayP3NeedsTheDeviceAndAP3Screen)
{
    // The screen and the engine number their gamuts differently: screen value 1 goes with engine
    // gamut 3. Gamut 3 passes only when device and screen both allow it, gamut 0 passes even with
    // neither, and gamut 1 fails even with both.
    struct Case
    {
        bool deviceWideColor;
        int screenGamut;
        int32_t gamut;
        bool supported;
    } cases[] = {
        {false, 0, 0, true}, {false, 1, 3, false}, {true, 0, 3, false}, {true, 1, 3, true}, {true, 1, 1, false}, {true, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        DeviceProfile profile;
        profile.displayGamut = c.screenGamut;
        SetDeviceProfile(profile);
        SetDisplayDeviceSupport(c.deviceWideColor, false);
        EXPECT_EQ(NuvroIsColorGamutSupported(c.gamut), c.supported) << c.deviceWideColor << c.screenGamut << c.gamut;
    }
    // Device support and the profile outlive the test and TearDown does not touch them, so they
    // are put back here.
    SetDisplayDeviceSupport(false, false);
    ResetDeviceProfile();
    // Without a quality module or player settings nothing more is asked for.
    EXPECT_FALSE(NuvroWideColorRequested());
    EXPECT_FALSE(NuvroMemorylessDepthRequested());
    EXPECT_FALSE(NuvroDepthAndStencilDisabled());
}

// Rebinding the back buffer off the render thread holds the rendering context, borrowed
// from the main device, for the whole call; on the render thread nothing is borrowed.
TEST_F(DisplayBufferGlueTest, SettingTheBackBufferOffTheRenderThreadBorrowsTheContext)
{
    // A second recorder stands in for the main device, apart from the fixture's real one:
    // borrowing is recorded here, while the back buffer arrives at the other.
    RecordingGfxDevice mainDevice;
    SetGfxDevice(&mainDevice);
    // Makes the test's own thread the render thread, so the direct call below must borrow nothing.
    SetGfxDeviceRenderThread(Thread::GetCurrentThreadID());
    DisplayBufferDesc desc{16, 16, 1, 8, 1};
    RenderSurfaceBase* color = NuvroCreateBufferGLES(nullptr, true, 0, 3, 0x8058, desc);
    RenderSurfaceBase* depth = NuvroCreateDummyDepthBuffer(nullptr, false, desc);

    NuvroSetBackBufferSurfaces(color, depth);
    EXPECT_EQ(mainDevice.CountCalls("BorrowRenderContext"), 0);

    mainDevice.ClearCalls();
    // A new thread has a different id and so counts as off the render thread. Joining it first
    // makes the recorded calls complete before they are read.
    std::thread([&] { NuvroSetBackBufferSurfaces(color, depth); }).join();
    const std::vector<const char*>& calls = mainDevice.Calls();
    // Exactly two calls, so nothing else reached the main device; the assertion also guards the
    // indexing that follows.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[0], "BorrowRenderContext");
    EXPECT_STREQ(calls[1], "ReturnRenderContext");
    EXPECT_EQ(device.GetBackBufferColorSurface().object->width, 16);

    // Without a colour surface nothing is bound, and the context still goes back.
    mainDevice.ClearCalls();
    std::thread([&] { NuvroSetBackBufferSurfaces(nullptr, depth); }).join();
    EXPECT_EQ(mainDevice.CountCalls("ReturnRenderContext"), 1);

    // The main device is a local, so it is uninstalled before it goes out of scope.
    SetGfxDevice(nullptr);
    NuvroDestroyEngineBuffer(color);
    NuvroDestroyEngineBuffer(depth);
}
