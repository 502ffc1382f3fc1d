// The localization service over an in-memory host: the language chosen from the stored
// choice, the device, the culture and the default; the languages never offered; the
// tables' texts with their markers, trimming and replacements; Arabic display text; a
// malformed table that leaves the loaded language whole; and the root broadcast.

#include "Game/Core/Localization/LocalizationService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"

namespace
{
using Game::Core::GameLanguage;
using Game::Core::LocalizationService;
using Game::Core::TestLocalizationHost;

// The key and text go into the markup unescaped, so a quote in the key or a "<" or "&" in the text
// would change the document itself. Raw bytes also pass through untouched, which the trimming and
// Arabic cases depend on.
std::string OneEntryTable(const std::string& key, const std::string& text)
{
    return "<texts><entry key='" + key + "'>" + text + "</entry></texts>";
}

// Each text names its language code, so a look-up shows whose tables are loaded: "hello in FR" can
// only come from the French ones.
void AddLanguage(TestLocalizationHost& host, const std::string& code)
{
    host.AddTable(code, "Common", OneEntryTable("hello", "hello in " + code));
    host.AddTable(code, "Battle", OneEntryTable("fight", "fight in " + code));
}

// Walks the order of choice by making the earlier sources fail one after another. The service
// chooses on its first use, so each case fills its host completely before it asks for the
// language.
TEST(LocalizationLanguageChoice, TheStoredChoiceThenTheDeviceThenTheDefault)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> languages;
        // Empty when the player has made no choice yet; a code that is not among the languages is
        // passed over.
        std::string stored;
        int32_t systemLanguage;
        // Counts only where the device value names no language: with value 40 and culture "de" the
        // result is DE, although the default is EN.
        std::string culture;
        bool useSystemLanguage;
        std::string defaultLanguage;
        GameLanguage expected;
    };
    // In the second row the stored DE has no tables, so device value 14 gives FR ahead of the
    // culture "en" and the default EN. A device whose plain language is missing takes its regional
    // variant, as EN_US does for value 10. Values above 39 map to no language and leave the choice
    // to the culture; with "iv" that names none either, and the default decides. In the last row
    // even the default has no tables, so the first available language is used.
    const Case cases[] = {
        {"stored choice", {"EN", "FR"}, "FR", 10, "en", true, "EN", GameLanguage::FR},
        {"stored choice no longer available", {"EN", "FR"}, "DE", 14, "en", true, "EN", GameLanguage::FR},
        {"English device, only the variant", {"EN_US", "FR"}, "", 10, "en", true, "FR", GameLanguage::EN_US},
        {"Portuguese device, only the variant", {"EN", "PT_BR"}, "", 28, "pt", true, "EN", GameLanguage::PT_BR},
        {"Chinese device", {"EN", "ZH"}, "", 6, "en", true, "EN", GameLanguage::ZH},
        {"simplified Chinese falls to the culture", {"EN", "DE"}, "", 40, "de", true, "EN", GameLanguage::DE},
        {"traditional Chinese falls to the culture", {"EN", "DE"}, "", 41, "de", true, "EN", GameLanguage::DE},
        {"unknown device, invariant culture", {"EN", "FR"}, "", 42, "iv", true, "FR", GameLanguage::FR},
        {"device language not available", {"EN", "FR"}, "", 15, "de", true, "FR", GameLanguage::FR},
        {"device ignored", {"EN", "FR"}, "", 14, "fr", false, "EN", GameLanguage::EN},
        {"default not available: the first one", {"DE", "FR"}, "", 42, "iv", true, "EN", GameLanguage::DE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the stored choice and the unload count of one case out of
        // the next.
        TestLocalizationHost host;
        for (const std::string& code : c.languages)
            AddLanguage(host, code);
        host.m_Stored = c.stored;
        host.m_SystemLanguage = c.systemLanguage;
        host.m_CultureCode = c.culture;
        host.m_Settings.useSystemLanguage = c.useSystemLanguage;
        host.m_Settings.defaultLanguage = c.defaultLanguage;
        host.Install();
        // This call is the first use of the service and so performs the whole start-up; the checks
        // after it rely on that.
        EXPECT_EQ(c.expected, LocalizationService::Language());
        // An outdated choice is overwritten too: in the second case the stored DE becomes FR.
        EXPECT_EQ(std::string(Game::Core::GameLanguageCode(c.expected)), host.m_Stored) << "every load stores its language";
        EXPECT_EQ(1, host.m_Unloads);
    }
}

// Both excluded languages have complete tables here, so their absence from the list cannot come
// from a missing table.
TEST(LocalizationLanguageChoice, JapaneseAndKoreanAreNeverOffered)
{
    TestLocalizationHost host;
    for (const char* code : {"JA", "EN", "KO", "FR"})
        AddLanguage(host, code);
    host.m_SystemLanguage = 22;
    host.Install();
    EXPECT_EQ((std::vector<std::string>{"EN", "FR"}), LocalizationService::GetAvailableLanguages()) << "in ascending language order";
    EXPECT_EQ(GameLanguage::EN, LocalizationService::Language());
    // A refused switch returns false and leaves the current language in place, which the next
    // check confirms.
    EXPECT_FALSE(LocalizationService::SetLanguage(GameLanguage::JA));
    EXPECT_EQ(GameLanguage::EN, LocalizationService::Language());
    EXPECT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    // The form without a table name finds the key in "Common", where AddLanguage put it.
    EXPECT_EQ("hello in FR", LocalizationService::GetText("hello"));
}

// Language codes are identifiers, so their casing must not follow the player's culture. By Turkish
// rules "it" would gain a dotted capital, match no member and end up as English.
TEST(LocalizationLanguageChoice, CodesAreParsedInTheInvariantCulture)
{
    TestLocalizationHost host;
    AddLanguage(host, "EN");
    host.m_CultureLocale = "tr_TR";
    host.Install();
    EXPECT_EQ(GameLanguage::IT, LocalizationService::ParseLanguage("it")) << "a Turkish culture must not turn i into a dotted capital";
    EXPECT_EQ(GameLanguage::PT_BR, LocalizationService::ParseLanguage("pt_br"));
    // Cleared so that the count below covers the unknown code alone.
    host.m_Errors.clear();
    EXPECT_EQ(GameLanguage::EN, LocalizationService::ParseLanguage("xx"));
    ASSERT_EQ(1u, host.m_Errors.size());
    // The error quotes the code after upper-casing, hence "XX" for "xx".
    EXPECT_NE(std::string::npos, host.m_Errors[0].find("XX"));
}

// 3.14159265 is rounded to its seventh significant digit and gives 3.141593, while 1234567 has
// exactly seven digits and must stay plain, without an exponent.
TEST(LocalizationNumbers, TheGeneralFormFollowsTheCultureWithUpToSevenSignificantDigits)
{
    struct Case
    {
        const char* locale;
        double value;
        const char* text;
    };
    // One host serves all cases although the locale changes between them: the service has to ask
    // for the culture on each call, and a locale remembered from the first case would fail the
    // German ones.
    TestLocalizationHost host;
    host.Install();
    for (const Case c : {Case{"en_GB", 1.0, "1"}, Case{"en_GB", 2.5, "2.5"}, Case{"de_DE", 2.5, "2,5"}, Case{"fr_FR", 0.25, "0,25"},
                         Case{"en_GB", 1234567.0, "1234567"}, Case{"en_GB", 3.14159265, "3.141593"}, Case{"de_DE", 10.0, "10"},
                         Case{"en_GB", -1.5, "-1.5"}})
    {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value));
        host.m_CultureLocale = c.locale;
        EXPECT_EQ(c.text, LocalizationService::FormatGeneral(c.value));
    }
}

// The long negative value has 19 digits, more than a double can hold exactly, so formatting by way
// of a floating-point number would alter its end.
TEST(LocalizationNumbers, WholeNumbersKeepEveryDigitWithoutGroupingInTheCulturesSigns)
{
    struct Case
    {
        const char* locale;
        int64_t value;
        const char* text;
    };
    TestLocalizationHost host;
    host.Install();
    // The Swedish minus sign is a character of three bytes, not the ASCII hyphen. Its literal is
    // split before "15" because a hex escape would otherwise take those digits as its own.
    for (const Case c : {Case{"en_GB", 0, "0"}, Case{"en_GB", -15, "-15"}, Case{"de_DE", 1234567890, "1234567890"},
                         Case{"en_GB", -9223372036854775807LL, "-9223372036854775807"}, Case{"sv_SE", -15, "\xE2\x88\x92" "15"}})
    {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value));
        host.m_CultureLocale = c.locale;
        EXPECT_EQ(c.text, LocalizationService::FormatInteger(c.value));
    }
}

// No table is added, so there is no language to fall back on. Start-up must still finish, with the
// language None and a single break, and look-ups must stay usable afterwards.
TEST(LocalizationLanguageChoice, WithNothingAvailableThePlayerPausesAndNoTextExists)
{
    TestLocalizationHost host;
    host.Install();
    EXPECT_EQ(GameLanguage::None, LocalizationService::Language());
    EXPECT_EQ(1, host.m_Breaks);
    // The result is empty and not the marked "#hello#", since no table is loaded in which the key
    // could be missing.
    EXPECT_EQ("", LocalizationService::GetText("hello", "Common"));
    EXPECT_FALSE(LocalizationService::HasText("hello"));
}

TEST(LocalizationTexts, EntriesAreTrimmedTheLastDefinitionWinsAndMissesAreMarked)
{
    TestLocalizationHost host;
    // The first "twice" sits inside a group, so entries are found at any of the two depths used
    // here and the later one replaces it. In "lines" the table holds a backslash followed by an n,
    // two characters that become one line break, whereas the real line breaks around "Spaced out"
    // are white space and are trimmed.
    host.AddTable("EN", "Common",
                  "<texts><group><entry key='twice'>first</entry></group><entry key='twice'>second</entry>"
                  "<entry key='spaced'>\n   Spaced out \t\n</entry><entry key='lines'>one\\ntwo</entry><entry>no key</entry>"
                  "<entry key='after'>still read</entry></texts>");
    host.Install();
    EXPECT_EQ("second", LocalizationService::GetText("twice", "Common"));
    EXPECT_EQ("Spaced out", LocalizationService::GetText("spaced", "Common"));
    EXPECT_EQ("one\ntwo", LocalizationService::GetText("lines", "Common"));
    // This entry follows the one without a key, so finding it proves that reading went on past the
    // error.
    EXPECT_EQ("still read", LocalizationService::GetText("after", "Common"));
    ASSERT_EQ(1u, host.m_Errors.size()) << "the entry without a key is skipped with one error";
    EXPECT_NE(std::string::npos, host.m_Errors[0].find("Common"));

    host.m_Errors.clear();
    // The key comes back between two markers, "#nothing#", which makes the gap visible on screen.
    EXPECT_EQ(std::string(LocalizationService::kMissingKeyMarker) + "nothing" + LocalizationService::kMissingKeyMarker, LocalizationService::GetText("nothing", "Common"));
    EXPECT_TRUE(host.m_Errors.empty()) << "an unknown key logs nothing";
    // A table that the settings do not list is treated differently from an unknown key: the text
    // is empty and an error names the table.
    EXPECT_EQ("", LocalizationService::GetText("twice", "Nowhere"));
    ASSERT_EQ(1u, host.m_Errors.size());
    EXPECT_NE(std::string::npos, host.m_Errors[0].find("Nowhere"));
    EXPECT_TRUE(LocalizationService::HasText("twice", "Common"));
    EXPECT_FALSE(LocalizationService::HasText("twice", "Battle")) << "a missing table asset gives an empty table";
    EXPECT_FALSE(LocalizationService::HasText("twice", "Nowhere"));
}

// Ends are judged by whole code points, not by bytes, so multi-byte spaces go and multi-byte
// letters stay.
TEST(LocalizationTexts, TrimmingTakesUnicodeWhiteSpaceFromBothEndsOnly)
{
    struct Case
    {
        const char* stored;
        const char* expected;
    };
    // A text of nothing but spaces becomes an empty text under an existing key, so the look-up
    // gives "" and not "#text#". In the last row the literal is split because "b" is a hex digit
    // and would be read as part of the escape before it.
    const Case cases[] = {
        {"   ", ""},
        {"\xE3\x80\x80wide\xE3\x80\x80", "wide"},                    // ideographic spaces
        {"\xC2\xA0 kept \xC2\xA0inside\xC2\xA0", "kept \xC2\xA0inside"}, // no-break spaces
        {" \xE2\x82\xAC", "\xE2\x82\xAC"},                            // a last letter of three bytes stays whole
        {" a\xFF" "b ", "ab"},                                        // a malformed byte is dropped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TestLocalizationHost host;
        host.AddTable("EN", "Common", OneEntryTable("text", c.stored));
        host.Install();
        EXPECT_EQ(c.expected, LocalizationService::GetText("text", "Common"));
    }
}

// "mixed" is traced as a, b, emoji, c, reversed to c, emoji, b, a and then upper-cased to C,
// emoji, B, A. Swapping single UTF-16 units would tear the emoji's pair apart.
TEST(LocalizationTexts, ArabicIsReversedByCodePointShapedAndUpperCasedInTheCulture)
{
    TestLocalizationHost host;
    AddLanguage(host, "EN");
    // A letter outside the basic plane (two UTF-16 units) must survive the reversal whole.
    host.AddTable("AR", "Common", "<texts><entry key='mixed'>ab\xF0\x9F\x98\x80" "c</entry><entry key='dotted'>i</entry><entry key='letter'>\xD8\xA8</entry></texts>");
    // Arabic is reached through the default: nothing is stored, and neither device value 42 nor
    // culture "iv" names a language.
    host.m_Settings.defaultLanguage = "AR";
    host.m_SystemLanguage = 42;
    host.m_CultureCode = "iv";
    // Under Turkish rules "i" gains a dotted capital, which separates display casing from the
    // invariant casing used for language codes.
    host.m_CultureLocale = "tr_TR";
    host.Install();
    ASSERT_EQ(GameLanguage::AR, LocalizationService::Language());
    EXPECT_EQ("C\xF0\x9F\x98\x80" "BA", LocalizationService::GetText("mixed", "Common"));
    EXPECT_EQ("\xC4\xB0", LocalizationService::GetText("dotted", "Common")) << "display text keeps the culture's casing";
    EXPECT_EQ("\xEF\xBA\x8F", LocalizationService::GetText("letter", "Common")) << "an isolated beh in its presentation form";
    EXPECT_TRUE(LocalizationService::HasText("mixed", "Common"));
    // Going back to English checks that reversal and upper-casing stop with the language.
    EXPECT_TRUE(LocalizationService::SetLanguage(GameLanguage::EN));
    EXPECT_EQ("hello in EN", LocalizationService::GetText("hello", "Common"));
}

// The French "Common" is well formed and only "Battle" is broken. A load that committed table by
// table would therefore leave "bonjour" beside the English battle text.
TEST(LocalizationTexts, AMalformedTableLeavesTheLoadedLanguageWhole)
{
    TestLocalizationHost host;
    AddLanguage(host, "EN");
    host.AddTable("FR", "Common", OneEntryTable("hello", "bonjour"));
    // The entry is never closed, which makes the whole document malformed.
    host.AddTable("FR", "Battle", "<texts><entry key='fight'>combat</texts>");
    host.m_Settings.useSystemLanguage = false;
    host.Install();
    ASSERT_EQ(GameLanguage::EN, LocalizationService::Language());
    // Start-up has already announced English; clearing both lists leaves only what the refused
    // switch produces.
    host.m_Errors.clear();
    host.m_Broadcasts.clear();

    EXPECT_FALSE(LocalizationService::SetLanguage(GameLanguage::FR));
    EXPECT_EQ(GameLanguage::EN, LocalizationService::Language());
    // The stored choice must stay too, or the next start would try the broken language.
    EXPECT_EQ("EN", host.m_Stored);
    EXPECT_EQ("hello in EN", LocalizationService::GetText("hello", "Common")) << "nothing half-read is committed";
    EXPECT_EQ("fight in EN", LocalizationService::GetText("fight", "Battle"));
    ASSERT_EQ(1u, host.m_Errors.size());
    EXPECT_NE(std::string::npos, host.m_Errors[0].find("Battle"));
    EXPECT_TRUE(host.m_Broadcasts.empty());
}

// The log is requested while English is loaded, so the call has to switch to Arabic by itself
// before it reads any text.
TEST(LocalizationTexts, TheArabicLogHoldsEveryTextOfItsTablesShapedInTableOrderWithoutUpperCasing)
{
    TestLocalizationHost host;
    AddLanguage(host, "EN");
    // "Story" is left out although the Arabic log walks it, which covers a table that is passed
    // over.
    host.m_Settings.tables = {"Common", "Battle", "Map"};
    // "b" comes first and keeps its place when it is defined again.
    host.AddTable("AR", "Common", "<texts><entry key='b'>x\xD8\xA8</entry><entry key='a'>y</entry><entry key='b'>z\xD8\xA8</entry></texts>");
    host.AddTable("AR", "Battle", OneEntryTable("fight", "\xD8\xA8q"));
    host.AddTable("AR", "Map", "<texts/>");
    host.m_Settings.useSystemLanguage = false;
    host.Install();
    ASSERT_EQ(GameLanguage::EN, LocalizationService::Language());

    LocalizationService::LogArabicTexts();
    EXPECT_EQ(GameLanguage::AR, LocalizationService::Language());
    ASSERT_EQ(1u, host.m_Messages.size());
    // The expected text is built with ShapeArabic itself, so this test checks order and casing,
    // not the shaping. Key "b" comes before "a" because it keeps its first position, yet it shows
    // its last text, the one with "z".
    const std::string expected = std::string(LocalizationService::kArabicLogHeading) + LocalizationService::ShapeArabic("z\xD8\xA8", false) +
                                 LocalizationService::ShapeArabic("y", false) + LocalizationService::ShapeArabic("\xD8\xA8q", false);
    EXPECT_EQ(expected, host.m_Messages[0]) << "Common before Battle; Map empty; Story not among the tables";
    // The "z" in the table would appear as "Z" if the log used the same upper-casing as a look-up.
    EXPECT_EQ(std::string::npos, host.m_Messages[0].find('Z')) << "not upper-cased";
}

// Two switches succeed or fail for different reasons: the German table exists, so the language is
// offered but fails while being read, and Italian has no table at all. The refresh list must hold
// only the start-up's EN and the switch to FR.
TEST(LocalizationTexts, EveryLoadRefreshesTheLocalizedTexturesInTheNewLanguageAndAFailedOneNone)
{
    TestLocalizationHost host;
    AddLanguage(host, "EN");
    AddLanguage(host, "FR");
    host.AddTable("DE", "Common", "<texts><entry key='hello'>hallo</texts>");
    host.AddTable("DE", "Battle", "<texts/>");
    host.m_Settings.useSystemLanguage = false;
    host.Install();
    ASSERT_EQ(GameLanguage::EN, LocalizationService::Language());
    EXPECT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    EXPECT_FALSE(LocalizationService::SetLanguage(GameLanguage::DE)) << "malformed";
    EXPECT_FALSE(LocalizationService::SetLanguage(GameLanguage::IT)) << "not available";
    EXPECT_EQ((std::vector<GameLanguage>{GameLanguage::EN, GameLanguage::FR}), host.m_TextureRefreshes);
}

TEST(LocalizationBroadcast, ALoadAnnouncesItsLanguageAndTwoArgumentsAreDroppedWithAnError)
{
    TestLocalizationHost host;
    AddLanguage(host, "EN");
    AddLanguage(host, "FR");
    host.Install();
    ASSERT_EQ(GameLanguage::EN, LocalizationService::Language());
    // Drops the announcement made by start-up, so the one counted below belongs to the switch.
    host.m_Broadcasts.clear();
    EXPECT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    ASSERT_EQ(1u, host.m_Broadcasts.size());
    EXPECT_EQ(LocalizationService::kLanguageChangedMessage, host.m_Broadcasts[0].message);
    // The argument is the language's numeric value, not its code.
    EXPECT_EQ(static_cast<int32_t>(GameLanguage::FR), host.m_Broadcasts[0].argument);
    EXPECT_TRUE(LocalizationService::IsSecondaryLanguage());
    // The host has no such resource, so the result is null; what matters is the path it was asked
    // for, "Localized/FR/logo".
    EXPECT_EQ(nullptr, LocalizationService::LoadLocalizedResource("logo").Get());
    EXPECT_EQ((std::vector<std::string>{std::string(LocalizationService::kResourcePrefix) + "FR" + LocalizationService::kResourceSeparator + "logo"}), host.m_ResourceLoads)
        << "the current language's resource";

    host.m_Errors.clear();
    // Both arguments are dropped, not just the second, and the message still goes out. The count
    // of two is the language announcement plus "Ping".
    LocalizationService::BroadcastToRoots("Ping", {1, 2});
    ASSERT_EQ(2u, host.m_Broadcasts.size());
    EXPECT_EQ("Ping", host.m_Broadcasts[1].message);
    EXPECT_FALSE(host.m_Broadcasts[1].argument.has_value());
    EXPECT_EQ(1u, host.m_Errors.size());
}
} // namespace
