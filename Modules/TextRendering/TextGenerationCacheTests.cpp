#include <gtest/gtest.h>

#include <cstring>

#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextLayoutTestFixture.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Logging/LogCapture.h"

using namespace TextRendering;

namespace
{
class TextGenerationCacheTest : public TextLayoutTest
{
protected:
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        m_Font = MakeFixedFont();
    }
    TextGenerationCacheEntry* Get(const std::string& text, int32_t lifetime = 5)
    {
        // The text is stored in the fixture because the request holds just a pointer to it.
        // Growing the outer vector moves the inner ones but leaves their characters in place.
        m_Texts.push_back(ToUtf16(text));
        m_Request.text = m_Texts.back().data();
        m_Request.length = int32_t(m_Texts.back().size());
        m_Request.font = m_Font;
        m_Request.lifetime = lifetime;
        return GetTextGenerator(m_Request);
    }
    static size_t CacheSize() { return GetTextGenerationCacheEntries().size(); }

    Font* m_Font = nullptr;
    TextGenerationRequest m_Request;
    std::vector<std::vector<uint16_t>> m_Texts;
};
} // namespace

TEST_F(TextGenerationCacheTest, EqualRequestsShareAnEntryAndAnyAnchorMatchesTheFirst)
{
    m_Request.anchor = 4;
    m_Request.alignment = 3;
    TextGenerationCacheEntry* first = Get("ab");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->alignment);  // the anchor's column
    EXPECT_EQ(first, Get("ab"));
    EXPECT_EQ(1u, CacheSize());

    // Alpha differs by one step, which is enough for an entry of its own.
    m_Request.color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFE);
    TextGenerationCacheEntry* other = Get("ab");
    EXPECT_NE(first, other);
    EXPECT_EQ(2u, CacheSize());

    m_Request.color = ColorRGBA32(0xFF, 0xFF, 0xFF, 0xFF);
    // Anchor 9 skips the alignment too, so the 0 set here still finds the entry stored with
    // alignment 1.
    m_Request.anchor = 9;
    m_Request.alignment = 0;
    EXPECT_EQ(first, Get("ab"));
    EXPECT_NE(first, Get("abc"));
    // "abc" had no entry to match, so one was built for anchor 9 and stored with anchor 0.
    EXPECT_EQ(0, GetTextGenerationCacheEntries().back()->anchor);
}

TEST_F(TextGenerationCacheTest, EntriesExpireAfterTheirLifetimeKeepingTheOrder)
{
    TextGenerationCacheEntry* kept = Get("kept");
    TextGenerationCacheEntry* shortLived = Get("short", 1);
    TextGenerationCacheEntry* idle = Get("idle");
    // The loop counter is also the frame number the cache reads. "short", with lifetime 1,
    // survives frame 1 and goes in frame 2; "idle", with lifetime 5, survives frame 5 and goes in
    // frame 6.
    for (s_Frame = 1; s_Frame <= 8; ++s_Frame)
    {
        // Asking for the text renews its stamp; the last time is frame 3.
        if (s_Frame <= 3)
        {
            EXPECT_EQ(kept, Get("kept"));
        }
        CleanupTextGenerationCache();
        const std::vector<TextGenerationCacheEntry*>& entries = GetTextGenerationCacheEntries();
        if (s_Frame == 1)
            EXPECT_EQ((std::vector<TextGenerationCacheEntry*>{kept, shortLived, idle}), entries);
        else if (s_Frame <= 5)
            EXPECT_EQ((std::vector<TextGenerationCacheEntry*>{kept, idle}), entries) << s_Frame;
        else
            EXPECT_EQ(std::vector<TextGenerationCacheEntry*>{kept}, entries) << s_Frame;
    }
    // Last used in frame 3: still there in frame 8, gone in frame 9.
    s_Frame = 9;
    CleanupTextGenerationCache();
    EXPECT_EQ(0u, CacheSize());
}

TEST_F(TextGenerationCacheTest, StaticFontOverridesWarnOncePerNewEntry)
{
    LogCapture log;
    const char* warning = "Font size and style overrides are only supported for dynamic fonts.";
    m_Request.fontSize = 20;
    TextGenerationCacheEntry* entry = Get("a");
    EXPECT_EQ(1, log.Count(warning));
    EXPECT_EQ(0, entry->fontSize);
    m_Request.fontSize = 0;
    m_Request.style = 1;
    // The ignored style is dropped before the search, so this is a hit, and hits do not warn.
    EXPECT_EQ(entry, Get("a"));
    EXPECT_EQ(1, log.Count(warning));
    Get("b");
    EXPECT_EQ(2, log.Count(warning));
    // A new entry without overrides adds no warning.
    m_Request.style = 0;
    Get("c");
    EXPECT_EQ(2, log.Count(warning));
}

TEST_F(TextGenerationCacheTest, CursorIndexAndPositionFollowTheLines)
{
    m_Request.pixelCorrect = true;
    TextGenerationCacheEntry* entry = Get("ab\ncd");
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    struct Case
    {
        float x, y;
        int32_t index;
    };
    // Line one has its top at y 0 and characters at x 0, 10, 20; line two the same at y 12.
    for (const Case& c : {Case{-5, -5, 0}, Case{3, 3, 0}, Case{12, 3, 1}, Case{16, 3, 2}, Case{3, 14, 3}, Case{14, 14, 4}, Case{500, 15, 5}, Case{500, 400, 5}})
        EXPECT_EQ(c.index, GetCursorIndex(*entry, rect, Vector2f(100.0f + c.x, 50.0f + c.y))) << c.x << ", " << c.y;

    EXPECT_EQ(Vector2f(100.0f, 50.0f), GetCursorPosition(*entry, rect, -3));
    // Index 99 is cut to 5, the end of the text, at (20, 12) within the layout; the rectangle's
    // corner is then added.
    EXPECT_EQ(Vector2f(120.0f, 62.0f), GetCursorPosition(*entry, rect, 99));
    EXPECT_EQ(Vector2f(110.0f, 62.0f), GetCursorPosition(*entry, rect, 4));

    // Past the 16-bit vertex range the cursor stays on the last character that can be drawn.
    TextGenerationCacheEntry* longText = Get(std::string(17000, 'a'));
    // Index 16500 is cut to 16382, and 16382 * 10 = 163820. Index 16381 is still in range and
    // keeps its own place.
    EXPECT_EQ(Vector2f(163820.0f, 0.0f), GetCursorPosition(*longText, Rectf(0, 0, 0, 0), 16500));
    EXPECT_EQ(Vector2f(163810.0f, 0.0f), GetCursorPosition(*longText, Rectf(0, 0, 0, 0), 16381));
}

TEST_F(TextGenerationCacheTest, TheTextOffsetFollowsTheAnchor)
{
    const Rectf rect(10.0f, 20.0f, 100.0f, 50.0f);
    struct Case
    {
        int32_t anchor;
        Vector2f offset;
    };
    // The text is one line 10 high.
    for (const Case& c : {Case{0, Vector2f(10, 20)}, Case{1, Vector2f(60, 20)}, Case{2, Vector2f(110, 20)}, Case{4, Vector2f(60, 40)}, Case{6, Vector2f(10, 60)},
                          Case{8, Vector2f(110, 60)}})
    {
        // The anchor is part of the key, so the same text gets a new entry for each row.
        m_Request.anchor = c.anchor;
        TextGenerationCacheEntry* entry = Get("a");
        EXPECT_EQ(c.offset, GetTextOffset(*entry, rect)) << c.anchor;
    }
}

TEST_F(TextGenerationCacheTest, FittingCharactersCountUpToTheWidth)
{
    struct Case
    {
        const char* text;
        float width;
        int32_t count;
    };
    // The "~" has no advance in this font, so its row gives -1 although the width would suffice.
    // The empty text gives 0.
    for (const Case& c : {Case{"abc", 0.0f, 0}, Case{"abc", 25.0f, 2}, Case{"abc", 30.0f, 3}, Case{"a~c", 100.0f, -1}, Case{"", 10.0f, 0}})
    {
        const std::vector<uint16_t> text = ToUtf16(c.text);
        EXPECT_EQ(c.count, GetFittingCharacterCount(*m_Font, text.data(), int32_t(text.size()), 0, 0, c.width)) << c.text << " " << c.width;
    }
}

TEST_F(TextGenerationCacheTest, QuadsAreGroupedByMaterialAndGetBuffersOnTheSecondDraw)
{
    // The space makes no quad, which leaves four: "a", "c" and "d" of material 0, then "b" of
    // material 1. Grouping moves "b" to the end, so its vertices start at 3 * 4 = 12 while its x
    // stays 10.
    TextGenerationCacheEntry* entry = Get("a<material=1>b</material>c d");
    ASSERT_EQ((std::vector<int32_t>{3, 1}), entry->quadsPerMaterial);
    ASSERT_EQ(16u, entry->vertices.size());
    EXPECT_EQ(10.0f, entry->vertices[12].position.x);  // "b" after "a"

    // The factory is global, so the previous one is kept and put back at the end of the test.
    DynamicVBOFactory previousFactory = GetDynamicVBOFactory();
    SetDynamicVBOFactory(&TestDynamicVBO::Create);
    const int liveBuffers = m_Device.GetLiveBufferCount();
    m_Device.ClearDrawnRanges();
    // Material 1 is drawn because it does not start at quad 0, so a wrong offset would show in the
    // copied vertices and in the ranges below.
    DrawTextMaterial(*entry, m_Device, nullptr, 1);
    EXPECT_TRUE(entry->drawnOnce);
    EXPECT_EQ(nullptr, entry->vertexBuffer);
    TestDynamicVBO* vbo = TestDynamicVBO::Last();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(1, vbo->draws);
    EXPECT_EQ(4, vbo->releasedVertices);
    // Fatal, because the comparison below reads this many bytes from both sides.
    ASSERT_EQ(4 * sizeof(TextLayoutVertex), vbo->vertices.size());
    EXPECT_EQ(0, std::memcmp(vbo->vertices.data(), &entry->vertices[12], vbo->vertices.size()));

    m_Device.ClearDrawnRanges();
    DrawTextMaterial(*entry, m_Device, nullptr, 1);
    ASSERT_NE(nullptr, entry->vertexBuffer);
    ASSERT_NE(nullptr, entry->indexBuffer);
    ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
    const RecordingGfxDevice::DrawnRange& drawn = m_Device.GetDrawnRanges()[0];
    EXPECT_EQ(entry->indexBuffer, drawn.indexBuffer);
    EXPECT_EQ(entry->vertexBuffer, drawn.vertexBuffer);
    // Three quads come first: 3 * 12 = 36 index bytes and 3 * 4 = 12 vertices.
    EXPECT_EQ(36u, drawn.range.firstIndexByte);
    EXPECT_EQ(6u, drawn.range.indexCount);
    EXPECT_EQ(12u, drawn.range.firstVertex);
    EXPECT_EQ(4u, drawn.range.vertexCount);
    // One vertex and one index buffer were added, and the dynamic buffer's count below has not
    // moved.
    EXPECT_EQ(liveBuffers + 2, m_Device.GetLiveBufferCount());
    EXPECT_EQ(1, vbo->draws);

    // Materials beyond the list draw nothing; clearing releases the buffers.
    m_Device.ClearDrawnRanges();
    DrawTextMaterial(*entry, m_Device, nullptr, 2);
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
    ClearTextGenerationCache();
    EXPECT_EQ(liveBuffers, m_Device.GetLiveBufferCount());
    SetDynamicVBOFactory(previousFactory);
}

TEST_F(TextGenerationCacheTest, TheModuleAnswersForTheCacheAndDropsItWhenFontsOrScenesGo)
{
    StartTextRenderingModule();
    ITextRendering* module = GetITextRendering();
    ASSERT_NE(nullptr, module);
    // A second start must keep the running module instead of making another.
    StartTextRenderingModule();
    EXPECT_EQ(module, GetITextRendering());

    const std::vector<uint16_t> text = ToUtf16("ab");
    TextGenerationRequest request;
    request.text = text.data();
    request.length = int32_t(text.size());
    request.font = m_Font;
    TextGenerationCacheEntry* entry = module->GetGenerator(request);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1, module->GetCursorIndex(*entry, Rectf(0, 0, 100, 100), Vector2f(11, 2)));
    // Empties the cache, so the entry pointer from above must not be used from here on. The later
    // steps ask for the text again to have something to drop.
    NotifyFontTexturesRebuilt();
    EXPECT_EQ(0u, CacheSize());

    module->GetGenerator(request);
    GetGlobalCallbacks().didUnloadSceneObjects.Invoke();
    EXPECT_EQ(0u, CacheSize());

    module->GetGenerator(request);
    StopTextRenderingModule();
    EXPECT_EQ(nullptr, GetITextRendering());
    EXPECT_EQ(0u, CacheSize());
}

TEST_F(TextGenerationCacheTest, WithoutAnyFontTheDefaultFontIsAskedAndNothingIsMade)
{
    const std::vector<uint16_t> text = ToUtf16("ab");
    TextGenerationRequest request;
    request.text = text.data();
    request.length = int32_t(text.size());
    EXPECT_EQ(nullptr, GetTextGenerator(request));
    // The request still names no font; the one set here now stands in, and the entry records that
    // font's ID.
    SetBuiltinDefaultFont(m_Font);
    TextGenerationCacheEntry* entry = GetTextGenerator(request);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(m_Font->GetInstanceID(), entry->fontInstanceID);
}
