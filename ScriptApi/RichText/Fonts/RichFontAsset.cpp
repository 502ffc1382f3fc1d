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

std::vector<uint32_t> RichFontAsset::s_GlyphIndexBuffer(16, 0u);
std::vector<uint32_t> RichFontAsset::s_MissingCodeScratch;

namespace
{
Ref<Glyph> ControlGlyph(GlyphMetrics metrics)
{
    Ref<Glyph> glyph = New<Glyph>();
    glyph->ctor(0, metrics, GlyphRect{0, 0, 0, 0}, 1.0f, 0);
    return glyph;
}

bool Live(const NuvroEngine::Object* object)
{
    return object != nullptr && object->m_CachedPtr != nullptr;
}

// The visited set of one ContainsCharacter query with fallbacks.
struct FallbackQuery
{
    uint32_t unicode;
    std::vector<const RichFontAsset*> visited;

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
    Ref<RichFontAsset::CharacterLookup> lookup = asset.m_CharacterLookupDictionary;
    if (lookup.Get() == nullptr)
    {
        asset.LoadDefinition();
        lookup = asset.m_CharacterLookupDictionary;
        if (lookup.Get() == nullptr)
            return false;
    }
    if (lookup->ContainsKey(query.unicode))
        return true;
    if (asset.m_FallbackFontAssetTable.Get() == nullptr)
        return false;
    for (int32_t i = 0; i < asset.m_FallbackFontAssetTable->Count(); ++i)
    {
        Ref<RichFontAsset> fallback = (*asset.m_FallbackFontAssetTable)[i];
        if (!Live(fallback.Get()))
            break;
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
    m_Version = System::String::Empty();
    m_SourceFontFileGUID = System::String::Empty();
    m_GlyphTable = New<GlyphList>();
    m_CharacterTable = New<CharacterList>();
    m_KerningTable = New<RichKerningTable>();
    m_FontFeatureTable = New<RichPairAdjustmentTable>();
    m_FontWeightTable = ScriptRuntime::NewArray<RichFontWeightPair>(10);
    boldStyle = 0.75f;
    boldSpacing = 7.0f;
    italicStyle = 35;
    tabSize = 10;
    m_GlyphsToRender = New<GlyphList>();
    m_GlyphsRendered = New<GlyphList>();
    m_GlyphsToPack = New<GlyphList>();
    m_GlyphIndexList = New<List<uint32_t>>();
    m_CharactersToAdd = New<CharacterList>();
}

Ref<RichFontAsset> RichFontAsset::CreateDynamicFontAsset(Ref<NuvroEngine::Font> font)
{
    return CreateDynamicFontAsset(std::move(font), 90, 9, 4165, 1024, 1024, kAtlasDynamic);
}

Ref<RichFontAsset> RichFontAsset::CreateDynamicFontAsset(Ref<NuvroEngine::Font> font, int32_t samplingPointSize, int32_t atlasPadding, int32_t renderMode,
                                                         int32_t atlasWidth, int32_t atlasHeight, int32_t atlasPopulationMode)
{
    Ref<RichFontAsset> asset = NuvroEngine::ScriptableObject::CreateInstance<RichFontAsset>();
    asset->m_Version = System::String::New(kVersion);
    FontEngineCalls& engine = FontEngineCalls::Current();
    engine.InitializeFontEngine();
    engine.LoadFontFace(font, samplingPointSize);
    asset->m_FaceInfo = engine.GetFaceInfo();
    if (atlasPopulationMode == kAtlasDynamic)
        asset->m_SourceFontFile = font;
    asset->m_AtlasPopulationMode = atlasPopulationMode;
    asset->m_AtlasWidth = atlasWidth;
    asset->m_AtlasHeight = atlasHeight;
    asset->m_AtlasPadding = atlasPadding;
    asset->m_AtlasRenderMode = renderMode;

    Ref<NuvroEngine::Texture2D> texture = New<NuvroEngine::Texture2D>(0, 0, NuvroEngine::TextureFormat(1), false);
    asset->m_AtlasTextures = ScriptRuntime::NewArray<Ref<NuvroEngine::Texture2D>>(1);
    (*asset->m_AtlasTextures)[0] = texture;

    RichShaderUtilities::GetShaderPropertyIDs();
    int32_t inset;
    Ref<NuvroEngine::Material> material;
    if ((renderMode & 0x10) != 0)
    {
        material = New<NuvroEngine::Material>(RichShaderUtilities::bitmapShader().Get());
        material->SetTexture(RichShaderUtilities::mainTextureId, texture.Get());
        material->SetFloat(RichShaderUtilities::textureWidthId, float(atlasWidth));
        material->SetFloat(RichShaderUtilities::textureHeightId, float(atlasHeight));
        inset = 0;
    }
    else
    {
        material = New<NuvroEngine::Material>(RichShaderUtilities::distanceFieldShader().Get());
        material->SetTexture(RichShaderUtilities::mainTextureId, texture.Get());
        material->SetFloat(RichShaderUtilities::textureWidthId, float(atlasWidth));
        material->SetFloat(RichShaderUtilities::textureHeightId, float(atlasHeight));
        material->SetFloat(RichShaderUtilities::gradientScaleId, float(atlasPadding + 1));
        material->SetFloat(RichShaderUtilities::regularWeightId, asset->normalStyle);
        material->SetFloat(RichShaderUtilities::boldWeightId, asset->boldStyle);
        inset = 1;
    }
    asset->m_Material = material;
    asset->m_FreeGlyphRects = New<RectList>();
    asset->m_FreeGlyphRects->Add(GlyphRect{0, 0, atlasWidth - inset, atlasHeight - inset});
    asset->m_UsedGlyphRects = New<RectList>();
    asset->LoadDefinition();
    return asset;
}

void RichFontAsset::Awake()
{
    if (m_Material && (m_Version.Get() == nullptr || m_Version->Length() == 0))
        UpgradeLegacyData();
}

void RichFontAsset::LoadDefinition()
{
    if (m_Material && (m_Version.Get() == nullptr || m_Version->Length() == 0))
    {
        // The upgrade ends with this very step, now with a version.
        UpgradeLegacyData();
        return;
    }
    RebuildLookupTables();

    CharacterLookup& lookup = *m_CharacterLookupDictionary;
    auto synthesize = [&](uint32_t unicode, GlyphMetrics metrics) -> Ref<RichCharacterEntry> {
        if (lookup.ContainsKey(unicode))
            return nullptr;
        Ref<RichCharacterEntry> entry = New<RichCharacterEntry>(unicode, ControlGlyph(metrics));
        lookup.Add(unicode, entry);
        return entry;
    };
    synthesize(9, GlyphMetrics{0, 0, 0, 0, m_FaceInfo.m_Numbers[kFaceTabWidth] * float(tabSize)});
    if (Ref<RichCharacterEntry> lineFeed = synthesize(10, GlyphMetrics{10, 0, 0, 0, 0}))
        if (!lookup.ContainsKey(13))
            lookup.Add(13, New<RichCharacterEntry>(13u, lineFeed->glyph()));
    synthesize(8203, GlyphMetrics{0, 0, 0, 0, 0});
    synthesize(8288, GlyphMetrics{0, 0, 0, 0, 0});
    Ref<RichCharacterEntry> hyphen;
    if (!lookup.ContainsKey(8209) && lookup.TryGetValue(45, &hyphen) && hyphen->glyph().Get() != nullptr)
        lookup.Add(8209, New<RichCharacterEntry>(8209u, hyphen->glyph()));

    Ref<RichCharacterEntry> capital;
    Ref<Glyph> capitalGlyph;
    if (m_FaceInfo.m_Numbers[kFaceCapLine] == 0.0f && lookup.TryGetValue(72, &capital) &&
        m_GlyphLookupDictionary->TryGetValue(capital->glyphIndex(), &capitalGlyph))
        m_FaceInfo.m_Numbers[kFaceCapLine] = capitalGlyph->metrics().m_HorizontalBearingY;
    if (m_FaceInfo.m_Numbers[kFaceScale] == 0.0f)
        m_FaceInfo.m_Numbers[kFaceScale] = 1.0f;
    if (m_FaceInfo.m_Numbers[kFaceStrikethroughOffset] == 0.0f)
        m_FaceInfo.m_Numbers[kFaceStrikethroughOffset] = m_FaceInfo.m_Numbers[kFaceCapLine] / 2.5f;

    if (m_AtlasPadding == 0 && m_Material)
    {
        RichShaderUtilities::GetShaderPropertyIDs();
        if (m_Material->HasProperty(RichShaderUtilities::gradientScaleId))
        {
            const float gradientScale = m_Material->GetFloat(RichShaderUtilities::gradientScaleId);
            // A stored scale that is no number or beyond the int range keeps padding 0.
            if (gradientScale > -2147483648.0f && gradientScale < 2147483648.0f)
                m_AtlasPadding = int32_t(gradientScale) - 1;
        }
    }
    m_HashCode = RichTextParsingUtilities::ComputeNameHash(name());
    m_MaterialHashCode = m_Material ? RichTextParsingUtilities::ComputeNameHash(m_Material->name()) : 0;
    m_IsFontAssetLookupTablesDirty = false;
}

bool RichFontAsset::IsValidStoredGlyph(const Glyph& glyph) const
{
    const int32_t textures = m_AtlasTextures.Get() != nullptr ? m_AtlasTextures->Length() : 0;
    if (glyph.m_AtlasIndex < 0 || (textures > 0 && glyph.m_AtlasIndex >= textures) || (textures == 0 && glyph.m_AtlasIndex != 0))
        return false;
    const GlyphRect& rect = glyph.m_GlyphRect;
    if (rect.m_X < 0 || rect.m_Y < 0 || rect.m_Width < 0 || rect.m_Height < 0)
        return false;
    // A sized atlas bounds every rectangle (in 64 bits, so that no sum wraps).
    if (m_AtlasWidth > 0 && int64_t(rect.m_X) + rect.m_Width > m_AtlasWidth)
        return false;
    if (m_AtlasHeight > 0 && int64_t(rect.m_Y) + rect.m_Height > m_AtlasHeight)
        return false;
    return true;
}

void RichFontAsset::RebuildLookupTables()
{
    if (m_GlyphLookupDictionary.Get() == nullptr)
        m_GlyphLookupDictionary = New<GlyphLookup>();
    else
        m_GlyphLookupDictionary->Clear();
    if (m_GlyphIndexList.Get() == nullptr)
        m_GlyphIndexList = New<List<uint32_t>>();
    else
        m_GlyphIndexList->Clear();
    if (m_GlyphTable.Get() == nullptr)
        m_GlyphTable = New<GlyphList>();
    if (m_CharacterTable.Get() == nullptr)
        m_CharacterTable = New<CharacterList>();

    for (int32_t i = 0; i < m_GlyphTable->Count(); ++i)
    {
        const Ref<Glyph>& glyph = (*m_GlyphTable)[i];
        if (glyph.Get() == nullptr || m_GlyphLookupDictionary->ContainsKey(glyph->index()))
            continue;
        if (!IsValidStoredGlyph(*glyph))
        {
            NuvroEngine::Debug::LogWarning(System::String::New("Glyph " + std::to_string(glyph->index()) + " of font asset [" + name()->ToUtf8() +
                                                              "] lies outside its atlas and is left out."),
                                           Ref<NuvroEngine::Object>(this));
            continue;
        }
        m_GlyphLookupDictionary->Add(glyph->index(), glyph);
        m_GlyphIndexList->Add(glyph->index());
    }

    if (m_CharacterLookupDictionary.Get() == nullptr)
        m_CharacterLookupDictionary = New<CharacterLookup>();
    else
        m_CharacterLookupDictionary->Clear();
    for (int32_t i = 0; i < m_CharacterTable->Count(); ++i)
    {
        const Ref<RichCharacterEntry>& entry = (*m_CharacterTable)[i];
        if (entry.Get() == nullptr)
            continue;
        if (!m_CharacterLookupDictionary->ContainsKey(entry->unicode()))
            m_CharacterLookupDictionary->Add(entry->unicode(), entry);
        Ref<Glyph> glyph;
        if (m_GlyphLookupDictionary->TryGetValue(entry->glyphIndex(), &glyph))
            entry->set_glyph(glyph);
    }

    if (m_KerningTable.Get() != nullptr && m_KerningTable->m_KerningPairs.Get() != nullptr && m_KerningTable->m_KerningPairs->Count() > 0)
        UpgradeLegacyKerning();

    if (m_FontFeatureTable.Get() == nullptr)
        m_FontFeatureTable = New<RichPairAdjustmentTable>();
    RichPairAdjustmentTable& table = *m_FontFeatureTable;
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
        if (!table.m_PairRecordLookup->ContainsKey(key))
            table.m_PairRecordLookup->Add(key, record);
    }
}

Ref<RichFontAsset::GlyphLookup> RichFontAsset::glyphLookup()
{
    if (m_GlyphLookupDictionary.Get() == nullptr)
        LoadDefinition();
    return m_GlyphLookupDictionary;
}

Ref<RichFontAsset::CharacterLookup> RichFontAsset::characterLookup()
{
    if (m_CharacterLookupDictionary.Get() == nullptr)
        LoadDefinition();
    return m_CharacterLookupDictionary;
}

Ref<NuvroEngine::Texture2D> RichFontAsset::atlasTexture()
{
    if (!m_AtlasTexture && m_AtlasTextures.Get() != nullptr && m_AtlasTextures->Length() > 0)
        m_AtlasTexture = (*m_AtlasTextures)[0];
    return m_AtlasTexture;
}

Ref<NuvroEngine::Texture2D> RichFontAsset::CurrentAtlasTexture()
{
    if (m_AtlasTextures.Get() == nullptr || m_AtlasTextureIndex < 0 || m_AtlasTextureIndex >= m_AtlasTextures->Length())
        return nullptr;
    return (*m_AtlasTextures)[m_AtlasTextureIndex];
}

bool RichFontAsset::ContainsCharacter(uint32_t unicode)
{
    return m_CharacterLookupDictionary.Get() != nullptr && m_CharacterLookupDictionary->ContainsKey(unicode);
}

bool RichFontAsset::ContainsCharacter(uint32_t unicode, bool searchFallbacks)
{
    if (m_CharacterLookupDictionary.Get() == nullptr)
    {
        LoadDefinition();
        if (m_CharacterLookupDictionary.Get() == nullptr)
            return false;
    }
    if (m_CharacterLookupDictionary->ContainsKey(unicode))
        return true;
    Ref<RichCharacterEntry> added;
    if (isDynamic() && AddDynamicCharacter(unicode, &added))
        return true;
    if (!searchFallbacks)
        return false;

    // The source asset is not marked visited: a fallback list that leads back to it asks
    // it once more.
    FallbackQuery query{unicode, {}};
    if (m_FallbackFontAssetTable.Get() != nullptr)
        for (int32_t i = 0; i < m_FallbackFontAssetTable->Count(); ++i)
        {
            Ref<RichFontAsset> fallback = (*m_FallbackFontAssetTable)[i];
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
        if (RichTextParsingUtilities::IsHighSurrogate(unit) && i + 1 < units.size() && RichTextParsingUtilities::IsLowSurrogate(units[i + 1]))
        {
            const uint32_t code = 0x10000u + ((uint32_t(unit) - 0xD800u) << 10) + (uint32_t(units[i + 1]) - 0xDC00u);
            characters.push_back({code, true, int32_t(i), 2});
            ++i;
        }
        else if (RichTextParsingUtilities::IsHighSurrogate(unit) || RichTextParsingUtilities::IsLowSurrogate(unit))
            characters.push_back({unit, false, int32_t(i), 1});
        else
            characters.push_back({unit, true, int32_t(i), 1});
    }
    return characters;
}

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

bool RichFontAsset::ContainsCharacters(Ref<System::String> text)
{
    if (m_CharacterLookupDictionary.Get() == nullptr)
        return false;
    for (const DecodedCharacter& character : Decode(*text))
        if (!character.valid || !m_CharacterLookupDictionary->ContainsKey(character.unicode))
            return false;
    return true;
}

bool RichFontAsset::ContainsCharacters(Ref<System::String> text, Ref<List<char16_t>>* missing)
{
    *missing = nullptr;
    if (m_CharacterLookupDictionary.Get() == nullptr)
        return false;
    *missing = New<List<char16_t>>();
    const std::u16string_view units = text->View();
    for (const DecodedCharacter& character : Decode(*text))
        if (!character.valid || !m_CharacterLookupDictionary->ContainsKey(character.unicode))
            for (int32_t i = 0; i < character.length; ++i)
                (*missing)->Add(units[size_t(character.start + i)]);
    return (*missing)->Count() == 0;
}

Ref<System::String> RichFontAsset::GetCharactersAsText()
{
    std::u16string text;
    for (int32_t i = 0; i < m_CharacterTable->Count(); ++i)
        if ((*m_CharacterTable)[i].Get() != nullptr)
            AppendUtf16(text, (*m_CharacterTable)[i]->unicode());
    return System::String::NewUtf16(text);
}

Ref<ScriptRuntime::Array<int32_t>> RichFontAsset::GetCharacterCodes()
{
    Ref<ScriptRuntime::Array<int32_t>> codes = ScriptRuntime::NewArray<int32_t>(m_CharacterTable->Count());
    for (int32_t i = 0; i < m_CharacterTable->Count(); ++i)
        (*codes)[i] = (*m_CharacterTable)[i].Get() != nullptr ? int32_t((*m_CharacterTable)[i]->unicode()) : 0;
    return codes;
}

namespace
{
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

NUVRO_SCRIPT_STRUCT(RichText::RichFontWeightPair, "Nuvro.RichText.dll", "RichText", "RichFontWeightPair")
{
    c.Field("regularTypeface", &RichFontWeightPair::regularTypeface);
    c.Field("italicTypeface", &RichFontWeightPair::italicTypeface);
}

NUVRO_SCRIPT_STRUCT(RichText::RichLegacyFaceInfo, "Nuvro.RichText.dll", "RichText", "FaceInfo_Legacy")
{
    c.Field("Name", &RichLegacyFaceInfo::Name);
    c.Field("PointSize", &RichLegacyFaceInfo::PointSize);
    c.Field("Scale", &RichLegacyFaceInfo::Scale);
    c.Field("CharacterCount", &RichLegacyFaceInfo::CharacterCount);
    c.Field("LineHeight", &RichLegacyFaceInfo::LineHeight);
    c.Field("Baseline", &RichLegacyFaceInfo::Baseline);
    c.Field("Ascender", &RichLegacyFaceInfo::Ascender);
    c.Field("CapHeight", &RichLegacyFaceInfo::CapHeight);
    c.Field("Descender", &RichLegacyFaceInfo::Descender);
    c.Field("CenterLine", &RichLegacyFaceInfo::CenterLine);
    c.Field("SuperscriptOffset", &RichLegacyFaceInfo::SuperscriptOffset);
    c.Field("SubscriptOffset", &RichLegacyFaceInfo::SubscriptOffset);
    c.Field("SubSize", &RichLegacyFaceInfo::SubSize);
    c.Field("Underline", &RichLegacyFaceInfo::Underline);
    c.Field("UnderlineThickness", &RichLegacyFaceInfo::UnderlineThickness);
    c.Field("strikethrough", &RichLegacyFaceInfo::strikethrough);
    c.Field("strikethroughThickness", &RichLegacyFaceInfo::strikethroughThickness);
    c.Field("TabWidth", &RichLegacyFaceInfo::TabWidth);
    c.Field("Padding", &RichLegacyFaceInfo::Padding);
    c.Field("AtlasWidth", &RichLegacyFaceInfo::AtlasWidth);
    c.Field("AtlasHeight", &RichLegacyFaceInfo::AtlasHeight);
}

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

NUVRO_SCRIPT_CLASS(RichText::RichFontAsset, RichText::RichAssetBase, "Nuvro.RichText.dll", "RichText", "RichFontAsset")
{
    c.Field("m_Version", &RichFontAsset::m_Version);
    c.Field("m_SourceFontFileGUID", &RichFontAsset::m_SourceFontFileGUID);
    c.Field("m_SourceFontFile", &RichFontAsset::m_SourceFontFile);
    c.Field("m_AtlasPopulationMode", &RichFontAsset::m_AtlasPopulationMode);
    c.Field("m_FaceInfo", &RichFontAsset::m_FaceInfo);
    c.Field("m_GlyphTable", &RichFontAsset::m_GlyphTable);
    c.Field("m_GlyphLookupDictionary", &RichFontAsset::m_GlyphLookupDictionary);
    c.Field("m_CharacterTable", &RichFontAsset::m_CharacterTable);
    c.Field("m_CharacterLookupDictionary", &RichFontAsset::m_CharacterLookupDictionary);
    c.Field("m_AtlasTexture", &RichFontAsset::m_AtlasTexture);
    c.Field("m_AtlasTextures", &RichFontAsset::m_AtlasTextures);
    c.Field("m_AtlasTextureIndex", &RichFontAsset::m_AtlasTextureIndex);
    c.Field("m_UsedGlyphRects", &RichFontAsset::m_UsedGlyphRects);
    c.Field("m_FreeGlyphRects", &RichFontAsset::m_FreeGlyphRects);
    c.Field("m_fontInfo", &RichFontAsset::m_fontInfo);
    c.Field("atlas", &RichFontAsset::atlas);
    c.Field("m_AtlasWidth", &RichFontAsset::m_AtlasWidth);
    c.Field("m_AtlasHeight", &RichFontAsset::m_AtlasHeight);
    c.Field("m_AtlasPadding", &RichFontAsset::m_AtlasPadding);
    c.Field("m_AtlasRenderMode", &RichFontAsset::m_AtlasRenderMode);
    c.Field("m_glyphInfoList", &RichFontAsset::m_glyphInfoList);
    c.Field("m_KerningTable", &RichFontAsset::m_KerningTable);
    c.Field("m_FontFeatureTable", &RichFontAsset::m_FontFeatureTable);
    c.Field("fallbackFontAssets", &RichFontAsset::fallbackFontAssets);
    c.Field("m_FallbackFontAssetTable", &RichFontAsset::m_FallbackFontAssetTable);
    c.Field("m_CreationSettings", &RichFontAsset::m_CreationSettings);
    c.Field("m_FontWeightTable", &RichFontAsset::m_FontWeightTable);
    c.Field("fontWeights", &RichFontAsset::fontWeights);
    c.Field("normalStyle", &RichFontAsset::normalStyle);
    c.Field("normalSpacingOffset", &RichFontAsset::normalSpacingOffset);
    c.Field("boldStyle", &RichFontAsset::boldStyle);
    c.Field("boldSpacing", &RichFontAsset::boldSpacing);
    c.Field("italicStyle", &RichFontAsset::italicStyle);
    c.Field("tabSize", &RichFontAsset::tabSize);
    c.Field("m_IsFontAssetLookupTablesDirty", &RichFontAsset::m_IsFontAssetLookupTablesDirty);
    c.Field("m_GlyphsToRender", &RichFontAsset::m_GlyphsToRender);
    c.Field("m_GlyphsRendered", &RichFontAsset::m_GlyphsRendered);
    c.Field("m_GlyphsToPack", &RichFontAsset::m_GlyphsToPack);
    c.Field("m_GlyphIndexList", &RichFontAsset::m_GlyphIndexList);
    c.Field("m_CharactersToAdd", &RichFontAsset::m_CharactersToAdd);
    c.Method("LoadDefinition", &RichFontAsset::LoadDefinition);
    c.Method("ReadFontAssetDefinition", &RichFontAsset::LoadDefinition);
    c.Method("Awake", &RichFontAsset::Awake);
    c.Method("SortGlyphAndCharacterTables", &RichFontAsset::SortTables);
    c.Method("ClearFontAssetData", &RichFontAsset::ClearAtlasData);
}
