/*
 * Compares, searches, builds and edits texts byte by byte, and handles bit arrays in whole 32-bit
 * words. The case-insensitive comparisons go through FoldedByte, and both Split overloads share
 * SplitInto. Functions given a bare char pointer without a length rely on the terminating zero,
 * while counted texts are checked against their length before bytes are compared.
 */
#include "Runtime/Utilities/StringUtilities.h"

#include <cstring>

namespace
{
// The unsigned cast makes bytes from 0x80 up compare as 128 to 255 even where char is signed.
inline int FoldedByte(char c)
{
    return static_cast<unsigned char>(ToLowerASCII(c));
}

inline bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Piece is either an owning string or a view. Without a limit, "a,,b" split at ',' gives "a" and
// "b". With maxParts 2, "a,b,c" gives "a" and "b,c", and "a,,b" gives "a" and ",b", because the
// rest is taken as it stands.
template<typename Piece>
void SplitInto(core::string_ref text, char separator, dynamic_array<Piece>& out, int maxParts)
{
    if (maxParts == 1)
    {
        if (!text.empty())
            out.push_back(Piece(text));
        return;
    }
    int parts = 0;
    size_t position = 0;
    while (position < text.size())
    {
        if (maxParts > 1 && parts == maxParts - 1)
        {
            out.push_back(Piece(text.substr(position)));
            return;
        }
        size_t next = text.find(separator, position);
        size_t pieceEnd = next == core::string_ref::npos ? text.size() : next;
        // Empty pieces are neither stored nor counted towards maxParts.
        if (pieceEnd > position)
        {
            out.push_back(Piece(text.substr(position, pieceEnd - position)));
            ++parts;
        }
        if (next == core::string_ref::npos)
            return;
        // After a trailing separator this equals the text's size, so the loop ends without a last
        // empty piece.
        position = next + 1;
    }
}
}

bool BeginsWith(core::string_ref text, core::string_ref prefix)
{
    // The size test comes first so that memcmp cannot read past the end of text.
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool BeginsWithCaseInsensitive(core::string_ref text, core::string_ref prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldedByte(text[i]) != FoldedByte(prefix[i]))
            return false;
    return true;
}

bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    // Without the length test the tail would begin before the text. An empty suffix matches.
    return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength)
{
    if (length < suffixLength)
        return false;
    const char* tail = text + length - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
        if (FoldedByte(tail[i]) != FoldedByte(suffix[i]))
            return false;
    return true;
}

int StrCmp(const char* a, const char* b)
{
    // Testing only a for its end is enough: if b ends first, its zero differs from *a and stops
    // the loop. "ab" against "abc" gives 0 - 'c' = -99.
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int StrICmp(const char* a, const char* b)
{
    while (*a != '\0' && FoldedByte(*a) == FoldedByte(*b))
    {
        ++a;
        ++b;
    }
    // The order is that of the lower-case letters: "_" against "A" gives 95 - 97 = -2, although
    // the unfolded '_' is greater than 'A'.
    return FoldedByte(*a) - FoldedByte(*b);
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int difference = FoldedByte(a[i]) - FoldedByte(b[i]);
        // Equal bytes that are zero mean both texts end here, so nothing behind the terminators is
        // read. If b ends first, that shows up as a difference.
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
    return 0;
}

// With n set to the length of b this is a prefix test: "abcdef" against "abc" gives 0 for n = 3,
// but 'd' - 0 = 100 for n = 4.
int StrNCmpPrefix(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        int difference = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (difference != 0 || a[i] == '\0')
            return difference;
    }
    return 0;
}

const char* FindSubstring(const char* text, const char* pattern)
{
    return std::strstr(text, pattern);
}

const char* FindSubstringBounded(const char* text, const char* pattern, size_t n)
{
    size_t patternLength = std::strlen(pattern);
    if (patternLength == 0)
        return text;
    // strnlen stops at n, so the text needs no terminator within its first n characters. For
    // "abcd" and n = 3 the length is 3, and the pattern "cd" is not found.
    size_t textLength = strnlen(text, n);
    if (patternLength > textLength)
        return nullptr;
    for (size_t start = 0; start + patternLength <= textLength; ++start)
        if (std::memcmp(text + start, pattern, patternLength) == 0)
            return text + start;
    return nullptr;
}

core::string ConcatCStrings(const char* a, const char* b)
{
    core::string result(kMemString);
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

core::string Concat(const core::string& a, const char* b)
{
    core::string result(kMemString);
    size_t lengthB = std::strlen(b);
    result.reserve(a.size() + lengthB);
    result.append(a);
    result.append(b, lengthB);
    return result;
}

core::string JoinWithSeparator(core::string_ref a, core::string_ref separator, core::string_ref b)
{
    core::string result(kMemString);
    result.reserve(a.size() + separator.size() + b.size());
    result.append(a);
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

core::string Trim(core::string_ref text, core::string_ref characters)
{
    size_t first = text.find_first_not_of(characters);
    // Reached for empty text and for text made up only of the set's characters.
    if (first == core::string_ref::npos)
        return core::string(kMemString);
    // A character outside the set exists, so this search succeeds and last is at least first. For
    // "  ab " they are 2 and 3, which gives a length of 2.
    size_t last = text.find_last_not_of(characters);
    return core::string(text.substr(first, last - first + 1), kMemString);
}

void ReplaceAll(core::string& text, core::string_ref search, core::string_ref replacement, size_t start)
{
    if (search.empty() || start >= text.size())
        return;
    if (search.size() == replacement.size())
    {
        // Same length: edit in place.
        size_t position = text.find(search, start);
        while (position != core::string::npos)
        {
            std::memcpy(&text[position], replacement.data(), replacement.size());
            // The search resumes behind the replacement, so inserted text is never matched again.
            position = text.find(search, position + search.size());
        }
        return;
    }
    size_t position = text.find(search, start);
    if (position == core::string::npos)
        return;
    core::string result(text.get_memory_label());
    result.reserve(text.size());
    // Starts at 0 and not at start, so that the text before start is copied too. Replacing "-"
    // with "::" in "a-b-c" moves this to 2, then 4, and the append after the loop adds the final
    // "c".
    size_t copiedUpTo = 0;
    while (position != core::string::npos)
    {
        result.append(text.data() + copiedUpTo, position - copiedUpTo);
        result.append(replacement);
        copiedUpTo = position + search.size();
        position = text.find(search, copiedUpTo);
    }
    result.append(text.data() + copiedUpTo, text.size() - copiedUpTo);
    text = std::move(result);
}

void Split(core::string_ref text, char separator, dynamic_array<core::string>& out, int maxParts)
{
    SplitInto(text, separator, out, maxParts);
}

void Split(core::string_ref text, char separator, dynamic_array<core::string_ref>& out, int maxParts)
{
    SplitInto(text, separator, out, maxParts);
}

core::string ToLower(core::string_ref text)
{
    core::string result(text, kMemString);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = ToLowerASCII(result[i]);
    return result;
}

core::string AppendCharacter(const core::string& text, char c)
{
    core::string result(text);
    result.push_back(c);
    return result;
}

// Only grows the text: a length at or below the current size changes nothing.
void ResizeWithFill(core::string& text, size_t length, char c)
{
    if (length > text.size())
        text.resize(length, c);
}

// end must not lie before begin, as a negative difference would turn into a huge size_t. The same
// holds for AppendRange.
core::string StringFromRange(const char* begin, const char* end, MemLabelId label)
{
    core::string result(label);
    result.assign(begin, static_cast<size_t>(end - begin));
    return result;
}

void AppendRange(core::string& text, const char* begin, const char* end)
{
    text.append(begin, static_cast<size_t>(end - begin));
}

void SwapStrings(core::string& a, core::string& b)
{
    if (a.get_memory_label() == b.get_memory_label())
    {
        a.swap(b);
        return;
    }
    core::string temporary(a, kMemTempAlloc);
    // The old value of a has to be saved before this line overwrites it.
    a.assign(b);
    b.assign(temporary);
}

void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength)
{
    // A size of 0 leaves no room even for the terminator, and destinationSize - 1 would wrap. With
    // size 4, "hello" is stored as "hel" and a zero.
    if (destinationSize == 0)
        return;
    size_t length = sourceLength < destinationSize - 1 ? sourceLength : destinationSize - 1;
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

bool HasURLScheme(const char* text)
{
    const char* p = text;
    while (IsLetter(*p))
        ++p;
    return p != text && p[0] == ':' && p[1] == '/' && p[2] == '/';
}

bool IsASCII(const uint16_t* units, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (units[i] >= 128)
            return false;
    return true;
}

// Whole words are cleared, including the unused bits of the last: 33 bits take 2 words, so 64 bits
// become zero and the array must hold both words.
void ClearBitArray(uint32_t* words, size_t bitCount)
{
    std::memset(words, 0, BitArrayWordCount(bitCount) * sizeof(uint32_t));
}

// Copies the last word's unused bits along with the rest; the two arrays must not overlap, as
// memcpy requires.
void CopyBitArray(uint32_t* destination, const uint32_t* source, size_t bitCount)
{
    std::memcpy(destination, source, BitArrayWordCount(bitCount) * sizeof(uint32_t));
}

void AndNotBitArray(uint32_t* destination, const uint32_t* mask, size_t bitCount)
{
    size_t wordCount = BitArrayWordCount(bitCount);
    // Bits set in the mask are cleared and the others kept: 1110 with mask 0110 leaves 1000.
    for (size_t i = 0; i < wordCount; ++i)
        destination[i] &= ~mask[i];
}
