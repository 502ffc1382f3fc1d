/*
 * Fills a zeroed array of pointer-size slots from an entry table, frees it again, and runs
 * prepared script calls with a shared rule for reporting exceptions. Slot i belongs to entry i,
 * which is what lets the array be read as a record struct. The holder carries both the array and
 * the number of the build pass that made it, and the two together decide whether a build request
 * does any work.
 */
#include "Runtime/ScriptBindings/ScriptingClassCache.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

void BuildScriptingClassCache(ScriptingClassCacheRecord& holder, const char* assembly, const ScriptingClassCacheEntry* entries, size_t count)
{
    const uint32_t pass = GetScriptingClassCacheBuildPass();
    // Pass 0 never matches, so a build outside a domain start replaces the record. If a record was
    // made in pass 3 and pass 3 still runs, references to it stay valid.
    if (holder.record != nullptr && pass != 0 && holder.builtInPass == pass)
        return;
    DestroyScriptingClassCache(holder);
    holder.builtInPass = pass;
    void* record = AllocateLabeled(count * sizeof(void*), kMemScriptManager, 8, __FILE__, __LINE__);
    std::memset(record, 0, count * sizeof(void*));
    holder.record = record;
    char* slots = static_cast<char*>(record);
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptingClassCacheEntry& entry = entries[i];
        const void* handle = nullptr;
        if (entry.methodName == nullptr)
            handle = entry.required ? Scripting::FindRequiredClass(assembly, entry.nameSpace, entry.className)
                                    : Scripting::FindClass(assembly, entry.nameSpace, entry.className);
        else
            handle = entry.required ? Scripting::FindRequiredMethod(assembly, entry.nameSpace, entry.className, entry.methodName)
                                    : Scripting::FindMethod(assembly, entry.nameSpace, entry.className, entry.methodName);
        // With 8-byte pointers entry 2 lands at byte 16. A lookup that finds nothing leaves its
        // slot null.
        std::memcpy(slots + i * sizeof(void*), &handle, sizeof(void*));
    }
}

void DestroyScriptingClassCache(ScriptingClassCacheRecord& holder)
{
    if (holder.record != nullptr)
        FreeLabeled(holder.record, kMemScriptManager);
    holder.record = nullptr;
}

ScriptingObjectPtr InvokeCachedMethod(ScriptMethodCall& call, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
    {
        call.logExceptions = false;
        return call.Invoke(exception);
    }
    // The exception received here is dropped on return; logExceptions stays as the caller prepared
    // it.
    ScriptingExceptionPtr local = nullptr;
    return call.Invoke(&local);
}

bool InvokeCachedMethodReturningBool(ScriptMethodCall& call, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        call.logExceptions = false;
    return call.InvokeReturningBool(exception);
}

int InvokeCachedMethodReturningInt(ScriptMethodCall& call, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        call.logExceptions = false;
    return call.InvokeReturningInt(exception);
}
