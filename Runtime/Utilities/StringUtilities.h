#pragma once
// Free functions on zero-terminated texts, counted texts and core strings:
// comparison, search, building, editing and splitting. Case-insensitive operations
// fold the ASCII letters A-Z only.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

// Orders C strings by their bytes: the comparison of maps keyed by interned names.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

inline bool IsDigitASCII(char c)
{
    return c >= '0' && c <= '9';
}

inline char ToLowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline char ToUpperASCII(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Comparison.
bool BeginsWith(core::string_ref text, core::string_ref prefix);
bool BeginsWithCaseInsensitive(core::string_ref text, core::string_ref prefix);
bool EndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t length, const char* suffix, size_t suffixLength);
// The difference of the first differing (folded) bytes, 0 when equal.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
// Case-insensitive over at most n characters; stops at the end of a.
int StrNICmp(const char* a, const char* b, size_t n);
// Byte-wise over at most n characters; stops at the end of a.
int StrNCmpPrefix(const char* a, const char* b, size_t n);

// Search.
const char* FindSubstring(const char* text, const char* pattern);
// The pattern must lie within the first n characters; an empty pattern matches at the start.
const char* FindSubstringBounded(const char* text, const char* pattern, size_t n);

// Building and editing; results carry label String unless said otherwise.
core::string ConcatCStrings(const char* a, const char* b);
core::string Concat(const core::string& a, const char* b);
// a, the separator only when both a and b are non-empty, then b.
core::string JoinWithSeparator(core::string_ref a, core::string_ref separator, core::string_ref b);
// The text without leading and trailing characters of the set.
core::string Trim(core::string_ref text, core::string_ref characters = " \t\r\n");
// Replaces every occurrence of search at or after start; an empty search changes nothing.
void ReplaceAll(core::string& text, core::string_ref search, core::string_ref replacement, size_t start = 0);
// Appends the non-empty pieces between separators. With maxParts n > 1 the n-th piece
// is the rest of the text after the separator that ended the (n-1)-th; 1 means no
// splitting; 0 or less means no limit.
void Split(core::string_ref text, char separator, dynamic_array<core::string>& out, int maxParts = 0);
// The same, appending views into the text instead of copies.
void Split(core::string_ref text, char separator, dynamic_array<core::string_ref>& out, int maxParts = 0);
core::string ToLower(core::string_ref text);
core::string AppendCharacter(const core::string& text, char c);
void ResizeWithFill(core::string& text, size_t length, char c);
core::string StringFromRange(const char* begin, const char* end, MemLabelId label = kMemString);
void AppendRange(core::string& text, const char* begin, const char* end);
// Exchanges the buffers when both have the same label, otherwise copies through a
// temporary, so each string keeps its own label.
void SwapStrings(core::string& a, core::string& b);
// Copies at most destinationSize - 1 characters and terminates.
void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength);
// One or more letters, then ":", then "//".
bool HasURLScheme(const char* text);
bool IsASCII(const uint16_t* units, size_t count);

// Bit arrays of 32-bit words.
inline size_t BitArrayWordCount(size_t bitCount)
{
    return (bitCount + 31) / 32;
}
void ClearBitArray(uint32_t* words, size_t bitCount);
void CopyBitArray(uint32_t* destination, const uint32_t* source, size_t bitCount);
// destination &= ~mask
void AndNotBitArray(uint32_t* destination, const uint32_t* mask, size_t bitCount);
