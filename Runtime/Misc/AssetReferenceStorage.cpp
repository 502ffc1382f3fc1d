/*
 * Keeps a count per instance ID and feeds the counted IDs to the unused-asset sweep as roots. The
 * first Get creates the shared table, whose constructor registers the marking callback; from then
 * on that callback marks whatever is still counted.
 */
#include "Runtime/Misc/AssetReferenceStorage.h"

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
LazyStaticObject<AssetReferenceStorage> s_AssetReferenceStorage(kMemAssetReference, "Managers", "AssetReferenceStorage");
} // namespace

AssetReferenceStorage::AssetReferenceStorage()
{
    GetGlobalCallbacks().collectUnusedAssetRoots.Register(&AssetReferenceStorage::MarkReferencedAssets);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    GetGlobalCallbacks().collectUnusedAssetRoots.Unregister(&AssetReferenceStorage::MarkReferencedAssets);
}

AssetReferenceStorage& AssetReferenceStorage::Get()
{
    return *s_AssetReferenceStorage;
}

void AssetReferenceStorage::Retain(int32_t instanceID)
{
    ++m_Counts[instanceID];
}

void AssetReferenceStorage::Release(int32_t instanceID)
{
    auto found = m_Counts.find(instanceID);
    if (found == m_Counts.end())
        return;
    // A count of 2 drops to 1 and stays; a count of 1 drops to 0 and is erased, so the marking
    // loop needs no count check.
    if (--found->second <= 0)
        m_Counts.erase(found);
}

int32_t AssetReferenceStorage::GetCount(int32_t instanceID) const
{
    auto found = m_Counts.find(instanceID);
    return found != m_Counts.end() ? found->second : 0;
}

void AssetReferenceStorage::MarkReferencedAssets(void* collector)
{
    // Tested before the table is touched, so a sweep does not create it just to find it empty.
    if (!s_AssetReferenceStorage.IsCreated() || collector == nullptr)
        return;
    GenericSlowGarbageCollector* marker = static_cast<GenericSlowGarbageCollector*>(collector);
    for (const auto& entry : s_AssetReferenceStorage->m_Counts)
        marker->Mark(entry.first);
}
