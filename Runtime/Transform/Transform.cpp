#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformClearedNodes.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Utilities/FetchLines.h"
#include "Runtime/Utilities/HashMap.h"

TypeRecord Transform::s_Type;
int32_t Transform::s_HasChangedSystem = -1;

namespace
{
// The subtree an open SubtreeDestroyScope covers: its hierarchy and its root's slot.
// Cleared when the root leaves: by its detach, or, for the root of a whole tree, when the
// tree's storage is freed. So nothing destroyed after it in the same tree (by a handler of
// its father's message, say), or in a storage later allocated at the same address, is
// taken for a node of the subtree. Plain globals: hierarchies are destroyed on the main
// thread only.
const TransformHierarchy* s_SubtreeDestroyHierarchy = nullptr;
uint32_t s_SubtreeDestroyRoot = 0;

void NotifyHierarchy(TransformHierarchy& hierarchy, int32_t slot, uint32_t kinds, bool subtree)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch == nullptr)
        return;
    if (subtree)
        dispatch->NotifySubtree(hierarchy, slot, kinds);
    else
        dispatch->NotifyNodeAndAncestors(hierarchy, slot, kinds);
}

// Only the child's own entry leaves; the siblings keep their order.
void EraseChild(dynamic_array<Transform*>& children, const Transform* child)
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child)
        {
            children.erase(children.begin() + i);
            return;
        }
}

int32_t CountSubtree(const Transform& transform)
{
    int32_t count = 1;
    for (const Transform* child : transform.GetChildrenInternal())
        count += CountSubtree(*child);
    return count;
}

bool IsNotFinite(float value) { return !std::isfinite(value); }

// A reference survives only when it resolves to a transform.
Transform* ResolveTransform(int32_t instanceID)
{
    Object* object = pptr_detail::Dereference(instanceID);
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}

// While its file loads, a transform's relatives are found as the load's own objects (made
// now, read in the same load) rather than loaded on their own inside this read.
Transform* ResolveReadTransform(int32_t instanceID, int transferOptions)
{
    Object* object = pptr_detail::DereferenceRead(instanceID, transferOptions);
    return object != nullptr && object->Is<Transform>() ? static_cast<Transform*>(object) : nullptr;
}

Transform* ReadTransformReference(StreamReadTransfer& transfer)
{
    return ResolveReadTransform(pptr_detail::TransferStreamRead(transfer), transfer.GetOptions());
}

// The father reference carries only the serialized-reference flag: walks that follow
// a hierarchy go down through the children, never up.
constexpr uint32_t kFatherReferenceFlags = 0x1;

int32_t InstanceIDOf(const Transform* transform) { return transform != nullptr ? transform->GetInstanceID() : 0; }

// What a node held for the change systems when its tree's storage was cleared: its
// interests and its changes not yet collected. The node a new storage gives the transform
// starts from them, so a system keeps the interest it believes it has; the interests tied to
// types are worked out again from the components the game object then has when the node is
// filled. The kept component is not held here: while the transform has no storage nothing
// could let it go.
struct ClearedNode
{
    uint64_t interested;
    uint64_t changed;
    uint32_t hierarchyInterested;
};
typedef hash_map<const Transform*, ClearedNode> ClearedNodes;

// Made by the first clear that leaves something and freed when its last transform takes
// its node back or is destroyed, or when the class is cleaned up. A plain global without a
// lock: storages are cleared and built, and transforms replaced and destroyed, on the main
// thread only (jobs reach nodes through their accesses and never build or free a storage;
// a transform read on a loading thread has no storage and is destroyed by the main thread
// when it is never integrated).
ClearedNodes* s_ClearedNodes = nullptr;

void ForgetClearedNodes()
{
    if (s_ClearedNodes == nullptr)
        return;
    s_ClearedNodes->~ClearedNodes();
    FreeLabeled(s_ClearedNodes, kMemTransform);
    s_ClearedNodes = nullptr;
}

void KeepClearedNode(const Transform& transform, const ClearedNode& node)
{
    if (s_ClearedNodes == nullptr)
        s_ClearedNodes = new (AllocateLabeled(sizeof(ClearedNodes), kMemTransform, alignof(ClearedNodes), __FILE__, __LINE__)) ClearedNodes(kMemTransform);
    s_ClearedNodes->insert_or_assign(&transform, node);
}

// Forgets one transform's kept node, and the table with its last one.
void EraseClearedNode(ClearedNodes::iterator it)
{
    s_ClearedNodes->erase(it);
    if (s_ClearedNodes->empty())
        ForgetClearedNodes();
}

// Hands out and forgets what the transform's cleared node held; false when nothing is kept.
bool TakeClearedNode(const Transform& transform, ClearedNode& node)
{
    if (s_ClearedNodes == nullptr)
        return false;
    auto it = s_ClearedNodes->find(&transform);
    if (it == s_ClearedNodes->end())
        return false;
    node = it->second;
    EraseClearedNode(it);
    return true;
}

uint64_t HasChangedBit(int32_t system)
{
    return system != -1 ? uint64_t(1) << system : 0;
}
} // namespace

void ForgetKeptInterest(const Transform& transform, uint64_t changeSystems, uint32_t hierarchySystems)
{
    if (s_ClearedNodes == nullptr)
        return;
    auto it = s_ClearedNodes->find(&transform);
    if (it == s_ClearedNodes->end())
        return;
    ClearedNode& node = it->second;
    node.interested &= ~changeSystems;
    node.changed &= ~changeSystems;
    node.hierarchyInterested &= ~hierarchySystems;
    if ((node.interested | node.changed) == 0 && node.hierarchyInterested == 0)
        EraseClearedNode(it);
}

void PassClearedNodeTo(const Transform& previous, const Transform& successor)
{
    DebugAssert(successor.GetHierarchyUnsynced() == nullptr);
    ClearedNode passed;
    if (!TakeClearedNode(previous, passed))
        return;
    ClearedNode own{0, 0, 0};
    TakeClearedNode(successor, own);
    KeepClearedNode(successor, ClearedNode{passed.interested | own.interested, passed.changed | own.changed,
                                           passed.hierarchyInterested | own.hierarchyInterested});
}

Transform::Transform(MemLabelId label, int creationMode)
    : Nuvro::Component(label, creationMode)
    , m_Children(label)
    , m_SceneRootNode(this)
{
}

Transform::~Transform()
{
    ClearedNode forgotten;
    TakeClearedNode(*this, forgotten);
}

void Transform::InitializeClass()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || s_HasChangedSystem != -1)
        return;
    const uint32_t kinds = (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale);
    s_HasChangedSystem = dispatch->RegisterSystemForType("gHasChangedDeprecatedSystem", GetTypeStatic(), kinds);
    if (s_HasChangedSystem != -1)
        dispatch->SetHasChangedMask(uint64_t(1) << s_HasChangedSystem);
}

void Transform::CleanupClass()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && s_HasChangedSystem != -1)
    {
        dispatch->UnregisterSystem(s_HasChangedSystem);
        dispatch->SetHasChangedMask(0);
    }
    s_HasChangedSystem = -1;
    // The kept nodes name system slots that are handed out afresh once the class starts again.
    ForgetClearedNodes();
}

RuntimeScene* Transform::GetScene() const
{
    if (m_SceneRootNode.IsInList())
        return m_Scene;
    const Transform* root = GetRoot();
    return root != this && root->m_SceneRootNode.IsInList() ? root->m_Scene : nullptr;
}

TransformAccess Transform::GetTransformAccess()
{
    // Most reads find no job writing the hierarchy: the empty fence is tested here rather
    // than in a call per read.
    if (m_Hierarchy != nullptr && !m_Hierarchy->fence.IsEmpty())
        m_Hierarchy->fence.Sync();
    return TransformAccess{m_Hierarchy, m_Index};
}

void Transform::OnLoaded(int loadMode)
{
    Nuvro::Component::OnLoaded(loadMode);
    if (m_Hierarchy == nullptr)
        RebuildHierarchy();
    TransformHierarchy& h = *m_Hierarchy;
    h.fence.Sync();
    if (loadMode == 0)
    {
        CopyTRSToHierarchy();
        const uint64_t pose = h.positionMask | h.rotationMask | h.scaleMask;
        TransformHierarchy::MarkChanged(h, static_cast<int32_t>(m_Index), h.localChangeMask | pose, pose);
        QueueChanges();
    }
    // A new root created or loaded outside a stored asset joins the scene that
    // receives new roots.
    if (m_SceneRootNode.IsInList() || m_Father != nullptr || IsPersistent())
        return;
    RuntimeSceneManager* manager = GetRuntimeSceneManager();
    RuntimeScene* scene = manager != nullptr ? manager->GetSceneForNewRoots() : nullptr;
    if (scene == nullptr)
        return;
    scene->AddRoot(*this);
    if (GameObject* gameObject = GetGameObject())
        NotifyRootSceneChanged(*gameObject, scene, nullptr);
}

void Transform::WriteToStream(StreamWriteTransfer& transfer)
{
    Nuvro::Component::WriteToStream(transfer);
    CopyTRSFromHierarchy();
    const float values[] = {m_LocalRotation.x, m_LocalRotation.y, m_LocalRotation.z, m_LocalRotation.w,
                            m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z,
                            m_LocalScale.x, m_LocalScale.y, m_LocalScale.z};
    for (float value : values)
        transfer.Write<float>(value);
    if (transfer.GetOptions() & kTransferSkipComponents)
        return;
    transfer.WriteCount(static_cast<int32_t>(m_Children.size()));
    for (const Transform* child : m_Children)
        pptr_detail::TransferStreamWrite(InstanceIDOf(child), transfer);
    transfer.Align();
    pptr_detail::TransferStreamWrite(InstanceIDOf(m_Father), transfer);
}

void Transform::ReadFromStream(StreamReadTransfer& transfer)
{
    Nuvro::Component::ReadFromStream(transfer);
    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                       &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z};
    for (float* value : values)
        *value = transfer.Read<float>();
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
    {
        // Each reference takes 12 bytes: a count the stream cannot hold fails unread.
        int32_t count = 0;
        if (transfer.ReadCount(count, 12))
        {
            m_Children.clear();
            for (int32_t i = 0; i < count; ++i)
                m_Children.push_back(ReadTransformReference(transfer));
            transfer.Align();
            m_Father = ReadTransformReference(transfer);
        }
    }
    CopyTRSToHierarchy();
}

void Transform::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Nuvro::Component::BuildTypeTree(transfer);
    TransferTypeTree(transfer, "m_LocalRotation", m_LocalRotation);
    TransferTypeTree(transfer, "m_LocalPosition", m_LocalPosition);
    TransferTypeTree(transfer, "m_LocalScale", m_LocalScale);
    if (transfer.GetOptions() & kTransferSkipComponents)
        return;
    transfer.BeginField("m_Children", "vector", nullptr, kHierarchyReferenceFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    pptr_detail::TransferTypeTree(GetTypeStatic(), "data", nullptr, 0, transfer);
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
    pptr_detail::TransferTypeTree(GetTypeStatic(), "m_Father", nullptr, kFatherReferenceFlags, transfer);
}

void Transform::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Nuvro::Component::ReadWithTypeTree(transfer);
    TransferCheckedRead(transfer, "m_LocalRotation", m_LocalRotation);
    TransferCheckedRead(transfer, "m_LocalPosition", m_LocalPosition);
    TransferCheckedRead(transfer, "m_LocalScale", m_LocalScale);
    if ((transfer.GetOptions() & kTransferSkipComponents) == 0)
    {
        if (transfer.BeginField("m_Children", "vector", nullptr, true) != kFieldAbsent)
        {
            // The count is checked against the stored bytes; damaged data keeps the old list.
            int32_t count = 0;
            if (transfer.BeginArray("Array", "Array", count))
            {
                dynamic_array<Transform*> children(kMemTempAlloc);
                for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
                    children.push_back(ResolveReadTransform(pptr_detail::TransferCheckedRead(0, GetTypeStatic(), "data", transfer), transfer.GetOptions()));
                transfer.EndArray();
                if (!transfer.GetCachedReader().IsOutOfBounds())
                    m_Children.assign(children.begin(), children.end());
            }
            transfer.EndField();
        }
        const int32_t current = InstanceIDOf(m_Father);
        const int32_t stored = pptr_detail::TransferCheckedRead(current, GetTypeStatic(), "m_Father", transfer);
        if (stored != current)
            m_Father = ResolveReadTransform(stored, transfer.GetOptions());
    }
    CopyTRSToHierarchy();
}

void Transform::RemapReferences(RemapTransfer& transfer)
{
    Nuvro::Component::RemapReferences(transfer);
    if (transfer.GetOptions() & kTransferSkipComponents)
        return;
    transfer.PushMetaFlags(kHierarchyReferenceFlags);
    for (Transform*& child : m_Children)
    {
        int32_t instanceID = InstanceIDOf(child);
        pptr_detail::TransferRemap(instanceID, "data", 0, transfer);
        if (transfer.IsWriteBack())
            child = ResolveTransform(instanceID);
    }
    transfer.PopMetaFlags();
    int32_t father = InstanceIDOf(m_Father);
    pptr_detail::TransferRemap(father, "m_Father", kFatherReferenceFlags, transfer);
    if (transfer.IsWriteBack())
        m_Father = ResolveTransform(father);
}

void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf(0, 0, 0, 1);
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
}

void Transform::CheckConsistency()
{
    Nuvro::Component::CheckConsistency();

    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                       &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z};
    for (float* value : values)
        if (IsNotFinite(*value))
            *value = 0.0f;

    Quaternionf& q = m_LocalRotation;
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-5f)
        q = Quaternionf(0, 0, 0, 1);
    else if (std::fabs(length - 1.0f) >= 1e-5f)
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);

    if (m_Father != nullptr)
    {
        dynamic_array<Transform*>& siblings = m_Father->m_Children;
        bool listed = false;
        for (Transform* sibling : siblings)
            listed = listed || sibling == this;
        if (!listed)
            siblings.push_back(this);
    }

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        bool removed = false;
        for (size_t j = m_Children.size(); j-- > i + 1;)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
        }
        if (removed)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent", child->GetInstanceID());
        ++i;
    }
}

void Transform::RelinkSubtree(TransformHierarchy& h, int32_t node)
{
    int32_t k = node;
    for (int32_t i = 0; i < h.deepChildCount[node]; ++i)
    {
        Assert(k != -1);
        Transform* transform = h.transforms[k];
        transform->m_Hierarchy = &h;
        transform->m_Index = static_cast<uint32_t>(k);
        // Fathers come first in depth-first order, so their slots are already current.
        h.parentIndex[k] = (k == 0 || transform->m_Father == nullptr) ? -1 : static_cast<int32_t>(transform->m_Father->m_Index);
        k = h.next[k];
    }
}

int32_t Transform::FillHierarchyNode(TransformHierarchy& h, int32_t& counter, int32_t parent)
{
    const int32_t k = counter++;
    TransformHierarchy* old = m_Hierarchy;
    const uint32_t oldIndex = m_Index;
    m_Hierarchy = &h;
    m_Index = static_cast<uint32_t>(k);
    h.parentIndex[k] = parent;
    h.transforms[k] = this;
    if (old != nullptr)
    {
        h.localTRS[k] = old->localTRS[oldIndex];
        h.transformType[k] = old->transformType[oldIndex];
        h.changed[k] = old->changed[oldIndex];
        h.interested[k] = old->interested[oldIndex];
        h.KeptComponents()[k] = old->KeptComponents()[oldIndex];
        h.hierarchyInterested[k] = old->hierarchyInterested[oldIndex];
    }
    else
    {
        const float position[3] = {m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z};
        const float rotation[4] = {m_LocalRotation.x, m_LocalRotation.y, m_LocalRotation.z, m_LocalRotation.w};
        const float scale[3] = {m_LocalScale.x, m_LocalScale.y, m_LocalScale.z};
        TransformHierarchy::SetLocalTRS(h, k, position, rotation, scale);
        const uint64_t hasChanged = HasChangedBit(s_HasChangedSystem);
        ClearedNode cleared{0, 0, 0};
        TakeClearedNode(*this, cleared);
        h.changed[k] = hasChanged | cleared.changed;
        h.interested[k] = hasChanged | cleared.interested;
        h.KeptComponents()[k] = nullptr;
        h.hierarchyInterested[k] = cleared.hierarchyInterested;
        InitializeNodeInterests();
    }
    h.changedUnion |= h.changed[k];
    h.interestUnion |= h.interested[k];
    for (Transform* child : m_Children)
        child->FillHierarchyNode(h, counter, k);
    h.deepChildCount[k] = counter - k;
    return k;
}

void Transform::RebuildHierarchy()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    const int32_t count = CountSubtree(*root);
    TransformHierarchy* old = root->m_Hierarchy;
    if (old != nullptr)
        old->fence.Sync();
    // A root found inside another tree's storage (its father read anew from a stream) keeps
    // its old nodes' place there until the fill below gives its subtree new ones.
    const bool keepsOld = old != nullptr && old->transforms[0] != root;
    const int32_t oldFirst = keepsOld ? static_cast<int32_t>(root->m_Index) : -1;

    TransformHierarchy* h = TransformHierarchy::Create(static_cast<uint32_t>(count), root->GetMemoryLabel());
    h->firstFree = -1;
    int32_t counter = 0;
    root->FillHierarchyNode(*h, counter, -1);
    Assert(counter == count);
    // The depth-first order is slot order: the links made by Create already say so.
    h->next[count - 1] = -1;
    QueueTransformHierarchy(*h);
    // Only the old storage's own root frees it; transforms of other trees keep theirs, and
    // the nodes the subtree held there are emptied and freed as a move out of a tree frees
    // them. Their transforms now belong to the new storage, so only the slots are cleared.
    if (old != nullptr && !keepsOld)
        TransformHierarchy::Destroy(old);
    else if (old != nullptr)
    {
        DebugAssert(old->transforms[oldFirst] == root);
        const int32_t n = old->deepChildCount[oldFirst];
        int32_t last = oldFirst;
        for (int32_t i = 0, k = oldFirst; i < n; ++i, k = old->next[k])
        {
            old->EmptyNode(k);
            last = k;
        }
        TransformHierarchy::UnlinkRange(*old, oldFirst, last);
        TransformHierarchy::AddToDeepChildCounts(*old, old->parentIndex[oldFirst], -n);
        TransformHierarchy::FreeRange(*old, oldFirst, last);
    }
    NotifyHierarchy(*h, 0, kHierarchyChangeStorage, true);
}

void Transform::ReleaseNodes(TransformHierarchy& h, int32_t first, int32_t count)
{
    int32_t k = first;
    for (int32_t i = 0; i < count; ++i)
    {
        Assert(k != -1);
        if (Transform* transform = h.transforms[k])
            transform->m_Hierarchy = nullptr;
        h.EmptyNode(k);
        k = h.next[k];
    }
}

void Transform::ClearHierarchy()
{
    TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    h->fence.Sync();
    NotifyHierarchy(*h, 0, kHierarchyChangeCleared, true);
    // After the notification: a system that lets its nodes go when it hears of the clear has
    // taken its interest off them already.
    const uint64_t hasChanged = HasChangedBit(s_HasChangedSystem);
    for (int32_t k = 0; k != -1; k = h->next[k])
    {
        Transform* transform = h->transforms[k];
        const ClearedNode node{h->interested[k], h->changed[k], h->hierarchyInterested[k]};
        if (((node.interested | node.changed) & ~hasChanged) != 0 || node.hierarchyInterested != 0)
            KeepClearedNode(*transform, node);
        const TransformTRS& trs = h->localTRS[k];
        transform->m_LocalPosition = Vector3f(trs.position[0], trs.position[1], trs.position[2]);
        transform->m_LocalRotation = Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]);
        transform->m_LocalScale = Vector3f(trs.scale[0], trs.scale[1], trs.scale[2]);
        transform->m_Hierarchy = nullptr;
    }
    TransformHierarchy::Destroy(h);
}

void Transform::SetHierarchyCapacity(uint32_t capacity)
{
    TransformHierarchy* old = m_Hierarchy;
    Assert(old != nullptr);
    old->fence.Sync();
    if (capacity == old->capacity)
        return;
    Transform* root = old->transforms[0];
    TransformHierarchy* h = TransformHierarchy::Create(capacity, root->GetMemoryLabel());
    TransformHierarchy::CopySubtreeCompact(*old, 0, *h, 0, 0, 0, false);
    RelinkSubtree(*h, 0);
    TransformHierarchy::Destroy(old);
    QueueTransformHierarchy(*h);
    NotifyHierarchy(*h, 0, kHierarchyChangeStorage, true);
}

void Transform::EnsureHierarchyCapacity(uint32_t incoming)
{
    TransformHierarchy* h = m_Hierarchy;
    Assert(h != nullptr);
    h->fence.Sync();
    const uint32_t needed = static_cast<uint32_t>(h->deepChildCount[0]) + incoming;
    if (h->capacity < needed)
        SetHierarchyCapacity(needed * 2);
}

int32_t Transform::GetLastDescendantIndex() const
{
    const Transform* last = this;
    while (!last->m_Children.empty())
        last = last->m_Children.back();
    return static_cast<int32_t>(last->m_Index);
}

void Transform::QueueChanges()
{
    if (m_Hierarchy != nullptr)
        QueueTransformHierarchy(*m_Hierarchy);
}

void Transform::CopyTRSFromHierarchy()
{
    if (m_Hierarchy == nullptr)
        return;
    m_Hierarchy->fence.Sync();
    const TransformTRS& trs = m_Hierarchy->localTRS[m_Index];
    m_LocalPosition = Vector3f(trs.position[0], trs.position[1], trs.position[2]);
    m_LocalRotation = Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]);
    m_LocalScale = Vector3f(trs.scale[0], trs.scale[1], trs.scale[2]);
}

void Transform::CopyTRSToHierarchy()
{
    if (m_Hierarchy == nullptr)
        return;
    m_Hierarchy->fence.Sync();
    const float position[3] = {m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z};
    const float rotation[4] = {m_LocalRotation.x, m_LocalRotation.y, m_LocalRotation.z, m_LocalRotation.w};
    const float scale[3] = {m_LocalScale.x, m_LocalScale.y, m_LocalScale.z};
    TransformHierarchy::SetLocalTRS(*m_Hierarchy, static_cast<int32_t>(m_Index), position, rotation, scale);
}

bool Transform::GetHasChanged()
{
    if (m_Hierarchy == nullptr || s_HasChangedSystem == -1)
        return false;
    m_Hierarchy->fence.Sync();
    return (m_Hierarchy->changed[m_Index] & (uint64_t(1) << s_HasChangedSystem)) != 0;
}

void Transform::SetHasChanged(bool changed)
{
    if (m_Hierarchy == nullptr || s_HasChangedSystem == -1)
        return;
    m_Hierarchy->fence.Sync();
    TransformHierarchy::SetChangedBits(*m_Hierarchy, static_cast<int32_t>(m_Index), uint64_t(1) << s_HasChangedSystem, changed);
}

void Transform::CollectOtherComponentTypes(dynamic_array<const TypeRecord*>& types) const
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    const bool transformNumbered = s_Type.runtimeTypeIndex != kUnassignedRuntimeTypeIndex;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject->GetComponentAt(i);
        if (component == nullptr || component == this)
            continue;
        const TypeRecord* type = component->GetTypeInfo();
        if (transformNumbered && type->runtimeTypeIndex != kUnassignedRuntimeTypeIndex && type->IsDerivedFrom(&s_Type))
            continue;
        types.push_back(type);
    }
}

void Transform::InitializeNodeInterests()
{
    if (m_Hierarchy == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    CollectOtherComponentTypes(types);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        changes->RecomputeNodeInterest(*m_Hierarchy, m_Index, GetTypeInfo(), types.data(), static_cast<uint32_t>(types.size()));
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->RecomputeNodeInterest(*m_Hierarchy, m_Index, GetTypeInfo(), types.data(), static_cast<uint32_t>(types.size()));
}

void Transform::OnComponentAdded(const Nuvro::Component* component)
{
    if (m_Hierarchy == nullptr || component == nullptr)
        return;
    m_Hierarchy->fence.Sync();
    const TypeRecord* type = component->GetTypeInfo();
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        changes->OnComponentAdded(*m_Hierarchy, m_Index, type);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->OnComponentAdded(*m_Hierarchy, m_Index, type);
}

void Transform::OnComponentRemoved(const Nuvro::Component* component)
{
    if (m_Hierarchy == nullptr || component == nullptr)
        return;
    m_Hierarchy->fence.Sync();
    // A component kept for a change system's sync is never reached after it left the game
    // object, whether or not its system let it go first.
    if (m_Hierarchy->KeptComponents()[m_Index] == component)
        m_Hierarchy->KeptComponents()[m_Index] = nullptr;
    const TypeRecord* type = component->GetTypeInfo();
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    CollectOtherComponentTypes(types);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        changes->OnComponentRemoved(*m_Hierarchy, m_Index, type, GetTypeInfo(), types.data(), static_cast<uint32_t>(types.size()));
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->OnComponentRemoved(*m_Hierarchy, m_Index, type, GetTypeInfo(), types.data(), static_cast<uint32_t>(types.size()));
}

void Transform::DetachForDestroy()
{
    TransformHierarchy* h = m_Hierarchy;
    if (h != nullptr && h == s_SubtreeDestroyHierarchy && m_Index != s_SubtreeDestroyRoot && m_Father != nullptr)
    {
        // The root of the subtree being destroyed takes this node out with its own range;
        // until then the node stays linked and counted, without its transform. The scope
        // synced the tree and found no system hearing any of its nodes, and no father in
        // the subtree can hear of its children leaving. The father is in the subtree and
        // goes right after its children: its list keeps this entry, which nothing reads
        // before then, instead of loading the father's lines to erase it.
        h->EmptyNode(static_cast<int32_t>(m_Index));
        m_Hierarchy = nullptr;
        return;
    }
    if (h != nullptr && h == s_SubtreeDestroyHierarchy)
        LeaveSubtreeDestroy();
    if (h != nullptr)
    {
        h->fence.Sync();
        NotifyHierarchy(*h, static_cast<int32_t>(m_Index), kHierarchyChangeDestroyed, true);
    }

    if (m_Father == nullptr)
    {
        if (h != nullptr)
        {
            ReleaseNodes(*h, 0, h->deepChildCount[0]);
            TransformHierarchy::Destroy(h);
        }
        return;
    }

    EraseChild(m_Father->m_Children, this);

    if (h != nullptr)
    {
        const int32_t first = static_cast<int32_t>(m_Index);
        const int32_t count = h->deepChildCount[first];
        int32_t last = first;
        for (int32_t i = 1; i < count; ++i)
            last = h->next[last];
        const int32_t fatherSlot = h->parentIndex[first];
        TransformHierarchy::UnlinkRange(*h, first, last);
        TransformHierarchy::FreeRange(*h, first, last);
        TransformHierarchy::AddToDeepChildCounts(*h, fatherSlot, -count);
        ReleaseNodes(*h, first, count);
        NotifyHierarchy(*h, fatherSlot, kHierarchyChangeChildren, false);
    }
    if (TransformMessagesDefined())
        m_Father->SendMessageToGameObject(GetTransformChildrenChangedMessage(), nullptr);
}

void Transform::LeaveSubtreeDestroy()
{
    s_SubtreeDestroyHierarchy = nullptr;
    m_Children.clear();
}

Transform::SubtreeDestroyScope::SubtreeDestroyScope(const Transform& root)
    : m_PreviousHierarchy(s_SubtreeDestroyHierarchy), m_PreviousRoot(s_SubtreeDestroyRoot)
{
    // A scope that does not open leaves no outer one open for the deletions it covers.
    s_SubtreeDestroyHierarchy = nullptr;
    TransformHierarchy* h = root.m_Hierarchy;
    if (h == nullptr)
        return;
    // A father in the subtree holds only a plain transform: the children-changed message
    // runs code there only when that class handles it, or when it warns of being sent.
    if (TransformMessagesDefined() &&
        ((GetExecutionRestrictions() & kDisableSendMessage) != 0 ||
         GetMessageDispatchTable().ClassHandlesMessage(s_Type.runtimeTypeIndex, GetTransformChildrenChangedMessage().messageIndex)))
        return;
    h->fence.Sync();
    // A system that hears the subtree would be handed the emptied nodes in the later
    // notifications of their ancestors.
    if (TransformHierarchy::GatherSubtreeInterest(*h, static_cast<int32_t>(root.m_Index)) != 0)
        return;
    s_SubtreeDestroyHierarchy = h;
    s_SubtreeDestroyRoot = root.m_Index;
}

Transform::SubtreeDestroyScope::~SubtreeDestroyScope()
{
    s_SubtreeDestroyHierarchy = m_PreviousHierarchy;
    s_SubtreeDestroyRoot = m_PreviousRoot;
}

namespace
{
// Where the last walk-ahead prefetch left its look-aheads, so that a walk asking at each
// node in depth-first order moves each of them one link on instead of following all the
// links again. They are slots of a storage of that address and capacity, reached only
// through its links, which a freed slot leaves empty: one kept from a storage since
// changed costs a wasted prefetch at worst. Per thread: a loading thread walks trees
// of its own.
struct WalkAheadCursor
{
    const TransformHierarchy* hierarchy = nullptr;
    uint32_t capacity = 0;
    int32_t successor = -1; // where the walk goes after the node last asked about
    // The slots whose lists / game object / transform the next call loads.
    int32_t listsNode = -1;
    int32_t gameObjectNode = -1;
    int32_t transformNode = -1;
};
thread_local WalkAheadCursor t_WalkAhead;

// The slot after slot k (-1 for none) in depth-first order, or -1 at the end.
inline int32_t NextSlot(const TransformHierarchy& h, int32_t k)
{
    if (k < 0)
        return -1;
    // A look-ahead kept from another storage may lie past this one's arrays, and a read
    // there can stay inside the block that holds them all, unseen by the address sanitizer.
    DebugAssert(static_cast<uint32_t>(k) < h.capacity);
    const int32_t next = h.next[k];
    return static_cast<uint32_t>(next) < h.capacity ? next : -1;
}
} // namespace

void Transform::PrefetchDepthFirstSuccessors() const
{
    // The node four ahead gets its lists loaded, whose addresses sit in its transform and
    // game object; the one nine ahead its game object, from its transform; the one fifteen
    // ahead its transform. Each load's address was loaded five or six nodes earlier, time
    // enough for a line that has to come from memory.
    constexpr int kListsAhead = 4;
    constexpr int kGameObjectAhead = 9;
    constexpr int kTransformAhead = 15;
    // A function that only loads and prefetches has no effect the compiler must keep:
    // where g++ sees this body it drops the calls. The empty asm is one it must keep.
    __asm__ volatile("");
    const TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    const int32_t k = static_cast<int32_t>(m_Index);
    WalkAheadCursor& cursor = t_WalkAhead;
    if (cursor.hierarchy == h && cursor.capacity == h->capacity && cursor.successor == k)
    {
        cursor.listsNode = NextSlot(*h, cursor.listsNode);
        cursor.gameObjectNode = NextSlot(*h, cursor.gameObjectNode);
        cursor.transformNode = NextSlot(*h, cursor.transformNode);
    }
    else
    {
        // A walk that starts here, or that went another way than the last one asked.
        cursor.hierarchy = h;
        cursor.capacity = h->capacity;
        int32_t ahead = k;
        for (int step = 1; step <= kTransformAhead; ++step)
        {
            ahead = NextSlot(*h, ahead);
            if (step == kListsAhead)
                cursor.listsNode = ahead;
            else if (step == kGameObjectAhead)
                cursor.gameObjectNode = ahead;
        }
        cursor.transformNode = ahead;
    }
    cursor.successor = NextSlot(*h, k);
    // A node emptied by its transform's destruction is passed over.
    if (cursor.listsNode != -1)
        if (const Transform* transform = h->transforms[cursor.listsNode])
        {
            __builtin_prefetch(transform->m_Children.data());
            if (const GameObject* gameObject = transform->GetGameObject())
                __builtin_prefetch(gameObject->GetComponentListAddress());
        }
    if (cursor.gameObjectNode != -1)
        if (const Transform* transform = h->transforms[cursor.gameObjectNode])
            if (const GameObject* gameObject = transform->GetGameObject())
                FetchLinesOf<false>(gameObject);
    if (cursor.transformNode != -1)
        if (const Transform* transform = h->transforms[cursor.transformNode])
            FetchLinesOf<false>(transform);
}

void Transform::CleanupBeforeDestroy()
{
    if (m_Father == nullptr)
        RemoveRootFromScene(*this);
    TransformHierarchy* h = m_Hierarchy;
    if (h == nullptr)
        return;
    // A transform inside a tree takes only its own subtree out, never its ancestors'.
    if (m_Index != 0)
    {
        DetachForDestroy();
        return;
    }
    // The root of a whole tree frees the storage here, without a detach.
    if (h == s_SubtreeDestroyHierarchy)
        LeaveSubtreeDestroy();
    h->fence.Sync();
    NotifyHierarchy(*h, 0, kHierarchyChangeDestroyed, true);
    ReleaseNodes(*h, 0, h->deepChildCount[0]);
    TransformHierarchy::Destroy(h);
}

void Transform::TakeOverPlaceOf(Transform& previous)
{
    Assert(&previous != this && m_Hierarchy == nullptr && m_Father == nullptr && m_Children.empty());
    previous.CopyTRSFromHierarchy();
    SetSerializedLocalPose(previous.m_LocalPosition, previous.m_LocalRotation, previous.m_LocalScale);

    m_Father = previous.m_Father;
    previous.m_Father = nullptr;
    if (m_Father != nullptr)
        for (Transform*& sibling : m_Father->m_Children)
            if (sibling == &previous)
                sibling = this;

    m_Children.assign(previous.m_Children.begin(), previous.m_Children.end());
    previous.m_Children.clear();
    for (Transform* child : m_Children)
        child->m_Father = this;

    if (TransformHierarchy* h = previous.m_Hierarchy)
    {
        h->fence.Sync();
        m_Hierarchy = h;
        m_Index = previous.m_Index;
        h->transforms[m_Index] = this;
        previous.m_Hierarchy = nullptr;
        previous.m_Index = 0;
    }
    else
    {
        // Without a storage the place's kept node goes with it, as a stored node would.
        PassClearedNodeTo(previous, *this);
    }

    // The new root keeps the old one's place in its scene's list.
    if (previous.m_SceneRootNode.IsInList())
    {
        m_SceneRootNode.InsertBefore(*previous.m_SceneRootNode.GetNext());
        m_Scene = previous.m_Scene;
        RemoveRootFromScene(previous);
    }
    CopyTRSFromHierarchy();
    // A rectangle put in a transform's place keeps that place as its anchored position.
    if (IsRectTransform(this))
        static_cast<UI::RectTransform*>(this)->SetAnchoredPositionWithoutUpdate(Vector2f(previous.m_LocalPosition.x, previous.m_LocalPosition.y));
}

void Transform::FinishTakingOverPlace()
{
    InitializeNodeInterests();
    if (m_Hierarchy != nullptr)
    {
        m_Hierarchy->fence.Sync();
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->NotifyNode(*m_Hierarchy, static_cast<int32_t>(m_Index), kHierarchyChangeReplaced);
    }
}
