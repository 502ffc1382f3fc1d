// The conversion of font assets written in the older layout: the face record, the single
// atlas, the glyph list with code points and top-down rectangles, weights and fallbacks
// move into the current fields once per load; older kerning pairs keyed by code points
// become glyph pair records. Stored numbers that are no finite value in the int range
// are refused with a warning instead of converted.

#include <cmath>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

namespace RichText
{
using NuvroEngine::TextCore::Glyph;
using NuvroEngine::TextCore::GlyphMetrics;
using NuvroEngine::TextCore::GlyphRect;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
// Truncation toward zero of a stored number; false for NaN, infinities and values
// beyond the int range.
bool Truncate(float value, int32_t* result)
{
    // Tested before the cast, because converting a float outside the int range is undefined in
    // C++. The upper bound is 2 to the power of 31, the first value that no longer fits.
    if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f)
        return false;
    *result = int32_t(value);
    // On false the result is left untouched, which TruncateOrZero relies on.
    return true;
}

// Only reports; the caller decides what takes the place of the refused value. The asset goes along
// as the context object of the message.
void Refuse(RichFontAsset& asset, const std::string& what)
{
    NuvroEngine::Debug::LogWarning(System::String::New("Font asset [" + asset.name()->ToUtf8() + "] holds an unusable " + what + "; it is left out."),
                                   Ref<NuvroEngine::Object>(&asset));
}

// 36.8 becomes 36; NaN becomes 0 with a warning, and the conversion goes on.
int32_t TruncateOrZero(RichFontAsset& asset, float value, const char* what)
{
    int32_t result = 0;
    if (!Truncate(value, &result))
        Refuse(asset, what);
    return result;
}
} // namespace

// Fills the current fields from the older ones in an order that matters: the face numbers and the
// atlas size come before the glyphs, which use them, and LoadDefinition comes last, when the
// tables are complete.
void RichFontAsset::UpgradeLegacyData()
{
    m_Version = System::String::New(kVersion);
    NuvroEngine::Debug::Log(System::String::New("Upgrading font asset [" + name()->ToUtf8() + "] to version " + std::string(kVersion) + "."),
                            Ref<NuvroEngine::Object>(this));

    const RichLegacyFaceInfo& legacy = m_LegacyFaceInfo;
    m_FaceInfo.m_FamilyName = legacy.faceName;
    m_FaceInfo.m_StyleName = System::String::Empty();
    m_FaceInfo.m_PointSize = TruncateOrZero(*this, legacy.pointSize, "point size");
    float* numbers = m_FaceInfo.m_Numbers;
    numbers[kFaceScale] = legacy.scale;
    numbers[kFaceLineHeight] = legacy.lineHeight;
    numbers[kFaceBaseline] = legacy.baseline;
    numbers[kFaceAscentLine] = legacy.ascender;
    numbers[kFaceCapLine] = legacy.capHeight;
    numbers[kFaceMeanLine] = legacy.centerLine;
    numbers[kFaceDescentLine] = legacy.descender;
    numbers[kFaceSuperscriptOffset] = legacy.superscriptOffset;
    numbers[kFaceSubscriptOffset] = legacy.subscriptOffset;
    // The older record has one script size, which serves both superscript and subscript.
    numbers[kFaceSuperscriptSize] = legacy.scriptSize;
    numbers[kFaceSubscriptSize] = legacy.scriptSize;
    numbers[kFaceUnderlineOffset] = legacy.underlineOffset;
    numbers[kFaceUnderlineThickness] = legacy.underlineThickness;
    numbers[kFaceStrikethroughOffset] = legacy.strikethroughOffset;
    numbers[kFaceStrikethroughThickness] = legacy.strikethroughThickness;
    numbers[kFaceTabWidth] = legacy.tabWidth;

    // Guarantees a slot for the single older atlas. A longer array is kept, and only its first
    // element is replaced.
    if (m_AtlasTextures.Get() == nullptr || m_AtlasTextures->Length() == 0)
        m_AtlasTextures = ScriptRuntime::NewArray<Ref<NuvroEngine::Texture2D>>(1);
    (*m_AtlasTextures)[0] = m_LegacyAtlasTexture;
    m_AtlasWidth = TruncateOrZero(*this, legacy.atlasWidth, "atlas width");
    // Must be set before the glyph loop, which turns the rectangles over with it.
    m_AtlasHeight = TruncateOrZero(*this, legacy.atlasHeight, "atlas height");
    m_AtlasPadding = TruncateOrZero(*this, legacy.padding, "padding");

    // A mode not listed, such as 4 or 5, leaves the raster mode as it was.
    switch (m_BuildSettings.renderMode)
    {
    case 0: m_RasterMode = 4121; break;
    case 1: m_RasterMode = 4117; break;
    case 2: m_RasterMode = 4122; break;
    case 3: m_RasterMode = 4118; break;
    case 6: m_RasterMode = 16426; break;
    case 7: m_RasterMode = 32810; break;
    default: break;
    }

    // Only entries 4 and 7 are carried over, each if both arrays reach that far: an older array of
    // five entries gives 4 but not 7.
    if (m_LegacyFontWeights.Get() != nullptr && m_WeightVariants.Get() != nullptr)
        for (int32_t index : {4, 7})
            if (index < m_LegacyFontWeights->Length() && index < m_WeightVariants->Length())
                (*m_WeightVariants)[index] = (*m_LegacyFontWeights)[index];

    if (m_LegacyFallbackFontAssets.Get() != nullptr && m_LegacyFallbackFontAssets->Count() > 0)
    {
        if (m_FallbackFonts.Get() == nullptr)
        {
            m_FallbackFonts = New<FontList>();
            m_FallbackFonts->set_Capacity(m_LegacyFallbackFontAssets->Count());
        }
        // Appends to whatever the list already holds, in the older order.
        for (int32_t i = 0; i < m_LegacyFallbackFontAssets->Count(); ++i)
            m_FallbackFonts->Add((*m_LegacyFallbackFontAssets)[i]);
    }

    m_SourceFontId = m_BuildSettings.sourceFontFileGUID;

    // Emptied first, so that entries already in the tables do not mix with the converted ones.
    m_GlyphTable->Clear();
    m_CharacterTable->Clear();
    bool hasSpace = false;
    if (m_LegacyGlyphList.Get() != nullptr)
    {
        uint32_t number = 0;
        for (int32_t i = 0; i < m_LegacyGlyphList->Count(); ++i)
        {
            const Ref<RichLegacyGlyph>& legacyGlyph = (*m_LegacyGlyphList)[i];
            if (legacyGlyph.Get() == nullptr)
                continue;
            // Numbers start at 1, which leaves 0 for the added space. A null entry uses no number
            // but a refused one does: good, refused, good gives 1 and 3.
            ++number;
            int32_t x = 0;
            int32_t top = 0;
            int32_t width = 0;
            int32_t height = 0;
            // Adding 0.5 turns truncation into rounding for positive values. Despite its name, top
            // is the lower edge measured from the top of the atlas: y 10 and height 20.2 give 30.
            if (!Truncate(legacyGlyph->x, &x) || !Truncate(legacyGlyph->y + legacyGlyph->height + 0.5f, &top) ||
                !Truncate(legacyGlyph->width + 0.5f, &width) || !Truncate(legacyGlyph->height + 0.5f, &height))
            {
                Refuse(*this, "rectangle of character " + std::to_string(legacyGlyph->id));
                continue;
            }
            // Set only after the rectangle has been accepted, so a refused space is replaced by
            // the added one below.
            if (legacyGlyph->id == 32)
                hasSpace = true;
            Ref<Glyph> glyph = New<Glyph>();
            // The rectangle moves from top-down to bottom-up: in an atlas 512 high, a lower edge
            // at 30 becomes y 482. The 64-bit subtraction keeps a large negative edge from
            // overflowing. The metrics stay unrounded.
            glyph->ctor(number, GlyphMetrics{legacyGlyph->width, legacyGlyph->height, legacyGlyph->xOffset, legacyGlyph->yOffset, legacyGlyph->xAdvance},
                        GlyphRect{x, int32_t(int64_t(m_AtlasHeight) - top), width, height}, legacyGlyph->scale, 0);
            m_GlyphTable->Add(glyph);
            m_CharacterTable->Add(New<RichCharacterEntry>(uint32_t(legacyGlyph->id), glyph));
        }
    }
    if (!hasSpace)
    {
        NuvroEngine::Debug::Log(System::String::New("Font asset [" + name()->ToUtf8() + "] had no space character; one was added."));
        Ref<Glyph> space = New<Glyph>();
        // The advance is a fifth of the ascent line, so an ascent of 40 gives a space 8 wide; the
        // empty rectangle takes no atlas room.
        space->ctor(0, GlyphMetrics{0, 0, 0, 0, m_FaceInfo.m_Numbers[kFaceAscentLine] / 5.0f}, GlyphRect{0, 0, 0, 0}, 1.0f, 0);
        m_GlyphTable->Add(space);
        m_CharacterTable->Add(New<RichCharacterEntry>(32u, space));
    }
    LoadDefinition();
}

// Needs the older table with its pair list and a filled character lookup, since code points are
// turned into glyph indices through it.
void RichFontAsset::UpgradeLegacyKerning()
{
    NuvroEngine::Debug::Log(System::String::New("Converting the kerning pairs of font asset [" + name()->ToUtf8() + "]."), Ref<NuvroEngine::Object>(this));
    if (m_PairAdjustmentTable.Get() == nullptr)
        m_PairAdjustmentTable = New<RichPairAdjustmentTable>();
    const RichKerningTable::PairList& pairs = *m_LegacyKerningTable->m_KerningPairs;
    Ref<RichPairAdjustmentTable::RecordList> records = New<RichPairAdjustmentTable::RecordList>();
    records->set_Capacity(pairs.Count());
    // A code point the asset does not hold gives index 0, and its pair is still converted.
    auto indexOf = [this](uint32_t unicode) -> uint32_t {
        Ref<RichCharacterEntry> entry;
        return m_CharacterLookup->TryGetValue(unicode, &entry) ? entry->glyphIndex() : 0u;
    };
    for (int32_t i = 0; i < pairs.Count(); ++i)
    {
        const Ref<RichKerningPair>& pair = const_cast<RichKerningTable::PairList&>(pairs)[i];
        if (pair.Get() == nullptr)
            continue;
        const RichLegacyValueRecord& first = pair->m_FirstPairAdjustments;
        const RichLegacyValueRecord& second = pair->m_SecondPairAdjustments;
        records->Add(New<RichGlyphPairAdjustmentRecord>(
            RichGlyphAdjustmentRecord{indexOf(pair->m_FirstCharacter), {first.m_XPlacement, first.m_YPlacement, first.m_XAdvance, first.m_YAdvance}},
            RichGlyphAdjustmentRecord{indexOf(pair->m_SecondCharacter), {second.m_XPlacement, second.m_YPlacement, second.m_XAdvance, second.m_YAdvance}}));
    }
    // Replaces the record list as a whole, so records the table held before are dropped.
    m_PairAdjustmentTable->m_PairRecords = records;
    // The reference pairs points into this list and must not be used from here on.
    m_LegacyKerningTable->m_KerningPairs = nullptr;
    m_LegacyKerningTable = nullptr;
}
} // namespace RichText
