#include "Runtime/PreloadManager/PreloadData.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Modules/ModuleRegistration.h"

TypeRecord PreloadData::s_Type;

PreloadData::PreloadData(MemLabelId label, int creationMode) : NamedObject(label, creationMode), m_Assets(kMemDynamicArray) {}

void CopyPreloadDataAssets(Object* preloadData, dynamic_array<int32_t>& instanceIDs)
{
    if (preloadData == nullptr || !preloadData->IsDerivedFrom(PreloadData::GetTypeStatic()))
        return;
    const dynamic_array<PPtr<Object>>& assets = static_cast<PreloadData*>(preloadData)->GetAssets();
    instanceIDs.reserve(instanceIDs.size() + assets.size());
    for (const PPtr<Object>& asset : assets)
        instanceIDs.push_back(asset.GetInstanceID());
}

void RegisterPreloadDataClass()
{
    RegisterObjectClass({&PreloadData::s_Type, NamedObject::GetTypeStatic(), "PreloadData", "", "Core", 150, sizeof(PreloadData),
                         &ProduceObjectOfType<PreloadData>});
    SetPreloadDataAssetsAccessor(&CopyPreloadDataAssets);
}

namespace
{
void RegisterPreloadManagerModule(ModuleCallbackRegistry&)
{
    RegisterPreloadDataClass();
}

ModuleDeclaration s_PreloadManagerModule("PreloadManager", &RegisterPreloadManagerModule);
}
