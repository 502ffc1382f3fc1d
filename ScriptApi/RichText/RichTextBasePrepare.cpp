// Character preparation: the parsing buffer resolved to glyphs and sprites, one character
// record each, every visible quad counted against the material entry that draws it, and
// the material count, sub-mesh slots and per-entry buffers sized for the layout to fill.

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

namespace RichText
{
namespace
{
using NuvroEngine::Material;

constexpr int32_t kBoldStyle = 1;
constexpr int32_t kLowerCaseStyle = 8;
constexpr int32_t kUpperCaseStyle = 16;
constexpr int32_t kSmallCapsStyle = 32;
constexpr int32_t kSpriteElement = 1;
constexpr uint32_t kDefaultReplacement = 0x25A1;

// White space and the zero width space take no quad.
bool TakesNoQuad(uint32_t c)
{
    return c == 0x200B || (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letter case of the low 16 bits, as the wide-character tables of the current locale see it.
uint32_t CaseMapped(uint32_t code, int32_t style)
{
    const wint_t unit = static_cast<wint_t>(code & 0xFFFFu);
    // Upper case wins over lower case, and small capitals act as upper case only when lower case
    // is not set: style 24 (8 + 16) maps up, style 40 (8 + 32) maps down. A code without a
    // counterpart comes back unchanged.
    if ((style & kUpperCaseStyle) != 0 || ((style & kLowerCaseStyle) == 0 && (style & kSmallCapsStyle) != 0))
        return std::iswlower(unit) ? static_cast<uint32_t>(std::towupper(unit)) : code;
    if ((style & kLowerCaseStyle) != 0)
        return std::iswupper(unit) ? static_cast<uint32_t>(std::towlower(unit)) : code;
    return code;
}

// Points a record's reference at the object. A record prepared again mostly holds the
// same font, material and glyph as before, and keeping that reference spares the count
// a raise and a drop on objects every character shares.
template<typename T>
void HoldInRecord(ScriptRuntime::Ref<T>& slot, T* object)
{
    if (slot.Get() != object)
        slot.Reset(object);
}

} // namespace

// Tells whether this material would need an entry that no longer fits. The material must not be
// null; both callers test that first. On true they fall back to the last entry, so the text is
// still drawn, with a shared material.
bool RichTextBase::MaterialEntriesFull(const Ref<Material>& material)
{
    if (materialReferenceIndexLookup->Count() < std::min(kMaterialEntryCapacity, materialReferences->Length()))
        return false;
    int32_t slot = 0;
    // A material that already has an entry needs no new one, so it passes even when the table is
    // full.
    if (materialReferenceIndexLookup->TryGetValue(material->GetInstanceID(), &slot))
        return false;
    NuvroEngine::Debug::LogWarning(System::String::New("Text " + std::to_string(GetInstanceID()) + " uses more than " + std::to_string(kMaterialEntryCapacity) +
                                                       " materials; the further ones draw with the last."),
                                   Ref<NuvroEngine::Object>(this));
    return true;
}

int32_t RichTextBase::AddMaterialEntry(Ref<Material> material, Ref<RichFontAsset> fontAsset)
{
    // Without a material or a font the caller gets entry 0, the place of the text's own material,
    // and nothing is added.
    if (material.Get() == nullptr || fontAsset.Get() == nullptr)
        return 0;
    if (MaterialEntriesFull(material))
        return materialReferenceIndexLookup->Count() - 1;
    return MaterialReference::AddFontMaterialReference(std::move(material), std::move(fontAsset), materialReferences, materialReferenceIndexLookup);
}

int32_t RichTextBase::AddSpriteEntry(Ref<Material> material, Ref<RichSpriteAsset> spriteAsset)
{
    // Only the material is required here; the sprite asset is handed on as it is.
    if (material.Get() == nullptr)
        return 0;
    if (MaterialEntriesFull(material))
        return materialReferenceIndexLookup->Count() - 1;
    return MaterialReference::AddSpriteMaterialReference(std::move(material), std::move(spriteAsset), materialReferences, materialReferenceIndexLookup);
}

// Returns the number of records made, 0 for a null buffer. The walk runs in text order because
// tags change the style, font and material for the characters behind them. Replaced characters are
// written back into the buffer, so it is both input and output.
int32_t RichTextBase::PrepareCharacters(Ref<ParsingBuffer> buffer)
{
    NoteTagStacksChanged();
    int32_t count = 0;
    // Parsing and layout leave these members changed, so each run begins by setting them back to
    // the component's own settings.
    m_isUsingBold = false;
    noParseActive = false;
    inLayoutPass = false;
    activeStyle = m_fontStyle;
    // Bold style sets the weight to 700 and overrides m_fontWeight; the stack then starts from the
    // same value.
    currentFontWeight = (m_fontStyle & kBoldStyle) != 0 ? 700 : m_fontWeight;
    fontWeightStack.Reset(currentFontWeight);
    currentFontAsset = m_fontAsset;
    currentMaterial = m_sharedMaterial;
    materialIndex = 0;
    // The bottom of the stack is the text's own font and material, or an empty reference if either
    // is missing.
    materialReferenceStack.Reset(m_fontAsset.Get() != nullptr && m_sharedMaterial.Get() != nullptr
                                     ? MaterialReference::New(0, m_fontAsset, nullptr, m_sharedMaterial, m_padding)
                                     : MaterialReference{});
    // Cleared before the first add, so the text's own material takes entry 0. The placement pass
    // relies on that when it puts the decorations into the first entry's buffer.
    materialReferenceIndexLookup->Clear();
    AddMaterialEntry(currentMaterial, currentFontAsset);
    if (m_textInfo.Get() == nullptr)
    {
        m_textInfo = ScriptRuntime::New<RichTextInfo>();
        m_textInfo->ctor(Ref<RichTextBase>(this));
    }
    textElementType = 0;
    // The linked text is emptied and rebuilt at once, before this text makes its records, so it
    // doesn't go on showing what an earlier layout passed to it.
    if (m_linkedTextComponent.Get() != nullptr)
    {
        m_linkedTextComponent->set_text(System::String::Empty());
        m_linkedTextComponent->RebuildMeshNow();
    }
    int32_t sprites = 0;
    // The entries fallback fonts got in this run (their materials stay referenced by the
    // entries, so the pointers stay valid for the walk).
    struct FallbackEntry
    {
        RichFontAsset* font;
        Material* source;
        Material* material;
        int32_t index;
    };
    // A further font beyond these eight still works: it goes through the material manager and the
    // entry table again for each character.
    constexpr int32_t kRememberedFallbacks = 8;
    FallbackEntry fallbackEntries[kRememberedFallbacks]{};
    int32_t fallbackEntryCount = 0;

    // An entry never counts more quads than one mesh of its kind holds.
    const int32_t quadCap = RichMeshInfo::kMaxVertices / VerticesPerQuad();
    // The settings' fonts and switches stay as they are for the whole walk.
    const Ref<RichTextSettings> settings = RichTextSettings::instance();
    // Without a settings object the lists and defaults are null, and the searches below skip those
    // steps.
    const Ref<RichTextSettings::FontList> settingsFallbacks = settings.Get() != nullptr ? RichTextSettings::globalFallbackFontAssets() : nullptr;
    const Ref<RichFontAsset> defaultFont = settings.Get() != nullptr ? RichTextSettings::primaryFontAsset() : nullptr;
    const Ref<RichSpriteAsset> defaultSprites = settings.Get() != nullptr ? RichTextSettings::primarySpriteAsset() : nullptr;
    const bool deriveFallbackMaterials = settings.Get() != nullptr && RichTextSettings::fallbackMaterialsFollowPreset();
    // A code of 0 in the settings means none was chosen, and the hollow square stands in.
    const uint32_t replacement = settings.Get() != nullptr && RichTextSettings::missingCharacterReplacement() != 0 ? RichTextSettings::missingCharacterReplacement()
                                                                                                              : kDefaultReplacement;
    const bool warn = settings.Get() == nullptr || !RichTextSettings::suppressWarnings();
    ScriptRuntime::Array<RichParsedChar>* chars = buffer.Get();
    // A code of 0 ends the text, so entries behind it, left from a longer text, are not read.
    for (int32_t i = 0; chars != nullptr && i < chars->Length() && (*chars)[i].unicode != 0; ++i)
    {
        // Grown before the reference to the record is taken, since a resize would leave that
        // reference on the old array.
        if (m_textInfo->characterInfo.Get() == nullptr || m_textInfo->characterInfo->Length() < count + 1)
            RichTextInfo::Resize(m_textInfo->characterInfo, count + 1, true);
        RichCharacterInfo& record = (*m_textInfo->characterInfo)[count];
        // A copy, so writing a replacement code into the buffer further down doesn't change it.
        const RichParsedChar source = (*chars)[i];

        // If the tag can't be parsed, control falls through and the "<" is handled as an ordinary
        // character.
        if (source.unicode == '<' && m_isRichText)
        {
            const int32_t before = materialIndex;
            int32_t end = 0;
            if (ParseTag(*chars, i + 1, end))
            {
                // Jumps to the tag's last character; the loop's own step then moves past it.
                i = end;
                if ((activeStyle & kBoldStyle) != 0)
                    m_isUsingBold = true;
                // Tags other than sprites only change state and leave no record, so count stays as
                // it is.
                if (textElementType != kSpriteElement)
                    continue;
                if (materialIndex >= 0 && materialIndex < materialReferences->Length())
                    ++(*materialReferences)[materialIndex].useCount;
                // Sprites named by a tag get a code in the private use area, so they can't be
                // taken for a letter or a space: sprite 5 becomes 0xE005.
                record.character = static_cast<char16_t>(0xE000 + spriteIndex);
                record.spriteIndex = spriteIndex;
                record.fontAsset = currentFontAsset;
                record.spriteAsset = currentSpriteAsset;
                record.materialReferenceIndex = materialIndex;
                Ref<RichSpriteAsset::CharacterList> table = currentSpriteAsset.Get() != nullptr ? currentSpriteAsset->spriteCharacterTable() : nullptr;
                // An index outside the table gives an empty element instead of a read past its
                // end.
                record.textElement = table.Get() != nullptr && spriteIndex >= 0 && spriteIndex < table->Count() ? Ref<RichTextElement>((*table)[spriteIndex].Get())
                                                                                                                : Ref<RichTextElement>{};
                record.elementType = kSpriteElement;
                record.index = source.stringIndex;
                // Covers the whole tag in the source string: a tag from index 10 to 27 has length
                // 18.
                record.stringLength = (*chars)[end].stringIndex - source.stringIndex + 1;
                // The sprite holds for this one record. Type and material index go back, so the
                // next character is looked up as a glyph under the material in force before the
                // tag.
                textElementType = 0;
                materialIndex = before;
                ++sprites;
                ++count;
                continue;
            }
        }

        // The font and material a fallback character leaves for a moment (taken over only
        // then, so the characters of the current font touch no counts).
        Ref<RichFontAsset> savedFont;
        Ref<Material> savedMaterial;
        const int32_t savedIndex = materialIndex;
        bool alternative = false;
        uint32_t code = static_cast<uint32_t>(source.unicode);
        // Mapped before the search, so the glyph, the record and any warning all refer to the
        // changed letter.
        if (textElementType == 0)
            code = CaseMapped(code, activeStyle);

        Ref<RichFontAsset> foundIn;
        Ref<RichCharacterEntry> glyph;
        Ref<RichSpriteAsset> spriteFoundIn;
        int32_t foundSprite = -1;
        // The search stops at the first hit: current font, its fallbacks, the text's own sprites,
        // the settings' fallback fonts, the default font, the default sprites. A sprite of the
        // text's own asset thus wins over a glyph from the settings' fonts.
        if (currentFontAsset.Get() != nullptr)
            glyph = RichFontAssetSearch::FindCharacter(code, currentFontAsset, false, activeStyle, currentFontWeight, &alternative, &foundIn);
        if (glyph.Get() == nullptr && currentFontAsset.Get() != nullptr && currentFontAsset->m_FallbackFonts.Get() != nullptr &&
            currentFontAsset->m_FallbackFonts->Count() > 0)
            glyph = RichFontAssetSearch::FindCharacterInList(code, currentFontAsset->m_FallbackFonts, true, activeStyle, currentFontWeight, &alternative, &foundIn);
        if (glyph.Get() == nullptr && m_spriteAsset.Get() != nullptr)
            spriteFoundIn = RichSpriteAsset::SearchSpriteByCode(m_spriteAsset, code, true, &foundSprite);
        if (glyph.Get() == nullptr && spriteFoundIn.Get() == nullptr && settingsFallbacks.Get() != nullptr && settingsFallbacks->Count() > 0)
            glyph = RichFontAssetSearch::FindCharacterInList(code, settingsFallbacks, true, activeStyle, currentFontWeight, &alternative, &foundIn);
        if (glyph.Get() == nullptr && spriteFoundIn.Get() == nullptr && defaultFont.Get() != nullptr)
            glyph = RichFontAssetSearch::FindCharacter(code, defaultFont, true, activeStyle, currentFontWeight, &alternative, &foundIn);
        if (glyph.Get() == nullptr && spriteFoundIn.Get() == nullptr && defaultSprites.Get() != nullptr)
            spriteFoundIn = RichSpriteAsset::SearchSpriteByCode(defaultSprites, code, true, &foundSprite);

        // A character drawn as a sprite is counted and recorded here, and the index is put back
        // before the loop goes on. The font and material members were not touched, so there is
        // nothing else to restore.
        if (spriteFoundIn.Get() != nullptr && foundSprite >= 0)
        {
            textElementType = kSpriteElement;
            record.elementType = kSpriteElement;
            materialIndex = AddSpriteEntry(spriteFoundIn->material(), spriteFoundIn);
            ++(*materialReferences)[materialIndex].useCount;
            record.character = static_cast<char16_t>(code);
            record.spriteIndex = foundSprite;
            record.fontAsset = currentFontAsset;
            record.spriteAsset = spriteFoundIn;
            Ref<RichSpriteAsset::CharacterList> table = spriteFoundIn->spriteCharacterTable();
            // Only the upper bound is tested, as a negative index was ruled out above.
            record.textElement = table.Get() != nullptr && foundSprite < table->Count() ? Ref<RichTextElement>((*table)[foundSprite].Get()) : Ref<RichTextElement>{};
            record.materialReferenceIndex = materialIndex;
            record.index = source.stringIndex;
            record.stringLength = source.length;
            textElementType = 0;
            materialIndex = savedIndex;
            ++sprites;
            ++count;
            continue;
        }

        if (glyph.Get() == nullptr)
        {
            // Missing everywhere: the replacement character, else a space and a warning.
            const uint32_t missing = code;
            // The replacement also goes into the parsing buffer, so the buffer and the record hold
            // the same code.
            code = replacement;
            (*chars)[i].unicode = static_cast<int32_t>(code);
            if (currentFontAsset.Get() != nullptr)
                glyph = RichFontAssetSearch::FindCharacter(code, currentFontAsset, true, activeStyle, currentFontWeight, &alternative, &foundIn);
            if (glyph.Get() == nullptr && settingsFallbacks.Get() != nullptr && settingsFallbacks->Count() > 0)
                glyph = RichFontAssetSearch::FindCharacterInList(code, settingsFallbacks, true, activeStyle, currentFontWeight, &alternative, &foundIn);
            if (glyph.Get() == nullptr && defaultFont.Get() != nullptr)
                glyph = RichFontAssetSearch::FindCharacter(code, defaultFont, true, activeStyle, currentFontWeight, &alternative, &foundIn);
            // If no font has the replacement either, a space is tried in the current font. Should
            // that fail too, the record is still made, with an empty element. The warning belongs
            // to this last step only and names the code first asked for.
            if (glyph.Get() == nullptr)
            {
                code = 32;
                (*chars)[i].unicode = 32;
                if (currentFontAsset.Get() != nullptr)
                    glyph = RichFontAssetSearch::FindCharacter(code, currentFontAsset, true, activeStyle, currentFontWeight, &alternative, &foundIn);
                if (warn)
                    NuvroEngine::Debug::LogWarning(System::String::New("The character with code " + std::to_string(missing) +
                                                                       " was not found in the text's font assets, their fallbacks or the settings' fonts;"
                                                                       " it was replaced by a space."),
                                                   Ref<NuvroEngine::Object>(this));
            }
        }

        // One object has one instance id, so comparing the objects compares their ids.
        const bool switched = foundIn.Get() != nullptr && foundIn.Get() != currentFontAsset.Get();
        if (switched)
        {
            // Moves the current font aside for this one character. Nothing between here and the
            // restoring block may leave the loop step, or the fallback would stay in force for the
            // rest of the text.
            savedFont = std::move(currentFontAsset);
            currentFontAsset = foundIn;
        }
        record.elementType = 0;
        HoldInRecord(record.textElement, static_cast<RichTextElement*>(glyph.Get()));
        record.isUsingAlternateTypeface = alternative;
        record.character = static_cast<char16_t>(code);
        HoldInRecord(record.fontAsset, currentFontAsset.Get());
        record.index = source.stringIndex;
        record.stringLength = source.length;
        if (switched)
        {
            savedMaterial = std::move(currentMaterial);
            // A fallback font met again under the same material takes the entry it got.
            FallbackEntry* known = nullptr;
            // Font and source material must both match, since a derived material depends on the
            // two together.
            for (int32_t k = 0; k < fallbackEntryCount && known == nullptr; ++k)
                if (fallbackEntries[k].font == foundIn.Get() && fallbackEntries[k].source == savedMaterial.Get())
                    known = &fallbackEntries[k];
            if (known != nullptr)
            {
                currentMaterial = Ref<Material>(known->material);
                materialIndex = known->index;
            }
            else
            {
                // With the preset switch on, the material is obtained from the current material
                // and the fallback font's own; otherwise the font's own material is used as it is.
                const bool derive = deriveFallbackMaterials && savedMaterial.Get() != nullptr;
                currentMaterial = derive ? RichMaterialManager::AcquireFallbackMaterial(savedMaterial, foundIn->material()) : foundIn->material();
                materialIndex = AddMaterialEntry(currentMaterial, foundIn);
                if (fallbackEntryCount < kRememberedFallbacks)
                    fallbackEntries[fallbackEntryCount++] = FallbackEntry{foundIn.Get(), savedMaterial.Get(), currentMaterial.Get(), materialIndex};
            }
        }
        // Blanks get a record and a material index but no quad. The count decides the size of the
        // entry's buffer and where decorations begin, so it has to cover each quad the placement
        // writes.
        if (!TakesNoQuad(code) && materialIndex >= 0 && materialIndex < materialReferences->Length())
        {
            if ((*materialReferences)[materialIndex].useCount >= quadCap && currentMaterial.Get() != nullptr)
            {
                // Entries are looked up by instance id, so only a new material object can open a
                // further entry with the same look.
                const Ref<Material> copy = ScriptRuntime::New<Material>(currentMaterial.Get());
                materialIndex = AddMaterialEntry(copy, currentFontAsset);
            }
            ++(*materialReferences)[materialIndex].useCount;
        }
        HoldInRecord(record.material, currentMaterial.Get());
        record.materialReferenceIndex = materialIndex;
        MaterialReference& entry = (*materialReferences)[materialIndex];
        entry.isFallbackMaterial = switched;
        if (switched)
        {
            // Copied before the move two lines down empties savedMaterial.
            entry.fallbackMaterial = savedMaterial;
            currentFontAsset = std::move(savedFont);
            currentMaterial = std::move(savedMaterial);
            materialIndex = savedIndex;
        }
        ++count;
    }

    // A measuring run needs the records only, so it returns before meshes and buffers are touched.
    // The flag is cleared for the next run, and parsing is requested again because this walk may
    // have changed the buffer.
    if (m_isCalculatingPreferredValues)
    {
        m_isCalculatingPreferredValues = false;
        m_isInputParsingRequired = true;
        return count;
    }

    RichTextInfo& info = *m_textInfo;
    info.spriteCount = sprites;
    info.materialCount = materialReferenceIndexLookup->Count();
    // Grows but doesn't shrink here; entries beyond materialCount stay allocated for a later text.
    if (info.meshInfo.Get() == nullptr || info.meshInfo->Length() < info.materialCount)
        RichResizeArray(info.meshInfo, info.materialCount);
    if (SubMeshSlotCount() < info.materialCount)
        ResizeSubMeshSlots(RichNextPowerOfTwo(info.materialCount + 1));
    // Gives memory back only when more than 256 records are spare: 1000 records for 100 characters
    // shrink to 256. Smaller surpluses are kept, so a text that changes a little doesn't resize
    // each time.
    if (info.characterInfo.Get() != nullptr && info.characterInfo->Length() - count > 256)
        RichTextInfo::Resize(info.characterInfo, std::max(count + 1, 256), true);
    for (int32_t i = 0; i < info.materialCount; ++i)
    {
        // Entry 0 belongs to the text itself and has no sub-mesh. Setting vertices to null makes
        // SizeEntryBuffers build new buffers on the mesh that entry has now.
        if (i >= 1 && PrepareSubMesh(i, (*materialReferences)[i]))
            (*info.meshInfo)[i].vertices = nullptr;
        SizeEntryBuffers(i);
    }
    // Hides sub-meshes left from a text that used more materials. The loop ends at the first slot
    // not in use, so used slots must follow one another without gaps.
    for (int32_t i = info.materialCount; i < SubMeshSlotCount() && SubMeshInUse(i); ++i)
        if (i < info.meshInfo->Length())
            HideSubMesh(i);
    return count;
}

// Needs the final useCount of the entry, so it runs after the walk. Buffers are created, enlarged
// or reduced here, and otherwise kept as they are.
void RichTextBase::SizeEntryBuffers(int32_t entry)
{
    RichMeshInfo& buffers = (*m_textInfo->meshInfo)[entry];
    const int32_t quads = (*materialReferences)[entry].useCount;
    const bool volumetric = VerticesPerQuad() == 8;
    // Small entries are rounded by the power-of-two helper, larger ones get 256 quads to spare:
    // 2000 quads ask for 2256.
    const int32_t blocks = quads < 1025 ? RichNextPowerOfTwo(quads + 1) : quads + 256;
    if (buffers.vertices.Get() == nullptr)
    {
        // The extra quad means that an entry with no quads still gets a buffer.
        buffers = RichMeshInfo::New(EntryMesh(entry), quads + 1, volumetric);
        return;
    }
    const int32_t length = buffers.vertices->Length();
    // The length is in vertices: 17 quads of 4 need 68, so a buffer of 64 grows. Shrinking needs
    // the option, enough spare room and at least one quad, so an entry that is empty for the
    // moment keeps its buffer.
    if (length < VerticesPerQuad() * quads || (quads > 0 && m_VertexBufferAutoSizeReduction && HasSpareRoom(length, quads)))
        buffers.Resize(blocks, volumetric);
}
} // namespace RichText
