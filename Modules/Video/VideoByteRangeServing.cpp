/*
 * Answers a media player's loading request by filling in the clip's type and length, then reading
 * the wanted range piece by piece into pooled buffers that are handed over with a release
 * callback. Buffers come back through ReturnPiece into queues by size class, where trims age and
 * free them. Each queue has its own spin lock, while one atomic count over all classes decides
 * whether the trim timer runs. UpdateTimer calls the replaceable start and stop functions under
 * s_TimerLock, so with the default timer s_ThreadMutex is taken after s_TimerLock.
 */
#include "Modules/Video/VideoByteRangeServing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Modules/Video/VideoDataProvider.h"
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint64_t kDefaultChunk = 4194304;
constexpr uint64_t kDefaultAnswerCap = 8388608;
constexpr int kSmallestClassBits = 17;

struct PooledBuffer
{
    void* buffer;
    uint32_t age;
};

// Buffers join at the back with age 0 and a trim ages the whole queue by one, so ages never rise
// from front to back. CountVideoReadBuffersToTrim relies on that order.
struct BufferClass
{
    SpinLock lock;
    std::deque<PooledBuffer> buffers;
};

// The pool and the trim thread's wake-up are never destroyed: the detached trim thread
// may still be waiting on them while the process exits.
BufferClass (&s_Classes)[kVideoReadBufferClassCount] = *new BufferClass[1][kVideoReadBufferClassCount];
// Signed because it can dip below zero briefly: a release adds after leaving the class lock, when
// another thread may already have taken that buffer and subtracted it.
std::atomic<int64_t> s_PooledCount{0};
Mutex s_TimerLock;
bool s_TimerRunning = false;

// The default timer: a thread that trims once a second until its generation ends. The
// thread is detached, so a stop never waits for a trim that may be waiting for the stop.
std::mutex& s_ThreadMutex = *new std::mutex;
std::condition_variable& s_ThreadWake = *new std::condition_variable;
// Guarded by s_ThreadMutex. A counter survives a quick stop and start where a flag would not:
// thread 1 sees 3 after both, still differs from its own 1, and ends.
uint64_t s_TimerGeneration = 0;

void StartTrimThread()
{
    std::lock_guard<std::mutex> guard(s_ThreadMutex);
    const uint64_t generation = ++s_TimerGeneration;
    std::thread([generation] {
        std::unique_lock<std::mutex> lock(s_ThreadMutex);
        // The wait gives false on a timeout, which leads to a trim, and true once the generation
        // has moved on. The condition is tested before sleeping, so a stop that arrives during a
        // trim is not missed.
        while (!s_ThreadWake.wait_for(lock, std::chrono::seconds(1), [generation] { return s_TimerGeneration != generation; }))
        {
            // The trim may empty the pool and call StopTrimThread on this same thread, which locks
            // s_ThreadMutex; holding it here would deadlock.
            lock.unlock();
            TrimVideoReadBufferPool();
            lock.lock();
        }
    }).detach();
}

void StopTrimThread()
{
    {
        std::lock_guard<std::mutex> guard(s_ThreadMutex);
        ++s_TimerGeneration;
    }
    s_ThreadWake.notify_all();
}

VideoReadBufferTimer s_Timer{&StartTrimThread, &StopTrimThread};

void UpdateTimer()
{
    s_TimerLock.Lock();
    // The count is read under the lock, so of two racing callers the later one settles the timer
    // by the current value.
    const int64_t pooled = s_PooledCount.load(std::memory_order_acquire);
    if (pooled > 0 && !s_TimerRunning)
    {
        s_TimerRunning = true;
        s_Timer.start();
    }
    else if (pooled <= 0 && s_TimerRunning)
    {
        s_TimerRunning = false;
        s_Timer.stop();
    }
    s_TimerLock.Unlock();
}

size_t ClassBytes(int sizeClass)
{
    return size_t(1) << (kSmallestClassBits + sizeClass);
}

// userData carries the length given to AcquireVideoReadBuffer, cast to a pointer, not an address.
void ReturnPiece(void* bytes, size_t, void* userData)
{
    ReleaseVideoReadBuffer(bytes, reinterpret_cast<size_t>(userData));
}
} // namespace

int GetVideoReadBufferClass(size_t bytes)
{
    int bits = 0;
    // Finds the smallest power of two that holds the bytes: 131073 gives 18 bits, so class 1. Zero
    // bytes give 0 bits, which the clamp lifts to class 0.
    while (bits < 63 && (size_t(1) << bits) < bytes)
        ++bits;
    return std::clamp(bits - kSmallestClassBits, 0, kVideoReadBufferClassCount - 1);
}

void* AcquireVideoReadBuffer(size_t bytes)
{
    const int sizeClass = GetVideoReadBufferClass(bytes);
    BufferClass& pool = s_Classes[sizeClass];
    void* buffer = nullptr;
    pool.lock.Lock();
    if (!pool.buffers.empty())
    {
        buffer = pool.buffers.back().buffer;
        pool.buffers.pop_back();
        // Reaching zero here leaves the timer running; the next trim that finds the pool empty
        // stops it.
        s_PooledCount.fetch_sub(1, std::memory_order_acq_rel);
    }
    pool.lock.Unlock();
    if (buffer == nullptr)
        buffer = NUVRO_MALLOC_ALIGNED(kMemVideo, ClassBytes(sizeClass), 16);
    return buffer;
}

void ReleaseVideoReadBuffer(void* buffer, size_t bytes)
{
    if (buffer == nullptr)
        return;
    BufferClass& pool = s_Classes[GetVideoReadBufferClass(bytes)];
    pool.lock.Lock();
    pool.buffers.push_back({buffer, 0});
    pool.lock.Unlock();
    if (s_PooledCount.fetch_add(1, std::memory_order_acq_rel) + 1 == 1)
        UpdateTimer();
}

size_t CountVideoReadBuffersToTrim(const std::vector<uint32_t>& agesOldestFirst)
{
    // Signed, since more than ten buffers take it below zero: twelve give -2, and the floor of 1
    // applies.
    int64_t threshold = 10 - static_cast<int64_t>(agesOldestFirst.size());
    size_t count = 0;
    while (count < agesOldestFirst.size() && agesOldestFirst[count] > std::max<int64_t>(1, threshold))
    {
        ++count;
        // One buffer fewer means a threshold one higher, just as if it were computed anew for the
        // smaller queue.
        ++threshold;
    }
    return count;
}

void TrimVideoReadBufferPool()
{
    for (BufferClass& pool : s_Classes)
    {
        // Collected under the spin lock but freed after it, so other threads do not spin while
        // memory is freed.
        std::vector<void*> freed;
        pool.lock.Lock();
        std::vector<uint32_t> ages;
        for (const PooledBuffer& entry : pool.buffers)
            ages.push_back(entry.age);
        const size_t count = CountVideoReadBuffersToTrim(ages);
        for (size_t i = 0; i < count; ++i)
        {
            freed.push_back(pool.buffers.front().buffer);
            pool.buffers.pop_front();
            s_PooledCount.fetch_sub(1, std::memory_order_acq_rel);
        }
        // Ageing follows the check, so a buffer's first trim still compares it at age 0.
        for (PooledBuffer& entry : pool.buffers)
            ++entry.age;
        pool.lock.Unlock();
        for (void* buffer : freed)
            NUVRO_FREE(kMemVideo, buffer);
    }
    if (s_PooledCount.load(std::memory_order_acquire) == 0)
        UpdateTimer();
}

void ClearVideoReadBufferPool()
{
    for (BufferClass& pool : s_Classes)
    {
        pool.lock.Lock();
        std::deque<PooledBuffer> buffers;
        buffers.swap(pool.buffers);
        s_PooledCount.fetch_sub(static_cast<int64_t>(buffers.size()), std::memory_order_acq_rel);
        pool.lock.Unlock();
        for (PooledBuffer& entry : buffers)
            NUVRO_FREE(kMemVideo, entry.buffer);
    }
    UpdateTimer();
}

int64_t GetPooledVideoReadBufferCount()
{
    return s_PooledCount.load(std::memory_order_acquire);
}

std::vector<uint32_t> GetVideoReadBufferAges(int sizeClass)
{
    std::vector<uint32_t> ages;
    BufferClass& pool = s_Classes[std::clamp(sizeClass, 0, kVideoReadBufferClassCount - 1)];
    pool.lock.Lock();
    for (const PooledBuffer& entry : pool.buffers)
        ages.push_back(entry.age);
    pool.lock.Unlock();
    return ages;
}

void SetVideoReadBufferTimer(const VideoReadBufferTimer& timer)
{
    s_TimerLock.Lock();
    // s_TimerRunning stays as it is: a running timer is stopped through the old pair and started
    // again through the new one.
    const bool running = s_TimerRunning;
    s_TimerLock.Unlock();
    if (running)
        s_Timer.stop();
    s_Timer.start = timer.start != nullptr ? timer.start : &StartTrimThread;
    s_Timer.stop = timer.stop != nullptr ? timer.stop : &StopTrimThread;
    if (running)
        s_Timer.start();
}

bool ServeVideoLoadingRequest(AVFoundation::AVAssetResourceLoadingRequest& request, VideoDataProvider& provider, Mutex& providerLock, uint64_t chunk)
{
    if (request.URLScheme() != kVideoByteRangeScheme)
        return false;
    if (AVFoundation::AVAssetResourceLoadingContentInformationRequest* information = request.contentInformationRequest())
    {
        information->contentType = "public.mpeg-4";
        information->contentLength = static_cast<int64_t>(provider.GetSize());
        information->byteRangeAccessSupported = true;
    }
    if (AVFoundation::AVAssetResourceLoadingDataRequest* data = request.dataRequest())
    {
        const uint64_t size = provider.GetSize();
        if (data->requestedOffset < 0 || data->requestedLength < 0)
            return false;
        uint64_t offset = static_cast<uint64_t>(data->requestedOffset);
        // A request that starts outside the clip is refused; one that runs past its end
        // is served up to the end.
        if (offset > size || (offset == size && data->requestedLength > 0))
            return false;
        // The checks above keep offset within size, so the subtraction cannot wrap.
        const uint64_t requested = std::min(static_cast<uint64_t>(data->requestedLength), size - offset);
        const uint64_t piece = chunk != 0 ? chunk : kDefaultChunk;
        const uint64_t cap = chunk != 0 ? 8 * chunk : kDefaultAnswerCap;
        uint64_t remaining = requested;
        while (remaining > 0)
        {
            const size_t length = static_cast<size_t>(std::min(piece, remaining));
            void* buffer = AcquireVideoReadBuffer(length);
            providerLock.Lock();
            const uint64_t read = provider.ReadAt(offset, length, buffer);
            providerLock.Unlock();
            // No response took this buffer over, so it is returned by hand. Pieces already sent
            // stay sent, but the request is not finished here.
            if (read == 0)
            {
                ReleaseVideoReadBuffer(buffer, length);
                return false;
            }
            // Passes length, not read, because the class must match the acquire: a 200000-byte
            // piece that reads 100000 sits in a 256 KiB buffer and would otherwise join the 128
            // KiB class.
            request.respondWithData(buffer, static_cast<size_t>(read), &ReturnPiece, reinterpret_cast<void*>(length));
            if (remaining == read || request.isCancelled())
                break;
            remaining -= read;
            offset += read;
            // The cap counts bytes and is tested after a piece is served; a short read just
            // continues from the new offset.
            if (requested - remaining >= cap)
                break;
        }
    }
    // Also reached after a cancel, at the cap and for an empty range, which all count as success.
    request.finishLoading();
    return true;
}
