// The tag parser over single tags: which tag texts are valid, and what the valid ones do
// to the layout state; the wrap of outside text that no tag of it can escape.

#include "ScriptApi/RichText/RichTextBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/RichTagHashes.h"
#include "ScriptApi/RichText/RichTextPlainText.h"

namespace RichText
{
namespace
{
// Gives each test a new component of size 36 and white colour whose layout state has just been
// reset, so the sizes and colours expected below can be worked out from those two values.
class RichTextTagParserTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        // The base sets up first, since World() makes the component on the next line.
        RichAssetTest::SetUp();
        text = World().Make<RichTextBase>("Text");
        text->m_fontSize = 36.0f;
        text->m_Color = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
        // The reset comes after the fields are set because it takes its starting values from them:
        // this is why "/size" can return to 36 and "/color" to white. A test that changes such a
        // field has to reset again.
        text->ResetTagLayoutState();
    }
    void TearDown() override
    {
        // The component is let go before the base tears its world down.
        text = nullptr;
        RichAssetTest::TearDown();
    }

    // Makes one element per UTF-16 unit, holding the unit, its index and a 1. Positions in the
    // buffer therefore equal positions in the source text, which the tests of end and link indices
    // count on.
    static ScriptRuntime::Ref<ScriptRuntime::Array<RichParsedChar>> Buffer(std::u16string_view units)
    {
        // The extra element is not written, so a tag that lacks its '>' runs onto an element with
        // no source unit, and empty text still gives an array of one.
        ScriptRuntime::Ref<ScriptRuntime::Array<RichParsedChar>> buffer = ScriptRuntime::NewArray<RichParsedChar>(static_cast<int32_t>(units.size()) + 1);
        for (size_t i = 0; i < units.size(); ++i)
            (*buffer)[static_cast<int32_t>(i)] = RichParsedChar{units[i], static_cast<int32_t>(i), 1};
        return buffer;
    }
    // Parses the tag at the start of `source`, which begins with '<'.
    bool Parse(std::u16string_view source)
    {
        // Parsing starts at 1, the unit after '<'. The end index is dropped here; tests that need
        // it call ParseTag themselves.
        int32_t end = -1;
        return text->ParseTag(*Buffer(source), 1, end);
    }
    // Takes the tag without its angle brackets. Texts that are cut short or hold a second '<' go
    // through Parse instead.
    bool ParseTagText(const std::u16string& tag) { return Parse(u"<" + tag + u">"); }

    ScriptRuntime::Ref<RichTextBase> text;
};

struct ValidityCase
{
    const char16_t* tag;
    bool valid;
};

// Only acceptance is checked here, not effect. Letter case matters for some names and values but
// not others: "B" passes like "b", while "Size=10" and "color=Red" are refused.
TEST_F(RichTextTagParserTest, ValidityOfTagTexts)
{
    // The tag's own name takes up an attribute record too: "td" with a to g makes 1 + 7 = 8, and
    // adding h makes the ninth. A single trailing space is accepted after "b", two are not.
    const ValidityCase cases[] = {
        {u"b", true},
        {u"B", true},
        {u"b ", true},
        {u"b  ", false},
        {u"Size=10", false},
        {u"size=10", true},
        {u"width=3em", false},
        {u"width=10%", true},
        {u"space=10%", false},
        {u"line-height=0", false},
        {u"line-height=2", true},
        {u"color=#12345", false},
        {u"color=Red", false},
        {u"color=red", true},
        {u"alpha=#8", false},
        {u"alpha=#80", true},
        {u"align=middle", false},
        {u"/noparse", true},
        {u"/a", true},
        {u"/A", false},
        {u"nosuchtag", false},
        {u"size", false},
        {u"#F00", true},
        {u"#F0", false},
        // Names of assets that could leave the asset folders are refused.
        {u"font=../../Secrets", false},
        {u"sprite=Icons/Coin", false},
        {u"material=a\\b", false},
        {u"gradient=\"x\ty\"", false},
        // A ninth attribute record has no room; eight still fit.
        {u"td a=1 b=2 c=3 d=4 e=5 f=6 g=7", true},
        {u"td a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8", false},
        {u"td a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\"", false},
        {u"td a=#1 b=#2 c=#3 d=#4 e=#5 f=#6 g=#7 h=#8 ", false},
        // Highlight padding takes exactly four numbers, and never more than sixteen.
        {u"mark=#FF0000 padding=1,2,3,4", true},
        {u"mark=#FF0000 padding=1,2,3", false},
        {u"mark=#FF0000 padding=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", false},
    };
    for (const ValidityCase& c : cases)
    {
        // Valid tags change the state that later ones are read in, so each case starts from a
        // reset.
        text->ResetTagLayoutState();
        // The tag is turned into UTF-8 for the failure message, which would otherwise not tell
        // which row failed.
        EXPECT_EQ(ParseTagText(c.tag), c.valid) << ScriptRuntime::Ref<System::String>(System::String::NewUtf16(c.tag))->ToUtf8();
    }
}

// Both values matter to every other test: with noParseActive set, ParseTag would refuse all but
// the closing noparse tag.
TEST_F(RichTextTagParserTest, TagsAreReadByDefault)
{
    EXPECT_TRUE(text->richText());
    EXPECT_FALSE(text->noParseActive);
}

// Pins the longest tag text at 127 units, and the returned end as the index of the '>' rather than
// the one after it.
TEST_F(RichTextTagParserTest, TagLengthAndEndOfTag)
{
    // 5 units of "size=", 121 zeros and a final 5 make 127. The leading zeros keep the value an
    // ordinary 5.
    const std::u16string digits127 = u"size=" + std::u16string(121, u'0') + u"5";
    ASSERT_EQ(digits127.size(), 127u);
    int32_t end = -1;
    // '<' is at 0, the text fills 1 to 127 and '>' is at 128, the expected end.
    EXPECT_TRUE(text->ParseTag(*Buffer(u"<" + digits127 + u">"), 1, end));
    EXPECT_EQ(end, 128);
    // One more digit makes 128 units, which is refused.
    EXPECT_FALSE(ParseTagText(digits127 + u"0"));
    // A tag must be closed before the text ends, and a second '<' before the '>' refuses the first
    // tag.
    EXPECT_FALSE(Parse(u"<b"));
    EXPECT_FALSE(Parse(u"<b<i>"));
    // "<b>" gives a buffer of four elements, so a start of 5 lies outside it and must be refused,
    // not read.
    EXPECT_FALSE(text->ParseTag(*Buffer(u"<b>"), 5, end));
}

struct SizeCase
{
    const char16_t* tag;
    float size;
};

// A sign makes the value relative, and '%' and "em" scale the size; a bare number replaces it.
TEST_F(RichTextTagParserTest, SizeInItsUnits)
{
    // From 36: 36 + 5 = 41, 36 - 5 = 31, half is 18 and twice is 72.
    const SizeCase cases[] = {{u"size=+5", 41.0f}, {u"size=-5", 31.0f}, {u"size=50%", 18.0f}, {u"size=2em", 72.0f}, {u"size=20", 20.0f}};
    for (const SizeCase& c : cases)
    {
        text->ResetTagLayoutState();
        ASSERT_TRUE(ParseTagText(c.tag));
        EXPECT_FLOAT_EQ(text->currentFontSize, c.size);
    }
    // The last case was parsed after a reset, so just one size is open and a single close returns
    // to 36.
    ASSERT_TRUE(ParseTagText(u"/size"));
    EXPECT_FLOAT_EQ(text->currentFontSize, 36.0f);
}

struct ColorCase
{
    const char16_t* tag;
    NuvroEngine::Color32 color;
};

// Covers 3, 4, 6 and 8 hex digits, with and without "color=", as well as names bare and in quotes.
TEST_F(RichTextTagParserTest, ColoursFromHexAndNames)
{
    // In the short forms a digit is doubled, so the 8 of "#F008" reads as 0x88 = 136. Without
    // alpha digits the alpha is 255.
    const ColorCase cases[] = {
        {u"#F00", {255, 0, 0, 255}},         {u"#F008", {255, 0, 0, 136}},        {u"#102030", {16, 32, 48, 255}},
        {u"#10203040", {16, 32, 48, 64}},    {u"color=#F00", {255, 0, 0, 255}},   {u"color=#00F8", {0, 0, 255, 136}},
        {u"color=#A0B0C0", {160, 176, 192, 255}}, {u"color=red", {255, 0, 0, 255}}, {u"color=\"red\"", {255, 0, 0, 255}},
        {u"COLOR=blue", {0, 0, 255, 255}},   {u"color=orange", {255, 128, 0, 255}}, {u"color=purple", {160, 32, 240, 255}},
    };
    for (const ColorCase& c : cases)
    {
        text->ResetTagLayoutState();
        ASSERT_TRUE(ParseTagText(c.tag));
        EXPECT_EQ(text->tagColor.r, c.color.r);
        EXPECT_EQ(text->tagColor.g, c.color.g);
        EXPECT_EQ(text->tagColor.b, c.color.b);
        EXPECT_EQ(text->tagColor.a, c.color.a);
        ASSERT_TRUE(ParseTagText(u"/color"));
        // Green alone is enough to show the return to white, because no colour in the table has a
        // green of 255.
        EXPECT_EQ(text->tagColor.g, 255);
    }
}

// An alpha tag changes the current colour in place, 0x80 giving 128. As the stack depth stays the
// same, no closing tag belongs to it.
TEST_F(RichTextTagParserTest, AlphaSetsTheByteWithoutAPush)
{
    const int32_t depth = text->colorStack.index;
    ASSERT_TRUE(ParseTagText(u"alpha=#80"));
    EXPECT_EQ(text->tagColor.a, 128);
    EXPECT_EQ(text->colorStack.index, depth);
}

// The colour attribute of "u" and "s" is narrower than the colour tag: "#F00" is valid in both,
// but here it does not give red.
TEST_F(RichTextTagParserTest, UnderlineColourTakesOnlyTheLongForms)
{
    // Green as the text colour lets the checks tell three outcomes apart: the attribute's red, the
    // text's green and plain white.
    ASSERT_TRUE(ParseTagText(u"color=#00FF00"));
    // The tag is still valid, but its short form yields white, neither the red asked for nor the
    // green of the text.
    ASSERT_TRUE(ParseTagText(u"u color=#F00"));
    EXPECT_EQ(text->underlineColor.r, 255);
    EXPECT_EQ(text->underlineColor.g, 255);
    EXPECT_EQ(text->underlineColor.b, 255);
    ASSERT_TRUE(ParseTagText(u"s color=#FF000080"));
    EXPECT_EQ(text->strikethroughColor.r, 255);
    EXPECT_EQ(text->strikethroughColor.g, 0);
    EXPECT_EQ(text->strikethroughColor.a, 128);
    // With no attribute the line takes the current text colour, which is still the green opened at
    // the start.
    ASSERT_TRUE(ParseTagText(u"u"));
    EXPECT_EQ(text->underlineColor.r, 0);
    EXPECT_EQ(text->underlineColor.g, 255);
}

// The pixel factor depends on m_isOrthographic: 0.1 before the flag is set, so 10 and 20 become 1
// and 2, and 1 afterwards.
TEST_F(RichTextTagParserTest, MarginsInPixelsAndClampedAtZero)
{
    ASSERT_TRUE(ParseTagText(u"margin left=10 right=20"));
    EXPECT_FLOAT_EQ(text->tagMarginLeft, 10.0f * 0.1f);
    EXPECT_FLOAT_EQ(text->tagMarginRight, 20.0f * 0.1f);
    // A negative margin is a valid tag that ends up as zero on both sides, whereas a value that is
    // no number makes the tag invalid.
    ASSERT_TRUE(ParseTagText(u"margin=-5"));
    EXPECT_EQ(text->tagMarginLeft, 0.0f);
    EXPECT_EQ(text->tagMarginRight, 0.0f);
    EXPECT_FALSE(ParseTagText(u"margin=\"wide\""));
    text->m_isOrthographic = true;
    text->marginWidth = 200.0f;
    // A percentage is taken of marginWidth: 10% of 200 is 20.
    ASSERT_TRUE(ParseTagText(u"margin-left=10%"));
    EXPECT_FLOAT_EQ(text->tagMarginLeft, 20.0f);
    ASSERT_TRUE(ParseTagText(u"space=10"));
    EXPECT_FLOAT_EQ(text->advanceX, 10.0f);
    ASSERT_TRUE(ParseTagText(u"/margin"));
    EXPECT_EQ(text->tagMarginLeft, 0.0f);
}

struct AlignCase
{
    const char16_t* tag;
    int32_t alignment;
};

// Opens and closes are balanced in the loop, so one reset before it is enough and each close must
// arrive back at the component's own alignment.
TEST_F(RichTextTagParserTest, AlignmentValues)
{
    const AlignCase cases[] = {{u"align=left", 513}, {u"align=center", 514}, {u"align=right", 516}, {u"align=justified", 520}, {u"ALIGN=flush", 528}};
    // 257 is not among the table's values, so a close that left the tag's alignment in place would
    // be noticed.
    text->m_textAlignment = 257;
    text->ResetTagLayoutState();
    for (const AlignCase& c : cases)
    {
        ASSERT_TRUE(ParseTagText(c.tag));
        EXPECT_EQ(text->lineAlignment, c.alignment);
        ASSERT_TRUE(ParseTagText(u"/align"));
        EXPECT_EQ(text->lineAlignment, 257);
    }
}

// A tag pair and the whole value expected in activeStyle after the opening one, so a stray extra
// bit fails as well.
struct StyleCase
{
    const char16_t* open;
    const char16_t* close;
    int32_t style;
};

TEST_F(RichTextTagParserTest, StyleBitsOpenAndClose)
{
    const StyleCase cases[] = {
        {u"b", u"/b", 1},         {u"i", u"/i", 2},
        {u"u", u"/u", 4},         {u"lowercase", u"/lowercase", 8},
        {u"uppercase", u"/uppercase", 16}, {u"ALLCAPS", u"/ALLCAPS", 16},
        {u"smallcaps", u"/smallcaps", 32}, {u"s", u"/s", 64},
        {u"sup", u"/sup", 128},   {u"sub", u"/sub", 256},
        {u"mark=#FFFF0080", u"/mark", 512},
    };
    for (const StyleCase& c : cases)
    {
        text->ResetTagLayoutState();
        ASSERT_TRUE(ParseTagText(c.open));
        EXPECT_EQ(text->activeStyle, c.style);
        ASSERT_TRUE(ParseTagText(c.close));
        EXPECT_EQ(text->activeStyle, 0);
    }
    // Nested opens need as many closes; a style the component has stays.
    text->ResetTagLayoutState();
    // "i" and "I" count as the same style, so the first close leaves one open and the bit 2 stays
    // set.
    ASSERT_TRUE(ParseTagText(u"i"));
    ASSERT_TRUE(ParseTagText(u"I"));
    ASSERT_TRUE(ParseTagText(u"/i"));
    EXPECT_EQ(text->activeStyle, 2);
    ASSERT_TRUE(ParseTagText(u"/I"));
    EXPECT_EQ(text->activeStyle, 0);
    // Bit 1 is the one "b" sets. Here it comes from the component through the reset, with no tag
    // open, so "/b" must not clear it.
    text->m_fontStyle = 1;
    text->ResetTagLayoutState();
    ASSERT_TRUE(ParseTagText(u"/b"));
    EXPECT_EQ(text->activeStyle, 1);
}

// A close undoes one opening tag, whether or not that tag changed the weight.
TEST_F(RichTextTagParserTest, FontWeightPushesEveryValue)
{
    ASSERT_TRUE(ParseTagText(u"font-weight=700"));
    EXPECT_EQ(text->currentFontWeight, 700);
    // 450 leaves the current weight at 700 but still adds an entry. The first close therefore
    // removes that entry and shows 700, and only the second returns to 400.
    ASSERT_TRUE(ParseTagText(u"font-weight=450"));
    EXPECT_EQ(text->currentFontWeight, 700);
    ASSERT_TRUE(ParseTagText(u"/font-weight"));
    EXPECT_EQ(text->currentFontWeight, 700);
    ASSERT_TRUE(ParseTagText(u"/font-weight"));
    EXPECT_EQ(text->currentFontWeight, 400);
    // Bold moves the weight as well as the style bit, and its close takes both back.
    ASSERT_TRUE(ParseTagText(u"b"));
    EXPECT_EQ(text->currentFontWeight, 700);
    ASSERT_TRUE(ParseTagText(u"/b"));
    EXPECT_EQ(text->currentFontWeight, 400);
}

// While the mode is on, other tags are refused and so stay as characters. The closing tag is
// matched without regard to letter case, but a trailing space, accepted after "b", is not allowed
// here.
TEST_F(RichTextTagParserTest, NoParseModeLetsOnlyItsExactClosingTagThrough)
{
    ASSERT_TRUE(ParseTagText(u"noparse"));
    EXPECT_FALSE(ParseTagText(u"b"));
    // "/noparse " has the closing tag's name hash but is not its text.
    EXPECT_FALSE(ParseTagText(u"/noparse "));
    EXPECT_TRUE(text->noParseActive);
    EXPECT_TRUE(ParseTagText(u"/NOPARSE"));
    EXPECT_FALSE(text->noParseActive);
    EXPECT_TRUE(ParseTagText(u"b"));
}

TEST_F(RichTextTagParserTest, SuperscriptReturnsToTheBaselineWhateverItsSize)
{
    ScriptRuntime::Ref<RichFontAsset> font = StaticFont("Face", {{65, 1}});
    // This is a local copy, so the changed numbers reach the font only through set_faceInfo below.
    RichFontAsset::FaceInfo face = font->faceInfo();
    face.m_PointSize = 10;
    face.m_Numbers[kFaceScale] = 1.0f;
    face.m_Numbers[kFaceSuperscriptOffset] = 10.0f;
    face.m_Numbers[kFaceSuperscriptSize] = 1.0f;
    face.m_Numbers[kFaceSubscriptOffset] = -4.0f;
    face.m_Numbers[kFaceSubscriptSize] = 0.5f;
    font->set_faceInfo(face);
    text->m_fontAsset = font;
    // The reset must follow the font assignment, as it works out the font scale from the face: 36
    // / 10 * 1 * 0.1 = 0.36.
    text->ResetTagLayoutState();
    EXPECT_FLOAT_EQ(text->fontScaleValue, 36.0f / 10.0f * 0.1f);

    ASSERT_TRUE(ParseTagText(u"sup"));
    // The shift is the face's offset times the scale, 10 * 0.36 = 3.6.
    EXPECT_FLOAT_EQ(text->baselineOffset, 10.0f * text->fontScaleValue);
    ASSERT_TRUE(ParseTagText(u"/sup"));
    EXPECT_EQ(text->baselineOffset, 0.0f);
    EXPECT_EQ(text->fontScaleMultiplier, 1.0f);

    // Subscript uses a size of 0.5, unlike the superscript's 1, so the text is at half scale when
    // the close comes. The baseline must still return to exactly 0.
    ASSERT_TRUE(ParseTagText(u"sub"));
    EXPECT_EQ(text->fontScaleMultiplier, 0.5f);
    ASSERT_TRUE(ParseTagText(u"/sub"));
    EXPECT_EQ(text->baselineOffset, 0.0f);
    EXPECT_EQ(text->fontScaleMultiplier, 1.0f);
    // A closing tag with none open changes nothing.
    text->baselineOffset = 3.0f;
    ASSERT_TRUE(ParseTagText(u"/sup"));
    EXPECT_EQ(text->baselineOffset, 3.0f);
}

// The page tag is valid in both modes, but it raises the page number and sets isNewPage only once
// m_overflowMode is 5.
TEST_F(RichTextTagParserTest, PageBreaksOnlyInPageMode)
{
    ASSERT_TRUE(ParseTagText(u"page"));
    EXPECT_EQ(text->pageNumber, 0);
    text->m_overflowMode = 5;
    ASSERT_TRUE(ParseTagText(u"page"));
    EXPECT_EQ(text->pageNumber, 1);
    EXPECT_TRUE(text->isNewPage);
}

// Units that are not hex digits do not fail; they read as 15, the same as 'F'. A caller cannot
// tell the two apart from the result.
TEST_F(RichTextTagParserTest, HexDigitValues)
{
    const std::pair<char16_t, int32_t> cases[] = {{u'0', 0}, {u'9', 9}, {u'a', 10}, {u'F', 15}, {u'f', 15}, {u'g', 15}, {u'G', 15}, {u' ', 15}, {u'#', 15}};
    for (const auto& [c, value] : cases)
        EXPECT_EQ(RichTextBase::HexDigitValue(c), value) << static_cast<int>(c);
    // Every other unit, next to the case-folded letters' neighbours, reads as 15.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit)
    {
        // The loop counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and
        // the loop would not end.
        const char16_t c = static_cast<char16_t>(unit);
        // The expected value is worked out by plain ranges, apart from the code under test: 'c'
        // gives 99 - 97 + 10 = 12.
        const int32_t expected = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 15;
        // A fatal check stops at the first wrong unit instead of reporting up to 65536 of them.
        ASSERT_EQ(expected, RichTextBase::HexDigitValue(c)) << unit;
    }
}

// ParseNumber takes a start and a length and reports where it stopped; ParseNumberList does the
// same over tagTextBuffer and leaves its results in tagNumberValues.
TEST_F(RichTextTagParserTest, NumbersAndNumberLists)
{
    // The commas are at 5 and 8, and only the second is followed by a space.
    const std::u16string chars = u"x12.5,-3, 4";
    int32_t end = 0;
    EXPECT_FLOAT_EQ(RichTextBase::ParseNumber(chars.data(), 1, 10, end), 12.5f);
    EXPECT_EQ(end, 5);
    // The end is 9, the space, not the comma at 8. In both calls the next number begins at end +
    // 1: '-' at 6 and '4' at 10.
    EXPECT_FLOAT_EQ(RichTextBase::ParseNumber(chars.data(), 6, 5, end), -3.0f);
    EXPECT_EQ(end, 9);
    // Text that does not start as a number gives -9999 with an end of 0.
    EXPECT_EQ(RichTextBase::ParseNumber(chars.data(), 0, 4, end), -9999.0f);
    EXPECT_EQ(end, 0);

    const std::u16string list = u"1, 2,3.5";
    // The list is placed from index 1, matching the start passed to ParseNumberList, and its 8
    // units are the length.
    std::copy(list.begin(), list.end(), text->tagTextBuffer + 1);
    ASSERT_EQ(text->ParseNumberList(1, static_cast<int32_t>(list.size())), 3);
    EXPECT_EQ(text->tagNumberValues[0], 1.0f);
    EXPECT_EQ(text->tagNumberValues[1], 2.0f);
    EXPECT_EQ(text->tagNumberValues[2], 3.5f);
    // An empty range gives no numbers.
    EXPECT_EQ(text->ParseNumberList(1, 0), 0);
}

TEST_F(RichTextTagParserTest, WeightTypefaceFromTheTableEntryOfTheWeight)
{
    ScriptRuntime::Ref<RichFontAsset> font = StaticFont("Regular", {});
    ScriptRuntime::Ref<RichFontAsset> bold = StaticFont("Bold", {});
    ScriptRuntime::Ref<RichFontAsset> boldItalic = StaticFont("Bold italic", {});
    ScriptRuntime::Ref<RichFontAsset> medium = StaticFont("Medium", {});
    // The table is indexed by weight divided by 100 in whole numbers, so 700 and 799 use entry 7
    // and 450 uses entry 4. The second font of a pair is the italic one.
    font->m_WeightVariants = ScriptRuntime::NewArray<RichFontWeightPair>(10);
    (*font->m_WeightVariants)[7] = RichFontWeightPair{bold, boldItalic};
    (*font->m_WeightVariants)[4] = RichFontWeightPair{medium, nullptr};
    text->currentFontAsset = font;
    EXPECT_EQ(text->SelectWeightTypeface(700).Get(), bold.Get());
    EXPECT_EQ(text->SelectWeightTypeface(450).Get(), medium.Get());
    ASSERT_TRUE(ParseTagText(u"i"));
    EXPECT_EQ(text->SelectWeightTypeface(700).Get(), boldItalic.Get());
    // The medium pair has no italic, and the result is null; the upright font does not stand in
    // for it.
    EXPECT_EQ(text->SelectWeightTypeface(450).Get(), nullptr);
    text->ResetTagLayoutState();
    text->currentFontAsset = font;
    // Set after the reset, so no italic tag is open and the italic must come from the component's
    // own style field.
    text->m_fontStyle = 2;
    EXPECT_EQ(text->SelectWeightTypeface(799).Get(), boldItalic.Get());
}

// A save skips the stacks when nothing could have changed them since that state took
// them; a tag or a restore in between must make it take them again.
TEST_F(RichTextTagParserTest, ASavedStateTakesTheStacksAgainAfterATagOrARestore)
{
    WordWrapState first{};
    WordWrapState second{};
    // The first save takes the stacks while the colour is white, so the next save into the same
    // state has something stale to replace.
    text->SaveWrapState(first, 0, 0);
    ASSERT_TRUE(ParseTagText(u"color=#FF0000"));
    text->SaveWrapState(first, 1, 1);
    ASSERT_TRUE(ParseTagText(u"/color"));
    ASSERT_EQ(255, text->colorStack.Current().b);
    // The second state now holds white. If its later save skipped the stacks, white is what a
    // restore would bring back.
    text->SaveWrapState(second, 2, 2);

    // Blue tells the two colours apart: 0 in red, 255 in white. Red's own channel is 255 in both.
    text->RestoreWrapState(first);
    EXPECT_EQ(0, text->colorStack.Current().b);
    // Only the restore lies between these two saves of the second state.
    text->SaveWrapState(second, 3, 3);
    ASSERT_TRUE(ParseTagText(u"/color"));
    // The restore returns the number given to the latest save of that state, here 3 and not the
    // earlier 2.
    EXPECT_EQ(3, text->RestoreWrapState(second));
    EXPECT_EQ(255, text->colorStack.Current().r);
    EXPECT_EQ(0, text->colorStack.Current().b);
}

// With no text info the result is an empty string. Otherwise characterCount, not the array's
// length, sets where the text stops.
TEST_F(RichTextTagParserTest, LaidOutTextIsTheCountedCharacters)
{
    EXPECT_EQ(text->GetLaidOutText()->ToUtf8(), "");
    ScriptRuntime::Ref<RichTextInfo> info = ScriptRuntime::New<RichTextInfo>();
    RichTextInfo::Resize(info->characterInfo, 4);
    (*info->characterInfo)[0].character = u'H';
    (*info->characterInfo)[1].character = u'i';
    (*info->characterInfo)[2].character = u'!';
    // The '!' at index 2 lies past the count and must not appear, nor must the unused fourth
    // element.
    info->characterCount = 2;
    text->m_textInfo = info;
    EXPECT_EQ(text->GetLaidOutText()->ToUtf8(), "Hi");
}

// Every '<' of the source, parsed as the layout passes will: the texts of the valid tags.
std::vector<std::string> ValidTags(RichTextBase& text, const ScriptRuntime::Ref<System::String>& source)
{
    const std::u16string_view units = source->View();
    ScriptRuntime::Ref<ScriptRuntime::Array<RichParsedChar>> buffer = ScriptRuntime::NewArray<RichParsedChar>(static_cast<int32_t>(units.size()) + 1);
    for (size_t i = 0; i < units.size(); ++i)
        (*buffer)[static_cast<int32_t>(i)] = RichParsedChar{units[i], static_cast<int32_t>(i), 1};
    std::vector<std::string> valid;
    for (int32_t i = 0; i < static_cast<int32_t>(units.size()); ++i)
    {
        int32_t end = 0;
        // A refused '<' moves on by a single unit, so in "<b<i>" the "<i>" is still found at 2.
        // The component keeps its state between tags, which lets a noparse tag affect the ones
        // after it.
        if (units[static_cast<size_t>(i)] != u'<' || !text.ParseTag(*buffer, i + 1, end))
            continue;
        // The text lies between the brackets: for "<b>" at 0 the end is 2, so 2 - 0 - 1 = 1 unit
        // is taken from index 1.
        valid.push_back(System::String::NewUtf16(units.substr(static_cast<size_t>(i + 1), static_cast<size_t>(end - i - 1)))->ToUtf8());
        // Continues at the '>', which the loop's own step then passes.
        i = end;
    }
    return valid;
}

TEST_F(RichTextTagParserTest, OutsideTextWrappedAsPlainTextKeepsItsTagsAsCharacters)
{
    // The line tries to close the wrap in both letter cases, opens tags after each attempt and
    // ends in a lone '<' that could join with whatever the wrap adds.
    const ScriptRuntime::Ref<System::String> chat =
        System::String::New("Rival: <font=Arial>gg</noparse><b><sprite=0></NOPARSE><color=red>!<");
    const ScriptRuntime::Ref<System::String> wrapped = RichTextPlainText::Wrap(chat);
    const std::vector<std::string> valid = ValidTags(*text, wrapped);
    for (const std::string& tag : valid)
        EXPECT_TRUE(tag == "noparse" || tag == "/noparse") << tag;
    // The wrap must also leave the mode off, or tags in text that follows it would be refused.
    EXPECT_FALSE(text->noParseActive);
    EXPECT_EQ(text->activeStyle, 0);
    EXPECT_EQ(text->tagColor.g, 255);
    // Without the wrap the same line would have changed the style and colour.
    text->ResetTagLayoutState();
    // The list of tags is not needed here, only the state they leave: the style bit 1 shows that
    // "b" took effect.
    ValidTags(*text, chat);
    EXPECT_EQ(text->activeStyle, 1);
    EXPECT_EQ(RichTextPlainText::Wrap(nullptr)->ToUtf8(), "<noparse></noparse>");
}
// Adds settings, asset folders and a main font with its material, so that tags which name assets
// can be looked up in the world's resources.
class RichTextResourceTagTest : public RichTextTagParserTest
{
protected:
    void SetUp() override
    {
        RichTextTagParserTest::SetUp();
        settings = InstallSettings();
        // Folder and name are simply joined, so the slash belongs to the folder: "Fonts/" and
        // "Other" give the key "Fonts/Other".
        settings->m_fontAssetFolder = System::String::New("Fonts/");
        settings->m_gradientPresetFolder = System::String::New("Gradients/");
        settings->m_spriteAssetFolder = System::String::New("Sprites/");
        main = FontWithMaterial("Main");
        text->m_fontAsset = main;
        text->m_sharedMaterial = main->m_Material;
        // A second reset, after the one in the base, makes the main font and its material the
        // starting ones, at material index 0.
        text->ResetTagLayoutState();
    }
    void TearDown() override
    {
        settings = nullptr;
        main = nullptr;
        RichTextTagParserTest::TearDown();
    }
    ScriptRuntime::Ref<RichFontAsset> FontWithMaterial(const std::string& name)
    {
        ScriptRuntime::Ref<RichFontAsset> font = StaticFont(name, {{'a', 1}});
        font->m_Material = World().Make<NuvroEngine::Material>(name + " Material");
        font->LoadDefinition();
        return font;
    }

    ScriptRuntime::Ref<RichTextSettings> settings;
    ScriptRuntime::Ref<RichFontAsset> main;
};

// Follows one component through a chain of tags without a reset, so each step depends on the fonts
// and materials left open by the ones before it.
TEST_F(RichTextResourceTagTest, FontsAndMaterialsLoadOnceFromTheFontFolder)
{
    ScriptRuntime::Ref<RichFontAsset> other = FontWithMaterial("Other");
    World().resources["Fonts/Other"] = ScriptRuntime::Ref<ScriptRuntime::Object>(other.Get());
    ScriptRuntime::Ref<NuvroEngine::Material> glow = World().Make<NuvroEngine::Material>("Glow");
    World().resources["Fonts/Glow"] = ScriptRuntime::Ref<ScriptRuntime::Object>(glow.Get());

    ASSERT_TRUE(ParseTagText(u"font=Other"));
    EXPECT_EQ(other.Get(), text->currentFontAsset.Get());
    EXPECT_EQ(other->m_Material.Get(), text->currentMaterial.Get());
    // The main material holds index 0, so the first new one gets 1.
    EXPECT_EQ(1, text->materialIndex);
    ASSERT_TRUE(ParseTagText(u"/font"));
    EXPECT_EQ(main.Get(), text->currentFontAsset.Get());
    EXPECT_EQ(main->m_Material.Get(), text->currentMaterial.Get());
    EXPECT_EQ(0, text->materialIndex);

    // The registered asset is found by its name's hash without a second load.
    const int32_t loads = World().resourceLoads;
    // Upper case and quotes lead to the same asset, with the same material index as before and no
    // further load.
    ASSERT_TRUE(ParseTagText(u"FONT=\"Other\""));
    EXPECT_EQ(loads, World().resourceLoads);
    EXPECT_EQ(1, text->materialIndex);

    // An unquoted name runs to the end of the tag, so a material needs quoted names.
    EXPECT_FALSE(ParseTagText(u"font=Other material=Glow"));
    ASSERT_TRUE(ParseTagText(u"font=\"Other\" material=\"Glow\""));
    EXPECT_EQ(glow.Get(), text->currentMaterial.Get());
    // Glow is the third material after those of the main and the other font, hence index 2.
    EXPECT_EQ(2, text->materialIndex);
    ASSERT_TRUE(ParseTagText(u"/material"));
    EXPECT_EQ(other->m_Material.Get(), text->currentMaterial.Get());
    ASSERT_TRUE(ParseTagText(u"material=Glow"));
    EXPECT_EQ(glow.Get(), text->currentMaterial.Get());
    EXPECT_EQ(other.Get(), text->currentFontAsset.Get());

    ASSERT_TRUE(ParseTagText(u"font=default"));
    EXPECT_EQ(main.Get(), text->currentFontAsset.Get());
    EXPECT_EQ(0, text->materialIndex);
    ASSERT_TRUE(ParseTagText(u"material=Default"));
    EXPECT_EQ(main->m_Material.Get(), text->currentMaterial.Get());

    // The second attribute has to be "material"; another name refuses the tag although the font
    // itself is known.
    EXPECT_FALSE(ParseTagText(u"font=\"Other\" glow=\"Glow\""));
    EXPECT_FALSE(ParseTagText(u"font=Missing"));
    EXPECT_FALSE(ParseTagText(u"font=\"Other\" material=\"Missing\""));
    EXPECT_FALSE(ParseTagText(u"material=Missing"));
}

TEST_F(RichTextResourceTagTest, NamesThatCouldLeaveTheFolderAreRefusedWithoutALoad)
{
    // A font really is stored under the joined path, so if the name were let through the tag would
    // succeed and the test would fail.
    World().resources["Fonts/../Secrets"] = ScriptRuntime::Ref<ScriptRuntime::Object>(FontWithMaterial("Secrets").Get());
    const char16_t* tags[] = {
        u"font=../Secrets", u"font=\"a/b\"", u"font=a\\b", u"font=\"x\x01y\"", u"font=\"Main\" material=\"../Glow\"",
        u"material=..", u"gradient=x/y", u"sprite=\"a\\b\"", u"font=\"..\"",
    };
    // The load count is compared across the whole list: a name must be refused before any lookup,
    // not because the lookup found nothing.
    const int32_t loads = World().resourceLoads;
    for (const char16_t* tag : tags)
        EXPECT_FALSE(ParseTagText(tag)) << ScriptRuntime::Ref<System::String>(System::String::NewUtf16(tag))->ToUtf8();
    EXPECT_EQ(loads, World().resourceLoads);
}

// Opening the same gradient twice loads it once but pushes it twice, so the first close still
// shows it and the second leaves none.
TEST_F(RichTextResourceTagTest, GradientsPushAndPop)
{
    ScriptRuntime::Ref<RichColorGradient> warm = World().Make<RichColorGradient>("Warm");
    World().resources["Gradients/Warm"] = ScriptRuntime::Ref<ScriptRuntime::Object>(warm.Get());
    ASSERT_TRUE(ParseTagText(u"gradient=Warm"));
    EXPECT_EQ(warm.Get(), text->currentGradientPreset.Get());
    const int32_t loads = World().resourceLoads;
    ASSERT_TRUE(ParseTagText(u"gradient=Warm"));
    EXPECT_EQ(loads, World().resourceLoads);
    ASSERT_TRUE(ParseTagText(u"/gradient"));
    EXPECT_EQ(warm.Get(), text->currentGradientPreset.Get());
    ASSERT_TRUE(ParseTagText(u"/gradient"));
    EXPECT_EQ(nullptr, text->currentGradientPreset.Get());
    EXPECT_FALSE(ParseTagText(u"gradient=Cold"));
}

TEST_F(RichTextResourceTagTest, SpriteTags)
{
    ScriptRuntime::Ref<RichSpriteAsset> own = ThreeSprites("Own");
    ScriptRuntime::Ref<RichSpriteAsset> icons = ThreeSprites("Icons");
    World().resources["Sprites/Icons"] = ScriptRuntime::Ref<ScriptRuntime::Object>(icons.Get());
    text->m_spriteAsset = own;
    const struct
    {
        const char16_t* tag;
        bool valid;
        int32_t index;
        bool tint;
        // In rows marked invalid the index, tint and asset are only fillers, since the loop leaves
        // such rows before it compares them.
        const RichSpriteAsset* asset;
    } cases[] = {
        {u"sprite=2", true, 2, false, own.Get()},
        {u"sprite=3", false, -1, false, nullptr},
        {u"sprite=-1", false, -1, false, nullptr},
        {u"sprite index=2 tint=1", true, 2, true, own.Get()},
        {u"sprite index=3", false, -1, false, nullptr},
        {u"sprite name=\"s1\"", true, 1, false, own.Get()},
        {u"sprite name=\"none\"", false, -1, false, nullptr},
        {u"sprite=\"Icons\" index=1", true, 1, false, icons.Get()},
        {u"sprite=\"Lost\" index=1", false, -1, false, nullptr},
        {u"sprite", false, -1, false, nullptr},
        {u"sprite index=1 size=2", false, -1, false, nullptr},
        {u"sprite anim=\"0,2,4\"", true, 0, false, own.Get()},
        {u"sprite anim=\"0,2\"", false, -1, false, nullptr},
    };
    // Sprites are numbered 0 to 2, so 3 and -1 are refused. An "anim" value needs three numbers,
    // and the first becomes the index.
    for (const auto& c : cases)
    {
        text->ResetTagLayoutState();
        const std::string name = ScriptRuntime::Ref<System::String>(System::String::NewUtf16(c.tag))->ToUtf8();
        EXPECT_EQ(c.valid, ParseTagText(c.tag)) << name;
        if (!c.valid)
            continue;
        EXPECT_EQ(c.index, text->spriteIndex) << name;
        EXPECT_EQ(c.tint, text->tintSprite) << name;
        EXPECT_EQ(c.asset, text->currentSpriteAsset.Get()) << name;
        EXPECT_EQ(1, text->textElementType) << name;
        // "Icons" gets index 1 as well, although "Own" had it in earlier rows, because the reset
        // begins the list of materials again with the main one.
        EXPECT_EQ(1, text->materialIndex) << name;
    }
    text->ResetTagLayoutState();
    ASSERT_TRUE(ParseTagText(u"sprite=0 color=#FF000080"));
    EXPECT_EQ(255, text->spriteColor.r);
    EXPECT_EQ(128, text->spriteColor.a);
}

// A link tag is valid at any time, but it is written to the text info only while inLayoutPass is
// set and preferred values are not being calculated.
TEST_F(RichTextResourceTagTest, LinksAreRecordedOnlyInALayoutPass)
{
    text->m_textInfo = ScriptRuntime::New<RichTextInfo>();
    text->m_textInfo->ctor();
    ASSERT_TRUE(ParseTagText(u"link=\"quest\""));
    EXPECT_EQ(0, text->m_textInfo->linkCount);

    text->inLayoutPass = true;
    // Set by hand in place of a layout. Its value differs from the tag's place in the buffer,
    // which shows that the link's text is counted in laid-out characters.
    text->passCharacterCount = 3;
    // The first '<' is at 2, the id "quest" at 9 to 13, the '>' at 15 and the second '<' at 18, so
    // the two tags are parsed from 3 and 19.
    const ScriptRuntime::Ref<ScriptRuntime::Array<RichParsedChar>> buffer = Buffer(u"ab<link=\"quest\">cd</link>");
    int32_t end = 0;
    ASSERT_TRUE(text->ParseTag(*buffer, 3, end));
    EXPECT_EQ(15, end);
    // Two characters, "cd", were laid out since the opening tag, so the link's length is 5 - 3 =
    // 2.
    text->passCharacterCount = 5;
    ASSERT_TRUE(text->ParseTag(*buffer, 19, end));
    // Fatal, because the next line reads the first record.
    ASSERT_EQ(1, text->m_textInfo->linkCount);
    const RichLinkInfo& link = (*text->m_textInfo->linkInfo)[0];
    EXPECT_EQ(Tags::TagValueHash(u"quest"), link.hashCode);
    EXPECT_EQ(3, link.linkTextFirstCharacterIndex);
    EXPECT_EQ(2, link.linkTextLength);
    EXPECT_EQ(9, link.linkIdFirstCharacterIndex);
    EXPECT_EQ(5, link.linkIdLength);
    EXPECT_EQ("quest", link.GetLinkIdText()->ToUtf8());

    // Restoring a state saved before a link tag drops that link.
    WordWrapState state{};
    // Saved with one link recorded. The pair parsed next makes two, and the restore must bring the
    // count back to 1.
    text->SaveWrapState(state, 0, 0);
    ASSERT_TRUE(text->ParseTag(*buffer, 3, end));
    ASSERT_TRUE(text->ParseTag(*buffer, 19, end));
    EXPECT_EQ(2, text->m_textInfo->linkCount);
    text->RestoreWrapState(state);
    EXPECT_EQ(1, text->m_textInfo->linkCount);

    // Not while measuring.
    text->m_isCalculatingPreferredValues = true;
    ASSERT_TRUE(text->ParseTag(*buffer, 3, end));
    ASSERT_TRUE(text->ParseTag(*buffer, 19, end));
    EXPECT_EQ(1, text->m_textInfo->linkCount);
}

} // namespace
} // namespace RichText
