/*
 * Runs the face search and the glyph rasteriser against real DejaVu files on disk and a small
 * made-up platform of installed fonts. The fixture starts the font engine before a test and stops
 * it afterwards, and the fonts made through its helper are destroyed in between. The
 * installed-font query and the fallback language are shared by the whole process, so tests that
 * change them depend on the reset at tear-down. Glyph checks mostly compare two renderings with
 * each other, which keeps exact pixel sizes out of the expectations.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/FontFaces.h"
#include "Runtime/Logging/LogCapture.h"

using namespace TextRendering;

namespace
{
// The faces of fonts the machine has installed (fonts-dejavu-core).
const std::string kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Copies the raw bytes without skipping whitespace. A file that cannot be opened gives an empty
// vector, not an error, so callers have to check for that.
std::vector<uint8_t> ReadFontFile(const char* name)
{
    std::ifstream file(kFontFolder + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A platform with two installed fonts that answers "Alias Sans" with DejaVu Sans.
std::vector<InstalledFont> FixtureFonts()
{
    // The order matters: MatchFixtureFont picks entry 0 for regular and entry 1 for bold.
    return {InstalledFont{"DejaVu Sans", kFontFolder + "DejaVuSans.ttf", false, false},
            InstalledFont{"DejaVu Sans", kFontFolder + "DejaVuSans-Bold.ttf", true, false}};
}
// The italic trait is ignored, and found is written only on success. "Alias Sans" is answered with
// a font whose family is "DejaVu Sans", so the name asked for and the name found differ.
bool MatchFixtureFont(const std::string& family, bool bold, bool, InstalledFont& found)
{
    if (family != "DejaVu Sans" && family != "Alias Sans")
        return false;
    found = FixtureFonts()[bold ? 1 : 0];
    return true;
}

class FontFacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, StartFontEngine());
        ASSERT_NE(nullptr, GetFontLibrary());
    }
    void TearDown() override
    {
        // The faces must be closed while the FreeType library still exists; stopping the engine
        // first would leave the caches with dangling faces.
        m_Fonts.clear();
        SetInstalledFontQuery(InstalledFontQuery());
        SetFontFallbackLanguage("");
        StopFontEngine();
    }
    // Holding the fonts by pointer keeps the returned reference valid when a later call grows the
    // vector; one test uses two fonts at once. The data has to be in place before LoadFontFaces,
    // and it must stay there, since the faces read it in place.
    FontFaceSource& Font(const char* file, std::vector<std::string> names = {})
    {
        m_Fonts.emplace_back(std::make_unique<FontFaceSource>());
        FontFaceSource& font = *m_Fonts.back();
        font.fontData = ReadFontFile(file);
        EXPECT_FALSE(font.fontData.empty()) << file;
        font.names = std::move(names);
        LoadFontFaces(font);
        return font;
    }
    std::vector<std::unique_ptr<FontFaceSource>> m_Fonts;
};

TEST_F(FontFacesTest, UnreadableFontDataLogsAndOpensNoFace)
{
    // A local font dies at the end of the test body, which is before TearDown stops the engine.
    FontFaceSource font;
    font.fontData.assign(200, 0x42);
    LogCapture log;
    LoadFontFaces(font);
    EXPECT_EQ(1, log.Count("Failed to load font from memory"));
    EXPECT_TRUE(font.faces.IsEmpty());
    EXPECT_EQ(nullptr, FindFaceForCharacter(font, 'A', 0));
}

TEST_F(FontFacesTest, EmbeddedFacesComeUnderTheirFamilyAndABoldFileAnswersForRegular)
{
    FontFaceSource& regular = Font("DejaVuSans.ttf", {"My Font"});
    // The family read from the file goes in front, and the name the font came with is kept behind
    // it.
    EXPECT_EQ((std::vector<std::string>{"DejaVu Sans", "My Font"}), regular.names);
    EXPECT_EQ(1u, regular.faces.GetCount());
    EXPECT_NE(nullptr, regular.faces.Find("DejaVu Sans", 0));
    EXPECT_GT(regular.ascent, 0.0f);
    EXPECT_GT(regular.lineSpacing, regular.ascent);

    FontFaceSource& bold = Font("DejaVuSans-Bold.ttf");
    // The file holds only a bold face, yet both style keys are filled. The cache owns the face
    // under each key, so the regular entry needs a face of its own.
    FT_Face boldFace = bold.faces.Find("DejaVu Sans", kFontStyleBold);
    FT_Face regularFace = bold.faces.Find("DejaVu Sans", 0);
    ASSERT_NE(nullptr, boldFace);
    ASSERT_NE(nullptr, regularFace);
    EXPECT_NE(boldFace, regularFace) << "the regular style is a second face of the same data";
    EXPECT_EQ(regularFace, FindFaceForCharacter(bold, 'A', 0));
}

TEST_F(FontFacesTest, ANameWithBoldFallsBackToTheShorterFamilyInBold)
{
    FontFaceSource& font = Font("DejaVuSans-Bold.ttf");
    // Replacing the names after loading leaves the cached faces alone and changes only what is
    // searched for. No cached family is called "DejaVu Sans Bold", so the suffix is cut and bold
    // added: style 0 yields the bold face although a regular one is cached too.
    font.names = {"DejaVu Sans Bold"};
    EXPECT_EQ(font.faces.Find("DejaVu Sans", kFontStyleBold), FindFaceForCharacter(font, 'A', 0));
    font.names = {"Nothing Like It"};
    EXPECT_EQ(nullptr, FindFaceForCharacter(font, 'A', 0));
}

TEST_F(FontFacesTest, FallbackFontsAreConsultedButCharactersNoFaceHoldsGiveNoGlyph)
{
    FontFaceSource& donor = Font("DejaVuSans.ttf");
    // This font has no data of its own, so the face can only come from the donor's cache. The
    // donor belongs to the fixture and outlives the pointer stored here.
    FontFaceSource asking;
    asking.names = {"DejaVu Sans"};
    asking.fallbacks = {&donor.faces};
    EXPECT_EQ(donor.faces.Find("DejaVu Sans", 0), FindFaceForCharacter(asking, 'A', 0));
    RasterizedGlyph glyph;
    LogCapture log;
    // U+10FFFD is the last private-use code point, and DejaVu Sans has no glyph for it. A missing
    // glyph is an ordinary false result and logs nothing.
    EXPECT_FALSE(RasterizeGlyph(asking, 0x10FFFD, 16, 0, 1.0f, glyph));
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(FontFacesTest, GlyphsRasteriseWithSyntheticBoldAndItalic)
{
    FontFaceSource& font = Font("DejaVuSans.ttf");
    RasterizedGlyph plain, bold, italic, large;
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 16, 0, 1.0f, plain));
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 16, kFontStyleBold, 1.0f, bold));
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 16, kFontStyleItalic, 1.0f, italic));
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 110, kFontStyleBold, 1.0f, large));
    EXPECT_GT(plain.width, 0);
    EXPECT_GT(plain.rows, 0);
    EXPECT_EQ(size_t(plain.pitch) * plain.rows, plain.pixels.size());
    // The rectangle starts at the glyph's top edge and runs downwards, hence the negative height.
    EXPECT_EQ(-float(plain.rows), plain.vertex.height);
    EXPECT_GT(plain.advance, 0.0f);
    // Bold of 16 pixels thickens by max(16 / 55, 1) = 1 pixel and lifts the top by it.
    EXPECT_EQ(plain.width + 1, bold.width);
    EXPECT_EQ(plain.vertex.y + 1.0f, bold.vertex.y);
    // 110 pixels: a strength of 2.
    RasterizedGlyph largePlain;
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 110, 0, 1.0f, largePlain));
    EXPECT_EQ(largePlain.vertex.y + 2.0f, large.vertex.y);
    // The shear leans the glyph: it gets wider, the rows stay.
    EXPECT_GT(italic.width, plain.width);
    EXPECT_EQ(plain.rows, italic.rows);
}

TEST_F(FontFacesTest, ScaleAndRenderingModes)
{
    FontFaceSource& font = Font("DejaVuSans.ttf");
    RasterizedGlyph unit, doubled;
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 16, 0, 1.0f, unit));
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 16, 0, 2.0f, doubled));
    // Rendered at 32 pixels, the advance is divided by the scale again. Rounding at the two sizes
    // can differ, which the half-pixel tolerance allows for. The bitmap itself stays in real
    // pixels and does get wider.
    EXPECT_NEAR(unit.advance, doubled.advance, 0.5f) << "results are in unscaled units";
    EXPECT_GT(doubled.width, unit.width);

    font.renderingMode = 2;
    RasterizedGlyph mono;
    ASSERT_TRUE(RasterizeGlyph(font, 'H', 16, 0, 1.0f, mono));
    // Mode 2 gives no grey levels, so a pixel is either fully off or fully on.
    for (uint8_t value : mono.pixels)
        ASSERT_TRUE(value == 0 || value == 255) << int(value);

    // An unknown mode is reported once, but the glyph is still produced.
    font.renderingMode = 4;
    LogCapture log;
    RasterizedGlyph unknown;
    EXPECT_TRUE(RasterizeGlyph(font, 'H', 16, 0, 1.0f, unknown));
    EXPECT_EQ(1, log.Count("Unknown font rendering mode."));
}

TEST_F(FontFacesTest, InstalledFontsAnswerForNamesTheFontDataLacks)
{
    InstalledFontQuery query;
    query.list = &FixtureFonts;
    query.match = &MatchFixtureFont;
    SetInstalledFontQuery(query);
    struct Case
    {
        const char* name;
        int style;
        bool found;
        bool bold;
    } cases[] = {
        {"DejaVu Sans", 0, true, false},
        {"DejaVu Sans", kFontStyleBold, true, true},
        {"DejaVu Sans Bold", 0, true, true},
        {"Alias Sans", 0, true, false},
        {"Missing", 0, false, false},
    };
    for (const Case& c : cases)
    {
        // A new font for each row keeps a face cached by an earlier row from answering. It has a
        // name but no data, so a hit must come from the installed fonts.
        FontFaceSource font;
        font.names = {c.name};
        FT_Face face = FindFaceForCharacter(font, 'A', c.style);
        ASSERT_EQ(c.found, face != nullptr) << c.name;
        if (face == nullptr)
            continue;
        EXPECT_STREQ("DejaVu Sans", face->family_name);
        EXPECT_EQ(c.bold, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0) << c.name;
        EXPECT_EQ(1u, font.faces.GetCount()) << "the face stays with the font";
    }
    // A name nobody has is asked for once.
    FontFaceSource font;
    font.names = {"Missing"};
    // The table above already asked for "Missing" in style 0. This font is new and its own cache
    // is empty, so an unchanged count shows that the failed match is remembered across fonts.
    const int asked = GetInstalledFontMatchCount();
    EXPECT_EQ(nullptr, FindFaceForCharacter(font, 'A', 0));
    EXPECT_EQ(asked, GetInstalledFontMatchCount());
}

// Needs no fixture, as building the list of names opens no face.
TEST(FontFallbackNames, TheLanguagePutsItsOwnFamiliesFirst)
{
    struct Case
    {
        const char* language;
        const char* firstPlatformName;
    } cases[] = {{"en", "Hiragino Kaku Gothic ProN"}, {"ko-KR", "Apple SD Gothic Neo"}, {"zh-Hans", "Heiti TC"}};
    for (const Case& c : cases)
    {
        SetFontFallbackLanguage(c.language);
        // Fetched again after each language change, because setting the language rebuilds the
        // list.
        const std::vector<std::string>& names = GetDefaultFontNames();
        // Nine fixed names fill indices 0 to 8, so the platform's families start at 9 and end at
        // 26, before "LastResort" at 27. The length is the same for the three languages.
        ASSERT_EQ(28u, names.size());
        EXPECT_EQ("Arial", names.front());
        EXPECT_EQ(c.firstPlatformName, names[9]) << c.language;
        EXPECT_EQ("LastResort", names.back());
    }
    // The language is process-wide and no tear-down restores it here.
    SetFontFallbackLanguage("");
}
} // namespace
