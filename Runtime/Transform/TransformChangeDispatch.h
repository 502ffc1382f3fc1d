#pragma once
// Deferred transform change notification. Pose writes only set bits in the per-node
// masks of their storage and queue it here; a change system asks later for the
// transforms changed for it. The dispatch walks the queued storages in parallel jobs,
// consumes the system's bits and hands out TransformAccess handles in batches.

#include <cstdint>

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TypeRecord;
class Transform;

// Change kinds: what changed on a node. The interest of a system is a set of kinds,
// given as the OR of (1 << kind).
enum TransformChangeKind : int
{
    kTransformChangePosition = 0,
    kTransformChangeRotation = 1,
    kTransformChangeScale = 2,
    kTransformChangeUser = 3,
    kTransformChangeParent = 4,
    kTransformChangeSiblingOrder = 5,
    kTransformChangeAnimation = 6,
    kTransformChangeLocalPose = 7,
    kTransformChangeReserved = 8,
    kTransformChangeKindCount = 9,
};

typedef int32_t TransformChangeSystemHandle;

// Called from job threads, possibly concurrently, with 1 to 32 entries.
typedef void (*SystemChangedCallback)(void* userData, uint32_t jobIndex, const TransformAccess* accesses, const uint64_t* masks, uint32_t count);
typedef void (*SystemChangedCompletion)(void* userData);

class TransformChangeDispatch
{
public:
    static constexpr int kMaxSystems = 64;
    static constexpr uint32_t kBatchSize = 32;
    static constexpr int kMaxJobRanges = 16;
    // The collecting calls, whose callback only copies, walk fewer candidate nodes than
    // this on the calling thread alone: waking a sleeping job worker to share such a
    // walk costs about as much as the share saves, and a worker woken late or
    // descheduled holds up the whole collection. DispatchChanges, whose callback may do
    // real work per entry, always offers its ranges to the workers.
    static constexpr uint32_t kNodesWorthWorkers = 12000;

    TransformChangeDispatch();
    ~TransformChangeDispatch();
    TransformChangeDispatch(const TransformChangeDispatch&) = delete;
    TransformChangeDispatch& operator=(const TransformChangeDispatch&) = delete;

    // The global instance.
    static void InitializeClass();
    static void CleanupClass();

    TransformChangeSystemHandle RegisterSystem(const char* name, uint32_t interestKinds);
    TransformChangeSystemHandle RegisterSystemForType(const char* name, const TypeRecord* componentType, uint32_t interestKinds);
    void UnregisterSystem(TransformChangeSystemHandle& handle);

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, TransformChangeSystemHandle system, bool on);
    // The same for the transform's node, after any job writing its tree. A transform whose
    // tree has no storage has no node: letting go then takes the interest off what it kept
    // from its cleared storage, so its next node is not watched again, and taking interest
    // does nothing. Whether the transform had a node.
    bool SetSystemInterested(Transform& transform, TransformChangeSystemHandle system, bool on);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot, TransformChangeSystemHandle system) const;
    uint64_t SystemsInterestedInKinds(uint32_t kinds) const;

    // A system that serves a component on a node (a body on its game object) may keep that
    // component in the node's storage, so that its sync reads it beside the node's changes
    // instead of finding it through the transform, its game object and the component list.
    // A node keeps one component, the last one set; null lets it go. The storage moves it with
    // the node, and the node lets it go when the component leaves the game object. The
    // system lets it go when it stops serving the component, at the latest before the
    // component is freed.
    void SetKeptComponent(TransformHierarchy& hierarchy, uint32_t slot, Nuvro::Component* component);
    static Nuvro::Component* GetKeptComponent(const TransformAccess& access) { return access.hierarchy->KeptComponents()[access.index]; }

    // Inline: every pose write that changed something calls it.
    void QueueHierarchy(TransformHierarchy& hierarchy)
    {
        m_DirtySystems |= hierarchy.changedUnion;
        if (hierarchy.queueIndex == -1 && (hierarchy.changedUnion & ~m_HasChangedMask) != 0)
        {
            hierarchy.queueIndex = static_cast<int32_t>(m_Queue.size());
            m_Queue.push_back(&hierarchy);
            m_QueuedCapacity += hierarchy.capacity;
        }
    }
    void DequeueHierarchy(TransformHierarchy& hierarchy);
    void CopyKindMasks(TransformHierarchy& hierarchy) const;

    void OnComponentAdded(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* componentType);
    // The transform's game object supplies its own type and its components' types;
    // components of Transform-derived types are skipped.
    void OnComponentRemoved(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* componentType,
                            const TypeRecord* transformType, const TypeRecord* const* componentTypes, uint32_t componentCount);
    void RecomputeNodeInterest(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* transformType,
                               const TypeRecord* const* componentTypes, uint32_t componentCount);

    void DispatchChanges(uint64_t systems, SystemChangedCallback callback, void* userData, SystemChangedCompletion completion);
    uint32_t CountCandidates(uint64_t systems);
    uint32_t GetChangedTransforms(TransformChangeSystemHandle system, dynamic_array<TransformAccess>& output);
    uint32_t GetChangedTransformsWithMasks(uint64_t systems, dynamic_array<TransformAccess>& accesses, dynamic_array<uint64_t>& masks);
    bool AnyChanged(uint64_t systems);
    // Drops the pending changes of the systems on one transform alone, as if they had
    // been collected; its storage stays queued until a dispatch finds nothing left.
    void ClearChanges(const TransformAccess& access, uint64_t systems);

    void SetHasChangedMask(uint64_t mask) { m_HasChangedMask = mask; }
    uint64_t GetHasChangedMask() const { return m_HasChangedMask; }
    uint64_t GetDirtySystems() const { return m_DirtySystems; }
    uint64_t GetAllocatedSystems() const { return m_AllocatedSystems; }
    uint64_t GetKindMask(int kind) const { return m_KindMasks[kind]; }
    const char* GetSystemName(TransformChangeSystemHandle system) const { return m_SystemNames[system].c_str(); }
    const dynamic_array<TransformHierarchy*>& GetQueue() const { return m_Queue; }

private:
    // DispatchChanges; without onWorkers every range runs on the calling thread.
    void Dispatch(uint64_t systems, SystemChangedCallback callback, void* userData, SystemChangedCompletion completion, bool onWorkers);
    uint64_t TypeMaskOf(const TypeRecord* type) const;
    // The room a collection for `systems` needs, and whether its walk is shared with the
    // workers.
    uint32_t CollectionRoom(uint64_t systems, bool& onWorkers);

    uint64_t m_DirtySystems = 0;
    dynamic_array<TransformHierarchy*> m_Queue{kMemDynamicArray};
    // The capacities of the queued storages, added: a bound of the entries any dispatch can
    // deliver (a storage's capacity never changes).
    uint64_t m_QueuedCapacity = 0;
    uint64_t m_KindMasks[kTransformChangeKindCount] = {};
    uint64_t m_AllocatedSystems = 0;
    core::string m_SystemNames[kMaxSystems];
    uint64_t m_TypeTiedSystems = 0;
    hash_map<uint32_t, uint64_t> m_TypeMasks{kMemHashMap};
    uint64_t m_HasChangedMask = 0;
};

// Null until InitializeClass and after CleanupClass.
TransformChangeDispatch* GetTransformChangeDispatch();
// Queues the hierarchy with the installed dispatch; nothing when none is installed.
void QueueTransformHierarchy(TransformHierarchy& hierarchy);
