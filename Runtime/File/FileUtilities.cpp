#include "Runtime/File/FileUtilities.h"

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
FileRetrySleepFunction s_RetrySleep = &Thread::Sleep;

core::string Text(core::string_ref text)
{
    return core::string(text.data(), text.size(), kMemString);
}

FileEntry EntryFor(core::string_ref path)
{
    core::string absolute = PathToAbsolutePath(path);
    return FileEntry(absolute.c_str());
}

FileEntry EntryForUnresolved(core::string_ref path)
{
    core::string text = Text(path);
    return FileEntry(text.c_str());
}

bool CreateDirectoryAtEntry(const core::string& absolute)
{
    FileEntry entry(absolute.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    bool alreadyThere = entry.lastError == kFileSystemErrorAlreadyExists;
    FileEntry again(absolute.c_str());
    if (alreadyThere && again.IsDirectoryAndExists())
        return true;
    core::string error = GetFileSystem().GetLastErrorText();
    core::string current = FileSystem::GetCurrentDirectory();
    PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(), error.c_str(), current.c_str());
    return false;
}

bool IsEntryInUse(FileEntry& entry)
{
    if (!entry.IsDirectory())
        return entry.IsLocked();
    FileEntryInfoList list;
    if (!GetFileSystem().Enumerate(entry.path, list, true, 0))
        return false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].isDirectory)
            continue;
        FileEntry child(list[i].path);
        if (child.IsLocked())
            return true;
    }
    return false;
}
}

core::string PathToAbsolutePath(core::string_ref path)
{
    core::string text = Text(path);
    return GetFileSystem().ToAbsolutePath(text.c_str());
}

bool IsAbsoluteFilePath(core::string_ref path)
{
    core::string text = Text(path);
    return GetFileSystem().IsAbsolutePath(text.c_str());
}

bool IsFileCreated(core::string_ref path)
{
    FileEntry entry = EntryFor(path);
    return entry.Exists() && !entry.IsDirectory();
}

bool IsDirectoryCreated(core::string_ref path)
{
    FileEntry entry = EntryFor(path);
    return entry.IsDirectoryAndExists();
}

bool FileOrDirectoryExists(core::string_ref path)
{
    if (path.empty())
        return false;
    FileEntry entry = EntryFor(path);
    return entry.Exists();
}

uint64_t GetFileLength(core::string_ref path)
{
    File file;
    if (!file.Open(path, kFileOpenRead))
        return 0;
    return file.GetFileLength();
}

bool CreateDirectory(core::string_ref path)
{
    return CreateDirectoryAtEntry(PathToAbsolutePath(path));
}

bool CreateDirectoryRecursive(core::string_ref path)
{
    core::string absolute = PathToAbsolutePath(path);
    // Collect the missing levels innermost first, then create them outermost first.
    dynamic_array<core::string> missing(kMemTempAlloc);
    core::string level = absolute;
    while (!level.empty())
    {
        FileEntry entry(level.c_str());
        if (entry.IsDirectoryAndExists())
            break;
        missing.push_back(level);
        core::string parent = DeleteLastPathNameComponent(level);
        if (parent == level)
            break;
        level = parent;
    }
    for (size_t i = missing.size(); i > 0; --i)
    {
        if (!CreateDirectoryAtEntry(missing[i - 1]))
            return false;
    }
    return true;
}

bool CreateDirectory(const char* path, bool recursive)
{
    core::string_ref text = path != nullptr ? core::string_ref(path) : core::string_ref();
    return recursive ? CreateDirectoryRecursive(text) : CreateDirectory(text);
}

bool CreateFileIfMissing(core::string_ref path)
{
    FileEntry entry = EntryFor(path);
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

bool DeleteFileOrDirectory(core::string_ref path, bool recursive)
{
    FileEntry entry = EntryFor(path);
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

bool SetFileFlags(core::string_ref path, uint32_t mask, uint32_t values)
{
    FileEntry entry = EntryFor(path);
    return entry.SetFileFlags(mask, values);
}

bool IsFileInUse(core::string_ref path)
{
    FileEntry entry = EntryForUnresolved(path);
    if (!entry.Exists())
        return false;
    return IsEntryInUse(entry);
}

bool ReadFileToArray(dynamic_array<uint8_t>& bytes, core::string_ref path)
{
    File file;
    if (!file.Open(path, kFileOpenRead))
        return false;
    uint64_t length = file.GetFileLength();
    bytes.resize_uninitialized(static_cast<size_t>(length));
    if (length > 0 && file.Read(length, bytes.data()) != length)
    {
        bytes.clear_dealloc();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, core::string_ref path)
{
    File file;
    if (!file.Open(path, kFileOpenWrite))
        return false;
    bool written = file.Write(size, data);
    return file.Close() && written;
}

bool ReadFromFile(core::string_ref path, void* buffer, uint64_t position, uint64_t size)
{
    FileEntry entry = EntryForUnresolved(path);
    File file;
    if (!file.Open(entry, kFileOpenRead))
        return false;
    return file.ReadAt(position, size, buffer) == size;
}

bool GetFolderContentsAtPath(core::string_ref path, int mode, std::set<core::string>& outPaths, core::string_ref base)
{
    core::string absolute = PathToAbsolutePath(path);
    FileEntryInfoList list;
    if (!GetFileSystem().Enumerate(absolute.c_str(), list, false, 0))
        return false;
    core::string prefix(kMemString);
    if (mode == kFolderContentsRelativeToCurrentDirectory)
        prefix = FileSystem::GetCurrentDirectory();
    else if (mode == kFolderContentsRelativeToBase)
        prefix = Text(base);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const char* entryPath = list[i].path;
        if (mode != kFolderContentsAsReported && !prefix.empty())
            entryPath = SkipPathPrefix(entryPath, prefix.c_str(), prefix.size(), true);
        outPaths.insert(core::string(entryPath, kMemString));
    }
    return true;
}

core::string GetCurrentDirectory()
{
    return FileSystem::GetCurrentDirectory();
}

void SetCurrentDirectory(core::string_ref path)
{
    core::string text = Text(path);
    FileSystem::SetCurrentDirectory(text.c_str());
}

void ResetCurrentDirectory()
{
    FileSystem::SetCurrentDirectory("");
}

core::string GetApplicationContentsPath()
{
    // Asked before the file system exists (or after it is gone) there is no contents path.
    FileSystem* fileSystem = GetFileSystemPointer();
    return fileSystem != nullptr ? fileSystem->GetApplicationContentsPath() : core::string(kMemString);
}

void SetFileRetrySleepFunction(FileRetrySleepFunction function)
{
    s_RetrySleep = function != nullptr ? function : &Thread::Sleep;
}

bool File::Open(const FileEntry& entry, int mode, uint32_t flags)
{
    Close();
    m_Path = entry.path;
    m_Position = 0;
    int attempts = (flags & kRetryOpen) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            s_RetrySleep(kRetryPause);
        FileAccessor* accessor = NuvroNew<FileAccessor>(kMemResource);
        if (accessor->Open(entry, mode, flags & ~kRetryOpen))
        {
            m_Accessor = accessor;
            m_OpenMode = mode + 1;
            return true;
        }
        NuvroDelete(accessor, kMemResource);
    }
    return false;
}

bool File::Open(core::string_ref path, int mode, uint32_t flags)
{
    FileEntry entry = EntryFor(path);
    return Open(entry, mode, flags);
}

uint64_t File::Read(uint64_t size, void* buffer)
{
    return ReadAt(m_Position, size, buffer);
}

uint64_t File::ReadAt(uint64_t position, uint64_t size, void* buffer)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t bytesRead = 0;
    if (!m_Accessor->Read(position, size, buffer, &bytesRead))
        bytesRead = 0;
    m_Position = position + bytesRead;
    return bytesRead;
}

bool File::Write(uint64_t size, const void* data)
{
    if (m_Accessor == nullptr)
        return false;
    uint64_t written = 0;
    bool ok = m_Accessor->Write(m_Position, size, data, &written);
    m_Position += written;
    return ok && written == size;
}

uint64_t File::GetFileLength()
{
    return m_Accessor != nullptr ? m_Accessor->Size() : 0;
}

bool File::Close()
{
    if (m_Accessor == nullptr)
        return true;
    bool closed = m_Accessor->Close();
    if (!closed)
    {
        core::string message("Closing file ", kMemString);
        message += m_Path;
        DebugStringToFile(message.c_str(), __FILE__, __LINE__, kLogModeError);
    }
    NuvroDelete(m_Accessor, kMemResource);
    m_Accessor = nullptr;
    m_OpenMode = 0;
    return closed;
}
