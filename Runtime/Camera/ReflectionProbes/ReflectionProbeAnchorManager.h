#pragma once
// The transforms renderers name as their probe anchor: per anchor a reference count and
// its world position, kept current through the transform change dispatch so that
// render-node jobs read anchor positions without walking hierarchies. An anchor whose
// transform is not loaded yet, or whose hierarchy changed, waits on the pending list
// until the next Update resolves it.
//
// Everything but the change callback runs on the main thread; the change callback may
// run for several batches at once and only rewrites positions of existing entries.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/HashMap.h"

class Transform;

class ReflectionProbeAnchorManager
{
public:
    struct Anchor
    {
        int32_t needsResolve = 1; // 1 while the transform is not tracked
        int32_t refCount = 0;
        Vector3f position{0.0f, 0.0f, 0.0f};
    };

    static constexpr uint32_t kChangeKinds = 1;
    // Destroyed and cleared storages, and a new parent: each makes the anchor pending, so
    // that the next Update finds its transform again where it now is.
    static constexpr uint32_t kHierarchyKinds = kHierarchyChangeParent | kHierarchyChangeDestroyed | kHierarchyChangeCleared;

    // Registers both change systems; Shutdown unregisters them.
    static void Initialize();
    static void Shutdown();
    // Null outside Initialize .. Shutdown.
    static ReflectionProbeAnchorManager* Get();

    // Instance ID 0 is ignored by both. Every RemoveRef pairs with an earlier AddRef; a
    // RemoveRef of an unknown ID does nothing.
    void AddRef(int32_t instanceID);
    void RemoveRef(int32_t instanceID);
    // Resolves pending anchors, then takes the moved anchors' new positions.
    void Update();

    bool Contains(const Transform& transform) const;
    bool Contains(int32_t instanceID) const { return m_Anchors.contains(instanceID); }
    // The cached position; the zero vector for a transform that is not an anchor.
    Vector3f GetAnchorPosition(const Transform& transform) const;
    const Anchor* FindAnchor(int32_t instanceID) const;
    bool IsPending(int32_t instanceID) const { return m_Pending.contains(instanceID); }
    size_t GetAnchorCount() const { return m_Anchors.size(); }

    // The bounds a renderer selects probes with. No anchor (or one that is not tracked):
    // the renderer's bounds, index and importance -1, 0 returned. An anchor whose game
    // object carries a cube probe with a culling index: the renderer's bounds, that
    // index and importance, the probe's instance ID returned. A terrain's anchor: the
    // terrain's bounds moved by the anchor position. Otherwise the renderer's extents
    // around the anchor position.
    int32_t ComputeReflectionBounds(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds, int32_t& outProbeIndex,
                                    int32_t& outImportance) const;

    TransformChangeSystemHandle GetChangeSystem() const { return m_ChangeSystem; }
    TransformHierarchyChangeSystemHandle GetHierarchySystem() const { return m_HierarchySystem; }

private:
    ReflectionProbeAnchorManager() = default;
    void SetInterested(Transform& transform, bool on) const;
    void Track(Transform& transform, Anchor& anchor) const;
    static void OnTransformsChanged(void* userData, uint32_t jobIndex, const TransformAccess* accesses, const uint64_t* masks, uint32_t count);
    static void OnHierarchyChanged(const TransformAccess* accesses, uint32_t count);

    core::hash_set<int32_t> m_Pending{kMemRenderer};
    core::hash_map<int32_t, Anchor> m_Anchors{kMemRenderer};
    TransformChangeSystemHandle m_ChangeSystem = -1;
    TransformHierarchyChangeSystemHandle m_HierarchySystem = -1;
};
