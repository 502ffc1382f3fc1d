/*
 * Presents memory through the CacheReaderBase interface, so that a stream can read it block by
 * block. Neither class copies or frees the bytes it serves: the array or the block list has to
 * outlive its reader and stay in place while a block is locked. The array reader also counts its
 * open locks, while the block-list reader keeps no count.
 */
#pragma once
// Read providers over memory: a caller-owned byte array cut into blocks (256 bytes
// unless the owner asks for larger ones), and a list of equally sized blocks owned by
// someone else.

#include "Runtime/Serialization/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum { kCacheSize = 256 };
    // A block size of 0 becomes 1, since with 0 each block would start at offset 0 and hold no
    // bytes.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data, uint64_t blockSize = kCacheSize)
        : m_Data(data), m_BlockSize(blockSize != 0 ? blockSize : 1) {}

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("MemoryStream"); }
    uint64_t GetFileLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data.data()); }
    int GetLockCount() const { return m_LockCount; }

private:
    // Held by reference, so length and contents follow the caller's array, and a resize may move
    // the bytes under a locked block.
    const dynamic_array<uint8_t>& m_Data;
    uint64_t m_BlockSize;
    int m_LockCount = 0;
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t* const* blocks, int64_t totalLength, uint64_t blockSize)
        : m_Blocks(blocks), m_Length(totalLength), m_BlockSize(blockSize) {}

    // Neighbouring bytes may lie in separate allocations, so a single memcpy cannot serve a range
    // that crosses blocks.
    void DirectRead(void* destination, uint64_t position, uint64_t size) override { ReadFileCache(*this, destination, position, size); }
    void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("none"); }
    uint64_t GetFileLength() const override { return static_cast<uint64_t>(m_Length); }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t* const* m_Blocks;
    // Signed, so LockCacheBlock rejects zero and negative lengths before it casts the value.
    int64_t m_Length;
    uint64_t m_BlockSize;
};
