// The font asset's lookups and synthesized characters, creation of a dynamic asset, the
// text forms, sorting, the older layout's conversion and the settings asset.

#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace
{
using namespace RichText;
using NuvroEngine::TextCore::GlyphRect;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

using RichFontAssetTest = RichAssetTest;

// LoadDefinition puts these characters into the lookup only. The stored table must still hold just
// the two characters it began with.
TEST_F(RichFontAssetTest, ControlCharactersAreAnsweredButNeverStored)
{
    // Each pair is a code point and its glyph index: 'A' uses glyph 1 and the hyphen, 45, uses
    // glyph 2.
    Ref<RichFontAsset> font = StaticFont("Plain", {{'A', 1}, {45, 2}});
    font->m_FaceInfo.m_Numbers[kFaceTabWidth] = 3.0f;
    font->LoadDefinition();

    // Tab, line feed, carriage return, zero width space, word joiner and non-breaking hyphen, none
    // of which the table holds.
    for (uint32_t code : {9u, 10u, 13u, 8203u, 8288u, 8209u})
        EXPECT_TRUE(font->ContainsCharacter(code)) << code;
    EXPECT_EQ(2, font->m_CharacterTable->Count());
    Ref<RichCharacterEntry> tab;
    ASSERT_TRUE(font->characterLookup()->TryGetValue(9, &tab));
    // The tab width of 3 set above times the tab multiple of 10 gives an advance of 30.
    EXPECT_EQ(30.0f, tab->glyph()->metrics().m_HorizontalAdvance);
    Ref<RichCharacterEntry> lineFeed;
    Ref<RichCharacterEntry> carriageReturn;
    ASSERT_TRUE(font->characterLookup()->TryGetValue(10, &lineFeed));
    ASSERT_TRUE(font->characterLookup()->TryGetValue(13, &carriageReturn));
    EXPECT_EQ(10.0f, lineFeed->glyph()->metrics().m_Width);
    // Compares object identity: both line ends share one synthesized glyph.
    EXPECT_EQ(lineFeed->glyph().Get(), carriageReturn->glyph().Get());
    // The non-breaking hyphen shares the hyphen's very glyph object.
    Ref<RichCharacterEntry> hyphen;
    Ref<RichCharacterEntry> nonBreaking;
    ASSERT_TRUE(font->characterLookup()->TryGetValue(45, &hyphen));
    ASSERT_TRUE(font->characterLookup()->TryGetValue(8209, &nonBreaking));
    EXPECT_EQ(hyphen->glyph().Get(), nonBreaking->glyph().Get());

    // A table with a line feed but no carriage return gets no carriage return; without
    // a hyphen there is no non-breaking hyphen either.
    Ref<RichFontAsset> withLineFeed = StaticFont("Line feed", {{10, 1}});
    // The stored line feed decides this case: the carriage return is synthesized together with a
    // line feed, not by itself.
    withLineFeed->LoadDefinition();
    EXPECT_FALSE(withLineFeed->ContainsCharacter(13));
    EXPECT_FALSE(withLineFeed->ContainsCharacter(8209));
}

TEST_F(RichFontAssetTest, DerivedMetrics)
{
    // No 'H': the cap line stays 0, so does the strikethrough offset; scale 0 becomes 1.
    Ref<RichFontAsset> plain = StaticFont("Plain", {{'A', 1}});
    plain->LoadDefinition();
    EXPECT_EQ(0.0f, plain->m_FaceInfo.m_Numbers[kFaceCapLine]);
    EXPECT_EQ(0.0f, plain->m_FaceInfo.m_Numbers[kFaceStrikethroughOffset]);
    EXPECT_EQ(1.0f, plain->m_FaceInfo.m_Numbers[kFaceScale]);

    Ref<RichFontAsset> capital = StaticFont("Capital", {{'H', 1}});
    capital->LoadDefinition();
    EXPECT_EQ(7.0f, capital->m_FaceInfo.m_Numbers[kFaceCapLine]);
    // The strikethrough offset follows from the cap line: 7 / 2.5 = 2.8. This is why it stayed 0
    // for the font without an 'H'.
    EXPECT_FLOAT_EQ(7.0f / 2.5f, capital->m_FaceInfo.m_Numbers[kFaceStrikethroughOffset]);

    // Padding 0 takes the material's gradient scale less one.
    Ref<RichFontAsset> padded = StaticFont("Padded", {{'A', 1}});
    padded->m_AtlasPadding = 0;
    padded->m_Material = World().Make<NuvroEngine::Material>("Padded Material");
    // Must be set before the load, which reads it once to derive the padding: 10 - 1 = 9.
    padded->m_Material->SetFloat(World().PropertyId("_DistanceFieldScale"), 10.0f);
    padded->LoadDefinition();
    EXPECT_EQ(9, padded->m_AtlasPadding);
    // The load also refreshes the name hashes of the asset and its material.
    EXPECT_EQ(RichTextParsingUtilities::ComputeNameHash(System::String::New("Padded")), padded->m_HashCode);
    EXPECT_EQ(RichTextParsingUtilities::ComputeNameHash(System::String::New("Padded Material")), padded->m_MaterialHashCode);
}

TEST_F(RichFontAssetTest, FirstEntryWinsAndBothLinkToTheirGlyph)
{
    Ref<RichFontAsset> font = StaticFont("Doubled", {{'A', 1}, {'A', 2}});
    Ref<RichCharacterEntry> second = (*font->m_CharacterTable)[1];
    Ref<RichCharacterEntry> found;
    // No LoadDefinition call comes before this; characterLookup() builds the tables on first use.
    ASSERT_TRUE(font->characterLookup()->TryGetValue('A', &found));
    EXPECT_EQ((*font->m_CharacterTable)[0].Get(), found.Get());
    EXPECT_EQ(1u, found->glyph()->index());
    // The second 'A' loses its place in the lookup but stays in the character table, so it still
    // has to be linked to its own glyph.
    ASSERT_NE(nullptr, second->glyph().Get());
    EXPECT_EQ(2u, second->glyph()->index());
    // A doubled glyph index keeps its first glyph.
    font->m_GlyphTable->Add(MakeGlyph(1, {100, 100, 4, 4}));
    // The lookups do not follow changes to the stored tables; without the rebuild the added glyph
    // would not be considered at all.
    font->RebuildLookupTables();
    // Three stored glyphs, but only the two indices 1 and 2. The x of 0 below belongs to the first
    // glyph 1; the added one sits at 100.
    EXPECT_EQ(2, font->glyphLookup()->Count());
    EXPECT_EQ(0, (*font->glyphLookup())[1]->glyphRect().m_X);
}

// Stored tables are outside data: glyphs that point outside the atlas or at a texture
// that is not there are left out of the lookup with a warning, and their characters stay
// without a glyph.
TEST_F(RichFontAssetTest, StoredGlyphsOutsideTheAtlasAreLeftOut)
{
    // One stored glyph: its rectangle, the atlas texture it names and whether the lookup should
    // keep it.
    struct Case
    {
        GlyphRect rect;
        int32_t atlasIndex;
        bool kept;
    };
    // The atlas is 256 wide: 248 + 8 = 256 still fits, while 249 + 8 = 257 does not. A negative
    // position or size is refused, and so is a texture index of 1 or -1, as there is one texture.
    // The last case guards the arithmetic: 0x7FFFFFFF + 8 does not fit in 32 signed bits, so a
    // plain int32_t sum could wrap to a negative number and pass as inside.
    const Case cases[] = {
        {{0, 0, 8, 8}, 0, true},        {{248, 248, 8, 8}, 0, true},   {{249, 0, 8, 8}, 0, false},
        {{-1, 0, 8, 8}, 0, false},      {{0, 0, -8, 8}, 0, false},     {{0, 0, 8, 8}, 1, false},
        {{0, 0, 8, 8}, -1, false},      {{0x7FFFFFFF, 0, 8, 8}, 0, false},
    };
    for (const Case& test : cases)
    {
        Ref<RichFontAsset> font = StaticFont("Stored", {{'A', 1}});
        (*font->m_GlyphTable)[0] = MakeGlyph(1, test.rect, 7.0f, test.atlasIndex);
        // Drops whatever the setup logged, so that the count below covers the load alone.
        World().log.clear();
        font->LoadDefinition();
        EXPECT_EQ(test.kept, font->glyphLookup()->ContainsKey(1)) << test.rect.m_X << " " << test.atlasIndex;
        // The character entry itself stays in the table either way; only its link to the glyph
        // depends on the check.
        EXPECT_EQ(test.kept, (*font->m_CharacterTable)[0]->glyph().Get() != nullptr);
        // A refused glyph logs exactly one message and a kept one logs none.
        EXPECT_EQ(test.kept ? 0u : 1u, World().log.size());
    }
}

TEST_F(RichFontAssetTest, EmptySlotsInStoredTablesAreSkipped)
{
    Ref<RichFontAsset> font = StaticFont("Holes", {{'A', 1}});
    // Null slots go into all three stored tables, since the load walks each of them.
    font->m_GlyphTable->Add(nullptr);
    font->m_CharacterTable->Add(nullptr);
    // 'B' names glyph 9, which the glyph table does not have.
    font->m_CharacterTable->Add(New<RichCharacterEntry>(uint32_t('B'), 9u));
    font->m_PairAdjustmentTable->m_PairRecords->Add(nullptr);
    font->LoadDefinition();
    EXPECT_EQ(1, font->glyphLookup()->Count());
    EXPECT_TRUE(font->ContainsCharacter('A'));
    // A character whose glyph index is in no glyph stays without a glyph.
    EXPECT_TRUE(font->ContainsCharacter('B'));
    EXPECT_EQ(nullptr, (*font->m_CharacterTable)[2]->glyph().Get());
    // The text skips the null slot between the two characters and still includes 'B', which has no
    // glyph.
    EXPECT_EQ(u"AB", std::u16string(font->GetCharactersAsText()->View()));
    // Sorting has to cope with null entries and keep them: 'A', the empty slot and 'B' still make
    // three.
    font->SortTables();
    EXPECT_EQ(3, font->m_CharacterTable->Count());
}

TEST_F(RichFontAssetTest, WeightTableHasTenSlotsIndexedByHundreds)
{
    Ref<RichFontAsset> font = StaticFont("Weights", {});
    Ref<RichFontAsset> regular = StaticFont("Regular 400", {});
    // A weight is divided by 100 to get its slot, so weights 100 to 900 use slots 1 to 9, and 400
    // uses slot 4.
    ASSERT_EQ(10, font->m_WeightVariants->Length());
    (*font->m_WeightVariants)[400 / 100].regularTypeface = regular;
    EXPECT_EQ(regular.Get(), (*font->m_WeightVariants)[4].regularTypeface.Get());
    // Other results build on these numbers: the bold weight goes into a created asset's material,
    // and the tab multiple scales the tab's advance.
    EXPECT_EQ(0.75f, font->m_BoldStyleWeight);
    EXPECT_EQ(7.0f, font->m_BoldExtraSpacing);
    EXPECT_EQ(35, font->m_ItalicSlant);
    EXPECT_EQ(10, font->m_TabMultiple);
}

TEST_F(RichFontAssetTest, CreatingADynamicAsset)
{
    // The face the fake font engine reports. It is set before the asset is created, because
    // creation copies the face metrics from the engine.
    World().fontEngine.face.m_PointSize = 90;
    World().fontEngine.face.m_Numbers[kFaceTabWidth] = 2.0f;
    Ref<NuvroEngine::Font> source = World().MakeWrapper<NuvroEngine::Font>("Source");
    Ref<RichFontAsset> font = RichFontAsset::CreateDynamicFontAsset(source);
    EXPECT_EQ(std::string(RichFontAsset::kVersion), font->m_Version->ToUtf8());
    EXPECT_EQ(90, font->m_FaceInfo.m_PointSize);
    EXPECT_EQ(9, font->m_AtlasPadding);
    EXPECT_EQ(4165, font->m_RasterMode);
    EXPECT_EQ(1024, font->m_AtlasWidth);
    EXPECT_EQ(1024, font->m_AtlasHeight);
    EXPECT_TRUE(font->isDynamic());
    EXPECT_EQ(source.Get(), font->m_SourceFont.Get());
    ASSERT_EQ(1, font->m_AtlasTextures->Length());
    // The texture starts with no size although the asset already records 1024; it gets its size
    // when the first glyph is added.
    EXPECT_EQ(0, (*font->m_AtlasTextures)[0]->width());
    ASSERT_EQ(1, font->m_VacantRects->Count());
    const GlyphRect free = (*font->m_VacantRects)[0];
    // A distance-field mode leaves one unit free on each axis: 1024 - 1 = 1023. The bitmap asset
    // further down gets the full 1024.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1023, 1023}), (std::vector<int32_t>{free.m_X, free.m_Y, free.m_Width, free.m_Height}));
    EXPECT_EQ(0, font->m_OccupiedRects->Count());
    // The distance-field material: the atlas, its size, gradient scale padding + 1 and the weights.
    const ScriptRuntime::Object* material = font->m_Material.Get();
    EXPECT_EQ(World().shaders[RichShaderUtilities::kDistanceFieldShaderName].Get(), World().shaderOf[material]);
    EXPECT_EQ((*font->m_AtlasTextures)[0].Get(), (World().textures[{material, World().PropertyId("_MainTex")}]));
    // The padding of 9 plus 1. This is the reverse of the load, which derives a missing padding as
    // the gradient scale less one.
    EXPECT_EQ(10.0f, (World().floats[{material, World().PropertyId("_DistanceFieldScale")}]));
    EXPECT_EQ(1024.0f, (World().floats[{material, World().PropertyId("_AtlasWidth")}]));
    EXPECT_EQ(0.75f, (World().floats[{material, World().PropertyId("_BoldWeight")}]));
    // The lookups are built: the tab is there.
    EXPECT_TRUE(font->ContainsCharacter(9));

    // A bitmap mode keeps the whole atlas free and draws with the bitmap material; a
    // static population mode keeps no source font.
    Ref<RichFontAsset> bitmap = RichFontAsset::CreateDynamicFontAsset(source, 20, 2, 4117 | 0x10, 1024, 1024, kAtlasStatic);
    // 4117 already contains bit 0x10 (4096 + 16 + 5), so the OR leaves it unchanged and only makes
    // the bit visible. DrawsBitmaps tests that bit; 4165 (4096 + 64 + 5) does not have it.
    const GlyphRect whole = (*bitmap->m_VacantRects)[0];
    EXPECT_EQ((std::vector<int32_t>{0, 0, 1024, 1024}), (std::vector<int32_t>{whole.m_X, whole.m_Y, whole.m_Width, whole.m_Height}));
    EXPECT_EQ(World().shaders[RichShaderUtilities::kBitmapShaderName].Get(), World().shaderOf[bitmap->m_Material.Get()]);
    // Checks that the float was never set, which is not the same as being 0.
    EXPECT_EQ(0u, (World().floats.count({bitmap->m_Material.Get(), World().PropertyId("_DistanceFieldScale")})));
    EXPECT_EQ(nullptr, bitmap->m_SourceFont.Get());
}

// A content tool sets a new asset up over the atlas and material it made itself: the asset
// keeps exactly those, fills the material as its own creation does and leaves the lookups
// to its first use.
TEST_F(RichFontAssetTest, AnAssetSetUpOverObjectsTheCallerMadeKeepsThem)
{
    World().fontEngine.face.m_PointSize = 90;
    Ref<NuvroEngine::Font> source = World().MakeWrapper<NuvroEngine::Font>("Source");
    // Empty, as creation itself would leave it; the first glyph gives the atlas its size.
    Ref<NuvroEngine::Texture2D> atlas = World().MakeTexture(0, 0);
    Ref<NuvroEngine::Material> material = World().MakeWrapper<NuvroEngine::Material>("Own");
    Ref<RichFontAsset> font = World().Make<RichFontAsset>("Written");
    // Width and height differ, so a mix-up of the two would show in the material's width and in
    // the free rectangle.
    font->InitializeAtlas(source, atlas, material, 90, 9, 4165, 512, 256, kAtlasDynamic);
    EXPECT_EQ(std::string(RichFontAsset::kVersion), font->m_Version->ToUtf8());
    EXPECT_EQ(90, font->m_FaceInfo.m_PointSize);
    EXPECT_EQ(source.Get(), font->m_SourceFont.Get());
    ASSERT_EQ(1, font->m_AtlasTextures->Length());
    EXPECT_EQ(atlas.Get(), (*font->m_AtlasTextures)[0].Get());
    EXPECT_EQ(material.Get(), font->m_Material.Get());
    EXPECT_EQ(atlas.Get(), (World().textures[{material.Get(), World().PropertyId("_MainTex")}]));
    EXPECT_EQ(512.0f, (World().floats[{material.Get(), World().PropertyId("_AtlasWidth")}]));
    EXPECT_EQ(10.0f, (World().floats[{material.Get(), World().PropertyId("_DistanceFieldScale")}]));
    const GlyphRect free = (*font->m_VacantRects)[0];
    // One less on each axis for the distance-field mode: 512 - 1 = 511 and 256 - 1 = 255.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 511, 255}), (std::vector<int32_t>{free.m_X, free.m_Y, free.m_Width, free.m_Height}));
    // ContainsCharacter with one argument answers false while no lookup exists.
    // CreateDynamicFontAsset differs here: its result already knows the tab.
    EXPECT_FALSE(font->ContainsCharacter(9)) << "the lookups wait for the asset's first use";
}

TEST_F(RichFontAssetTest, TextFormsTakeSurrogatePairsAsOneCharacter)
{
    // 0x1F600 lies above 0xFFFF, so it takes two UTF-16 units in a text but is one entry in the
    // table.
    Ref<RichFontAsset> font = StaticFont("Wide", {{'A', 1}, {0x1F600, 2}, {'B', 3}});
    // 'A' is stored, yet the answer is false: this query does not build the lookups by itself.
    EXPECT_FALSE(font->ContainsCharacters(System::String::New("A")));  // never built
    font->LoadDefinition();
    struct Case
    {
        std::u16string text;
        bool contained;
        std::u16string missing;
    };
    // The missing text keeps the original UTF-16 units, so a missing pair comes back as both of
    // its halves. The literal for the low surrogate is split in two because 'A' is a hex digit and
    // would otherwise be read as part of the escape.
    const Case cases[] = {
        {u"AB", true, u""},
        {u"A\U0001F600B", true, u""},
        {u"AC", false, u"C"},
        {u"A\xD83D", false, u"\xD83D"},  // a lone high surrogate
        {u"\xDE00" u"A", false, u"\xDE00"},  // a lone low surrogate
        {u"\U0001F601", false, u"\U0001F601"},
    };
    for (const Case& test : cases)
    {
        Ref<System::String> text = System::String::NewUtf16(test.text);
        EXPECT_EQ(test.contained, font->ContainsCharacters(text));
        Ref<System::Collections::Generic::List<char16_t>> missing;
        EXPECT_EQ(test.contained, font->ContainsCharacters(text, &missing));
        // The list is created even when nothing is missing, so callers can read it after either
        // answer.
        ASSERT_NE(nullptr, missing.Get());
        EXPECT_EQ(test.missing, std::u16string(missing->begin(), missing->end()));
    }
    // The text form turns 0x1F600 back into a surrogate pair, while the code form below gives it
    // as one number.
    EXPECT_EQ(u"A\U0001F600B", std::u16string(font->GetCharactersAsText()->View()));
    Ref<ScriptRuntime::Array<int32_t>> codes = font->GetCharacterCodes();
    EXPECT_EQ((std::vector<int32_t>{'A', 0x1F600, 'B'}), std::vector<int32_t>(codes->begin(), codes->end()));
}

TEST_F(RichFontAssetTest, SortingIsStable)
{
    Ref<RichFontAsset> font = StaticFont("Sorted", {{'C', 3}, {'A', 1}, {'B', 2}, {'A', 4}});
    // Remembers the object, since the two 'A' entries cannot be told apart by code after the sort.
    Ref<RichCharacterEntry> firstA = (*font->m_CharacterTable)[1];
    font->SortTables();
    EXPECT_EQ((std::vector<uint32_t>{'A', 'A', 'B', 'C'}), Codes(*font));
    EXPECT_EQ(firstA.Get(), (*font->m_CharacterTable)[0].Get());
    // SortTables orders the glyph table as well, by glyph index and independently of the
    // characters.
    std::vector<uint32_t> indices;
    for (int32_t i = 0; i < font->m_GlyphTable->Count(); ++i)
        indices.push_back((*font->m_GlyphTable)[i]->index());
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), indices);
}

TEST_F(RichFontAssetTest, PairRecordsAreKeyedOnceOnRebuild)
{
    Ref<RichFontAsset> font = StaticFont("Pairs", {{'A', 3}, {'V', 5}});
    // Builds a record that changes only the first glyph's horizontal advance; the advances differ
    // so that the winning record can be recognized.
    auto record = [](uint32_t first, uint32_t second, float advance) {
        return New<RichGlyphPairAdjustmentRecord>(RichGlyphAdjustmentRecord{first, {0, 0, advance, 0}}, RichGlyphAdjustmentRecord{second, {}});
    };
    font->m_PairAdjustmentTable->m_PairRecords->Add(record(3, 5, -1.0f));
    font->m_PairAdjustmentTable->m_PairRecords->Add(record(3, 5, -2.0f));
    font->m_PairAdjustmentTable->m_PairRecords->Add(record(5, 3, -3.0f));
    font->LoadDefinition();
    Ref<RichGlyphPairAdjustmentRecord> found;
    // The key holds the second index in its upper 32 bits and the first in its lower: 5 *
    // 4294967296 + 3 = 21474836483 for the pair 3, 5.
    ASSERT_TRUE(font->m_PairAdjustmentTable->m_PairRecordLookup->TryGetValue(21474836483ull, &found));
    EXPECT_EQ(-1.0f, found->m_FirstAdjustmentRecord.m_GlyphValueRecord.m_XAdvance);
    // Three records give two keys. The repeated 3, 5 is dropped, but 5, 3 is a different pair,
    // because order matters for kerning.
    EXPECT_EQ(2, font->m_PairAdjustmentTable->m_PairRecordLookup->Count());
}

// Fixture for assets in the older layout. The tests fill the legacy fields and then check what the
// upgrade writes into the current ones.
class RichLegacyFontTest : public RichAssetTest
{
protected:
    Ref<RichFontAsset> LegacyFont()
    {
        Ref<RichFontAsset> font = World().Make<RichFontAsset>("Old");
        font->m_Version = System::String::Empty();
        font->m_Material = World().Make<NuvroEngine::Material>("Old Material");
        font->m_LegacyAtlasTexture = World().MakeTexture(512, 512);
        font->m_LegacyFaceInfo.faceName = System::String::New("Old Face");
        // The fraction is deliberate: the point size becomes an integer, and 36.7 shows that it is
        // cut to 36, not rounded to 37.
        font->m_LegacyFaceInfo.pointSize = 36.7f;
        font->m_LegacyFaceInfo.ascender = 30.0f;
        // The older layout has a single script size, which the upgrade copies to both the
        // superscript and the subscript size.
        font->m_LegacyFaceInfo.scriptSize = 0.5f;
        font->m_LegacyFaceInfo.atlasWidth = 512.0f;
        font->m_LegacyFaceInfo.atlasHeight = 512.0f;
        font->m_LegacyFaceInfo.padding = 5.0f;
        font->m_LegacyGlyphList = New<System::Collections::Generic::List<Ref<RichLegacyGlyph>>>();
        return font;
    }
    // Makes an old glyph from its code point and its rectangle, whose y counts down from the top
    // of the atlas.
    static Ref<RichLegacyGlyph> Legacy(int32_t id, float x, float y, float width, float height)
    {
        Ref<RichLegacyGlyph> glyph = New<RichLegacyGlyph>();
        glyph->id = id;
        glyph->x = x;
        glyph->y = y;
        glyph->width = width;
        glyph->height = height;
        glyph->xAdvance = 9.0f;
        glyph->scale = 1.0f;
        return glyph;
    }
    // As a vector the whole rectangle is compared at once, and a failure prints all four numbers.
    static std::vector<int32_t> Rect(const NuvroEngine::TextCore::Glyph& glyph)
    {
        const GlyphRect rect = glyph.glyphRect();
        return {rect.m_X, rect.m_Y, rect.m_Width, rect.m_Height};
    }
};

TEST_F(RichLegacyFontTest, GlyphsAreNumberedAndTheirRectanglesFlipped)
{
    Ref<RichFontAsset> font = LegacyFont();
    // Converts to {3, 482, 7, 20}. The x of 3.9 is cut to 3, the width of 7.4 becomes 7, and y is
    // measured from the bottom: 512 - 10 - 20 = 482.
    font->m_LegacyGlyphList->Add(Legacy('Z', 3.9f, 10.0f, 7.4f, 20.0f));
    // Converts to {0, 504, 8, 8}. The width of 7.6 rounds up to 8, unlike x, which is cut, and y
    // becomes 512 - 0 - 8 = 504.
    font->m_LegacyGlyphList->Add(Legacy('A', 0.0f, 0.0f, 7.6f, 8.0f));
    font->m_LegacyGlyphList->Add(Legacy(' ', 0.0f, 0.0f, 0.0f, 0.0f));
    font->LoadDefinition();

    EXPECT_EQ(std::string(RichFontAsset::kVersion), font->m_Version->ToUtf8());
    ASSERT_EQ(3, font->m_GlyphTable->Count());
    // New indices count from 1 in list order and do not depend on the code points: 'Z' comes first
    // and gets 1.
    EXPECT_EQ(1u, (*font->m_GlyphTable)[0]->index());
    EXPECT_EQ(2u, (*font->m_GlyphTable)[1]->index());
    EXPECT_EQ(3u, (*font->m_GlyphTable)[2]->index());
    EXPECT_EQ((std::vector<int32_t>{3, 482, 7, 20}), Rect(*(*font->m_GlyphTable)[0]));
    EXPECT_EQ((std::vector<int32_t>{0, 504, 8, 8}), Rect(*(*font->m_GlyphTable)[1]));
    // The old list has a space of its own, so none is added, and the characters keep the list's
    // order.
    EXPECT_EQ((std::vector<uint32_t>{'Z', 'A', ' '}), Codes(*font));
    EXPECT_EQ(36, font->m_FaceInfo.m_PointSize);
    EXPECT_EQ(0.5f, font->m_FaceInfo.m_Numbers[kFaceSuperscriptSize]);
    EXPECT_EQ(0.5f, font->m_FaceInfo.m_Numbers[kFaceSubscriptSize]);
    EXPECT_EQ(5, font->m_AtlasPadding);
    // The old single atlas is reused as the first of the new texture array, not copied.
    EXPECT_EQ(font->m_LegacyAtlasTexture.Get(), (*font->m_AtlasTextures)[0].Get());
    EXPECT_TRUE(font->ContainsCharacter('Z'));
}

TEST_F(RichLegacyFontTest, AMissingSpaceIsAdded)
{
    Ref<RichFontAsset> font = LegacyFont();
    font->m_LegacyGlyphList->Add(Legacy('A', 0.0f, 0.0f, 7.0f, 8.0f));
    // Called directly, so the result is that of the upgrade alone, without the characters a full
    // load synthesizes for the lookup.
    font->UpgradeLegacyData();
    EXPECT_EQ((std::vector<uint32_t>{'A', ' '}), Codes(*font));
    Ref<RichCharacterEntry> space = (*font->m_CharacterTable)[1];
    // Index 0 cannot clash with the converted glyphs, which are numbered from 1.
    EXPECT_EQ(0u, space->glyphIndex());
    EXPECT_EQ(6.0f, space->glyph()->metrics().m_HorizontalAdvance);
}

TEST_F(RichLegacyFontTest, RenderModesMap)
{
    // The first six old modes have a counterpart. For 4, 5 and 9 there is none, and the asset
    // keeps the mode it had, here the marker 77.
    const std::pair<int32_t, int32_t> cases[] = {{0, 4121}, {1, 4117}, {2, 4122}, {3, 4118}, {6, 16426}, {7, 32810}, {4, 77}, {5, 77}, {9, 77}};
    for (const auto& [legacy, expected] : cases)
    {
        // A fresh asset for each case, because an upgrade changes the asset it runs on.
        Ref<RichFontAsset> font = LegacyFont();
        font->m_RasterMode = 77;
        font->m_BuildSettings.renderMode = legacy;
        font->UpgradeLegacyData();
        EXPECT_EQ(expected, font->m_RasterMode) << legacy;
    }
}

TEST_F(RichLegacyFontTest, WeightsFallbacksAndKerningMoveOnce)
{
    Ref<RichFontAsset> font = LegacyFont();
    Ref<RichFontAsset> bold = StaticFont("Bold", {});
    Ref<RichFontAsset> light = StaticFont("Light", {});
    Ref<RichFontAsset> fallback = StaticFont("Fallback", {});
    // Slot 7 holds the typeface for weight 700 and slot 3 the one for 300. The checks below expect
    // the first to be carried over and the second to be left behind.
    font->m_LegacyFontWeights = ScriptRuntime::NewArray<RichFontWeightPair>(10);
    (*font->m_LegacyFontWeights)[7].regularTypeface = bold;
    (*font->m_LegacyFontWeights)[3].regularTypeface = light;
    font->m_LegacyFallbackFontAssets = New<RichFontAsset::FontList>();
    font->m_LegacyFallbackFontAssets->Add(fallback);
    font->m_LegacyGlyphList->Add(Legacy('A', 0.0f, 0.0f, 7.0f, 8.0f));
    font->m_LegacyGlyphList->Add(Legacy('V', 8.0f, 0.0f, 7.0f, 8.0f));
    // Old pairs name code points and new records name glyph indices, so the characters have to be
    // converted before the kerning. 'A' and 'V' are the first two glyphs and become 1 and 2.
    font->m_LegacyKerningTable->AddKerningPair('A', 'V', -2.0f);
    font->m_LegacyKerningTable->AddKerningPair('A', 'Q', -1.0f);
    font->LoadDefinition();

    EXPECT_EQ(bold.Get(), (*font->m_WeightVariants)[7].regularTypeface.Get());
    EXPECT_EQ(nullptr, (*font->m_WeightVariants)[3].regularTypeface.Get());
    ASSERT_NE(nullptr, font->m_FallbackFonts.Get());
    EXPECT_EQ(fallback.Get(), (*font->m_FallbackFonts)[0].Get());
    // The old table is dropped once converted, so a later load has nothing left to convert.
    EXPECT_EQ(nullptr, font->m_LegacyKerningTable.Get());
    const RichPairAdjustmentTable::RecordList& records = *font->m_PairAdjustmentTable->m_PairRecords;
    ASSERT_EQ(2, records.Count());
    EXPECT_EQ(1u, const_cast<RichPairAdjustmentTable::RecordList&>(records)[0]->m_FirstAdjustmentRecord.m_GlyphIndex);
    EXPECT_EQ(2u, const_cast<RichPairAdjustmentTable::RecordList&>(records)[0]->m_SecondAdjustmentRecord.m_GlyphIndex);
    // A code point the font lacks gets index 0.
    EXPECT_EQ(0u, const_cast<RichPairAdjustmentTable::RecordList&>(records)[1]->m_SecondAdjustmentRecord.m_GlyphIndex);

    // A second load neither upgrades nor converts again.
    font->m_LegacyGlyphList->Clear();
    font->LoadDefinition();
    EXPECT_EQ(1, font->m_FallbackFonts->Count());
    EXPECT_EQ(3, font->m_CharacterTable->Count());
}

// Numbers that are no finite value in the int range are refused with a warning, never
// converted: the glyph is left out, a face field becomes 0.
TEST_F(RichLegacyFontTest, UnusableStoredNumbersAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Ref<RichFontAsset> font = LegacyFont();
    font->m_LegacyFaceInfo.pointSize = nan;
    // Finite, but above the largest int32_t, 2147483647. The width of -3e9 below is under the
    // smallest one in the same way.
    font->m_LegacyFaceInfo.padding = 3e9f;
    font->m_LegacyGlyphList->Add(Legacy('A', nan, 0.0f, 7.0f, 8.0f));
    font->m_LegacyGlyphList->Add(Legacy('B', 0.0f, inf, 7.0f, 8.0f));
    font->m_LegacyGlyphList->Add(Legacy('C', 0.0f, 0.0f, -3e9f, 8.0f));
    font->m_LegacyGlyphList->Add(Legacy('D', 0.0f, 0.0f, 7.0f, 8.0f));
    // The setup may log as well; only the upgrade's own messages should be counted.
    World().log.clear();
    font->UpgradeLegacyData();
    EXPECT_EQ(0, font->m_FaceInfo.m_PointSize);
    EXPECT_EQ(0, font->m_AtlasPadding);
    // Only 'D' survives, and the space is added because the old list has none.
    EXPECT_EQ((std::vector<uint32_t>{'D', ' '}), Codes(*font));
    // Refused glyphs still use up a number: 'A', 'B' and 'C' took 1 to 3, so 'D' is 4.
    EXPECT_EQ(4u, (*font->m_GlyphTable)[0]->index());
    int32_t warnings = 0;
    // The fake log starts each line with its level; those that begin with "2: " are counted as
    // warnings.
    for (const std::string& line : World().log)
        warnings += line.rfind("2: ", 0) == 0 ? 1 : 0;
    // One for the point size, one for the padding and one for each of the three refused glyphs.
    EXPECT_EQ(5, warnings);
}

using RichTextSettingsTest = RichAssetTest;

TEST_F(RichTextSettingsTest, DefaultsWithoutAndWithAnAsset)
{
    // No settings asset: the constructor's defaults, and none of the assets.
    EXPECT_EQ(nullptr, RichTextSettings::instance().Get());
    EXPECT_TRUE(RichTextSettings::raycastTargetByDefault());
    EXPECT_TRUE(RichTextSettings::refreshPairAdjustmentsOnAdd());
    EXPECT_FALSE(RichTextSettings::wrapWordsByDefault());
    // 9633 is U+25A1, the white square.
    EXPECT_EQ(9633u, RichTextSettings::missingCharacterReplacement());
    EXPECT_EQ(nullptr, RichTextSettings::GetPrimaryFontAsset().Get());
    EXPECT_EQ(nullptr, RichTextSettings::globalFallbackFontAssets().Get());
    EXPECT_EQ(nullptr, RichTextSettings::noBreakRules().Get());
    // There is nothing to check afterwards; without a settings asset the call just has to return.
    RichTextSettings::LoadNoBreakRules();

    Ref<RichTextSettings> settings = InstallSettings();
    // instance() answered null a moment ago and finds the asset now, so a failed lookup must not
    // be remembered.
    EXPECT_EQ(settings.Get(), RichTextSettings::instance().Get());
    EXPECT_TRUE(settings->m_raycastTargetByDefault);
    EXPECT_TRUE(settings->m_refreshPairAdjustmentsOnAdd);
    EXPECT_EQ(9633u, RichTextSettings::missingCharacterReplacement());
    settings->m_missingCharacterReplacement = 63;
    // The getter reads the asset on each call, so a changed field shows at once; 63 is the
    // question mark.
    EXPECT_EQ(63u, RichTextSettings::missingCharacterReplacement());
    settings->m_autoSizeContainerByDefault = true;
    EXPECT_TRUE(RichTextSettings::autoSizeContainerByDefault());
}

TEST_F(RichTextSettingsTest, TheCachedAssetLoadsOnceUntilDestroyed)
{
    Ref<RichTextSettings> settings = InstallSettings();
    RichTextSettings::instance();
    RichTextSettings::instance();
    // The second call is answered from the cache.
    EXPECT_EQ(1, World().resourceLoads);
    // The cached reference is not null after this, but its engine object is gone. The cache has to
    // test for that, or it would keep returning the destroyed settings.
    NuvroEngine::DestroyFakeEngineObject(settings.Get());
    Ref<RichTextSettings> replacement = InstallSettings();
    EXPECT_EQ(replacement.Get(), RichTextSettings::instance().Get());
    EXPECT_EQ(2, World().resourceLoads);
}

// The settings, the active style sheet, the reference registry and the parsing helper are
// kept for one run of the runtime.
TEST_F(RichTextSettingsTest, TheCachedObjectsBelongToOneRunOfTheRuntime)
{
    constexpr int32_t kMaterialCode = 7;
    {
        // These references live in an inner block so that they are released before the restart;
        // none may outlast the run that owns the objects.
        Ref<RichTextSettings> settings = InstallSettings();
        settings->m_primaryStyleSheet = World().Make<RichStyleSheet>("Sheet");
        ASSERT_EQ(settings.Get(), RichTextSettings::instance().Get());
        ASSERT_EQ(settings->m_primaryStyleSheet.Get(), RichStyleSheet::instance().Get());
        RichReferenceManager::RegisterMaterial(kMaterialCode, World().Make<NuvroEngine::Material>("Material"));
        ASSERT_NE(nullptr, RichTextParsingUtilities::instance().Get());
        // The next run must find no settings at first, so that a leftover from this run could not
        // be mistaken for a fresh load.
        World().resources.clear();
    }
    // The stopped run freed them all; the next run reads its own resources and makes its
    // own registry, and never touches the objects of the run before.
    RestartRuntime();
    EXPECT_EQ(nullptr, RichTextSettings::instance().Get());
    EXPECT_EQ(nullptr, RichTextSettings::primaryFontAsset().Get());
    EXPECT_EQ(nullptr, RichStyleSheet::instance().Get());
    Ref<NuvroEngine::Material> found;
    // The same code as before: a miss shows that the registry is a new one.
    EXPECT_FALSE(RichReferenceManager::FindMaterial(kMaterialCode, &found));
    // The parsing helper needs no resource and is made on demand, so it exists in the new run even
    // while the settings do not.
    EXPECT_NE(nullptr, RichTextParsingUtilities::instance().Get());
    Ref<RichTextSettings> next = InstallSettings();
    next->m_primaryStyleSheet = World().Make<RichStyleSheet>("Next sheet");
    EXPECT_EQ(next.Get(), RichTextSettings::LoadSettings().Get());
    // The active style sheet comes from the new settings, although the lookup above found none in
    // this run.
    EXPECT_EQ(next->m_primaryStyleSheet.Get(), RichStyleSheet::instance().Get());
}

TEST_F(RichTextSettingsTest, LineBreakingSetsHoldEachCharacterOnce)
{
    Ref<RichTextSettings> settings = InstallSettings();
    settings->m_noBreakAfterAsset = World().Make<NuvroEngine::TextAsset>("After");
    // Five characters with '(' and '[' repeated, which leaves three distinct ones.
    World().texts[settings->m_noBreakAfterAsset.Get()] = "([{([";
    // The second text asset is not assigned: an empty set.
    Ref<RichLineBreakingRules> rules = RichTextSettings::noBreakRules();
    ASSERT_NE(nullptr, rules.Get());
    EXPECT_EQ(3, rules->noBreakAfter->Count());
    EXPECT_TRUE(rules->noBreakAfter->ContainsKey('['));
    // An unassigned text asset gives an empty set, not null, so callers can query it without a
    // check.
    ASSERT_NE(nullptr, rules->noBreakBefore.Get());
    EXPECT_EQ(0, rules->noBreakBefore->Count());
    // The rules are built once; the second request returns the same object.
    EXPECT_EQ(rules.Get(), RichTextSettings::noBreakRules().Get());
}
TEST_F(RichTextSettingsTest, LoadSettingsCachesOnlyAFoundAsset)
{
    EXPECT_EQ(nullptr, RichTextSettings::LoadSettings().Get());
    EXPECT_EQ(nullptr, RichTextSettings::CurrentSettings().Get());
    // The getters that go through the settings answer null as well when there are none.
    EXPECT_EQ(nullptr, RichTextSettings::GetPrimarySpriteAsset().Get());
    EXPECT_EQ(nullptr, RichTextSettings::GetPrimaryStyleSheet().Get());
    Ref<RichTextSettings> settings = InstallSettings();
    EXPECT_EQ(settings.Get(), RichTextSettings::LoadSettings().Get());
    // Read after the first successful load, so the attempts made while no asset existed do not
    // matter.
    const int32_t loads = World().resourceLoads;
    EXPECT_EQ(settings.Get(), RichTextSettings::LoadSettings().Get());
    EXPECT_EQ(settings.Get(), RichTextSettings::CurrentSettings().Get());
    // Neither repeated call went back to the resources, so the asset that was found is now cached.
    EXPECT_EQ(loads, World().resourceLoads);
}

} // namespace
