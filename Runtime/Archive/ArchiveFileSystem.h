/*
 * Serves file-system calls from the nodes of mounted archives, so that packed files can be opened,
 * read and listed like loose ones. MountArchive records each packed path with its reader and node,
 * and later calls take the path of a FileEntry, strip the mount point from it and look up that
 * pair. Opening an entry hangs an ArchiveReadFile on its fileHandle, which holds a reader
 * reference and its own position. Calls that would change a file are answered with false.
 */
#pragma once
// A read-only file-system handler over mounted asset archives: every packed file is
// found under the handler's mount point (and under the folder that holds its
// archive) followed by its path inside the archive.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/IFile.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

// Declared only, since this header just passes and stores pointers to it; code that calls the
// reader needs its full definition.
class ArchiveStorageReader;

// One opened packed file.
class ArchiveReadFile : public IFile
{
public:
    // Takes one reference to the reader.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsValid() const override { return m_Reader != nullptr; }
    bool Close() override;
    // Reads at an absolute position and leaves the file position behind the last byte read. A read
    // that crosses the end is cut short but succeeds: in a 700-byte file, 100 bytes asked at 690
    // give 10 and position 700.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // Refuses without touching the written-bytes output, so callers must set that count themselves
    // beforehand.
    bool Write(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // The target must lie inside the file, and a refused seek keeps the old position. An offset
    // from the end counts backwards: with 700 bytes, 1 from the end lands on 699, while 0 would be
    // 700 and fails.
    bool Seek(int64_t offset, int origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    // Taken straight from the node without an IsValid check, so the node has to outlive this
    // object.
    uint64_t Size() override { return m_Node->size; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveNode* m_Node;
    uint64_t m_Position = 0;
};

class ArchiveFileSystem : public FileSystemHandler
{
public:
    ArchiveFileSystem(MemLabelId label, const char* mountPoint);
    ~ArchiveFileSystem() override;

    // Adds the archive's packed files under prefix + their paths. False when the archive
    // cannot be read (the reader logs why) or is mounted already.
    bool MountArchive(const char* archivePath, const char* prefix);
    const core::string& GetMountPoint() const { return m_MountPoint; }

    // Accepts kFileOpenRead only; a write mode is refused without setting the entry's lastError.
    bool Open(FileEntry& entry, int mode, uint32_t flags) override;
    bool Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool IsPathHandled(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return IsPathHandled(path); }
    void AttachEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() const override { return "Archive"; }
    // The parent is delivered in outParent and can be filled even when the call returns false, so
    // the return value does not tell whether there is a parent path.
    bool GetParentDirectory(const char* path, core::string& outParent) override;
    const char* GetLastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool HasFileFlag4(FileEntry&) override { return false; }
    bool IsSymbolicLink(FileEntry&) override { return false; }
    DateTime GetModificationTime(FileEntry&) override { return DateTime(); }
    bool IsLocked(FileEntry&) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool DeleteRecursive(FileEntry&) override { return false; }
    bool ResolveRealPath(const char*, FileEntry&) override { return false; }
    bool Lock(FileEntry&, int) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool ExistsOnDisk(FileEntry&, uint32_t) override { return false; }
    // Succeeds only where the packed bytes lie uncompressed in the archive file and can be read
    // from there directly.
    bool GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags) override;
    bool Touch(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    using NodeRef = std::pair<ArchiveStorageReader*, const ArchiveNode*>;

    // The path with the mount point (or an archive's folder) and one leading "/" removed.
    core::string StripPath(const char* path);
    bool FindNode(const char* path, NodeRef& outNode);
    // An unchecked cast: the handle must be null, which stays null, or come from this handler's
    // own Open.
    static ArchiveReadFile* OpenFile(FileEntry& entry) { return static_cast<ArchiveReadFile*>(entry.fileHandle); }

    core::string m_MountPoint;
    dynamic_array<ArchiveStorageReader*> m_Readers;
    std::unordered_map<core::string, ArchiveStorageReader*> m_MountedArchives;
    Mutex m_Lock;
    // Holds one entry per path, so of two nodes with equal paths just one can be found.
    std::map<core::string, NodeRef> m_Nodes;
};
