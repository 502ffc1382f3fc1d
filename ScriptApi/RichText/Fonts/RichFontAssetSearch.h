#pragma once
// Finding the character of a code point across font assets: the source asset's
// alternative typeface for the weight and italic style, the source itself, then its
// fallbacks depth first, adding glyphs to dynamic atlases on the way; and an older
// lookup-only search. Both visit each font asset once per top-level search, so cyclic
// fallback lists end. Main thread only.

#include <cstdint>

#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

namespace RichText
{
class RichFontAssetSearch : public ScriptRuntime::Object
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using FontList = RichFontAsset::FontList;

    static constexpr int32_t kItalicStyle = 2;

    static Ref<RichCharacterEntry> FindCharacter(uint32_t unicode, Ref<RichFontAsset> sourceFontAsset, bool includeFallbacks, int32_t fontStyle,
                                                 int32_t fontWeight, bool* isAlternativeTypeface, Ref<RichFontAsset>* fontAsset);
    static Ref<RichCharacterEntry> FindCharacterInList(uint32_t unicode, Ref<FontList> fontAssets, bool includeFallbacks, int32_t fontStyle,
                                                       int32_t fontWeight, bool* isAlternativeTypeface, Ref<RichFontAsset>* fontAsset);
    static bool FetchCharacterFromFace(uint32_t unicode, Ref<RichFontAsset> fontAsset, Ref<RichCharacterEntry>* character);
    static bool FetchGlyphFromFace(uint32_t glyphIndex, Ref<RichFontAsset> fontAsset, Ref<NuvroEngine::TextCore::Glyph>* glyph);
    // Forgets the visited set and the engine's readiness (a restarted runtime).
    static void ResetStatics();

private:
    static Ref<RichCharacterEntry> SearchStep(uint32_t unicode, const Ref<RichFontAsset>& asset, bool includeFallbacks, int32_t fontStyle,
                                              int32_t fontWeight, bool* isAlternativeTypeface, Ref<RichFontAsset>* fontAsset);
};

class RichFallbackLookup : public ScriptRuntime::Object
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    static Ref<RichFontAsset> FindAssetWithCharacter(Ref<RichFontAsset> fontAsset, uint32_t unicode, Ref<RichCharacterEntry>* character);
    static Ref<RichFontAsset> FindAssetWithCharacterInList(Ref<RichFontAsset::FontList> fontAssets, uint32_t unicode, Ref<RichCharacterEntry>* character);

private:
    static Ref<RichFontAsset> LookupStep(const Ref<RichFontAsset>& fontAsset, uint32_t unicode, Ref<RichCharacterEntry>* character);
};
} // namespace RichText
