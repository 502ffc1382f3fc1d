/*
 * Checks tick-to-time conversion, the profiler category table and the global marker list. The
 * conversion tests share one process-wide ratio, so a fixture sets it back after each of them. The
 * marker test depends on construction order: two markers are built at file scope before main, a
 * third when the test body reaches it, and the list is then walked from its newest entry.
 */
#include "Runtime/Misc/ProfilerCategories.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Darwin/MachTime.h"
#include "Runtime/Misc/TimerConversion.h"

namespace
{
class TimerConversionTest : public ::testing::Test
{
protected:
    // SetTimerConversion changes global state; without this reset the 1/0 ratio set last in the
    // first test would reach the tests after it.
    void TearDown() override { InitializeTimerConversion(); }
};

// Built while this program's static initialisers run, as engine code declares them.
ProfilerMarker s_FirstMarker(1, "Test.First", 0);
ProfilerMarker s_SecondMarker(1, "Test.First", 8);
} // namespace

TEST_F(TimerConversionTest, TicksBecomeSecondsAndNanosecondsThroughTheTimebase)
{
    struct Case
    {
        uint64_t numerator, denominator, ticks;
        double seconds;
        uint64_t nanoseconds;
    };
    // Nanoseconds are ticks * numerator / denominator: 24000000 * 125 / 3 = 1000000000, while one
    // tick at 125/3 is 41.67 and gives 41.
    const Case cases[] = {
        {125, 3, 24000000, 1.0, 1000000000},
        {1, 1, 1, 1e-9, 1},
        {1, 1, 123456789012345ull, 123456.789012345, 123456789012345ull},
        {125, 3, 1, 125.0 / 3.0 * 1e-9, 41},  // the division truncates
    };
    for (const Case& c : cases)
    {
        SetTimerConversion(c.numerator, c.denominator);
        EXPECT_DOUBLE_EQ(TicksToSeconds(c.ticks), c.seconds) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(TicksToNanoseconds(c.ticks), c.nanoseconds) << c.numerator << "/" << c.denominator;
    }
    // A zero denominator must yield 0 rather than divide.
    SetTimerConversion(1, 0);
    EXPECT_EQ(TicksToNanoseconds(1000), 0u);
}

// Holds on a host whose timebase is 1/1; one that reports 125/3 fails here.
TEST_F(TimerConversionTest, TheSystemTimebaseIsOneToOneNanoseconds)
{
    mach_timebase_info_data_t timebase = {0, 0};
    EXPECT_EQ(mach_timebase_info(&timebase), 0);
    EXPECT_EQ(timebase.numer, 1u);
    EXPECT_EQ(timebase.denom, 1u);
    EXPECT_EQ(g_TimerConversion.numerator, 1u);
    EXPECT_EQ(g_TimerConversion.denominator, 1u);
    const uint64_t before = mach_absolute_time();
    // Equality is allowed because two reads can fall within the same tick.
    EXPECT_GE(mach_absolute_time(), before);
}

TEST(ProfilerCategoryTest, TheTableHoldsEveryCategoryWithItsColour)
{
    struct Case
    {
        int index;
        const char* name;
        ProfilerCategoryColor color;
        uint32_t packed;
    };
    const Case cases[] = {
        {0, "Render", {123, 158, 5, 255}, 0x7B9E05FFu},   {3, "Velkor Jobs", {52, 136, 167, 255}, 0x3488A7FFu},
        {11, "Gi", {136, 40, 7, 255}, 0x882807FFu},       {22, "Internal", {100, 100, 100, 191}, 0x646464BFu},
        {24, "UI Layout", {97, 73, 133, 255}, 0x614985FFu}, {28, "Input", {78, 201, 240, 255}, 0x4EC9F0FFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(ProfilerCategory::GetName(c.index), c.name);
        const ProfilerCategoryColor color = ProfilerCategory::GetColor(c.index);
        EXPECT_EQ(std::memcmp(&color, &c.color, sizeof(color)), 0) << c.name;
        EXPECT_EQ(ProfilerCategory::GetRecord(c.index).packedColor, c.packed) << c.name;
    }
    // The packed form puts red in the top byte and alpha in the lowest, so {100, 100, 100, 191} is
    // 0x646464BF.
    for (int i = 0; i < kProfilerCategoryCount; ++i)
    {
        const ProfilerCategoryRecord& record = ProfilerCategory::GetRecord(i);
        ASSERT_NE(record.name, nullptr) << i;
        EXPECT_EQ(record.packedColor, (uint32_t(record.color.r) << 24) | (uint32_t(record.color.g) << 16) | (uint32_t(record.color.b) << 8) |
                                          record.color.a)
            << i;
    }
}

TEST(ProfilerMarkerTest, MarkersChainNewestFirstAndStayUnregistered)
{
    EXPECT_EQ(GetProfilerManager(), nullptr);
    // Objects in one source file are constructed in declaration order, so the second marker links
    // to the first.
    EXPECT_EQ(s_SecondMarker.GetNext(), &s_FirstMarker);
    EXPECT_EQ(s_FirstMarker.GetID(), -1);
    EXPECT_EQ(s_SecondMarker.GetID(), -1);
    EXPECT_EQ(s_SecondMarker.GetFlags(), 8);
    EXPECT_EQ(s_SecondMarker.GetCategory(), 1);
    EXPECT_STREQ(s_SecondMarker.GetName(), "Test.First");

    // Two markers of one name and category stay two entries; a new one becomes the head.
    static ProfilerMarker third(28, "Test.Third", 0);  // markers never leave the list
    EXPECT_EQ(ProfilerMarker::GetListHead(), &third);
    // This also needs no marker from another source file to be constructed after s_SecondMarker.
    EXPECT_EQ(third.GetNext(), &s_SecondMarker);
    int seen = 0;
    for (const ProfilerMarker* marker = ProfilerMarker::GetListHead(); marker != nullptr; marker = marker->GetNext())
        seen += std::strcmp(marker->GetName(), "Test.First") == 0 ? 1 : 0;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(GetProfilerManager(), nullptr);
}
