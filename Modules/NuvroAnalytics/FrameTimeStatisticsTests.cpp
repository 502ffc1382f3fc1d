/*
 * Feeds chosen frame times to the statistics and checks the getters and the exact JSON report.
 * Frame times go in as plain numbers, so no clock is involved and each expected value can be
 * worked out by hand. WriteReport turns the object into compact text, which makes the order of the
 * members part of what is tested.
 */
#include "Modules/NuvroAnalytics/FrameTimeStatistics.h"

#include <gtest/gtest.h>

#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using namespace NuvroEngine::Analytics;

namespace
{
std::string WriteReport(const FrameTimeStatistics& statistics, int32_t targetFrameRate)
{
    // The document itself serves as the parameter object, so the report is its whole content.
    rapidjson::Document document(rapidjson::kObjectType);
    statistics.Write(document, document.GetAllocator(), targetFrameRate);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}
} // namespace

TEST(FrameTimeStatisticsTest, FramesAreLongOnlyAgainstAPositiveTarget)
{
    struct Case
    {
        int32_t target;
        float dt;
        bool isLong;
    };
    // The second case is the limit: a frame of exactly 1/30 second at a target of 30 is not long.
    // With targets 0 and -1 even ten seconds are not.
    const Case cases[] = {
        {30, 0.05f, true},
        {30, 1.0f / 30.0f, false},
        {30, 0.034f, true},
        {0, 10.0f, false},
        {-1, 10.0f, false},
        {1, 1.5f, true},
    };
    for (const Case& test : cases)
    {
        FrameTimeStatistics statistics;
        statistics.AddFrame(test.dt, test.target, 0, 0);
        EXPECT_EQ(statistics.GetLongFramesSinceReset(), test.isLong ? 1 : 0) << test.target << " " << test.dt;
    }
}

TEST(FrameTimeStatisticsTest, AReportWritesItsMembersInOrder)
{
    FrameTimeStatistics statistics;
    statistics.AddFrame(0.010f, 60, 10, 4);
    statistics.AddFrame(0.030f, 60, 10, 4);
    // The 0.030 frame exceeds 1/60 second, which makes one long frame. The deviation sum is 0.02 *
    // 0.01 = 0.0002, times 1000 is 0.2, truncated to 0. The averages reach 1.9 draw calls and 0.76
    // batches, written as 1 and 0. With 0.04 seconds in total no window is complete, so the
    // histogram is empty.
    EXPECT_EQ(WriteReport(statistics, 60),
        "{\"target_frame_rate\":60,\"total_frames\":2,\"total_long_frames\":1,\"frames_since_reset\":2,\"long_frames_since_reset\":1,"
        "\"time_since_reset_dtms\":40,\"mean_dtms\":20,\"min_dtms\":10,\"max_dtms\":30,\"variance_dtms\":0,\"draw_calls\":1,\"batches\":0,"
        "\"frame_count_by_second\":{}}");

    // Without a frame since the reset, the times are 0; the totals stay.
    statistics.Reset();
    // The negative target is written as 0.
    EXPECT_EQ(WriteReport(statistics, -1),
        "{\"target_frame_rate\":0,\"total_frames\":2,\"total_long_frames\":1,\"frames_since_reset\":0,\"long_frames_since_reset\":0,"
        "\"time_since_reset_dtms\":0,\"mean_dtms\":0,\"min_dtms\":0,\"max_dtms\":0,\"variance_dtms\":0,\"draw_calls\":0,\"batches\":0,"
        "\"frame_count_by_second\":{}}");
}

TEST(FrameTimeStatisticsTest, VarianceDividesByOneLessThanTheFramesFromThreeOn)
{
    FrameTimeStatistics statistics;
    for (float dt : {0.010f, 0.020f, 0.030f})
        statistics.AddFrame(dt, 0, 0, 0);
    // Deviation sum 0.0002: times 1000, over 2.
    const std::string report = WriteReport(statistics, 0);
    // 0.2 over 2 is 0.1, which truncates to 0; the slow frames below give a result that shows the
    // divisor.
    EXPECT_NE(report.find("\"variance_dtms\":0,"), std::string::npos) << report;
    FrameTimeStatistics slow;
    // These times and their running means are exact in binary, so truncation cannot turn 250 into
    // 249. Dividing by all three frames would give 166.
    for (float dt : {0.25f, 0.75f, 1.25f})
        slow.AddFrame(dt, 0, 0, 0);
    // Deviation sum 0.5: 500 over 2.
    const std::string slowReport = WriteReport(slow, 0);
    EXPECT_NE(slowReport.find("\"variance_dtms\":250,"), std::string::npos) << slowReport;
}

TEST(FrameTimeStatisticsTest, OneSecondWindowsAreCountedByTheFramesTheyHeld)
{
    FrameTimeStatistics statistics;
    // Windows of 60, 10 and 100 frames, each a little over a second: the frames before the
    // completing one (59, 9 and 99) pick the bins bounded by 60, 10 and 100.
    for (int i = 0; i < 60; ++i)
        statistics.AddFrame(1.0f / 60.0f + 1e-6f, 60, 0, 0);
    // The 60 frames before leave about 0.00006 seconds over, too little to end this window a frame
    // early: nine frames reach just 0.90015.
    for (int i = 0; i < 10; ++i)
        statistics.AddFrame(0.1f + 1e-5f, 60, 0, 0);
    for (int i = 0; i < 100; ++i)
        statistics.AddFrame(0.01f + 1e-6f, 60, 0, 0);
    const std::vector<int32_t>& counts = statistics.GetRateCounts();
    // Indices into GetRateBounds: 2 is the bound 10, 12 is 60 and 16 is 100.
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[12], 1);
    EXPECT_EQ(counts[16], 1);
    const std::string report = WriteReport(statistics, 60);
    const size_t histogram = report.find("\"frame_count_by_second\":{");
    ASSERT_NE(histogram, std::string::npos);
    // Keys in byte order: "10", "100", then "60".
    EXPECT_EQ(report.substr(histogram), "\"frame_count_by_second\":{\"10\":1,\"100\":1,\"60\":1}}") << report;

    // A reset clears the windows; the bounds stay.
    statistics.Reset();
    for (int32_t count : statistics.GetRateCounts())
        EXPECT_EQ(count, 0);
    // The bins must survive the reset, because the next frames index them again.
    EXPECT_EQ(statistics.GetRateCounts().size(), FrameTimeStatistics::GetRateBounds().size());
}

TEST(FrameTimeStatisticsTest, ASteadySixtyFramesASecondFillsTheBinOfSixty)
{
    FrameTimeStatistics statistics;
    // About ten seconds of frames. The single-precision sum may fall just short of the last whole
    // second, which leaves nine windows.
    for (int i = 0; i < 600; ++i)
        statistics.AddFrame(1.0f / 60.0f, 60, 0, 0);
    const std::vector<int32_t>& counts = statistics.GetRateCounts();
    int32_t windows = 0;
    for (int32_t count : counts)
        windows += count;
    // Rounding may end a window a frame late (the bin bounded by 70) or early (55).
    EXPECT_GE(windows, 9);
    EXPECT_LE(windows, 10);
    // Up to two windows may slip into a neighbouring bin.
    EXPECT_GE(counts[12], windows - 2);
    // Bins 11 to 13, bounded by 55, 60 and 70, must hold every window, so none strays further.
    EXPECT_EQ(counts[11] + counts[12] + counts[13], windows);
}
