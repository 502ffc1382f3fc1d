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
    for (ChunkHeader* chunk = m_Chunks; chunk != nullptr;)
    {
        ChunkHeader* next = chunk->next;
        Unpoison(chunk, kChunkAllocation);
        m_FreeChunk(chunk);
        chunk = next;
    }
}

void* SmallBlockPool::Allocate(uint16_t sizeClass)
{
    if (void* block = TryAllocate(sizeClass))
        return block;
    void* chunk = m_AllocateChunk(kChunkAllocation);
    if (chunk == nullptr)
        return nullptr;
    AddChunk(chunk);
    return TryAllocate(sizeClass);
}

void* SmallBlockPool::TryAllocate(uint16_t sizeClass)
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
        if (m_Spare == nullptr)
            return nullptr;
        m_Carve = m_Spare + kGranule;
        m_CarveEnd = m_Spare + kChunkAllocation;
        m_Spare = nullptr;
    }
    void* block = m_Carve;
    m_Carve += size;
    Unpoison(block, size);
    return block;
}

void SmallBlockPool::AddChunk(void* chunk)
{
    assert(chunk != nullptr);
    ChunkHeader* header = static_cast<ChunkHeader*>(chunk);
    header->next = m_Chunks;
    m_Chunks = header;
    ++m_ChunkCount;
    char* bytes = static_cast<char*>(chunk);
    Poison(bytes + kGranule, kChunkSize);
    // Two threads may each have had a chunk for the same lack of room: the second is kept
    // for later rather than cut the first one's carving short.
    const bool carveHasRoom = size_t(m_CarveEnd - m_Carve) >= kLargestBlock;
    if (carveHasRoom && m_Spare == nullptr)
        m_Spare = bytes;
    else
    {
        m_Carve = bytes + kGranule;
        m_CarveEnd = bytes + kChunkAllocation;
    }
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
