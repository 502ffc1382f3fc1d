#pragma once
// Console reporter of the benchmark programs that also remembers each run's time per
// iteration (in nanoseconds, whatever unit the run reported in), so that ours and the
// competitor's figure from the same run can be printed side by side with their ratio.
// A name that ran several times (repetitions, or a row registered more than once so that
// its runs alternate with its competitor's) stands for the median of its runs.
//
// How a pair's ratio is read: when both sides ran in alternating rounds (the same number of
// times, more than once, the k-th runs of both sides before the (k+1)-th of either), the
// ratio is the median of the per-round quotients ours / theirs over the rounds where both
// sides ran. The host switches between a fast and a slow state for spells of a tenth of a
// second to seconds; a spell that covers a round slows both sides of that round's quotient,
// where the quotient of the two medians could take one side's median from inside a spell
// and the other's from outside it. A pair whose runs did not alternate one by one (one side
// ran once, all of one side's runs came before the other's as --benchmark_repetitions runs a
// row, or a side ran twice in a row) is not paired by position and reads the quotient of
// the two medians. The printed times are the medians either way.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class PairReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // One line: our name and time, theirs, and RoundRatio(ours, theirs); nothing when
    // either benchmark did not run (filtered out or failed).
    void PrintPair(const std::string& ours, const std::string& theirs) const;
    // For benchmarks named "<side>/<case>": one PrintPair line per case that both
    // sides ran, e.g. PrintSides("Engine", "Std") pairs "Engine/Find" with "Std/Find".
    void PrintSides(const std::string& ours, const std::string& theirs) const;
    // The heading printed before the pairs.
    static void PrintPairHeading();

    // Nanoseconds per iteration of the named run (the median of its runs that did not
    // fail), or a negative value when it did not run.
    double Time(const std::string& name) const;
    // Ours / theirs for two names that ran in alternating rounds: the median of the
    // quotients of the rounds where both ran (the k-th run of each side, failed or not, is
    // in the k-th round). Otherwise, or when no round has both, Time(ours) / Time(theirs).
    // The order the runs were reported in tells whether they alternated.
    // Negative when either did not run.
    double RoundRatio(const std::string& ours, const std::string& theirs) const;
    // Names of the runs that reported a time, sorted.
    std::vector<std::string> Names() const;

private:
    struct RunTime
    {
        // Where the run came among all the runs reported, to tell rounds apart.
        size_t order = 0;
        // Nanoseconds per iteration; negative when the run failed, which keeps its round.
        double nanoseconds = -1.0;
    };
    // The same number of runs, more than one, with the k-th of each before the (k+1)-th of
    // either.
    static bool InAlternatingRounds(const std::vector<RunTime>& ours, const std::vector<RunTime>& theirs);

    std::map<std::string, std::vector<RunTime>> m_Runs;
    size_t m_RunsReported = 0;
};

// The body of a benchmark program's main: reads the benchmark options, runs the selected
// benchmarks through a PairReporter and hands it to printPairs for the side-by-side lines.
// Returns main's exit status: 1 when an option is not understood, 0 otherwise.
int RunBenchmarks(int argc, char** argv, const std::function<void(const PairReporter&)>& printPairs);

// A benchmark by name, registered by RegisterAlternatingRounds; with a thread count above
// zero it runs on that many threads and its name ends in "/threads:N".
struct NamedBenchmark
{
    const char* name;
    void (*function)(benchmark::State&);
    int threads = 0;
};
// Registers one side under its name, on its thread count when it has one; a program that
// registers its own rounds with more settings starts from this.
benchmark::internal::Benchmark* RegisterNamedBenchmark(const NamedBenchmark& side);
// Registers the benchmarks one after the other, `rounds` times over, so that the two sides
// of a pair run in turns and see the same load; the reporter takes each name's median, and
// PrintPair the median of the rounds' quotients.
// With arguments, each round registers every side with each argument in turn.
void RegisterAlternatingRounds(std::initializer_list<NamedBenchmark> sides, int rounds = 7, const std::vector<int64_t>& arguments = {});
// The same with the settings every registered run of the sides needs (a time unit, real
// time, a fixed iteration count, arguments) applied to each, e.g.
//   RegisterAlternatingRounds(sides, 7, [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMillisecond); });
void RegisterAlternatingRounds(std::initializer_list<NamedBenchmark> sides, int rounds, void (*settings)(benchmark::internal::Benchmark*));
