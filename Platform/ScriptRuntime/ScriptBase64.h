#pragma once
// Base64 text of bytes, as the core library's Convert class gives it: the standard
// alphabet (A-Z, a-z, 0-9, '+', '/'), '=' padding to a multiple of four characters, no
// line breaks. Decoding skips spaces, tabs and line breaks and refuses everything else.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace ScriptRuntime
{
std::string EncodeBase64(std::span<const uint8_t> bytes);
// The bytes of the text, or nothing when it is not Base64 (a character outside the
// alphabet, a length that is not a multiple of four, padding anywhere but the end).
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);
}

namespace System
{
class Convert
{
public:
    static ScriptRuntime::Ref<String> ToBase64String(const ScriptRuntime::Array<uint8_t>* bytes);
    // Malformed text raises System.FormatException, null System.ArgumentNullException.
    static ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> FromBase64String(const String* text);
};
}
