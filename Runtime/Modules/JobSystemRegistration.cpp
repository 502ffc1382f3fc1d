// The job system declares itself to the module registry as the core module does: its
// descriptor, a no-op in the per-module list, and the flag set at module start and
// cleared at module cleanup. It also hands the job system, which sits below the boot
// configuration and the player loop, the boot option its idle workers read and the
// player loop's slot for the jobs that workers hand to the main thread.

#include "Runtime/Modules/JobSystemRegistration.h"

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_JobSystemModule = {"JobSystem", false};

void JobSystemModuleNothing() {}

void RegisterJobSystemModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_JobSystemModule, &JobSystemModuleNothing);
}

ModuleDeclaration s_JobSystemDeclaration("JobSystem", &RegisterJobSystemModule);

BootConfig::Parameter<int32_t> s_IdleLoopsOption("max-num-loops-no-job-before-going-idle", 10);

int32_t ReadIdleLoopsOption() { return s_IdleLoopsOption.Get(); }

void SetMainThreadJobsCallback(void (*execute)())
{
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateExecuteMainThreadJobs, execute);
}

struct JobSystemEngineParts
{
    JobSystemEngineParts()
    {
        SetJobQueueIdleLoopsQuery(&ReadIdleLoopsOption);
        SetMainThreadJobsSlotSetter(&SetMainThreadJobsCallback);
    }
};
JobSystemEngineParts s_JobSystemEngineParts;
}

ModuleDescriptor& GetJobSystemModuleDescriptor()
{
    return s_JobSystemModule;
}
