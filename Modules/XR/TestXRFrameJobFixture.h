#pragma once
// The fixture of an AR kind's tests whose provider runs on a job each frame: the job system
// with the test parameter's number of workers, the script mirror recording the events, and
// a descriptor whose lifecycle always succeeds. The kind's own SetUp calls StartJobs, then
// registers its provider and starts the subsystem.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/XR/RecordingXRScriptMirror.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Runtime/Concurrency/JobSystem.h"

template <class Descriptor, class Subsystem>
class TestXRFrameJobFixture : public ::testing::TestWithParam<int>
{
protected:
    void StartJobs(const char* id)
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        SetXRScriptMirror(&mirror);
        descriptor.id = id;
        descriptor.lifecycle.Start = &LifecycleOk;
        descriptor.lifecycle.Stop = &LifecycleNothing;
        descriptor.lifecycle.Shutdown = &LifecycleNothing;
        subsystem.SetDescriptor(&descriptor);
    }

    void TearDown() override
    {
        subsystem.Shutdown();
        SetXRScriptMirror(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    // One frame of the XR player loop: the job is scheduled, then its result taken.
    static void Frame()
    {
        XREarlyUpdate();
        XRUpdate();
    }

    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        events.swap(mirror.calls);
        return events;
    }

    RecordingXRScriptMirror mirror;
    Descriptor descriptor;
    Subsystem subsystem;

private:
    static int32_t LifecycleOk(XRSubsystem*, void*) { return 0; }
    static void LifecycleNothing(XRSubsystem*, void*) {}
};
