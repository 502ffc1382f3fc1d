/*
 * Turns logical text into display order one line at a time. The UTF-8 overload decodes, runs the
 * UTF-32 overload and encodes the result. That one filters marks and maps digits while it gathers
 * a line, then hands the line to FriBidi for reordering and joining.
 */
#include "Platform/ArabicShaping/ArabicShaping.h"

#include <fribidi/fribidi.h>

#include <vector>

namespace ArabicShaping
{
namespace
{
// The Arabic vowel and other combining marks that "keep diacritics" keeps.
bool IsArabicMark(char32_t c)
{
    // Code points in the gaps, such as 0x06DD and 0x06E9, are not combining marks and stay in the
    // text.
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

std::u32string ShapeLine(const std::u32string& line)
{
    if (line.empty())
        return line;
    std::vector<FriBidiChar> logical(line.begin(), line.end());
    std::vector<FriBidiChar> visual(logical.size() + 1);
    // Leaves the paragraph direction to be found from the line's own letters, so an Arabic line
    // and a Latin line in one text each get their own.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    FriBidiStrIndex length = static_cast<FriBidiStrIndex>(logical.size());
    // On failure the line goes out unshaped, in logical order, rather than being lost.
    if (!fribidi_log2vis(logical.data(), length, &direction, visual.data(), nullptr, nullptr, nullptr))
        return line;
    std::u32string shaped;
    shaped.reserve(logical.size());
    for (FriBidiStrIndex i = 0; i < length; ++i)
    {
        // A ligature leaves a zero-width fill where its second letter was.
        if (visual[static_cast<size_t>(i)] != 0xFEFF)
            shaped.push_back(static_cast<char32_t>(visual[static_cast<size_t>(i)]));
    }
    return shaped;
}

std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    size_t i = 0;
    while (i < text.size())
    {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the number of bytes that follow: 0xD8 starts with
        // 110, so 1. A byte that cannot start a sequence, such as 0x80 or 0xFF, gives -1.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, which keeps the reads below in
        // bounds.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size())
        {
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead, then adds six per following byte: D8 B3 gives 0x18,
        // then 0x18 << 6 | 0x33 = 0x633.
        char32_t c = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
        bool valid = true;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            // Skips the lead alone, since the byte that broke the sequence may itself start a
            // valid character.
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        out.push_back(c);
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text)
    {
        if (c < 0x80)
        {
            out.push_back(static_cast<char>(c));
        }
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            // For example 0xFEE1 becomes EF BB A1.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
}

std::u32string Fix(const std::u32string& text, bool keepDiacritics, bool easternDigits)
{
    std::u32string result;
    std::u32string line;
    auto flush = [&] {
        result += ShapeLine(line);
        line.clear();
    };
    for (char32_t c : text)
    {
        if (c == U'\n')
        {
            // The line is shaped without its newline, so reordering cannot move the break or mix
            // neighbouring lines.
            flush();
            result.push_back(c);
            continue;
        }
        if (!keepDiacritics && IsArabicMark(c))
            continue;
        // '7' becomes 0x0667. Done before shaping, so FriBidi orders the digits as Eastern ones.
        if (easternDigits && c >= U'0' && c <= U'9')
            c = 0x0660 + (c - U'0');
        line.push_back(c);
    }
    // The last line has no newline to trigger its flush; if it is empty, this adds nothing.
    flush();
    return result;
}

std::string Fix(const std::string& text, bool keepDiacritics, bool easternDigits)
{
    return EncodeUtf8(Fix(DecodeUtf8(text), keepDiacritics, easternDigits));
}
}
