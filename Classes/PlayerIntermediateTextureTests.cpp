// A camera forced to render into an intermediate texture reaches the screen through the
// copy blit: its frame is the one the camera draws straight to the screen.

#include "Classes/PlayerCaptureTestFixture.h"

namespace
{
TEST_F(PlayerCaptureTest, ACameraRenderingIntoAnIntermediateTextureIsBlittedToTheScreen)
{
    CapturedFrame direct, blitted;
    ASSERT_TRUE(Capture(direct, 3));
    const std::string bundle = WriteBundleCopy("intermediate", "camera-background = 0.2 0.4 0.6 1\n",
                                               "camera-background = 0.2 0.4 0.6 1\ncamera-force-into-texture = true\n");
    ASSERT_TRUE(Capture(blitted, 3, bundle));
    EXPECT_EQ(m_LastRun.output.find("Unable to blit"), std::string::npos) << m_LastRun.output;
    ASSERT_EQ(blitted.width, direct.width);
    ASSERT_EQ(blitted.height, direct.height);
    // The background, the cube and the rest of the scene arrive where they were drawn,
    // not flipped and not dropped; a copy may round a channel by 1.
    size_t beyond = 0;
    for (size_t i = 0; i < direct.pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(blitted.pixels[i + c]) - int(direct.pixels[i + c])) > 1)
            {
                ++beyond;
                break;
            }
    EXPECT_EQ(beyond, 0u) << beyond << " pixels differ between the blitted and the direct frame";
    EXPECT_TRUE(PixelIs(blitted, 0, 0, kBackground, 1));
}
} // namespace
