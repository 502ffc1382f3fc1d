/*
 * Hands out memory from large blocks by moving an offset forward through the newest one; a single
 * allocation cannot be given back, only Reset and the destructor free blocks. A scope object
 * publishes one pool as the current one, and scopes nest because each restores the pool it found.
 */
#include "Modules/Terrain/Public/TreeInstancePool.h"

#include <algorithm>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
TreeInstancePool* s_CurrentTreeInstancePool = nullptr;
}

TreeInstancePool* GetCurrentTreeInstancePool()
{
    return s_CurrentTreeInstancePool;
}

CurrentTreeInstancePoolScope::CurrentTreeInstancePoolScope(TreeInstancePool& pool) : m_Previous(s_CurrentTreeInstancePool)
{
    s_CurrentTreeInstancePool = &pool;
}

CurrentTreeInstancePoolScope::~CurrentTreeInstancePoolScope()
{
    s_CurrentTreeInstancePool = m_Previous;
}

TreeInstancePool::~TreeInstancePool()
{
    for (Block& block : m_Blocks)
        NUVRO_FREE(kMemTerrain, block.memory);
    m_Blocks.clear();
}

void* TreeInstancePool::Allocate(size_t bytes)
{
    // Rounds up to the next multiple of the alignment, which the mask requires to be a power of
    // two: with 16, a request of 36 bytes takes 48, so the next offset stays aligned.
    const size_t rounded = (bytes + kTreeInstancePoolAlignment - 1) & ~(kTreeInstancePoolAlignment - 1);
    if (m_Blocks.empty() || m_Used + rounded > m_Blocks.back().size)
    {
        const size_t size = std::max(kTreeInstancePoolBlockBytes, rounded);
        uint8_t* memory = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemTerrain, size, kTreeInstancePoolAlignment));
        if (memory == nullptr)
            return nullptr;
        m_Blocks.push_back({memory, size});
        m_Used = 0;
    }
    void* result = m_Blocks.back().memory + m_Used;
    m_Used += rounded;
    return result;
}

void TreeInstancePool::Reset()
{
    if (m_Blocks.empty())
        return;
    for (size_t i = 1; i < m_Blocks.size(); ++i)
        NUVRO_FREE(kMemTerrain, m_Blocks[i].memory);
    m_Blocks.resize_uninitialized(1);
    m_Used = 0;
}
