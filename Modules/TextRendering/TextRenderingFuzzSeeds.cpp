#include "Modules/TextRendering/TextRenderingFuzzSeeds.h"

#include <string>

#include "Modules/TextRendering/Font.h"
#include "Modules/TextRendering/TextMesh.h"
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
// A text mesh with every field set, behind the mode byte: stream reads in both byte
// orders (0, 1) and the type-tree read (2).
void WriteTextMeshSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/TextRendering", "TextMeshReadFuzz");
    TextRendering::TextMesh* textMesh = NewObject<TextRendering::TextMesh>();
    textMesh->ResetToDefaults();
    textMesh->SetText("Hello <b>there</b>");
    textMesh->m_OffsetZ = 0.5f;
    textMesh->m_Anchor = 4;
    textMesh->m_Alignment = 1;
    textMesh->m_FontSize = 24;
    textMesh->m_FontStyle = 1;
    textMesh->m_Color = ColorRGBA32(10, 20, 30, 40);
    for (uint8_t mode : {uint8_t(0), uint8_t(1), uint8_t(2)})
    {
        FuzzSeedBytes seed(1, mode);
        const FuzzSeedBytes stored = StoredObjectBytes(*textMesh, mode == 1);
        seed.insert(seed.end(), stored.begin(), stored.end());
        seeds.Add(mode == 0 ? "stream-little" : mode == 1 ? "stream-big" : "type-tree", seed);
    }
    Object::DestroyPersistentAware(textMesh);
}

// Settings bytes, then the text: wrapped rich text with a quad, best fit in a small box,
// tabs and newlines centred, and kept overflowing lines.
void WriteTextLayoutSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Modules/TextRendering", "TextLayoutFuzz");
    auto seed = [](std::initializer_list<uint8_t> settings, const std::u16string& text) {
        FuzzSeedBytes bytes(settings);
        const FuzzSeedBytes units = Utf16(text);
        bytes.insert(bytes.end(), units.begin(), units.end());
        return bytes;
    };
    seeds.Add("wrapped-rich", seed({1, 0, 20, 200, 0, 0, 0, 16}, u"aa <b>bb</b> <quad material=2 width=2>cc dd"));
    seeds.Add("best-fit", seed({2, 4, 30, 20, 20, 8, 40, 16}, u"Fit this text"));
    seeds.Add("tabs-centred", seed({4 | 8, 34, 0, 0, 0, 0, 0, 32}, u"a\tb\n\tc\nW"));
    seeds.Add("kept-lines", seed({16 | 32 | 64, 8, 10, 12, 12, 0, 0, 24}, u"AV\nA V\nAAAAAAAAAAAAAA"));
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
    WriteTextMeshSeeds(root);
    WriteTextLayoutSeeds(root);
}
