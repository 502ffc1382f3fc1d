#include "Runtime/Misc/UnusedAssets.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Concurrency/ThreadedStreamBuffer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
constexpr uint32_t kTypeIndexMask = (1u << 29) - 1;
constexpr uint32_t kMarkedBit = 1u << 29;
constexpr uint32_t kPersistentBit = 1u << 30;
constexpr uint32_t kRootBit = 1u << 31;
// Hide flag that forbids unloading an object as unused.
constexpr uint32_t kDontUnloadUnusedAssetHideFlag = 32;
// Reference walk options of the generic visit.
constexpr int kCollectorTransferOptions = 0x2002000;
constexpr int kGlobalManagerRootSlots = 20;
constexpr size_t kBatchDeleteChunk = 256;
constexpr size_t kBatchDeletePrefetchDistance = 8;

// Attribute kinds are records that only carry a class name.
TypeRecord MakeAttributeRecord(const char* className)
{
    TypeRecord record;
    record.className = className;
    return record;
}

TypeRecord s_DoNotFollowReferencesAttribute = MakeAttributeRecord("DoNotFollowReferencesAttribute");

TypeAttributeBitSet& DoNotFollowTypes()
{
    static TypeAttributeBitSet set(&s_DoNotFollowReferencesAttribute);
    set.Link();
    return set;
}

// Linked at start-up so that the type registry fills the set when it numbers its types.
const bool s_DoNotFollowLinked = (DoNotFollowTypes(), true);

TypeRecord s_ManagedObjectHostAttribute = MakeAttributeRecord("ManagedObjectHostAttribute");

TypeAttributeBitSet& ManagedObjectHostTypes()
{
    static TypeAttributeBitSet set(&s_ManagedObjectHostAttribute);
    set.Link();
    return set;
}

const bool s_ManagedObjectHostLinked = (ManagedObjectHostTypes(), true);

bool InBitSet(const TypeAttributeBitSet& set, uint32_t typeIndex)
{
    return typeIndex < kMaxRuntimeTypeCount && ((set.bits[typeIndex / 32] >> (typeIndex % 32)) & 1u) != 0;
}

UnusedAssetScriptHooks s_ScriptHooks;

bool ScriptRuntimePresent()
{
    return s_ScriptHooks.beginLiveObjectWalk != nullptr && s_ScriptHooks.endLiveObjectWalk != nullptr;
}

void EndObjectScanHook()
{
    GetMemoryManager().EndObjectScan();
}

void BeginObjectScanHook()
{
    GetMemoryManager().BeginObjectScan();
}

double SteadyClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

UnusedAssetsClock s_UnusedAssetsClock = SteadyClockSeconds;

Mutex& CollectionMutex()
{
    static Mutex mutex;
    return mutex;
}

size_t CountLiveObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    InstanceIDMap::Lock();
    Object::FindAllDerivedObjects(Object::GetTypeStatic(), objects, false);
    InstanceIDMap::Unlock();
    return objects.size();
}
} // namespace

struct UnusedAssetCollection
{
    struct Candidate
    {
        Object* object;
        uint32_t bits;
    };

    dynamic_array<Candidate> candidates{kMemTempAlloc};
    hash_map<int32_t, uint32_t> unmarked{kMemTempAlloc};
    dynamic_array<uint32_t> roots{kMemTempAlloc};
    dynamic_array<uint32_t> markStack{kMemTempAlloc};
    // Every candidate by address, built only for the script runtime's walk.
    hash_map<const void*, uint32_t> byAddress{kMemTempAlloc};
    // Marks go to the root list until propagation starts, then to the mark stack.
    bool marksGoToStack = false;

    void MarkCandidate(uint32_t index)
    {
        Candidate& candidate = candidates[index];
        candidate.bits |= kMarkedBit;
        const uint32_t typeIndex = candidate.bits & kTypeIndexMask;
        if (InBitSet(GetDoNotFollowReferencesTypes(), typeIndex))
            return;
        (marksGoToStack ? markStack : roots).push_back(index);
    }
};

const TypeRecord* GetDoNotFollowReferencesAttribute()
{
    return &s_DoNotFollowReferencesAttribute;
}

const TypeAttributeBitSet& GetDoNotFollowReferencesTypes()
{
    (void)s_DoNotFollowLinked;
    return DoNotFollowTypes();
}

const TypeRecord* GetManagedObjectHostAttribute()
{
    return &s_ManagedObjectHostAttribute;
}

const TypeAttributeBitSet& GetManagedObjectHostTypes()
{
    (void)s_ManagedObjectHostLinked;
    return ManagedObjectHostTypes();
}

void SetUnusedAssetScriptHooks(const UnusedAssetScriptHooks& hooks)
{
    s_ScriptHooks = hooks;
}

const UnusedAssetScriptHooks& GetUnusedAssetScriptHooks()
{
    return s_ScriptHooks;
}

int32_t GenericSlowGarbageCollector::GenerateID(int32_t instanceID, uint32_t metaFlags)
{
    (void)metaFlags;
    Mark(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::MarkFromScriptWalk(const void* object, void* userData)
{
    GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(userData);
    UnusedAssetCollection& collection = collector.m_Collection;
    auto found = collection.byAddress.find(object);
    if (found != collection.byAddress.end())
        collector.Mark(collection.candidates[found->second].object->GetInstanceID());
}

void GenericSlowGarbageCollector::Mark(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    auto found = m_Collection.unmarked.find(instanceID);
    if (found == m_Collection.unmarked.end())
        return;
    const uint32_t index = found->second;
    m_Collection.unmarked.erase(found);
    m_Collection.MarkCandidate(index);
}

namespace
{
struct ReferenceVisitorEntry
{
    const TypeRecord* type = nullptr;
    UnusedAssetReferenceVisitor visitor = nullptr;
};
ReferenceVisitorEntry s_ReferenceVisitors[kMaxUnusedAssetReferenceVisitors];

UnusedAssetReferenceVisitor FindReferenceVisitor(uint32_t typeIndex)
{
    for (const ReferenceVisitorEntry& entry : s_ReferenceVisitors)
        if (entry.visitor != nullptr && TypeRecord::IsDerivedFrom(typeIndex, entry.type))
            return entry.visitor;
    return nullptr;
}
} // namespace

void SetUnusedAssetReferenceVisitor(const TypeRecord* type, UnusedAssetReferenceVisitor visitor)
{
    if (type == nullptr)
        return;
    Mutex::AutoLock lock(CollectionMutex());
    ReferenceVisitorEntry* freeEntry = nullptr;
    for (ReferenceVisitorEntry& entry : s_ReferenceVisitors)
    {
        if (entry.type == type)
        {
            entry.visitor = visitor;
            if (visitor == nullptr)
                entry.type = nullptr;
            return;
        }
        if (entry.type == nullptr && freeEntry == nullptr)
            freeEntry = &entry;
    }
    if (visitor == nullptr)
        return;
    if (freeEntry == nullptr)
    {
        ErrorString(FormatString("Too many reference visitors for the unused-asset collection: %s is not registered.", type->className).c_str());
        return;
    }
    freeEntry->type = type;
    freeEntry->visitor = visitor;
}

namespace
{
struct CollectorTypes
{
    const TypeRecord* gameObject;
    const TypeRecord* transform;
    const TypeRecord* component;
    const TypeRecord* scriptBehaviour;
    // The running script walk, null without a script runtime.
    void* scriptWalk;
};

// Visits what a marked object references: direct reads for the frequent types, the
// generic reference walk for everything else.
void VisitReferences(Object* object, uint32_t bits, const CollectorTypes& types, GenericSlowGarbageCollector& collector)
{
    const uint32_t typeIndex = bits & kTypeIndexMask;
    const bool persistent = (bits & kPersistentBit) != 0;
    if (TypeRecord::IsDerivedFrom(typeIndex, types.gameObject))
    {
        const GameObject* gameObject = static_cast<const GameObject*>(object);
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (const Nuvro::Component* component = gameObject->GetComponentAt(i))
                collector.Mark(component->GetInstanceID());
        return;
    }
    if (TypeRecord::IsDerivedFrom(typeIndex, types.component))
    {
        // A scene game object is no candidate: only an asset's owner is worth marking.
        const Nuvro::Component* component = static_cast<const Nuvro::Component*>(object);
        if (persistent)
            component->MarkOwnerForCollection(collector);
        // With a script runtime a script behaviour reaches exactly what its script
        // object's fields reach.
        if (types.scriptWalk != nullptr && types.scriptBehaviour != nullptr && TypeRecord::IsDerivedFrom(typeIndex, types.scriptBehaviour))
        {
            if (s_ScriptHooks.walkFromScriptObjectOf != nullptr)
                s_ScriptHooks.walkFromScriptObjectOf(types.scriptWalk, *object);
            return;
        }
        const GameObjectHierarchyAccess& hierarchy = GetGameObjectHierarchyAccess();
        if (hierarchy.transformType != nullptr && TypeRecord::IsDerivedFrom(typeIndex, hierarchy.transformType))
        {
            Nuvro::Component* transform = static_cast<Nuvro::Component*>(object);
            if (hierarchy.getChildCount != nullptr && hierarchy.getChild != nullptr)
                for (size_t i = 0, count = hierarchy.getChildCount(transform); i < count; ++i)
                    if (Nuvro::Component* child = hierarchy.getChild(transform, i))
                        collector.Mark(child->GetInstanceID());
            if (hierarchy.getParent != nullptr)
                if (Nuvro::Component* parent = hierarchy.getParent(transform))
                    collector.Mark(parent->GetInstanceID());
            return;
        }
    }
    if (UnusedAssetReferenceVisitor visitor = FindReferenceVisitor(typeIndex))
    {
        visitor(*object, collector);
        return;
    }
    RemapTransfer transfer(kCollectorTransferOptions, false);
    transfer.SetGenerateIDFunctor(&collector);
    object->RemapReferences(transfer);
}

bool IsOfType(uint32_t typeIndex, const TypeRecord* type)
{
    return type != nullptr && TypeRecord::IsDerivedFrom(typeIndex, type);
}
} // namespace

int CollectUnusedAssets(bool bracketScan, bool nonPersistentAreRoots)
{
    Mutex::AutoLock collectionLock(CollectionMutex());
    const double startTime = s_UnusedAssetsClock();

    UnusedAssetCollection collection;
    CollectorTypes types;
    types.gameObject = GameObject::GetTypeStatic();
    types.component = Nuvro::Component::GetTypeStatic();
    types.transform = FindTypeByName("Transform");
    types.scriptBehaviour = FindTypeByName("NovaBehaviour");
    types.scriptWalk = nullptr;

    // Find live objects.
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        InstanceIDMap::Lock();
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), objects, false);
        InstanceIDMap::Unlock();
        collection.candidates.reserve(objects.size());
        for (Object* object : objects)
        {
            uint32_t bits = object->GetRuntimeTypeIndex() & kTypeIndexMask;
            if (object->IsPersistent())
                bits |= kPersistentBit;
            if ((object->GetHideFlags() & kDontUnloadUnusedAssetHideFlag) != 0 || (nonPersistentAreRoots && !object->IsPersistent()))
                bits |= kRootBit;
            collection.candidates.push_back({object, bits});
        }
    }
    const size_t liveObjectsBefore = collection.candidates.size();

    IAssetBundle* assetBundles = GetIAssetBundle();
    // Filter and mark roots; a removed candidate is replaced by the last one.
    for (size_t i = 0; i < collection.candidates.size();)
    {
        const uint32_t bits = collection.candidates[i].bits;
        const uint32_t typeIndex = bits & kTypeIndexMask;
        bool remove = false;
        if ((bits & kPersistentBit) == 0 && (IsOfType(typeIndex, types.gameObject) || IsOfType(typeIndex, types.transform)))
            remove = true;
        // A script behaviour on a game object lives with its scene; one without (a script
        // data object) is an asset like any other.
        else if ((bits & kPersistentBit) == 0 && IsOfType(typeIndex, types.scriptBehaviour))
        {
            const Nuvro::Component* behaviour = static_cast<const Nuvro::Component*>(collection.candidates[i].object);
            if (behaviour->GetGameObject() != nullptr)
                collection.MarkCandidate(static_cast<uint32_t>(i));
            else if ((bits & kRootBit) != 0)
                collection.MarkCandidate(static_cast<uint32_t>(i));
        }
        else if ((bits & kPersistentBit) == 0 && IsOfType(typeIndex, types.component))
            collection.MarkCandidate(static_cast<uint32_t>(i));
        // The asset-bundle module keeps the objects of the types it claims.
        else if (assetBundles != nullptr && assetBundles->IsAssetBundleType(GetTypeByRuntimeIndex(typeIndex)))
            remove = true;
        else if ((bits & kRootBit) != 0)
            collection.MarkCandidate(static_cast<uint32_t>(i));

        if (remove)
        {
            collection.candidates[i] = collection.candidates.back();
            collection.candidates.pop_back();
            continue;
        }
        ++i;
    }
    const double findTime = s_UnusedAssetsClock();

    // Object mapping of the unmarked candidates.
    collection.unmarked.resize(static_cast<uint32_t>(std::max<size_t>(16, std::bit_ceil(collection.candidates.size() * 2))));
    for (size_t i = 0; i < collection.candidates.size(); ++i)
        if ((collection.candidates[i].bits & kMarkedBit) == 0)
            collection.unmarked.insert(collection.candidates[i].object->GetInstanceID(), static_cast<uint32_t>(i));
    const double mappingTime = s_UnusedAssetsClock();

    // Roots outside the candidate set.
    GenericSlowGarbageCollector collector(collection);
    for (int slot = 0; slot < kGlobalManagerRootSlots; ++slot)
        if (Object* manager = GetManagerFromContext(slot))
            collector.Mark(manager->GetInstanceID());
    if (assetBundles != nullptr)
    {
        dynamic_array<int32_t> bundleRoots(kMemTempAlloc);
        assetBundles->CollectRootedObjects(bundleRoots);
        for (int32_t instanceID : bundleRoots)
            collector.Mark(instanceID);
    }

    // Mark objects.
    std::atomic<int> remainingRoots{static_cast<int>(collection.roots.size())};
    collection.marksGoToStack = true;
    if (ScriptRuntimePresent())
    {
        collection.byAddress.resize(static_cast<uint32_t>(std::max<size_t>(16, std::bit_ceil(collection.candidates.size() * 2))));
        for (size_t i = 0; i < collection.candidates.size(); ++i)
            collection.byAddress.insert(collection.candidates[i].object, static_cast<uint32_t>(i));
        types.scriptWalk = s_ScriptHooks.beginLiveObjectWalk(&GenericSlowGarbageCollector::MarkFromScriptWalk, &collector, &EndObjectScanHook, &BeginObjectScanHook);
    }
    if (bracketScan)
        GetMemoryManager().BeginObjectScan();
    GetGlobalCallbacks().collectUnusedAssetRoots.Invoke(static_cast<void*>(&collector));
    if (types.scriptWalk != nullptr && s_ScriptHooks.walkFromScriptRoots != nullptr)
        s_ScriptHooks.walkFromScriptRoots(types.scriptWalk);
    for (;;)
    {
        const int root = remainingRoots.fetch_sub(1) - 1;
        if (root < 0)
            break;
        uint32_t index = collection.roots[static_cast<size_t>(root)];
        VisitReferences(collection.candidates[index].object, collection.candidates[index].bits, types, collector);
        while (!collection.markStack.empty())
        {
            index = collection.markStack.back();
            collection.markStack.pop_back();
            VisitReferences(collection.candidates[index].object, collection.candidates[index].bits, types, collector);
        }
    }
    // Marks made by the collector-roots callbacks with no root left to follow them.
    while (!collection.markStack.empty())
    {
        const uint32_t index = collection.markStack.back();
        collection.markStack.pop_back();
        VisitReferences(collection.candidates[index].object, collection.candidates[index].bits, types, collector);
    }
    if (bracketScan)
        GetMemoryManager().EndObjectScan();
    if (types.scriptWalk != nullptr)
        s_ScriptHooks.endLiveObjectWalk(types.scriptWalk);
    const double markTime = s_UnusedAssetsClock();

    if (CountLiveObjects() != liveObjectsBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    // Delete objects.
    dynamic_array<int32_t> unusedIDs(kMemTempAlloc);
    dynamic_array<int32_t> scriptHostIDs(kMemTempAlloc);
    const TypeAttributeBitSet& scriptHosts = GetManagedObjectHostTypes();
    for (const UnusedAssetCollection::Candidate& candidate : collection.candidates)
        if ((candidate.bits & kMarkedBit) == 0)
        {
            unusedIDs.push_back(candidate.object->GetInstanceID());
            if (InBitSet(scriptHosts, candidate.bits & kTypeIndexMask))
                scriptHostIDs.push_back(candidate.object->GetInstanceID());
        }
    collection.unmarked.clear();
    collection.candidates.clear();
    // A disable step may destroy other objects, so each is looked up again.
    if (s_ScriptHooks.disableBeforeDelete != nullptr)
        for (int32_t instanceID : scriptHostIDs)
            if (Object* object = Object::IDToPointer(instanceID))
                s_ScriptHooks.disableBeforeDelete(*object);
    BatchDeleteObjects(unusedIDs.data(), unusedIDs.size());
    const double deleteTime = s_UnusedAssetsClock();

    const size_t liveObjectsAfter = CountLiveObjects();
    const int unloaded = static_cast<int>(liveObjectsBefore) - static_cast<int>(liveObjectsAfter);
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded, static_cast<int>(liveObjectsAfter));
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 (deleteTime - startTime) * 1000.0, (findTime - startTime) * 1000.0, (mappingTime - findTime) * 1000.0,
                 (markTime - mappingTime) * 1000.0, (deleteTime - markTime) * 1000.0);
    return unloaded;
}

void SetUnusedAssetsClock(UnusedAssetsClock clock)
{
    s_UnusedAssetsClock = clock != nullptr ? clock : SteadyClockSeconds;
}

// Batch delete stream: records of one size, each a header {uint32 count, uint32 unused}
// and room for 256 entries {void* memory, void* block, int32 label, int32 blockLabel}, of
// which the first count hold an object already destroyed and the block it gave up, either
// null. A count of 0 ends the worker. Records of one size let the main thread take room
// without waiting (TryReserveWrite) and still wrap at the ring's end where the worker does.
namespace
{
struct BatchHeader
{
    uint32_t count;
    uint32_t unused;
};

struct FreeEntry
{
    void* memory;
    void* block;
    int32_t label;
    int32_t blockLabel;

    void Free() const
    {
        if (memory != nullptr)
            FreeLabeled(memory, MemLabelId{label});
        if (block != nullptr)
            FreeLabeled(block, MemLabelId{blockLabel});
    }
};
static_assert(sizeof(BatchHeader) == 8 && sizeof(FreeEntry) == 24);
constexpr uint32_t kBatchRecordSize = static_cast<uint32_t>(sizeof(BatchHeader) + kBatchDeleteChunk * sizeof(FreeEntry));

struct alignas(64) BatchDeleteWorker
{
    Thread thread;
    ThreadedStreamBuffer* stream = nullptr;
};

BatchDeleteWorker* s_Worker = nullptr;
// Main thread only: how deep BatchDeleteObjects calls are nested, and whether records
// were filled since the last publish.
int s_BatchDeleteDepth = 0;
bool s_BatchDeleteUnpublished = false;

int SystemPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

BatchDeletePhysicalMemoryQuery s_PhysicalMemoryQuery = SystemPhysicalMemoryMB;

void* BatchDeleteThreadMain(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const BatchHeader* header = static_cast<const BatchHeader*>(stream.ReserveRead(kBatchRecordSize));
        if (header == nullptr)
            break;
        const uint32_t count = header->count;
        if (count == 0)
        {
            stream.PublishRead();
            break;
        }
        const FreeEntry* entries = reinterpret_cast<const FreeEntry*>(header + 1);
        for (uint32_t i = 0; i < count; ++i)
            entries[i].Free();
        stream.PublishRead();
        stream.WakeWriter();
    }
    return nullptr;
}
} // namespace

uint32_t GetBatchDeleteStreamSize(int physicalMemoryMB)
{
    return physicalMemoryMB >= 2048 ? 1024 * 1024 : 256 * 1024;
}

void SetBatchDeletePhysicalMemoryQuery(BatchDeletePhysicalMemoryQuery query)
{
    s_PhysicalMemoryQuery = query != nullptr ? query : SystemPhysicalMemoryMB;
}

void StartBatchDeleteThread()
{
    if (s_Worker != nullptr)
        return;
    void* memory = AllocateLabeled(sizeof(BatchDeleteWorker), kMemGarbageCollector, 64, __FILE__, __LINE__);
    s_Worker = new (memory) BatchDeleteWorker();
    s_Worker->stream = NuvroNew<ThreadedStreamBuffer>(kMemGarbageCollector, ThreadedStreamBuffer::kModeThreaded,
                                                      GetBatchDeleteStreamSize(s_PhysicalMemoryQuery()), kMemGarbageCollector);
    s_Worker->thread.SetName("BatchDeleteObjects");
    s_Worker->thread.SetPriority(1);
    s_Worker->thread.Run(BatchDeleteThreadMain, s_Worker->stream);
}

void StopBatchDeleteThread()
{
    if (s_Worker == nullptr)
        return;
    // A call under way may still be filling a record in the ring about to go.
    DebugAssertMsg(s_BatchDeleteDepth == 0, "StopBatchDeleteThread from inside BatchDeleteObjects");
    ThreadedStreamBuffer& stream = *s_Worker->stream;
    BatchHeader* quit = static_cast<BatchHeader*>(stream.ReserveWrite(kBatchRecordSize));
    quit->count = 0;
    quit->unused = 0;
    stream.PublishWrite();
    s_BatchDeleteUnpublished = false;
    s_Worker->thread.WaitForExit(false);
    NuvroDelete(s_Worker->stream, kMemGarbageCollector);
    s_Worker->~BatchDeleteWorker();
    FreeLabeled(s_Worker, kMemGarbageCollector);
    s_Worker = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return s_Worker != nullptr;
}

namespace
{
// One BatchDeleteObjects call on the main thread: the outermost hands the worker every
// record filled meanwhile when it ends, also when a cleanup's exception ends it.
struct BatchDeleteCall
{
    BatchDeleteCall() { ++s_BatchDeleteDepth; }
    ~BatchDeleteCall()
    {
        if (--s_BatchDeleteDepth == 0 && s_BatchDeleteUnpublished && s_Worker != nullptr)
        {
            s_Worker->stream->PublishWrite();
            s_BatchDeleteUnpublished = false;
        }
    }
    BatchDeleteCall(const BatchDeleteCall&) = delete;
    BatchDeleteCall& operator=(const BatchDeleteCall&) = delete;
};

// One batch being destroyed under the registry lock. When it ends, also by an exception,
// the lock is let go, and the objects destroyed so far are freed here unless the batch is
// in a ring record, whose entries not filled are emptied: the slot may still hold a batch
// the worker freed on the ring's last lap.
struct BatchInProgress
{
    FreeEntry* entries;
    uint32_t count;
    bool handedOver;
    uint32_t filled = 0;

    BatchInProgress(FreeEntry* batchEntries, uint32_t batchCount, bool inRecord) : entries(batchEntries), count(batchCount), handedOver(inRecord)
    {
        InstanceIDMap::Lock();
    }
    ~BatchInProgress()
    {
        InstanceIDMap::Unlock();
        if (handedOver)
            std::fill(entries + filled, entries + count, FreeEntry{});
        else
            for (uint32_t i = 0; i < filled; ++i)
                entries[i].Free();
    }
    BatchInProgress(const BatchInProgress&) = delete;
    BatchInProgress& operator=(const BatchInProgress&) = delete;
};
} // namespace

void BatchDeleteObjects(const int32_t* instanceIDs, size_t count)
{
    // The worker gets every batch with one publish at the end: it frees nothing while the
    // batches are destroyed, so that its frees and the destroy never pull the same lines
    // (the allocator's, the ring's) between two processors, and the destroy wakes it at
    // most once. A batch that finds the ring full is freed here rather than waited for.
    // A destructor or callback may delete objects in batches of their own meanwhile: theirs
    // follow the record being filled in the ring, and only the outermost call publishes,
    // once every record before its end is filled.
    const BatchDeleteCall call;
    for (size_t first = 0; first < count; first += kBatchDeleteChunk)
    {
        const uint32_t chunk = static_cast<uint32_t>(std::min(kBatchDeleteChunk, count - first));
        FreeEntry localEntries[kBatchDeleteChunk];
        FreeEntry* entries = localEntries;
        bool handedOver = false;
        if (s_Worker != nullptr)
        {
            if (void* record = s_Worker->stream->TryReserveWrite(kBatchRecordSize))
            {
                BatchHeader* header = static_cast<BatchHeader*>(record);
                header->count = chunk;
                header->unused = 0;
                entries = reinterpret_cast<FreeEntry*>(header + 1);
                handedOver = true;
                s_BatchDeleteUnpublished = true;
            }
            else if (s_BatchDeleteDepth == 1 && s_BatchDeleteUnpublished)
            {
                // The worker may be asleep: what it has gets going, so that it gives room back.
                s_Worker->stream->PublishWrite();
                s_BatchDeleteUnpublished = false;
            }
        }
        // Each object is looked up just before it goes: the cleanup of an earlier one may
        // have destroyed it. Destructors run here, on the main thread, as the objects'
        // classes expect; the worker only frees memory. The registry stays locked for the
        // whole batch (the cleanups may lock it again), so that taking it costs once a
        // batch, not once an object.
        BatchInProgress batch(entries, chunk, handedOver);
        // The IDs come in no order the registry's layout follows: the slot of one a few
        // places ahead is loaded while this one goes, from the first ID on.
        if (first == 0)
            for (size_t i = 0; i < std::min(kBatchDeletePrefetchDistance, count); ++i)
                Object::PrefetchInstanceID(instanceIDs[i]);
        for (; batch.filled < chunk; ++batch.filled)
        {
            const uint32_t i = batch.filled;
            if (first + i + kBatchDeletePrefetchDistance < count)
                Object::PrefetchInstanceID(instanceIDs[first + i + kBatchDeletePrefetchDistance]);
            MemLabelId label;
            void* block;
            MemLabelId blockLabel;
            Object* object = Object::UnregisterAndDestructByIDNoLock(instanceIDs[first + i], label, block, blockLabel);
            entries[i] = {object, block, label.identifier, blockLabel.identifier};
        }
    }
}
