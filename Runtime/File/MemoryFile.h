#pragma once
// Bytes of in-memory files, held by shared reference-counted data objects, and the
// open view on them (MemoryFile).
//
// SingleBlockMemoryFileData keeps one contiguous run and may wrap a caller's buffer
// without copying; MultiBlocksMemoryFileData keeps fixed-size blocks that are added as
// writes reach them (a block never written reads as zeros). Bytes that a file gains by
// growing always read as zeros, also after it was shortened.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/IFile.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryFileData
{
public:
    explicit MemoryFileData(MemLabelId label) : m_Label(label) {}
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;
    virtual ~MemoryFileData() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys and frees the object with its label.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetLabel() const { return m_Label; }

    // Takes the data's mutex and yields all bytes as one run (null when empty); the
    // mutex stays held until UnlockData.
    virtual bool LockData(void*& outData) = 0;
    virtual void UnlockData(void* data) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    // A new data object (label "File") with a copy of the bytes; one reference held.
    virtual MemoryFileData* Clone() = 0;

protected:
    MemLabelId m_Label;

private:
    std::atomic<int> m_RefCount{1};
};

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer and a non-zero length the bytes are referred to, not copied, and a
    // write is cut at the buffer's end; with takeOwnership the buffer is freed with the
    // label. Without a buffer, length bytes of capacity are reserved and the size is 0.
    SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void*& outData) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

private:
    void Reserve(uint64_t capacity);
    void Resize(uint64_t size);

    uint8_t* m_Bytes = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_External = false;      // the bytes are a caller's buffer; writes stop at its end
    bool m_FreeExternal = false;  // that buffer is ours to free
    Mutex m_Mutex;
};

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    bool LockData(void*& outData) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetLength(uint64_t length) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

    uint64_t GetBlockSize() const { return m_BlockSize; }

private:
    uint8_t* AllocateBlock();

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Length = 0;
    Mutex m_Mutex;
};

// One open view on memory file data, with a mode and a position.
class MemoryFile : public IFile
{
public:
    // Takes a reference to data; with null data a new multi-block data is made.
    MemoryFile(MemLabelId label, MemoryFileData* data, int mode);
    ~MemoryFile() override;

    bool IsValid() const override { return m_Data != nullptr; }
    bool Close() override;
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, int origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return m_Data; }
    int GetMode() const { return m_Mode; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemoryFileData* m_Data;
    int m_Mode;
    MemLabelId m_Label;
    uint64_t m_Position = 0;
};

// Wraps the buffer in single-block data, opens a MemoryFile on it with the mode and
// returns an adapted entry that owns the file (used by readers of packed content).
FileEntry MakeMemoryFileEntry(MemLabelId label, int mode, void* buffer, uint64_t length, bool takeOwnership);
