#pragma once
// The rich-text package's font asset: the face metrics of one typeface at one sampling
// size, its glyphs in one or more atlas textures, its characters (code point to glyph),
// the material that draws the atlas, alternative typefaces per weight, fallback font
// assets and glyph pair adjustments. A static asset's atlas is baked; a dynamic one
// renders glyphs of its source font into its atlas on demand through the font engine.
// Lookups are built from the stored tables on first use; the first table entry of a
// glyph index or code point wins. Main thread only.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/RichText/Fonts/RichAssetBase.h"
#include "ScriptApi/RichText/Fonts/RichKerning.h"
#include "ScriptApi/RichText/Fonts/RichSmallRecords.h"
#include "ScriptApi/RichText/Fonts/RichTextElement.h"
#include "ScriptApi/TextCoreModule/FontEngine.h"
#include "ScriptApi/TextRenderingModule/Font.h"

namespace RichText
{
class RichFontAsset;

// Positions of the face record's numbers.
enum RichFaceNumber : int32_t
{
    kFaceScale = 0,
    kFaceLineHeight,
    kFaceAscentLine,
    kFaceCapLine,
    kFaceMeanLine,
    kFaceBaseline,
    kFaceDescentLine,
    kFaceSuperscriptOffset,
    kFaceSuperscriptSize,
    kFaceSubscriptOffset,
    kFaceSubscriptSize,
    kFaceUnderlineOffset,
    kFaceUnderlineThickness,
    kFaceStrikethroughOffset,
    kFaceStrikethroughThickness,
    kFaceTabWidth,
};

enum RichAtlasFillMode : int32_t
{
    kAtlasStatic = 0,
    kAtlasDynamic = 1,
};

// The alternative typefaces of one weight.
struct RichFontWeightPair
{
    ScriptRuntime::Ref<RichFontAsset> regularTypeface;
    ScriptRuntime::Ref<RichFontAsset> italicTypeface;
};

// The face record of older font data, in its stored order.
struct RichLegacyFaceInfo
{
    ScriptRuntime::Ref<System::String> faceName;
    float pointSize;
    float scale;
    int32_t unreadCount;
    float lineHeight;
    float baseline;
    float ascender;
    float capHeight;
    float descender;
    float centerLine;
    float superscriptOffset;
    float subscriptOffset;
    float scriptSize;
    float underlineOffset;
    float underlineThickness;
    float strikethroughOffset;
    float strikethroughThickness;
    float tabWidth;
    float padding;
    float atlasWidth;
    float atlasHeight;
};

// A glyph of older font data: its code point, atlas rectangle (y from the top) and metrics.
class RichLegacyGlyph : public ScriptRuntime::Object
{
public:
    void ctor() {}
    ScriptRuntime::Ref<RichLegacyGlyph> Clone() const;

    int32_t id;
    float x;
    float y;
    float width;
    float height;
    float xOffset;
    float yOffset;
    float xAdvance;
    float scale;
};

class RichFontAsset : public RichAssetBase
{
public:
    using Glyph = NuvroEngine::TextCore::Glyph;
    using GlyphRect = NuvroEngine::TextCore::GlyphRect;
    using FaceInfo = NuvroEngine::TextCore::FaceInfo;
    using GlyphList = List<Ref<Glyph>>;
    using GlyphLookup = Dictionary<uint32_t, Ref<Glyph>>;
    using CharacterList = List<Ref<RichCharacterEntry>>;
    using CharacterLookup = Dictionary<uint32_t, Ref<RichCharacterEntry>>;
    using TextureArray = ScriptRuntime::Array<Ref<NuvroEngine::Texture2D>>;
    using RectList = List<GlyphRect>;
    using FontList = List<Ref<RichFontAsset>>;
    using WeightArray = ScriptRuntime::Array<RichFontWeightPair>;
    using CodeArray = ScriptRuntime::Array<uint32_t>;

    // The version text of the current data layout.
    static constexpr const char* kVersion = "Nuvro 1";

    void ctor();

    // Sampling size 90, padding 9, render mode 4165, a 1024 by 1024 dynamic atlas.
    static Ref<RichFontAsset> CreateDynamicFontAsset(Ref<NuvroEngine::Font> font);
    static Ref<RichFontAsset> CreateDynamicFontAsset(Ref<NuvroEngine::Font> font, int32_t samplingPointSize, int32_t atlasPadding, int32_t renderMode,
                                                     int32_t atlasWidth, int32_t atlasHeight, int32_t atlasPopulationMode);
    // Sets a new asset up as CreateDynamicFontAsset does, over objects the caller made (a
    // content tool writes each of them into a bundle): the font's face metrics at the
    // sampling size, the atlas (empty until the first glyph sizes it) as its one texture,
    // and the material, of the shader the render mode draws with, over that atlas.
    void InitializeAtlas(Ref<NuvroEngine::Font> font, Ref<NuvroEngine::Texture2D> atlas, Ref<NuvroEngine::Material> material, int32_t samplingPointSize,
                         int32_t atlasPadding, int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight, int32_t atlasPopulationMode);
    // Whether the render mode draws coverage bitmaps (the bitmap shader) rather than a
    // distance field.
    static bool DrawsBitmaps(int32_t renderMode) { return (renderMode & 0x10) != 0; }

    // Lookups, synthesized control characters and the metrics derived from the tables.
    void LoadDefinition();
    void RebuildLookupTables();
    // True when the character lookup holds it; false when the lookup was never built.
    bool ContainsCharacter(uint32_t unicode);
    // The asset, a dynamic addition, then (when asked) its fallbacks, the settings'
    // fallbacks and its primary font asset, each asset once per query.
    bool ContainsCharacter(uint32_t unicode, bool searchFallbacks);
    // Every character of the text (a surrogate pair is one, a lone surrogate is missing).
    bool ContainsCharacters(Ref<System::String> text);
    // As above; `missing` gets each missing character in text order (none when the
    // lookup was never built).
    bool ContainsCharacters(Ref<System::String> text, Ref<List<char16_t>>* missing);
    Ref<System::String> GetCharactersAsText();
    Ref<ScriptRuntime::Array<int32_t>> GetCharacterCodes();
    void SortGlyphsByIndex();
    void SortCharactersByCode();
    void SortTables();

    void UpgradeLegacyData();
    void UpgradeLegacyKerning();
    // The engine's wake message of a loaded asset.
    void Awake();

    // The dynamic atlas.
    bool AddDynamicCharacter(uint32_t unicode, Ref<RichCharacterEntry>* character);
    bool AddCharactersToAtlas(Ref<CodeArray> unicodes, Ref<CodeArray>* missing);
    bool AddCharactersToAtlas(Ref<CodeArray> unicodes);
    bool AddCharactersToAtlas(Ref<System::String> characters, Ref<System::String>* missing);
    bool AddCharactersToAtlas(Ref<System::String> characters);
    bool AddCharacterToAtlas(uint32_t unicode);
    Ref<RichCharacterEntry> AddCharacterWithGlyph(uint32_t unicode, Ref<Glyph> glyph);
    void RenderQueuedGlyphs();
    void RefreshPairAdjustments();
    uint32_t GetGlyphIndexFromFont(uint32_t unicode);
    void ClearAtlasData(bool shrinkToZero);

    Ref<GlyphLookup> glyphLookup();
    Ref<CharacterLookup> characterLookup();
    // Element 0 of the atlas textures, cached.
    Ref<NuvroEngine::Texture2D> atlasTexture();
    const FaceInfo& faceInfo() const { return m_FaceInfo; }
    void set_faceInfo(FaceInfo value) { m_FaceInfo = value; }
    bool isDynamic() const { return m_AtlasFillMode == kAtlasDynamic; }
    // The texture that receives new glyphs, or null.
    Ref<NuvroEngine::Texture2D> CurrentAtlasTexture();

    // The index buffer the pair query is handed, shared by every font asset.
    static const std::vector<uint32_t>& glyphIndexBuffer() { return s_GlyphIndexBuffer; }
    // The shared buffers back at their first size (a restarted runtime).
    static void ResetStatics();

    Ref<System::String> m_Version;
    Ref<System::String> m_SourceFontId;
    Ref<NuvroEngine::Font> m_SourceFont;
    int32_t m_AtlasFillMode;
    FaceInfo m_FaceInfo;
    Ref<GlyphList> m_GlyphTable;
    Ref<GlyphLookup> m_GlyphLookup;
    Ref<CharacterList> m_CharacterTable;
    Ref<CharacterLookup> m_CharacterLookup;
    Ref<NuvroEngine::Texture2D> m_AtlasTexture;
    Ref<TextureArray> m_AtlasTextures;
    int32_t m_CurrentAtlasIndex;
    Ref<RectList> m_OccupiedRects;
    Ref<RectList> m_VacantRects;
    RichLegacyFaceInfo m_LegacyFaceInfo;
    Ref<NuvroEngine::Texture2D> m_LegacyAtlasTexture;
    int32_t m_AtlasWidth;
    int32_t m_AtlasHeight;
    int32_t m_AtlasPadding;
    int32_t m_RasterMode;
    Ref<List<Ref<RichLegacyGlyph>>> m_LegacyGlyphList;
    Ref<RichKerningTable> m_LegacyKerningTable;
    Ref<RichPairAdjustmentTable> m_PairAdjustmentTable;
    Ref<FontList> m_LegacyFallbackFontAssets;
    Ref<FontList> m_FallbackFonts;
    RichFontCreationSettings m_BuildSettings;
    Ref<WeightArray> m_WeightVariants;
    Ref<WeightArray> m_LegacyFontWeights;
    float m_RegularStyleWeight;
    float m_RegularSpacingOffset;
    float m_BoldStyleWeight;
    float m_BoldExtraSpacing;
    uint8_t m_ItalicSlant;
    uint8_t m_TabMultiple;
    bool m_LookupTablesDirty;
    Ref<GlyphList> m_QueuedGlyphs;
    Ref<GlyphList> m_RenderedScratch;
    Ref<GlyphList> m_PackScratch;
    Ref<List<uint32_t>> m_GlyphIndices;
    Ref<CharacterList> m_PendingCharacters;

private:
    bool IsPresent(uint32_t unicode);
    void AddCharacterEntry(const Ref<RichCharacterEntry>& entry);
    void AddGlyph(const Ref<Glyph>& glyph);
    // Sizes a zero-sized current atlas to the atlas size and clears it.
    void PrepareAtlasTexture(const Ref<NuvroEngine::Texture2D>& texture);
    // Packs and renders the glyph into the current atlas and adds it to the glyph table;
    // null when it does not fit.
    Ref<Glyph> AddGlyphToCurrentAtlas(uint32_t glyphIndex, const Ref<NuvroEngine::Texture2D>& texture);
    bool IsValidStoredGlyph(const Glyph& glyph) const;
    bool AddCodesToAtlas(const std::vector<uint32_t>& codes, std::vector<uint32_t>& missing, bool& anyMissing);
    void WarnAboutRequest(bool textForm);

    static std::vector<uint32_t> s_GlyphIndexBuffer;
    static std::vector<uint32_t> s_MissingCodeScratch;
};

ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> NewRichGlyph(const NuvroEngine::TextCore::LowLevel::GlyphMarshallingStruct& glyph);
} // namespace RichText
