/*
 * Keeps a list of script object handle records and releases them all before a script domain
 * unloads. Creation appends under the write lock, and a callback enrolled at static start-up
 * empties the list. The list owns its records, so a pointer from CreateJobScriptHandles is dead
 * after that release.
 */
#include "Runtime/Scripting/JobScriptHandles.h"

#include <new>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
ReadWriteLock s_Lock;
dynamic_array<JobScriptHandles*>* s_Records = nullptr;

dynamic_array<JobScriptHandles*>& Records()
{
    // Built in static storage on first use: records may be made before the static
    // initialisation run, and the array must outlive every caller.
    alignas(dynamic_array<JobScriptHandles*>) static unsigned char s_Storage[sizeof(dynamic_array<JobScriptHandles*>)];
    // Callers hold the write lock, since the first use sets s_Records.
    if (s_Records == nullptr)
        s_Records = new (s_Storage) dynamic_array<JobScriptHandles*>(kMemDynamicArray);
    return *s_Records;
}

void RegisterCleanup(void*)
{
    GetGlobalCallbacks().beforeDomainUnload.Register(&ReleaseAllJobScriptHandles);
}

void UnregisterCleanup(void*)
{
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&ReleaseAllJobScriptHandles);
}

StaticInitRegistration s_CleanupRegistration(&RegisterCleanup, &UnregisterCleanup, 0);
}

JobScriptHandles* CreateJobScriptHandles()
{
    JobScriptHandles* record = NuvroNew<JobScriptHandles>(kMemNativeArray);
    ReadWriteLock::WriteAutoLock lock(s_Lock);
    Records().push_back(record);
    return record;
}

size_t GetJobScriptHandlesCount()
{
    ReadWriteLock::ReadAutoLock lock(s_Lock);
    // Reads s_Records directly, because Records() could write to it and a read lock does not allow
    // that.
    return s_Records != nullptr ? s_Records->size() : 0;
}

void ReleaseAllJobScriptHandles()
{
    if (GetJobScriptHandlesCount() == 0)
        return;
    // The count above dropped its read lock on return, so the flush runs without this function
    // holding s_Lock.
    if (JobBatchDispatcher* dispatcher = GetGlobalJobBatchDispatcher())
        dispatcher->Flush();
    ReadWriteLock::WriteAutoLock lock(s_Lock);
    for (JobScriptHandles* record : Records())
    {
        for (ScriptObjectHandle& handle : record->handles)
            ScriptObjectHandle::Release(handle);
        NuvroDelete(record, kMemNativeArray);
    }
    // Gives back the memory but keeps the array object, so records can be added again later.
    Records().clear_dealloc();
}
