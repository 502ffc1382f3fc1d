/*
 * Routes file operations to the handler responsible for a path and carries open files from there
 * to the caller. Giving a FileEntry a path normalises it and asks the global FileSystem for the
 * newest mounted handler that accepts it, or else the default one; that handler attaches itself
 * and receives the entry's operations. FileAccessor keeps its own copy of an entry and does its
 * input and output through accessorHandler. HandlerChain makes several handlers look like one, and
 * IFileAdapter puts an IFile behind the same interface. The global file system has to exist before
 * entries get their paths, otherwise they have no handler and their operations return false or 0.
 */
#include "Runtime/File/FileSystem.h"

#include <cstring>

#include "Runtime/File/IFile.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Null outside the span between CreateGlobalFileSystem and DestroyGlobalFileSystem. FileEntry::Set
// copes with that, while GetFileSystem needs it to be set.
FileSystem* s_FileSystem = nullptr;
// Set on the main thread at start-up and shut-down only, so it carries no lock.
char s_CurrentDirectory[kFileEntryPathCapacity] = {};

// Lets a caller tell an operation that the handler does not offer from one that was tried and
// failed, as both return false.
void SetNotSupported(FileEntry& entry)
{
    entry.lastError = kFileSystemErrorNotSupported;
}
}

// ---------------------------------------------------------------------------
// FileEntry

FileEntry::FileEntry()
    : handler(nullptr), accessorHandler(nullptr), handlerData(0), fileHandle(nullptr), lastError(kFileSystemErrorNone)
{
    path[0] = '\0';
}

// The default constructor has to run first: Set begins with Reset, which reads handler and would
// call through it if it were not null.
FileEntry::FileEntry(const char* newPath) : FileEntry()
{
    Set(newPath);
}

FileEntry::FileEntry(const FileEntry& other) : FileEntry()
{
    *this = other;
}

// Copies the path and the handlers but not the open handle, the handler data or the last error.
// Two entries therefore do not share a handle after a copy; the handler sets up its own state for
// the new entry in AttachEntry.
FileEntry& FileEntry::operator=(const FileEntry& other)
{
    // Without this test, self-assignment would release the entry's own state and drop its open
    // handle.
    if (this == &other)
        return *this;
    // Must come before the fields are overwritten, since the old handler releases what it keeps in
    // them.
    if (handler != nullptr)
        handler->ReleaseEntry(*this);
    std::memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    handlerData = 0;
    fileHandle = nullptr;
    lastError = kFileSystemErrorNone;
    if (handler != nullptr)
        handler->AttachEntry(*this);
    return *this;
}

FileEntry::~FileEntry()
{
    if (handler != nullptr)
        handler->ReleaseEntry(*this);
}

// The handler releases the entry while its fields are still filled in; only then are they cleared.
// Calling it twice is harmless to the handler, as the second call finds none.
void FileEntry::Reset()
{
    if (handler != nullptr)
        handler->ReleaseEntry(*this);
    path[0] = '\0';
    handler = nullptr;
    accessorHandler = nullptr;
    handlerData = 0;
    fileHandle = nullptr;
    lastError = kFileSystemErrorNone;
}

// Stores the path with every backslash turned into "/", so "a\b" becomes "a/b". Null counts as an
// empty path. 1039 characters still fit with the terminating zero; a longer path returns false and
// leaves the old text in place.
bool FileEntry::CopyPath(const char* source)
{
    size_t length = source != nullptr ? std::strlen(source) : 0;
    if (length > kFileEntryMaxPathLength)
        return false;
    for (size_t i = 0; i < length; ++i)
        path[i] = source[i] == '\\' ? '/' : source[i];
    path[length] = '\0';
    return true;
}

// A path that is too long leaves the entry reset, with kFileSystemErrorOther and no handler. With
// no global file system the path is kept but no handler is attached, and creating the file system
// later does not change that until Set is called again.
void FileEntry::Set(const char* newPath)
{
    Reset();
    if (!CopyPath(newPath))
    {
        lastError = kFileSystemErrorOther;
        return;
    }
    FileSystem* fileSystem = GetFileSystemPointer();
    if (fileSystem == nullptr)
        return;
    // The lookup uses the entry's own copy, so handlers see the path with its slashes already
    // normalised.
    if (FileSystemHandler* found = fileSystem->FindHandler(path))
        found->AttachEntry(*this);
}

bool FileEntry::Exists()
{
    return handler != nullptr && handler->Exists(*this);
}

bool FileEntry::IsDirectory()
{
    return handler != nullptr && handler->IsDirectory(*this);
}

// A handler may judge a path to be a directory without looking for it, so existence is asked
// separately.
bool FileEntry::IsDirectoryAndExists()
{
    return handler != nullptr && handler->IsDirectory(*this) && handler->Exists(*this);
}

bool FileEntry::CreateAsDirectory()
{
    return handler != nullptr && handler->CreateAsDirectory(*this);
}

bool FileEntry::CreateAsFile()
{
    return handler != nullptr && handler->CreateAsFile(*this);
}

bool FileEntry::Delete(bool recursive)
{
    return handler != nullptr && handler->Delete(*this, recursive);
}

bool FileEntry::SetFileFlags(uint32_t mask, uint32_t value)
{
    return handler != nullptr && handler->SetFileFlags(*this, mask, value);
}

bool FileEntry::IsLocked()
{
    return handler != nullptr && handler->IsLocked(*this);
}

// The size comes from accessorHandler, yet handler must be set as well. An entry from
// MakeAdaptedFileEntry has no handler and reports 0 here, while FileAccessor::Size does reach its
// file.
uint64_t FileEntry::Size()
{
    if (handler == nullptr || accessorHandler == nullptr)
        return 0;
    return accessorHandler->Size(*this);
}

bool FileEntry::GetFileLocation(core::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    return handler != nullptr && handler->GetFileLocation(*this, outPath, outOffset, outSize);
}

// Locks the file and, when an accessor is given and the lock left an open handle, moves that
// handle into the accessor. Without an accessor the handle stays in this entry. If the lock
// produced no handle the result is still true and the accessor is left as it was.
bool FileEntry::Lock(int lockMode, FileAccessor* accessor)
{
    if (handler == nullptr || !handler->Lock(*this, lockMode))
        return false;
    if (accessor != nullptr && fileHandle != nullptr)
    {
        // The accessor takes the open handle over; this entry no longer refers to it,
        // so the file has exactly one owner that closes it.
        accessor->Close();
        // The assignment clears fileHandle, and AttachEntry may pick another accessorHandler, so
        // both are copied over explicitly afterwards.
        accessor->m_Entry = *this;
        accessor->m_Entry.fileHandle = fileHandle;
        accessor->m_Entry.accessorHandler = accessorHandler;
        accessor->m_IsOpen = true;
        fileHandle = nullptr;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Shared default bodies

bool FileSystemHandler::GetParentDirectory(const char*, core::string&)
{
    return false;
}

// Null means no answer, which makes HandlerChain go on to the next handler.
const char* FileSystemHandler::GetLastPathComponent(const char*)
{
    return nullptr;
}

bool FileSystemHandler::HasFileFlag4(FileEntry& entry)
{
    SetNotSupported(entry);
    return false;
}

bool FileSystemHandler::IsSymbolicLink(FileEntry& entry)
{
    SetNotSupported(entry);
    return false;
}

bool FileSystemHandler::IsReadOnly(FileEntry& entry)
{
    SetNotSupported(entry);
    return false;
}

DateTime FileSystemHandler::GetModificationTime(FileEntry& entry)
{
    SetNotSupported(entry);
    return DateTime();
}

bool FileSystemHandler::IsLocked(FileEntry& entry)
{
    SetNotSupported(entry);
    return false;
}

// Unlike most defaults here, this one and CreateAsFile leave lastError alone, so an earlier error
// stays visible.
bool FileSystemHandler::SetFileFlags(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntry&)
{
    return false;
}

// Goes through the handler's own Delete, so a handler that implements Delete gets this one with
// it.
bool FileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    return Delete(entry, true);
}

// There is no source entry, only a path, so the error is recorded in the output entry.
bool FileSystemHandler::ResolveRealPath(const char*, FileEntry& outEntry)
{
    SetNotSupported(outEntry);
    return false;
}

bool FileSystemHandler::SetReadOnly(FileEntry& entry, bool)
{
    SetNotSupported(entry);
    return false;
}

// For Copy and Move the error lands on the source entry; the target is not touched.
bool FileSystemHandler::Copy(FileEntry& from, FileEntry&)
{
    SetNotSupported(from);
    return false;
}

bool FileSystemHandler::Move(FileEntry& from, FileEntry&)
{
    SetNotSupported(from);
    return false;
}

bool FileSystemHandler::ExistsOnDisk(FileEntry& entry, uint32_t)
{
    SetNotSupported(entry);
    return false;
}

bool FileSystemHandler::GetFileLocation(FileEntry& entry, core::string&, uint64_t&, uint64_t&)
{
    SetNotSupported(entry);
    return false;
}

bool FileSystemHandler::Touch(FileEntry& entry)
{
    SetNotSupported(entry);
    return false;
}

bool FileSystemHandler::HandlesRelativePaths(const char*)
{
    return false;
}

core::string FileSystemHandler::GetNativePath(const char*)
{
    return core::string(kMemString);
}

// ---------------------------------------------------------------------------
// HandlerChain

HandlerChain::HandlerChain() : m_Handlers(kMemFile) {}

// Appending makes the new handler the first one asked. It must not be null, since the loops call
// each handler unchecked.
void HandlerChain::Add(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

// Asks every handler from the newest to the oldest; the first true answer wins.
#define CHAIN_FIRST_TRUE(call)                          \
    for (size_t i = m_Handlers.size(); i-- > 0;)        \
        if (m_Handlers[i]->call)                        \
            return true;                                \
    return false

// Each handler that declines has worked on the same entry, so lastError may stem from one of them
// even when an older handler succeeds. Later reads reach the file only if the handler that opened
// it put itself into entry.accessorHandler, because the chain's own Read and Write return false.
bool HandlerChain::Open(FileEntry& entry, int mode, uint32_t flags)
{
    CHAIN_FIRST_TRUE(Open(entry, mode, flags));
}

bool HandlerChain::Read(FileEntry&, uint64_t, uint64_t, void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Read(FileEntry&, uint64_t, void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Write(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Write(FileEntry&, uint64_t, const void*, uint64_t*)
{
    return false;
}

// The chain holds no open file of its own, so there is nothing that could fail to close.
bool HandlerChain::Close(FileEntry&)
{
    return true;
}

bool HandlerChain::Seek(FileEntry&, int64_t, int)
{
    return false;
}

uint64_t HandlerChain::Position(FileEntry&)
{
    return 0;
}

bool HandlerChain::SetLength(FileEntry&, uint64_t)
{
    return false;
}

// Picks the newest handler that has the path, and the queries built on it take that handler's
// answer as final. If the newest has "a" as a file and an older one has it as a directory,
// IsDirectory says false, where asking for the first true answer would say true.
FileSystemHandler* HandlerChain::FindExisting(FileEntry& entry)
{
    // The index is tested before it is decremented: three handlers give 2, 1, 0, and an empty
    // chain never enters the loop.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    return nullptr;
}

// A missing file gives 0, the same as an empty one.
uint64_t HandlerChain::Size(FileEntry& entry)
{
    FileSystemHandler* found = FindExisting(entry);
    return found != nullptr ? found->Size(entry) : 0;
}

bool HandlerChain::IsPathHandled(const char* path)
{
    CHAIN_FIRST_TRUE(IsPathHandled(path));
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        core::string answer = m_Handlers[i]->ToAbsolutePath(path);
        // A changed text counts as an answer. A handler that returns the path as it came is passed
        // over, so an already absolute path normally runs through all of them and is returned
        // unchanged below.
        if (answer != path)
            return answer;
    }
    return core::string(path, kMemString);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    CHAIN_FIRST_TRUE(IsAbsolutePath(path));
}

// Names the chain in both roles so that later calls on the entry come back here and are spread
// over the handlers.
void HandlerChain::AttachEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void HandlerChain::ReleaseEntry(FileEntry&) {}

bool HandlerChain::GetParentDirectory(const char* path, core::string& outParent)
{
    CHAIN_FIRST_TRUE(GetParentDirectory(path, outParent));
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (const char* component = m_Handlers[i]->GetLastPathComponent(path))
            return component;
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* found = FindExisting(entry);
    return found != nullptr && found->IsDirectory(entry);
}

bool HandlerChain::HasFileFlag4(FileEntry& entry)
{
    FileSystemHandler* found = FindExisting(entry);
    return found != nullptr && found->HasFileFlag4(entry);
}

bool HandlerChain::IsSymbolicLink(FileEntry& entry)
{
    FileSystemHandler* found = FindExisting(entry);
    return found != nullptr && found->IsSymbolicLink(entry);
}

DateTime HandlerChain::GetModificationTime(FileEntry& entry)
{
    FileSystemHandler* found = FindExisting(entry);
    return found != nullptr ? found->GetModificationTime(entry) : DateTime();
}

bool HandlerChain::IsLocked(FileEntry& entry)
{
    CHAIN_FIRST_TRUE(IsLocked(entry));
}

bool HandlerChain::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    CHAIN_FIRST_TRUE(SetFileFlags(entry, mask, value));
}

bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    CHAIN_FIRST_TRUE(CreateAsFile(entry));
}

bool HandlerChain::CreateAsDirectory(FileEntry& entry)
{
    CHAIN_FIRST_TRUE(CreateAsDirectory(entry));
}

// Stops at the first handler that deletes something. A path present in two handlers loses one copy
// per call, and the other then becomes visible.
bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    CHAIN_FIRST_TRUE(Delete(entry, recursive));
}

// Ends in each handler's Delete with recursive set, not in its DeleteRecursive.
bool HandlerChain::DeleteRecursive(FileEntry& entry)
{
    return Delete(entry, true);
}

bool HandlerChain::ResolveRealPath(const char* path, FileEntry& outEntry)
{
    CHAIN_FIRST_TRUE(ResolveRealPath(path, outEntry));
}

bool HandlerChain::Lock(FileEntry& entry, int lockMode)
{
    CHAIN_FIRST_TRUE(Lock(entry, lockMode));
}

bool HandlerChain::Copy(FileEntry& from, FileEntry& to)
{
    CHAIN_FIRST_TRUE(Copy(from, to));
}

bool HandlerChain::Move(FileEntry& from, FileEntry& to)
{
    CHAIN_FIRST_TRUE(Move(from, to));
}

bool HandlerChain::ExistsOnDisk(FileEntry& entry, uint32_t flags)
{
    CHAIN_FIRST_TRUE(ExistsOnDisk(entry, flags));
}

bool HandlerChain::GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    CHAIN_FIRST_TRUE(GetFileLocation(entry, outPath, outOffset, outSize));
}

// Unlike the other calls, this one asks every handler, newest first, and succeeds if one of them
// does. The |= does not short-circuit, so the remaining handlers still add their records; a path
// known to two handlers can be listed twice.
bool HandlerChain::Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t* totalSize, uint32_t flags)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(entry, outList, recursive, totalSize, flags);
    return any;
}

bool HandlerChain::Touch(FileEntry&)
{
    return false;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    CHAIN_FIRST_TRUE(Exists(entry));
}

#undef CHAIN_FIRST_TRUE

// ---------------------------------------------------------------------------
// FileAccessor

FileAccessor::~FileAccessor()
{
    if (m_IsOpen)
        Close();
}

bool FileAccessor::Open(const char* path, int mode, uint32_t flags)
{
    FileEntry entry(path);
    return Open(entry, mode, flags);
}

// Closes the file that was open before and works on its own copy of the entry, so the caller's
// entry may go away.
bool FileAccessor::Open(const FileEntry& entry, int mode, uint32_t flags)
{
    if (m_IsOpen)
        Close();
    m_Entry = entry;
    m_Entry.fileHandle = nullptr;
    // Set before the outcome is known. After a failed open, Close therefore still reaches the
    // handler, which is how an IFileAdapter and a file it owns are freed in that case.
    m_IsOpen = true;
    if (m_Entry.accessorHandler == nullptr)
        return false;
    return m_Entry.accessorHandler->Open(m_Entry, mode, flags);
}

// This and the calls below test accessorHandler, not m_IsOpen. After an adapter has closed, the
// pointer is null and they return false or 0.
bool FileAccessor::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Read(m_Entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Write(m_Entry, position, size, data, bytesWritten);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, int origin)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return m_Entry.accessorHandler != nullptr ? m_Entry.accessorHandler->Position(m_Entry) : 0;
}

uint64_t FileAccessor::Size()
{
    return m_Entry.accessorHandler != nullptr ? m_Entry.accessorHandler->Size(m_Entry) : 0;
}

// Closing twice is allowed: the second call returns true without reaching the handler. The flag is
// cleared first, so a failed close is not tried again by the destructor.
bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    m_IsOpen = false;
    if (m_Entry.accessorHandler == nullptr)
        return false;
    return m_Entry.accessorHandler->Close(m_Entry);
}

// ---------------------------------------------------------------------------
// IFileAdapter

IFileAdapter::IFileAdapter(IFile* file, MemLabelId label, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

// Mode and flags have no effect because the IFile was opened elsewhere; all that is checked is
// that it is there and valid. The reads and writes below use m_File unchecked and rely on this
// having succeeded.
bool IFileAdapter::Open(FileEntry& entry, int, uint32_t)
{
    if (m_File == nullptr || !m_File->IsValid())
        return false;
    entry.fileHandle = m_File;
    return true;
}

bool IFileAdapter::Read(FileEntry&, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File->Read(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry&, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File->Read(size, buffer, bytesRead);
}

bool IFileAdapter::Write(FileEntry&, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File->Write(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry&, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File->Write(size, data, bytesWritten);
}

bool IFileAdapter::Seek(FileEntry&, int64_t offset, int origin)
{
    return m_File->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntry&)
{
    return m_File->Position();
}

bool IFileAdapter::SetLength(FileEntry&, uint64_t length)
{
    return m_File->SetLength(length);
}

uint64_t IFileAdapter::Size(FileEntry&)
{
    return m_File->Size();
}

// Ends the adapter's life as well as the file's. A file it does not own is left open for its
// owner, and the result is then true. The adapter has to come from NuvroNew with the same label,
// as it deletes itself.
bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    // Copied to a local because the member disappears with the object.
    MemLabelId label = m_Label;
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        NuvroDelete(m_File, label);
    }
    entry.fileHandle = nullptr;
    // Cleared so that the accessor does not call the deleted adapter. Other copies of the entry
    // are not updated, so only one of them may be opened and closed.
    entry.accessorHandler = nullptr;
    NuvroDelete(this, label);
    return result;
}

// The entry has no path and no handler, so it is meant to be opened through a FileAccessor, whose
// Close frees the adapter. Destroying the entry alone does not, because its destructor calls only
// handler. Copies share the one adapter.
FileEntry MakeAdaptedFileEntry(MemLabelId label, IFile* file, bool ownsFile)
{
    FileEntry entry;
    entry.accessorHandler = NuvroNew<IFileAdapter>(label, file, label, ownsFile);
    return entry;
}

// ---------------------------------------------------------------------------
// FileSystem

FileSystem::FileSystem() : m_Mounted(kMemFile)
{
    m_LocalHandler = NuvroNew<LocalFileSystemiPhone>(kMemFile);
    // The default starts as a second pointer to the local handler, so the destructor must delete
    // only one of the two.
    m_DefaultHandler = m_LocalHandler;
    m_MemoryFileSystem = NuvroNew<MemoryFileSystem>(kMemFile, "mem:/");
}

FileSystem::~FileSystem()
{
    // Only the two handlers made by the constructor are deleted. Mounted handlers and a replaced
    // default stay with whoever supplied them.
    NuvroDelete(m_MemoryFileSystem, kMemFile);
    NuvroDelete(m_LocalHandler, kMemFile);
}

// The newest mount is asked first, so it can take over paths from older ones. A handler can be
// mounted once only, which lets a single Unmount remove it entirely.
bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_Mounted)
        if (mounted == handler)
            return false;
    m_Mounted.push_back(handler);
    return true;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    for (FileSystemHandler** it = m_Mounted.begin(); it != m_Mounted.end(); ++it)
    {
        if (*it == handler)
        {
            m_Mounted.erase(it);
            // Returns at once, since the erase invalidates the iterator and no second match can
            // exist.
            return true;
        }
    }
    return false;
}

size_t FileSystem::GetMountedCount()
{
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    return m_Mounted.size();
}

// IsPathHandled runs under the read lock, so a handler must not mount or unmount from it. The lock
// is released on return, and the caller has to make sure that the handler outlives its use.
FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i-- > 0;)
        if (m_Mounted[i]->IsPathHandled(path))
            return m_Mounted[i];
    return m_DefaultHandler;
}

core::string FileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadWriteLock::ReadAutoLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            // Both questions go to one mount before the next older one is asked. An absolute path
            // is returned as it is; a relative one is converted by the first mount that claims it.
            // What no mount claims goes to the local handler, even when another default is set.
            if (m_Mounted[i]->IsAbsolutePath(path))
                return core::string(path, kMemString);
            if (m_Mounted[i]->HandlesRelativePaths(path))
                return m_Mounted[i]->ToAbsolutePath(path);
        }
    }
    return m_LocalHandler->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadWriteLock::ReadAutoLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
            if (m_Mounted[i]->IsAbsolutePath(path))
                return true;
    }
    return m_LocalHandler->IsAbsolutePath(path);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& outList, bool recursive, uint32_t flags)
{
    // The entry finds its handler through the global file system, not through this object. A path
    // that is too long gets none, and the call returns false.
    FileEntry entry(path);
    if (entry.handler == nullptr)
        return false;
    // Handlers get a valid place for the total although this call has no use for it.
    uint64_t discardedTotal = 0;
    return entry.handler->Enumerate(entry, outList, recursive, &discardedTotal, flags);
}

core::string FileSystem::GetCurrentDirectory()
{
    return core::string(s_CurrentDirectory, kMemString);
}

// Returns the old directory so that the caller can restore it. A path that is too long changes
// nothing and still returns the old one, so the result does not show success. Null or empty clears
// the directory, and nothing checks that it exists.
core::string FileSystem::SetCurrentDirectory(const char* directory)
{
    core::string previous(s_CurrentDirectory, kMemString);
    size_t length = directory != nullptr ? std::strlen(directory) : 0;
    if (length > kFileEntryMaxPathLength)
        return previous;
    // Skipped for length 0, where directory may be null, which memcpy does not allow.
    if (length > 0)
        std::memcpy(s_CurrentDirectory, directory, length);
    s_CurrentDirectory[length] = '\0';
    return previous;
}

core::string FileSystem::GetApplicationContentsPath()
{
    return m_LocalHandler->GetApplicationContentsPath();
}

core::string FileSystem::GetApplicationFolder()
{
    return m_LocalHandler->GetApplicationFolder();
}

core::string FileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

// Null brings back the local handler, so the default stays usable. Paths that a mount accepts are
// not affected, and entries already set keep the handler they have.
void FileSystem::SetDefaultHandler(FileSystemHandler* handler)
{
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    m_DefaultHandler = handler != nullptr ? handler : m_LocalHandler;
}

FileSystemHandler* FileSystem::GetDefaultHandler()
{
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    return m_DefaultHandler;
}

// A second call does nothing and is not counted, so one DestroyGlobalFileSystem ends it however
// often this was called.
void CreateGlobalFileSystem()
{
    if (s_FileSystem == nullptr)
        s_FileSystem = NuvroNew<FileSystem>(kMemFile);
}

// Entries call their handler when they are reset or destroyed, so those attached to the local or
// memory handler must be gone before this runs.
void DestroyGlobalFileSystem()
{
    NuvroDelete(s_FileSystem, kMemFile);
    s_FileSystem = nullptr;
}

FileSystem* GetFileSystemPointer()
{
    return s_FileSystem;
}

// Call only while the global file system exists; where it may not, use GetFileSystemPointer and
// test for null.
FileSystem& GetFileSystem()
{
    return *s_FileSystem;
}
