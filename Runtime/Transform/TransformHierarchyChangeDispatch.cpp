/*
 * Tells registered systems, before the notifying call returns, which nodes of a transform tree a
 * structural change touched. Each system owns a slot, and that slot's bit marks it in the
 * interests stored per node, in the type masks and in the set of type-tied systems. Interest bits
 * are set by hand through SetSystemInterested or follow from component types as components come
 * and go. A notification reaches a system when their kinds overlap and a node in the set carries
 * the system's bit.
 */
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformClearedNodes.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
TransformHierarchyChangeDispatch* s_HierarchyDispatch = nullptr;

StaticInitRegistration s_HierarchyDispatchInit([](void*) { TransformHierarchyChangeDispatch::InitializeClass(); },
                                               [](void*) { TransformHierarchyChangeDispatch::CleanupClass(); }, -2);

// The slot must lie in 0..30; shifting by the handle -1 of a failed registration would be
// undefined. Slot 5 gives 32.
inline uint32_t SlotBit(int slot) { return 1u << slot; }
} // namespace

TransformHierarchyChangeDispatch* GetTransformHierarchyChangeDispatch() { return s_HierarchyDispatch; }

void TransformHierarchyChangeDispatch::InitializeClass()
{
    if (s_HierarchyDispatch == nullptr)
        s_HierarchyDispatch = new (AllocateLabeled(sizeof(TransformHierarchyChangeDispatch), kMemDefault, alignof(TransformHierarchyChangeDispatch), __FILE__, __LINE__))
            TransformHierarchyChangeDispatch();
}

void TransformHierarchyChangeDispatch::CleanupClass()
{
    if (s_HierarchyDispatch == nullptr)
        return;
    // Placement new built the object in labelled memory, so its destructor is run by hand before
    // the block goes back under the same label.
    s_HierarchyDispatch->~TransformHierarchyChangeDispatch();
    FreeLabeled(s_HierarchyDispatch, kMemDefault);
    s_HierarchyDispatch = nullptr;
}

TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystem(const char* name, uint32_t kinds, HierarchyChangedCallback callback)
{
    // A slot counts as free while its kinds are 0, so a registration with no kinds is
    // taken over by the next one.
    for (int slot = 0; slot < kMaxSystems; ++slot)
    {
        System& system = m_Systems[slot];
        if (system.kinds != 0)
            continue;
        system.kinds = kinds;
        system.callback = callback;
        system.name = name;
        m_AllocatedSystems |= SlotBit(slot);
        RefreshListeningKinds();
        return slot;
    }
    ErrorString("TransformHierarchyChangeDispatch only supports up to 31 systems");
    return -1;
}

// Ties the system to every type FindAllDerivedTypes yields for componentType. No node gets the bit
// here; it arrives when OnComponentAdded or RecomputeNodeInterest next runs for that node.
TransformHierarchyChangeSystemHandle TransformHierarchyChangeDispatch::RegisterSystemForType(const char* name, const TypeRecord* componentType, uint32_t kinds,
                                                                                             HierarchyChangedCallback callback)
{
    TransformHierarchyChangeSystemHandle slot = RegisterSystem(name, kinds, callback);
    if (slot < 0)
        return slot;
    // Marks the bit as derived from components, so RecomputeNodeInterest may drop and rebuild it.
    // A bit set by hand for such a system is lost then, unless a component type grants it.
    m_TypeTiedSystems |= SlotBit(slot);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(componentType, types, false);
    for (const TypeRecord* type : types)
        m_TypeMasks[type->runtimeTypeIndex] |= SlotBit(slot);
    return slot;
}

// Frees the slot and resets the caller's handle, so a repeated call with the same variable does
// nothing. Other copies of the handle keep the number, which may later name another system.
void TransformHierarchyChangeDispatch::UnregisterSystem(TransformHierarchyChangeSystemHandle& handle)
{
    if (handle < 0 || handle >= kMaxSystems)
        return;
    uint32_t bit = SlotBit(handle);
    System& system = m_Systems[handle];
    system.kinds = 0;
    system.callback = nullptr;
    system.name.clear();
    m_AllocatedSystems &= ~bit;
    m_TypeTiedSystems &= ~bit;
    for (auto it = m_TypeMasks.begin(); it != m_TypeMasks.end(); ++it)
        it->second &= ~bit;
    RefreshListeningKinds();
    handle = -1;
}

// Rebuilt from nothing because kinds may be shared: with systems on kinds 4 and 6 the mask is 6,
// and removing the second must leave 4, not 0.
void TransformHierarchyChangeDispatch::RefreshListeningKinds()
{
    m_ListeningKinds = 0;
    for (const System& system : m_Systems)
        if (system.callback != nullptr)
            m_ListeningKinds |= system.kinds;
}

void TransformHierarchyChangeDispatch::RegisterNumberedSystems(const char* nameFormat, int count, uint32_t kinds, HierarchyChangedCallback callback,
                                                               TransformHierarchyChangeSystemHandle* handles)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    for (int kind = 0; kind < count; ++kind)
        handles[kind] = dispatch != nullptr ? dispatch->RegisterSystem(FormatString(nameFormat, kind).c_str(), kinds, callback) : -1;
}

void TransformHierarchyChangeDispatch::UnregisterSystems(TransformHierarchyChangeSystemHandle* handles, int count)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    for (int kind = 0; kind < count; ++kind)
    {
        if (dispatch != nullptr)
            dispatch->UnregisterSystem(handles[kind]);
        // UnregisterSystem leaves a handle outside 0..30 as it was, and without a dispatch it is
        // not called, so the reset is done here in any case.
        handles[kind] = -1;
    }
}

void TransformHierarchyChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t slot, TransformHierarchyChangeSystemHandle system, bool on)
{
    Assert(system >= 0 && system < kMaxSystems && slot < h.capacity);
    if (on)
        h.hierarchyInterested[slot] |= SlotBit(system);
    else
        h.hierarchyInterested[slot] &= ~SlotBit(system);
}

void TransformHierarchyChangeDispatch::SetSystemInterested(Transform& transform, TransformHierarchyChangeSystemHandle system, bool on)
{
    const TransformAccess access = transform.GetTransformAccessUnsynced();
    if (access.hierarchy != nullptr)
        SetSystemInterested(*access.hierarchy, access.index, system, on);
    else if (!on)
        ForgetKeptInterest(transform, 0, SlotBit(system));
}

bool TransformHierarchyChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t slot, TransformHierarchyChangeSystemHandle system) const
{
    Assert(system >= 0 && system < kMaxSystems && slot < h.capacity);
    return (h.hierarchyInterested[slot] & SlotBit(system)) != 0;
}

uint32_t TransformHierarchyChangeDispatch::TypeMaskOf(const TypeRecord* type) const
{
    if (type == nullptr)
        return 0;
    // Uses find because operator[] would add an entry for each type asked about, and
    // OnComponentRemoved takes an entry as the sign that some system was tied to the type.
    auto it = m_TypeMasks.find(type->runtimeTypeIndex);
    return it != m_TypeMasks.end() ? it->second : 0;
}

void TransformHierarchyChangeDispatch::OnComponentAdded(TransformHierarchy& h, uint32_t slot, const TypeRecord* componentType)
{
    h.hierarchyInterested[slot] |= TypeMaskOf(componentType);
}

void TransformHierarchyChangeDispatch::OnComponentRemoved(TransformHierarchy& h, uint32_t slot, const TypeRecord* componentType,
                                                          const TypeRecord* transformType, const TypeRecord* const* componentTypes, uint32_t componentCount)
{
    // A type without an entry granted no bits. Otherwise its bits cannot simply be cleared, since
    // another component of the node may grant the same ones; they are worked out again from the
    // remaining types.
    if (m_TypeMasks.find(componentType->runtimeTypeIndex) != m_TypeMasks.end())
        RecomputeNodeInterest(h, slot, transformType, componentTypes, componentCount);
}

void TransformHierarchyChangeDispatch::RecomputeNodeInterest(TransformHierarchy& h, uint32_t slot, const TypeRecord* transformType,
                                                             const TypeRecord* const* componentTypes, uint32_t componentCount)
{
    // For example, interest 0b0111 with 0b0110 type-tied keeps 0b0001; if the remaining types
    // grant 0b0010, the node ends with 0b0011.
    uint32_t interest = (h.hierarchyInterested[slot] & ~m_TypeTiedSystems) | TypeMaskOf(transformType);
    for (uint32_t i = 0; i < componentCount; ++i)
        interest |= TypeMaskOf(componentTypes[i]);
    h.hierarchyInterested[slot] = interest;
}

void TransformHierarchyChangeDispatch::NotifyNode(TransformHierarchy& h, int32_t slot, uint32_t kinds)
{
    Notify(h, slot, kinds, NodeSet::kNode);
}

void TransformHierarchyChangeDispatch::NotifyNodeAndAncestors(TransformHierarchy& h, int32_t slot, uint32_t kinds)
{
    Notify(h, slot, kinds, NodeSet::kNodeAndAncestors);
}

void TransformHierarchyChangeDispatch::NotifySubtree(TransformHierarchy& h, int32_t slot, uint32_t kinds)
{
    Notify(h, slot, kinds, NodeSet::kSubtree);
}

// Works in two passes: the first counts the nodes and ORs their interests, the second filters the
// same nodes for each matching system, in slot order, and calls it with the hits. nodeCount is
// fixed before the first callback, so a callback must leave the storage and the links of these
// nodes in place for the systems after it.
void TransformHierarchyChangeDispatch::Notify(TransformHierarchy& h, int32_t slot, uint32_t kinds, NodeSet set)
{
    if (slot < 0 || (kinds & m_ListeningKinds) == 0)
        return;
    Assert(static_cast<uint32_t>(slot) < h.capacity);
    // Most notifications reach no system: the nodes' interests are gathered once, and
    // when no node holds any, no system has anything to hear.
    uint32_t nodeCount = 1;
    uint32_t anyInterest = h.hierarchyInterested[slot];
    if (set == NodeSet::kSubtree)
    {
        nodeCount = static_cast<uint32_t>(h.deepChildCount[slot]);
        anyInterest = TransformHierarchy::GatherSubtreeInterest(h, slot);
    }
    else if (set == NodeSet::kNodeAndAncestors)
        for (int32_t k = h.parentIndex[slot]; k != -1; k = h.parentIndex[k])
        {
            anyInterest |= h.hierarchyInterested[k];
            ++nodeCount;
        }
    if (anyInterest == 0)
        return;

    // With 8-byte pointers an entry takes 16 bytes, so this is 1984 bytes of stack.
    TransformAccess stackEntries[kStackEntries];
    TransformAccess* entries = stackEntries;
    // One array, sized for the whole node set, serves every system of this notification.
    bool allocated = false;
    for (int system = 0; system < kMaxSystems; ++system)
    {
        const System& entry = m_Systems[system];
        if ((entry.kinds & kinds) == 0 || entry.callback == nullptr)
            continue;
        // The size of the node set decides, not the number of interested nodes, which is not known
        // yet: 125 nodes allocate even when one of them is interested.
        if (!allocated && nodeCount > kStackEntries)
        {
            entries = static_cast<TransformAccess*>(AllocateLabeled(nodeCount * sizeof(TransformAccess), kMemTempAlloc, alignof(TransformAccess), __FILE__, __LINE__));
            allocated = true;
        }
        uint32_t bit = SlotBit(system);
        uint32_t count = 0;
        int32_t node = slot;
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            if (h.hierarchyInterested[node] & bit)
                entries[count++] = TransformAccess{&h, static_cast<uint32_t>(node)};
            // After the last node this may yield -1 or a node outside the subtree, but the loop
            // ends before the value is used as an index.
            node = set == NodeSet::kSubtree ? h.next[node] : h.parentIndex[node];
        }
        // The next system overwrites the entries, so a callback that needs them later has to copy
        // them. A system without a hit is not called.
        if (count != 0)
            entry.callback(entries, count);
    }
    if (allocated)
        FreeLabeled(entries, kMemTempAlloc);
}
