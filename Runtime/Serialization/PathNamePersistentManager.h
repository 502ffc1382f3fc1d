#pragma once
// The persistent manager: the one place where objects stored in serialized files
// become engine objects. Every file path gets a global file index (paths that differ
// only in ASCII case share one), files open on demand, every stored object gets a
// stable positive even instance ID, and objects are produced unregistered, read on
// the loading thread into the pending table and registered and told that they were
// loaded on the main thread.
//
// Locks, always taken in this order: the main mutex (files, name spaces, remapper,
// path registry, remaps, the loading-file marker), the integration mutex (pending
// table), then the object registry's lock. LockFlags tell an operation which of the
// first two its caller already holds.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Concurrency/InlineRecursiveMutex.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/Remapper.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/HashMap.h"

class LoadIntegrationQueue;
class Object;
struct IntegrationRecord;
class SerializedFile;
class TypeTree;
class SerializedFileReadCursor;
struct SerializedObjectInfo;
struct TypeRecord;

enum PersistentLockFlags : int
{
    kPersistentLockNone = 0,
    kPersistentHoldsMainMutex = 1,
    kPersistentHoldsIntegrationMutex = 2,
};

enum LoadFileCompletelyFlags : int
{
    // Instance IDs are computed from a range reserved for the file; the objects are
    // loaded as not persistent and enter no remapper map.
    kLoadFilePreallocateIDs = 1,
    // Every reference converted while reading also produces and queues its object.
    kLoadFileDependencies = 2,
};

// The built-in resource files, recognised ignoring ASCII case.
inline constexpr const char* kDefaultResourcesPath = "library/nuvro default resources";
inline constexpr const char* kEditorResourcesPath = "library/nuvro editor resources";

// Block sizes of the file reader: files opened on demand, and whole-file loads.
inline constexpr uint64_t kOnDemandReadBlockSize = 7168;
inline constexpr uint64_t kWholeFileReadBlockSize = 1048576;

// Progress of a batch load, given by its caller.
struct LoadProgress
{
    typedef void (*ObjectLoadedCallback)(Object* object, void* userData);

    float* progress = nullptr; // may be null
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<std::pair<ObjectLoadedCallback, void*>> callbacks;

    // After each object of a batch; callbacks run only when an object was read.
    void Step(Object* object);
};

// What the manager needs of the script host when it produces an object whose stored
// type names a script. An object hosts a script when IsManagedObjectHostClass
// (LoadIntegrationQueue.h) says so of its class or isScriptHost of the object. Without
// hooks nothing is attached.
//
// A host gets its script instance when it is produced, before any object of the load
// reads its fields, so a field naming the host finds its instance whichever of the two
// is stored or read first. A host produced before its script asset is read is given the
// script as soon as the asset is read; loads read script assets before other objects.
struct PersistentManagerScriptHooks
{
    // The object is a script asset.
    bool (*isScript)(Object* object) = nullptr;
    // Objects of the class are script assets (read first in a load).
    bool (*isScriptClass)(const TypeRecord* type) = nullptr;
    // The object hosts a script instance.
    bool (*isScriptHost)(Object* object) = nullptr;
    // Records the script's instance ID in the host's managed reference and creates the
    // script instance for it. The script is the read asset, or null while it is not
    // read yet (the call is then made again once it is).
    void (*attachScript)(Object* host, int32_t scriptInstanceID, Object* script) = nullptr;
};
void SetPersistentManagerScriptHooks(const PersistentManagerScriptHooks& hooks);
void ResetPersistentManagerScriptHooks();

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label = kMemManager);
    ~PathNamePersistentManager() override;
    PathNamePersistentManager(const PathNamePersistentManager&) = delete;
    PathNamePersistentManager& operator=(const PathNamePersistentManager&) = delete;

    // Path registry. -1 for an unknown path when create is false.
    int32_t InsertPathName(const char* path, bool create);
    // The path as first registered; empty for an unknown index.
    core::string PathIDToPathName(int32_t index);
    // An empty target removes the remap.
    void SetPathRemap(const char* from, const char* to);
    // The open file of the path (opened on demand), else null.
    SerializedFile* FindSerializedFile(const char* path, int lockFlags = kPersistentLockNone);

    // Identifiers and instance IDs.
    int32_t GetInstanceIDFromPathAndPathID(const char* path, int64_t pathID);
    // Local file ID 0 is the file being read; others go through its external table.
    void LocalFileIDToInstanceID(int32_t localFileID, int64_t pathID, int32_t& instanceID, int lockFlags);
    LocalSerializedObjectIdentifier InstanceIDToLocalFileID(int32_t instanceID);
    bool InstanceIDToPersistentObjectID(int32_t instanceID, PersistentObjectID& id);
    // The class recorded in the file for the object, without loading it; else null.
    const TypeRecord* GetStoredClass(int32_t instanceID);
    void GetStoredClasses(const int32_t* instanceIDs, size_t count, std::vector<const TypeRecord*>& classes);
    void GetStoredClassesAndIDs(const int32_t* instanceIDs, size_t count, std::vector<const TypeRecord*>& classes, std::vector<PersistentObjectID>& ids);
    // Path IDs of the file's objects whose class can be produced, without destroyed ones.
    void GetPathIDsOfFile(const char* path, std::vector<int64_t>& pathIDs);
    void GetPathIDsAndClassesOfFile(const char* path, std::vector<std::pair<int64_t, const TypeRecord*>>& objects);
    bool IsObjectAvailable(int32_t instanceID);
    // Mode 1: the object is being destroyed and must not be loaded again.
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;

    // Loading.
    Object* ReadObject(int32_t instanceID) override;
    Object* ReadObjectThreaded(int32_t instanceID, int lockFlags);
    Object* LoadObjectNoIntegrate(int32_t instanceID, int lockFlags);
    void LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress, bool sort, int lockFlags);
    // Loads the listed objects of the file (all of them for count -1) into the pending
    // table. False when the file cannot be opened.
    bool LoadFileCompletely(const char* path, const int64_t* pathIDs, int32_t* instanceIDs, int count, int flags, LoadProgress* progress, int lockFlags);
    bool LoadFileCompletelyAndIntegrate(const char* path);
    void LoadRemainingPendingObjects(int lockFlags);
    void LoadRemainingAndIntegrate(int lockFlags);
    bool ReloadFromDisk(Object* object);

    // Integration, on the main thread.
    void IntegrateAllPendingObjects();
    // True when the integration mutex was taken; IntegratePendingObject and TakeIntegrationRun
    // release it.
    bool TryLockIntegration() { return m_IntegrationMutex.TryLock(); }
    // One object, pending or waiting in the integration run (nothing for an ID with neither).
    void IntegratePendingObject(int32_t instanceID);
    // An ID with its hash in the pending table (which the registry shares), made where the
    // ID is queued so that the integrating thread does not hash it again.
    struct IntegrationKey
    {
        int32_t instanceID;
        uint32_t hash;
    };
    static IntegrationKey MakeIntegrationKey(int32_t instanceID) { return {instanceID, PendingTable::hash_of(instanceID)}; }
    // A step integrating a run of objects from its queue takes them out of the pending table
    // under one hold of the integration mutex (TryLockIntegration, TakeIntegrationRun), and
    // IntegrateRun then registers them one at a time, each followed by its after-load hook
    // outside the locks. Until it is registered, an object of the run counts as pending for
    // every lookup, and an integrating path on the run's thread may take it before its turn.
    static constexpr uint32_t kMaxIntegrationRun = 32;
    // Called holding the integration mutex (TryLockIntegration), which it releases, once the
    // previous run is integrated: takes the completed pending objects of the first count
    // records into the run, in order (an ID queued twice finds nothing the second time). The
    // records up to available are those integrated next: the pending slots and the objects of
    // those a few records later are brought into the cache meanwhile.
    void TakeIntegrationRun(const IntegrationRecord* records, uint32_t count, uint64_t available);
    // Main thread, no lock held: integrates what is left of the run in its order (also a run
    // whose step was entered again by one of its hooks).
    void IntegrateRun();
    Object* GetCompletedPendingObject(int32_t instanceID);
    // Takes the listed objects out of the pending table into the queue, whose caller registers
    // them through RegisterExtractedObjects: until then every lookup still finds them as
    // loading objects, and no other path takes them.
    void ExtractPendingObjects(const int32_t* instanceIDs, size_t count, LoadIntegrationQueue& queue, int lockFlags);
    // Registers the objects of a queue ExtractPendingObjects filled (RegisterAll) in one hold of
    // the integration mutex, where they stop counting as extracted.
    void RegisterExtractedObjects(LoadIntegrationQueue& queue);
    // Frees the objects of such a queue that will never be registered (a load given up before
    // its integration): they stop counting as extracted in one hold of the integration mutex,
    // so that no lookup finds them afterwards, and are freed after it. The queue is left empty.
    void DestroyExtractedObjects(LoadIntegrationQueue& queue);
    // Appends the pending instance IDs in integration order, leaving them pending, and
    // when asked their objects at the same positions.
    void CollectPendingInstanceIDs(std::vector<int32_t>& instanceIDs, int lockFlags, std::vector<const Object*>* objects = nullptr);
    size_t GetPendingObjectCount();

    // Files.
    void UnloadUnusedFiles();
    void CloseFile(const char* path, bool forgetDestroyed);
    // Result of the last attempt to open the file of the index (0 before any).
    int32_t GetLoadResult(int32_t fileIndex);
    // The label the file's objects are produced with from now on (the file's own until
    // set); kept while the file is closed. Nothing for a path never registered.
    void SetFileMemoryLabel(const char* path, MemLabelId label);

    // The file whose name space converts references written for a file; -1 (none)
    // writes every reference as (0, 0).
    void SetWriteNameSpace(int32_t fileIndex);

    Mutex& GetPathSetMutex() { return m_PathSetMutex; }
    Remapper& GetRemapper() { return *m_Remapper; }

    // The object model's interface.
    Object* FindOrLoadObjectThreadSafe(int32_t instanceID, int lockFlags) override { return ReadObjectThreaded(instanceID, lockFlags); }
    Object* FindLoadingObject(int32_t instanceID) override { return ReadObjectThreaded(instanceID, kPersistentLockNone); }
    Object* FindReadObject(int32_t instanceID) override { return GetCompletedPendingObject(instanceID); }
    bool IsInstanceIDLoadable(int32_t instanceID) override { return IsObjectAvailable(instanceID); }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) override;
    LocalSerializedObjectIdentifier InstanceIDToFileAndPathID(int32_t instanceID) override { return InstanceIDToLocalFileID(instanceID); }
    int32_t GetInstanceIDFromPathAndFileID(const char* path, int64_t pathID) override { return GetInstanceIDFromPathAndPathID(path, pathID); }
    // Loads and integrates.
    void LoadObjects(const int32_t* instanceIDs, int count) override;
    int32_t LoadFileCompletely(const char* path) override { return LoadFileCompletelyAndIntegrate(path) ? 0 : 1; }
    const TypeRecord* GetSerializedClass(int32_t instanceID) override { return GetStoredClass(instanceID); }
    bool DidReadRunOutOfBounds(int32_t instanceID) override;
    // The main mutex.
    void LockManager() override { m_MainMutex.Lock(); }
    void UnlockManager() override { m_MainMutex.Unlock(); }

private:
    struct FileSlot
    {
        SerializedFile* file = nullptr;
        int64_t highestPathID = 0;
        std::unique_ptr<std::vector<int64_t>> destroyedPathIDs;
        int32_t loadResult = 0;
        bool hasObjectLabel = false;
        MemLabelId objectLabel{kMemSerializationId};
    };
    // Keyed by instance ID in the pending table; 24 bytes, so that an entry of the table
    // (hash, key and this) fills half a cache line.
    struct PendingObject
    {
        const TypeTree* storedTree = nullptr;
        Object* object = nullptr;
        // The script asset a host was produced without (not read yet); 0 for none.
        int32_t awaitedScript = 0;
        uint8_t readWithTypeTree = 0;
        uint8_t completed = 0;
        uint8_t loadRequested = 0;
    };
    // An object of the integration run: taken from the pending table, counted as pending
    // while it waits, which another thread reads under the integration mutex while the main
    // thread registers the object without it.
    struct RunEntry
    {
        Object* object = nullptr;
        int32_t instanceID = 0;
        uint32_t instanceIDHash = 0;
        std::atomic<bool> waiting{false};
    };
    typedef core::hash_map<int32_t, PendingObject> PendingTable;
    // Sorted (key, value) pairs.
    typedef std::vector<std::pair<int32_t, int32_t>> NameSpace;

    struct CaseInsensitiveLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };

    // A file not open yet is opened through blocks of blockSize bytes.
    SerializedFile* GetSerializedFile(int32_t fileIndex, uint64_t blockSize = kOnDemandReadBlockSize);
    SerializedFile* FileForObject(const PersistentObjectID& id);
    bool IsDestroyed(const FileSlot& slot, int64_t pathID) const;
    // awaitedScript receives the script asset the host names when that is not read yet.
    // info is the object's entry in the file's table, looked up when null.
    Object* ProduceObject(SerializedFile& file, const SerializedObjectInfo* info, const PersistentObjectID& id, int32_t instanceID, int32_t& awaitedScript);
    // The script asset of the ID once read (registered, or pending and read), else null.
    Object* FindReadScript(int32_t scriptID);
    bool IsScriptObject(Object* object) const;
    // Gives the hosts produced before the script asset was read their script.
    void AttachScriptToWaitingHosts(int32_t scriptID, Object* script);
    Object* GetOrProducePendingObject(SerializedFile& file, const PersistentObjectID& id, int32_t instanceID, bool requestLoad);
    // Under the integration mutex; the ID's hash is its hash_of in the pending table, and
    // info the object's entry in the file's table (looked up when null).
    Object* GetOrProducePendingObjectLocked(SerializedFile& file, const PersistentObjectID& id, int32_t instanceID, bool requestLoad, uint32_t instanceIDHash,
                                            const SerializedObjectInfo* info = nullptr);
    // One pending object's read, from its bytes to its entry marked completed.
    struct PendingRead
    {
        Object* object = nullptr;
        int32_t instanceID = 0;
        // The ID's hash_of in the pending table.
        uint32_t instanceIDHash = 0;
        const TypeTree* storedTree = nullptr;
        bool checkedRead = false;
        bool inBounds = true;
        // The object's entry in the file's table, looked up when null.
        const SerializedObjectInfo* info = nullptr;
        // False when the caller counts the objects it makes persistent at once.
        bool countPersistence = true;
        // Kept by a caller reading a run of objects of the file (with info), else null.
        SerializedFileReadCursor* cursor = nullptr;
    };
    // The caller holds the main mutex, not the integration mutex.
    void ReadPendingObject(SerializedFile& file, const PersistentObjectID& id, bool persistent, PendingRead& read);
    // Under the integration mutex.
    void CompletePendingObjectLocked(const PendingRead& read);
    // The caller holds the main mutex (every load path takes it first, and once per
    // object it cost as much as the object's read).
    Object* LoadPendingObject(int32_t instanceID, const PersistentObjectID& id, SerializedFile* file, bool persistent);
    bool IsPendingOrRegistered(int32_t instanceID);
    // Under the integration mutex.
    void NoteReadBounds(int32_t instanceID, bool inBounds);
    // Under the integration mutex: the pending table as every path but TakeIntegrationRun
    // reads it, without the entries the runs took since it was last read.
    PendingTable& Pending()
    {
        if (!m_TakenEntries.empty()) [[unlikely]]
            EraseTakenEntries();
        return m_PendingEntries;
    }
    void EraseTakenEntries();
    // Under the integration mutex: the object of the run still waiting under the ID, else null.
    Object* FindWaitingInRun(int32_t instanceID);
    // The same for the run's thread integrating it by another path, which takes it out of the
    // run; null on any other thread.
    Object* TakeWaitingFromRun(int32_t instanceID);
    size_t CountWaitingInRun();
    // Under the integration mutex: the object of the ID that left the pending table and is not
    // registered yet (waiting in the run, or extracted), else null.
    Object* FindTakenNotRegistered(int32_t instanceID);
    // Under the integration mutex: the queue's objects stop counting as extracted.
    void ForgetExtracted(const LoadIntegrationQueue& queue);
    void ClearNameSpaces(int32_t fileIndex);
    static int32_t FindInNameSpace(const NameSpace& space, int32_t key);
    static void InsertIntoNameSpace(NameSpace& space, int32_t key, int32_t value);

    Mutex m_MainMutex;
    // Taken once for every object produced and for every object or run of objects integrated.
    InlineRecursiveMutex m_IntegrationMutex;
    Mutex m_PathSetMutex;
    std::vector<FileSlot> m_Files;
    std::vector<NameSpace> m_GlobalToLocal;
    std::vector<NameSpace> m_LocalToGlobal;
    std::unique_ptr<Remapper> m_Remapper;
    std::map<core::string, core::string, CaseInsensitiveLess> m_PathRemaps;
    int32_t m_LoadingFile = -1;
    int32_t m_WriteNameSpace = -1;
    // Read through Pending(), except by TakeIntegrationRun and by prefetches, which read nothing.
    PendingTable m_PendingEntries;
    // The entries of objects TakeIntegrationRun took into runs and left in the table, erased
    // (or the table cleared, when they are all it holds) before any other path reads it.
    // Under the integration mutex.
    std::vector<PendingTable::iterator> m_TakenEntries;
    // The objects ExtractPendingObjects took, until RegisterExtractedObjects registers them
    // or DestroyExtractedObjects frees them. Under the integration mutex.
    core::hash_map<int32_t, Object*> m_Extracted;
    RunEntry m_Run[kMaxIntegrationRun];
    // Written under the integration mutex by the main thread.
    uint32_t m_RunLength = 0;
    // The next entry IntegrateRun looks at; the run's thread only.
    uint32_t m_RunNext = 0;
    // The thread pointer of the thread that took the run.
    uintptr_t m_RunThread = 0;
    // Whether an entry made not to be loaded may be pending: set when one is made, cleared
    // by the walk that asks for them all to be loaded. Under the integration mutex.
    bool m_MayHoldUnrequested = false;
    // Objects whose last read ran out of their bytes; under the integration mutex.
    std::set<int32_t> m_OutOfBoundsReads;
    bool m_LoadDependencies = false;
    std::map<core::string, int32_t> m_PathToIndex;
    std::vector<core::string> m_Paths;
};

// The process-wide manager: created at engine start without graphics, destroyed at
// shut-down. Null before creation.
void InitPersistentManager();
void CleanupPersistentManager();
PathNamePersistentManager* GetPathNamePersistentManager();
