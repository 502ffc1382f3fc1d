/*
 * Checks anchor positions, the choice of resolution override and the lookup of cameras by layer.
 * The cameras are locals, so each leaves the shared list at the end of its scope; the layer test
 * relies on this, since it begins by expecting no camera on layer 8, which the override test uses
 * too.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Sprite2D/ToolkitCamera.h"

namespace
{
using Sprite2D::Anchor;
using Sprite2D::CameraAnchor;
using Sprite2D::ToolkitCamera;
using Sprite2D::Vector2;

struct AnchorCase
{
    Anchor point;
    float x, y; // on the screen, the inset applied
};

// A 16:9 screen of 1920 x 1080 and a 4:3 one of 1024 x 768, each with an inset of 10 px
// from the side edges and 20 px from the bottom and top.
const AnchorCase kWide[] = {
    {Anchor::kLowerLeft, 10, 20},     {Anchor::kLowerCenter, 960, 20},   {Anchor::kLowerRight, 1910, 20},
    {Anchor::kMiddleLeft, 10, 540},   {Anchor::kMiddleCenter, 960, 540}, {Anchor::kMiddleRight, 1910, 540},
    {Anchor::kUpperLeft, 10, 1060},   {Anchor::kUpperCenter, 960, 1060}, {Anchor::kUpperRight, 1910, 1060},
};
// Centre points ignore the inset on their axis: 1024 / 2 = 512, while the right edge gives 1024 -
// 10 = 1014 and the top 768 - 20 = 748.
const AnchorCase kNarrow[] = {
    {Anchor::kLowerLeft, 10, 20},   {Anchor::kLowerCenter, 512, 20},   {Anchor::kLowerRight, 1014, 20},
    {Anchor::kMiddleLeft, 10, 384}, {Anchor::kMiddleCenter, 512, 384}, {Anchor::kMiddleRight, 1014, 384},
    {Anchor::kUpperLeft, 10, 748},  {Anchor::kUpperCenter, 512, 748},  {Anchor::kUpperRight, 1014, 748},
};

// The array reference fixes the table size, so a table without exactly nine rows does not compile.
void CheckAnchors(const AnchorCase (&cases)[9], int width, int height)
{
    // A camera 5 units high around (1, 2): world = (1, 2) + (pixel - half screen) * 5 / height.
    ToolkitCamera camera(1, {static_cast<float>(width), static_cast<float>(height)}, 2.5f);
    camera.SetPosition({1, 2});
    camera.RefreshScreenSize(width, height);
    // The size 2.5 is half the view's height, so 5 units cover the screen's height.
    float perPixel = 5.0f / static_cast<float>(height);
    for (const AnchorCase& c : cases)
    {
        CameraAnchor anchor{c.point, {10, 20}};
        // The loop runs the same checks for each anchor, so the message has to tell which screen
        // and anchor failed.
        std::string what = std::to_string(width) + "x" + std::to_string(height) + " anchor " +
                           std::to_string(static_cast<int>(c.point));
        Vector2 screen = anchor.ScreenPosition(width, height);
        EXPECT_NEAR(screen.x, c.x, 1e-3f) << what;
        EXPECT_NEAR(screen.y, c.y, 1e-3f) << what;
        Vector2 world = anchor.WorldPosition(camera);
        // For the lower left of the wide screen this is 1 + (10 - 960) * 5 / 1080, about -3.398.
        // The expected value comes from the table's pixels, not from ViewRect, so it checks
        // WorldPosition independently.
        EXPECT_NEAR(world.x, 1 + (c.x - static_cast<float>(width) / 2) * perPixel, 1e-4f) << what;
        EXPECT_NEAR(world.y, 2 + (c.y - static_cast<float>(height) / 2) * perPixel, 1e-4f) << what;
    }
}

TEST(CameraAnchor, TheNinePointsOnAWideAndANarrowScreenWithInset)
{
    CheckAnchors(kWide, 1920, 1080);
    CheckAnchors(kNarrow, 1024, 768);
}

TEST(ToolkitCamera, OverridesPickTheOrthographicSizeForTheScreen)
{
    ToolkitCamera camera(1u << 8, {960, 640}, 3.2f);
    // Order matters: on 1024 x 768 the first entry gives 3.2 / 2 = 1.6, while the catch-all placed
    // first would give 3.2 * 768 / 640 = 3.84.
    camera.SetResolutionOverrides({{1024, 768, 2, false}, {0, 0, 1, true}});
    const struct
    {
        int width, height;
        float size;
    } cases[] = {
        {1024, 768, 1.6f},  // the exact match, scaled
        {1920, 1280, 6.4f}, // the catch-all keeps the pixel size
        {960, 640, 3.2f},
    };
    for (const auto& c : cases)
    {
        camera.RefreshScreenSize(c.width, c.height);
        EXPECT_NEAR(camera.OrthographicSize(), c.size, 1e-5f) << c.width << "x" << c.height;
    }
    camera.SetResolutionOverrides({});
    camera.RefreshScreenSize(1024, 768);
    // A tolerance of 0 is fine here: with no override the native size is copied without
    // arithmetic.
    EXPECT_NEAR(camera.OrthographicSize(), 3.2f, 0);
    EXPECT_NEAR(camera.ViewRect().width, 6.4f * 1024 / 768, 1e-5f);
}

TEST(ToolkitCamera, EachLayerFindsTheFirstLiveCameraThatDrawsIt)
{
    EXPECT_EQ(ToolkitCamera::CameraForLayer(8), nullptr);
    ToolkitCamera ui(1u << 5, {960, 640}, 1);
    {
        ToolkitCamera world((1u << 8) | (1u << 5), {960, 640}, 1);
        EXPECT_EQ(ToolkitCamera::CameraForLayer(8), &world);
        // Both cameras draw layer 5; the older one is found first.
        EXPECT_EQ(ToolkitCamera::CameraForLayer(5), &ui);
    }
    // The inner scope has ended, and with it the only camera of layer 8.
    EXPECT_EQ(ToolkitCamera::CameraForLayer(8), nullptr);
    EXPECT_EQ(ToolkitCamera::CameraForLayer(-1), nullptr);
    // Layers run from 0 to 31, one for each bit of the mask.
    EXPECT_EQ(ToolkitCamera::CameraForLayer(32), nullptr);
}
}
