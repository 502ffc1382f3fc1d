#pragma once
// A process-wide table of instance IDs with reference counts, held by handles of
// animation playables; the unused-asset collector treats every stored ID as in use.

#include <cstdint>

#include "Runtime/Utilities/HashMap.h"

class alignas(16) AssetReferenceStorage
{
public:
    AssetReferenceStorage();
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // The lazily created instance (area "Managers", object "AssetReferenceStorage").
    static AssetReferenceStorage& Get();

    // Raises the count of the ID, adding it with 1.
    void Retain(int32_t instanceID);
    // Lowers the count; the entry goes at 0. An ID that is not stored changes nothing.
    void Release(int32_t instanceID);
    int32_t GetCount(int32_t instanceID) const;
    size_t size() const { return m_Counts.size(); }

    // The collector-roots callback: marks every stored ID in use.
    static void MarkReferencedAssets(void* collector);

private:
    core::hash_map<int32_t, int32_t, core::IntHash> m_Counts;
};
