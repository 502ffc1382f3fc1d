/*
 * Keeps cloud documents as plain files in a local folder, with the conflicting versions of each in
 * a folder beside it. The document operations do their file work during the call and hand back an
 * operation object holding a result or an error code. They share one opening step that applies
 * injected errors and checks the root and the name before a path is built. Successful changes are
 * announced to listeners through the operation's finish hook. One store is current at a time: an
 * installed one if set, otherwise the folder store.
 */
#include "Platform/CloudStore/CloudStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Platform/Foundation/NSPathUtilities.h"

namespace Platform::CloudStore
{
namespace
{
namespace fs = std::filesystem;

// Not owned: an installed store must stay alive until another, or null, is installed.
CloudStore* s_InstalledCloudStore = nullptr;

// A document or version is one file of the folder: its name may not lead out of it.
bool IsPlainName(const std::string& name)
{
    // A slash would reach into another folder, and a zero byte would cut the path short where it
    // is passed on as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error)
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(static_cast<size_t>(size), 0);
    // An empty file succeeds without a read; otherwise fewer bytes than the size taken above
    // counts as failure.
    return in && (size == 0 || in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)));
}

// Written to a temporary file and renamed into place, so that a document is always whole.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    // A failure here shows when the temporary file cannot be opened.
    fs::create_directories(fs::path(path).parent_path(), error);
    const std::string temporary = path + ".writing";
    {
        // The inner scope closes the stream before the rename, and the flush brings out write
        // errors while they can still be returned.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            return false;
    }
    fs::rename(temporary, path, error);
    return !error;
}
} // namespace

int32_t CloudStore::AddChangeListener(CloudChangeListener listener)
{
    const int32_t id = m_NextListenerId++;
    m_Listeners.emplace_back(id, std::move(listener));
    return id;
}

void CloudStore::RemoveChangeListener(int32_t id)
{
    // An unknown id removes nothing.
    m_Listeners.erase(std::remove_if(m_Listeners.begin(), m_Listeners.end(), [id](const auto& entry) { return entry.first == id; }), m_Listeners.end());
}

void CloudStore::NotifyChanges(const std::vector<CloudChange>& changes)
{
    // A listener may remove itself while it is told.
    const std::vector<std::pair<int32_t, CloudChangeListener>> listeners = m_Listeners;
    // Because a copy is walked, a listener removed by an earlier one during this round is still
    // called.
    for (const auto& entry : listeners)
        entry.second(changes);
}

CloudStore& CloudStore::Current()
{
    static FolderCloudStore s_FolderStore;
    return s_InstalledCloudStore != nullptr ? *s_InstalledCloudStore : static_cast<CloudStore&>(s_FolderStore);
}

void CloudStore::Install(CloudStore* store)
{
    s_InstalledCloudStore = store;
}

FolderCloudStore::FolderCloudStore()
{
    const std::string library = NSSearchPathFirstUserDirectory(NSLibraryDirectory);
    // Without a library directory the root stays empty, and Begin then fails operations with
    // kCloudUnavailable.
    m_Root = library.empty() ? std::string() : library + "/CloudDocuments";
}

std::string FolderCloudStore::DocumentPath(const std::string& name) const
{
    return m_Root + "/" + name;
}

std::string FolderCloudStore::VersionsPath(const std::string& name) const
{
    return m_Root + "/" + name + ".versions";
}

void FolderCloudStore::InjectError(const std::string& operation, int32_t code)
{
    // Each entry fails one operation of that name, oldest first, so two entries for "Write" fail
    // the next two writes.
    m_Injected.emplace_back(operation, code);
}

CloudOperationRef FolderCloudStore::Begin(const std::string& operation, const std::string& name, bool& failed)
{
    CloudOperationRef made = std::make_shared<CloudOperation>();
    // Set first so that each early return below counts as a failure; callers then return the
    // operation as it is. Injected errors are tried before the other checks, so they work even
    // without a root folder.
    failed = true;
    for (auto it = m_Injected.begin(); it != m_Injected.end(); ++it)
        if (it->first == operation)
        {
            made->Fail(it->second);
            m_Injected.erase(it);
            return made;
        }
    if (m_Root.empty())
        return made->Fail(kCloudUnavailable), made;
    if (!IsPlainName(name))
        return made->Fail(kCloudIoError), made;
    failed = false;
    return made;
}

std::vector<std::string> FolderCloudStore::VersionIdentifiers(const std::string& name) const
{
    std::vector<std::string> identifiers;
    std::error_code error;
    // A document without a versions folder sets the error at once and gives an empty list.
    for (fs::directory_iterator it(VersionsPath(name), error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            identifiers.push_back(it->path().filename().string());
    // Directory order is unspecified, and without sorting the same files could give different
    // hashes.
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

std::string FolderCloudStore::HashOf(const std::vector<std::string>& identifiers) const
{
    // Enough to tell one list of versions from another: the names, joined.
    std::string hash;
    // The separator keeps lists apart: "ab" gives "ab;" while "a" and "b" give "a;b;".
    for (const std::string& identifier : identifiers)
        hash += identifier + ";";
    return hash;
}

void FolderCloudStore::AddVersion(const std::string& name, const std::string& identifier, const std::vector<uint8_t>& bytes)
{
    // Does not go through Begin, so it checks both names and the root itself, and does nothing if
    // one is unusable.
    if (IsPlainName(name) && IsPlainName(identifier) && !m_Root.empty())
        WriteWhole(VersionsPath(name) + "/" + identifier, bytes);
}

CloudOperationRef FolderCloudStore::HasConflicts(const std::string& name)
{
    bool failed = false;
    CloudOperationRef operation = Begin("HasConflicts", name, failed);
    if (failed)
        return operation;
    std::error_code error;
    if (!fs::exists(DocumentPath(name), error))
        return operation->Fail(kCloudNoDocument), operation;
    // Any stored version counts as a conflict, but the document itself must exist.
    operation->SetResult().answer = !VersionIdentifiers(name).empty();
    return operation;
}

CloudOperationRef FolderCloudStore::FetchVersions(const std::string& name)
{
    bool failed = false;
    CloudOperationRef operation = Begin("FetchVersions", name, failed);
    if (failed)
        return operation;
    // The versions and the hash come from this one listing, so the hash describes exactly what the
    // caller receives.
    const std::vector<std::string> identifiers = VersionIdentifiers(name);
    for (const std::string& identifier : identifiers)
        operation->SetResult().versions.push_back({identifier});
    operation->SetResult().versionsHash = HashOf(identifiers);
    return operation;
}

CloudOperationRef FolderCloudStore::ReadVersion(const std::string& name, const std::string& identifier)
{
    bool failed = false;
    CloudOperationRef operation = Begin("ReadVersion", name, failed);
    if (failed)
        return operation;
    std::vector<uint8_t> bytes;
    // Begin has checked only the document name, so the identifier is checked here before it
    // becomes part of a path.
    if (!IsPlainName(identifier) || !ReadWhole(VersionsPath(name) + "/" + identifier, bytes))
        return operation->Fail(kCloudVersionsIncomplete), operation;
    operation->SetResult().bytes = std::move(bytes);
    return operation;
}

CloudOperationRef FolderCloudStore::PickVersion(const std::string& name, const std::string& identifier, const std::string& versionsHash)
{
    bool failed = false;
    CloudOperationRef operation = Begin("PickVersion", name, failed);
    if (failed)
        return operation;
    // A hash of another list means the versions changed since they were fetched.
    if (versionsHash != HashOf(VersionIdentifiers(name)))
        return operation->Fail(kCloudBadResult), operation;
    std::vector<uint8_t> bytes;
    // The order matters: the document is replaced only once the chosen version has been read
    // whole.
    if (!IsPlainName(identifier) || !ReadWhole(VersionsPath(name) + "/" + identifier, bytes) || !WriteWhole(DocumentPath(name), bytes))
        return operation->Fail(kCloudIoError), operation;
    std::error_code error;
    // The versions go only after the document is written, so a failed pick leaves them for another
    // try. With them gone, HasConflicts answers false.
    fs::remove_all(VersionsPath(name), error);
    // The kind is 1, the same as Write gives for a document that already existed.
    operation->OnFinish([this, name] { NotifyChanges({{1, name}}); });
    return operation;
}

CloudOperationRef FolderCloudStore::Read(const std::string& name)
{
    bool failed = false;
    CloudOperationRef operation = Begin("Read", name, failed);
    if (failed)
        return operation;
    std::error_code error;
    // Tested separately so that a missing document is told apart from one that cannot be read.
    if (!fs::exists(DocumentPath(name), error))
        return operation->Fail(kCloudNoDocument), operation;
    std::vector<uint8_t> bytes;
    if (!ReadWhole(DocumentPath(name), bytes))
        return operation->Fail(kCloudIoError), operation;
    operation->SetResult().bytes = std::move(bytes);
    return operation;
}

CloudOperationRef FolderCloudStore::Write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    bool failed = false;
    CloudOperationRef operation = Begin("Write", name, failed);
    if (failed)
        return operation;
    std::error_code error;
    // Asked before writing, since afterwards the file is there either way. Listeners get 0 for a
    // new document and 1 for a replaced one.
    const bool existed = fs::exists(DocumentPath(name), error);
    if (!WriteWhole(DocumentPath(name), bytes))
        return operation->Fail(kCloudIoError), operation;
    operation->OnFinish([this, name, existed] { NotifyChanges({{existed ? 1 : 0, name}}); });
    return operation;
}

CloudOperationRef FolderCloudStore::Delete(const std::string& name)
{
    bool failed = false;
    CloudOperationRef operation = Begin("Delete", name, failed);
    if (failed)
        return operation;
    std::error_code error;
    // Deleting a missing document is not an error: the answer is false and no listener is told.
    // Its versions are removed in either case.
    const bool removed = fs::remove(DocumentPath(name), error);
    fs::remove_all(VersionsPath(name), error);
    operation->SetResult().answer = removed;
    if (removed)
        operation->OnFinish([this, name] { NotifyChanges({{2, name}}); });
    return operation;
}
} // namespace Platform::CloudStore
