#pragma once
// Test support: an OpenGL ES 3 device on the machine's EGL context (Mesa's software
// rasteriser without a display) drawing GLSL programs into an off-screen colour target,
// as the read-back tests of the layers above the device use it, and its removal. The
// caller skips when HasGLDevice() answers false.

#include <cstring>
#include <vector>

#include "Platform/EGL/EGLContext.h"
#include "Platform/EGL/GLContext.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ApiGLESExtensions.h"
#include "Runtime/GfxDevice/opengles/GLESTestPropertyIds.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/Image.h"

inline int GLESTestDeviceSelectedApi() { return 5; }

// The device, made the real and the current one, drawing into `target` (frameSize
// square, whole viewport); null when no device could be made.
inline GfxDeviceGLES* StartGLESTestDevice(int frameSize, RenderSurfaceHandle& target)
{
    ResetGraphicsCapsGLES();
    ResetGfxDeviceServices();
    s_PropertyIds.clear();
    GetGfxDeviceServices().getPropertyNameID = PropertyId;
    GetGfxDeviceServices().getSelectedRenderingAPI = GLESTestDeviceSelectedApi;
    InitBuiltinShaderParamNames();
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (device == nullptr)
        return nullptr;
    SetRealGfxDevice(device);
    SetGfxDevice(device);
    InstallGlslGpuProgramFactory();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gpuProgramTypes[0] = 4;
    caps.gpuProgramTypeCount = 1;
    target = device->CreateRenderColorSurface(device->CreateTextureID(), frameSize, frameSize, 1, 1, kTexDim2D, 8, 0);
    RenderTargetSetup setup;
    setup.color[0] = target.object;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->SetViewport(RectInt{0, 0, frameSize, frameSize});
    device->BeforeDrawCall();
    return device;
}

// Destroys the target and the device and undoes the set-up; `current` becomes the
// current device again.
inline void StopGLESTestDevice(GfxDeviceGLES*& device, RenderSurfaceHandle& target, GfxDevice* current = nullptr)
{
    device->DestroyRenderSurface(target);
    SetGlslGpuProgramFactory(nullptr);
    SetGfxDevice(current);
    SetRealGfxDevice(nullptr);
    delete device;
    device = nullptr;
    CleanupBuiltinShaderParamNames();
    SetCurrentNativeContextFunc(nullptr);
    ResetGfxDeviceServices();
    ResetGraphicsCapsGLES();
    ClearExtensionBits();
    ClearCurrentContext();
}

// An empty property block: no values, constant buffers, textures, buffers or samplers.
inline const uint8_t* GLESTestNoProgramValues()
{
    static const uint32_t words[] = {0xFFFF, 0, 0xFFFFFFFFu, 0};
    return reinterpret_cast<const uint8_t*>(words);
}

// The program of a GLSL source with both stages, under `name`; null when it does not build.
inline GlslGpuProgramGLES* MakeGLESTestProgram(const char* name, const char* source)
{
    GpuProgramCreateInfo info;
    info.shaderName = name;
    return static_cast<GlslGpuProgramGLES*>(CreateGpuProgramOfType(4, reinterpret_cast<const uint8_t*>(source), std::strlen(source), info));
}

// Triangles of either winding are drawn.
inline void DrawGLESTestBothSides(GfxDeviceGLES& device)
{
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(noCull));
}

// The current target's pixels, four bytes each, bottom row first; empty when the read fails.
inline std::vector<uint8_t> ReadGLESTestPixels(GfxDevice& device, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
    ImageReference image(width, height, width * 4, 4, pixels.data());
    if (!device.ReadPixelsIntoImage(image, 0, 0, width, height))
        pixels.clear();
    return pixels;
}

// Positions taken as clip coordinates, drawn in their vertex colour.
inline const char* const kGLESTestVertexColourProgram = R"(#version 300 es
#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
out vec4 tint;
void main() { gl_Position = vec4(in_POSITION0.xy, 0.0, 1.0); tint = in_COLOR0; }
#endif
#ifdef FRAGMENT
precision highp float;
in vec4 tint;
out vec4 color;
void main() { color = tint; }
#endif
)";
