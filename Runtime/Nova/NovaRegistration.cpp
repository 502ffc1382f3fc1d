// The script asset and the script behaviour join the engine as a module: their classes
// register when the engine starts, after the text asset and the core classes.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/NovaScript.h"

namespace
{
void RegisterNovaClasses(ModuleCallbackRegistry&)
{
    RegisterNovaScriptClass();
    RegisterNovaBehaviourClass();
}

// Named to sort after "Scripting", which registers the text asset.
ModuleDeclaration s_NovaModule("ScriptingNova", &RegisterNovaClasses);
}
