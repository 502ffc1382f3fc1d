#pragma once
// Unloading of unused assets: a mark-and-sweep pass over all live engine objects on the
// main thread. Scene objects, components and everything they reach stay; every other
// object that nothing reaches is unregistered and destroyed on the main thread, and its
// memory is freed on the "BatchDeleteObjects" thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialization/RemapTransfer.h"

class Object;
struct TypeRecord;
struct TypeAttributeBitSet;
struct UnusedAssetCollection;

// Attribute kind telling the collector to keep a reached object without following its
// references (textures, scripts, bundles and the like). Attribute value unused.
const TypeRecord* GetDoNotFollowReferencesAttribute();
const TypeAttributeBitSet& GetDoNotFollowReferencesTypes();

// Attribute kind of the classes that host a script instance (script behaviours and
// script data objects): before such an object is deleted as unused, the script host
// runs its script's disable step. Attribute value unused.
const TypeRecord* GetManagedObjectHostAttribute();
const TypeAttributeBitSet& GetManagedObjectHostTypes();

// What the collection needs of the script runtime and the script host; the scripting
// layer installs them at its start. Without a walk the script runtime counts as
// absent: script behaviours are visited by the generic reference walk and nothing is
// reached from script objects.
struct UnusedAssetScriptHooks
{
    // The live-object walk: begin hands the native pointer of every script wrapper the
    // walk reaches to markObject, and calls stopWorld now and startWorld at the end. A
    // wrapper may still hold the pointer of an object destroyed meanwhile: the
    // collection only marks pointers of its live candidates and never dereferences
    // any other.
    void* (*beginLiveObjectWalk)(void (*markObject)(const void* object, void* userData), void* userData, void (*stopWorld)(),
                                 void (*startWorld)()) = nullptr;
    // From the script roots (static fields).
    void (*walkFromScriptRoots)(void* walk) = nullptr;
    // From the script object of one engine object (a script behaviour's fields).
    void (*walkFromScriptObjectOf)(void* walk, Object& object) = nullptr;
    void (*endLiveObjectWalk)(void* walk) = nullptr;
    // The script-side disable step ("OnDisable", "OnDisableINTERNAL") of a
    // script-hosting object just before it is deleted; the object may destroy others.
    void (*disableBeforeDelete)(Object& object) = nullptr;
};
void SetUnusedAssetScriptHooks(const UnusedAssetScriptHooks& hooks);
const UnusedAssetScriptHooks& GetUnusedAssetScriptHooks();

// The reference visitor of a collection: every instance ID it receives is marked when it
// names an unmarked candidate. Handed to the collector-roots callbacks (as void*) so that
// modules can mark extra roots with Mark.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(UnusedAssetCollection& collection) : m_Collection(collection) {}
    int32_t GenerateID(int32_t instanceID, uint32_t metaFlags) override;
    void Mark(int32_t instanceID);
    // The script walk's report: marks the candidate at that address, if any.
    static void MarkFromScriptWalk(const void* object, void* userData);

private:
    UnusedAssetCollection& m_Collection;
};

// A module's direct visit of what an object of one of its classes references (mesh
// filters and colliders, renderers, materials): the collector calls it instead of the
// generic reference walk for objects of that class and its descendants, after it has
// marked a persistent component's owner. The visitor marks with collector.Mark. Setting
// null removes the class's visitor; at most kMaxUnusedAssetReferenceVisitors classes.
typedef void (*UnusedAssetReferenceVisitor)(Object& object, GenericSlowGarbageCollector& collector);
inline constexpr int kMaxUnusedAssetReferenceVisitors = 16;
void SetUnusedAssetReferenceVisitor(const TypeRecord* type, UnusedAssetReferenceVisitor visitor);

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
// Never from inside BatchDeleteObjects (a destructor or cleanup it runs).
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Stream size of the worker: 256 KB, or 1 MB with at least 2048 MB of physical memory.
uint32_t GetBatchDeleteStreamSize(int physicalMemoryMB);
// Where StartBatchDeleteThread learns the physical memory size in MB; null asks the system.
typedef int (*BatchDeletePhysicalMemoryQuery)();
void SetBatchDeletePhysicalMemoryQuery(BatchDeletePhysicalMemoryQuery query);

// Unregisters and destroys the objects with these IDs (vanished IDs are skipped) in
// batches of at most 256; their memory goes to the worker when the call ends, or is freed
// here for a batch that finds the worker's ring full.
void BatchDeleteObjects(const int32_t* instanceIDs, size_t count);
