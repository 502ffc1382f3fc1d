#pragma once
// What the physics kit asks of the engine: memory (NovodexAllocator), an error sink
// (ErrorStream), threads for its tasks (PhysxJobDispatcher, on the engine's job queue)
// and a task that tells the main thread a step is done (CompletionTask). The kit block
// holds these with the kit's root objects, one per process.

#include <atomic>
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

class NovodexAllocator final : public PhysicsKit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* pointer) override;
};

class ErrorStream final : public PhysicsKit::ErrorCallback
{
public:
    // Kit reports are formatted into a buffer of this size, cut one below it.
    static constexpr size_t kMessageBufferSize = 10240;
    void reportError(int32_t code, const char* message, const char* file, int line) override;
};

class PhysxJobDispatcher final : public PhysicsKit::CpuDispatcher
{
public:
    void submitTask(PhysicsKit::BaseTask& task) override;
    // The job workers and the main thread, which helps while it waits for a step.
    uint32_t getWorkerCount() const override;
};

// Done is published by release, the last call the job makes on the task, so the main
// thread may prepare the task for the next step as soon as it sees it.
class CompletionTask final : public PhysicsKit::LightCpuTask
{
public:
    void run() override { m_Ran = true; }
    void release() override
    {
        PhysicsKit::LightCpuTask::release();
        done.store(m_Ran, std::memory_order_release);
    }
    const char* getName() const override { return "Completion Task"; }

    std::atomic<bool> done{false};
    PhysicsKit::Scene* scene = nullptr;

private:
    friend void PrepareCompletionTask(CompletionTask& task, PhysicsKit::Scene& scene);
    bool m_Ran = false;
};

struct PhysicsKitBlock
{
    PhysxJobDispatcher dispatcher;
    ErrorStream errorStream;
    NovodexAllocator allocator;
    PhysicsKit::Foundation* foundation = nullptr;
    PhysicsKit::Physics* physics = nullptr;
    // Cooks the collision meshes of meshes and mesh colliders.
    PhysicsKit::Cooking* cooking = nullptr;
};

PhysicsKitBlock& GetPhysicsKitBlock();
// The kit's physics object, or null while the kit is down.
PhysicsKit::Physics* GetKitPhysics();

void PrepareCompletionTask(CompletionTask& task, PhysicsKit::Scene& scene);
// Runs queued engine jobs (kit tasks among them) until the task has run.
void WaitForCompletionTask(CompletionTask& task);
