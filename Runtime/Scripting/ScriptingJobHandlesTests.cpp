/*
 * Checks that script objects held by job handle records survive a collection and are let go once
 * the callbacks for a domain unload have run. The test starts and stops the script runtime itself,
 * so its steps are bound to their order: hooks, domain and static initializers first; static
 * cleanups, shutdown and hook removal last. Weak handles serve as probes, because they show
 * whether a payload lives without keeping it alive.
 */
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/JobScriptHandles.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Utilities/StaticInit.h"

namespace ScriptingJobHandlesTestClasses
{
class JobPayload : public ScriptRuntime::Object
{
};
}

NUVRO_SCRIPT_CLASS(ScriptingJobHandlesTestClasses::JobPayload, ScriptRuntime::Object, "Scripting.JobHandles.Tests.dll", "Tests", "JobPayload") {}

namespace
{
TEST(ScriptingJobHandles, HandlesKeptForJobsAreReleasedBeforeTheDomainUnloads)
{
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Job Handles Tests");
    RunStaticInitializers();
    // Taken after the initializers as a baseline, so that the check after the cleanups can expect
    // exactly one callback fewer, however many are registered.
    const uint32_t registered = GetGlobalCallbacks().beforeDomainUnload.Count();
    ASSERT_GE(registered, 1u);

    ScriptingClassPtr klass = Scripting::ClassFromName(ScriptRuntime::FindImage("Scripting.JobHandles.Tests.dll"), "Tests", "JobPayload");
    uint32_t watchers[3];
    for (int record = 0; record < 2; ++record)
    {
        JobScriptHandles* handles = CreateJobScriptHandles();
        for (int i = 0; i < 3; ++i)
        {
            ScriptingObjectPtr payload = Scripting::NewObject(klass);
            // Only the payloads of the first record are watched; the second record makes the
            // unload deal with more than one.
            if (record == 0)
                watchers[i] = ScriptRuntime::NewWeakHandle(payload);
            ScriptObjectHandle::AcquireStrong(handles->handles[i], payload);
        }
    }
    EXPECT_EQ(GetJobScriptHandlesCount(), 2u);
    ScriptRuntime::CollectGarbage();
    for (uint32_t watcher : watchers)
        EXPECT_NE(nullptr, ScriptRuntime::GetHandleTarget(watcher));

    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_EQ(GetJobScriptHandlesCount(), 0u);
    ScriptRuntime::CollectGarbage();
    for (uint32_t watcher : watchers)
        EXPECT_EQ(nullptr, ScriptRuntime::GetHandleTarget(watcher));
    // Nothing left: a second unload does nothing.
    GetGlobalCallbacks().beforeDomainUnload.Invoke();

    RunStaticCleanups();
    EXPECT_EQ(GetGlobalCallbacks().beforeDomainUnload.Count(), registered - 1);
    // The weak handles are given back while the runtime that issued them is still up.
    for (uint32_t watcher : watchers)
        ScriptRuntime::FreeHandle(watcher);
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
}
} // namespace
