/*
 * Connects the physics kit to the engine's memory, log and job queue. Kit tasks handed to the
 * dispatcher run as engine jobs, or at once on the calling thread without a job system. For a
 * step, a completion task is prepared, passed to the kit and then waited for, while the waiting
 * thread runs queued jobs itself.
 */
#include "Runtime/Dynamics/PhysicsKitGlue.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr int kKitJobPriority = 1;

void RunKitTask(void* userData)
{
    PhysicsKit::BaseTask& task = *static_cast<PhysicsKit::BaseTask*>(userData);
    // Release must be the last use of the task: it may publish completion, after which the owner
    // is free to prepare the task again.
    task.run();
    task.release();
}
} // namespace

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    return AllocateLabeledWithOptions(size, 16, kMemPhysics, 0, __FILE__, __LINE__);
}

void NovodexAllocator::deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeLabeled(pointer, kMemPhysics);
}

void ErrorStream::reportError(int32_t code, const char* message, const char* file, int line)
{
    if (code == PhysicsKit::kErrorDebugWarning || code == PhysicsKit::kErrorPerformanceWarning)
        return;
    // The manager's switch counts only while the world is up, so errors during start-up are always
    // logged.
    if (IsPhysicsWorldInitialized())
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager != nullptr && !manager->GetReportKitErrors())
            return;
    }
    char buffer[kMessageBufferSize];
    // The text is cut to 10239 characters, of which the prefix takes 16.
    std::snprintf(buffer, sizeof(buffer), "[Physics.PhysX] %s", message != nullptr ? message : "");
    if (code == PhysicsKit::kErrorDebugInfo)
        DebugStringToFile(buffer, "", 0, kLogModeLog);
    DebugStringToFile(buffer, file != nullptr ? file : "", line, kLogModeError);
}

void PhysxJobDispatcher::submitTask(PhysicsKit::BaseTask& task)
{
    if (!JobSystemExists())
    {
        RunKitTask(&task);
        return;
    }
    GetJobQueue().ScheduleJob(&RunKitTask, &task, JobFence(), kKitJobPriority);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    // The extra one is the main thread: 2 workers give 3, and no job system gives 1.
    return (JobSystemExists() ? GetJobQueue().GetWorkerCount() : 0u) + 1u;
}

PhysicsKitBlock& GetPhysicsKitBlock()
{
    static PhysicsKitBlock block;
    return block;
}

PhysicsKit::Physics* GetKitPhysics()
{
    return GetPhysicsKitBlock().physics;
}

void PrepareCompletionTask(CompletionTask& task, PhysicsKit::Scene& scene)
{
    // The continuation leaves the task with one reference, which the caller must remove after
    // starting the step; until then the task cannot run.
    task.setContinuation(*scene.getTaskManager(), nullptr);
    task.scene = &scene;
    task.m_Ran = false;
    task.done.store(false, std::memory_order_relaxed);
}

void WaitForCompletionTask(CompletionTask& task)
{
    // The acquire pairs with the release store in CompletionTask::release, so the step's writes
    // are visible once the loop ends.
    while (!task.done.load(std::memory_order_acquire))
    {
        if (!JobSystemExists() || !GetJobQueue().ExecuteOneJob())
            std::this_thread::yield();
    }
}
