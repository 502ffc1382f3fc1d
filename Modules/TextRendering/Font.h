#pragma once
// The font asset. For a character at a size, style and pixel scale it answers where the
// glyph lies in the font texture, where its quad lies relative to the pen, whether it is
// stored rotated and how far the pen advances. A static font lists characters baked into
// its texture; a dynamic font (case mode -2) rasterises characters on demand into an
// 8-bit atlas it packs, grows and rebuilds itself. A rebuilt atlas invalidates every text
// drawn from it, so the font then runs the rebuild notification and the script event.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Modules/TextRendering/FontAtlasPacker.h"
#include "Modules/TextRendering/FontFaces.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialization/TransferFwd.h"

class Material;
class Texture;
class Texture2D;

namespace TextRendering
{
struct CharacterInfo
{
    int32_t index = -1;  // -1: the record's position in the character list
    Rectf uv = Rectf(0, 0, 0, 0);
    Rectf vert = Rectf(0, 0, 0, 0);
    float advance = 0.0f;
    int32_t size = 0;  // 0: the font's size
    int32_t style = 0;
    float scale = 1.0f;
    int32_t lastUsedFrame = 0;
    bool flipped = false;
};

struct KerningEntry
{
    uint16_t first = 0;
    uint16_t second = 0;
    float value = 0.0f;
};

enum FontCaseMode : int32_t
{
    kFontDynamic = -2,
    kFontUpperCase = 1,
    kFontLowerCase = 2,
};

// Error bits of a character query on a static font.
enum FontQueryErrors : int32_t
{
    kFontSizeIgnored = 1 << 0,
    kFontStyleIgnored = 1 << 1,
};

constexpr int32_t kMaxFontSize = 500;

class Font : public NamedObject
{
public:
    typedef NamedObject Super;

    Font(MemLabelId label, int creationMode);
    ~Font() override;
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    void ResetToDefaults() override;

    // The stored form: the named-object part, then the font's fields in a fixed order.
    // Readers of older data mend it (line spacing of version 1, the descent before
    // version 5, fixed-grid fonts before version 4); a dynamic font keeps no stored
    // character records; stored kerning is put in order after reading.
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // Character queries; `errors` (may be null) gains the bits of overrides a static
    // font ignored.
    bool GetCharacterQuad(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv, bool& flipped, int32_t* errors = nullptr, float scale = 1.0f) const;
    bool HasCharacterInTexture(uint32_t code, int32_t size, int32_t style, int32_t* errors = nullptr, float scale = 1.0f);
    float GetCharacterAdvance(uint32_t code, int32_t size, int32_t style, int32_t* errors = nullptr, float scale = 1.0f) const;
    // The script form: a dynamic font answers every code from 32 up without asking its
    // faces; a static one whether the character is in its texture.
    bool HasCharacter(uint32_t code);

    // Makes sure every character of the text (its rich-text tags applied when `tags` is
    // given) is in the atlas; static fonts answer true at once.
    bool RequestCharacters(const uint16_t* text, int32_t count, int32_t size, int32_t style, const struct RichTextTag* tags, int32_t tagCount, float scale);
    bool RebuildAtlas();
    void GrowAtlas(int32_t pixelSize) { m_Packer.Grow(pixelSize); }
    bool AddCharacterToAtlas(uint32_t code, int32_t size, int32_t style, float scale);

    // m_Texture when it is a texture, else the material's "_MainTex", else null.
    Texture* GetTexture() const;
    bool IsDynamic() const { return m_ConvertCase == kFontDynamic; }
    std::vector<uint8_t> GetFontData() const { return m_Faces.fontData; }
    float GetKerning(uint16_t first, uint16_t second) const;
    // Sorts the kerning table by (first, second), so lookups can bisect it.
    void SortKerning();

    // The character index a code maps to after the case mode (exposed for the layout).
    int32_t CharacterIndexOf(uint32_t code) const;
    // Empties the lookup and fills it from the character list.
    void BuildCharacterLookup();

    // Fields (the persistent ones keep their stored names).
    float m_LineSpacing = 0.1f;
    int32_t m_FontSize = 16;
    PPtr<Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    std::vector<KerningEntry> m_KerningValues;
    float m_Tracking = 1.0f;
    int32_t m_CharacterSpacing = 0;
    int32_t m_CharacterPadding = 1;
    int32_t m_AsciiStartOffset = 0;
    bool m_UseLegacyBoundsCalculation = false;
    bool m_ShouldRoundAdvanceValue = true;
    int32_t m_ConvertCase = 0;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<PPtr<Font>> m_FallbackFonts;
    uint32_t m_DefaultStyle = 0;
    float m_Descent = 0.0f;

    // Names, data, open faces, rendering mode and ascent of a dynamic font.
    FontFaceSource& GetFaceSource() { return m_Faces; }
    const FontFaceSource& GetFaceSource() const { return m_Faces; }
    const FontAtlasPacker& GetPacker() const { return m_Packer; }
    const std::vector<CharacterInfo>& GetCharacterLookup() const { return m_Lookup; }
    int32_t GetNotificationDepth() const { return m_NotificationDepth; }

private:
    struct Key
    {
        int32_t index;
        int32_t size;
        int32_t style;
        float scale;
    };
    Key MakeKey(uint32_t code, int32_t size, int32_t style, int32_t* errors, float scale) const;
    const CharacterInfo* Find(const Key& key) const;
    void InsertIntoLookup(const CharacterInfo& info);
    void ResetFaceSourceFallbacks();
    bool WriteAtlasGlyph(int32_t x, int32_t y, int32_t storedWidth, int32_t storedHeight, const RasterizedGlyph& glyph);

    std::vector<CharacterInfo> m_Lookup;
    FontFaceSource m_Faces;
    FontAtlasPacker m_Packer;
    RasterizedGlyph m_GlyphScratch;
    int32_t m_NotificationDepth = 0;
};

// What runs when font textures were rebuilt: the text generation cache drops every
// entry, and every live text mesh regenerates. Both are empty until the text layers
// install them.
struct FontRebuildHooks
{
    void (*dropTextGenerationCache)() = nullptr;
    void (*regenerateTextMeshes)() = nullptr;
};
void SetFontRebuildHooks(const FontRebuildHooks& hooks);
// The script event of a rebuilt font texture; the script layer installs it.
void SetFontTextureRebuiltEvent(void (*invoke)(Font& font));
void NotifyFontTexturesRebuilt();
// Rebuilds the atlas of every live dynamic font (its glyphs are asked for again by the texts
// the notification regenerates), then runs the rebuild notification once; for a device made
// anew, whose textures start empty.
void RebuildAllFontAtlases();

// Registers TextRendering::Font (class ID 128).
void RegisterFontClass();
} // namespace TextRendering
