#include "Runtime/GI/Enlighten/HLRTManager.h"

#include "Platform/GIKit/GIKitBase.h"

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    return Geo::GeoNew<HLRTManager>(__FILE__, properties);
}

void HLRTManager::Release()
{
    Geo::GeoDelete(this, __FILE__);
}

Enlighten::BaseSystem* HLRTManager::CreateSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace, const void* visibility)
{
    // Input-lighting precision hint 0, as the runtime manager configures the kit.
    return Geo::GeoNew<AtlasedSystem>("AtlasedSystem", id, workspace, visibility);
}
