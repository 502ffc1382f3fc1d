#pragma once
// Write providers over memory: a caller-owned byte array grown block by block, and
// a writer that keeps its own list of separately allocated 256-byte blocks.

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    uint64_t GetCacheSize() const override { return kCacheSize; }
    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kCacheSize = 256 };
    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool CompleteWriting(uint64_t size) override;
    void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    uint64_t GetCacheSize() const override { return kCacheSize; }
    virtual uint64_t GetSize() const { return m_CompletedSize; }

    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    size_t GetBlockCapacity() const { return m_Blocks.capacity(); }
    int GetLockCount() const { return m_LockCount; }

private:
    // Frees blocks at count and above, allocates new ones up to count; blocks below
    // both lengths keep their bytes.
    void ResizeBlocks(size_t count);

    uint64_t m_CompletedSize = 0;
    int m_LockCount = 0;
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
