#include "Runtime/GI/Enlighten/GIDebugViews.h"

#include <gtest/gtest.h>

TEST(GIDebugViews, AScaledOverlayFitsTheScreenAtTheTexturesAspect)
{
    const GIOverlayViewports view = ComputeGIOverlayViewports(256, 64, 1024, 768, 1.0f);
    EXPECT_TRUE(view.scaled);
    EXPECT_EQ(view.width, 1012);
    EXPECT_EQ(view.height, 253);
    const int32_t border[4] = {4, 4, 1014, 255};
    const int32_t texture[4] = {5, 5, 1012, 253};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view.border[i], border[i]) << i;
        EXPECT_EQ(view.texture[i], texture[i]) << i;
    }
}

TEST(GIDebugViews, OverlaySizesForScalesAndShapes)
{
    struct Case
    {
        int32_t tw, th;
        float scale;
        int32_t w, h;
        bool scaled;
    };
    const Case cases[] = {
        {256, 64, 0.0f, 256, 64, false},   // own size
        {256, 64, -1.0f, 256, 64, false},  // no scale given
        {64, 256, 1.0f, 189, 758, true},   // tall: the height limits
        {128, 128, 0.5f, 379, 379, true},  // half of the shorter side
        {0, 64, 1.0f, 0, 0, true},         // an empty texture shows nothing
    };
    for (const Case& c : cases)
    {
        const GIOverlayViewports view = ComputeGIOverlayViewports(c.tw, c.th, 1024, 768, c.scale);
        EXPECT_EQ(view.width, c.w) << c.tw << "x" << c.th << " at " << c.scale;
        EXPECT_EQ(view.height, c.h) << c.tw << "x" << c.th << " at " << c.scale;
        EXPECT_EQ(view.scaled, c.scaled);
    }
}

TEST(GIDebugViews, DecodeParametersFollowTheTextureType)
{
    const Vector4f baked(2.0f, 2.2f, 0.0f, 0.0f);
    struct Case
    {
        int32_t type;
        bool rgb9e5;
        bool gamma;
        float decodeX;
        bool linear;
        bool staticUV;
    };
    const Case cases[] = {
        {5, true, true, 2.0f, false, true},    // baked lightmaps keep their own decode
        {12, true, false, -1.0f, false, true}, // texel validity: baked UVs
        {13, true, false, -1.0f, false, true}, // UV overlap: baked UVs
        {3, false, false, 5.0f, false, false}, // RGBM irradiance
        {3, true, true, -1.0f, true, false},
        {2, true, true, -1.0f, true, false},
        {1, true, true, -1.0f, false, false},
        {4, true, false, -1.0f, false, false},
    };
    for (const Case& c : cases)
    {
        const GIDebugDecode decode = GetDebugDecodeParameters(c.type, baked, c.rgb9e5, c.gamma);
        EXPECT_EQ(decode.decode.x, c.decodeX) << c.type;
        if (c.type != 5)
        {
            EXPECT_EQ(decode.decode.y, 1.0f) << c.type;
            EXPECT_EQ(decode.decode.z, 0.0f) << c.type;
            EXPECT_EQ(decode.decode.w, 0.0f) << c.type;
        }
        EXPECT_EQ(decode.convertToLinear, c.linear) << c.type;
        EXPECT_EQ(decode.staticUV, c.staticUV) << c.type;
    }
}
