/*
 * Runs ParseEngineVersion over good and faulty texts, then checks the ordering of parsed versions,
 * the build texts and the fixed answers of the platform identity functions. A LogCapture made just
 * before a parse collects what the parser logs, so a fault shows both in the fields left behind
 * and in the reports counted. The order tests rely on the parser to fill the values they compare.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/PlatformIdentity.h"

namespace
{
// One row of the parser table: the input, the fields it must leave, and the report it must cause.
struct VersionCase
{
    const char* text;
    EngineVersion expected;
    const char* error;  // null when the text is valid
};

TEST(EngineVersion, ParsesTextsAndReportsTheFirstFault)
{
    // The fourth field is the place of the release letter in a|b|f|p|x, so f gives 2 and p gives
    // 3. A text that ends early without a fault gets 2, while a faulty one is left with 0 there.
    // Fields read before the fault stay: "5.x" keeps its 5.
    const VersionCase cases[] = {
        {"2017.1.0f3", {2017, 1, 0, 2, 3}, nullptr},
        {"5.0.0a1", {5, 0, 0, 0, 1}, nullptr},
        {"5.0", {5, 0, 0, 2, 0}, nullptr},
        {"5.0.0F1", {5, 0, 0, 2, 1}, nullptr},
        {"5.0.0x7", {5, 0, 0, 4, 0}, nullptr},
        {"5.0.0p12trailing", {5, 0, 0, 3, 12}, nullptr},
        {"", {0, 0, 0, 2, 0}, nullptr},
        {"5.x", {5, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got x"},
        {"5-0", {5, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got -"},
        {"5.0.0Q1", {5, 0, 0, 0, 0}, "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got Q"},
        {"v5", {0, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        // The nines show that the parser overwrites all five fields, even for the empty text.
        EngineVersion version{9, 9, 9, 9, 9};
        ParseEngineVersion(version, c.text);
        EXPECT_EQ(version, c.expected);
        // Only the parser's own reports count: a first allocation may report on the heap.
        EXPECT_EQ(capture.Count("Invalid version provided"), c.error == nullptr ? 0 : 1);
        if (c.error != nullptr)
        {
            EXPECT_EQ(capture.Count(c.error), 1);
        }
    }
}

TEST(EngineVersion, ParsingStopsAfterTheReleaseNumber)
{
    EngineVersion version;
    const char* text = "5.6.1f2-extra";
    EXPECT_STREQ(ParseEngineVersion(version, text), "-extra");
}

TEST(EngineVersion, ComparesFieldByField)
{
    EngineVersion a1, b1, f1, older;
    ParseEngineVersion(a1, "5.0.0a1");
    ParseEngineVersion(b1, "5.0.0b1");
    ParseEngineVersion(f1, "5.0.0f1");
    ParseEngineVersion(older, "4.9.9f9");
    EXPECT_TRUE(a1 < b1);
    EXPECT_TRUE(b1 < f1);
    // The first field decides: 4 is below 5, although each later field of 4.9.9f9 is larger.
    EXPECT_TRUE(older < a1);
    // The order is strict, so a version is not less than itself.
    EXPECT_FALSE(f1 < f1);
    EXPECT_FALSE(f1 < b1);
}

TEST(EngineVersion, BuildTextsJoinVersionAndRevision)
{
    const char* withRevision = GetEngineVersionWithRevision();
    const char* joined = GetEngineVersionAndRevision();
    EXPECT_NE(strchr(withRevision, '('), nullptr);
    EXPECT_NE(strchr(joined, '_'), nullptr);
    EngineVersion version;
    // Made after the two getters have run, so only reports logged from here on are counted.
    LogCapture capture;
    ParseEngineVersion(version, withRevision);
    EXPECT_EQ(capture.CountOfType(kLogTypeError), 0);
}

TEST(PlatformIdentity, LanguageCodes)
{
    const struct
    {
        // Numbers outside the known range, negative ones included, must give an empty code.
        int number;
        const char* code;
    } cases[] = {{0, "af"}, {6, "zh"}, {10, "en"}, {17, "he"}, {31, "hr"}, {39, "vi"}, {40, "zh-hans"}, {41, "zh-hant"}, {42, ""}, {-1, ""}, {1000, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetSystemLanguageCode(c.number).c_str(), c.code) << c.number;
}

TEST(PlatformIdentity, ConstantAnswers)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_STREQ(GetPlatformName(), "iPhonePlayer");
    EXPECT_EQ(GetOperatingSystemFamily(), 0);
    EXPECT_TRUE(SupportsDeviceCapabilityBit1());
    EXPECT_TRUE(SupportsDeviceCapabilityBit2());
}
}
