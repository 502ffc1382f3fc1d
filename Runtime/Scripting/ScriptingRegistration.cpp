// The script host joins the engine as a part of its core: its manager class registers
// with the core's managers, before every module's classes, the text asset with the
// core's remaining classes, and a full collection follows every scene load.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
void CollectScriptGarbageAfterSceneLoad()
{
    Scripting::CollectGarbage(Scripting::GetMaxGCGeneration());
}

void RegisterScriptingManagerClass(ModuleCallbackRegistry&)
{
    RegisterNovaManagerClass();
}

void RegisterScriptingClasses(ModuleCallbackRegistry&)
{
    RegisterTextAssetClass();
    SetPostSceneLoadStep(kPostSceneLoadCollectScriptGarbage, &CollectScriptGarbageAfterSceneLoad);
}

ModuleDeclaration s_ScriptingManagers("ScriptingManager", &RegisterScriptingManagerClass, kModuleRankFirst);
ModuleDeclaration s_ScriptingModule("Scripting", &RegisterScriptingClasses);
}
