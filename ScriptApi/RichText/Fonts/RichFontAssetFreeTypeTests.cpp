// A dynamic font asset over the engine's own font engine (FreeType) with DejaVu Sans:
// glyphs are rendered into a real atlas and the face's kerning gives pair records. The
// rest of the engine (names, materials, texture sizes) is the fake asset world; only the
// font engine calls and the atlas pixels are the engine's.

#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Modules/TextCore/TextCoreTestSupport.h"
#include "Modules/TextRendering/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"
#include "ScriptApi/TextCoreModule/ScriptFontEngineTestSupport.h"

namespace
{
using namespace RichText;
using ScriptRuntime::Ref;

class RichFontAssetFreeTypeTest : public ScriptFontEngineTest
{
protected:
    void SetUp() override
    {
        ScriptFontEngineTest::SetUp();
        m_World = std::make_unique<FakeRichAssetWorld>();
        // The engine's font engine, not the scripted one.
        NuvroEngine::TextCore::LowLevel::FontEngineCalls::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        m_Font = nullptr;
        m_World.reset();
        ScriptFontEngineTest::TearDown();
    }

    // A dynamic asset on DejaVu Sans at 24 points, its square atlas the engine's own.
    Ref<RichFontAsset> DejaVuAsset(int32_t side = 256)
    {
        TextRendering::Font* font = Make<TextRendering::Font>();
        font->GetFaceSource().fontData = TextCore::ReadSystemFont("DejaVuSans.ttf");
        m_Font = WrapFont(font);

        m_Atlas = Make<Texture2D>();
        EXPECT_TRUE(m_Atlas->InitializeStorage(side, side, kTexFormatAlpha8, 0, 1, 1));
        Ref<NuvroEngine::Texture2D> texture = ScriptRuntime::New<NuvroEngine::Texture2D>();
        Scripting::ConnectScriptingWrapper(texture.Get(), m_Atlas);
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(texture.Get()));
        m_World->textureStates[texture.Get()] = FakeRichAssetWorld::TextureState{side, side, true, 0};

        Ref<RichFontAsset> asset = m_World->Make<RichFontAsset>("DejaVu Sans");
        asset->m_Version = System::String::New(RichFontAsset::kVersion);
        asset->m_AtlasFillMode = kAtlasDynamic;
        asset->m_SourceFont = m_Font;
        asset->m_FaceInfo.m_PointSize = 24;
        asset->m_AtlasWidth = side;
        asset->m_AtlasHeight = side;
        asset->m_AtlasPadding = 2;
        asset->m_RasterMode = 4122;
        asset->m_AtlasTextures = ScriptRuntime::NewArray<Ref<NuvroEngine::Texture2D>>(1);
        (*asset->m_AtlasTextures)[0] = texture;
        asset->m_VacantRects = ScriptRuntime::New<RichFontAsset::RectList>();
        asset->m_VacantRects->Add({0, 0, side - 1, side - 1});
        asset->m_OccupiedRects = ScriptRuntime::New<RichFontAsset::RectList>();
        return asset;
    }

    std::unique_ptr<FakeRichAssetWorld> m_World;
    Ref<NuvroEngine::Font> m_Font;
    Texture2D* m_Atlas = nullptr;
};

bool Overlap(const NuvroEngine::TextCore::GlyphRect& a, const NuvroEngine::TextCore::GlyphRect& b)
{
    return a.m_X < b.m_X + b.m_Width && a.m_X + a.m_Width > b.m_X && a.m_Y < b.m_Y + b.m_Height && a.m_Y + a.m_Height > b.m_Y;
}

TEST_F(RichFontAssetFreeTypeTest, AddingAVAVRendersTwoGlyphsAndFindsTheirPairs)
{
    Ref<RichFontAsset> asset = DejaVuAsset();
    Ref<System::String> missing;
    ASSERT_TRUE(asset->AddCharactersToAtlas(System::String::New("AVAV"), &missing));
    EXPECT_EQ(0, missing->Length());
    ASSERT_EQ(2, asset->m_CharacterTable->Count());
    ASSERT_EQ(2, asset->m_GlyphTable->Count());
    for (int32_t i = 0; i < asset->m_GlyphTable->Count(); ++i)
    {
        const NuvroEngine::TextCore::GlyphRect rect = (*asset->m_GlyphTable)[i]->glyphRect();
        EXPECT_GT(rect.m_Width, 0) << i;
        EXPECT_GT(rect.m_Height, 0) << i;
        EXPECT_LE(rect.m_X + rect.m_Width, 256);
        EXPECT_LE(rect.m_Y + rect.m_Height, 256);
        EXPECT_GT((*asset->m_GlyphTable)[i]->metrics().m_HorizontalAdvance, 0.0f);
    }
    EXPECT_EQ(2, asset->m_OccupiedRects->Count());

    // DejaVu Sans kerns A and V: the refresh after one more character finds their pairs.
    Ref<RichCharacterEntry> entry;
    ASSERT_TRUE(asset->AddDynamicCharacter('W', &entry));
    const uint32_t a = (*asset->m_CharacterTable)[0]->glyphIndex();
    const uint32_t v = (*asset->m_CharacterTable)[1]->glyphIndex();
    Ref<RichGlyphPairAdjustmentRecord> record;
    ASSERT_TRUE(asset->m_PairAdjustmentTable->m_PairRecordLookup->TryGetValue(RichGlyphPairKey::FromIndices(a, v).m_Key, &record));
    EXPECT_LT(record->m_FirstAdjustmentRecord.m_GlyphValueRecord.m_XAdvance, 0.0f);
    EXPECT_EQ(asset->m_PairAdjustmentTable->m_PairRecords->Count(), asset->m_PairAdjustmentTable->m_PairRecordLookup->Count());

    // The atlas holds the glyphs' pixels.
    uint64_t size = 0;
    const uint8_t* pixels = m_Atlas->GetRawTextureBytes(size);
    int32_t covered = 0;
    for (uint64_t i = 0; i < size; ++i)
        covered += pixels[i] != 0;
    EXPECT_GT(covered, 0);
}

// The glyphs of a request are added in one engine call, whose glyph array is shared with
// later calls: a second request registers only its own glyphs. In an atlas too small for
// all of them, the glyphs that fit are added, the rest come back missing, and every
// glyph keeps a rectangle of its own.
TEST_F(RichFontAssetFreeTypeTest, EachRequestAddsItsOwnGlyphsAndWhatDoesNotFitComesBackMissing)
{
    Ref<RichFontAsset> asset = DejaVuAsset();
    Ref<System::String> missing;
    ASSERT_TRUE(asset->AddCharactersToAtlas(System::String::New("ABCDEFGHIJ"), &missing));
    ASSERT_TRUE(asset->AddCharactersToAtlas(System::String::New("xyz"), &missing));
    EXPECT_EQ(0, missing->Length());
    EXPECT_EQ(13, asset->m_CharacterTable->Count());
    EXPECT_EQ(13, asset->m_GlyphTable->Count());
    EXPECT_EQ(13, asset->m_OccupiedRects->Count());

    Ref<RichFontAsset> small = DejaVuAsset(48);
    const std::string requested = "ABCDEFGHIJKLMNOP";
    EXPECT_FALSE(small->AddCharactersToAtlas(System::String::New(requested.c_str()), &missing));
    ASSERT_NE(nullptr, missing.Get());
    const int32_t added = small->m_CharacterTable->Count();
    EXPECT_GT(added, 0);
    EXPECT_GT(missing->Length(), 0);
    EXPECT_EQ(int32_t(requested.size()), added + missing->Length());
    EXPECT_EQ(added, small->m_GlyphTable->Count());
    EXPECT_EQ(added, small->m_OccupiedRects->Count());
    for (int32_t i = 0; i < small->m_GlyphTable->Count(); ++i)
        for (int32_t j = i + 1; j < small->m_GlyphTable->Count(); ++j)
            EXPECT_FALSE(Overlap((*small->m_GlyphTable)[i]->glyphRect(), (*small->m_GlyphTable)[j]->glyphRect())) << i << " " << j;
}
} // namespace
