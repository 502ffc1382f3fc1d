#pragma once
// What the device layer asks of other subsystems (platform shell, player settings,
// textures, shaders, player loop, VR, backends), as replaceable function pointers.
// Those subsystems install their functions at start-up; until then each entry keeps a
// conservative default, and tests replace entries with fakes. ResetGfxDeviceServices
// restores the defaults.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Misc/EndOfFrameCallback.h"

class GfxBuffer;
class GfxDevice;
struct AsyncUploadTicket;
struct AsyncUploadBufferSettings;
struct RenderSurfaceBase;

// One entry of the texture subsystem's format tables: linear and sRGB graphics formats.
struct GraphicsFormatPair
{
    GraphicsFormat linear;
    GraphicsFormat srgb;
};

struct AsyncReadCallbacks
{
    void (*readComplete)(void* context, bool success) = nullptr;
    void (*upload)(void* context) = nullptr;
    void* context = nullptr;
};

struct GfxDeviceServices
{
    // Platform shell.
    int (*getProcessorCount)();
    int (*getPhysicalMemoryMB)();      // 0 when unknown
    int (*getDeviceGeneration)();      // grows with newer device models; 0 when unknown
    double (*getElapsedSeconds)();
    int (*getSelectedRenderingAPI)();  // 2 GLES 2, 3 GLES 3, 4 Metal, 0 none
    void (*sendGfxInitedCallback)();
    // Player settings: 1 linear, 0 gamma, -1 not loaded.
    int (*getActiveColorSpace)();
    int (*getQualityVSyncCount)();

    // Backends: the real device for a renderer id, or null.
    GfxDevice* (*createGLESDevice)(GfxDeviceRenderer renderer);
    GfxDevice* (*createMetalDevice)();
    // The null renderer's device (draws nothing); null until a shell installs one.
    GfxDevice* (*createNullDevice)();
    // The threaded client for a threading mode (1 to 4), or null.
    GfxDevice* (*createClientDevice)(GfxThreadingMode mode, GfxDeviceRenderer renderer);

    // Textures.
    GraphicsFormat (*getFallbackFormat)(GraphicsFormat format);
    RenderTextureFormat (*getRenderTextureFormat)(GraphicsFormat format);
    // The 66 texture-format and 29 render-texture-format pairs.
    const GraphicsFormatPair* (*getTextureFormatTable)();
    const GraphicsFormatPair* (*getRenderTextureFormatTable)();
    // Three candidate graphics formats for a depth format, and its fixed default.
    const GraphicsFormat* (*getDepthFormatCandidates)(DepthBufferFormat format);
    GraphicsFormat (*getDepthFormatDefault)(DepthBufferFormat format);
    // Bit 7 of the format usage words goes to formats whose descriptor asks for it.
    bool (*formatWantsUsageBit7)(GraphicsFormat format);
    size_t (*calculateImageSize)(int width, int height, GraphicsFormat format);
    size_t (*getFormatExtraBytes)(GraphicsFormat format);
    size_t (*calculateMipChainSize)(int width, int height, GraphicsFormat format);
    void (*createRenderSurfaceMap)();
    void (*destroyRenderSurfaceMap)();
    // Binds the back buffer (render texture null, mip 0, face -1).
    void (*activateBackBuffer)();
    void (*reuploadTextures)(bool upload, bool recreateRenderTextures);
    // The asynchronous upload manager: queues a request for the device's upload thread.
    void (*queueAsyncUpload)(GfxDevice& device, void* request, bool completion);
    // Runs the manager's uploads with the device until the ticket is finished.
    void (*finishAsyncUpload)(GfxDevice& device, const AsyncUploadTicket& ticket, const AsyncUploadBufferSettings& settings);
    // Runs one time slice of the manager's uploads with the device.
    void (*runAsyncUploadTimeSlice)(GfxDevice& device, int milliseconds, const AsyncUploadBufferSettings& settings);
    // Wakes the manager's wait for an upload, so a waiting render thread looks again.
    void (*wakeAsyncUpload)();
    void (*queueAsyncRead)(const char* path, uint64_t fileOffset, size_t mainSize, size_t extraSize, const AsyncReadCallbacks& callbacks);

    // Shaders.
    int (*getPropertyNameID)(const char* name);
    // The text of a property id (never null).
    const char* (*getPropertyName)(int nameId);
    // Sets a global texture property to the render texture that owns the surface.
    void (*setGlobalTextureFromSurface)(int nameId, RenderSurfaceBase* surface);
    // Built-in compute shaders (skinning, blend shapes): a shader by file name (null when
    // it cannot be loaded), a value or a buffer on it, and a dispatch of one kernel.
    void* (*loadBuiltinComputeShader)(const char* name);
    void (*setComputeValue)(void* shader, int nameId, size_t byteCount, const void* values);
    void (*setComputeBuffer)(void* shader, int kernel, int nameId, GfxBuffer* buffer);
    void (*dispatchCompute)(void* shader, int kernel, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ);

    // Player loop and frame end.
    void (*installPlayerLoopCallback)(const char* systemName, void (*callback)());
    void (*registerEndOfFrameCallback)(EndOfFrameCallback* callback, bool delayed);

    // VR: forwards a request to the VR device; false when there is none.
    bool (*notifyVRDevice)(int request, intptr_t argument);
};

GfxDeviceServices& GetGfxDeviceServices();
void ResetGfxDeviceServices();

// Called on the render thread while it waits for an asynchronous upload and nothing is
// ready to upload, before it sleeps: the render worker serves work other threads wait on
// it for. At most 128; callbacks must not register or unregister from inside the call.
typedef void (*AsyncUploadWaitCallback)(const void* userData);
void RegisterAsyncUploadWaitCallback(AsyncUploadWaitCallback callback, const void* userData);
void UnregisterAsyncUploadWaitCallback(AsyncUploadWaitCallback callback, const void* userData);
void InvokeAsyncUploadWaitCallbacks();
