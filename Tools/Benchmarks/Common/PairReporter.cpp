/*
 * Collects the time of each benchmark run under its name while the benchmarks execute, then
 * compares two names once they are done. RunBenchmarks drives this: ReportRuns fills m_Runs as
 * results arrive, and the printPairs callback reads it through the const methods. Pairing relies
 * on runs being stored in the order they were reported, so failed runs are stored too. The
 * registration helpers at the end produce the interleaved order that RoundRatio looks for.
 */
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

// Takes the list by value so that sorting leaves the caller's order alone. The list must not be
// empty, which both callers check first. {40, 10, 30, 20} sorts to 10, 20, 30, 40 and gives (20 +
// 30) / 2 = 25.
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
    {
        // With repetitions the library also reports aggregates such as mean and standard
        // deviation; stored as runs, they would distort the medians and shift the order numbers.
        if (run.run_type != Run::RT_Iteration)
            continue;
        // The entry is added before the failure check, so a failed run keeps its position and
        // later runs stay in their own round.
        RunTime& time = m_Runs[run.benchmark_name()].emplace_back();
        time.order = m_RunsReported++;
        if (!run.error_occurred && run.iterations > 0)
            time.nanoseconds = run.GetAdjustedRealTime() * NanosecondsPerUnit(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

void PairReporter::PrintPair(const std::string& ours, const std::string& theirs) const
{
    // A ratio of zero or more means both names have a time, so the line below never prints the -1
    // marker.
    const double ratio = RoundRatio(ours, theirs);
    if (ratio < 0)
        return;
    std::printf("%-34s %12.2f ns   %-28s %12.2f ns   ratio %5.2f\n", ours.c_str(), Time(ours), theirs.c_str(), Time(theirs), ratio);
}

void PairReporter::PrintSides(const std::string& ours, const std::string& theirs) const
{
    // The slash keeps "Engine" from matching a name such as "EngineOld/Find".
    const std::string prefix = ours + "/";
    for (const auto& [name, runs] : m_Runs)
        if (name.compare(0, prefix.size(), prefix) == 0)
            PrintPair(name, theirs + "/" + name.substr(prefix.size()));
}

void PairReporter::PrintPairHeading()
{
    std::printf("\nours beside the competitor (time per call; ratio = ours / theirs)\n");
}

double PairReporter::Time(const std::string& name) const
{
    auto found = m_Runs.find(name);
    if (found == m_Runs.end())
        return -1.0;
    std::vector<double> times;
    for (const RunTime& run : found->second)
        if (run.nanoseconds >= 0)
            times.push_back(run.nanoseconds);
    return times.empty() ? -1.0 : Median(times);
}

bool PairReporter::InAlternatingRounds(const std::vector<RunTime>& ours, const std::vector<RunTime>& theirs)
{
    if (ours.size() < 2 || ours.size() != theirs.size())
        return false;
    // The later run of one round must precede the earlier run of the next. For the order O T O O T
    // T, ours is 0, 2, 3 and theirs 1, 4, 5: round two ends at 4, after round three starts at 3,
    // so the answer is false.
    for (size_t round = 0; round + 1 < ours.size(); ++round)
        if (std::max(ours[round].order, theirs[round].order) > std::min(ours[round + 1].order, theirs[round + 1].order))
            return false;
    return true;
}

double PairReporter::RoundRatio(const std::string& ours, const std::string& theirs) const
{
    const double oursTime = Time(ours);
    const double theirsTime = Time(theirs);
    // Theirs is the divisor, so zero is refused there but allowed for ours.
    if (oursTime < 0 || theirsTime <= 0)
        return -1.0;
    const std::vector<RunTime>& oursRuns = m_Runs.at(ours);
    const std::vector<RunTime>& theirsRuns = m_Runs.at(theirs);
    std::vector<double> quotients;
    if (InAlternatingRounds(oursRuns, theirsRuns))
        for (size_t round = 0; round < oursRuns.size(); ++round)
            if (oursRuns[round].nanoseconds >= 0 && theirsRuns[round].nanoseconds > 0)
                quotients.push_back(oursRuns[round].nanoseconds / theirsRuns[round].nanoseconds);
    return quotients.empty() ? oursTime / theirsTime : Median(quotients);
}

std::vector<std::string> PairReporter::Names() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_Runs)
        if (Time(entry.first) >= 0)
            names.push_back(entry.first);
    return names;
}

int RunBenchmarks(int argc, char** argv, const std::function<void(const PairReporter&)>& printPairs)
{
    // Initialize removes the options it recognises from argv, so whatever remains is what the next
    // check rejects.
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
        // Sides alternate within each argument: A and B with 8 and 64 run as A/8, B/8, A/64, B/64.
        for (const int64_t argument : arguments)
            for (const NamedBenchmark& side : sides)
                RegisterNamedBenchmark(side)->Arg(argument);
    }
}

void RegisterAlternatingRounds(std::initializer_list<NamedBenchmark> sides, int rounds, void (*settings)(benchmark::internal::Benchmark*))
{
    for (int round = 0; round < rounds; ++round)
        for (const NamedBenchmark& side : sides)
            settings(RegisterNamedBenchmark(side));
}
