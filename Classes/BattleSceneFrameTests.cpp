// The default bundle's battle scene as the player draws it on the OpenGL ES device after
// the intro: the view camera's background above, the arena's ground below, and both
// figures' bodies in their own colours, side two's figure near its camera and side one's
// beyond it, without an exception in the log; and the HUD over them: each side's ability
// markers and meter strip along its edge of the screen, each side's roster card by its
// meter, the heal button out of sight without a heal item; each marker's ability icon,
// side one's accessory gauge by the left edge as it charges, and the pause fader dimming
// all but the roster a finger holds; the batteries a knock-out brings out; and the pause
// button with the pause menu it opens; the HUD's labels in the bundle's font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
// The battle's background (0.62 0.78 0.92) as the frame holds it.
constexpr uint8_t kBattleBackground[4] = {158, 199, 235, 255};

// Pixels whose colour the test picks out, in the rows and columns given (ends excluded)
// or in the whole frame.
struct Area
{
    uint32_t left, top, right, bottom;
};

size_t CountPixels(const CapturedFrame& frame, bool (*picks)(const uint8_t*), Area area)
{
    size_t count = 0;
    for (uint32_t y = area.top; y < area.bottom && y < frame.height; ++y)
        for (uint32_t x = area.left; x < area.right && x < frame.width; ++x)
            if (picks(frame.At(x, y)))
                ++count;
    return count;
}

size_t CountPixels(const CapturedFrame& frame, bool (*picks)(const uint8_t*))
{
    return CountPixels(frame, picks, Area{0, 0, frame.width, frame.height});
}

// One expectation of a frame check: between how many pixels of a colour an area of a
// frame holds.
struct AreaCount
{
    const char* what;
    const CapturedFrame& frame;
    bool (*picks)(const uint8_t*);
    Area area;
    size_t atLeast, atMost;
};

void ExpectAreaCounts(std::initializer_list<AreaCount> counts)
{
    for (const AreaCount& c : counts)
    {
        const size_t count = CountPixels(c.frame, c.picks, c.area);
        EXPECT_GE(count, c.atLeast) << c.what;
        EXPECT_LE(count, c.atMost) << c.what;
    }
}

// The HUD's colours as the content gives them (the markers' frames pink, the meters'
// strips dark blue-grey, the cards' faces green), drawn unlit and untinted at full health.
bool Near(const uint8_t* pixel, int red, int green, int blue)
{
    constexpr int kTolerance = 12;
    return std::abs(pixel[0] - red) <= kTolerance && std::abs(pixel[1] - green) <= kTolerance && std::abs(pixel[2] - blue) <= kTolerance;
}
bool IsMarkerFrame(const uint8_t* p) { return Near(p, 242, 115, 217); }
bool IsMeterStrip(const uint8_t* p) { return Near(p, 51, 51, 77); }
bool IsCardFace(const uint8_t* p) { return Near(p, 77, 217, 102); }
bool IsHealIcon(const uint8_t* p) { return Near(p, 230, 64, 76); }
// The markers' ability icons, blue under whichever tint the marker's state gives them.
bool IsMarkerIcon(const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 40 && p[2] > 100; }
// Side one's accessory gauge while it charges: the item's icon drawn whole, its filled
// part in amber and the charge bar in orange, each under the charging tint (0.8).
bool IsGaugeIcon(const uint8_t* p) { return Near(p, 89, 77, 102); }
bool IsGaugeIconFill(const uint8_t* p) { return Near(p, 194, 143, 20); }
bool IsGaugeBar(const uint8_t* p) { return Near(p, 204, 102, 20); }
// A battery pickup of side one, cyan; the heal pickup's green and the boost pickup's pink.
bool IsBattery(const uint8_t* p) { return Near(p, 51, 230, 255); }
bool IsHealPickup(const uint8_t* p) { return Near(p, 102, 255, 153); }
bool IsBoostPickup(const uint8_t* p) { return Near(p, 255, 77, 179); }
// The pause button's yellow and the pause menu's quit (red), resume (white) and settings
// (grey) buttons.
bool IsPauseButton(const uint8_t* p) { return Near(p, 242, 217, 77); }
bool IsQuitButton(const uint8_t* p) { return Near(p, 217, 77, 64); }
bool IsResumeButton(const uint8_t* p) { return Near(p, 242, 242, 242); }
bool IsSettingsButton(const uint8_t* p) { return Near(p, 140, 140, 153); }

// The HUD's labels: texts in white (the announcer's call, the gauge's percent while it
// charges).
bool IsLabelText(const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }

// The pixels of `picks` inside the boxes of the marker icons in `area`: each run of
// columns holding icon pixels (gaps of up to two columns joined) from its first row of
// them to its last. A shaped icon leaves what lies behind it visible in its box.
size_t CountPixelsInsideIcons(const CapturedFrame& frame, bool (*picks)(const uint8_t*), Area area)
{
    size_t count = 0;
    uint32_t x = area.left;
    while (x < area.right && x < frame.width)
    {
        if (CountPixels(frame, IsMarkerIcon, Area{x, area.top, x + 1, area.bottom}) == 0)
        {
            ++x;
            continue;
        }
        uint32_t end = x + 1;
        while (end < area.right && end < frame.width && CountPixels(frame, IsMarkerIcon, Area{end, area.top, end + 3, area.bottom}) != 0)
            ++end;
        uint32_t top = area.bottom, bottom = area.top;
        for (uint32_t y = area.top; y < area.bottom && y < frame.height; ++y)
            if (CountPixels(frame, IsMarkerIcon, Area{x, y, end, y + 1}) != 0)
            {
                top = std::min(top, y);
                bottom = y + 1;
            }
        count += CountPixels(frame, picks, Area{x, top, end, bottom});
        x = end;
    }
    return count;
}

TEST_F(PlayerCaptureTest, TheBattleSceneDrawsTheGroundAndBothFiguresBodies)
{
    const std::string path = m_Folder + "/battle.png";
    // 250 frames on the fixed step are past the intro's hand-over (about 7.7 s).
    const Run run = RunPlayer({"--frames", "250", "--size", "160x90", "--capture", path, "--", "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    CapturedFrame frame;
    ASSERT_TRUE(ReadCapturedFrame(path, frame));
    ASSERT_EQ(160u, frame.width);

    EXPECT_TRUE(PixelIs(frame, 2, 2, kBattleBackground, 1)) << "the view camera clears to the battle's background";
    const uint8_t* ground = frame.At(80, 86);
    EXPECT_FALSE(PixelIs(frame, 80, 86, kBattleBackground, 8)) << "the ground lies under the figures";
    EXPECT_TRUE(ground[0] > ground[2] && ground[1] > ground[2]) << "the ground is drawn in its brown, lit";
    // Drift (blue) stands near side two's camera, Spark (yellow) beyond it.
    const size_t drift = CountPixels(frame, [](const uint8_t* p) { return p[2] > p[0] + 60 && p[0] < 100; });
    const size_t spark = CountPixels(frame, [](const uint8_t* p) { return p[0] > p[2] + 60 && p[1] > p[2] + 30; });
    EXPECT_GT(drift, 200u) << "side two's figure's body";
    EXPECT_GT(spark, 20u) << "side one's figure's body";
    EXPECT_GT(drift, spark) << "the near figure covers more of the frame";
    WriteFrame(::testing::TempDir() + "battle-scene-frame.png", frame);
}

TEST_F(PlayerCaptureTest, TheBattleHudDrawsEachSidesMarkersMeterAndRosterOverTheField)
{
    const std::string path = m_Folder + "/battle-hud.png";
    const Run run = RunPlayer({"--frames", "250", "--size", "160x90", "--capture", path, "--", "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    CapturedFrame frame;
    ASSERT_TRUE(ReadCapturedFrame(path, frame));
    ASSERT_EQ(160u, frame.width);
    WriteFrame(::testing::TempDir() + "battle-hud-frame.png", frame);
    // Side one's HUD rests along the bottom, side two's along the top; the middle rows
    // show the field alone.
    const Area top{0, 0, 160, 12}, bottom{0, 78, 160, 90}, middle{0, 25, 160, 65};
    const Area lowerLeft{0, 45, 80, 90}, upperRight{80, 0, 160, 45};
    struct Case
    {
        const char* what;
        bool (*picks)(const uint8_t*);
        Area area;
        size_t atLeast;
    } cases[] = {
        {"side one's markers", IsMarkerFrame, bottom, 20},
        {"side two's markers", IsMarkerFrame, top, 20},
        {"side one's meter strip", IsMeterStrip, bottom, 40},
        {"side two's meter strip", IsMeterStrip, top, 40},
        {"side one's roster card", IsCardFace, lowerLeft, 40},
        {"side two's roster card", IsCardFace, upperRight, 40},
    };
    for (const Case& c : cases)
        EXPECT_GE(CountPixels(frame, c.picks, c.area), c.atLeast) << c.what;
    EXPECT_EQ(0u, CountPixels(frame, IsMarkerFrame, middle)) << "no marker is drawn over the field";
    EXPECT_EQ(0u, CountPixels(frame, IsMeterStrip, middle)) << "no meter is drawn over the field";
    // A new save holds no heal item: the heal button waits beyond the screen's right edge,
    // whatever the screen's width.
    EXPECT_EQ(0u, CountPixels(frame, IsHealIcon)) << "the heal button waits off the screen";
}

// The HUD's labels draw their texts in the bundle's default font: the announcer's count in
// the screen's middle during the intro, and after it side one's gauge's percent under the
// gauge's icon, by the screen's left edge.
TEST_F(PlayerCaptureTest, TheHudsLabelsShowTheAnnouncersCountAndTheGaugesPercent)
{
    // Frame 150 falls in the intro's count (about 5 s), frame 590 well after it.
    const std::string folder = m_Folder + "/labels";
    std::filesystem::create_directories(folder);
    const Run run = RunPlayer({"--frames", "590", "--size", "320x180", "--capture", folder, "--capture-frames", "150,590", "--", "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    CapturedFrame counting, charging;
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame150.png", counting));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame590.png", charging));
    ASSERT_EQ(320u, counting.width);
    WriteFrame(::testing::TempDir() + "battle-labels-count-frame.png", counting);
    WriteFrame(::testing::TempDir() + "battle-labels-percent-frame.png", charging);

    const Area middle{120, 50, 200, 115}, underGauge{0, 80, 45, 100};
    ExpectAreaCounts({
        {"the announcer's count", counting, IsLabelText, middle, 40, 1500},
        {"the gauge's percent", charging, IsLabelText, underGauge, 8, 400},
        {"no count once the intro is over", charging, IsLabelText, middle, 0, 0},
    });
}

// A finger that presses side one's roster card at the time and holds it until the end.
std::string HoldRosterTimeline(double time, double until)
{
    // The selected card's middle on a 320 x 180 screen, in the timeline's points (a pixel
    // each at that size), from the top left.
    constexpr int kCardX = 131, kCardY = 137;
    return "{\"events\": [\n  {\"time\": " + std::to_string(time) + ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": " +
           std::to_string(kCardX) + ", \"y\": " + std::to_string(kCardY) + "},\n  {\"time\": " + std::to_string(until) +
           ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}\n]}\n";
}

// The HUD's further parts: each marker's ability icon in its frame, side one's accessory
// gauge by the screen's left edge with its icon, the icon's charged part and the charge
// bar; and, while a finger holds side one's roster, the pause fader dims everything but the
// roster, which stands in front of it.
TEST_F(PlayerCaptureTest, TheBattleHudDrawsTheIconsTheGaugeAndTheFaderUnderAHeldRoster)
{
    const std::string timeline = m_Folder + "/hold.json";
    {
        std::ofstream file(timeline);
        file << HoldRosterTimeline(20.0, 23.0);
    }
    // Frame 590 falls before the press (about 19.7 s), frame 640 while it holds.
    const std::string folder = m_Folder + "/held";
    std::filesystem::create_directories(folder);
    const Run run = RunPlayer({"--frames", "640", "--size", "320x180", "--input", timeline, "--capture", folder, "--capture-frames", "590,640", "--",
                               "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    CapturedFrame before, held;
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame590.png", before));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame640.png", held));
    ASSERT_EQ(320u, before.width);
    WriteFrame(::testing::TempDir() + "battle-hud-gauge-frame.png", before);
    WriteFrame(::testing::TempDir() + "battle-hud-held-frame.png", held);

    const Area top{0, 0, 320, 20}, bottom{0, 155, 320, 180}, leftMiddle{0, 55, 45, 100}, lowerLeft{0, 90, 160, 180};
    ExpectAreaCounts({
        {"side one's ability icons", before, IsMarkerIcon, bottom, 30, 2000},
        {"side two's ability icons", before, IsMarkerIcon, top, 30, 2000},
        {"the gauge's icon", before, IsGaugeIcon, leftMiddle, 20, 2000},
        {"the gauge icon's charged part", before, IsGaugeIconFill, leftMiddle, 8, 2000},
        {"the gauge's charge bar", before, IsGaugeBar, leftMiddle, 4, 2000},
        {"no gauge but side one's", before, IsGaugeIcon, Area{45, 0, 320, 180}, 0, 0},
        {"the held roster's card before the fader", held, IsCardFace, lowerLeft, 40, 20000},
        {"no marker frame in full colour under the fader", held, IsMarkerFrame, bottom, 0, 0},
        {"no meter strip in full colour under the fader", held, IsMeterStrip, bottom, 0, 0},
    });
    // The icons are drawn from their cells' shapes: the marker's frame shows through each
    // cell's transparent texels, inside the icon's box.
    EXPECT_GE(CountPixelsInsideIcons(before, IsMarkerFrame, top), 10u) << "side two's icons show their frames through their shapes";
    EXPECT_GE(CountPixelsInsideIcons(before, IsMarkerFrame, bottom), 10u) << "side one's icons show their frames through their shapes";
    // The fader starts clear, then dims the field to half.
    EXPECT_TRUE(PixelIs(before, 2, 2, kBattleBackground, 1)) << "no dimming before the press";
    EXPECT_TRUE(Near(held.At(2, 2), 79, 100, 118)) << "the fader halves the field's light";
}

// A tap on the pause button by the upper right corner opens the pause menu over the field,
// its backdrop dimming everything behind its three buttons, and the button hides; the
// resume button's tap closes the menu and the button shows again.
TEST_F(PlayerCaptureTest, ThePauseMenuShowsItsButtonsOverTheDimmedFieldUntilResumed)
{
    // On a 320 x 180 screen, a pixel a timeline point: the pause button's middle, then the
    // resume button's in the screen's middle.
    const std::string timeline = m_Folder + "/pause.json";
    {
        std::ofstream file(timeline);
        file << "{\"events\": [\n"
                "  {\"time\": 20.0, \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": 309, \"y\": 24},\n"
                "  {\"time\": 20.1, \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0},\n"
                "  {\"time\": 23.0, \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": 160, \"y\": 90},\n"
                "  {\"time\": 23.1, \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}\n"
                "]}\n";
    }
    // Frame 590 falls before the first tap (about 19.7 s), 640 while the menu shows and
    // 750 after the resume.
    const std::string folder = m_Folder + "/paused";
    std::filesystem::create_directories(folder);
    const Run run = RunPlayer({"--frames", "750", "--size", "320x180", "--input", timeline, "--capture", folder, "--capture-frames", "590,640,750", "--",
                               "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    CapturedFrame before, paused, resumed;
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame590.png", before));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame640.png", paused));
    ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame750.png", resumed));
    ASSERT_EQ(320u, paused.width);
    WriteFrame(::testing::TempDir() + "battle-pause-menu-frame.png", paused);

    const Area corner{280, 0, 320, 45}, left{110, 80, 150, 100}, middle{140, 80, 180, 100}, right{170, 80, 210, 100};
    ExpectAreaCounts({
        {"the pause button by the corner", before, IsPauseButton, corner, 50, 400},
        {"the menu's quit button", paused, IsQuitButton, left, 150, 600},
        {"the menu's resume button", paused, IsResumeButton, middle, 150, 600},
        {"the menu's settings button", paused, IsSettingsButton, right, 150, 600},
        {"no pause button while paused", paused, IsPauseButton, corner, 0, 0},
        {"the pause button back after the resume", resumed, IsPauseButton, corner, 50, 400},
        {"no menu after the resume", resumed, IsQuitButton, left, 0, 0},
    });
    // The backdrop, black at 0.6, leaves the field 0.4 of its light.
    EXPECT_TRUE(PixelIs(before, 2, 2, kBattleBackground, 1)) << "no dimming before the pause";
    EXPECT_TRUE(Near(paused.At(2, 2), 63, 80, 94)) << "the backdrop dims the field";
    EXPECT_TRUE(PixelIs(resumed, 2, 2, kBattleBackground, 1)) << "no dimming after the resume";
}

// Seed 5's battle knocks side one's first figure out within the frames captured: side
// one's three batteries come out about it, drawn in their cyan, while the directly opened
// battle gives side one its accessory.
TEST_F(PlayerCaptureTest, AKnockOutsBatteriesAreDrawnOverTheField)
{
    const std::string folder = m_Folder + "/batteries";
    std::filesystem::create_directories(folder);
    std::string frames;
    for (int frame = 2800; frame <= 3400; frame += 20)
        frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    const Run run = RunPlayer({"--frames", "3400", "--size", "320x180", "-seed", "5", "--capture", folder, "--capture-frames", frames, "--",
                               "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_NE(std::string::npos, run.output.find("Figure defeated: side 1, ")) << "the frames hold the first knock-out";
    size_t most = 0;
    for (int frame = 2800; frame <= 3400; frame += 20)
    {
        CapturedFrame captured;
        ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame" + std::to_string(frame) + ".png", captured)) << frame;
        const size_t count = CountPixels(captured, IsBattery);
        if (count > most)
        {
            most = count;
            WriteFrame(::testing::TempDir() + "battle-batteries-frame.png", captured);
        }
    }
    // Three batteries of 26 HUD units a side, some 9 pixels each on this screen.
    EXPECT_GE(most, 150u) << "the batteries show in their colour";
}
// Side one's player taps Spark's find whenever its meter may be full: the find throws side
// one a heal or a boost pickup by Spark, drawn in its colour over the field; untouched, it
// goes when its time is over.
TEST_F(PlayerCaptureTest, SparksFindsPickupsAreDrawnOverTheField)
{
    // On a 320 x 180 screen, a pixel a timeline point: the find's marker, the second on
    // side one's meter (at 40 of its 204 units from the meter's left end at -102 of the
    // HUD's 520 units high), tapped twice a second from the fight's start on.
    const std::string timeline = m_Folder + "/find.json";
    {
        std::ofstream file(timeline);
        file << "{\"events\": [\n";
        for (int tap = 0; tap < 60; ++tap)
        {
            const std::string time = std::to_string(8.0 + 0.5 * tap);
            file << "  {\"time\": " << time << ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, \"x\": 153, \"y\": 166},\n"
                 << "  {\"time\": " << time << "1, \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}" << (tap + 1 < 60 ? ",\n" : "\n");
        }
        file << "]}\n";
    }
    const std::string folder = m_Folder + "/finds";
    std::filesystem::create_directories(folder);
    std::string frames;
    for (int frame = 300; frame <= 1200; frame += 15)
        frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    const Run run = RunPlayer({"--frames", "1200", "--size", "320x180", "-seed", "5", "--input", timeline, "--capture", folder, "--capture-frames", frames, "--",
                               "start-scene=Battle"});
    ASSERT_EQ(0, run.status) << run.output;
    ASSERT_NE(std::string::npos, run.output.find("Action: side 1, Spark, Lucky Find")) << "the taps use the find";
    size_t most = 0;
    for (int frame = 300; frame <= 1200; frame += 15)
    {
        CapturedFrame captured;
        ASSERT_TRUE(ReadCapturedFrame(folder + "/Frame" + std::to_string(frame) + ".png", captured)) << frame;
        const size_t count = CountPixels(captured, IsHealPickup) + CountPixels(captured, IsBoostPickup);
        if (count > most)
        {
            most = count;
            WriteFrame(::testing::TempDir() + "battle-find-frame.png", captured);
        }
    }
    // A pickup of 26 HUD units a side, some 9 pixels each on this screen.
    EXPECT_GE(most, 40u) << "the find's pickup shows in its colour";
}
} // namespace
