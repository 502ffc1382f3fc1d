#pragma once
// The mechanism every script class cache follows. A cache is a record of pointer-size
// class and method handles in a fixed order, described by one entry each (namespace,
// class or nested path, method name for a method entry, required or optional). The
// record is built on the first request: it is allocated under the script-manager label,
// zero-filled and stored before any lookup, so a request made during the build gets the
// record being built. The build and release steps enrol with the script manager, which
// rebuilds every cache at each domain start and releases them when it is destroyed.
// A required miss is logged by the lookup; the entry stays null and the build goes on.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Scripting/NovaManager.h"

class ScriptMethodCall;

struct ScriptingClassCacheEntry
{
    const char* nameSpace;
    const char* className;   // a nested class as its path
    const char* methodName;  // null for a class entry
    bool required;
};

struct ScriptingClassCacheRecord
{
    void* record = nullptr;
    uint32_t builtInPass = 0;  // the domain start's build pass that made the record, 0 outside one
};

// Frees the record held, makes a new one of count entries and looks every entry up.
// Within a domain start's build pass a record made earlier in the same pass (a cache
// requested by another cache's build) is kept, so each lookup runs, and logs, once.
void BuildScriptingClassCache(ScriptingClassCacheRecord& holder, const char* assembly, const ScriptingClassCacheEntry* entries, size_t count);
void DestroyScriptingClassCache(ScriptingClassCacheRecord& holder);

// Invokes a prepared call of a cached method. With an exception slot the call logs
// nothing and the slot receives a raised exception; without one the call logs it.
ScriptingObjectPtr InvokeCachedMethod(ScriptMethodCall& call, ScriptingExceptionPtr* exception);
bool InvokeCachedMethodReturningBool(ScriptMethodCall& call, ScriptingExceptionPtr* exception);
int InvokeCachedMethodReturningInt(ScriptMethodCall& call, ScriptingExceptionPtr* exception);

// Defines GetRecord, BuildRecord and DestroyRecord of one cache over its entry table.
#define NUVRO_DEFINE_SCRIPTING_CLASS_CACHE(Record, assembly, entries, holder)                                       \
    static_assert(sizeof(Record) == sizeof(entries) / sizeof(entries[0]) * sizeof(void*), "one entry per slot");     \
    void Build##Record()                                                                                          \
    {                                                                                                             \
        BuildScriptingClassCache(holder, assembly, entries, sizeof(entries) / sizeof(entries[0]));                \
    }                                                                                                             \
    void Destroy##Record()                                                                                        \
    {                                                                                                             \
        DestroyScriptingClassCache(holder);                                                                       \
    }                                                                                                             \
    const Record& Get##Record()                                                                                   \
    {                                                                                                             \
        if (holder.record == nullptr)                                                                             \
        {                                                                                                         \
            Build##Record();                                                                                      \
            RegisterScriptingClassCacheCallbacks(&Build##Record, &Destroy##Record);                               \
        }                                                                                                         \
        return *static_cast<const Record*>(holder.record);                                                        \
    }
