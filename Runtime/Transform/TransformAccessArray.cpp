/*
 * Keeps the handles in long-lived arrays usable while the transforms behind them move or go away.
 * Add files the array and entry number in the registry under the transform's instance ID and sets
 * interest bits on its hierarchy node. A later storage, destroy or clear notification reaches a
 * callback here, which turns the node back into an ID and has UpdateAccessArrayEntries rewrite the
 * entries filed under it. InitializeClass has to run before an Add for that entry to be tracked.
 */
#include "Runtime/Transform/TransformAccessArray.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
TransformAccessArrayRegistry* s_TransformAccessRegistry = nullptr;
int32_t kTransformAccessArrayChangeHandle = -1;
int32_t kTransformAccessArrayDestroyHandle = -1;
int32_t kTransformAccessArrayClearHandle = -1;

// Goes from node to transform through the hierarchy's own table, so the handle must have a
// non-null hierarchy. A node without a transform gives 0.
int32_t InstanceIDOf(const TransformAccess& access)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    return transform != nullptr ? transform->GetInstanceID() : 0;
}

void OnStorageChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        UpdateAccessArrayEntries(InstanceIDOf(accesses[i]), accesses[i], false, false);
}

// The entries leave the registry, but their slots stay in the arrays with a null hierarchy, so the
// numbers of the other entries do not shift.
void OnDestroyed(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        UpdateAccessArrayEntries(InstanceIDOf(accesses[i]), TransformAccess{nullptr, 0}, true, true);
}

void OnCleared(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t id = InstanceIDOf(accesses[i]);
        // Unlike on destruction, the entries stay registered, so a later update for the same ID
        // can write a new handle into the same slots.
        UpdateAccessArrayEntries(id, TransformAccess{nullptr, 0}, true, false);
        if (s_TransformAccessRegistry != nullptr)
            s_TransformAccessRegistry->GetClearedIDs().insert(id);
    }
}

// After the two dispatches (order -2).
StaticInitRegistration s_RegistryInit([](void*) { TransformAccessArrayRegistry::InitializeClass(); },
                                      [](void*) { TransformAccessArrayRegistry::CleanupClass(); }, -1);

uint32_t SystemBits()
{
    uint32_t bits = 0;
    // A handle is used as a bit number: 3, 4 and 5 would give 0x38. An unregistered handle is -1
    // and has to be skipped, because shifting by a negative count is undefined.
    for (int32_t handle : {kTransformAccessArrayChangeHandle, kTransformAccessArrayDestroyHandle, kTransformAccessArrayClearHandle})
        if (handle >= 0)
            bits |= 1u << handle;
    return bits;
}
} // namespace

TransformAccessArrayRegistry* GetTransformAccessArrayRegistry() { return s_TransformAccessRegistry; }

void TransformAccessArrayRegistry::InitializeClass()
{
    if (s_TransformAccessRegistry == nullptr)
        s_TransformAccessRegistry = new (AllocateLabeled(sizeof(TransformAccessArrayRegistry), kMemTransform, alignof(TransformAccessArrayRegistry), __FILE__, __LINE__))
            TransformAccessArrayRegistry();
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    // The handle test keeps a repeated call from registering the systems twice.
    if (dispatch == nullptr || kTransformAccessArrayChangeHandle != -1)
        return;
    kTransformAccessArrayChangeHandle = dispatch->RegisterSystem("kTransformAccessArrayChangeHandle", kHierarchyChangeStorage, &OnStorageChanged);
    kTransformAccessArrayDestroyHandle = dispatch->RegisterSystem("kTransformAccessArrayDestroyHandle", kHierarchyChangeDestroyed, &OnDestroyed);
    kTransformAccessArrayClearHandle = dispatch->RegisterSystem("kTransformAccessArrayClearHandle", kHierarchyChangeCleared, &OnCleared);
}

void TransformAccessArrayRegistry::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        dispatch->UnregisterSystem(kTransformAccessArrayClearHandle);
        dispatch->UnregisterSystem(kTransformAccessArrayDestroyHandle);
        dispatch->UnregisterSystem(kTransformAccessArrayChangeHandle);
    }
    kTransformAccessArrayChangeHandle = kTransformAccessArrayDestroyHandle = kTransformAccessArrayClearHandle = -1;
    if (s_TransformAccessRegistry == nullptr)
        return;
    // The object was built with placement new in labelled memory, so its destructor is run by hand
    // before the block goes back under the same label.
    s_TransformAccessRegistry->~TransformAccessArrayRegistry();
    FreeLabeled(s_TransformAccessRegistry, kMemTransform);
    s_TransformAccessRegistry = nullptr;
}

void TransformAccessArrayRegistry::RemoveEntriesOf(const TransformAccessArray& array)
{
    // The map is keyed by instance ID, not by array, so this walks the entries of all arrays.
    // Continuing from erase's result keeps the iterator valid after a removal.
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
        it = it->second.array == &array ? m_Entries.erase(it) : std::next(it);
}

void UpdateAccessArrayEntries(int32_t instanceID, TransformAccess handle, bool clearInterests, bool removeEntries)
{
    if (s_TransformAccessRegistry == nullptr)
        return;
    auto& entries = s_TransformAccessRegistry->GetEntries();
    auto [first, end] = entries.equal_range(instanceID);
    // Clear drops an array's entries but leaves the interest bits on the nodes, so an ID without
    // entries is an ordinary case.
    if (first == end)
        return;
    // Has to come before the loop below, which overwrites the old handle needed to find the node.
    // One entry is enough, as entries of one ID stand for the same transform.
    if (clearInterests)
    {
        const TransformAccessArrayEntry& entry = first->second;
        const TransformAccess& old = entry.array->GetAccess(entry.entry);
        if (old.hierarchy != nullptr)
            old.hierarchy->hierarchyInterested[old.index] &= ~SystemBits();
    }
    for (auto it = first; it != end; ++it)
    {
        TransformAccessArray& array = *it->second.array;
        array.m_Table[array.m_EntryPositions[it->second.entry]] = handle;
        array.m_Changed = true;
    }
    if (removeEntries)
        entries.erase(first, end);
}

TransformAccessArray::TransformAccessArray()
    : m_Table(kMemTransform)
    , m_EntryPositions(kMemTransform)
{
}

TransformAccessArray::~TransformAccessArray() { Clear(); }

uint32_t TransformAccessArray::Add(Transform& transform)
{
    TransformAccess access = transform.GetTransformAccess();
    uint32_t entry = static_cast<uint32_t>(m_EntryPositions.size());
    // The entry number indexes m_EntryPositions, whose value indexes m_Table. The third Add on a
    // fresh array stores position 2 and returns 2.
    m_EntryPositions.push_back(static_cast<uint32_t>(m_Table.size()));
    m_Table.push_back(access);
    m_Changed = true;
    // Adding a transform twice makes two entries under one key, both updated together; repeating
    // the OR below changes nothing.
    if (s_TransformAccessRegistry != nullptr)
        s_TransformAccessRegistry->GetEntries().emplace(transform.GetInstanceID(), TransformAccessArrayEntry{this, entry});
    if (access.hierarchy != nullptr)
        access.hierarchy->hierarchyInterested[access.index] |= SystemBits();
    return entry;
}

void TransformAccessArray::Clear()
{
    // The registry holds raw pointers to this array and indexes into its tables, so its entries go
    // before the tables are emptied. The registry may already be gone when a late array is
    // destroyed.
    if (s_TransformAccessRegistry != nullptr)
        s_TransformAccessRegistry->RemoveEntriesOf(*this);
    m_Table.clear();
    m_EntryPositions.clear();
    m_Changed = true;
}
