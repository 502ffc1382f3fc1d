// The sprite renderers' shared drawing helpers: mask stencil states, vertex colours in
// the active colour space and texture coordinates with atlas rotation.

#include "Runtime/Graphics/SpriteDrawing.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Adds player settings to the texture fixture, since the colour conversion depends on the active
// colour space, which the tests choose through them.
class SpriteDrawingTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterPlayerSettingsClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        settings = Make<PlayerSettings>();
        settings->ResetToDefaults();
        // The settings are registered as the context's manager only once they hold their defaults.
        SetManagerInContext(kPlayerSettings, settings);
    }
    void TearDown() override
    {
        // The manager slot is emptied before the base fixture goes down, the reverse of the order
        // in SetUp.
        SetManagerInContext(kPlayerSettings, nullptr);
        TextureTest::TearDown();
    }
    PlayerSettings* settings = nullptr;
};
} // namespace

TEST_F(SpriteDrawingTest, MaskInteractionsAsStencilStates)
{
    struct Case
    {
        int32_t interaction;
        bool enabled;
        uint8_t writeMask;
        // Without a mask interaction the state keeps its defaults: stencil off, all bits writable
        // and compare value 8. The other two rows differ from each other in the compare value
        // only.
        uint8_t compare;
    } cases[] = {{0, false, 255, 8}, {1, true, 0, 4}, {2, true, 0, 5}};
    for (const Case& c : cases)
    {
        const DeviceStencilState* state = CreateSpriteMaskStencilState(c.interaction);
        ASSERT_NE(state, nullptr) << c.interaction;
        EXPECT_EQ(state->sourceState.stencilEnable, c.enabled) << c.interaction;
        EXPECT_EQ(state->sourceState.readMask, 255);
        EXPECT_EQ(state->sourceState.writeMask, c.writeMask) << c.interaction;
        EXPECT_EQ(state->sourceState.stencilFuncFront, c.compare) << c.interaction;
        EXPECT_EQ(state->sourceState.stencilFuncBack, c.compare) << c.interaction;
        EXPECT_EQ(state->sourceState.stencilPassOpFront, 0);
    }
    // Forgets the three creations made above, so that the count below covers just the two rejected
    // values, one on each side of the valid range.
    m_Device.ClearCalls();
    EXPECT_EQ(CreateSpriteMaskStencilState(3), nullptr);
    EXPECT_EQ(CreateSpriteMaskStencilState(-1), nullptr);
    EXPECT_EQ(m_Device.CountCalls("CreateStencilState"), 0) << "the device is not asked";
}

TEST_F(SpriteDrawingTest, VertexColoursFollowTheActiveColourSpace)
{
    // The first two rows give one colour in both spaces: 0.5 * 255 = 127.5 rounds to 128, and in
    // linear space only alpha keeps that value. The third has a red of 2, which must end at 255
    // rather than wrap.
    struct Case
    {
        int32_t colorSpace;
        ColorRGBAf color;
        ColorRGBA32 expected;
    } cases[] = {
        {1, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(55, 55, 55, 128)},
        {0, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), ColorRGBA32(128, 128, 128, 128)},
        {1, ColorRGBAf(2.0f, 1.0f, 0.0f, 1.0f), ColorRGBA32(255, 255, 0, 255)},
    };
    for (const Case& c : cases)
    {
        settings->m_ActiveColorSpace = c.colorSpace;
        EXPECT_EQ(ToColor32InActiveColorSpace(c.color), c.expected) << "colour space " << c.colorSpace << " red " << c.color.r;
    }
}

TEST_F(SpriteDrawingTest, AtlasRotationMirrorsTheCoordinatesWithinTheTextureRectangle)
{
    Texture2D* texture = Make<Texture2D>();
    texture->ResetToDefaults();
    ASSERT_TRUE(texture->InitializeStorage(64, 32, kTexFormatRGBA32, 0, 1, 1));
    // A 16 x 8 texel sprite at texels (8, 4), pivot at its bottom-left corner, one texel per unit.
    const Rectf rect(0, 0, 16, 8);
    const Rectf textureRect(8, 4, 16, 8);
    // Scale and offset alternate as x scale, x offset, y scale, y offset: position (16, 8) becomes
    // texel (16 + 8, 8 + 4) = (24, 12).
    const Vector4f uvTransform(1, 8, 1, 4);
    const Vector2f pivot(0, 0);
    const float positions[2][2] = {{0, 0}, {16, 8}}; // left-bottom and right-top corners
    struct Case
    {
        // Rotation 1 swaps the u values of the two corners, 2 the v values and 3 both. Rotation 4
        // is out of range, so its row expects the starting values.
        uint32_t rotation;
        float first[2], second[2];
    } cases[] = {
        {0, {8.0f / 64, 4.0f / 32}, {24.0f / 64, 12.0f / 32}},
        {1, {24.0f / 64, 4.0f / 32}, {8.0f / 64, 12.0f / 32}},
        {2, {8.0f / 64, 12.0f / 32}, {24.0f / 64, 4.0f / 32}},
        {3, {24.0f / 64, 12.0f / 32}, {8.0f / 64, 4.0f / 32}},
        {4, {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        // No valid result here is negative, so a -1 that survives shows that nothing was written.
        Vector2f uvs[2] = {Vector2f(-1, -1), Vector2f(-1, -1)};
        GenerateSpriteUVs(uvs, sizeof(Vector2f), uvs + 2, positions, sizeof(positions[0]), *texture, pivot, rect, uvTransform, textureRect, 1.0f,
                          Vector2f(0, 0), c.rotation);
        EXPECT_FLOAT_EQ(uvs[0].x, c.first[0]) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(uvs[0].y, c.first[1]) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(uvs[1].x, c.second[0]) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(uvs[1].y, c.second[1]) << "rotation " << c.rotation;
    }
    // Only the second position is passed: (24/64) * 0.5 = 12/64. The end pointer, one element on,
    // limits the run to a single vertex.
    Vector2f halved[1];
    GenerateSpriteUVs(halved, sizeof(Vector2f), halved + 1, positions[1], sizeof(positions[0]), *texture, pivot, rect, uvTransform, textureRect, 0.5f,
                      Vector2f(0, 0), 0);
    EXPECT_FLOAT_EQ(halved[0].x, 12.0f / 64) << "the downscale multiplier scales the result";
}
