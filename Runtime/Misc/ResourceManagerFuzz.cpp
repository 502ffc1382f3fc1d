// Feeds bytes to the resource manager's stream read, then walks what was read: any
// input must give an index or the old one, never a crash, an endless walk or an
// allocation beyond what the bytes can describe.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TransferFwd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeObjectModelForFuzzing();
    ResourceManager* manager = NewObject<ResourceManager>();
    dynamic_array<uint8_t> bytes(data, data + size, kMemTempAlloc);
    ReadObjectFromBytes(*manager, bytes, (size > 0 && (data[0] & 1)) ? kSwapEndianess : 0);

    dynamic_array<int32_t> collected(kMemTempAlloc);
    size_t walked = 0;
    for (const ResourceManager_Dependency& row : manager->GetDependentAssets())
    {
        if (++walked > 64)
            break;
        collected.clear();
        manager->CollectDependencies(row.m_Object.GetInstanceID(), collected);
        manager->PreloadDependencies(row.m_Object.GetInstanceID());
    }
    ResourceManager::range all = manager->GetAllResources();
    for (auto it = all.first; it != all.second; ++it)
        (void)manager->GetPathRange(it->first);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBytes(*manager, written, 0);
    Object::DestroyPersistentAware(manager);
    return 0;
}
