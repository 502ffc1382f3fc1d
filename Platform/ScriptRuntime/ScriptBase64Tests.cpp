// Base64 text of bytes: the standard alphabet with padding and no line breaks, and the
// texts decoding refuses.

#include "Platform/ScriptRuntime/ScriptBase64.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using ScriptRuntime::DecodeBase64;
using ScriptRuntime::EncodeBase64;

namespace
{
std::vector<uint8_t> BytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(Base64Test, EncodesWithTheStandardAlphabetAndPadding)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // The lengths cover each remainder of division by three: none left over gives no padding, one
    // byte gives two '=' and two bytes give one. FB FF BF splits into the 6-bit groups 62, 63, 62,
    // 63, which reach the last two letters of the alphabet, "+/+/".
    const Case cases[] = {
        {{}, ""},
        {BytesOf("f"), "Zg=="},
        {BytesOf("fo"), "Zm8="},
        {BytesOf("foo"), "Zm9v"},
        {BytesOf("foob"), "Zm9vYg=="},
        {{0xFB, 0xFF, 0xBF}, "+/+/"},
        {{0x00, 0x00}, "AAA="},
    };
    for (const Case& each : cases)
    {
        EXPECT_EQ(each.text, EncodeBase64(each.bytes));
        EXPECT_EQ(each.bytes, DecodeBase64(each.text)) << each.text;
    }
}

TEST(Base64Test, EveryByteComesBackAndLongTextHasNoLineBreaks)
{
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 3; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(uint8_t(value));
    const std::string text = EncodeBase64(bytes);
    // 768 bytes are 256 whole groups of three, so 256 * 4 = 1024 characters and no padding; that
    // is why '=' can be left out of the set searched below.
    EXPECT_EQ(1024u, text.size());
    EXPECT_EQ(std::string::npos, text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"));
    EXPECT_EQ(bytes, DecodeBase64(text));
    EXPECT_EQ(BytesOf("foob"), DecodeBase64(" Zm9v\r\nYg==\t")) << "spaces and line breaks are skipped";
}

TEST(Base64Test, MalformedTextIsRefused)
{
    // In order: two lengths that are not a multiple of four, a group of padding alone, three
    // padding characters, padding before a further group, padding inside a group, then characters
    // outside the alphabet, among them a control character and bytes above 0x7F.
    const char* texts[] = {"Zg=", "Zm9vY", "Zm9v====", "Z===", "Zg==Zg==", "Zm=v", "Zm9-", "Zm9v\x01", "\xC3\xA9\xC3\xA9"};
    for (const char* text : texts)
        EXPECT_FALSE(DecodeBase64(text).has_value()) << text;
}

TEST_F(ScriptRuntimeTest, ConvertRaisesFormatErrorsForMalformedText)
{
    auto text = System::String::New("Zm9vYg==");
    ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> bytes = System::Convert::FromBase64String(text.Get());
    ASSERT_EQ(4, bytes->Length());
    // The fourth byte is the one that comes from the padded group "Yg==".
    EXPECT_EQ('b', (*bytes)[3]);
    EXPECT_EQ("Zm9vYg==", System::Convert::ToBase64String(bytes.Get())->ToUtf8());
    auto malformed = System::String::New("Zm9v!");
    EXPECT_EQ("System.FormatException", ScriptRuntime::ScriptExceptionRaisedBy([&] { System::Convert::FromBase64String(malformed.Get()); }));
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { System::Convert::FromBase64String(nullptr); }));
}
} // namespace
