#pragma once
// The general allocator behind almost every label: blocks from a low-level system
// allocator with a small header, and an address bitmap (one bit per 16-byte granule,
// in up to five 4 GiB windows, more under a sanitizer's heap) that answers whether an
// address starts one of its blocks.
//
// Block layout for a request of size s and alignment a, region R of s + a + 7 bytes:
//   P = padding that makes R + P + 8 a multiple of a
//   [R, R + P - 4)  0xAB filler when P > 4
//   R + P - 4       32-bit P * 2 + 1, present when P != 0
//   R + P           64-bit s * 2, bit 0 set when P != 0
//   R + P + 8       the block handed out
// Over the system allocator, blocks of up to 256 bytes at alignment 16 come from a
// SmallBlockHeap instead (the same header, without padding), whose per-thread lists
// take no lock, while its address range lasts; its statistics are added to the
// allocator's own.
//
// Over the system allocator, regions of blocks up to 32 KiB are sized by class (four
// classes per doubling above 256 bytes) and a freed one is kept on the freeing thread's
// list of its class, up to 512 KiB a thread, for the next block of its class at
// alignment 16 or less, when its block sits where such a block would (a large
// alignment's block does not). A kept block stays in the bitmap with a header of its own
// (kKeptHeader) that every lookup reads as freed, so that taking it again touches
// nothing shared. A thread keeps a freed block that lies where a kept one would without
// the lock too: its bit stays, and the bitmap is read without the lock, its nodes staying
// allocated until the allocator goes. The figures of blocks up to 32 KiB are counted on
// the small-block heap's per-thread words (added up when read), which a kept block
// leaves as when it is given back to the system. A thread's regions go back to the
// system when it cleans up or ends, and all of them with the allocator.

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/PointerSizeTable.h"
#include "Runtime/Memory/SmallBlockHeap.h"
#include "Runtime/Memory/ThreadSlots.h"

#include <type_traits>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NUVRO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NUVRO_SANITIZER_HEAP 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define NUVRO_ADDRESS_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVRO_ADDRESS_SANITIZER_HEAP 1
#endif
#endif

// The system allocator as the default allocator uses it.
struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    // The old size is only a hint.
    static void* Realloc(void* pointer, size_t newSize, size_t oldSize);
    static void Free(void* pointer, size_t size);
};

// Zeroed system memory for allocator bookkeeping; null (and a fatal log) when
// count * size does not fit in 64 bits.
void* AllocateSystemZeroed(size_t count, size_t size);

template<typename LLAllocator>
class NuvroDefaultAllocator : public BaseAllocator
{
public:
    explicit NuvroDefaultAllocator(const char* name);
    ~NuvroDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    int32_t GetNumberOfAllocations() const override;
    // Gives the calling thread's kept regions back to the system.
    void ThreadCleanup() override;
    // Bytes of regions the calling thread keeps for reuse, counted as each class's region.
    size_t GetThreadCachedRegionBytes() const;

    // The small-block heap whose thread lists the manager's inline paths may use in place
    // of Allocate and TryDeallocate for small blocks at alignment 16; null without one.
    SmallBlockHeap* GetSmallBlocks() { return kSmallBlocks ? &m_SmallBlocks : nullptr; }

    static constexpr size_t kBookKeepingPerBlock = 23;
    // Small blocks take the per-thread path only over the system allocator (test
    // allocators place their regions on purpose), and not under the address
    // sanitizer, which must see every block to find overruns between them.
#if NUVRO_ADDRESS_SANITIZER_HEAP
    static constexpr bool kSmallBlocks = false;
#else
    static constexpr bool kSmallBlocks = std::is_same_v<LLAllocator, LowLevelAllocator>;
#endif
    // Freed regions are kept for reuse on the same terms as small blocks: over the system
    // allocator and not under the address sanitizer, which must see every free.
    static constexpr bool kRegionCache = kSmallBlocks;
    static constexpr size_t kLargestCachedSize = 32768;
    static constexpr size_t kCachedBytesPerThread = 512 * 1024;
    static constexpr int kRegionClassCount = 44;
    // Regions whose block's padding reaches this were made for a larger alignment: not kept.
    static constexpr size_t kLargestCachedPadding = 64;
    // The header of a kept block: above every live block's.
    static constexpr uint64_t kKeptHeader = ~uint64_t(0);
#if NUVRO_SANITIZER_HEAP
    // A sanitizer's heap keeps every size class in its own region tens of GiB from the
    // next, so a process touches far more windows than with the system allocator.
    static constexpr int kWindowCount = 64;
#else
    static constexpr int kWindowCount = 5;
#endif

private:
    // A thread's kept regions, one list per class linked through their first bytes, with
    // their bytes as RegionBytes counts them. Touched only by the thread holding it, and
    // by the allocator's destructor.
    struct RegionCache
    {
        void* lists[kRegionClassCount] = {};
        size_t bytes = 0;
        bool owned = false; // under m_Lock
        RegionCache* next = nullptr;
    };
    typedef ThreadSlots<NuvroDefaultAllocator, RegionCache, 4> RegionSlots;
    friend RegionSlots;
    // For RegionSlots.
    uint32_t SlotIdentifier() const { return GetAllocatorIdentifier(); }
    RegionCache* TakeThreadState();
    void ReturnThreadState(RegionCache* cache);
    // Sizes 1 to kLargestCachedSize: 16-byte classes up to 256, then four per doubling.
    static int RegionClassOf(size_t size);
    static size_t RegionClassCapacity(int regionClass);
    // The region a block of `size` bytes at `alignment` gets: a class's capacity when
    // regions are kept, so that any block of the class fits a kept one.
    static size_t RegionBytes(size_t size, size_t alignment);
    // RegionBytes of any block of the class at alignment 16 or less: a kept region's bytes.
    static size_t KeptRegionBytes(int regionClass);
    // A kept region of the class from the calling thread's list, or null.
    void* TakeCachedRegion(int regionClass);
    // Takes the regions' blocks out of the bitmap and gives the regions back.
    void FreeCachedRegions(RegionCache& cache);
    // Blocks whose figures go on the calling thread's word instead of the allocator's own.
    static bool CountsOnThread(size_t size) { return kRegionCache && size - 1 < kLargestCachedSize; }
    // Counts a registered block on the thread side, raising the peak when it passes the
    // thread's mark; not under m_Lock.
    void CountOnThread(size_t size);
    // Under m_Lock: a block's figures leave the allocator's own, unless the thread side
    // counts them.
    void RemoveOwnFigures(size_t size);

    struct LeafNode;
    struct Level3Node;
    struct Level2Node;
    struct RootNode;
    struct Window
    {
        uint32_t number;
        RootNode* root;
    };

    // Callers hold m_Lock. Register is false when the block could not be
    // recorded; `windowsFull` reports a block beyond the five windows. Neither counts a
    // block whose figures go on the thread side.
    bool Register(void* block, size_t size, bool* windowsFull);
    // Takes a live block of ours out of the bitmap and gives its requested size; false
    // (and nothing read past a kept block's header) for any other address.
    bool Unregister(void* block, size_t* size);
    // Takes a registered block (live or kept) out of the bitmap, with no figure.
    bool Unlink(void* block);
    // Takes the block out of the bookkeeping and gives its region back; false when it is null
    // or not ours. Small blocks are given back inline, the others by ReleaseRegistered.
    bool Release(void* block);
    [[gnu::noinline]] bool ReleaseRegistered(void* block);
    // A small block when the calling thread's own list cannot serve it at once, and a
    // block of the bitmap path.
    [[gnu::noinline]] void* AllocateSmall(size_t size);
    [[gnu::noinline]] void* AllocateLarge(size_t size, size_t alignment);
    bool IsRegistered(const void* block) const;
    // IsRegistered for a block in the windows, without the lock: false when the bitmap
    // does not show it or its nodes changed during the lookup.
    bool IsRegisteredWithoutLock(const void* block) const;
    // Keeps a live block on the calling thread's list without the lock when it lies where
    // a kept block of its class would, so that no bit moves; false (nothing done) otherwise.
    bool KeepWithoutLock(RegionCache& cache, void* block);
    // Under m_Lock, around unlinking bitmap nodes or reusing spare ones: the count is odd
    // while nodes change, and a lookup without the lock that sees it change retries under
    // the lock.
    void BeginNodeChange();
    void EndNodeChange();
    // Registered and not kept.
    bool IsLive(const void* block) const;
    // The peak over both paths: the bitmap's requested bytes and the small blocks'.
    // Returns how far the total stands below the peak (0 when it set a new one).
    uint64_t RaisePeak();
    void* ReallocateSmall(void* pointer, size_t size, size_t alignment);
    // A block of the bitmap path, registered, and counted unless `count` is false (the
    // caller then counts it).
    void* AllocateRegistered(size_t size, size_t alignment, bool count = true);
    Window* FindWindow(uintptr_t address) const;
    Window* TakeWindow(uintptr_t address);
    // A node's count is its set bits (a leaf) or its children (the others); a node is freed
    // once it is empty. SetBit and ClearBit walk from the window and remember the level-3
    // node they reach; the Below forms start from a level-3 node.
    bool SetBit(Window& window, uintptr_t address);
    bool ClearBit(Window& window, uintptr_t address);
    bool SetBitBelow(Level3Node& level3, uintptr_t address);
    bool ClearBitBelow(Level3Node& level3, uintptr_t address);
    template<typename Node>
    static constexpr int SpareNodeKind();
    template<typename Node>
    Node* NewNode();
    template<typename Node>
    void DeleteNode(Node* node);

    // Its sections are a few bitmap steps; nothing under it calls back into the manager.
    mutable SpinLock m_Lock;
    Window m_Windows[kWindowCount] = {};
    // The level-3 node the last bitmap step reached and its address bits 18 and up, or null
    // once that node is freed; under m_Lock.
    Level3Node* m_LastLevel3 = nullptr;
    uintptr_t m_LastLevel3Key = 0;
    // Blocks that lie beyond the five windows: still allocatable, freeable and
    // reallocatable, tracked by address instead of by bit.
    PointerSizeTable m_OutsideWindows;
    bool m_ReportedOutsideWindows = false; // under m_Lock
    // Emptied bitmap nodes kept for reuse, one list per node kind, linked through their
    // first bytes; under m_Lock.
    void* m_SpareNodes[4] = {};
    std::atomic<uint64_t> m_NodeChanges{0};
    SmallBlockHeap m_SmallBlocks;
    std::atomic<uint64_t> m_CombinedPeak{0};
    // Every region cache made for a thread, owned or given back; under m_Lock.
    RegionCache* m_RegionCaches = nullptr;
    ThreadSlotsLink<NuvroDefaultAllocator> m_SlotsLink;
};

extern template class NuvroDefaultAllocator<LowLevelAllocator>;
