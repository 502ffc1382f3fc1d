#pragma once
// Equal-size elements served from blocks (multiples of 4 KB) through a free list. A
// free element's first 8 bytes link to the next free element. Single-threaded.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class FixedSizePool
{
public:
    static constexpr uint32_t kMinElementSize = 8;
    static constexpr uint32_t kBlockGranularity = 4096;

    FixedSizePool(MemLabelId label, const char* name, uint32_t elementSize, uint32_t blockSize, uint32_t alignment);
    ~FixedSizePool();
    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    // Null, with an error, when size exceeds the element size or no block could be added.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_ElementSize); }
    void Deallocate(void* element);
    void ReleaseAll();

    // A pool with growth turned off hands out only what its blocks hold.
    void SetGrow(bool grow) { m_Grow = grow; }

    uint32_t GetElementSize() const { return m_ElementSize; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetElementsPerBlock() const { return m_ElementsPerBlock; }
    size_t GetBlockCount() const { return m_Blocks.size(); }

    static void Register(FixedSizePool* pool);
    static void Unregister(FixedSizePool* pool);
    static size_t GetRegisteredCount();

private:
    bool AddBlock();

    uint32_t m_ElementSize;
    uint32_t m_BlockSize;
    uint32_t m_ElementsPerBlock;
    dynamic_array<void*> m_Blocks;
    void* m_FreeList = nullptr;
    bool m_Grow = true;
    uint32_t m_Alignment;
    MemLabelId m_Label;
};
