// The script asset and the script behaviour join the engine as a module: their classes
// register when the engine starts, after the text asset and the core classes.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
void RegisterNovaClasses(ModuleCallbackRegistry&)
{
    RegisterNovaScriptClass();
    RegisterNovaBehaviourClass();
    SetEngineLifecycleStep(kCleanupDisableScriptBehaviours, &DisableNovaBehavioursForShutdown);
}

// A scene owns the scriptable objects its level file holds, as it owns its other assets.
bool IsNovaScriptAsset(const Object& object)
{
    return object.Is<NovaBehaviour>() && static_cast<const NovaBehaviour&>(object).IsScriptAsset();
}

struct SceneScriptAssetQueryInstaller
{
    SceneScriptAssetQueryInstaller() { SetSceneScriptAssetQuery(&IsNovaScriptAsset); }
} s_SceneScriptAssetQueryInstaller;

// Named to sort after "Scripting", which registers the text asset.
ModuleDeclaration s_NovaModule("ScriptingNova", &RegisterNovaClasses);
}
