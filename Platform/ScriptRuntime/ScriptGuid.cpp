/*
 * Parses, creates, compares and prints 16-byte identifiers, keeping the bytes in the order their
 * digits are written. Both Parse overloads end in TryParse and turn its false into a
 * FormatException, while ToText writes the hyphenated form that TryParse reads back.
 */
#include "Platform/ScriptRuntime/ScriptGuid.h"

#include <cstring>

#include <uuid/uuid.h>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace System
{
namespace
{
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool Guid::TryParse(std::string_view text, Guid* result)
{
    // The length alone picks the form, so braces or surrounding blanks are refused.
    const bool hyphens = text.size() == 36;
    if (!hyphens && text.size() != 32)
        return false;
    Guid parsed;
    size_t digit = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (hyphens && (i == 8 || i == 13 || i == 18 || i == 23))
        {
            if (text[i] != '-')
                return false;
            continue;
        }
        const int value = HexDigitValue(text[i]);
        if (value < 0)
            return false;
        // The first digit of a pair fills the high half of a byte and the second is or-ed in,
        // which relies on the bytes starting at zero: "3f" gives 0x30, then 0x3F.
        parsed.m_Bytes[digit / 2] = static_cast<uint8_t>(parsed.m_Bytes[digit / 2] | (digit % 2 == 0 ? value << 4 : value));
        // Hyphens do not advance the count, so both forms end at 32 digits and the index stays
        // within 16 bytes.
        ++digit;
    }
    // Written only after the whole text has passed, so a failed parse leaves the caller's value
    // alone; null merely tests the text.
    if (result != nullptr)
        *result = parsed;
    return true;
}

Guid Guid::NewGuid()
{
    static_assert(sizeof(uuid_t) == sizeof(Guid::m_Bytes));
    Guid result;
    uuid_generate_random(result.m_Bytes);
    return result;
}

Guid Guid::Parse(std::string_view text)
{
    Guid result;
    if (!TryParse(text, &result))
        ScriptRuntime::RaiseCorlibException("System", "FormatException", "Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
    return result;
}

Guid Guid::Parse(const String* text)
{
    if (text == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("input").Get());
    return Parse(text->ToUtf8());
}

bool Guid::IsEmpty() const
{
    return *this == Guid();
}

std::string Guid::ToText() const
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        // Hyphens before bytes 4, 6, 8 and 10 give the groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kDigits[m_Bytes[i] >> 4]);
        text.push_back(kDigits[m_Bytes[i] & 0xF]);
    }
    return text;
}

bool Guid::operator==(const Guid& other) const
{
    return std::memcmp(m_Bytes, other.m_Bytes, sizeof(m_Bytes)) == 0;
}
} // namespace System

NUVRO_SCRIPT_STRUCT(System::Guid, "corlib.dll", "System", "Guid") {}
