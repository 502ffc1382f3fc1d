/*
 * Connects the asset-bundle module to the engine. The static declaration carries the callback that
 * registers the classes and then the module's start and clean-up callbacks, and these put the one
 * static interface object in place and take it away. Scene, dependency and rooted-object queries
 * pass on to the AssetBundleManager, while an asset's preload data comes straight from the bundle
 * given.
 */
#include "Modules/AssetBundle/AssetBundleInterface.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
AssetBundleInterfaceImpl s_Interface;
ModuleDescriptor s_AssetBundleModule = {"AssetBundle", false};

void InstallInterface()
{
    if (GetIAssetBundle() == nullptr)
        SetIAssetBundle(&s_Interface);
}

void RemoveInterface()
{
    if (GetIAssetBundle() == &s_Interface)
        SetIAssetBundle(nullptr);
}

void RegisterAssetBundle(ModuleCallbackRegistry& registry)
{
    RegisterAssetBundleClasses();
    RegisterAssetBundleModule(registry);
}

ModuleDeclaration s_AssetBundleDeclaration("AssetBundle", &RegisterAssetBundle);
} // namespace

// Returns the module's own object whether or not it is the one installed as the global
// IAssetBundle.
AssetBundleInterfaceImpl& GetAssetBundleInterface()
{
    return s_Interface;
}

const char* AssetBundleInterfaceImpl::GetArchivePathPrefix()
{
    return "archive:/";
}

bool AssetBundleInterfaceImpl::GetSceneFilePaths(const char* sceneNameOrPath, core::string& scenePath, core::string& sceneFilePath,
                                                 core::string& sharedAssetsFilePath)
{
    return GetAssetBundleManager().GetSceneFilePaths(sceneNameOrPath != nullptr ? sceneNameOrPath : "", scenePath, sceneFilePath, sharedAssetsFilePath);
}

void AssetBundleInterfaceImpl::CollectPreloadDependencies(const dynamic_array<core::string>& bundleNames, dynamic_array<int32_t>& instanceIDs, int option)
{
    GetAssetBundleManager().CollectPreloadDependencies(bundleNames, instanceIDs, option);
}

void AssetBundleInterfaceImpl::CollectRootedObjects(dynamic_array<int32_t>& instanceIDs)
{
    GetAssetBundleManager().CollectRootedObjects(instanceIDs);
}

bool AssetBundleInterfaceImpl::IsAssetBundleType(const TypeRecord* type)
{
    // Compares addresses, so null and types derived from AssetBundle give false.
    return type == AssetBundle::GetTypeStatic();
}

bool AssetBundleInterfaceImpl::GetAssetPreloadData(Object* object, const char* assetName, dynamic_array<int32_t>& instanceIDs)
{
    if (object == nullptr || !object->Is<AssetBundle>())
        return false;
    const AssetBundle& bundle = *static_cast<AssetBundle*>(object);
    // The entries found point into the bundle's own maps, so the bundle must not be changed or
    // rebuilt until the loop is done.
    dynamic_array<const AssetInfo*> found(kMemTempAlloc);
    bundle.FindAssets(assetName != nullptr ? assetName : "", found);
    for (const AssetInfo* info : found)
        bundle.AppendPreloadSlice(*info, instanceIDs);
    // True tells that the name matched, even if a slice was refused. IDs shared by several slices
    // are appended once for each.
    return !found.empty();
}

void RegisterAssetBundleModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_AssetBundleModule);
    registry.moduleInitialize.Register(&InstallInterface);
    registry.moduleCleanup.Register(&RemoveInterface);
}
