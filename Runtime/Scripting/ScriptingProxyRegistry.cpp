/*
 * Keeps one shared list of named callback pairs and runs either half of every pair from front to
 * back. A static-init node reserves the list's storage and later frees it. The functions take the
 * registry as an argument, so they work on any instance and not only on the shared one.
 */
#include "Runtime/Scripting/ScriptingProxyRegistry.h"

#include <cstring>

#include "Runtime/Utilities/StaticInit.h"

namespace
{
ScriptingProxyRegistry s_Registry;

void CreateRegistry(void*)
{
    s_Registry.Reserve(128);
}

void FreeRegistry(void*)
{
    s_Registry.Clear();
}

// The order of -1 puts the reserve ahead of the first Register call made by a proxy at order 0.
StaticInitRegistration s_RegistryNode(&CreateRegistry, &FreeRegistry, kScriptingProxyRegistryStaticInitOrder);
}

void ScriptingProxyRegistry::Register(ScriptingProxyRegistry& registry, const char* name, ScriptingProxyFunction init,
                                      ScriptingProxyFunction cleanup, void* userData)
{
    registry.m_Entries.push_back(ScriptingProxyRegistryEntry{name, init, cleanup, userData});
}

void ScriptingProxyRegistry::Unregister(ScriptingProxyRegistry& registry, const char* name)
{
    // Runs from the back so that an erase moves only entries already examined: with matches at 1
    // and 2, entry 2 goes first and entry 1 is still in its place. A null name removes nothing.
    for (size_t i = registry.m_Entries.size(); i-- > 0;)
        if (name != nullptr && registry.m_Entries[i].name != nullptr && std::strcmp(registry.m_Entries[i].name, name) == 0)
            registry.m_Entries.erase(registry.m_Entries.begin() + i);
}

void ScriptingProxyRegistry::InitializeAll(ScriptingProxyRegistry& registry)
{
    for (size_t i = 0; i < registry.m_Entries.size(); ++i)
    {
        // Works on a copy because the callback may register another entry, and the growing array
        // could then move its storage.
        const ScriptingProxyRegistryEntry entry = registry.m_Entries[i];
        if (entry.init != nullptr)
            entry.init(entry.userData);
    }
}

void ScriptingProxyRegistry::CleanupAll(ScriptingProxyRegistry& registry)
{
    for (size_t i = 0; i < registry.m_Entries.size(); ++i)
    {
        const ScriptingProxyRegistryEntry entry = registry.m_Entries[i];
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
}

ScriptingProxyRegistry& GetScriptingProxyRegistry()
{
    return s_Registry;
}
