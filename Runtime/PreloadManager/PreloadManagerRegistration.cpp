// What the preload module adds to the engine: the scene manager's loads and the
// blocking completion it waits with.
#include "Runtime/PreloadManager/LoadSceneOperation.h"

namespace
{
AsyncOperation* CreateSceneLoad(RuntimeScene* scene, const core::string& levelFile, const SceneLoadParameters& parameters)
{
    return CreateLoadSceneOperation(scene, levelFile, parameters);
}

AsyncOperation* CreateUnusedAssetUnload()
{
    return CreateUnloadUnusedAssetsOperation(true, false);
}

void CompleteAllLoads()
{
    GetPreloadManager().CompleteAll();
}

struct PreloadModuleRegistration
{
    PreloadModuleRegistration()
    {
        SceneManagerHooks hooks = GetSceneManagerHooks();
        hooks.createLoadSceneOperation = &CreateSceneLoad;
        hooks.createUnloadUnusedAssetsOperation = &CreateUnusedAssetUnload;
        hooks.completeAllLoads = &CompleteAllLoads;
        SetSceneManagerHooks(hooks);
    }
} s_PreloadModuleRegistration;
} // namespace
