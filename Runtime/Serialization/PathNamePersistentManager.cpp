#include "Runtime/Serialization/PathNamePersistentManager.h"

#include <algorithm>
#include <tuple>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FileCacherRead.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileLoadResult.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PathNamePersistentManager* s_PersistentManager = nullptr;
PersistentManagerScriptHooks s_PersistentScriptHooks;

// Takes a mutex unless the caller already holds it; releases only what it took.
template<typename Lock>
class ScopedLock
{
public:
    ScopedLock(Lock& mutex, bool alreadyHeld) : m_Mutex(alreadyHeld ? nullptr : &mutex)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~ScopedLock() { Release(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    void Release()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
        m_Mutex = nullptr;
    }
    bool Took() const { return m_Mutex != nullptr; }

private:
    Lock* m_Mutex;
};

core::string ToLowerAsciiCopy(const char* path)
{
    core::string lowered(path);
    for (size_t i = 0; i < lowered.size(); ++i)
        lowered[i] = ToLowerASCII(lowered[i]);
    return lowered;
}

bool IsBuiltinResourcePath(const core::string& path)
{
    return StrICmp(path.c_str(), kDefaultResourcesPath) == 0 || StrICmp(path.c_str(), kEditorResourcesPath) == 0;
}

// The live registered object of the ID, looked up under the registry lock.
Object* FindRegisteredObject(int32_t instanceID)
{
    if (instanceID == 0 || !IsObjectModelInitialized())
        return nullptr;
    InstanceIDMap::Lock();
    Object* object = Object::IDToPointer(instanceID);
    InstanceIDMap::Unlock();
    return object;
}
} // namespace

void LoadProgress::Step(Object* object)
{
    done = std::min(done + 1.0f, total);
    if (progress != nullptr)
        *progress = total == 0.0f ? 1.0f : done * scale / total;
    if (object == nullptr)
        return;
    for (const auto& [callback, userData] : callbacks)
        callback(object, userData);
}

void SetPersistentManagerScriptHooks(const PersistentManagerScriptHooks& hooks)
{
    s_PersistentScriptHooks = hooks;
}

void ResetPersistentManagerScriptHooks()
{
    s_PersistentScriptHooks = PersistentManagerScriptHooks();
}

bool PathNamePersistentManager::CaseInsensitiveLess::operator()(const core::string& a, const core::string& b) const
{
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label)
    : m_Remapper(std::make_unique<Remapper>())
    , m_PendingEntries(label)
    , m_Extracted(label)
{
}

PathNamePersistentManager::~PathNamePersistentManager()
{
    Mutex::AutoLock lock(m_MainMutex);
    for (FileSlot& slot : m_Files)
    {
        if (slot.file != nullptr)
            slot.file->Release();
        slot.file = nullptr;
        slot.destroyedPathIDs.reset();
    }
    // Objects produced but never integrated belong to nobody else. They go in ascending
    // instance-ID order rather than the table's hash order, so that their blocks return to
    // the allocator's free lists in an order that does not depend on the table's layout
    // (for a whole-file load, the order its IDs were handed out in), and whatever is
    // allocated from those lists next gets neighbouring memory again.
    if (IsObjectModelInitialized())
    {
        std::vector<std::pair<int32_t, Object*>> produced;
        produced.reserve(Pending().size());
        for (auto& entry : Pending())
            produced.emplace_back(entry.first, entry.second.object);
        for (uint32_t i = 0; i < m_RunLength; ++i)
            if (m_Run[i].waiting.load(std::memory_order_relaxed))
                produced.emplace_back(m_Run[i].instanceID, m_Run[i].object);
        std::sort(produced.begin(), produced.end());
        for (const auto& entry : produced)
            Object::DestroyUnregistered(entry.second);
    }
    Pending().clear();
    m_Remapper.reset();
}

// ---- Path registry ----------------------------------------------------------

int32_t PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    if (path == nullptr)
        return -1;
    Mutex::AutoLock lock(m_MainMutex);
    const core::string lowered = ToLowerAsciiCopy(path);
    auto found = m_PathToIndex.find(lowered);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_Paths.size());
    m_Paths.emplace_back(path);
    m_PathToIndex.emplace(lowered, index);
    m_Files.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
    return index;
}

core::string PathNamePersistentManager::PathIDToPathName(int32_t index)
{
    Mutex::AutoLock lock(m_MainMutex);
    if (index < 0 || size_t(index) >= m_Paths.size())
        return core::string();
    return m_Paths[size_t(index)];
}

void PathNamePersistentManager::SetPathRemap(const char* from, const char* to)
{
    Mutex::AutoLock lock(m_MainMutex);
    if (to == nullptr || to[0] == 0)
        m_PathRemaps.erase(core::string(from));
    else
        m_PathRemaps[core::string(from)] = core::string(to);
}

void PathNamePersistentManager::SetWriteNameSpace(int32_t fileIndex)
{
    Mutex::AutoLock lock(m_MainMutex);
    m_WriteNameSpace = fileIndex;
}

SerializedFile* PathNamePersistentManager::FindSerializedFile(const char* path, int lockFlags)
{
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    const int32_t index = InsertPathName(path, true);
    return index >= 0 ? GetSerializedFile(index) : nullptr;
}

int32_t PathNamePersistentManager::GetLoadResult(int32_t fileIndex)
{
    Mutex::AutoLock lock(m_MainMutex);
    return fileIndex >= 0 && size_t(fileIndex) < m_Files.size() ? m_Files[size_t(fileIndex)].loadResult : 0;
}

void PathNamePersistentManager::SetFileMemoryLabel(const char* path, MemLabelId label)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, false);
    if (index < 0)
        return;
    m_Files[size_t(index)].hasObjectLabel = true;
    m_Files[size_t(index)].objectLabel = label;
}

// ---- Name spaces ------------------------------------------------------------

int32_t PathNamePersistentManager::FindInNameSpace(const NameSpace& space, int32_t key)
{
    auto found = std::lower_bound(space.begin(), space.end(), key, [](const std::pair<int32_t, int32_t>& entry, int32_t value) { return entry.first < value; });
    return found != space.end() && found->first == key ? found->second : -1;
}

void PathNamePersistentManager::InsertIntoNameSpace(NameSpace& space, int32_t key, int32_t value)
{
    auto found = std::lower_bound(space.begin(), space.end(), key, [](const std::pair<int32_t, int32_t>& entry, int32_t wanted) { return entry.first < wanted; });
    if (found != space.end() && found->first == key)
        found->second = value;
    else
        space.insert(found, {key, value});
}

void PathNamePersistentManager::ClearNameSpaces(int32_t fileIndex)
{
    m_GlobalToLocal[size_t(fileIndex)].clear();
    m_LocalToGlobal[size_t(fileIndex)].clear();
}

// ---- Opening files ----------------------------------------------------------

SerializedFile* PathNamePersistentManager::GetSerializedFile(int32_t fileIndex, uint64_t blockSize)
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Files.size())
        return nullptr;
    if (m_Files[size_t(fileIndex)].file != nullptr)
        return m_Files[size_t(fileIndex)].file;
    const core::string registered = m_Paths[size_t(fileIndex)];
    if (registered.empty())
        return nullptr;
    auto remap = m_PathRemaps.find(registered);
    const core::string path = remap != m_PathRemaps.end() ? remap->second : PathToAbsolutePath(registered.c_str());
    // A missing file is not an error here: callers see null and decide.
    if (!IsFileCreated(path.c_str()))
        return nullptr;

    const uint32_t options = IsBuiltinResourcePath(registered) ? uint32_t(kSerializedFileIsBuiltinResources) : 0u;
    std::unique_ptr<ResourceImage> images[kResourceImageCount];
    static const char* const kHeldExtensions[] = {"resG", "res"};
    for (int index = 0; index < 2; ++index)
    {
        const core::string companion = AppendPathNameExtension(path.c_str(), kHeldExtensions[index]);
        if (IsFileCreated(companion.c_str()))
            images[index] = std::make_unique<ResourceImage>(companion);
    }
    SerializedFile* file = new SerializedFile(kMemSerialization);
    const int32_t result = file->InitializeRead(path, images, blockSize, false, options, 0, -1);
    m_Files[size_t(fileIndex)].loadResult = result;
    if (result != SerializedFile::kSuccess)
    {
        const uint64_t length = file->GetProvider() != nullptr ? file->GetProvider()->GetFileLength() : 0;
        ReportSerializedFileLoadResult(path.c_str(), length, result);
        // The slot stays without a file, so the next request tries again.
        file->Release();
        return nullptr;
    }

    int64_t largest = 0;
    for (const SerializedObjectInfo& info : file->GetObjects())
        largest = std::max(largest, info.pathID);
    m_Files[size_t(fileIndex)].highestPathID = std::max(m_Files[size_t(fileIndex)].highestPathID, largest);
    m_Files[size_t(fileIndex)].file = file;

    // Registering the externals may grow the slot arrays: index them afresh each time.
    const std::vector<FileIdentifier>& externals = file->GetExternals();
    for (size_t external = 0; external < externals.size(); ++external)
    {
        const int32_t global = InsertPathName(externals[external].pathName.c_str(), true);
        const int32_t local = int32_t(external + 1);
        InsertIntoNameSpace(m_GlobalToLocal[size_t(fileIndex)], global, local);
        InsertIntoNameSpace(m_LocalToGlobal[size_t(fileIndex)], local, global);
    }
    InsertIntoNameSpace(m_GlobalToLocal[size_t(fileIndex)], fileIndex, 0);
    InsertIntoNameSpace(m_LocalToGlobal[size_t(fileIndex)], 0, fileIndex);
    return file;
}

bool PathNamePersistentManager::IsDestroyed(const FileSlot& slot, int64_t pathID) const
{
    return slot.destroyedPathIDs != nullptr && std::find(slot.destroyedPathIDs->begin(), slot.destroyedPathIDs->end(), pathID) != slot.destroyedPathIDs->end();
}

SerializedFile* PathNamePersistentManager::FileForObject(const PersistentObjectID& id)
{
    if (id.fileIndex < 0)
        return nullptr;
    SerializedFile* file = GetSerializedFile(id.fileIndex);
    if (file == nullptr || file->FindObject(id.pathID) == nullptr || IsDestroyed(m_Files[size_t(id.fileIndex)], id.pathID))
        return nullptr;
    return file;
}

// ---- Identifiers ------------------------------------------------------------

int32_t PathNamePersistentManager::GetInstanceIDFromPathAndPathID(const char* path, int64_t pathID)
{
    if (pathID == 0)
        return 0;
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, true);
    return index >= 0 ? m_Remapper->GetInstanceID(PersistentObjectID{index, pathID}) : 0;
}

void PathNamePersistentManager::LocalFileIDToInstanceID(int32_t localFileID, int64_t pathID, int32_t& instanceID, int lockFlags)
{
    instanceID = 0;
    if (pathID == 0)
        return;
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    if (m_LoadingFile < 0 || localFileID < 0)
        return;
    const int32_t global = localFileID == 0 ? m_LoadingFile : FindInNameSpace(m_LocalToGlobal[size_t(m_LoadingFile)], localFileID);
    if (global < 0)
        return;
    instanceID = m_Remapper->GetInstanceID(PersistentObjectID{global, pathID});
    if (m_LoadDependencies && instanceID != 0)
    {
        const bool took = lock.Took();
        lock.Release();
        ReadObjectThreaded(instanceID, took ? (lockFlags & ~kPersistentHoldsMainMutex) : lockFlags);
    }
}

int32_t PathNamePersistentManager::FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID)
{
    int32_t instanceID = 0;
    LocalFileIDToInstanceID(fileID, pathID, instanceID, kPersistentLockNone);
    return instanceID;
}

LocalSerializedObjectIdentifier PathNamePersistentManager::InstanceIDToLocalFileID(int32_t instanceID)
{
    if (instanceID == 0)
        return {};
    Mutex::AutoLock lock(m_MainMutex);
    PersistentObjectID id;
    if (!m_Remapper->GetPersistentObjectID(instanceID, id) || m_WriteNameSpace < 0 || size_t(m_WriteNameSpace) >= m_Files.size())
        return {};
    NameSpace& globalToLocal = m_GlobalToLocal[size_t(m_WriteNameSpace)];
    int32_t local = FindInNameSpace(globalToLocal, id.fileIndex);
    if (local < 0)
    {
        NameSpace& localToGlobal = m_LocalToGlobal[size_t(m_WriteNameSpace)];
        local = localToGlobal.empty() ? 1 : std::max(1, localToGlobal.back().first + 1);
        if (SerializedFile* file = m_Files[size_t(m_WriteNameSpace)].file)
        {
            FileIdentifier external;
            external.pathName = m_Paths[size_t(id.fileIndex)];
            file->AddExternal(external);
            local = int32_t(file->GetExternals().size());
        }
        InsertIntoNameSpace(globalToLocal, id.fileIndex, local);
        InsertIntoNameSpace(localToGlobal, local, id.fileIndex);
    }
    return {local, id.pathID};
}

bool PathNamePersistentManager::InstanceIDToPersistentObjectID(int32_t instanceID, PersistentObjectID& id)
{
    Mutex::AutoLock lock(m_MainMutex);
    return m_Remapper->GetPersistentObjectID(instanceID, id);
}

const TypeRecord* PathNamePersistentManager::GetStoredClass(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainMutex);
    PersistentObjectID id;
    if (!m_Remapper->GetPersistentObjectID(instanceID, id))
        return nullptr;
    SerializedFile* file = FileForObject(id);
    if (file == nullptr)
        return nullptr;
    return file->GetTypes()[size_t(file->FindObject(id.pathID)->typeIndex)].m_Type;
}

void PathNamePersistentManager::GetStoredClasses(const int32_t* instanceIDs, size_t count, std::vector<const TypeRecord*>& classes)
{
    std::vector<PersistentObjectID> ids;
    GetStoredClassesAndIDs(instanceIDs, count, classes, ids);
}

void PathNamePersistentManager::GetStoredClassesAndIDs(const int32_t* instanceIDs, size_t count, std::vector<const TypeRecord*>& classes, std::vector<PersistentObjectID>& ids)
{
    Mutex::AutoLock lock(m_MainMutex);
    classes.resize(count);
    ids.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        m_Remapper->GetPersistentObjectID(instanceIDs[i], ids[i]);
        classes[i] = GetStoredClass(instanceIDs[i]);
    }
}

void PathNamePersistentManager::GetPathIDsAndClassesOfFile(const char* path, std::vector<std::pair<int64_t, const TypeRecord*>>& objects)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, true);
    SerializedFile* file = index >= 0 ? GetSerializedFile(index) : nullptr;
    if (file == nullptr)
        return;
    const FileSlot& slot = m_Files[size_t(index)];
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
        const TypeRecord* type = file->GetTypes()[size_t(info.typeIndex)].m_Type;
        if (type != nullptr && type->factory != nullptr && !IsDestroyed(slot, info.pathID))
            objects.emplace_back(info.pathID, type);
    }
}

void PathNamePersistentManager::GetPathIDsOfFile(const char* path, std::vector<int64_t>& pathIDs)
{
    std::vector<std::pair<int64_t, const TypeRecord*>> objects;
    GetPathIDsAndClassesOfFile(path, objects);
    for (const auto& object : objects)
        pathIDs.push_back(object.first);
}

bool PathNamePersistentManager::IsObjectAvailable(int32_t instanceID)
{
    const TypeRecord* type = GetStoredClass(instanceID);
    return type != nullptr && type->runtimeTypeIndex != kUnassignedRuntimeTypeIndex && !type->isAbstract;
}

void PathNamePersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Mutex::AutoLock lock(m_MainMutex);
    Object* live = FindRegisteredObject(instanceID);
    if (live != nullptr && !live->IsPersistent())
        return;
    PersistentObjectID id;
    if (m_Remapper->GetPersistentObjectID(instanceID, id))
    {
        if (mode == 1 && id.fileIndex >= 0 && size_t(id.fileIndex) < m_Files.size())
        {
            FileSlot& slot = m_Files[size_t(id.fileIndex)];
            if (slot.destroyedPathIDs == nullptr)
                slot.destroyedPathIDs = std::make_unique<std::vector<int64_t>>();
            if (!IsDestroyed(slot, id.pathID))
                slot.destroyedPathIDs->push_back(id.pathID);
        }
        m_Remapper->Remove(instanceID);
    }
    if (live != nullptr)
        live->SetPersistent(false);
}

// ---- Producing and reading --------------------------------------------------

Object* PathNamePersistentManager::ProduceObject(SerializedFile& file, const SerializedObjectInfo* info, const PersistentObjectID& id, int32_t instanceID,
                                                 int32_t& awaitedScript)
{
    awaitedScript = 0;
    if (info == nullptr)
        info = file.FindObject(id.pathID);
    if (info == nullptr)
        return nullptr;
    const SerializedType& type = file.GetTypes()[size_t(info->typeIndex)];
    const FileSlot& slot = m_Files[size_t(id.fileIndex)];
    const MemLabelId label = slot.hasObjectLabel ? slot.objectLabel : file.GetMemoryLabel();
    Object* object = type.m_Type != nullptr ? Object::Produce(nullptr, type.m_Type, instanceID, label, kCreateObjectFromNonMainThread) : nullptr;
    if (object == nullptr)
    {
        if (type.m_Type == nullptr)
            ErrorString("Could not produce class with NULL type.");
        else
            ErrorString(FormatString("Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build even though it is needed. "
                                     "Try disabling 'Strip Engine Code' in Player Settings.",
                                     type.m_PersistentTypeID)
                            .c_str());
        return nullptr;
    }

    // Whether the object hosts a script is asked only of an object whose type names one.
    const std::vector<ScriptTypeReference>& scripts = file.GetScriptTypes();
    const auto hostsScript = [&] {
        return IsManagedObjectHostClass(object->GetType()) || (s_PersistentScriptHooks.isScriptHost != nullptr && s_PersistentScriptHooks.isScriptHost(object));
    };
    if (type.m_ScriptTypeIndex >= 0 && size_t(type.m_ScriptTypeIndex) < scripts.size() && hostsScript())
    {
        const ScriptTypeReference& reference = scripts[size_t(type.m_ScriptTypeIndex)];
        const int32_t savedLoadingFile = m_LoadingFile;
        m_LoadingFile = id.fileIndex;
        int32_t scriptID = 0;
        LocalFileIDToInstanceID(reference.localFileIndex, reference.pathID, scriptID, kPersistentHoldsMainMutex);
        m_LoadingFile = savedLoadingFile;

        Object* script = FindReadScript(scriptID);
        if (script == nullptr && scriptID != 0)
            awaitedScript = scriptID;
        if (s_PersistentScriptHooks.attachScript != nullptr)
            s_PersistentScriptHooks.attachScript(object, scriptID, script);
    }
    return object;
}

bool PathNamePersistentManager::IsScriptObject(Object* object) const
{
    return object != nullptr && s_PersistentScriptHooks.isScript != nullptr && s_PersistentScriptHooks.isScript(object);
}

Object* PathNamePersistentManager::FindReadScript(int32_t scriptID)
{
    if (scriptID == 0)
        return nullptr;
    Object* script = nullptr;
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        auto pending = Pending().find(scriptID);
        if (pending != Pending().end())
            script = pending->second.completed ? pending->second.object : nullptr;
        else if (Object* taken = FindTakenNotRegistered(scriptID))
            script = taken;
        else
            script = FindRegisteredObject(scriptID);
    }
    return IsScriptObject(script) ? script : nullptr;
}

void PathNamePersistentManager::AttachScriptToWaitingHosts(int32_t scriptID, Object* script)
{
    // Collected first: making an instance may bring more objects into the table.
    std::vector<Object*> hosts;
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        for (auto& entry : Pending())
        {
            if (entry.second.awaitedScript != scriptID)
                continue;
            entry.second.awaitedScript = 0;
            if (!entry.second.completed)
                hosts.push_back(entry.second.object);
        }
    }
    if (s_PersistentScriptHooks.attachScript == nullptr)
        return;
    for (Object* host : hosts)
        s_PersistentScriptHooks.attachScript(host, scriptID, script);
}

Object* PathNamePersistentManager::GetOrProducePendingObject(SerializedFile& file, const PersistentObjectID& id, int32_t instanceID, bool requestLoad)
{
    InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
    return GetOrProducePendingObjectLocked(file, id, instanceID, requestLoad, PendingTable::hash_of(instanceID));
}

Object* PathNamePersistentManager::GetOrProducePendingObjectLocked(SerializedFile& file, const PersistentObjectID& id, int32_t instanceID, bool requestLoad,
                                                                   uint32_t instanceIDHash, const SerializedObjectInfo* info)
{
    PendingTable& pending = Pending();
    auto found = pending.find(instanceID, instanceIDHash);
    if (found != pending.end())
    {
        if (requestLoad)
            found->second.loadRequested = 1;
        return found->second.object;
    }
    // Read and requested already.
    if (Object* taken = FindTakenNotRegistered(instanceID))
        return taken;
    int32_t awaitedScript = 0;
    Object* object = ProduceObject(file, info, id, instanceID, awaitedScript);
    if (object == nullptr)
        return nullptr;
    PendingObject entry;
    entry.object = object;
    entry.awaitedScript = awaitedScript;
    entry.loadRequested = requestLoad ? 1 : 0;
    pending.insert(instanceID, entry, instanceIDHash);
    if (!requestLoad)
        m_MayHoldUnrequested = true;
    return object;
}

Object* PathNamePersistentManager::LoadPendingObject(int32_t instanceID, const PersistentObjectID& id, SerializedFile* file, bool persistent)
{
    if (file == nullptr)
        file = FileForObject(id);
    if (file == nullptr)
        return nullptr;
    Object* object = GetOrProducePendingObject(*file, id, instanceID, true);
    if (object == nullptr)
        return nullptr;
    PendingRead read{object, instanceID, PendingTable::hash_of(instanceID)};
    ReadPendingObject(*file, id, persistent, read);
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        CompletePendingObjectLocked(read);
    }
    if (IsScriptObject(object))
        AttachScriptToWaitingHosts(instanceID, object);
    return object;
}

void PathNamePersistentManager::ReadPendingObject(SerializedFile& file, const PersistentObjectID& id, bool persistent, PendingRead& read)
{
    const int32_t savedLoadingFile = m_LoadingFile;
    m_LoadingFile = id.fileIndex;
    if (read.info != nullptr)
        read.inBounds = file.ReadObject(*read.info, kLoadModePersistentManager, persistent, read.countPersistence, &read.storedTree, &read.checkedRead,
                                        *read.object, read.cursor);
    else
        read.inBounds = file.ReadObject(id.pathID, kLoadModePersistentManager, persistent, &read.storedTree, &read.checkedRead, *read.object);
    m_LoadingFile = savedLoadingFile;
}

void PathNamePersistentManager::CompletePendingObjectLocked(const PendingRead& read)
{
    // An object read in bounds while no read has run out leaves the set alone.
    if (!read.inBounds || !m_OutOfBoundsReads.empty())
        NoteReadBounds(read.instanceID, read.inBounds);
    read.object->ApplyQualitySettings();
    PendingTable& pending = Pending();
    auto found = pending.find(read.instanceID, read.instanceIDHash);
    if (found != pending.end())
    {
        found->second.storedTree = read.storedTree;
        found->second.readWithTypeTree = read.checkedRead ? 1 : 0;
        found->second.completed = 1;
    }
}

Object* PathNamePersistentManager::LoadObjectNoIntegrate(int32_t instanceID, int lockFlags)
{
    {
        ScopedLock integration(m_IntegrationMutex, (lockFlags & kPersistentHoldsIntegrationMutex) != 0);
        auto found = Pending().find(instanceID);
        if (found != Pending().end() && found->second.loadRequested)
            return found->second.object;
        if (found == Pending().end())
            if (Object* taken = FindTakenNotRegistered(instanceID))
                return taken;
    }
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    PersistentObjectID id;
    if (!m_Remapper->GetPersistentObjectID(instanceID, id))
        return nullptr;
    return LoadPendingObject(instanceID, id, nullptr, true);
}

Object* PathNamePersistentManager::ReadObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // An object already loaded is never read a second time.
    if (Object* live = FindRegisteredObject(instanceID))
        return live;

    Object* integrated = nullptr;
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        auto found = Pending().find(instanceID);
        if (found != Pending().end() && found->second.completed)
        {
            integrated = found->second.object;
            Pending().erase(found);
        }
        else if (found == Pending().end())
            integrated = TakeWaitingFromRun(instanceID);
        if (integrated != nullptr)
            integrated->RegisterLocked();
    }
    if (integrated != nullptr)
    {
        LoadIntegrationQueue::IntegrateObject(integrated, kActivateAwakeFromLoad);
        return integrated;
    }

    // A read on another thread holds this mutex until its batch is done.
    Mutex::AutoLock lock(m_MainMutex);
    if (m_LoadingFile != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObjectNoIntegrate(instanceID, kPersistentHoldsMainMutex);
    if (object != nullptr)
        LoadRemainingAndIntegrate(kPersistentHoldsMainMutex);
    return object;
}

Object* PathNamePersistentManager::ReadObjectThreaded(int32_t instanceID, int lockFlags)
{
    if (instanceID == 0)
        return nullptr;
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    if (Object* live = FindRegisteredObject(instanceID))
        return live;
    {
        ScopedLock integration(m_IntegrationMutex, (lockFlags & kPersistentHoldsIntegrationMutex) != 0);
        auto found = Pending().find(instanceID);
        if (found != Pending().end())
            return found->second.object;
        // Asked before the registry: an object of the run is registered before it stops
        // waiting, and once this hold ends it may be registered without the lock.
        if (Object* taken = FindTakenNotRegistered(instanceID))
            return taken;
        // Integrated on the main thread since the registry was asked: it left the table
        // only once registered.
        if (Object* live = FindRegisteredObject(instanceID))
            return live;
    }
    PersistentObjectID id;
    if (!m_Remapper->GetPersistentObjectID(instanceID, id))
        return nullptr;
    SerializedFile* file = FileForObject(id);
    return file != nullptr ? GetOrProducePendingObject(*file, id, instanceID, false) : nullptr;
}

void PathNamePersistentManager::NoteReadBounds(int32_t instanceID, bool inBounds)
{
    if (inBounds)
        m_OutOfBoundsReads.erase(instanceID);
    else
        m_OutOfBoundsReads.insert(instanceID);
}

bool PathNamePersistentManager::DidReadRunOutOfBounds(int32_t instanceID)
{
    InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
    return m_OutOfBoundsReads.count(instanceID) != 0;
}

bool PathNamePersistentManager::IsPendingOrRegistered(int32_t instanceID)
{
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        if (Pending().contains(instanceID) || FindTakenNotRegistered(instanceID) != nullptr)
            return true;
    }
    return FindRegisteredObject(instanceID) != nullptr;
}

void PathNamePersistentManager::LoadRemainingPendingObjects(int lockFlags)
{
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    // (is a script asset, instance ID) of the round's objects.
    std::vector<std::pair<bool, int32_t>> found;
    found.reserve(100);
    std::vector<std::tuple<bool, PersistentObjectID, int32_t>> batch;
    for (;;)
    {
        found.clear();
        {
            InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
            // Every entry made since the last walk was made to be loaded: nothing to find.
            if (!m_MayHoldUnrequested)
                break;
            m_MayHoldUnrequested = false;
            for (auto& entry : Pending())
            {
                if (entry.second.loadRequested)
                    continue;
                // Marked now, so an entry whose file has gone cannot bring the same
                // round back forever.
                entry.second.loadRequested = 1;
                found.emplace_back(IsScriptObject(entry.second.object), entry.first);
            }
        }
        if (found.empty())
            break;
        batch.clear();
        for (const auto& [isScript, instanceID] : found)
        {
            PersistentObjectID id;
            if (m_Remapper->GetPersistentObjectID(instanceID, id))
                batch.emplace_back(!isScript, id, instanceID);
        }
        // Script assets first, so that the hosts waiting for them have their instances
        // before any other object of the round reads a field naming one; then in stored
        // order.
        std::sort(batch.begin(), batch.end());
        for (const auto& [notScript, id, instanceID] : batch)
            LoadPendingObject(instanceID, id, nullptr, true);
    }
}

void PathNamePersistentManager::LoadRemainingAndIntegrate(int lockFlags)
{
    // The main mutex first, so that the integration mutex is never held while the
    // main one is being waited for.
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    for (;;)
    {
        {
            InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
            if (Pending().empty())
                break;
        }
        LoadRemainingPendingObjects(kPersistentHoldsMainMutex);
        IntegrateAllPendingObjects();
    }
}

// ---- Batch loads ------------------------------------------------------------

void PathNamePersistentManager::LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress, bool sort, int lockFlags)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    std::vector<std::pair<PersistentObjectID, int32_t>> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        int32_t instanceID = instanceIDs[i];
        PersistentObjectID id;
        if (instanceID != 0 && (IsPendingOrRegistered(instanceID) || !m_Remapper->GetPersistentObjectID(instanceID, id)))
            instanceID = 0;
        entries.emplace_back(instanceID != 0 ? id : PersistentObjectID(), instanceID);
    }
    if (sort)
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, instanceID] : entries)
    {
        Object* object = instanceID != 0 ? LoadPendingObject(instanceID, id, nullptr, true) : nullptr;
        if (progress != nullptr)
            progress->Step(object);
    }
    LoadRemainingPendingObjects(kPersistentHoldsMainMutex);
}

void PathNamePersistentManager::LoadObjects(const int32_t* instanceIDs, int count)
{
    Mutex::AutoLock lock(m_MainMutex);
    LoadObjects(instanceIDs, count, nullptr, true, kPersistentHoldsMainMutex);
    IntegrateAllPendingObjects();
}

bool PathNamePersistentManager::LoadFileCompletely(const char* path, const int64_t* pathIDs, int32_t* instanceIDs, int count, int flags, LoadProgress* progress, int lockFlags)
{
    ScopedLock lock(m_MainMutex, (lockFlags & kPersistentHoldsMainMutex) != 0);
    const bool savedLoadDependencies = m_LoadDependencies;
    if (flags & kLoadFileDependencies)
        m_LoadDependencies = true;

    const int32_t fileIndex = InsertPathName(path, true);
    // Whole files are read front to back through large blocks. A file not open yet is
    // opened through them, so that its tables and its objects come from one read; after
    // the load it reads on demand as a file opened for one object does.
    const bool openedHere = fileIndex >= 0 && m_Files[size_t(fileIndex)].file == nullptr;
    SerializedFile* file = fileIndex >= 0 ? GetSerializedFile(fileIndex, openedHere ? kWholeFileReadBlockSize : kOnDemandReadBlockSize) : nullptr;
    if (file == nullptr)
    {
        m_LoadDependencies = savedLoadDependencies;
        return false;
    }
    // Kept alive through callbacks that might close it.
    file->Retain();

    std::unique_ptr<CacheReaderBase> ownReader =
        openedHere ? nullptr
                   : file->ExchangeProvider(std::make_unique<FileCacherRead>(file->GetMemoryLabel(), file->GetProvider()->GetPathName(), kWholeFileReadBlockSize, false));
    const auto putBackOwnReader = [&] {
        if (ownReader == nullptr)
            ownReader = std::make_unique<FileCacherRead>(file->GetMemoryLabel(), file->GetProvider()->GetPathName(), kOnDemandReadBlockSize, false);
        file->ExchangeProvider(std::move(ownReader));
    };

    std::vector<int64_t> allPathIDs;
    std::vector<int32_t> ownInstanceIDs;
    // Each listed object's entry in the file's table, found once for its production and
    // its read (null for a path ID the file does not hold).
    std::vector<const SerializedObjectInfo*> infos;
    if (count == -1)
    {
        const FileSlot& slot = m_Files[size_t(fileIndex)];
        const bool anyDestroyed = slot.destroyedPathIDs != nullptr && !slot.destroyedPathIDs->empty();
        for (const SerializedObjectInfo& info : file->GetObjects())
        {
            const TypeRecord* type = file->GetTypes()[size_t(info.typeIndex)].m_Type;
            if (type != nullptr && type->factory != nullptr && !(anyDestroyed && IsDestroyed(slot, info.pathID)))
            {
                allPathIDs.push_back(info.pathID);
                infos.push_back(&info);
            }
        }
        pathIDs = allPathIDs.data();
        count = int(allPathIDs.size());
        if (progress != nullptr)
            progress->total += float(count);
        instanceIDs = nullptr;
    }
    if (count < 0)
        count = 0;
    if (infos.size() != size_t(count))
    {
        infos.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            infos[size_t(i)] = file->FindObject(pathIDs[i]);
    }
    if (instanceIDs == nullptr)
    {
        ownInstanceIDs.assign(size_t(count), 0);
        instanceIDs = ownInstanceIDs.data();
    }

    bool preallocated = false;
    if (flags & kLoadFilePreallocateIDs)
    {
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, pathIDs[i]);
        preallocated = m_Remapper->PreallocateRange(fileIndex, largest);
        if (!preallocated)
        {
            // Refused with its error: nothing is loaded, and the caller learns it.
            putBackOwnReader();
            file->Release();
            m_LoadDependencies = savedLoadDependencies;
            return false;
        }
    }
    if (preallocated)
    {
        m_Remapper->GetInstanceIDs(fileIndex, pathIDs, size_t(count), instanceIDs);
        // Room in the pending table for the whole pass, as below.
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        Pending().reserve(size_t(count));
    }
    else
    {
        // Objects already pending or registered are not loaded again. The pending table and
        // the registry are locked once for the whole pass (in the order the object
        // production takes them) rather than once per object.
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        int64_t largest = 0;
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, pathIDs[i]);
        m_Remapper->ReserveForNewIDsOfFile(fileIndex, largest, size_t(count));
        Pending().reserve(size_t(count));
        const bool registry = IsObjectModelInitialized();
        if (registry)
            InstanceIDMap::Lock();
        // An ID made by this pass is past every ID the pending table was given, and one past
        // the highest registered ID is not looked up (only an object registered by hand can
        // hold an ID the remapper makes only now).
        const int32_t highestBefore = m_Remapper->GetHighestInstanceID();
        const int32_t highestRegistered = registry ? Object::GetHighestRegisteredInstanceID() : 0;
        m_Remapper->GetInstanceIDs(fileIndex, pathIDs, size_t(count), instanceIDs);
        PendingTable& pending = Pending();
        for (int i = 0; i < count; ++i)
        {
            const int32_t instanceID = instanceIDs[i];
            const bool made = instanceID > highestBefore;
            const bool present = instanceID != 0 && ((!made && (pending.contains(instanceID) || FindTakenNotRegistered(instanceID) != nullptr)) ||
                                                     (registry && instanceID <= highestRegistered && Object::IDToPointer(instanceID) != nullptr));
            instanceIDs[i] = present ? 0 : instanceID;
        }
        if (registry)
            InstanceIDMap::Unlock();
    }
    // The file's script assets are read first, so that every script host of the file has
    // its instance before any object reads a field naming one; the rest in the listed
    // order.
    std::vector<int> readOrder(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        readOrder[size_t(i)] = i;
    if (s_PersistentScriptHooks.isScriptClass != nullptr)
    {
        const auto isScriptAsset = [&](int i) {
            const SerializedObjectInfo* info = infos[size_t(i)];
            const TypeRecord* type = info != nullptr ? file->GetTypes()[size_t(info->typeIndex)].m_Type : nullptr;
            return type != nullptr && s_PersistentScriptHooks.isScriptClass(type);
        };
        std::stable_partition(readOrder.begin(), readOrder.end(), isScriptAsset);
    }
    // Each object is read as LoadPendingObject reads it, except that its read is completed
    // under the same hold of the integration mutex that produces the next object: one
    // round trip of the mutex an object instead of two. A script asset is completed on its
    // own, so that the hosts waiting for it have it before the next object is produced;
    // each object's progress step comes before the next object is read.
    // The objects this loop makes persistent, counted at once after it.
    uint32_t madePersistent = 0;
    // The fast reads go through one cursor, which keeps the file's block locked from one
    // object in it to the next.
    SerializedFileReadCursor cursor;
    PendingRead previous{};
    bool previousRead = false;
    Object* previousObject = nullptr;
    // Each ID is hashed once for its prefetch, production and completion.
    int32_t prefetchedID = 0;
    uint32_t prefetchedHash = 0;
    for (size_t k = 0; k <= readOrder.size(); ++k)
    {
        const int i = k < readOrder.size() ? readOrder[k] : -1;
        const bool produce = i >= 0 && instanceIDs[i] != 0;
        const uint32_t hash = !produce ? 0 : instanceIDs[i] == prefetchedID ? prefetchedHash : PendingTable::hash_of(instanceIDs[i]);
        if (previousRead && IsScriptObject(previous.object))
        {
            {
                InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
                CompletePendingObjectLocked(previous);
            }
            AttachScriptToWaitingHosts(previous.instanceID, previous.object);
            previousRead = false;
        }
        Object* object = nullptr;
        if (previousRead || produce)
        {
            InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
            if (previousRead)
                CompletePendingObjectLocked(previous);
            if (produce)
                object = GetOrProducePendingObjectLocked(*file, PersistentObjectID{fileIndex, pathIDs[i]}, instanceIDs[i], true, hash, infos[size_t(i)]);
            // The next object's pending slot, which its production writes, loads while this
            // object is read.
            if (k + 1 < readOrder.size() && instanceIDs[readOrder[k + 1]] != 0)
            {
                prefetchedID = instanceIDs[readOrder[k + 1]];
                prefetchedHash = PendingTable::hash_of(prefetchedID);
                m_PendingEntries.prefetch_hash(prefetchedHash);
            }
        }
        if (k > 0 && progress != nullptr)
            progress->Step(previousObject);
        previousRead = object != nullptr;
        previousObject = object;
        if (object != nullptr)
        {
            previous = PendingRead{object, instanceIDs[i], hash};
            previous.info = infos[size_t(i)];
            previous.countPersistence = false;
            previous.cursor = &cursor;
            ReadPendingObject(*file, PersistentObjectID{fileIndex, pathIDs[i]}, !preallocated, previous);
            madePersistent += preallocated ? 0u : 1u;
        }
    }
    cursor.Release();
    Object::CountPersistenceChanges(madePersistent);
    LoadRemainingPendingObjects(kPersistentHoldsMainMutex);
    if (preallocated)
        m_Remapper->ClearRange();

    putBackOwnReader();
    file->Release();
    m_LoadDependencies = savedLoadDependencies;
    return true;
}

bool PathNamePersistentManager::LoadFileCompletelyAndIntegrate(const char* path)
{
    Mutex::AutoLock lock(m_MainMutex);
    const bool loaded = LoadFileCompletely(path, nullptr, nullptr, -1, 0, nullptr, kPersistentHoldsMainMutex);
    IntegrateAllPendingObjects();
    return loaded;
}

bool PathNamePersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t instanceID = object->GetInstanceID();
    PersistentObjectID id;
    if (!m_Remapper->GetPersistentObjectID(instanceID, id))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = FileForObject(id);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    const int32_t savedLoadingFile = m_LoadingFile;
    m_LoadingFile = id.fileIndex;
    const bool inBounds = file->ReadObject(id.pathID, kLoadModePersistentManager, true, nullptr, nullptr, *object);
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        NoteReadBounds(instanceID, inBounds);
    }
    object->ApplyQualitySettings();
    m_LoadingFile = savedLoadingFile;
    LoadIntegrationQueue::IntegrateObject(object, kActivateAwakeFromLoad);
    LoadRemainingAndIntegrate(kPersistentHoldsMainMutex);
    return true;
}

// ---- Integration ------------------------------------------------------------

void PathNamePersistentManager::IntegrateAllPendingObjects()
{
    LoadIntegrationQueue queue(kMemTempAlloc);
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        for (auto& entry : Pending())
            queue.Add(entry.second.object);
        Pending().clear();
        for (uint32_t i = 0; i < m_RunLength; ++i)
            if (Object* waiting = TakeWaitingFromRun(m_Run[i].instanceID))
                queue.Add(waiting);
        // Registered in the same hold, so that a lookup on another thread finds each object
        // pending or registered, never neither (and reads no second copy); the hooks run
        // outside the lock.
        queue.RegisterAll();
    }
    queue.IntegrateAll(kActivateAwakeFromLoad);
}

void PathNamePersistentManager::IntegratePendingObject(int32_t instanceID)
{
    Object* object = nullptr;
    auto found = Pending().find(instanceID);
    if (found != Pending().end() && found->second.completed)
    {
        object = found->second.object;
        Pending().erase(found);
    }
    else if (found == Pending().end())
        object = TakeWaitingFromRun(instanceID);
    if (object != nullptr)
        object->RegisterLocked();
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        LoadIntegrationQueue::IntegrateObject(object, kActivateAwakeFromLoad);
}

void PathNamePersistentManager::TakeIntegrationRun(const IntegrationRecord* records, uint32_t count, uint64_t available)
{
    // How many records ahead of the one taken the pending slot and the object are asked for.
    constexpr uint64_t kLookAhead = 8;
    DebugAssertMsg(CountWaitingInRun() == 0, "a run begun before the previous one was integrated");
    DebugAssertMsg(count <= kMaxIntegrationRun && count <= available, "an integration run longer than its room or its records");
    // Until the next sweep only this function reads the table, and it inserts nothing, so
    // the entries it leaves there stay where they are and the list cannot outgrow the table.
    if (m_TakenEntries.capacity() < m_PendingEntries.size())
        m_TakenEntries.reserve(m_PendingEntries.size());
    uint32_t length = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The objects were last touched on the loading thread. The later one is only
        // prefetched, never read: it may still be being read there, or be gone. Its header,
        // which registering reads, and its first fields, which the after-load hook most often
        // writes.
        if (i + kLookAhead < available)
        {
            const IntegrationRecord& later = records[i + kLookAhead];
            m_PendingEntries.prefetch_hash(later.instanceIDHash);
            if (later.object != nullptr)
            {
                __builtin_prefetch(later.object, 1, 3);
                __builtin_prefetch(reinterpret_cast<const char*>(later.object) + 64, 1, 3);
            }
        }
        const IntegrationRecord& record = records[i];
        auto found = m_PendingEntries.find(record.instanceID, record.instanceIDHash);
        if (found == m_PendingEntries.end() || !found->second.completed)
            continue;
        RunEntry& entry = m_Run[length++];
        entry.object = found->second.object;
        entry.instanceID = record.instanceID;
        entry.instanceIDHash = record.instanceIDHash;
        entry.waiting.store(true, std::memory_order_relaxed);
        // Left in the table until a sweep erases it (unmarked as completed, so that an ID
        // queued twice finds nothing the second time): erasing it here wrote its control
        // byte and entry once an object, where a table the runs empty is cleared at once.
        found->second.completed = 0;
        m_TakenEntries.push_back(found);
    }
    if (!m_TakenEntries.empty() && m_TakenEntries.size() == m_PendingEntries.size())
        EraseTakenEntries();
    m_RunLength = length;
    m_RunNext = 0;
    m_RunThread = reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
    m_IntegrationMutex.Unlock();
}

void PathNamePersistentManager::IntegrateRun()
{
    // The pending table and the registry hash an ID alike: each ID is hashed once for both.
    static_assert(std::is_same_v<PendingTable::hasher, Object::InstanceIDHash>, "the pending table's hashes are handed to the registry");
    // How many entries ahead the registry's slot is brought into the cache.
    constexpr uint32_t kRegistryLookAhead = 8;
    // The cursor is the manager's, so that a step entered again from a hook goes on where
    // the hook's step stood, and the outer one finds the run done when the hook returns.
    while (m_RunNext < m_RunLength)
    {
        const uint32_t index = m_RunNext++;
        RunEntry& entry = m_Run[index];
        // Taken by another path meanwhile.
        if (!entry.waiting.load(std::memory_order_relaxed))
            continue;
        const RunEntry& later = m_Run[std::min(index + kRegistryLookAhead, m_RunLength - 1)];
        Object* object = entry.object;
        object->RegisterLocked(later.instanceID, entry.instanceIDHash, later.instanceIDHash);
        // From here a lookup finds it registered.
        entry.waiting.store(false, std::memory_order_release);
        LoadIntegrationQueue::IntegrateObject(object, kActivateAwakeFromLoad);
    }
}

void PathNamePersistentManager::EraseTakenEntries()
{
    // Clearing writes a control byte a slot; for a few entries in a large table erasing
    // them one by one writes less.
    if (m_TakenEntries.size() == m_PendingEntries.size() && m_TakenEntries.size() * 16 >= m_PendingEntries.bucket_count())
        m_PendingEntries.clear();
    else
        for (PendingTable::iterator taken : m_TakenEntries)
            m_PendingEntries.erase(taken);
    m_TakenEntries.clear();
}

Object* PathNamePersistentManager::FindWaitingInRun(int32_t instanceID)
{
    for (uint32_t i = 0; i < m_RunLength; ++i)
        if (m_Run[i].instanceID == instanceID && m_Run[i].waiting.load(std::memory_order_acquire))
            return m_Run[i].object;
    return nullptr;
}

Object* PathNamePersistentManager::TakeWaitingFromRun(int32_t instanceID)
{
    // The run's thread registers its objects without the lock, so only that thread can take
    // one before its turn; on another thread it is as if the run had come first.
    if (m_RunThread != reinterpret_cast<uintptr_t>(__builtin_thread_pointer()))
        return nullptr;
    for (uint32_t i = 0; i < m_RunLength; ++i)
        if (m_Run[i].instanceID == instanceID && m_Run[i].waiting.load(std::memory_order_relaxed))
        {
            m_Run[i].waiting.store(false, std::memory_order_relaxed);
            return m_Run[i].object;
        }
    return nullptr;
}

Object* PathNamePersistentManager::FindTakenNotRegistered(int32_t instanceID)
{
    if (Object* waiting = FindWaitingInRun(instanceID))
        return waiting;
    if (m_Extracted.empty())
        return nullptr;
    auto extracted = m_Extracted.find(instanceID);
    return extracted != m_Extracted.end() ? extracted->second : nullptr;
}

size_t PathNamePersistentManager::CountWaitingInRun()
{
    size_t waiting = 0;
    for (uint32_t i = 0; i < m_RunLength; ++i)
        waiting += m_Run[i].waiting.load(std::memory_order_acquire) ? 1 : 0;
    return waiting;
}

Object* PathNamePersistentManager::GetCompletedPendingObject(int32_t instanceID)
{
    InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
    auto found = Pending().find(instanceID);
    if (found == Pending().end())
        return FindTakenNotRegistered(instanceID);
    return found->second.completed ? found->second.object : nullptr;
}

void PathNamePersistentManager::ExtractPendingObjects(const int32_t* instanceIDs, size_t count, LoadIntegrationQueue& queue, int lockFlags)
{
    ScopedLock integration(m_IntegrationMutex, (lockFlags & kPersistentHoldsIntegrationMutex) != 0);
    queue.Reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t instanceID = instanceIDs[i];
        Object* object = nullptr;
        auto found = Pending().find(instanceID);
        if (found != Pending().end())
        {
            object = found->second.object;
            Pending().erase(found);
        }
        else
            object = TakeWaitingFromRun(instanceID);
        if (object == nullptr)
            continue;
        queue.Add(object);
        m_Extracted.insert(instanceID, object);
    }
}

void PathNamePersistentManager::ForgetExtracted(const LoadIntegrationQueue& queue)
{
    for (int32_t group = 0; group < kIntegrationGroupCount; ++group)
        for (const LoadIntegrationQueue::Entry& entry : queue.GetGroup(group))
            m_Extracted.erase(entry.instanceID);
}

void PathNamePersistentManager::RegisterExtractedObjects(LoadIntegrationQueue& queue)
{
    InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
    queue.RegisterAll();
    ForgetExtracted(queue);
}

void PathNamePersistentManager::DestroyExtractedObjects(LoadIntegrationQueue& queue)
{
    {
        InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
        ForgetExtracted(queue);
    }
    // Freed outside the lock, which ranks after the main mutex: an object's destructor may
    // take either.
    queue.DestroyAllUnregistered();
}

void PathNamePersistentManager::CollectPendingInstanceIDs(std::vector<int32_t>& instanceIDs, int lockFlags, std::vector<const Object*>* objects)
{
    ScopedLock integration(m_IntegrationMutex, (lockFlags & kPersistentHoldsIntegrationMutex) != 0);
    LoadIntegrationQueue queue(kMemTempAlloc);
    for (auto& entry : Pending())
        queue.Add(entry.second.object);
    for (uint32_t i = 0; i < m_RunLength; ++i)
        if (m_Run[i].waiting.load(std::memory_order_acquire))
            queue.Add(m_Run[i].object);
    for (int32_t group = 0; group < kIntegrationGroupCount; ++group)
        for (const LoadIntegrationQueue::Entry& entry : queue.GetGroup(group))
        {
            instanceIDs.push_back(entry.instanceID);
            if (objects != nullptr)
                objects->push_back(entry.object);
        }
}

size_t PathNamePersistentManager::GetPendingObjectCount()
{
    InlineRecursiveMutex::AutoLock integration(m_IntegrationMutex);
    return Pending().size() + CountWaitingInRun();
}

// ---- Files ------------------------------------------------------------------

void PathNamePersistentManager::UnloadUnusedFiles()
{
    Mutex::AutoLock lock(m_MainMutex);
    int unloaded = 0;
    int kept = 0;
    for (size_t index = 0; index < m_Files.size(); ++index)
    {
        FileSlot& slot = m_Files[index];
        if (slot.file == nullptr)
            continue;
        if (slot.file->GetKeepFlag(0) || slot.file->GetKeepFlag(1) || (slot.destroyedPathIDs != nullptr && !slot.destroyedPathIDs->empty()))
        {
            ++kept;
            continue;
        }
        slot.file->Release();
        slot.file = nullptr;
        slot.destroyedPathIDs.reset();
        ClearNameSpaces(int32_t(index));
        ++unloaded;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, kept);
}

void PathNamePersistentManager::CloseFile(const char* path, bool forgetDestroyed)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int32_t index = InsertPathName(path, false);
    if (index < 0)
        return;
    FileSlot& slot = m_Files[size_t(index)];
    if (slot.file != nullptr)
        slot.file->Release();
    slot.file = nullptr;
    if (forgetDestroyed)
        slot.destroyedPathIDs.reset();
    ClearNameSpaces(index);
}

// ---- The process-wide instance ----------------------------------------------

void InitPersistentManager()
{
    if (s_PersistentManager != nullptr)
        return;
    s_PersistentManager = NuvroNew<PathNamePersistentManager>(kMemManager, kMemManager);
    SetPersistentManager(s_PersistentManager);
    RegisterBuiltinTypeConverters();
}

void CleanupPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    SetPersistentManager(nullptr);
    NuvroDelete(s_PersistentManager, kMemManager);
    s_PersistentManager = nullptr;
}

PathNamePersistentManager* GetPathNamePersistentManager()
{
    return s_PersistentManager;
}
