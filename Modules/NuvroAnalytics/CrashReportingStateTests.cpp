#include "Modules/NuvroAnalytics/CrashReportingState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> MessagesOf(CrashReportingState& state)
{
    std::vector<std::string> messages;
    for (const CrashLogEntry& entry : state.LogEntriesInOrder())
        messages.push_back(entry.message);
    return messages;
}

std::vector<std::string> Numbered(int first, int last)
{
    std::vector<std::string> messages;
    for (int i = first; i <= last; ++i)
        messages.push_back("warning " + std::to_string(i));
    return messages;
}

void LogWarnings(CrashReportingState& state, int first, int last)
{
    for (int i = first; i <= last; ++i)
        state.AddLogMessage(CrashLogEntry(("warning " + std::to_string(i)).c_str(), 1000u + i, i, 2));
}
} // namespace

TEST(CrashReportingStateTest, TheRingKeepsTheNewestEntriesInOrder)
{
    CrashReportingState state(10);
    LogWarnings(state, 1, 3);
    EXPECT_EQ(MessagesOf(state), Numbered(1, 3));
    LogWarnings(state, 4, 12);
    EXPECT_EQ(MessagesOf(state), Numbered(3, 12));
    EXPECT_TRUE(state.LogWrapped());
}

TEST(CrashReportingStateTest, ResizingKeepsTheNewestEntriesThatFit)
{
    struct Case
    {
        uint32_t from;
        int logged;
        uint32_t to;
        std::vector<std::string> kept;
        bool wrapped;
        uint32_t position;
    };
    const Case cases[] = {
        {10, 10, 5, Numbered(6, 10), true, 0},
        {10, 12, 5, Numbered(8, 12), true, 0},
        {10, 3, 5, Numbered(1, 3), false, 3},
        {5, 5, 10, Numbered(1, 5), false, 5},
        {10, 4, 0, {}, false, 0},
        {10, 4, 10, Numbered(1, 4), false, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.from) + " -> " + std::to_string(test.to));
        CrashReportingState state(test.from);
        LogWarnings(state, 1, test.logged);
        ASSERT_TRUE(state.ResizeLog(test.to));
        EXPECT_EQ(state.LogCapacity(), test.to);
        EXPECT_EQ(MessagesOf(state), test.kept);
        EXPECT_EQ(state.LogWrapped(), test.wrapped);
        EXPECT_EQ(state.LogWritePosition(), test.position);
    }

    // After growing from 3 held entries, the next one goes to position 3.
    CrashReportingState state(10);
    LogWarnings(state, 1, 3);
    ASSERT_TRUE(state.ResizeLog(5));
    LogWarnings(state, 4, 4);
    EXPECT_STREQ(state.LogEntry(3).message, "warning 4");
}

TEST(CrashReportingStateTest, ACapacityOfZeroTurnsTheRingOffAndMoreThanFiftyIsRefused)
{
    CrashReportingState state(10);
    LogWarnings(state, 1, 2);
    EXPECT_FALSE(state.ResizeLog(51));
    EXPECT_EQ(state.LogCapacity(), 10u);
    EXPECT_EQ(MessagesOf(state), Numbered(1, 2));
    EXPECT_TRUE(state.ResizeLog(50));
    ASSERT_TRUE(state.ResizeLog(0));
    LogWarnings(state, 3, 5);
    EXPECT_TRUE(MessagesOf(state).empty());
    EXPECT_EQ(state.LogCapacity(), 0u);
    ASSERT_TRUE(state.ResizeLog(3));
    LogWarnings(state, 6, 6);
    EXPECT_EQ(MessagesOf(state), Numbered(6, 6));
}
