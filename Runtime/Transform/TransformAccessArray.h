#pragma once
// Long-lived arrays of transform handles for jobs, kept valid by a registry that hears
// when a tracked transform's node moves to another storage, is destroyed or loses its
// storage. Each tracked entry sets the registry's three hierarchy-change systems'
// interest on its node.

#include <cstdint>
#include <map>

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

class TransformAccessArray
{
public:
    TransformAccessArray();
    ~TransformAccessArray();
    TransformAccessArray(const TransformAccessArray&) = delete;
    TransformAccessArray& operator=(const TransformAccessArray&) = delete;

    // Tracks the transform; returns its entry number.
    uint32_t Add(Transform& transform);
    void Clear();

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_EntryPositions.size()); }
    const TransformAccess& GetAccess(uint32_t entry) const { return m_Table[m_EntryPositions[entry]]; }
    const dynamic_array<TransformAccess>& GetTable() const { return m_Table; }
    bool HasChanged() const { return m_Changed; }
    void ClearChanged() { m_Changed = false; }

private:
    friend void UpdateAccessArrayEntries(int32_t instanceID, TransformAccess handle, bool clearInterests, bool removeEntries);

    dynamic_array<TransformAccess> m_Table;
    dynamic_array<uint32_t> m_EntryPositions;
    bool m_Changed = false;
};

struct TransformAccessArrayEntry
{
    TransformAccessArray* array;
    uint32_t entry;
};

class TransformAccessArrayRegistry
{
public:
    // Creates the registry and registers its three hierarchy-change systems; the
    // hierarchy-change dispatch must exist. CleanupClass undoes both.
    static void InitializeClass();
    static void CleanupClass();

    std::multimap<int32_t, TransformAccessArrayEntry>& GetEntries() { return m_Entries; }
    hash_set<int32_t>& GetClearedIDs() { return m_ClearedIDs; }
    void RemoveEntriesOf(const TransformAccessArray& array);

private:
    std::multimap<int32_t, TransformAccessArrayEntry> m_Entries;
    hash_set<int32_t> m_ClearedIDs{kMemTransform};
};

// Null until InitializeClass and after CleanupClass.
TransformAccessArrayRegistry* GetTransformAccessArrayRegistry();

// For every entry of instanceID: optionally clears the three systems' interest on the
// node the first entry recorded, writes `handle` into each entry and marks its array
// changed, and optionally removes the entries.
void UpdateAccessArrayEntries(int32_t instanceID, TransformAccess handle, bool clearInterests, bool removeEntries);
