// The transport's hand-over structures beside plain standard ones, from one run:
//   "Engine/Transfer": 65,536 items pushed on one thread and popped on another through the
//   single-producer single-consumer queue, "Std/Transfer" through a std::deque under a mutex;
//   "Engine/Timers": 1,000 connection timers (delays 1 to 1,000 ms) armed in the timer wheel
//   and expired by stepping the clock a millisecond at a time, "Std/Timers" the same with a
//   std::priority_queue of deadlines.
// The transport's own rows are in TransportBenchmark.cpp. The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Networking/SpscQueue.h"
#include "Runtime/Networking/TimerWheel.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr uintptr_t kItems = 65536;
constexpr int kTimers = 1000;

void EngineTransfer(benchmark::State& state)
{
    NNET::SpscQueue<void> queue(1024);
    for (auto _ : state)
    {
        std::thread producer([&] {
            for (uintptr_t i = 1; i <= kItems; ++i)
                while (!queue.Push(reinterpret_cast<void*>(i)))
                    std::this_thread::yield();
        });
        uintptr_t sum = 0;
        for (uintptr_t received = 0; received < kItems;)
        {
            if (void* item = queue.Pop())
            {
                sum += reinterpret_cast<uintptr_t>(item);
                ++received;
            }
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}

void StdTransfer(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<uintptr_t> queue;
    for (auto _ : state)
    {
        std::thread producer([&] {
            for (uintptr_t i = 1; i <= kItems; ++i)
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(i);
            }
        });
        uintptr_t sum = 0;
        for (uintptr_t received = 0; received < kItems;)
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!queue.empty())
            {
                sum += queue.front();
                queue.pop_front();
                ++received;
            }
        }
        producer.join();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kItems));
}
// The two transfers run in seven alternating rounds, so that both see the same load.
const bool s_TransferRowsRegistered = (RegisterAlternatingRounds({{"Engine/Transfer", &EngineTransfer}, {"Std/Transfer", &StdTransfer}}, 7,
                                                                  [](benchmark::internal::Benchmark* run) { run->UseRealTime(); }),
                                        true);

void CountFired(void* context, NNET::TimerListKind, NNET::TimerEntry&)
{
    ++*static_cast<int*>(context);
}

void EngineTimers(benchmark::State& state)
{
    std::vector<NNET::TimerEntry> entries(kTimers);
    NNET::TimerWheel wheel(1, 12000, 0);
    uint32_t now = 0;
    int fired = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kTimers; ++i)
            wheel.Insert(entries[size_t(i)], NNET::kTimerPing, uint32_t(i + 1), now);
        fired = 0;
        for (int step = 1; step <= kTimers; ++step)
            wheel.RunDue(now + uint32_t(step), CountFired, &fired);
        now += kTimers;
        benchmark::DoNotOptimize(fired);
    }
    if (fired != kTimers)
        state.SkipWithError("not every timer fired");
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimers);
}

void StdTimers(benchmark::State& state)
{
    struct Deadline
    {
        uint32_t time;
        int connection;
        bool operator>(const Deadline& other) const { return time > other.time; }
    };
    std::priority_queue<Deadline, std::vector<Deadline>, std::greater<Deadline>> heap;
    uint32_t now = 0;
    int fired = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kTimers; ++i)
            heap.push({now + uint32_t(i + 1), i});
        fired = 0;
        for (int step = 1; step <= kTimers; ++step)
        {
            while (!heap.empty() && heap.top().time <= now + uint32_t(step))
            {
                heap.pop();
                ++fired;
            }
        }
        now += kTimers;
        benchmark::DoNotOptimize(fired);
    }
    if (fired != kTimers)
        state.SkipWithError("not every timer fired");
    state.SetItemsProcessed(int64_t(state.iterations()) * kTimers);
}
// The two sides run in alternating rounds, so that both see the same load.
const bool s_TimerRowsRegistered = (RegisterAlternatingRounds({{"Engine/Timers", &EngineTimers}, {"Std/Timers", &StdTimers}}), true);
} // namespace

int main(int argc, char** argv)
{
    // The script call of the send row needs the memory manager, the script domain and the
    // transport's internal calls.
    GetMemoryManager().InitializeMainThread();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    RegisterNetworkTransportInternalCalls();
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Std");
        reporter.PrintPair("Engine/Fragments64000/real_time", "Engine/Messages128x500/real_time");
        reporter.PrintPair("Engine/SendWrapper", "Engine/Send");
    });
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    return result;
}
