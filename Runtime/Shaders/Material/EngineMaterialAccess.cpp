/*
 * Finds materials by instance ID and hands out their shared records together with the custom
 * render queue. AcquireSharedData resolves the ID and brings the record up to date, while the Try
 * and ready calls look at registered objects only and build nothing. Returned records carry a
 * reference the caller must release.
 */
#include "Runtime/Shaders/Material/EngineMaterialAccess.h"

#include "Runtime/Shaders/Material/Material.h"

namespace
{
// Only objects already in the registry: nothing is loaded off the main thread.
Material* FindLoadedMaterial(int32_t materialID)
{
    Object* object = Object::IDToPointer(materialID);
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
}
} // namespace

// On null the queue output keeps its old value.
SharedMaterialData* EngineMaterialAccess::AcquireSharedData(int32_t materialID, int32_t& customRenderQueue)
{
    Material* material = PPtr<Material>(materialID).Get();
    if (material == nullptr)
        return nullptr;
    customRenderQueue = material->GetCustomRenderQueue();
    return material->AcquireSharedData();
}

// Null with loaded set to true means the material exists but its record isn't ready; the queue is
// still filled in then.
SharedMaterialData* EngineMaterialAccess::TryAcquireSharedData(int32_t materialID, int32_t& customRenderQueue, bool& loaded)
{
    Material* material = FindLoadedMaterial(materialID);
    loaded = material != nullptr;
    if (material == nullptr)
        return nullptr;
    customRenderQueue = material->GetCustomRenderQueue();
    return material->TryAcquireSharedData();
}

bool EngineMaterialAccess::IsSharedDataReady(int32_t materialID, bool& loaded)
{
    Material* material = FindLoadedMaterial(materialID);
    loaded = material != nullptr;
    return material != nullptr && material->IsSharedDataReady();
}

SharedMaterialData* EngineMaterialAccess::AcquireDefaultSharedData()
{
    Material* material = Material::GetDefaultMaterial();
    return material != nullptr ? material->AcquireSharedData() : nullptr;
}

EngineMaterialAccess& GetEngineMaterialAccess()
{
    static EngineMaterialAccess s_Access;
    return s_Access;
}
