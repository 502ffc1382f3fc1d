// The method-name cache behind SendMessage and animation events: (class, name) to the
// instance method of that name, a miss included. The map is keyed by the class and a
// 32-bit hash of the name; the entry keeps the name itself, so two names that share a
// hash get entries of their own instead of each other's method.

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/XXHash.h"

namespace
{
constexpr uint32_t kMethodNameHashSeed = 0x8f37154b;

struct MethodNameKey
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
    uint32_t unused;  // keeps the hashed bytes defined
    bool operator==(const MethodNameKey& other) const { return klass == other.klass && nameHash == other.nameHash; }
};

struct MethodNameKeyHash
{
    uint32_t operator()(const MethodNameKey& key) const { return ComputeXXHash32(&key, sizeof(key), kMethodNameHashSeed); }
};

// Names with one hash on one class chain behind each other.
struct MethodNameEntry
{
    core::string name;
    ScriptingMethodPtr method;
    MethodNameEntry* next;
};

typedef hash_map<MethodNameKey, MethodNameEntry*, MethodNameKeyHash> MethodNameMap;
MethodNameMap* s_MethodNames = nullptr;

void EmptyMethodNameCache()
{
    ClearMethodNameCache();
}

MethodNameMap& MethodNames()
{
    if (s_MethodNames == nullptr)
    {
        s_MethodNames = NuvroNew<MethodNameMap>(kMemLazyScriptCache, kMemLazyScriptCache);
        // Classes and methods die with the script domain.
        GetGlobalCallbacks().beforeDomainUnload.Register(&EmptyMethodNameCache);
    }
    return *s_MethodNames;
}
} // namespace

ScriptingMethodPtr FindMethodCached(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    const MethodNameKey key{klass, ComputeXXHash32(name, length, kMethodNameHashSeed), 0};
    MethodNameEntry*& first = MethodNames()[key];
    for (MethodNameEntry* entry = first; entry != nullptr; entry = entry->next)
        if (entry->name.size() == length && std::memcmp(entry->name.c_str(), name, length) == 0)
            return entry->method;
    MethodNameEntry* entry = NuvroNew<MethodNameEntry>(kMemLazyScriptCache);
    entry->name.assign(name, length);
    entry->method = Scripting::FindMethodWithFlags(klass, name, Scripting::kMethodSearchInstanceOnly);
    entry->next = first;
    first = entry;
    return entry->method;
}

void ClearMethodNameCache()
{
    if (s_MethodNames == nullptr)
        return;
    for (auto& slot : *s_MethodNames)
        for (MethodNameEntry* entry = slot.second; entry != nullptr;)
        {
            MethodNameEntry* next = entry->next;
            NuvroDelete(entry, kMemLazyScriptCache);
            entry = next;
        }
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&EmptyMethodNameCache);
    NuvroDelete(s_MethodNames, kMemLazyScriptCache);
    s_MethodNames = nullptr;
}
