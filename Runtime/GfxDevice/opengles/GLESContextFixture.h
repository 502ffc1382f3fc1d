#pragma once
// A test fixture with a real OpenGL ES 3 context (Mesa's software rasteriser without a
// display) and an initialised layer; it skips when the machine offers no EGL device.

#include <gtest/gtest.h>

#include <string>

#include "Platform/EGL/EGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogCapture.h"

class GLESRealContextTest : public ::testing::Test
{
protected:
    static NativeContextHandle CurrentEGLContext() { return NativeContextHandle(GetCurrentNativeGLContext()); }

    void SetUp() override
    {
        if (!HasGLDevice())
            GTEST_SKIP() << "No EGL device with an OpenGL ES 3 context on this machine; skipping the tests that need one";
        ASSERT_TRUE(CreateMainGLContext(3));
        ResetGraphicsCaps();
        ResetGraphicsCapsGLES();
        SetCurrentNativeContextFunc(CurrentEGLContext);
        api = new ApiLayerGLES();
        level = kGLContextLevelES31AEP;
        LogCapture quiet;
        api->Init(level);
        initReport = quiet.ConsoleText();
        api->ResetState(GLESContextRecord{{0, api->GetContextHandle()}, {0, api->GetContextHandle()}});
    }
    void TearDown() override
    {
        if (api == nullptr)
            return;
        DataBufferPoolGLES::Destroy();
        delete api;
        api = nullptr;
        SetCurrentNativeContextFunc(nullptr);
        ResetGraphicsCapsGLES();
        ResetGraphicsCaps();
        ClearExtensionBits();
        ClearCurrentContext();
    }

    ApiLayerGLES* api = nullptr;
    GLContextLevel level = kGLContextLevelNone;
    std::string initReport; // what the layer printed while it initialised
};
