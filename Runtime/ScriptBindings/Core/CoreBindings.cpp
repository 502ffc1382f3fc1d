#include "Runtime/ScriptBindings/Core/CoreBindings.h"

#include "Runtime/ScriptBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

void RegisterCoreBindingsInternalCalls()
{
    ManagedTempMem::InstallScopeHooks();
}

void AddCoreBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterCoreBindingsInternalCalls);
}
