/*
 * Builds, loads and queries font assets, whose glyph and character tables are indexed by
 * dictionaries derived from them. LoadDefinition is the centre: it sends an asset without a
 * version through the upgrade, rebuilds the dictionaries, adds control characters and fills in
 * missing face metrics and name hashes. A dynamic asset is made by InitializeAtlas followed by
 * LoadDefinition. The query with fallbacks builds the dictionary on demand, may add a character to
 * a dynamic asset, and then walks the asset's fallbacks, the global ones and the primary font.
 * Sorting replaces the tables but leaves the dictionaries alone.
 */
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"

namespace RichText
{
using NuvroEngine::TextCore::Glyph;
using NuvroEngine::TextCore::GlyphMetrics;
using NuvroEngine::TextCore::GlyphRect;
using NuvroEngine::TextCore::LowLevel::FontEngineCalls;
using NuvroEngine::TextCore::LowLevel::GlyphMarshallingStruct;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Static, so every font asset shares both buffers; ResetStatics brings them back to this state, 16
// zeros here and an empty scratch below.
std::vector<uint32_t> RichFontAsset::s_GlyphIndexBuffer(16, 0u);
std::vector<uint32_t> RichFontAsset::s_MissingCodeScratch;

void RichFontAsset::ResetStatics()
{
    s_GlyphIndexBuffer.assign(16, 0u);
    s_MissingCodeScratch.clear();
}

namespace
{
// The glyph has index 0 and an empty rectangle, so it takes no atlas area; only its metrics have
// an effect.
Ref<Glyph> ControlGlyph(GlyphMetrics metrics)
{
    Ref<Glyph> glyph = New<Glyph>();
    glyph->ctor(0, metrics, GlyphRect{0, 0, 0, 0}, 1.0f, 0);
    return glyph;
}

// A set reference is not enough: the object's cached pointer must be set as well, or the object
// counts as gone.
bool Live(const NuvroEngine::Object* object)
{
    return object != nullptr && object->m_CachedPtr != nullptr;
}

// The visited set of one ContainsCharacter query with fallbacks.
struct FallbackQuery
{
    uint32_t unicode;
    // The pointers serve as identities for comparison and are never followed.
    std::vector<const RichFontAsset*> visited;

    // True only the first time an asset is seen. This is what ends cycles: if A falls back to B
    // and B to A, neither is entered twice.
    bool Visit(const RichFontAsset* asset)
    {
        if (std::find(visited.begin(), visited.end(), asset) != visited.end())
            return false;
        visited.push_back(asset);
        return true;
    }
};

// Asks the asset's lookup (built when missing), then its own fallbacks, depth first,
// without adding glyphs.
bool LookUpWithFallbacks(RichFontAsset& asset, FallbackQuery& query)
{
    Ref<RichFontAsset::CharacterLookup> lookup = asset.m_CharacterLookup;
    if (lookup.Get() == nullptr)
    {
        // LoadDefinition fills the member, not the local copy read above, so the member has to be
        // read again.
        asset.LoadDefinition();
        lookup = asset.m_CharacterLookup;
        if (lookup.Get() == nullptr)
            return false;
    }
    if (lookup->ContainsKey(query.unicode))
        return true;
    if (asset.m_FallbackFonts.Get() == nullptr)
        return false;
    for (int32_t i = 0; i < asset.m_FallbackFonts->Count(); ++i)
    {
        Ref<RichFontAsset> fallback = (*asset.m_FallbackFonts)[i];
        // An entry that is not live ends the list; entries after it are not asked.
        if (!Live(fallback.Get()))
            break;
        // Visit comes first in the condition, so the asset is marked before the descent. With the
        // order reversed, a cycle of fallbacks would recurse without end.
        if (query.Visit(fallback.Get()) && LookUpWithFallbacks(*fallback, query))
            return true;
    }
    return false;
}
} // namespace

Ref<Glyph> NewRichGlyph(const GlyphMarshallingStruct& glyph)
{
    Ref<Glyph> made = New<Glyph>();
    made->ctor(glyph.m_Index, glyph.m_Metrics, glyph.m_GlyphRect, glyph.m_Scale, glyph.m_AtlasIndex);
    return made;
}

// Copies field by field into a new object, so changing the copy leaves this glyph as it was.
Ref<RichLegacyGlyph> RichLegacyGlyph::Clone() const
{
    Ref<RichLegacyGlyph> copy = New<RichLegacyGlyph>();
    copy->id = id;
    copy->x = x;
    copy->y = y;
    copy->width = width;
    copy->height = height;
    copy->xOffset = xOffset;
    copy->yOffset = yOffset;
    copy->xAdvance = xAdvance;
    copy->scale = scale;
    return copy;
}

void RichFontAsset::ctor()
{
    RichAssetBase::ctor();
    // With a material set, an empty version is how Awake and LoadDefinition recognise legacy data.
    // InitializeAtlas stores a version, so newly created assets skip the upgrade.
    m_Version = System::String::Empty();
    m_SourceFontId = System::String::Empty();
    m_GlyphTable = New<GlyphList>();
    m_CharacterTable = New<CharacterList>();
    m_LegacyKerningTable = New<RichKerningTable>();
    m_PairAdjustmentTable = New<RichPairAdjustmentTable>();
    m_WeightVariants = ScriptRuntime::NewArray<RichFontWeightPair>(10);
    // InitializeAtlas copies this weight into the material of a distance-field font, so it must be
    // set by then.
    m_BoldStyleWeight = 0.75f;
    m_BoldExtraSpacing = 7.0f;
    m_ItalicSlant = 35;
    m_TabMultiple = 10;
    m_QueuedGlyphs = New<GlyphList>();
    m_RenderedScratch = New<GlyphList>();
    m_PackScratch = New<GlyphList>();
    m_GlyphIndices = New<List<uint32_t>>();
    m_PendingCharacters = New<CharacterList>();
}

// Uses a sampling size of 90, a padding of 9 and a 1024 by 1024 atlas filled dynamically.
Ref<RichFontAsset> RichFontAsset::CreateDynamicFontAsset(Ref<NuvroEngine::Font> font)
{
    return CreateDynamicFontAsset(std::move(font), 90, 9, 4165, 1024, 1024, kAtlasDynamic);
}

Ref<RichFontAsset> RichFontAsset::CreateDynamicFontAsset(Ref<NuvroEngine::Font> font, int32_t samplingPointSize, int32_t atlasPadding, int32_t renderMode,
                                                         int32_t atlasWidth, int32_t atlasHeight, int32_t atlasPopulationMode)
{
    Ref<RichFontAsset> asset = NuvroEngine::ScriptableObject::CreateInstance<RichFontAsset>();
    // The texture starts at 0 by 0 while the asset records the requested atlas size, so the
    // recorded size, not the texture's, describes the packing area.
    Ref<NuvroEngine::Texture2D> texture = New<NuvroEngine::Texture2D>(0, 0, NuvroEngine::TextureFormat(1), false);
    RichShaderUtilities::GetShaderPropertyIDs();
    // The same render-mode test decides in InitializeAtlas whether the distance-field properties
    // are set, so shader and properties agree.
    Ref<NuvroEngine::Material> material =
        New<NuvroEngine::Material>((DrawsBitmaps(renderMode) ? RichShaderUtilities::bitmapShader() : RichShaderUtilities::distanceFieldShader()).Get());
    asset->InitializeAtlas(std::move(font), texture, material, samplingPointSize, atlasPadding, renderMode, atlasWidth, atlasHeight, atlasPopulationMode);
    // Comes last because it draws on the face info, material and version that InitializeAtlas
    // stores: the tab width and the material's name hash are derived from them.
    asset->LoadDefinition();
    return asset;
}

void RichFontAsset::InitializeAtlas(Ref<NuvroEngine::Font> font, Ref<NuvroEngine::Texture2D> atlas, Ref<NuvroEngine::Material> material, int32_t samplingPointSize,
                                    int32_t atlasPadding, int32_t renderMode, int32_t atlasWidth, int32_t atlasHeight, int32_t atlasPopulationMode)
{
    m_Version = System::String::New(kVersion);
    FontEngineCalls& engine = FontEngineCalls::Current();
    engine.InitializeFontEngine();
    // GetFaceInfo takes no argument, so the wanted face must be loaded, at the wanted size, before
    // it is asked.
    engine.LoadFontFace(font, samplingPointSize);
    m_FaceInfo = engine.GetFaceInfo();
    // An asset that is not dynamic keeps no reference to the font it was made from.
    if (atlasPopulationMode == kAtlasDynamic)
        m_SourceFont = font;
    m_AtlasFillMode = atlasPopulationMode;
    m_AtlasWidth = atlasWidth;
    m_AtlasHeight = atlasHeight;
    m_AtlasPadding = atlasPadding;
    m_RasterMode = renderMode;

    m_AtlasTextures = ScriptRuntime::NewArray<Ref<NuvroEngine::Texture2D>>(1);
    (*m_AtlasTextures)[0] = atlas;

    RichShaderUtilities::GetShaderPropertyIDs();
    material->SetTexture(RichShaderUtilities::mainTextureId, atlas.Get());
    material->SetFloat(RichShaderUtilities::textureWidthId, float(atlasWidth));
    material->SetFloat(RichShaderUtilities::textureHeightId, float(atlasHeight));
    // A distance field keeps a texel free at the atlas's far edges.
    int32_t inset = 0;
    if (!DrawsBitmaps(renderMode))
    {
        // Stores the padding plus one: a padding of 9 gives a scale of 10. LoadDefinition reverses
        // this when an asset has no padding recorded, so the two formulas must change together.
        material->SetFloat(RichShaderUtilities::gradientScaleId, float(atlasPadding + 1));
        material->SetFloat(RichShaderUtilities::regularWeightId, m_RegularStyleWeight);
        material->SetFloat(RichShaderUtilities::boldWeightId, m_BoldStyleWeight);
        inset = 1;
    }
    // Moved only here, because the calls above still use the parameter.
    m_Material = std::move(material);
    m_VacantRects = New<RectList>();
    // Packing starts from one free rectangle and no occupied ones. For a 1024 by 1024 atlas it
    // measures 1023 by 1023 with a distance field and the full 1024 by 1024 with bitmaps.
    m_VacantRects->Add(GlyphRect{0, 0, atlasWidth - inset, atlasHeight - inset});
    m_OccupiedRects = New<RectList>();
}

void RichFontAsset::Awake()
{
    // Without a material there is nothing to upgrade, so a blank asset passes through untouched.
    if (m_Material && (m_Version.Get() == nullptr || m_Version->Length() == 0))
        UpgradeLegacyData();
}

void RichFontAsset::LoadDefinition()
{
    if (m_Material && (m_Version.Get() == nullptr || m_Version->Length() == 0))
    {
        // The upgrade ends with this very step, now with a version.
        UpgradeLegacyData();
        // The upgrade comes back into this method, so it has to store a version first; otherwise
        // the two would call each other without end.
        return;
    }
    // Must run before the steps below, which add to the character lookup and read the glyph
    // lookup.
    RebuildLookupTables();

    CharacterLookup& lookup = *m_CharacterLookup;
    // Adds a character to the lookup only, never to the character table, so it is made afresh at
    // each load and does not appear in GetCharactersAsText. A character the font already has is
    // kept, and null is returned.
    auto synthesize = [&](uint32_t unicode, GlyphMetrics metrics) -> Ref<RichCharacterEntry> {
        if (lookup.ContainsKey(unicode))
            return nullptr;
        Ref<RichCharacterEntry> entry = New<RichCharacterEntry>(unicode, ControlGlyph(metrics));
        lookup.Add(unicode, entry);
        return entry;
    };
    // The tab's advance is the face's tab width times the multiple: a width of 5 with the
    // constructor's multiple of 10 gives 50.
    synthesize(9, GlyphMetrics{0, 0, 0, 0, m_FaceInfo.m_Numbers[kFaceTabWidth] * float(m_TabMultiple)});
    // The carriage return shares the line feed's glyph and is added only when the line feed was
    // made here; a font with its own line feed gets none from this step.
    if (Ref<RichCharacterEntry> lineFeed = synthesize(10, GlyphMetrics{10, 0, 0, 0, 0}))
        if (!lookup.ContainsKey(13))
            lookup.Add(13, New<RichCharacterEntry>(13u, lineFeed->glyph()));
    // The zero-width space and, below, the word joiner: every metric is 0, so they take no room on
    // the line.
    synthesize(8203, GlyphMetrics{0, 0, 0, 0, 0});
    synthesize(8288, GlyphMetrics{0, 0, 0, 0, 0});
    Ref<RichCharacterEntry> hyphen;
    // The non-breaking hyphen borrows the glyph of the plain hyphen, code 45, provided the font
    // has that character and its glyph is linked.
    if (!lookup.ContainsKey(8209) && lookup.TryGetValue(45, &hyphen) && hyphen->glyph().Get() != nullptr)
        lookup.Add(8209, New<RichCharacterEntry>(8209u, hyphen->glyph()));

    Ref<RichCharacterEntry> capital;
    Ref<Glyph> capitalGlyph;
    // A cap line of 0 counts as unset and is taken from the top bearing of the capital H, code 72.
    // If that character or its glyph is missing, it stays 0.
    if (m_FaceInfo.m_Numbers[kFaceCapLine] == 0.0f && lookup.TryGetValue(72, &capital) &&
        m_GlyphLookup->TryGetValue(capital->glyphIndex(), &capitalGlyph))
        m_FaceInfo.m_Numbers[kFaceCapLine] = capitalGlyph->metrics().m_HorizontalBearingY;
    if (m_FaceInfo.m_Numbers[kFaceScale] == 0.0f)
        m_FaceInfo.m_Numbers[kFaceScale] = 1.0f;
    // Needs the cap line settled above: a cap line of 70 gives an offset of 28, and one still at 0
    // leaves the offset at 0.
    if (m_FaceInfo.m_Numbers[kFaceStrikethroughOffset] == 0.0f)
        m_FaceInfo.m_Numbers[kFaceStrikethroughOffset] = m_FaceInfo.m_Numbers[kFaceCapLine] / 2.5f;

    // A padding of 0 counts as not recorded and is recovered from the material: a gradient scale
    // of 10 gives back 9.
    if (m_AtlasPadding == 0 && m_Material)
    {
        RichShaderUtilities::GetShaderPropertyIDs();
        if (m_Material->HasProperty(RichShaderUtilities::gradientScaleId))
        {
            // Converting such a value to int is undefined in C++; NaN fails both comparisons. The
            // lower bound is strict so that subtracting 1 cannot overflow either.
            const float gradientScale = m_Material->GetFloat(RichShaderUtilities::gradientScaleId);
            // A stored scale that is no number or beyond the int range keeps padding 0.
            if (gradientScale > -2147483648.0f && gradientScale < 2147483648.0f)
                m_AtlasPadding = int32_t(gradientScale) - 1;
        }
    }
    // Both hashes are taken from the names as they are now; a later rename shows only after
    // another load or an explicit set. An asset without a material gets a material hash of 0.
    m_HashCode = RichTextParsingUtilities::ComputeNameHash(name());
    m_MaterialHashCode = m_Material ? RichTextParsingUtilities::ComputeNameHash(m_Material->name()) : 0;
    m_LookupTablesDirty = false;
}

bool RichFontAsset::IsValidStoredGlyph(const Glyph& glyph) const
{
    // With two textures the indices 0 and 1 pass; with no texture array only 0 does.
    const int32_t textures = m_AtlasTextures.Get() != nullptr ? m_AtlasTextures->Length() : 0;
    if (glyph.m_AtlasIndex < 0 || (textures > 0 && glyph.m_AtlasIndex >= textures) || (textures == 0 && glyph.m_AtlasIndex != 0))
        return false;
    const GlyphRect& rect = glyph.m_GlyphRect;
    if (rect.m_X < 0 || rect.m_Y < 0 || rect.m_Width < 0 || rect.m_Height < 0)
        return false;
    // A sized atlas bounds every rectangle (in 64 bits, so that no sum wraps).
    if (m_AtlasWidth > 0 && int64_t(rect.m_X) + rect.m_Width > m_AtlasWidth)
        return false;
    // A rectangle may touch the edge: in an atlas 1024 high, y 1000 with height 24 passes and
    // height 25 fails. A height of 0 skips the check.
    if (m_AtlasHeight > 0 && int64_t(rect.m_Y) + rect.m_Height > m_AtlasHeight)
        return false;
    return true;
}

void RichFontAsset::RebuildLookupTables()
{
    // An existing lookup is cleared in place, not replaced, so a reference handed out earlier by
    // glyphLookup sees the new contents.
    if (m_GlyphLookup.Get() == nullptr)
        m_GlyphLookup = New<GlyphLookup>();
    else
        m_GlyphLookup->Clear();
    if (m_GlyphIndices.Get() == nullptr)
        m_GlyphIndices = New<List<uint32_t>>();
    else
        m_GlyphIndices->Clear();
    if (m_GlyphTable.Get() == nullptr)
        m_GlyphTable = New<GlyphList>();
    if (m_CharacterTable.Get() == nullptr)
        m_CharacterTable = New<CharacterList>();

    for (int32_t i = 0; i < m_GlyphTable->Count(); ++i)
    {
        const Ref<Glyph>& glyph = (*m_GlyphTable)[i];
        // The first glyph with a given index wins; null entries and later duplicates are passed
        // over.
        if (glyph.Get() == nullptr || m_GlyphLookup->ContainsKey(glyph->index()))
            continue;
        // A rejected glyph does not claim its index, so a valid one further down the table with
        // the same index can still be used.
        if (!IsValidStoredGlyph(*glyph))
        {
            NuvroEngine::Debug::LogWarning(System::String::New("Glyph " + std::to_string(glyph->index()) + " of font asset [" + name()->ToUtf8() +
                                                              "] lies outside its atlas and is left out."),
                                           Ref<NuvroEngine::Object>(this));
            continue;
        }
        m_GlyphLookup->Add(glyph->index(), glyph);
        m_GlyphIndices->Add(glyph->index());
    }

    if (m_CharacterLookup.Get() == nullptr)
        m_CharacterLookup = New<CharacterLookup>();
    else
        m_CharacterLookup->Clear();
    // Follows the glyph loop because each entry is linked to its glyph through the lookup filled
    // there.
    for (int32_t i = 0; i < m_CharacterTable->Count(); ++i)
    {
        const Ref<RichCharacterEntry>& entry = (*m_CharacterTable)[i];
        if (entry.Get() == nullptr)
            continue;
        // The first entry for a code point wins the lookup, but a later duplicate still has its
        // glyph linked below.
        if (!m_CharacterLookup->ContainsKey(entry->unicode()))
            m_CharacterLookup->Add(entry->unicode(), entry);
        Ref<Glyph> glyph;
        // When the glyph is missing or was left out, the entry stays in the lookup with the glyph
        // reference it already had.
        if (m_GlyphLookup->TryGetValue(entry->glyphIndex(), &glyph))
            entry->set_glyph(glyph);
    }

    // Precedes the indexing of pair records, so that any records the upgrade adds are picked up
    // below.
    if (m_LegacyKerningTable.Get() != nullptr && m_LegacyKerningTable->m_KerningPairs.Get() != nullptr && m_LegacyKerningTable->m_KerningPairs->Count() > 0)
        UpgradeLegacyKerning();

    if (m_PairAdjustmentTable.Get() == nullptr)
        m_PairAdjustmentTable = New<RichPairAdjustmentTable>();
    RichPairAdjustmentTable& table = *m_PairAdjustmentTable;
    if (table.m_PairRecordLookup.Get() == nullptr)
        table.m_PairRecordLookup = New<RichPairAdjustmentTable::RecordLookup>();
    else
        table.m_PairRecordLookup->Clear();
    if (table.m_PairRecords.Get() == nullptr)
        table.m_PairRecords = New<RichPairAdjustmentTable::RecordList>();
    for (int32_t i = 0; i < table.m_PairRecords->Count(); ++i)
    {
        const Ref<RichGlyphPairAdjustmentRecord>& record = (*table.m_PairRecords)[i];
        if (record.Get() == nullptr)
            continue;
        const uint64_t key = RichGlyphPairKey::FromRecord(*record).m_Key;
        // The first record with a given key wins, as with glyphs and characters.
        if (!table.m_PairRecordLookup->ContainsKey(key))
            table.m_PairRecordLookup->Add(key, record);
    }
}

Ref<RichFontAsset::GlyphLookup> RichFontAsset::glyphLookup()
{
    // The load fills the glyph and character lookups together, so whichever accessor is asked
    // first prepares the other as well.
    if (m_GlyphLookup.Get() == nullptr)
        LoadDefinition();
    return m_GlyphLookup;
}

Ref<RichFontAsset::CharacterLookup> RichFontAsset::characterLookup()
{
    if (m_CharacterLookup.Get() == nullptr)
        LoadDefinition();
    return m_CharacterLookup;
}

Ref<NuvroEngine::Texture2D> RichFontAsset::atlasTexture()
{
    // Takes the first atlas texture once and keeps it; while it is held, a change to the array is
    // not picked up here.
    if (!m_AtlasTexture && m_AtlasTextures.Get() != nullptr && m_AtlasTextures->Length() > 0)
        m_AtlasTexture = (*m_AtlasTextures)[0];
    return m_AtlasTexture;
}

Ref<NuvroEngine::Texture2D> RichFontAsset::CurrentAtlasTexture()
{
    // Gives null when the index lies outside the array, so callers must expect it.
    if (m_AtlasTextures.Get() == nullptr || m_CurrentAtlasIndex < 0 || m_CurrentAtlasIndex >= m_AtlasTextures->Length())
        return nullptr;
    return (*m_AtlasTextures)[m_CurrentAtlasIndex];
}

// Reads only a lookup that is already built and answers false before the first load, whereas the
// overload below loads the asset itself.
bool RichFontAsset::ContainsCharacter(uint32_t unicode)
{
    return m_CharacterLookup.Get() != nullptr && m_CharacterLookup->ContainsKey(unicode);
}

bool RichFontAsset::ContainsCharacter(uint32_t unicode, bool searchFallbacks)
{
    if (m_CharacterLookup.Get() == nullptr)
    {
        LoadDefinition();
        if (m_CharacterLookup.Get() == nullptr)
            return false;
    }
    if (m_CharacterLookup->ContainsKey(unicode))
        return true;
    Ref<RichCharacterEntry> added;
    // On a dynamic asset the question can change the asset: a character not yet present may be
    // added, and then counts as contained. Fallbacks are only looked up and never gain glyphs this
    // way.
    if (isDynamic() && AddDynamicCharacter(unicode, &added))
        return true;
    if (!searchFallbacks)
        return false;

    // The source asset is not marked visited: a fallback list that leads back to it asks
    // it once more.
    FallbackQuery query{unicode, {}};
    // The same query runs through the asset's own list, the global list and the primary font, so
    // an asset reached by one route is not asked again by another.
    if (m_FallbackFonts.Get() != nullptr)
        for (int32_t i = 0; i < m_FallbackFonts->Count(); ++i)
        {
            Ref<RichFontAsset> fallback = (*m_FallbackFonts)[i];
            if (!Live(fallback.Get()))
                break;
            if (query.Visit(fallback.Get()) && LookUpWithFallbacks(*fallback, query))
                return true;
        }
    if (Ref<RichTextSettings::FontList> global = RichTextSettings::globalFallbackFontAssets())
        for (int32_t i = 0; i < global->Count(); ++i)
        {
            Ref<RichFontAsset> fallback = (*global)[i];
            if (!Live(fallback.Get()))
                break;
            if (query.Visit(fallback.Get()) && LookUpWithFallbacks(*fallback, query))
                return true;
        }
    Ref<RichFontAsset> primary = RichTextSettings::primaryFontAsset();
    // If the primary font was already visited, it has been asked without success, so the answer is
    // false.
    if (Live(primary.Get()) && query.Visit(primary.Get()))
        return LookUpWithFallbacks(*primary, query);
    return false;
}

namespace
{
// Decodes the text's UTF-16 units into code points; a lone surrogate gives none and
// stands for itself in `units`.
struct DecodedCharacter
{
    uint32_t unicode;
    bool valid;
    // Start and length count UTF-16 units, not characters, so a caller can copy the original units
    // back out of the text, lone surrogates included.
    int32_t start;
    int32_t length;
};

std::vector<DecodedCharacter> Decode(const System::String& text)
{
    std::vector<DecodedCharacter> characters;
    const std::u16string_view units = text.View();
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        // The bounds test stands before the read of the next unit, so a high surrogate at the very
        // end of the text is treated as a lone one.
        if (RichTextParsingUtilities::IsHighSurrogate(unit) && i + 1 < units.size() && RichTextParsingUtilities::IsLowSurrogate(units[i + 1]))
        {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            const uint32_t code = 0x10000u + ((uint32_t(unit) - 0xD800u) << 10) + (uint32_t(units[i + 1]) - 0xDC00u);
            characters.push_back({code, true, int32_t(i), 2});
            // Steps over the low half, which would otherwise be reported again as a lone
            // surrogate.
            ++i;
        }
        else if (RichTextParsingUtilities::IsHighSurrogate(unit) || RichTextParsingUtilities::IsLowSurrogate(unit))
            characters.push_back({unit, false, int32_t(i), 1});
        else
            characters.push_back({unit, true, int32_t(i), 1});
    }
    return characters;
}

// The reverse of Decode: 0x1F600 less 0x10000 is 0xF600, which splits into D83D and DE00. A value
// above 0x10FFFF is cut to its low 16 bits.
void AppendUtf16(std::u16string& text, uint32_t code)
{
    if (code >= 0x10000u && code <= 0x10FFFFu)
    {
        text.push_back(char16_t(0xD800u + ((code - 0x10000u) >> 10)));
        text.push_back(char16_t(0xDC00u + ((code - 0x10000u) & 0x3FFu)));
    }
    else
        text.push_back(char16_t(code & 0xFFFFu));
}
} // namespace

// A lone surrogate counts as not contained. Once the lookup is built, an empty text gives true;
// before that, any text gives false.
bool RichFontAsset::ContainsCharacters(Ref<System::String> text)
{
    if (m_CharacterLookup.Get() == nullptr)
        return false;
    for (const DecodedCharacter& character : Decode(*text))
        if (!character.valid || !m_CharacterLookup->ContainsKey(character.unicode))
            return false;
    return true;
}

// A null list means the lookup was not built, an empty one that everything was found. A missing
// character outside the basic plane adds both of its units, and one that occurs twice is listed
// twice.
bool RichFontAsset::ContainsCharacters(Ref<System::String> text, Ref<List<char16_t>>* missing)
{
    *missing = nullptr;
    if (m_CharacterLookup.Get() == nullptr)
        return false;
    *missing = New<List<char16_t>>();
    const std::u16string_view units = text->View();
    for (const DecodedCharacter& character : Decode(*text))
        if (!character.valid || !m_CharacterLookup->ContainsKey(character.unicode))
            for (int32_t i = 0; i < character.length; ++i)
                (*missing)->Add(units[size_t(character.start + i)]);
    return (*missing)->Count() == 0;
}

Ref<System::String> RichFontAsset::GetCharactersAsText()
{
    std::u16string text;
    // Follows the table, not the lookup, so characters that LoadDefinition made up are absent and
    // duplicates appear as often as they are stored.
    for (int32_t i = 0; i < m_CharacterTable->Count(); ++i)
        if ((*m_CharacterTable)[i].Get() != nullptr)
            AppendUtf16(text, (*m_CharacterTable)[i]->unicode());
    return System::String::NewUtf16(text);
}

Ref<ScriptRuntime::Array<int32_t>> RichFontAsset::GetCharacterCodes()
{
    Ref<ScriptRuntime::Array<int32_t>> codes = ScriptRuntime::NewArray<int32_t>(m_CharacterTable->Count());
    // A null entry becomes 0 and is not skipped, so each position in the array matches the same
    // position in the table.
    for (int32_t i = 0; i < m_CharacterTable->Count(); ++i)
        (*codes)[i] = (*m_CharacterTable)[i].Get() != nullptr ? int32_t((*m_CharacterTable)[i]->unicode()) : 0;
    return codes;
}

namespace
{
// Sorts into a new list and leaves the given one as it is; null entries sort as key 0. The sort
// must be stable: RebuildLookupTables takes the first of several equal keys, so reordering them
// could change which entry wins.
template<typename T, typename Key>
Ref<System::Collections::Generic::List<Ref<T>>> SortedCopy(System::Collections::Generic::List<Ref<T>>& list, Key key)
{
    std::vector<Ref<T>> items(list.begin(), list.end());
    std::stable_sort(items.begin(), items.end(), [&](const Ref<T>& a, const Ref<T>& b) {
        const uint32_t left = a.Get() != nullptr ? key(*a) : 0;
        const uint32_t right = b.Get() != nullptr ? key(*b) : 0;
        return left < right;
    });
    Ref<System::Collections::Generic::List<Ref<T>>> sorted = New<System::Collections::Generic::List<Ref<T>>>();
    for (Ref<T>& item : items)
        sorted->Add(item);
    return sorted;
}
} // namespace

void RichFontAsset::SortGlyphsByIndex()
{
    // Only the table is replaced. The lookup still refers to the same glyph objects, and
    // m_GlyphIndices keeps the old order until the next rebuild.
    if (m_GlyphTable.Get() != nullptr && m_GlyphTable->Count() > 0)
        m_GlyphTable = SortedCopy(*m_GlyphTable, [](const Glyph& glyph) { return glyph.index(); });
}

void RichFontAsset::SortCharactersByCode()
{
    if (m_CharacterTable.Get() != nullptr && m_CharacterTable->Count() > 0)
        m_CharacterTable = SortedCopy(*m_CharacterTable, [](const RichCharacterEntry& entry) { return entry.unicode(); });
}

void RichFontAsset::SortTables()
{
    SortGlyphsByIndex();
    SortCharactersByCode();
}
} // namespace RichText

using RichText::RichFontAsset;
using RichText::RichFontWeightPair;
using RichText::RichLegacyFaceInfo;
using RichText::RichLegacyGlyph;

// From here on, script-side names are bound to C++ members. The strings are what the runtime is
// given, so renaming a C++ member calls for a new pointer but not a new string.
NUVRO_SCRIPT_STRUCT(RichText::RichFontWeightPair, "Nuvro.RichText.dll", "RichText", "RichFontWeightPair")
{
    c.Field("regularTypeface", &RichFontWeightPair::regularTypeface);
    c.Field("italicTypeface", &RichFontWeightPair::italicTypeface);
}

NUVRO_SCRIPT_STRUCT(RichText::RichLegacyFaceInfo, "Nuvro.RichText.dll", "RichText", "RichLegacyFaceInfo")
{
    c.Field("faceName", &RichLegacyFaceInfo::faceName);
    c.Field("pointSize", &RichLegacyFaceInfo::pointSize);
    c.Field("scale", &RichLegacyFaceInfo::scale);
    c.Field("unreadCount", &RichLegacyFaceInfo::unreadCount);
    c.Field("lineHeight", &RichLegacyFaceInfo::lineHeight);
    c.Field("baseline", &RichLegacyFaceInfo::baseline);
    c.Field("ascender", &RichLegacyFaceInfo::ascender);
    c.Field("capHeight", &RichLegacyFaceInfo::capHeight);
    c.Field("descender", &RichLegacyFaceInfo::descender);
    c.Field("centerLine", &RichLegacyFaceInfo::centerLine);
    c.Field("superscriptOffset", &RichLegacyFaceInfo::superscriptOffset);
    c.Field("subscriptOffset", &RichLegacyFaceInfo::subscriptOffset);
    c.Field("scriptSize", &RichLegacyFaceInfo::scriptSize);
    c.Field("underlineOffset", &RichLegacyFaceInfo::underlineOffset);
    c.Field("underlineThickness", &RichLegacyFaceInfo::underlineThickness);
    c.Field("strikethroughOffset", &RichLegacyFaceInfo::strikethroughOffset);
    c.Field("strikethroughThickness", &RichLegacyFaceInfo::strikethroughThickness);
    c.Field("tabWidth", &RichLegacyFaceInfo::tabWidth);
    c.Field("padding", &RichLegacyFaceInfo::padding);
    c.Field("atlasWidth", &RichLegacyFaceInfo::atlasWidth);
    c.Field("atlasHeight", &RichLegacyFaceInfo::atlasHeight);
}

// Registered as a class under the script object root, unlike the two structs above, since Clone
// hands it out by reference.
NUVRO_SCRIPT_CLASS(RichText::RichLegacyGlyph, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichLegacyGlyph")
{
    c.Field("id", &RichLegacyGlyph::id);
    c.Field("x", &RichLegacyGlyph::x);
    c.Field("y", &RichLegacyGlyph::y);
    c.Field("width", &RichLegacyGlyph::width);
    c.Field("height", &RichLegacyGlyph::height);
    c.Field("xOffset", &RichLegacyGlyph::xOffset);
    c.Field("yOffset", &RichLegacyGlyph::yOffset);
    c.Field("xAdvance", &RichLegacyGlyph::xAdvance);
    c.Field("scale", &RichLegacyGlyph::scale);
    c.Method("Clone", &RichLegacyGlyph::Clone);
}

// The hash and material members come from the RichAssetBase registration and are not repeated
// here.
NUVRO_SCRIPT_CLASS(RichText::RichFontAsset, RichText::RichAssetBase, "Nuvro.RichText.dll", "RichText", "RichFontAsset")
{
    c.Field("version", &RichFontAsset::m_Version);
    c.Field("sourceFontId", &RichFontAsset::m_SourceFontId);
    c.Field("sourceFont", &RichFontAsset::m_SourceFont);
    c.Field("atlasFillMode", &RichFontAsset::m_AtlasFillMode);
    c.Field("faceInfo", &RichFontAsset::m_FaceInfo);
    c.Field("glyphTable", &RichFontAsset::m_GlyphTable);
    c.Field("glyphLookup", &RichFontAsset::m_GlyphLookup);
    c.Field("characterTable", &RichFontAsset::m_CharacterTable);
    c.Field("characterLookup", &RichFontAsset::m_CharacterLookup);
    c.Field("atlasTexture", &RichFontAsset::m_AtlasTexture);
    c.Field("atlasTextures", &RichFontAsset::m_AtlasTextures);
    c.Field("currentAtlasIndex", &RichFontAsset::m_CurrentAtlasIndex);
    c.Field("occupiedRects", &RichFontAsset::m_OccupiedRects);
    c.Field("vacantRects", &RichFontAsset::m_VacantRects);
    c.Field("legacyFaceInfo", &RichFontAsset::m_LegacyFaceInfo);
    c.Field("legacyAtlasTexture", &RichFontAsset::m_LegacyAtlasTexture);
    c.Field("atlasWidth", &RichFontAsset::m_AtlasWidth);
    c.Field("atlasHeight", &RichFontAsset::m_AtlasHeight);
    c.Field("atlasPadding", &RichFontAsset::m_AtlasPadding);
    c.Field("rasterMode", &RichFontAsset::m_RasterMode);
    c.Field("legacyGlyphList", &RichFontAsset::m_LegacyGlyphList);
    c.Field("legacyKerningTable", &RichFontAsset::m_LegacyKerningTable);
    c.Field("pairAdjustmentTable", &RichFontAsset::m_PairAdjustmentTable);
    c.Field("legacyFallbackFontAssets", &RichFontAsset::m_LegacyFallbackFontAssets);
    c.Field("fallbackFonts", &RichFontAsset::m_FallbackFonts);
    c.Field("buildSettings", &RichFontAsset::m_BuildSettings);
    c.Field("weightVariants", &RichFontAsset::m_WeightVariants);
    c.Field("legacyFontWeights", &RichFontAsset::m_LegacyFontWeights);
    c.Field("regularStyleWeight", &RichFontAsset::m_RegularStyleWeight);
    c.Field("regularSpacingOffset", &RichFontAsset::m_RegularSpacingOffset);
    c.Field("boldStyleWeight", &RichFontAsset::m_BoldStyleWeight);
    c.Field("boldExtraSpacing", &RichFontAsset::m_BoldExtraSpacing);
    c.Field("italicSlant", &RichFontAsset::m_ItalicSlant);
    c.Field("tabMultiple", &RichFontAsset::m_TabMultiple);
    c.Field("lookupTablesDirty", &RichFontAsset::m_LookupTablesDirty);
    c.Field("queuedGlyphs", &RichFontAsset::m_QueuedGlyphs);
    c.Field("renderedScratch", &RichFontAsset::m_RenderedScratch);
    c.Field("packScratch", &RichFontAsset::m_PackScratch);
    c.Field("glyphIndices", &RichFontAsset::m_GlyphIndices);
    c.Field("pendingCharacters", &RichFontAsset::m_PendingCharacters);
    c.Method("LoadDefinition", &RichFontAsset::LoadDefinition);
    c.Method("Awake", &RichFontAsset::Awake);
    c.Method("SortTables", &RichFontAsset::SortTables);
    c.Method("ClearAtlasData", &RichFontAsset::ClearAtlasData);
}
