/*
 * Hands out texture ids, maps resource ids to native objects, recycles GPU sample records and
 * works out which mip levels to skip. Texture ids and sample records are reused through free
 * lists, each guarded by its own mutex. The native resource table is written under a lock but read
 * without one, relying on acquire and release ordering. The mip helpers keep no state and depend
 * on the limits in the graphics caps.
 */
#include "Runtime/GfxDevice/GfxDeviceResources.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

// --- Texture ids ----------------------------------------------------------------------------

namespace
{
// Every index below nextIndex has been handed out at least once; those now unused are in
// freeIndices. An id is an index plus kFirstTextureID.
struct TextureIDRegistry
{
    Mutex lock;
    dynamic_array<uint32_t> freeIndices{kMemGfxDevice};
    uint32_t nextIndex = 0;
};
TextureIDRegistry& GetTextureIDRegistry()
{
    static TextureIDRegistry registry;
    return registry;
}
}

TextureID AllocateTextureID()
{
    TextureIDRegistry& registry = GetTextureIDRegistry();
    Mutex::AutoLock lock(registry.lock);
    uint32_t index;
    if (!registry.freeIndices.empty())
    {
        // The index released last is reused first: after releasing 3 and then 7, the next two
        // allocations get 7 and 3.
        index = registry.freeIndices.back();
        registry.freeIndices.pop_back();
    }
    else
    {
        if (registry.freeIndices.capacity() < 1024)
            registry.freeIndices.reserve(1024);
        index = registry.nextIndex++;
    }
    return TextureID(index + kFirstTextureID);
}

void ReleaseTextureID(TextureID id)
{
    // Ids below kFirstTextureID are not issued by AllocateTextureID, and subtracting the base from
    // one would put a bogus index on the free list.
    if (id.m_ID < kFirstTextureID)
        return;
    TextureIDRegistry& registry = GetTextureIDRegistry();
    Mutex::AutoLock lock(registry.lock);
    // Grows in fixed steps of 1024, so most releases need no allocation while the lock is held.
    if (registry.freeIndices.size() == registry.freeIndices.capacity())
        registry.freeIndices.reserve(registry.freeIndices.capacity() + 1024);
    registry.freeIndices.push_back(id.m_ID - kFirstTextureID);
}

TextureID CreateDeviceOwnedTextureID(GfxDevice& device)
{
    const TextureID id = device.CreateTextureID();
    device.AddDeviceOwnedTextureID(id);
    return id;
}

// Numbering starts again from kFirstTextureID, so no id from before may still be in use: it would
// be handed out a second time.
void ResetTextureIDRegistry()
{
    TextureIDRegistry& registry = GetTextureIDRegistry();
    Mutex::AutoLock lock(registry.lock);
    registry.freeIndices.clear_dealloc();
    registry.nextIndex = 0;
}

// --- Native resource table ----------------------------------------------------------------------

namespace
{
// An id splits into a page number (id >> 10) and a slot (the low ten bits). Id 5000 is page 4,
// slot 904. The mask works only while kPageSize is a power of two, and the shift by 10 has to
// change along with it.
constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kPageCount = 1024;
std::atomic<void**> s_Pages[kPageCount];
Mutex& PageLock()
{
    static Mutex lock;
    return lock;
}

void ReportOutOfRange(const char* where, uint32_t id)
{
    ErrorString(FormatString("Resource ID out of range in %s: %u (max is %u)", where, id, kMaxResourceID).c_str());
}
}

void* GetNativeResource(uint32_t id)
{
    if (id > kMaxResourceID)
    {
        ReportOutOfRange("GetResource", id);
        return nullptr;
    }
    // Pairs with the release store in UpdateNativeResource, so a reader that sees a new page also
    // sees its zeroed slots. An id whose page was never made reads as null.
    void** page = s_Pages[id >> 10].load(std::memory_order_acquire);
    if (page == nullptr)
        return nullptr;
    return __atomic_load_n(&page[id & (kPageSize - 1)], __ATOMIC_ACQUIRE);
}

void UpdateNativeResource(uint32_t id, void* object)
{
    if (id > kMaxResourceID)
    {
        ReportOutOfRange("UpdateResource", id);
        return;
    }
    Mutex::AutoLock lock(PageLock());
    // Relaxed order is enough here because pages are stored only under this lock.
    void** page = s_Pages[id >> 10].load(std::memory_order_relaxed);
    if (page == nullptr)
    {
        // A missing page already reads as null, so clearing a slot in it does not need an
        // allocation.
        if (object == nullptr)
            return;
        page = static_cast<void**>(NUVRO_MALLOC(kMemGfxDevice, sizeof(void*) * kPageSize));
        // The page has to be zeroed before it is published below, since readers take no lock and
        // could otherwise pick up garbage pointers.
        std::memset(page, 0, sizeof(void*) * kPageSize);
        s_Pages[id >> 10].store(page, std::memory_order_release);
    }
    __atomic_store_n(&page[id & (kPageSize - 1)], object, __ATOMIC_RELEASE);
}

// Frees the pages, not the objects they point to. Readers do not take this lock, so no
// GetNativeResource call may be running at the same time. Later updates simply allocate new pages.
void ReleaseNativeResourceTable()
{
    Mutex::AutoLock lock(PageLock());
    for (std::atomic<void**>& slot : s_Pages)
    {
        void** page = slot.exchange(nullptr);
        if (page != nullptr)
            NUVRO_FREE(kMemGfxDevice, page);
    }
}

FrameTimingManager* GetFrameTimingManager(GfxDevice& device) { return device.GetFrameTimingManager(); }

// --- GPU samples -----------------------------------------------------------------------------------

namespace
{
// Pending samples form a queue, oldest first, with a tail pointer for appending; free records form
// a stack. A record is on at most one of the two, because both link through the same next field.
struct GpuSampleQueue
{
    GpuSampleRecord* pending = nullptr;
    GpuSampleRecord* pendingTail = nullptr;
    GpuSampleRecord* free = nullptr;
    int pendingCount = 0;
    Mutex lock;
};
GpuSampleQueue* s_SampleQueue = nullptr;

void FreeChain(GpuSampleRecord* record)
{
    while (record != nullptr)
    {
        GpuSampleRecord* next = record->next;
        NuvroDelete(record, kMemGfxDevice);
        record = next;
    }
}
}

void CreateGpuSampleQueue()
{
    if (s_SampleQueue == nullptr)
        s_SampleQueue = NuvroNew<GpuSampleQueue>(kMemGfxDevice);
}

// A record that was acquired but not queued is on neither chain, so it is not deleted here.
void DestroyGpuSampleQueue()
{
    if (s_SampleQueue == nullptr)
        return;
    FreeChain(s_SampleQueue->pending);
    FreeChain(s_SampleQueue->free);
    NuvroDelete(s_SampleQueue, kMemGfxDevice);
    s_SampleQueue = nullptr;
}

bool HasGpuSampleQueue() { return s_SampleQueue != nullptr; }

GpuSampleRecord* AcquireGpuSample()
{
    if (s_SampleQueue == nullptr)
        return nullptr;
    Mutex::AutoLock lock(s_SampleQueue->lock);
    GpuSampleRecord* record = s_SampleQueue->free;
    if (record != nullptr)
    {
        s_SampleQueue->free = record->next;
        // Only the link is cleared. The other fields of a recycled record keep what its last use
        // left in them.
        record->next = nullptr;
        return record;
    }
    return NuvroNew<GpuSampleRecord>(kMemGfxDevice);
}

void QueuePendingGpuSample(GpuSampleRecord* sample)
{
    if (s_SampleQueue == nullptr || sample == nullptr)
        return;
    Mutex::AutoLock lock(s_SampleQueue->lock);
    sample->next = nullptr;
    if (s_SampleQueue->pendingTail != nullptr)
        s_SampleQueue->pendingTail->next = sample;
    else
        s_SampleQueue->pending = sample;
    s_SampleQueue->pendingTail = sample;
    ++s_SampleQueue->pendingCount;
}

// Sorts the pending samples into finished and unfinished, keeping the unfinished ones in order.
// With A and C complete and B not, it returns 2, leaves B pending and puts C ahead of A on the
// free list.
int DrainGpuSamples(GfxDevice& realDevice)
{
    if (s_SampleQueue == nullptr)
        return 0;
    Mutex::AutoLock lock(s_SampleQueue->lock);
    GpuSampleRecord* sample = s_SampleQueue->pending;
    GpuSampleRecord* stillPending = nullptr;
    GpuSampleRecord* stillPendingTail = nullptr;
    int finished = 0, remaining = 0;
    while (sample != nullptr)
    {
        // Read before the record is linked into another chain, which overwrites next.
        GpuSampleRecord* next = sample->next;
        sample->next = nullptr;
        if (realDevice.IsGpuSampleComplete(sample))
        {
            realDevice.ReleaseGpuSample(sample);
            sample->next = s_SampleQueue->free;
            s_SampleQueue->free = sample;
            ++finished;
        }
        else
        {
            if (stillPendingTail != nullptr)
                stillPendingTail->next = sample;
            else
                stillPending = sample;
            stillPendingTail = sample;
            ++remaining;
        }
        sample = next;
    }
    s_SampleQueue->pending = stillPending;
    s_SampleQueue->pendingTail = stillPendingTail;
    s_SampleQueue->pendingCount = remaining;
    return finished;
}

int GetPendingGpuSampleCount() { return s_SampleQueue != nullptr ? s_SampleQueue->pendingCount : 0; }

// --- Mip levels and formats ------------------------------------------------------------------------

int SelectFittingMipLevel(int skip, int mipCount, int width, int height, bool skipOne)
{
    if (mipCount <= 0)
        return 0;
    // Shifting a 32-bit int by 32 or more is undefined, so the skip is held to 31 before it is
    // used as a shift.
    skip = std::clamp(skip, 0, 31);
    // Lowers the skip until both sides keep at least 8 texels. For 256x64 and a skip of 5 it stops
    // at 3, giving 32x8. A texture with a side under 8 ends up skipping nothing.
    while (skip > 0 && !((width >> skip) > 7 && (height >> skip) > 7))
        --skip;
    if (skipOne && skip > 0)
        --skip;
    int level = std::min(skip, mipCount - 1);
    int levelWidth = std::max(1, width >> level);
    int levelHeight = std::max(1, height >> level);
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // The device limit outranks the requested skip, so further levels may be dropped, but never
    // the last one. That last level can still be too large, which SkipMipsToFitMaxTextureSize
    // checks for.
    while (level < mipCount - 1 && (levelWidth > maxSize || levelHeight > maxSize))
    {
        ++level;
        levelWidth = std::max(1, levelWidth / 2);
        levelHeight = std::max(1, levelHeight / 2);
    }
    return level;
}

bool SkipMipsToFitMaxTextureSize(int requestedSkip, int mipCount, int& width, int& height, GraphicsFormat format, bool skipOne, size_t& byteOffset, int& skippedLevels)
{
    skippedLevels = SelectFittingMipLevel(requestedSkip, mipCount, width, height, skipOne);
    GfxDeviceServices& services = GetGfxDeviceServices();
    for (int i = 0; i < skippedLevels; ++i)
    {
        // Each level's size is added before halving, and on top of the offset the caller passed
        // in. Skipping 2 levels of 1024x512 adds the sizes of 1024x512 and 512x256 and leaves
        // 256x128.
        byteOffset += services.calculateImageSize(width, height, format);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // False means that even the chosen level is over the limit; the size, offset and skipped count
    // have been updated all the same.
    return width <= maxSize && height <= maxSize;
}

TextureFormat ChooseDepthTextureFormat(TextureFormat format)
{
    if (format == 24 && GetGraphicsCaps().IsFormatSupported(48, kUsageSample, 0))
        return 17;
    return 4;
}
