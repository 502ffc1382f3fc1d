#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Runtime/Utilities/CoreStringTestSupport.h"
#include "Runtime/Utilities/Word.h"

namespace
{
TEST(FormatString, FormatsAndCutsAtTheLimit)
{
    EXPECT_EQ("Frame 7 of 'main'", Text(FormatString("Frame %d of '%s'", 7, "main")));
    EXPECT_EQ(kMemString, FormatString("x").get_memory_label());

    std::string longText(20000, 'a');
    core::string cut = FormatString("%s", longText.c_str());
    EXPECT_EQ(kMaxFormattedStringLength, cut.size());
    EXPECT_EQ(kMaxFormattedStringLength, FormatString("%s", longText.substr(0, 10240).c_str()).size());
}

TEST(FormatStringTemp, UsesTemporaryMemoryAndCutsAtTheLimit)
{
    core::string text = FormatStringTemp("%d-%d", 1, 2);
    EXPECT_EQ("1-2", Text(text));
    EXPECT_EQ(kMemTempAlloc, text.get_memory_label());

    core::string empty = FormatStringTemp("%s", "");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(kMemString, empty.get_memory_label());

    std::string longText(10300, 'b');
    EXPECT_EQ(kMaxFormattedStringLength, FormatStringTemp("%s", longText.c_str()).size());
}

TEST(FormatToBuffer, TerminatesAndReportsTheSmallerLength)
{
    char buffer[8];
    EXPECT_EQ(3u, FormatToBuffer(buffer, sizeof(buffer), "%d", 123));
    EXPECT_STREQ("123", buffer);
    EXPECT_EQ(8u, FormatToBuffer(buffer, sizeof(buffer), "%s", "abcdefghijkl"));
    EXPECT_STREQ("abcdefg", buffer);
    EXPECT_EQ(0u, FormatToBuffer(buffer, 0, "%s", "ignored"));
}

struct PositionalCase
{
    const char* format;
    const char* expected;
};

TEST(FormatPositional, ReplacesPlaceholders)
{
    const PositionalCase cases[] = {
        {"SpriteAtlasManager.atlasRequested wasn't listened to while {0} requested.",
            "SpriteAtlasManager.atlasRequested wasn't listened to while Hero requested."},
        {"{0} and {1}", "Hero and {1}"},       // no second argument: kept as written
        {"{{0}} }}", "{0} }"},                 // doubled braces write single ones
        {"a{x}b", "ab"},                       // not a digit: the group is dropped
        {"{10}", "{10}"},                      // only the first digit counts; 1 has no argument
        {"{05}", "Hero"},
        {"open {0", "open {0"},                // no closing brace: kept
        {"tail {", "tail {"},
        {"}", "}"},
    };
    for (const PositionalCase& c : cases)
        EXPECT_EQ(c.expected, Text(FormatPositional(c.format, "Hero", nullptr))) << c.format;

    EXPECT_EQ("B-A", Text(FormatPositional("{1}-{0}", "A", "B", nullptr)));
    EXPECT_EQ("j", Text(FormatPositional("{9}", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", nullptr)));
    EXPECT_EQ("{0} unchanged", Text(FormatPositional("{0} unchanged", nullptr)));
}

TEST(NumberToText, UsesTheFixedFormats)
{
    EXPECT_EQ("-2147483648", Text(IntToString(INT_MIN)));
    EXPECT_EQ("4294967295", Text(UnsignedIntToString(UINT_MAX)));
    EXPECT_EQ("-9223372036854775808", Text(Int64ToString(INT64_MIN)));
    EXPECT_EQ("18446744073709551615", Text(UInt64ToString(UINT64_MAX)));
    EXPECT_EQ("0.250000", Text(DoubleToString(0.25)));
}

struct BytesCase
{
    int64_t count;
    const char* expected;
};

TEST(FormatBytes, ChoosesTheUnitByRange)
{
    const BytesCase cases[] = {
        {-1, "Unknown"},
        {0, "0 B"},
        {511, "511 B"},
        {512, "0.5 KB"},
        {524287, "512.0 KB"},
        {524288, "0.5 MB"},
        {1048576, "1.0 MB"},
        {536870911, "512.0 MB"},
        {536870912, "0.50 GB"},
        {1610612736, "1.50 GB"},
    };
    for (const BytesCase& c : cases)
        EXPECT_EQ(c.expected, Text(FormatBytes(c.count))) << c.count;
}

struct ParseIntCase
{
    const char* text;
    int32_t asInt;
    uint32_t asUInt;
};

TEST(ParseInteger, SkipsBlanksTakesOneSignAndStopsAtTheFirstOtherCharacter)
{
    const ParseIntCase cases[] = {
        {"  -42ab", -42, 0},
        {"\t\n\v\f\r 17", 17, 17},
        {"+8", 8, 8},
        {"", 0, 0},
        {"   ", 0, 0},
        {"--5", 0, 0},
        {"12 34", 12, 12},
        {"4294967297", 1, 1},            // wraps
        {"-2147483648", INT32_MIN, 0},
    };
    for (const ParseIntCase& c : cases)
    {
        EXPECT_EQ(c.asInt, ParseInt(c.text)) << '"' << c.text << '"';
        EXPECT_EQ(c.asUInt, ParseUInt(c.text)) << '"' << c.text << '"';
    }
    EXPECT_EQ(INT64_MIN, ParseInt64("-9223372036854775808"));
    EXPECT_EQ(UINT64_MAX, ParseUInt64("18446744073709551615"));
    EXPECT_EQ(0u, ParseUInt64("18446744073709551616"));  // wraps to 0
    EXPECT_EQ(0u, ParseUInt64("-1"));
    // A counted text ends at its length, not at a terminator.
    EXPECT_EQ(12, ParseInt(core::string_ref("1234", 2)));
}

TEST(ParseFloat, ReportsTheCharactersConsumed)
{
    size_t length = 99;
    EXPECT_FLOAT_EQ(3.25f, ParseFloat("3.25", &length));
    EXPECT_EQ(4u, length);
    EXPECT_FLOAT_EQ(-0.5f, ParseFloat("-.5x", &length));
    EXPECT_EQ(3u, length);
    EXPECT_FLOAT_EQ(12.0f, ParseFloat("12e3", &length));
    EXPECT_EQ(2u, length);
    EXPECT_FLOAT_EQ(0.0f, ParseFloat("abc", &length));
    EXPECT_EQ(0u, length);
    EXPECT_FLOAT_EQ(7.0f, ParseFloat("7."));
}

TEST(IsStringNumber, AcceptsDigitsOneLeadingSignAndOneSeparator)
{
    const char* accepted[] = {"0", "-12,5", "+3.", ".5", "123"};
    const char* rejected[] = {"", "-", ".", "1.2.3", "1,2.3", "1-2", "1 2", "12a", "+-1"};
    for (const char* text : accepted)
        EXPECT_TRUE(IsStringNumber(core::string(text))) << text;
    for (const char* text : rejected)
        EXPECT_FALSE(IsStringNumber(core::string(text))) << text;
}
}
