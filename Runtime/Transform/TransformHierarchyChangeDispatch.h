#pragma once
// Immediate notification of structural changes of transform trees. Structural
// operations call it with a kind and a set of nodes; the systems registered for that
// kind hear, synchronously, about the nodes they are interested in.

#include <cstdint>

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/HashMap.h"

struct TypeRecord;
class Transform;

// Combinable bit values.
enum HierarchyChangeKind : uint32_t
{
    kHierarchyChangeStorage = 1,
    kHierarchyChangeChildren = 2,
    kHierarchyChangeParent = 4,
    kHierarchyChangeDestroyed = 8,
    kHierarchyChangeReplaced = 16,
    kHierarchyChangeCleared = 32,
};

typedef int32_t TransformHierarchyChangeSystemHandle;
typedef void (*HierarchyChangedCallback)(const TransformAccess* accesses, uint32_t count);

class TransformHierarchyChangeDispatch
{
public:
    static constexpr int kMaxSystems = 31;
    // Notifications up to this many entries need no allocation.
    static constexpr uint32_t kStackEntries = 124;

    TransformHierarchyChangeDispatch() = default;
    TransformHierarchyChangeDispatch(const TransformHierarchyChangeDispatch&) = delete;
    TransformHierarchyChangeDispatch& operator=(const TransformHierarchyChangeDispatch&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    TransformHierarchyChangeSystemHandle RegisterSystem(const char* name, uint32_t kinds, HierarchyChangedCallback callback);
    TransformHierarchyChangeSystemHandle RegisterSystemForType(const char* name, const TypeRecord* componentType, uint32_t kinds, HierarchyChangedCallback callback);
    void UnregisterSystem(TransformHierarchyChangeSystemHandle& handle);
    // One system for each of count kinds of owner, named by the format with the kind's
    // number ("...%d"), into handles[0..count); and all of them let go again, each handle
    // left at -1 (also without a dispatch).
    static void RegisterNumberedSystems(const char* nameFormat, int count, uint32_t kinds, HierarchyChangedCallback callback,
                                        TransformHierarchyChangeSystemHandle* handles);
    static void UnregisterSystems(TransformHierarchyChangeSystemHandle* handles, int count);

    void SetSystemInterested(TransformHierarchy& hierarchy, uint32_t slot, TransformHierarchyChangeSystemHandle system, bool on);
    // The same for the transform's node; without a storage, letting go takes the interest off
    // what the transform kept from its cleared storage, and taking interest does nothing.
    void SetSystemInterested(Transform& transform, TransformHierarchyChangeSystemHandle system, bool on);
    bool IsSystemInterested(const TransformHierarchy& hierarchy, uint32_t slot, TransformHierarchyChangeSystemHandle system) const;

    void OnComponentAdded(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* componentType);
    // componentTypes: the types of the game object's other components (the
    // transform's own component excluded).
    void OnComponentRemoved(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* componentType,
                            const TypeRecord* transformType, const TypeRecord* const* componentTypes, uint32_t componentCount);
    void RecomputeNodeInterest(TransformHierarchy& hierarchy, uint32_t slot, const TypeRecord* transformType,
                               const TypeRecord* const* componentTypes, uint32_t componentCount);

    void NotifyNode(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);
    void NotifyNodeAndAncestors(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);
    void NotifySubtree(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds);

    uint32_t GetAllocatedSystems() const { return m_AllocatedSystems; }
    const char* GetSystemName(TransformHierarchyChangeSystemHandle system) const { return m_Systems[system].name.c_str(); }

private:
    struct System
    {
        uint32_t kinds = 0;
        HierarchyChangedCallback callback = nullptr;
        core::string name{kMemString};
    };

    enum class NodeSet
    {
        kNode,
        kNodeAndAncestors,
        kSubtree,
    };
    void Notify(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds, NodeSet set);
    uint32_t TypeMaskOf(const TypeRecord* type) const;
    void RefreshListeningKinds();

    uint32_t m_AllocatedSystems = 0;
    // The kinds some system with a callback is registered for.
    uint32_t m_ListeningKinds = 0;
    System m_Systems[kMaxSystems];
    uint32_t m_TypeTiedSystems = 0;
    hash_map<uint32_t, uint32_t> m_TypeMasks{kMemHashMap};
};

// Null until InitializeClass and after CleanupClass.
TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch();
