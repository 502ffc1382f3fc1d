#include "Modules/TextRendering/TextRenderingFuzzSeeds.h"

#include <string>

#include "Platform/TestSupport/FuzzSeedFolder.h"

namespace
{
// The markup target reads little-endian UTF-16 units.
FuzzSeedBytes Utf16(const std::u16string& text)
{
    FuzzSeedBytes bytes;
    for (char16_t unit : text)
    {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}
} // namespace

void WriteTextRenderingFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/TextRendering", "RichTextMarkupFuzz");
    seeds.Add("bold-italic", Utf16(u"<b><i>x</i></b>"));
    seeds.Add("colour-size-material", Utf16(u"<color=#ff8800cc><size=20><material=1>x</material></size></color>"));
    seeds.Add("named-colour-quoted", Utf16(u"<COLOR='Red'>x</color>"));
    seeds.Add("quad", Utf16(u"<quad material=1 size=20 x=0.1 y=0.2 width=0.5 height=0.5 color=blue>"));
    seeds.Add("crossed", Utf16(u"<b><i>x</b></i>"));
    seeds.Add("unterminated", Utf16(u"<size=12"));
    seeds.Add("bold-equals", Utf16(u"<b=x>y</b>"));
}
