#include <gtest/gtest.h>

#include <string>

#include "Platform/ArabicShaping/ArabicShaping.h"

namespace
{
struct ShapingCase
{
    const char32_t* text;
    bool keepDiacritics;
    bool easternDigits;
    const char32_t* shown;
};

// Expected forms: seen initial FEB3, lam-alef final ligature FEFC, meem isolated FEE1,
// shown right to left.
const ShapingCase kShapingCases[] = {
    {U"\u0633\u0644\u0627\u0645", false, false, U"\uFEE1\uFEFC\uFEB3"},
    // Vowel marks dropped with the option off, kept (unshaped marks stay) with it on.
    {U"\u0633\u064E\u0644\u0627\u0645", false, false, U"\uFEE1\uFEFC\uFEB3"},
    {U"\u0633\u0644\u0627\u0645 12", false, false, U"12 \uFEE1\uFEFC\uFEB3"},
    {U"\u0633\u0644\u0627\u0645 12", false, true, U"\u0661\u0662 \uFEE1\uFEFC\uFEB3"},
    // A left-to-right paragraph keeps its Latin words in place around the Arabic one.
    {U"abc \u0633\u0644\u0627\u0645 def", false, false, U"abc \uFEE1\uFEFC\uFEB3 def"},
    // Each line on its own, in its order.
    {U"\u0645\u0631\u062D\u0628\u0627\n\u0633\u0644\u0627\u0645", false, false,
     U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3\n\uFEE1\uFEFC\uFEB3"},
    {U"", false, false, U""},
    {U"plain", false, false, U"plain"},
};

TEST(ArabicShaping, LinesIntoDisplayOrderWithJoinedForms)
{
    for (const ShapingCase& c : kShapingCases)
        EXPECT_EQ(ArabicShaping::Fix(std::u32string(c.text), c.keepDiacritics, c.easternDigits), c.shown)
            << std::u32string(c.text).size();
}

TEST(ArabicShaping, KeepsDiacriticsWhenAsked)
{
    std::u32string shaped = ArabicShaping::Fix(std::u32string(U"\u0633\u064E\u0644\u0627\u0645"), true, false);
    EXPECT_NE(shaped.find(U'\u064E'), std::u32string::npos);
}

TEST(ArabicShaping, Utf8RoundTripDropsInvalidBytes)
{
    EXPECT_EQ(ArabicShaping::Fix(std::string("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85")),
              std::string("\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3"));
    EXPECT_EQ(ArabicShaping::Fix(std::string("a\xFF" "b\xD8")), "ab");
}
}
