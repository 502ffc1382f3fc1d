#pragma once
// The component that places a game object in a tree of transforms. While the tree has a
// storage (TransformHierarchy), the storage node is the truth for the local pose and
// the serialized fields are refreshed only when written out or when the storage is
// cleared; without a storage the serialized fields are the truth.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform : public Nuvro::Component
{
public:
    Transform(MemLabelId label, int creationMode);
    ~Transform() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    // Registers the has-changed change system; CleanupClass unregisters it.
    static void InitializeClass();
    static void CleanupClass();
    static int32_t GetHasChangedSystem() { return s_HasChangedSystem; }

    // Builds the storage when missing; load mode 0 also writes the serialized pose into
    // the node and flags it as changed.
    void OnLoaded(int loadMode) override;
    void CheckConsistency() override;
    // Stream form after the Component part: rotation (4 floats), position (3), scale
    // (3), then, unless kTransferSkipComponents, the child count, each child
    // reference, alignment to 4 and the father reference.
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;
    virtual void ResetRectDefaults() {}

    // Storage access; the synced form waits for jobs using the storage first.
    TransformAccess GetTransformAccess();
    TransformAccess GetTransformAccessUnsynced() const { return TransformAccess{m_Hierarchy, m_Index}; }
    TransformHierarchy* GetHierarchyUnsynced() const { return m_Hierarchy; }
    void SetHierarchyInternal(TransformHierarchy* hierarchy, uint32_t index)
    {
        m_Hierarchy = hierarchy;
        m_Index = index;
    }

    Transform* GetParent() const { return m_Father; }
    void SetParentInternal(Transform* father) { m_Father = father; }
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }
    const dynamic_array<Transform*>& GetChildrenInternal() const { return m_Children; }

    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedLocalPose(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
        m_LocalScale = scale;
    }

    // Builds one storage for the whole tree from the m_Father/m_Children links.
    void RebuildHierarchy();
    // Copies every node's pose back into its transform and frees the tree's storage.
    void ClearHierarchy();
    void SetHierarchyCapacity(uint32_t capacity);
    void EnsureHierarchyCapacity(uint32_t incoming);
    int32_t GetLastDescendantIndex() const;
    void QueueChanges();

    void CopyTRSFromHierarchy();
    void CopyTRSToHierarchy();

    bool GetHasChanged();
    void SetHasChanged(bool changed);

    // Recomputes this node's change and hierarchy-change interests from the game
    // object's components.
    void InitializeNodeInterests();
    // Component bookkeeping of the game object: both dispatches add or recompute the
    // masks registered for the component's type on this node.
    void OnComponentAdded(const Nuvro::Component* component);
    void OnComponentRemoved(const Nuvro::Component* component);

    // Takes the transform and its subtree out of its tree before destruction.
    void DetachForDestroy();

    // Writes storage pointer and slot into each transform of the subtree and the
    // parent slots from the transforms' fathers.
    static void RelinkSubtree(TransformHierarchy& hierarchy, int32_t node);

private:
    int32_t FillHierarchyNode(TransformHierarchy& hierarchy, int32_t& counter, int32_t parent);
    // Clears the transforms' storage pointers and the storage's back pointers for the
    // `count` nodes from `first` along `next`.
    static void ReleaseNodes(TransformHierarchy& hierarchy, int32_t first, int32_t count);
    // Types of the game object's components other than this transform's kind.
    void CollectOtherComponentTypes(dynamic_array<const TypeRecord*>& types) const;

    TransformHierarchy* m_Hierarchy = nullptr;
    uint32_t m_Index = 0;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;

    static int32_t s_HasChangedSystem;
};
