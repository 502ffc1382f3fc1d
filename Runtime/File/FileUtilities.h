#pragma once
// Files for engine code: free functions over the engine's file system and the File
// class. Paths are resolved to absolute paths through the file system first unless a
// function says otherwise.

#include <cstdint>
#include <set>

#include "Runtime/File/FileSystem.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

core::string PathToAbsolutePath(core::string_ref path);
bool IsAbsoluteFilePath(core::string_ref path);
bool IsFileCreated(core::string_ref path);
bool IsDirectoryCreated(core::string_ref path);
bool FileOrDirectoryExists(core::string_ref path);
uint64_t GetFileLength(core::string_ref path);
// Prints "CreateDirectory '%s' failed: ..." on failure.
bool CreateDirectory(core::string_ref path);
// Creates the missing parents first, outermost first.
bool CreateDirectoryRecursive(core::string_ref path);
bool CreateDirectory(const char* path, bool recursive);
bool CreateFileIfMissing(core::string_ref path);
bool DeleteFileOrDirectory(core::string_ref path, bool recursive);
bool SetFileFlags(core::string_ref path, uint32_t mask, uint32_t values);
// Not resolved first. A directory is in use when any file inside it is.
bool IsFileInUse(core::string_ref path);
// False (and the array emptied) when the file cannot be read whole.
bool ReadFileToArray(dynamic_array<uint8_t>& bytes, core::string_ref path);
bool WriteBytesToFile(const void* data, uint64_t size, core::string_ref path);
// Not resolved first.
bool ReadFromFile(core::string_ref path, void* buffer, uint64_t position, uint64_t size);

enum FolderContentsMode : int
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsAsReported = 2,
};
bool GetFolderContentsAtPath(core::string_ref path, int mode, std::set<core::string>& outPaths, core::string_ref base = core::string_ref());

core::string GetCurrentDirectory();
void SetCurrentDirectory(core::string_ref path);
void ResetCurrentDirectory();
core::string GetApplicationContentsPath();

// The pause before a retried open; tests replace it so that nothing sleeps.
typedef void (*FileRetrySleepFunction)(double seconds);
void SetFileRetrySleepFunction(FileRetrySleepFunction function);

class File
{
public:
    // Open flag: a failing open is tried up to 4 more times, 0.2 seconds apart.
    static constexpr uint32_t kRetryOpen = 2;
    static constexpr int kOpenAttempts = 5;
    static constexpr double kRetryPause = 0.2;

    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const FileEntry& entry, int mode, uint32_t flags = 0);
    bool Open(core::string_ref path, int mode, uint32_t flags = 0);
    // Bytes read; the position advances by them.
    uint64_t Read(uint64_t size, void* buffer);
    uint64_t ReadAt(uint64_t position, uint64_t size, void* buffer);
    bool Write(uint64_t size, const void* data);
    uint64_t GetFileLength();
    bool IsValid() const { return m_Accessor != nullptr; }
    // Logs "Closing file <path>" when the close fails.
    bool Close();
    uint64_t GetPosition() const { return m_Position; }
    const core::string& GetPath() const { return m_Path; }

private:
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
    core::string m_Path{kMemString};
    int m_OpenMode = 0;
};
