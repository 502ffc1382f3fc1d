#pragma once
// Console reporter of the benchmark programs that also remembers each run's time per
// iteration (in nanoseconds, whatever unit the run reported in), so that ours and the
// competitor's figure from the same run can be printed side by side with their ratio.
// A name that ran several times (repetitions, or a row registered more than once so that
// its runs alternate with its competitor's) stands for the median of its runs.
//
// How a pair's ratio is read: when both sides ran the same number of times, more than
// once, the k-th runs of the two sides ran one after the other (alternating rounds), so the
// ratio is the median of the per-round quotients ours / theirs. The host switches between a
// fast and a slow state for spells of a tenth of a second to seconds; a spell that covers a
// round slows both sides of that round's quotient, where the quotient of the two medians
// could take one side's median from inside a spell and the other's from outside it. A pair
// whose sides ran a different number of times (one of them once) has no rounds to pair and
// reads the quotient of the two medians. The printed times are the medians either way.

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

    // Nanoseconds per iteration of the named run (the median of its runs), or a negative
    // value when it did not run.
    double Time(const std::string& name) const;
    // Ours / theirs for two names that ran the same number of times, more than once, in
    // alternating rounds: the median of the per-round quotients (the k-th run of each side
    // is in the k-th round). A spell of the host that slows one round slows both sides of
    // its quotient, where the quotient of the two medians can take one side's median from
    // inside the spell and the other's from outside it. Otherwise, Time(ours) / Time(theirs).
    // Negative when either did not run.
    double RoundRatio(const std::string& ours, const std::string& theirs) const;
    // Names of the runs that reported a time, sorted.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::vector<double>> m_Times;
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
