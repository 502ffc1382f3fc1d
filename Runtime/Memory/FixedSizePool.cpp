/*
 * Carves blocks from the memory manager into equal elements and chains the free ones through their
 * own first bytes, so the free list needs no storage of its own. Allocate pops the head and calls
 * AddBlock when the list is empty; Deallocate pushes the element back as the new head, so the last
 * one freed is the next handed out. Blocks return to the manager only in ReleaseAll, which the
 * destructor calls. Each pool also enters a process-wide registry guarded by a spin lock.
 */
#include "Runtime/Memory/FixedSizePool.h"

#include <cstring>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct PoolRegistry
{
    dynamic_array<FixedSizePool*> pools{kMemPoolAlloc};
    SpinLock lock;
};
LazyStaticObject<PoolRegistry> s_PoolRegistry(kMemPoolAlloc, "Memory", "PoolRegistry");

void* NextFree(void* element)
{
    void* next;
    memcpy(&next, element, sizeof(next));
    return next;
}

void SetNextFree(void* element, void* next)
{
    memcpy(element, &next, sizeof(next));
}
}

FixedSizePool::FixedSizePool(MemLabelId label, const char* /*name*/, uint32_t elementSize, uint32_t blockSize, uint32_t alignment)
    : m_ElementSize(elementSize < kMinElementSize ? kMinElementSize : elementSize),
      m_BlockSize((blockSize + kBlockGranularity - 1) / kBlockGranularity * kBlockGranularity),
      m_ElementsPerBlock(0),
      m_Blocks(label),
      m_Alignment(alignment),
      m_Label(label)
{
    // An element larger than the rounded block size decides the block size instead: elements of
    // 5000 bytes with blocks of 4096 give blocks of 8192 that hold one element.
    if (m_BlockSize < m_ElementSize)
        m_BlockSize = (m_ElementSize + kBlockGranularity - 1) / kBlockGranularity * kBlockGranularity;
    // The division drops the remainder: 24-byte elements in 4096 bytes give 170, and the last 16
    // bytes stay unused.
    m_ElementsPerBlock = m_BlockSize / m_ElementSize;
    Register(this);
}

FixedSizePool::~FixedSizePool()
{
    ReleaseAll();
    Unregister(this);
}

bool FixedSizePool::AddBlock()
{
    if (!m_Grow)
        return false;
    uint8_t* block = static_cast<uint8_t*>(GetMemoryManager().Allocate(m_BlockSize, m_Alignment, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
    {
        ErrorString("out of memory!");
        return false;
    }
    m_Blocks.push_back(block);
    // Elements in address order; the last one links to what was free before.
    for (uint32_t i = 0; i + 1 < m_ElementsPerBlock; ++i)
        SetNextFree(block + i * m_ElementSize, block + (i + 1) * m_ElementSize);
    SetNextFree(block + (m_ElementsPerBlock - 1) * m_ElementSize, m_FreeList);
    m_FreeList = block;
    return true;
}

void* FixedSizePool::Allocate(size_t size)
{
    if (size > m_ElementSize)
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size), static_cast<int>(m_ElementSize)).c_str());
        return nullptr;
    }
    if (m_FreeList == nullptr && !AddBlock())
        return nullptr;
    void* element = m_FreeList;
    m_FreeList = NextFree(element);
    return element;
}

void FixedSizePool::Deallocate(void* element)
{
    if (element == nullptr)
        return;
#if NUVRO_DEBUG_ASSERTIONS
    bool owned = false;
    const uintptr_t blockBytes = uintptr_t(m_ElementsPerBlock) * m_ElementSize;
    for (void* block : m_Blocks)
    {
        // The unsigned subtraction wraps to a huge value for an element below the block, so one
        // comparison rejects addresses on both sides. With 24-byte elements offset 48 passes and
        // 50 fails.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(element) - reinterpret_cast<uintptr_t>(block);
        owned = owned || (offset < blockBytes && offset % m_ElementSize == 0);
    }
    DebugAssertMsg(owned, "FixedSizePool frees an element that is not one of its own");
#endif
    SetNextFree(element, m_FreeList);
    m_FreeList = element;
}

void FixedSizePool::ReleaseAll()
{
    // Elements still handed out become invalid with their blocks. The free list must be reset too,
    // as its links lie inside them.
    for (void* block : m_Blocks)
        FreeLabeled(block, m_Label);
    m_Blocks.clear_dealloc();
    m_FreeList = nullptr;
}

void FixedSizePool::Register(FixedSizePool* pool)
{
    PoolRegistry& registry = *s_PoolRegistry;
    SpinLock::AutoLock guard(registry.lock);
    registry.pools.push_back(pool);
}

void FixedSizePool::Unregister(FixedSizePool* pool)
{
    // When the registry does not exist there is no entry to remove.
    if (!s_PoolRegistry.IsCreated())
        return;
    PoolRegistry& registry = *s_PoolRegistry;
    SpinLock::AutoLock guard(registry.lock);
    for (size_t i = 0; i < registry.pools.size(); ++i)
    {
        if (registry.pools[i] == pool)
        {
            // The last entry fills the gap, so removal moves one pointer and the order of the
            // pools is not kept.
            registry.pools[i] = registry.pools.back();
            registry.pools.pop_back();
            return;
        }
    }
}

size_t FixedSizePool::GetRegisteredCount()
{
    PoolRegistry& registry = *s_PoolRegistry;
    SpinLock::AutoLock guard(registry.lock);
    return registry.pools.size();
}
