// The script host joins the engine as a module: its manager class and the text asset
// register with the other classes when the engine starts, and a full collection follows
// every scene load.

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

void RegisterScriptingClasses(ModuleCallbackRegistry&)
{
    RegisterNovaManagerClass();
    RegisterTextAssetClass();
    SetPostSceneLoadStep(kPostSceneLoadCollectScriptGarbage, &CollectScriptGarbageAfterSceneLoad);
}

ModuleDeclaration s_ScriptingModule("Scripting", &RegisterScriptingClasses);
}
