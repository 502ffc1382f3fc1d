#include "ScriptApi/TextCoreModule/FontEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/TextCoreModule/ScriptFontEngineTestSupport.h"

namespace
{
using NuvroEngine::TextCore::GlyphRect;
using namespace NuvroEngine::TextCore::LowLevel;
using ScriptRuntime::Ref;
using RectList = System::Collections::Generic::List<GlyphRect>;

bool SameRect(const GlyphRect& a, const GlyphRect& b)
{
    return a.m_X == b.m_X && a.m_Y == b.m_Y && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
}

// Every call the class makes resolves to the engine's call of the same signature (a
// record or argument that differed would raise a missing method instead).
TEST_F(ScriptFontEngineTest, TheFaceAndItsGlyphsComeThroughTheEnginesCalls)
{
    EXPECT_EQ(0, FontEngine::InitializeFontEngine());
    EXPECT_EQ(4, FontEngine::LoadFontFace(nullptr, 12));
    ASSERT_EQ(0, FontEngine::LoadFontFace(PlainFont(), 10));
    const NuvroEngine::TextCore::FaceInfo face = FontEngine::GetFaceInfo();
    ASSERT_NE(face.m_FamilyName.Get(), nullptr);
    EXPECT_EQ(u"Plain", std::u16string(Scripting::GetStringChars(face.m_FamilyName.Get())));
    EXPECT_EQ(10, face.m_PointSize);

    EXPECT_EQ(1u, FontEngine::GetGlyphIndex('H'));
    GlyphMarshallingStruct byCode{};
    ASSERT_TRUE(FontEngine::TryGetGlyphWithUnicodeValue('H', GlyphLoadFlags::LOAD_DEFAULT, &byCode));
    EXPECT_EQ(1u, byCode.m_Index);
    EXPECT_GT(byCode.m_Metrics.m_HorizontalAdvance, 0.0f);
    GlyphMarshallingStruct byIndex{};
    ASSERT_TRUE(FontEngine::TryGetGlyphWithIndexValue(1, GlyphLoadFlags::LOAD_DEFAULT, &byIndex));
    EXPECT_EQ(byCode.m_Metrics.m_HorizontalAdvance, byIndex.m_Metrics.m_HorizontalAdvance);

    // No glyphs: no pairs (the face has no kerning table).
    int32_t count = -1;
    EXPECT_EQ(8, FontEngine::GetGlyphPairAdjustmentTable(ScriptRuntime::NewArray<uint32_t>(0), ScriptRuntime::NewArray<GlyphPairAdjustmentRecord>(4),
                                                         &count));
    EXPECT_EQ(0, count);
    FontEngine::ResetAtlasTexture(nullptr);
}

// The rectangle lists travel in two shared arrays that grow to the next power of two of
// the lists' total plus one once either is shorter than the total, and come back as
// the engine left them.
TEST_F(ScriptFontEngineTest, PackingUpdatesTheListsThroughSharedArraysThatGrowByPowersOfTwo)
{
    Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
    Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
    freeRects->Add(GlyphRect{0, 0, 256, 256});
    GlyphMarshallingStruct glyph{};
    glyph.m_GlyphRect = GlyphRect{0, 0, 10, 12};
    ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(&glyph, 2, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH_HINTED, 256, 256, freeRects,
                                                usedRects));
    EXPECT_EQ(2, FontEngine::SharedRectArrayLength());
    ASSERT_EQ(2, freeRects->Count());
    ASSERT_EQ(1, usedRects->Count());
    EXPECT_TRUE(SameRect(GlyphRect{0, 16, 256, 240}, (*freeRects)[0]));
    EXPECT_TRUE(SameRect(GlyphRect{14, 0, 242, 256}, (*freeRects)[1]));
    EXPECT_TRUE(SameRect(GlyphRect{0, 0, 14, 16}, (*usedRects)[0]));
    EXPECT_TRUE(SameRect(GlyphRect{2, 2, 10, 12}, glyph.m_GlyphRect));

    // Lists of 3 rectangles in arrays of 2: both become 4 long; lists of 4 still fit
    // arrays of 4; lists of 5 make them 8 long.
    const int32_t expectedLengths[] = {4, 4, 8, 8};
    for (int32_t expected : expectedLengths)
    {
        GlyphMarshallingStruct next{};
        next.m_GlyphRect = GlyphRect{0, 0, 10, 12};
        const int32_t before = freeRects->Count() + usedRects->Count();
        ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(&next, 2, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH_HINTED, 256, 256, freeRects,
                                                    usedRects));
        EXPECT_EQ(expected, FontEngine::SharedRectArrayLength()) << before;
        for (int32_t i = 0; i < usedRects->Count(); ++i)
            EXPECT_FALSE(SameRect((*usedRects)[i], GlyphRect{})) << i;
    }
}

// A glyph added to the texture takes its place from the lists and leaves its pixels in
// the atlas.
TEST_F(ScriptFontEngineTest, AnAddedGlyphIsPlacedByTheListsAndWrittenIntoTheAtlas)
{
    ASSERT_EQ(0, FontEngine::LoadFontFace(PlainFont(), 10));
    Texture2D* atlas = Make<Texture2D>();
    ASSERT_TRUE(atlas->InitializeStorage(64, 64, kTexFormatAlpha8, 0, 1, 1));
    Ref<NuvroEngine::Texture2D> texture = ScriptRuntime::New<NuvroEngine::Texture2D>();
    Scripting::ConnectScriptingWrapper(texture.Get(), atlas);
    Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
    Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
    freeRects->Add(GlyphRect{0, 0, 64, 64});
    GlyphMarshallingStruct glyph{};
    ASSERT_TRUE(FontEngine::TryAddGlyphToTexture(1, 1, GlyphPackingMode::BestShortSideFit, freeRects, usedRects, GlyphRenderMode::RASTER_HINTED, texture,
                                                 &glyph));
    EXPECT_EQ(1u, glyph.m_Index);
    ASSERT_EQ(1, usedRects->Count());
    EXPECT_GT(glyph.m_GlyphRect.m_Width, 0);
    int32_t covered = 0;
    uint64_t size = 0;
    const uint8_t* pixels = atlas->GetRawTextureBytes(size);
    ASSERT_EQ(size, 64u * 64u);
    for (uint64_t i = 0; i < size; ++i)
        covered += pixels[i] != 0;
    EXPECT_GT(covered, 0);
    atlas->SetScriptWrapper(nullptr);
}
// Glyphs added as a list come back in the shared glyph array, ended by a null, and the
// lists are rewritten from the engine's counts also when not every glyph fit.
TEST_F(ScriptFontEngineTest, GlyphsAddedAsAListComeBackInTheSharedArrayEndedByNull)
{
    ASSERT_EQ(0, FontEngine::LoadFontFace(PlainFont(), 10));
    Texture2D* atlas = Make<Texture2D>();
    ASSERT_TRUE(atlas->InitializeStorage(256, 256, kTexFormatAlpha8, 0, 1, 1));
    Ref<NuvroEngine::Texture2D> texture = ScriptRuntime::New<NuvroEngine::Texture2D>();
    Scripting::ConnectScriptingWrapper(texture.Get(), atlas);
    using IndexList = System::Collections::Generic::List<uint32_t>;

    struct Case
    {
        int32_t glyphs;
        int32_t atlasSide;
        int32_t bufferLength;
    };
    for (const Case& c : {Case{1, 256, 16}, Case{15, 256, 16}, Case{16, 256, 32}})
    {
        Ref<IndexList> indexes = ScriptRuntime::New<IndexList>();
        for (int32_t i = 0; i < c.glyphs; ++i)
            indexes->Add(1);
        Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
        Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
        freeRects->Add(GlyphRect{0, 0, c.atlasSide, c.atlasSide});
        Ref<ScriptRuntime::Array<Ref<NuvroEngine::TextCore::Glyph>>> glyphs;
        EXPECT_TRUE(FontEngine::TryAddGlyphsToTexture(indexes, 1, GlyphPackingMode::BestShortSideFit, freeRects, usedRects, GlyphRenderMode::RASTER_HINTED,
                                                      texture, &glyphs))
            << c.glyphs;
        ASSERT_NE(nullptr, glyphs.Get());
        EXPECT_EQ(c.bufferLength, glyphs->Length()) << c.glyphs;
        EXPECT_EQ(c.glyphs, usedRects->Count()) << c.glyphs;
        for (int32_t i = 0; i < c.glyphs; ++i)
            ASSERT_NE(nullptr, (*glyphs)[i].Get()) << c.glyphs << " " << i;
        EXPECT_EQ(1u, (*glyphs)[0]->m_Index);
        EXPECT_EQ(nullptr, (*glyphs)[c.glyphs].Get()) << c.glyphs;
    }

    // No room: nothing added, the array starts with null and the lists hold what the
    // engine left.
    Ref<IndexList> one = ScriptRuntime::New<IndexList>();
    one->Add(1);
    Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
    Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
    freeRects->Add(GlyphRect{0, 0, 1, 1});
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::TextCore::Glyph>>> glyphs;
    EXPECT_FALSE(FontEngine::TryAddGlyphsToTexture(one, 1, GlyphPackingMode::BestShortSideFit, freeRects, usedRects, GlyphRenderMode::RASTER_HINTED, texture,
                                                   &glyphs));
    EXPECT_EQ(nullptr, (*glyphs)[0].Get());
    EXPECT_EQ(0, usedRects->Count());
    atlas->SetScriptWrapper(nullptr);
}
// With no glyphs to add (a null or an empty index list) the engine is not called: false,
// the out array null and both lists as they were.
TEST_F(ScriptFontEngineTest, AddingNoGlyphsAnswersFalseWithNoArrayAndLeavesTheLists)
{
    using IndexList = System::Collections::Generic::List<uint32_t>;
    using GlyphArray = ScriptRuntime::Array<Ref<NuvroEngine::TextCore::Glyph>>;
    Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
    Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
    freeRects->Add(GlyphRect{0, 0, 64, 64});
    usedRects->Add(GlyphRect{64, 0, 8, 8});
    for (const Ref<IndexList>& indexes : {Ref<IndexList>(nullptr), ScriptRuntime::New<IndexList>()})
    {
        Ref<GlyphArray> glyphs = ScriptRuntime::NewArray<Ref<NuvroEngine::TextCore::Glyph>>(1);
        EXPECT_FALSE(FontEngine::TryAddGlyphsToTexture(indexes, 1, GlyphPackingMode::BestShortSideFit, freeRects, usedRects, GlyphRenderMode::RASTER_HINTED,
                                                       nullptr, &glyphs));
        EXPECT_EQ(nullptr, glyphs.Get());
        ASSERT_EQ(1, freeRects->Count());
        EXPECT_TRUE(SameRect(GlyphRect{0, 0, 64, 64}, (*freeRects)[0]));
        ASSERT_EQ(1, usedRects->Count());
        EXPECT_TRUE(SameRect(GlyphRect{64, 0, 8, 8}, (*usedRects)[0]));
    }
}
// The pair table of k glyphs travels in a buffer of k x k records that only grows, and
// comes back as an array of exactly the records found (null when the engine fails, as
// for this face without a kerning table).
TEST_F(ScriptFontEngineTest, PairTablesComeBackAsArraysOfTheRecordsFound)
{
    ASSERT_EQ(0, FontEngine::LoadFontFace(PlainFont(), 10));
    struct Case
    {
        int32_t glyphs;
        int32_t bufferLength;
    };
    for (const Case& c : {Case{3, 9}, Case{2, 9}, Case{4, 16}})
    {
        Ref<ScriptRuntime::Array<uint32_t>> indexes = ScriptRuntime::NewArray<uint32_t>(c.glyphs);
        for (int32_t i = 0; i < c.glyphs; ++i)
            (*indexes)[i] = uint32_t(i + 1);
        Ref<ScriptRuntime::Array<GlyphPairAdjustmentRecord>> records = FontEngine::GetGlyphPairAdjustmentTable(indexes);
        if (records.Get() != nullptr)
        {
            EXPECT_LE(records->Length(), c.glyphs * c.glyphs);
        }
        EXPECT_EQ(c.bufferLength, FontEngine::SharedPairArrayLength()) << c.glyphs;
    }
    EXPECT_THROW(FontEngine::GetGlyphPairAdjustmentTable(nullptr), ScriptRuntime::ScriptException);
}

// The shared arrays belong to one run of the runtime: its stop frees them with every other
// object, and the next run starts with none of its own and grows them again.
TEST_F(ScriptFontEngineTest, TheSharedArraysOfAStoppedRunAreNeverTouchedByTheNext)
{
    {
        Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
        Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
        freeRects->Add(GlyphRect{0, 0, 256, 256});
        GlyphMarshallingStruct glyph{};
        glyph.m_GlyphRect = GlyphRect{0, 0, 10, 12};
        ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(&glyph, 2, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH_HINTED, 256, 256, freeRects,
                                                    usedRects));
        ASSERT_EQ(2, FontEngine::SharedRectArrayLength());
    }
    RestartRuntime();
    EXPECT_EQ(0, FontEngine::SharedRectArrayLength());
    EXPECT_EQ(0, FontEngine::SharedPairArrayLength());
    EXPECT_EQ(0, FontEngine::SharedGlyphArrayLength());

    Ref<RectList> freeRects = ScriptRuntime::New<RectList>();
    Ref<RectList> usedRects = ScriptRuntime::New<RectList>();
    freeRects->Add(GlyphRect{0, 0, 256, 256});
    GlyphMarshallingStruct glyph{};
    glyph.m_GlyphRect = GlyphRect{0, 0, 10, 12};
    ASSERT_TRUE(FontEngine::TryPackGlyphInAtlas(&glyph, 2, GlyphPackingMode::BestShortSideFit, GlyphRenderMode::SMOOTH_HINTED, 256, 256, freeRects,
                                                usedRects));
    EXPECT_EQ(2, FontEngine::SharedRectArrayLength());
    ASSERT_EQ(1, usedRects->Count());
    EXPECT_TRUE(SameRect(GlyphRect{0, 0, 14, 16}, (*usedRects)[0]));
}
} // namespace
