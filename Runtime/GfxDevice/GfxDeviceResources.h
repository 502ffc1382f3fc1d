#pragma once
// Process-wide services of the device layer: texture ids, the table from resource id
// to the backend's native object, the unsupported asynchronous readback, GPU samples,
// frame timing and the mip-level choice for textures larger than the device allows.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Texture ids start at 11: ids 1 to 10 are never handed out and 0 means none.
inline constexpr uint32_t kFirstTextureID = 11;
inline constexpr uint32_t kMaxResourceID = 0xFFFFF;  // ids below 0x100000 can be stored

TextureID AllocateTextureID();
void ReleaseTextureID(TextureID id);
TextureID CreateDeviceOwnedTextureID(GfxDevice& device);
// Forgets every id (tests).
void ResetTextureIDRegistry();

// Resource id -> native object, 1024 pages of 1024 entries created on first store.
// Ids above kMaxResourceID log "Resource ID out of range in %s: %u (max is %u)".
void* GetNativeResource(uint32_t id);
void UpdateNativeResource(uint32_t id, void* object);
// Deletes every page (shut-down and tests).
void ReleaseNativeResourceTable();

// Status 0 done, 1 in progress, 2 failed; 2147483647 marks a request that cannot be served.
struct GfxAsyncReadbackData
{
    static constexpr int32_t kDone = 0;
    static constexpr int32_t kInProgress = 1;
    static constexpr int32_t kFailed = 2;
    static constexpr int32_t kUnsupported = 2147483647;
    virtual ~GfxAsyncReadbackData() = default;
    int32_t status = kUnsupported;
};

// What to read and where to: the region of a texture level (x, width: bytes of a buffer),
// the resource (texture or compute buffer id), its kind (0 buffer, 1 2D, 2 volume, 3 cube,
// 4 2D array, 5 cube array), the graphics format the bytes are wanted in (0 for buffers) and
// the destination, which holds width x height x depth pixels of that format, rows packed.
struct AsyncReadbackRequest
{
    int32_t x = 0, y = 0, z = 0;
    int32_t width = 0, height = 0, depth = 0;
    int32_t mipLevel = 0;
    uint32_t resourceID = 0;
    uint32_t kind = 0;
    int32_t graphicsFormat = 0;
    void* destination = nullptr;
};

class FrameTimingManager
{
public:
    virtual ~FrameTimingManager() = default;
    virtual void CaptureFrameTimings() {}
    virtual uint32_t GetLatestTimings(uint32_t count, void* outTimings) { (void)count; (void)outTimings; return 0; }
    virtual float GetVSyncsPerSecond() { return 0.0f; }
    virtual uint64_t GetGpuTimerFrequency() { return 0; }
    virtual uint64_t GetCpuTimerFrequency() { return 0; }
};
FrameTimingManager* GetFrameTimingManager(GfxDevice& device);

// GPU samples: pending samples are drained into the free pool once the real device
// reports them complete; incomplete ones stay pending.
struct GpuSampleRecord
{
    void* deviceSample = nullptr;
    GpuSampleRecord* next = nullptr;
};
void CreateGpuSampleQueue();
void DestroyGpuSampleQueue();
bool HasGpuSampleQueue();
GpuSampleRecord* AcquireGpuSample();
void QueuePendingGpuSample(GpuSampleRecord* sample);
// Returns the number of samples finished.
int DrainGpuSamples(GfxDevice& realDevice);
int GetPendingGpuSampleCount();

// The mip level at which to start so that the texture fits the maximum texture size.
int SelectFittingMipLevel(int requestedSkip, int mipCount, int width, int height, bool skipOne);
// Applies it: adds the skipped levels' bytes to byteOffset, halves width and height
// per skipped level; true when the remaining top level fits.
bool SkipMipsToFitMaxTextureSize(int requestedSkip, int mipCount, int& width, int& height, GraphicsFormat format, bool skipOne, size_t& byteOffset, int& skippedLevels);
// 17 for format 24 when graphics format 48 can be sampled, otherwise 4.
TextureFormat ChooseDepthTextureFormat(TextureFormat format);
