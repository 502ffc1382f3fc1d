#pragma once
// Text formatting and number text: printf-style formatting into core strings,
// positional {0}..{9} replacement, numbers and byte sizes to text, and text to numbers.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

// Formatted output longer than this many characters is cut.
inline constexpr size_t kMaxFormattedStringLength = 10240;

// printf-style formatting into a core string with label String.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormatString(const char* format, va_list args);
// The same into a string with label TempAlloc (scratch text of the calling thread);
// empty output or a formatting error gives an empty string with label String.
core::string FormatStringTemp(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormatStringTemp(const char* format, va_list args);
// Formats into the caller's buffer, always zero-terminated when size > 0. Returns the
// smaller of size and the formatted length.
size_t FormatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Replaces {0} to {9} by the argument texts, given up to a null pointer (at most 10
// are used). "{{" and "}}" write single braces; a placeholder whose digit has no
// argument is kept as written; other brace groups are dropped. Only the first digit
// counts: {10} writes argument 1.
core::string FormatPositional(const char* format, ...) __attribute__((sentinel));

core::string IntToString(int32_t value);
core::string UnsignedIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);

// A byte count for people: "512 B", "0.5 KB", "1.0 MB", "1.50 GB"; "Unknown" when negative.
core::string FormatBytes(int64_t count);

// Leading white space is skipped, then one optional sign and decimal digits up to the
// first other character. Values wrap on overflow; the unsigned forms give 0 for "-".
int32_t ParseInt(core::string_ref text);
uint32_t ParseUInt(core::string_ref text);
int64_t ParseInt64(core::string_ref text);
uint64_t ParseUInt64(core::string_ref text);
// An optional sign, digits, and optionally "." and more digits; no exponent. The number
// of characters consumed goes to outLength (0 when no digit was found).
float ParseFloat(core::string_ref text, size_t* outLength = nullptr);
// Digits with at most one optional leading sign and one "." or "," separator.
bool IsStringNumber(const core::string& text);
