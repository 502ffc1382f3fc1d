#include "Runtime/File/LocalFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

#include "Runtime/File/FilePathText.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Filled by the launch code; answered by GetApplicationContentsPath.
char s_ApplicationContentsPath[kFileEntryPathCapacity] = {};

constexpr size_t kCopyChunkSize = 65536;
constexpr size_t kMaxNameLength = 1024;

struct LocalFileHandle
{
    int descriptor;
    // A read at a position is one positioned read call, which leaves the descriptor's
    // offset alone: this is where the offset belongs after it (the position plus the bytes
    // read), or -1 when the offset is where it belongs. Operations that start at the
    // current position move the offset here first, so a read at a position behaves as a
    // seek and a read do, one system call cheaper.
    int64_t deferredOffset;
};

int DescriptorOf(const FileEntry& entry)
{
    const LocalFileHandle* handle = static_cast<const LocalFileHandle*>(entry.fileHandle);
    return handle != nullptr ? handle->descriptor : -1;
}

// The descriptor, its offset first moved where the last read at a position left it.
int DescriptorAtCurrentPosition(FileEntry& entry)
{
    LocalFileHandle* handle = static_cast<LocalFileHandle*>(entry.fileHandle);
    if (handle == nullptr)
        return -1;
    if (handle->deferredOffset >= 0)
    {
        ::lseek(handle->descriptor, static_cast<off_t>(handle->deferredOffset), SEEK_SET);
        handle->deferredOffset = -1;
    }
    return handle->descriptor;
}

// The result of one read call: more than 0 bytes is a success; the end of the file (no
// system error) and errors give 0 bytes and false.
bool ReadResult(FileEntry& entry, ssize_t count, uint64_t* bytesRead)
{
    if (count > 0)
    {
        if (bytesRead != nullptr)
            *bytesRead = static_cast<uint64_t>(count);
        return true;
    }
    if (bytesRead != nullptr)
        *bytesRead = 0;
    entry.lastError = FileSystemErrorFromErrno(count == 0 ? 0 : errno);
    return false;
}

template<typename Call>
auto RetryOnInterrupt(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

bool StatPath(const char* path, struct stat& info)
{
    return RetryOnInterrupt([&] { return ::stat(path, &info); }) == 0;
}

bool LstatPath(const char* path, struct stat& info)
{
    return RetryOnInterrupt([&] { return ::lstat(path, &info); }) == 0;
}

DateTime ToDateTime(time_t seconds)
{
    return DateTime::FromUnixSeconds(static_cast<int64_t>(seconds));
}

// Listing filter; true skips the item.
bool SkipByFilter(uint32_t flags, bool isDirectory, bool isHidden, const char* name)
{
    if (flags == 0)
        return false;
    if (isHidden)
    {
        if ((flags & (isDirectory ? kEnumerateSkipHiddenDirectories : kEnumerateSkipHiddenFiles)) != 0)
            return true;
    }
    else if ((flags & (isDirectory ? kEnumerateSkipDirectories : kEnumerateSkipFiles)) != 0)
        return true;
    core::string_ref text(name);
    if ((flags & kEnumerateSkipDotCvsAndBackups) != 0)
    {
        if (!text.empty() && (text.front() == '.' || text.back() == '~'))
            return true;
        if (file_path_text::EqualsIgnoreCase(text, "cvs"))
            return true;
    }
    if ((flags & kEnumerateSkipTmpFiles) != 0 && !isDirectory && file_path_text::EndsWithIgnoreCase(text, ".tmp"))
        return true;
    return false;
}
}

FileSystemError FileSystemErrorFromErrno(int errorNumber)
{
    switch (errorNumber)
    {
        case 0: return kFileSystemErrorNone;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case ENOENT: return kFileSystemErrorNotFound;
        case EEXIST: return kFileSystemErrorAlreadyExists;
        case EXDEV: return kFileSystemErrorCrossDevice;
        default: return kFileSystemErrorOther;
    }
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeDirectory(kMemString) {}

bool LocalFileSystemPosix::SetApplicationContentsPath(const char* path)
{
    size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length > kFileEntryMaxPathLength)
        return false;
    if (length > 0)
        std::memcpy(s_ApplicationContentsPath, path, length);
    s_ApplicationContentsPath[length] = '\0';
    return true;
}

// ---------------------------------------------------------------------------
// Input and output

bool LocalFileSystemPosix::Open(FileEntry& entry, int mode, uint32_t)
{
    static const int kOpenFlags[] = {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_RDWR, O_WRONLY | O_CREAT | O_APPEND};
    int openFlags = (mode >= 0 && mode <= 3) ? kOpenFlags[mode] : O_RDONLY;
    if (entry.fileHandle != nullptr)
        Close(entry);

    int descriptor = RetryOnInterrupt([&] { return ::open(entry.path, openFlags | O_CLOEXEC, 0666); });
    // Read-and-write creates a missing file; any other failure keeps the file as it is.
    if (descriptor == -1 && mode == kFileOpenReadWrite && errno == ENOENT)
        descriptor = RetryOnInterrupt([&] { return ::open(entry.path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    int errorNumber = descriptor == -1 ? errno : 0;
    if (descriptor != -1 && mode == kFileOpenAppend)
        ::lseek(descriptor, 0, SEEK_END);

    entry.handler = this;
    entry.accessorHandler = this;
    entry.lastError = FileSystemErrorFromErrno(errorNumber);
    if (descriptor == -1)
        return false;
    LocalFileHandle* handle = static_cast<LocalFileHandle*>(NUVRO_MALLOC(kMemFile, sizeof(LocalFileHandle)));
    handle->descriptor = descriptor;
    handle->deferredOffset = -1;
    entry.fileHandle = handle;
    return true;
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    int descriptor = DescriptorAtCurrentPosition(entry);
    if (descriptor == -1)
        return false;
    ssize_t count = RetryOnInterrupt([&] { return ::read(descriptor, buffer, static_cast<size_t>(size)); });
    return ReadResult(entry, count, bytesRead);
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    LocalFileHandle* handle = static_cast<LocalFileHandle*>(entry.fileHandle);
    // Where a seek would fail (no descriptor, a position past the largest offset, a
    // descriptor without positions) the read fails before reading, as after a failed seek.
    if (handle == nullptr || handle->descriptor == -1 || position > static_cast<uint64_t>(INT64_MAX))
        return false;
    ssize_t count = RetryOnInterrupt([&] { return ::pread(handle->descriptor, buffer, static_cast<size_t>(size), static_cast<off_t>(position)); });
    if (count == -1 && errno == ESPIPE)
        return false;
    handle->deferredOffset = static_cast<int64_t>(position) + (count > 0 ? count : 0);
    return ReadResult(entry, count, bytesRead);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    int descriptor = DescriptorAtCurrentPosition(entry);
    if (descriptor == -1)
        return false;
    // A short write goes on with the rest; stopping before everything was written is
    // an error, never a success.
    const char* bytes = static_cast<const char*>(data);
    uint64_t written = 0;
    while (written < size)
    {
        ssize_t count = RetryOnInterrupt([&] { return ::write(descriptor, bytes + written, static_cast<size_t>(size - written)); });
        if (count <= 0)
        {
            if (bytesWritten != nullptr)
                *bytesWritten = written;
            entry.lastError = FileSystemErrorFromErrno(count == 0 ? ENOSPC : errno);
            return false;
        }
        written += static_cast<uint64_t>(count);
    }
    if (bytesWritten != nullptr)
        *bytesWritten = written;
    return true;
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (!Seek(entry, static_cast<int64_t>(position), kFileOriginBegin))
        return false;
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    LocalFileHandle* handle = static_cast<LocalFileHandle*>(entry.fileHandle);
    if (handle == nullptr)
        return true;
    int descriptor = handle->descriptor;
    NUVRO_FREE(kMemFile, handle);
    entry.fileHandle = nullptr;
    if (descriptor == -1)
        return true;
    entry.lastError = kFileSystemErrorNone;
    // close is not repeated on EINTR: the descriptor is released either way on Linux.
    if (::close(descriptor) != 0 && errno != EINTR)
    {
        entry.lastError = FileSystemErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, int origin)
{
    int descriptor = origin == kFileOriginCurrent ? DescriptorAtCurrentPosition(entry) : DescriptorOf(entry);
    if (descriptor == -1)
        return false;
    int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    if (::lseek(descriptor, static_cast<off_t>(offset), whence) < 0)
        return false;
    // The offset is set, whatever a read at a position left pending.
    static_cast<LocalFileHandle*>(entry.fileHandle)->deferredOffset = -1;
    return true;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    int descriptor = DescriptorAtCurrentPosition(entry);
    if (descriptor == -1)
        return 0;
    off_t position = ::lseek(descriptor, 0, SEEK_CUR);
    return position < 0 ? ~uint64_t(0) : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t length)
{
    if (RetryOnInterrupt([&] { return ::truncate(entry.path, static_cast<off_t>(length)); }) != 0)
    {
        entry.lastError = FileSystemErrorFromErrno(errno);
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    struct stat info;
    return StatPath(entry.path, info) ? static_cast<uint64_t>(info.st_size) : 0;
}

// ---------------------------------------------------------------------------
// Paths

bool LocalFileSystemPosix::IsPathHandled(const char*)
{
    return true;
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

const core::string& LocalFileSystemPosix::GetHomeDirectory()
{
    if (m_HomeDirectory.empty())
    {
        if (const char* home = std::getenv("HOME"))
            m_HomeDirectory.assign(home);
        else if (const struct passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
            m_HomeDirectory.assign(user->pw_dir);
    }
    return m_HomeDirectory;
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        return core::string(kMemString);
    if (IsAbsolutePath(path))
        return core::string(path, kMemString);
    if (path[0] == '~')
    {
        core::string expanded(GetHomeDirectory());
        expanded.set_memory_label(kMemString);
        expanded.append(path + 1);
        return expanded;
    }
    return file_path_text::Join(FileSystem::GetCurrentDirectory(), path);
}

void LocalFileSystemPosix::AttachEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void LocalFileSystemPosix::ReleaseEntry(FileEntry&) {}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& outParent)
{
    if (path == nullptr)
        return false;
    core::string copy(path, kMemString);
    for (char& c : copy)
        if (c == '\\')
            c = '/';
    while (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    size_t slash = copy.rfind('/');
    if (slash == core::string::npos)
        return false;
    outParent.assign(copy, 0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    return file_path_text::LastComponent(path);
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat info;
    return StatPath(entry.path, info) && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::HasFileFlag4(FileEntry&)
{
    return false;
}

bool LocalFileSystemPosix::IsSymbolicLink(FileEntry& entry)
{
    struct stat info;
    return LstatPath(entry.path, info) && S_ISLNK(info.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileEntry& entry)
{
    struct stat info;
    return LstatPath(entry.path, info) && (info.st_mode & S_IWUSR) == 0;
}

DateTime LocalFileSystemPosix::GetModificationTime(FileEntry& entry)
{
    struct stat info;
    return StatPath(entry.path, info) ? ToDateTime(info.st_mtime) : DateTime();
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    return RetryOnInterrupt([&] { return ::access(entry.path, F_OK); }) == 0;
}

bool LocalFileSystemPosix::ExistsOnDisk(FileEntry& entry, uint32_t flags)
{
    if ((flags & 1) != 0)
        return false;
    return Exists(entry);
}

bool LocalFileSystemPosix::Touch(FileEntry& entry)
{
    return RetryOnInterrupt([&] { return ::utime(entry.path, nullptr); }) == 0;
}

bool LocalFileSystemPosix::GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    if (!Exists(entry))
        return false;
    outPath.assign(entry.path);
    outOffset = 0;
    outSize = entry.accessorHandler != nullptr ? entry.accessorHandler->Size(entry) : Size(entry);
    return true;
}

bool LocalFileSystemPosix::HandlesRelativePaths(const char*)
{
    return true;
}

core::string LocalFileSystemPosix::GetNativePath(const char* path)
{
    return core::string(path != nullptr ? path : "", kMemString);
}

bool LocalFileSystemPosix::ResolveRealPath(const char* path, FileEntry& outEntry)
{
    // The system allocates the result, so no fixed buffer can overflow; a canonical
    // path beyond the limit is refused by FileEntry::Set.
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr)
        return false;
    bool fits = std::strlen(resolved) <= kFileEntryMaxPathLength;
    if (fits)
        outEntry.Set(resolved);
    std::free(resolved);
    return fits;
}

// ---------------------------------------------------------------------------
// File management

bool LocalFileSystemPosix::SetFileFlags(FileEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    if (Exists(entry))
        return false;
    FILE* file = std::fopen(entry.path, "w");
    if (file == nullptr)
    {
        entry.lastError = FileSystemErrorFromErrno(errno);
        return false;
    }
    return std::fclose(file) == 0;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    int result = RetryOnInterrupt([&] { return ::mkdir(entry.path, 0755); });
    entry.lastError = FileSystemErrorFromErrno(result == 0 ? 0 : errno);
    return result == 0;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    struct stat linkInfo;
    bool isLink = LstatPath(entry.path, linkInfo) && S_ISLNK(linkInfo.st_mode);
    if (IsDirectory(entry) && !isLink)
    {
        if (recursive)
        {
            FileEntryInfoList content;
            Enumerate(entry, content, false, nullptr, 0);
            for (size_t i = 0; i < content.size(); ++i)
            {
                FileEntry child(content[i].path);
                FileSystemHandler& childHandler = child.handler != nullptr ? *child.handler : *this;
                childHandler.Delete(child, true);
            }
        }
        int result = RetryOnInterrupt([&] { return ::rmdir(entry.path); });
        entry.lastError = FileSystemErrorFromErrno(result == 0 ? 0 : errno);
        return result == 0;
    }
    int result = RetryOnInterrupt([&] { return ::unlink(entry.path); });
    entry.lastError = FileSystemErrorFromErrno(result == 0 ? 0 : errno);
    return result == 0;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntry& entry, bool readOnly)
{
    struct stat info;
    if (!LstatPath(entry.path, info))
        return false;
    mode_t mode = info.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return RetryOnInterrupt([&] { return ::chmod(entry.path, mode); }) == 0;
}

bool LocalFileSystemPosix::Copy(FileEntry& from, FileEntry& to)
{
    FileAccessor source;
    FileAccessor destination;
    if (!source.Open(from, kFileOpenRead) || !destination.Open(to, kFileOpenWrite))
        return false;
    uint64_t size = source.Size();
    if (size > 0)
    {
        size_t chunk = size < kCopyChunkSize ? static_cast<size_t>(size) : kCopyChunkSize;
        void* buffer = NUVRO_MALLOC(kMemTempAlloc, chunk);
        uint64_t total = 0;
        bool ok = true;
        while (ok && total < size)
        {
            uint64_t read = 0;
            uint64_t written = 0;
            ok = source.Read(chunk, buffer, &read) && destination.Write(read, buffer, &written) && written == read;
            total += written;
        }
        NUVRO_FREE(kMemTempAlloc, buffer);
        if (!ok)
            return false;
    }
    struct stat info;
    if (!StatPath(from.path, info))
        return false;
    return RetryOnInterrupt([&] { return ::chmod(to.path, info.st_mode & 07777); }) == 0;
}

bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to)
{
    core::string source = ToAbsolutePath(from.path);
    core::string target = ToAbsolutePath(to.path);
    int result = RetryOnInterrupt([&] { return ::rename(source.c_str(), target.c_str()); });
    from.lastError = FileSystemErrorFromErrno(result == 0 ? 0 : errno);
    return from.lastError == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    if (IsDirectory(entry))
    {
        FileEntryInfoList content;
        Enumerate(entry, content, false, nullptr, 0);
        for (size_t i = 0; i < content.size(); ++i)
        {
            FileEntry child(content[i].path);
            FileSystemHandler& childHandler = child.handler != nullptr ? *child.handler : *this;
            if (childHandler.IsLocked(child))
                return true;
        }
        return false;
    }
    if (!Exists(entry))
        return false;
    FileEntry probe(entry);
    probe.handler = this;
    probe.accessorHandler = this;
    if (!Open(probe, kFileOpenRead, 0))
        return true;
    int descriptor = DescriptorOf(probe);
    bool locked = RetryOnInterrupt([&] { return ::flock(descriptor, LOCK_EX | LOCK_NB); }) != 0;
    if (!locked)
        ::flock(descriptor, LOCK_UN | LOCK_NB);
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, int lockMode)
{
    if (lockMode == kFileLockUnlock)
    {
        int descriptor = DescriptorOf(entry);
        if (descriptor == -1)
            return false;
        if (RetryOnInterrupt([&] { return ::flock(descriptor, LOCK_UN | LOCK_NB); }) != 0)
            return false;
        return Close(entry);
    }
    // An entry that the caller opened stays open when the lock cannot be taken; only
    // a handle opened here for the lock is closed again.
    bool openedHere = false;
    if (entry.fileHandle == nullptr)
    {
        if (!Open(entry, kFileOpenReadWrite, 1))
            return false;
        openedHere = true;
    }
    int descriptor = DescriptorOf(entry);
    int operation = (lockMode == kFileLockShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (RetryOnInterrupt([&] { return ::flock(descriptor, operation); }) == 0)
        return true;
    entry.lastError = FileSystemErrorFromErrno(errno);
    if (openedHere)
        Close(entry);
    return false;
}

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags)
{
    DIR* directory = ::opendir(entry.path);
    if (directory == nullptr)
    {
        entry.lastError = FileSystemErrorFromErrno(errno);
        return false;
    }
    core::string prefix(entry.path, kMemString);
    if (prefix.empty() || prefix.back() != '/')
        prefix.push_back('/');

    bool ok = true;
    while (ok)
    {
        errno = 0;
        const struct dirent* item = ::readdir(directory);
        if (item == nullptr)
            break;
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        size_t nameLength = strnlen(name, kMaxNameLength);
        // An item whose full path does not fit is left out rather than listed under a
        // cut name that would lead somewhere else.
        if (prefix.size() + nameLength > kFileEntryMaxPathLength)
            continue;

        FileEntryInfo info;
        std::memcpy(info.path, prefix.data(), prefix.size());
        std::memcpy(info.path + prefix.size(), name, nameLength);
        info.path[prefix.size() + nameLength] = '\0';

        struct stat status;
        bool statOk = StatPath(info.path, status);
        info.isDirectory = statOk && S_ISDIR(status.st_mode);
        info.isSymbolicLink = statOk && S_ISLNK(status.st_mode);
        info.isHidden = name[0] == '.';
        info.modificationTime = statOk ? ToDateTime(status.st_mtime) : DateTime();

        if (SkipByFilter(flags, info.isDirectory, info.isHidden, info.path + prefix.size()))
            continue;

        if ((flags & kEnumerateSizeOnly) != 0)
        {
            if (!info.isDirectory && statOk && totalSize != nullptr)
                *totalSize += static_cast<uint64_t>(status.st_size);
        }
        else
            outList.push_back(info);

        if (info.isDirectory && recursive)
        {
            FileEntry child;
            std::memcpy(child.path, info.path, sizeof(info.path));
            child.handler = this;
            child.accessorHandler = this;
            ok = Enumerate(child, outList, true, totalSize, flags);
            child.handler = nullptr;
        }
    }
    ::closedir(directory);
    return ok;
}

// ---------------------------------------------------------------------------
// Well-known folders

core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return core::string(s_ApplicationContentsPath, kMemString);
}

core::string LocalFileSystemPosix::GetApplicationFolder()
{
    core::string contents = GetApplicationContentsPath();
    size_t slash = contents.rfind('/');
    if (slash == core::string::npos)
        return core::string(kMemString);
    return core::string(core::string_ref(contents).substr(0, slash), kMemString);
}

core::string LocalFileSystemPosix::GetDataFolder()
{
    return file_path_text::Join(GetApplicationFolder(), "Data");
}

core::string LocalFileSystemPosix::GetManagedFolder()
{
    return file_path_text::Join(GetDataFolder(), "Managed");
}

core::string LocalFileSystemPosix::GetApplicationPath()
{
    return GetApplicationContentsPath();
}

core::string LocalFileSystemPosix::GetUserLibraryFolder()
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetCachesFolder()
{
    core::string library = GetUserLibraryFolder();
    if (library.empty())
        return library;
    core::string caches = file_path_text::Join(library, "Caches");
    struct stat info;
    if (!(StatPath(caches.c_str(), info) && S_ISDIR(info.st_mode)) && ::mkdir(caches.c_str(), 0755) != 0 && errno != EEXIST)
        PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", caches.c_str(), GetLastErrorText().c_str(), FileSystem::GetCurrentDirectory().c_str());
    return caches;
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return core::string(kMemString);
    core::string folder = file_path_text::Join(home, ".config/nuvro3d");
    struct stat info;
    if (StatPath(folder.c_str(), info) && S_ISDIR(info.st_mode))
        return folder;
    PrintConsole("Creating user config folder: %s\n", folder.c_str());
    // The parent ".config" may be missing in a fresh home.
    core::string parent = file_path_text::Join(home, ".config");
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
    {
        ErrorString(FormatString("Could not create user config folder '%s': %s", folder.c_str(), std::strerror(errno)).c_str());
        return core::string(kMemString);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        ErrorString(FormatString("Could not create user config folder '%s': %s", folder.c_str(), std::strerror(errno)).c_str());
        return core::string(kMemString);
    }
    return folder;
}

core::string LocalFileSystemPosix::GetLastErrorText()
{
    return core::string(kMemString);
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& outBytes)
{
    struct statvfs info;
    if (RetryOnInterrupt([&] { return ::statvfs(path, &info); }) != 0)
    {
        PrintConsole("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    outBytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_bavail);
    return true;
}

// ---------------------------------------------------------------------------
// LocalFileSystemiPhone

namespace
{
LocalFileSystemiPhone::PlatformFolders& PlatformFoldersStorage()
{
    static LocalFileSystemiPhone::PlatformFolders s_Folders;
    return s_Folders;
}
}

void LocalFileSystemiPhone::SetPlatformFolders(const PlatformFolders& folders)
{
    PlatformFolders& stored = PlatformFoldersStorage();
    stored.bundlePath.assign(folders.bundlePath);
    stored.libraryDirectory.assign(folders.libraryDirectory);
    stored.cachesDirectory.assign(folders.cachesDirectory);
    stored.excludeFromBackup = folders.excludeFromBackup;
}

void LocalFileSystemiPhone::ResetPlatformFolders()
{
    SetPlatformFolders(PlatformFolders());
}

bool LocalFileSystemiPhone::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    bool result = LocalFileSystemPosix::SetFileFlags(entry, mask, value);
    const uint32_t kBackupBits = 1 | 8;
    if ((mask & kBackupBits) != 0 && ((mask & 8) != 0 || (value & kBackupBits) != 0))
    {
        ExcludeFromBackupFunction exclude = PlatformFoldersStorage().excludeFromBackup;
        return exclude != nullptr && exclude(entry.path, (value & kBackupBits) != 0);
    }
    return result;
}

core::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return core::string(PlatformFoldersStorage().bundlePath, kMemString);
}

core::string LocalFileSystemiPhone::GetApplicationFolder()
{
    return GetApplicationContentsPath();
}

core::string LocalFileSystemiPhone::GetUserLibraryFolder()
{
    return core::string(PlatformFoldersStorage().libraryDirectory, kMemString);
}

core::string LocalFileSystemiPhone::GetCachesFolder()
{
    return core::string(PlatformFoldersStorage().cachesDirectory, kMemString);
}
