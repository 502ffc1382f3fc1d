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
        // A failed run keeps its round, which drops out of the quotients: the later rounds
        // stay paired with their own round (the medians would read 55 / 20).
        {"a failed round of ours", {30, -1, 80}, {10, 20, 40}, 2.5},
        // Paired by position among the runs that did not fail, round 3 of ours would meet
        // round 2 of theirs (reading 3.0; the medians read 4.0).
        {"failed rounds on both sides", {30, -1, 80, 100}, {10, 20, -1, 50}, 2.5},
        {"no round that both ran", {30, -1}, {-1, 10}, 3.0},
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

TEST(PairReporter, RoundRatioPairsRunsOnlyWhereTheyRanInAlternatingRounds)
{
    struct Case
    {
        const char* what;
        // The order the runs were reported in: 'O' for the next of ours, 'T' for theirs.
        const char* order;
        std::vector<double> ours, theirs;
        double ratio;
    };
    // Rounds give 3, 2, 5 (and 3 for a fourth round); the medians give 50 / 10.
    const Case cases[] = {
        {"theirs first in every round", "TOTOTO", {30, 80, 50}, {10, 40, 10}, 3.0},
        {"either side first, round by round", "OTTOOT", {30, 80, 50}, {10, 40, 10}, 3.0},
        {"all of ours before theirs", "OOOTTT", {30, 80, 50}, {10, 40, 10}, 5.0},
        {"all of theirs before ours", "TTTOOO", {30, 80, 50}, {10, 40, 10}, 5.0},
        {"the third of ours before the second of theirs", "OTOOTT", {30, 80, 50}, {10, 40, 10}, 5.0},
        // Two runs of each side in a row, round by round: (50 + 60) / 2 against (10 + 20) / 2.
        {"two runs of a side in a row", "OOTTOOTT", {30, 80, 50, 60}, {10, 40, 10, 20}, 55.0 / 15.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PairReporter reporter;
        std::ostringstream discarded;
        reporter.SetOutputStream(&discarded);
        reporter.SetErrorStream(&discarded);
        size_t ours = 0, theirs = 0;
        for (const char* side = c.order; *side != '\0'; ++side)
        {
            if (*side == 'O')
                reporter.ReportRuns({MakeRun("Ours", c.ours.at(ours++))});
            else
                reporter.ReportRuns({MakeRun("Theirs", c.theirs.at(theirs++))});
        }
        ASSERT_EQ(ours, c.ours.size());
        ASSERT_EQ(theirs, c.theirs.size());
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
    EXPECT_LT(reporter.Time("Failed"), 0);
    EXPECT_EQ(reporter.Names(), std::vector<std::string>{"Ours"});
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
