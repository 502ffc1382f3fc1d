/*
 * Routes allocations by label to a set of allocators, and frees and resizes by label first and by
 * address when the label does not match. Until the main thread is initialised, and again after its
 * cleanup, requests go to a bootstrap allocator, so memory is available throughout. The manager
 * and its allocators are built in a static arena, since they cannot allocate through themselves.
 * InitializeDefaultAllocators fills the label table, UpdateInlinePaths publishes it for the inline
 * paths, and each thread then gets its temporary stack from ThreadInitialize. ThreadCleanup on the
 * main thread undoes this and must come last.
 */
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/MemoryFrameMaintenance.h"

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Memory/DebugAllocator.h"
#include "Runtime/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Memory/LargePages.h"
#include "Runtime/Memory/NuvroDefaultAllocator.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
// The manager and every allocator it creates live here; nothing is ever returned.
// It holds the manager, the bootstrap allocator and the default allocators of
// either configuration, with room to spare.
constexpr size_t kStaticArenaSize = 96 * 1024;
// StaticArenaAllocate aligns offsets, not addresses, so the 64-byte alignment of the array is what
// makes alignments up to 64 hold for the returned pointers.
alignas(64) char s_StaticArena[kStaticArenaSize];
// Only grows, and is changed without a lock, so arena allocations belong to single-threaded
// start-up.
size_t s_StaticArenaUsed = 0;
using memory_manager_detail::s_MemoryManager;

// A bump allocator with no way to free. The alignment must be a power of two for the mask to work.
void* StaticArenaAllocate(size_t size, size_t alignment)
{
    // Rounds the offset up to the alignment: with 100 bytes used and an alignment of 64, (100 +
    // 63) & ~63 gives 128.
    size_t start = (s_StaticArenaUsed + alignment - 1) & ~(alignment - 1);
    // Running out here is a programming error: the arena is sized for the manager.
    if (start + size > kStaticArenaSize)
        __builtin_trap();
    s_StaticArenaUsed = start + size;
    return s_StaticArena + start;
}

// Constructs in place and gives at least 16-byte alignment. Nothing may call delete on the result;
// ThreadCleanup runs destructors explicitly instead.
template<typename T, typename... Args>
T* StaticArenaNew(Args&&... args)
{
    return new (StaticArenaAllocate(sizeof(T), alignof(T) > 16 ? alignof(T) : 16)) T(static_cast<Args&&>(args)...);
}

// Rounds up to a multiple of 16, so 1 becomes 16 and 24 becomes 32. It does not round to a power
// of two: 48 stays 48.
size_t RoundedAlignment(size_t alignment)
{
    // Zero means "no preference"; without this case alignment - 1 would wrap around.
    if (alignment == 0)
        return kDefaultMemoryAlignment;
    return ((alignment - 1) | 15) + 1;
}

// Room kept below the top of the address space for headers and alignment.
constexpr size_t kOverflowMargin = MemoryManager::kLargestDirectRequest;
// Requests served straight by an allocator skip the large-page advice; none of them can
// hold a whole large page.
static_assert(MemoryManager::kLargestDirectRequest < kLargePageSize);

// The block an allocation with `options` returned, advised for large pages when asked.
void* WithLargePagesIfAsked(void* block, size_t size, int options)
{
    // A failed allocation has nothing to advise on, so callers can pass a null block straight
    // through.
    if (block != nullptr && (options & kAllocateOptionLargePages) != 0)
        AdviseLargePages(block, size);
    return block;
}

// Rejects sizes so near the top of the address space that adding a header and alignment padding
// would wrap to a small number. On false the callers return null without touching the existing
// block.
bool CheckSizeOverflow(size_t size, size_t alignment, int options)
{
    if (size <= SIZE_MAX - kOverflowMargin - alignment)
        return true;
    // A caller that accepts null gets the message without the error and fatal modes.
    bool quiet = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
    DebugStringToFile("Overflow in memory allocator.", __FILE__, __LINE__, quiet ? 0x200 : kLogModeError | kLogModeFatal);
    return false;
}

// Returns megabytes, or 0 when sysconf cannot answer. The allocator set-up reads 0 as a small
// device and picks the smaller block size.
int QueryPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widening before the multiplication matters where long has 32 bits: 1048576 pages of 4096
    // bytes are 4294967296 bytes, which shifted right by 20 is 4096.
    return static_cast<int>((static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20);
}

const char kUnownedPointerMessage[] = "Freeing a pointer that no allocator owns.";
const char kForeignTempAllocMessage[] = "A TempAlloc block was freed on a thread that did not allocate it.";
}

namespace
{
// The system heap under the allocators keeps what is freed for the next request instead
// of handing it back to the kernel: a frame frees and allocates the same large buffers
// again (tables that grow, scratch arrays), and memory handed back comes again as fresh
// pages that fault on first touch, which costs far more than the work done in them.
// Blocks up to the largest the heap may keep come from the heap, not from their own
// mapping, and the heap shrinks only past a large free top.
void ConfigureSystemHeap()
{
#if defined(__GLIBC__)
    // 32 MiB is the largest mapping threshold that 64-bit glibc accepts; it refuses a higher
    // value.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    constexpr int kKeptFreeTop = 64 * 1024 * 1024;
    // Setting either threshold by hand also switches off glibc's automatic adjustment of them, so
    // the values hold for the whole run.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeTop);
#endif
}
}

// Leaves the manager inactive but usable: every label leads to the bootstrap allocator until
// InitializeDefaultAllocators runs.
MemoryManager::MemoryManager()
{
    // Comes first so that the thresholds are in place before the manager's allocators draw on the
    // heap.
    ConfigureSystemHeap();
    m_CustomAllocatorMutex = StaticArenaNew<Mutex>();
    m_BootstrapAllocator = StaticArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    // Links the free custom slots by index: slot 0 names 1, and the last names
    // kMaxCustomAllocators as the end. Values up to that limit therefore mark a free slot, and
    // larger ones a slot in use, which is the test the lookups make.
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        m_CustomAllocators[i].nextFree = static_cast<uintptr_t>(i + 1);
    // A remap of 0 means that the label is not remapped.
    for (LabelEntry& entry : m_Labels)
        entry = LabelEntry{m_BootstrapAllocator, MemLabelId{0}};
    m_PhysicalMemoryQuery = QueryPhysicalMemoryMB;
    // Static constructors run on the main thread; InitializeMainThread confirms it.
    m_MainThread = static_cast<unsigned long>(pthread_self());
}

// Builds the manager on the first call and returns the same one afterwards. s_MemoryManager is set
// only when the constructor has returned, so the constructor must not come back here: it would
// find null and start a second manager.
MemoryManager& memory_manager_detail::CreateMemoryManager()
{
    // Unguarded: the first allocation happens during single-threaded start-up.
    if (s_MemoryManager == nullptr)
        s_MemoryManager = StaticArenaNew<MemoryManager>();
    return *s_MemoryManager;
}

// Compares with the thread recorded by the constructor or, later, by InitializeMainThread.
bool MemoryManager::IsMainThread() const
{
    return pthread_equal(pthread_self(), static_cast<pthread_t>(m_MainThread)) != 0;
}

// Must run before the main thread is initialised, because the choice is read once, there. Only the
// first character of the value is kept, so the string need not outlive the call.
void MemoryManager::SetDebugAllocatorOption(bool enabled, const char* value)
{
    m_DebugAllocatorRequested = enabled;
    m_DebugAllocatorValue = value != nullptr ? value[0] : 0;
}

void MemoryManager::SetPhysicalMemoryQuery(PhysicalMemoryQuery query)
{
    // Null restores the built-in query. The query is used while the regular allocators are built,
    // so replacing it later has no effect on block sizes.
    m_PhysicalMemoryQuery = query != nullptr ? query : QueryPhysicalMemoryMB;
}

// Returns null for a negative identifier, one beyond the custom slots, or a custom slot that is
// free; callers have to handle that.
BaseAllocator* MemoryManager::GetAllocatorForLabel(MemLabelId label)
{
    int id = label.identifier;
    if (id >= 0 && id < kMemLabelCount)
    {
        // The debug allocator is registered first and so sits at index 0. The check is needed for
        // "TempAlloc", whose table entry names the thread allocator even in debug mode. Once
        // shutdown has emptied the list, the table answers again.
        if (m_DebugMode && m_AllocatorCount > 0)
            return m_Allocators[0];
        return m_Labels[id].allocator;
    }
    if (id < kMemFirstCustomLabelId || id - kMemFirstCustomLabelId >= kMaxCustomAllocators)
        return nullptr;
    // Custom slots are read under the mutex, while the built-in table above is read without it.
    Mutex::AutoLock lock(*m_CustomAllocatorMutex);
    const CustomAllocatorSlot& slot = m_CustomAllocators[id - kMemFirstCustomLabelId];
    return slot.nextFree <= static_cast<uintptr_t>(kMaxCustomAllocators) ? nullptr : slot.allocator;
}

// Presents the built-in allocators and the custom slots as one index range: with 7 built-in
// allocators, index 9 is custom slot 2. A free slot gives null, so a caller walking the range must
// skip nulls and not stop at them.
BaseAllocator* MemoryManager::GetAllocator(int index)
{
    if (index < 0)
        return nullptr;
    if (index < m_AllocatorCount)
        return m_Allocators[index];
    int slotIndex = index - m_AllocatorCount;
    if (slotIndex >= kMaxCustomAllocators)
        return nullptr;
    Mutex::AutoLock lock(*m_CustomAllocatorMutex);
    const CustomAllocatorSlot& slot = m_CustomAllocators[slotIndex];
    return slot.nextFree <= static_cast<uintptr_t>(kMaxCustomAllocators) ? nullptr : slot.allocator;
}

// Gives the substitute label if one is set, as for "TempAlloc", which becomes kMemTempJobAlloc.
// Custom and out-of-range labels come back unchanged.
MemLabelId MemoryManager::RemapLabel(MemLabelId label) const
{
    if (label.identifier < 0 || label.identifier >= kMemLabelCount)
        return label;
    MemLabelId remap = m_Labels[label.identifier].remap;
    return remap.identifier != 0 ? remap : label;
}

namespace
{
// The general paths of Allocate and Deallocate, out of line so that the inline stack
// path in front of them stays a handful of instructions.
[[gnu::noinline]] void* AllocateThroughLabel(MemoryManager& manager, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    // A request for no bytes still yields a block that can be freed like any other.
    if (size == 0)
        size = 1;
    size_t rounded = RoundedAlignment(alignment);
    if (!CheckSizeOverflow(size, rounded, options))
        return nullptr;
    // Before initialisation and after shutdown the label is ignored. A failure here returns null
    // without a report.
    if (!manager.IsActive())
        return manager.GetBootstrapAllocator()->Allocate(size, rounded);

    if (label.identifier == kMemTempAllocId)
    {
        void* result = manager.GetTemporaryAllocator()->Allocate(size, rounded);
        if (result != nullptr)
            return result;
        // The retry uses a different label, so it cannot come back to this branch, and it reports
        // its own failure. With counters installed, such a request is counted under both labels.
        return manager.Allocate(size, alignment, kMemTempOverflow, options, file, line);
    }

    // A custom label without a registered allocator is handled like a failed allocation, with a
    // report unless the caller accepts null.
    BaseAllocator* allocator = manager.GetAllocatorForLabel(label);
    void* result = allocator != nullptr ? allocator->Allocate(size, rounded) : nullptr;
    if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        manager.ReportOutOfMemory(size, rounded, label, line, file);
    return WithLargePagesIfAsked(result, size, options);
}

// Reached for custom and invalid labels, for any label while inactive, and for "TempAlloc" blocks
// that the fast path could not release.
[[gnu::noinline]] void DeallocateThroughLabel(MemoryManager& manager, void* pointer, MemLabelId label)
{
    if (!manager.IsActive())
    {
        // Labels say nothing reliable while inactive: a block may be released after its label's
        // allocator is gone, so ownership is decided by address.
        manager.DeallocateByAddress(pointer);
        return;
    }
    int id = label.identifier;
    if (id > kMemTempBackgroundJobAllocId || id < 0)
    {
        BaseAllocator* allocator = manager.GetAllocatorForLabel(label);
        // TryDeallocate reports refusal instead of failing, which lets a block freed under the
        // wrong label still find its owner.
        if (allocator == nullptr || !allocator->TryDeallocate(pointer))
            manager.DeallocateByAddress(pointer);
        return;
    }
    if (id == kMemTempAllocId)
    {
        if (manager.GetTemporaryAllocator()->TryDeallocate(pointer))
            return;
        // A "TempAlloc" block that the thread allocator does not recognise is taken to come from
        // the overflow fallback in AllocateThroughLabel.
        label = kMemTempOverflow;
    }
    manager.GetAllocatorForLabel(label)->Deallocate(pointer);
}
}

namespace
{
// Null means that counting is off. The array belongs to the caller, needs kMemLabelCount elements
// and must stay alive while installed.
std::atomic<std::atomic<uint64_t>*> g_AllocationCounters{nullptr};
} // namespace

void SetAllocationCounters(std::atomic<uint64_t>* countsPerLabel)
{
    // The release store pairs with the acquire loads in Allocate and UpdateInlinePaths, so a
    // thread that sees the pointer also sees the array's initial contents.
    g_AllocationCounters.store(countsPerLabel, std::memory_order_release);
    // Without a manager there is nothing to refresh; InitializeDefaultAllocators publishes the
    // paths later and takes the counters into account.
    if (s_MemoryManager != nullptr)
        s_MemoryManager->UpdateInlinePaths();
}

// Has to run after each change to m_Active, the label table or the counters, because the inline
// paths read these published copies.
void MemoryManager::UpdateInlinePaths()
{
    // Counted allocations take the manager's path, where they are counted.
    const bool open = m_Active && g_AllocationCounters.load(std::memory_order_acquire) == nullptr;
    s_InlineTempStack.store(open, std::memory_order_relaxed);
    for (int id = 0; id < kMemLabelCount; ++id)
    {
        // "TempAlloc" gets null here because it has its own switch, s_InlineTempStack.
        BaseAllocator* allocator = open && id != kMemTempAllocId ? m_Labels[id].allocator : nullptr;
        SmallBlockHeap* smallBlocks = nullptr;
        // Finds the small-block heap registered beside the label's allocator. It stays null for
        // allocators added without one and for the bootstrap allocator, which is not in the list.
        for (int i = 0; i < m_AllocatorCount && allocator != nullptr; ++i)
        {
            if (m_Allocators[i] == allocator)
                smallBlocks = m_SmallBlocks[i];
        }
        s_InlineAllocators[id].store(allocator, std::memory_order_relaxed);
        s_InlineSmallBlocks[id].store(smallBlocks, std::memory_order_relaxed);
    }
}

// Tries the cheap route for common requests and leaves zero sizes, larger alignments, custom
// labels and failures to AllocateThroughLabel.
void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (std::atomic<uint64_t>* counters = g_AllocationCounters.load(std::memory_order_acquire))
    {
        // Counts requests, not successes, and leaves out custom labels, which have no element in
        // the array.
        if (label.identifier >= 0 && label.identifier < kMemLabelCount)
            counters[label.identifier].fetch_add(1, std::memory_order_relaxed);
    }
    // A built-in label at the default alignment goes straight to its allocator (for
    // every label but "TempAlloc" the label table already names the debug allocator in
    // debug mode), "TempAlloc" to a bump of the calling thread's stack; a request that
    // fails takes the general path for its fallback or report.
    const int id = label.identifier;
    // The unsigned casts fold both range checks into one comparison: -1 becomes 4294967295 and
    // fails it.
    if (static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount) && alignment <= kDefaultMemoryAlignment && m_Active)
    {
        if (id == kMemTempAllocId)
        {
            // A thread that was never initialised has no stack, so its request goes on to the
            // general path.
            if (StackAllocator* stack = TLSAllocator::GetCurrentStack())
            {
                if (void* block = stack->AllocateInBlock(size != 0 ? size : 1, kDefaultMemoryAlignment))
                    return block;
            }
        }
        else if (size - 1 < kOverflowMargin)
        {
            // The condition subtracts 1 first, so size 0 wraps to the maximum and is left to the
            // general path. Sizes from 1 to kLargestDirectRequest come here and need no overflow
            // check.
            if (void* block = m_Labels[id].allocator->Allocate(size, kDefaultMemoryAlignment))
                return block;
        }
    }
    return AllocateThroughLabel(*this, size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* pointer, MemLabelId label)
{
    // Freeing null does nothing, as with the standard free.
    if (pointer == nullptr)
        return;
    const int id = label.identifier;
    if (static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount) && m_Active)
    {
        if (id == kMemTempAllocId)
        {
            // Only the calling thread's stack is tried here; a block it does not hold falls
            // through to DeallocateThroughLabel.
            StackAllocator* stack = TLSAllocator::GetCurrentStack();
            if (stack != nullptr && stack->DeallocateInBlock(pointer))
                return;
        }
        else if (id > kMemTempBackgroundJobAllocId)
        {
            // One call both tests ownership and frees, so the search by address is paid for only
            // when the label was wrong.
            if (!m_Labels[id].allocator->TryDeallocate(pointer))
                DeallocateByAddress(pointer);
            return;
        }
        else
        {
            // The temporary labels' own allocators report blocks that are not theirs.
            m_Labels[id].allocator->Deallocate(pointer);
            return;
        }
    }
    DeallocateThroughLabel(*this, pointer, label);
}

// Asks the allocators in turn, which makes it the slow way to free. Returns null when none claims
// the address.
BaseAllocator* MemoryManager::FindAllocatorContaining(const void* pointer)
{
    if (pointer == nullptr)
        return nullptr;
    for (int i = 0; i < m_AllocatorCount; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAvailable() && allocator->Contains(pointer))
            return allocator;
    }
    // The bootstrap allocator is not in the list above, yet it owns blocks from before
    // initialisation, and after shutdown it is the remaining built-in owner.
    if (m_BootstrapAllocator->Contains(pointer))
        return m_BootstrapAllocator;
    {
        // The inner scope releases the mutex before the temporary allocator is asked.
        Mutex::AutoLock lock(*m_CustomAllocatorMutex);
        for (const CustomAllocatorSlot& slot : m_CustomAllocators)
        {
            if (slot.nextFree > static_cast<uintptr_t>(kMaxCustomAllocators) && slot.allocator->Contains(pointer))
                return slot.allocator;
        }
    }
    // The first loop passes over this allocator when it reports itself unavailable; here it is
    // asked regardless.
    if (m_TemporaryAllocator != nullptr && m_TemporaryAllocator->Contains(pointer))
        return m_TemporaryAllocator;
    return nullptr;
}

void MemoryManager::DeallocateByAddress(void* pointer)
{
    if (pointer == nullptr)
        return;
    // Deallocate is called on the owner directly, since Contains has already settled the
    // ownership.
    if (BaseAllocator* owner = FindAllocatorContaining(pointer))
    {
        owner->Deallocate(pointer);
        return;
    }
    // After shutdown, blocks of the destroyed allocators are left alone. While active,
    // a pointer nobody owns is a caller's error: the system free would corrupt the heap.
    if (m_Active)
        ReportUnownedPointer(pointer);
}

void MemoryManager::ReportUnownedPointer(const void* pointer)
{
    // Separates a block in another thread's stack from an address that is wholly unknown, as the
    // two mistakes have different causes. The allocator is null before initialisation and after
    // shutdown.
    if (m_TemporaryAllocator != nullptr && m_TemporaryAllocator->IsInAnotherThreadsStack(pointer))
        ErrorString(kForeignTempAllocMessage);
    else
        ErrorString(kUnownedPointerMessage);
}

// Moves a block between allocators. On failure it returns null and the old block remains valid and
// owned by the caller.
void* MemoryManager::MoveToNewBlock(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    BaseAllocator* owner = FindAllocatorContaining(pointer);
    if (owner == nullptr)
    {
        // Without an owner the old size is unknown; the caller keeps its block.
        ReportUnownedPointer(pointer);
        return nullptr;
    }
    void* result = Allocate(size, alignment, label, options, file, line);
    if (result == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(pointer);
    // Copies the smaller of the two sizes: growing from 100 to 256 bytes copies 100 and leaves the
    // rest uninitialised, shrinking to 64 copies 64.
    std::memcpy(result, pointer, oldSize < size ? oldSize : size);
    // Frees by address because the label describes the new block and may not match the old one. It
    // has to follow the copy.
    DeallocateByAddress(pointer);
    return result;
}

// Resizes within the label's allocator if that holds the block, and otherwise moves the block
// there.
void* MemoryManager::ReallocateBuiltIn(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (allocator == nullptr)
        return nullptr;
    if (allocator->Contains(pointer))
        return WithLargePagesIfAsked(allocator->Reallocate(pointer, size, RoundedAlignment(alignment)), size, options);
    return MoveToNewBlock(pointer, size, alignment, label, options, file, line);
}

// Follows the standard realloc for a null pointer. When a resize fails, the result is null and the
// caller still has to free the old block.
void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    // Null means success here, since the block has been freed.
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    size_t rounded = RoundedAlignment(alignment);
    if (!CheckSizeOverflow(size, rounded, options))
        return nullptr;
    if (!m_Active)
    {
        if (!m_BootstrapAllocator->Contains(pointer))
        {
            // A block of an allocator that no longer exists: its size is unknown.
            return nullptr;
        }
        // The inactive path resizes only bootstrap blocks and reports no failure.
        return m_BootstrapAllocator->Reallocate(pointer, size, rounded);
    }

    // Taken from the caller's options before the attempts below add the null-accepting flag to
    // theirs.
    bool quiet = (options & kAllocateOptionReturnNullIfOutOfMemory) != 0;
    int id = label.identifier;
    if (id >= 0 && id <= kMemTempBackgroundJobAllocId)
    {
        void* result = nullptr;
        if (id == kMemTempAllocId)
            result = m_TemporaryAllocator->Reallocate(pointer, size, rounded);
        else if (id != kMemTempOverflowId)
            result = ReallocateBuiltIn(pointer, size, alignment, label, options | kAllocateOptionReturnNullIfOutOfMemory, file, line);
        if (result != nullptr)
            return result;
        // Second attempt for the other temporary labels, and the only one for kMemTempOverflow
        // itself. If the block lies elsewhere, this moves it into the overflow allocator.
        result = ReallocateBuiltIn(pointer, size, alignment, kMemTempOverflow, options | kAllocateOptionReturnNullIfOutOfMemory, file, line);
        if (result == nullptr && !quiet)
            ReportOutOfMemory(size, rounded, label, line, file);
        return result;
    }

    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (allocator != nullptr && allocator->Contains(pointer))
    {
        void* result = allocator->Reallocate(pointer, size, rounded);
        // Reports here because the allocator was called directly; MoveToNewBlock goes through
        // Allocate, which reports for itself.
        if (result == nullptr && !quiet)
            ReportOutOfMemory(size, rounded, label, line, file);
        return WithLargePagesIfAsked(result, size, options);
    }
    return MoveToNewBlock(pointer, size, alignment, label, options, file, line);
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemLabelId label, int line, const char* file)
{
    const size_t kLargeBufferSize = 32768;
    char stackBuffer[512];
    // Memory is already short, so the request accepts null. Otherwise its own failure would call
    // this method again; the 512-byte stack buffer takes over instead.
    char* large = static_cast<char*>(Allocate(kLargeBufferSize, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, "", 0));
    char* buffer = large != nullptr ? large : stackBuffer;
    size_t capacity = large != nullptr ? kLargeBufferSize : sizeof(stackBuffer);

    const char* labelName = label.identifier >= 0 && label.identifier < kMemLabelCount ? GetMemLabelName(label) : "Custom";
    int length = std::snprintf(buffer, capacity,
        "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu alignment. MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
        size, alignment, labelName, line, file != nullptr ? file : "");
    // snprintf returns the length it needed, so a value of capacity or more means that the text
    // was cut, for instance by a long path in the small buffer. The short message then replaces
    // it.
    bool formatted = length >= 0 && static_cast<size_t>(length) < capacity;
    if (!formatted)
        std::snprintf(buffer, capacity, "%s", "Could not allocate memory: System out of memory!\n");

    const char kOverviewTitle[] = "Memory overview\n\n";
    // The overview needs the large buffer. sizeof includes the terminator, so the title takes 18
    // bytes.
    if (formatted && large != nullptr && capacity - static_cast<size_t>(length) >= sizeof(kOverviewTitle))
    {
        size_t used = static_cast<size_t>(length);
        std::memcpy(buffer + used, kOverviewTitle, sizeof(kOverviewTitle));
        // Advances by 17, leaving the terminator to be overwritten by the next line.
        used += sizeof(kOverviewTitle) - 1;
        int count = m_AllocatorCount + m_CustomAllocatorCount;
        for (int i = 0; i < count; ++i)
        {
            BaseAllocator* allocator = GetAllocator(i);
            if (allocator == nullptr)
                continue;
            char lineText[256];
            int lineLength = std::snprintf(lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                allocator->GetName(), allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                allocator->GetReservedMemorySize());
            // A line that does not fit lineText is left out, not printed cut.
            if (lineLength < 0 || lineLength > 255)
                continue;
            // Equality also stops the loop, because the terminator needs one more byte after the
            // text.
            if (used + static_cast<size_t>(lineLength) >= capacity)
                break;
            std::memcpy(buffer + used, lineText, static_cast<size_t>(lineLength) + 1);
            used += static_cast<size_t>(lineLength);
        }
    }

    PrintConsole("%s", buffer);
    // Logged before the buffer is released, since both outputs read from it.
    DebugStringToFile(buffer, file != nullptr ? file : "", line, 0x8000 | kLogModeFatal | kLogModeError);
    if (large != nullptr)
        Deallocate(large, kMemTempAlloc);
}

// Registration order has meaning: index 0 serves debug mode, and ThreadCleanup destroys from the
// end.
void MemoryManager::AddAllocator(BaseAllocator* allocator, SmallBlockHeap* smallBlocks, bool jobAllocator)
{
    if (m_AllocatorCount >= kMaxAllocators)
        __builtin_trap();
    // The two arrays run in parallel, so the heap is stored at the same index before the count
    // moves on.
    m_SmallBlocks[m_AllocatorCount] = smallBlocks;
    m_Allocators[m_AllocatorCount++] = allocator;
    // The flag is the caller's word that the object is a ThreadsafeLinearAllocator; the downcast
    // is not checked.
    if (jobAllocator)
        m_JobAllocators[m_JobAllocatorCount++] = static_cast<ThreadsafeLinearAllocator*>(allocator);
}

void MemoryManager::InitializeDebugAllocator()
{
    // Mode 2 applies when the option has no value or starts with something other than '0' or '1'.
    int mode = 2;
    if (m_DebugAllocatorValue == '0')
        mode = 0;
    else if (m_DebugAllocatorValue == '1')
        mode = 1;
    DebugAllocator* allocator = StaticArenaNew<DebugAllocator>("ALLOC_DEBUG", mode);
    // Must be the first registration, as GetAllocatorForLabel returns index 0 in debug mode.
    AddAllocator(allocator);
    for (LabelEntry& entry : m_Labels)
        entry.allocator = allocator;
}

void MemoryManager::InitializeRegularAllocators()
{
    typedef NuvroDefaultAllocator<LowLevelAllocator> DefaultAllocator;
    DefaultAllocator* defaultAllocator = StaticArenaNew<DefaultAllocator>("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator, defaultAllocator->GetSmallBlocks());
    // Gives every label a working allocator first; the assignments below then override single
    // entries, so this loop cannot move after them.
    for (LabelEntry& entry : m_Labels)
        entry.allocator = defaultAllocator;

    // Devices under 2048 MB get 256 KiB blocks, others 1 MiB. With 64 blocks that comes to 16 MiB
    // or 64 MiB for each of the two linear allocators.
    size_t blockSize = m_PhysicalMemoryQuery() < 2048 ? 262144 : 1048576;
    const int kMaximumBlocks = 64;
    auto* tempJob = StaticArenaNew<ThreadsafeLinearAllocator>(blockSize, kMaximumBlocks, true, "ALLOC_TEMP_JOB");
    AddAllocator(tempJob);
    m_Labels[kMemTempJobAllocId].allocator = tempJob;

    auto* backgroundJob = StaticArenaNew<ThreadsafeLinearAllocator>(blockSize, kMaximumBlocks, false, "ALLOC_TEMP_BACKGROUND_JOB");
    AddAllocator(backgroundJob);
    m_Labels[kMemTempBackgroundJobAllocId].allocator = backgroundJob;

    // A second instance beside the bootstrap allocator, though both carry the same name in
    // reports.
    auto* newDelete = StaticArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    AddAllocator(newDelete);
    m_Labels[kMemNewDeleteId].allocator = newDelete;

    DefaultAllocator* gameObjects = StaticArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT");
    AddAllocator(gameObjects, gameObjects->GetSmallBlocks());
    m_Labels[kMemBaseObjectId].allocator = gameObjects;

    DefaultAllocator* graphics = StaticArenaNew<DefaultAllocator>("ALLOC_GFX");
    AddAllocator(graphics, graphics->GetSmallBlocks());
    for (int id : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId, kMemBatchedGeometryId, kMemTextureId})
        m_Labels[id].allocator = graphics;

    // Undoes the default assignment for this label. The bootstrap allocator is not registered, so
    // ThreadCleanup does not destroy it.
    m_Labels[kMemBootstrapId].allocator = m_BootstrapAllocator;
}

void MemoryManager::InitializeDefaultAllocators()
{
    if (m_DebugAllocatorRequested)
    {
        InitializeDebugAllocator();
        m_DebugMode = true;
    }
    else
    {
        InitializeRegularAllocators();
    }
    TLSAllocator* temporary = StaticArenaNew<TLSAllocator>("ALLOC_TEMP_THREAD");
    m_TemporaryAllocator = temporary;
    // Replaces the entry in both configurations, which is why debug mode needs the check in
    // GetAllocatorForLabel.
    m_Labels[kMemTempAllocId].allocator = temporary;
    m_Labels[kMemTempAllocId].remap = kMemTempJobAlloc;
    // Added last and therefore destroyed first.
    AddAllocator(temporary);
    m_Initialized = true;
    m_Active = true;
    // Reads m_Active and the finished label table, so it has to follow both.
    UpdateInlinePaths();
}

// Records the calling thread before ThreadInitialize asks whether it is the main one. A repeated
// call updates only the record.
void MemoryManager::InitializeMainThread()
{
    m_MainThread = static_cast<unsigned long>(pthread_self());
    if (!m_Initialized)
        ThreadInitialize(kMainThreadTemporaryStackSize);
}

void MemoryManager::ThreadInitialize(size_t temporaryStackSize)
{
    bool mainThread = IsMainThread();
    // m_Initialized stays set after shutdown, so the allocators are built once per process.
    // Another thread arriving before the main one finds no temporary allocator and returns without
    // a stack.
    if (mainThread && !m_Initialized)
        InitializeDefaultAllocators();
    // In debug mode no thread gets a stack: "TempAlloc" falls through to the debug allocator.
    if (m_DebugMode || m_TemporaryAllocator == nullptr || m_TemporaryAllocator->GetCurrentStack() != nullptr)
        return;
    void* memory = Allocate(sizeof(StackAllocator), 64, kMemManager);
    // The thread can run without a stack; its "TempAlloc" requests then use the overflow
    // allocator.
    if (memory == nullptr)
        return;
    StackAllocator* stack = new (memory) StackAllocator(temporaryStackSize, mainThread ? kMemTempJobAlloc : kMemTempOverflow, "ALLOC_TEMP_THREAD");
    m_TemporaryAllocator->ThreadInitialize(stack);
}

// Each thread calls this to let the allocators drop what they keep for it. On the main thread it
// also shuts the manager down, so the other threads must have finished with it by then.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_AllocatorCount; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!IsMainThread())
        return;

    // These steps close the inline paths and send new requests to the bootstrap allocator before
    // the first destructor runs.
    m_TemporaryAllocator = nullptr;
    m_Active = false;
    UpdateInlinePaths();
    m_JobAllocatorCount = 0;
    // Count down while destroying so that nothing routes to an allocator being torn down.
    while (m_AllocatorCount > 0)
    {
        BaseAllocator* allocator = m_Allocators[--m_AllocatorCount];
        m_Allocators[m_AllocatorCount] = nullptr;
        m_SmallBlocks[m_AllocatorCount] = nullptr;
        // The objects live in the static arena, so only the destructor is run and no memory is
        // released.
        allocator->~BaseAllocator();
    }
    // Labels would otherwise still point at destroyed allocators.
    for (LabelEntry& entry : m_Labels)
        entry.allocator = m_BootstrapAllocator;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    // The qualified name bypasses virtual dispatch, which allows the compiler to inline the loop
    // body.
    for (int i = 0; i < m_JobAllocatorCount; ++i)
        m_JobAllocators[i]->ThreadsafeLinearAllocator::FrameMaintenance(cleanup);
    if (m_TemporaryAllocator != nullptr)
        m_TemporaryAllocator->FrameMaintenance(cleanup);
}

NUVRO_FRAME_CODE void RunMemoryFrameMaintenance()
{
    GetMemoryManager().FrameMaintenance(false);
}

// The part of the frame work that concerns the calling thread's temporary memory; the job
// allocators are aged only by FrameMaintenance.
void MemoryManager::ThreadFrameMaintenance()
{
    if (m_TemporaryAllocator != nullptr)
        m_TemporaryAllocator->FrameMaintenance(false);
}

// Takes the label before the alignment, unlike Allocate, and passes no options, so running out of
// memory is reported.
void* AllocateLabeledAlias(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* AllocateLabeledWithOptions(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* AllocateLabeledZeroed(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    void* result = GetMemoryManager().Allocate(count * size, alignment, label, options, file, line);
    // Null is possible when the options allow it, and must not reach memset.
    if (result != nullptr)
        std::memset(result, 0, count * size);
    return result;
}

// Keeps the rules of Reallocate: a null pointer allocates, and size 0 frees and returns null.
void* ReallocateLabeled(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

char* DuplicateStringLabeled(const char* text, MemLabelId label, const char* file, int line)
{
    // Counts the terminator, so "abc" takes 4 bytes. The text must not be null, and the caller
    // frees the copy under the same label.
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateLabeled(size, label, kDefaultMemoryAlignment, file, line));
    std::memcpy(copy, text, size);
    return copy;
}
