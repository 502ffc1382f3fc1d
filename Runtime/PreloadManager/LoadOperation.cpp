/*
 * Loads objects on the preload thread and integrates them on the main thread in steps limited by a
 * time budget. The load callbacks push objects to the upload queue or the ready queue, and a final
 * pass pushes everything still pending. IntegrateStep drains uploads first, then ready objects in
 * runs, and returns true once both queues are empty; finishing frees them. The same file builds
 * resource loads, runs the unused-asset unload and sorts instance IDs into load order.
 */
#include "Runtime/PreloadManager/LoadOperation.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"

namespace
{
// Shared by all load operations and read from both the loading callback and the integration step.
LoadOperationUploadHooks s_UploadHooks;

// m_EarlyClasses has exactly four slots, so another name here needs a larger array.
const char* const kEarlyIntegrationClassNames[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};

// The most objects integrated between two readings of the clock, and the share of the
// budget under which the objects since the last reading count as quick.
constexpr int kMaxClockStride = 32;
constexpr int kQuickClockFraction = 64;
} // namespace

void SetLoadOperationUploadHooks(const LoadOperationUploadHooks& hooks)
{
    s_UploadHooks = hooks;
}

LoadOperation::LoadOperation(MemLabelId label, MemLabelId listLabel) : PreloadManagerOperation(label), m_ObjectList(listLabel)
{
    m_ReadyQueue = NuvroNew<SpscBlockQueue<ReadyQueueRecord>>(kMemSerialization, kMemSerialization);
    m_UploadQueue = NuvroNew<SpscBlockQueue<UploadQueueRecord>>(kMemSerialization, kMemSerialization);
    for (size_t i = 0; i < std::size(kEarlyIntegrationClassNames); ++i)
        m_EarlyClasses[i] = FindTypeByName(kEarlyIntegrationClassNames[i]);
}

LoadOperation::~LoadOperation()
{
    FreeQueues();
}

void LoadOperation::FreeQueues()
{
    NuvroDelete(m_ReadyQueue, kMemSerialization);
    NuvroDelete(m_UploadQueue, kMemSerialization);
    // Null pointers make HasQueues false, and let the destructor call this again after the finish
    // without deleting the queues twice.
    m_ReadyQueue = nullptr;
    m_UploadQueue = nullptr;
}

void LoadOperation::CopyProgress(Object*, void* operation)
{
    // LoadObjects works on m_LoadProgress through a pointer; this callback publishes that value as
    // the operation's progress.
    LoadOperation& self = *static_cast<LoadOperation*>(operation);
    self.SetProgress(self.m_LoadProgress);
}

void LoadOperation::QueueLoadedObjectForIntegration(Object* object, void* operation)
{
    LoadOperation& self = *static_cast<LoadOperation*>(operation);
    const void* fenceRecord = nullptr;
    uint64_t fenceValue = 0;
    // An object with a fence goes only to the upload queue here, even if its class is an early
    // one.
    if (s_UploadHooks.getUploadFence != nullptr && s_UploadHooks.getUploadFence(object, fenceRecord, fenceValue))
    {
        self.m_UploadQueue->Push({fenceRecord, fenceValue, object->GetInstanceID()});
        return;
    }
    // Derived classes match too. Objects of other classes are not queued here and wait for
    // QueueRemainingPendingObjects.
    for (const TypeRecord* type : self.m_EarlyClasses)
        if (type != nullptr && object->IsDerivedFrom(type))
        {
            const PathNamePersistentManager::IntegrationKey key = PathNamePersistentManager::MakeIntegrationKey(object->GetInstanceID());
            self.m_ReadyQueue->Push({key.instanceID, key.hash, object});
            return;
        }
}

void LoadOperation::QueueRemainingPendingObjects(int lockFlags)
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager == nullptr)
        return;
    std::vector<int32_t> pending;
    std::vector<const Object*> objects;
    // This also collects objects the callback has already queued, so one ID may appear in the
    // queues twice; the later record then finds it no longer pending. The two vectors run in
    // parallel.
    manager->CollectPendingInstanceIDs(pending, lockFlags, &objects);
    for (size_t i = 0; i < pending.size(); ++i)
    {
        const PathNamePersistentManager::IntegrationKey key = PathNamePersistentManager::MakeIntegrationKey(pending[i]);
        m_ReadyQueue->Push({key.instanceID, key.hash, objects[i]});
    }
}

void LoadOperation::LoadOnPreloadThread()
{
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
    {
        LoadProgress progress;
        progress.progress = &m_LoadProgress;
        // Reading fills the first 0.9 of the progress; the last tenth comes with the final
        // SetProgress.
        progress.scale = 0.9f;
        progress.total = float(m_ObjectList.size());
        progress.callbacks.push_back({&CopyProgress, this});
        progress.callbacks.push_back({&QueueLoadedObjectForIntegration, this});
        manager->LoadObjects(m_ObjectList.data(), int(m_ObjectList.size()), &progress, !m_KeepOrder, kPersistentLockNone);
        QueueRemainingPendingObjects(kPersistentLockNone);
    }
    m_ObjectList.clear_dealloc();
    // Full progress means that reading is over, also when there was no manager. Objects may still
    // be waiting in the queues.
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateStep(int budgetMs)
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    // After the finish there are no queues, so a further step reports that it is done.
    if (!HasQueues())
        return true;
    const uint64_t start = GetPreloadTicks();
    while (PreloadMillisecondsSince(start) < budgetMs)
    {
        // Front leaves the record in place, so a closed fence or a busy lock ends the step and the
        // next step retries the same object.
        const UploadQueueRecord* record = m_UploadQueue->Front();
        if (record == nullptr)
            break;
        if (s_UploadHooks.hasFencePassed != nullptr && !s_UploadHooks.hasFencePassed(record->fenceRecord, record->fenceValue))
            return false;
        if (manager == nullptr || !manager->TryLockIntegration())
            return false;
        // The ID is copied out first because the record lies in the queue's storage.
        // IntegratePendingObject releases the lock taken above, even if it finds nothing to
        // integrate.
        const int32_t instanceID = record->instanceID;
        m_UploadQueue->Pop();
        manager->IntegratePendingObject(instanceID);
    }
    // A run of the manager's that a hook's step left is integrated first, in its order.
    if (manager != nullptr)
        manager->IntegrateRun();
    // Reading the clock costs about as much as integrating a small object, so while
    // objects integrate quickly the clock is read only every few objects: the stride
    // doubles while the objects since the last reading took under 1/64 of the budget,
    // and falls back to every object as soon as they take more. The objects between two
    // readings are one run: taken from the pending table under one hold of its lock, then
    // registered one at a time, each with its after-load hook outside the locks.
    static_assert(kMaxClockStride <= int(PathNamePersistentManager::kMaxIntegrationRun), "a run holds the objects between two readings");
    uint64_t lastReading = start;
    // Objects between two readings; 0 until the first one.
    int stride = 0;
    while (true)
    {
        const uint64_t now = GetPreloadTicks();
        // The budget is checked only between runs, so the last run may overshoot it. With 5 ms and
        // objects of 2 ms, the readings 0, 2 and 4 each admit one object and 6 stops the step.
        if (PreloadWholeMilliseconds(now - start) >= budgetMs)
            break;
        const bool quick = PreloadTicksToMilliseconds(now - lastReading) * double(kQuickClockFraction) < double(budgetMs);
        // Quick objects give runs of 1, 2, 4, 8, 16 and then 32. With a budget of 64 ms, quick
        // means under 1 ms since the last reading.
        stride = stride != 0 && quick ? std::min(stride * 2, kMaxClockStride) : 1;
        lastReading = now;
        // The run is read where the queue holds it, so it ends at a block's end.
        uint64_t readable = 0;
        const ReadyQueueRecord* records = m_ReadyQueue->FrontRun(readable);
        if (records == nullptr)
            break;
        if (manager == nullptr || !manager->TryLockIntegration())
            return false;
        // With a stride of 32 and 5 records readable in the block, the run is 5.
        const uint32_t count = uint32_t(std::min(uint64_t(stride), readable));
        manager->TakeIntegrationRun(records, count, readable);
        // Popped after the manager has read the records in place, but before any hook runs: a hook
        // may step this operation again and must not meet the same records.
        m_ReadyQueue->Pop(count);
        manager->IntegrateRun();
    }
    if (!m_ReadyQueue->IsEmpty())
        return false;
    // The first loop can stop on the budget with uploads left, so an empty ready queue alone does
    // not mean done.
    return m_UploadQueue->IsEmpty();
}

void LoadOperation::FinishOnMainThread()
{
    FreeQueues();
}

LoadResourceOperation* CreateLoadResourceOperation(const core::string& path)
{
    LoadResourceOperation* operation = NewAsyncOperation<LoadResourceOperation>(kMemFile);
    if (ResourceManager* resources = GetResourceManager())
    {
        // A path without entries, or a missing resource manager, leaves the list empty; the
        // operation is still queued and completes.
        const ResourceManager::range entries = path.empty() ? resources->GetAllResources() : resources->GetPathRange(path);
        for (auto it = entries.first; it != entries.second; ++it)
            resources->CollectDependencies(it->second.GetInstanceID(), operation->GetObjectList());
    }
    // Queued only after the list is filled, since the preload thread may read the list from here
    // on.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::LoadOnPreloadThread()
{
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
        manager->UnloadUnusedFiles();
}

void UnloadUnusedAssetsOperation::FinishOnMainThread()
{
    // Progress reaches 1 only after the collection, so it is not reported complete while assets
    // are still being collected.
    CollectUnusedAssets(m_BracketScan, m_NonPersistentAreRoots);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool bracketScan, bool nonPersistentAreRoots)
{
    UnloadUnusedAssetsOperation* operation = NewAsyncOperation<UnloadUnusedAssetsOperation>(kMemDefault, bracketScan, nonPersistentAreRoots);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void SortInstanceIDsForLoading(dynamic_array<int32_t>& instanceIDs, bool scriptsOnly)
{
    if (instanceIDs.empty())
        return;
    struct Record
    {
        int32_t instanceID;
        int32_t fileIndex;
        int64_t localIdentifier;
        int32_t key;
    };
    std::vector<const TypeRecord*> classes;
    std::vector<PersistentObjectID> locations;
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
        manager->GetStoredClassesAndIDs(instanceIDs.data(), instanceIDs.size(), classes, locations);
    // Gives every ID a class and a location entry, even without a manager. An unknown ID has a
    // null class, so it counts as no script and is dropped when only scripts are wanted.
    classes.resize(instanceIDs.size(), nullptr);
    locations.resize(instanceIDs.size());
    const TypeRecord* script = FindTypeByName("NovaScript");

    std::vector<Record> records;
    records.reserve(instanceIDs.size());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        const bool isScript = script != nullptr && classes[i] != nullptr && classes[i]->IsDerivedFrom(script);
        if (scriptsOnly && !isScript)
            continue;
        records.push_back({instanceIDs[i], locations[i].fileIndex, locations[i].pathID, isScript ? -1 : 0});
    }
    // Scripts have key -1 and the rest 0. As (file, identifier), scripts (0, 3) and (1, 2) come
    // before plain objects (0, 1) and (1, 5). Duplicates are kept, and the order of full ties is
    // unspecified.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.fileIndex != b.fileIndex)
            return a.fileIndex < b.fileIndex;
        return a.localIdentifier < b.localIdentifier;
    });
    // The list may shrink here; every remaining slot is written just below, so it needs no initial
    // value.
    instanceIDs.resize_uninitialized(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        instanceIDs[i] = records[i].instanceID;
}
