// Feeds arbitrary bytes to the text readers of this folder: number parsing, hex
// decoding, UTF-8 decoding (and re-encoding), and the composite and positional
// formatters with the input as their format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Utilities/CompositeFormat.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/Word.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    core::string_ref text(reinterpret_cast<const char*>(bytes), size);
    (void)ParseInt(text);
    (void)ParseUInt(text);
    (void)ParseInt64(text);
    (void)ParseUInt64(text);
    size_t consumed = 0;
    (void)ParseFloat(text, &consumed);
    (void)IsStringNumber(core::string(text));

    std::vector<uint8_t> decoded(size / 2 + 1);
    (void)HexStringToBytes(text, decoded.size(), decoded.data());

    std::vector<uint16_t> units(size + 1);
    size_t unitCount = 0;
    if (ConvertUTF8ToUTF16(text.data(), size, units.data(), &unitCount))
    {
        std::vector<char> utf8(unitCount * 4 + 1);
        size_t length = 0;
        ConvertUTF16ToUTF8(units.data(), unitCount, utf8.data(), &length);
    }

    // The formatters read zero-terminated formats.
    core::string format(text);
    static const FormatArgumentEntry kEntries[] = {kFormatCString, kFormatInt32, kFormatInt32};
    static const FormatArgumentTable kTable = {3, 0, kEntries};
    const uintptr_t slots[] = {FormatSlot("text"), FormatSlot(-12345), FormatSlot(2147483647)};
    (void)FormatComposite(format.c_str(), FormatArgumentList{&kTable, slots});
    (void)FormatPositional(format.c_str(), "a", "b", nullptr);

    dynamic_array<core::string_ref> pieces;
    Split(text, ',', pieces, 3);
    return 0;
}
