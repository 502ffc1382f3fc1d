#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The player sets up the memory manager's allocators on its main thread before anything
// else; a benchmark program does the same before its own start-up, so that engine code
// allocates as it does in a game. Until then every block would go to the manager's
// bootstrap allocator, which records each block in a locked table.
const bool s_MemoryManagerSetUp = [] {
    GetMemoryManager().InitializeMainThread();
    return true;
}();

double NanosecondsPerUnit(benchmark::TimeUnit unit)
{
    switch (unit)
    {
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        default: return 1.0;
    }
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 != 0 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}
}

void PairReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs)
        if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
            m_Times[run.benchmark_name()].push_back(run.GetAdjustedRealTime() * NanosecondsPerUnit(run.time_unit));
    ConsoleReporter::ReportRuns(runs);
}

void PairReporter::PrintPair(const std::string& ours, const std::string& theirs) const
{
    const double ratio = RoundRatio(ours, theirs);
    if (ratio < 0)
        return;
    std::printf("%-34s %12.2f ns   %-28s %12.2f ns   ratio %5.2f\n", ours.c_str(), Time(ours), theirs.c_str(), Time(theirs), ratio);
}

void PairReporter::PrintSides(const std::string& ours, const std::string& theirs) const
{
    const std::string prefix = ours + "/";
    for (const auto& [name, times] : m_Times)
        if (name.compare(0, prefix.size(), prefix) == 0)
            PrintPair(name, theirs + "/" + name.substr(prefix.size()));
}

void PairReporter::PrintPairHeading()
{
    std::printf("\nours beside the competitor (time per call; ratio = ours / theirs)\n");
}

double PairReporter::Time(const std::string& name) const
{
    auto found = m_Times.find(name);
    return found == m_Times.end() ? -1.0 : Median(found->second);
}

double PairReporter::RoundRatio(const std::string& ours, const std::string& theirs) const
{
    auto a = m_Times.find(ours);
    auto b = m_Times.find(theirs);
    if (a == m_Times.end() || b == m_Times.end() || Median(b->second) <= 0)
        return -1.0;
    const std::vector<double>& oursTimes = a->second;
    const std::vector<double>& theirsTimes = b->second;
    if (oursTimes.size() < 2 || oursTimes.size() != theirsTimes.size())
        return Median(oursTimes) / Median(theirsTimes);
    std::vector<double> quotients;
    quotients.reserve(oursTimes.size());
    for (size_t round = 0; round < oursTimes.size(); ++round)
    {
        if (theirsTimes[round] <= 0)
            return Median(oursTimes) / Median(theirsTimes);
        quotients.push_back(oursTimes[round] / theirsTimes[round]);
    }
    return Median(quotients);
}

std::vector<std::string> PairReporter::Names() const
{
    std::vector<std::string> names;
    names.reserve(m_Times.size());
    for (const auto& entry : m_Times)
        names.push_back(entry.first);
    return names;
}

int RunBenchmarks(int argc, char** argv, const std::function<void(const PairReporter&)>& printPairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printPairs(reporter);
    benchmark::Shutdown();
    return 0;
}

benchmark::internal::Benchmark* RegisterNamedBenchmark(const NamedBenchmark& side)
{
    benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(side.name, side.function);
    if (side.threads > 0)
        registered->Threads(side.threads);
    return registered;
}

void RegisterAlternatingRounds(std::initializer_list<NamedBenchmark> sides, int rounds, const std::vector<int64_t>& arguments)
{
    for (int round = 0; round < rounds; ++round)
    {
        if (arguments.empty())
            for (const NamedBenchmark& side : sides)
                RegisterNamedBenchmark(side);
        for (const int64_t argument : arguments)
            for (const NamedBenchmark& side : sides)
                RegisterNamedBenchmark(side)->Arg(argument);
    }
}
