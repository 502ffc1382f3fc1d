#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
core::string StringWithLabel(const char* text, size_t length, MemLabelId label)
{
    core::string result(label);
    result.assign(text, length);
    return result;
}

bool IsParseWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and the sign, then accumulates digits with unsigned wrap-around.
template<typename Unsigned>
Unsigned ParseMagnitude(core::string_ref text, bool& negative)
{
    size_t i = 0;
    while (i < text.size() && IsParseWhiteSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    Unsigned value = 0;
    for (; i < text.size() && IsDigitASCII(text[i]); ++i)
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(text[i] - '0'));
    return value;
}

template<typename Signed, typename Unsigned>
Signed ParseSigned(core::string_ref text)
{
    bool negative;
    Unsigned magnitude = ParseMagnitude<Unsigned>(text, negative);
    if (negative)
        magnitude = static_cast<Unsigned>(Unsigned(0) - magnitude);
    return static_cast<Signed>(magnitude);
}

template<typename Unsigned>
Unsigned ParseUnsigned(core::string_ref text)
{
    bool negative;
    Unsigned magnitude = ParseMagnitude<Unsigned>(text, negative);
    return negative ? 0 : magnitude;
}

core::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string FormatNumber(const char* format, ...)
{
    char buffer[263];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0)
        length = 0;
    size_t used = static_cast<size_t>(length) < sizeof(buffer) ? static_cast<size_t>(length) : sizeof(buffer) - 1;
    return StringWithLabel(buffer, used, kMemString);
}
}

core::string VFormatString(const char* format, va_list args)
{
    char buffer[kMaxFormattedStringLength + 1];
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (length <= 0)
        return core::string(kMemString);
    size_t used = static_cast<size_t>(length) < kMaxFormattedStringLength ? static_cast<size_t>(length) : kMaxFormattedStringLength;
    return StringWithLabel(buffer, used, kMemString);
}

core::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

core::string VFormatStringTemp(const char* format, va_list args)
{
    char buffer[kMaxFormattedStringLength + 1];
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (length <= 0)
        return core::string(kMemString);
    size_t used = static_cast<size_t>(length) < kMaxFormattedStringLength ? static_cast<size_t>(length) : kMaxFormattedStringLength;
    return StringWithLabel(buffer, used, kMemTempAlloc);
}

core::string FormatStringTemp(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormatStringTemp(format, args);
    va_end(args);
    return result;
}

size_t FormatToBuffer(char* buffer, size_t size, const char* format, ...)
{
    if (size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = '\0';
    if (length < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size;
}

core::string FormatPositional(const char* format, ...)
{
    constexpr int kMaxArguments = 10;
    const char* arguments[kMaxArguments];
    int argumentCount = 0;
    va_list args;
    va_start(args, format);
    while (argumentCount < kMaxArguments)
    {
        const char* argument = va_arg(args, const char*);
        if (argument == nullptr)
            break;
        arguments[argumentCount++] = argument;
    }
    va_end(args);

    size_t formatLength = std::strlen(format);
    if (argumentCount == 0)
        return StringWithLabel(format, formatLength, kMemString);

    core::string result(kMemString);
    result.reserve(formatLength);
    const char* p = format;
    const char* end = format + formatLength;
    while (p < end)
    {
        char c = *p;
        if ((c == '{' || c == '}') && p + 1 < end && p[1] == c)
        {
            result.push_back(c);
            p += 2;
            continue;
        }
        if (c != '{')
        {
            result.push_back(c);
            ++p;
            continue;
        }
        const char* close = static_cast<const char*>(std::memchr(p, '}', static_cast<size_t>(end - p)));
        if (close == nullptr)
        {
            // An unterminated group is kept as written.
            result.append(p, static_cast<size_t>(end - p));
            break;
        }
        if (p + 1 < close && IsDigitASCII(p[1]))
        {
            int index = p[1] - '0';
            if (index < argumentCount)
                result.append(arguments[index]);
            else
                result.append(p, static_cast<size_t>(close + 1 - p));
        }
        p = close + 1;
    }
    return result;
}

core::string IntToString(int32_t value)
{
    return FormatNumber("%i", value);
}

core::string UnsignedIntToString(uint32_t value)
{
    return FormatNumber("%u", value);
}

core::string Int64ToString(int64_t value)
{
    return FormatNumber("%lli", static_cast<long long>(value));
}

core::string UInt64ToString(uint64_t value)
{
    return FormatNumber("%llu", static_cast<unsigned long long>(value));
}

core::string DoubleToString(double value)
{
    return FormatNumber("%f", value);
}

core::string FormatBytes(int64_t count)
{
    if (count < 0)
        return core::string("Unknown", kMemString);
    if (count <= 511)
        return FormatStringTemp("%lld B", static_cast<long long>(count));
    if (count < 524288)
        return FormatStringTemp("%01.1f KB", static_cast<double>(count) / 1024.0);
    if (count <= 536870911)
        return FormatStringTemp("%01.1f MB", static_cast<double>(count / 1024) / 1024.0);
    return FormatStringTemp("%01.2f GB", static_cast<double>(count / 1048576) / 1024.0);
}

int32_t ParseInt(core::string_ref text)
{
    return ParseSigned<int32_t, uint32_t>(text);
}

uint32_t ParseUInt(core::string_ref text)
{
    return ParseUnsigned<uint32_t>(text);
}

int64_t ParseInt64(core::string_ref text)
{
    return ParseSigned<int64_t, uint64_t>(text);
}

uint64_t ParseUInt64(core::string_ref text)
{
    return ParseUnsigned<uint64_t>(text);
}

float ParseFloat(core::string_ref text, size_t* outLength)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    double value = 0.0;
    for (; i < text.size() && IsDigitASCII(text[i]); ++i)
    {
        value = value * 10.0 + (text[i] - '0');
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        double scale = 1.0;
        for (; i < text.size() && IsDigitASCII(text[i]); ++i)
        {
            scale *= 0.1;
            value += (text[i] - '0') * scale;
            anyDigit = true;
        }
    }
    if (outLength != nullptr)
        *outLength = anyDigit ? i : 0;
    if (!anyDigit)
        return 0.0f;
    return static_cast<float>(negative ? -value : value);
}

bool IsStringNumber(const core::string& text)
{
    if (text.empty())
        return false;
    bool anyDigit = false;
    bool separatorSeen = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (IsDigitASCII(c))
            anyDigit = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else if ((c == '.' || c == ',') && !separatorSeen)
            separatorSeen = true;
        else
            return false;
    }
    return anyDigit;
}
