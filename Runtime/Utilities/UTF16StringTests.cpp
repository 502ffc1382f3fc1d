/*
 * Covers the UTF-8 and UTF-16 conversions, the ownership rules of UTF16String and the property
 * name hash. Decoding goes through ToUTF16, which cuts its result to the reported count, so one
 * comparison checks both the units and the count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
std::vector<uint16_t> ToUTF16(const char* text, bool* ok = nullptr)
{
    size_t length = std::strlen(text);
    std::vector<uint16_t> units(length + 1);
    // No case expects 99 units, so a conversion that leaves the count unwritten shows up as a
    // wrong size.
    size_t count = 99;
    bool result = ConvertUTF8ToUTF16(text, length, units.data(), &count);
    if (ok != nullptr)
        *ok = result;
    units.resize(count);
    return units;
}

TEST(UTF8Conversion, DecodesLegalSequences)
{
    // C3 A9 decodes to 0xE9 and E2 82 AC to 0x20AC: six bytes become three units.
    EXPECT_EQ((std::vector<uint16_t>{'a', 0xE9, 0x20AC}), ToUTF16("a\xC3\xA9\xE2\x82\xAC"));
    // Above U+FFFF: one replacement character, no surrogate pair.
    EXPECT_EQ((std::vector<uint16_t>{0xFFFD, 'z'}), ToUTF16("\xF0\x9F\x98\x80z"));
    // A sequence cut off by the end ends the conversion successfully before it.
    bool ok = false;
    // E2 announces three bytes but only two are there; the 'a' before it is kept.
    EXPECT_EQ((std::vector<uint16_t>{'a'}), ToUTF16("a\xE2\x82", &ok));
    EXPECT_TRUE(ok);
}

TEST(UTF8Conversion, RejectsIllegalSequences)
{
    const char* illegal[] = {
        "\xC0\xAF",          // overlong slash
        "\xE0\x80\xAF",      // overlong three-byte form
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte above F4
        "\x80",              // stray continuation
        "a\xC3(",            // continuation missing
    };
    for (const char* text : illegal)
    {
        // Starts as true so that the false must come from the conversion.
        bool ok = true;
        std::vector<uint16_t> units = ToUTF16(text, &ok);
        EXPECT_FALSE(ok) << text;
        // A failure reports no units at all, even where a valid 'a' came before the bad sequence.
        EXPECT_TRUE(units.empty()) << text;
    }
}

TEST(UTF8Conversion, EncodesPairsAndLoneSurrogates)
{
    // D83D DE00 is a pair for U+1F600 and becomes four bytes. The lone D800 is written as ED A0
    // 80, which the decoder rejects, so such text does not survive a round trip.
    const uint16_t units[] = {'A', 0xD83D, 0xDE00, 0xD800, 'B'};
    char out[4 * 5];
    size_t length = 0;
    ASSERT_TRUE(ConvertUTF16ToUTF8(units, 5, out, &length));
    // The literal is split because "\x80B" would read the B as another hex digit.
    EXPECT_EQ(std::string("A\xF0\x9F\x98\x80\xED\xA0\x80" "B"), std::string(out, length));
}

TEST(UTF16StringTest, OwnsConvertedTextAndBorrowsScriptCharacters)
{
    UTF16String text("h\xC3\xA9llo", kMemTempAlloc);
    // Six bytes give five units, as the accented letter takes two bytes.
    ASSERT_EQ(5u, text.GetLength());
    EXPECT_EQ(0xE9, text.GetText()[1]);
    EXPECT_TRUE(text.OwnsBuffer());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(text.GetText()) % 16);

    UTF16String empty("");
    EXPECT_EQ(nullptr, empty.GetText());
    UTF16String malformed("\xC0\xAF");
    EXPECT_TRUE(malformed.IsEmpty());

    const uint16_t scriptChars[] = {'o', 'k'};
    UTF16String borrowed;
    borrowed.BorrowScriptString(scriptChars, 2);
    EXPECT_EQ(scriptChars, borrowed.GetText());
    EXPECT_FALSE(borrowed.OwnsBuffer());

    UTF16String copy(borrowed);  // a copy owns its own buffer
    EXPECT_TRUE(copy.OwnsBuffer());
    EXPECT_NE(scriptChars, copy.GetText());
    EXPECT_EQ(0, std::memcmp(scriptChars, copy.GetText(), sizeof(scriptChars)));

    // Assigning over an owning holder replaces its buffer with a separate copy of the text.
    copy = text;
    EXPECT_EQ(5u, copy.GetLength());
    EXPECT_NE(text.GetText(), copy.GetText());
    // The length limits what is read: "xy" is taken from "xyz".
    copy.Assign("xyz", 2);
    EXPECT_EQ(2u, copy.GetLength());

    borrowed.BorrowScriptString(nullptr, 0);
    EXPECT_TRUE(borrowed.IsEmpty());
}

TEST(PropertyName, IsTheChecksumOfTheUTF8Text)
{
    const uint16_t ascii[] = {'_', 'M', 'a', 'i', 'n', 'T', 'e', 'x'};
    EXPECT_EQ(CRC32::ComputeText("_MainTex"), PropertyNameFromString(ascii, 8));
    // 0xE9 is not ASCII, so this text is encoded first and hashed as C3 A9; the low byte alone
    // would give a different hash.
    const uint16_t accented[] = {'_', 0xE9};
    EXPECT_EQ(CRC32::ComputeText("_\xC3\xA9"), PropertyNameFromString(accented, 2));
}
}
