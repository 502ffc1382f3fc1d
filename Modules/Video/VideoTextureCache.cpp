/*
 * Keeps decoded frames alive until the GPU has finished with them, and implements the Metal cache
 * that turns pixel buffers into textures. Each frame joins a locked list; each release becomes an
 * entry in a block queue, is handed to the render thread, and is marked done by the GPU's
 * completion. Whoever finds the queue idle then drains the finished entries from the front, so
 * callbacks run in scheduling order. Destruction is one more entry in the same queue, which puts
 * it behind the releases scheduled before it.
 */
#include "Modules/Video/VideoTextureCache.h"

#include <algorithm>

#include "Modules/Video/VideoTextureCacheGLES.h"
#include "Platform/CoreVideo/CVMetalTextureCache.h"
#include "Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxNativeQueries.h"

namespace
{
// Successive blocks hold 4, 8, 16, 32, 64 and then 64 entries each.
constexpr size_t kFirstBlockEntries = 4;
constexpr size_t kLargestBlockEntries = 64;
constexpr int kRendererMetal = 16;
constexpr int kRendererOpenGLES20 = 8;
constexpr int kRendererOpenGLES3x = 11;
constexpr int kRendererOpenGLCore = 17;

// The Metal device's own access, through the native queries it installs while it runs.
class DeviceVideoMetalGpu final : public VideoMetalGpu
{
public:
    std::shared_ptr<MTLDevice> GetDevice() override
    {
        const GfxNativeQueries& queries = GetGfxNativeQueries();
        // The query is empty while no Metal device has installed it, and the caller then gets
        // null.
        return queries.metalDevice != nullptr ? std::static_pointer_cast<MTLDevice>(queries.metalDevice()) : nullptr;
    }
    std::shared_ptr<MTLCommandBuffer> GetCurrentCommandBuffer() override
    {
        const GfxNativeQueries& queries = GetGfxNativeQueries();
        return queries.currentCommandBuffer != nullptr ? std::static_pointer_cast<MTLCommandBuffer>(queries.currentCommandBuffer()) : nullptr;
    }
    void SubmitAndWait() override
    {
        const GfxNativeQueries& queries = GetGfxNativeQueries();
        if (queries.submitCommandBufferAndWait != nullptr)
            queries.submitCommandBufferAndWait();
    }
};

VideoMetalGpu* s_MetalGpu = nullptr;
DeviceVideoMetalGpu s_DeviceMetalGpu;
} // namespace

// A block's array is never resized, so the address of an entry stays valid while it travels
// through the render thread and the GPU's handlers.
struct VideoTextureCache::Block
{
    explicit Block(size_t size) : entries(new ReleaseEntry[size]), capacity(size) {}
    std::unique_ptr<ReleaseEntry[]> entries;
    size_t capacity;
    // Written by the producer, read by the consumer.
    std::atomic<size_t> written{0};
    // Set once, when the block is full and the producer moves on to a new one.
    std::atomic<Block*> next{nullptr};
    // The consumer's own.
    size_t read = 0;
};

// m_Tail copies m_Head, which relies on m_Head being declared first in the class.
VideoTextureCache::VideoTextureCache()
    : m_Head(new Block(kFirstBlockEntries))
    , m_Tail(m_Head)
{
}

// Frees the blocks without running entries still in them. Frames must already be gone: letting
// them go needs ReleasePlatformTexture, which is pure virtual at this level, so the derived
// destructor does it.
VideoTextureCache::~VideoTextureCache()
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        delete block;
        block = next;
    }
}

size_t VideoTextureCache::GetFrameCount() const
{
    m_FramesLock.Lock();
    const size_t count = m_Frames.size();
    m_FramesLock.Unlock();
    return count;
}

void VideoTextureCache::AddFrame(intptr_t handle, CoreVideo::CVPixelBufferRef buffer, void* platformTexture)
{
    m_FramesLock.Lock();
    m_Frames.push_back(Frame{handle, buffer, platformTexture});
    m_FramesLock.Unlock();
}

void VideoTextureCache::LetGoOfAllFrames()
{
    // Frames left at destruction still hold their buffers: let them go rather than leak.
    std::list<Frame> frames;
    m_FramesLock.Lock();
    // The swap keeps the spin lock short; the platform releases run after it is dropped.
    frames.swap(m_Frames);
    m_FramesLock.Unlock();
    for (const Frame& frame : frames)
    {
        ReleasePlatformTexture(frame.platformTexture);
        CoreVideo::CVPixelBufferRelease(frame.buffer);
    }
}

// The handle does not select a frame. Each call schedules one removal from the front of the list,
// so with frames A and B the first call lets go of A and the second of B.
void VideoTextureCache::ReleaseTexture(intptr_t)
{
    m_FramesLock.Lock();
    if (!m_Frames.empty())
        m_Frames.back().handle = 0;
    m_FramesLock.Unlock();
    ScheduleAfterGPU(&VideoTextureCache::ReleaseOldest);
}

void VideoTextureCache::ReleaseOldest(VideoTextureCache* cache)
{
    Frame frame{0, nullptr, nullptr};
    bool found = false;
    cache->m_FramesLock.Lock();
    if (!cache->m_Frames.empty())
    {
        frame = cache->m_Frames.front();
        cache->m_Frames.pop_front();
        found = true;
    }
    cache->m_FramesLock.Unlock();
    // An empty list is accepted, and the callback then does nothing.
    if (!found)
        return;
    // The texture goes before the pixel buffer it was made from.
    cache->ReleasePlatformTexture(frame.platformTexture);
    CoreVideo::CVPixelBufferRelease(frame.buffer);
}

VideoTextureCache::ReleaseEntry* VideoTextureCache::PublishRelease(Callback callback, bool destroysCache, int32_t& pendingAfter)
{
    // fetch_add returns the old count, so adding 1 gives the number waiting with this entry
    // included.
    pendingAfter = m_Pending.fetch_add(1, std::memory_order_acq_rel) + 1;
    // Relaxed is enough here, as the producer is the only writer of this counter.
    size_t index = m_Tail->written.load(std::memory_order_relaxed);
    if (index == m_Tail->capacity)
    {
        Block* grown = new Block(std::min(m_Tail->capacity * 2, kLargestBlockEntries));
        // Once next is visible the consumer may delete the old block, so the producer must not
        // touch that block after this store.
        m_Tail->next.store(grown, std::memory_order_release);
        m_Tail = grown;
        index = 0;
    }
    ReleaseEntry& entry = m_Tail->entries[index];
    entry.callback = callback;
    entry.cache = this;
    entry.destroysCache = destroysCache;
    // The count is raised after the fields are filled; its release store pairs with the acquire in
    // Front, which therefore sees a complete entry.
    m_Tail->written.store(index + 1, std::memory_order_release);
    return &entry;
}

VideoTextureCache::ReleaseEntry* VideoTextureCache::Front()
{
    while (m_Head != nullptr)
    {
        if (m_Head->read < m_Head->written.load(std::memory_order_acquire))
            return &m_Head->entries[m_Head->read];
        Block* next = m_Head->next.load(std::memory_order_acquire);
        // An empty block with room left, or one without a successor, has to stay, since m_Tail
        // still points to it. It is deleted once all its entries are read and a next block exists.
        if (m_Head->read < m_Head->capacity || next == nullptr)
            return nullptr;
        delete m_Head;
        m_Head = next;
    }
    return nullptr;
}

void VideoTextureCache::PopFront()
{
    ++m_Head->read;
}

// With entries 1, 2 and 3, completing 2 first only marks it, because 1 is still at the front.
// Completing 1 then runs 1 and 2 and stops at 3.
void VideoTextureCache::CompleteRelease(ReleaseEntry* entry)
{
    VideoTextureCache* cache = entry->cache;
    {
        std::lock_guard<std::mutex> lock(cache->m_ConsumerMutex);
        entry->done.store(true, std::memory_order_release);
        // A completion of a newer entry only marks it: whoever drains runs it in its turn.
        if (cache->m_Draining)
            return;
        cache->m_Draining = true;
    }
    for (;;)
    {
        Callback callback = nullptr;
        bool destroys = false;
        {
            std::lock_guard<std::mutex> lock(cache->m_ConsumerMutex);
            ReleaseEntry* front = cache->Front();
            if (front == nullptr || !front->done.load(std::memory_order_acquire))
            {
                // Cleared under the mutex that also guards the marking. A completion either marks
                // its entry before this check or finds no drainer and drains itself, so no
                // finished entry is left behind.
                cache->m_Draining = false;
                return;
            }
            callback = front->callback;
            destroys = front->destroysCache;
            cache->PopFront();
            // Counted off before the callback runs, so the pending count can reach zero while the
            // last release is still at work.
            cache->m_Pending.fetch_sub(1, std::memory_order_acq_rel);
        }
        // The mutex is a member of the cache and has to be unlocked before the delete; nothing of
        // the cache may be touched afterwards.
        if (destroys)
        {
            delete cache;
            return;
        }
        // Runs without the mutex, so other threads can mark their entries meanwhile.
        if (callback != nullptr)
            callback(cache);
    }
}

// Call this last: the destroying entry ends the queue, and nothing may be scheduled behind it.
// Without a device the cache is already deleted on return.
void VideoTextureCache::DestroyAfterGPU(VideoTextureCache* cache)
{
    if (cache == nullptr)
        return;
    int32_t pending = 0;
    ReleaseEntry* entry = cache->PublishRelease(nullptr, true, pending);
    cache->ScheduleRelease(entry, pending);
}

// The pointer is not owned, so the object must outlive its use here.
void SetVideoMetalGpu(VideoMetalGpu* gpu)
{
    s_MetalGpu = gpu;
}

VideoMetalGpu* GetVideoMetalGpu()
{
    return s_MetalGpu != nullptr ? s_MetalGpu : &s_DeviceMetalGpu;
}

namespace
{
// The Metal kind: textures from CoreVideo's Metal cache; releases run from the completed
// handlers of the command buffers that read the frames.
class VideoMetalTextureCache final : public VideoTextureCache
{
public:
    VideoMetalTextureCache()
    {
        if (VideoMetalGpu* gpu = GetVideoMetalGpu())
            CoreVideo::CVMetalTextureCacheCreate(gpu->GetDevice(), &m_Native);
    }
    ~VideoMetalTextureCache() override
    {
        // Frames go first, while the derived ReleasePlatformTexture can still be called and the
        // native cache still exists.
        LetGoOfAllFrames();
        CoreVideo::CVMetalTextureCacheRelease(m_Native);
    }

    intptr_t CreateTexture(CoreVideo::CVPixelBufferRef buffer, int width, int height) override
    {
        // Every failing path releases the buffer, because the caller has handed its reference
        // over.
        if (m_Native == nullptr || width <= 0 || height <= 0)
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return 0;
        }
        // Lets the native cache drop textures no longer in use before another is made.
        CoreVideo::CVMetalTextureCacheFlush(m_Native, 0);
        CoreVideo::CVMetalTextureRef texture = nullptr;
        if (CoreVideo::CVMetalTextureCacheCreateTextureFromImage(m_Native, buffer, MTLPixelFormatBGRA8Unorm, static_cast<size_t>(width), static_cast<size_t>(height), 0,
                                                                  &texture) != CoreVideo::kCVReturnSuccess ||
            texture == nullptr)
        {
            CoreVideo::CVPixelBufferRelease(buffer);
            return 0;
        }
        // The handle is a bare pointer that holds no reference; the platform texture kept in the
        // frame stands behind it.
        const intptr_t handle = reinterpret_cast<intptr_t>(CoreVideo::CVMetalTextureGetTexture(texture).get());
        AddFrame(handle, buffer, texture);
        return handle;
    }

    void ScheduleAfterGPU(Callback callback) override
    {
        int32_t pending = 0;
        ReleaseEntry* entry = PublishRelease(callback, false, pending);
        ScheduleRelease(entry, pending);
    }

    bool IsMetal() const override { return true; }

protected:
    void ReleasePlatformTexture(void* platformTexture) override { CoreVideo::CVMetalTextureRelease(static_cast<CoreVideo::CVMetalTextureRef>(platformTexture)); }

    void ScheduleRelease(ReleaseEntry* entry, int32_t pendingAfter) override
    {
        VideoMetalGpu* gpu = GetVideoMetalGpu();
        if (!HasGfxDevice() || gpu == nullptr)
        {
            // Nothing can still read the frames without a device: the release runs now.
            CompleteRelease(entry);
            return;
        }
        // The 33rd to 64th waiting release flushes the device; from the 65th on, the current
        // buffer is submitted and waited for, which bounds the queue when the GPU lags.
        if (pendingAfter > kFinishAbove)
        {
            gpu->SubmitAndWait();
            GetGfxDevice().Finish();
        }
        else if (pendingAfter > kFlushAbove)
            GetGfxDevice().Flush();
        // The event follows the drawing commands already issued, so the render thread reaches it
        // after the work that reads the frame.
        GetGfxDevice().IssuePluginEventWithCallback(&VideoMetalTextureCache::OnRenderThread, 0, entry);
    }

private:
    static void OnRenderThread(int, void* data)
    {
        ReleaseEntry* entry = static_cast<ReleaseEntry*>(data);
        VideoMetalGpu* gpu = GetVideoMetalGpu();
        std::shared_ptr<MTLCommandBuffer> buffer = gpu != nullptr ? gpu->GetCurrentCommandBuffer() : nullptr;
        // Between frames nothing the GPU runs later reads this frame.
        if (buffer == nullptr || buffer->isCommitted())
        {
            CompleteRelease(entry);
            return;
        }
        buffer->addCompletedHandler([entry](MTLCommandBuffer&) { CompleteRelease(entry); });
    }

    CoreVideo::CVMetalTextureCacheRef m_Native = nullptr;
};
} // namespace

// The caller owns the result and must handle null for other renderers.
VideoTextureCache* CreateVideoTextureCache(int renderer)
{
    if (renderer == kRendererMetal)
        return new VideoMetalTextureCache();
    if (renderer == kRendererOpenGLES20 || renderer == kRendererOpenGLES3x || renderer == kRendererOpenGLCore)
        return CreateVideoGLESTextureCache();
    return nullptr;
}
