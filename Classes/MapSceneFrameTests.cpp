// The default bundle's district map as the player draws it on the OpenGL ES device, on a
// portrait screen: the head-up display's camera draws its three buttons in a row over the
// map's ground near the bottom edge (each a square face of one colour, the ground showing
// between them), without clearing what the map camera drew above them; the run starts
// the first battle's lessons without an exception.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/PlayerCaptureTestFixture.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"

namespace
{
// The capture's size and where the display puts its buttons on it: the display's camera
// shows 800 units from the bottom edge to the top, the buttons' row stands 100 above the
// bottom edge, 110 apart, each 60 units a side.
constexpr uint32_t kWidth = 180;
constexpr uint32_t kHeight = 390;
constexpr float kPixelsPerUnit = float(kHeight) / 800.0f;
constexpr uint32_t kRowY = kHeight - uint32_t(100.0f * kPixelsPerUnit);
constexpr uint32_t kHubX = kWidth / 2;
constexpr uint32_t kSpacing = uint32_t(110.0f * kPixelsPerUnit);

bool SameColour(const uint8_t* a, const uint8_t* b, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > tolerance)
            return false;
    return true;
}

TEST_F(PlayerCaptureTest, TheDistrictMapsDisplayDrawsItsThreeButtonsOverTheGroundNearTheBottomEdge)
{
    const std::string path = m_Folder + "/map-frame.png";
    const Run run = RunPlayer({"--frames", "60", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--capture", path, "--",
                               std::string("start-scene=") + Game::Map::GameContext::kMapSceneName});
    ASSERT_EQ(0, run.status) << run.output;
    CapturedFrame frame;
    ASSERT_TRUE(ReadCapturedFrame(path, frame));
    WriteFrame(::testing::TempDir() + "district-map-frame.png", frame);

    const uint8_t* hub = frame.At(kHubX, kRowY);
    const uint8_t* ground = frame.At(kHubX - kSpacing / 2, kRowY);
    EXPECT_FALSE(SameColour(hub, ground, 8)) << "the hub button's face stands out from the ground";
    for (uint32_t x : {kHubX - kSpacing, kHubX + kSpacing})
        EXPECT_TRUE(SameColour(hub, frame.At(x, kRowY), 2)) << "the buttons share one look, at " << x;
    EXPECT_TRUE(SameColour(ground, frame.At(kHubX + kSpacing / 2, kRowY), 2)) << "the ground shows between the buttons";
    const uint32_t halfFace = uint32_t(20.0f * kPixelsPerUnit);
    for (uint32_t y : {kRowY - halfFace, kRowY + halfFace})
        EXPECT_TRUE(SameColour(hub, frame.At(kHubX, y), 2)) << "the face is a square about the row, at " << y;
    EXPECT_FALSE(SameColour(hub, frame.At(kHubX, kRowY - uint32_t(50.0f * kPixelsPerUnit)), 8)) << "and ends above it";
    EXPECT_FALSE(SameColour(hub, frame.At(2, 2), 8)) << "the display's camera keeps what the map camera drew";

    EXPECT_NE(std::string::npos, run.output.find(Game::Story::MapToHubLesson::kStartText)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
}
} // namespace
