#pragma once
// The memory of a tree renderer's instance renderers: a linear allocator taking each
// allocation from the newest block (blocks of at least 8,192 bytes, a larger one for a
// larger request), never freeing one by one. Reset frees all blocks but one and reuses it
// from its start. Allocations are aligned to 16: the renderers hold vtables and matrices.
// While a tree renderer makes or destroys its instance renderers it publishes its pool as
// the current one, which the renderers' own allocation takes its memory from.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

inline constexpr size_t kTreeInstancePoolBlockBytes = 8192;
inline constexpr size_t kTreeInstancePoolAlignment = 16;

class TreeInstancePool
{
public:
    TreeInstancePool() = default;
    ~TreeInstancePool();
    TreeInstancePool(const TreeInstancePool&) = delete;
    TreeInstancePool& operator=(const TreeInstancePool&) = delete;

    void* Allocate(size_t bytes);
    void Reset();
    size_t GetBlockCount() const { return m_Blocks.size(); }

private:
    struct Block
    {
        uint8_t* memory;
        size_t size;
    };
    dynamic_array<Block> m_Blocks{kMemTerrain};
    size_t m_Used = 0; // in the newest block
};

// The pool published by the tree renderer making or destroying instance renderers; null
// otherwise. Main thread only.
TreeInstancePool* GetCurrentTreeInstancePool();

// Publishes a pool for its lifetime; the one published before comes back afterwards.
class CurrentTreeInstancePoolScope
{
public:
    explicit CurrentTreeInstancePoolScope(TreeInstancePool& pool);
    ~CurrentTreeInstancePoolScope();
    CurrentTreeInstancePoolScope(const CurrentTreeInstancePoolScope&) = delete;
    CurrentTreeInstancePoolScope& operator=(const CurrentTreeInstancePoolScope&) = delete;

private:
    TreeInstancePool* m_Previous;
};
