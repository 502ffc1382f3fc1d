#pragma once
// The temporary render-texture and buffer pool: cameras, image effects, grab passes,
// command buffers and scripts borrow a render texture (or a device buffer) for a
// descriptor and hand it back. A returned resource waits in a free list keyed by its
// exact descriptor and goes to the next request with the same descriptor; the
// collection pass, once a frame, destroys entries unused for longer than its maximum
// age in ticks. Main thread only.
//
// Free lists are circular and ordered by recency: the head is the most recently
// released entry and the head's previous entry the oldest. Every pooled texture is in
// exactly one list, the in-use list or one free list; a render texture without a pool
// record is not temporary.
//
// GetRenderBufferManager is null until a pool is installed; callers then go without a
// temporary texture.

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/HashMap.h"

class GfxBuffer;

// Request flags of the positional GetTempBuffer.
enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 0x1,
    kTempBufferCreatedFromScript = 0x2,
    kTempBufferFlag6 = 0x4,
    kTempBufferRandomWrite = 0x10,
    kTempBufferArray = 0x20,
    kTempBufferDynamicScale = 0x40,
    kTempBufferBindMS = 0x80,
    kTempBufferMipMaps = 0x100,
    kTempBufferAutoMips = 0x200,
};

// Hashes a descriptor with XXH32 over its eleven words; equality compares every word.
struct RenderTextureDescHash
{
    uint32_t operator()(const RenderTextureDesc& desc) const;
};
struct RenderTextureDescEqual
{
    bool operator()(const RenderTextureDesc& a, const RenderTextureDesc& b) const;
};

class RenderBufferManager
{
public:
    RenderBufferManager();
    virtual ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A temporary texture for the descriptor, or null (a cube of unequal or
    // non-power-of-two sides, anti-aliasing below 1, a relative size without a current
    // camera). The descriptor is adjusted in place: default formats stay, sizes 0 and -n
    // take the camera's pixel size (divided by n), the sRGB flag follows the colour space.
    // Every texture request comes through here; a test pool may refuse one.
    virtual RenderTexture* GetTempBuffer(RenderTextureDesc& desc);
    RenderTexture* GetTempBuffer(const RenderTextureDesc& desc)
    {
        RenderTextureDesc copy = desc;
        return GetTempBuffer(copy);
    }
    // The positional form: depth format 0 none, 1 16-bit, 2 24-bit with stencil;
    // readWrite 1 (linear) leaves the sRGB flag off; the volume depth is the slice count of
    // an array.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat format, int readWrite, uint32_t flags,
                                 int antiAliasing, uint32_t memoryless = 0, int volumeDepth = 1);
    // Hands a texture from GetTempBuffer back; null is ignored, a texture that is not
    // temporary logs an error.
    void ReleaseTempBuffer(RenderTexture* texture);

    // A device buffer of that size, usage and stride, from the pool when one is free.
    GfxBuffer* GetTempGfxBuffer(uint64_t size, uint32_t usageFlags, uint32_t stride);
    void ReleaseTempGfxBuffer(GfxBuffer* buffer);

    // One collection pass of both halves, each with its own tick.
    void GarbageCollect(int maximumAge);
    // Destroys every pooled texture, in use or free, and every free buffer.
    void Cleanup();

    int GetCreatedCount() const { return m_CreatedCount; }
    // Calls of the texture request and release (for tests and statistics).
    int GetRequestCount() const { return m_Requests; }
    int GetReleaseCount() const { return m_Releases; }
    // The textures handed out and not yet released, most recent first.
    std::vector<RenderTexture*> GetLiveTextures() const;
    int GetTextureTick() const { return m_TextureTick; }
    size_t GetFreeTextureCount() const;
    size_t GetInUseTextureCount() const;
    size_t GetFreeBufferCount() const;

    // Stereo mode of the camera rendering now (0 none, 1, 2); activation reads it.
    int GetStereoMode() const { return m_StereoMode; }
    void SetStereoMode(int mode) { m_StereoMode = mode; }

    // The request's descriptor is kept with the entry: the texture may store an adjusted
    // one (a memoryless mode the device lacks), and a release must find the request's bucket.
    struct TextureEntry
    {
        TextureEntry* previous;
        TextureEntry* next;
        RenderBufferManager* owner;
        int32_t tick;
        int32_t instanceID;
        RenderTextureDesc key;
    };
    // A pooled texture is being destroyed other than by the pool (a script destroyed a
    // temporary): its record leaves whichever list holds it.
    static void ForgetDestroyedTexture(RenderTexture& texture);
    struct BufferKey
    {
        uint64_t size;
        uint32_t usageFlags;
        uint32_t stride;
    };
    struct BufferKeyHash
    {
        uint32_t operator()(const BufferKey& key) const;
    };
    struct BufferKeyEqual
    {
        bool operator()(const BufferKey& a, const BufferKey& b) const { return a.size == b.size && a.usageFlags == b.usageFlags && a.stride == b.stride; }
    };
    struct BufferEntry
    {
        BufferEntry* previous;
        BufferEntry* next;
        int32_t tick;
        GfxBuffer* buffer;
    };

private:
    void RemoveTextureEntry(TextureEntry* entry);
    void CollectTextures(int maximumAge);
    void CollectBuffers(int maximumAge);

    core::hash_map<RenderTextureDesc, TextureEntry*, RenderTextureDescHash, RenderTextureDescEqual> m_FreeTextures;
    TextureEntry m_InUse;
    int32_t m_CreatedCount = 0;
    int32_t m_Requests = 0;
    int32_t m_Releases = 0;
    int32_t m_TextureTick = 0;
    core::hash_map<BufferKey, BufferEntry*, BufferKeyHash, BufferKeyEqual> m_FreeBuffers;
    int32_t m_BufferTick = 0;
    int m_StereoMode = 0;
};

namespace render_buffer_manager_detail
{
inline constinit RenderBufferManager* s_RenderBufferManager = nullptr;
}
// Read in place: the end of every frame asks for it.
inline RenderBufferManager* GetRenderBufferManager() { return render_buffer_manager_detail::s_RenderBufferManager; }
void SetRenderBufferManager(RenderBufferManager* manager);
// The stereo mode of the installed pool, 0 without one.
int GetRenderBufferStereoMode();
