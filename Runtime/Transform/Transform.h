#pragma once
// The component that places a game object in a tree of transforms. While the tree has a
// storage (TransformHierarchy), the storage node is the truth for the local pose and
// the serialized fields are refreshed only when written out or when the storage is
// cleared; without a storage the serialized fields are the truth.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class EngineMessage;
class RuntimeScene;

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
    // The same fields by name: "m_LocalRotation" Quaternionf, "m_LocalPosition" and
    // "m_LocalScale" Vector3f, "m_Children" vector of PPtr<Transform> (hierarchy
    // flags 0x41) and "m_Father" PPtr<Transform> (flag 0x1). References that do not
    // resolve to transforms become null.
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;
    // The child list, which after the cleanup the destructor would only free.
    void* ReleaseBlockForBatchFree(MemLabelId& label) override
    {
        label = m_Children.get_memory_label();
        return m_Children.release_owned_storage();
    }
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
    // Copies every node's pose back into its transform and frees the tree's storage; the
    // interests systems set on each node, and its uncollected changes, are kept for the node
    // the next storage gives it.
    void ClearHierarchy();
    void SetHierarchyCapacity(uint32_t capacity);
    void EnsureHierarchyCapacity(uint32_t incoming);
    int32_t GetLastDescendantIndex() const;
    void QueueChanges();

    void CopyTRSFromHierarchy();
    void CopyTRSToHierarchy();

    bool GetHasChanged();
    void SetHasChanged(bool changed);


    // Pose reads and writes. Every world-space value is computed by walking the node's
    // chain of parents in the storage; nothing world-space is cached.
    Vector3f GetLocalPosition();
    Quaternionf GetLocalRotation();
    Vector3f GetLocalScale();
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    Vector3f TransformPoint(const Vector3f& point);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f TransformVector(const Vector3f& vector);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformDirection(const Vector3f& direction);
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix();
    Matrix4x4f CalculateWorldToLocalMatrix();
    Matrix4x4f GetLocalToWorldMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrixNoScale();
    Matrix3x3f GetWorldScale();
    Vector3f GetLossyScale();
    int32_t GetTransformType();
    Vector3f GetLocalEulerAngles(int order);

    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetPosition(const Vector3f& position);
    void SetPositionWithoutQueue(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationWithoutQueue(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    // The same write, which the given systems do not hear of, on this node or below it.
    void SetPositionAndRotationExcluding(const Vector3f& position, const Quaternionf& rotation, uint64_t systems);
    void RotateAround(const Vector3f& axis, float angle);
    void SetLocalEulerAngles(const Vector3f& degrees, int order);
    void LookAt(const Vector3f& target, const Vector3f& up);
    void SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& offset);
    void SetLocalPositionExcluding(const Vector3f& position, uint64_t systems);
    void SetLocalPositionWithSystems(const Vector3f& position, uint64_t systems);
    void SetLocalRotationWithSystems(const Quaternionf& rotation, uint64_t systems);
    void SetLocalScaleWithSystems(const Vector3f& scale, uint64_t systems);

    // Reparenting options: keep the world pose, or keep the local pose.
    enum SetParentOption : int
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };
    // Moves this transform and its subtree under newParent (null: becomes a root).
    // Returns true when it is under newParent afterwards; false when refused.
    bool SetParent(Transform* newParent, int options = kWorldPositionStays);
    bool SetParentKeepingWorldPose(Transform* newParent, bool keepWorld);
    void DetachChildren();
    void SetSiblingIndex(int index);
    int GetSiblingIndex() const;
    size_t GetChildCount() const { return m_Children.size(); }
    // Null for an index out of range.
    Transform* GetChild(int index) const;
    Transform* GetRoot() const;
    bool IsChildOf(const Transform* other) const;
    int GetDepth() const;
    Transform* const* FindChildEntry(const Transform* child) const;
    // For a walk going down the tree depth-first from here: starts loading what the walk
    // will read of the next few nodes in the storage's depth-first order (transforms,
    // game objects, component and children lists), which are cold by their turn in a
    // large tree. Reads only links of live nodes and changes nothing.
    void PrefetchDepthFirstSuccessors() const;
    // Sends the message to this game object's components, then to every transform below
    // in sibling order (pre-order).
    void BroadcastMessage(const EngineMessage& message, const void* data);

    static Transform* FindRelativeTransformWithPath(Transform* transform, const char* path, bool activeOnly);
    static Transform* FindWithAbsolutePath(const char* path);
    static core::string CalculateTransformPath(const Transform* transform, const Transform* ancestor);
    // The name of the transform's game object, empty without one.
    const char* GetGameObjectName() const;

    // Recomputes this node's change and hierarchy-change interests from the game
    // object's components.
    void InitializeNodeInterests();
    // Component bookkeeping of the game object: both dispatches add or recompute the
    // masks registered for the component's type on this node.
    void OnComponentAdded(const Nuvro::Component* component);
    void OnComponentRemoved(const Nuvro::Component* component);

    // Takes the transform and its subtree out of its tree before destruction.
    void DetachForDestroy();

    // Opened around the deletion of a whole subtree that holds only game objects and
    // plain transforms, children before parents, during which no code other than the
    // transforms' and game objects' own runs. When no node of the subtree is heard by a
    // hierarchy-change system, each transform below the root leaves the tree's arrays as
    // they are and only empties its own node: the root's detach then takes the whole
    // range out at once. A father in the subtree keeps its departed children in its list
    // until it goes itself, right after them, and the root empties its list as it leaves,
    // so no transform outside the subtree ever holds one. The ancestors above the
    // subtree's root are told of their children changing once, by the root's detach. It
    // does not open when a plain transform can hear the children-changed message, which
    // would run code while the tree's storage still holds the emptied nodes. Opened on the
    // main thread only: the subtree it covers is held in plain globals.
    class SubtreeDestroyScope
    {
    public:
        explicit SubtreeDestroyScope(const Transform& root);
        ~SubtreeDestroyScope();
        SubtreeDestroyScope(const SubtreeDestroyScope&) = delete;
        SubtreeDestroyScope& operator=(const SubtreeDestroyScope&) = delete;

    private:
        const TransformHierarchy* m_PreviousHierarchy;
        uint32_t m_PreviousRoot;
    };

    // The scene of a listed root is its own; any other transform is in the scene of
    // its tree's root.
    RuntimeScene* GetScene() const;
    // The root-list link and scene pointer, written only by the scene manager's
    // root-list operations.
    ListNode<Transform>& GetSceneRootNode() { return m_SceneRootNode; }
    bool IsSceneRootLinked() const { return m_SceneRootNode.IsInList(); }
    void SetSceneInternal(RuntimeScene* scene) { m_Scene = scene; }

    // Replacement of a game object's transform by this one (which is in no tree yet):
    // it takes over the previous one's father entry, children, storage slot, scene
    // membership and pose, leaving the previous one detached from everything.
    void TakeOverPlaceOf(Transform& previous);
    // After the replacement is attached: recomputes this node's interests and
    // announces the replacement for this node alone.
    void FinishTakingOverPlace();

    // Writes storage pointer and slot into each transform of the subtree and the
    // parent slots from the transforms' fathers.
    static void RelinkSubtree(TransformHierarchy& hierarchy, int32_t node);
    // For `count` freshly cloned nodes from `first` along `next` whose slots hold their
    // transforms and parent slots: writes storage pointer and slot into each transform
    // and rebuilds fathers and children from the parent slots, in depth-first order.
    // The first node's father is set but the first node is not added to its children.
    static void RelinkClonedTransforms(TransformHierarchy& hierarchy, int32_t first, int32_t count);

private:
    // The synced storage access of the pose operations; builds the storage when missing.
    TransformAccess GetPoseAccess();
    bool WriteWorldPosition(const Vector3f& position);
    bool WriteWorldRotation(const Quaternionf& rotation);
    // The checks of SetParent before anything changes; logs the refusals.
    bool CanSetParent(Transform* newParent) const;
    void MoveNodesUnder(Transform* father, Transform* newParent);

    int32_t FillHierarchyNode(TransformHierarchy& hierarchy, int32_t& counter, int32_t parent);
    // Clears the transforms' storage pointers and the storage's back pointers for the
    // `count` nodes from `first` along `next`.
    static void ReleaseNodes(TransformHierarchy& hierarchy, int32_t first, int32_t count);
    // Closes the open subtree destroy as its root leaves, and empties the root's list of
    // the children that went before it.
    void LeaveSubtreeDestroy();
    // Types of the game object's components other than this transform's kind.
    void CollectOtherComponentTypes(dynamic_array<const TypeRecord*>& types) const;

    // What walks and the destroy read of a transform ends with its scene-root link, within
    // the first 144 bytes: the three lines from an object's start always hold them (small
    // blocks are 16-aligned), where the pose before them pushed the link and the father
    // into a fourth line for half the transforms. The serialized pose, read only
    // while the tree has no storage or when it is written out, comes last.
    TransformHierarchy* m_Hierarchy = nullptr;
    uint32_t m_Index = 0;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;
    ListNode<Transform> m_SceneRootNode;
    RuntimeScene* m_Scene = nullptr;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;

    static int32_t s_HasChangedSystem;
};
