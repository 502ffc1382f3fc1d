/*
 * Converts bytes to Base64 text and back, for native callers through EncodeBase64 and DecodeBase64
 * and for script code through Convert. Both directions work on groups of three bytes and four
 * characters, packed into a 24-bit number, with a short last group handled apart. DecodeBase64
 * reports bad text as an empty optional, and only Convert turns that into a script exception. The
 * tables are compile-time constants, so the functions share no changing state.
 */
#include "Platform/ScriptRuntime/ScriptBase64.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The decoding table's mark of a character outside the alphabet: any value with one of
// the two high bits set stops a group.
constexpr uint8_t kNotBase64 = 0xFF;

// 0-63 for each character of the alphabet, kNotBase64 for every other byte.
constexpr std::array<uint8_t, 256> MakeDecodeTable()
{
    std::array<uint8_t, 256> table{};
    table.fill(kNotBase64);
    // Values up to 63 leave the two high bits clear, which is what lets DecodeBase64 tell them
    // from the mark.
    for (uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(kBase64Alphabet[value])] = value;
    return table;
}
constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

uint8_t Base64Value(char character)
{
    // Where char is signed, a byte of 0x80 or more would be a negative index without the cast.
    return kDecodeTable[static_cast<unsigned char>(character)];
}

// Other white space, such as a vertical tab, is not skipped and fails the table lookup.
bool IsBase64Space(char character)
{
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}
} // namespace

namespace ScriptRuntime
{
std::string EncodeBase64(std::span<const uint8_t> bytes)
{
    // Rounds up to whole groups: 0 bytes give 0 characters, 1 to 3 give 4, and 4 give 8.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    char* out = text.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        // "Man" packs to 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out[0] = kBase64Alphabet[(group >> 18) & 63];
        out[1] = kBase64Alphabet[(group >> 12) & 63];
        out[2] = kBase64Alphabet[(group >> 6) & 63];
        out[3] = kBase64Alphabet[group & 63];
        out += 4;
    }
    const size_t rest = bytes.size() - i;
    if (rest != 0)
    {
        // The absent bytes count as zero bits. "M" gives 0x4D0000, so 19 and 16 and then two
        // signs: "TQ==". "Ma" gives "TWE=".
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out[0] = kBase64Alphabet[(group >> 18) & 63];
        out[1] = kBase64Alphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text)
{
    // Spaces are rare: only a text that holds some is copied without them.
    std::string withoutSpaces;
    std::string_view characters = text;
    if (std::any_of(text.begin(), text.end(), IsBase64Space))
    {
        withoutSpaces.reserve(text.size());
        for (char character : text)
            if (!IsBase64Space(character))
                withoutSpaces += character;
        characters = withoutSpaces;
    }
    // Text without its padding is refused here. Past this test a text that is not empty has at
    // least four characters, so looking at the last two is in range.
    if (characters.size() % 4 != 0)
        return std::nullopt;
    // Only the last two characters can count as padding. A "=" anywhere else goes through the
    // table and is refused, as the second character of "A===" is.
    size_t padding = 0;
    if (!characters.empty() && characters.back() == '=')
        padding = characters[characters.size() - 2] == '=' ? 2 : 1;

    // The exact output size: "TQ==" gives 3 - 2 = 1 byte and "TWE=" gives 2.
    std::vector<uint8_t> bytes(characters.size() / 4 * 3 - padding);
    uint8_t* out = bytes.data();
    // Every group but a padded last one holds four characters of the alphabet.
    const size_t whole = characters.size() - (padding != 0 ? 4 : 0);
    const char* in = characters.data();
    for (size_t i = 0; i < whole; i += 4)
    {
        const uint8_t a = Base64Value(in[i]);
        const uint8_t b = Base64Value(in[i + 1]);
        const uint8_t c = Base64Value(in[i + 2]);
        const uint8_t d = Base64Value(in[i + 3]);
        // Alphabet values never set these bits, so one test on the combined values catches a bad
        // character in any of the four places.
        if (((a | b | c | d) & 0xC0) != 0)
            return std::nullopt;
        const uint32_t group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | d;
        out[0] = uint8_t(group >> 16);
        out[1] = uint8_t(group >> 8);
        out[2] = uint8_t(group);
        out += 3;
    }
    if (padding != 0)
    {
        // The padded group: its characters before the padding are of the alphabet.
        const char* last = in + whole;
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j)
        {
            // Padding places add six zero bits each, so the group still fills 24 bits. Bits left
            // over below the last whole byte are dropped: "TR==" gives 0x4D just as "TQ==" does.
            const uint8_t value = j < 4 - padding ? Base64Value(last[j]) : 0;
            if ((value & 0xC0) != 0)
                return std::nullopt;
            group = (group << 6) | value;
        }
        out[0] = uint8_t(group >> 16);
        // With two padding signs the vector ends at the byte just written.
        if (padding < 2)
            out[1] = uint8_t(group >> 8);
    }
    return bytes;
}
} // namespace ScriptRuntime

namespace System
{
ScriptRuntime::Ref<String> Convert::ToBase64String(const ScriptRuntime::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("inArray").Get());
    const auto* data = static_cast<const uint8_t*>(bytes->Data());
    return String::New(ScriptRuntime::EncodeBase64(std::span<const uint8_t>(data, static_cast<size_t>(bytes->Length()))));
}

ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> Convert::FromBase64String(const String* text)
{
    if (text == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("s").Get());
    std::optional<std::vector<uint8_t>> bytes = ScriptRuntime::DecodeBase64(text->ToUtf8());
    if (!bytes)
        ScriptRuntime::RaiseCorlibException("System", "FormatException", "The text is not Base64: a character outside the alphabet, a length that is not a multiple of four or misplaced padding.");
    ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> result = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(bytes->size()));
    // An empty vector's data() may be null, which memcpy does not allow even for a size of zero.
    if (!bytes->empty())
        std::memcpy(result->Data(), bytes->data(), bytes->size());
    return result;
}
} // namespace System
