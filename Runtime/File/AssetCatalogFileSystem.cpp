/*
 * Serves catalog assets through the file system interface as read-only files. Opening looks the
 * asset up in the data source and keeps it, with a read position, in a handle hung on the file
 * entry; reads and seeks work on that handle, and closing gives the asset back. Size and existence
 * checks on an unopened entry find the asset and release it at once. Calls that would change or
 * list the content fail.
 */
#include "Runtime/File/AssetCatalogFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FilePathText.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Owned by the file entry from Open to Close; the asset stays held for that whole time.
struct AssetCatalogHandle
{
    AssetCatalogData data;
    uint64_t position;
};

AssetCatalogHandle* HandleOf(const FileEntry& entry)
{
    return static_cast<AssetCatalogHandle*>(entry.fileHandle);
}
}

// A null prefix becomes an empty one, and with an empty prefix no path is handled.
AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, AssetCatalogDataSource* source)
    : m_Prefix(prefix != nullptr ? prefix : "", kMemFile), m_Source(source)
{
}

const char* AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    const char* name = path + m_Prefix.size();
    while (*name == '/')
        ++name;
    return name;
}

bool AssetCatalogFileSystemHandler::Find(const char* path, AssetCatalogData& outData)
{
    if (!IsPathHandled(path))
        return false;
    if (m_Source == nullptr)
    {
        PrintConsole("Asset catalog file system is available since iOS9 (path: \"%s\")", AssetName(path));
        return false;
    }
    outData = AssetCatalogData();
    if (!m_Source->FindDataAsset(AssetName(path), outData))
        return false;
    // A length without bytes would make Read copy from null. The asset is released here because
    // callers release only after a successful Find.
    if (outData.bytes == nullptr && outData.length != 0)
    {
        Release(outData);
        return false;
    }
    return true;
}

void AssetCatalogFileSystemHandler::Release(AssetCatalogData& data)
{
    if (m_Source != nullptr)
        m_Source->ReleaseDataAsset(data);
    data = AssetCatalogData();
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, int mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    AssetCatalogData data;
    if (!Find(entry.path, data))
        return false;
    // Done after the lookup, so a failed open leaves the asset already open on this entry in
    // place.
    if (entry.fileHandle != nullptr && entry.handler == this)
        Close(entry);
    AssetCatalogHandle* handle = NuvroNew<AssetCatalogHandle>(kMemFile);
    handle->data = data;
    handle->position = 0;
    entry.fileHandle = handle;
    entry.handler = this;
    entry.accessorHandler = this;
    return true;
}

// Reading at or past the end succeeds with a count of 0. The file position moves too, to the end
// of what was read: with 10 bytes, a read of 8 at 7 copies 3 and leaves the position at 10.
bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    AssetCatalogHandle* handle = HandleOf(entry);
    if (handle == nullptr)
        return false;
    uint64_t count = 0;
    if (position < handle->data.length)
    {
        // The subtraction cannot wrap, as the position is known to be below the length.
        count = std::min(size, handle->data.length - position);
        if (count != 0)
            std::memcpy(buffer, static_cast<const char*>(handle->data.bytes) + position, static_cast<size_t>(count));
    }
    handle->position = position + count;
    if (bytesRead != nullptr)
        *bytesRead = count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    AssetCatalogHandle* handle = HandleOf(entry);
    return handle != nullptr && Read(entry, handle->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Write(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileEntry&, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    AssetCatalogHandle* handle = HandleOf(entry);
    if (handle == nullptr)
        return false;
    // The asset goes back first, since its record lives inside the handle deleted next.
    Release(handle->data);
    NuvroDelete(handle, kMemFile);
    entry.fileHandle = nullptr;
    entry.lastError = kFileSystemErrorNone;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, int origin)
{
    AssetCatalogHandle* handle = HandleOf(entry);
    if (handle == nullptr)
        return false;
    int64_t length = static_cast<int64_t>(handle->data.length);
    int64_t target;
    switch (origin)
    {
        case kFileOriginBegin: target = offset; break;
        case kFileOriginCurrent: target = static_cast<int64_t>(handle->position) + offset; break;
        // Offsets from the end count backwards: 3 in a file of 10 bytes leads to position 7.
        case kFileOriginEnd: target = length - offset; break;
        default: target = 0; break;
    }
    // The end itself is a valid target; a refused seek leaves the position as it was.
    if (target < 0 || target > length)
        return false;
    handle->position = static_cast<uint64_t>(target);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    AssetCatalogHandle* handle = HandleOf(entry);
    return handle != nullptr ? handle->position : 0;
}

bool AssetCatalogFileSystemHandler::SetLength(FileEntry&, uint64_t)
{
    return false;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    // An open entry answers from its handle without asking the source. Otherwise 0 can mean either
    // a missing asset or an empty one.
    if (AssetCatalogHandle* handle = HandleOf(entry))
        return handle->data.length;
    AssetCatalogData data;
    if (!Find(entry.path, data))
        return 0;
    const uint64_t length = data.length;
    Release(data);
    return length;
}

bool AssetCatalogFileSystemHandler::IsPathHandled(const char* path)
{
    return path != nullptr && !m_Prefix.empty() && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return IsPathHandled(path);
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return file_path_text::Join(m_Prefix, path != nullptr ? path : "");
}

void AssetCatalogFileSystemHandler::AttachEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void AssetCatalogFileSystemHandler::ReleaseEntry(FileEntry&) {}

bool AssetCatalogFileSystemHandler::IsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateAsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Lock(FileEntry&, int)
{
    // Reports success without holding anything, whatever the lock mode.
    return true;
}

bool AssetCatalogFileSystemHandler::Enumerate(FileEntry&, FileEntryInfoList&, bool, uint64_t*, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    AssetCatalogData data;
    if (!Find(entry.path, data))
        return false;
    Release(data);
    return true;
}
