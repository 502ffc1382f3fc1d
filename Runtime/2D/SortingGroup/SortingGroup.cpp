/*
 * Gives the renderers below a sorting group a common id and consecutive orders, so that they sort
 * as one block. Changes to a group, its hierarchy or a renderer mark a group and put it on the
 * manager's dirty list; the player loop then calls the manager's Update, which resorts each marked
 * tree from its outermost active group down. A group's id is its index in the manager's array, so
 * removing a group can renumber another one. After the resorts Update fills a table of root
 * records, which a registered source function copies out. Class initialization creates the manager
 * and connects the hooks, and cleanup disconnects them before deleting it.
 */
#include "Runtime/2D/SortingGroup/SortingGroup.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

TypeRecord SortingGroup::s_Type;

namespace
{
// Null before class initialization and after cleanup, so its users test it first.
SortingGroupManager* s_SortingGroupManager = nullptr;
// -1 stands for a system that is not registered, which is also the state when there is no change
// dispatch.
TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;
TransformHierarchyChangeSystemHandle s_ChildHierarchySystem = -1;

Transform* TransformOf(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

void SetRendererID(Renderer& renderer, uint32_t id) { renderer.SetSortingGroupID(id); }

// Every renderer on the game object gets `id` on all its items.
void SetRenderersOfGameObject(GameObject& gameObject, uint32_t id)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Nuvro::Component* component = gameObject.GetComponentAt(i);
        if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
            SetRendererID(*static_cast<Renderer*>(component), id);
    }
}

SortingGroup* GroupOnTransform(const Transform& transform)
{
    GameObject* gameObject = transform.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<SortingGroup>() : nullptr;
}

// A new parent can put the group under a different enclosing group, so its whole membership is
// worked out again. Null transforms and objects without a group are skipped.
void OnParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index])
            if (SortingGroup* group = GroupOnTransform(*transform))
                group->RefreshMembership();
}

// A change among the children leaves the group's own place as it is; only the ids and orders below
// it need a new pass.
void OnChildHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index])
            if (SortingGroup* group = GroupOnTransform(*transform))
                group->MarkForResort();
}

// Called with true after a group joins the manager and with false before it leaves. Without a
// dispatch, a transform or a hierarchy there is nothing to switch, and the call does nothing.
void SetHierarchyInterest(SortingGroup& group, bool on)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    Transform* transform = TransformOf(group);
    if (dispatch == nullptr || transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    for (TransformHierarchyChangeSystemHandle system : {s_ParentHierarchySystem, s_ChildHierarchySystem})
        if (system != -1)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, system, on);
}

// The cast relies on the search returning only components of T's type. Results are appended, so
// callers pass an empty array.
template<typename T>
void CollectInChildren(GameObject& gameObject, dynamic_array<T*>& out)
{
    dynamic_array<Nuvro::Component*> found(kMemTempAlloc);
    GetComponentsInChildrenOfGameObject(gameObject, T::GetTypeStatic(), found);
    out.reserve(found.size());
    for (Nuvro::Component* component : found)
        out.push_back(static_cast<T*>(component));
}

// Without a manager the destination is emptied, so the caller does not keep records from an
// earlier copy.
void CopyManagerRootRecords(dynamic_array<SortingGroupRootRecord>& destination)
{
    if (s_SortingGroupManager != nullptr)
        s_SortingGroupManager->CopyRootRecords(destination);
    else
        destination.clear();
}

void InitializeSortingGroupClass()
{
    // The manager is created before the hooks are set, so a renderer that reports a change finds
    // it in place.
    s_SortingGroupManager = NuvroNew<SortingGroupManager>(kMemManager);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        s_ParentHierarchySystem = dispatch->RegisterSystem("SortingGroup::kSystemParentHierarchy", kHierarchyChangeParent, &OnParentHierarchyChanged);
        s_ChildHierarchySystem = dispatch->RegisterSystem("SortingGroup::kSystemChildHierarchy", kHierarchyChangeChildren, &OnChildHierarchyChanged);
    }
    SetRendererSortingGroupHook(&SortingGroup::UpdateRendererSortingGroup);
    SetSortingGroupRootRecordsSource(&CopyManagerRootRecords);
}

void CleanupSortingGroupClass()
{
    // The source and the renderer hook are cut first, so neither is called once the manager is
    // deleted below.
    SetSortingGroupRootRecordsSource(nullptr);
    SetRendererSortingGroupHook(nullptr);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        if (s_ParentHierarchySystem != -1)
            dispatch->UnregisterSystem(s_ParentHierarchySystem);
        if (s_ChildHierarchySystem != -1)
            dispatch->UnregisterSystem(s_ChildHierarchySystem);
    }
    // With the handles back at -1, a later SetHierarchyInterest skips both systems.
    s_ParentHierarchySystem = s_ChildHierarchySystem = -1;
    NuvroDelete(s_SortingGroupManager, kMemManager);
    s_SortingGroupManager = nullptr;
}

// One member of a group during sorting: exactly one of renderer and group is set, and the key
// decides its place.
struct SortRecord
{
    uint32_t key;
    Renderer* renderer; // or null for a group
    SortingGroup* group;
};
} // namespace

uint32_t MakeSortingGroupKey(int16_t layer, int16_t order)
{
    // Adding 32768 maps the signed range to 0..65535 and keeps its order, and the layer in the
    // upper half outweighs any order. Layer 0 with order -1 gives 0x80007FFF, just below
    // 0x80008000 for order 0; layer -1 with order 32767 gives 0x7FFFFFFF and still comes first.
    return (uint32_t(int32_t(layer) + 32768) << 16) | uint32_t(int32_t(order) + 32768);
}

SortingGroupManager* GetSortingGroupManager() { return s_SortingGroupManager; }

void SortingGroupsUpdate()
{
    if (s_SortingGroupManager != nullptr)
        s_SortingGroupManager->Update();
}

SortingGroup::SortingGroup(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_DirtyNode(this) {}

void SortingGroup::OnLoaded(int loadMode)
{
    Behaviour::OnLoaded(loadMode);
    if (loadMode == 0 || (loadMode & 0x4) != 0 || (loadMode & 0x10) != 0)
        RefreshMembership();
}

void SortingGroup::Reset()
{
    m_SortingLayerID = 0;
    m_SortingLayer = 0;
    m_SortingOrder = 0;
    // The key has changed along with the fields, so the group, or the active one above it, has to
    // be sorted again.
    RefreshMembership();
}

void SortingGroup::CleanupBeforeDestroy()
{
    if (IsRegistered())
        RemoveFromManager();
    // Also covers a group that was not registered; a node left in the list would point into a
    // destroyed object.
    m_DirtyNode.RemoveFromList();
    Behaviour::CleanupBeforeDestroy();
}

void SortingGroup::WillDestroyComponent()
{
    if (GetEnabled() && GetGameObject() != nullptr)
    {
        // Disabled before the refresh, because PropagateSortingGroupID hands out kSortingGroupNone
        // only for a disabled or unregistered group.
        SetEnabled(false);
        RefreshMembership();
    }
}

void SortingGroup::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    // The plain stream carries no names: four bytes, then two and two, in this order.
    // ReadFromStream and BuildTypeTree have to follow the same order and widths.
    transfer.Write<int32_t>(m_SortingLayerID);
    transfer.Write<int16_t>(m_SortingLayer);
    transfer.Write<int16_t>(m_SortingOrder);
    transfer.Align();
}

void SortingGroup::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    m_SortingLayerID = transfer.Read<int32_t>();
    m_SortingLayer = transfer.Read<int16_t>();
    m_SortingOrder = transfer.Read<int16_t>();
    transfer.Align();
}

void SortingGroup::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    transfer.TransferBasic("m_SortingLayerID", "int", &m_SortingLayerID, 4, 0x800001);
    transfer.TransferBasic("m_SortingLayer", "SInt16", &m_SortingLayer, 2, 0x1);
    transfer.TransferBasic("m_SortingOrder", "SInt16", &m_SortingOrder, 2, 0x1 | 0x4000);
    transfer.Align();
}

void SortingGroup::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    // Fields are matched by name and type name here, so these strings have to equal the ones in
    // BuildTypeTree.
    transfer.TransferBasic(m_SortingLayerID, "m_SortingLayerID", "int");
    transfer.TransferBasic(m_SortingLayer, "m_SortingLayer", "SInt16");
    transfer.TransferBasic(m_SortingOrder, "m_SortingOrder", "SInt16");
}

void SortingGroup::SetSortingLayer(int16_t layer)
{
    m_SortingLayer = layer;
    RefreshMembership();
}

void SortingGroup::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    RefreshMembership();
}

void SortingGroup::Update()
{
    // The flag may already be down, because the resort of another group in the same tree clears it
    // for all active groups there. Several marked groups of one tree thus cost a single resort.
    if (m_NeedsResort)
        ResortHierarchy();
    m_DirtyNode.RemoveFromList();
}

void SortingGroup::MarkForResort()
{
    m_NeedsResort = true;
    // An unregistered group keeps the flag but is not listed; AddToManager marks it again through
    // RefreshMembership once it has an index.
    if (IsRegistered() && s_SortingGroupManager != nullptr)
        s_SortingGroupManager->ListDirty(*this);
}

SortingGroup* SortingGroup::FindActiveSortingGroupInParents(const Nuvro::Component& component)
{
    GameObject* gameObject = component.GetGameObject();
    while (gameObject != nullptr)
    {
        SortingGroup* found = static_cast<SortingGroup*>(GetComponentInParentOfGameObject(*gameObject, SortingGroup::GetTypeStatic()));
        if (found == nullptr)
            return nullptr;
        if (found->IsActiveGroup())
            return found;
        // An inactive group does not end the search. It goes on from the parent of that group's
        // transform, since starting again at the same object would find the same group.
        Transform* transform = TransformOf(*found);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

// Writes this group's index to the renderers on its object and below it, down to the next active
// group in each branch. For a disabled or unregistered group the value is kSortingGroupNone, which
// takes the renderers out of sorting groups.
void SortingGroup::PropagateSortingGroupID()
{
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    const uint32_t value = GetEnabled() && IsRegistered() ? m_ManagerIndex : kSortingGroupNone;
    SetRenderersOfGameObject(*gameObject, value);
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    // Depth first in child order; an active nested group stops the walk into its branch.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    // The array is used as a stack, so children are pushed last to first to have child 0 visited
    // before child 1.
    for (size_t c = transform->GetChildCount(); c-- > 0;)
        pending.push_back(transform->GetChild(int(c)));
    while (!pending.empty())
    {
        Transform* child = pending.back();
        pending.pop_back();
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject == nullptr)
            continue;
        if (SortingGroup* nested = childObject->QueryComponent<SortingGroup>(); nested != nullptr && nested->IsActiveGroup())
        {
            // The nested group only learns who encloses it; its own renderers get their id from
            // its own call.
            nested->m_ParentGroupIndex = value;
            continue;
        }
        // An object whose group is inactive is treated like one without a group, so its renderers
        // belong to this one.
        SetRenderersOfGameObject(*childObject, value);
        for (size_t c = child->GetChildCount(); c-- > 0;)
            pending.push_back(child->GetChild(int(c)));
    }
}

// Brings ids up to date after a change to the group itself. An active group is just marked and
// left to the next Update. An inactive one has its renderers cleared at once, and the active group
// above, if there is one, is marked so that it takes them in at its next resort.
void SortingGroup::RefreshMembership()
{
    // Cleared on every refresh; the enclosing group's PropagateSortingGroupID fills it in again
    // during the resort.
    m_ParentGroupIndex = kSortingGroupNone;
    if (IsActiveGroup())
    {
        MarkForResort();
        return;
    }
    if (SortingGroup* above = FindActiveSortingGroupInParents(*this))
        above->MarkForResort();
    else if (GameObject* gameObject = GetGameObject())
    {
        // Nested groups that hung on this one become roots of their own.
        dynamic_array<SortingGroup*> nested(kMemTempAlloc);
        CollectInChildren(*gameObject, nested);
        for (SortingGroup* group : nested)
            if (group->m_ParentGroupIndex == m_ManagerIndex)
            {
                group->m_ParentGroupIndex = kSortingGroupNone;
                group->MarkForResort();
            }
    }
    PropagateSortingGroupID();
}

void SortingGroup::AddToManager()
{
    if (s_SortingGroupManager == nullptr)
        return;
    // Has to come first: the group gets its index here, and MarkForResort lists only registered
    // groups.
    s_SortingGroupManager->Add(*this);
    RefreshMembership();
    SetHierarchyInterest(*this, true);
}

void SortingGroup::RemoveFromManager()
{
    SetHierarchyInterest(*this, false);
    // Runs before Remove, while m_ManagerIndex is still the number that nested groups have stored
    // as their parent. Afterwards it would be kSortingGroupNone and the comparison in
    // RefreshMembership would miss them.
    RefreshMembership();
    if (s_SortingGroupManager != nullptr)
        s_SortingGroupManager->Remove(*this);
    // Comes last because the refresh above can put the group on the dirty list again.
    m_DirtyNode.RemoveFromList();
}

void SortingGroup::ResortHierarchy()
{
    // Climbs to the outermost active group, since orders are counted through the whole tree. Each
    // search starts at the parent transform, so that a group does not find itself.
    SortingGroup* root = this;
    for (;;)
    {
        Transform* transform = TransformOf(*root);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent == nullptr)
            break;
        SortingGroup* above = FindActiveSortingGroupInParents(*parent);
        if (above == nullptr)
            break;
        root = above;
    }
    GameObject* rootObject = root->GetGameObject();
    if (rootObject == nullptr)
        return;
    dynamic_array<SortingGroup*> groups(kMemTempAlloc);
    CollectInChildren(*rootObject, groups);
    for (SortingGroup* group : groups)
        if (group->IsActiveGroup())
        {
            // All ids and parent indexes are rewritten before the sort reads them; an earlier sort
            // has replaced the renderers' direct ids with the root's.
            group->PropagateSortingGroupID();
            group->m_NeedsResort = false;
        }
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    CollectInChildren(*rootObject, renderers);
    const size_t members = renderers.size() + groups.size();
    // On this exit the ids have been handed out and the flags cleared, but the orders keep their
    // former values. The next attempt comes when a group of the tree is marked again.
    if (members > size_t(kSortingGroupMaxMembers))
    {
        char message[160];
        std::snprintf(message, sizeof(message), "Number of renderers and sorting groups handled (%d) is greater than the limit (%d), Sorting Group is disabled.",
                      int(members), kSortingGroupMaxMembers);
        ErrorString(message);
        return;
    }
    // Counting starts at 1, so order 0 is not given to the first member. If the root is inactive,
    // kSortingGroupNone is passed and each active group directly below it acts as a root.
    root->AssignSortingOrders(1, root->IsActiveGroup() ? root->m_ManagerIndex : kSortingGroupNone, root->m_ManagerIndex, renderers, groups);
}

// Numbers the direct members of the group expandedID in key order and returns the next free
// number. A nested active group takes a number and its members follow at once, so its block stays
// together. With renderer A, a group G holding two renderers, and renderer B, counted from 1: A
// gets 1, G 2, its renderers 3 and 4, B 5, and 6 is returned.
uint32_t SortingGroup::AssignSortingOrders(uint32_t counter, uint32_t rootID, uint32_t expandedID, const dynamic_array<Renderer*>& renderers,
                                           const dynamic_array<SortingGroup*>& groups)
{
    dynamic_array<SortRecord> records(kMemTempAlloc);
    for (Renderer* renderer : renderers)
        if (renderer->GetSortingGroupID() == expandedID)
            records.push_back({static_cast<uint32_t>(renderer->GetSortingData()), renderer, nullptr});
    for (SortingGroup* group : groups)
        if (group->m_ParentGroupIndex == expandedID)
            records.push_back({group->GetSortingKey(), nullptr, group});
    // Equal keys keep their collection order.
    std::stable_sort(records.begin(), records.end(), [](const SortRecord& a, const SortRecord& b) { return a.key < b.key; });
    for (const SortRecord& record : records)
    {
        if (record.group != nullptr)
        {
            SortingGroup& group = *record.group;
            // Orders are kept to 12 bits: 4095 is the highest, and 4096 would wrap to 0.
            group.m_SortingGroupOrder = counter & 0xFFFu;
            group.m_NeedsResort = false;
            if (group.IsActiveGroup())
                counter = AssignSortingOrders(counter + 1, rootID == kSortingGroupNone ? group.m_ManagerIndex : rootID, group.m_ManagerIndex, renderers, groups);
            else
                ++counter;
            continue;
        }
        // Replaces the id of the direct group with that of the root. This is possible only now, as
        // the id was needed to collect the members of this level.
        record.renderer->SetSortingGroupID(rootID);
        record.renderer->SetSortingGroupOrder(counter & 0xFFFu);
        ++counter;
    }
    return counter;
}

// Called through the renderer hook. A renderer with an id leads straight to its group by index;
// one without is looked up through its parents, and if no active group is there its id is set to
// none.
void SortingGroup::UpdateRendererSortingGroup(Renderer& renderer)
{
    const uint32_t id = renderer.GetSortingGroupID();
    if (id != kSortingGroupNone)
    {
        if (s_SortingGroupManager != nullptr)
            s_SortingGroupManager->MarkDirty(id);
        return;
    }
    if (SortingGroup* group = FindActiveSortingGroupInParents(renderer))
        group->MarkForResort();
    else
        ClearRendererSortingGroup(renderer);
}

void SortingGroup::ClearRendererSortingGroup(Renderer& renderer) { SetRendererID(renderer, kSortingGroupNone); }

SortingGroupManager::SortingGroupManager() : m_Groups(kMemDynamicArray), m_RootRecords(kMemDynamicArray)
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateSortingGroupsUpdate, &SortingGroupsUpdate);
}

SortingGroupManager::~SortingGroupManager()
{
    // The player loop slot is emptied first, then the groups, which outlive the manager, lose
    // their index so that none refers to the deleted array.
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateSortingGroupsUpdate, nullptr);
    m_Dirty.clear();
    for (SortingGroup* group : m_Groups)
        group->m_ManagerIndex = kSortingGroupNone;
}

void SortingGroupManager::ListDirty(SortingGroup& group)
{
    ListNode<SortingGroup>* front = m_Dirty.first();
    if (front == &group.m_DirtyNode)
        return;
    // New entries go to the front, or before the end node if the list is empty. The check above
    // keeps a node from being inserted before itself.
    group.m_DirtyNode.InsertBefore(front != nullptr ? *front : *m_Dirty.end());
}

void SortingGroupManager::Add(SortingGroup& group)
{
    // The size before the push is the index the group is about to occupy.
    group.m_ManagerIndex = static_cast<uint32_t>(m_Groups.size());
    m_Groups.push_back(&group);
}

void SortingGroupManager::Remove(SortingGroup& group)
{
    const uint32_t index = group.m_ManagerIndex;
    // Turns away a group that is not registered: its index is out of range or the slot holds
    // another group. A second Remove therefore does nothing.
    if (index >= m_Groups.size() || m_Groups[index] != &group)
        return;
    SortingGroup* last = m_Groups.back();
    // The last group fills the gap, so no other index changes. Removing A from A, B, C puts C in
    // slot 0, while B stays at 1.
    m_Groups[index] = last;
    m_Groups.pop_back();
    group.m_ManagerIndex = kSortingGroupNone;
    if (last != &group)
    {
        last->m_ManagerIndex = index;
        if (last->IsActiveGroup())
        {
            // Renderers and nested groups still carry the moved group's former index, which is no
            // longer valid or will go to the next group added, so the new one is written at once
            // and not left to the next Update.
            last->PropagateSortingGroupID();
            last->MarkForResort();
        }
    }
}

void SortingGroupManager::MarkDirty(uint32_t id)
{
    // An id beyond the array, such as one kept by a renderer after removals, is ignored.
    if (id == kSortingGroupNone || id >= m_Groups.size())
        return;
    m_Groups[id]->MarkForResort();
}

void SortingGroupManager::Update()
{
    if (m_Groups.empty())
        return;
    ListNode<SortingGroup>* node = m_Dirty.first();
    while (node != nullptr && node != m_Dirty.end())
    {
        // Read before the call, because Update takes the node off the list.
        ListNode<SortingGroup>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    // Records share their index with m_Groups, so a root's id finds its record directly. The loop
    // fills the slots of root groups only; a nested group's slot holds nothing to read.
    m_RootRecords.resize_uninitialized(m_Groups.size());
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        SortingGroup& group = *m_Groups[i];
        // Decided after the resorts above, which set the parent index of each nested group.
        if (group.m_ParentGroupIndex != kSortingGroupNone)
            continue;
        Transform* transform = TransformOf(group);
        SortingGroupRootRecord& record = m_RootRecords[i];
        record.position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        record.scale = Vector3f(1, 1, 1);
        record.sortingKey = group.GetSortingKey();
    }
}

void SortingGroupManager::CopyRootRecords(dynamic_array<SortingGroupRootRecord>& destination) const
{
    destination.resize_uninitialized(m_RootRecords.size());
    std::copy(m_RootRecords.begin(), m_RootRecords.end(), destination.begin());
}

void RegisterSortingGroupClass()
{
    // Passes the initialize and cleanup functions along with the type, so the manager lives as
    // long as the class is registered.
    RegisterObjectClass({&SortingGroup::s_Type, Behaviour::GetTypeStatic(), "SortingGroup", "", "Core", 210, sizeof(SortingGroup),
                         &ProduceObjectOfType<SortingGroup>, &InitializeSortingGroupClass, nullptr, &CleanupSortingGroupClass});
}
