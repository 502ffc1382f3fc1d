/*
 * Checks the generator from the outside through Populate, and the layout engine directly where
 * Populate hides a result such as the fit flag or the material lists. The fixture supplies a
 * static font whose round metrics make the expected numbers easy to derive: most letters are 10
 * wide, a space is 5, and a line has ascent 8, descent -2 and spacing 12. Expected positions are
 * in the y-up output space, except in the direct layouts, which are read y-down. Settings persist
 * between Generate calls within one test, so later steps build on earlier changes.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextLayout.h"
#include "Modules/TextRendering/TextLayoutTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

using namespace TextRendering;

namespace
{
// Holds one generator with its settings and text, so that a test changes just the settings it is
// about and calls Generate. The large default extents keep wrapping and cutting out of tests that
// do not set their own.
class TextGeneratorTest : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        m_Font = MakeFixedFont();
        m_Settings.font = m_Font;
        m_Settings.extents = Vector2f(1000.0f, 1000.0f);
        m_Settings.pivot = Vector2f(0.0f, 1.0f);  // the origin at the top-left of the block
    }
    bool Generate(const std::string& text)
    {
        // The settings hold a bare pointer to the text, so the converted text is kept in a member
        // rather than in a local.
        m_Text = ToUtf16(text);
        m_Settings.text = m_Text.data();
        m_Settings.length = int32_t(m_Text.size());
        return m_Generator.Populate(m_Settings, m_Errors);
    }
    // Each character owns four vertices in the order top left, top right, bottom right, bottom
    // left. The index is valid only while the character has not been cut from the output.
    float VertexX(int32_t character, int corner) const { return m_Generator.GetVertices()[size_t(character) * 4 + size_t(corner)].position[0]; }
    float VertexY(int32_t character, int corner) const { return m_Generator.GetVertices()[size_t(character) * 4 + size_t(corner)].position[1]; }
    const TextGeneratorCharacter& Character(int32_t index) const { return m_Generator.GetCharacters()[size_t(index)]; }

    Font* m_Font = nullptr;
    TextGenerationSettings m_Settings;
    TextGenerator m_Generator;
    std::vector<uint16_t> m_Text;
    uint32_t m_Errors = 0;
};

// Runs one layout straight through the engine, for what Populate does not show.
struct DirectLayout
{
    std::vector<uint16_t> text;
    // The state refers to this array, so it is declared before the state and destroyed after it.
    std::vector<TextLayoutVertex> vertices;
    TextLayoutSettings settings;
    std::unique_ptr<TextLayoutState> state;
    bool fits = false;

    DirectLayout(Font* font, const std::string& source, float wrapWidth = 0.0f)
    {
        text = ToUtf16(source);
        settings.text = text.data();
        settings.length = int32_t(text.size());
        settings.font = font;
        // The default of 0 turns wrapping off, as the layout wraps only for a width above 0.
        settings.wrapWidth = wrapWidth;
        settings.heightLimit = FLT_MAX;
        state = std::make_unique<TextLayoutState>(settings, vertices);
        state->Prepare();
        fits = state->Layout();
    }
};
} // namespace

// Pins the record counts: a text of n characters gives n + 1 character records and 4 * (n + 1)
// vertices, the extra one being the newline that the layout appends.
TEST_F(TextGeneratorTest, EveryCharacterAndTheFinalNewlineGetAQuadACharacterAndTheLinesTheirRecords)
{
    struct Case
    {
        const char* text;
        size_t vertices, characters, lines;
    };
    // In "a\n" the written newline ends the first line and the appended one ends an empty second
    // line, which gives 3 characters and 2 lines.
    for (const Case& c : {Case{"", 4, 1, 1}, Case{"abc", 16, 4, 1}, Case{"a b\tc", 24, 6, 1}, Case{"a\nb", 16, 4, 2}, Case{"a\n", 12, 3, 2}})
    {
        ASSERT_TRUE(Generate(c.text)) << c.text;
        EXPECT_TRUE(m_Generator.IsValid());
        EXPECT_EQ(c.vertices, m_Generator.GetVertices().size()) << c.text;
        EXPECT_EQ(c.characters, m_Generator.GetCharacters().size()) << c.text;
        EXPECT_EQ(c.lines, m_Generator.GetLines().size()) << c.text;
        EXPECT_EQ(0u, m_Errors);
    }

    // The first glyph's box starts at the origin; y grows upwards in the output.
    ASSERT_TRUE(Generate("ab"));
    EXPECT_EQ(0.0f, VertexX(0, 0));
    EXPECT_EQ(0.0f, VertexY(0, 0));
    EXPECT_EQ(10.0f, VertexX(0, 2));
    EXPECT_EQ(-10.0f, VertexY(0, 2));
    // The cursor marks the top of the line at the character's left edge, so its y is 0 on the
    // first line and not the baseline.
    EXPECT_EQ(10.0f, Character(1).cursorPosition.x);
    EXPECT_EQ(0.0f, Character(1).cursorPosition.y);
    EXPECT_EQ(10.0f, Character(1).width);
    const TextGeneratorVertex& vertex = m_Generator.GetVertices()[0];
    EXPECT_EQ(-1.0f, vertex.normal[2]);
    EXPECT_EQ(1.0f, vertex.tangent[0]);
    EXPECT_EQ(-1.0f, vertex.tangent[3]);
    EXPECT_EQ(255, vertex.color[3]);
    const TextGeneratorLine& line = m_Generator.GetLines()[0];
    EXPECT_EQ(0, line.startCharacter);
    EXPECT_EQ(12, line.height);
    EXPECT_EQ(0.0f, line.topY);
    // Leading is what the line spacing leaves over: 12 - (8 + 2) = 2.
    EXPECT_EQ(2.0f, line.leading);
}

TEST_F(TextGeneratorTest, BoldTagsBecomeZeroWidthQuadsOnlyWithRichText)
{
    ASSERT_TRUE(Generate("<b>a</b>"));
    // Eight characters and the appended newline make nine quads; tag characters keep their places
    // so that indices still match the source text.
    ASSERT_EQ(36u, m_Generator.GetVertices().size());
    // Index 3 is left out because it is the letter itself.
    for (int32_t tagCharacter : {0, 1, 2, 4, 5, 6, 7})
    {
        EXPECT_EQ(0.0f, Character(tagCharacter).width) << tagCharacter;
        EXPECT_EQ(VertexX(tagCharacter, 0), VertexX(tagCharacter, 1)) << tagCharacter;
    }
    EXPECT_EQ(0.0f, Character(3).cursorPosition.x);
    EXPECT_EQ(10.0f, Character(3).width);
    // The letter was asked for in bold, which the static font can only serve plain.
    EXPECT_EQ(uint32_t(kTextGenerationStyleIgnored), m_Errors);

    m_Settings.richText = false;
    ASSERT_TRUE(Generate("<b>a</b>"));
    EXPECT_EQ(10.0f, Character(1).width);
    // Without rich text the three characters of the opening tag are drawn, 10 wide each, so the
    // letter starts at 30.
    EXPECT_EQ(30.0f, Character(3).cursorPosition.x);
    EXPECT_EQ(0u, m_Errors);
}

// Uses the engine directly because the material lists and the y-down positions do not appear in
// the generator's output.
TEST_F(TextGeneratorTest, AnInlineQuadStandsOnTheBaselineInItsMaterial)
{
    DirectLayout layout(m_Font, "<quad material=1 size=20 x=0.5 y=0 width=0.5 height=1/>");
    ASSERT_TRUE(layout.fits);
    const std::vector<std::vector<int32_t>>& materials = layout.state->GetMaterialCharacters();
    // The highest material index is 1, so there are two lists, the first one empty.
    ASSERT_EQ(2u, materials.size());
    EXPECT_TRUE(materials[0].empty());
    // The quad belongs to the first character of its tag; the rest of the tag has no width.
    ASSERT_EQ(std::vector<int32_t>{0}, materials[1]);
    const TextLayoutVertex* quad = &layout.vertices[0];
    const float baseline = 16.0f;  // the line's ascent at size 20
    EXPECT_EQ(Vector3f(0.0f, baseline - 20.0f, 0.0f), quad[0].position);
    EXPECT_EQ(Vector3f(10.0f, baseline, 0.0f), quad[2].position);
    // The v coordinate grows upwards, so the top corners carry y + height.
    EXPECT_EQ(Vector2f(0.5f, 1.0f), quad[0].uv);
    EXPECT_EQ(Vector2f(1.0f, 1.0f), quad[1].uv);
    EXPECT_EQ(Vector2f(1.0f, 0.0f), quad[2].uv);
    EXPECT_EQ(Vector2f(0.5f, 0.0f), quad[3].uv);
    // The height is the size, 20, and the width follows from the uv proportions: 20 * (0.5 / 1) =
    // 10.
    EXPECT_EQ(10.0f, layout.state->GetCharacterWidths()[0]);
    EXPECT_EQ(0.0f, layout.state->GetLines()[0].topY);
}

TEST_F(TextGeneratorTest, AMaterialPastTheLimitWarnsAndDrawsWithTheFirst)
{
    LogCapture log;
    DirectLayout layout(m_Font, "<material=9>a</material>");
    EXPECT_EQ(1, log.Count("Only 8 materials are allowed per TextMesh."));
    const std::vector<std::vector<int32_t>>& materials = layout.state->GetMaterialCharacters();
    // Index 9 was replaced by 0 before the lists were counted, so a single list remains.
    ASSERT_EQ(1u, materials.size());
    // The opening tag is 12 characters long, which puts the letter at index 12.
    EXPECT_EQ(std::vector<int32_t>{12}, materials[0]);

    // Grouping keeps only the quads that belong to a material.
    layout.state->GroupByMaterial();
    // Of the 25 quads before grouping, 24 belong to tag characters and the final newline and are
    // dropped.
    EXPECT_EQ(4u, layout.vertices.size());
    EXPECT_EQ(0.0f, layout.vertices[0].position.x);
}

// A space is 5 wide, so the stops lie at multiples of 20. A tab that starts exactly on a stop
// still moves on to the next.
TEST_F(TextGeneratorTest, TabsMoveToTheNextStopOfFourSpaces)
{
    ASSERT_TRUE(Generate("\t\ta"));
    EXPECT_EQ(20.0f, Character(0).width);
    EXPECT_EQ(20.0f, Character(1).cursorPosition.x);
    EXPECT_EQ(20.0f, Character(1).width);
    EXPECT_EQ(40.0f, Character(2).cursorPosition.x);
    // From inside a tab cell the stop is the next one, not a full cell further.
    ASSERT_TRUE(Generate("a\ta"));
    EXPECT_EQ(10.0f, Character(1).width);
    EXPECT_EQ(20.0f, Character(2).cursorPosition.x);
}

TEST_F(TextGeneratorTest, WrappingBreaksAtTheLastSpaceAndAWideGlyphLeavesAnEmptyLine)
{
    m_Settings.extents = Vector2f(35.0f, 1000.0f);
    ASSERT_TRUE(Generate("aa aa"));
    ASSERT_EQ(2u, m_Generator.GetLines().size());
    // The fourth letter would end at 45, past 35, so the word that began at x 25 moves down whole
    // and its letters land at 0 and 10.
    EXPECT_EQ(3, m_Generator.GetLines()[1].startCharacter);
    EXPECT_EQ(0.0f, Character(3).cursorPosition.x);
    EXPECT_EQ(10.0f, Character(4).cursorPosition.x);
    EXPECT_EQ(-12.0f, Character(3).cursorPosition.y);

    m_Settings.extents = Vector2f(20.0f, 1000.0f);
    ASSERT_TRUE(Generate("W"));
    // The glyph is wider than the line and has no earlier break point, so an empty line is closed
    // first. Both lines therefore start at character 0.
    ASSERT_EQ(2u, m_Generator.GetLines().size());
    EXPECT_EQ(0, m_Generator.GetLines()[0].startCharacter);
    EXPECT_EQ(0, m_Generator.GetLines()[1].startCharacter);
    EXPECT_EQ(-12.0f, Character(0).cursorPosition.y);

    DirectLayout wide(m_Font, "W", 20.0f);
    // A break inside a word, or before a glyph with no room, counts as not fitting.
    EXPECT_FALSE(wide.fits);
    // Two letters fill exactly 20; the layout wraps only beyond the width, so this needs no slack.
    DirectLayout narrow(m_Font, "aa", 20.0f);
    EXPECT_TRUE(narrow.fits);
}

TEST_F(TextGeneratorTest, KerningAppliesAcrossSpacesButNeverAcrossLines)
{
    struct Case
    {
        const char* text;
        int32_t character;
        float x;
        float line;
    };
    // The pair kerns by -2: "AV" gives 10 - 2 = 8, and "A V" gives 10 + 5 - 2 = 13, since a space
    // does not reset the previous character.
    for (const Case& c : {Case{"AV", 1, 8.0f, 0}, Case{"A V", 2, 13.0f, 0}, Case{"A\nV", 2, 0.0f, 1}, Case{"AA", 1, 10.0f, 0}})
    {
        ASSERT_TRUE(Generate(c.text));
        EXPECT_EQ(c.x, VertexX(c.character, 0)) << c.text;
        EXPECT_EQ(-12.0f * c.line, Character(c.character).cursorPosition.y) << c.text;
    }
}

TEST_F(TextGeneratorTest, AnchorsAndPivotsPlaceTheBlock)
{
    // Middle centre around the middle: a 20 x 10 block centred on the origin.
    m_Settings.extents = Vector2f(100.0f, 100.0f);
    m_Settings.anchor = 4;
    m_Settings.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(Generate("ab"));
    // The line is centred at x 0 and spans -10 to 10; the column offset of half the width cancels
    // against the pivot.
    EXPECT_EQ(-10.0f, VertexX(0, 0));
    EXPECT_EQ(5.0f, VertexY(0, 0));
    EXPECT_EQ(10.0f, VertexX(1, 2));
    EXPECT_EQ(-5.0f, VertexY(1, 2));

    // Upper right around the upper right corner: the line ends at x 0.
    m_Settings.anchor = 2;
    m_Settings.pivot = Vector2f(1.0f, 1.0f);
    ASSERT_TRUE(Generate("ab"));
    EXPECT_EQ(0.0f, VertexX(1, 1));
    EXPECT_EQ(0.0f, VertexY(1, 1));

    // The measured size replaces the extents only in an overflowing direction.
    m_Settings.anchor = 0;
    m_Settings.measureBounds = true;
    m_Settings.widthMode = 1;
    ASSERT_TRUE(Generate("ab"));
    EXPECT_EQ(20.0f, m_Generator.GetRectExtents().width);
    // The height keeps its extent with the slack added, because only the width may overflow.
    EXPECT_FLOAT_EQ(100.0001f, m_Generator.GetRectExtents().height);
}

TEST_F(TextGeneratorTest, BestFitFindsTheLargestSizeThatFits)
{
    struct Case
    {
        float height;
        int32_t widthMode, heightMode;
        int32_t applied;
    };
    // Size s needs s units of height (ascent 0.8 s, descent 0.2 s); best fit runs over 10 .. 40.
    for (const Case& c : {Case{25.0f, 0, 0, 25}, Case{25.0f, 1, 0, 25}, Case{5.0f, 0, 0, 10}, Case{100.0f, 0, 0, 40}, Case{25.0f, 1, 1, 60}})
    {
        m_Settings.extents = Vector2f(1000.0f, c.height);
        m_Settings.bestFit = true;
        m_Settings.bestFitMinSize = 10;
        m_Settings.bestFitMaxSize = 40;
        m_Settings.fontSize = 60;
        m_Settings.widthMode = c.widthMode;
        m_Settings.heightMode = c.heightMode;
        ASSERT_TRUE(Generate("a"));
        EXPECT_EQ(c.applied, m_Generator.GetAppliedFontSize()) << c.height << " " << c.widthMode << c.heightMode;
    }
}

TEST_F(TextGeneratorTest, SizesAreCappedAndStaticFontsReportIgnoredOverrides)
{
    struct Case
    {
        int32_t size, style;
        uint32_t errors;
        int32_t applied;
    };
    // The error value adds 1 for an ignored size and 2 for an ignored style. Size 10 is the font's
    // own and raises nothing, and 900 shows the cap of 500.
    for (const Case& c : {Case{0, 0, 0u, 0}, Case{10, 0, 0u, 10}, Case{20, 0, 1u, 20}, Case{0, 2, 2u, 0}, Case{900, 1, 3u, 500}})
    {
        m_Settings.fontSize = c.size;
        m_Settings.fontStyle = c.style;
        ASSERT_TRUE(Generate("a"));
        EXPECT_EQ(c.errors, m_Errors) << c.size << " " << c.style;
        EXPECT_EQ(c.applied, m_Generator.GetAppliedFontSize()) << c.size;
    }
}

TEST_F(TextGeneratorTest, WithoutAFontNothingIsGeneratedAndTheArraysStay)
{
    ASSERT_TRUE(Generate("abc"));
    m_Settings.font = nullptr;
    EXPECT_FALSE(Generate("x"));
    EXPECT_EQ(uint32_t(kTextGenerationNoFont), m_Errors);
    EXPECT_FALSE(m_Generator.IsValid());
    // The four quads of "abc" survive the failed call, while the count getters below check
    // validity first.
    EXPECT_EQ(16u, m_Generator.GetVertices().size());
    EXPECT_EQ(0, m_Generator.GetCharacterCount());
    EXPECT_EQ(0, m_Generator.GetLineCount());
}

TEST_F(TextGeneratorTest, LinesBeyondTheHeightAreCutUnlessKept)
{
    m_Settings.extents = Vector2f(1000.0f, 15.0f);
    ASSERT_TRUE(Generate("a\nb\nc"));
    // The first line ends at 10, the second would end at 20 + 2 = 22, past 15. The cut keeps the
    // first letter and its newline.
    EXPECT_EQ(1u, m_Generator.GetLines().size());
    EXPECT_EQ(2u, m_Generator.GetCharacters().size());
    EXPECT_EQ(8u, m_Generator.GetVertices().size());

    m_Settings.keepOverflowingLines = true;
    ASSERT_TRUE(Generate("a\nb\nc"));
    EXPECT_EQ(3u, m_Generator.GetLines().size());
    // Five characters and the appended newline.
    EXPECT_EQ(6u, m_Generator.GetCharacters().size());
}
