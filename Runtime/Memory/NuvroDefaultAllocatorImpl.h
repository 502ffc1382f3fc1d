#pragma once
// Member definitions of NuvroDefaultAllocator; included by its one instantiation and
// by tests that instantiate it over a test low-level allocator.

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/NuvroDefaultAllocator.h"

template<typename LLAllocator>
struct NuvroDefaultAllocator<LLAllocator>::LeafNode
{
    uint32_t count;
    uint32_t words[16]; // address bits 9-12 pick the word, bits 4-8 the bit
};

template<typename LLAllocator>
struct NuvroDefaultAllocator<LLAllocator>::Level3Node
{
    uint64_t count;
    LeafNode* children[32]; // address bits 13-17
};

template<typename LLAllocator>
struct NuvroDefaultAllocator<LLAllocator>::Level2Node
{
    uint64_t count;
    Level3Node* children[128]; // address bits 18-24
};

template<typename LLAllocator>
struct NuvroDefaultAllocator<LLAllocator>::RootNode
{
    uint64_t count;
    Level2Node* children[128]; // address bits 25-31
};

namespace DefaultAllocatorLayout
{
// Bitmap words and node links are written under the allocator's lock and read by frees
// that take no lock: both sides go through these.
template<typename T>
inline T LoadShared(const T& value, std::memory_order order = std::memory_order_relaxed)
{
    return std::atomic_ref<T>(const_cast<T&>(value)).load(order);
}

template<typename T>
inline void StoreShared(T& value, T newValue, std::memory_order order = std::memory_order_relaxed)
{
    std::atomic_ref<T>(value).store(newValue, order);
}

// The 64-bit header before a block. A kept block's header is rewritten by the thread that
// keeps it without a lock while lookups under the lock may read it: both go through these.
inline uint64_t LoadHeader(const void* block)
{
    return LoadShared(*reinterpret_cast<const uint64_t*>(static_cast<const char*>(block) - 8));
}

inline void StoreHeader(void* block, uint64_t header)
{
    StoreShared(*reinterpret_cast<uint64_t*>(static_cast<char*>(block) - 8), header);
}

inline size_t Padding(uintptr_t regionStart, size_t alignment)
{
    return (alignment - 1) & (0 - (regionStart + 8));
}

inline size_t ReadPadding(const void* block)
{
    const char* bytes = static_cast<const char*>(block);
    if ((LoadHeader(block) & 1) == 0)
        return 0;
    uint32_t word;
    std::memcpy(&word, bytes - 12, sizeof(word));
    return word >> 1;
}

inline size_t ReadSize(const void* block)
{
    return static_cast<size_t>(LoadHeader(block) >> 1);
}

// Writes the header for a block of `size` bytes at region + padding + 8; returns the block.
inline void* WriteHeader(void* region, size_t padding, size_t size)
{
    char* bytes = static_cast<char*>(region);
    if (padding != 0)
    {
        uint32_t word = static_cast<uint32_t>(padding * 2 + 1);
        std::memcpy(bytes + padding - 4, &word, sizeof(word));
        if (padding > 4)
            std::memset(bytes, 0xAB, padding - 4);
    }
    StoreHeader(bytes + padding + 8, static_cast<uint64_t>(size) * 2 + (padding != 0 ? 1 : 0));
    return bytes + padding + 8;
}
}

template<typename LLAllocator>
NuvroDefaultAllocator<LLAllocator>::NuvroDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
    if constexpr (kRegionCache)
        RegionSlots::AddLive(this);
}

template<typename LLAllocator>
NuvroDefaultAllocator<LLAllocator>::~NuvroDefaultAllocator()
{
    if constexpr (kRegionCache)
    {
        // No thread hands a cache back once the allocator has left the live list.
        RegionSlots::RemoveLive(this);
        for (RegionCache* cache = m_RegionCaches; cache != nullptr;)
        {
            FreeCachedRegions(*cache);
            RegionCache* next = cache->next;
            cache->~RegionCache();
            std::free(cache);
            cache = next;
        }
        m_RegionCaches = nullptr;
    }
    // Blocks still live stay with the system allocator; only the bitmap goes.
    for (Window& window : m_Windows)
    {
        RootNode* root = window.root;
        if (root == nullptr)
            continue;
        for (Level2Node* level2 : root->children)
        {
            if (level2 == nullptr)
                continue;
            for (Level3Node* level3 : level2->children)
            {
                if (level3 == nullptr)
                    continue;
                for (LeafNode* leaf : level3->children)
                    std::free(leaf);
                std::free(level3);
            }
            std::free(level2);
        }
        std::free(root);
        window.root = nullptr;
    }
    for (void*& spare : m_SpareNodes)
    {
        while (spare != nullptr)
        {
            void* next;
            std::memcpy(&next, spare, sizeof(void*));
            std::free(spare);
            spare = next;
        }
    }
}

// Every statistics update below runs under m_Lock, which already serialises them.
template<typename LLAllocator>
template<typename Node>
constexpr int NuvroDefaultAllocator<LLAllocator>::SpareNodeKind()
{
    if constexpr (std::is_same_v<Node, LeafNode>)
        return 0;
    else if constexpr (std::is_same_v<Node, Level3Node>)
        return 1;
    else if constexpr (std::is_same_v<Node, Level2Node>)
        return 2;
    else
        return 3;
}

// A node given back is kept on its kind's spare list, and taken again before the system
// allocator is asked: a run of large blocks allocated and freed together empties and
// refills the same nodes, and small bookkeeping blocks freed between the large ones would
// split the system heap. Spare nodes go back to the system only with the allocator, so
// that a lookup without the lock never reads memory the system has taken back. The
// bookkeeping counts a spare node as freed.
template<typename LLAllocator>
template<typename Node>
Node* NuvroDefaultAllocator<LLAllocator>::NewNode()
{
    static_assert(sizeof(Node) % sizeof(uint32_t) == 0);
    constexpr int kind = SpareNodeKind<Node>();
    Node* node;
    if (void* spare = m_SpareNodes[kind])
    {
        std::memcpy(&m_SpareNodes[kind], spare, sizeof(void*));
        // A lookup without the lock may still be reading the node where it was linked. The
        // word stores write over an emptied node, whose children are all null, so a lookup
        // reading a child as one wider word never sees half a pointer; one that read the
        // spare link instead is discarded by the node-change count.
        BeginNodeChange();
        uint32_t* words = static_cast<uint32_t*>(spare);
        for (size_t i = 0; i < sizeof(Node) / sizeof(uint32_t); ++i)
            DefaultAllocatorLayout::StoreShared(words[i], 0u);
        EndNodeChange();
        node = static_cast<Node*>(spare);
    }
    else
        node = static_cast<Node*>(AllocateSystemZeroed(1, sizeof(Node)));
    if (node != nullptr)
        AddBookKeepingBytesUnlocked(static_cast<int64_t>(sizeof(Node)));
    return node;
}

template<typename LLAllocator>
template<typename Node>
void NuvroDefaultAllocator<LLAllocator>::DeleteNode(Node* node)
{
    static_assert(sizeof(Node) >= sizeof(void*), "a spare node holds the next spare's address");
    constexpr int kind = SpareNodeKind<Node>();
    // Callers have unlinked the node inside a node change; a lookup without the lock may
    // still read its first words.
    DefaultAllocatorLayout::StoreShared(*reinterpret_cast<uintptr_t*>(node), reinterpret_cast<uintptr_t>(m_SpareNodes[kind]));
    m_SpareNodes[kind] = node;
    AddBookKeepingBytesUnlocked(-static_cast<int64_t>(sizeof(Node)));
}

template<typename LLAllocator>
typename NuvroDefaultAllocator<LLAllocator>::Window* NuvroDefaultAllocator<LLAllocator>::FindWindow(uintptr_t address) const
{
    uint32_t number = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    if (number == 0)
        return m_Windows[0].root != nullptr ? const_cast<Window*>(&m_Windows[0]) : nullptr;
    for (int i = 1; i < kWindowCount; ++i)
    {
        if (m_Windows[i].root != nullptr && m_Windows[i].number == number)
            return const_cast<Window*>(&m_Windows[i]);
    }
    return nullptr;
}

template<typename LLAllocator>
typename NuvroDefaultAllocator<LLAllocator>::Window* NuvroDefaultAllocator<LLAllocator>::TakeWindow(uintptr_t address)
{
    uint32_t number = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    // Addresses below 4 GiB always use the first window; the others share the rest.
    int first = number == 0 ? 0 : 1;
    int last = number == 0 ? 1 : kWindowCount;
    for (int i = first; i < last; ++i)
    {
        if (m_Windows[i].root == nullptr)
        {
            RootNode* root = NewNode<RootNode>();
            if (root == nullptr)
                return nullptr;
            BeginNodeChange();
            DefaultAllocatorLayout::StoreShared(m_Windows[i].number, number);
            DefaultAllocatorLayout::StoreShared(m_Windows[i].root, root, std::memory_order_release);
            EndNodeChange();
            return &m_Windows[i];
        }
    }
    return nullptr;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::SetBit(Window& window, uintptr_t address)
{
    RootNode* root = window.root;
    Level2Node*& level2 = root->children[(address >> 25) & 127];
    if (level2 == nullptr)
    {
        Level2Node* node = NewNode<Level2Node>();
        if (node == nullptr)
            return false;
        DefaultAllocatorLayout::StoreShared(level2, node, std::memory_order_release);
        ++root->count;
    }
    Level3Node*& level3 = level2->children[(address >> 18) & 127];
    if (level3 == nullptr)
    {
        Level3Node* node = NewNode<Level3Node>();
        if (node == nullptr)
            return false;
        DefaultAllocatorLayout::StoreShared(level3, node, std::memory_order_release);
        ++level2->count;
    }
    m_LastLevel3 = level3;
    m_LastLevel3Key = address >> 18;
    return SetBitBelow(*level3, address);
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::SetBitBelow(Level3Node& level3, uintptr_t address)
{
    LeafNode*& leaf = level3.children[(address >> 13) & 31];
    if (leaf == nullptr)
    {
        LeafNode* node = NewNode<LeafNode>();
        if (node == nullptr)
            return false;
        DefaultAllocatorLayout::StoreShared(leaf, node, std::memory_order_release);
        ++level3.count;
    }
    uint32_t& word = leaf->words[(address >> 9) & 15];
    const uint32_t bit = 1u << ((address >> 4) & 31);
    if ((word & bit) == 0)
    {
        DefaultAllocatorLayout::StoreShared(word, word | bit);
        ++leaf->count;
    }
    return true;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::ClearBit(Window& window, uintptr_t address)
{
    RootNode* root = window.root;
    Level2Node*& level2 = root->children[(address >> 25) & 127];
    if (level2 == nullptr)
        return false;
    Level3Node*& level3 = level2->children[(address >> 18) & 127];
    if (level3 == nullptr || !ClearBitBelow(*level3, address))
        return false;
    if (level3->count != 0)
    {
        m_LastLevel3 = level3;
        m_LastLevel3Key = address >> 18;
        return true;
    }
    if (m_LastLevel3 == level3)
        m_LastLevel3 = nullptr;
    BeginNodeChange();
    Level3Node* emptied = level3;
    DefaultAllocatorLayout::StoreShared(level3, static_cast<Level3Node*>(nullptr));
    DeleteNode(emptied);
    if (--level2->count == 0)
    {
        Level2Node* emptiedLevel2 = level2;
        DefaultAllocatorLayout::StoreShared(level2, static_cast<Level2Node*>(nullptr));
        DeleteNode(emptiedLevel2);
        if (--root->count == 0)
        {
            DefaultAllocatorLayout::StoreShared(window.root, static_cast<RootNode*>(nullptr));
            DeleteNode(root);
        }
    }
    EndNodeChange();
    return true;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::ClearBitBelow(Level3Node& level3, uintptr_t address)
{
    LeafNode*& leaf = level3.children[(address >> 13) & 31];
    if (leaf == nullptr)
        return false;
    uint32_t& word = leaf->words[(address >> 9) & 15];
    const uint32_t bit = 1u << ((address >> 4) & 31);
    if ((word & bit) == 0)
        return false;
    DefaultAllocatorLayout::StoreShared(word, word & ~bit);
    if (--leaf->count == 0)
    {
        BeginNodeChange();
        LeafNode* emptied = leaf;
        DefaultAllocatorLayout::StoreShared(leaf, static_cast<LeafNode*>(nullptr));
        DeleteNode(emptied);
        EndNodeChange();
        --level3.count;
    }
    return true;
}

// Every block starts 16-aligned; a bit marks a whole granule, so an address within a block's
// first 16 bytes would find that block's bit.
inline bool StartsGranule(uintptr_t address)
{
    return (address & 15) == 0;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::IsRegistered(const void* block) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!StartsGranule(address))
        return false;
    if (const Window* window = FindWindow(address))
    {
        const Level2Node* level2 = window->root->children[(address >> 25) & 127];
        const Level3Node* level3 = level2 != nullptr ? level2->children[(address >> 18) & 127] : nullptr;
        const LeafNode* leaf = level3 != nullptr ? level3->children[(address >> 13) & 31] : nullptr;
        if (leaf != nullptr && (leaf->words[(address >> 9) & 15] & (1u << ((address >> 4) & 31))) != 0)
            return true;
    }
    return m_OutsideWindows.Count() != 0 && m_OutsideWindows.Find(block);
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::BeginNodeChange()
{
    m_NodeChanges.store(m_NodeChanges.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::EndNodeChange()
{
    m_NodeChanges.store(m_NodeChanges.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::IsRegisteredWithoutLock(const void* block) const
{
    using DefaultAllocatorLayout::LoadShared;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uint64_t changes = m_NodeChanges.load(std::memory_order_acquire);
    if ((changes & 1) != 0)
        return false;
    const uint32_t number = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    const RootNode* root = nullptr;
    for (int i = number == 0 ? 0 : 1; i < (number == 0 ? 1 : kWindowCount) && root == nullptr; ++i)
    {
        const RootNode* candidate = LoadShared(m_Windows[i].root, std::memory_order_acquire);
        if (candidate != nullptr && (number == 0 || LoadShared(m_Windows[i].number) == number))
            root = candidate;
    }
    if (root == nullptr)
        return false;
    const Level2Node* level2 = LoadShared(root->children[(address >> 25) & 127], std::memory_order_acquire);
    if (level2 == nullptr)
        return false;
    const Level3Node* level3 = LoadShared(level2->children[(address >> 18) & 127], std::memory_order_acquire);
    if (level3 == nullptr)
        return false;
    const LeafNode* leaf = LoadShared(level3->children[(address >> 13) & 31], std::memory_order_acquire);
    if (leaf == nullptr)
        return false;
    const uint32_t word = LoadShared(leaf->words[(address >> 9) & 15]);
    // The words read belong to this address only if no node changed meanwhile.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_NodeChanges.load(std::memory_order_relaxed) != changes)
        return false;
    return (word & (1u << ((address >> 4) & 31))) != 0;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::KeepWithoutLock(RegionCache& cache, void* pointer)
{
    if (!StartsGranule(reinterpret_cast<uintptr_t>(pointer)) || !IsRegisteredWithoutLock(pointer))
        return false;
    // Registered: the header is ours to read. Kept blocks and blocks without padding
    // (whose region has no room for the link) take the locked path.
    const uint64_t header = DefaultAllocatorLayout::LoadHeader(pointer);
    if (header == kKeptHeader || (header & 1) == 0)
        return false;
    const size_t size = static_cast<size_t>(header >> 1);
    if (size - 1 >= kLargestCachedSize)
        return false;
    const size_t padding = DefaultAllocatorLayout::ReadPadding(pointer);
    char* region = static_cast<char*>(pointer) - 8 - padding;
    if (padding < sizeof(void*) || padding != DefaultAllocatorLayout::Padding(reinterpret_cast<uintptr_t>(region), 16))
        return false;
    const int regionClass = RegionClassOf(size);
    if (cache.bytes + KeptRegionBytes(regionClass) > kCachedBytesPerThread)
        return false;
    DefaultAllocatorLayout::StoreHeader(pointer, kKeptHeader);
    m_SmallBlocks.UncountBlock(size);
    std::memcpy(region, &cache.lists[regionClass], sizeof(void*));
    cache.lists[regionClass] = region;
    cache.bytes += KeptRegionBytes(regionClass);
    return true;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::IsLive(const void* block) const
{
    // Only a registered block has a header worth reading.
    return IsRegistered(block) && (!kRegionCache || DefaultAllocatorLayout::LoadHeader(block) != kKeptHeader);
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::Register(void* block, size_t size, bool* windowsFull)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // A block in the last level-3 node touched: no walk from the window.
    bool inWindow = m_LastLevel3 != nullptr && m_LastLevel3Key == address >> 18;
    bool recorded;
    if (inWindow)
        recorded = SetBitBelow(*m_LastLevel3, address);
    else
    {
        Window* window = FindWindow(address);
        if (window == nullptr)
            window = TakeWindow(address);
        inWindow = window != nullptr;
        recorded = inWindow && SetBit(*window, address);
    }
    if (!recorded)
    {
        // Reported once: the report's own allocations land outside the windows too.
        *windowsFull = !inWindow && !m_ReportedOutsideWindows;
        if (!inWindow)
            m_ReportedOutsideWindows = true;
        if (!m_OutsideWindows.Insert(block, size))
            return false;
    }
    if (!CountsOnThread(size))
    {
        AddAllocationStatisticsUnlocked(size, kBookKeepingPerBlock);
        AddReservedBytesUnlocked(static_cast<int64_t>(size + kBookKeepingPerBlock));
    }
    return true;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::Unregister(void* block, size_t* size)
{
    // A kept block is registered but freed: refused like any address that is not ours.
    if (kRegionCache && !IsLive(block))
        return false;
    if (!Unlink(block))
        return false;
    // Only a block known to be ours has a header worth reading.
    *size = DefaultAllocatorLayout::ReadSize(block);
    RemoveOwnFigures(*size);
    return true;
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::RemoveOwnFigures(size_t size)
{
    if (!CountsOnThread(size))
    {
        RemoveAllocationStatisticsUnlocked(size, kBookKeepingPerBlock);
        AddReservedBytesUnlocked(-static_cast<int64_t>(size + kBookKeepingPerBlock));
    }
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::Unlink(void* block)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (!StartsGranule(address))
        return false;
    bool found;
    // A block in the last level-3 node touched, which keeps a leaf whatever is cleared: no
    // walk from the window.
    if (m_LastLevel3 != nullptr && m_LastLevel3Key == address >> 18 && m_LastLevel3->count > 1)
        found = ClearBitBelow(*m_LastLevel3, address);
    else
    {
        Window* window = FindWindow(address);
        found = window != nullptr && ClearBit(*window, address);
    }
    if (!found)
        found = m_OutsideWindows.Count() != 0 && m_OutsideWindows.Remove(block);
    return found;
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::CountOnThread(size_t size)
{
    bool raisePeak = false;
    m_SmallBlocks.CountBlock(size, &raisePeak);
    if (raisePeak)
        RaisePeak();
}

template<typename LLAllocator>
uint64_t NuvroDefaultAllocator<LLAllocator>::RaisePeak()
{
    const uint64_t total = BaseAllocator::GetAllocatedMemorySize() + static_cast<uint64_t>(m_SmallBlocks.Sum().requestedBytes);
    uint64_t peak = m_CombinedPeak.load(std::memory_order_relaxed);
    while (total > peak && !m_CombinedPeak.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
    return total > peak ? 0 : peak - total;
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    if (kSmallBlocks && alignment <= 16)
    {
        // Size 0 wraps past the thread lists' sizes and takes the small blocks' other path.
        if (size - 1 < SmallBlockHeap::kLargestSize)
        {
            if (void* block = m_SmallBlocks.AllocateFromThreadList(size))
                return block;
        }
        if (size <= SmallBlockHeap::kLargestSize)
            return AllocateSmall(size);
    }
    return AllocateLarge(size, alignment);
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::AllocateLarge(size_t size, size_t alignment)
{
    void* block = AllocateRegistered(size, alignment);
    // Blocks counted on the thread side raised the peak as they were counted.
    if (block != nullptr && kSmallBlocks && !CountsOnThread(size) && m_SmallBlocks.HasServedBlocks())
    {
        // This thread's next small blocks may pass the peak without passing its own mark:
        // the mark comes down to where they would. (Bringing it down to the thread's
        // figure made every small block after a large one add up every thread's figures.)
        m_SmallBlocks.LimitThreadHighWater(static_cast<int64_t>(RaisePeak()));
    }
    return block;
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::AllocateSmall(size_t size)
{
    bool raisePeak = false;
    void* block = m_SmallBlocks.AllocateSlow(size, &raisePeak);
    if (raisePeak)
        RaisePeak();
    // The small blocks' address range is used up or could not be reserved.
    if (block == nullptr)
        return AllocateLarge(size, 16);
    return block;
}

template<typename LLAllocator>
int NuvroDefaultAllocator<LLAllocator>::RegionClassOf(size_t size)
{
    DebugAssert(size != 0 && size <= kLargestCachedSize);
    if (size <= 256)
        return static_cast<int>((size - 1) >> 4);
    // 2^(width - 1) < size <= 2^width; each doubling is cut in four steps of 2^(width - 3).
    const int width = std::bit_width(size - 1);
    return 16 + (width - 9) * 4 + static_cast<int>(((size - 1) >> (width - 3)) - 4);
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::RegionClassCapacity(int regionClass)
{
    DebugAssert(regionClass >= 0 && regionClass < kRegionClassCount);
    if (regionClass < 16)
        return static_cast<size_t>(regionClass + 1) * 16;
    const int width = (regionClass - 16) / 4 + 9;
    const size_t steps = static_cast<size_t>((regionClass - 16) % 4 + 5);
    return steps << (width - 3);
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::RegionBytes(size_t size, size_t alignment)
{
    // Sizes 0 and above the largest kept wrap or pass the bound: their regions fit exactly.
    if (!kRegionCache || size - 1 >= kLargestCachedSize)
        return size + alignment + 7;
    // A kept region is reused at alignment 16 or less, so it has room for at least that
    // much padding whatever alignment it was made for.
    return RegionClassCapacity(RegionClassOf(size)) + (alignment > 16 ? alignment : 16) + 7;
}

template<typename LLAllocator>
inline size_t NuvroDefaultAllocator<LLAllocator>::KeptRegionBytes(int regionClass)
{
    return RegionClassCapacity(regionClass) + 16 + 7;
}

template<typename LLAllocator>
typename NuvroDefaultAllocator<LLAllocator>::RegionCache* NuvroDefaultAllocator<LLAllocator>::TakeThreadState()
{
    SpinLock::AutoLock lock(m_Lock);
    for (RegionCache* cache = m_RegionCaches; cache != nullptr; cache = cache->next)
    {
        if (!cache->owned)
        {
            cache->owned = true;
            return cache;
        }
    }
    // System memory: the engine's own allocators may sit behind operator new.
    void* memory = std::malloc(sizeof(RegionCache));
    if (memory == nullptr)
        return nullptr;
    RegionCache* cache = new (memory) RegionCache();
    cache->owned = true;
    cache->next = m_RegionCaches;
    m_RegionCaches = cache;
    return cache;
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::ReturnThreadState(RegionCache* cache)
{
    FreeCachedRegions(*cache);
    SpinLock::AutoLock lock(m_Lock);
    cache->owned = false;
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::FreeCachedRegions(RegionCache& cache)
{
    if (cache.bytes == 0)
        return;
    {
        SpinLock::AutoLock lock(m_Lock);
        for (void* region : cache.lists)
        {
            for (; region != nullptr; std::memcpy(&region, region, sizeof(region)))
            {
                const size_t padding = DefaultAllocatorLayout::Padding(reinterpret_cast<uintptr_t>(region), 16);
                [[maybe_unused]] const bool unlinked = Unlink(static_cast<char*>(region) + padding + 8);
                DebugAssert(unlinked);
            }
        }
    }
    for (int regionClass = 0; regionClass < kRegionClassCount; ++regionClass)
    {
        void* region = cache.lists[regionClass];
        while (region != nullptr)
        {
            void* next;
            std::memcpy(&next, region, sizeof(next));
            LLAllocator::Free(region, RegionClassCapacity(regionClass));
            region = next;
        }
        cache.lists[regionClass] = nullptr;
    }
    cache.bytes = 0;
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::TakeCachedRegion(int regionClass)
{
    RegionCache* cache = RegionSlots::Find(SlotIdentifier());
    if (cache == nullptr)
        return nullptr;
    void* region = cache->lists[regionClass];
    if (region == nullptr)
        return nullptr;
    std::memcpy(&cache->lists[regionClass], region, sizeof(void*));
    cache->bytes -= KeptRegionBytes(regionClass);
    return region;
}


template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::ThreadCleanup()
{
    if constexpr (kRegionCache)
    {
        if (RegionCache* cache = RegionSlots::Find(SlotIdentifier()))
            FreeCachedRegions(*cache);
    }
}

template<typename LLAllocator>
inline size_t NuvroDefaultAllocator<LLAllocator>::GetThreadCachedRegionBytes() const
{
    if constexpr (kRegionCache)
    {
        if (const RegionCache* cache = RegionSlots::Find(SlotIdentifier()))
            return cache->bytes;
    }
    return 0;
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::AllocateRegistered(size_t size, size_t alignment, bool count)
{
    // The bitmap marks 16-byte granules: every block starts on one, whatever was asked.
    alignment = alignment > 16 ? alignment : 16;
    size_t regionBytes;
    void* region = nullptr;
    if (kRegionCache && alignment <= 16 && size - 1 < kLargestCachedSize)
    {
        const int regionClass = RegionClassOf(size);
        regionBytes = KeptRegionBytes(regionClass);
        region = TakeCachedRegion(regionClass);
        if (region != nullptr)
        {
            // Still registered at the same address: only its header and figures change.
            size_t padding = DefaultAllocatorLayout::Padding(reinterpret_cast<uintptr_t>(region), 16);
            void* block = DefaultAllocatorLayout::WriteHeader(region, padding, size);
            if (count)
                CountOnThread(size);
            return block;
        }
    }
    else
        regionBytes = RegionBytes(size, alignment);
    region = LLAllocator::Malloc(regionBytes);
    if (region == nullptr)
        return nullptr;
    size_t padding = DefaultAllocatorLayout::Padding(reinterpret_cast<uintptr_t>(region), alignment);
    void* block = DefaultAllocatorLayout::WriteHeader(region, padding, size);
    bool windowsFull = false;
    bool registered;
    {
        SpinLock::AutoLock lock(m_Lock);
        registered = Register(block, size, &windowsFull);
    }
    if (windowsFull)
        ErrorString("Using memoryadresses from more that 16GB of memory");
    if (!registered)
    {
        LLAllocator::Free(region, regionBytes);
        return nullptr;
    }
    if (count && CountsOnThread(size))
        CountOnThread(size);
    return block;
}

template<typename LLAllocator>
inline bool NuvroDefaultAllocator<LLAllocator>::Release(void* pointer)
{
    // Null is in no segment: tested only once the small blocks have refused it.
    if (kSmallBlocks && m_SmallBlocks.Deallocate(pointer, nullptr))
        return true;
    return pointer != nullptr && ReleaseRegistered(pointer);
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::ReleaseRegistered(void* pointer)
{
    // A freed small block is in no bitmap either: reported, never read as one.
    if (kSmallBlocks && m_SmallBlocks.OwnsSegmentOf(pointer))
        return false;
    RegionCache* cache = kRegionCache ? RegionSlots::Find(SlotIdentifier()) : nullptr;
    if (kRegionCache && cache != nullptr && KeepWithoutLock(*cache, pointer))
        return true;
    bool makeCache = false;
    size_t size;
    size_t padding;
    bool keep = false;
    for (;;)
    {
        // Making the thread's list takes the lock, so it is made before it, once a block
        // turns out to be kept without one.
        if (makeCache)
            cache = RegionSlots::Acquire(*this);
        SpinLock::AutoLock lock(m_Lock);
        if (!IsLive(pointer))
            return false;
        size = DefaultAllocatorLayout::ReadSize(pointer);
        padding = DefaultAllocatorLayout::ReadPadding(pointer);
        // A kept region is registered at the block a block of its class at alignment 16
        // would take, whose header alone marks it freed; the bytes before that header link
        // the region. A kept region counts against the thread's bound as one made at
        // alignment 16. One made for a large alignment holds about that alignment more,
        // which its padding shows unless the system's address happened to fit, so such
        // regions go back to the system rather than keep many times the bound alive.
        const uintptr_t region = reinterpret_cast<uintptr_t>(pointer) - 8 - padding;
        const size_t keptPadding = DefaultAllocatorLayout::Padding(region, 16);
        void* keptBlock = reinterpret_cast<char*>(region) + keptPadding + 8;
        const bool keepable = kRegionCache && size - 1 < kLargestCachedSize && padding < kLargestCachedPadding
            && keptPadding >= sizeof(void*);
        if (keepable && cache == nullptr && !makeCache)
        {
            makeCache = true;
            continue;
        }
        if (keepable && cache != nullptr && cache->bytes + KeptRegionBytes(RegionClassOf(size)) <= kCachedBytesPerThread)
        {
            // A block of a larger alignment moves its bit to where the kept block lies.
            bool windowsFull = false;
            keep = keptBlock == pointer || Register(keptBlock, size, &windowsFull);
            if (keep)
                DefaultAllocatorLayout::StoreHeader(keptBlock, kKeptHeader);
            if (keep && keptBlock != pointer)
            {
                [[maybe_unused]] const bool unlinked = Unlink(pointer);
                DebugAssert(unlinked);
            }
        }
        if (!keep)
        {
            [[maybe_unused]] const bool unlinked = Unlink(pointer);
            DebugAssert(unlinked);
            RemoveOwnFigures(size);
        }
        break;
    }
    // The kept block's figures go as the freed block's do.
    if (CountsOnThread(size))
        m_SmallBlocks.UncountBlock(size);
    char* region = static_cast<char*>(pointer) - 8 - padding;
    if (keep)
    {
        const int regionClass = RegionClassOf(size);
        std::memcpy(region, &cache->lists[regionClass], sizeof(void*));
        cache->lists[regionClass] = region;
        cache->bytes += KeptRegionBytes(regionClass);
        return true;
    }
    LLAllocator::Free(region, size);
    return true;
}

template<typename LLAllocator>
void NuvroDefaultAllocator<LLAllocator>::Deallocate(void* pointer)
{
    // The header of a foreign block would be garbage: never free by it.
    if (!Release(pointer) && pointer != nullptr)
        ErrorString("Freeing a pointer that no allocator owns.");
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    return Release(pointer);
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (kSmallBlocks && m_SmallBlocks.OwnsSegmentOf(pointer))
        return ReallocateSmall(pointer, size, alignment);

    size_t oldSize;
    size_t oldPadding;
    {
        SpinLock::AutoLock lock(m_Lock);
        if (!Unregister(pointer, &oldSize))
        {
            oldSize = 0;
            oldPadding = 0;
            pointer = nullptr;
        }
        else
        {
            oldPadding = DefaultAllocatorLayout::ReadPadding(pointer);
        }
    }
    if (pointer == nullptr)
    {
        ErrorString("Freeing a pointer that no allocator owns.");
        return nullptr;
    }
    if (CountsOnThread(oldSize))
        m_SmallBlocks.UncountBlock(oldSize);

    alignment = alignment > 16 ? alignment : 16;
    size_t kept = oldSize < size ? oldSize : size;
    // The kept bytes still sit at the old offset after realloc, so the new region must
    // reach past them even when the old padding exceeds the new alignment.
    size_t regionSize = RegionBytes(size, alignment);
    if (oldPadding + 8 + kept > regionSize)
        regionSize = oldPadding + 8 + kept;
    char* oldRegion = static_cast<char*>(pointer) - 8 - oldPadding;
    char* region = static_cast<char*>(LLAllocator::Realloc(oldRegion, regionSize, oldSize + kBookKeepingPerBlock));
    if (region == nullptr)
    {
        bool windowsFull = false;
        {
            SpinLock::AutoLock lock(m_Lock);
            Register(pointer, oldSize, &windowsFull);
        }
        if (CountsOnThread(oldSize))
            CountOnThread(oldSize);
        return nullptr;
    }
    size_t padding = DefaultAllocatorLayout::Padding(reinterpret_cast<uintptr_t>(region), alignment);
    if (padding != oldPadding)
        std::memmove(region + padding + 8, region + oldPadding + 8, kept);
    void* block = DefaultAllocatorLayout::WriteHeader(region, padding, size);
    bool windowsFull = false;
    bool registered;
    {
        SpinLock::AutoLock lock(m_Lock);
        registered = Register(block, size, &windowsFull);
    }
    if (windowsFull)
        ErrorString("Using memoryadresses from more that 16GB of memory");
    if (!registered)
    {
        LLAllocator::Free(region, regionSize);
        return nullptr;
    }
    if (CountsOnThread(size))
        CountOnThread(size);
    return block;
}

template<typename LLAllocator>
void* NuvroDefaultAllocator<LLAllocator>::ReallocateSmall(void* pointer, size_t size, size_t alignment)
{
    if (!m_SmallBlocks.Contains(pointer))
    {
        ErrorString("Freeing a pointer that no allocator owns.");
        return nullptr;
    }
    const size_t oldSize = DefaultAllocatorLayout::ReadSize(pointer);
    if (alignment <= 16 && SmallBlockHeap::SameClass(oldSize, size))
    {
        bool raisePeak = false;
        m_SmallBlocks.Resize(pointer, oldSize, size, &raisePeak);
        if (raisePeak)
            RaisePeak();
        return pointer;
    }
    // The old block stays whole until the new one exists; as on the bitmap path, the
    // peak counts the new block in place of the old one, not both.
    bool raisePeak = false;
    void* moved = SmallBlockHeap::Serves(size, alignment) ? m_SmallBlocks.Allocate(size, &raisePeak) : nullptr;
    const bool countLater = moved == nullptr && CountsOnThread(size);
    if (moved == nullptr)
        moved = AllocateRegistered(size, alignment, !countLater);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
    m_SmallBlocks.Deallocate(pointer, nullptr);
    if (countLater)
        CountOnThread(size);
    m_SmallBlocks.LimitThreadHighWater(static_cast<int64_t>(RaisePeak()));
    return moved;
}

template<typename LLAllocator>
bool NuvroDefaultAllocator<LLAllocator>::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    if constexpr (kSmallBlocks)
    {
        if (m_SmallBlocks.OwnsSegmentOf(pointer))
            return m_SmallBlocks.Contains(pointer);
    }
    SpinLock::AutoLock lock(m_Lock);
    return IsLive(pointer);
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    return DefaultAllocatorLayout::ReadSize(pointer);
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::GetAllocatedMemorySize() const
{
    return BaseAllocator::GetAllocatedMemorySize() + static_cast<size_t>(m_SmallBlocks.Sum().requestedBytes);
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::GetReservedMemorySize() const
{
    const SmallBlockHeap::Totals small = m_SmallBlocks.Sum();
    return BaseAllocator::GetReservedMemorySize() + static_cast<size_t>(small.requestedBytes + small.blocks * static_cast<int64_t>(kBookKeepingPerBlock));
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::GetPeakAllocatedMemorySize() const
{
    const size_t own = BaseAllocator::GetPeakAllocatedMemorySize();
    const size_t combined = static_cast<size_t>(m_CombinedPeak.load(std::memory_order_relaxed));
    return own > combined ? own : combined;
}

template<typename LLAllocator>
size_t NuvroDefaultAllocator<LLAllocator>::GetBookKeepingMemorySize() const
{
    return BaseAllocator::GetBookKeepingMemorySize() + static_cast<size_t>(m_SmallBlocks.Sum().blocks * static_cast<int64_t>(kBookKeepingPerBlock));
}

template<typename LLAllocator>
int32_t NuvroDefaultAllocator<LLAllocator>::GetNumberOfAllocations() const
{
    return BaseAllocator::GetNumberOfAllocations() + static_cast<int32_t>(m_SmallBlocks.Sum().blocks);
}
