// The script host joins the engine as a module: its manager class and the text asset
// register with the other classes when the engine starts.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/TextAsset.h"

namespace
{
void RegisterScriptingClasses(ModuleCallbackRegistry&)
{
    RegisterNovaManagerClass();
    RegisterTextAssetClass();
}

ModuleDeclaration s_ScriptingModule("Scripting", &RegisterScriptingClasses);
}
