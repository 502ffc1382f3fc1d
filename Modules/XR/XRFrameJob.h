#pragma once
// The frame steps of an AR subsystem whose provider is read on a job: while the subsystem
// runs, its Schedule method starts the job before the frame's update and its Take method
// takes the job's result in the update. The job's record is each kind's own type.

#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Concurrency/JobQueue.h"

template <class Owner, void (Owner::*Schedule)(), void (Owner::*Take)()>
struct XRFrameJobSteps
{
    static void Register(Owner* owner)
    {
        XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
        callbacks.beforeFrameUpdate.Register(&RunSchedule, owner);
        callbacks.update.Register(&RunTake, owner);
    }

    static void Unregister(Owner* owner)
    {
        XRFrameCallbacks& callbacks = GetXRFrameCallbacks();
        callbacks.beforeFrameUpdate.Unregister(&RunSchedule, owner);
        callbacks.update.Unregister(&RunTake, owner);
    }

private:
    static void RunSchedule(const void* owner) { (static_cast<Owner*>(const_cast<void*>(owner))->*Schedule)(); }
    static void RunTake(const void* owner) { (static_cast<Owner*>(const_cast<void*>(owner))->*Take)(); }
};

// Waits for the job in flight, if any, and frees its record.
template <class Record>
void DropXRFrameJob(JobFence& fence, Record*& job)
{
    if (!fence.IsEmpty())
    {
        fence.Sync();
        fence.Clear();
    }
    delete job;
    job = nullptr;
}
