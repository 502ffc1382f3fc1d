#pragma once
// The asset-bundle module's answers to the rest of the engine (IAssetBundle): the
// archive path prefix, the paths of a scene a bundle holds, the preload dependencies of
// objects, the objects bundles keep loaded, the bundle type, and an asset's preload
// objects. It is the global IAssetBundle while the module is initialised.

#include "Runtime/Interfaces/ModuleInterfaces.h"

class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    const char* GetArchivePathPrefix() override;
    bool GetSceneFilePaths(const char* sceneNameOrPath, core::string& scenePath, core::string& sceneFilePath, core::string& sharedAssetsFilePath) override;
    void CollectPreloadDependencies(const dynamic_array<core::string>& bundleNames, dynamic_array<int32_t>& instanceIDs, int option) override;
    void CollectRootedObjects(dynamic_array<int32_t>& instanceIDs) override;
    bool IsAssetBundleType(const TypeRecord* type) override;
    // False for a null object or one that is not a bundle; true when the name found
    // something, the preload slices of every entry found appended.
    bool GetAssetPreloadData(Object* bundle, const char* assetName, dynamic_array<int32_t>& instanceIDs) override;
};

AssetBundleInterfaceImpl& GetAssetBundleInterface();

struct ModuleCallbackRegistry;
// The module's callbacks (its classes register with the module declaration): its
// descriptor, the initialise callback that
// makes the interface global (when none is yet) and the clean-up callback that clears
// it again (when this module set it).
void RegisterAssetBundleModule(ModuleCallbackRegistry& registry);
