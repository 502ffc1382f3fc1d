/*
 * Converts bytes to and from escaped form with one encoder and one decoder that take the escape
 * byte, the space replacement, the forbidden set and the hex table as parameters. The public URL,
 * form data and Q variants only choose those parameters. Encoding collects its output in a vector
 * through EncodeInto, which looks each byte up in a per-thread table, and copies the result into a
 * script array at the end. Null arrays and null encodings raise NullReferenceException.
 */
#include "ScriptApi/NuvroWebRequestModule/WebTranscoder.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
// The table decides the case of the digits: byte 0xE9 becomes "=E9" in Q encoding and "%e9" in a
// URL. Decoding accepts both cases.
const uint8_t kUpperHex[] = "0123456789ABCDEF";
const uint8_t kUrlHex[] = "0123456789abcdef";
constexpr uint8_t kUrlEscape = '%';
constexpr std::string_view kUrlSpace = "+";
// A space in form data is escaped like any other byte outside the safe set.
constexpr std::string_view kDataSpace = "%20";
// Holds '%' and '+' because decoding gives them a meaning: a literal plus becomes "%2b" and so
// stays distinct from an encoded space.
constexpr std::string_view kUrlForbidden = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
constexpr uint8_t kQEscape = '=';
constexpr std::string_view kQSpace = "_";
// '=' and '_' are this encoding's own escape and space marks, and '?' separates the parts of an
// encoded header word.
constexpr std::string_view kQForbidden = "?=_";

Ref<WebTranscoder::ByteArray> ToArray(const std::vector<uint8_t>& bytes)
{
    Ref<WebTranscoder::ByteArray> array = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(array->begin(), bytes.data(), bytes.size());
    return array;
}

int HexValue(uint8_t digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// The bytes that pass unescaped: 33 to 126 outside the forbidden set. Callers use a few
// fixed sets, so the table of the last set asked for is kept beside a copy of the set.
const std::array<bool, 256>& PassingBytes(std::string_view forbidden)
{
    // Needed beside t_Set, which starts out empty: without the flag, a first call with an empty
    // set would match it and get a table in which no byte passes.
    thread_local bool t_Ready = false;
    thread_local std::string t_Set;
    thread_local std::array<bool, 256> t_Passes{};
    if (!t_Ready || t_Set != forbidden)
    {
        // The counter is an int because a uint8_t would wrap before reaching 256. The range test
        // excludes 32, which leaves the space to EncodeInto's own branch.
        for (int b = 0; b < 256; ++b)
            t_Passes[size_t(b)] = b > 32 && b <= 126 && !WebTranscoder::ByteArrayContains(forbidden, static_cast<uint8_t>(b));
        t_Set.assign(forbidden);
        t_Ready = true;
    }
    // The reference points at the thread's single table, so a later call with another set rewrites
    // what the caller sees. Finish with one table before asking for the next.
    return t_Passes;
}

void RequireBytes(const Ref<WebTranscoder::ByteArray>& bytes)
{
    if (bytes.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
}
} // namespace

// The digits '4' and '1' give 4 * 16 + 1 = 65, the letter 'A'. One bad digit is enough to turn the
// pair into '?'.
uint8_t WebTranscoder::HexToByte(uint8_t high, uint8_t low)
{
    const int first = HexValue(high);
    const int second = HexValue(low);
    if (first < 0 || second < 0)
        return '?';
    return static_cast<uint8_t>(first * 16 + second);
}

// Writes exactly two bytes to out. 47 splits into 2 and 15, giving "2f" with the lower-case table.
void WebTranscoder::ByteToHex(uint8_t value, const uint8_t* hexTable, uint8_t* out)
{
    out[0] = hexTable[value >> 4];
    out[1] = hexTable[value & 15];
}

bool WebTranscoder::ByteArrayContains(std::string_view set, uint8_t value)
{
    return set.find(static_cast<char>(value)) != std::string_view::npos;
}

bool WebTranscoder::ByteSubArrayEquals(const uint8_t* bytes, size_t length, size_t offset, std::string_view prefix)
{
    // The offset is compared first so that the unsigned subtraction cannot wrap.
    if (offset > length || length - offset < prefix.size())
        return false;
    return std::memcmp(bytes + offset, prefix.data(), prefix.size()) == 0;
}

Ref<WebTranscoder::ByteArray> WebTranscoder::Encode(Ref<ByteArray> input, uint8_t escape, std::string_view space, std::string_view forbidden,
                                                   const uint8_t* hexTable)
{
    RequireBytes(input);
    std::vector<uint8_t> out;
    // A middle estimate: a passing byte takes one byte of output, an escaped one three. The vector
    // grows when more is needed.
    out.reserve(static_cast<size_t>(input->Length()) * 2);
    EncodeInto(out, std::span<const uint8_t>(input->begin(), static_cast<size_t>(input->Length())), escape, space, forbidden, hexTable);
    return ToArray(out);
}

// Appends without clearing out. "a b/" becomes "a+b%2f" with the URL parameters and "a%20b%2f"
// with the form data ones.
void WebTranscoder::EncodeInto(std::vector<uint8_t>& out, std::span<const uint8_t> input, uint8_t escape, std::string_view space, std::string_view forbidden,
                               const uint8_t* hexTable)
{
    const std::array<bool, 256>& passes = PassingBytes(forbidden);
    for (const uint8_t b : input)
    {
        if (passes[b])
            out.push_back(b);
        else if (b == 32)
            out.insert(out.end(), space.begin(), space.end());
        else
        {
            uint8_t digits[2];
            ByteToHex(b, hexTable, digits);
            out.push_back(escape);
            out.push_back(digits[0]);
            out.push_back(digits[1]);
        }
    }
}

// The space replacement must not be empty: it would match at every position, and the index would
// never advance.
Ref<WebTranscoder::ByteArray> WebTranscoder::Decode(Ref<ByteArray> input, uint8_t escape, std::string_view space)
{
    RequireBytes(input);
    const uint8_t* bytes = input->begin();
    const size_t length = static_cast<size_t>(input->Length());
    std::vector<uint8_t> out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        if (ByteSubArrayEquals(bytes, length, i, space))
        {
            out.push_back(32);
            // The loop's own increment takes the last byte of the replacement, so a one-byte "+"
            // adds nothing here.
            i += space.size() - 1;
        }
        else if (bytes[i] == escape && i + 2 < length)
        {
            // Reached only when both digits exist. In "a%2" the escape is at index 1 and 1 + 2 is
            // not below 3, so '%' and '2' are copied. "%zz" is consumed whole and yields a single
            // '?'.
            out.push_back(HexToByte(bytes[i + 1], bytes[i + 2]));
            i += 2;
        }
        else
            out.push_back(bytes[i]);
    }
    return ToArray(out);
}

Ref<WebTranscoder::ByteArray> WebTranscoder::UrlEncode(Ref<ByteArray> toEncode)
{
    return Encode(toEncode, kUrlEscape, kUrlSpace, kUrlForbidden, kUrlHex);
}

Ref<WebTranscoder::ByteArray> WebTranscoder::DataEncode(Ref<ByteArray> toEncode)
{
    return Encode(toEncode, kUrlEscape, kDataSpace, kUrlForbidden, kUrlHex);
}

void WebTranscoder::DataEncodeInto(std::vector<uint8_t>& out, std::span<const uint8_t> input)
{
    EncodeInto(out, input, kUrlEscape, kDataSpace, kUrlForbidden, kUrlHex);
}

// Encodes only the text itself; the charset and the marks around an encoded word are not added.
// With UTF-8, "é" gives "=C3=A9".
Ref<System::String> WebTranscoder::QEncode(Ref<System::String> toEncode, Ref<System::Text::Encoding> encoding)
{
    if (encoding.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<ByteArray> encoded = Encode(encoding->GetBytes(toEncode), kQEscape, kQSpace, kQForbidden, kUpperHex);
    // ASCII loses nothing here, since the output holds only passing bytes, '_', '=' and hex
    // digits.
    return System::Text::Encoding::ASCII()->GetString(encoded);
}

Ref<WebTranscoder::ByteArray> WebTranscoder::UrlDecode(Ref<ByteArray> toDecode)
{
    return Decode(toDecode, kUrlEscape, kUrlSpace);
}

// Control characters count as unclean, so a tab or a line break gives false, as does 127. An empty
// array gives true.
bool WebTranscoder::IsSevenBitClean(Ref<ByteArray> input)
{
    RequireBytes(input);
    for (const uint8_t b : *input.Get())
        if (b < 32 || b > 126)
            return false;
    return true;
}

bool WebTranscoder::IsSevenBitClean(Ref<System::String> input, Ref<System::Text::Encoding> encoding)
{
    if (encoding.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return IsSevenBitClean(encoding->GetBytes(input));
}
} // namespace NuvroEngine

using NuvroEngine::WebTranscoder;

NUVRO_SCRIPT_CLASS(WebTranscoder, ScriptRuntime::Object, "NuvroEngine.NuvroWebRequestModule.dll", "NuvroEngine", "WebTranscoder")
{
    c.Method("UrlEncode", &WebTranscoder::UrlEncode);
    c.Method("DataEncode", &WebTranscoder::DataEncode);
    c.Method("QEncode", &WebTranscoder::QEncode);
    c.Method("UrlDecode", &WebTranscoder::UrlDecode);
    // The cast picks the byte array overload; the one taking a string and an encoding is not
    // registered.
    c.Method("IsSevenBitClean", static_cast<bool (*)(ScriptRuntime::Ref<WebTranscoder::ByteArray>)>(&WebTranscoder::IsSevenBitClean));
}
