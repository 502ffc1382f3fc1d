/*
 * Pins down the string helpers, the bit-array helpers and StringBuilder with literal inputs and
 * exact results. Each test builds its own data, so no order between tests matters. Where a helper
 * has many edge cases, the test walks a table of cases and prints the failing input. Results of
 * Split pass through Pieces, so that owning strings and views are held against the same expected
 * list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/CoreStringTestSupport.h"
#include "Runtime/Utilities/StringBuilder.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Copies by data and size, because a view into the middle of a text has no terminator of its own.
template<typename Piece>
std::vector<std::string> Pieces(const dynamic_array<Piece>& pieces)
{
    std::vector<std::string> out;
    for (const Piece& piece : pieces)
        out.emplace_back(piece.data(), piece.size());
    return out;
}

TEST(StringCompare, FoldsOnlyASCIILetters)
{
    EXPECT_EQ(0, StrICmp("BatchMode", "batchmode"));
    EXPECT_LT(StrICmp("abc", "abd"), 0);
    EXPECT_GT(StrICmp("abcd", "ABC"), 0);
    EXPECT_NE(0, StrICmp("\xC4", "\xE4"));     // Latin-1 letters are not folded
    EXPECT_NE(0, StrICmp("[", "{"));           // neither are neighbours of the letters
    // Here the exact difference of the first differing bytes is expected, -1, and not just its
    // sign.
    EXPECT_EQ('a' - 'b', StrCmp("a", "b"));
    EXPECT_GT(StrCmp("\xFF", "a"), 0);         // bytes compare unsigned

    // The first six characters, "HELLO " and "hello ", match once folded; the seventh compares 'w'
    // with 't', so a limit of 7 finds a difference.
    EXPECT_EQ(0, StrNICmp("HELLO world", "hello there", 6));
    EXPECT_NE(0, StrNICmp("HELLO world", "hello there", 7));
    EXPECT_EQ(0, StrNICmp("ab", "AB", 10));    // stops at the end of a
    // The limit of 7 ends right after the shared "prefix-". The next check shows that this
    // comparison does not fold case.
    EXPECT_EQ(0, StrNCmpPrefix("prefix-rest", "prefix-other", 7));
    EXPECT_NE(0, StrNCmpPrefix("Prefix", "prefix", 3));
}

TEST(StringCompare, BeginsAndEndsWith)
{
    EXPECT_TRUE(BeginsWith("Assets/Data", "Assets"));
    EXPECT_FALSE(BeginsWith("Assets", "assets"));
    EXPECT_TRUE(BeginsWithCaseInsensitive("Assets", "aSSe"));
    EXPECT_FALSE(BeginsWithCaseInsensitive("As", "Asset"));
    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("file.png", 8, ".PNG", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.png", 8, ".PNG", 4));
    // A suffix longer than the text has to be refused before comparing: its start would lie at 3 -
    // 4, one byte before the text.
    EXPECT_FALSE(EndsWithCaseInsensitive("png", 3, ".png", 4));
}

TEST(StringSearch, BoundedSearchKeepsThePatternInsideTheBound)
{
    const char* text = "one two three";
    EXPECT_EQ(text + 4, FindSubstring(text, "two"));
    // "two" fills offsets 4 to 6, so it fits a bound of 7, while a bound of 6 cuts off its last
    // letter.
    EXPECT_EQ(text + 4, FindSubstringBounded(text, "two", 7));
    EXPECT_EQ(nullptr, FindSubstringBounded(text, "two", 6));
    // An empty pattern matches at the start, even when no character may be looked at.
    EXPECT_EQ(text, FindSubstringBounded(text, "", 0));
    // The bound may exceed the text; the search still has to end at the terminator.
    EXPECT_EQ(nullptr, FindSubstringBounded("ab", "abc", 100));
}

TEST(StringEdit, JoinTrimConcat)
{
    // The separator appears only between two non-empty sides.
    EXPECT_EQ("b", Text(JoinWithSeparator("", "/", "b")));
    EXPECT_EQ("a", Text(JoinWithSeparator("a", "/", "")));
    EXPECT_EQ("a/b", Text(JoinWithSeparator("a", "/", "b")));
    EXPECT_EQ("", Text(Trim("  \t ", " \t")));
    // Trim takes a set of characters and strips both ends; the space inside stays.
    EXPECT_EQ("x y", Text(Trim("--x y--", "-")));
    EXPECT_EQ("abcd", Text(ConcatCStrings("ab", "cd")));
    EXPECT_EQ("abcd", Text(Concat(core::string("ab"), "cd")));
    EXPECT_EQ("mixed 1 \xC4", Text(ToLower("MiXeD 1 \xC4")));
    EXPECT_EQ("ab!", Text(AppendCharacter(core::string("ab"), '!')));
    core::string grown("ab");
    // Growing from 2 to 5 characters adds three fill characters and keeps the old ones.
    ResizeWithFill(grown, 5, '.');
    EXPECT_EQ("ab...", Text(grown));
    const char* range = "0123456789";
    // The end pointer is exclusive: offsets 2, 3 and 4 give "234". The AppendRange below adds
    // offsets 0 and 1, "01".
    core::string fromRange = StringFromRange(range + 2, range + 5, kMemTempAlloc);
    EXPECT_EQ("234", Text(fromRange));
    EXPECT_EQ(kMemTempAlloc, fromRange.get_memory_label());
    AppendRange(fromRange, range, range + 2);
    EXPECT_EQ("23401", Text(fromRange));
}

TEST(StringEdit, ReplaceAll)
{
    struct Case
    {
        const char* text;
        const char* search;
        const char* replacement;
        // Offset from which occurrences are replaced. With start 2 in "x-x-x" the x at offset 0
        // survives, and a start beyond the text changes nothing.
        size_t start;
        const char* expected;
    };
    const Case cases[] = {
        {"a.b.c", ".", "/", 0, "a/b/c"},        // one character, in place
        {"aXXbXX", "XX", "YY", 0, "aYYbYY"},    // same length, in place
        {"aXXbXX", "XX", "-", 0, "a-b-"},       // shorter
        {"a-b", "-", "+++", 0, "a+++b"},        // longer
        {"x-x-x", "x", "yy", 2, "x-yy-yy"},     // from a start position
        {"aaa", "aa", "b", 0, "ba"},            // occurrences do not overlap
        {"keep", "", "z", 0, "keep"},           // empty search: unchanged
        {"keep", "k", "z", 10, "keep"},         // start past the end
    };
    for (const Case& c : cases)
    {
        core::string text(c.text);
        // Matching resumes after the consumed occurrence and never rereads the replacement: in
        // "aaa" the pair at offset 0 becomes "b", and the single 'a' left over no longer matches
        // "aa".
        ReplaceAll(text, c.search, c.replacement, c.start);
        EXPECT_EQ(c.expected, Text(text)) << c.text << " / " << c.search;
    }
}

TEST(StringEdit, SplitSkipsEmptyPiecesAndHonoursTheMaximum)
{
    struct Case
    {
        const char* text;
        // Zero or a negative number sets no limit. Otherwise the last permitted piece takes the
        // rest unsplit: ",a,,b," with 2 skips the leading comma, takes "a", steps over one comma
        // and keeps ",b,". An empty rest adds no piece, so "a," with 2 gives just "a".
        int maxParts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {",a,,b,", 0, {"a", "b"}},
        {",a,,b,", 2, {"a", ",b,"}},
        {",a,,b,", 1, {",a,,b,"}},
        {"a,b,c", 2, {"a", "b,c"}},
        {"a,b,c", 3, {"a", "b", "c"}},
        {"a,b,c", -1, {"a", "b", "c"}},
        {"a,", 2, {"a"}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<core::string> copies;
        Split(c.text, ',', copies, c.maxParts);
        EXPECT_EQ(c.expected, Pieces(copies)) << c.text << " max " << c.maxParts;
        // The views refer to the literal behind c.text, which outlives them; views split from a
        // temporary string would dangle.
        dynamic_array<core::string_ref> views;
        Split(c.text, ',', views, c.maxParts);
        EXPECT_EQ(c.expected, Pieces(views)) << c.text << " max " << c.maxParts;
    }
}

TEST(StringEdit, SwapStringsKeepsEachLabel)
{
    // The labels differ on purpose: the texts change places, but each string must still report the
    // label it was created with. The second half swaps two strings of equal label.
    core::string a("first text that lives on the heap", kMemString);
    core::string b("second", kMemTempAlloc);
    SwapStrings(a, b);
    EXPECT_EQ("second", Text(a));
    EXPECT_EQ("first text that lives on the heap", Text(b));
    EXPECT_EQ(kMemString, a.get_memory_label());
    EXPECT_EQ(kMemTempAlloc, b.get_memory_label());

    core::string c("third", kMemString);
    SwapStrings(a, c);
    EXPECT_EQ("third", Text(a));
    EXPECT_EQ("second", Text(c));
}

TEST(StringEdit, CopyStringTruncated)
{
    char buffer[4];
    // The buffer size counts the terminator, so four bytes hold three of the six characters.
    CopyStringTruncated(buffer, "abcdef", sizeof(buffer), 6);
    EXPECT_STREQ("abc", buffer);
    CopyStringTruncated(buffer, "xy", sizeof(buffer), 2);
    EXPECT_STREQ("xy", buffer);
}

TEST(StringChecks, URLSchemeAndASCII)
{
    // A scheme starts with a letter and is followed by the full "://": a leading digit, an empty
    // scheme, a bare colon and a single slash all fail.
    EXPECT_TRUE(HasURLScheme("https://host"));
    EXPECT_TRUE(HasURLScheme("file:///tmp"));
    EXPECT_FALSE(HasURLScheme("1http://host"));
    EXPECT_FALSE(HasURLScheme("://host"));
    EXPECT_FALSE(HasURLScheme("mailto:someone"));
    EXPECT_FALSE(HasURLScheme("http:/"));

    // 0x7F is the last ASCII value and 0x80 the first beyond it.
    const uint16_t ascii[] = {'a', 0x7F};
    const uint16_t wide[] = {'a', 0x80};
    EXPECT_TRUE(IsASCII(ascii, 2));
    EXPECT_FALSE(IsASCII(wide, 2));
}

TEST(BitArray, WordCountsAndOperations)
{
    EXPECT_EQ(0u, BitArrayWordCount(0));
    EXPECT_EQ(1u, BitArrayWordCount(32));
    EXPECT_EQ(2u, BitArrayWordCount(33));

    uint32_t words[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x12345678u};
    // 33 bits reach into the second word, and that word is cleared whole although only its lowest
    // bit is counted.
    ClearBitArray(words, 33);
    EXPECT_EQ(0u, words[0]);
    EXPECT_EQ(0u, words[1]);
    EXPECT_EQ(0x12345678u, words[2]);  // beyond the bit count

    uint32_t source[2] = {0xF0F0F0F0u, 0x1u};
    CopyBitArray(words, source, 40);
    EXPECT_EQ(0xF0F0F0F0u, words[0]);
    const uint32_t mask[2] = {0xFF000000u, 0x1u};
    // Clears in the target the bits set in the mask: 0xF0F0F0F0 without 0xFF000000 leaves
    // 0x00F0F0F0.
    AndNotBitArray(words, mask, 40);
    EXPECT_EQ(0x00F0F0F0u, words[0]);
    EXPECT_EQ(0u, words[1]);
}

TEST(StringBuilderTest, JoinsChunksInOrder)
{
    // The pieces run from "0" to "703", 56 characters in all, far more than the 4 given here.
    StringBuilder builder(kMemTempAlloc, 4);
    std::string expected;
    for (int i = 0; i < 20; ++i)
    {
        std::string piece = std::to_string(i * 37);
        builder.Append(piece);
        expected += piece;
    }
    // An empty piece must change neither the length nor the text.
    builder.Append("", 0);
    EXPECT_EQ(expected.size(), builder.GetLength());
    core::string text = builder.ToString();
    EXPECT_EQ(expected, Text(text));
    EXPECT_EQ(kMemTempAlloc, text.get_memory_label());

    StringBuilder empty;
    EXPECT_EQ(0u, empty.GetLength());
    EXPECT_TRUE(empty.ToString().empty());
}
}
