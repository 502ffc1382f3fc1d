#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// A nanosecond figure of -1 stands for a run that failed.
struct Side
{
    std::string name;
    std::vector<double> nanoseconds;
};

benchmark::BenchmarkReporter::Run MakeRun(const std::string& name, double nanoseconds)
{
    benchmark::BenchmarkReporter::Run run;
    run.run_name.function_name = name;
    run.time_unit = benchmark::kNanosecond;
    run.iterations = 1;
    run.real_accumulated_time = nanoseconds * 1e-9;
    run.cpu_accumulated_time = run.real_accumulated_time;
    run.error_occurred = nanoseconds < 0;
    return run;
}

// Reports the sides' runs round by round, as alternating rounds run them.
void ReportRounds(PairReporter& reporter, const std::vector<Side>& sides)
{
    size_t rounds = 0;
    for (const Side& side : sides)
        rounds = std::max(rounds, side.nanoseconds.size());
    for (size_t round = 0; round < rounds; ++round)
        for (const Side& side : sides)
            if (round < side.nanoseconds.size())
                reporter.ReportRuns({MakeRun(side.name, side.nanoseconds[round])});
}
} // namespace

TEST(PairReporter, RoundRatioIsTheMedianOfThePerRoundQuotientsWhenBothSidesRanEveryRound)
{
    struct Case
    {
        const char* what;
        std::vector<double> ours, theirs;
        double ratio;
    };
    const Case cases[] = {
        // A slow spell over rounds 2 to 5 of the anchor and rounds 2 and 4 to 5 of ours: the
        // medians (200 and 150) would read 1.33.
        {"spell across rounds", {110, 220, 165, 200, 200}, {100, 100, 150, 200, 200}, 1.1},
        {"even round count", {30, 80}, {10, 40}, 2.5},
        {"steady rounds", {40, 40, 40}, {10, 10, 10}, 4.0},
        // Unequal counts have no rounds to pair: the quotient of the medians.
        {"anchor ran once", {10, 20, 30}, {5}, 4.0},
        {"ours ran once", {12}, {2, 4, 6}, 3.0},
        {"one run each", {12}, {4}, 3.0},
        // A failed round leaves ours a run short, so the runs are not paired across rounds.
        {"a failed round of ours", {30, -1, 80}, {10, 20, 40}, 55.0 / 20.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PairReporter reporter;
        std::ostringstream discarded;
        reporter.SetOutputStream(&discarded);
        reporter.SetErrorStream(&discarded);
        ReportRounds(reporter, {{"Ours", c.ours}, {"Theirs", c.theirs}});
        EXPECT_NEAR(reporter.RoundRatio("Ours", "Theirs"), c.ratio, 1e-9);
    }
}

TEST(PairReporter, RoundRatioIsNegativeWhenEitherSideDidNotRun)
{
    PairReporter reporter;
    std::ostringstream discarded;
    reporter.SetOutputStream(&discarded);
    reporter.SetErrorStream(&discarded);
    ReportRounds(reporter, {{"Ours", {10, 20}}, {"Failed", {-1, -1}}});
    EXPECT_LT(reporter.RoundRatio("Ours", "Missing"), 0);
    EXPECT_LT(reporter.RoundRatio("Missing", "Ours"), 0);
    EXPECT_LT(reporter.RoundRatio("Ours", "Failed"), 0);
}

TEST(PairReporter, PairLinePrintsTheMediansAndTheRoundRatioInThePairLayout)
{
    PairReporter reporter;
    std::ostringstream discarded;
    reporter.SetOutputStream(&discarded);
    reporter.SetErrorStream(&discarded);
    ReportRounds(reporter, {{"Ours", {110, 220, 165, 200, 200}}, {"Theirs", {100, 100, 150, 200, 200}}});
    testing::internal::CaptureStdout();
    reporter.PrintPair("Ours", "Theirs");
    reporter.PrintPair("Ours", "Missing");
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();

    // The fields the table of all programs reads: name, time, "ns", name, time, "ns",
    // "ratio", ratio; one line, nothing for the pair that did not run.
    std::istringstream line(printed);
    std::string ours, oursUnit, theirs, theirsUnit, ratioWord;
    double oursTime = 0, theirsTime = 0, ratio = 0;
    line >> ours >> oursTime >> oursUnit >> theirs >> theirsTime >> theirsUnit >> ratioWord >> ratio;
    EXPECT_EQ(ours, "Ours");
    EXPECT_DOUBLE_EQ(oursTime, 200.0);
    EXPECT_EQ(oursUnit, "ns");
    EXPECT_EQ(theirs, "Theirs");
    EXPECT_DOUBLE_EQ(theirsTime, 150.0);
    EXPECT_EQ(theirsUnit, "ns");
    EXPECT_EQ(ratioWord, "ratio");
    EXPECT_DOUBLE_EQ(ratio, 1.1);
    EXPECT_EQ(printed.find('\n'), printed.size() - 1);
}

TEST(PairReporter, SidesReadEachCaseByItsRoundsAndFallBackToTheMediansWhereACaseRanOnce)
{
    PairReporter reporter;
    std::ostringstream discarded;
    reporter.SetOutputStream(&discarded);
    reporter.SetErrorStream(&discarded);
    ReportRounds(reporter, {{"Engine/Rounds", {110, 220, 165, 200, 200}},
                            {"Std/Rounds", {100, 100, 150, 200, 200}},
                            {"Engine/Once", {50}},
                            {"Std/Once", {10, 20, 30}},
                            {"Engine/Alone", {10, 10}}});
    testing::internal::CaptureStdout();
    reporter.PrintSides("Engine", "Std");
    std::fflush(stdout);
    std::istringstream printed(testing::internal::GetCapturedStdout());

    struct Line
    {
        const char* ours;
        double ratio;
    };
    // Sorted by name; "Engine/Alone" has no partner and prints nothing.
    const Line expected[] = {{"Engine/Once", 2.5}, {"Engine/Rounds", 1.1}};
    for (const Line& want : expected)
    {
        SCOPED_TRACE(want.ours);
        std::string ours, unit, theirs, theirsUnit, ratioWord;
        double oursTime = 0, theirsTime = 0, ratio = 0;
        ASSERT_TRUE(printed >> ours >> oursTime >> unit >> theirs >> theirsTime >> theirsUnit >> ratioWord >> ratio);
        EXPECT_EQ(ours, want.ours);
        EXPECT_NEAR(ratio, want.ratio, 1e-9);
    }
    std::string rest;
    EXPECT_FALSE(printed >> rest);
}
