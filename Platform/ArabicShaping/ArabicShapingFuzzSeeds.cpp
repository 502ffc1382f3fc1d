#include "Platform/ArabicShaping/ArabicShapingFuzzSeeds.h"

#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

void WriteArabicShapingFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Platform/ArabicShaping", "ArabicShapingFuzz");
    // Letters that join on both sides, on one side only, and not at all.
    seeds.Add("word", std::string("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"));
    // Lam followed by each alef: ligatures that leave a fill behind.
    seeds.Add("lam-alef", std::string("\xD9\x84\xD8\xA7 \xD9\x84\xD8\xA3 \xD9\x84\xD8\xA5 \xD9\x84\xD8\xA2"));
    // Vowel marks between letters (kept or dropped by the first option).
    seeds.Add("marks", std::string("\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E"));
    // Western digits inside Arabic text (turned Eastern by the second option).
    seeds.Add("digits", std::string("\xD8\xB9\xD8\xAF\xD8\xAF 2024 \xD9\x85\xD9\x86 15"));
    // Latin inside Arabic and Arabic inside Latin: the bidirectional reordering.
    seeds.Add("mixed", std::string("Level \xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89 3 done"));
    // Several lines, an empty one and Windows line ends among them.
    seeds.Add("lines", std::string("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\n\n\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\r\nok"));
    seeds.Add("empty", std::string());
    // Bytes that are no UTF-8: a lone continuation, a cut sequence, an overlong form.
    seeds.Add("broken-utf8", std::string("\x80\xD9\xE2\x82\xC0\xAF\xD9\x84"));
}
