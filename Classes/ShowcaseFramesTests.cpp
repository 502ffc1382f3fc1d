// The default bundle's scene as scripts/play runs it (640 x 360, the fixed step) matches
// the images kept in Tools/NuvroPack/Golden at frames 1, 30 and 60, pixel for pixel on
// this machine's software rasteriser. NUVRO_UPDATE_GOLDEN=1 in the test's environment
// writes the images from the run instead (after a change to the scene that is meant).

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
constexpr int kShowcaseFrames[] = {1, 30, 60};

TEST_F(PlayerCaptureTest, TheShowcaseFramesMatchTheirGoldenImagesExactly)
{
    const std::string folder = m_Folder + "/showcase";
    const Run run = RunPlayer({"--frames", "60", "--size", "640x360", "--capture-frames", "1,30,60", "--capture", folder});
    ASSERT_EQ(run.status, 0) << run.output;
    const bool update = std::getenv("NUVRO_UPDATE_GOLDEN") != nullptr;
    for (int number : kShowcaseFrames)
    {
        const std::string name = "Frame" + std::to_string(number) + ".png";
        const std::string golden = std::string(NUVRO_PACK_SOURCE_DIR) + "/Golden/" + name;
        CapturedFrame frame, expected;
        ASSERT_TRUE(ReadCapturedFrame(folder + "/" + name, frame)) << name;
        if (update)
        {
            ASSERT_TRUE(WriteFrame(golden, frame)) << golden;
        }
        ASSERT_TRUE(ReadCapturedFrame(golden, expected)) << golden << " is missing: write it with NUVRO_UPDATE_GOLDEN=1";
        ASSERT_EQ(frame.width, expected.width) << name;
        ASSERT_EQ(frame.height, expected.height) << name;
        const size_t differing = CountDifferingPixels(frame, expected);
        EXPECT_EQ(differing, 0u) << differing << " of " << frame.width * frame.height << " pixels of frame " << number << " differ from " << golden;
    }
}
} // namespace
