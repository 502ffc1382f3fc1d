#include "Platform/ScriptRuntime/ScriptBase64.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for a character of the alphabet, -1 for any other.
int Base64Value(char character)
{
    if (character >= 'A' && character <= 'Z')
        return character - 'A';
    if (character >= 'a' && character <= 'z')
        return character - 'a' + 26;
    if (character >= '0' && character <= '9')
        return character - '0' + 52;
    if (character == '+')
        return 62;
    if (character == '/')
        return 63;
    return -1;
}

bool IsBase64Space(char character)
{
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}
} // namespace

namespace ScriptRuntime
{
std::string EncodeBase64(std::span<const uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += kBase64Alphabet[(group >> 6) & 63];
        text += kBase64Alphabet[group & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest != 0)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += kBase64Alphabet[(group >> 18) & 63];
        text += kBase64Alphabet[(group >> 12) & 63];
        text += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text)
{
    std::string characters;
    characters.reserve(text.size());
    for (char character : text)
        if (!IsBase64Space(character))
            characters += character;
    if (characters.size() % 4 != 0)
        return std::nullopt;
    size_t padding = 0;
    if (!characters.empty() && characters.back() == '=')
        padding = characters[characters.size() - 2] == '=' ? 2 : 1;

    std::vector<uint8_t> bytes;
    bytes.reserve(characters.size() / 4 * 3);
    for (size_t i = 0; i < characters.size(); i += 4)
    {
        const bool last = i + 4 == characters.size();
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j)
        {
            const bool padded = last && j >= 4 - padding;
            const int value = padded ? 0 : Base64Value(characters[i + j]);
            if (value < 0)
                return std::nullopt;
            group = (group << 6) | uint32_t(value);
        }
        bytes.push_back(uint8_t(group >> 16));
        if (!last || padding < 2)
            bytes.push_back(uint8_t(group >> 8));
        if (!last || padding < 1)
            bytes.push_back(uint8_t(group));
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
    if (!bytes->empty())
        std::memcpy(result->Data(), bytes->data(), bytes->size());
    return result;
}
} // namespace System
