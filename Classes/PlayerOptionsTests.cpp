/*
 * Feeds literal argument lists to the player's option reader and its argument splitter, then
 * compares the resulting fields and the exact error texts. Option cases go through Parse, which
 * loads the engine's command line, reads the options from it and clears it again. That command
 * line is state shared by the whole process, since ReadPlayerOptions is not handed the arguments,
 * so the load has to come before the read and the reset after it. The splitter's test needs none
 * of this and passes its argv directly.
 */
#include "Classes/PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/CommandLine.h"

namespace
{
// What one run of Parse gives back. On success error is empty, which several tests rely on by
// checking error alone.
struct Parsed
{
    bool ok;
    PlayerOptions options;
    std::string error;
};

// Takes the list by value because it adds the program name in front, so tests write only the
// options themselves. The preset plays the part of a host's own defaults: it is copied into the
// result before reading, and only the given arguments change it.
Parsed Parse(std::vector<const char*> arguments, const PlayerOptions& preset = PlayerOptions())
{
    arguments.insert(arguments.begin(), "nuvro-player");
    ParseCommandLine(int(arguments.size()), arguments.data());
    Parsed parsed{};
    parsed.options = preset;
    core::string error;
    parsed.ok = ReadPlayerOptions(parsed.options, error);
    parsed.error = error.c_str();
    // Without this, the arguments of one call would still be loaded after it returns, outside the
    // control of the next test.
    ResetCommandLine();
    return parsed;
}

TEST(PlayerOptions, FrameCountsAreReadWhateverTheCase)
{
    // The empty list checks the default of 10. The last row puts another option in front of
    // -frames and uses 1000000000, the largest count accepted.
    const struct
    {
        std::vector<const char*> arguments;
        int frames;
    } cases[] = {
        {{}, 10},
        {{"-frames", "3"}, 3},
        {{"-FRAMES", "4"}, 4},
        {{"-Frames", "1"}, 1},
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

// A program that hosts the player sets its own defaults before reading the command line.
TEST(PlayerOptions, PresetOptionsStayUnlessTheCommandLineSetsThem)
{
    // These values differ from the defaults (90 frames against 10, fixed step on against off), so
    // a reader that started from fresh options would fail the checks below.
    PlayerOptions preset;
    preset.frames = 90;
    preset.fixedStep = true;
    preset.bundlePath = "/samples/Bundle";
    preset.capturePath = "Scene.png";
    preset.frameWidth = 320;
    preset.frameHeight = 240;
    const Parsed kept = Parse({"-batchmode"}, preset);
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.options.frames, 90);
    EXPECT_TRUE(kept.options.fixedStep);
    EXPECT_STREQ(kept.options.bundlePath.c_str(), "/samples/Bundle");
    EXPECT_STREQ(kept.options.capturePath.c_str(), "Scene.png");
    EXPECT_EQ(kept.options.frameWidth, 320);
    EXPECT_FALSE(kept.options.help);

    // Overrides some presets and leaves others alone: -size replaces both 320 and 240, while no
    // argument here touches fixedStep, so it must still be true afterwards.
    const Parsed overridden = Parse({"-frames", "5", "-capture", "Other.png", "-size", "64x48", "-home", "/tmp/h", "--help"}, preset);
    ASSERT_TRUE(overridden.ok) << overridden.error;
    EXPECT_EQ(overridden.options.frames, 5);
    EXPECT_STREQ(overridden.options.capturePath.c_str(), "Other.png");
    EXPECT_EQ(overridden.options.frameWidth, 64);
    EXPECT_EQ(overridden.options.frameHeight, 48);
    EXPECT_STREQ(overridden.options.homePath.c_str(), "/tmp/h");
    EXPECT_TRUE(overridden.options.fixedStep);
    EXPECT_TRUE(overridden.options.help);
    // The preset frame count is the one capture frames are checked against.
    EXPECT_EQ(Parse({"-capture", "out", "-capture-frames", "1,90"}, preset).error, "");
    EXPECT_FALSE(Parse({}).options.printGLESExtensions);
    EXPECT_TRUE(Parse({"-GLES-extensions"}).options.printGLESExtensions);
}

// Option names match in any case, but their values are kept exactly: capitals, the space in "My
// Game" and the comma in "iPad 7,5.txt" all survive.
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

// The seed is fixed unless given; only a whole number in the generator's range is taken.
TEST(PlayerOptions, TheSeedIsAWholeNumberWithAFixedDefault)
{
    EXPECT_EQ(PlayerOptions::kDefaultPlayerSeed, Parse({"-frames", "2"}).options.seed);
    EXPECT_EQ(0, Parse({"-seed", "0"}).options.seed);
    // 2147483647 is the largest 32-bit signed value and still accepted; 2147483648, one more, is
    // among the refused values below.
    EXPECT_EQ(2147483647, Parse({"-SEED", "2147483647"}).options.seed);
    const std::string refused = "-seed takes a whole number from 0 to 2147483647, not '";
    for (const char* bad : {"abc", "7x", "2147483648", "-3", ""})
    {
        // The empty entry stands for -seed with nothing after it. The message is the same as for a
        // bad value, with nothing between the quotes.
        const Parsed parsed = bad[0] != '\0' ? Parse({"-seed", bad}) : Parse({"-seed"});
        EXPECT_FALSE(parsed.ok) << bad;
        EXPECT_EQ(refused + bad + "'", parsed.error) << bad;
    }
}

TEST(PlayerOptions, BadFrameCountsAreRefusedWithOneLine)
{
    // Two kinds of failure are told apart. A missing value, or another option where the value
    // belongs, gives "needs": -batchmode is not taken as the count. A value that is present but
    // unusable is quoted back, and that includes -1 despite its dash. The 20-digit number is too
    // large even for 64 bits, so it must be refused and not wrap round to some valid count.
    const struct
    {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"-frames"}, "-frames needs a frame count"},
        {{"-frames", "-batchmode"}, "-frames needs a frame count"},
        {{"-frames", "abc"}, "-frames takes a whole number from 1 to 1000000000, not 'abc'"},
        {{"-frames", "-1"}, "-frames takes a whole number from 1 to 1000000000, not '-1'"},
        {{"-frames", "0"}, "-frames takes a whole number from 1 to 1000000000, not '0'"},
        {{"-frames", "7x"}, "-frames takes a whole number from 1 to 1000000000, not '7x'"},
        {{"-frames", "1000000001"}, "-frames takes a whole number from 1 to 1000000000, not '1000000001'"},
        {{"-frames", "99999999999999999999"}, "-frames takes a whole number from 1 to 1000000000, not '99999999999999999999'"},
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
    // The whole name has to match; beginning with "-help" is not enough.
    EXPECT_FALSE(Parse({"-helper"}).options.help);
    const std::string usage = GetPlayerUsage();
    EXPECT_NE(usage.find("-frames N"), std::string::npos);
    EXPECT_NE(usage.find("--help"), std::string::npos);
}

TEST(PlayerOptions, HomeInputAndFixedStep)
{
    const Parsed parsed = Parse({"-home", "/tmp/home", "-INPUT", "taps.json", "-fixed-step"});
    EXPECT_TRUE(parsed.ok) << parsed.error;
    EXPECT_STREQ(parsed.options.homePath.c_str(), "/tmp/home");
    EXPECT_STREQ(parsed.options.inputPath.c_str(), "taps.json");
    EXPECT_TRUE(parsed.options.fixedStep);
    EXPECT_FALSE(Parse({}).options.fixedStep);
    EXPECT_EQ(Parse({"-home"}).error, "-home needs a folder");
    // The option after -input is not swallowed as a file name, so the value counts as missing.
    EXPECT_EQ(Parse({"-input", "-fixed-step"}).error, "-input needs a timeline file");
}

TEST(PlayerOptions, FrameSizeAndCapture)
{
    // The separator may be a capital X as well as a small one.
    const Parsed parsed = Parse({"-size", "320X240", "-capture", "out/frame.png"});
    EXPECT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.frameWidth, 320);
    EXPECT_EQ(parsed.options.frameHeight, 240);
    EXPECT_STREQ(parsed.options.capturePath.c_str(), "out/frame.png");
    EXPECT_EQ(Parse({}).options.frameWidth, 0);
    // Both ends of the range, 1 and 8192, are themselves allowed.
    EXPECT_EQ(Parse({"-size", "1x8192"}).options.frameHeight, 8192);
    EXPECT_EQ(Parse({"-capture"}).error, "-capture needs the PNG file to write");
    // Each text breaks one rule: a zero side, a side above 8192, a missing side or separator, a
    // third number, spaces, or a number too large to hold.
    for (const char* size : {"0x10", "10x0", "8193x1", "64", "64x", "x48", "64x48x2", "64 x 48", "99999999999999999999x1"})
        EXPECT_EQ(Parse({"-size", size}).error, std::string("-size takes WIDTHxHEIGHT, each from 1 to 8192, not '") + size + "'") << size;
    EXPECT_EQ(Parse({"-size"}).error, "-size takes WIDTHxHEIGHT, each from 1 to 8192, not ''");
    // Without graphics nothing is drawn to capture.
    for (const std::vector<const char*>& arguments : {std::vector<const char*>{"-capture", "f.png", "-nographics"}, {"-NOGRAPHICS", "-batchmode", "-capture", "f.png"}})
        EXPECT_EQ(Parse(arguments).error, "-capture cannot be used with -nographics: without graphics no frame is drawn");
    // Running without graphics is fine by itself; only the combination with -capture is refused.
    EXPECT_TRUE(Parse({"-nographics", "-batchmode"}).ok);
}

// With capture frames, -capture names the folder the frames go into; each frame must come
// after the one before and none after the last frame that runs.
TEST(PlayerOptions, CaptureFramesAreAscendingFrameNumbersWithinTheRun)
{
    // Ends inside an open quote, so each row adds its own list and the closing quote.
    const std::string badList = "-capture-frames takes frame numbers N,M,... from 1 to 1000000000, each above the one before, not '";
    // The frames column counts only for rows with an empty error. The limit is inclusive: 1,30,60
    // passes with 60 frames and fails with 59, where 60 is named as the frame past the end. The
    // second row gives -capture after the frame list, so the order of the two options does not
    // matter.
    const struct
    {
        std::vector<const char*> arguments;
        std::vector<int> frames;
        std::string error;
    } cases[] = {
        {{"-capture", "out", "-capture-frames", "1,30,60", "-frames", "60"}, {1, 30, 60}, ""},
        {{"-CAPTURE-FRAMES", "7", "-capture", "out"}, {7}, ""},
        {{"-capture", "out", "-capture-frames", "3,2"}, {}, badList + "3,2'"},
        {{"-capture", "out", "-capture-frames", "2,2"}, {}, badList + "2,2'"},
        {{"-capture", "out", "-capture-frames", "0"}, {}, badList + "0'"},
        {{"-capture", "out", "-capture-frames", "1,"}, {}, badList + "1,'"},
        {{"-capture", "out", "-capture-frames", ",1"}, {}, badList + ",1'"},
        {{"-capture", "out", "-capture-frames", "1, 2"}, {}, badList + "1, 2'"},
        {{"-capture", "out", "-capture-frames", "+1"}, {}, badList + "+1'"},
        {{"-capture", "out", "-capture-frames", "1;2"}, {}, badList + "1;2'"},
        {{"-capture", "out", "-capture-frames", "99999999999999999999"}, {}, badList + "99999999999999999999'"},
        {{"-capture", "out", "-capture-frames"}, {}, badList + "'"},
        {{"-capture-frames", "1,2"}, {}, "-capture-frames needs -capture FOLDER, the folder to write the frames into"},
        // The default run is 10 frames.
        {{"-capture", "out", "-capture-frames", "5,11"}, {}, "-capture-frames: frame 11 comes after the last frame, 10"},
        {{"-capture", "out", "-capture-frames", "1,30,60", "-frames", "59"}, {}, "-capture-frames: frame 60 comes after the last frame, 59"},
    };
    for (const auto& c : cases)
    {
        const Parsed parsed = Parse(c.arguments);
        // Success and an empty message must go together, so a row fails if the reader reports one
        // without the other.
        EXPECT_EQ(parsed.ok, c.error.empty()) << c.error;
        EXPECT_EQ(parsed.error, c.error);
        if (parsed.ok)
        {
            EXPECT_EQ(parsed.options.captureFrames, c.frames);
            EXPECT_STREQ(parsed.options.capturePath.c_str(), "out");
        }
    }
    // With -capture alone the list stays empty, which is what marks the path as a single file and
    // not a folder.
    EXPECT_TRUE(Parse({"-capture", "f.png"}).options.captureFrames.empty());
    EXPECT_EQ(CapturedFrameFileName(30), "Frame30.png");
}

// Copies the pointers' texts into strings, because comparing const char* vectors would compare
// addresses. No entry may be null, as a string cannot be built from one.
std::vector<std::string> Texts(const std::vector<const char*>& pointers)
{
    return std::vector<std::string>(pointers.begin(), pointers.end());
}

TEST(PlayerOptions, TwoDashOptionsAndBootOverridesAreSplit)
{
    // Before the lone "--", --frames loses a dash and keeps its capitals if it has them, while
    // --help passes through unchanged, since the reader takes both spellings. After it,
    // "gfx-jobs-sync=end-of-frame" becomes the two entries -gfx-jobs-sync and end-of-frame, and
    // -force-gfx-direct stands without a value because another option follows it.
    const char* argv[] = {"nuvro-player", "--frames", "3", "--Fixed-Step", "-batchmode", "--help", "--", "gfx-jobs-sync=end-of-frame",
                          "-force-gfx-direct", "-wait-for-native-debugger", "0"};
    PlayerArguments arguments;
    core::string error;
    ASSERT_TRUE(SplitPlayerArguments(11, argv, arguments, error)) << error.c_str();
    EXPECT_EQ(Texts(arguments.engine), (std::vector<std::string>{"nuvro-player", "-frames", "3", "-Fixed-Step", "-batchmode", "--help"}));
    EXPECT_EQ(Texts(arguments.boot), (std::vector<std::string>{"-gfx-jobs-sync", "end-of-frame", "-force-gfx-direct", "-wait-for-native-debugger", "0"}));

    const struct
    {
        std::vector<const char*> argv;
        const char* error;
    } bad[] = {
        {{"nuvro-player", "--franes", "3"}, "unknown option --franes"},
        {{"nuvro-player", "--", "lonely"}, "boot.config override 'lonely' is neither key=value nor -key value"},
        {{"nuvro-player", "--", "=value"}, "boot.config override '=value' is neither key=value nor -key value"},
    };
    for (const auto& c : bad)
    {
        // The objects from the successful call are used again, so error must be replaced by each
        // failing call for the next check to hold.
        EXPECT_FALSE(SplitPlayerArguments(int(c.argv.size()), c.argv.data(), arguments, error));
        EXPECT_STREQ(error.c_str(), c.error);
    }
}
} // namespace
