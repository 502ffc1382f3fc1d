#pragma once
// Script objects that scheduled jobs keep alive (a job's reflection data holds up to
// three of them). Their records stay registered until the script domain unloads; then
// every handle is released, with any batch of the global dispatcher handed over first
// so that no queued job still starts with them.

#include <cstddef>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"

struct JobScriptHandles
{
    ScriptObjectHandle handles[3];
};

// A new, empty record (label NativeArray), registered until the domain unloads.
JobScriptHandles* CreateJobScriptHandles();
size_t GetJobScriptHandlesCount();
// Releases the handles of every record and frees them; run before the script domain
// unloads.
void ReleaseAllJobScriptHandles();
