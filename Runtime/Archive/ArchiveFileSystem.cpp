/*
 * Makes the files packed in mounted archives readable through the file system's handler calls.
 * MountArchive enters every node of an archive into one table under its prefix and path, and
 * lookups cut a path down to such a key with StripPath before they search. Open turns a found node
 * into an ArchiveReadFile, which holds a reference to the reader and translates positions in the
 * packed file to positions in the archive's data. The table lock guards mounting and lookups, and
 * it must be re-entrant, because Open calls FindNode while holding it.
 */
#include "Runtime/Archive/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FilePathText.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The path without its last component ("" for a single component).
core::string ParentPath(core::string_ref path)
{
    // "Data/level.bundle" gives "Data", and "/level.bundle" gives an empty text.
    size_t slash = path.rfind('/');
    if (slash == core::string_ref::npos)
        return core::string();
    return core::string(path.substr(0, slash));
}

// A folder claims a path that is the folder itself or lies below it; a sibling folder
// whose name merely starts with the same letters is not claimed.
bool IsInFolder(const char* path, const core::string& folder)
{
    // An empty folder claims nothing; otherwise it would claim every path.
    if (folder.empty())
        return false;
    size_t length = folder.size();
    if (std::strncmp(path, folder.c_str(), length) != 0)
        return false;
    // The comparison has matched the whole folder, so path[length] is at most the closing zero.
    // With the folder "/data", "/data/a" passes here and "/data2/a" does not.
    return path[length] == '\0' || path[length] == '/' || folder[length - 1] == '/';
}

// The path fits: longer ones are left out of the listing, never cut.
void FillListing(FileEntryInfo& info, const core::string& path, bool isDirectory)
{
    std::memcpy(info.path, path.c_str(), path.size() + 1);
    info.modificationTime = DateTime();
    info.isDirectory = isDirectory;
    info.isSymbolicLink = false;
    info.isHidden = false;
}
}  // namespace

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node) : m_Reader(reader), m_Node(node)
{
    // The reference also keeps the node valid, as it belongs to the reader.
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

// Can be called repeatedly: the first call clears the reader, and later ones, such as the
// destructor's, do nothing. The archive file is closed before the release because the release may
// destroy the reader.
bool ArchiveReadFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->CloseArchiveFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    if (m_Reader == nullptr || position > m_Node->size)
        return false;
    // Reads are cut at the end of the packed file: 5 bytes asked at position 8 of a 10-byte file
    // give 2. A read exactly at the end succeeds with zero bytes, while one that starts beyond it
    // has failed above, which also keeps this subtraction from wrapping.
    uint64_t wanted = std::min(size, m_Node->size - position);
    if (wanted == 0)
    {
        m_Position = position;
        return true;
    }
    if (!m_Reader->Read(m_Node->offset + position, wanted, buffer, bytesRead))
    {
        // A failed read still moves the position to where it was meant to start.
        m_Position = position;
        return false;
    }
    m_Position = position + *bytesRead;
    return true;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, int origin)
{
    int64_t target;
    int64_t size = static_cast<int64_t>(m_Node->size);
    switch (origin)
    {
        case kFileOriginBegin: target = offset; break;
        case kFileOriginCurrent: target = static_cast<int64_t>(m_Position) + offset; break;
        // Offsets from the end count backwards: 10 in a 100-byte file leads to position 90.
        case kFileOriginEnd: target = size - offset; break;
        default: return false;
    }
    // The end itself is refused as a target, so an offset of 0 from the end fails, and so does any
    // seek in an empty file.
    if (target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* mountPoint) : m_MountPoint(mountPoint != nullptr ? mountPoint : ""), m_Readers(label)
{
    // StripPath and IsInFolder work with a folder that has no closing slash. A mount point of "/"
    // becomes empty and then claims no path.
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Gives up only the references taken by mounting; a packed file that is still open has its
    // own.
    for (auto& mounted : m_MountedArchives)
        mounted.second->Release();
    m_MountedArchives.clear();
    m_Readers.clear();
    m_Nodes.clear();
}

// Reads the archive's directory and adds its nodes to the table. The reference from creating the
// reader passes to m_MountedArchives on success and is released when the archive cannot be read or
// its path is already mounted, in which case the earlier mount stays as it was.
bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* prefix)
{
    ArchiveStorageReader* reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
    if (reader->Initialize(FileEntry(archivePath), 0, true, true) != ArchiveStorageReader::kInitializeOk)
    {
        reader->Release();
        return false;
    }
    reader->SetPrefix(prefix);

    bool inserted;
    {
        // One lock covers the duplicate check and the filling of the tables, so a lookup cannot
        // meet a half-entered archive.
        Mutex::AutoLock lock(m_Lock);
        inserted = m_MountedArchives.emplace(core::string(archivePath), reader).second;
        if (inserted)
        {
            reader->SetFolder(ParentPath(archivePath));
            m_Readers.push_back(reader);
            // When two archives hold the same key, the one mounted later takes it over. The table
            // stores the node's address, so the reader's node list must stay unchanged from here
            // on.
            for (const ArchiveNode& node : reader->GetNodes())
                m_Nodes[reader->GetPrefix() + node.path] = NodeRef(reader, &node);
        }
    }
    // The archive file stays closed until a packed file is opened.
    reader->CloseArchiveFile();
    if (!inserted)
        reader->Release();
    return inserted;
}

// Turns a path into a table key: with the mount point "/app/Data", "/app/Data/level0" becomes
// "level0". The mount point is tried first, then the archives' folders in mounting order, and a
// path outside all of them loses just a leading slash. The caller must hold m_Lock, because the
// list of readers is walked.
core::string ArchiveFileSystem::StripPath(const char* path)
{
    const char* rest = path;
    if (IsInFolder(path, m_MountPoint))
        rest = path + m_MountPoint.size();
    else
    {
        for (ArchiveStorageReader* reader : m_Readers)
        {
            if (IsInFolder(path, reader->GetFolder()))
            {
                rest = path + reader->GetFolder().size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return core::string(rest);
}

bool ArchiveFileSystem::FindNode(const char* path, NodeRef& outNode)
{
    Mutex::AutoLock lock(m_Lock);
    auto found = m_Nodes.find(StripPath(path));
    if (found == m_Nodes.end())
        return false;
    outNode = found->second;
    return true;
}

bool ArchiveFileSystem::Open(FileEntry& entry, int mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file;
    NodeRef node;
    {
        // The lookup and the new file's reference to the reader happen under the same lock.
        Mutex::AutoLock lock(m_Lock);
        if (!FindNode(entry.path, node))
            return false;
        file = NuvroNew<ArchiveReadFile>(kMemFile, node.first, node.second);
    }
    // The file's reference keeps the reader alive. The archive file is opened outside the
    // table lock: its own entry may resolve through this handler (the player data chain),
    // so the reader's file lock is always taken before the table lock, never after.
    // A failure to open is logged by the reader; the packed file's reads then fail.
    node.first->OpenArchiveFile(true);
    if (!file->IsValid())
    {
        // Deleting the file runs its Close, which closes the archive file again and drops the
        // reference.
        NuvroDelete(file, kMemFile);
        entry.lastError = kFileSystemErrorOther;
        return false;
    }
    entry.handler = this;
    entry.accessorHandler = this;
    entry.fileHandle = file;
    return true;
}

// Without an open file this fails and leaves bytesRead untouched, so the result has to be checked
// before the count is used.
bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr && file->Read(position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystem::Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr && file->Write(position, size, data, bytesWritten);
}

bool ArchiveFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    NuvroDelete(file, kMemFile);
    entry.lastError = kFileSystemErrorNone;
    // The entry must not keep a pointer to the deleted file.
    entry.fileHandle = nullptr;
    return true;
}

bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, int origin)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFile(entry);
    return file != nullptr ? file->Position() : 0;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    // An open file answers directly; otherwise the size comes from the table. A path that is not
    // found gives 0, the same as an empty file.
    if (ArchiveReadFile* file = OpenFile(entry))
        return file->Size();
    NodeRef node;
    return FindNode(entry.path, node) ? node.second->size : 0;
}

// Claims a path by its folder alone, so a claimed path need not exist in any archive.
bool ArchiveFileSystem::IsPathHandled(const char* path)
{
    Mutex::AutoLock lock(m_Lock);
    if (IsInFolder(path, m_MountPoint))
        return true;
    for (ArchiveStorageReader* reader : m_Readers)
        if (IsInFolder(path, reader->GetFolder()))
            return true;
    return false;
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return file_path_text::Join(m_MountPoint, path);
}

void ArchiveFileSystem::AttachEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

// The parent is written in either case; the result tells whether the table has a node for it.
bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& outParent)
{
    outParent = ParentPath(path);
    NodeRef node;
    return FindNode(outParent.c_str(), node);
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    NodeRef node;
    return FindNode(entry.path, node) && (node.second->flags & kNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    NodeRef node;
    return FindNode(entry.path, node);
}

// Finds where a packed file lies as plain bytes in a real file, so that it can be read without
// this handler. This works only if every block it touches is uncompressed, and the outputs are
// left untouched on failure.
bool ArchiveFileSystem::GetFileLocation(FileEntry& entry, core::string& outPath, uint64_t& outOffset, uint64_t& outSize)
{
    NodeRef node;
    if (!FindNode(entry.path, node))
        return false;
    ArchiveStorageReader* reader = node.first;
    const ArchiveNode& packed = *node.second;
    core::string realPath;
    uint64_t archiveOffset = 0;
    uint64_t archiveSize = 0;
    if (!reader->GetArchiveEntry().GetFileLocation(realPath, archiveOffset, archiveSize))
        return false;
    uint32_t first;
    uint32_t last;
    // An empty file has no last byte, and size - 1 would wrap around. For others the last byte is
    // looked up, not the end, so a file that stops at a block boundary does not involve the next
    // block.
    if (packed.size == 0)
    {
        if (!reader->FindBlock(packed.offset, first))
            return false;
        last = first;
    }
    else if (!reader->FindBlock(packed.offset, first) || !reader->FindBlock(packed.offset + packed.size - 1, last))
        return false;
    for (uint32_t block = first; block <= last; ++block)
        if (reader->GetBlocks()[block].GetCompressionType() != kCompressionNone)
            return false;
    // The archive's start offset is part of its data start already.
    outPath = realPath;
    // Moves from the uncompressed offset to the stored one. If block 0 shrinks from 131072 to
    // 50000 bytes and block 1 is plain, a file at offset 140000 lies 8928 bytes into block 1, so
    // 58928 bytes behind the data start.
    outOffset = archiveOffset + reader->GetDataStart() + packed.offset + reader->GetCompressedStarts()[first] - reader->GetUncompressedStarts()[first];
    outSize = packed.size;
    return true;
}

bool ArchiveFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t*, uint32_t flags)
{
    Mutex::AutoLock lock(m_Lock);
    core::string directory = StripPath(entry.path);
    // Remembers whether the question was asked with a full path, so that the listed paths come
    // back in the same form.
    bool absolute = IsInFolder(entry.path, m_MountPoint);
    if (!absolute)
        for (ArchiveStorageReader* reader : m_Readers)
            absolute = absolute || IsInFolder(entry.path, reader->GetFolder());
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    if (m_Nodes.empty())
        return false;
    // The walk needs keys in sorted order: it starts right behind the folder's own node and stops
    // at the first key without its prefix. A folder that has no node of its own cannot be listed.
    auto it = m_Nodes.begin();
    if (!directory.empty())
    {
        it = m_Nodes.find(directory);
        if (it == m_Nodes.end())
            return false;
        ++it;
    }
    // Children of D have keys "D/..."; the root's children are all keys.
    size_t childStart = directory.empty() ? 0 : directory.size() + 1;
    for (; it != m_Nodes.end(); ++it)
    {
        const core::string& key = it->first;
        if (std::strncmp(key.c_str(), directory.c_str(), directory.size()) != 0)
            break;
        // Siblings can sort between a folder and its children, as "data-old" comes before
        // "data/a", so such a key is skipped and does not end the walk.
        if (!directory.empty() && (key.size() <= directory.size() || key[directory.size()] != '/'))
            continue;
        // A further slash means a deeper level: listing "a" keeps "a/b" and drops "a/b/c".
        if (!recursive && key.find('/', childStart) != core::string::npos)
            continue;
        // The folder put in front is that of the archive holding the entry, which may differ from
        // the one asked for.
        core::string listed = absolute ? it->second.first->GetFolder() + "/" + key : key;
        // A cut path could name another file; like the other handlers, leave it out.
        if (listed.size() > kFileEntryMaxPathLength)
            continue;
        const char* name = file_path_text::LastComponent(listed.c_str());
        bool isDirectory = (it->second.second->flags & kNodeDirectory) != 0;
        if (flags != 0)
        {
            // Only the entry itself is left out; in a recursive listing the files below a skipped
            // folder are still visited.
            if (isDirectory && (flags & kEnumerateSkipDirectories))
                continue;
            if (!isDirectory && (flags & kEnumerateSkipFiles))
                continue;
            size_t nameLength = std::strlen(name);
            if ((flags & kEnumerateSkipDotCvsAndBackups) &&
                (name[0] == '.' || file_path_text::EqualsIgnoreCase(name, "cvs") || (nameLength > 0 && name[nameLength - 1] == '~')))
                continue;
            if ((flags & kEnumerateSkipTmpFiles) && !isDirectory && file_path_text::EndsWithIgnoreCase(name, ".tmp"))
                continue;
        }
        FileEntryInfo& info = outList.push_back(FileEntryInfo());
        FillListing(info, listed, isDirectory);
    }
    return true;
}
