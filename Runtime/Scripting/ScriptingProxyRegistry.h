#pragma once
// The registry of script class proxies: each proxy enrols once, early in start-up,
// with its name and its init and cleanup functions. The script manager runs every
// init when the script domain starts and every cleanup when it is destroyed, both
// in registration order (the cleanups are not reversed).

#include <cstddef>

#include "Runtime/Utilities/dynamic_array.h"

typedef void (*ScriptingProxyFunction)(void* userData);

struct ScriptingProxyRegistryEntry
{
    const char* name;
    ScriptingProxyFunction init;
    ScriptingProxyFunction cleanup;
    void* userData;
};

class ScriptingProxyRegistry
{
public:
    static void Register(ScriptingProxyRegistry& registry, const char* name, ScriptingProxyFunction init, ScriptingProxyFunction cleanup,
                         void* userData = nullptr);
    // Null functions are skipped; an entry added by an init or cleanup runs in the
    // same pass.
    static void InitializeAll(ScriptingProxyRegistry& registry);
    static void CleanupAll(ScriptingProxyRegistry& registry);

    // Drops every entry of that name (tests that enrol their own proxies).
    static void Unregister(ScriptingProxyRegistry& registry, const char* name);

    size_t GetCount() const { return m_Entries.size(); }
    const ScriptingProxyRegistryEntry& GetEntry(size_t index) const { return m_Entries[index]; }
    void Clear() { m_Entries.clear_dealloc(); }
    void Reserve(size_t count) { m_Entries.reserve(count); }

private:
    dynamic_array<ScriptingProxyRegistryEntry> m_Entries{kMemScriptingNativeRuntime};
};

ScriptingProxyRegistry& GetScriptingProxyRegistry();

// The order of the registry's own start-up node: before the proxies (order 0) enrol.
inline constexpr int kScriptingProxyRegistryStaticInitOrder = -1;
