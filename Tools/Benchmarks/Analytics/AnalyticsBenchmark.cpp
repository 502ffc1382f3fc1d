// Analytics dispatch beside its bare equivalents, from one run:
//   "Engine/BuildRequest": a container of 30 events of 1 KiB handed to an idle dispatcher,
//   which builds the request body, its block id and its headers (no web request can be
//   made, so nothing is sent); "Bare/BuildRequest": the same body made by appending the
//   same bytes to a string reserved to its size.
//   "Engine/SaveEachEvent": 1,000 events added to a container that is saved after each
//   one, as events marked to be saved at once are; "Bare/SaveEachEvent": the same lines
//   appended to a file opened and closed for each one.
//   "Engine/SendEventRecord": one event stamped, written with its envelope into an event
//   record and handed to a running dispatcher (the hourly limit is skipped, as a run of
//   millions of events would reach it); "Bare/SendEventRecord":
//   the same JSON line written with the bare JSON writer into a string. Both count the
//   allocations each event makes through the memory manager once a few events have warmed
//   the path ("allocs/event", every label and global new; the bare writer's buffers come
//   from the C allocator directly and are not counted). The engine's records return to
//   their pool and its writer keeps its buffers, so it should print 0.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"
#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/NuvroAnalytics/CloudJobQueue.h"
#include "Modules/NuvroAnalytics/DataDispatcher.h"
#include "Modules/NuvroAnalytics/EventContainer.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

using namespace NuvroEngine::Analytics;

namespace
{
constexpr int kRequestEvents = 30;
constexpr int kSavedEvents = 1000;
// Events sent before allocations are counted: the first takes its record and sizes the
// writer's buffers.
constexpr int kWarmEvents = 4;
const std::string kSessionHeader = "{\"appid\":\"benchmark\",\"sessionid\":7}";

const std::string& BenchmarkFolder()
{
    static const std::string folder = [] {
        CreateGlobalFileSystem();
        char pattern[] = "/tmp/nuvro-analyticsbench-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return folder;
}

std::string EventOfOneKilobyte(int index)
{
    std::string event = "{\"n\":" + std::to_string(index) + ",\"pad\":\"";
    event.append(1024 - event.size() - 2, 'x');
    event += "\"}";
    return event;
}

void EngineBuildRequest(benchmark::State& state)
{
    const std::string archive = BenchmarkFolder() + "/requests";
    std::filesystem::create_directories(archive);
    TestAnalyticsTimeSource time;
    CloudJobQueue queue(0);
    queue.Create();
    DataDispatcher dispatcher(time);
    DispatcherConfig config;
    config.maxNumInGroup = kRequestEvents;
    config.maxKilobytesInGroup = 0;
    char buffer[2048];
    EventContainer container;
    container.SetTimeSource(&time);
    for (auto _ : state)
    {
        state.PauseTiming();
        dispatcher.Shutdown();
        dispatcher.Initialize(archive, buffer, sizeof(buffer), &queue);
        dispatcher.Begin(&config, {});
        queue.RunPendingJobs();
        container.Reset();
        container.SetSessionHeader(kSessionHeader);
        for (int i = 0; i < kRequestEvents; ++i)
            container.AddEvent(EventOfOneKilobyte(i), 0);
        state.ResumeTiming();
        dispatcher.OnContainerReady(container);
        benchmark::DoNotOptimize(dispatcher.GetStep());
    }
    dispatcher.Shutdown();
    queue.Destroy();
}
BENCHMARK(EngineBuildRequest)->Name("Engine/BuildRequest")->Unit(benchmark::kMicrosecond);

void BareBuildRequest(benchmark::State& state)
{
    std::vector<std::string> events;
    for (int i = 0; i < kRequestEvents; ++i)
        events.push_back(EventOfOneKilobyte(i));
    for (auto _ : state)
    {
        std::string body;
        body.reserve(kSessionHeader.size() + kRequestEvents * 1025 + 32);
        body += "{\"header\":";
        body += kSessionHeader;
        body += ",\"events\":[";
        for (int i = 0; i < kRequestEvents; ++i)
        {
            if (i != 0)
                body += ',';
            body += events[i];
        }
        body += "]}";
        benchmark::DoNotOptimize(body.data());
    }
}
BENCHMARK(BareBuildRequest)->Name("Bare/BuildRequest")->Unit(benchmark::kMicrosecond);

std::string SavedEvent(int index)
{
    return "{\"name\":\"saved\",\"n\":" + std::to_string(index) + "}";
}

void EngineSaveEachEvent(benchmark::State& state)
{
    const std::string archive = BenchmarkFolder() + "/saved";
    std::filesystem::create_directories(archive);
    TestAnalyticsTimeSource time;
    for (auto _ : state)
    {
        EventContainer container;
        container.SetFolder(archive);
        container.SetTimeSource(&time);
        container.SetSessionHeader(kSessionHeader);
        for (int i = 0; i < kSavedEvents; ++i)
        {
            container.AddEvent(SavedEvent(i), 2);
            container.Save();
        }
        state.PauseTiming();
        container.MarkDeliveredAndDelete();
        state.ResumeTiming();
    }
}
BENCHMARK(EngineSaveEachEvent)->Name("Engine/SaveEachEvent")->Unit(benchmark::kMillisecond);

void BareSaveEachEvent(benchmark::State& state)
{
    const std::string file = BenchmarkFolder() + "/bare-events";
    for (auto _ : state)
    {
        for (int i = 0; i < kSavedEvents; ++i)
        {
            const std::string line = "(2)" + SavedEvent(i) + "\n";
            FILE* out = std::fopen(file.c_str(), "ab");
            std::fwrite(line.data(), 1, line.size(), out);
            std::fclose(out);
        }
        state.PauseTiming();
        std::remove(file.c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BareSaveEachEvent)->Name("Bare/SaveEachEvent")->Unit(benchmark::kMillisecond);
// A running dispatcher that keeps only the length of what it is handed.
class CountingTarget final : public IAnalyticsEventTarget
{
public:
    bool IsDispatcherInitialized() const override { return true; }
    bool IsRunning() const override { return true; }
    void DispatchEventRecord(AnalyticsEventRecord* record) override { bytes += record->GetJson().size(); }
    size_t bytes = 0;
};

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

void CountAllocationsPerEvent(benchmark::State& state, const AllocationCountScope& allocations, double events)
{
    state.counters["allocs/event"] = events > 0 ? static_cast<double>(CountAllocations(allocations)) / events : 0.0;
}

void EngineSendEventRecord(benchmark::State& state)
{
    TestAnalyticsTimeSource time;
    CountingTarget target;
    AnalyticsEventSubmission submission(time, target);
    submission.GetLimits().SetServiceEnabled("analytics", true);
    for (int i = 0; i < kWarmEvents; ++i)
    {
        BaseAnalyticsEvent event("appRunning", 0);
        submission.SendServiceEvent(event, false, true);
    }
    AllocationCountScope allocations;
    double events = 0;
    for (auto _ : state)
    {
        BaseAnalyticsEvent event("appRunning", 0);
        submission.SendServiceEvent(event, false, true);
        ++events;
    }
    CountAllocationsPerEvent(state, allocations, events);
    benchmark::DoNotOptimize(target.bytes);
}
BENCHMARK(EngineSendEventRecord)->Name("Engine/SendEventRecord")->Unit(benchmark::kNanosecond);

void BareSendEventRecord(benchmark::State& state)
{
    TestAnalyticsTimeSource time;
    size_t bytes = 0;
    AllocationCountScope allocations;
    double events = 0;
    for (auto _ : state)
    {
        ++events;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("type");
        writer.String("analytics.appRunning.v1");
        writer.Key("msg");
        writer.StartObject();
        writer.Key("ts");
        writer.Uint64(time.GetCurrentTimeMs());
        writer.Key("t_since_start");
        writer.Uint64(static_cast<uint64_t>(time.GetElapsedSeconds() * 1000000.0));
        writer.EndObject();
        writer.EndObject();
        const std::string line(buffer.GetString(), buffer.GetSize());
        bytes += line.size();
        benchmark::DoNotOptimize(line.data());
    }
    CountAllocationsPerEvent(state, allocations, events);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BareSendEventRecord)->Name("Bare/SendEventRecord")->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Bare");
    });
    std::filesystem::remove_all(BenchmarkFolder());
    return result;
}
