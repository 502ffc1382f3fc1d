#pragma once
// Test support of script-side tests over engine objects: a script manager over the
// assemblies named (the first with flags 0, each later one an engine module's with 2),
// open and with its native type tables built, so that engine objects get the script
// classes that stand for their types.

#include <initializer_list>

#include "Runtime/Scripting/NovaManager.h"

inline NovaManager* NewEngineScriptManager(std::initializer_list<const char*> names)
{
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> assemblies(kMemTempAlloc);
    dynamic_array<int32_t> flags(kMemTempAlloc);
    for (const char* name : names)
    {
        assemblies.push_back(core::string(name, kMemString));
        flags.push_back(assemblies.size() == 1 ? 0 : 2);
    }
    manager->SetAssemblies(assemblies, flags);
    manager->OpenAssemblies();
    manager->BuildNativeTypeClassTables();
    return manager;
}
