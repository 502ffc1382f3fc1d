#pragma once
// The rich-text package's sprite asset: one sprite sheet, the material that draws it, a
// table of sprite glyphs (sheet rectangles with metrics) and a table of named sprite
// characters pointing at glyphs. Sprites are found by name hash or code point in the
// asset, then its fallback sprite assets (each once per search), then the settings'
// primary sprite asset. Older assets (a single list of sprite records) are converted
// when loaded. Main thread only.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/Fonts/RichAssetBase.h"
#include "ScriptApi/RichText/Fonts/RichTextElement.h"

namespace RichText
{
class RichSpriteGlyph : public NuvroEngine::TextCore::Glyph
{
public:
    void ctor() {}
    void ctor(uint32_t index, NuvroEngine::TextCore::GlyphMetrics metrics, NuvroEngine::TextCore::GlyphRect glyphRect, float scale, int32_t atlasIndex)
    {
        Glyph::ctor(index, metrics, glyphRect, scale, atlasIndex);
    }
    void ctor(uint32_t index, NuvroEngine::TextCore::GlyphMetrics metrics, NuvroEngine::TextCore::GlyphRect glyphRect, float scale, int32_t atlasIndex,
              ScriptRuntime::Ref<NuvroEngine::Sprite> sprite)
    {
        Glyph::ctor(index, metrics, glyphRect, scale, atlasIndex);
        this->sprite = std::move(sprite);
    }

    ScriptRuntime::Ref<NuvroEngine::Sprite> sprite;
};

class RichSpriteCharacter : public RichTextElement
{
public:
    void ctor() { m_ElementType = RichTextElementType::Sprite; }
    void ctor(uint32_t unicode, ScriptRuntime::Ref<RichSpriteGlyph> glyph);

    ScriptRuntime::Ref<System::String> name() const { return m_Name; }
    // A different name is stored with its hash; the same name changes nothing.
    void set_name(ScriptRuntime::Ref<System::String> value);
    int32_t hashCode() const { return m_HashCode; }

    ScriptRuntime::Ref<System::String> m_Name;
    int32_t m_HashCode;
};

// A sprite record of older sprite assets.
class RichLegacySprite : public ScriptRuntime::Object
{
public:
    void ctor() {}

    float x;
    float y;
    float width;
    float height;
    float xOffset;
    float yOffset;
    float xAdvance;
    float scale;
    ScriptRuntime::Ref<System::String> name;
    int32_t unicode;
    ScriptRuntime::Ref<NuvroEngine::Sprite> sprite;
};

class RichSpriteAsset : public RichAssetBase
{
public:
    using CharacterList = List<Ref<RichSpriteCharacter>>;
    using GlyphList = List<Ref<RichSpriteGlyph>>;
    using SpriteAssetList = List<Ref<RichSpriteAsset>>;

    static constexpr const char* kVersion = "Nuvro 1";

    void ctor();
    // The engine's wake message of a loaded asset.
    void Awake();
    void RebuildLookups();
    void UpgradeSpriteAsset();

    Ref<CharacterList> spriteCharacterTable();
    void set_spriteCharacterTable(Ref<CharacterList> value) { m_SpriteCharacterTable = std::move(value); }
    // -1 when absent.
    int32_t FindSpriteByNameHash(int32_t hashCode);
    int32_t FindSpriteByCode(uint32_t unicode);
    int32_t FindSpriteByName(Ref<System::String> name);
    static Ref<RichSpriteAsset> SearchSpriteByCode(Ref<RichSpriteAsset> spriteAsset, uint32_t unicode, bool includeFallbacks, int32_t* spriteIndex);
    static Ref<RichSpriteAsset> SearchSpriteByNameHash(Ref<RichSpriteAsset> spriteAsset, int32_t hashCode, bool includeFallbacks, int32_t* spriteIndex);
    void SortGlyphsByIndex();
    void SortCharactersByCode();
    void SortTables();
    Ref<NuvroEngine::Material> GetDefaultSpriteMaterial();

    Ref<Dictionary<uint32_t, int32_t>> m_UnicodeLookup;
    Ref<Dictionary<int32_t, int32_t>> m_NameHashLookup;
    Ref<Dictionary<uint32_t, int32_t>> m_GlyphIndexLookup;
    Ref<System::String> m_Version;
    Ref<NuvroEngine::Texture> spriteSheet;
    Ref<CharacterList> m_SpriteCharacterTable;
    Ref<GlyphList> m_SpriteGlyphTable;
    Ref<List<Ref<RichLegacySprite>>> spriteInfoList;
    Ref<SpriteAssetList> fallbackSpriteAssets;
    bool m_SpriteLookupTablesDirty;
};
} // namespace RichText
