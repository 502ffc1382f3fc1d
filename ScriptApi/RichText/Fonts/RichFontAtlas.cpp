// The dynamic atlas of a font asset: characters and glyphs of the source font added on
// demand, queued glyphs rendered in one pass, pair adjustments of the added glyphs and
// the clearing of the atlas. A full atlas makes an addition fail; nothing is evicted.

#include <algorithm>
#include <bit>
#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"

namespace RichText
{
using NuvroEngine::TextCore::Glyph;
using NuvroEngine::TextCore::GlyphRect;
using NuvroEngine::TextCore::LowLevel::FontEngineCalls;
using NuvroEngine::TextCore::LowLevel::GlyphMarshallingStruct;
using NuvroEngine::TextCore::LowLevel::GlyphPackingMode;
using NuvroEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord;
using NuvroEngine::TextCore::LowLevel::GlyphRenderMode;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
// Carries the glyph's present rectangle and atlas index by value, so the engine works on a copy; a
// caller that wants a rectangle chosen by the engine has to write it back, as
// AddCharacterWithGlyph does.
GlyphMarshallingStruct ToEngine(const Glyph& glyph)
{
    return {glyph.m_Index, glyph.m_Metrics, glyph.m_GlyphRect, glyph.m_Scale, glyph.m_AtlasIndex};
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}
} // namespace

// A missing lookup counts as "not present", so this can be asked before the lookups exist.
// AddCharacterEntry makes no such test and needs them built first.
bool RichFontAsset::IsPresent(uint32_t unicode)
{
    return m_CharacterLookup.Get() != nullptr && m_CharacterLookup->ContainsKey(unicode);
}

// The table takes every entry, while the lookup keeps the first one for a code. A second entry
// with the same code therefore adds a row that lookups never return, so callers should test for
// the code beforehand.
void RichFontAsset::AddCharacterEntry(const Ref<RichCharacterEntry>& entry)
{
    m_CharacterTable->Add(entry);
    if (!m_CharacterLookup->ContainsKey(entry->unicode()))
        m_CharacterLookup->Add(entry->unicode(), entry);
}

// Follows the same rule as AddCharacterEntry: the table grows on each call, and the lookup stays
// with the first glyph registered under an index.
void RichFontAsset::AddGlyph(const Ref<Glyph>& glyph)
{
    m_GlyphTable->Add(glyph);
    if (!m_GlyphLookup->ContainsKey(glyph->index()))
        m_GlyphLookup->Add(glyph->index(), glyph);
}

// Brings a 0-sized texture to the full atlas size and resets it before anything is drawn.
// ClearAtlasData(true) leaves such a texture behind, and the next addition regrows it here. A
// texture with both sides above zero passes through untouched, keeping the glyphs already in it.
void RichFontAsset::PrepareAtlasTexture(const Ref<NuvroEngine::Texture2D>& texture)
{
    if (texture->width() == 0 || texture->height() == 0)
    {
        texture->Resize(m_AtlasWidth, m_AtlasHeight);
        FontEngineCalls::Current().ResetAtlasTexture(texture);
    }
}

// Resolves one code to a glyph, reusing a known glyph or packing a new one, and hands back the
// entry. On each failure `*character` stays null and no entry is registered. Presence of the code
// is not tested here, so a repeated call for the same code would append a second row to the
// character table.
bool RichFontAsset::AddDynamicCharacter(uint32_t unicode, Ref<RichCharacterEntry>* character)
{
    *character = nullptr;
    FontEngineCalls& engine = FontEngineCalls::Current();
    if (engine.LoadFontFace(m_SourceFont, m_FaceInfo.m_PointSize) != 0)
        return false;
    const uint32_t glyphIndex = engine.GetGlyphIndex(unicode);
    // Index 0 is the font's missing-glyph slot, so it means the face has no glyph for this code.
    if (glyphIndex == 0)
        return false;
    // The result is dropped; the call is made for its effect, ahead of the direct use of the
    // lookups below.
    characterLookup();

    Ref<Glyph> glyph;
    // Several codes can map to one glyph. The second code then gets its own entry on the shared
    // glyph and takes no atlas space.
    if (m_GlyphLookup->TryGetValue(glyphIndex, &glyph))
    {
        *character = New<RichCharacterEntry>(unicode, glyph);
        AddCharacterEntry(*character);
        if (RichTextSettings::refreshPairAdjustmentsOnAdd())
            RefreshPairAdjustments();
        return true;
    }

    Ref<NuvroEngine::Texture2D> texture = CurrentAtlasTexture();
    if (!texture)
        return false;
    if (texture->width() == 0 || texture->height() == 0)
    {
        // Tested before PrepareAtlasTexture, so a texture that cannot be written is neither
        // resized nor reset.
        if (!texture->isReadable())
        {
            NuvroEngine::Debug::LogWarning(Text("Unable to add the requested character to font asset [" + name()->ToUtf8() + "]'s atlas texture [" +
                                                texture->name()->ToUtf8() + "]: the texture is not readable."),
                                           Ref<NuvroEngine::Object>(texture.Get()));
            return false;
        }
        PrepareAtlasTexture(texture);
    }
    glyph = AddGlyphToCurrentAtlas(glyphIndex, texture);
    if (!glyph)
        return false;
    *character = New<RichCharacterEntry>(unicode, glyph);
    AddCharacterEntry(*character);
    // Indices gathered here build up over successive calls until AddCodesToAtlas clears the list.
    // RefreshPairAdjustments reads this list, so the index must go in before the refresh below.
    m_GlyphIndices->Add(glyphIndex);
    if (RichTextSettings::refreshPairAdjustmentsOnAdd())
        RefreshPairAdjustments();
    return true;
}

// Lets the engine find room and draw in one step, using the vacant and occupied rectangle lists
// that track the atlas. When the engine refuses, for example because no room is left, null comes
// back and neither glyph table nor lookup has changed.
RichFontAsset::Ref<RichFontAsset::Glyph> RichFontAsset::AddGlyphToCurrentAtlas(uint32_t glyphIndex, const Ref<NuvroEngine::Texture2D>& texture)
{
    GlyphMarshallingStruct added{};
    if (!FontEngineCalls::Current().TryAddGlyphToTexture(glyphIndex, m_AtlasPadding, GlyphPackingMode::BestShortSideFit, m_VacantRects, m_OccupiedRects,
                                                          GlyphRenderMode(m_RasterMode), texture, &added))
        return nullptr;
    // The asset, not the engine, decides which atlas the glyph belongs to, so the index is set
    // before the glyph object is made from the structure.
    added.m_AtlasIndex = m_CurrentAtlasIndex;
    Ref<Glyph> glyph = NewRichGlyph(added);
    AddGlyph(glyph);
    return glyph;
}

// The population mode is tested first, so an empty request to a static font is reported as a
// static-mode problem. `textForm` only picks the wording for the string or the array overload.
void RichFontAsset::WarnAboutRequest(bool textForm)
{
    std::string message;
    if (!isDynamic())
        message = "Unable to add characters to font asset [" + name()->ToUtf8() + "]: its atlas population mode is static.";
    else if (textForm)
        message = "Unable to add characters to font asset [" + name()->ToUtf8() + "]: the text of characters is null or empty.";
    else
        message = "Unable to add characters to font asset [" + name()->ToUtf8() + "]: the array of characters is null or empty.";
    NuvroEngine::Debug::LogWarning(Text(message), Ref<NuvroEngine::Object>(this));
}

// Adds the codes of one request; `missing` gets the codes whose glyph was not added, and
// `anyMissing` is set when the face lacks one. False when nothing needed adding.
bool RichFontAsset::AddCodesToAtlas(const std::vector<uint32_t>& codes, std::vector<uint32_t>& missing, bool& anyMissing)
{
    FontEngineCalls& engine = FontEngineCalls::Current();
    characterLookup();
    // Both lists describe one request; leftovers from an earlier one would be packed or resolved
    // again.
    m_GlyphIndices->Clear();
    m_PendingCharacters->Clear();
    anyMissing = false;
    std::vector<uint32_t> queued;
    for (uint32_t unicode : codes)
    {
        // `queued` catches a code repeated within the request, which the lookup cannot know yet
        // because pending entries are registered only after packing.
        if (m_CharacterLookup->ContainsKey(unicode) || std::find(queued.begin(), queued.end(), unicode) != queued.end())
            continue;
        const uint32_t glyphIndex = engine.GetGlyphIndex(unicode);
        if (glyphIndex == 0)
        {
            anyMissing = true;
            missing.push_back(unicode);
            continue;
        }
        Ref<RichCharacterEntry> entry = New<RichCharacterEntry>(unicode, glyphIndex);
        Ref<Glyph> glyph;
        // A glyph already in the atlas completes its entry at once, with no pending step.
        if (m_GlyphLookup->TryGetValue(glyphIndex, &glyph))
        {
            entry->set_glyph(glyph);
            AddCharacterEntry(entry);
            continue;
        }
        // Two new codes that share a glyph, say 65 and 913 both on index 36, queue the index once
        // but leave two pending entries. Both are resolved from the same glyph after packing.
        if (!m_GlyphIndices->Contains(glyphIndex))
            m_GlyphIndices->Add(glyphIndex);
        m_PendingCharacters->Add(entry);
        queued.push_back(unicode);
    }
    // False means there was no glyph to pack, not that the tables are unchanged: codes on known
    // glyphs have received their entries in the loop above.
    if (m_GlyphIndices->Count() == 0)
        return false;

    Ref<NuvroEngine::Texture2D> texture = CurrentAtlasTexture();
    if (!texture)
    {
        // With no texture every pending code is reported as missing. The return is still true
        // because there was work to do; the callers turn the non-empty list into a failed result.
        for (int32_t i = 0; i < m_PendingCharacters->Count(); ++i)
            missing.push_back((*m_PendingCharacters)[i]->unicode());
        return true;
    }
    PrepareAtlasTexture(texture);
    std::vector<uint32_t> indices(m_GlyphIndices->begin(), m_GlyphIndices->end());
    std::vector<GlyphMarshallingStruct> glyphs;
    // All new glyphs go to the engine in a single call. It may succeed in part, so the glyphs it
    // returned are registered even when the result is false.
    const bool allAdded = engine.TryAddGlyphsToTexture(indices, m_AtlasPadding, GlyphPackingMode::BestShortSideFit, m_VacantRects, m_OccupiedRects,
                                                       GlyphRenderMode(m_RasterMode), texture, glyphs);
    if (!allAdded)
        anyMissing = true;
    for (GlyphMarshallingStruct& added : glyphs)
    {
        added.m_AtlasIndex = m_CurrentAtlasIndex;
        AddGlyph(NewRichGlyph(added));
    }
    // Runs after the new glyphs are in the lookup, since that is how a pending entry learns
    // whether its glyph found room. Entries without one are never registered, so a later request
    // can try them again.
    for (int32_t i = 0; i < m_PendingCharacters->Count(); ++i)
    {
        const Ref<RichCharacterEntry>& entry = (*m_PendingCharacters)[i];
        Ref<Glyph> glyph;
        if (m_GlyphLookup->TryGetValue(entry->glyphIndex(), &glyph))
        {
            entry->set_glyph(glyph);
            AddCharacterEntry(entry);
        }
        else
            missing.push_back(entry->unicode());
    }
    return true;
}

// Returns true only if each code that needed work was added, with `*missing` then null. If the
// request is rejected or the face fails to load, `*missing` is the caller's own array; after a
// partial addition it is a new array holding just the codes left out.
bool RichFontAsset::AddCharactersToAtlas(Ref<CodeArray> unicodes, Ref<CodeArray>* missing)
{
    // The scratch list outlives the call, so it is emptied before any early return.
    s_MissingCodeScratch.clear();
    if (unicodes.Get() == nullptr || unicodes->Length() == 0 || !isDynamic())
    {
        WarnAboutRequest(false);
        *missing = unicodes;
        return false;
    }
    if (FontEngineCalls::Current().LoadFontFace(m_SourceFont, m_FaceInfo.m_PointSize) != 0)
    {
        *missing = unicodes;
        return false;
    }
    std::vector<uint32_t> codes(unicodes->begin(), unicodes->end());
    bool anyMissing = false;
    if (!AddCodesToAtlas(codes, s_MissingCodeScratch, anyMissing))
    {
        *missing = unicodes;
        return false;
    }
    if (s_MissingCodeScratch.empty())
        *missing = nullptr;
    else
    {
        *missing = ScriptRuntime::NewArray<uint32_t>(int32_t(s_MissingCodeScratch.size()));
        std::copy(s_MissingCodeScratch.begin(), s_MissingCodeScratch.end(), (*missing)->begin());
    }
    return !anyMissing && s_MissingCodeScratch.empty();
}

bool RichFontAsset::AddCharactersToAtlas(Ref<CodeArray> unicodes)
{
    Ref<CodeArray> missing;
    return AddCharactersToAtlas(std::move(unicodes), &missing);
}

// Decodes UTF-16 to code points, runs the same addition as the array overload and encodes the
// leftovers again. Once the addition has run, `*missing` is a string even on full success, then an
// empty one, where the array overload gives null.
bool RichFontAsset::AddCharactersToAtlas(Ref<System::String> characters, Ref<System::String>* missing)
{
    s_MissingCodeScratch.clear();
    if (characters.Get() == nullptr || characters->Length() == 0 || !isDynamic())
    {
        WarnAboutRequest(true);
        *missing = characters;
        return false;
    }
    if (FontEngineCalls::Current().LoadFontFace(m_SourceFont, m_FaceInfo.m_PointSize) != 0)
    {
        *missing = characters;
        return false;
    }
    // A surrogate pair is one code point; a lone surrogate is never a character.
    std::vector<uint32_t> codes;
    // Collected apart from the codes so that no glyph is looked up for them; they still count as
    // missing in the result.
    std::u16string lone;
    const std::u16string_view units = characters->View();
    for (size_t i = 0; i < units.size(); ++i)
    {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            // For D83D DE00: 0x3D shifted left by 10 is 0xF400, the low part is 0x200, and with
            // 0x10000 the sum is 0x1F600. The extra step of `i` skips the low half, which would
            // otherwise be read as a lone surrogate.
            codes.push_back(0x10000u + ((uint32_t(unit) - 0xD800u) << 10) + (uint32_t(units[i + 1]) - 0xDC00u));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            lone.push_back(unit);
        else
            codes.push_back(unit);
    }
    bool anyMissing = false;
    if (!AddCodesToAtlas(codes, s_MissingCodeScratch, anyMissing))
    {
        *missing = characters;
        return false;
    }
    std::u16string text;
    for (uint32_t code : s_MissingCodeScratch)
    {
        // Reverses the decoding above: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
        // D83D and whose lower ten bits 0x200 give DE00.
        if (code >= 0x10000u)
        {
            text.push_back(char16_t(0xD800u + ((code - 0x10000u) >> 10)));
            text.push_back(char16_t(0xDC00u + ((code - 0x10000u) & 0x3FFu)));
        }
        else
            text.push_back(char16_t(code));
    }
    // Lone surrogates go last, so the returned text need not follow the order of the input.
    text += lone;
    *missing = System::String::NewUtf16(text);
    return !anyMissing && text.empty();
}

bool RichFontAsset::AddCharactersToAtlas(Ref<System::String> characters)
{
    Ref<System::String> missing;
    return AddCharactersToAtlas(std::move(characters), &missing);
}

// Loads no face itself: the glyph index comes from whichever face the engine holds, so the caller
// must have loaded this font's face. It also leaves the list of added indices and the pair
// adjustments alone.
bool RichFontAsset::AddCharacterToAtlas(uint32_t unicode)
{
    characterLookup();
    if (IsPresent(unicode))
        return true;
    FontEngineCalls& engine = FontEngineCalls::Current();
    const uint32_t glyphIndex = engine.GetGlyphIndex(unicode);
    if (glyphIndex == 0)
        return false;
    Ref<Glyph> glyph;
    if (!m_GlyphLookup->TryGetValue(glyphIndex, &glyph))
    {
        Ref<NuvroEngine::Texture2D> texture = CurrentAtlasTexture();
        if (!texture)
            return false;
        PrepareAtlasTexture(texture);
        glyph = AddGlyphToCurrentAtlas(glyphIndex, texture);
        if (!glyph)
            return false;
    }
    AddCharacterEntry(New<RichCharacterEntry>(unicode, glyph));
    return true;
}

// Registers a glyph supplied by the caller. If the code is already present, its entry is returned
// and `glyph` is ignored. Null means the atlas had no room, in which case no entry has been added.
Ref<RichCharacterEntry> RichFontAsset::AddCharacterWithGlyph(uint32_t unicode, Ref<Glyph> glyph)
{
    characterLookup();
    Ref<RichCharacterEntry> present;
    if (m_CharacterLookup->TryGetValue(unicode, &present))
        return present;
    Ref<NuvroEngine::Texture2D> texture = CurrentAtlasTexture();
    if (texture)
        PrepareAtlasTexture(texture);
    if (!m_GlyphLookup->ContainsKey(glyph->index()))
    {
        const GlyphRect rect = glyph->glyphRect();
        // A glyph without area, such as a space, has nothing to pack or draw and so never enters
        // the render queue.
        if (rect.m_Width != 0 && rect.m_Height != 0)
        {
            GlyphMarshallingStruct packed = ToEngine(*glyph);
            if (!FontEngineCalls::Current().TryPackGlyphInAtlas(&packed, m_AtlasPadding, GlyphPackingMode::ContactPointRule, GlyphRenderMode(m_RasterMode),
                                                                m_AtlasWidth, m_AtlasHeight, m_VacantRects, m_OccupiedRects))
                return nullptr;
            // Packing changed only the copy, so the chosen place is written back before the glyph
            // is queued; rendering reads it from there.
            glyph->set_glyphRect(packed.m_GlyphRect);
            m_QueuedGlyphs->Add(glyph);
        }
        else
            m_GlyphTable->Add(glyph);
    }
    Ref<RichCharacterEntry> entry = New<RichCharacterEntry>(unicode, glyph);
    AddCharacterEntry(entry);
    // Draws the queued glyph and registers it in the glyph table and lookup, so the next request
    // for its index finds it.
    RenderQueuedGlyphs();
    return entry;
}

// Draws the queued glyphs with one engine call and applies the texture once, then registers them.
// Their rectangles must already be packed, because this step places nothing.
void RichFontAsset::RenderQueuedGlyphs()
{
    if (m_QueuedGlyphs->Count() == 0)
        return;
    Ref<NuvroEngine::Texture2D> texture = CurrentAtlasTexture();
    if (texture)
    {
        PrepareAtlasTexture(texture);
        std::vector<GlyphMarshallingStruct> glyphs;
        for (int32_t i = 0; i < m_QueuedGlyphs->Count(); ++i)
            glyphs.push_back(ToEngine(*(*m_QueuedGlyphs)[i]));
        FontEngineCalls::Current().RenderGlyphsToTexture(glyphs, m_AtlasPadding, GlyphRenderMode(m_RasterMode), texture);
        texture->Apply(false, false);
    }
    for (int32_t i = 0; i < m_QueuedGlyphs->Count(); ++i)
    {
        const Ref<Glyph>& glyph = (*m_QueuedGlyphs)[i];
        glyph->set_atlasIndex(m_CurrentAtlasIndex);
        AddGlyph(glyph);
    }
    m_RenderedScratch->Clear();
    // Emptied only after registration. A glyph left in the queue would be drawn again and gain a
    // second table row on the next call.
    m_QueuedGlyphs->Clear();
}

// Asks the engine for pair records among the gathered glyph indices and adds the pairs not yet
// known. Existing records are kept as they are, so repeated refreshes do not duplicate a pair.
void RichFontAsset::RefreshPairAdjustments()
{
    const int32_t count = m_GlyphIndices->Count();
    // The buffer must be longer than the list so that at least one zero follows the last index.
    // With 5 indices and an empty buffer, the size becomes bit_ceil(6) = 8, leaving three zeros; 7
    // indices still fit, while 8 make it grow to 16.
    if (size_t(count) >= s_GlyphIndexBuffer.size())
        s_GlyphIndexBuffer.assign(std::bit_ceil(uint32_t(count + 1)), 0u);
    // A reused buffer may hold a longer list from before; without the fill, its old indices would
    // trail the new ones.
    std::fill(s_GlyphIndexBuffer.begin(), s_GlyphIndexBuffer.end(), 0u);
    std::copy(m_GlyphIndices->begin(), m_GlyphIndices->end(), s_GlyphIndexBuffer.begin());
    const std::vector<GlyphPairAdjustmentRecord> records = FontEngineCalls::Current().GetGlyphPairAdjustmentTable(s_GlyphIndexBuffer);
    if (records.empty())
        return;
    RichPairAdjustmentTable& table = *m_PairAdjustmentTable;
    for (const GlyphPairAdjustmentRecord& record : records)
    {
        // A zero first index marks the end of the used records, and what follows is not read.
        if (record.m_FirstAdjustmentRecord.m_GlyphIndex == 0)
            break;
        const uint64_t key = RichGlyphPairKey::FromIndices(record.m_FirstAdjustmentRecord.m_GlyphIndex, record.m_SecondAdjustmentRecord.m_GlyphIndex).m_Key;
        if (table.m_PairRecordLookup->ContainsKey(key))
            continue;
        Ref<RichGlyphPairAdjustmentRecord> converted = New<RichGlyphPairAdjustmentRecord>(record);
        table.m_PairRecords->Add(converted);
        table.m_PairRecordLookup->Add(key, converted);
    }
}

// Returns 0 both when the face cannot be loaded and when it lacks the character. A successful call
// also leaves this font's face loaded in the engine.
uint32_t RichFontAsset::GetGlyphIndexFromFont(uint32_t unicode)
{
    FontEngineCalls& engine = FontEngineCalls::Current();
    if (engine.LoadFontFace(m_SourceFont, m_FaceInfo.m_PointSize) != 0)
        return 0;
    return engine.GetGlyphIndex(unicode);
}

// Empties the tables and packing lists, keeps only the first atlas texture and reloads the
// definition. With `shrinkToZero` that texture ends at 0 by 0 and is regrown by
// PrepareAtlasTexture on the next addition; otherwise it is reset at full atlas size.
void RichFontAsset::ClearAtlasData(bool shrinkToZero)
{
    m_GlyphTable->Clear();
    m_CharacterTable->Clear();
    if (m_OccupiedRects.Get() != nullptr)
        m_OccupiedRects->Clear();
    if (m_VacantRects.Get() != nullptr)
    {
        // One free rectangle covers the whole atlas again, one unit short on each side unless the
        // mode bit is set: a 1024 by 512 atlas gives 1023 by 511 with the bit clear.
        const int32_t inset = (m_RasterMode & 0x10) != 0 ? 0 : 1;
        m_VacantRects = New<RectList>();
        m_VacantRects->Add(GlyphRect{0, 0, m_AtlasWidth - inset, m_AtlasHeight - inset});
    }
    m_PackScratch->Clear();
    m_RenderedScratch->Clear();
    if (m_PairAdjustmentTable.Get() != nullptr && m_PairAdjustmentTable->m_PairRecords.Get() != nullptr)
        m_PairAdjustmentTable->m_PairRecords->Clear();
    // Matches the loop below, which keeps texture 0 and destroys the others.
    m_CurrentAtlasIndex = 0;

    if (m_AtlasTextures.Get() != nullptr)
    {
        for (int32_t i = 0; i < m_AtlasTextures->Length(); ++i)
        {
            Ref<NuvroEngine::Texture2D> texture = (*m_AtlasTextures)[i];
            if (i > 0)
            {
                if (texture)
                    NuvroEngine::Object::DestroyImmediate(texture.Get(), true);
                continue;
            }
            if (!texture)
                continue;
            if (!texture->isReadable())
            {
                NuvroEngine::Debug::LogWarning(Text("Unable to clear font asset [" + name()->ToUtf8() + "]'s atlas texture [" + texture->name()->ToUtf8() +
                                                    "]: the texture is not readable."),
                                               Ref<NuvroEngine::Object>(texture.Get()));
                continue;
            }
            const int32_t width = shrinkToZero ? 0 : m_AtlasWidth;
            const int32_t height = shrinkToZero ? 0 : m_AtlasHeight;
            // At full size a resize is needed only if the dimensions differ; the reset that
            // follows clears the pixels in either case.
            if (shrinkToZero || texture->width() != width || texture->height() != height)
                texture->Resize(width, height, NuvroEngine::TextureFormat(1), false);
            FontEngineCalls::Current().ResetAtlasTexture(texture);
            texture->Apply(true, false);
            m_AtlasTexture = texture;
        }
    }
    // Comes last, so the definition is read from the emptied tables and not from the old glyphs.
    LoadDefinition();
}
} // namespace RichText
