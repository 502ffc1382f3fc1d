/*
 * Checks option matching, value lists, the derived switches and the stack-trace overrides by
 * parsing made-up argument lists and asking the public queries. Everything under test is
 * process-wide state, so the fixture keeps the parsed array alive during a test and clears the
 * command line, the log overrides and the boot configuration after it. A test may parse several
 * times; each parse replaces the arguments and switches, but not the log overrides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Misc/CommandLine.h"

namespace
{
class CommandLineTest : public ::testing::Test
{
protected:
    void Parse(std::vector<const char*> arguments)
    {
        // The parser keeps only a pointer, so the array has to live in the fixture. Replacing it
        // may free the array of the previous parse, so no query may come between this line and the
        // next.
        m_Arguments = std::move(arguments);
        ParseCommandLine(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }
    void TearDown() override
    {
        ResetCommandLine();
        ResetStackTraceLogTypes();
        GetBootConfig().Clear();
    }

    std::vector<const char*> m_Arguments;
};

std::vector<std::string> Values(const char* name)
{
    std::vector<std::string> values;
    for (const core::string& value : GetValuesForArgument(name))
        values.emplace_back(value.c_str(), value.size());
    return values;
}

TEST_F(CommandLineTest, OptionsMatchWithOneDashIgnoringCase)
{
    // With one dash removed, "--nographics" still reads "-nographics" and matches no option name.
    // The last argument sets the test-run switch through the second of its two names.
    Parse({"/app/player", "-BATCHMODE", "--nographics", "-runeditortests"});
    EXPECT_TRUE(IsBatchmode());
    EXPECT_TRUE(HasArgument("batchmode"));
    EXPECT_FALSE(IsNoGraphics());
    EXPECT_FALSE(HasArgument("nographics"));
    EXPECT_TRUE(IsRunningTests());
    EXPECT_FALSE(IsAutomated());
    EXPECT_FALSE(IsHumanControllingUs());
    EXPECT_FALSE(HasArgument("batch"));
}

TEST_F(CommandLineTest, ProgramPathIsComparedToo)
{
    // The option stands at index 0, where the program path normally is, and is still found.
    Parse({"-automated"});
    EXPECT_TRUE(IsAutomated());
}

TEST_F(CommandLineTest, ValuesFollowTheFirstOccurrence)
{
    // The list for "vrmode" ends at "-next", and its second occurrence is not looked at because
    // the search stops at the first.
    Parse({"app", "-vrmode", "split", "-3", "-", "-next", "x", "-vrmode", "ignored", ""});
    EXPECT_EQ((std::vector<std::string>{"split", "-3", "-"}), Values("vrmode"));
    EXPECT_EQ("split", std::string(GetFirstValueForArgument("VRMODE").c_str()));
    EXPECT_EQ((std::vector<std::string>{"x"}), Values("next"));
    EXPECT_TRUE(Values("absent").empty());
    EXPECT_TRUE(GetFirstValueForArgument("absent").empty());

    Parse({"app", "-debugallocator", "-batchmode"});
    EXPECT_TRUE(HasArgument("debugallocator"));
    EXPECT_EQ(nullptr, FindFirstValueForArgument("debugallocator"));
    Parse({"app", "-debugallocator", "1"});
    EXPECT_STREQ("1", FindFirstValueForArgument("debugallocator"));
    // An empty argument ends the values.
    Parse({"app", "-opt", "", "after"});
    EXPECT_TRUE(Values("opt").empty());
}

TEST_F(CommandLineTest, HeadlessSources)
{
    Parse({"app"});
    EXPECT_FALSE(IsHeadless());
    EXPECT_TRUE(IsHumanControllingUs());
    Parse({"app", "-headless"});
    EXPECT_TRUE(IsHeadless());
    Parse({"app", "-batchmode"});
    EXPECT_FALSE(IsHeadless());
    Parse({"app", "-batchmode", "-nographics"});
    EXPECT_TRUE(IsHeadless());

    Parse({"app"});
    // A key without a value is enough, and no argument asks for headless here, so the answer comes
    // from the boot configuration alone.
    GetBootConfig().Append("headless", nullptr);
    EXPECT_TRUE(IsHeadless());

    SetBatchmode(true);
    EXPECT_TRUE(IsBatchmode());
}

TEST_F(CommandLineTest, StackTraceTypeSetsAllOverrides)
{
    Parse({"app", "-stackTraceLogType", "ScriptOnly"});
    for (int type = 0; type < kLogTypeCount; ++type)
        EXPECT_EQ(kStackTraceLogScriptOnly, GetStackTraceLogTypeOverride(static_cast<LogType>(type)));

    // Parsing leaves earlier overrides in place, so without this reset the ScriptOnly values would
    // still be set below.
    ResetStackTraceLogTypes();
    Parse({"app", "-stackTraceLogType", "full"});  // values compare case-sensitively
    for (int type = 0; type < kLogTypeCount; ++type)
        EXPECT_EQ(-1, GetStackTraceLogTypeOverride(static_cast<LogType>(type)));
}

TEST_F(CommandLineTest, ForceFullStacktraceStopsAtTheNextOption)
{
    // "Log" comes after "-x" and so belongs to that option; its override stays at -1, as does that
    // of Assert, which is not named.
    Parse({"app", "-forceFullStacktrace", "Error", "Warning", "-x", "Log"});
    EXPECT_EQ(kStackTraceLogFull, GetStackTraceLogTypeOverride(kLogTypeError));
    EXPECT_EQ(kStackTraceLogFull, GetStackTraceLogTypeOverride(kLogTypeWarning));
    EXPECT_EQ(-1, GetStackTraceLogTypeOverride(kLogTypeLog));
    EXPECT_EQ(-1, GetStackTraceLogTypeOverride(kLogTypeAssert));
}

TEST_F(CommandLineTest, AlwaysFalseQueries)
{
    Parse({"app", "-batchmode", "-nographics"});
    EXPECT_FALSE(ShouldSkipDefaultResourceCreation());
    EXPECT_FALSE(ShouldUseAlternativeAudioOutput());
}
}
