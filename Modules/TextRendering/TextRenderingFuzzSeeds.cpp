#include "Modules/TextRendering/TextRenderingFuzzSeeds.h"

#include <string>

#include "Modules/TextRendering/Font.h"
#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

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

// A static font with records and kerning, and a dynamic one with names, data and a
// fallback, in both byte orders (the target swaps when the first byte is odd).
void WriteFontSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/TextRendering", "FontReadFuzz");
    TextRendering::Font* font = NewObject<TextRendering::Font>();
    font->ResetToDefaults();
    font->SetName("Seed");
    font->m_FontSize = 14;
    font->m_CharacterRects.resize(3);
    font->m_CharacterRects[1].index = 65;
    font->m_CharacterRects[1].uv = Rectf(0.0f, 0.5f, 0.25f, -0.25f);
    font->m_CharacterRects[1].flipped = true;
    font->m_KerningValues = {{'A', 'V', -1.0f}, {'V', 'A', -0.5f}};
    for (bool bigEndian : {false, true})
        seeds.Add(std::string("static") + (bigEndian ? "-big" : "-little"), StoredObjectBytes(*font, bigEndian));
    font->m_ConvertCase = TextRendering::kFontDynamic;
    font->GetFaceSource().names = {"Sans", "Serif Bold"};
    font->GetFaceSource().fontData = {0, 1, 0, 0, 0, 4};
    font->m_FallbackFonts.resize(1);
    for (bool bigEndian : {false, true})
        seeds.Add(std::string("dynamic") + (bigEndian ? "-big" : "-little"), StoredObjectBytes(*font, bigEndian));
    Object::DestroyPersistentAware(font);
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
    WriteFontSeeds(root);
}
