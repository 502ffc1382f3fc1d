// Per-size free lists over large chunks; see ScriptBlockPool.h.

#include "Platform/ScriptRuntime/ScriptBlockPool.h"

#include <cassert>

#if defined(__SANITIZE_ADDRESS__)
#define NUVRO_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVRO_POOL_POISONS 1
#endif
#endif

#ifdef NUVRO_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace ScriptRuntime
{
namespace
{
// Under the address sanitizer, blocks on a free list and chunk space not yet carved are
// poisoned, so a use after free of a pooled object is reported like one of the C heap's.
void Poison([[maybe_unused]] void* begin, [[maybe_unused]] size_t size)
{
#ifdef NUVRO_POOL_POISONS
    ASAN_POISON_MEMORY_REGION(begin, size);
#endif
}

void Unpoison([[maybe_unused]] void* begin, [[maybe_unused]] size_t size)
{
#ifdef NUVRO_POOL_POISONS
    ASAN_UNPOISON_MEMORY_REGION(begin, size);
#endif
}
}

SmallBlockPool::~SmallBlockPool()
{
    for (void* chunk : m_Chunks)
    {
        Unpoison(chunk, kChunkSize);
        m_FreeChunk(chunk);
    }
}

void* SmallBlockPool::Allocate(uint16_t sizeClass)
{
    assert(sizeClass != kNotPooled && sizeClass <= kLargestBlock / kGranule);
    const size_t size = BlockSizeOf(sizeClass);
    FreeBlock*& list = m_FreeLists[sizeClass];
    if (list != nullptr)
    {
        FreeBlock* block = list;
        Unpoison(block, size);
        list = block->next;
        return block;
    }
    if (size_t(m_CarveEnd - m_Carve) < size)
    {
        void* chunk = m_AllocateChunk(kChunkSize);
        if (chunk == nullptr)
            return nullptr;
        m_Chunks.push_back(chunk);
        Poison(chunk, kChunkSize);
        m_Carve = static_cast<char*>(chunk);
        m_CarveEnd = m_Carve + kChunkSize;
    }
    void* block = m_Carve;
    m_Carve += size;
    Unpoison(block, size);
    return block;
}

void SmallBlockPool::Free(void* block, uint16_t sizeClass)
{
    assert(block != nullptr && sizeClass != kNotPooled && sizeClass <= kLargestBlock / kGranule);
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = m_FreeLists[sizeClass];
    m_FreeLists[sizeClass] = freed;
    Poison(block, BlockSizeOf(sizeClass));
}
} // namespace ScriptRuntime
