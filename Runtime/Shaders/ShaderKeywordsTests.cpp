/*
 * Tests the keyword registry and the keyword set through their public functions. The fixture gives
 * each of its tests a fresh registry holding just the built-ins, so the first new name in a test
 * gets index 33 and expected indices can be written as plain numbers. The last test works on bits
 * alone and needs no registry.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <algorithm>
#include <thread>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"

namespace
{
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunStaticInitializers(); // creates the log-once set
        // Cleared before and after each test, so a message logged once elsewhere cannot suppress
        // the one the overflow test counts.
        ClearLogMessageOnceSet();
        ShaderKeywordRegistry::Create();
    }
    void TearDown() override
    {
        ShaderKeywordRegistry::Destroy();
        ClearLogMessageOnceSet();
    }
};

TEST_F(ShaderKeywordsTest, BuiltinKeywordsHoldFixedIndices)
{
    struct Case { const char* name; int index; };
    const Case cases[] = {{"SPOT", 0}, {"SHADOWS_SOFT", 8}, {"LIGHTMAP_ON", 11}, {"_EMISSION", 20},
                          {"INSTANCING_ON", 25}, {"EDITOR_VISUALIZATION", 32}};
    for (const Case& c : cases)
        EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate(c.name), c.index) << c.name;
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), 33);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("_NORMALMAP"), 33);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("_NORMALMAP"), 33);
    // Names are case-sensitive, so "spot" is new and does not find "SPOT". The empty string counts
    // as a name as well and takes the next index.
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("spot"), 34);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate(""), 35);
    EXPECT_STREQ(ShaderKeywordRegistry::GetName(34), "spot");
    EXPECT_STREQ(ShaderKeywordRegistry::GetName(25), "INSTANCING_ON");
    EXPECT_STREQ(ShaderKeywordRegistry::GetName(255), "");
}

TEST_F(ShaderKeywordsTest, RecreatedRegistryStartsOverWithBuiltins)
{
    // Takes index 33 in the first registry; after the rebuild "OTHER" gets the same index, which
    // shows that nothing was carried over.
    ShaderKeywordRegistry::GetOrCreate("_MASKMAP");
    ShaderKeywordRegistry::Destroy();
    EXPECT_FALSE(ShaderKeywordRegistry::IsCreated());
    ShaderKeywordRegistry::Create();
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), 33);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("OTHER"), 33);
}

TEST_F(ShaderKeywordsTest, TextConversions)
{
    struct Case { const char* text; const char* canonical; };
    const Case cases[] = {
        {"", ""},
        {"  _EMISSION   SHADOWS_SOFT ", "SHADOWS_SOFT _EMISSION"},
        {"FOG_EXP SPOT FOG_EXP", "FOG_EXP SPOT"},
        {"A\tB", "A\tB"}, // only spaces separate words
        {"     ", ""},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        // Bit 3 is POINT, which would show up in the output if the old contents survived.
        set.Enable(3); // FromString starts from an empty set
        ShaderKeywordSet::FromString(c.text, set);
        core::string text;
        ShaderKeywordSet::ToString(set, text);
        EXPECT_EQ(text, c.canonical) << '"' << c.text << '"';
    }
    ShaderKeywordSet set;
    ShaderKeywordSet::FromString("  _EMISSION   SHADOWS_SOFT ", set);
    EXPECT_EQ(set.CountEnabled(), 2);
    EXPECT_TRUE(set.IsEnabled(20));
    EXPECT_TRUE(set.IsEnabled(8));
}

TEST_F(ShaderKeywordsTest, LongTextUsesTemporaryBuffer)
{
    core::string text;
    // Each entry is 18 characters and a space, so the text is 150 * 19 = 2850 characters, too long
    // for the 1999-byte stack buffer. The 150 names plus 33 built-ins still fit in the registry.
    for (int i = 0; i < 150; ++i)
        text += FormatString("KEYWORD_NUMBER_%03d ", i);
    ASSERT_GT(text.size(), 2000u);
    ShaderKeywordSet set;
    ShaderKeywordSet::FromString(text.c_str(), set);
    EXPECT_EQ(set.CountEnabled(), 150);
    EXPECT_TRUE(set.IsEnabled(ShaderKeywordRegistry::GetOrCreate("KEYWORD_NUMBER_149")));
}

TEST_F(ShaderKeywordsTest, UnknownIndexContributesNoStraySpace)
{
    ShaderKeywordSet set;
    // Only the 33 built-ins are registered here, so index 200 has no name and GetName returns an
    // empty string for it.
    set.Enable(200);
    set.Enable(1);
    core::string text;
    ShaderKeywordSet::ToString(set, text);
    EXPECT_EQ(text, "DIRECTIONAL");

    dynamic_array<core::string> names;
    names.push_back(core::string("b"));
    names.push_back(core::string("ab"));
    names.push_back(core::string("a"));
    SortAndJoinKeywordNames(names, text);
    EXPECT_EQ(text, "a ab b");
    JoinKeywordNames(names, text);
    EXPECT_EQ(text, "b ab a");
}

TEST_F(ShaderKeywordsTest, OverflowIsReportedOnceAndLeavesSetsUnchanged)
{
    // Fills the free indices 33 to 255; each name carries the index it is expected to get.
    for (int i = ShaderKeywordRegistry::GetCount(); i < kMaxShaderKeywords; ++i)
        EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate(FormatString("K%03d", i).c_str()), i);
    LogCapture capture;
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("TOO_MANY"), kInvalidShaderKeyword);
    EXPECT_EQ(ShaderKeywordRegistry::GetOrCreate("TOO_MANY"), kInvalidShaderKeyword);
    EXPECT_EQ(ShaderKeywordRegistry::GetCount(), kMaxShaderKeywords);
    ASSERT_EQ(capture.Records().size(), 1u);
    const std::string& message = capture.Records()[0].message;
    EXPECT_EQ(capture.Records()[0].mode, 0x100);
    EXPECT_EQ(message.rfind("Maximum number (256) of shader keywords exceeded, keyword TOO_MANY will be ignored.\n"
                            "You will have to delete some shaders or make them use less keywords.\n"
                            "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE",
                            0),
              0u);
    // 256 names, each after one space, in byte order: "_EMISSION" sorts last.
    std::string list = message.substr(message.find("now:") + 4);
    // One space in front of each name gives exactly as many spaces as names, so a missing or
    // doubled entry would change the count.
    EXPECT_EQ(std::count(list.begin(), list.end(), ' '), 256);
    EXPECT_EQ(list.find("  "), std::string::npos);
    EXPECT_EQ(message.substr(message.size() - 10), " _EMISSION");

    ShaderKeywordSet set;
    // A word that gets no index is skipped without ending the parse, so SPOT after it is still
    // enabled.
    ShaderKeywordSet::FromString("TOO_MANY SPOT", set);
    EXPECT_EQ(set.CountEnabled(), 1);
    EXPECT_TRUE(set.IsEnabled(0));
}

TEST_F(ShaderKeywordsTest, ConcurrentRegistrationOfOneNameGivesOneIndex)
{
    // Both threads race to register a name that is new in this round. Whichever inserts second
    // must find the other's entry, so each round adds one name: 33 built-ins + round + 1 = 34 +
    // round.
    for (int round = 0; round < 20; ++round)
    {
        core::string name = FormatString("RACE_%d", round);
        int first = -2, second = -2;
        std::thread a([&] { first = ShaderKeywordRegistry::GetOrCreate(name.c_str()); });
        std::thread b([&] { second = ShaderKeywordRegistry::GetOrCreate(name.c_str()); });
        a.join();
        b.join();
        EXPECT_EQ(first, second);
        EXPECT_EQ(ShaderKeywordRegistry::GetCount(), 34 + round);
    }
}

TEST(ShaderKeywordSet, BitsEqualityAndHash)
{
    ShaderKeywordSet a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(HashShaderKeywordSet(a), XXH32(a.words, 32, 0x8f37154b));
    // These indices sit on word borders: 0 and 63 are the lowest and highest bits of word 0, 64 is
    // the lowest of word 1 and 255 the highest of word 3.
    a.Enable(0);
    a.Enable(63);
    a.Enable(64);
    a.Enable(255);
    EXPECT_EQ(a.words[0], 0x8000000000000001ull);
    EXPECT_EQ(a.words[1], 1ull);
    EXPECT_EQ(a.words[3], 0x8000000000000000ull);
    EXPECT_NE(a, b);
    a.Disable(63);
    EXPECT_FALSE(a.IsEnabled(63));
    EXPECT_NE(HashShaderKeywordSet(a), HashShaderKeywordSet(b));
    a.Reset();
    EXPECT_TRUE(a.IsEmpty());
}
}
