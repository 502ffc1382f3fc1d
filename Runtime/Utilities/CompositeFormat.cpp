/*
 * Expands format strings with placeholders of the form {argument,alignment:spec} into text.
 * FormatComposite scans the format once, copies literal runs, and for each placeholder finds the
 * argument, calls its format function from the table and pads what that function appended. The
 * functions for C strings and 32-bit integers follow that contract: they append to the output and
 * leave earlier text alone. Malformed or unknown placeholders are not errors; they appear in the
 * output as text. AppendInt and AppendUInt are separate shortcuts that write plain decimals to a
 * StringBuilder.
 */
#include "Runtime/Utilities/CompositeFormat.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/StringBuilder.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"

// Integer specs (value v, letter c, digits after it as p):
//   D/d  decimal, at least p digits (default 0)
//   X/x  hexadecimal a whole byte at a time, then zero-padded to p digits (default 0)
//   F/f  decimal, then "." and p zeros when p > 0 (default 0)
//   E/e  d.ddd with p fraction digits (default 6), rounded half up, exponent "+ddd"
//   else decimal unless |v| > 10^p (p default 10): then as E with two exponent digits,
//        "E" for G and "e" otherwise
// A negative v writes "-" first and continues with -v.

namespace
{
// Leading decimal digits, saturating at limit; -1 when there are none.
int64_t ParseLeadingDigits(core::string_ref text, int64_t limit)
{
    if (text.empty() || !IsDigitASCII(text[0]))
        return -1;
    int64_t value = 0;
    for (size_t i = 0; i < text.size() && IsDigitASCII(text[i]); ++i)
    {
        // Clamping after every digit keeps value near limit, so a digit string of any length
        // cannot overflow.
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return value;
}

// Zero-padding is capped like any formatted text.
constexpr int64_t kMaxPrecision = static_cast<int64_t>(kMaxFormattedStringLength);

void AppendDecimal(core::string& output, uint64_t magnitude, size_t minimumDigits)
{
    // The largest 64-bit value has 20 digits, so 24 bytes also hold the terminating zero.
    char digits[24];
    int count = std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(magnitude));
    if (static_cast<size_t>(count) < minimumDigits)
        output.append(minimumDigits - static_cast<size_t>(count), '0');
    output.append(digits, static_cast<size_t>(count));
}

void AppendHex(core::string& output, uint64_t magnitude, bool upperCase, size_t minimumDigits)
{
    const char* hexDigits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    size_t count = 0;
    // Digits are collected lowest first and written out backwards below. Each pass yields a whole
    // byte, so the count is even: 0x1A5 gives "01A5", and zero gives "00" because the body runs at
    // least once.
    do
    {
        uint8_t byte = static_cast<uint8_t>(magnitude & 0xFF);
        digits[count++] = hexDigits[byte & 0xF];
        digits[count++] = hexDigits[byte >> 4];
        magnitude >>= 8;
    } while (magnitude != 0);
    if (count < minimumDigits)
        output.append(minimumDigits - count, '0');
    while (count > 0)
        output.push_back(digits[--count]);
}

void AppendExponent(core::string& output, uint64_t magnitude, size_t fractionDigits, char exponentLetter, size_t exponentWidth)
{
    char digits[24];
    int digitCount = std::snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(magnitude));
    // A whole number has exponent digit count - 1, which is never negative; hence the fixed "+"
    // below.
    int exponent = digitCount - 1;
    size_t significant = fractionDigits + 1;

    // Keep the first `significant` digits, rounding half up on the next one.
    char kept[24];
    size_t keptCount = static_cast<size_t>(digitCount) < significant ? static_cast<size_t>(digitCount) : significant;
    std::memcpy(kept, digits, keptCount);
    // 1235 with two fraction digits keeps "123", sees the 5 and becomes 1.24E+003. Zero never gets
    // here, since its single digit is not more than significant.
    if (static_cast<size_t>(digitCount) > significant && digits[significant] >= '5')
    {
        size_t i = keptCount;
        while (i > 0)
        {
            --i;
            if (kept[i] == '9')
            {
                kept[i] = '0';
                continue;
            }
            ++kept[i];
            break;
        }
        // A leading '0' can only come from a carry through all the nines: 9996 with two fraction
        // digits goes from "999" to "000", then to 1.00E+004.
        if (kept[0] == '0')
        {
            // Carried out of the first digit: 1 followed by zeros, one more in the exponent.
            kept[0] = '1';
            ++exponent;
        }
    }

    output.push_back(kept[0]);
    if (fractionDigits > 0)
    {
        output.push_back('.');
        output.append(kept + 1, keptCount - 1);
        // Pads when the number has fewer digits than asked for: 42 with six fraction digits gives
        // 4.2 and five zeros.
        output.append(significant - keptCount, '0');
    }
    output.push_back(exponentLetter);
    output.push_back('+');
    char exponentText[16];
    int exponentLength = std::snprintf(exponentText, sizeof(exponentText), "%d", exponent);
    if (static_cast<size_t>(exponentLength) < exponentWidth)
        output.append(exponentWidth - static_cast<size_t>(exponentLength), '0');
    output.append(exponentText, static_cast<size_t>(exponentLength));
}

// The placeholder's text with doubled braces reduced to one.
core::string ReduceBraces(core::string_ref text)
{
    core::string reduced(kMemTempAlloc);
    reduced.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        reduced.push_back(text[i]);
        // Skips the second brace of a pair.
        if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i])
            ++i;
    }
    return reduced;
}

// Index of the "}" that closes the placeholder opened at `open`, skipping doubled braces;
// npos when there is none.
size_t FindPlaceholderEnd(core::string_ref format, size_t open)
{
    size_t i = open + 1;
    while (i < format.size())
    {
        char c = format[i];
        // Pairs are taken from the left, so in "{0}}}" the first two closing braces are a pair and
        // the third closes the placeholder. "{0}}" has no closing brace left and yields npos.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c)
        {
            i += 2;
            continue;
        }
        if (c == '}')
            return i;
        ++i;
    }
    return core::string_ref::npos;
}

// The argument a placeholder names, or -1.
int FindArgument(core::string_ref argumentPart, const FormatArgumentList& arguments)
{
    const FormatArgumentTable& table = *arguments.table;
    if (!argumentPart.empty() && IsDigitASCII(argumentPart[0]))
    {
        // Saturating at the count makes every index that is too large fail the test below. Only
        // the leading digits matter, and a named argument can be reached by its index too.
        int64_t index = ParseLeadingDigits(argumentPart, static_cast<int64_t>(table.count));
        return index < static_cast<int64_t>(table.count) ? static_cast<int>(index) : -1;
    }
    // namedMask has 32 bits, so arguments from index 32 on can only be addressed by number, and
    // the shift stays in range.
    for (uint32_t i = 0; i < table.count && i < 32; ++i)
    {
        if ((table.namedMask & (1u << i)) == 0)
            continue;
        const NamedFormatArgument* named = reinterpret_cast<const NamedFormatArgument*>(arguments.slots[i]);
        if (named != nullptr && named->name != nullptr && argumentPart == core::string_ref(named->name))
            return static_cast<int>(i);
    }
    return -1;
}
}

void FormatCStringArgument(core::string& output, core::string_ref, const uintptr_t* valueSlot)
{
    const char* text = reinterpret_cast<const char*>(*valueSlot);
    // Null appends nothing, yet the caller still pads to the alignment. The spec is ignored.
    if (text != nullptr)
        output.append(text);
}

void FormatInt32Argument(core::string& output, core::string_ref formatSpec, const uintptr_t* valueSlot)
{
    int32_t value = static_cast<int32_t>(static_cast<intptr_t>(*valueSlot));
    // Negating in 64 bits keeps the smallest int32 valid: its magnitude 2147483648 does not fit in
    // 32 bits.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    // The sign goes out before any zero-padding and does not count towards it: -42 with D5 gives
    // "-00042".
    if (value < 0)
        output.push_back('-');

    // An empty spec takes the default branch with p = 10, which is always plain decimal.
    char letter = formatSpec.empty() ? '\0' : formatSpec[0];
    int64_t precision = formatSpec.empty() ? -1 : ParseLeadingDigits(formatSpec.substr(1), kMaxPrecision);
    // -1 means no digits were given, which differs from an explicit 0: E0 writes no fraction, E
    // alone writes six digits.
    auto precisionOr = [precision](int64_t fallback) { return static_cast<size_t>(precision >= 0 ? precision : fallback); };

    switch (letter)
    {
        case 'D':
        case 'd':
            AppendDecimal(output, magnitude, precisionOr(0));
            return;
        case 'X':
        case 'x':
            AppendHex(output, magnitude, letter == 'X', precisionOr(0));
            return;
        case 'F':
        case 'f':
        {
            AppendDecimal(output, magnitude, 0);
            size_t zeros = precisionOr(0);
            if (zeros > 0)
            {
                output.push_back('.');
                output.append(zeros, '0');
            }
            return;
        }
        case 'E':
        case 'e':
            AppendExponent(output, magnitude, precisionOr(6), letter, 3);
            return;
        default:
        {
            size_t digits = precisionOr(10);
            // 10^digits exceeds every 32-bit magnitude from 10 digits on.
            bool exceeds = false;
            if (digits < 10)
            {
                uint64_t power = 1;
                for (size_t i = 0; i < digits; ++i)
                    power *= 10;
                // Strictly greater: with G3, 1000 stays "1000", while 12345 becomes "1.235E+04".
                exceeds = magnitude > power;
            }
            if (exceeds)
                AppendExponent(output, magnitude, digits, letter == 'G' ? 'E' : 'e', 2);
            else
                AppendDecimal(output, magnitude, 0);
            return;
        }
    }
}

core::string FormatComposite(const char* format, const FormatArgumentList& arguments)
{
    core::string_ref text(format);
    core::string output(kMemTempAlloc);
    output.reserve(text.size());

    size_t i = 0;
    while (i < text.size())
    {
        char c = text[i];
        if (c == '}')
        {
            output.push_back('}');
            // A lone "}" is tolerated and prints the same as a doubled one.
            i += (i + 1 < text.size() && text[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{')
        {
            // text[i] is not a brace here, so the run has at least one character and the loop
            // always advances.
            size_t runEnd = text.find_first_of("{}", i);
            if (runEnd == core::string_ref::npos)
                runEnd = text.size();
            output.append(text.substr(i, runEnd - i));
            i = runEnd;
            continue;
        }
        // Must be tested before looking for a placeholder, or the second brace would be read as
        // its content.
        if (i + 1 < text.size() && text[i + 1] == '{')
        {
            output.push_back('{');
            i += 2;
            continue;
        }
        size_t close = FindPlaceholderEnd(text, i);
        // Without a closing brace only the "{" is written, and scanning resumes right after it:
        // "{0}}" comes out as "{0}".
        if (close == core::string_ref::npos)
        {
            output.push_back('{');
            ++i;
            continue;
        }

        // Doubled braces inside are reduced on a copy; most placeholders have none.
        core::string_ref inside = text.substr(i + 1, close - i - 1);
        // Declared outside the if because inside, and later spec, may view its characters until
        // the format function has returned.
        core::string reduced(kMemTempAlloc);
        if (inside.find_first_of("{}") != core::string_ref::npos)
        {
            reduced = ReduceBraces(inside);
            inside = core::string_ref(reduced.data(), reduced.size());
        }
        size_t comma = inside.find(',');
        // Searching from the comma on splits "0,8:D3" into argument "0", alignment "8" and spec
        // "D3".
        size_t colon = inside.find(':', comma == core::string_ref::npos ? 0 : comma);
        size_t argumentEnd = comma != core::string_ref::npos ? comma : (colon != core::string_ref::npos ? colon : inside.size());
        core::string_ref argumentPart = inside.substr(0, argumentEnd);

        int argument = FindArgument(argumentPart, arguments);
        if (argument < 0)
        {
            // Copied from the original text, not from inside, so doubled braces stay doubled.
            output.append(text.substr(i, close + 1 - i));
            i = close + 1;
            continue;
        }

        int32_t alignment = 0;
        if (comma != core::string_ref::npos)
        {
            size_t alignmentEnd = colon != core::string_ref::npos ? colon : inside.size();
            alignment = ParseInt(inside.substr(comma + 1, alignmentEnd - comma - 1));
        }
        core::string_ref spec = colon != core::string_ref::npos ? inside.substr(colon + 1) : core::string_ref();

        const FormatArgumentTable& table = *arguments.table;
        // A plain slot holds the value itself. A named one holds a pointer to a
        // NamedFormatArgument, so the function is given the address of its value member instead.
        const uintptr_t* slot = &arguments.slots[argument];
        if (argument < 32 && (table.namedMask & (1u << argument)) != 0)
            slot = &reinterpret_cast<const NamedFormatArgument*>(*slot)->value;

        // Remembering the size lets the padding be worked out from what the function really wrote,
        // with no temporary string.
        size_t before = output.size();
        table.entries[argument].formatFunction(output, spec, slot);
        size_t written = output.size() - before;
        // Widened before negating, so the smallest int32 has a valid width. The cap then keeps a
        // huge alignment from asking for huge padding.
        uint64_t width = alignment < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(alignment)) : static_cast<uint64_t>(alignment);
        if (width > kMaxFormattedStringLength)
            width = kMaxFormattedStringLength;
        if (width > written)
        {
            size_t padding = static_cast<size_t>(width) - written;
            // Positive alignment pads on the left, negative on the right: 5 with {0,8:D3} becomes
            // five spaces and "005". Text wider than the alignment is never cut.
            if (alignment > 0)
                output.insert(before, padding, ' ');
            else
                output.append(padding, ' ');
        }
        i = close + 1;
    }
    return output;
}

void AppendInt(StringBuilder& builder, int32_t value)
{
    // The longest result, "-2147483648", takes 12 bytes with its terminating zero.
    char text[16];
    int length = std::snprintf(text, sizeof(text), "%i", value);
    builder.Append(text, static_cast<size_t>(length));
}

void AppendUInt(StringBuilder& builder, uint32_t value)
{
    // At most 10 digits and a terminating zero.
    char text[16];
    int length = std::snprintf(text, sizeof(text), "%u", value);
    builder.Append(text, static_cast<size_t>(length));
}
