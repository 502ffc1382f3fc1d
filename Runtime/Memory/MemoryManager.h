#pragma once
// Entry points of the engine's memory manager. Every allocation names a label and
// an alignment; alignments below 16 are served 16-aligned.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Memory/SmallBlockHeap.h"
#include "Runtime/Memory/StackCursor.h"

enum AllocationOptions : int
{
    kAllocateOptionNone = 0,
    // A failed request returns null without the out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
    // A large, long-lived block read all over: the whole large pages inside it are backed
    // by large pages where the system gives them on request (AdviseLargePages). Blocks too
    // small to hold one, and blocks of a thread's temporary stack, are served as without it.
    kAllocateOptionLargePages = 2,
};

// Inline for built-in labels at the default alignment: "TempAlloc" bumps the calling
// thread's stack when it fits and pops its top (StackCursor), small blocks of a label
// served by a default allocator come from and go back to the thread's own list of its
// small-block heap (MemoryManager::InlineSmallBlocks), the other labels call their
// allocator (MemoryManager::InlineAllocator); the manager serves the rest.
inline void* AllocateLabeled(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
void* AllocateLabeledAlias(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
void* AllocateLabeledWithOptions(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* AllocateLabeledZeroed(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* ReallocateLabeled(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
inline void FreeLabeled(void* pointer, MemLabelId label);
inline void FreeLabeledNoThrow(void* pointer, MemLabelId label) noexcept;
// A copy of the zero-terminated `text` under `label`, freed with FreeLabeled.
char* DuplicateStringLabeled(const char* text, MemLabelId label, const char* file, int line);

inline constexpr size_t kDefaultMemoryAlignment = 16;

class Mutex;
class ThreadsafeLinearAllocator;
class TLSAllocator;

// The process-wide memory manager. It builds itself in a static arena on the first
// allocation of the process and serves everything from its bootstrap allocator until
// InitializeMainThread; ThreadCleanup on the main thread returns it to the bootstrap
// allocator. Requests are routed by label to the allocator that serves it.
class MemoryManager
{
public:
    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemLabelId label, int options = kAllocateOptionNone, const char* file = "", int line = 0);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelId label, int options = kAllocateOptionNone, const char* file = "", int line = 0);
    void Deallocate(void* pointer, MemLabelId label);
    // Frees through whichever allocator owns the block.
    void DeallocateByAddress(void* pointer);
    BaseAllocator* FindAllocatorContaining(const void* pointer);
    BaseAllocator* GetAllocatorForLabel(MemLabelId label);
    // Below GetAllocatorCount: the listed allocators; above: the custom slots.
    BaseAllocator* GetAllocator(int index);
    int GetAllocatorCount() const { return m_AllocatorCount; }
    int GetCustomAllocatorCount() const { return m_CustomAllocatorCount; }
    BaseAllocator* GetBootstrapAllocator() const { return m_BootstrapAllocator; }
    TLSAllocator* GetTemporaryAllocator() const { return m_TemporaryAllocator; }
    // Data handed to other threads or kept beyond the frame is allocated under the
    // remapped label ("TempAlloc" becomes "TempJobAlloc" once set up).
    MemLabelId RemapLabel(MemLabelId label) const;

    // Called by every engine thread at its start and end; the size is that of the
    // thread's temporary stack allocator.
    void ThreadInitialize(size_t temporaryStackSize);
    void ThreadCleanup();
    // Called once on the main thread by the engine's runtime initialisation.
    void InitializeMainThread();
    void FrameMaintenance(bool cleanup);
    // The calling thread's temporary stack only.
    void ThreadFrameMaintenance();
    void ReportOutOfMemory(size_t size, size_t alignment, MemLabelId label, int line, const char* file);
    void BeginObjectScan() {}
    void EndObjectScan() {}

    // Set before InitializeMainThread. The "debugallocator" command-line option: its
    // value's first character picks the guard-page protection ('0' none, '1'
    // read-only, anything else or no value inaccessible).
    void SetDebugAllocatorOption(bool enabled, const char* value = nullptr);
    // Where the physical memory size in MB comes from; the job allocators' block size
    // depends on it. The default asks the operating system.
    typedef int (*PhysicalMemoryQuery)();
    void SetPhysicalMemoryQuery(PhysicalMemoryQuery query);

    bool IsInitialized() const { return m_Initialized; }
    bool IsActive() const { return m_Active; }
    bool IsDebugMode() const { return m_DebugMode; }
    bool IsMainThread() const;

    // What the inline paths of AllocateLabeled and FreeLabeled use, while the manager is
    // active and counts no allocations by label (closed or null otherwise): the calling
    // thread's temporary stack for "TempAlloc" (StackCursor::s_ThreadCursor), the
    // allocator of any other built-in label, and the small-block heap of that allocator
    // when it is a default allocator with one (null for the other labels).
    static bool InlineTempStackIsOpen() { return s_InlineTempStack.load(std::memory_order_relaxed); }
    static BaseAllocator* InlineAllocator(int id) { return s_InlineAllocators[id].load(std::memory_order_relaxed); }
    static SmallBlockHeap* InlineSmallBlocks(int id) { return s_InlineSmallBlocks[id].load(std::memory_order_relaxed); }
    // The largest request the inline and direct paths take; larger ones are checked
    // against the top of the address space first.
    static constexpr size_t kLargestDirectRequest = 65536;

    static constexpr int kMaxAllocators = 16;
    static constexpr int kMaxCustomAllocators = 512;
    static constexpr size_t kMainThreadTemporaryStackSize = 1048576;
    static constexpr size_t kWorkerTemporaryStackSize = 262144;
    static constexpr size_t kDefaultTemporaryStackSize = 65536;

private:
    struct LabelEntry
    {
        BaseAllocator* allocator;
        MemLabelId remap;
    };
    // An allocator, or (as a value of at most 512) the index of the next free slot.
    union CustomAllocatorSlot
    {
        BaseAllocator* allocator;
        uintptr_t nextFree;
    };

    void InitializeDefaultAllocators();
    void InitializeDebugAllocator();
    void InitializeRegularAllocators();
    // `smallBlocks`: the allocator's small-block heap, when it is a default allocator with one.
    // The frame maintenance calls the job allocators and the temporary stack by their own
    // types, so that their quick paths are written out in it.
    template<class Allocator>
    void AddAllocator(Allocator* allocator, SmallBlockHeap* smallBlocks = nullptr)
    {
        static_assert(!kAllocatorHasFrameMaintenance<Allocator> || std::is_same_v<Allocator, ThreadsafeLinearAllocator> || std::is_same_v<Allocator, TLSAllocator>,
            "an allocator with frame maintenance of another type would not be maintained");
        AddAllocator(allocator, smallBlocks, std::is_same_v<Allocator, ThreadsafeLinearAllocator>);
    }
    void AddAllocator(BaseAllocator* allocator, SmallBlockHeap* smallBlocks, bool jobAllocator);
    void* MoveToNewBlock(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
    void* ReallocateBuiltIn(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
    void ReportUnownedPointer(const void* pointer);
    friend void SetAllocationCounters(std::atomic<uint64_t>* countsPerLabel);
    // Opens or closes the inline paths after the state they depend on changed.
    void UpdateInlinePaths();

    static inline constinit std::atomic<bool> s_InlineTempStack{false};
    static inline constinit std::atomic<BaseAllocator*> s_InlineAllocators[kMemLabelCount] = {};
    static inline constinit std::atomic<SmallBlockHeap*> s_InlineSmallBlocks[kMemLabelCount] = {};

    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    SmallBlockHeap* m_SmallBlocks[kMaxAllocators] = {};
    int m_AllocatorCount = 0;
    // The listed job allocators, in list order; their frame maintenance comes before the
    // temporary stack's, which is listed last.
    ThreadsafeLinearAllocator* m_JobAllocators[kMaxAllocators] = {};
    int m_JobAllocatorCount = 0;
    BaseAllocator* m_BootstrapAllocator = nullptr;
    TLSAllocator* m_TemporaryAllocator = nullptr;
    LabelEntry m_Labels[kMemLabelCount] = {};
    CustomAllocatorSlot m_CustomAllocators[kMaxCustomAllocators] = {};
    int m_CustomAllocatorCount = 0;
    Mutex* m_CustomAllocatorMutex = nullptr;
    bool m_Initialized = false;
    bool m_Active = false;
    bool m_DebugMode = false;
    bool m_DebugAllocatorRequested = false;
    char m_DebugAllocatorValue = 0;
    PhysicalMemoryQuery m_PhysicalMemoryQuery = nullptr;
    unsigned long m_MainThread = 0;
};

// Read in place once made: allocations and every frame ask for it.
namespace memory_manager_detail
{
inline constinit MemoryManager* s_MemoryManager = nullptr;
MemoryManager& CreateMemoryManager();
} // namespace memory_manager_detail
inline MemoryManager& GetMemoryManager()
{
    if (MemoryManager* manager = memory_manager_detail::s_MemoryManager)
        return *manager;
    return memory_manager_detail::CreateMemoryManager();
}

inline void* AllocateLabeled(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    const int id = label.identifier;
    if (alignment <= kDefaultMemoryAlignment)
    {
        if (id == kMemTempAllocId)
        {
            // Zero, very large and refused requests take the manager's path.
            if (MemoryManager::InlineTempStackIsOpen())
            {
                if (void* block = StackCursor::s_ThreadCursor->TryPush(size))
                    return block;
            }
        }
        else if (static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount))
        {
            // 1 to 256 bytes (zero wraps). The temporary labels skip the heap's test: the
            // job labels' allocators have no heap, and the other two reach the default
            // allocator's heap through Allocate.
            if (id > kMemTempBackgroundJobAllocId && size - 1 < SmallBlockHeap::kLargestSize)
            {
                if (SmallBlockHeap* heap = MemoryManager::InlineSmallBlocks(id))
                {
                    if (void* block = heap->AllocateFromThreadList(size))
                        return block;
                }
            }
            // A request that fails takes the manager's path for its fallback or report.
            BaseAllocator* allocator = MemoryManager::InlineAllocator(id);
            if (allocator != nullptr && size - 1 < MemoryManager::kLargestDirectRequest)
            {
                if (void* block = allocator->Allocate(size, kDefaultMemoryAlignment))
                    return block;
            }
        }
    }
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

inline void FreeLabeled(void* pointer, MemLabelId label)
{
    const int id = label.identifier;
    if (id == kMemTempAllocId)
    {
        // Only the top pops inline; the manager marks lower blocks and routes the rest.
        if (MemoryManager::InlineTempStackIsOpen() && StackCursor::s_ThreadCursor->TryPopTop(static_cast<char*>(pointer)))
            return;
    }
    else if (static_cast<unsigned>(id) < static_cast<unsigned>(kMemLabelCount))
    {
        // Any block the thread's list does not take (another allocator's, a large one, a
        // full list, one already freed) goes on to the allocator as before.
        if (id > kMemTempBackgroundJobAllocId)
        {
            if (SmallBlockHeap* heap = MemoryManager::InlineSmallBlocks(id); heap != nullptr && heap->DeallocateToThreadList(pointer))
                return;
        }
        if (BaseAllocator* allocator = MemoryManager::InlineAllocator(id))
        {
            // The temporary labels' allocators report blocks that are not theirs; a block
            // of another allocator under any other label is freed by its owner.
            if (id <= kMemTempBackgroundJobAllocId)
                allocator->Deallocate(pointer);
            else if (!allocator->TryDeallocate(pointer))
                GetMemoryManager().DeallocateByAddress(pointer);
            return;
        }
    }
    GetMemoryManager().Deallocate(pointer, label);
}

inline void FreeLabeledNoThrow(void* pointer, MemLabelId label) noexcept
{
    FreeLabeled(pointer, label);
}

#define NUVRO_MALLOC(label, size) AllocateLabeled((size), (label), kDefaultMemoryAlignment, "", __LINE__)
#define NUVRO_MALLOC_ALIGNED(label, size, align) AllocateLabeled((size), (label), (align), "", __LINE__)
#define NUVRO_MALLOC_NULL(label, size, align) \
    AllocateLabeledWithOptions((size), (align), (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define NUVRO_REALLOC(label, ptr, size) ReallocateLabeled((ptr), (size), kDefaultMemoryAlignment, (label), 0, "", __LINE__)
#define NUVRO_FREE(label, ptr) FreeLabeled((ptr), (label))

// Typed construction and destruction under a label. A constructor that throws gets its
// block freed again before the exception passes on.
template<typename T, typename... Args>
T* NuvroNew(MemLabelId label, Args&&... args)
{
    constexpr size_t alignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment;
    void* memory = AllocateLabeled(sizeof(T), label, alignment, "", 0);
    try
    {
        return new (memory) T(std::forward<Args>(args)...);
    }
    catch (...)
    {
        FreeLabeled(memory, label);
        throw;
    }
}

template<typename T>
void NuvroDelete(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeLabeled(const_cast<void*>(static_cast<const void*>(object)), label);
}
