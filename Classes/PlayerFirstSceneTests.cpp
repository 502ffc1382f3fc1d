// The first-scene sample of Game/Samples, run as a user runs it: it hosts the engine
// through the launcher's start-up, builds its scene on the script API once the first
// scene is loaded and writes the last frame. The cube is the material's orange on the
// camera's dark blue, and its behaviour moves it to the right from frame to frame.
// The boot key start-scene puts a scene of the default bundle's build in the first one's
// place, and one the build does not hold stops the start. The district map started so
// draws its ground pieces, its node marks and its avatar, lit by its sun, on its camera's
// sky blue.

#include <algorithm>

#include "Classes/PlayerCaptureTestFixture.h"

#ifndef NUVRO_FIRST_SCENE_PROGRAM
#define NUVRO_FIRST_SCENE_PROGRAM "nuvro-first-scene"
#endif

namespace
{
constexpr uint8_t kSampleBackground[4] = {26, 26, 77, 255};
constexpr uint8_t kSampleOrange[4] = {255, 128, 0, 255};

struct OrangeArea
{
    size_t pixels = 0;
    double centreX = 0.0;
};

OrangeArea FindOrange(const CapturedFrame& frame)
{
    OrangeArea area;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
            if (PixelIs(frame, x, y, kSampleOrange, 1))
            {
                ++area.pixels;
                area.centreX += x;
            }
    if (area.pixels > 0)
        area.centreX /= double(area.pixels);
    return area;
}

TEST_F(PlayerCaptureTest, TheFirstSceneSampleDrawsItsCubeAndMovesIt)
{
    OrangeArea areas[2];
    const int frames[2] = {1, 30};
    for (int i = 0; i < 2; ++i)
    {
        const std::string path = m_Folder + "/first-scene-" + std::to_string(frames[i]) + ".png";
        const std::string log = m_Folder + "/first-scene.log";
        const std::string command = std::string("cd '") + m_Folder + "' && HOME='" + m_Folder + "/home' XDG_DATA_HOME='" + m_Folder + "/home' '" +
                                    NUVRO_FIRST_SCENE_PROGRAM + "' " + std::to_string(frames[i]) + " '" + path + "' > '" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream file(log);
        std::stringstream output;
        output << file.rdbuf();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output.str();
        EXPECT_EQ(output.str().find("Exception"), std::string::npos) << output.str();
        EXPECT_EQ(output.str().find("Error"), std::string::npos) << output.str();
        CapturedFrame frame;
        ASSERT_TRUE(ReadCapturedFrame(path, frame)) << path;
        ASSERT_EQ(frame.width, 320u);
        ASSERT_EQ(frame.height, 240u);
        EXPECT_TRUE(PixelIs(frame, 0, 0, kSampleBackground, 1));
        EXPECT_TRUE(PixelIs(frame, frame.width - 1, frame.height - 1, kSampleBackground, 1));
        areas[i] = FindOrange(frame);
        EXPECT_GT(areas[i].pixels, 1000u) << frames[i];
    }
    // 29 more steps of 0.02 to the right: the cube's centre moves right on the screen.
    EXPECT_GT(areas[1].centreX, areas[0].centreX + 5.0);
}

TEST_F(PlayerCaptureTest, AStartSceneOfTheBuildReplacesTheFirstSceneAndOneNotInItStopsTheStart)
{
    const struct
    {
        const char* scene;
        bool starts;
        const char* logged;
    } cases[] = {
        {"DistrictMap", true, "GameContext: playing the map introduction"},
        {"Nowhere", false, "The start scene 'Nowhere' is not in the build settings."},
    };
    for (const auto& row : cases)
    {
        const Run run = RunPlayer({"--frames", "20", "-nographics", "--", std::string("start-scene=") + row.scene});
        EXPECT_EQ(row.starts, run.status == 0) << row.scene << "\n" << run.output;
        EXPECT_NE(run.output.find(row.logged), std::string::npos) << row.scene << "\n" << run.output;
        EXPECT_EQ(row.starts, run.output.find(std::string("Loading the start scene '") + row.scene + "'") != std::string::npos) << row.scene;
        EXPECT_EQ(run.output.find("Exception"), std::string::npos) << row.scene << "\n" << run.output;
    }
}

// The map's camera clears to its sky blue, which stays at the frame's top corners above the
// ground; the ground pieces cover much of the frame below it, and the avatar, a reddish block
// on the start node the camera looks at, stands in the frame's middle. The sun lights them:
// unlit, the street would be near black and the avatar a dark brown; the node marks are
// pale, brighter than the sky in every channel.
TEST_F(PlayerCaptureTest, TheDistrictMapDrawsItsGroundAndItsAvatarOnItsBackground)
{
    const uint8_t kMapBackground[4] = {140, 191, 242, 255};
    const std::string path = m_Folder + "/district-map.png";
    const Run run = RunPlayer({"--frames", "20", "--size", "160x120", "--capture", path, "--", "start-scene=DistrictMap"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    CapturedFrame frame;
    ASSERT_TRUE(ReadCapturedFrame(path, frame)) << path;
    ASSERT_EQ(frame.width, 160u);
    ASSERT_EQ(frame.height, 120u);
    EXPECT_TRUE(PixelIs(frame, 0, 0, kMapBackground, 2));
    EXPECT_TRUE(PixelIs(frame, frame.width - 1, 0, kMapBackground, 2));

    size_t drawn = 0;
    size_t lit = 0;
    size_t reddish = 0;
    size_t pale = 0;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* pixel = frame.At(x, y);
            if (PixelIs(frame, x, y, kMapBackground, 8))
                continue;
            ++drawn;
            if (std::max({pixel[0], pixel[1], pixel[2]}) > 80)
                ++lit;
            if (std::min({pixel[0], pixel[1], pixel[2]}) > 170)
                ++pale;
            const bool middle = x > frame.width / 4 && x < frame.width * 3 / 4 && y > frame.height / 4 && y < frame.height * 3 / 4;
            if (middle && pixel[0] > 120 && pixel[0] > pixel[1] + 40 && pixel[0] > pixel[2] + 40)
                ++reddish;
        }
    EXPECT_GT(drawn, size_t(frame.width) * frame.height / 4) << "the ground pieces";
    EXPECT_GT(lit, drawn * 9 / 10) << "the sun lights the ground pieces";
    EXPECT_GT(reddish, 10u) << "the avatar, lit";
    EXPECT_GT(pale, 4u) << "the node marks";
}
} // namespace
