// The default bundle's battle scene as the player draws it on the OpenGL ES device after
// the intro: the view camera's background above, the arena's ground below, and both
// figures' bodies in their own colours, side two's figure near its camera and side one's
// beyond it, without an exception in the log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
// The battle's background (0.62 0.78 0.92) as the frame holds it.
constexpr uint8_t kBattleBackground[4] = {158, 199, 235, 255};

// Pixels whose colour the test picks out: a figure body's blue or yellow, lit or not.
size_t CountPixels(const CapturedFrame& frame, bool (*picks)(const uint8_t*))
{
    size_t count = 0;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
            if (picks(frame.At(x, y)))
                ++count;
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
} // namespace
