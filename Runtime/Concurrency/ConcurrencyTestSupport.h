#pragma once
// Waiting helpers for the concurrency tests: spin with yields until a condition
// holds, failing instead of hanging when it never does; a staged processor count for the
// queues created meanwhile; the engine's job system for a scope, on a staged device; the
// fixtures of the engine's job system, with one worker or with the test parameter's count
// of workers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Utilities/SystemInformation.h"

template<typename Condition>
bool SpinUntil(Condition condition, std::chrono::seconds budget = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Thread::YieldProcessor();
    }
    return true;
}

// A job function that counts its runs in the std::atomic<int> it is given.
inline void Increment(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

// Stages a device with `processors` processors for the queues created meanwhile; when the
// scope ends the processor count is answered as before it, and the other system calls are
// left as they are.
class ProcessorCountScope
{
public:
    explicit ProcessorCountScope(int processors) : m_PreviousCall(GetSystemInformationCalls().getProcessorCount), m_PreviousProcessors(s_Processors)
    {
        s_Processors = processors;
        GetSystemInformationCalls().getProcessorCount = [] { return s_Processors; };
    }
    ~ProcessorCountScope()
    {
        GetSystemInformationCalls().getProcessorCount = m_PreviousCall;
        s_Processors = m_PreviousProcessors;
    }
    ProcessorCountScope(const ProcessorCountScope&) = delete;
    ProcessorCountScope& operator=(const ProcessorCountScope&) = delete;

private:
    int (*m_PreviousCall)();
    int m_PreviousProcessors;
    static inline int s_Processors = 1;
};

// The engine's job system with `workers` workers, started on a staged device with
// `processors` processors (kMachineProcessors: on the machine's own) and stopped when the
// scope ends, also when a failed assertion leaves the test early. Work cut for the workers
// that can run beside this thread is then cut by the device's count, not by the machine's,
// so a device with a processor for each worker keeps the pieces the same on a machine with
// fewer.
class JobSystemScope
{
public:
    // No staged device.
    static constexpr int kMachineProcessors = 0;

    explicit JobSystemScope(int workers, int processors = 8)
    {
        SetJobWorkerCountOverride(workers);
        // The queue reads the processor count once, when it is built.
        std::optional<ProcessorCountScope> device;
        if (processors != kMachineProcessors)
            device.emplace(processors);
        InitJobSystem();
    }
    ~JobSystemScope()
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    JobSystemScope(const JobSystemScope&) = delete;
    JobSystemScope& operator=(const JobSystemScope&) = delete;
};

// The engine's job system with one worker, as on a 2-core device.
class JobSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetJobWorkerCountOverride(1);
        InitJobSystem();
    }
    void TearDown() override
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        EXPECT_FALSE(JobSystemExists());
    }
};

// The engine's job system with the test parameter's count of workers.
class JobSystemWorkersTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
    }
    void TearDown() override
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        EXPECT_FALSE(JobSystemExists());
    }
};
