// The tags that bring in other assets (fonts, materials, gradient presets, sprites) and
// the link tags. An asset a tag names is found by the hash of the name in the run-wide
// registry, or loaded once from the settings' folder for its kind and registered there.
// The caller has already refused names that could leave that folder.

#include <string>

#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/RichTagHashes.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAnimator.h"
#include "ScriptApi/RichText/TextInfo/RichTextInfoArrays.h"

namespace RichText
{
using Tags::TagNameHash;
using Tags::TagValueHash;

namespace
{
// Where the sprite asset comes from when neither the component nor the settings name one.
constexpr const char* kDefaultSpriteAssetPath = "Sprite Assets/Default Sprite Asset";

// The folder followed by the attribute's value text.
ScriptRuntime::Ref<System::String> ResourcePath(const ScriptRuntime::Ref<System::String>& folder, const char16_t* tagText, const RichTagAttribute& attribute)
{
    // A null folder counts as empty. Nothing is put between folder and name, so the folder setting
    // has to bring its own separator. The value is cut out by start and length, since it sits in
    // the middle of the tag's text.
    std::u16string path = folder.Get() != nullptr ? std::u16string(folder->View()) : std::u16string();
    path.append(tagText + attribute.valueStart, static_cast<size_t>(attribute.valueLength));
    return System::String::NewUtf16(path);
}

bool IsDefaultName(int32_t valueHash) { return valueHash == TagValueHash(u"default") || valueHash == TagValueHash(u"Default"); }
} // namespace

// Shared by the font and the material tag. Materials are loaded from the font asset folder and
// registered under the hash of the tag's value, so the next tag with that name skips the load. A
// failed load registers nothing and is tried again next time.
ScriptRuntime::Ref<NuvroEngine::Material> RichTextBase::TagMaterial(const RichTagAttribute& attribute)
{
    ScriptRuntime::Ref<NuvroEngine::Material> material;
    if (RichReferenceManager::FindMaterial(attribute.valueHash, &material))
        return material;
    material = NuvroEngine::Resources::Load<NuvroEngine::Material>(ResourcePath(RichTextSettings::fontAssetFolder(), tagTextBuffer, attribute));
    if (material.Get() == nullptr)
        return nullptr;
    RichReferenceManager::RegisterMaterial(attribute.valueHash, material);
    return material;
}

// Finds the font first, then its material, and returns false when either is missing. Each
// successful path pushes exactly one material reference, the default one included.
bool RichTextBase::ApplyFontTag()
{
    const RichTagAttribute& tag = tagAttributes[0];
    if (IsDefaultName(tag.valueHash))
    {
        // Reference 0 is the component's own font and material, so the default name leads back
        // there without any lookup.
        const MaterialReference main = (*materialReferences)[0];
        currentFontAsset = main.fontAsset;
        currentMaterial = main.material;
        materialIndex = 0;
        RecomputeFontScale();
        materialReferenceStack.Add(main);
        return true;
    }
    ScriptRuntime::Ref<RichFontAsset> fontAsset;
    if (!RichReferenceManager::FindFontAsset(tag.valueHash, &fontAsset))
    {
        fontAsset = NuvroEngine::Resources::Load<RichFontAsset>(ResourcePath(RichTextSettings::fontAssetFolder(), tagTextBuffer, tag));
        if (fontAsset.Get() == nullptr)
            return false;
        RichReferenceManager::RegisterFontAsset(fontAsset);
    }
    ScriptRuntime::Ref<NuvroEngine::Material> material;
    const RichTagAttribute& second = tagAttributes[1];
    // Both hashes at zero mean that there is no second attribute, and the font's own material is
    // used. Any second attribute other than a material refuses the whole tag.
    if (second.nameHash != 0 || second.valueHash != 0)
    {
        if (second.nameHash != TagNameHash(u"material") && second.nameHash != TagNameHash(u"MATERIAL"))
            return false;
        material = TagMaterial(second);
    }
    else
        material = fontAsset->material();
    // A material reference needs a material; a font without one cannot be drawn.
    if (material.Get() == nullptr)
        return false;
    // The current font, material and stack change only from here on, once everything has been
    // found, so a refused tag leaves them as they were.
    currentMaterial = material;
    // The call returns the index of the pair and may add an entry to materialReferences, so the
    // array is read only afterwards.
    materialIndex = MaterialReference::AddFontMaterialReference(currentMaterial, fontAsset, materialReferences, materialReferenceIndexLookup);
    materialReferenceStack.Add((*materialReferences)[materialIndex]);
    currentFontAsset = fontAsset;
    // Has to follow the assignment of currentFontAsset, since it takes no arguments and works from
    // the component's state.
    RecomputeFontScale();
    return true;
}

// Changes the material and leaves the font alone, which is why the font scale is not computed
// again here.
bool RichTextBase::ApplyMaterialTag()
{
    const RichTagAttribute& tag = tagAttributes[0];
    if (IsDefaultName(tag.valueHash))
    {
        const MaterialReference main = (*materialReferences)[0];
        currentMaterial = main.material;
        materialIndex = 0;
        materialReferenceStack.Add(main);
        return true;
    }
    ScriptRuntime::Ref<NuvroEngine::Material> material = TagMaterial(tag);
    // A reference pairs a material with a font, so a current font is needed as well.
    if (material.Get() == nullptr || currentFontAsset.Get() == nullptr)
        return false;
    currentMaterial = material;
    materialIndex = MaterialReference::AddFontMaterialReference(currentMaterial, currentFontAsset, materialReferences, materialReferenceIndexLookup);
    materialReferenceStack.Add((*materialReferences)[materialIndex]);
    return true;
}

// The preset becomes current and goes onto the stack. FillGlyphQuad multiplies its colours into
// the corners of the glyphs that follow.
bool RichTextBase::ApplyGradientTag()
{
    const RichTagAttribute& tag = tagAttributes[0];
    ScriptRuntime::Ref<RichColorGradient> preset;
    if (!RichReferenceManager::FindColorGradient(tag.valueHash, &preset))
    {
        preset = NuvroEngine::Resources::Load<RichColorGradient>(ResourcePath(RichTextSettings::gradientPresetFolder(), tagTextBuffer, tag));
        if (preset.Get() == nullptr)
            return false;
        RichReferenceManager::RegisterColorGradient(tag.valueHash, preset);
    }
    currentGradientPreset = preset;
    colorGradientStack.Add(preset);
    return true;
}

// Works in two stages: the tag's own value picks the asset or an index, then the attributes pick
// the sprite, its colour and its animation. Each of them may set spriteIndex, and the last one to
// do so wins.
bool RichTextBase::ApplySpriteTag()
{
    const RichTagAttribute& tag = tagAttributes[0];
    // Stands for no sprite chosen yet and is tested after the attributes.
    spriteIndex = -1;
    // Checks against whatever currentSpriteAsset is at the time of the call, so an index that
    // follows a name is measured against the asset that held the name. The asset must already be
    // set. Fractions are cut off: 2.9 selects sprite 2.
    const auto withinAsset = [this](float number) {
        if (currentSpriteAsset->m_UnicodeLookup.Get() == nullptr)
            currentSpriteAsset->RebuildLookups();
        const int32_t index = static_cast<int32_t>(number);
        if (index < 0 || index >= currentSpriteAsset->m_SpriteGlyphTable->Count())
            return false;
        spriteIndex = index;
        return true;
    };

    // A text value names an asset, and the sprite must then come from an attribute. A number is an
    // index into the default asset instead.
    if (tag.valueKind == static_cast<int32_t>(TagValueKind::Text) && tag.valueLength > 0)
    {
        ScriptRuntime::Ref<RichSpriteAsset> asset;
        if (!RichReferenceManager::FindSpriteAsset(tag.valueHash, &asset))
        {
            asset = NuvroEngine::Resources::Load<RichSpriteAsset>(ResourcePath(RichTextSettings::spriteAssetFolder(), tagTextBuffer, tag));
            if (asset.Get() == nullptr)
                return false;
            RichReferenceManager::RegisterSpriteAsset(tag.valueHash, asset);
        }
        currentSpriteAsset = asset;
    }
    else
    {
        if (m_spriteAsset.Get() != nullptr)
            currentSpriteAsset = m_spriteAsset;
        else
        {
            // The component's own asset goes first, then the settings' asset, then the fixed path.
            // The result is kept in defaultSpriteAsset, so the search runs again only while
            // nothing has been found.
            if (defaultSpriteAsset.Get() == nullptr)
            {
                defaultSpriteAsset = RichTextSettings::GetPrimarySpriteAsset();
                if (defaultSpriteAsset.Get() == nullptr)
                    defaultSpriteAsset = NuvroEngine::Resources::Load<RichSpriteAsset>(System::String::New(kDefaultSpriteAssetPath));
            }
            currentSpriteAsset = defaultSpriteAsset;
        }
        if (currentSpriteAsset.Get() == nullptr)
            return false;
        if (tag.valueKind == static_cast<int32_t>(TagValueKind::Number) && !withinAsset(ParseNumber(tagTextBuffer, tag.valueStart, tag.valueLength)))
            return false;
    }

    // Reset for each tag, so that tint and colour from an earlier sprite do not carry over.
    spriteColor = NuvroEngine::Color32{255, 255, 255, 255};
    tintSprite = false;
    // Starts at the tag itself, whose name is simply skipped, and stops at the first empty slot.
    // An attribute not listed below refuses the tag.
    for (int32_t r = 0; r < kTagAttributeCount && tagAttributes[r].nameHash != 0; ++r)
    {
        const RichTagAttribute& a = tagAttributes[r];
        const float number = ParseNumber(tagTextBuffer, a.valueStart, a.valueLength);
        switch (a.nameHash)
        {
            case TagNameHash(u"sprite"):
            case TagNameHash(u"SPRITE"): break;
            case TagNameHash(u"name"):
            case TagNameHash(u"NAME"):
            {
                int32_t found = -1;
                // The search may find the name in another asset than the one it started from. The
                // index belongs to the asset returned, so both are replaced together.
                ScriptRuntime::Ref<RichSpriteAsset> holder = RichSpriteAsset::SearchSpriteByNameHash(currentSpriteAsset, a.valueHash, true, &found);
                if (holder.Get() == nullptr)
                    return false;
                currentSpriteAsset = holder;
                spriteIndex = found;
                break;
            }
            case TagNameHash(u"index"):
            case TagNameHash(u"INDEX"):
                if (!withinAsset(number))
                    return false;
                break;
            case TagNameHash(u"tint"):
            case TagNameHash(u"TINT"): tintSprite = number != 0.0f; break;
            case TagNameHash(u"color"):
            case TagNameHash(u"COLOR"): spriteColor = HexToColor(a.valueStart, a.valueLength); break;
            case TagNameHash(u"anim"):
            case TagNameHash(u"ANIM"):
            {
                // Exactly three numbers are required. The first is also the sprite shown, so
                // passes other than the layout pass still get an index while no animation is
                // started.
                if (ParseNumberList(a.valueStart, a.valueLength) != 3)
                    return false;
                spriteIndex = static_cast<int32_t>(tagNumberValues[0]);
                if (inLayoutPass)
                    spriteAnimator()->StartSpriteAnimation(passCharacterCount, currentSpriteAsset, spriteIndex, static_cast<int32_t>(tagNumberValues[1]),
                                                           static_cast<int32_t>(tagNumberValues[2]));
                break;
            }
            default: return false;
        }
    }
    // Reached when nothing chose a sprite, for example when the tag names an asset and has no
    // further attribute.
    if (spriteIndex == -1)
        return false;
    // Waits until the loop is done, because a name may have switched the asset and with it the
    // material.
    materialIndex = MaterialReference::AddSpriteMaterialReference(currentSpriteAsset->material(), currentSpriteAsset, materialReferences, materialReferenceIndexLookup);
    textElementType = 1;
    return true;
}

// Fills the slot at linkCount without raising the count; CloseLink does that. A link that is never
// closed is therefore not counted, and a second opening before the close writes over the first.
void RichTextBase::OpenLink()
{
    if (!inLayoutPass || m_isCalculatingPreferredValues || m_textInfo.Get() == nullptr)
        return;
    const RichTagAttribute& tag = tagAttributes[0];
    const int32_t k = m_textInfo->linkCount;
    // Grows to a power of two up to 1024 entries and by 256 spare ones beyond: a need for 1025
    // gives 1281. The reference to the slot is taken after this, as resizing may replace the
    // array.
    if (m_textInfo->linkInfo.Get() == nullptr || m_textInfo->linkInfo->Length() < k + 1)
        RichResizeArray(m_textInfo->linkInfo, k + 1 <= 1024 ? RichNextPowerOfTwo(k + 1) : k + 1 + 256);
    RichLinkInfo& link = (*m_textInfo->linkInfo)[k];
    link.textComponent = ScriptRuntime::Ref<RichTextBase>(this);
    link.hashCode = tag.valueHash;
    link.linkTextFirstCharacterIndex = passCharacterCount;
    // The value's position is relative to the tag, so the tag's start is added to get an index
    // into the whole text.
    link.linkIdFirstCharacterIndex = tagStartIndex + tag.valueStart;
    link.linkIdLength = tag.valueLength;
    // The link gets its own copy of the characters and does not depend on tagTextBuffer later. An
    // empty value gives an array of length zero.
    ScriptRuntime::Ref<ScriptRuntime::Array<char16_t>> id = ScriptRuntime::NewArray<char16_t>(tag.valueLength);
    for (int32_t i = 0; i < tag.valueLength; ++i)
        (*id)[i] = tagTextBuffer[tag.valueStart + i];
    link.linkID = id;
}

// Uses the same conditions as OpenLink, so that a pass which skipped the opening skips the closing
// too.
void RichTextBase::CloseLink()
{
    if (!inLayoutPass || m_isCalculatingPreferredValues || m_textInfo.Get() == nullptr)
        return;
    const int32_t k = m_textInfo->linkCount;
    if (m_textInfo->linkInfo.Get() == nullptr || k >= m_textInfo->linkInfo->Length())
        return;
    RichLinkInfo& link = (*m_textInfo->linkInfo)[k];
    // The end is exclusive: opened at character 5 and closed when the count is 9, the link covers
    // 4 characters.
    link.linkTextLength = passCharacterCount - link.linkTextFirstCharacterIndex;
    m_textInfo->linkCount = k + 1;
}
} // namespace RichText
