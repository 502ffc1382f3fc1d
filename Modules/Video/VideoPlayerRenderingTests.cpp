#include <gtest/gtest.h>

#include "Modules/Video/VideoPlayer.h"
#include "Modules/Video/VideoPlayerRendering.h"

namespace
{
TEST(VideoFrameRect, EachFitPlacesTheFrameInTheViewport)
{
    struct Case
    {
        const char* name;
        int32_t aspect;
        float W, H, vw, vh, eye;
        VideoFrameRect expected;
    };
    const Case cases[] = {
        {"no scaling centres at pixel size", kVideoAspectNoScaling, 200, 100, 100, 50, 0, {0.25f, 0.25f, 0.5f, 0.5f}},
        {"fit horizontally fills the width", kVideoAspectFitHorizontally, 200, 100, 100, 100, 0, {0.0f, -0.5f, 1.0f, 2.0f}},
        {"fit vertically fills the height", kVideoAspectFitVertically, 200, 100, 100, 100, 0, {0.25f, 0.0f, 0.5f, 1.0f}},
        {"fit inside a wide viewport fits vertically", kVideoAspectFitInside, 200, 100, 100, 100, 0, {0.25f, 0.0f, 0.5f, 1.0f}},
        {"fit outside a wide viewport fits horizontally", kVideoAspectFitOutside, 200, 100, 100, 100, 0, {0.0f, -0.5f, 1.0f, 2.0f}},
        {"stretch fills", kVideoAspectStretch, 200, 100, 30, 70, 0, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"stretch with a left eye widens and shifts", kVideoAspectStretch, 200, 100, 30, 70, -0.5f, {-0.5f, 0.0f, 1.5f, 1.0f}},
        {"zero video height counts as one", kVideoAspectFitVertically, 100, 100, 2, 0, 0, {-0.5f, 0.0f, 2.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        const VideoFrameRect rect = ComputeVideoFrameRect(c.aspect, c.W, c.H, c.vw, c.vh, c.eye);
        EXPECT_FLOAT_EQ(c.expected.x, rect.x) << c.name;
        EXPECT_FLOAT_EQ(c.expected.y, rect.y) << c.name;
        EXPECT_FLOAT_EQ(c.expected.width, rect.width) << c.name;
        EXPECT_FLOAT_EQ(c.expected.height, rect.height) << c.name;
    }
}

TEST(VideoCubeLayout, TheFramesShapeChoosesTheLayout)
{
    struct Case
    {
        float ratio;
        int32_t layout;
    };
    const Case cases[] = {
        {6.0f, 3},          // a horizontal strip
        {11.0f / 3.0f, 3},
        {3.0f, 1},          // a horizontal cross
        {1.0f, 1},
        {0.75f, 0},         // a vertical cross
        {11.0f / 24.0f, 2}, // a vertical strip
        {1.0f / 6.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.layout, ChooseVideoCubeLayout(c.ratio)) << c.ratio;

    const VideoCubeLayout& strip = GetVideoCubeLayout(3);
    EXPECT_EQ(6, strip.columns);
    EXPECT_EQ(1, strip.rows);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(face, strip.cells[face][0]);
    const VideoCubeLayout& cross = GetVideoCubeLayout(0);
    EXPECT_EQ(3, cross.columns);
    EXPECT_EQ(4, cross.rows);
    EXPECT_EQ(1, cross.cells[5][0]);
    EXPECT_EQ(0, cross.cells[5][1]) << "-Z is the bottom cell";
}

TEST(VideoCubeLayout, OnlyTheLastFaceOfTheVerticalCrossIsRotated)
{
    float corners[4];
    GetVideoCubeFaceCorners(0, 5, corners);
    EXPECT_EQ(1.0f, corners[0]);
    EXPECT_EQ(0.0f, corners[1]);
    EXPECT_EQ(0.0f, corners[2]);
    EXPECT_EQ(1.0f, corners[3]);
    for (int layout = 0; layout < 4; ++layout)
        for (int face = 0; face < (layout == 0 ? 5 : 6); ++face)
        {
            GetVideoCubeFaceCorners(layout, face, corners);
            EXPECT_EQ(0.0f, corners[0]);
            EXPECT_EQ(1.0f, corners[1]) << "flipped vertically";
            EXPECT_EQ(1.0f, corners[2]);
            EXPECT_EQ(0.0f, corners[3]);
        }
}
} // namespace
