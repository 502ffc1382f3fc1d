/*
 * Supplies fallback answers for the block providers and a range copy that works on any reader
 * through its block locks. The copy first settles how much of the range the stream holds and
 * zeroes the rest, then goes block by block, holding one lock at a time.
 */
#include "Runtime/Serialization/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

bool CacheReaderBase::HoldsBlock(int, const uint8_t*) const
{
    return false;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

bool ReadFileCache(CacheReaderBase& provider, void* destination, uint64_t position, uint64_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint64_t length = provider.GetFileLength();
    const uint64_t blockSize = provider.GetCacheSize();
    uint64_t readable = 0;
    // The test keeps length - position from wrapping. With a length of 600, reading 200 bytes at
    // 500 gives 100 readable bytes, 100 zeros and a false result.
    if (position < length)
        readable = std::min(size, length - position);
    if (readable < size)
        std::memset(out + readable, 0, static_cast<size_t>(size - readable));

    uint64_t done = 0;
    while (done < readable)
    {
        const uint64_t at = position + done;
        const int block = static_cast<int>(at / blockSize);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        provider.LockCacheBlock(block, &begin, &end);
        const uint64_t offset = at - static_cast<uint64_t>(block) * blockSize;
        const uint64_t available = begin != nullptr && end > begin ? static_cast<uint64_t>(end - begin) : 0;
        // Catches null and short blocks: after a short piece the next offset equals what the block
        // holds, so the loop ends here instead of copying nothing forever.
        if (offset >= available)
        {
            provider.UnlockCacheBlock(block);
            std::memset(out + done, 0, static_cast<size_t>(readable - done));
            return false;
        }
        const uint64_t piece = std::min(readable - done, available - offset);
        std::memcpy(out + done, begin + offset, static_cast<size_t>(piece));
        provider.UnlockCacheBlock(block);
        done += piece;
    }
    return readable == size;
}
