/*
 * Exercises the glyph engine from outside, through its public calls, using a small generated
 * TrueType face, the system's DejaVuSans and bytes that are no font. The engine keeps process-wide
 * state (open faces, the current face and its size, the last error), so the fixture closes it
 * around each test, and a test must load a face before it can expect glyphs. Fonts and atlases
 * come from the fixture's helpers, and rendering is judged by counting non-zero bytes in the
 * atlas's CPU image. Many checks seed a record or list with odd values first, so that "left
 * untouched" and "cleared" can be told apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Modules/TextCore/FontEngine.h"
#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureTestFixture.h"

using namespace TextCore;
namespace Engine = TextCore::FontEngine;

namespace
{
// The load flags passed by each direct glyph lookup below, so the boxes measured in different
// tests are obtained the same way.
constexpr uint32_t kRender = 4;

// Starts each test with no current face and no open ones. A face opened by one test can therefore
// never satisfy a load in the next, and call counts compared within a test depend only on its own
// loads.
class FontEngineTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        // The font class must be registered on top of the texture fixture's own classes before
        // MakeFont can create a Font.
        TextRendering::RegisterFontClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        Engine::ShutdownFontEngine();
    }
    void TearDown() override
    {
        // The engine closes its faces first, while the fixture that made the fonts is still up;
        // the base teardown follows in the reverse order of SetUp.
        Engine::ShutdownFontEngine();
        TextureTest::TearDown();
    }
    // Puts the bytes straight into the font's face source, with no import step. Each call makes a
    // new Font, and as faces are kept per font asset, two calls with equal data still give two
    // faces.
    TextRendering::Font* MakeFont(const std::vector<uint8_t>& data)
    {
        TextRendering::Font* font = Make<TextRendering::Font>();
        font->GetFaceSource().fontData = data;
        return font;
    }
    TextRendering::Font* PlainFont() { return MakeFont(TrueTypeWriter::PlainFace()); }
    Texture2D* MakeAtlas(int32_t width, int32_t height)
    {
        Texture2D* texture = Make<Texture2D>();
        EXPECT_TRUE(texture->InitializeStorage(width, height, kTexFormatAlpha8, 0, 1, 1));
        // Clearing here is what lets Lit count only rendered pixels; without it, leftover bytes in
        // new storage could be taken for glyph coverage.
        Engine::ResetAtlasTexture(texture);
        return texture;
    }
    static std::vector<uint8_t> Pixels(Texture2D* texture)
    {
        ImageReference image;
        EXPECT_TRUE(texture->ExtractImage(image, 0, 0));
        // Copies whole rows by their byte stride, not by the width. Alpha8 holds one byte per
        // pixel, so a byte count over the copy is a pixel count as long as row padding, if there
        // is any, is zero.
        return std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + size_t(image.GetRowBytes()) * size_t(image.GetHeight()));
    }
    static size_t Lit(const std::vector<uint8_t>& pixels)
    {
        return size_t(std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p != 0; }));
    }
};
} // namespace

TEST_F(FontEngineTest, WithoutAFaceEveryOperationAnswersWithItsCode)
{
    FaceInfo info;
    info.familyName = "kept";
    info.meanLine = 3.0f;
    EXPECT_EQ(Engine::kFontEngineNoFace, Engine::GetFaceInfo(info));
    EXPECT_EQ(core::string("kept"), info.familyName);
    EXPECT_EQ(3.0f, info.meanLine);
    EXPECT_EQ(0u, Engine::GetGlyphIndex('A'));
    EXPECT_EQ(Engine::kFontEngineNoFace, Engine::GetLastError());
    // The count is 0 and the pointer null, yet the missing face must still be reported: the face
    // check comes before the empty-input answer, which would be 0.
    std::vector<GlyphPairAdjustmentRecord> records(1);
    EXPECT_EQ(Engine::kFontEngineNoFace, Engine::GetGlyphPairAdjustmentTable(nullptr, 0, records));
    GlyphMarshallingStruct glyph;
    // An index no lookup here would produce, so finding it again shows that the failed call wrote
    // nothing to the record.
    glyph.index = 77;
    EXPECT_FALSE(Engine::TryGetGlyphWithUnicodeValue('A', kRender, glyph));
    EXPECT_EQ(77u, glyph.index);
    std::vector<GlyphRect> freeRects{{0, 0, 64, 64}}, usedRects;
    EXPECT_FALSE(Engine::TryAddGlyphToTexture(1, 1, kGlyphPackingBestShortSideFit, freeRects, usedRects, kGlyphRenderAntialiasedHinted, MakeAtlas(64, 64), glyph));
    EXPECT_EQ(Engine::kFontEngineNoFace, Engine::RenderGlyphsToTexture(&glyph, 1, 1, kGlyphRenderAntialiasedHinted, MakeAtlas(64, 64)));
    // A null font has its own code, 4, distinct from the 41 of having no current face.
    EXPECT_EQ(Engine::kFontEngineNoFont, Engine::LoadFontFace(nullptr, 12));
}

TEST_F(FontEngineTest, FacesAreOpenedOncePerFontAndResizedOnlyWhenTheSizeChanges)
{
    TextRendering::Font* a = PlainFont();
    TextRendering::Font* b = MakeFont(ReadSystemFont("DejaVuSans.ttf"));
    ASSERT_EQ(0, Engine::LoadFontFace(a, 12));
    // Taken after the first load, which both opens the face and sizes it. Repeating the same font
    // and size must add nothing to it.
    const int32_t calls = Engine::GetFaceCallCount();
    ASSERT_EQ(0, Engine::LoadFontFace(a, 12));
    EXPECT_EQ(calls, Engine::GetFaceCallCount());
    ASSERT_EQ(0, Engine::LoadFontFace(b, 24));
    // Going back to the first font must restore its size as well as its face: 12 and "Plain", not
    // the 24 of the font loaded in between.
    ASSERT_EQ(0, Engine::LoadFontFace(a, 12));
    EXPECT_EQ(12, Engine::GetCurrentPointSize());
    FaceInfo info;
    ASSERT_EQ(0, Engine::GetFaceInfo(info));
    EXPECT_EQ(core::string("Plain"), info.familyName);
    EXPECT_EQ(12, info.pointSize);

    // Data that is not a font: FreeType's error, and the next call tries again.
    TextRendering::Font* broken = MakeFont({1, 2, 3, 4, 5, 6, 7, 8});
    const int32_t error = Engine::LoadFontFace(broken, 12);
    EXPECT_NE(0, error);
    const int32_t before = Engine::GetFaceCallCount();
    EXPECT_EQ(error, Engine::LoadFontFace(broken, 12));
    // Exactly one more call: the open is attempted again and fails, so no size is set. A failure
    // is not remembered as a face.
    EXPECT_EQ(before + 1, Engine::GetFaceCallCount());
    // The failed load also drops the face that was current before it, so callers cannot go on
    // using the previous font by accident.
    EXPECT_EQ(Engine::kFontEngineNoFace, Engine::GetFaceInfo(info));
}

TEST_F(FontEngineTest, FaceMetricsComeInPixelsAndAMissingGlyphKeepsTheCallersValue)
{
    ASSERT_EQ(0, Engine::LoadFontFace(PlainFont(), 10));
    FaceInfo info;
    info.meanLine = 7.0f;
    ASSERT_EQ(0, Engine::GetFaceInfo(info));
    EXPECT_EQ(core::string("Regular"), info.styleName);
    EXPECT_EQ(10, info.pointSize);
    EXPECT_EQ(1.0f, info.scale);
    EXPECT_FLOAT_EQ(8.0f, info.ascentLine);
    EXPECT_FLOAT_EQ(-2.0f, info.descentLine);
    EXPECT_FLOAT_EQ(8.0f, info.superscriptOffset);
    EXPECT_FLOAT_EQ(-2.0f, info.subscriptOffset);
    // 700 units come to about 7 pixels at size 10, which is 1000 units to the em; the tolerance
    // leaves room for hinting to move the edge to a whole pixel.
    EXPECT_NEAR(7.0f, info.capLine, 1.0f);  // "H" is 700 units high
    EXPECT_EQ(7.0f, info.meanLine);         // no "x"
    EXPECT_FLOAT_EQ(2.8f, info.strikethroughOffset);
    EXPECT_NEAR(2.5f, info.tabWidth, 1.0f);

    // A code the face lacks is not found; the white square answers from the missing glyph.
    GlyphMarshallingStruct glyph;
    EXPECT_FALSE(Engine::TryGetGlyphWithUnicodeValue('x', kRender, glyph));
    EXPECT_TRUE(Engine::TryGetGlyphWithUnicodeValue(9633, kRender, glyph));
    EXPECT_EQ(0u, glyph.index);
    EXPECT_EQ(1u, Engine::GetGlyphIndex('H'));
    ASSERT_TRUE(Engine::TryGetGlyphWithIndexValue(3, kRender, glyph));
    EXPECT_EQ(3u, glyph.index);
    EXPECT_NEAR(6.0f, glyph.metrics.width, 1.0f);
    EXPECT_NEAR(6.5f, glyph.metrics.horizontalAdvance, 1.0f);
    EXPECT_GT(glyph.glyphRect.width, 0);
    // A lookup only measures. The rectangle has its size but stays at the origin until packing
    // gives it a position.
    EXPECT_EQ(0, glyph.glyphRect.x);
    EXPECT_FALSE(Engine::TryGetGlyphWithIndexValue(999, kRender, glyph));
}

TEST_F(FontEngineTest, EveryRenderModeDescribesTheGlyphAtItsNominalSize)
{
    ASSERT_EQ(0, Engine::LoadFontFace(PlainFont(), 32));
    GlyphMarshallingStruct plain;
    ASSERT_TRUE(Engine::TryGetGlyphWithIndexValue(1, kRender, plain));
    for (int32_t mode : {kGlyphRenderAntialiasedUnhinted, kGlyphRenderMonochromeUnhinted, kGlyphRenderAntialiasedHinted, kGlyphRenderMonochromeHinted,
                         kGlyphRenderDistanceField, kGlyphRenderDistanceFieldX8, kGlyphRenderDistanceFieldX16, kGlyphRenderDistanceFieldX32,
                         kGlyphRenderAntialiasedDistanceFieldUnhinted, kGlyphRenderAntialiasedDistanceFieldHinted})
    {
        Texture2D* atlas = MakeAtlas(128, 128);
        // One pixel short of the 128 atlas, like the bin PackGlyph uses for modes without the
        // plain bit: 128 - 1 = 127. Such glyphs are also shifted by that pixel, so padding 2 in an
        // empty atlas puts them at 0 + 2 + 1 = 3.
        std::vector<GlyphRect> freeRects{{0, 0, 127, 127}}, usedRects;
        GlyphMarshallingStruct glyph;
        ASSERT_TRUE(Engine::TryAddGlyphToTexture(1, 2, kGlyphPackingBestShortSideFit, freeRects, usedRects, mode, atlas, glyph)) << mode;
        // Hinted, unhinted and upsampled outlines round to slightly different boxes, so sizes are
        // compared within two pixels. A box left at the upsampled scale would be far outside that.
        EXPECT_NEAR(plain.glyphRect.width, glyph.glyphRect.width, 2) << mode;
        EXPECT_NEAR(plain.glyphRect.height, glyph.glyphRect.height, 2) << mode;
        EXPECT_NEAR(plain.metrics.horizontalAdvance, glyph.metrics.horizontalAdvance, 1.0f) << mode;
        EXPECT_EQ(1u, usedRects.size());
        EXPECT_GT(Lit(Pixels(atlas)), size_t(glyph.glyphRect.width * glyph.glyphRect.height / 2)) << mode;
        // The upsampled modes leave the face at its point size.
        FaceInfo info;
        ASSERT_EQ(0, Engine::GetFaceInfo(info));
        EXPECT_EQ(32, info.pointSize) << mode;
    }
    // An unknown mode describes an empty glyph and takes no space.
    std::vector<GlyphRect> freeRects{{0, 0, 128, 128}}, usedRects;
    GlyphMarshallingStruct glyph;
    Texture2D* atlas = MakeAtlas(128, 128);
    // True, as for the space: a glyph with an empty rectangle counts as added because there is
    // nothing to place.
    EXPECT_TRUE(Engine::TryAddGlyphToTexture(1, 2, kGlyphPackingBestShortSideFit, freeRects, usedRects, 1234, atlas, glyph));
    EXPECT_EQ((GlyphRect{0, 0, 0, 0}), glyph.glyphRect);
    EXPECT_TRUE(usedRects.empty());
    EXPECT_EQ(0u, Lit(Pixels(atlas)));
}

TEST_F(FontEngineTest, AddingGlyphsPlacesThoseThatFitAndLeavesTheRestOut)
{
    ASSERT_EQ(0, Engine::LoadFontFace(PlainFont(), 40));
    GlyphMarshallingStruct h;
    ASSERT_TRUE(Engine::TryGetGlyphWithIndexValue(1, kRender, h));
    // The same expectations run without and with job workers, since the pixel writes are jobs and
    // their scheduling must not change the result.
    for (int workers : {0, 2})
    {
        if (workers > 0)
        {
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        // Room for "H" with its padding and nothing more.
        Texture2D* atlas = MakeAtlas(64, 64);
        // With padding 1 on both sides, "H" needs its width + 2 by its height + 2, so it fills the
        // only free rectangle and leaves no piece behind.
        std::vector<GlyphRect> freeRects{{0, 0, h.glyphRect.width + 2, h.glyphRect.height + 2}}, usedRects;
        std::vector<GlyphMarshallingStruct> glyphs;
        // The glyph that cannot fit stands between two that can be added. The space after it must
        // still be handled, which shows that a failure does not end the batch.
        EXPECT_FALSE(Engine::TryAddGlyphsToTexture({1, 3, 2}, 1, kGlyphPackingBestShortSideFit, freeRects, usedRects, kGlyphRenderAntialiasedHinted, atlas,
                                                   glyphs));
        // The workers are stopped before the first ASSERT below, because a failing ASSERT returns
        // from the test at once and would leave the job system running.
        if (workers > 0)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            SetJobWorkerCountOverride(-1);
        }
        ASSERT_EQ(2u, glyphs.size()) << workers;
        EXPECT_EQ(1u, glyphs[0].index);
        // The packed block starts at 0, and the padding moves the glyph itself in to 0 + 1 = 1 on
        // both axes.
        EXPECT_EQ((GlyphRect{1, 1, h.glyphRect.width, h.glyphRect.height}), glyphs[0].glyphRect);
        EXPECT_EQ(2u, glyphs[1].index);  // the space takes no room
        EXPECT_EQ(0, glyphs[1].glyphRect.width);
        EXPECT_EQ(1u, usedRects.size());
        // The test face's "H" fills its whole box, so equality checks two things: every pixel of
        // the box is written, and none outside it.
        EXPECT_EQ(size_t(h.glyphRect.width * h.glyphRect.height), Lit(Pixels(atlas)));

        // The same glyphs one at a time: the space adds without atlas space.
        std::vector<GlyphRect> moreFree{{0, 0, 64, 64}}, moreUsed;
        GlyphMarshallingStruct space;
        EXPECT_TRUE(Engine::TryAddGlyphToTexture(2, 1, kGlyphPackingBestShortSideFit, moreFree, moreUsed, kGlyphRenderAntialiasedHinted, atlas, space));
        EXPECT_EQ((std::vector<GlyphRect>{GlyphRect{0, 0, 64, 64}}), moreFree);
        EXPECT_TRUE(moreUsed.empty());
    }
}

// FreeType loads into one slot per face, and after a failed load that slot may still hold the
// previous glyph. Each mode must notice the failure instead of copying what is there.
TEST_F(FontEngineTest, AGlyphThatDoesNotLoadIsNeverWrittenFromTheSlot)
{
    ASSERT_EQ(0, Engine::LoadFontFace(PlainFont(), 40));
    GlyphMarshallingStruct h;
    ASSERT_TRUE(Engine::TryGetGlyphWithIndexValue(1, kRender, h));  // the slot now holds "H"
    for (int32_t mode : {kGlyphRenderAntialiasedHinted, kGlyphRenderMonochromeHinted, kGlyphRenderDistanceField, kGlyphRenderAntialiasedDistanceFieldHinted})
    {
        Texture2D* atlas = MakeAtlas(64, 64);
        GlyphMarshallingStruct missing;
        missing.index = 999;
        // A believable position and size inside the atlas, so a stale "H" would have somewhere to
        // be drawn and the zero count below would catch it.
        missing.glyphRect = GlyphRect{4, 4, 20, 30};
        // A glyph that fails to load is skipped, not reported: the result stays 0.
        EXPECT_EQ(0, Engine::RenderGlyphsToTexture(&missing, 1, 2, mode, atlas));
        EXPECT_EQ(0u, Lit(Pixels(atlas))) << mode;

        std::vector<GlyphRect> freeRects{{0, 0, 64, 64}}, usedRects;
        GlyphMarshallingStruct record;
        record.index = 5;
        record.metrics.width = 9.0f;
        EXPECT_FALSE(Engine::TryAddGlyphToTexture(999, 2, kGlyphPackingBestShortSideFit, freeRects, usedRects, mode, atlas, record)) << mode;
        EXPECT_EQ(5u, record.index);
        EXPECT_EQ(9.0f, record.metrics.width);
        EXPECT_EQ((std::vector<GlyphRect>{GlyphRect{0, 0, 64, 64}}), freeRects);
        EXPECT_EQ(0u, Lit(Pixels(atlas)));
    }
    // A placed glyph renders, and the atlas resets to zero.
    Texture2D* atlas = MakeAtlas(64, 64);
    // Placed by hand: rendering reads the position from the record and needs no packing lists.
    h.glyphRect.x = h.glyphRect.y = 2;
    EXPECT_EQ(0, Engine::RenderGlyphsToTexture(&h, 1, 1, kGlyphRenderAntialiasedHinted, atlas));
    EXPECT_EQ(size_t(h.glyphRect.width * h.glyphRect.height), Lit(Pixels(atlas)));
    Engine::ResetAtlasTexture(atlas);
    EXPECT_EQ(0u, Lit(Pixels(atlas)));
    Engine::ResetAtlasTexture(nullptr);
}

TEST_F(FontEngineTest, KerningPairsComeFromEveryOrderedPairOfTheGlyphs)
{
    ASSERT_EQ(0, Engine::LoadFontFace(MakeFont(ReadSystemFont("DejaVuSans.ttf")), 24));
    const uint32_t a = Engine::GetGlyphIndex('A'), v = Engine::GetGlyphIndex('V');
    // Two glyphs make four ordered pairs: AA, AV, VA and VV. Only those that kern get a record, so
    // the pair is searched for, not taken by position.
    const uint32_t indexes[] = {a, v};
    std::vector<GlyphPairAdjustmentRecord> records;
    ASSERT_EQ(0, Engine::GetGlyphPairAdjustmentTable(indexes, 2, records));
    const auto av = std::find_if(records.begin(), records.end(), [&](const GlyphPairAdjustmentRecord& r) {
        return r.firstAdjustmentRecord.glyphIndex == a && r.secondAdjustmentRecord.glyphIndex == v;
    });
    ASSERT_NE(records.end(), av);
    // Copied out now because the later calls refill the vector, after which the iterator is no
    // longer valid. The whole adjustment sits on the first glyph's advance; the second glyph's
    // stays 0.
    const float kerning = av->firstAdjustmentRecord.glyphValueRecord.xAdvance;
    EXPECT_LT(kerning, 0.0f);
    EXPECT_EQ(0.0f, av->secondAdjustmentRecord.glyphValueRecord.xAdvance);
    // An empty request succeeds and also clears the records left from the call before.
    EXPECT_EQ(0, Engine::GetGlyphPairAdjustmentTable(indexes, 0, records));
    EXPECT_TRUE(records.empty());

    // After an upsampled render the pairs keep their size.
    GlyphMarshallingStruct glyph;
    ASSERT_TRUE(Engine::TryGetGlyphWithIndexValue(a, kRender, glyph));
    glyph.glyphRect.x = glyph.glyphRect.y = 4;
    // This mode renders with the face at a larger size. If that size stayed set, the kerning read
    // next would come out scaled up instead of equal to the value at 24.
    EXPECT_EQ(0, Engine::RenderGlyphsToTexture(&glyph, 1, 2, kGlyphRenderDistanceFieldX16, MakeAtlas(128, 128)));
    ASSERT_EQ(0, Engine::GetGlyphPairAdjustmentTable(indexes, 2, records));
    ASSERT_FALSE(records.empty());
    EXPECT_FLOAT_EQ(kerning, std::find_if(records.begin(), records.end(), [&](const GlyphPairAdjustmentRecord& r) {
                                 return r.firstAdjustmentRecord.glyphIndex == a && r.secondAdjustmentRecord.glyphIndex == v;
                             })->firstAdjustmentRecord.glyphValueRecord.xAdvance);

    // Size 0 gives no pairs rather than a division by zero; a face without kerning says so.
    ASSERT_EQ(0, Engine::LoadFontFace(MakeFont(ReadSystemFont("DejaVuSans.ttf")), 0));
    EXPECT_EQ(0, Engine::GetGlyphPairAdjustmentTable(indexes, 2, records));
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(0, Engine::LoadFontFace(PlainFont(), 24));
    // Three stale entries, so the empty list below shows that the records are cleared even when
    // the call answers with an error code.
    records.resize(3);
    EXPECT_EQ(Engine::kFontEngineNoKerning, Engine::GetGlyphPairAdjustmentTable(indexes, 2, records));
    EXPECT_TRUE(records.empty());
}
