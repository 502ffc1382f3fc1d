#pragma once
// The kit's parallel work phases: the kit's update thread hands one TaskProcessor per
// worker thread to the engine's thread group, which runs the kit's worker step for each
// until the kit reports no work left for that thread.

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"

namespace Enlighten
{
// The kit's multithreaded worker: one step of the current phase's work for the thread
// with the given index. Steps of different indices run concurrently.
class CpuWorker
{
public:
    virtual ~CpuWorker() = default;
    // Returns true while more work remains for this thread index.
    virtual bool ExecuteTaskStep(int32_t threadIndex) = 0;
};

// Optional brake on a phase: asked between steps.
class ITaskLimiter
{
public:
    virtual ~ITaskLimiter() = default;
    virtual bool ShouldStop() = 0;
};

// One worker thread's share of a phase.
struct TaskProcessor
{
    CpuWorker* m_Worker = nullptr;
    ITaskLimiter* m_Limiter = nullptr;
    int32_t m_ThreadIndex = 0;
};

// The engine's thread group, owned and called by the kit from its update thread:
// StartThreads when the update thread begins, ExecuteTaskProcessors once per phase
// (the array holds GetNumThreads records), StopThreads when it ends.
class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void StartThreads() = 0;
    virtual void StopThreads() = 0;
    virtual int32_t GetNumThreads() const = 0;
    virtual void ExecuteTaskProcessors(TaskProcessor* processors, const char* phaseName) = 0;

protected:
    ~IThreadGroup() override = default;
};
}
