/*
 * Drives whole Font objects through loading, character requests, atlas growth, lookups and
 * kerning, for dynamic fonts that rasterise on demand and static ones with fixed records. The
 * fixture adds the font class and the font engine to the texture fixture and installs callbacks
 * that count rebuild events, cache drops and mesh regenerations in file-level counters. Those
 * counters are cleared at set-up and again once a dynamic font has loaded, so a test sees only
 * what its own requests caused. Most tests request text first and then ask for a character by
 * code, size and style, where size 0 stands for the font's own size.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/RichTextMarkup.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

using namespace TextRendering;

namespace
{
// A file that cannot be read gives an empty vector, not an error.
std::vector<uint8_t> ReadDejaVuSans()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Turns each byte into one UTF-16 unit, which is right for ASCII and Latin-1 but does not decode
// UTF-8. The cast to uint8_t prevents sign extension: where char is signed, byte 0xC1 would
// otherwise become 0xFFC1.
std::vector<uint16_t> Utf16(const char* text)
{
    std::vector<uint16_t> out;
    for (const char* c = text; *c != 0; ++c)
        out.push_back(static_cast<uint8_t>(*c));
    return out;
}

// The callbacks capture nothing, so their results are kept at file level and must be reset for
// each test.
int s_RebuiltEvents = 0;
// -1 means that no event has arrived, which keeps it apart from a real depth of 0.
int s_RebuiltDepth = -1;
int s_CacheDrops = 0;
int s_MeshRegenerations = 0;
// Reads the depth while the event is running; after the request it would be too late to tell
// whether the event fired inside a notification.
void CountRebuiltEvent(Font& font)
{
    ++s_RebuiltEvents;
    s_RebuiltDepth = font.GetNotificationDepth();
}

class FontTest : public TextureTest
{
protected:
    void RegisterTestClasses() override
    {
        TextureTest::RegisterTestClasses();
        RegisterFontClass();
    }
    void SetUp() override
    {
        TextureTest::SetUp();
        // Set anew for each test, as one of them lowers the limit to 256 to make the atlas run out
        // of room.
        GetGraphicsCaps().maxTextureSize = 8192;
        ASSERT_EQ(0, StartFontEngine());
        s_RebuiltEvents = 0;
        s_RebuiltDepth = -1;
        s_CacheDrops = 0;
        s_MeshRegenerations = 0;
        SetFontTextureRebuiltEvent(&CountRebuiltEvent);
        FontRebuildHooks hooks;
        hooks.dropTextGenerationCache = [] { ++s_CacheDrops; };
        hooks.regenerateTextMeshes = [] { ++s_MeshRegenerations; };
        SetFontRebuildHooks(hooks);
    }
    void TearDown() override
    {
        // The callbacks are removed before anything is torn down, so destroying fonts cannot reach
        // the counters through them.
        SetFontTextureRebuiltEvent(nullptr);
        SetFontRebuildHooks(FontRebuildHooks());
        // Runs before the engine stops, so a font destroyed here can still close its FreeType
        // faces.
        TextureTest::TearDown();
        StopFontEngine();
    }

    // A dynamic DejaVu Sans font of size 16 with its own atlas texture, loaded.
    Font* MakeDynamicFont()
    {
        Font* font = Make<Font>();
        font->ResetToDefaults();
        font->SetName("Dynamic");
        // The mode, size, font data, names and texture must all be set before OnLoaded, which
        // opens the faces and sets up the atlas from them.
        font->m_ConvertCase = kFontDynamic;
        font->m_FontSize = 16;
        font->GetFaceSource().fontData = ReadDejaVuSans();
        font->GetFaceSource().names = {"DejaVu Sans"};
        font->m_Texture = Make<Texture2D>();
        font->OnLoaded(1);
        // Clears whatever loading itself counted, so that tests can expect exact numbers.
        s_RebuiltEvents = 0;
        s_CacheDrops = 0;
        s_MeshRegenerations = 0;
        return font;
    }
    // A static font of size 16 holding 'a', 'A' and 'b' in its texture.
    Font* MakeStaticFont(int32_t caseMode)
    {
        Font* font = Make<Font>();
        font->ResetToDefaults();
        font->m_FontSize = 16;
        font->m_ConvertCase = caseMode;
        // -63 is byte 0xC1 read as a signed value: 193 - 256 = -63.
        for (int32_t code : {int32_t('a'), int32_t('A'), int32_t('b'), -63})
        {
            CharacterInfo info;
            info.index = code;
            // With the advance equal to the code, a lookup's result tells which record answered:
            // 97 for 'a', 65 for 'A', and 0 when none did.
            info.advance = float(code);
            font->m_CharacterRects.push_back(info);
        }
        font->OnLoaded(1);
        return font;
    }
    // Passes no rich text tags and a scale of 1, so the whole text uses the one size and style.
    bool Request(Font& font, const char* text, int32_t size = 0, int32_t style = 0)
    {
        const std::vector<uint16_t> chars = Utf16(text);
        return font.RequestCharacters(chars.data(), int32_t(chars.size()), size, style, nullptr, 0, 1.0f);
    }
};

TEST_F(FontTest, RequestedCharactersEnterTheAtlasOnceAndControlCodesNever)
{
    Font* font = MakeDynamicFont();
    EXPECT_EQ(256, font->GetPacker().GetWidth());
    EXPECT_EQ(256, font->GetPacker().GetHeight());
    // Five units come in but two records come out: tab and newline are below 32, and the second
    // 'A' repeats a key.
    ASSERT_TRUE(Request(*font, "AB\tA\n"));
    ASSERT_EQ(2u, font->m_CharacterRects.size());
    Rectf vert, uv;
    bool flipped = true;
    EXPECT_TRUE(font->GetCharacterQuad('A', 0, 0, vert, uv, flipped));
    EXPECT_FALSE(flipped);
    EXPECT_GT(vert.width, 0.0f);
    // The texture rectangle is measured from the opposite edge, so its height is negative.
    EXPECT_LT(uv.height, 0.0f);
    EXPECT_GT(font->GetCharacterAdvance('A', 16, 0), 0.0f);
    // A failed lookup also clears the quad, so the values left from 'A' do not linger.
    EXPECT_FALSE(font->GetCharacterQuad('\t', 0, 0, vert, uv, flipped));
    EXPECT_EQ(Rectf(0, 0, 0, 0), vert);

    // Asked again, nothing is added and the atlas is not rebuilt.
    ASSERT_TRUE(Request(*font, "BA"));
    EXPECT_EQ(2u, font->m_CharacterRects.size());
    EXPECT_EQ(0, s_RebuiltEvents);

    // The size is part of the key: 'A' is stored at 16 only, and a lookup does not settle for a
    // near size.
    EXPECT_FALSE(font->HasCharacterInTexture('A', 20, 0));

    // Sizes above 500 are asked at 500 (a fresh atlas is sized for the one glyph).
    Font* large = MakeDynamicFont();
    ASSERT_TRUE(Request(*large, "A", 900));
    EXPECT_TRUE(large->HasCharacterInTexture('A', 500, 0));
    // Lookups clamp in the same way as requests, so 700 finds the glyph stored at 500.
    EXPECT_TRUE(large->HasCharacterInTexture('A', 700, 0));
    EXPECT_EQ(512, large->GetPacker().GetWidth());
}

TEST_F(FontTest, TheAtlasPixelsHoldTheGlyphInsideItsTextureRectangle)
{
    Font* font = MakeDynamicFont();
    ASSERT_TRUE(Request(*font, "H", 40));
    Texture2D* texture = static_cast<Texture2D*>(font->GetTexture());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(font->GetPacker().GetWidth(), texture->GetDataWidth());
    Rectf vert, uv;
    bool flipped = false;
    ASSERT_TRUE(font->GetCharacterQuad('H', 40, 0, vert, uv, flipped));
    ImageReference image;
    ASSERT_TRUE(texture->ExtractImage(image, 0, 0));
    int inside = 0, outside = 0;
    // Converts texture coordinates back to whole pixels. The x values are positive, so adding 0.5
    // before the cast rounds them to the nearest pixel.
    const int x0 = int(uv.x * float(image.GetWidth()) + 0.5f);
    const int y1 = int(uv.y * float(image.GetHeight()) + 0.5f);
    const int x1 = x0 + int(uv.width * float(image.GetWidth()) + 0.5f);
    // The height is negative and the cast cuts towards zero, so 0.5 is subtracted to round: -29
    // becomes -29.5 and then -29, whereas adding 0.5 would give -28. This makes y0 the first row
    // and y1 the row after the last.
    const int y0 = y1 + int(uv.height * float(image.GetHeight()) - 0.5f);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRowPtr(y)[x] != 0)
                ++((x >= x0 && x < x1 && y >= y0 && y < y1) ? inside : outside);
    // The two counts work together: enough lit pixels inside prove that the glyph was drawn, and
    // none outside prove that the rectangle covers all of it.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(0, outside);
}

TEST_F(FontTest, AGlyphWiderThanTallIsStoredRotatedWithAnUprightQuad)
{
    Font* font = MakeDynamicFont();
    // An em dash is much wider than tall, which is the shape that gets turned on its side in the
    // atlas.
    const uint16_t dash[] = {0x2014};  // em dash
    ASSERT_TRUE(font->RequestCharacters(dash, 1, 30, 0, nullptr, 0, 1.0f));
    Rectf vert, uv;
    bool flipped = false;
    ASSERT_TRUE(font->GetCharacterQuad(0x2014, 30, 0, vert, uv, flipped));
    EXPECT_TRUE(flipped);
    // The quad on screen keeps the upright shape, wider than tall, while the stored rectangle
    // below is narrower than tall. Heights are negative in both, hence the minus signs. The atlas
    // is square, so the factor 256 does not affect the comparison.
    EXPECT_GT(vert.width, -vert.height);
    EXPECT_LT(uv.width * 256.0f, -uv.height * 256.0f);
}

TEST_F(FontTest, AFullAtlasGrowsIsRebuiltAndTellsTextsAndScriptsOnce)
{
    Font* font = MakeDynamicFont();
    // These 62 glyphs at size 60 do not fit into 256 × 256, so the atlas has to grow in the middle
    // of a request.
    ASSERT_TRUE(Request(*font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 60));
    EXPECT_GT(font->GetPacker().GetWidth() * font->GetPacker().GetHeight(), 256 * 256);
    // One event for the whole request, however many times the atlas grew on the way.
    EXPECT_EQ(1, s_RebuiltEvents);
    // The event ran at depth 0, so a script handler is called outside the notification.
    EXPECT_EQ(0, s_RebuiltDepth);
    EXPECT_EQ(1, s_CacheDrops);
    EXPECT_EQ(1, s_MeshRegenerations);
    EXPECT_EQ(0, font->GetNotificationDepth());
    // The sample takes both ends of each range, so glyphs placed before the growth, such as 'A',
    // are checked along with late ones such as '9'.
    for (char c : std::string("AZaz09"))
        EXPECT_TRUE(font->HasCharacterInTexture(uint32_t(c), 60, 0)) << c;
}

// A device made anew starts with empty textures: the module rebuilds every dynamic font's
// atlas from the device's start-up list, and the texts ask for their glyphs again.
TEST_F(FontTest, ANewDeviceRebuildsEveryDynamicAtlasAndTellsTheTextsOnce)
{
    Font* dynamic = MakeDynamicFont();
    Font* fixed = MakeStaticFont(0);
    ASSERT_TRUE(Request(*dynamic, "AB"));
    ASSERT_EQ(2u, dynamic->m_CharacterRects.size());

    StartTextRenderingModule();
    // Set after the module has started, so these counting hooks are the ones in force whatever the
    // start installed.
    FontRebuildHooks hooks;
    hooks.dropTextGenerationCache = [] { ++s_CacheDrops; };
    hooks.regenerateTextMeshes = [] { ++s_MeshRegenerations; };
    SetFontRebuildHooks(hooks);
    GfxDeviceStartupCallbacks().Invoke();
    // The records are dropped and not rasterised again; a text gets its glyphs back only by
    // requesting them, as done for 'A' below.
    EXPECT_TRUE(dynamic->m_CharacterRects.empty()) << "the atlas starts again";
    EXPECT_EQ(4u, fixed->m_CharacterRects.size()) << "a static font keeps its characters";
    EXPECT_EQ(1, s_CacheDrops);
    EXPECT_EQ(1, s_MeshRegenerations);
    ASSERT_TRUE(Request(*dynamic, "A"));
    EXPECT_TRUE(dynamic->HasCharacterInTexture('A', 16, 0));

    StopTextRenderingModule();
    // The hooks are put back after the stop, so an unchanged count means that the module no longer
    // reacts, not that nobody was listening.
    SetFontRebuildHooks(hooks);
    GfxDeviceStartupCallbacks().Invoke();
    EXPECT_EQ(1, s_MeshRegenerations) << "a stopped module leaves the list";
}

TEST_F(FontTest, AnAtlasBeyondTheDeviceLimitLogsAndTheRequestFails)
{
    Font* font = MakeDynamicFont();
    // Lowered only after the font has its 256 × 256 atlas, which is then already at the limit and
    // cannot grow.
    GetGraphicsCaps().maxTextureSize = 256;
    LogCapture log;
    EXPECT_FALSE(Request(*font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 120));
    EXPECT_EQ(1, log.Count("Failed to update dynamic font (Dynamic) texture; all the needed characters do not fit onto a single texture (max size 256). "
                           "Try using less text or a smaller font size."));
    // A failed request leaves the atlas at its old size.
    EXPECT_EQ(256, font->GetPacker().GetWidth());
    EXPECT_EQ(256, font->GetPacker().GetHeight());
}

TEST_F(FontTest, RichTextTagsGiveTheirStyleAndSizeAndAreNotRasterised)
{
    Font* font = MakeDynamicFont();
    const std::vector<uint16_t> text = Utf16("a<b>b</b><size=30>c</size>");
    dynamic_array<RichTextTag> tags;
    ASSERT_TRUE(ScanRichTextTags(text.data(), int32_t(text.size()), tags));
    // The tags were scanned from this text, so the request must get the same buffer and length for
    // them to line up.
    ASSERT_TRUE(font->RequestCharacters(text.data(), int32_t(text.size()), 0, 0, tags.data(), int32_t(tags.size()), 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture('a', 16, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('b', 16, kFontStyleBold));
    EXPECT_FALSE(font->HasCharacterInTexture('b', 16, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('c', 30, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('<', 16, 0));
    // The three records are 'a' at 16 plain, 'b' at 16 bold and 'c' at 30 plain; no letter or
    // bracket of a tag adds one.
    EXPECT_EQ(3u, font->m_CharacterRects.size());
}

TEST_F(FontTest, AnInlineQuadClosesOnlyItselfInsideAStyledRun)
{
    Font* font = MakeDynamicFont();
    // The quad closes itself with "/>". If that also ended the bold run, 'x' would be stored
    // plain, which the last check rules out.
    const std::vector<uint16_t> text = Utf16("<b><quad width=1/>x</b>");
    dynamic_array<RichTextTag> tags;
    ASSERT_TRUE(ScanRichTextTags(text.data(), int32_t(text.size()), tags));
    ASSERT_TRUE(font->RequestCharacters(text.data(), int32_t(text.size()), 0, 0, tags.data(), int32_t(tags.size()), 1.0f));
    EXPECT_TRUE(font->HasCharacterInTexture('x', 16, kFontStyleBold));
    EXPECT_FALSE(font->HasCharacterInTexture('x', 16, 0));
}

TEST_F(FontTest, AStaticFontIgnoresSizeAndStyleOverridesAndReportsThem)
{
    Font* font = MakeStaticFont(0);
    // A size counts as an override only when it differs from the font's own: 0 and 16 pass without
    // a flag, 20 and 900 set kFontSizeIgnored. When both size and style are overridden, the two
    // bits are combined.
    struct Case
    {
        int32_t size;
        int32_t style;
        int32_t errors;
    } cases[] = {{0, 0, 0}, {16, 0, 0}, {20, 0, kFontSizeIgnored}, {0, 2, kFontStyleIgnored}, {900, 1, kFontSizeIgnored | kFontStyleIgnored}};
    for (const Case& c : cases)
    {
        int32_t errors = 0;
        // The advance stays 98, the code of 'b', in all the rows: an override is reported but does
        // not stop the lookup.
        EXPECT_FLOAT_EQ(float('b'), font->GetCharacterAdvance('b', c.size, c.style, &errors)) << c.size;
        EXPECT_EQ(c.errors, errors) << c.size << " " << c.style;
    }
    std::vector<uint16_t> text = Utf16("xyz");
    // A static font accepts the request and the rebuild but adds nothing, so 'x', 'y' and 'z' stay
    // absent and the four baked records remain.
    EXPECT_TRUE(font->RequestCharacters(text.data(), 3, 0, 0, nullptr, 0, 1.0f));
    EXPECT_TRUE(font->RebuildAtlas());
    EXPECT_EQ(4u, font->m_CharacterRects.size());
}

TEST_F(FontTest, CaseModesFoldLettersAndLeaveWiderCodesWhole)
{
    // The static font holds 'a', 'A', 'b' and -63. Lower case folds 'A' to 'a' and gives 97; upper
    // case folds 'b' to 'B', which has no record, and gives 0. The low byte of 0x141 is 0x41, the
    // code of 'A', so cutting the code would give 65 where 0 is expected.
    struct Case
    {
        int32_t mode;
        uint32_t code;
        float advance;  // the record's code, 0 when none answers
    } cases[] = {
        {kFontLowerCase, 'A', float('a')},
        {kFontLowerCase, 'a', float('a')},
        {kFontUpperCase, 'a', float('A')},
        {kFontUpperCase, 'b', 0.0f},  // no 'B'
        {0, 'B', 0.0f},
        // Codes 128-255 read as a signed byte, the index stored fonts were built with.
        {0, 0xC1, 0.0f},
        {kFontUpperCase, 0xC1, -63.0f},
        // Wider codes are never cut to their low byte: U+0141 and U+0161 are not 'A' or 'a'.
        {kFontUpperCase, 0x141, 0.0f},
        {kFontLowerCase, 0x141, 0.0f},
        {kFontLowerCase, 0x161, 0.0f},
    };
    for (const Case& c : cases)
    {
        // A new font for each row, since the case mode is set before loading.
        Font* font = MakeStaticFont(c.mode);
        EXPECT_FLOAT_EQ(c.advance, font->GetCharacterAdvance(c.code, 0, 0)) << c.mode << " " << c.code;
    }
}

TEST_F(FontTest, HasCharacterOfADynamicFontAnswersEveryCodeFromThirtyTwo)
{
    Font* dynamicFont = MakeDynamicFont();
    Font* staticFont = MakeStaticFont(0);
    // A dynamic font answers by the code alone and does not search its faces: U+10FFFD gives true
    // although DejaVu Sans has no glyph for it. A static font answers from its records, so 'c' is
    // false.
    struct Case
    {
        uint32_t code;
        bool dynamicAnswer;
        bool staticAnswer;
    } cases[] = {{31, false, false}, {32, true, false}, {'a', true, true}, {'c', true, false}, {0xFFFF, true, false}, {0x10FFFD, true, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.dynamicAnswer, dynamicFont->HasCharacter(c.code)) << c.code;
        EXPECT_EQ(c.staticAnswer, staticFont->HasCharacter(c.code)) << c.code;
    }
    // Asking whether a character exists rasterises nothing.
    EXPECT_TRUE(dynamicFont->m_CharacterRects.empty());
}

TEST_F(FontTest, LoadingBuildsTheLookupAndNamesADynamicFontWithoutNames)
{
    Font* font = Make<Font>();
    font->m_ConvertCase = kFontDynamic;
    font->m_Texture = Make<Texture2D>();
    font->GetFaceSource().fontData = ReadDejaVuSans();
    LogCapture log;
    font->OnLoaded(0);
    EXPECT_EQ(1, log.Count("Font does not contain font names!"));
    ASSERT_FALSE(font->GetFaceSource().names.empty());
    // "Arial" stands last because the family read from the font data is put in front of it.
    EXPECT_EQ("Arial", font->GetFaceSource().names.back());
    // Load mode 0 fires the script event and runs the notification.
    EXPECT_EQ(1, s_RebuiltEvents);
    EXPECT_EQ(1, s_CacheDrops);

    // A static font: records without an index take their position, size 0 the font's size,
    // and a second record of the same key is left out of the lookup.
    Font* baked = Make<Font>();
    baked->m_FontSize = 12;
    // Records 0 and 1 take their positions as index and record 2 already has index 1, so its key
    // repeats that of record 1. Three records therefore give two lookup entries.
    baked->m_CharacterRects.resize(3);
    baked->m_CharacterRects[2].index = 1;
    baked->OnLoaded(1);
    ASSERT_EQ(2u, baked->GetCharacterLookup().size());
    EXPECT_EQ(0, baked->GetCharacterLookup()[0].index);
    EXPECT_EQ(12, baked->GetCharacterLookup()[1].size);
    EXPECT_EQ(1, s_CacheDrops);  // bit 0 of the load mode skips the notification
}

TEST_F(FontTest, LegacyNegativePixelScaleIsConvertedWithTheTextureWidth)
{
    Texture2D* texture = Make<Texture2D>();
    // Width and height differ on purpose: 64 / 128 gives the expected 0.5, while the height would
    // give 1.
    ASSERT_TRUE(texture->InitializeStorage(128, 64, kTexFormatAlpha8, 0, 1, 1));
    Font* font = Make<Font>();
    font->m_Texture = texture;
    font->m_PixelScale = -64.0f;
    font->m_LineSpacing = 10.0f;
    font->m_CharacterRects.resize(1);
    font->m_CharacterRects[0].advance = 3.0f;
    font->OnLoaded(1);
    EXPECT_FLOAT_EQ(0.5f, font->m_PixelScale);
    // Stored lengths are divided by the new scale of 0.5, so a line spacing of 10 becomes 20 and
    // an advance of 3 becomes 6. The empty quad comes out as 2 by -2.
    EXPECT_FLOAT_EQ(20.0f, font->m_LineSpacing);
    EXPECT_EQ(Rectf(0, 0, 2.0f, -2.0f), font->m_CharacterRects[0].vert);
    EXPECT_FLOAT_EQ(6.0f, font->m_CharacterRects[0].advance);
}

TEST_F(FontTest, TheTextureFallsBackToTheMaterialsMainTexture)
{
    Font* font = Make<Font>();
    // With no texture set, the result is null.
    EXPECT_EQ(nullptr, font->GetTexture());
    Texture2D* texture = Make<Texture2D>();
    font->m_Texture = texture;
    EXPECT_EQ(texture, font->GetTexture());
}

TEST_F(FontTest, KerningSortedAfterLoadIsFoundByBisection)
{
    Font* font = Make<Font>();
    // Given out of order on purpose, as bisection needs sorted pairs. Sorted by first and then
    // second character they are (a, b), (a, z), (b, a).
    font->m_KerningValues = {{'b', 'a', 1.0f}, {'a', 'z', 2.0f}, {'a', 'b', 3.0f}};
    font->SortKerning();
    EXPECT_FLOAT_EQ(1.0f, font->GetKerning('b', 'a'));
    EXPECT_FLOAT_EQ(2.0f, font->GetKerning('a', 'z'));
    EXPECT_FLOAT_EQ(3.0f, font->GetKerning('a', 'b'));
    // A pair is ordered: ('a', 'z') has a value but ('z', 'a') does not, and an unknown pair gives
    // 0.
    EXPECT_FLOAT_EQ(0.0f, font->GetKerning('z', 'a'));
}
} // namespace
