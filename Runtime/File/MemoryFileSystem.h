#pragma once
// A complete file-system handler over a table of in-memory files and directories
// under a root prefix ("mem:" for the global instance).
//
// Keys: the path after the first occurrence of the root, without leading "/" and one
// trailing "/", lower-cased; the empty key is the root directory. A node keeps the
// spelling it was first given. Parent directories are never created implicitly.
// Readers share a node; a writer excludes further writers and new readers.

#include <map>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/FileSystem.h"

class MemoryFileData;

struct MemoryFileNode
{
    enum State : int
    {
        kOpenForReading = 1,
        kOpenForWriting = 2,
        kClosed = 8,
    };

    MemoryFileData* data = nullptr;  // null for a directory
    DateTime modificationTime;       // zero at creation, not updated by writes
    int state = kClosed;
    uint32_t flags = 0;
    bool copyOnWrite = false;  // the data is shared with another node
    core::string givenName;    // the path as first given, when it differs from the key
    int readers = 0;
    bool writer = false;
};

class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    const core::string& GetRoot() const { return m_Root; }

    bool Open(FileEntry& entry, int mode, uint32_t flags) override;
    bool Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override { return "Memory"; }
    bool GetParentDirectory(const char* path, core::string& outParent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool HasFileFlag4(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    DateTime GetModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool ResolveRealPath(const char* path, FileEntry& outEntry) override;
    bool Lock(FileEntry& entry, int lockMode) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool ExistsOnDisk(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

private:
    using NodeMap = std::map<core::string, MemoryFileNode*>;

    // The relative path (root, leading and one trailing "/" removed) and its key.
    void MakeKey(const char* path, core::string& outRelative, core::string& outKey) const;
    MemoryFileNode* FindNode(const char* path);
    MemoryFileNode* FindOrCreateNode(const char* path, bool asFile);
    void DestroyNode(NodeMap::iterator it);
    static void UpdateState(MemoryFileNode& node);

    NodeMap m_Nodes;
    Mutex m_Mutex;
    core::string m_Root;
};
