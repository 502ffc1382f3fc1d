#pragma once
// Block reader over a file. Blocks are read through the asynchronous read manager
// into two buffers; with prefetch on, locking block n also queues block n + 1 into
// the other buffer, so the read thread fills it while the caller consumes block n.

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(MemLabelId label, const core::string& path, uint64_t cacheSize, bool prefetch);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    // A block that cannot be read gives an empty range, so a cursor over it reports the
    // file as damaged instead of handing out stale bytes.
    void LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int blockIndex) override;
    // The buffer at begin still holds the block, read and with no read queued into it.
    bool HoldsBlock(int blockIndex, const uint8_t* begin) const override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    core::string GetPathName() const override { return m_Path; }
    uint64_t GetFileLength() const override { return m_FileSize; }

    // The block a buffer holds, -1 for none; for tests of the buffer choice.
    int GetBufferBlock(int buffer) const { return m_Buffers[buffer].block; }

private:
    struct CacheBuffer
    {
        uint8_t* data = nullptr;
        int block = -1;
        int locked = 0;
        // An asynchronous read was queued and has not been waited for yet.
        bool pending = false;
        AsyncReadCommand request;
        Semaphore completed;
    };

    int ChooseBuffer(int block) const;
    bool RequestBlock(int block, int buffer, bool asynchronous);
    void WaitForPending(int buffer);
    static void OnReadCompleted(AsyncReadCommand* command, int32_t status);

    MemLabelId m_Label;
    uint64_t m_CacheSize;
    uint64_t m_FileSize = 0;
    core::string m_Path;
    bool m_Prefetch;
    CacheBuffer m_Buffers[2];
    AsyncReadCommand m_DirectRequest;
};
