// Character preparation over small font assets (a main font, a fallback with one more
// character, a three-sprite asset): the records it writes, the material entries and
// their quad counts, the buffers and sub-mesh slots it sizes, and the measuring run.

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <string>

#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"

namespace RichText
{
namespace
{
using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;

// The shared fixture for the preparation tests. The main font maps six characters to glyph indices
// 1 to 6 and its only fallback adds 'z', so a test can tell from a glyph index or a material
// pointer which font served a record. SetUp builds the sprite asset without assigning it; the
// tests that need sprites call set_spriteAsset themselves.
class RichTextPrepareTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        settings = InstallSettings();
        font = Font("Main", {{'a', 1}, {'b', 2}, {'A', 3}, {' ', 4}, {0x1F600, 5}, {'<', 6}});
        fallback = Font("Fallback", {{'z', 1}});
        font->m_FallbackFonts->Add(fallback);
        sprites = ThreeSprites("Icons");
        text = World().Make<TestPreparedRichText>("Prepared");
        text->set_font(font);
        text->set_fontSharedMaterial(font->m_Material);
    }
    void TearDown() override
    {
        // The references are dropped before the base class tears down, so none held by the fixture
        // outlives what RichAssetTest set up.
        text = nullptr;
        font = nullptr;
        fallback = nullptr;
        sprites = nullptr;
        settings = nullptr;
        RichAssetTest::TearDown();
    }

    // Gives each font a material of its own, named after it, and an empty fallback list. Comparing
    // material pointers is then enough to show which font a record or entry came from. The face is
    // filled in locally and assigned whole before LoadDefinition runs.
    ScriptRuntime::Ref<RichFontAsset> Font(const std::string& name, const std::vector<CodeAndIndex>& characters)
    {
        ScriptRuntime::Ref<RichFontAsset> asset = StaticFont(name, characters);
        asset->m_Material = World().Make<NuvroEngine::Material>(name + " Material");
        asset->m_FallbackFonts = ScriptRuntime::New<RichFontAsset::FontList>();
        NuvroEngine::TextCore::FaceInfo face{};
        face.m_PointSize = 10;
        face.m_Numbers[kFaceScale] = 1.0f;
        asset->m_FaceInfo = face;
        asset->LoadDefinition();
        return asset;
    }

    // Runs one preparation through ConvertInputText and returns the number of records it made.
    // Tests mostly assert that number before they read Record(i), because a wrong count could send
    // the index past the records.
    int32_t Prepare(std::u16string_view value)
    {
        text->set_text(System::String::NewUtf16(value));
        text->ConvertInputText();
        return text->sizedCharacters;
    }
    // Returns a reference into the component's live array, as Entry and Buffers do, so look
    // records up again after each Prepare instead of keeping the reference.
    const RichCharacterInfo& Record(int32_t i) const { return (*text->textInfo()->characterInfo)[i]; }
    const MaterialReference& Entry(int32_t i) const { return (*text->materialReferences)[i]; }
    const RichMeshInfo& Buffers(int32_t i) const { return (*text->textInfo()->meshInfo)[i]; }
    // Counts the log lines that contain the text. Nothing here clears the log, so the result is a
    // running total: an unchanged number after another Prepare means that no new warning came.
    int32_t Warnings(const std::string& part)
    {
        int32_t count = 0;
        for (const std::string& line : World().log)
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> uploads;
    ScriptRuntime::Ref<RichTextSettings> settings;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<RichFontAsset> fallback;
    ScriptRuntime::Ref<RichSpriteAsset> sprites;
    ScriptRuntime::Ref<TestPreparedRichText> text;
};

TEST_F(RichTextPrepareTest, RecordsOfPlainTexts)
{
    struct Case
    {
        std::u16string source;
        int32_t style;
        std::u16string records;
        int32_t quads;
    };
    // Spaces get records but no quads, so three spaces expect 3 records and a use count of 0. The
    // style values are bits: in these rows 16 turns 'a' into 'A' and 8 turns 'A' into 'a'.
    const Case cases[] = {
        {u"", 0, u"", 0},
        {u"   ", 0, u"   ", 0},
        {u"ab", 0, u"ab", 2},
        {u"a", 16, u"A", 1},
        // Upper case wins over lower case.
        {u"a", 16 | 8, u"A", 1},
        {u"A", 8, u"a", 1},
        {u"a", 32, u"A", 1},
        // An invalid tag is the character '<'.
        {u"<ab", 0, u"<ab", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        text->set_fontStyle(c.style);
        const int32_t count = Prepare(c.source);
        // A wrong count ends the test here, before the loops below index the records and the
        // parsing buffer by it.
        ASSERT_EQ(static_cast<int32_t>(c.records.size()), count);
        std::u16string written;
        for (int32_t i = 0; i < count; ++i)
            written += Record(i).character;
        EXPECT_EQ(c.records, written);
        // The component's own material holds entry 0 even when the text is empty, so the count is
        // 1 in every row.
        EXPECT_EQ(1, text->textInfo()->materialCount);
        EXPECT_EQ(c.quads, Entry(0).useCount);
        // Case styles change the record only: with style 16 the record holds 'A' while the parsing
        // buffer still holds the 'a' of the source.
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(c.source[static_cast<size_t>(i)], (*text->parsingBuffer())[i].unicode);
    }
}

TEST_F(RichTextPrepareTest, EmptyTextMakesBuffersForOneQuadOnTheFirstRun)
{
    EXPECT_EQ(0, Prepare(u""));
    EXPECT_EQ(1, text->textInfo()->materialCount);
    ASSERT_NE(nullptr, Buffers(0).vertices.Get());
    // A first run sizes for one quad more than it counted, so 0 quads give 1 * 4 = 4 vertices.
    EXPECT_EQ(4, Buffers(0).vertices->Length());
}

TEST_F(RichTextPrepareTest, CodeAboveTheBasicPlaneIsFoundWholeAndKeepsItsLowBits)
{
    // The source is a surrogate pair, two UTF-16 units, which must be joined into one code and so
    // into one record.
    ASSERT_EQ(1, Prepare(u"\U0001F600"));
    EXPECT_EQ(char16_t(0xF600), Record(0).character);
    // The record's 16-bit character keeps just 0xF600 of 0x1F600. Glyph index 5, which SetUp gave
    // to the full code, proves that the lookup used the whole value.
    EXPECT_EQ(5u, Record(0).textElement->glyphIndex());
}

TEST_F(RichTextPrepareTest, SpriteTagAndSpriteCodeEachMakeOneSpriteRecord)
{
    text->set_spriteAsset(sprites);
    ASSERT_EQ(3, Prepare(u"a<sprite=1>\uE002"));
    // A sprite's character is 0xE000 plus its index, so the tag for sprite 1 records 0xE001, just
    // as the literal 0xE002 below selects sprite 2.
    EXPECT_EQ(char16_t(0xE001), Record(1).character);
    EXPECT_EQ(1, Record(1).elementType);
    EXPECT_EQ(1, Record(1).index);
    // The record spans the whole tag in the source: "<sprite=1>" is 10 characters long.
    EXPECT_EQ(10, Record(1).stringLength);
    EXPECT_EQ(sprites.Get(), Record(1).spriteAsset.Get());
    EXPECT_EQ(char16_t(0xE002), Record(2).character);
    EXPECT_EQ(1, Record(2).elementType);
    EXPECT_EQ(2, Record(2).spriteIndex);
    EXPECT_EQ(static_cast<RichTextElement*>((*sprites->spriteCharacterTable())[2].Get()), Record(2).textElement.Get());
    EXPECT_EQ(2, text->textInfo()->spriteCount);
    EXPECT_EQ(2, text->textInfo()->materialCount);
    // Both sprites come from the same asset and share entry 1, which therefore counts two quads.
    EXPECT_EQ(2, Entry(1).useCount);
    EXPECT_EQ(1, Record(2).materialReferenceIndex);
    // The text's own entry is back in effect after each sprite.
    EXPECT_EQ(1, Entry(0).useCount);
}

TEST_F(RichTextPrepareTest, FallbackGlyphGetsItsOwnEntryAndTheNextCharacterIsBack)
{
    ASSERT_EQ(3, Prepare(u"aza"));
    EXPECT_EQ(2, text->textInfo()->materialCount);
    EXPECT_EQ(1, Record(1).materialReferenceIndex);
    EXPECT_EQ(fallback.Get(), Record(1).fontAsset.Get());
    EXPECT_EQ(fallback->m_Material.Get(), Record(1).material.Get());
    EXPECT_TRUE(Entry(1).isFallbackMaterial);
    // The fallback's entry keeps its own material for drawing and also names the main font's
    // material, the one it stands in for.
    EXPECT_EQ(font->m_Material.Get(), Entry(1).fallbackMaterial.Get());
    EXPECT_EQ(0, Record(2).materialReferenceIndex);
    EXPECT_EQ(font.Get(), Record(2).fontAsset.Get());
    EXPECT_EQ(2, Entry(0).useCount);
    EXPECT_EQ(1, Entry(1).useCount);
    EXPECT_TRUE(text->slots[1].made);
    EXPECT_EQ(fallback->m_Material->GetInstanceID(), text->slots[1].materialId);
}

TEST_F(RichTextPrepareTest, RecordsPreparedAgainTakeTheNewFontsMaterialsAndGlyphs)
{
    // Each text reuses the records of the one before, with the fonts the other way round.
    for (const std::u16string_view value : {u"aza", u"zaz", u"aza"})
    {
        SCOPED_TRACE(std::string(value.begin(), value.end()));
        ASSERT_EQ(3, Prepare(value));
        for (int32_t i = 0; i < 3; ++i)
        {
            const bool fromFallback = value[i] == u'z';
            const ScriptRuntime::Ref<RichFontAsset>& expected = fromFallback ? fallback : font;
            EXPECT_EQ(expected.Get(), Record(i).fontAsset.Get());
            EXPECT_EQ(expected->m_Material.Get(), Record(i).material.Get());
            // Entry 0 belongs to the component's font before any character is looked at, so the
            // fallback gets index 1 even in "zaz", where its glyph comes first.
            EXPECT_EQ(fromFallback ? 1 : 0, Record(i).materialReferenceIndex);
            ScriptRuntime::Ref<RichCharacterEntry> glyph;
            ASSERT_TRUE(expected->m_CharacterLookup->TryGetValue(value[i], &glyph));
            EXPECT_EQ(static_cast<RichTextElement*>(glyph.Get()), Record(i).textElement.Get());
        }
        EXPECT_EQ(font->m_Material.Get(), Entry(1).fallbackMaterial.Get());
    }
}

TEST_F(RichTextPrepareTest, MissingCharacters)
{
    // The default replacement when the font has it.
    ScriptRuntime::Ref<RichFontAsset> boxes = Font("Boxes", {{'a', 1}, {0x25A1, 2}, {' ', 3}});
    text->set_font(boxes);
    text->set_fontSharedMaterial(boxes->m_Material);
    ASSERT_EQ(1, Prepare(u"q"));
    EXPECT_EQ(char16_t(0x25A1), Record(0).character);
    // Unlike a case style, a replacement is written back into the parsing buffer, so the missing
    // 'q' no longer appears there.
    EXPECT_EQ(0x25A1, (*text->parsingBuffer())[0].unicode);
    EXPECT_EQ(0, Warnings("113"));

    // Nowhere at all: a space and one warning, none while warnings are suppressed.
    text->set_font(font);
    text->set_fontSharedMaterial(font->m_Material);
    ASSERT_EQ(1, Prepare(u"q"));
    EXPECT_EQ(u' ', Record(0).character);
    EXPECT_EQ(32, (*text->parsingBuffer())[0].unicode);
    // The substituted space has a record but, like any space here, adds no quad.
    EXPECT_EQ(0, Entry(0).useCount);
    EXPECT_EQ(1, Warnings("113"));
    settings->m_suppressWarnings = true;
    Prepare(u"q");
    EXPECT_EQ(1, Warnings("113"));
}

TEST_F(RichTextPrepareTest, SixteenThousandThreeHundredEightyFourGlyphsSpillIntoACopy)
{
    ASSERT_EQ(16384, Prepare(std::u16string(16384, u'a')));
    EXPECT_EQ(2, text->textInfo()->materialCount);
    // 16383 quads take 65532 vertices; one more would reach 65536, so the last glyph moves to
    // entry 1, which has a different material object.
    EXPECT_EQ(16383, Entry(0).useCount);
    EXPECT_EQ(1, Entry(1).useCount);
    EXPECT_NE(font->m_Material.Get(), Entry(1).material.Get());
    EXPECT_EQ(1, Record(16383).materialReferenceIndex);
    EXPECT_EQ(0, Record(16382).materialReferenceIndex);
    // The buffer stops at the same limit: 65532 vertices, without the spare quad that a first run
    // otherwise adds.
    EXPECT_EQ(4 * 16384, Buffers(0).vertices->Length() + 4);
}

TEST_F(RichTextPrepareTest, VolumetricEntryCountsNoMoreQuadsThanItsBuffersHold)
{
    text->verticesPerQuad = 8;
    ASSERT_EQ(8192, Prepare(std::u16string(8192, u'a')));
    // With 8 vertices per quad the limit halves: 8191 quads take 65528 vertices, and the 8192nd
    // would bring them to 65536.
    EXPECT_EQ(8191, Entry(0).useCount);
    EXPECT_EQ(1, Entry(1).useCount);
}

TEST_F(RichTextPrepareTest, BufferSizesFollowTheBlockRule)
{
    struct Case
    {
        int32_t quads;
        int32_t bufferQuads;
    };
    // The first run makes buffers for q + 1 quads. Then: growth; more than 1024 spare
    // vertices resize to the block size too (1024 quads in a 1281-quad buffer); growth
    // above 1024 by 256; a shrink; with the reduction switch off no shrink.
    Prepare(u"a");
    EXPECT_EQ(2 * 4, Buffers(0).vertices->Length());
    // Each case starts from the buffer the previous one left, so their order matters. After 3000
    // quads the buffer holds 3256; 2999 quads leave 257 spare, or 1028 vertices, which is over
    // 1024, so it is resized to 2999 + 256 = 3255.
    for (const Case c : {Case{1025, 1281}, Case{1024, 2048}, Case{3000, 3256}, Case{2999, 3255}, Case{1025, 1281}})
    {
        SCOPED_TRACE(c.quads);
        Prepare(std::u16string(static_cast<size_t>(c.quads), u'a'));
        EXPECT_EQ(c.bufferQuads * 4, Buffers(0).vertices->Length());
    }
    text->set_vertexBufferAutoSizeReduction(false);
    Prepare(u"a");
    EXPECT_EQ(1281 * 4, Buffers(0).vertices->Length());
}

TEST_F(RichTextPrepareTest, NineMaterialsGrowTheSlotsAndAShorterTextHidesTheRest)
{
    std::u16string source;
    // The letters 'c' to 'j' are in neither font of SetUp, so each needs its own new fallback:
    // eight entries, plus entry 0 for the main font, make nine.
    for (char16_t c = u'c'; c < u'k'; ++c)
    {
        font->m_FallbackFonts->Add(Font(std::string("Fallback ") + char(c), {{c, 1}}));
        source += c;
    }
    ASSERT_EQ(8, Prepare(source));
    EXPECT_EQ(9, text->textInfo()->materialCount);
    EXPECT_EQ(16u, text->slots.size());
    EXPECT_EQ(9, text->textInfo()->meshInfo->Length());

    Prepare(u"cd");
    EXPECT_EQ(3, text->textInfo()->materialCount);
    EXPECT_FALSE(text->slots[2].hidden);
    for (size_t i = 3; i < 9; ++i)
        EXPECT_TRUE(text->slots[i].hidden) << i;
    // Slots that a shorter text no longer needs are hidden but stay made, and the mesh info array
    // keeps its nine elements.
    EXPECT_TRUE(text->slots[8].made);
    EXPECT_EQ(9, text->textInfo()->meshInfo->Length());
}

TEST_F(RichTextPrepareTest, AMaterialPastTheLastEntryDrawsWithTheLastWithAWarning)
{
    std::u16string source;
    for (char16_t c = 0x4E00; c < 0x4E00 + 33; ++c)
    {
        font->m_FallbackFonts->Add(Font("Fallback " + std::to_string(c), {{c, 1}}));
        source += c;
    }
    ASSERT_EQ(33, Prepare(source));
    EXPECT_EQ(32, text->textInfo()->materialCount);
    EXPECT_EQ(31, Record(31).materialReferenceIndex);
    EXPECT_EQ(31, Record(32).materialReferenceIndex);
    // Entries 1 to 31 serve records 0 to 30. Records 31 and 32 find no free entry and join record
    // 30 on the last one, hence 3 quads and one warning for each of the two.
    EXPECT_EQ(3, Entry(31).useCount);
    EXPECT_EQ(2, Warnings("more than 32 materials"));
}

TEST_F(RichTextPrepareTest, MeasuringRunLeavesCountsAndBuffersAndAsksForAnotherParse)
{
    Prepare(u"a");
    // The array's address is kept to show later that the measuring run neither resized nor
    // replaced it.
    const ScriptRuntime::Array<NuvroEngine::Vector3>* before = Buffers(0).vertices.Get();
    text->m_isCalculatingPreferredValues = true;
    text->set_spriteAsset(sprites);
    EXPECT_EQ(2, Prepare(u"a<sprite=0>"));
    EXPECT_TRUE(text->inputParsingRequired());
    // The run clears the flag itself, so a test that wants another measuring run has to set it
    // again.
    EXPECT_FALSE(text->m_isCalculatingPreferredValues);
    EXPECT_EQ(0, text->textInfo()->spriteCount);
    EXPECT_EQ(1, text->textInfo()->materialCount);
    EXPECT_EQ(before, Buffers(0).vertices.Get());
}
} // namespace
} // namespace RichText
