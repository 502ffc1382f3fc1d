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

ModuleDeclaration s_NovaModule("Nova", &RegisterNovaClasses);
}
