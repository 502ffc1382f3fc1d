#pragma once
// A main screen of 375 × 667 points at scale 2 with a 20-point top inset, an OpenGL ES 3
// shared context on the real EGL driver, the display manager with the main view, and a
// recording device that holds the engine surfaces. Skips when the machine offers no EGL
// device. A render delegate counts the main surface's rebuilds.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>
#include <vector>

#include "Classes/Nuvro/Display/DisplayManager.h"
#include "Classes/Nuvro/Display/GlesHelper.h"
#include "Classes/Nuvro/Display/NuvroView.h"
#include "Classes/Nuvro/RenderPluginDelegate.h"
#include "Platform/EGL/EAGLContext.h"
#include "Platform/EGL/EGLContext.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/DeviceProfile.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ShellBridge.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

// Counts the main surface's rebuilds.
class RebuildCountingDelegate : public RenderPluginDelegate
{
public:
    bool respondsToRenderSelector(RenderPluginSelector selector) const override { return selector == kSelectorOnAfterMainDisplaySurfaceRecreate; }
    void onAfterMainDisplaySurfaceRecreate() override { ++rebuilds; }
    int rebuilds = 0;
};

class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine";
        DeviceProfile profile;
        profile.screenWidth = 375.0f;
        profile.screenHeight = 667.0f;
        profile.scale = 2.0f;
        profile.safeAreaTop = 20.0f;
        profile.safeAreaBottom = 0.0f;
        SetDeviceProfile(profile);
        ResetIosScreenState();
        ResetDisplayListForTests();
        NuvroSetSelectedRenderingAPI(apiOpenGLES3);
        NuvroRenderingView::InitializeForAPI(apiOpenGLES3);
        SetRealGfxDevice(&device);
        ASSERT_EQ(NuvroCreateContextEAGL(3), 1);
        manager = &DisplayManager::Initialize();
        window = std::make_unique<UIView>(CGRect{0.0f, 0.0f, 375.0f, 667.0f});
        view = NuvroView::initFromMainScreen();
        manager->mainDisplay()->createWithWindow(window.get(), view.get());
        InitRenderingGLES();
    }
    void TearDown() override
    {
        UIScreen::DisconnectAllScreensForTests();
        DisplayManager::DestroyForTests();
        view.reset();
        window.reset();
        ResetRenderingBridgeForTests();
        EAGLContext::setCurrentContext(nullptr);
        SetRealGfxDevice(nullptr);
        ResetTextureIDRegistry();
        ReleaseNativeResourceTable();
        NuvroSetSelectedRenderingAPI(0);
        NuvroRenderingView::InitializeForAPI(0);
        ResetDeviceProfile();
        ResetIosScreenState();
        ResetDisplayListForTests();
    }

    // Graphics is up and the main surface is built, as the graphics-initialised callback
    // does it.
    void StartGraphics()
    {
        NuvroGfxInitedCallback();
        manager->mainDisplay()->initRendering();
        view->recreateRenderingSurface();
    }
    NuvroDisplaySurfaceGLES& MainSurface() { return *manager->mainDisplay()->surfaceGLES(); }

    // The pixel at (x, y) of an RGBA8 image, bottom-up rows.
    static const uint8_t* Pixel(const std::vector<uint8_t>& image, uint32_t width, uint32_t x, uint32_t y) { return &image[(size_t(y) * width + x) * 4]; }

    RecordingGfxDevice device;
    DisplayManager* manager = nullptr;
    std::unique_ptr<UIView> window;
    std::unique_ptr<NuvroView> view;
};
