#pragma once
// A sorting group binds every renderer in its game object's sub-tree into one sorting
// unit. For each tree of nested groups the manager gives every render item below the
// outermost active group that group's index (the sorting-group ID) and a position in one
// depth-first numbering of the tree: each group's members ordered by their sorting keys,
// a nested group's members right after the nested group's own number, numbers from 1.
// Changes only mark trees; the player-loop update renumbers each marked tree once and
// publishes a root record (world position, (1, 1, 1), sorting key) per outermost group.
//
// Stored form after the behaviour: m_SortingLayerID int, m_SortingLayer SInt16,
// m_SortingOrder SInt16, aligned to 4.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Graphics/RenderScene/SortingGroupRecords.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;
class SortingGroup;

inline constexpr uint32_t kSortingGroupNone = 0xFFFFF;
// Renderers and groups one tree can number (the order fields hold 12 bits).
inline constexpr int kSortingGroupMaxMembers = 4095;

// (layer + 32768) x 65536 + (order + 32768): unsigned order equals the signed order of
// (layer, order).
uint32_t MakeSortingGroupKey(int16_t layer, int16_t order);

class SortingGroup : public Behaviour
{
public:
    SortingGroup(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void CleanupBeforeDestroy() override;
    void WillDestroyComponent() override;
    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;
    // The manager's pass over a dirty group: renumbers its tree when still due.
    void Update() override;
    void RegisterWithManager() override { AddToManager(); }
    void UnregisterFromManager() override { RemoveFromManager(); }

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingLayerID(int32_t id) { m_SortingLayerID = id; }
    // A new layer value or order re-sorts the tree the group belongs to.
    void SetSortingLayer(int16_t layer);
    void SetSortingOrder(int16_t order);
    uint32_t GetSortingKey() const { return MakeSortingGroupKey(m_SortingLayer, m_SortingOrder); }

    // Enabled, registered and holding a list position.
    bool IsActiveGroup() const { return GetEnabled() && IsRegistered() && m_ManagerIndex != kSortingGroupNone; }
    uint32_t GetManagerIndex() const { return m_ManagerIndex; }
    uint32_t GetParentGroupIndex() const { return m_ParentGroupIndex; }
    uint32_t GetSortingGroupOrder() const { return m_SortingGroupOrder; }
    bool NeedsResort() const { return m_NeedsResort; }

    // Re-evaluates the group's place in its tree (after anything that can change it).
    void RefreshMembership();
    // Renumbers the whole tree the group belongs to.
    void ResortHierarchy();
    void MarkForResort();

    // A renderer whose sorting layer or order changed: its tree is marked, or it is
    // cleared when no active group is above it any more.
    static void UpdateRendererSortingGroup(Renderer& renderer);
    static void ClearRendererSortingGroup(Renderer& renderer);
    // The nearest active group at or above the component's game object, or null.
    static SortingGroup* FindActiveSortingGroupInParents(const Nuvro::Component& component);

private:
    friend class SortingGroupManager;
    void AddToManager();
    void RemoveFromManager();
    void PropagateSortingGroupID();
    uint32_t AssignSortingOrders(uint32_t counter, uint32_t rootID, uint32_t expandedID, const dynamic_array<Renderer*>& renderers,
                                 const dynamic_array<SortingGroup*>& groups);

    int32_t m_SortingLayerID = 0;
    int16_t m_SortingLayer = 0;
    int16_t m_SortingOrder = 0;
    bool m_NeedsResort = false;
    uint32_t m_ParentGroupIndex = kSortingGroupNone;
    uint32_t m_SortingGroupOrder = 0;
    uint32_t m_ManagerIndex = kSortingGroupNone;
    ListNode<SortingGroup> m_DirtyNode;
};

class SortingGroupManager
{
public:
    SortingGroupManager();
    ~SortingGroupManager();
    SortingGroupManager(const SortingGroupManager&) = delete;
    SortingGroupManager& operator=(const SortingGroupManager&) = delete;

    // The player-loop pass: every dirty group's update, then the root records.
    void Update();
    void MarkDirty(uint32_t id);
    void CopyRootRecords(dynamic_array<SortingGroupRootRecord>& destination) const;

    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_Groups.size()); }
    SortingGroup* GetGroup(uint32_t index) const { return index < m_Groups.size() ? m_Groups[index] : nullptr; }
    const dynamic_array<SortingGroupRootRecord>& GetRootRecords() const { return m_RootRecords; }
    bool IsListedDirty(const SortingGroup& group) const { return group.m_DirtyNode.IsInList(); }

private:
    friend class SortingGroup;
    void Add(SortingGroup& group);
    void Remove(SortingGroup& group);
    // Puts the group at the front of the dirty list (moving it there when listed).
    void ListDirty(SortingGroup& group);

    dynamic_array<SortingGroup*> m_Groups;
    // One record per list position, written each update for groups without a parent group.
    dynamic_array<SortingGroupRootRecord> m_RootRecords;
    List<SortingGroup> m_Dirty;
};

// Null before the class is initialised and after its clean-up.
SortingGroupManager* GetSortingGroupManager();
// The native body of "PostLateUpdate/SortingGroupsUpdate".
void SortingGroupsUpdate();
void RegisterSortingGroupClass();
