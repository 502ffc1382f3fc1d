#pragma once
// Unloading of unused assets: a mark-and-sweep pass over all live engine objects on the
// main thread. Scene objects, components and everything they reach stay; every other
// object that nothing reaches is unregistered and destroyed on the main thread, and its
// memory is freed on the "BatchDeleteObjects" thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialization/RemapTransfer.h"

struct TypeRecord;
struct TypeAttributeBitSet;
struct UnusedAssetCollection;

// Attribute kind telling the collector to keep a reached object without following its
// references (textures, scripts, bundles and the like). Attribute value unused.
const TypeRecord* GetDoNotFollowReferencesAttribute();
const TypeAttributeBitSet& GetDoNotFollowReferencesTypes();

// The reference visitor of a collection: every instance ID it receives is marked when it
// names an unmarked candidate. Handed to the collector-roots callbacks (as void*) so that
// modules can mark extra roots with Mark.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(UnusedAssetCollection& collection) : m_Collection(collection) {}
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override;
    void Mark(int32_t instanceID);

private:
    UnusedAssetCollection& m_Collection;
};

// Returns the number of objects unloaded.
int CollectUnusedAssets(bool bracketScan, bool nonPersistentAreRoots);

// Seconds from any fixed start; the report's timings come from it. Null restores the
// steady clock.
typedef double (*UnusedAssetsClock)();
void SetUnusedAssetsClock(UnusedAssetsClock clock);

// The worker that frees the memory of unloaded objects. Without a running worker,
// BatchDeleteObjects frees the memory itself.
void StartBatchDeleteThread();
// Sends the quit batch, waits until everything sent before is freed, then ends the worker.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Stream size of the worker: 256 KB, or 1 MB with at least 2048 MB of physical memory.
uint32_t GetBatchDeleteStreamSize(int physicalMemoryMB);
// Where StartBatchDeleteThread learns the physical memory size in MB; null asks the system.
typedef int (*BatchDeletePhysicalMemoryQuery)();
void SetBatchDeletePhysicalMemoryQuery(BatchDeletePhysicalMemoryQuery query);

// Unregisters and destroys the objects with these IDs (vanished IDs are skipped) in
// batches of at most 256; their memory goes to the worker.
void BatchDeleteObjects(const int32_t* instanceIDs, size_t count);
