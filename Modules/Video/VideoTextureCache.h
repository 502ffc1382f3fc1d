#pragma once
// Frame texture caches: turn the BGRA pixel buffers the platform player decodes into native
// textures through the platform's texture cache for the active graphics API, and keep each
// frame's texture and buffer until the GPU has finished the work that reads it. Releases
// are scheduled after the GPU and run in the order they were scheduled, whatever order the
// GPU reports completions in. More than 32 waiting releases push the GPU (a flush), more
// than 64 wait for it (a finish).
//
// Threads: CreateTexture, ReleaseTexture and ScheduleAfterGPU run on the main thread;
// release callbacks on the GPU's completion thread (Metal) or the render thread (OpenGL ES). A spin lock guards the frames; the
// release queue has one producer and one consumer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Runtime/Concurrency/Mutex.h"

class MTLCommandBuffer;
class MTLDevice;

class VideoTextureCache
{
public:
    typedef void (*Callback)(VideoTextureCache* cache);

    virtual ~VideoTextureCache();
    VideoTextureCache(const VideoTextureCache&) = delete;
    VideoTextureCache& operator=(const VideoTextureCache&) = delete;

    bool IsAlternateLayout() const { return false; }
    // Takes one reference to the buffer in every case; 0 when no texture results (the
    // reference is then let go at once).
    virtual intptr_t CreateTexture(CoreVideo::CVPixelBufferRef buffer, int width, int height) = 0;
    // Once per texture made, after the frame was drawn from: the oldest frame is let go
    // once the GPU is done.
    void ReleaseTexture(intptr_t handle);
    // Runs the callback with the cache once the GPU has finished what was issued so far.
    virtual void ScheduleAfterGPU(Callback callback) = 0;
    virtual bool IsMetal() const = 0;
    // Destroys the cache once the GPU has finished with its frames.
    static void DestroyAfterGPU(VideoTextureCache* cache);

    int32_t GetPendingCount() const { return m_Pending.load(std::memory_order_acquire); }
    size_t GetFrameCount() const;

protected:
    // Waiting releases above which scheduling one more pushes the GPU, and waits for it.
    static constexpr int32_t kFlushAbove = 32;
    static constexpr int32_t kFinishAbove = 64;

    VideoTextureCache();

    struct Frame
    {
        intptr_t handle;
        CoreVideo::CVPixelBufferRef buffer;
        void* platformTexture;
    };
    struct ReleaseEntry
    {
        Callback callback = nullptr;
        VideoTextureCache* cache = nullptr;
        bool destroysCache = false;
        std::atomic<bool> done{false};
        void* fence = nullptr;
    };

    void AddFrame(intptr_t handle, CoreVideo::CVPixelBufferRef buffer, void* platformTexture);
    virtual void ReleasePlatformTexture(void* platformTexture) = 0;
    // The producer's side: a new entry at the end of the queue, counted as pending; the
    // flush and finish thresholds are reported back.
    ReleaseEntry* PublishRelease(Callback callback, bool destroysCache, int32_t& pendingAfter);
    // The consumer's side: marks the entry done and runs, oldest first, every entry at the
    // front that is done. Safe from any completion thread; may destroy the cache.
    static void CompleteRelease(ReleaseEntry* entry);
    virtual void ScheduleRelease(ReleaseEntry* entry, int32_t pendingAfter) = 0;
    void LetGoOfAllFrames();

private:
    static void ReleaseOldest(VideoTextureCache* cache);
    struct Block;
    ReleaseEntry* Front();
    void PopFront();

    mutable SpinLock m_FramesLock;
    std::list<Frame> m_Frames;
    // The release queue: blocks of 4 entries, each further one twice as many, at most 64.
    Block* m_Head = nullptr;
    Block* m_Tail = nullptr;
    std::mutex m_ConsumerMutex;
    bool m_Draining = false;
    std::atomic<int32_t> m_Pending{0};
};

// What a Metal cache needs of the Metal device: its device, the command buffer the render
// thread is filling, and a submit of that buffer that waits for the GPU. By default the
// running Metal device answers (through the native queries it installs); without one,
// Metal caches have no native cache and make no textures. Tests install their own.
class VideoMetalGpu
{
public:
    virtual ~VideoMetalGpu() = default;
    virtual std::shared_ptr<MTLDevice> GetDevice() = 0;
    virtual std::shared_ptr<MTLCommandBuffer> GetCurrentCommandBuffer() = 0;
    virtual void SubmitAndWait() = 0;
};
// Null restores the device's own.
void SetVideoMetalGpu(VideoMetalGpu* gpu);
VideoMetalGpu* GetVideoMetalGpu();

// A cache for the renderer: Metal (16), OpenGL ES (8, 11 and 17), none for any other.
VideoTextureCache* CreateVideoTextureCache(int renderer);
