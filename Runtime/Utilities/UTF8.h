#pragma once
// Conversion between UTF-8 and UTF-16 code units.

#include <cstddef>
#include <cstdint>

// Decodes UTF-8 into UTF-16 units; the output must hold one unit per input byte.
// Overlong forms, encoded surrogates, lead bytes above 0xF4 and stray continuation
// bytes make it return false with count 0. A sequence cut off by the end of the input
// ends the conversion successfully before it. Code points above 0xFFFF become U+FFFD
// (no surrogate pairs are produced).
bool ConvertUTF8ToUTF16(const char* text, size_t length, uint16_t* outUnits, size_t* outCount);

// Encodes UTF-16 units as UTF-8; the output must hold 4 bytes per input unit. A high
// surrogate followed by a low one becomes one 4-byte code point; unpaired surrogates
// are encoded as they are (3 bytes).
bool ConvertUTF16ToUTF8(const uint16_t* units, size_t count, char* outText, size_t* outLength);
