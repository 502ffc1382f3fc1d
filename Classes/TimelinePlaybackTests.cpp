// The input timeline's touches as the scripts see them: the player runs the tap-scene
// sample, whose behaviour logs each tap's position in pixels from the bottom left, on
// portrait and landscape screens, at one pixel a point and at two. A timeline point
// (x, y) from the top left lands on that point of the screen the player shows. Its key
// entries reach the engine's keys through the hardware keyboard's commands.

#include <cstring>
#include <regex>
#include <string>

#include "Classes/InputTimeline.h"
#include "Classes/NuvroAppController.h"
#include "Classes/PlayerCaptureTestFixture.h"
#include "Classes/TimelinePlayback.h"
#include "Classes/UI/Keyboard/KeyboardTestSupport.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "Platform/UIKit/UITextInput.h"
#include "Runtime/Logging/LogCapture.h"

#ifndef NUVRO_TAP_SCENE_BUNDLE_DIR
#define NUVRO_TAP_SCENE_BUNDLE_DIR "."
#endif

namespace
{
// The positions are the scripts' only: the frames run on the null device.
class TimelineTouchTest : public PlayerCaptureTest
{
protected:
    void SetUp() override { m_Folder = TestEnvironment::MakeTempFolder("timeline-touch"); }
};

struct TimelineTap
{
    int x;
    int y;
    // Where the scripts see it, in pixels from the bottom left.
    int pixelX;
    int pixelY;
};

struct TimelineTouchCase
{
    const char* name;
    // The screen: "--size WxH", or a device profile's points and scale.
    const char* size;
    const char* deviceProfile;
    // An interface rotation (orientation 3, a landscape) before the taps.
    bool rotate;
    TimelineTap taps[2];
};

const TimelineTouchCase kTimelineTouchCases[] = {
    {"portrait", "240x320", nullptr, false, {{120, 160, 120, 160}, {60, 40, 60, 280}}},
    {"landscape", "640x360", nullptr, false, {{120, 160, 120, 200}, {600, 20, 600, 340}}},
    {"small landscape", "320x240", nullptr, false, {{300, 10, 300, 230}, {0, 0, 0, 240}}},
    {"portrait, two pixels a point", nullptr, "screenWidth = 200\nscreenHeight = 300\nscale = 2\n", false, {{30, 40, 60, 520}, {190, 290, 380, 20}}},
    {"rotated to landscape, two pixels a point", nullptr, "screenWidth = 200\nscreenHeight = 300\nscale = 2\n", true,
     {{30, 40, 60, 320}, {290, 190, 580, 20}}},
    {"portrait turned landscape by a rotation", "240x320", nullptr, true, {{300, 10, 300, 230}, {10, 200, 10, 40}}},
};

TEST_F(TimelineTouchTest, TouchesLandOnTheirPointOfTheScreenShown)
{
    for (const TimelineTouchCase& test : kTimelineTouchCases)
    {
        SCOPED_TRACE(test.name);
        const std::string timeline = m_Folder + "/timeline.json";
        {
            std::ofstream file(timeline);
            file << "{\"events\": [\n";
            if (test.rotate)
                file << "  {\"time\": 0.2, \"type\": \"rotation\", \"orientation\": 3},\n";
            for (int i = 0; i < 2; ++i)
            {
                const TimelineTap& tap = test.taps[i];
                file << "  {\"time\": " << i + 1 << ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": " << tap.x << ", \"y\": " << tap.y << "},\n";
                file << "  {\"time\": " << i + 1 << ".1, \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}" << (i == 0 ? "," : "") << "\n";
            }
            file << "]}\n";
        }
        std::vector<std::string> arguments = {"--bundle", NUVRO_TAP_SCENE_BUNDLE_DIR, "--input", timeline, "--frames", "70", "-nographics", "-stackTraceLogType", "None"};
        if (test.size != nullptr)
            arguments.insert(arguments.end(), {"--size", test.size});
        if (test.deviceProfile != nullptr)
        {
            const std::string profile = m_Folder + "/device.txt";
            std::ofstream(profile) << test.deviceProfile;
            arguments.insert(arguments.end(), {"--device", profile});
        }
        const Run run = RunPlayer(arguments);
        ASSERT_EQ(run.status, 0) << run.output;

        const std::regex line("TapScene tap in frame [0-9]+ at (-?[0-9]+), (-?[0-9]+) pixels from the bottom left");
        std::vector<std::pair<int, int>> seen;
        for (std::sregex_iterator match(run.output.begin(), run.output.end(), line), end; match != end; ++match)
            seen.emplace_back(std::stoi((*match)[1]), std::stoi((*match)[2]));
        const std::vector<std::pair<int, int>> expected = {{test.taps[0].pixelX, test.taps[0].pixelY}, {test.taps[1].pixelX, test.taps[1].pixelY}};
        EXPECT_EQ(seen, expected) << run.output;
    }
}

// The timeline's key entries as the engine's input sees them: each names one of the
// hardware keyboard's commands by its input and modifier flags, and reaches the input
// manager as that command's key. A shifted letter is reported as the left shift key, and
// an entry names a key (its input is never empty), so no command entry can hold Right
// Shift; a combination the keyboard offers no command for reaches nothing and is printed.
using TimelineKeyTest = KeyboardInputTest;

TEST_F(TimelineKeyTest, KeyEntriesReachTheKeyOfTheirCommandAndNeverRightShift)
{
    struct Case
    {
        const char* input;
        int64_t modifiers;
        // 0 for none.
        int32_t key;
    };
    const Case cases[] = {
        {"0", UIKeyModifierNumericPad, kKeypad0},
        {"0", 0, '0'},
        {"A", UIKeyModifierShift, kKeyLeftShift},
        {"0", UIKeyModifierNumericPad | UIKeyModifierShift, 0},
        {"a", UIKeyModifierControl, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.input) + " " + std::to_string(c.modifiers));
        const std::string text = std::string(R"({"events": [{"time": 0.5, "type": "key", "input": ")") + c.input + R"(", "modifiers": )" +
                                 std::to_string(c.modifiers) + "}]}";
        InputTimeline timeline;
        std::string error;
        ASSERT_TRUE(ParseInputTimeline(text.data(), text.size(), timeline, error)) << error;
        NuvroAppController controller;
        TimelinePlayback playback(timeline);
        LogCapture log;
        playback.Deliver(0.4, controller);
        EXPECT_FALSE(playback.Finished()) << "not before its time";
        playback.Deliver(0.5, controller);
        EXPECT_TRUE(playback.Finished());
        if (c.key != 0)
            EXPECT_TRUE(m_Input->GetKeyDown(c.key));
        else
            EXPECT_TRUE(log.ConsoleText().find("input timeline: no key command") != std::string::npos) << log.ConsoleText();
        EXPECT_FALSE(m_Input->GetKey(kKeyRightShift));
        m_Input->InputEndFrame();
    }
}
// Key entries of engine key codes press and release the key itself, held across frames
// until its release: Right Shift held while Keypad 0 goes down, as no command can send.
TEST_F(TimelineKeyTest, KeyCodeEntriesHoldTheirKeyUntilTheirRelease)
{
    const char* text = R"({"events": [
        {"time": 0.1, "type": "key", "code": 303, "pressed": true},
        {"time": 0.2, "type": "key", "code": 256, "pressed": true},
        {"time": 0.3, "type": "key", "code": 256, "pressed": false},
        {"time": 0.4, "type": "key", "code": 303, "pressed": false}]})";
    InputTimeline timeline;
    std::string error;
    ASSERT_TRUE(ParseInputTimeline(text, std::strlen(text), timeline, error)) << error;
    NuvroAppController controller;
    TimelinePlayback playback(timeline);
    struct Frame
    {
        double time;
        bool shiftHeld, shiftDown, shiftUp, keypadHeld, keypadDown, keypadUp;
    };
    const Frame frames[] = {
        {0.05, false, false, false, false, false, false},
        {0.1, true, true, false, false, false, false},
        {0.2, true, false, false, true, true, false},
        {0.25, true, false, false, true, false, false},
        {0.3, true, false, false, false, false, true},
        {0.4, false, false, true, false, false, false},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.time);
        playback.Deliver(frame.time, controller);
        EXPECT_EQ(frame.shiftHeld, m_Input->GetKey(kKeyRightShift));
        EXPECT_EQ(frame.shiftDown, m_Input->GetKeyDown(kKeyRightShift));
        EXPECT_EQ(frame.shiftUp, m_Input->GetKeyUp(kKeyRightShift));
        EXPECT_EQ(frame.keypadHeld, m_Input->GetKey(kKeypad0));
        EXPECT_EQ(frame.keypadDown, m_Input->GetKeyDown(kKeypad0));
        EXPECT_EQ(frame.keypadUp, m_Input->GetKeyUp(kKeypad0));
        EXPECT_FALSE(m_Input->GetKey(kKeyLeftShift));
        m_Input->InputEndFrame();
    }
    EXPECT_TRUE(playback.Finished());
}
} // namespace
