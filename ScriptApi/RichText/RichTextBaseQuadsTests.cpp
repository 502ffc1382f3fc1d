// The vertices of placed elements: glyph and sprite quads (colours from the vertex colour,
// the gradients and the open tags, UVs from the atlas), their copy into the material's
// buffer with the back face of volumetric text, the packed unit pairs, and the line strips
// and highlights cut from the underscore glyph (at 40, 0 in a 100 x 50 atlas, 10 x 4).

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"

namespace RichText
{
namespace
{
using NuvroEngine::Color;
using NuvroEngine::Color32;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

// Widens the bytes to int, so that colours compare with == as lists and a failed check prints
// numbers instead of characters.
std::vector<int> Channels(Color32 c) { return {c.r, c.g, c.b, c.a}; }

// Holds one component with a two-glyph static font, two character slots and two mesh buffers, all
// filled by hand. The tests can therefore call a single quad method without running a layout pass
// first.
class RichTextQuadTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        // The fakes get a pointer to uploads, so that member has to stay alive for as long as they
        // may record into it.
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        font = StaticFont("Quads", {{'a', 1}, {'_', 2}});
        font->m_AtlasWidth = 100;
        font->m_AtlasHeight = 50;
        (*font->m_GlyphTable)[0]->set_glyphRect({10, 20, 8, 6});
        (*font->m_GlyphTable)[1]->set_glyphRect({40, 0, 10, 4});
        (*font->m_GlyphTable)[1]->set_metrics({6, 4, 0, 0, 6});
        font->m_FaceInfo.m_Numbers[kFaceUnderlineThickness] = 2.0f;
        font->LoadDefinition();

        text = World().Make<TestRichTextComponent>("Quads");
        text->m_fontAsset = font;
        text->currentFontAsset = font;
        text->ResetTagLayoutState();
        text->m_textInfo = ScriptRuntime::New<RichTextInfo>();
        text->m_textInfo->ctor();
        // Both buffers are made for two characters. Buffer 0 is flat, at four vertices a
        // character, so it holds 8. Buffer 1 is volumetric, at eight a character, so it holds 16.
        // The tests below count on these sizes, both to fill a buffer exactly and to force it to
        // grow.
        RichTextInfo::Resize(text->m_textInfo->characterInfo, 2, true);
        RichTextInfo::Resize(text->m_textInfo->meshInfo, 2);
        (*text->m_textInfo->meshInfo)[0] = RichMeshInfo::New(nullptr, 2);
        (*text->m_textInfo->meshInfo)[1] = RichMeshInfo::New(nullptr, 2, true);
        // The corners form a box 8 wide and 10 tall, from y = -2 to y = 8. They are unrelated to
        // the glyph's 8 x 6 rectangle in the atlas, so a position that was wrongly taken from the
        // atlas shows up in the checks.
        RichCharacterInfo& c = (*text->m_textInfo->characterInfo)[0];
        c.bottomLeft = Vector3{0, -2, 0};
        c.topLeft = Vector3{0, 8, 0};
        c.topRight = Vector3{8, 8, 0};
        c.bottomRight = Vector3{8, -2, 0};
        ScriptRuntime::Ref<RichCharacterEntry> entry;
        font->characterLookup()->TryGetValue('a', &entry);
        text->currentTextElement = entry.Get();
        text->passCharacterCount = 0;
    }
    // Drops the fixture's own references first, so that neither outlives what the base class takes
    // down.
    void TearDown() override
    {
        text = nullptr;
        font = nullptr;
        RichAssetTest::TearDown();
    }

    // Slot 0 is the one FillGlyphQuad and FillSpriteQuad write to here, because SetUp leaves
    // passCharacterCount at 0. The reference lets a test change the slot before the quad is
    // copied.
    RichCharacterInfo& Placed() { return (*text->m_textInfo->characterInfo)[0]; }
    // The order is bottom-left, top-left, top-right, bottom-right, which is also the order of the
    // four vertices in the mesh buffers. Expected lists must follow it.
    std::vector<std::vector<int>> QuadColors()
    {
        const RichCharacterInfo& c = Placed();
        return {Channels(c.vertexBottomLeft.color), Channels(c.vertexTopLeft.color), Channels(c.vertexTopRight.color), Channels(c.vertexBottomRight.color)};
    }
    // Line strips and highlights need m_Underline. It is set on request and not in SetUp, so that
    // the last test can run without it.
    void FindUnderscore()
    {
        ScriptRuntime::Ref<RichCharacterEntry> underscore;
        font->characterLookup()->TryGetValue('_', &underscore);
        text->m_Underline = underscore;
    }
    RichMeshInfo& Buffer(int32_t material) { return (*text->m_textInfo->meshInfo)[material]; }

    std::vector<std::string> uploads;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<TestRichTextComponent> text;
};

// The corners are given as top-left, top-right, bottom-left, bottom-right, which differs from the
// order QuadColors returns.
const RichVertexGradient kGradient{Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 1, 0.5f}};

TEST_F(RichTextQuadTest, GlyphColoursFromTheGradientUnlessAColourTagIsOpen)
{
    using Quad = std::vector<std::vector<int>>;
    // The plain vertex colour, expected at each corner when no gradient applies. With one, each
    // channel is multiplied and truncated: 255 * 0.5 = 127.5 gives the 127 in the last corner of
    // graded.
    const std::vector<int> k{200, 100, 50, 255};
    // Bottom-left takes the bottom-left corner (blue), top-left red, top-right green,
    // bottom-right white at half alpha.
    const Quad graded{{0, 0, 50, 255}, {200, 0, 0, 255}, {0, 100, 0, 255}, {200, 100, 50, 127}};
    const struct
    {
        const char* name;
        bool gradient;
        bool overrideTags;
        bool colourTagOpen;
        Quad expected;
    } cases[] = {
        {"no gradient", false, false, false, {k, k, k, k}},
        {"gradient", true, false, false, graded},
        {"gradient under a colour tag", true, false, true, {k, k, k, k}},
        {"gradient overriding colour tags", true, true, true, graded},
    };
    for (const auto& c : cases)
    {
        // Empties the stacks, so that a colour added in one case is not still open in the next.
        text->ResetTagLayoutState();
        text->m_enableVertexGradient = c.gradient;
        text->m_overrideHtmlColors = c.overrideTags;
        text->m_fontColorGradient = kGradient;
        // The tag's colour is the same as the vertex colour passed in. What the case varies is
        // only whether a colour tag counts as open.
        if (c.colourTagOpen)
            text->colorStack.Add(Color32{200, 100, 50, 255});
        text->FillGlyphQuad(0, 0, Color32{200, 100, 50, 255});
        EXPECT_EQ(c.expected, QuadColors()) << c.name;
    }
}

// Stacks three effects on one glyph: a preset used in place of the component's gradient, a
// gradient tag on top of it, and the alpha of fontColor32 as an upper limit.
TEST_F(RichTextQuadTest, GlyphPresetsAndGradientTagsMultiplyAndTheGraphicLimitsAlpha)
{
    text->m_enableVertexGradient = true;
    text->m_fontColorGradient = kGradient;
    // A preset stands in for the gradient.
    text->m_fontColorGradientPreset = World().Make<RichColorGradient>("Preset");
    text->m_fontColorGradientPreset->ctor(Color{0.5f, 0.5f, 0.5f, 1});
    // A gradient tag multiplies each corner again.
    text->currentGradientPreset = World().Make<RichColorGradient>("Tag");
    text->currentGradientPreset->ctor(Color{1, 0, 0, 1}, Color{1, 1, 1, 1}, Color{0, 1, 0, 1}, Color{1, 1, 1, 0.5f});
    // Only the alpha matters here. It is below the 255 of the vertex colour, so it becomes the
    // alpha that the gradients then multiply.
    text->fontColor32 = Color32{255, 255, 255, 128};
    text->FillGlyphQuad(0, 0, Color32{255, 255, 255, 255});
    // Bottom-left is 255 * 0.5 = 127 in green only, since the tag's colour there is green.
    // Bottom-right shows the order of the alpha steps: 255 is first cut to 128 and then halved to
    // 64. Cutting after the multiplication would leave 127.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 127, 0, 128}, {127, 0, 0, 128}, {127, 127, 127, 128}, {127, 127, 127, 64}}), QuadColors());
}

TEST_F(RichTextQuadTest, GlyphPositionsAndUvsReachOutByThePadding)
{
    // Without SDF only the padding of 2 widens the rectangle: left (10 - 2) / 100 = 0.08, top (20
    // + 6 + 2) / 50 = 0.56. With SDF the style padding is added for 3 in total: left 7 / 100 =
    // 0.07, top 29 / 50 = 0.58.
    const struct
    {
        bool sdf;
        float left, bottom, right, top;
    } cases[] = {
        // Glyph at (10, 20) 8 x 6 in 100 x 50, padding 2, style padding 1.
        {false, 0.08f, 0.36f, 0.20f, 0.56f},
        {true, 0.07f, 0.34f, 0.21f, 0.58f},
    };
    for (const auto& c : cases)
    {
        text->isSdfShader = c.sdf;
        text->FillGlyphQuad(2, 1, Color32{255, 255, 255, 255});
        const RichCharacterInfo& placed = Placed();
        // The positions stay at the placed corners in both cases; the padding handed to
        // FillGlyphQuad moves the UVs alone.
        EXPECT_EQ(8.0f, placed.vertexTopRight.position.x);
        EXPECT_EQ(-2.0f, placed.vertexBottomLeft.position.y);
        EXPECT_FLOAT_EQ(c.left, placed.vertexBottomLeft.uv.x) << c.sdf;
        EXPECT_FLOAT_EQ(c.bottom, placed.vertexBottomLeft.uv.y) << c.sdf;
        EXPECT_FLOAT_EQ(c.left, placed.vertexTopLeft.uv.x) << c.sdf;
        EXPECT_FLOAT_EQ(c.top, placed.vertexTopLeft.uv.y) << c.sdf;
        EXPECT_FLOAT_EQ(c.right, placed.vertexTopRight.uv.x) << c.sdf;
        EXPECT_FLOAT_EQ(c.top, placed.vertexTopRight.uv.y) << c.sdf;
        EXPECT_FLOAT_EQ(c.right, placed.vertexBottomRight.uv.x) << c.sdf;
        EXPECT_FLOAT_EQ(c.bottom, placed.vertexBottomRight.uv.y) << c.sdf;
    }
}

TEST_F(RichTextQuadTest, SpriteColours)
{
    ScriptRuntime::Ref<RichSpriteAsset> sprites = ThreeSprites("Icons");
    sprites->spriteSheet = World().MakeTexture(30, 10);
    text->currentSpriteAsset = sprites;
    // Replaces the glyph that SetUp chose, since the UVs checked at the end must come from the
    // sprite's own rectangle.
    text->currentTextElement = (*sprites->m_SpriteCharacterTable)[1].Get();
    const Color32 vertex{100, 200, 255, 200};
    // For untinted sprites the alpha is that of fontColor32 unless the sprite's is lower; then it
    // is the smaller of the sprite's and the vertex's. So 255 against 255 stays 255 although the
    // vertex has 200, while 220 against 255 drops to 200. The tinted cases use a white sprite
    // colour, so the product is the vertex colour itself.
    const struct
    {
        const char* name;
        bool tintAll;
        bool tint;
        Color32 sprite;
        uint8_t fontAlpha;
        std::vector<int> expected;
    } cases[] = {
        // Untinted: the vertex colour is ignored; alpha below the graphic's also stays under the vertex's.
        {"untinted", false, false, {255, 128, 0, 255}, 255, {255, 128, 0, 255}},
        {"untinted, graphic alpha lower", false, false, {255, 128, 0, 255}, 100, {255, 128, 0, 100}},
        {"untinted, sprite alpha lower", false, false, {255, 128, 0, 220}, 255, {255, 128, 0, 200}},
        {"untinted, sprite alpha lowest", false, false, {255, 128, 0, 50}, 255, {255, 128, 0, 50}},
        {"tinted", false, true, {255, 255, 255, 255}, 255, {100, 200, 255, 200}},
        {"tinted by the component", true, false, {255, 255, 255, 255}, 255, {100, 200, 255, 200}},
    };
    for (const auto& c : cases)
    {
        text->m_tintAllSprites = c.tintAll;
        text->tintSprite = c.tint;
        text->spriteColor = c.sprite;
        text->fontColor32 = Color32{255, 255, 255, c.fontAlpha};
        text->FillSpriteQuad(vertex);
        EXPECT_EQ((std::vector<std::vector<int>>{c.expected, c.expected, c.expected, c.expected}), QuadColors()) << c.name;
    }
    // The gradient reaches tinted sprites only.
    text->m_tintAllSprites = false;
    text->m_enableVertexGradient = true;
    text->m_fontColorGradient = kGradient;
    text->fontColor32 = Color32{255, 255, 255, 255};
    text->spriteColor = Color32{255, 255, 255, 255};
    text->tintSprite = false;
    text->FillSpriteQuad(Color32{255, 255, 255, 255});
    // One corner is enough: the gradient's bottom-left is blue, so white here shows that it was
    // not applied.
    EXPECT_EQ(std::vector<int>({255, 255, 255, 255}), QuadColors()[0]);
    text->tintSprite = true;
    text->FillSpriteQuad(Color32{255, 255, 255, 255});
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 255, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 127}}), QuadColors());
    // The sprite's rectangle (10, 0) 10 x 10 of the 30 x 10 sheet, without padding.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, Placed().vertexBottomLeft.uv.x);
    EXPECT_FLOAT_EQ(0.0f, Placed().vertexBottomLeft.uv.y);
    EXPECT_FLOAT_EQ(2.0f / 3.0f, Placed().vertexTopRight.uv.x);
    EXPECT_FLOAT_EQ(1.0f, Placed().vertexTopRight.uv.y);
}

TEST_F(RichTextQuadTest, CopiesGoToTheEndOfTheMaterialsBufferWithTheBackFaceBehind)
{
    text->FillGlyphQuad(0, 0, Color32{10, 20, 30, 255});
    Placed().vertexTopLeft.uv2 = Vector2{3, 4};
    Placed().materialReferenceIndex = 1;
    // Pretends that one volumetric character is already in the buffer. The copy has to start at 8
    // and fill the remaining eight vertices.
    Buffer(1).vertexCount = 8;
    // Size times scale, 20 * 0.5 = 10, is the depth expected between the front and the back face.
    text->m_fontSize = 20.0f;
    text->fontScaleValue = 0.5f;
    text->CopyQuadToMeshBuffer(0, true);
    EXPECT_EQ(8, Placed().vertexIndex);
    EXPECT_EQ(16, Buffer(1).vertexCount);
    const RichMeshInfo& buffer = Buffer(1);
    // Offsets from 8 follow the corner order, so 10 is the top-right corner and 9 the top-left
    // one, whose uv2 was set above.
    EXPECT_EQ(8.0f, (*buffer.vertices)[10].y);
    EXPECT_EQ(4.0f, (*buffer.uv2)[9].y);
    EXPECT_EQ(std::vector<int>({10, 20, 30, 255}), Channels((*buffer.colors)[8]));
    // The back face: the same corners 10 further along +z, their UVs, a fixed colour.
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ((*buffer.vertices)[8 + k].x, (*buffer.vertices)[12 + k].x);
        EXPECT_EQ(10.0f, (*buffer.vertices)[12 + k].z - (*buffer.vertices)[8 + k].z);
        EXPECT_EQ((*buffer.uv0)[8 + k].x, (*buffer.uv0)[12 + k].x);
        EXPECT_EQ(std::vector<int>({255, 255, 128, 255}), Channels((*buffer.colors)[12 + k]));
    }

    // Flat text and sprites take four.
    Placed().materialReferenceIndex = 0;
    text->CopyQuadToMeshBuffer(0, false);
    text->CopySpriteQuadToMeshBuffer(0);
    // The second copy starts where the first ended and overwrites the index that the first had
    // stored, so 4 is left and not 0.
    EXPECT_EQ(4, Placed().vertexIndex);
    EXPECT_EQ(8, Buffer(0).vertexCount);
}

TEST_F(RichTextQuadTest, PackedUnitPairs)
{
    // Each value is scaled to 0..511 and truncated, and the first is shifted up by 4096. For (0.5,
    // 0) that is 255.5, cut to 255, times 4096 = 1044480. The largest result, 511 * 4096 + 511 =
    // 2093567, is small enough for a float to hold exactly, so the checks need no tolerance.
    const struct
    {
        float u, v;
        float packed;
    } cases[] = {{1, 1, 2093567.0f}, {0.5f, 0, 1044480.0f}, {0, 1, 511.0f}, {0, 0, 0.0f}, {0.999f, 0.001f, 2088960.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(c.packed, RichTextBase::PackUnitPair(c.u, c.v)) << c.u << ", " << c.v;
    // The overload with a third value packs the pair into x and passes the third through in y.
    const Vector2 withThird = RichTextBase::PackUnitPair(1, 0, 0.25f);
    EXPECT_EQ(2093056.0f, withThird.x);
    EXPECT_EQ(0.25f, withThird.y);
}

TEST_F(RichTextQuadTest, LineStripsOfThreeQuads)
{
    FindUnderscore();
    text->m_padding = 1.0f;
    // The strip is level and hangs from the lower of the two heights. With both scales at 2 and a
    // height of 5, the bottom is 5 - (2 + 1) * 2 = -1 and the top 5 + 1 * 2 = 7. With the end at 3
    // both values drop by 2.
    const struct
    {
        const char* name;
        Vector3 start, end;
        // x of the left cap's inner edge and of the right cap's, the bottom and the top.
        float leftInner, rightInner, bottom, top;
    } cases[] = {
        // Glyph width 6 x maxScale 2: caps 6 wide; thickness 2 and padding 1 below, padding above.
        {"long", {0, 5, 0}, {40, 5, 0}, 6, 34, -1, 7},
        // Shorter than 12: two caps of half the length and a middle of no width.
        {"short", {0, 5, 0}, {8, 5, 0}, 4, 4, -1, 7},
        {"end lower", {0, 5, 0}, {40, 3, 0}, 6, 34, -3, 5},
        {"start lower", {0, 2, 0}, {40, 3, 0}, 6, 34, -4, 4},
    };
    for (const auto& c : cases)
    {
        // Every case writes over the same twelve vertices, so the UV checks after the loop see the
        // last case, which is 40 long.
        int32_t index = 0;
        text->AppendLineStrip(c.start, c.end, index, 2, 2, 2, -0.5f, Color32{255, 0, 0, 255});
        ASSERT_EQ(12, index) << c.name;
        // Fetched after the call, because the first strip needs 12 vertices and the buffer was
        // made for 8. Vertices 0 to 3 are the left cap, 4 to 7 the middle and 8 to 11 the right
        // cap.
        const auto& p = *Buffer(0).vertices;
        EXPECT_EQ(c.start.x, p[0].x) << c.name;
        EXPECT_EQ(c.bottom, p[0].y) << c.name;
        EXPECT_EQ(c.top, p[1].y) << c.name;
        EXPECT_EQ(c.leftInner, p[2].x) << c.name;
        EXPECT_EQ(c.leftInner, p[4].x) << c.name;
        EXPECT_EQ(c.rightInner, p[6].x) << c.name;
        EXPECT_EQ(c.rightInner, p[8].x) << c.name;
        EXPECT_EQ(c.end.x, p[11].x) << c.name;
        EXPECT_EQ(c.bottom, p[11].y) << c.name;
    }
    const auto& uv2 = *Buffer(0).uv2;
    EXPECT_EQ(0.0f, uv2[0].x);
    EXPECT_EQ(511.0f, uv2[1].x);
    // The left cap ends 6 of 40 along the line: 0.15 * 511 = 76.65, truncated to 76, in the upper
    // part, with 511 for the top edge in the lower part.
    EXPECT_EQ(std::trunc(6.0f / 40.0f * 511.0f) * 4096.0f + 511.0f, uv2[2].x);
    EXPECT_EQ(2093567.0f, uv2[10].x);
    EXPECT_EQ(2093056.0f, uv2[11].x);
    // The scale was passed as -0.5; its magnitude is what gets stored.
    EXPECT_EQ(0.5f, uv2[7].y);
    // Caps sample the glyph's halves (padding scaled by start and end over max), the middle its centre.
    const auto& uv = *Buffer(0).uv0;
    // The glyph spans 40 to 50 across, or 39 to 51 with the padding of 1. The left cap takes 5
    // from the left end, 0.39 to 0.44, and the right cap 5 up to the right end, 0.46 to 0.51.
    EXPECT_FLOAT_EQ(0.39f, uv[0].x);
    EXPECT_FLOAT_EQ(0.44f, uv[2].x);
    // The middle quad gets a sliver around 0.44 instead of a single point, so its two sides have
    // slightly different u values.
    EXPECT_FLOAT_EQ(0.44f * 0.999f, uv[4].x);
    EXPECT_FLOAT_EQ(0.44f * 1.001f, uv[6].x);
    EXPECT_FLOAT_EQ(0.46f, uv[8].x);
    EXPECT_FLOAT_EQ(0.51f, uv[10].x);
    EXPECT_FLOAT_EQ(-0.02f, uv[0].y);
    EXPECT_FLOAT_EQ(0.1f, uv[1].y);
}

TEST_F(RichTextQuadTest, ALineOfNoLengthHasNoNaN)
{
    FindUnderscore();
    int32_t index = 4;
    text->AppendLineStrip({5, 0, 0}, {5, 0, 0}, index, 1, 1, 1, 1, Color32{255, 255, 255, 255});
    EXPECT_EQ(16, index);
    // The position along the line is a share of its length, and 0 / 0 would put NaN into uv2.
    // Starting at 4 also shows that the strip is written from the index it is given.
    for (int32_t k = 4; k < 16; ++k)
    {
        EXPECT_EQ(5.0f, (*Buffer(0).vertices)[k].x) << k;
        EXPECT_FALSE(std::isnan((*Buffer(0).uv2)[k].x)) << k;
    }
}

TEST_F(RichTextQuadTest, HighlightsSampleTheGlyphCentreAndGrowTheBuffer)
{
    FindUnderscore();
    text->fontColor32 = Color32{255, 255, 255, 100};
    // Index 8 is the end of the buffer as SetUp made it, so the quad has no room until the buffer
    // grows. The length is asserted before any of the new vertices is read.
    int32_t index = 8;
    text->AppendHighlightQuad({0, -2, 3}, {20, 8, 3}, index, Color32{255, 255, 0, 128});
    EXPECT_EQ(12, index);
    const RichMeshInfo& buffer = Buffer(0);
    ASSERT_GE(buffer.vertices->Length(), 12);
    EXPECT_EQ(3.0f, (*buffer.vertices)[8].z);
    EXPECT_EQ(8.0f, (*buffer.vertices)[9].y);
    // The start corner keeps its z of 3, while the top-left corner, put together from the x of one
    // point and the y of the other, lies at 0.
    EXPECT_EQ(0.0f, (*buffer.vertices)[9].z);
    EXPECT_EQ(20.0f, (*buffer.vertices)[10].x);
    EXPECT_EQ(-2.0f, (*buffer.vertices)[11].y);
    for (int32_t k = 8; k < 12; ++k)
    {
        // The glyph's centre is (40 + 5) / 100 = 0.45 and (0 + 2) / 50 = 0.04. All four vertices
        // share it, which fills the quad evenly. The alpha of 128 is held down to the 100 of
        // fontColor32.
        EXPECT_FLOAT_EQ(0.45f, (*buffer.uv0)[k].x);
        EXPECT_FLOAT_EQ(0.04f, (*buffer.uv0)[k].y);
        EXPECT_EQ(1.0f, (*buffer.uv2)[k].y);
        EXPECT_EQ(std::vector<int>({255, 255, 0, 100}), Channels((*buffer.colors)[k]));
    }
}

TEST_F(RichTextQuadTest, WithoutAnUnderscoreGlyphNothingIsDrawnAndAWarningUnlessSuppressed)
{
    ScriptRuntime::Ref<RichTextSettings> settings = InstallSettings();
    for (bool suppressed : {false, true})
    {
        settings->m_suppressWarnings = suppressed;
        World().log.clear();
        int32_t index = 0;
        text->AppendLineStrip({0, 0, 0}, {10, 0, 0}, index, 1, 1, 1, 1, Color32{255, 255, 255, 255});
        text->AppendHighlightQuad({0, 0, 0}, {10, 10, 0}, index, Color32{255, 255, 255, 255});
        // An index still at 0 means that neither call claimed vertices. Vertex 2 would have a
        // positive x had either been drawn. Each call logs its own warning, hence two.
        EXPECT_EQ(0, index);
        EXPECT_EQ(0.0f, (*Buffer(0).vertices)[2].x);
        EXPECT_EQ(suppressed ? 0u : 2u, World().log.size()) << suppressed;
    }
}
} // namespace
} // namespace RichText
