#pragma once
// Block providers under the read and write cursors. A provider hands out one block
// of its stream at a time as a plain memory range; the cursors walk inside it.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies size bytes starting at position into destination, bypassing the blocks.
    virtual void DirectRead(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes block index available as [begin, end); end - begin is the block size
    // except for the last block. Blocks past the stream give null pointers.
    virtual void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int blockIndex) = 0;
    // Whether the block that a lock handed out at begin is still there with the same
    // bytes (and so, as every block, inside the stream), so that a cursor that kept it
    // locked may go on reading it without locking it again. False unless the provider
    // can tell.
    virtual bool HoldsBlock(int blockIndex, const uint8_t* begin) const;
    virtual uint64_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // Address of the whole stream where it lies in one piece.
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    // The writer is done; size is the final stream length.
    virtual bool CompleteWriting(uint64_t size) = 0;
    // Makes block index writable as [begin, end), creating it when needed.
    virtual void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int blockIndex) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const { return core::string("MemoryStream"); }
    virtual void* GetAddressOfMemory();
};

// Copies a byte range from any provider, locking each block it touches in turn.
// Bytes past the stream's length are zero-filled and the result is false.
bool ReadFileCache(CacheReaderBase& provider, void* destination, uint64_t position, uint64_t size);
