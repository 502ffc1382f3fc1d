#pragma once
// The engine's thread group for the GI kit: a fixed number of "EnlightenWorker" threads
// that run the kit's parallel work phases. The kit calls it from its update thread:
// StartThreads when that thread begins, ExecuteTaskProcessors once per phase (it returns
// when every worker has finished its share), StopThreads when it ends. Between phases
// the workers sleep on their start semaphores.

#include <cstdint>

#include "Platform/GIKit/GIKitThreads.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

// One worker's hand-off: the caller sets the task and signals start; the worker runs the
// task, clears it and signals done.
struct HLRTWorkerSlot
{
    Thread* thread = nullptr;
    Enlighten::TaskProcessor* task = nullptr;
    Semaphore start;
    Semaphore done;
};

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    explicit HLRTThreadGroup(int32_t threadCount);
    ~HLRTThreadGroup() override;

    // Ends the group: stops its workers and frees it with the label it was made with ("GI").
    void Release() override;
    void StartThreads() override;
    void StopThreads() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    void ExecuteTaskProcessors(Enlighten::TaskProcessor* processors, const char* phaseName) override;

    // Allocates a group under the "GI" label; Release frees it.
    static HLRTThreadGroup* Create(int32_t threadCount);

    // Entries stay (null) after StopThreads.
    size_t GetThreadSlotCount() const { return m_Threads.size(); }

private:
    const int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads{kMemDynamicArray};
    dynamic_array<HLRTWorkerSlot*> m_Slots{kMemDynamicArray};
};

// Runs one worker's share of a phase: the kit's step until it reports no work left or
// the limiter, when there is one, asks to stop.
void RunTaskProcessor(Enlighten::TaskProcessor& processor);
