#pragma once
// The GLES device's own state on top of the layer's cache: the texture units it has set
// (texture, sampler word and target per unit) and the sampler objects made for sampler
// words. The device adds its other fields here.

#include <array>
#include <cstdint>
#include <map>

#include <GLES3/gl32.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

class ApiLayerGLES;
class GfxDevice;
struct GLESContextRecord;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceRasterState;

inline constexpr int kGLESDeviceTextureUnits = 64;
inline constexpr int kGLESSamplerCacheSize = 512;
inline constexpr int kGLESRandomWriteTargets = 8;
inline constexpr int kGLESBarrierKindCount = 13;

// Barrier kinds, in the order of their GL bits.
enum GLESBarrierKind : int
{
    kGLESBarrierVertexAttribArray = 0,
    kGLESBarrierElementArray = 1,
    kGLESBarrierUniform = 2,
    kGLESBarrierTextureFetch = 3,
    kGLESBarrierShaderImageAccess = 4,
    kGLESBarrierCommand = 5,
    kGLESBarrierPixelBuffer = 6,
    kGLESBarrierTextureUpdate = 7,
    kGLESBarrierBufferUpdate = 8,
    kGLESBarrierFramebuffer = 9,
    kGLESBarrierTransformFeedback = 10,
    kGLESBarrierAtomicCounter = 11,
    kGLESBarrierShaderStorage = 12,
};
GLbitfield GetGLBarrierBit(int kind);
// What the next consumer needs: any draw, an indirect draw, a dispatch.
inline constexpr GLbitfield kGLESBarriersForDraw = 0x3C2F;
inline constexpr GLbitfield kGLESBarriersForIndirectDraw = 0x3C6F;
inline constexpr GLbitfield kGLESBarriersForDispatch = 0x382C;

// Device state objects: the engine descriptor and its GL translation.
struct DeviceBlendStateGLES : DeviceBlendState
{
    GLESBlendState gl;
};
struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc = GL_ALWAYS;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    GLESStencilState gl;
};
struct DeviceRasterStateGLES : DeviceRasterState
{
};

// Keys of the state caches: the descriptor fields as bytes, padding left out.
typedef std::array<uint8_t, 58> GLESBlendKey;
typedef std::array<uint8_t, 2> GLESDepthKey;
typedef std::array<uint8_t, 11> GLESStencilKey;
typedef std::array<uint8_t, 13> GLESRasterKey;
GLESBlendKey MakeBlendKey(const GfxBlendState& state);
GLESDepthKey MakeDepthKey(const GfxDepthState& state);
GLESStencilKey MakeStencilKey(const GfxStencilState& state);
GLESRasterKey MakeRasterKey(const GfxRasterState& state);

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
    const DeviceBlendState* noColorBlendState = nullptr;
    int stencilRef = 0;

    // The four state caches; entries live as long as the device.
    std::map<GLESBlendKey, DeviceBlendStateGLES> blendStates;
    std::map<GLESDepthKey, DeviceDepthStateGLES> depthStates;
    std::map<GLESStencilKey, DeviceStencilStateGLES> stencilStates;
    std::map<GLESRasterKey, DeviceRasterStateGLES> rasterStates;
    // The raster state the caller last asked for; the current one may be derived from it
    // (global bias, forced culling), and re-applying starts from it again.
    const DeviceRasterState* requestedRaster = nullptr;

    RectInt viewport;
    RectInt scissorRect;
    bool objectFlipWinding = false;
    bool scissorEnabled = false;
    int srgbWriteActive = 0;
    int targetIsLinear = 1;
    bool srgbWriteRequested = false;

    // Random-write targets of fragment programs: an index holds a texture or a buffer.
    uint32_t randomWriteTextures[kGLESRandomWriteTargets] = {};
    uint32_t randomWriteBuffers[kGLESRandomWriteTargets] = {};
    int randomWriteMaxIndex = -1;

    // Barrier tracker: a write records the serial after the current one; a consumer
    // needs a barrier kind when the write is later than the kind's last issue.
    uint64_t barrierIssuedAt[kGLESBarrierKindCount] = {};
    uint64_t barrierSerial = 1;
    GLbitfield pendingBarriers = 0;
    GLbitfield requiredBarriers = kGLESBarriersForDraw;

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
