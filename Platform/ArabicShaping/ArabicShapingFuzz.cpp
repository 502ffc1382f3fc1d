// Feeds arbitrary bytes as UTF-8 text to the shaping, with each setting of its options:
// any input must give a text, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/ArabicShaping/ArabicShaping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (int options = 0; options < 4; ++options)
        ArabicShaping::Fix(text, (options & 1) != 0, (options & 2) != 0);
    return 0;
}
