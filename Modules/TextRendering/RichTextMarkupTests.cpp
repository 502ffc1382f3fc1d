/*
 * Runs short texts through the markup scan and compares the records that come back value by value.
 * A helper scans a UTF-16 literal into a temporary array and hands back a plain vector, checking
 * on the way that the returned flag agrees with the array. Most tests are tables of a text and
 * what it must give, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/TextRendering/RichTextMarkup.h"

using namespace TextRendering;

namespace
{
std::vector<RichTextTag> Scan(const std::u16string& text)
{
    dynamic_array<RichTextTag> tags(kMemTempAlloc);
    // The length counts 16-bit units, not bytes. The cast is needed because char16_t and uint16_t
    // are distinct types of the same width.
    const bool any = ScanRichTextTags(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()), tags);
    EXPECT_EQ(any, !tags.empty());
    return std::vector<RichTextTag>(tags.begin(), tags.end());
}

// Packs red into the top byte, so an expected value reads like the eight-digit markup form:
// #a0b1c2d3 becomes 0xA0B1C2D3.
uint32_t Rgba(const ColorRGBA32& c) { return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a; }

// A closing record carries its opener's kind plus 0x8000, so </b> gives 0x8001. A quad closes
// itself: its second record repeats the start, has length 0 and closes the same bits, 32 | 4 = 36
// and then 0x8024 when the quad also sets a colour.
TEST(RichTextMarkup, TagsGetTheirKindsStartsAndLengths)
{
    struct Expected
    {
        int32_t start;
        int32_t length;
        int32_t kind;
    };
    struct Case
    {
        std::u16string text;
        std::vector<Expected> tags;
    } cases[] = {
        {u"plain", {}},
        {u"<b>bold</b>", {{0, 3, 1}, {7, 4, 0x8001}}},
        {u"a<I>b</i>", {{1, 3, 2}, {5, 4, 0x8002}}},
        {u"<b><i>x</i></b>", {{0, 3, 1}, {3, 3, 2}, {7, 4, 0x8002}, {11, 4, 0x8001}}},
        {u"<size=20>x</size>", {{0, 9, 8}, {10, 7, 0x8008}}},
        {u"<material=2>x</material>", {{0, 12, 16}, {13, 11, 0x8010}}},
        {u"<quad>", {{0, 6, 32}, {0, 0, 0x8020}}},
        {u"<quad color=red>", {{0, 16, 36}, {0, 0, 0x8024}}},
        // "b=" is a bold tag that ends at the "="; the rest shows as text.
        {u"<b=x>y</b>", {{0, 3, 1}, {6, 4, 0x8001}}},
        // Names not followed by "=" or ">" are no tags.
        {u"<bold>x</bold>", {}},
        {u"<", {}},
        {u"x<", {}},
    };
    for (const Case& c : cases)
    {
        const std::vector<RichTextTag> tags = Scan(c.text);
        ASSERT_EQ(c.tags.size(), tags.size()) << std::string(c.text.begin(), c.text.end());
        for (size_t n = 0; n < tags.size(); ++n)
        {
            EXPECT_EQ(c.tags[n].start, tags[n].start) << n;
            EXPECT_EQ(c.tags[n].length, tags[n].length) << n;
            EXPECT_EQ(c.tags[n].kind, tags[n].kind) << n;
        }
    }
}

// One fault anywhere costs the whole text its markup. In the quad case <b>fine</b> nests, yet its
// records go too, because the quad has already closed itself and </quad> finds nothing left to
// close.
TEST(RichTextMarkup, BadNestingDropsAllMarkup)
{
    const std::u16string cases[] = {
        u"<b>unclosed",
        u"stray</b>",
        u"<b><i>crossed</b></i>",
        u"<x>at</x>",
        u"<b>fine</b><quad></quad>",
        u"<color=red>never closed",
        u"<size=12",
    };
    for (const std::u16string& text : cases)
        EXPECT_TRUE(Scan(text).empty()) << std::string(text.begin(), text.end());
}

// A value that is no colour keeps the tag and its close but leaves the default white, hence
// 0xFFFFFFFF with two records. The short forms double each digit, so #0f8 is 00 FF 88, and a
// hexadecimal form without alpha gets FF.
TEST(RichTextMarkup, ColourValues)
{
    struct Case
    {
        std::u16string text;
        uint32_t rgba;
    } cases[] = {
        {u"<COLOR=RED>x</color>", 0xFF0000FF},
        {u"<color=#0f8>x</color>", 0x00FF88FF},
        {u"<color=#0f84>x</color>", 0x00FF8844},
        {u"<color=#A0B1C2>x</color>", 0xA0B1C2FF},
        {u"<color=#a0b1c2d3>x</color>", 0xA0B1C2D3},
        {u"<color='blue'>x</color>", 0x0000FFFF},
        {u"<color=\"Transparent\">x</color>", 0x00000000},
        // Exactly two quotes are not stripped, and are no colour.
        {u"<color=''>x</color>", 0xFFFFFFFF},
        // Only quad attributes stop at a space.
        {u"<color=red >x</color>", 0xFFFFFFFF},
        {u"<color=#12345>x</color>", 0xFFFFFFFF},
        {u"<color=#a0b1c2d3e>x</color>", 0xFFFFFFFF},
        {u"<color=#ggg>x</color>", 0xFFFFFFFF},
        {u"<color>x</color>", 0xFFFFFFFF},
        {u"<color=darkblue>x</color>", 0x0000A0FF},
    };
    for (const Case& c : cases)
    {
        const std::vector<RichTextTag> tags = Scan(c.text);
        ASSERT_EQ(2u, tags.size()) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(c.rgba, Rgba(tags[0].color)) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(kRichTextColor, tags[0].kind);
    }
}

// Reading skips a leading space, takes a sign and stops at the first non-digit, so " -7px" gives
// -7. No digits give 0, and a number too large for 32 bits ends at INT32_MAX.
TEST(RichTextMarkup, SizeAndMaterialValuesReadAsIntegers)
{
    struct Case
    {
        std::u16string text;
        int32_t size;
    } cases[] = {
        {u"<size=20>x</size>", 20},
        {u"<size= -7px>x</size>", -7},
        {u"<size=+3>x</size>", 3},
        {u"<size=big>x</size>", 0},
        {u"<size='14'>x</size>", 14},
        {u"<size=99999999999>x</size>", INT32_MAX},
    };
    for (const Case& c : cases)
    {
        const std::vector<RichTextTag> tags = Scan(c.text);
        ASSERT_EQ(2u, tags.size());
        EXPECT_EQ(c.size, tags[0].size) << std::string(c.text.begin(), c.text.end());
    }
    const std::vector<RichTextTag> material = Scan(u"<material=3>x</material>");
    ASSERT_EQ(2u, material.size());
    EXPECT_EQ(3, material[0].materialIndex);
}

// An attribute without a value or with an unreadable one is passed over: junk is ignored and
// width=oops leaves 1. Size and material add their bits to the quad's kind, 32 | 16 | 8 = 56.
TEST(RichTextMarkup, QuadAttributesSetTheRectangleAndTheQuadsOwnValues)
{
    struct Case
    {
        std::u16string text;
        float x, y, width, height;
        int32_t kind;
        int32_t size;
        int32_t material;
    } cases[] = {
        {u"<quad>", 0, 0, 1, 1, 32, 0, 0},
        {u"<quad x=0.25 y=0.5 width=0.125 height=0.75>", 0.25f, 0.5f, 0.125f, 0.75f, 32, 0, 0},
        {u"<QUAD material=2 size=30 X=0.5 junk width=oops>", 0.5f, 0, 1, 1, 32 | 16 | 8, 30, 2},
    };
    for (const Case& c : cases)
    {
        const std::vector<RichTextTag> tags = Scan(c.text);
        ASSERT_EQ(2u, tags.size()) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(c.x, tags[0].quadX);
        EXPECT_EQ(c.y, tags[0].quadY);
        EXPECT_EQ(c.width, tags[0].quadWidth);
        EXPECT_EQ(c.height, tags[0].quadHeight);
        EXPECT_EQ(c.kind, tags[0].kind);
        EXPECT_EQ(c.size, tags[0].size);
        EXPECT_EQ(c.material, tags[0].materialIndex);
        EXPECT_EQ(c.kind | kRichTextClosing, tags[1].kind);
        EXPECT_EQ(0, tags[1].length);
    }
}

TEST(RichTextMarkup, NameLettersCompareByTheirLowByte)
{
    // U+0162 has the low byte 0x62, "b".
    EXPECT_EQ(2u, Scan(u"<\u0162>x</b>").size());
}
} // namespace
