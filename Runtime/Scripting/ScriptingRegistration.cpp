// The script host joins the engine as a module: its manager class registers with the
// other classes when the engine starts.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/NovaManager.h"

namespace
{
void RegisterScriptingClasses(ModuleCallbackRegistry&)
{
    RegisterNovaManagerClass();
}

ModuleDeclaration s_ScriptingModule("Scripting", &RegisterScriptingClasses);
}
