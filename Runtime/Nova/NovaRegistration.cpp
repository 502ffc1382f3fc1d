// The script asset and the script behaviour join the engine as parts of its core: the
// script asset registers with the core's managers, the behaviour with the core's
// remaining classes, after the text asset.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
void RegisterNovaScriptClasses(ModuleCallbackRegistry&)
{
    RegisterNovaScriptClass();
}

void RegisterNovaClasses(ModuleCallbackRegistry&)
{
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

ModuleDeclaration s_NovaScriptModule("ScriptingNovaScript", &RegisterNovaScriptClasses, kModuleRankFirst);
// Named to sort after "Scripting", which registers the text asset.
ModuleDeclaration s_NovaModule("ScriptingNova", &RegisterNovaClasses);
}
