// The default bundle's battle scene as the player draws it on the OpenGL ES device after
// the intro: the view camera's background above, the arena's ground below, and both
// figures' bodies in their own colours, side two's figure near its camera and side one's
// beyond it, without an exception in the log; and the HUD over them: each side's ability
// markers and meter strip along its edge of the screen, each side's roster card by its
// meter, the heal button out of sight without a heal item.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
// The battle's background (0.62 0.78 0.92) as the frame holds it.
constexpr uint8_t kBattleBackground[4] = {158, 199, 235, 255};

// Pixels whose colour the test picks out: a figure body's blue or yellow, lit or not.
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
} // namespace
