#pragma once
// The load operations other than the scene load. A LoadOperation reads its list of
// objects on the preload thread; the persistent manager keeps them pending, and the
// main thread integrates them a few at a time through two single-producer queues:
// the ready queue (instance IDs) and the upload queue (objects whose GPU upload must
// pass its fence first). A resource load takes its list from the resource manager; the
// unused-asset unload holds the preload thread until the collector ran on the main thread.

#include <cstdint>

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/SpscBlockQueue.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class PathNamePersistentManager;
struct TypeRecord;

// An object ready for integration.
using ReadyQueueRecord = IntegrationRecord;

// An object whose asynchronous upload is still running: the fence record and the value
// it must pass.
struct UploadQueueRecord
{
    const void* fenceRecord;
    uint64_t fenceValue;
    int32_t instanceID;
};

// What the load needs of the asynchronous uploads (installed by the graphics layer).
// Without hooks no object has a fence.
struct LoadOperationUploadHooks
{
    bool (*getUploadFence)(Object* object, const void*& fenceRecord, uint64_t& fenceValue) = nullptr;
    bool (*hasFencePassed)(const void* fenceRecord, uint64_t fenceValue) = nullptr;
};
void SetLoadOperationUploadHooks(const LoadOperationUploadHooks& hooks);

class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation(MemLabelId label, MemLabelId listLabel = kMemFile);
    ~LoadOperation() override;

    void LoadOnPreloadThread() override;
    bool IntegrateStep(int budgetMs) override;
    void FinishOnMainThread() override;

    dynamic_array<int32_t>& GetObjectList() { return m_ObjectList; }
    bool GetKeepOrder() const { return m_KeepOrder; }
    void SetKeepOrder(bool keepOrder) { m_KeepOrder = keepOrder; }

    // Preload thread: queues a freshly loaded object (user data: the operation).
    static void QueueLoadedObjectForIntegration(Object* object, void* operation);
    // Preload thread: every object still awaiting integration, in integration order.
    void QueueRemainingPendingObjects(int lockFlags);

protected:
    // Both queues exist from construction to the finish.
    void FreeQueues();
    bool HasQueues() const { return m_ReadyQueue != nullptr; }
    static void CopyProgress(Object* object, void* operation);

    dynamic_array<int32_t> m_ObjectList;
    bool m_KeepOrder = true;
    SpscBlockQueue<ReadyQueueRecord>* m_ReadyQueue = nullptr;
    SpscBlockQueue<UploadQueueRecord>* m_UploadQueue = nullptr;
    // The background part's progress, copied to the operation after each object.
    float m_LoadProgress = 0.0f;
    // Classes whose objects are integrated as soon as they are loaded.
    const TypeRecord* m_EarlyClasses[4] = {};
};

class LoadResourceOperation : public LoadOperation
{
public:
    explicit LoadResourceOperation(MemLabelId label) : LoadOperation(label) { SetKeepOrder(false); }
};

// Every entry of the resource manager whose key is the path lower-cased (all entries for
// an empty path), with its dependencies depth first, each object once; already queued.
// One reference belongs to the caller.
LoadResourceOperation* CreateLoadResourceOperation(const core::string& path);

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelId label, bool bracketScan, bool nonPersistentAreRoots)
        : PreloadManagerOperation(label), m_BracketScan(bracketScan), m_NonPersistentAreRoots(nonPersistentAreRoots) {}

    void LoadOnPreloadThread() override;
    bool IntegrateStep(int) override { return true; }
    void FinishOnMainThread() override;
    bool MayContinueWithoutWaiting() const override { return false; }

private:
    bool m_BracketScan;
    bool m_NonPersistentAreRoots;
};

// Already queued; one reference belongs to the caller.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool bracketScan, bool nonPersistentAreRoots);

// Rewrites the IDs in load order: script assets first, then by file and local
// identifier; scripts-only keeps only the script assets.
void SortInstanceIDsForLoading(dynamic_array<int32_t>& instanceIDs, bool scriptsOnly);
