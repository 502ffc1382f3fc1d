#pragma once

#include <string>

namespace ArabicShaping
{
// Shapes a UTF-8 text for display, line by line: each line (split at '\n', which is
// kept) is put into display order with Arabic letters joined into their presentation
// forms and lam-alef ligatures. keepDiacritics off drops the Arabic vowel marks;
// easternDigits on turns 0-9 into Eastern Arabic digits. Invalid UTF-8 bytes are
// dropped.
std::string Fix(const std::string& text, bool keepDiacritics = false, bool easternDigits = false);

// The same over UTF-32 code points.
std::u32string Fix(const std::u32string& text, bool keepDiacritics = false, bool easternDigits = false);
}
