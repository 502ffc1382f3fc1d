#pragma once
// Escaping and unescaping of bytes for URLs, form data and header words (Q encoding).
// Bytes from 32 to 126 outside a scheme's forbidden set pass as they are, a space
// becomes the scheme's replacement, every other byte the escape byte and two hex
// digits. Decoding turns the replacement back into a space and an escape with two hex
// digits into its byte ('?' when they are no hex digits); an escape cut short at the
// end is copied as it is.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class WebTranscoder : public ScriptRuntime::Object
{
public:
    using ByteArray = ScriptRuntime::Array<uint8_t>;

    static Ref<ByteArray> UrlEncode(Ref<ByteArray> toEncode);
    static Ref<ByteArray> DataEncode(Ref<ByteArray> toEncode);
    static Ref<System::String> QEncode(Ref<System::String> toEncode, Ref<System::Text::Encoding> encoding);
    static Ref<ByteArray> UrlDecode(Ref<ByteArray> toDecode);
    static bool IsSevenBitClean(Ref<ByteArray> input);
    static bool IsSevenBitClean(Ref<System::String> input, Ref<System::Text::Encoding> encoding);

    // The steps of the two algorithms.
    static uint8_t HexToByte(uint8_t high, uint8_t low);
    // The two hex digits of the byte from the table's 16 digits.
    static void ByteToHex(uint8_t value, const uint8_t* hexTable, uint8_t* out);
    static bool ByteArrayContains(std::string_view set, uint8_t value);
    // The bytes from `offset` on begin with `prefix`; false when fewer remain.
    static bool ByteSubArrayEquals(const uint8_t* bytes, size_t length, size_t offset, std::string_view prefix);

    static Ref<ByteArray> Encode(Ref<ByteArray> input, uint8_t escape, std::string_view space, std::string_view forbidden, const uint8_t* hexTable);
    // Encode's bytes appended to `out`, for callers that join several encoded parts.
    static void EncodeInto(std::vector<uint8_t>& out, std::span<const uint8_t> input, uint8_t escape, std::string_view space, std::string_view forbidden,
                           const uint8_t* hexTable);
    // DataEncode's bytes appended to `out`.
    static void DataEncodeInto(std::vector<uint8_t>& out, std::span<const uint8_t> input);
    static Ref<ByteArray> Decode(Ref<ByteArray> input, uint8_t escape, std::string_view space);
};
} // namespace NuvroEngine
