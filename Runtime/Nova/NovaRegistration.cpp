// The script asset joins the engine as a module: its class registers when the engine
// starts, after the text asset it derives from.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Nova/NovaScript.h"

namespace
{
void RegisterNovaClasses(ModuleCallbackRegistry&)
{
    RegisterNovaScriptClass();
}

// Named to sort after "Scripting", which registers the text asset.
ModuleDeclaration s_NovaModule("ScriptingNova", &RegisterNovaClasses);
}
