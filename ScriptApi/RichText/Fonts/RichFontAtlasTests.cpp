// Adding characters to a dynamic atlas on the scripted font engine, refreshing pair
// adjustments, clearing the atlas, and the character search across font assets.

#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

#include <gtest/gtest.h>

#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"

namespace
{
using namespace RichText;
using NuvroEngine::TextCore::GlyphRect;
using NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Every test starts from a fake face holding A, B, C, V, the space and U+1F600. Q is left out on
// purpose: it is the code the tests use for a character the face lacks.
class RichFontAtlasTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        // Glyph indices follow the alphabet from 1, so A is 1, B is 2, C is 3 and V is 22. Later
        // expectations on glyph indices rest on this numbering.
        for (uint32_t code : {'A', 'B', 'C', 'V'})
            World().fontEngine.AddGlyph(code, code - 'A' + 1);
        // The space has an advance of 5 but no width or height, so it can be added as a character
        // without being packed.
        World().fontEngine.AddGlyph(' ', 40, {0, 0, 0, 0, 5});
        // This code point lies beyond 0xFFFF, so the text form can only name it with two UTF-16
        // units.
        World().fontEngine.AddGlyph(0x1F600, 50);
    }
    static Ref<ScriptRuntime::Array<uint32_t>> CodeArray(std::vector<uint32_t> codes)
    {
        Ref<ScriptRuntime::Array<uint32_t>> array = ScriptRuntime::NewArray<uint32_t>(int32_t(codes.size()));
        std::copy(codes.begin(), codes.end(), array->begin());
        return array;
    }
    // A null array reads as an empty vector here, so a test that must tell null from empty has to
    // look at Get() itself.
    static std::vector<uint32_t> Values(const Ref<ScriptRuntime::Array<uint32_t>>& array)
    {
        return array.Get() != nullptr ? std::vector<uint32_t>(array->begin(), array->end()) : std::vector<uint32_t>();
    }
    // Looks up the state of the first atlas texture only; a test with more textures must check the
    // others by itself.
    const FakeRichAssetWorld::TextureState& Atlas(RichFontAsset& font) { return World().textureStates[(*font.m_AtlasTextures)[0].Get()]; }
};

// The out parameter is compared by pointer, so what comes back is the request object itself and
// not a filtered copy. The cases are a static asset, an empty request, characters already present,
// and a face that fails to load.
TEST_F(RichFontAtlasTest, RequestsThatAddNothingReturnTheWholeRequest)
{
    Ref<RichFontAsset> fixed = StaticFont("Fixed", {{'A', 1}});
    Ref<ScriptRuntime::Array<uint32_t>> request = CodeArray({'B'});
    Ref<ScriptRuntime::Array<uint32_t>> missing;
    // Emptied so that the count below covers this one call.
    World().log.clear();
    EXPECT_FALSE(fixed->AddCharactersToAtlas(request, &missing));
    EXPECT_EQ(request.Get(), missing.Get());
    ASSERT_EQ(1u, World().log.size());
    EXPECT_NE(std::string::npos, World().log[0].find("Fixed"));

    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    Ref<ScriptRuntime::Array<uint32_t>> empty = CodeArray({});
    EXPECT_FALSE(font->AddCharactersToAtlas(empty, &missing));
    EXPECT_EQ(empty.Get(), missing.Get());
    // The log was not cleared in between, so the second message comes from the empty request.
    EXPECT_EQ(2u, World().log.size());

    // Puts A in the asset first, so that the next request holds nothing new.
    ASSERT_TRUE(font->AddCharactersToAtlas(CodeArray({'A'}), &missing));
    Ref<ScriptRuntime::Array<uint32_t>> present = CodeArray({'A', 'A'});
    // A batch whose characters are all present already gives false, whereas AddCharacterToAtlas
    // gives true for a character it already holds.
    EXPECT_FALSE(font->AddCharactersToAtlas(present, &missing));
    EXPECT_EQ(present.Get(), missing.Get());

    // A face that does not load.
    World().fontEngine.loadResult = 1;
    // B is a character the face has, so only the load result can make this request fail.
    Ref<ScriptRuntime::Array<uint32_t>> unloaded = CodeArray({'B'});
    EXPECT_FALSE(font->AddCharactersToAtlas(unloaded, &missing));
    EXPECT_EQ(unloaded.Get(), missing.Get());
    EXPECT_FALSE(font->ContainsCharacter('B'));
}

TEST_F(RichFontAtlasTest, ABatchAddsEachCharacterOnceAndReportsWhatTheFaceLacks)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    Ref<ScriptRuntime::Array<uint32_t>> missing;
    // False means that at least one character is missing, not that nothing was added: A, B and the
    // space go in although Q fails.
    EXPECT_FALSE(font->AddCharactersToAtlas(CodeArray({'A', 'B', 'A', 'Q', ' '}), &missing));
    EXPECT_EQ((std::vector<uint32_t>{'Q'}), Values(missing));
    EXPECT_EQ((std::vector<uint32_t>{'A', 'B', ' '}), Codes(*font));
    EXPECT_EQ(3, font->m_GlyphTable->Count());
    EXPECT_EQ(font->glyphLookup()->Count(), font->m_GlyphTable->Count());
    // The indices stand in the order of the request, and the repeated A adds no second 1.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 40}), std::vector<uint32_t>(font->m_GlyphIndices->begin(), font->m_GlyphIndices->end()));
    // The unsized atlas was sized and cleared first; the space took no room.
    EXPECT_EQ(256, Atlas(*font).width);
    EXPECT_EQ(1, World().fontEngine.CallCount("ResetAtlasTexture"));
    EXPECT_EQ(2, font->m_OccupiedRects->Count());

    // A character that is already present does not spoil a batch that also adds a new one: C is
    // added, A is passed over, and the result is true.
    EXPECT_TRUE(font->AddCharactersToAtlas(CodeArray({'C', 'A'}), &missing));
    // With nothing missing the array form hands back null, not an empty array.
    EXPECT_EQ(nullptr, missing.Get());
    EXPECT_TRUE(font->ContainsCharacter('C'));
}

// A full atlas stays a false result: nothing is evicted, and what was added is in both
// tables and lookups alike.
TEST_F(RichFontAtlasTest, AFullAtlasAddsWhatFitsAndKeepsTablesInStep)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    // Room for two glyphs: A and B take it, and C, which the face does have as glyph 3, fails for
    // want of space alone.
    World().fontEngine.atlasRoom = 2;
    Ref<ScriptRuntime::Array<uint32_t>> missing;
    EXPECT_FALSE(font->AddCharactersToAtlas(CodeArray({'A', 'B', 'C'}), &missing));
    EXPECT_EQ((std::vector<uint32_t>{'C'}), Values(missing));
    EXPECT_EQ((std::vector<uint32_t>{'A', 'B'}), Codes(*font));
    EXPECT_FALSE(font->ContainsCharacter('C'));
    // Each character must lead through its glyph index to the very glyph object it holds itself. A
    // character stored without its glyph, or with a second copy of it, would fail here.
    for (int32_t i = 0; i < font->m_CharacterTable->Count(); ++i)
    {
        Ref<RichCharacterEntry> entry = (*font->m_CharacterTable)[i];
        Ref<NuvroEngine::TextCore::Glyph> glyph;
        ASSERT_TRUE(font->glyphLookup()->TryGetValue(entry->glyphIndex(), &glyph));
        EXPECT_EQ(glyph.Get(), entry->glyph().Get());
    }
    // The single-character path meets the same full atlas: it gives false, sets the entry to null
    // and leaves the table at two characters.
    Ref<RichCharacterEntry> added;
    EXPECT_FALSE(font->AddDynamicCharacter('C', &added));
    EXPECT_EQ(nullptr, added.Get());
    EXPECT_EQ(2, font->m_CharacterTable->Count());
}

TEST_F(RichFontAtlasTest, TheTextFormDecodesSurrogatePairs)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    Ref<System::String> missing;
    // U+1F600 is the pair D83D DE00. The lone D83D after it has no low half, so it must stand as a
    // code of its own and must not swallow the Q that follows.
    EXPECT_FALSE(font->AddCharactersToAtlas(System::String::NewUtf16(u"A\U0001F600\xD83DQ"), &missing));
    // The missing text does not keep the order of the request: Q comes first although the lone
    // surrogate stands before it in the input.
    EXPECT_EQ(u"Q\xD83D", std::u16string(missing->View()));
    EXPECT_EQ((std::vector<uint32_t>{'A', 0x1F600}), Codes(*font));
    EXPECT_TRUE(font->AddCharactersToAtlas(System::String::New("B"), &missing));
    // On success the text form hands back an empty string, where the array form hands back null.
    EXPECT_EQ(u"", std::u16string(missing->View()));
    Ref<System::String> empty = System::String::Empty();
    EXPECT_FALSE(font->AddCharactersToAtlas(empty, &missing));
    EXPECT_EQ(empty.Get(), missing.Get());
}

TEST_F(RichFontAtlasTest, OneCharacterOnDemand)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    font->LoadDefinition();
    Ref<RichCharacterEntry> entry;
    // Each call adds one character and hands back its entry, with the glyph already attached and
    // placed in the atlas.
    ASSERT_TRUE(font->AddDynamicCharacter('A', &entry));
    EXPECT_EQ('A', entry->unicode());
    EXPECT_EQ(1u, entry->glyph()->index());
    EXPECT_EQ(4, entry->glyph()->glyphRect().m_X);
    // A second code point on the same glyph reuses it.
    World().fontEngine.glyphIndexOf['a'] = 1;
    // Code a is mapped to glyph 1, which A already brought in, so a new character is stored but
    // the glyph table stays at one entry.
    ASSERT_TRUE(font->AddDynamicCharacter('a', &entry));
    EXPECT_EQ(1, font->m_GlyphTable->Count());
    EXPECT_EQ((*font->m_GlyphTable)[0].Get(), entry->glyph().Get());

    // A face without the glyph, a face that fails, an unreadable unsized atlas: false.
    EXPECT_FALSE(font->AddDynamicCharacter('Q', &entry));
    // Any face result other than zero used in these tests counts as a failed load; B itself is on
    // the face.
    World().fontEngine.loadResult = 2;
    EXPECT_FALSE(font->AddDynamicCharacter('B', &entry));
    // Set back to zero so that the next failure can only come from the texture.
    World().fontEngine.loadResult = 0;
    Ref<RichFontAsset> locked = DynamicFont("Locked");
    // The atlas of a new dynamic asset has width 0 and must be sized before its first glyph. An
    // unreadable texture stops that step, so one message is logged and the width stays 0.
    World().textureStates[(*locked->m_AtlasTextures)[0].Get()].readable = false;
    World().log.clear();
    EXPECT_FALSE(locked->AddDynamicCharacter('B', &entry));
    EXPECT_EQ(1u, World().log.size());
    EXPECT_EQ(0, Atlas(*locked).width);

    // B was refused above and is not stored yet, so this form must ask the face. The form with one
    // argument looks only at what the asset holds, as the check on A in ClearingTheAtlas shows.
    EXPECT_TRUE(font->ContainsCharacter('B', false));
    EXPECT_EQ(2u, font->GetGlyphIndexFromFont('B'));
    // Index 0 is the answer for a character the face lacks.
    EXPECT_EQ(0u, font->GetGlyphIndexFromFont('Q'));
}

TEST_F(RichFontAtlasTest, OneCharacterWithoutLoadingTheFace)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    EXPECT_TRUE(font->AddCharacterToAtlas('A'));
    EXPECT_TRUE(font->ContainsCharacter('A'));
    // Unlike AddDynamicCharacter, this path does not load the face itself, yet it still sizes an
    // unsized atlas.
    EXPECT_EQ(0, World().fontEngine.CallCount("LoadFontFace"));
    EXPECT_EQ(256, Atlas(*font).width);
    // Present already, a code point the face lacks, a glyph that does not fit.
    EXPECT_TRUE(font->AddCharacterToAtlas('A'));
    EXPECT_EQ(1, font->m_CharacterTable->Count());
    EXPECT_FALSE(font->AddCharacterToAtlas('Q'));
    // Glyph 2 is B, so the face knows the character and only the packing fails.
    World().fontEngine.unpackable.insert(2);
    EXPECT_FALSE(font->AddCharacterToAtlas('B'));
    EXPECT_FALSE(font->ContainsCharacter('B'));
    // Neither table may keep a trace of the failed B, so the glyph count stays at the one glyph of
    // A.
    EXPECT_EQ(1, font->m_GlyphTable->Count());
}

TEST_F(RichFontAtlasTest, AddingAFetchedGlyph)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    // The caller supplies the glyph here, so the method has only to pack, render and register it.
    Ref<NuvroEngine::TextCore::Glyph> glyph = MakeGlyph(1, {0, 0, 10, 12});
    Ref<RichCharacterEntry> entry = font->AddCharacterWithGlyph('A', glyph);
    ASSERT_NE(nullptr, entry.Get());
    EXPECT_EQ((std::vector<uint32_t>{1}), World().fontEngine.rendered);
    EXPECT_EQ(1, Atlas(*font).applies);
    EXPECT_TRUE(font->glyphLookup()->ContainsKey(1));
    // Asking again for the same code returns the stored entry; no second character is made.
    EXPECT_EQ(entry.Get(), font->AddCharacterWithGlyph('A', glyph).Get());
    // The queue of glyphs waiting to be rendered must be empty once the call returns.
    EXPECT_EQ(0, font->m_QueuedGlyphs->Count());

    // A glyph without pixels joins the glyph table unpacked (not the lookup).
    Ref<NuvroEngine::TextCore::Glyph> blank = MakeGlyph(40, {0, 0, 0, 0});
    ASSERT_NE(nullptr, font->AddCharacterWithGlyph(' ', blank).Get());
    // The count is still the one from A, which shows that the blank glyph skipped the packer.
    EXPECT_EQ(1, World().fontEngine.CallCount("TryPackGlyphInAtlas"));
    EXPECT_EQ(2, font->m_GlyphTable->Count());

    World().fontEngine.unpackable.insert(2);
    // A glyph that cannot be packed gives a null entry, and the character is not registered.
    EXPECT_EQ(nullptr, font->AddCharacterWithGlyph('B', MakeGlyph(2)).Get());
    EXPECT_FALSE(font->ContainsCharacter('B'));
}

TEST_F(RichFontAtlasTest, PairAdjustmentsOfAddedGlyphs)
{
    Ref<RichTextSettings> settings = InstallSettings();
    // Only the horizontal advance of the first glyph varies; all other adjustments are zero.
    auto pair = [](uint32_t first, uint32_t second, float advance) {
        return GlyphPairAdjustmentRecord{{first, {0, 0, advance, 0}}, {second, {0, 0, 0, 0}}};
    };
    // The record with both indices 0 ends the list, so the pair (1, 1) behind it must not be read.
    // Before it stand three records with two distinct keys.
    World().fontEngine.pairs = {pair(1, 22, -1.0f), pair(1, 22, -5.0f), pair(22, 1, -2.0f), pair(0, 0, 0.0f), pair(1, 1, -3.0f)};
    // W is put on glyph 22, the index V already has, so the pair records above apply to it.
    World().fontEngine.AddGlyph('W', 22);
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    font->LoadDefinition();
    Ref<RichCharacterEntry> entry;
    ASSERT_TRUE(font->AddDynamicCharacter('A', &entry));
    ASSERT_TRUE(font->AddDynamicCharacter('W', &entry));
    // Two records before the zero record; the doubled key keeps the first.
    const auto& lookup = *font->m_PairAdjustmentTable->m_PairRecordLookup;
    EXPECT_EQ(2, lookup.Count());
    Ref<RichGlyphPairAdjustmentRecord> record;
    // The key holds the second glyph in its high half and the first in its low half, so (22 << 32)
    // | 1 is the pair 1 then 22. The pair 22 then 1, with -2, has the key (1 << 32) | 22. The cast
    // to 64 bits must come before the shift.
    ASSERT_TRUE(font->m_PairAdjustmentTable->m_PairRecordLookup->TryGetValue((uint64_t(22) << 32) | 1u, &record));
    EXPECT_EQ(-1.0f, record->m_FirstAdjustmentRecord.m_GlyphValueRecord.m_XAdvance);
    EXPECT_EQ(font->m_PairAdjustmentTable->m_PairRecords->Count(), lookup.Count());
    EXPECT_EQ(16u, RichFontAsset::glyphIndexBuffer().size());
    // The query passes the glyph indices 1 and 22, and the unused rest of the buffer is zero.
    EXPECT_EQ((std::vector<uint32_t>{1, 22, 0, 0}), std::vector<uint32_t>(World().fontEngine.pairQueries.back().begin(),
                                                                          World().fontEngine.pairQueries.back().begin() + 4));

    // The buffer grows to NextPowerOfTwo(n + 1) once n reaches its length.
    for (uint32_t i = 0; i < 15; ++i)
        font->m_GlyphIndices->Add(100 + i);
    // Two real indices plus fifteen make n = 17, which is past the length of 16, so the buffer
    // grows to NextPowerOfTwo(18) = 32.
    font->RefreshPairAdjustments();
    EXPECT_EQ(32u, RichFontAsset::glyphIndexBuffer().size());

    // Without the switch no pairs are asked for.
    settings->m_refreshPairAdjustmentsOnAdd = false;
    // Counted before B is added, so that an unchanged count proves that no query was made.
    const size_t queries = World().fontEngine.pairQueries.size();
    ASSERT_TRUE(font->AddDynamicCharacter('B', &entry));
    EXPECT_EQ(queries, World().fontEngine.pairQueries.size());
}

TEST_F(RichFontAtlasTest, ClearingTheAtlas)
{
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    Ref<NuvroEngine::Texture2D> second = World().MakeTexture(256, 256);
    // A new array replaces the old one because clearing must be seen to treat the first texture
    // and the later ones differently.
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Texture2D>>> textures = ScriptRuntime::NewArray<Ref<NuvroEngine::Texture2D>>(2);
    (*textures)[0] = (*font->m_AtlasTextures)[0];
    (*textures)[1] = second;
    font->m_AtlasTextures = textures;
    ASSERT_TRUE(font->AddCharactersToAtlas(CodeArray({'A', 'B'})));
    // Added by hand, so that the clear has a pair record to remove.
    font->m_PairAdjustmentTable->m_PairRecords->Add(New<RichGlyphPairAdjustmentRecord>(RichGlyphAdjustmentRecord{1, {}}, RichGlyphAdjustmentRecord{2, {}}));
    font->m_CurrentAtlasIndex = 1;

    // With false the first texture survives and keeps its size. The tables, rectangles and pair
    // records are emptied, and the atlas index returns to 0.
    font->ClearAtlasData(false);
    EXPECT_EQ(0, font->m_CurrentAtlasIndex);
    EXPECT_EQ(0, font->m_GlyphTable->Count());
    EXPECT_EQ(0, font->m_CharacterTable->Count());
    EXPECT_EQ(0, font->m_OccupiedRects->Count());
    EXPECT_EQ(0, font->m_PairAdjustmentTable->m_PairRecords->Count());
    ASSERT_EQ(1, font->m_VacantRects->Count());
    const GlyphRect free = (*font->m_VacantRects)[0];
    // The single free rectangle is one less than the 256 texture in each direction.
    EXPECT_EQ((std::vector<int32_t>{0, 0, 255, 255}), (std::vector<int32_t>{free.m_X, free.m_Y, free.m_Width, free.m_Height}));
    EXPECT_TRUE((*font->m_AtlasTextures)[0]);
    // The reference is still held, but it tests false because the engine object behind it has been
    // destroyed.
    EXPECT_FALSE(second);
    EXPECT_EQ((*font->m_AtlasTextures)[0].Get(), font->atlasTexture().Get());
    EXPECT_FALSE(font->ContainsCharacter('A'));
    // The tab is found although the character table is empty, so the lookup holds entries that are
    // not in the table.
    EXPECT_TRUE(font->ContainsCharacter(9));

    // With true the first texture is shrunk as well, back to the unsized state of a new asset.
    font->ClearAtlasData(true);
    EXPECT_EQ(0, Atlas(*font).width);
}

class RichFontSearchTest : public RichAssetTest
{
protected:
    // Puts the arguments in the order the tests read best and searches fallbacks unless told
    // otherwise. Style 0 with weight 400 is the plain case that leaves the weight table alone.
    Ref<RichCharacterEntry> Find(uint32_t code, const Ref<RichFontAsset>& source, int32_t style, int32_t weight, bool* alternative,
                                 Ref<RichFontAsset>* found, bool fallbacks = true)
    {
        return RichFontAssetSearch::FindCharacter(code, source, fallbacks, style, weight, alternative, found);
    }
    static void AddFallback(const Ref<RichFontAsset>& font, const Ref<RichFontAsset>& fallback)
    {
        // The list is made on first use, since an asset may start without one.
        if (font->m_FallbackFonts.Get() == nullptr)
            font->m_FallbackFonts = New<RichFontAsset::FontList>();
        font->m_FallbackFonts->Add(fallback);
    }
};

TEST_F(RichFontSearchTest, AlternativeTypefacesByWeightAndStyle)
{
    Ref<RichFontAsset> source = StaticFont("Source", {{'A', 1}, {'B', 2}});
    Ref<RichFontAsset> italic = StaticFont("Italic", {{'A', 1}});
    // Holds only Z, so a search for B in bold italic has to go past it.
    Ref<RichFontAsset> boldItalic = StaticFont("Bold italic", {{'Z', 1}});
    (*source->m_WeightVariants)[4].italicTypeface = italic;
    (*source->m_WeightVariants)[7].italicTypeface = boldItalic;
    // Weight 400 upright never reads the weight table.
    (*source->m_WeightVariants)[4].regularTypeface = StaticFont("Never", {{'A', 1}});
    // Starts as true, so that false afterwards proves that the search writes it.
    bool alternative = true;
    Ref<RichFontAsset> found;
    EXPECT_NE(nullptr, Find('A', source, 0, 400, &alternative, &found).Get());
    EXPECT_EQ(source.Get(), found.Get());
    EXPECT_FALSE(alternative);

    // 650 is no weight of the table: index 4, whose italic typeface holds 'A'.
    EXPECT_NE(nullptr, Find('A', source, 2, 650, &alternative, &found).Get());
    // Style 2 is italic. The result names the typeface that holds the character, and the flag
    // tells the caller that it is not the source.
    EXPECT_EQ(italic.Get(), found.Get());
    EXPECT_TRUE(alternative);

    // Bold italic lacks 'B' but the source has it.
    Ref<RichCharacterEntry> entry = Find('B', source, 2 | 1, 700, &alternative, &found);
    ASSERT_NE(nullptr, entry.Get());
    EXPECT_EQ(source.Get(), found.Get());
    // The alternative typeface was tried, but the character came from the source, so the flag must
    // be false.
    EXPECT_FALSE(alternative);
}

TEST_F(RichFontSearchTest, FallbacksAreVisitedOnce)
{
    Ref<RichFontAsset> source = StaticFont("Source", {{'A', 1}});
    Ref<RichFontAsset> first = StaticFont("First", {{'B', 1}});
    Ref<RichFontAsset> second = StaticFont("Second", {{'C', 1}});
    AddFallback(source, first);
    AddFallback(first, second);
    // Closes a loop from first to second and back. Without a record of visited assets the search
    // for Q would not end.
    AddFallback(second, first);
    bool alternative = false;
    Ref<RichFontAsset> found;
    EXPECT_EQ(nullptr, Find('Q', source, 0, 400, &alternative, &found).Get());
    EXPECT_NE(nullptr, Find('C', source, 0, 400, &alternative, &found).Get());
    // C is two steps away, and the asset reported is the one that holds it, not the source or the
    // fallback in between.
    EXPECT_EQ(second.Get(), found.Get());
    // With fallbacks off, only the source is asked.
    EXPECT_EQ(nullptr, Find('C', source, 0, 400, &alternative, &found, false).Get());
    EXPECT_FALSE(source->ContainsCharacter('Q', true));
    EXPECT_TRUE(source->ContainsCharacter('C', true));

    // A fallback list that leads back to the source asks it once more (a dynamic source
    // tries its face each time); the source is never marked visited, yet the walk ends.
    Ref<RichFontAsset> dynamicSource = DynamicFont("Dynamic source");
    AddFallback(dynamicSource, first);
    AddFallback(second, dynamicSource);
    const int32_t loads = World().fontEngine.CallCount("LoadFontFace");
    EXPECT_EQ(nullptr, Find('Q', dynamicSource, 0, 400, &alternative, &found).Get());
    // The face is tried once when the search starts and once more when second leads back to the
    // source. The static assets load no face.
    EXPECT_EQ(loads + 2, World().fontEngine.CallCount("LoadFontFace"));

    // A destroyed fallback is skipped.
    NuvroEngine::DestroyFakeEngineObject(first.Get());
    // The list of the source still holds first, but as a destroyed asset. Since second is
    // reachable only through it, C is no longer found.
    EXPECT_EQ(nullptr, Find('C', source, 0, 400, &alternative, &found).Get());
}

TEST_F(RichFontSearchTest, ADynamicFallbackReceivesTheGlyph)
{
    // This fixture registers no glyphs of its own, so each test that needs the face adds them.
    World().fontEngine.AddGlyph('D', 4);
    Ref<RichFontAsset> source = StaticFont("Source", {{'A', 1}});
    Ref<RichFontAsset> plain = StaticFont("Plain", {{'B', 1}});
    Ref<RichFontAsset> dynamic = DynamicFont("Dynamic");
    AddFallback(source, plain);
    AddFallback(source, dynamic);
    bool alternative = false;
    Ref<RichFontAsset> found;
    Ref<RichCharacterEntry> entry = Find('D', source, 0, 400, &alternative, &found);
    ASSERT_NE(nullptr, entry.Get());
    EXPECT_EQ(dynamic.Get(), found.Get());
    // The search has a side effect: D is now stored in the dynamic fallback, not in the source.
    EXPECT_TRUE(dynamic->ContainsCharacter('D'));
    EXPECT_EQ(4u, entry->glyphIndex());
}

TEST_F(RichFontSearchTest, SearchingAListAndTheSettingsFallbacks)
{
    Ref<RichFontAsset> first = StaticFont("First", {{'A', 1}});
    Ref<RichFontAsset> second = StaticFont("Second", {{'B', 1}});
    Ref<RichFontAsset::FontList> list = New<RichFontAsset::FontList>();
    // A null entry must be passed over without ending the search.
    list->Add(nullptr);
    list->Add(first);
    list->Add(second);
    bool alternative = true;
    Ref<RichFontAsset> found;
    EXPECT_NE(nullptr, RichFontAssetSearch::FindCharacterInList('B', list, true, 0, 400, &alternative, &found).Get());
    EXPECT_EQ(second.Get(), found.Get());
    EXPECT_EQ(nullptr, RichFontAssetSearch::FindCharacterInList('Q', list, true, 0, 400, &alternative, &found).Get());
    // A miss resets the out parameter, so the asset of the previous hit does not linger.
    EXPECT_EQ(nullptr, found.Get());
    EXPECT_EQ(nullptr, RichFontAssetSearch::FindCharacterInList('A', nullptr, true, 0, 400, &alternative, &found).Get());

    // ContainsCharacter goes on to the settings' fallbacks, then its primary font asset.
    Ref<RichTextSettings> settings = InstallSettings();
    settings->m_globalFallbackFontAssets = New<RichFontAsset::FontList>();
    settings->m_globalFallbackFontAssets->Add(first);
    settings->m_primaryFontAsset = second;
    // Source holds only Z and has no fallbacks of its own, so A can come only from the global list
    // and B only from the primary asset.
    Ref<RichFontAsset> source = StaticFont("Source", {{'Z', 1}});
    EXPECT_TRUE(source->ContainsCharacter('A', true));
    EXPECT_TRUE(source->ContainsCharacter('B', true));
    EXPECT_FALSE(source->ContainsCharacter('B', false));

    Ref<RichCharacterEntry> character;
    EXPECT_EQ(second.Get(), RichFallbackLookup::FindAssetWithCharacterInList(list, 'B', &character).Get());
    EXPECT_EQ('B', character->unicode());
    // This lookup stops at the asset and its own fallbacks: A is in the settings' list and is
    // still not found.
    EXPECT_EQ(nullptr, RichFallbackLookup::FindAssetWithCharacter(source, 'A', &character).Get());
}

TEST_F(RichFontSearchTest, FetchingFromTheFace)
{
    World().fontEngine.AddGlyph('A', 1, {10, 12, 1, 10, 11});
    Ref<RichFontAsset> font = DynamicFont("Dynamic");
    Ref<RichCharacterEntry> entry;
    ASSERT_TRUE(RichFontAssetSearch::FetchCharacterFromFace('A', font, &entry));
    EXPECT_TRUE(font->ContainsCharacter('A'));
    EXPECT_FALSE(RichFontAssetSearch::FetchCharacterFromFace('Q', font, &entry));
    // Two fetches have run, one of them a miss, and the engine was initialized only once.
    EXPECT_EQ(1, World().fontEngine.CallCount("InitializeFontEngine"));
    // A is stored by now, and fetching it again succeeds and adds no further initialization.
    ASSERT_TRUE(RichFontAssetSearch::FetchCharacterFromFace('A', font, &entry));
    EXPECT_EQ(1, World().fontEngine.CallCount("InitializeFontEngine"));
    Ref<NuvroEngine::TextCore::Glyph> glyph;
    // This form takes a glyph index, not a code point: 1 is the glyph of A, and 77 is on no glyph
    // of the face.
    EXPECT_TRUE(RichFontAssetSearch::FetchGlyphFromFace(1, font, &glyph));
    EXPECT_EQ(11.0f, glyph->metrics().m_HorizontalAdvance);
    EXPECT_FALSE(RichFontAssetSearch::FetchGlyphFromFace(77, font, &glyph));
}
TEST_F(RichFontSearchTest, AListSearchVisitsEachFallbackOnce)
{
    // Both list entries name the same dynamic fallback: a miss tries its face once.
    Ref<RichFontAsset> shared = DynamicFont("Shared");
    Ref<RichFontAsset> first = StaticFont("First", {{'A', 1}});
    Ref<RichFontAsset> second = StaticFont("Second", {{'B', 1}});
    AddFallback(first, shared);
    AddFallback(second, shared);
    Ref<RichFontAsset::FontList> list = New<RichFontAsset::FontList>();
    list->Add(first);
    list->Add(second);
    bool alternative = false;
    Ref<RichFontAsset> found;
    const int32_t loads = World().fontEngine.CallCount("LoadFontFace");
    EXPECT_EQ(nullptr, RichFontAssetSearch::FindCharacterInList('Q', list, true, 0, 400, &alternative, &found).Get());
    // The record of visited assets spans the whole list: first leads to the shared asset, which
    // loads its face, and second finds it already visited.
    EXPECT_EQ(loads + 1, World().fontEngine.CallCount("LoadFontFace"));
}

} // namespace
