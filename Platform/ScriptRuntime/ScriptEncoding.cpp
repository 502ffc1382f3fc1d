/*
 * Turns a charset name into an Encoding and converts script text to and from that charset's bytes.
 * GetEncoding normalises the name, settles the common names itself and asks ICU about the rest;
 * Make then stores a kind, a converter name and a web name, and Encode and Decode branch on that
 * kind. No converter is kept between calls: a conversion that needs ICU opens one by name and
 * closes it on return. GetBytes and GetString wrap these conversions for script strings and
 * arrays.
 */
#include "Platform/ScriptRuntime/ScriptEncoding.h"

#include <unicode/ucnv.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace System::Text
{
namespace
{
// unique_ptr skips its deleter for a null pointer, so an empty Converter never reaches ucnv_close.
struct ConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Gives an empty Converter when ICU knows no such charset, so callers test the pointer and never
// see the status.
Converter OpenConverter(const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    // U_FAILURE is false for ICU's warnings, so a converter opened with a mere warning is still
    // used.
    if (U_FAILURE(status))
        return Converter();
    return converter;
}

std::string LowerTrimmed(std::string_view name)
{
    size_t begin = 0;
    size_t end = name.size();
    // The cast matters here and below: isspace and tolower are undefined for negative values,
    // which a plain char above 127 may be.
    while (begin < end && std::isspace(static_cast<unsigned char>(name[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(name[end - 1])))
        --end;
    // A name of blanks alone leaves begin equal to end and so gives an empty key, which
    // IsCharsetName rejects.
    std::string lower(name.substr(begin, end - begin));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsCharsetName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != ':' && c != '+')
            return false;
    return true;
}

// The built-in kinds pass an empty converter name, because m_ConverterName is read for
// Builtin::Converter alone.
Ref<Encoding> Make(Encoding::Builtin builtin, std::string converterName, std::string webName)
{
    Ref<Encoding> encoding = ScriptRuntime::New<Encoding>();
    encoding->m_Builtin = builtin;
    encoding->m_ConverterName = std::move(converterName);
    encoding->m_WebName = std::move(webName);
    return encoding;
}
} // namespace

Ref<Encoding> Encoding::UTF8()
{
    return Make(Builtin::Utf8, std::string(), "utf-8");
}

Ref<Encoding> Encoding::ASCII()
{
    return Make(Builtin::Ascii, std::string(), "us-ascii");
}

Ref<Encoding> Encoding::GetEncoding(Ref<String> name)
{
    if (name.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "name");
    return GetEncoding(name->ToUtf8());
}

Ref<Encoding> Encoding::GetEncoding(std::string_view name)
{
    const std::string key = LowerTrimmed(name);
    if (key == "utf-8" || key == "utf8")
        return UTF8();
    if (key == "us-ascii" || key == "ascii")
        return ASCII();
    // The byte order is spelled out because ICU's plain "UTF-16" converter writes a byte order
    // mark when encoding. The web name stays "utf-16" for all three spellings.
    if (key == "utf-16" || key == "unicode" || key == "utf-16le")
        return Make(Builtin::Converter, "UTF-16LE", "utf-16");
    // ICU opens its default charset for an empty name and matches names loosely,
    // skipping punctuation: only a well-formed name is looked up.
    Converter converter = IsCharsetName(key) ? OpenConverter(key) : Converter();
    // The message quotes the name as the caller gave it, not the trimmed key. The code below uses
    // the converter, so it relies on the raise not returning.
    if (!converter)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "'" + std::string(name) + "' is not a supported encoding name.");
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getName(converter.get(), &status);
    // Stores ICU's own name for the charset, so that an alias is resolved once, here. The name is
    // copied while the converter that owns it is still open.
    std::string converterName = U_SUCCESS(status) && canonical != nullptr ? canonical : key;
    // The MIME name where there is one ("iso-8859-1"), else the IANA one.
    const char* standard = nullptr;
    for (const char* registry : {"MIME", "IANA"})
    {
        // An ICU call does nothing when handed a failed status, so a miss in the first registry
        // must be cleared before the second is asked.
        status = U_ZERO_ERROR;
        standard = ucnv_getStandardName(converterName.c_str(), registry, &status);
        if (U_SUCCESS(status) && standard != nullptr)
            break;
        standard = nullptr;
    }
    // With no registered name in either registry, the key that was looked up serves as the web
    // name. "latin1" does have one and reports "iso-8859-1".
    return Make(Builtin::Converter, converterName, LowerTrimmed(standard != nullptr ? standard : key));
}

Ref<String> Encoding::WebName() const
{
    return String::New(m_WebName);
}

std::string Encoding::Encode(std::u16string_view text) const
{
    if (m_Builtin == Builtin::Utf8)
    {
        std::string result(text.size() * 3, '\0');
        result.resize(ScriptRuntime::EncodeUtf8(text.data(), text.size(), result.data()));
        return result;
    }
    if (m_Builtin == Builtin::Ascii)
    {
        std::string result(text.size(), '?');
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] < 0x80)
                result[i] = static_cast<char>(text[i]);
        return result;
    }
    Converter converter = OpenConverter(m_ConverterName);
    if (!converter || text.empty())
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    // A first pass without a buffer measures the output. ICU reports an overflow for it, which is
    // expected, and the status has to be reset before the real pass.
    const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
    std::string result(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminator, which ICU reports as a warning and not as a
    // failure; the string carries its own length.
    ucnv_fromUChars(converter.get(), result.data(), needed, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
    return result;
}

std::u16string Encoding::Decode(const uint8_t* bytes, size_t length) const
{
    if (length == 0)
        return std::u16string();
    if (m_Builtin == Builtin::Ascii)
    {
        // One unit per byte, so positions match the input; a byte of 0x80 or above stays '?', not
        // U+FFFD.
        std::u16string result(length, u'?');
        for (size_t i = 0; i < length; ++i)
            if (bytes[i] < 0x80)
                result[i] = bytes[i];
        return result;
    }
    // ICU's UTF-8 converter is several times faster than a decoder of our own, and
    // replaces broken sequences with U+FFFD all the same.
    Converter converter = OpenConverter(m_Builtin == Builtin::Utf8 ? std::string("UTF-8") : m_ConverterName);
    if (!converter)
        return std::u16string();
    // Nearly every charset gives at most one UTF-16 unit per byte; a longer result is
    // converted again into a buffer of the size ICU asks for.
    std::unique_ptr<char16_t[]> buffer(new char16_t[length + 1]);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(buffer.get()), static_cast<int32_t>(length + 1), reinterpret_cast<const char*>(bytes),
                                    static_cast<int32_t>(length), &status);
    // On overflow ICU still returns the full length the text needs, which sizes the second buffer;
    // the extra unit is for the terminator.
    if (status == U_BUFFER_OVERFLOW_ERROR && written > 0)
    {
        buffer.reset(new char16_t[static_cast<size_t>(written) + 1]);
        ucnv_resetToUnicode(converter.get());
        status = U_ZERO_ERROR;
        written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(buffer.get()), written + 1, reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length),
                                &status);
    }
    if (U_FAILURE(status))
        return std::u16string();
    return std::u16string(buffer.get(), static_cast<size_t>(written));
}

Ref<ScriptRuntime::Array<uint8_t>> Encoding::GetBytes(Ref<String> text) const
{
    if (text.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "s");
    const std::string bytes = Encode(text->View());
    Ref<ScriptRuntime::Array<uint8_t>> array = ScriptRuntime::NewArray<uint8_t>(static_cast<int32_t>(bytes.size()));
    // An empty text gives an empty array, with nothing to copy.
    if (!bytes.empty())
        std::memcpy(array->begin(), bytes.data(), bytes.size());
    return array;
}

Ref<String> Encoding::GetString(Ref<ScriptRuntime::Array<uint8_t>> bytes) const
{
    if (bytes.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "bytes");
    return GetString(bytes->begin(), static_cast<size_t>(bytes->Length()));
}

Ref<String> Encoding::GetString(const uint8_t* bytes, size_t length) const
{
    return String::NewUtf16(Decode(bytes, length));
}
} // namespace System::Text

// WebName is the one method registered by name here; the conversions are reached from C++.
NUVRO_SCRIPT_CLASS(System::Text::Encoding, ScriptRuntime::Object, "corlib.dll", "System.Text", "Encoding")
{
    c.Method("get_WebName", &System::Text::Encoding::WebName);
}
