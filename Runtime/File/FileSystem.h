#pragma once
// The engine's file system: every path is resolved into a FileEntry bound to the
// handler that answers for it; input and output go through a FileAccessor.
//
// Handlers are mounted into one global FileSystem. A path goes to the newest mounted
// handler that claims it, else to the default handler (the local disk, or a chain of
// handlers once the player data archive is mounted).

#include <cstdint>

#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/File/FileEntryInfo.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_array.h"

// Outcome of the last operation on an entry. Values 2 to 6, 8 and 11 to 13 are not
// produced by any handler of this engine.
enum FileSystemError : uint32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorOther = 14,
    kFileSystemErrorNotSupported = 15,
};

enum FileOpenMode : int
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,      // create or truncate
    kFileOpenReadWrite = 2,  // a missing file is created
    kFileOpenAppend = 3,
};

enum FileOrigin : int
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

// Bits of the Enumerate filter word.
enum FileEnumerateFlags : uint32_t
{
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenDirectories = 0x04,
    kEnumerateSkipFiles = 0x08,
    kEnumerateSkipDirectories = 0x10,
    kEnumerateSkipDotCvsAndBackups = 0x20,
    kEnumerateSkipTmpFiles = 0x40,
    kEnumerateSizeOnly = 0x80,
};

// Lock modes of FileSystemHandler::Lock (those of flock).
enum FileLockMode : int
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

class FileAccessorHandler;
class FileSystemHandler;
class FileAccessor;
class IFile;

// One resolved path. A plain record copied by value; a copy is never open.
// Paths longer than kFileEntryMaxPathLength are refused: the entry stays empty,
// without a handler, and records kFileSystemErrorOther, because a cut path could
// name another file.
struct FileEntry
{
    char path[kFileEntryPathCapacity];
    FileSystemHandler* handler;
    FileAccessorHandler* accessorHandler;
    uint64_t handlerData;
    void* fileHandle;
    uint32_t lastError;

    FileEntry();
    explicit FileEntry(const char* path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Releases the old state, copies the path in (backslashes become "/") and lets
    // the global file system's handler for the path attach the entry.
    void Set(const char* newPath);

    bool Exists();
    bool IsDirectory();
    bool IsDirectoryAndExists();
    bool CreateAsDirectory();
    bool CreateAsFile();
    bool Delete(bool recursive);
    bool SetFileFlags(uint32_t mask, uint32_t value);
    bool IsLocked();
    uint64_t Size();
    bool GetFileLocation(core::string& outPath, uint64_t& outOffset, uint64_t& outSize);
    // Locks through the handler; on success with an accessor, the accessor takes over
    // the entry together with its open handle and owns the locked file.
    bool Lock(int lockMode, FileAccessor* accessor);

private:
    void Reset();
    // Copies the path; false (and nothing copied) when it is too long.
    bool CopyPath(const char* source);
};

// Input and output on an open entry. Positions and sizes are unsigned 64-bit.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;
    virtual ~FileAccessorHandler() = default;

    virtual bool Open(FileEntry& entry, int mode, uint32_t flags) = 0;
    virtual bool Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, int origin) = 0;
    virtual uint64_t Position(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) = 0;
    virtual uint64_t Size(FileEntry& entry) = 0;
};

// Path, query and file-management operations. The operations that some handlers do
// not offer have shared bodies here: they answer false (or an empty value) and, where
// they receive an entry, record kFileSystemErrorNotSupported in it.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool IsPathHandled(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    virtual void AttachEntry(FileEntry& entry) = 0;
    virtual void ReleaseEntry(FileEntry& entry) = 0;
    virtual const char* GetName() const = 0;
    virtual bool GetParentDirectory(const char* path, core::string& outParent);
    virtual const char* GetLastPathComponent(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool HasFileFlag4(FileEntry& entry);
    virtual bool IsSymbolicLink(FileEntry& entry);
    virtual bool IsReadOnly(FileEntry& entry);
    virtual DateTime GetModificationTime(FileEntry& entry);
    virtual bool IsLocked(FileEntry& entry);
    virtual bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value);
    virtual bool CreateAsFile(FileEntry& entry);
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // The shared body reports what the handler's own recursive Delete answered.
    virtual bool DeleteRecursive(FileEntry& entry);
    virtual bool ResolveRealPath(const char* path, FileEntry& outEntry);
    virtual bool Lock(FileEntry& entry, int lockMode) = 0;
    virtual bool SetReadOnly(FileEntry& entry, bool readOnly);
    virtual bool Copy(FileEntry& from, FileEntry& to);
    virtual bool Move(FileEntry& from, FileEntry& to);
    virtual bool ExistsOnDisk(FileEntry& entry, uint32_t flags);
    virtual bool GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize);
    virtual bool Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags) = 0;
    virtual bool Touch(FileEntry& entry);
    virtual bool Exists(FileEntry& entry) = 0;
    virtual bool HandlesRelativePaths(const char* path);
    virtual core::string GetNativePath(const char* path);
};

// An ordered list of handlers asked in turn, the last added first. It does not own them.
// A handler that opens an entry takes the entry over, so later I/O bypasses the chain.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();

    void Add(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return m_Handlers.size(); }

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
    const char* GetName() const override { return "Chain"; }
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
    // The newest handler whose Exists answers true for the entry, else null.
    FileSystemHandler* FindExisting(FileEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers;
};

// An open file: owns one FileEntry. It counts as open from the first Open call on,
// whatever that call answered, so that Close and the destructor always reach the handler.
class FileAccessor
{
public:
    FileAccessor() = default;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    bool Open(const char* path, int mode, uint32_t flags = 0);
    bool Open(const FileEntry& entry, int mode, uint32_t flags = 0);
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int origin);
    uint64_t Position();
    uint64_t Size();
    bool Close();

    bool IsOpen() const { return m_IsOpen; }
    FileEntry& GetEntry() { return m_Entry; }

private:
    friend struct FileEntry;
    FileEntry m_Entry;
    bool m_IsOpen = false;
};

// The process's file system.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    bool Mount(FileSystemHandler* handler);
    bool Unmount(FileSystemHandler* handler);
    FileSystemHandler* FindHandler(const char* path);
    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    bool Enumerate(const char* path, FileEntryInfoList& outList, bool recursive, uint32_t flags);

    // The directory against which the local handler resolves relative paths. Setting
    // answers the previous directory; a directory longer than the path limit is refused
    // and the current one kept.
    static core::string GetCurrentDirectory();
    static core::string SetCurrentDirectory(const char* directory);

    core::string GetApplicationContentsPath();
    core::string GetApplicationFolder();
    core::string GetLastErrorText();

    // Replaces the default handler (the local handler until the player data archive is
    // mounted). The file system does not own the new default.
    void SetDefaultHandler(FileSystemHandler* handler);
    FileSystemHandler* GetDefaultHandler();

    class LocalFileSystemPosix& GetLocalHandler() { return *m_LocalHandler; }
    class MemoryFileSystem& GetMemoryFileSystem() { return *m_MemoryFileSystem; }
    size_t GetMountedCount();

private:
    dynamic_array<FileSystemHandler*> m_Mounted;
    ReadWriteLock m_Lock;
    class LocalFileSystemPosix* m_LocalHandler;
    FileSystemHandler* m_DefaultHandler;
    class MemoryFileSystem* m_MemoryFileSystem;
};

void CreateGlobalFileSystem();
void DestroyGlobalFileSystem();
// Null before CreateGlobalFileSystem and after DestroyGlobalFileSystem.
FileSystem* GetFileSystemPointer();
FileSystem& GetFileSystem();
