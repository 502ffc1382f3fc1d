#pragma once
// The device's own file system through POSIX calls. An open entry holds a handle cell
// with the file descriptor (label "File").

#include "Runtime/File/FileSystem.h"

// Base of the local handlers: adds the engine's well-known folders.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string GetApplicationContentsPath() = 0;
    virtual core::string GetApplicationFolder() = 0;
    virtual core::string GetManagedFolder() = 0;
    virtual core::string GetDataFolder() = 0;
    virtual core::string GetApplicationPath() = 0;
    virtual core::string GetCachesFolder() = 0;
    virtual core::string GetUserLibraryFolder() = 0;
    virtual core::string GetUserConfigFolder() = 0;
    // The reason text of a failed directory creation; empty on this platform.
    virtual core::string GetLastErrorText() = 0;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& outBytes) = 0;
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();

    // The process-wide application path answered by GetApplicationContentsPath; the
    // launch code fills it. A path longer than the path limit is refused.
    static bool SetApplicationContentsPath(const char* path);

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
    const char* GetName() const override { return "Local"; }
    bool GetParentDirectory(const char* path, core::string& outParent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool HasFileFlag4(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    bool IsReadOnly(FileEntry& entry) override;
    DateTime GetModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveRealPath(const char* path, FileEntry& outEntry) override;
    bool Lock(FileEntry& entry, int lockMode) override;
    bool SetReadOnly(FileEntry& entry, bool readOnly) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool ExistsOnDisk(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;
    bool HandlesRelativePaths(const char* path) override;
    core::string GetNativePath(const char* path) override;

    core::string GetApplicationContentsPath() override;
    core::string GetApplicationFolder() override;
    core::string GetManagedFolder() override;
    core::string GetDataFolder() override;
    core::string GetApplicationPath() override;
    core::string GetCachesFolder() override;
    core::string GetUserLibraryFolder() override;
    core::string GetUserConfigFolder() override;
    core::string GetLastErrorText() override;
    bool GetAvailableDiskSpace(const char* path, uint64_t& outBytes) override;

private:
    const core::string& GetHomeDirectory();

    core::string m_HomeDirectory;
};

// The local handler of the device build: the folder queries answer the platform's
// bundle, library and caches folders (handed in by the launch code, which asks the
// platform once), and the file flags 1 and 8 control the file's exclusion from device
// backups through a platform hook.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Sets or clears the backup exclusion of a path; true on success.
    typedef bool (*ExcludeFromBackupFunction)(const char* path, bool exclude);

    struct PlatformFolders
    {
        core::string bundlePath{kMemFile};
        core::string libraryDirectory{kMemFile};
        core::string cachesDirectory{kMemFile};
        ExcludeFromBackupFunction excludeFromBackup = nullptr;
    };

    // The folders are cached for the process; Reset puts the defaults back.
    static void SetPlatformFolders(const PlatformFolders& folders);
    static void ResetPlatformFolders();

    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;

    core::string GetApplicationContentsPath() override;
    core::string GetApplicationFolder() override;
    core::string GetUserLibraryFolder() override;
    core::string GetCachesFolder() override;
};

// Maps a system error number to the file-system error recorded in entries.
FileSystemError FileSystemErrorFromErrno(int errorNumber);
