#include "Classes/UI/LaunchScreen.h"

#include <gtest/gtest.h>

namespace
{
TEST(LaunchScreenTest, LaunchImageCandidatesByScreen)
{
    OrientationMask portrait;
    portrait.portrait = true;
    OrientationMask landscape;
    landscape.landscapeLeft = true;
    landscape.landscapeRight = true;
    struct Case
    {
        int idiom;
        OrientationMask mask;
        double width, height;
        int orientation;
        double scale;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, portrait, 375, 667, 1, 2, {"LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage"}},
        {0, portrait, 375, 667, 1, 1, {"LaunchImage-800-667h", "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage"}},
        {0, portrait, 414, 736, 1, 3, {"LaunchImage-800-Portrait-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage"}},
        {0, portrait, 320, 568, 1, 2, {"LaunchImage-700-568h@2x", "LaunchImage~568h", "LaunchImage@2x", "LaunchImage"}},
        {0, landscape, 812, 375, 3, 3, {"LaunchImage-1100-Landscape-2436h@3x", "LaunchImage@2x", "LaunchImage"}},
        {0, portrait, 320, 480, 1, 1, {"LaunchImage"}},
        {1, landscape, 1024, 768, 3, 2, {"LaunchImage-700-Landscape@2x~ipad", "LaunchImage"}},
        {1, portrait, 768, 1024, 1, 1, {"LaunchImage-700-Portrait~ipad", "LaunchImage"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchImageCandidates(c.idiom, c.mask, c.width, c.height, c.orientation, c.scale), c.names) << c.width << "x" << c.height << "@" << c.scale;
}

TEST(LaunchScreenTest, OrientationSuffixFollowsTheMask)
{
    OrientationMask portrait;
    portrait.portraitUpsideDown = true;
    OrientationMask landscape;
    landscape.landscapeRight = true;
    OrientationMask both = portrait;
    both.landscapeLeft = true;
    EXPECT_STREQ(OrientationSuffix(both, 3), "-Landscape");
    EXPECT_STREQ(OrientationSuffix(both, 2), "-Portrait");
    EXPECT_STREQ(OrientationSuffix(portrait, 3), "-Portrait") << "landscape not allowed: the portrait image";
    EXPECT_STREQ(OrientationSuffix(landscape, 1), "-Landscape");
    EXPECT_STREQ(OrientationSuffix(OrientationMask(), 1), "-Landscape");
}
} // namespace
