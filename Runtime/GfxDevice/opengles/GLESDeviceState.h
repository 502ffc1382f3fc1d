#pragma once
// The GLES device's own state on top of the layer's cache: the texture units it has set
// (texture, sampler word and target per unit) and the sampler objects made for sampler
// words. The device adds its other fields here.

#include <cstdint>

#include <GLES3/gl32.h>

class ApiLayerGLES;
class GfxDevice;
struct GLESContextRecord;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

inline constexpr int kGLESDeviceTextureUnits = 64;
inline constexpr int kGLESSamplerCacheSize = 512;

struct GLESDeviceState
{
    struct Unit
    {
        GLuint texture = 0xFFFFFFFFu;
        int32_t samplerWord = -1;
        GLenum target = 0;
    };
    Unit units[kGLESDeviceTextureUnits];
    int unitCount = 0;
    int lastActiveUnit = -1;
    GLuint samplers[kGLESSamplerCacheSize] = {};
    bool matricesDirty = false;

    // State objects last made current, and the fixed depth state of a reset.
    const DeviceDepthState* currentDepth = nullptr;
    const DeviceStencilState* currentStencil = nullptr;
    const DeviceBlendState* currentBlend = nullptr;
    const DeviceRasterState* currentRaster = nullptr;
    const DeviceDepthState* defaultDepthState = nullptr;
    int stencilRef = 0;

    void ResetTextureUnits();
};

// Binds a texture (and, with compute support, the sampler object of its sampler word) on a
// unit; a unit beyond the device's count logs an error and binds nothing.
void SetTextureGLES(ApiLayerGLES& api, GLESDeviceState& state, GLuint texture, GLenum target, int unit, int32_t samplerWord);
// Makes every unit holding the texture re-bind next time.
void ForgetTextureGLES(GLESDeviceState& state, GLuint texture);

// Makes the program current (re-binding it when the driver needs that), sets its patch
// vertices and clip distances and marks the built-in matrices dirty.
void SetShaderProgramGLES(ApiLayerGLES& api, GLESDeviceState& state, GLuint program, bool hasTessellation, int patchVertices, uint32_t clipMask);
// Re-synchronises the layer with the driver for the context and makes the reset blend,
// stencil and raster states and the default depth state (made on first use) current.
void InvalidateDeviceStateGLES(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, const GLESContextRecord& context);
// Forgets the texture-unit table as well, then invalidates.
void ResetDeviceStateGLES(ApiLayerGLES& api, GfxDevice& device, GLESDeviceState& state, const GLESContextRecord& context);
