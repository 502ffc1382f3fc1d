/*
 * Checks the baked curve and gradient rows in two stages. The plain test covers the layout
 * arithmetic, the returned lookups and the samples kept in the builder, with no texture involved.
 * The fixture test then sends bakes through a real Texture2D and reads the pixels back, to show
 * which row and channel each one reaches. Both use 5 curves and 2 gradients, which makes rows 0
 * and 1 curve rows and rows 2 and 3 gradient rows.
 */
#include "Modules/VFX/VFXBakedTexture.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
TEST(VFXBakedTextureTest, LayoutAndLookups)
{
    const VFXBakedTextureLayout layout = GetVFXBakedTextureLayout(5, 2);
    EXPECT_EQ(2u, layout.curveRows);
    EXPECT_EQ(4u, layout.rows);
    EXPECT_EQ(4u, layout.height);
    // Three rows are rounded up to a height of 4.
    EXPECT_EQ(4u, GetVFXBakedTextureLayout(0, 3).height);

    VFXBakedTextureBuilder builder(5, 2, false);
    AnimationCurve curve;
    curve.AppendKey(AnimationCurve::Keyframe(2.0f, 0.0f));
    curve.AppendKey(AnimationCurve::Keyframe(6.0f, 4.0f));
    const Vector4f lookup = builder.BakeCurve(4, curve);
    // Slot 4 lies in row 4 >> 2 = 1, whose centre is (1 + 0.5) / 4.
    EXPECT_EQ(0.375f, lookup.z);
    // Gradient slot 1 follows the 2 curve rows, so its centre is (2 + 1 + 0.5) / 4.
    EXPECT_EQ(0.875f, builder.BakeGradient(1, Gradient()));
    const VFXBakedTextureBuilder::CurveRow& row = builder.GetCurveRows()[0];
    // The outer samples meet the key times exactly because the curve does not loop at both ends;
    // looping would shift them by half a texel.
    EXPECT_EQ(curve.Evaluate(2.0f), row.samples[0]);
    EXPECT_EQ(curve.Evaluate(6.0f), row.samples[127]);

    // A one-key curve has no time range: its constant fills the row and the lookup is flat.
    AnimationCurve constant;
    constant.AppendKey(AnimationCurve::Keyframe(3.0f, 9.0f));
    const Vector4f flat = builder.BakeCurve(0, constant);
    EXPECT_EQ(0.0f, flat.x);
    EXPECT_EQ(0.0f, flat.y);
    // Builder rows are in call order, not slot order: index 1 is the second curve baked, although
    // its slot is 0.
    EXPECT_EQ(9.0f, builder.GetCurveRows()[1].samples[64]);
}

class VFXBakedTextureStorageTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 16384;
        // Adds the sampling bit for the baked format and leaves its other usage bits alone.
        GetGraphicsCaps().formatUsage[GetGraphicsFormat(kVFXBakedTextureFormat, false)] |= 1u << kUsageSample;
    }
};

TEST_F(VFXBakedTextureStorageTest, BakesLandInTheirRowsAndChannelsOfAClearedTexture)
{
    Texture2D* texture = Make<Texture2D>();
    texture->ResetToDefaults();
    {
        LogCapture log;
        EXPECT_FALSE(VFXBakedTexture::Initialize(0, 0, *texture)) << "nothing to bake has no rows";
        EXPECT_EQ(1, log.Count("Failed to initialize texture"));
    }
    ASSERT_TRUE(VFXBakedTexture::Initialize(5, 2, *texture));
    EXPECT_EQ(kVFXBakedTextureWidth, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());

    VFXBakedTextureBuilder builder(5, 2, false);
    AnimationCurve curve;
    curve.AppendKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    curve.AppendKey(AnimationCurve::Keyframe(1.0f, 3.0f));
    // Only slot 4 is baked, which leaves row 0 and three channels of row 1 to show the clearing.
    builder.BakeCurve(4, curve);
    Gradient gradient;
    builder.BakeGradient(1, gradient);
    VFXBakedTexture::Upload(builder, *texture);

    ColorRGBAf row[kVFXBakedTextureWidth];
    ASSERT_TRUE(texture->GetPixels(0, 1, kVFXBakedTextureWidth, 1, 0, row, 0));
    // The key values 1 and 3 are exact in a half float, so they can be compared for equality after
    // the round trip.
    EXPECT_EQ(1.0f, row[0].r) << "curve slot 4 is channel 0 of row 1";
    EXPECT_EQ(3.0f, row[127].r);
    EXPECT_EQ(0.0f, row[127].g) << "the other channels stay cleared";
    ASSERT_TRUE(texture->GetPixels(0, 3, kVFXBakedTextureWidth, 1, 0, row, 0));
    const ColorRGBAf start = gradient.Evaluate(0.0f);
    EXPECT_EQ(start.r, row[0].r) << "gradient slot 1 is row 2 + 1";
    EXPECT_EQ(start.a, row[0].a);
    // Row 0 belongs to curve slots 0 to 3, none of which was baked.
    ASSERT_TRUE(texture->GetPixels(0, 0, kVFXBakedTextureWidth, 1, 0, row, 0));
    EXPECT_EQ(0.0f, row[64].r) << "row 0 has no bake";
}
} // namespace
