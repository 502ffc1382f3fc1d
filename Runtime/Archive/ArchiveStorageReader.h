#pragma once
// Reads one asset archive: its header, blocks info and directory, then any range of
// its uncompressed data stream, decompressing only the blocks that hold the range.
// Recently decompressed blocks stay in a cache shared by every reading thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Archive/ArchiveFileLock.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class IDecompressor;

class ArchiveStorageReader
{
public:
    // Results of Initialize.
    static constexpr int kInitializeOk = 0;
    static constexpr int kInitializeMalformed = -1;
    static constexpr int kInitializeUnreadable = 1;

    // Starts with one reference held by the creator.
    explicit ArchiveStorageReader(MemLabelId label);
    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys the reader with its label.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The archive starts at startOffset in the entry's file. Leaves the file open.
    int Initialize(const FileEntry& entry, uint64_t startOffset, bool closeWhenUnused, bool logErrors);
    // Counted opening of the archive file; the matching close always takes the count back.
    bool OpenArchiveFile(bool logErrors);
    void CloseArchiveFile();

    // Reads the uncompressed data stream. A range past the stream's end delivers what
    // there is; an offset at or past the end fails.
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t* bytesRead);

    // The block that holds the stream offset; false at or past the stream's end.
    bool FindBlock(uint64_t offset, uint32_t& outBlock) const;

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const std::vector<StorageBlock>& GetBlocks() const { return m_Blocks; }
    const std::vector<ArchiveNode>& GetNodes() const { return m_Nodes; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    const dynamic_array<uint64_t>& GetUncompressedStarts() const { return m_UncompressedStarts; }
    const dynamic_array<uint64_t>& GetCompressedStarts() const { return m_CompressedStarts; }
    uint64_t GetStreamLength() const { return m_UncompressedStarts.size() > 0 ? m_UncompressedStarts[m_UncompressedStarts.size() - 1] : 0; }
    uint64_t GetDataStart() const { return m_DataStart; }
    FileEntry& GetArchiveEntry() { return m_ArchiveEntry; }
    MemLabelId GetLabel() const { return m_Label; }

    void SetPrefix(const char* prefix) { m_Prefix = prefix != nullptr ? prefix : ""; }
    const core::string& GetPrefix() const { return m_Prefix; }
    void SetFolder(const core::string& folder) { m_Folder = folder; }
    const core::string& GetFolder() const { return m_Folder; }

    // Observation for tests and tools.
    int GetOpenCount();
    size_t GetCachedBlockCount();
    // Blocks decoded into a cache entry and blocks decoded straight into a destination.
    uint64_t GetCacheFillCount() const { return m_CacheFills.load(std::memory_order_relaxed); }
    uint64_t GetDirectFillCount() const { return m_DirectFills.load(std::memory_order_relaxed); }

    // Reached through Release only.
    ~ArchiveStorageReader();

private:
    struct CachedBlock;
    class FieldWindow;

    // A buffer for the compressed bytes of a one-shot fill, kept for the thread that used
    // it last (see TakeFillInput).
    struct alignas(64) FillInput
    {
        std::atomic<bool> taken{false};
        std::atomic<uintptr_t> lastUser{0};
        dynamic_array<uint8_t> bytes;
    };
    static constexpr unsigned kFillInputCount = 8;

    int ReadHeaderAndInfo(uint64_t startOffset);
    int ReadCurrentHeader(FieldWindow& reader, uint64_t startOffset, uint64_t fileSize);
    int ReadWebHeader(FieldWindow& reader, bool compressed);
    int ReadLegacyArchive(FieldWindow& reader);
    int ParseBlocksInfo(FieldWindow& reader);
    int CheckTables(uint64_t fileSize);
    bool ParseWebDirectory(const uint8_t* bytes, size_t length);
    void FeedStreamedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t length);

    IDecompressor* GetDecompressor(uint32_t type);
    // Stored bytes at a position relative to the data start; false on a failed read.
    bool ReadStored(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead);

    bool ReadWholeBlock(uint32_t block, uint8_t* destination, uint64_t* delivered);
    bool ReadThroughCache(uint32_t block, uint64_t offsetInBlock, uint64_t size, uint8_t* destination, uint64_t* delivered);
    CachedBlock* FindOrAcquireEntry(uint32_t block, uint64_t offsetInBlock, int& fillResult);
    void ReleaseEntry(CachedBlock* entry, bool streamed);
    void ResetEntry(CachedBlock* entry, uint32_t block);
    void DestroyEntry(CachedBlock* entry);
    void FreeCache();
    int FillOneShot(CachedBlock* entry, uint32_t block);
    FillInput* TakeFillInput();
    int StepProgressive(CachedBlock* entry, uint32_t block, uint32_t limit);

    std::atomic<int> m_RefCount{1};
    MemLabelId m_Label;
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[16] = {};
    std::vector<StorageBlock> m_Blocks;
    std::vector<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_UncompressedStarts;
    dynamic_array<uint64_t> m_CompressedStarts;
    dynamic_array<uint8_t> m_GatheredDirectory;
    std::atomic<bool> m_DirectoryComplete{false};
    Mutex m_DirectoryLock;
    FileEntry m_ArchiveEntry;
    FileAccessor m_Accessor;
    bool m_CloseWhenUnused = true;
    uint64_t m_DataStart = 0;
    int32_t m_OpenCount = 0;
    ArchiveFileLock m_FileLock;
    core::string m_Prefix;
    core::string m_Folder;
    bool m_WebLzmaHeader = false;
    dynamic_array<CachedBlock*> m_CachedBlocks;
    Mutex m_CacheLock;
    std::atomic<int32_t> m_NextStamp{0};
    std::atomic<IDecompressor*> m_Decompressors[kCompressionTypeCount] = {};
    Mutex m_DecompressorLock;
    std::atomic<uint64_t> m_CacheFills{0};
    std::atomic<uint64_t> m_DirectFills{0};
    FillInput m_FillInputs[kFillInputCount];
};
