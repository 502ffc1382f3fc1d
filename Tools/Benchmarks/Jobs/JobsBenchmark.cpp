// Job scheduling beside oneTBB, from one run and with the same number of worker threads:
//   schedule-and-wait latency of one empty job, and
//   a parallel-for over 1,000 items that each do a little arithmetic.
// The engine's figures are "Engine_...", the competitor's "TBB_..."; the ratios are
// printed at the end, followed by each parallel-for against its floor: the serial loop's
// time shared evenly among the threads, with no cost of its own.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Utilities/SystemInformation.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kItems = 1000;

uint32_t WorkerCount()
{
    return CalculateJobWorkerCount(-1, systeminfo::GetProcessorCount());
}

JobQueue& Queue()
{
    static JobQueue* s_Queue = new JobQueue(WorkerCount(), 262144, -1, 3, "Job", "Worker");
    return *s_Queue;
}

tbb::task_arena& Arena()
{
    // The calling thread joins the arena's workers, as it helps in the engine's waits.
    static tbb::task_arena s_Arena(static_cast<int>(WorkerCount()) + 1);
    return s_Arena;
}

void EmptyJob(void*)
{
}

float Work(uint32_t index)
{
    float value = static_cast<float>(index);
    for (int i = 0; i < 64; ++i)
        value = std::sqrt(value * 1.0001f + 1.0f);
    return value;
}

struct ForEachData
{
    std::vector<float> results = std::vector<float>(kItems);
};

void ForEachItem(void* data, uint32_t index)
{
    static_cast<ForEachData*>(data)->results[index] = Work(index);
}

void Engine_ScheduleAndWait(benchmark::State& state)
{
    JobQueue& queue = Queue();
    for (auto _ : state)
    {
        JobFence fence = queue.ScheduleJob(&EmptyJob, nullptr, queue.GetNoDependency(), static_cast<int>(state.range(0)));
        queue.WaitForGroup(fence.group, fence.version);
    }
}
BENCHMARK(Engine_ScheduleAndWait)->Arg(kJobPriorityQueued)->Arg(kJobPriorityReady)->UseRealTime();

void TBB_ScheduleAndWait(benchmark::State& state)
{
    tbb::task_arena& arena = Arena();
    arena.execute([&] {
        tbb::task_group group;
        for (auto _ : state)
        {
            group.run([] {});
            group.wait();
        }
    });
}
BENCHMARK(TBB_ScheduleAndWait)->UseRealTime();

// One job per item, as a caller that schedules each iteration as its own job.
void Engine_ParallelForEachItem(benchmark::State& state)
{
    JobQueue& queue = Queue();
    ForEachData data;
    for (auto _ : state)
    {
        JobFence fence = queue.ScheduleJobForEach(&ForEachItem, &data, kItems, nullptr, queue.GetNoDependency(), kJobPriorityReady);
        queue.WaitForGroup(fence.group, fence.version);
        benchmark::DoNotOptimize(data.results.data());
    }
}
BENCHMARK(Engine_ParallelForEachItem)->UseRealTime();

// The number of block ranges the engine's rule cuts the items into for its workers.
int BlockRangeCount()
{
    return CalculateJobCountForWorkers(kItems, 16, static_cast<int>(WorkerCount()));
}

// The engine's usual form: the items cut into block ranges, one job per range.
struct RangeData
{
    ForEachData* items;
    JobRange ranges[16];
};

void ForEachRange(void* data, uint32_t index)
{
    RangeData* rangeData = static_cast<RangeData*>(data);
    const JobRange& range = rangeData->ranges[index];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
        rangeData->items->results[static_cast<size_t>(i)] = Work(static_cast<uint32_t>(i));
}

void Engine_ParallelForRanges(benchmark::State& state)
{
    JobQueue& queue = Queue();
    ForEachData data;
    RangeData ranges{&data, {}};
    int jobs = ConfigureBlockRanges(ranges.ranges, kItems, BlockRangeCount());
    for (auto _ : state)
    {
        JobFence fence = queue.ScheduleJobForEach(&ForEachRange, &ranges, static_cast<uint32_t>(jobs), nullptr, queue.GetNoDependency(), kJobPriorityReady);
        queue.WaitForGroup(fence.group, fence.version);
        benchmark::DoNotOptimize(data.results.data());
    }
}
BENCHMARK(Engine_ParallelForRanges)->UseRealTime();

void TBB_ParallelFor(benchmark::State& state)
{
    ForEachData data;
    tbb::task_arena& arena = Arena();
    arena.execute([&] {
        for (auto _ : state)
        {
            tbb::parallel_for(0, kItems, [&](int i) { data.results[static_cast<size_t>(i)] = Work(static_cast<uint32_t>(i)); });
            benchmark::DoNotOptimize(data.results.data());
        }
    });
}
BENCHMARK(TBB_ParallelFor)->UseRealTime();

// oneTBB over the engine's block ranges, one task per range: not the bar's anchor (that is
// oneTBB's own splitting above), but the same split, so that the pair shows the two
// schedulers' costs apart from how finely each divides the work.
void TBB_ParallelForBlockRanges(benchmark::State& state)
{
    ForEachData data;
    const int ranges = BlockRangeCount();
    const int perRange = (kItems + ranges - 1) / ranges;
    tbb::task_arena& arena = Arena();
    arena.execute([&] {
        for (auto _ : state)
        {
            tbb::parallel_for(
                tbb::blocked_range<int>(0, kItems, perRange),
                [&](const tbb::blocked_range<int>& range) {
                    for (int i = range.begin(); i != range.end(); ++i)
                        data.results[static_cast<size_t>(i)] = Work(static_cast<uint32_t>(i));
                },
                tbb::simple_partitioner());
            benchmark::DoNotOptimize(data.results.data());
        }
    });
}
BENCHMARK(TBB_ParallelForBlockRanges)->UseRealTime();

void Serial_For(benchmark::State& state)
{
    ForEachData data;
    for (auto _ : state)
    {
        for (int i = 0; i < kItems; ++i)
            data.results[static_cast<size_t>(i)] = Work(static_cast<uint32_t>(i));
        benchmark::DoNotOptimize(data.results.data());
    }
}
BENCHMARK(Serial_For)->UseRealTime();

// Each parallel-for's time over the serial loop's shared evenly among the threads, which
// no scheduler can beat on cores that run the loop at the same speed.
void PrintAgainstFloor(const PairReporter& reporter)
{
    const double serial = reporter.Time("Serial_For/real_time");
    if (serial <= 0)
        return;
    const double share = serial / (WorkerCount() + 1);
    std::printf("\nparallel-for against its floor (serial loop / %u threads = %.2f ns)\n", WorkerCount() + 1, share);
    for (const char* name : {"Engine_ParallelForRanges/real_time", "Engine_ParallelForEachItem/real_time", "TBB_ParallelFor/real_time", "TBB_ParallelForBlockRanges/real_time"})
        if (reporter.Time(name) > 0)
            std::printf("%-38s %5.3f of the floor\n", name, reporter.Time(name) / share);
}
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine_ScheduleAndWait/0/real_time", "TBB_ScheduleAndWait/real_time");
        reporter.PrintPair("Engine_ScheduleAndWait/1/real_time", "TBB_ScheduleAndWait/real_time");
        reporter.PrintPair("Engine_ParallelForRanges/real_time", "TBB_ParallelFor/real_time");
        reporter.PrintPair("Engine_ParallelForEachItem/real_time", "TBB_ParallelFor/real_time");
        reporter.PrintPair("Engine_ParallelForRanges/real_time", "TBB_ParallelForBlockRanges/real_time");
        PrintAgainstFloor(reporter);
    });
}
