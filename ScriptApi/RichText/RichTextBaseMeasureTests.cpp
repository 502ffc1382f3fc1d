// The measuring pass over a font whose glyphs all advance 10 units (ascent 8, descent -2)
// at size 10: sizes with margins, tabs, wrapping and its 5 % allowance for justified
// lines, the soft hyphen, auto-sizing and the narrowing of characters before it.

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <string>

#include "ScriptApi/RichText/Fonts/RichKerning.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"

namespace RichText
{
namespace
{
// Each test follows one order: SetUp builds a fresh font and text component, the test sets
// options, Show loads a string and clears the pass records, and a measuring call then fills them.
// Face scale is 1 and point size equals font size, so at size 10 one font unit measures as one
// unit.
class RichTextMeasureTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        InstallSettings();
        // The pairs are character code and glyph index. The kerning test refers to 'a' and 'b' by
        // the indices 1 and 5, so renumbering here breaks it. Characters missing from this list,
        // such as '<', add no width.
        font = StaticFont("Measure", {{'a', 1}, {' ', 2}, {'-', 3}, {0xAD, 4}, {'b', 5}});
        for (int32_t i = 0; i < font->m_GlyphTable->Count(); ++i)
            (*font->m_GlyphTable)[i]->set_metrics(NuvroEngine::TextCore::GlyphMetrics{8, 10, 0, 8, 10});
        NuvroEngine::TextCore::FaceInfo face{};
        face.m_PointSize = 10;
        face.m_Numbers[kFaceScale] = 1.0f;
        face.m_Numbers[kFaceLineHeight] = 10.0f;
        face.m_Numbers[kFaceAscentLine] = 8.0f;
        face.m_Numbers[kFaceDescentLine] = -2.0f;
        face.m_Numbers[kFaceTabWidth] = 10.0f;
        face.m_Numbers[kFaceSubscriptSize] = 0.5f;
        font->m_FaceInfo = face;
        // The definition is loaded only after metrics and face values are in place; a test that
        // changes the font's tables later loads it again.
        font->LoadDefinition();
        text = World().Make<TestRichTextComponent>("Measured");
        text->set_font(font);
        text->set_isOrthographic(true);
        text->set_fontSize(10.0f);
    }
    void TearDown() override
    {
        // Both references are dropped while the base fixture is still up, the component before the
        // font it uses.
        text = nullptr;
        font = nullptr;
        RichAssetTest::TearDown();
    }

    // Converting fills the parsing buffer that measuring reads. The counters are cleared last, so
    // they cover only passes made after this call. Margins, alignment, kerning and the other
    // options are left alone and carry over from one table case to the next.
    void Show(std::u16string_view value)
    {
        text->set_text(System::String::NewUtf16(value));
        text->ConvertInputText();
        text->passes = 0;
        text->passSizes.clear();
    }
    // The auto-size measure the layout system asks for (height within the margin width).
    float AutoSizedHeight(float marginWidth)
    {
        // The width is written straight to the field, without going through set_margin, and the
        // argument-less height query then measures against it.
        text->marginWidth = marginWidth;
        return text->GetPreferredHeight();
    }

    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<TestRichTextComponent> text;
};

TEST_F(RichTextMeasureTest, EmptyTextMeasuresNothingWithOrWithoutMargins)
{
    Show(u"");
    EXPECT_EQ(0.0f, text->GetPreferredSize().x);
    // With text, these margins would add 20 to the width and 10 to the height; with none, even the
    // extra 0.01 seen in the other tests is absent.
    text->set_margin({10, 5, 10, 5});
    const NuvroEngine::Vector2 size = text->GetPreferredSize();
    EXPECT_EQ(0.0f, size.x);
    EXPECT_EQ(0.0f, size.y);
}

TEST_F(RichTextMeasureTest, SizesOfSingleLines)
{
    // Expected sizes are the plain sum plus 0.01. Ten glyphs give 100, and margins of 10 left and
    // right make 120. A left margin of -10 takes nothing off, while a top margin of 3 turns 10
    // into 13. In "a\ta" the first glyph ends at 10, the tab moves on to 20 and the last glyph
    // ends at 30. Of two lines the wider gives the width, 30, and the heights add up to 20.
    const struct
    {
        const char16_t* text;
        NuvroEngine::Vector4 margin;
        float width;
        float height;
    } cases[] = {
        {u"aaaaaaaaaa", {0, 0, 0, 0}, 100.01f, 10.01f},
        {u"aaaaaaaaaa", {10, 0, 10, 0}, 120.01f, 10.01f},
        {u"aaaaaaaaaa", {-10, 3, 0, 0}, 100.01f, 13.01f},
        // A tab goes to the next multiple of its width, a full width from a multiple.
        {u"a\ta", {0, 0, 0, 0}, 30.01f, 10.01f},
        {u"\ta", {0, 0, 0, 0}, 20.01f, 10.01f},
        // Tags take no room; size changes the advance.
        {u"a<size=20>a</size>", {0, 0, 0, 0}, 30.01f, 20.01f},
        {u"aa\naaa", {0, 0, 0, 0}, 30.01f, 20.01f},
    };
    for (const auto& c : cases)
    {
        text->set_margin(c.margin);
        Show(c.text);
        const NuvroEngine::Vector2 size = text->GetPreferredSize();
        EXPECT_FLOAT_EQ(c.width, size.x) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_FLOAT_EQ(c.height, size.y) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST_F(RichTextMeasureTest, SpritesMeasureAtTheFontsAscentOverTheirHeight)
{
    // Sprites 10 tall under an ascent of 8 advance 10 x 0.8 at size 10; they stand on the
    // line as tall as the font at their size, whatever their own scale.
    ScriptRuntime::Ref<RichSpriteAsset> sprites = ThreeSprites("Icons");
    (*sprites->m_SpriteCharacterTable)[2]->m_Scale = 2.0f;
    text->set_spriteAsset(sprites);
    // An unscaled sprite is 8 wide, so one between two letters gives 10 + 8 + 10 = 28. The sprite
    // scaled by 2 is 16 wide but still 10 high, whereas size 20 doubles both numbers.
    const struct
    {
        const char16_t* text;
        float width;
        float height;
    } cases[] = {
        {u"<sprite=0>", 8.01f, 10.01f},
        {u"a<sprite=1>a", 28.01f, 10.01f},
        {u"<sprite=2>", 16.01f, 10.01f},
        {u"<size=20><sprite=0></size>", 16.01f, 20.01f},
        {u"<sprite index=1><sprite name=\"s0\">", 16.01f, 10.01f},
        // Past the asset's three sprites the tag is text; '<' has no glyph here.
        {u"a<sprite=3>a", 20.01f, 10.01f},
    };
    for (const auto& c : cases)
    {
        Show(c.text);
        const NuvroEngine::Vector2 size = text->GetPreferredSize();
        EXPECT_FLOAT_EQ(c.width, size.x) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_FLOAT_EQ(c.height, size.y) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST_F(RichTextMeasureTest, ASpriteWrapsLikeAWord)
{
    text->set_spriteAsset(ThreeSprites("Icons"));
    text->set_enableWordWrapping(true);
    // Three letters and a space take 40 and the sprites 8 each, 56 in total. That fits in 60. In
    // 50 the first sprite would end at 48 but the second at 56, so a second line is needed.
    Show(u"aaa <sprite=0><sprite=0>");
    EXPECT_FLOAT_EQ(10.01f, text->GetPreferredHeight(NuvroEngine::Vector2{60, 1000}));
    EXPECT_FLOAT_EQ(20.01f, text->GetPreferredHeight(NuvroEngine::Vector2{50, 1000}));
}

TEST_F(RichTextMeasureTest, KerningAdjustsPairsOnlyWhenOn)
{
    // a then b: a's advance 2 shorter; b then a: no character spacing for either.
    const auto pair = [&](uint32_t first, uint32_t second, float firstAdvance, float secondAdvance, int32_t flags) {
        ScriptRuntime::Ref<RichGlyphPairAdjustmentRecord> record = ScriptRuntime::New<RichGlyphPairAdjustmentRecord>();
        record->ctor(RichGlyphAdjustmentRecord{first, {0, 0, firstAdvance, 0}}, RichGlyphAdjustmentRecord{second, {0, 0, secondAdvance, 0}});
        record->m_LookupFlags = flags;
        font->m_PairAdjustmentTable->m_PairRecords->Add(record);
    };
    pair(1, 5, -2.0f, 0.0f, 0);
    pair(5, 1, 0.0f, 1.0f, 0x100);
    // The records were added after SetUp had loaded the definition, so it is loaded again before
    // anything is measured.
    font->LoadDefinition();
    text->set_characterSpacing(3.0f);
    // With kerning, "ab" is 10 - 2 + 3 + 10 = 21. For "ba" the 0x100 flag removes the spacing, and
    // the extra 1 on the second glyph does not show because that glyph is last, leaving 20. "aa"
    // has no record and keeps 10 + 3 + 10 = 23.
    const struct
    {
        bool kerning;
        const char16_t* text;
        float width;
    } cases[] = {
        // The last glyph counts its advance only: 10 + 3, then 10.
        {false, u"ab", 23.01f},
        {true, u"ab", 21.01f},
        {true, u"ba", 20.01f},
        {true, u"aa", 23.01f},
    };
    for (const auto& c : cases)
    {
        text->set_enableKerning(c.kerning);
        Show(c.text);
        EXPECT_FLOAT_EQ(c.width, text->GetPreferredSize().x) << c.kerning << " " << std::string(c.text, c.text + 2);
    }
}

TEST_F(RichTextMeasureTest, WithoutFontAWarningNamesTheComponent)
{
    Show(u"aaa");
    // The font is removed only after Show has converted the text, and directly in the field, so
    // the measuring call itself meets the null font.
    text->m_fontAsset = nullptr;
    const NuvroEngine::Vector2 size = text->MeasurePreferredSize(10.0f, {100, 100}, true);
    EXPECT_EQ(0.0f, size.x);
    EXPECT_EQ(0.0f, size.y);
    // Exactly one entry is required, and the assertion stops the test before the next line could
    // index an empty log.
    ASSERT_EQ(1u, World().log.size());
    EXPECT_NE(std::string::npos, World().log[0].find(std::to_string(text->GetInstanceID()))) << World().log[0];
}

TEST_F(RichTextMeasureTest, JustifiedAndFlushLinesMayRunFivePercentWider)
{
    text->set_enableWordWrapping(true);
    // The text is 100 wide in a width of 96. Five percent more gives 100.8, so alignments 264 and
    // 272 keep one line while 257 and 258 need two. There is no space in the text, so the break
    // falls inside the word.
    const struct
    {
        int32_t alignment;
        float height;
    } cases[] = {{257, 20.01f}, {258, 20.01f}, {264, 10.01f}, {272, 10.01f}};
    for (const auto& c : cases)
    {
        text->set_alignment(c.alignment);
        Show(u"aaaaaaaaaa");
        EXPECT_FLOAT_EQ(c.height, text->GetPreferredHeight(NuvroEngine::Vector2{96, 1000})) << c.alignment;
    }
}

TEST_F(RichTextMeasureTest, WrappingBreaksAtTheLastSpace)
{
    text->set_enableWordWrapping(true);
    // The whole text is 110 wide, with words ending at 30, 70 and 110. A width of 45 holds one
    // word per line, 75 holds two and 115 holds all three.
    Show(u"aaa aaa aaa");
    EXPECT_FLOAT_EQ(30.01f, text->GetPreferredHeight(NuvroEngine::Vector2{45, 1000}));
    EXPECT_FLOAT_EQ(20.01f, text->GetPreferredHeight(NuvroEngine::Vector2{75, 1000}));
    EXPECT_FLOAT_EQ(10.01f, text->GetPreferredHeight(NuvroEngine::Vector2{115, 1000}));
}

TEST_F(RichTextMeasureTest, ASoftHyphenAtTheWrapBecomesVisible)
{
    text->set_enableWordWrapping(true);
    // The literal is split because a hex escape takes every hex digit that follows it, and 'a' is
    // one; joined, the letters would become part of the character code.
    Show(u"aaaa\xAD" u"aaaa");
    // The returned height is ignored; what counts is the state the call leaves behind. Four
    // letters end at 40 and a fifth would end at 50, past 45, so the break comes at the soft
    // hyphen.
    text->GetPreferredHeight(NuvroEngine::Vector2{45, 1000});
    EXPECT_TRUE(text->isTextTruncated());
    // Measuring rewrites the parsing buffer: index 4, the soft hyphen after four letters, now
    // holds '-'. The changed text is measured again, hence at least two passes. Call Show again
    // before measuring the original string.
    EXPECT_EQ(u'-', (*text->parsingBuffer())[4].unicode);
    EXPECT_GE(text->passes, 2);
}

TEST_F(RichTextMeasureTest, AutoSizingThatFitsAtTheMaximumStaysThere)
{
    text->set_enableAutoSizing(true);
    text->set_fontSizeMin(10.0f);
    text->set_fontSizeMax(40.0f);
    Show(u"aaaa");
    // Four letters at size 40 are 160 wide, which fits in 200, so the first pass already settles
    // the size.
    EXPECT_FLOAT_EQ(40.01f, AutoSizedHeight(200.0f));
    EXPECT_EQ(40.0f, text->currentFontSize);
    EXPECT_EQ(1, text->passes);
}

TEST_F(RichTextMeasureTest, AutoSizingThatNeverFitsStopsAtTheMinimumOrAfterTwentyOnePasses)
{
    text->set_enableAutoSizing(true);
    text->set_fontSizeMin(10.0f);
    text->set_fontSizeMax(40.0f);
    Show(u"aaaa");
    // Even at the minimum size the text is 40 wide, so no size can fit in 5. The search may end by
    // reaching the minimum or by running out of passes, so the checks allow a size just above 10.
    AutoSizedHeight(5.0f);
    EXPECT_LE(text->autoSizePasses(), 21);
    EXPECT_GE(text->currentFontSize, 10.0f);
    EXPECT_LT(text->currentFontSize, 10.1f);
    // Sizes are searched in twentieths, downward by halves.
    ASSERT_GE(text->passSizes.size(), 3u);
    // Each step goes halfway to the minimum: from 40 to (40 + 10) / 2 = 25, then to (25 + 10) / 2
    // = 17.5.
    EXPECT_EQ(40.0f, text->passSizes[0]);
    EXPECT_EQ(25.0f, text->passSizes[1]);
    EXPECT_EQ(17.5f, text->passSizes[2]);
}

TEST_F(RichTextMeasureTest, CharactersNarrowInHundredthsBeforeTheSizeShrinks)
{
    text->set_enableAutoSizing(true);
    text->set_fontSizeMin(10.0f);
    text->set_fontSizeMax(40.0f);
    // The limit is given in percent, while characterWidthDelta reports a fraction: 20 here is 0.2
    // there.
    text->set_characterWidthAdjustment(20.0f);
    Show(u"aaaa");
    // 160 wide at 40: 150 needs 7 % narrower characters, reached in 0.01 steps.
    AutoSizedHeight(150.0f);
    // At 6 % the text is still 150.4 wide; at 7 % it is 148.8 and fits. Passes at 0 to 7 % make
    // eight, all at size 40.
    EXPECT_NEAR(0.07f, text->characterWidthDelta(), 1e-5f);
    EXPECT_EQ(40.0f, text->currentFontSize);
    EXPECT_EQ(8, text->passes);

    // 100 would need 38 %: the narrowing stops at 20 % and the size shrinks.
    Show(u"aaaa");
    AutoSizedHeight(100.0f);
    EXPECT_NEAR(0.2f, text->characterWidthDelta(), 1e-5f);
    EXPECT_LT(text->currentFontSize, 40.0f);
    // Narrowing starts from zero again for the new text. Indices 0 to 20 are the passes at 0 to 20
    // %, all at size 40; the last still gives 128, over 100, so index 21 is the first with a
    // smaller size.
    EXPECT_EQ(40.0f, text->passSizes[20]);
    EXPECT_LT(text->passSizes[21], 40.0f);
}
} // namespace
} // namespace RichText
