#pragma once
// A test fixture that starts the engine over the default bundle the build writes, the way
// the player does, with graphics: the file system, the script runtime over the bundle's
// assemblies, the engine, an OpenGL ES 3 device (Mesa's software rasteriser without a
// display) and the player's graphics start-up, which loads the bundle's global managers and
// built-in shaders. It skips without an EGL device, and under the thread checker, where the
// software rasteriser's own threads race; the read-backs run in the other builds.
// Subclasses release what they made in ReleaseBeforeEngineCleanup, which runs only when
// the engine started.

#include <gtest/gtest.h>

#include <string>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Application/Player/PlayerStartup.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BUNDLE_GLES_UNDER_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(BUNDLE_GLES_UNDER_THREAD_CHECKER)
#define BUNDLE_GLES_UNDER_THREAD_CHECKER 1
#endif

class BundleGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if defined(BUNDLE_GLES_UNDER_THREAD_CHECKER)
        GTEST_SKIP() << "The software rasteriser's own threads race under the thread checker; the read-backs run in the other builds";
#endif
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the read-back that needs one";
        const std::string bundle = NUVRO_DEFAULT_BUNDLE_DIR;
        const std::string data = bundle + "/Data";
        const std::string managed = data + "/Managed";
        CreateGlobalFileSystem();
        m_FileSystem = true;
        Scripting::InstallRuntimeHooks();
        PlayerAddScriptBindings();
        const char* arguments[] = {"bundle-graphics-tests"};
        ASSERT_TRUE(InitializeScriptingRuntime(managed.c_str(), managed.c_str(), 1, arguments));
        m_Scripting = true;
        ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()));
        m_Engine = true;
        InstallGfxDeviceGLES();
        // The format services are installed once at start-up; an earlier test's clean-up
        // reset them with the rest of the device services.
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        s_RenderingAPI = RenderingAPI();
        s_RendererChosen = false;
        GetGfxDeviceServices().getSelectedRenderingAPI = &SelectedRenderingAPI;
        m_Device = InitializeGfxDevice();
        ASSERT_NE(m_Device, nullptr);
        ASSERT_TRUE(PlayerInitEngineGraphics());
    }
    void TearDown() override
    {
        if (m_Engine)
        {
            ReleaseBeforeEngineCleanup();
            RenderTexture::SetActive(nullptr);
            PlayerCleanupEngine();
        }
        if (m_Device != nullptr)
            DestroyGfxDevice();
        if (m_Scripting)
        {
            CleanupScriptingRuntime();
            Scripting::RemoveRuntimeHooks();
        }
        if (m_FileSystem)
        {
            SetCurrentNativeContextFunc(nullptr);
            ResetGfxDeviceServices();
            ResetGraphicsCapsGLES();
            ResetGraphicsCaps();
            ClearExtensionBits();
            ClearCurrentContext();
            FileSystem::SetCurrentDirectory("");
            DestroyGlobalFileSystem();
        }
    }
    virtual void ReleaseBeforeEngineCleanup() {}
    // The level the OpenGL ES 3 device asks the shell's selection for, as the selected
    // rendering API: 3 OpenGL ES 3.0, 4 OpenGL ES 3.1, 5 OpenGL ES 3.1 with the extension
    // pack. The device layer's choice of renderer, asked first, always gets OpenGL ES 3.
    virtual int RenderingAPI() const { return 3; }

    GfxDevice* m_Device = nullptr;

private:
    static int SelectedRenderingAPI()
    {
        if (!s_RendererChosen)
        {
            s_RendererChosen = true;
            return 3;
        }
        return s_RenderingAPI;
    }
    static inline int s_RenderingAPI = 3;
    static inline bool s_RendererChosen = false;

    bool m_FileSystem = false;
    bool m_Scripting = false;
    bool m_Engine = false;
};
