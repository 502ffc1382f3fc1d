#include "Classes/PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/CommandLine.h"

namespace
{
struct Parsed
{
    bool ok;
    PlayerOptions options;
    std::string error;
};

Parsed Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "nuvro-player");
    ParseCommandLine(int(arguments.size()), arguments.data());
    Parsed parsed{};
    core::string error;
    parsed.ok = ReadPlayerOptions(parsed.options, error);
    parsed.error = error.c_str();
    ResetCommandLine();
    return parsed;
}

TEST(PlayerOptions, FrameCountsAreReadWhateverTheCase)
{
    const struct
    {
        std::vector<const char*> arguments;
        int frames;
    } cases[] = {
        {{}, 10},
        {{"-frames", "3"}, 3},
        {{"-FRAMES", "4"}, 4},
        {{"-Frames", "0"}, 0},
        {{"-batchmode", "-frames", "1000000000"}, 1000000000},
    };
    for (const auto& c : cases)
    {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.frames, c.frames);
        EXPECT_FALSE(parsed.options.help);
        EXPECT_TRUE(parsed.options.bundlePath.empty());
    }
}

TEST(PlayerOptions, BundleFolderIsTakenAsGiven)
{
    const Parsed parsed = Parse({"-BUNDLE", "/tmp/My Game", "-frames", "1"});
    EXPECT_TRUE(parsed.ok) << parsed.error;
    EXPECT_STREQ(parsed.options.bundlePath.c_str(), "/tmp/My Game");
    EXPECT_EQ(parsed.options.frames, 1);
    EXPECT_TRUE(parsed.options.deviceProfilePath.empty());

    const Parsed device = Parse({"-Device", "profiles/iPad 7,5.txt"});
    EXPECT_TRUE(device.ok) << device.error;
    EXPECT_STREQ(device.options.deviceProfilePath.c_str(), "profiles/iPad 7,5.txt");
}

TEST(PlayerOptions, BadFrameCountsAreRefusedWithOneLine)
{
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"-frames"}, "-frames needs a frame count"},
        {{"-frames", "-batchmode"}, "-frames needs a frame count"},
        {{"-frames", "abc"}, "-frames takes a whole number from 0 to 1000000000, not 'abc'"},
        {{"-frames", "-1"}, "-frames takes a whole number from 0 to 1000000000, not '-1'"},
        {{"-frames", "7x"}, "-frames takes a whole number from 0 to 1000000000, not '7x'"},
        {{"-frames", "1000000001"}, "-frames takes a whole number from 0 to 1000000000, not '1000000001'"},
        {{"-frames", "99999999999999999999"}, "-frames takes a whole number from 0 to 1000000000, not '99999999999999999999'"},
        {{"-bundle"}, "-bundle needs the bundle folder (the one holding Data)"},
        {{"-bundle", "-frames", "2"}, "-bundle needs the bundle folder (the one holding Data)"},
        {{"-device"}, "-device needs a device profile file"},
        {{"-device", "-frames", "2"}, "-device needs a device profile file"},
    };
    for (const auto& c : cases)
    {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.ok) << c.arguments.size();
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(PlayerOptions, HelpIsAskedForWithTwoDashesOrOne)
{
    for (const char* help : {"--help", "-help", "-HELP"})
        EXPECT_TRUE(Parse({help}).options.help) << help;
    EXPECT_FALSE(Parse({"-helper"}).options.help);
    const std::string usage = GetPlayerUsage();
    EXPECT_NE(usage.find("-frames N"), std::string::npos);
    EXPECT_NE(usage.find("--help"), std::string::npos);
}
} // namespace
