/*
 * Resolves a code point to a character entry and the font asset that owns it, loading an asset's
 * lookups on demand. One search recurses through SearchStep and may add glyphs to dynamic atlases;
 * the other recurses through LookupStep and reads only the character lookups. Each recursion marks
 * the fallbacks it enters in its own file-level list, which the public entry points clear and the
 * recursive steps must not. The two fetch functions do no searching: they make the asset's source
 * font the font engine's current face and read a glyph from it.
 */
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"

namespace RichText
{
using NuvroEngine::TextCore::Glyph;
using NuvroEngine::TextCore::LowLevel::FontEngineCalls;
using NuvroEngine::TextCore::LowLevel::GlyphLoadFlags;
using NuvroEngine::TextCore::LowLevel::GlyphMarshallingStruct;
using ScriptRuntime::Ref;

namespace
{
// Font assets already searched in the current search, by identity (a live engine object
// is one script object for its whole life, as its instance id is one number). Fallback
// graphs are small, so a reused list beats a hash set that allocates a node per visit.
class VisitedSet
{
public:
    // Keeps the vector's capacity, so later searches reuse the storage.
    void clear() { m_Assets.clear(); }
    // False when the asset was visited already.
    bool insert(const RichFontAsset* asset)
    {
        if (std::find(m_Assets.begin(), m_Assets.end(), asset) != m_Assets.end())
            return false;
        m_Assets.push_back(asset);
        return true;
    }

private:
    // Plain pointers that keep no asset alive. They are compared and never dereferenced, and they
    // stay in the list after a search until the next clear.
    std::vector<const RichFontAsset*> m_Assets;
};

VisitedSet s_VisitedAssetIds;
VisitedSet s_VisitedLookupIds;
// Set once InitializeFontEngine has returned 0; after a failure it stays false, so the next face
// load tries again.
bool s_FontEngineReady = false;

// A script object can outlast its engine object, and its m_CachedPtr is then null. Such a
// reference counts as missing, like a null one.
bool LiveAsset(const NuvroEngine::Object* object)
{
    return object != nullptr && object->m_CachedPtr != nullptr;
}

void EnsureLookups(RichFontAsset& asset)
{
    // Only a null lookup triggers the load. Callers dereference m_CharacterLookup right after this
    // call.
    if (asset.m_CharacterLookup.Get() == nullptr)
        asset.LoadDefinition();
}

// The character from the asset's lookup, or one its dynamic atlas adds now.
Ref<RichCharacterEntry> FromAsset(RichFontAsset& asset, uint32_t unicode)
{
    EnsureLookups(asset);
    Ref<RichCharacterEntry> entry;
    if (asset.m_CharacterLookup->TryGetValue(unicode, &entry))
        return entry;
    // The lookup comes first, so a character that was added earlier is not rendered again. A
    // static asset stops here with null.
    if (asset.isDynamic() && asset.AddDynamicCharacter(unicode, &entry))
        return entry;
    return nullptr;
}

GlyphLoadFlags LoadFlagsOf(const RichFontAsset& asset)
{
    // Mode 4122 has bit 8 set and loads with flags 4; mode 4165 does not and loads with flags 6.
    return (asset.m_RasterMode & 8) != 0 ? GlyphLoadFlags(4) : GlyphLoadFlags(6);
}

// The engine calls that follow take no font and answer for the current face, so this must run
// before them.
void LoadFaceOf(RichFontAsset& asset)
{
    FontEngineCalls& engine = FontEngineCalls::Current();
    if (!s_FontEngineReady && engine.InitializeFontEngine() == 0)
        s_FontEngineReady = true;
    engine.LoadFontFace(asset.m_SourceFont, asset.m_FaceInfo.m_PointSize);
}
} // namespace

void RichFontAssetSearch::ResetStatics()
{
    // Covers the list of RichFallbackLookup too, which has no reset of its own.
    s_VisitedAssetIds.clear();
    s_VisitedLookupIds.clear();
    s_FontEngineReady = false;
}

Ref<RichCharacterEntry> RichFontAssetSearch::FindCharacter(uint32_t unicode, Ref<RichFontAsset> sourceFontAsset, bool includeFallbacks, int32_t fontStyle,
                                                           int32_t fontWeight, bool* isAlternativeTypeface, Ref<RichFontAsset>* fontAsset)
{
    if (includeFallbacks)
        s_VisitedAssetIds.clear();
    return SearchStep(unicode, sourceFontAsset, includeFallbacks, fontStyle, fontWeight, isAlternativeTypeface, fontAsset);
}

// Every level resets both outputs, so nothing from a failed branch reaches the next one. After a
// miss *fontAsset can still name the alternative typeface that was tried, so the returned entry
// alone tells whether the search succeeded.
Ref<RichCharacterEntry> RichFontAssetSearch::SearchStep(uint32_t unicode, const Ref<RichFontAsset>& asset, bool includeFallbacks, int32_t fontStyle,
                                                        int32_t fontWeight, bool* isAlternativeTypeface, Ref<RichFontAsset>* fontAsset)
{
    *fontAsset = nullptr;
    *isAlternativeTypeface = false;
    if (asset.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();

    const bool italic = (fontStyle & kItalicStyle) != 0;
    if (fontWeight != 400 || italic)
    {
        // A weight of 700 takes slot 7. One that is not a whole hundred from 100 to 900, such as
        // 450, takes slot 4.
        const int32_t index = fontWeight % 100 == 0 && fontWeight >= 100 && fontWeight <= 900 ? fontWeight / 100 : 4;
        Ref<RichFontAsset> alternative;
        if (asset->m_WeightVariants.Get() != nullptr && index < asset->m_WeightVariants->Length())
        {
            const RichFontWeightPair& pair = (*asset->m_WeightVariants)[index];
            alternative = italic ? pair.italicTypeface : pair.regularTypeface;
        }
        *fontAsset = alternative;
        // Only the alternative's own characters are tried; its weight table and fallbacks play no
        // part.
        if (LiveAsset(alternative.Get()))
            if (Ref<RichCharacterEntry> entry = FromAsset(*alternative, unicode))
            {
                *isAlternativeTypeface = true;
                return entry;
            }
    }

    if (Ref<RichCharacterEntry> entry = FromAsset(*asset, unicode))
    {
        *fontAsset = asset;
        return entry;
    }
    if (!includeFallbacks || asset->m_FallbackFonts.Get() == nullptr)
        return nullptr;
    for (int32_t i = 0; i < asset->m_FallbackFonts->Count(); ++i)
    {
        Ref<RichFontAsset> fallback = (*asset->m_FallbackFonts)[i];
        if (!LiveAsset(fallback.Get()))
            continue;
        // Marked before it is searched: with A falling back to B, B to C and C to B, the second
        // visit to B is skipped and the recursion ends.
        if (!s_VisitedAssetIds.insert(fallback.Get()))
            continue;
        // Style and weight are passed down, so a fallback's own bold or italic typeface is
        // preferred to the fallback itself.
        if (Ref<RichCharacterEntry> entry = SearchStep(unicode, fallback, true, fontStyle, fontWeight, isAlternativeTypeface, fontAsset))
            return entry;
    }
    return nullptr;
}

Ref<RichCharacterEntry> RichFontAssetSearch::FindCharacterInList(uint32_t unicode, Ref<FontList> fontAssets, bool includeFallbacks, int32_t fontStyle,
                                                                 int32_t fontWeight, bool* isAlternativeTypeface, Ref<RichFontAsset>* fontAsset)
{
    *isAlternativeTypeface = false;
    if (fontAssets.Get() != nullptr && fontAssets->Count() > 0)
    {
        // Cleared once for the whole list, so a fallback shared by two entries is searched for the
        // first of them only.
        if (includeFallbacks)
            s_VisitedAssetIds.clear();
        for (int32_t i = 0; i < fontAssets->Count(); ++i)
        {
            Ref<RichFontAsset> asset = (*fontAssets)[i];
            if (!LiveAsset(asset.Get()))
                continue;
            if (Ref<RichCharacterEntry> entry = SearchStep(unicode, asset, includeFallbacks, fontStyle, fontWeight, isAlternativeTypeface, fontAsset))
                return entry;
        }
    }
    *fontAsset = nullptr;
    return nullptr;
}

bool RichFontAssetSearch::FetchCharacterFromFace(uint32_t unicode, Ref<RichFontAsset> fontAsset, Ref<RichCharacterEntry>* character)
{
    *character = nullptr;
    LoadFaceOf(*fontAsset);
    FontEngineCalls& engine = FontEngineCalls::Current();
    const uint32_t glyphIndex = engine.GetGlyphIndex(unicode);
    Ref<Glyph> glyph;
    // A glyph the asset already has is shared, so code points with the same glyph index get one
    // glyph object.
    if (!fontAsset->glyphLookup()->TryGetValue(glyphIndex, &glyph))
    {
        GlyphMarshallingStruct fetched{};
        if (!engine.TryGetGlyphWithUnicodeValue(unicode, LoadFlagsOf(*fontAsset), &fetched))
            return false;
        glyph = NewRichGlyph(fetched);
    }
    *character = fontAsset->AddCharacterWithGlyph(unicode, glyph);
    return true;
}

// Does not consult the asset's tables: each success makes a new glyph object, and the asset does
// not get it here.
bool RichFontAssetSearch::FetchGlyphFromFace(uint32_t glyphIndex, Ref<RichFontAsset> fontAsset, Ref<Glyph>* glyph)
{
    *glyph = nullptr;
    LoadFaceOf(*fontAsset);
    GlyphMarshallingStruct fetched{};
    if (!FontEngineCalls::Current().TryGetGlyphWithIndexValue(glyphIndex, LoadFlagsOf(*fontAsset), &fetched))
        return false;
    *glyph = NewRichGlyph(fetched);
    return true;
}

Ref<RichFontAsset> RichFallbackLookup::FindAssetWithCharacter(Ref<RichFontAsset> fontAsset, uint32_t unicode, Ref<RichCharacterEntry>* character)
{
    s_VisitedLookupIds.clear();
    return LookupStep(fontAsset, unicode, character);
}

// Takes no weight or style and adds nothing to a dynamic atlas, so a character not yet in a lookup
// is not found.
Ref<RichFontAsset> RichFallbackLookup::LookupStep(const Ref<RichFontAsset>& fontAsset, uint32_t unicode, Ref<RichCharacterEntry>* character)
{
    *character = nullptr;
    if (!LiveAsset(fontAsset.Get()))
        return nullptr;
    EnsureLookups(*fontAsset);
    if (fontAsset->m_CharacterLookup->TryGetValue(unicode, character))
        return fontAsset;
    if (fontAsset->m_FallbackFonts.Get() == nullptr)
        return nullptr;
    for (int32_t i = 0; i < fontAsset->m_FallbackFonts->Count(); ++i)
    {
        Ref<RichFontAsset> fallback = (*fontAsset->m_FallbackFonts)[i];
        if (!LiveAsset(fallback.Get()) || !s_VisitedLookupIds.insert(fallback.Get()))
            continue;
        Ref<RichFontAsset> found = LookupStep(fallback, unicode, character);
        if (LiveAsset(found.Get()))
            return found;
    }
    return nullptr;
}

Ref<RichFontAsset> RichFallbackLookup::FindAssetWithCharacterInList(Ref<RichFontAsset::FontList> fontAssets, uint32_t unicode,
                                                                    Ref<RichCharacterEntry>* character)
{
    *character = nullptr;
    if (fontAssets.Get() == nullptr || fontAssets->Count() == 0)
        return nullptr;
    s_VisitedLookupIds.clear();
    for (int32_t i = 0; i < fontAssets->Count(); ++i)
    {
        // Null and destroyed entries need no check here, because LookupStep answers null for them.
        Ref<RichFontAsset> found = LookupStep((*fontAssets)[i], unicode, character);
        if (LiveAsset(found.Get()))
            return found;
    }
    return nullptr;
}
} // namespace RichText

NUVRO_SCRIPT_CLASS(RichText::RichFontAssetSearch, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichFontAssetSearch") {}
NUVRO_SCRIPT_CLASS(RichText::RichFallbackLookup, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichFallbackLookup") {}
