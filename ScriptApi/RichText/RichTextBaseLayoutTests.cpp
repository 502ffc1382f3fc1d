// The layout pass over a monospaced font whose glyphs are 10 units square and advance 10
// (ascent 8, descent -2, line height 10) at size 10 in a rectangle around the origin:
// the pass's entry and restarts, case and scale, tabs, wrapping and line records,
// overflow and the auto-size search, alignment, the second UV set, words and totals.

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"

namespace RichText
{
namespace
{
int32_t s_regenerated = 0;
void CountRegeneration(ScriptRuntime::Ref<NuvroEngine::Object>) { ++s_regenerated; }

class RichTextLayoutTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        InstallSettings();
        std::vector<CodeAndIndex> characters;
        uint32_t index = 1;
        for (char16_t c : std::u16string(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -'<>._\t\n\u00A0\u00AD\u2026\u4E00\u4E01\u3002"))
            characters.push_back({c, index++});
        font = StaticFont("Mono", characters);
        for (int32_t i = 0; i < font->m_GlyphTable->Count(); ++i)
            (*font->m_GlyphTable)[i]->set_metrics(NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10});
        NuvroEngine::TextCore::FaceInfo face{};
        face.m_PointSize = 10;
        face.m_Numbers[kFaceScale] = 1.0f;
        face.m_Numbers[kFaceLineHeight] = 10.0f;
        face.m_Numbers[kFaceAscentLine] = 8.0f;
        face.m_Numbers[kFaceCapLine] = 7.0f;
        face.m_Numbers[kFaceDescentLine] = -2.0f;
        face.m_Numbers[kFaceTabWidth] = 10.0f;
        face.m_Numbers[kFaceSubscriptSize] = 0.5f;
        face.m_Numbers[kFaceUnderlineOffset] = -1.0f;
        face.m_Numbers[kFaceStrikethroughOffset] = 3.0f;
        font->m_FaceInfo = face;
        font->m_TabMultiple = 4;
        font->m_Material = World().Make<NuvroEngine::Material>("Mono Material");
        font->LoadDefinition();
        text = World().Make<TestPreparedRichText>("Laid out");
        text->set_font(font);
        text->set_fontSharedMaterial(font->m_Material);
        text->set_isOrthographic(true);
        text->set_fontSize(10.0f);
        text->set_enableWordWrapping(false);
        text->FindLineGlyphs(font);
        RichTextEvents::ResetForTests();
        s_regenerated = 0;
        RichTextEvents::TextRegenerated().Add(RichTextEvents::TextRegeneratedList::Callback(&CountRegeneration));
    }
    void TearDown() override
    {
        RichTextEvents::ResetForTests();
        text = nullptr;
        font = nullptr;
        RichAssetTest::TearDown();
    }

    // Lays the text out in a rectangle of the size around the origin.
    void Layout(std::u16string_view value, float width = 100.0f, float height = 50.0f)
    {
        text->set_rectSize(NuvroEngine::Vector2{width, height});
        text->marginWidth = width;
        text->m_marginHeight = height;
        text->set_text(System::String::NewUtf16(value));
        text->layoutSizes.clear();
        text->hooks.clear();
        text->RegenerateLayout();
    }
    RichTextInfo& Info() { return *text->textInfo(); }
    const RichCharacterInfo& Record(int32_t i) { return (*Info().characterInfo)[i]; }
    const RichLineInfo& Line(int32_t i) { return (*Info().lineInfo)[i]; }
    std::u16string Records()
    {
        std::u16string laidOut;
        for (int32_t i = 0; i < Info().characterCount; ++i)
            laidOut += Record(i).character;
        return laidOut;
    }
    // The laid-out characters line by line, "|" between lines.
    std::u16string Lines()
    {
        std::u16string lines;
        for (int32_t l = 0; l < Info().lineCount; ++l)
        {
            if (l > 0)
                lines += u'|';
            for (int32_t i = Line(l).firstCharacterIndex; i <= Line(l).lastCharacterIndex; ++i)
                lines += Record(i).character;
        }
        return lines;
    }

    std::vector<std::string> uploads;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<TestPreparedRichText> text;
};

TEST_F(RichTextLayoutTest, EmptyTextsClearTheMeshAndMeasureNothing)
{
    for (const std::u16string source : {u"", u"<b></b>"})
    {
        SCOPED_TRACE(std::string(source.begin(), source.end()));
        s_regenerated = 0;
        Layout(source);
        EXPECT_EQ(std::vector<std::string>{"ClearTextMesh true"}, text->hooks);
        EXPECT_EQ(0.0f, text->m_preferredWidth);
        EXPECT_EQ(1, s_regenerated);
        EXPECT_EQ(0, Info().characterCount);
    }
}

TEST_F(RichTextLayoutTest, LessThanSignsThatStartNoTagAreCharacters)
{
    text->set_richText(false);
    Layout(u"<b>");
    EXPECT_EQ(u"<b>", Records());
    EXPECT_TRUE(Record(0).isVisible);
    text->set_richText(true);
    Layout(u"<zz>a");
    EXPECT_EQ(u"<zz>a", Records());
    EXPECT_EQ(5 * 4, (*Info().meshInfo)[0].vertexCount);
}

TEST_F(RichTextLayoutTest, HiddenLeadingCharactersTakeNoRoom)
{
    text->set_firstVisibleCharacter(3);
    Layout(u"abcdef");
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(char16_t(0x200B), Record(i).character);
        EXPECT_FALSE(Record(i).isVisible);
    }
    EXPECT_EQ(-50.0f, Record(3).bottomLeft.x);
    EXPECT_EQ(u'd', Record(3).character);
}

TEST_F(RichTextLayoutTest, CaseStylesAndTheScaleOfAUnit)
{
    text->set_fontStyle(16);
    Layout(u"a");
    EXPECT_EQ(u'A', Record(0).character);

    text->set_fontStyle(32);
    Layout(u"aB");
    EXPECT_EQ(u"AB", Records());
    EXPECT_FLOAT_EQ(0.8f, Record(0).scale);
    EXPECT_FLOAT_EQ(1.0f, Record(1).scale);

    // Not orthographic, the base lays out ten times smaller.
    text->set_fontStyle(0);
    text->set_isOrthographic(false);
    Layout(u"ab");
    EXPECT_FLOAT_EQ(0.1f, Record(0).scale);
    EXPECT_FLOAT_EQ(1.0f, Record(1).topRight.x - Record(1).bottomLeft.x);
}

TEST_F(RichTextLayoutTest, TabsStopAtMultiplesOfTheTabWidth)
{
    struct Case
    {
        std::u16string source;
        float spacing;
        float advance;
    };
    // T = tab width 10 x multiple 4 at scale 1: 0 -> 40, 40 -> 80, 41 -> 80.
    for (const Case& c : {Case{u"\t", 0.0f, 40.0f}, Case{u"aaaa\t", 0.0f, 80.0f}, Case{u"aaaa\t", 0.25f, 80.0f}})
    {
        SCOPED_TRACE(c.spacing);
        text->set_characterSpacing(c.spacing);
        Layout(c.source, 200.0f);
        const RichCharacterInfo& tab = Record(Info().characterCount - 1);
        EXPECT_EQ(c.advance, tab.xAdvance - (-100.0f));
        EXPECT_FALSE(tab.isVisible);
    }
}

TEST_F(RichTextLayoutTest, SoftHyphenInsideALineTakesNoRoomAndIsNotAVisibleCharacter)
{
    Layout(u"a\u00ADb");
    EXPECT_EQ(Record(0).xAdvance, Record(1).xAdvance);
    EXPECT_EQ(Record(1).bottomLeft.x, Record(1).topRight.x);
    EXPECT_EQ(2, Line(0).visibleCharacterCount);
}

TEST_F(RichTextLayoutTest, WrappingBreaksAtBreakPoints)
{
    struct Case
    {
        std::u16string source;
        float width;
        std::u16string lines;
    };
    const Case cases[] = {
        // After the space; the space stays on the first line.
        {u"abc def", 50.0f, u"abc |def"},
        // A word longer than the line breaks between characters.
        {u"abcdefgh", 50.0f, u"abcde|fgh"},
        // Never at a no-break space.
        {u"xx a\u00A0b", 45.0f, u"xx |a\u00A0b"},
        // Between two ideographs, unless the second may not start a line.
        {u"\u4E00\u4E01\u4E00", 25.0f, u"\u4E00\u4E01|\u4E00"},
        // A final line feed closes its line without an empty one after it.
        {u"ab\n", 100.0f, u"ab\n"},
        {u"ab\ncd", 100.0f, u"ab\n|cd"},
    };
    text->set_enableWordWrapping(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        Layout(c.source, c.width);
        EXPECT_EQ(c.lines, Lines());
    }
    Layout(u"abc def", 50.0f);
    EXPECT_EQ(4, Line(0).characterCount);
    EXPECT_EQ(2, Line(0).lastVisibleCharacterIndex);
    EXPECT_EQ(-25.0f, Record(4).bottomLeft.x);
}

TEST_F(RichTextLayoutTest, SoftHyphenAtTheBreakBecomesAHyphenAndTheTextIsLaidOutAgain)
{
    text->set_enableWordWrapping(true);
    Layout(u"abcd\u00ADefgh", 50.0f);
    EXPECT_EQ(0x2D, (*text->parsingBuffer())[4].unicode);
    EXPECT_EQ(u"abcd-|efgh", Lines());
    EXPECT_EQ(2u, text->layoutSizes.size());
}

TEST_F(RichTextLayoutTest, LineRecordsGrowByTheBlockRule)
{
    std::u16string source;
    for (int32_t i = 0; i < 1025; ++i)
        source += u"a\n";
    Layout(source, 100.0f, 1.0e6f);
    EXPECT_EQ(1025, Info().lineCount);
    EXPECT_EQ(2048, Info().lineInfo->Length());
    for (int32_t i = 0; i < 1024; ++i)
        source += u"a\n";
    Layout(source, 100.0f, 1.0e6f);
    EXPECT_EQ(2049, Info().lineCount);
    EXPECT_EQ(2304, Info().lineInfo->Length());
}

TEST_F(RichTextLayoutTest, AutoSizeSearchesInTwentiethsAndStopsWithinTheBounds)
{
    text->set_fontSize(40.0f);
    text->set_enableAutoSizing(true);
    text->set_fontSizeMin(10.0f);
    text->set_fontSizeMax(40.0f);
    // Fits at 40: one pass and no growth.
    Layout(u"ab", 100.0f, 100.0f);
    EXPECT_EQ(std::vector<float>{40.0f}, text->layoutSizes);

    // Ten characters fit below 22.3 in a width of 222.7.
    Layout(u"abcdefghij", 222.7f, 100.0f);
    const std::vector<float> expected{40.0f, 25.0f, 17.5f, 21.25f, 23.15f, 22.2f, 22.7f, 22.45f, 22.35f, 22.3f, 22.25f, 22.3f, 22.25f};
    ASSERT_EQ(expected.size(), text->layoutSizes.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(expected[i], text->layoutSizes[i]) << i;
    EXPECT_FLOAT_EQ(22.25f, text->fontSize());
    EXPECT_EQ(10, Info().characterCount);
}

TEST_F(RichTextLayoutTest, AutoSizeNarrowsCharactersBeforeShrinking)
{
    text->set_enableAutoSizing(true);
    text->set_fontSizeMin(5.0f);
    text->set_fontSizeMax(10.0f);
    text->set_characterWidthAdjustment(10.0f);
    Layout(u"abcdefghij", 95.0f, 100.0f);
    // Five narrowing passes (to 0.95 of the width) and the size stays.
    EXPECT_FLOAT_EQ(0.05f, text->characterWidthDelta());
    EXPECT_FLOAT_EQ(10.0f, text->fontSize());
}

TEST_F(RichTextLayoutTest, JustifiedLinesMayRunFivePercentWide)
{
    text->set_alignment(264);
    Layout(u"abcdefghij", 96.0f);
    EXPECT_EQ(1, Info().lineCount);
    EXPECT_TRUE(Record(9).isVisible);
    text->set_alignment(257);
    text->set_overflowMode(3);
    Layout(u"abcdefghij", 96.0f);
    EXPECT_FALSE(Record(9).isVisible);
}

TEST_F(RichTextLayoutTest, CutTextIsLaidOutWholeWhenItsRectGrows)
{
    text->set_enableWordWrapping(true);
    text->set_overflowMode(3);
    Layout(u"ab cd ef", 30.0f, 25.0f);
    EXPECT_EQ(u"ab |cd ", Lines());
    EXPECT_TRUE(text->m_isTextTruncated);
    Layout(u"ab cd ef", 100.0f, 50.0f);
    EXPECT_EQ(u"ab cd ef", Lines());
    // A single line that overflows vertically is cleared.
    Layout(u"ab", 100.0f, 5.0f);
    EXPECT_EQ(std::vector<std::string>{"ClearTextMesh false"}, text->hooks);
}

TEST_F(RichTextLayoutTest, EllipsisReplacesTheLastCharacterThatFits)
{
    text->set_overflowMode(1);
    Layout(u"abcdefgh", 50.0f);
    EXPECT_EQ(u"abcd\u2026", Records());
    EXPECT_EQ(0x2026, (*text->parsingBuffer())[4].unicode);
}

TEST_F(RichTextLayoutTest, HorizontalAlignment)
{
    struct Case
    {
        int32_t alignment;
        float firstLeft;
    };
    // Width 100, six characters (60 wide), margin 0, rectangle from -50.
    for (const Case c : {Case{257, -50.0f}, Case{258, -30.0f}, Case{260, -10.0f}, Case{259, 0.0f}})
    {
        SCOPED_TRACE(c.alignment);
        text->set_alignment(c.alignment);
        Layout(u"aaaaaa");
        // Line widths carry the layout's 0.0001 of slack.
        EXPECT_NEAR(c.firstLeft, Record(0).bottomLeft.x, 0.001f);
    }
    // 259 names no horizontal part: anchor (0, 0, 0), so the first baseline is at 0.
    EXPECT_EQ(0.0f, Record(0).baseLine);
}

TEST_F(RichTextLayoutTest, JustifiedSpreadsAllButParagraphEndsAndFlushSpreadsEvery)
{
    // A rectangle 60 wide from -30; with the ratio 0 the whole gap goes to the spaces.
    text->set_enableWordWrapping(true);
    text->set_wordWrappingRatios(0.0f);
    text->set_alignment(264);
    Layout(u"ab c\nab c de fg", 60.0f, 100.0f);
    ASSERT_EQ(u"ab c\n|ab c |de fg", Lines());
    // Ends of a paragraph and of the text stay; the wrapped line ends at the width.
    EXPECT_NEAR(10.0f, Record(3).topRight.x, 0.001f);
    EXPECT_NEAR(30.0f, Record(Line(1).lastVisibleCharacterIndex).topRight.x, 0.001f);
    EXPECT_NEAR(-10.0f, Record(Line(1).firstCharacterIndex + 1).topRight.x, 0.001f);
    EXPECT_NEAR(20.0f, Record(Line(2).lastVisibleCharacterIndex).topRight.x, 0.001f);

    text->set_alignment(272);
    Layout(u"ab c\nde fg", 60.0f, 100.0f);
    EXPECT_NEAR(30.0f, Record(3).topRight.x, 0.001f);
    EXPECT_NEAR(30.0f, Record(9).topRight.x, 0.001f);

    // With the ratio 1 the gap goes to the characters.
    text->set_wordWrappingRatios(1.0f);
    Layout(u"ab c\nde fg", 60.0f, 100.0f);
    EXPECT_NEAR(30.0f, Record(9).topRight.x, 0.001f);
    EXPECT_NEAR(-10.0f + 10.0f / 3.0f, Record(6).topRight.x, 0.001f);
}

TEST_F(RichTextLayoutTest, RecordsPastTheVisibleLimitKeepTheirPlaceButDrawNothing)
{
    text->set_maxVisibleCharacters(2);
    Layout(u"abcd");
    EXPECT_EQ(8, (*Info().meshInfo)[0].vertexCount);
    EXPECT_EQ(-30.0f, Record(2).bottomLeft.x);
    EXPECT_FALSE(Record(2).isVisible);
    EXPECT_EQ(0.0f, Record(2).vertexBottomLeft.position.x);
}

TEST_F(RichTextLayoutTest, SecondUvPerCharacterPacksTheCorners)
{
    Layout(u"a");
    const RichCharacterInfo& a = Record(0);
    EXPECT_EQ(0.0f, a.vertexBottomLeft.uv2.x);
    EXPECT_EQ(511.0f, a.vertexTopLeft.uv2.x);
    EXPECT_EQ(2093567.0f, a.vertexTopRight.uv2.x);
    EXPECT_EQ(2093056.0f, a.vertexBottomRight.uv2.x);
    EXPECT_EQ(1.0f, a.vertexBottomLeft.uv2.y);
    // Synthetic bold carries a negative scale.
    text->set_fontStyle(1);
    Layout(u"a");
    EXPECT_LT(Record(0).vertexTopRight.uv2.y, 0.0f);
}

TEST_F(RichTextLayoutTest, SecondUvPerLineShiftsEachLine)
{
    text->set_horizontalMapping(1);
    text->set_mappingUvLineOffset(0.25f);
    Layout(u"a\na\na\na\na", 100.0f, 100.0f);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f};
    for (int32_t l = 0; l < 5; ++l)
        EXPECT_EQ(std::trunc(expected[l] * 511.0f) * 4096.0f, Record(2 * l).vertexBottomLeft.uv2.x) << l;
}

TEST_F(RichTextLayoutTest, WordsAndTheWordCount)
{
    struct Case
    {
        std::u16string source;
        std::vector<std::pair<int32_t, int32_t>> words;
        int32_t wordCount;
    };
    const Case cases[] = {
        {u" ab", {{0, -1}, {1, 2}}, 2},
        {u"don't", {{0, 4}}, 1},
        {u"dont' x", {{0, 3}, {6, 6}}, 2},
        {u"...", {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        Layout(c.source);
        EXPECT_EQ(c.wordCount, Info().wordCount);
        for (size_t w = 0; w < c.words.size(); ++w)
        {
            EXPECT_EQ(c.words[w].first, (*Info().wordInfo)[w].firstCharacterIndex) << w;
            EXPECT_EQ(c.words[w].second, (*Info().wordInfo)[w].lastCharacterIndex) << w;
        }
    }
}

TEST_F(RichTextLayoutTest, UnderlinesEndAtTheLastVisibleCharacter)
{
    // One character: one line strip of 12 vertices after its quad.
    Layout(u"<u>a</u>");
    EXPECT_EQ(4 + 12, (*Info().meshInfo)[0].vertexCount);
    // Trailing spaces are not underlined; a colour change splits the line.
    Layout(u"<u>ab  </u>");
    EXPECT_EQ(8 + 12, (*Info().meshInfo)[0].vertexCount);
    EXPECT_EQ(-30.0f, (*(*Info().meshInfo)[0].vertices)[8 + 11].x);
    Layout(u"<u>a<u color=#FF0000>b</u></u>");
    EXPECT_EQ(8 + 24, (*Info().meshInfo)[0].vertexCount);
}

TEST_F(RichTextLayoutTest, TotalsAndTheReversedQuadOrder)
{
    Layout(u"abcde");
    EXPECT_EQ(5, Info().characterCount);
    EXPECT_EQ(1, Info().lineCount);
    EXPECT_EQ(1, Info().pageCount);
    EXPECT_EQ(1, s_regenerated);
    text->set_geometrySortingOrder(1);
    Layout(u"abcde");
    const ScriptRuntime::Array<NuvroEngine::Vector3>& positions = *(*Info().meshInfo)[0].vertices;
    EXPECT_EQ(-10.0f, positions[0].x);
    EXPECT_EQ(-20.0f, positions[4].x);
    EXPECT_EQ(-30.0f, positions[8].x);
    EXPECT_EQ(-50.0f, positions[16].x);
}

TEST_F(RichTextLayoutTest, MoreThanTwentySizePassesDrawNothing)
{
    text->set_fontSize(100000.0f);
    text->set_enableAutoSizing(true);
    text->set_fontSizeMin(0.05f);
    text->set_fontSizeMax(100000.0f);
    s_regenerated = 0;
    // Two characters fit below 50: halving from 100000 and then closing in takes more
    // than 20 passes.
    Layout(u"ab", 100.0f, 1.0e6f);
    EXPECT_EQ(21u, text->layoutSizes.size());
    EXPECT_EQ(0, s_regenerated);
}
TEST_F(RichTextLayoutTest, PagesShowOnlyTheDisplayedPage)
{
    text->set_overflowMode(5);
    text->set_pageToDisplay(2);
    // Two lines fit in a height of 25, so c and d move to the second page.
    Layout(u"a\nb\nc\nd", 100.0f, 25.0f);
    EXPECT_EQ(2, Info().pageCount);
    EXPECT_EQ(1, Record(4).pageNumber);
    EXPECT_EQ(0, Record(2).pageNumber);
    EXPECT_FALSE(Record(0).isVisible);
    EXPECT_TRUE(Record(4).isVisible);
    EXPECT_EQ(8, (*Info().meshInfo)[0].vertexCount);
    // The page's first line stands where the text's first line stands.
    text->set_pageToDisplay(1);
    Layout(u"a\nb\nc\nd", 100.0f, 25.0f);
    const float firstTop = Record(0).topLeft.y;
    text->set_pageToDisplay(2);
    Layout(u"a\nb\nc\nd", 100.0f, 25.0f);
    EXPECT_EQ(firstTop, Record(4).topLeft.y);
}

TEST_F(RichTextLayoutTest, HighlightsAndStrikethroughsSplitWhereTheyChange)
{
    // Two highlight colours: two quads after the four glyphs, the first ending where the
    // second colour starts.
    Layout(u"<mark=#FF000080>ab</mark><mark=#00FF0080>cd</mark>");
    const RichMeshInfo& buffers = (*Info().meshInfo)[0];
    EXPECT_EQ(16 + 8, buffers.vertexCount);
    EXPECT_EQ(-30.0f, (*buffers.vertices)[16 + 2].x);
    EXPECT_EQ(-30.0f, (*buffers.vertices)[20 + 0].x);
    // A strike-through across a size change is two segments; an underline stays one.
    Layout(u"<s>a<size=20>b</size></s>");
    EXPECT_EQ(8 + 24, (*Info().meshInfo)[0].vertexCount);
    Layout(u"<u>a<size=20>b</size></u>");
    EXPECT_EQ(8 + 12, (*Info().meshInfo)[0].vertexCount);
}

TEST_F(RichTextLayoutTest, LinkedOverflowHandsTheRestOnToTheLinkedText)
{
    ScriptRuntime::Ref<TestPreparedRichText> next = World().Make<TestPreparedRichText>("Linked");
    next->set_font(font);
    next->set_fontSharedMaterial(font->m_Material);
    next->set_isOrthographic(true);
    next->set_fontSize(10.0f);
    next->set_enableWordWrapping(false);
    next->FindLineGlyphs(font);
    text->set_overflowMode(6);
    text->set_linkedTextComponent(next);
    // Two lines fit in a height of 25: this text keeps "a", "b" and their line feeds, the
    // linked one is given the whole text, shown from "c", and rebuilt.
    Layout(u"a\nb\nc\nd", 100.0f, 25.0f);
    EXPECT_EQ(u"a\n|b\n", Lines());
    EXPECT_TRUE(text->m_isTextTruncated);
    EXPECT_EQ("a\nb\nc\nd", System::String::Utf8Of(next->text()));
    EXPECT_EQ(4, next->firstVisibleCharacter());
    EXPECT_NE(std::find(next->hooks.begin(), next->hooks.end(), "RebuildMeshNow"), next->hooks.end());
    const float firstTop = Record(0).topLeft.y;

    // Laid out in the same rectangle, "c" stands where this text's first line stands.
    next->set_rectSize(NuvroEngine::Vector2{100.0f, 25.0f});
    next->marginWidth = 100.0f;
    next->m_marginHeight = 25.0f;
    next->RegenerateLayout();
    const RichTextInfo& linked = *next->textInfo();
    ASSERT_GE(linked.characterCount, 7);
    EXPECT_EQ(u'c', (*linked.characterInfo)[4].character);
    EXPECT_FALSE((*linked.characterInfo)[0].isVisible);
    EXPECT_TRUE((*linked.characterInfo)[4].isVisible);
    EXPECT_EQ(-50.0f, (*linked.characterInfo)[4].bottomLeft.x);
    EXPECT_EQ(firstTop, (*linked.characterInfo)[4].topLeft.y);

    // When not even the first line fits this text is cleared and the linked one shows all.
    Layout(u"a\nb", 100.0f, 5.0f);
    EXPECT_EQ(std::vector<std::string>{"ClearTextMesh true"}, text->hooks);
    EXPECT_EQ(0, next->firstVisibleCharacter());
    text->set_linkedTextComponent(nullptr);
}

TEST_F(RichTextLayoutTest, RightToLeftTextRunsLeftFromItsStart)
{
    text->set_isRightToLeftText(true);
    struct Case
    {
        int32_t alignment;
        float firstLeft;
    };
    // The pen moves left by the full advance before each quad, so "a" is the rightmost of
    // three: left alignment puts the run of 30 at the rectangle's left edge (-50), right
    // alignment starts it at the right edge (50), centring puts it from -15 to 15.
    for (const Case c : {Case{257, -30.0f}, Case{258, 5.0f}, Case{260, 40.0f}})
    {
        SCOPED_TRACE(c.alignment);
        text->set_alignment(c.alignment);
        Layout(u"abc");
        EXPECT_NEAR(c.firstLeft, Record(0).bottomLeft.x, 0.001f);
        EXPECT_NEAR(c.firstLeft - 10.0f, Record(1).bottomLeft.x, 0.001f);
        EXPECT_NEAR(c.firstLeft - 20.0f, Record(2).bottomLeft.x, 0.001f);
        EXPECT_NEAR(Record(0).bottomLeft.x + 10.0f, Record(0).topRight.x, 0.001f);
    }
    // Wrapping measures the run leftwards: five characters fit in a width of 50.
    text->set_alignment(260);
    text->set_enableWordWrapping(true);
    Layout(u"abc defg", 50.0f);
    EXPECT_EQ(u"abc |defg", Lines());
}

} // namespace
} // namespace RichText
