#pragma once
// The class library's System.Text.Encoding: UTF-8 and ASCII built in, every other
// charset looked up by name through ICU's converters. "utf-16" and "unicode" are
// little-endian UTF-16, as the class library has them. Bytes that do not decode become
// U+FFFD; characters ASCII cannot hold become '?'.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace System::Text
{
class Encoding final : public ScriptRuntime::Object
{
public:
    static Ref<Encoding> UTF8();
    static Ref<Encoding> ASCII();
    // Raises System.ArgumentException naming the text when no charset has that name.
    static Ref<Encoding> GetEncoding(Ref<String> name);
    static Ref<Encoding> GetEncoding(std::string_view name);

    // The charset's registered name in lower case ("utf-8", "us-ascii", "utf-16").
    Ref<String> WebName() const;
    Ref<ScriptRuntime::Array<uint8_t>> GetBytes(Ref<String> text) const;
    std::string Encode(std::u16string_view text) const;
    Ref<String> GetString(Ref<ScriptRuntime::Array<uint8_t>> bytes) const;
    Ref<String> GetString(const uint8_t* bytes, size_t length) const;
    std::u16string Decode(const uint8_t* bytes, size_t length) const;

    enum class Builtin : int32_t
    {
        Utf8,
        Ascii,
        Converter,
    };
    Builtin m_Builtin = Builtin::Utf8;
    // The ICU converter name (for Converter) and the web name.
    std::string m_ConverterName;
    std::string m_WebName;
};
} // namespace System::Text
