// Analytics dispatch beside its bare equivalents, from one run:
//   "Engine/BuildRequest": a container of 30 events of 1 KiB handed to an idle dispatcher,
//   which builds the request body, its block id and its headers (no web request can be
//   made, so nothing is sent); "Bare/BuildRequest": the same body made by appending the
//   same bytes to a string reserved to its size.
//   "Engine/SaveEachEvent": 1,000 events added to a container that is saved after each
//   one, as events marked to be saved at once are; "Bare/SaveEachEvent": the same lines
//   appended to a file opened and closed for each one.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/CloudJobQueue.h"
#include "Modules/NuvroAnalytics/DataDispatcher.h"
#include "Modules/NuvroAnalytics/EventContainer.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Runtime/File/FileSystem.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

using namespace NuvroEngine::Analytics;

namespace
{
constexpr int kRequestEvents = 30;
constexpr int kSavedEvents = 1000;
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
