#pragma once
// The script heap's pool of small blocks. Script objects are small and made and freed in
// great numbers (a save read back is thousands of strings and entries), so blocks up to
// kLargestBlock bytes come from per-size free lists carved out of large chunks instead of
// one C library block each. A freed block goes back on its size's list and is handed out
// again by the next allocation of that size; chunks are given back only when the pool is
// dropped (the runtime's shutdown). Larger blocks are not the pool's business.
//
// The pool takes no lock of its own: the heap calls it under its heap lock. Under that lock
// the heap takes blocks with TryAllocate only, which never calls out: a chunk comes from the
// host's allocator, which may log, and a log may make script objects (its stack trace),
// which takes the heap lock again. The heap gets chunks with the lock let go of and hands
// them over with AddChunk.

#include <cstddef>
#include <cstdint>

namespace ScriptRuntime
{
class SmallBlockPool
{
public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kLargestBlock = 512;
    static constexpr size_t kChunkSize = 64 * 1024;  // carved into blocks
    static constexpr size_t kChunkAllocation = kChunkSize + kGranule;  // with the chunk's link
    static constexpr uint16_t kNotPooled = 0;

    // Chunks come from allocateChunk (16-byte aligned, or null) and go back through freeChunk.
    using AllocateChunkFunction = void* (*)(size_t size);
    using FreeChunkFunction = void (*)(void* chunk);

    SmallBlockPool(AllocateChunkFunction allocateChunk, FreeChunkFunction freeChunk) : m_AllocateChunk(allocateChunk), m_FreeChunk(freeChunk) {}
    ~SmallBlockPool();
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;

    // The size class of a block of this many bytes: 1 and up for pooled sizes,
    // kNotPooled for sizes of 0 or above kLargestBlock.
    static uint16_t SizeClassOf(size_t size)
    {
        if (size == 0 || size > kLargestBlock)
            return kNotPooled;
        return static_cast<uint16_t>((size + kGranule - 1) / kGranule);
    }
    static size_t BlockSizeOf(uint16_t sizeClass) { return size_t(sizeClass) * kGranule; }

    // A block of the class's size, 16-byte aligned, its bytes left as they were (a reused
    // block holds what its last owner left); a new chunk is taken when the pool has no room,
    // and null comes back when none can be had.
    void* Allocate(uint16_t sizeClass);
    // The same without ever taking a chunk: null when the pool has no room for the class.
    void* TryAllocate(uint16_t sizeClass);
    // A chunk of kChunkAllocation bytes (16-byte aligned) the pool owns from now on: carved
    // next, or kept until the part being carved runs out when that still has room.
    void AddChunk(void* chunk);
    void Free(void* block, uint16_t sizeClass);

    // Bytes of chunks taken from the allocator, for tests and statistics.
    size_t ChunkBytes() const { return m_ChunkCount * kChunkSize; }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    // A granule ahead of every chunk's blocks links the pool's chunks, so that keeping one
    // allocates nothing.
    struct ChunkHeader
    {
        ChunkHeader* next;
    };
    static_assert(sizeof(ChunkHeader) <= kGranule);

    AllocateChunkFunction m_AllocateChunk;
    FreeChunkFunction m_FreeChunk;
    FreeBlock* m_FreeLists[kLargestBlock / kGranule + 1] = {};
    ChunkHeader* m_Chunks = nullptr;
    size_t m_ChunkCount = 0;
    // A chunk added while the one being carved still had room, carved when that runs out.
    char* m_Spare = nullptr;
    // The part of the newest chunk not yet carved into blocks.
    char* m_Carve = nullptr;
    char* m_CarveEnd = nullptr;
};
} // namespace ScriptRuntime
