#include "Runtime/File/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/File/FilePathText.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
MemoryFile* OpenFileOf(const FileEntry& entry)
{
    return static_cast<MemoryFile*>(entry.fileHandle);
}

// Whether key lies strictly below directory as a path.
bool IsBelow(const core::string& key, const core::string& directory)
{
    if (directory.empty())
        return !key.empty();
    return key.size() > directory.size() + 1 && key.starts_with(directory) && key[directory.size()] == '/';
}

bool SkipByFilter(uint32_t flags, bool isDirectory, const char* name)
{
    if (flags == 0)
        return false;
    if ((flags & (isDirectory ? kEnumerateSkipDirectories : kEnumerateSkipFiles)) != 0)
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

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root != nullptr ? root : "", kMemFile)
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    m_Nodes.emplace(core::string(kMemFile), NuvroNew<MemoryFileNode>(kMemFile));
}

MemoryFileSystem::~MemoryFileSystem()
{
    while (!m_Nodes.empty())
        DestroyNode(m_Nodes.begin());
}

void MemoryFileSystem::MakeKey(const char* path, core::string& outRelative, core::string& outKey) const
{
    core::string_ref text(path != nullptr ? path : "");
    if (!m_Root.empty())
    {
        size_t found = text.find(m_Root);
        if (found != core::string_ref::npos)
            text.remove_prefix(found + m_Root.size());
    }
    while (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    outRelative.assign(text);
    outKey.assign(text);
    for (char& c : outKey)
        c = ToLowerASCII(c);
}

MemoryFileNode* MemoryFileSystem::FindNode(const char* path)
{
    core::string relative(kMemFile), key(kMemFile);
    MakeKey(path, relative, key);
    NodeMap::iterator it = m_Nodes.find(key);
    return it != m_Nodes.end() ? it->second : nullptr;
}

MemoryFileNode* MemoryFileSystem::FindOrCreateNode(const char* path, bool asFile)
{
    core::string relative(kMemFile), key(kMemFile);
    MakeKey(path, relative, key);
    NodeMap::iterator it = m_Nodes.find(key);
    if (it != m_Nodes.end())
        return it->second;
    MemoryFileNode* node = NuvroNew<MemoryFileNode>(kMemFile);
    if (relative != key)
        node->givenName = relative;
    if (asFile)
        node->data = NuvroNew<MultiBlocksMemoryFileData>(kMemFile, kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
    m_Nodes.emplace(key, node);
    return node;
}

void MemoryFileSystem::DestroyNode(NodeMap::iterator it)
{
    MemoryFileNode* node = it->second;
    if (node->data != nullptr)
        node->data->Release();
    NuvroDelete(node, kMemFile);
    m_Nodes.erase(it);
}

void MemoryFileSystem::UpdateState(MemoryFileNode& node)
{
    node.state = node.writer ? MemoryFileNode::kOpenForWriting : node.readers > 0 ? MemoryFileNode::kOpenForReading : MemoryFileNode::kClosed;
}

// ---------------------------------------------------------------------------
// Input and output

bool MemoryFileSystem::Open(FileEntry& entry, int mode, uint32_t)
{
    if (mode < kFileOpenRead || mode > kFileOpenAppend)
        return false;
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (mode == kFileOpenRead)
        {
            MemoryFileNode* node = FindNode(entry.path);
            if (node == nullptr || node->data == nullptr || node->writer)
                return false;
            file = NuvroNew<MemoryFile>(kMemFile, kMemFile, node->data, kFileOpenRead);
            if (file->IsValid())
            {
                ++node->readers;
                UpdateState(*node);
            }
        }
        else
        {
            MemoryFileNode* node = FindOrCreateNode(entry.path, true);
            if (node->data == nullptr || node->writer)
                return false;
            if (node->copyOnWrite)
            {
                MemoryFileData* own = node->data->Clone();
                node->data->Release();
                node->data = own;
                node->copyOnWrite = false;
            }
            file = NuvroNew<MemoryFile>(kMemFile, kMemFile, node->data, mode);
            if (mode == kFileOpenWrite)
                file->SetLength(0);
            else if (mode == kFileOpenAppend && !file->Seek(0, kFileOriginEnd))
                file->Close();
            if (file->IsValid())
            {
                node->writer = true;
                UpdateState(*node);
            }
        }
    }
    if (file == nullptr)
        return false;
    if (!file->IsValid())
    {
        NuvroDelete(file, kMemFile);
        entry.lastError = kFileSystemErrorOther;
        return false;
    }
    if (entry.fileHandle != nullptr && entry.handler == this)
        Close(entry);
    entry.fileHandle = file;
    entry.handler = this;
    entry.accessorHandler = this;
    return true;
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return true;
    MemoryFileData* data = file->GetData();
    bool wasWriter = file->GetMode() != kFileOpenRead;
    NuvroDelete(file, kMemFile);
    entry.fileHandle = nullptr;
    entry.lastError = kFileSystemErrorNone;
    // A node that was deleted or moved meanwhile no longer counts this file.
    MemoryFileNode* node = FindNode(entry.path);
    if (node != nullptr && node->data == data)
    {
        if (wasWriter)
            node->writer = false;
        else if (node->readers > 0)
            --node->readers;
        UpdateState(*node);
    }
    return true;
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(position, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, int origin)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t length)
{
    MemoryFile* file = OpenFileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    if (MemoryFile* file = OpenFileOf(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.path);
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

// ---------------------------------------------------------------------------
// Paths and queries

bool MemoryFileSystem::IsPathHandled(const char* path)
{
    return path != nullptr && std::strstr(path, m_Root.c_str()) != nullptr;
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return file_path_text::Join(m_Root, path != nullptr ? path : "");
}

void MemoryFileSystem::AttachEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void MemoryFileSystem::ReleaseEntry(FileEntry&) {}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& outParent)
{
    if (path == nullptr)
        return false;
    const char* last = std::strrchr(path, '/');
    outParent.assign(path, last != nullptr ? static_cast<size_t>(last - path) : 0);
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(outParent.c_str()) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    return file_path_text::LastComponent(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.path);
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::HasFileFlag4(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.path);
    return node != nullptr && (node->flags & 4) != 0;
}

bool MemoryFileSystem::IsSymbolicLink(FileEntry&)
{
    return false;
}

DateTime MemoryFileSystem::GetModificationTime(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.path);
    return node != nullptr ? node->modificationTime : DateTime();
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.path) != nullptr;
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.path);
    return node != nullptr && node->data != nullptr && node->writer;
}

bool MemoryFileSystem::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.path);
    if (node == nullptr)
        return false;
    node->flags = value | (node->flags & ~mask);
    return true;
}

// ---------------------------------------------------------------------------
// File management

bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.path) != nullptr)
        return false;
    FindOrCreateNode(entry.path, true);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.path) != nullptr)
    {
        entry.lastError = kFileSystemErrorAlreadyExists;
        return false;
    }
    FindOrCreateNode(entry.path, false);
    entry.lastError = kFileSystemErrorNone;
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string relative(kMemFile), key(kMemFile);
    MakeKey(entry.path, relative, key);
    if (key.empty())
        return false;
    NodeMap::iterator it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->data == nullptr)
    {
        // Descendants are the keys that start with the directory's key and "/"; in key
        // order they form one run from the first such key on.
        core::string prefix = key + "/";
        NodeMap::iterator child = m_Nodes.lower_bound(prefix);
        bool hasChildren = child != m_Nodes.end() && child->first.starts_with(prefix);
        if (hasChildren && !recursive)
            return false;
        while (child != m_Nodes.end() && child->first.starts_with(prefix))
        {
            NodeMap::iterator next = std::next(child);
            DestroyNode(child);
            child = next;
        }
        it = m_Nodes.find(key);
    }
    DestroyNode(it);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileEntry&)
{
    return false;
}

bool MemoryFileSystem::ResolveRealPath(const char*, FileEntry&)
{
    return false;
}

bool MemoryFileSystem::ExistsOnDisk(FileEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::GetFileLocation(FileEntry&, core::string&, uint64_t&, uint64_t&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileEntry&, int)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FileEntry&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntry& from, FileEntry& to)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* source = FindNode(from.path);
    if (source == nullptr || source->data == nullptr || source->writer)
        return false;
    MemoryFileNode* target = FindOrCreateNode(to.path, false);
    if (target == source)
        return true;
    if (target->writer)
        return false;
    source->data->AddRef();
    if (target->data != nullptr)
        target->data->Release();
    target->data = source->data;
    source->copyOnWrite = true;
    target->copyOnWrite = true;
    return true;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string sourceRelative(kMemFile), sourceKey(kMemFile);
    MakeKey(from.path, sourceRelative, sourceKey);
    if (sourceKey.empty())
        return false;
    NodeMap::iterator sourceIt = m_Nodes.find(sourceKey);
    MemoryFileNode* target = FindNode(to.path);
    if (sourceIt == m_Nodes.end() || target == sourceIt->second || (target != nullptr && (target->data == nullptr || target->writer)))
        return false;

    // The items to move, the source itself last so that a directory keeps its place
    // in the table until its content has moved.
    dynamic_array<NodeMap::iterator> items(kMemTempAlloc);
    if (sourceIt->second->data == nullptr)
    {
        core::string prefix = sourceKey + "/";
        for (NodeMap::iterator it = m_Nodes.lower_bound(prefix); it != m_Nodes.end() && it->first.starts_with(prefix); ++it)
        {
            if (it->second->data != nullptr && it->second->writer)
                return false;
            items.push_back(it);
        }
    }
    else if (sourceIt->second->writer)
        return false;
    items.push_back(sourceIt);

    core::string toRelative(kMemFile), toKey(kMemFile);
    MakeKey(to.path, toRelative, toKey);
    for (NodeMap::iterator item : items)
    {
        MemoryFileNode* node = item->second;
        const core::string& name = node->givenName.empty() ? item->first : node->givenName;
        core::string newPath = file_path_text::Join(toRelative, core::string_ref(name).substr(sourceKey.size()));
        MemoryFileNode* destination = FindOrCreateNode(newPath.c_str(), false);
        if (destination->data != nullptr)
            destination->data->Release();
        destination->data = node->data;
        destination->modificationTime = node->modificationTime;
        destination->flags = node->flags;
        destination->copyOnWrite = node->copyOnWrite;
        node->data = nullptr;
    }
    for (NodeMap::iterator item : items)
        DestroyNode(item);
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& outList, bool recursive, uint64_t*, uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string relative(kMemFile), key(kMemFile);
    MakeKey(entry.path, relative, key);
    if (m_Nodes.find(key) == m_Nodes.end())
        return false;
    bool withRoot = IsAbsolutePath(entry.path);
    for (const auto& [nodeKey, node] : m_Nodes)
    {
        if (!IsBelow(nodeKey, key))
            continue;
        size_t start = key.empty() ? 0 : key.size() + 1;
        if (!recursive && nodeKey.find('/', start) != core::string::npos)
            continue;
        const core::string& name = node->givenName.empty() ? nodeKey : node->givenName;
        bool isDirectory = node->data == nullptr;
        if (SkipByFilter(flags, isDirectory, file_path_text::LastComponent(name.c_str())))
            continue;
        core::string path(kMemFile);
        if (withRoot)
        {
            path = m_Root;
            path.push_back('/');
        }
        path.append(name);
        if (path.size() > kFileEntryMaxPathLength)
            continue;
        FileEntryInfo info;
        std::memcpy(info.path, path.c_str(), path.size() + 1);
        info.isDirectory = isDirectory;
        info.modificationTime = node->modificationTime;
        info.isSymbolicLink = false;
        info.isHidden = false;
        outList.push_back(info);
    }
    return true;
}
