/*
 * Loads the settings asset from the resources on first use, keeps it for the current run and
 * answers the static getters from it. Simple getters go through Read, which calls instance and
 * returns either the asset's field or a fallback when there is no asset. Setters write to the
 * loaded object and do nothing without one. The line-breaking rules are built on first request
 * from two text assets and stored on the settings object. The registration at the end exposes the
 * stored fields to scripts.
 */
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"

namespace RichText
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
// Kept for one run of the runtime: a stopped run frees the settings with every other object.
ScriptRuntime::RunObject<RichTextSettings> s_Instance;

// This run's settings while their engine object lives.
Ref<RichTextSettings> Cached()
{
    // The truth test asks whether the engine object still lives, which is more than a pointer
    // check. A reference to a dead object therefore leaves as a plain null, and the callers load
    // again.
    Ref<RichTextSettings> cached(s_Instance.Get());
    return cached ? cached : nullptr;
}
}

// The two switches set here start as true, and their getters below pass true as the fallback.
// Change both places together, or a project without the asset will behave differently from one
// with a fresh asset.
void RichTextSettings::ctor()
{
    NuvroEngine::ScriptableObject::ctor();
    m_raycastTargetByDefault = true;
    m_refreshPairAdjustmentsOnAdd = true;
}

// Returns the cached settings or loads them by path. A failed load is not remembered as a failure:
// the cache then holds nothing usable, so the next call tries the resources again. Callers must
// expect null.
Ref<RichTextSettings> RichTextSettings::instance()
{
    if (Ref<RichTextSettings> cached = Cached())
        return cached;
    Ref<RichTextSettings> loaded = NuvroEngine::Resources::Load<RichTextSettings>(System::String::New(kResourcePath));
    s_Instance.Set(loaded);
    return loaded ? loaded : nullptr;
}

// Works like instance, except that the cache is written only after a successful load.
Ref<RichTextSettings> RichTextSettings::LoadSettings()
{
    if (Ref<RichTextSettings> cached = Cached())
        return cached;
    Ref<RichTextSettings> loaded = NuvroEngine::Resources::Load<RichTextSettings>(System::String::New(kResourcePath));
    if (!loaded)
        return nullptr;
    s_Instance.Set(loaded);
    return loaded;
}

// Drops only the cached reference, so the next getter loads by path again. The line-breaking rules
// have no static of their own; they hang on the settings object.
void RichTextSettings::ResetStatics()
{
    s_Instance.Clear();
}

// Takes a pointer to member, so one body serves fields of any type. T is deduced from both
// arguments and must agree, which is why the getters below spell the fallback as decltype of the
// field with empty braces: false, zero or a null reference.
template<typename T>
T RichTextSettings::Read(T RichTextSettings::*field, T fallback)
{
    Ref<RichTextSettings> settings = instance();
    return settings ? (*settings).*field : fallback;
}

// Gives the same result as primaryFontAsset. Null can mean either that there are no settings or
// that the settings name no font.
Ref<RichFontAsset> RichTextSettings::GetPrimaryFontAsset()
{
    Ref<RichTextSettings> settings = instance();
    return settings ? settings->m_primaryFontAsset : nullptr;
}

Ref<RichSpriteAsset> RichTextSettings::GetPrimarySpriteAsset()
{
    Ref<RichTextSettings> settings = instance();
    return settings ? settings->m_primarySpriteAsset : nullptr;
}

Ref<RichStyleSheet> RichTextSettings::GetPrimaryStyleSheet()
{
    Ref<RichTextSettings> settings = instance();
    return settings ? settings->m_primaryStyleSheet : nullptr;
}

// Builds a new dictionary on each call, keyed by the UTF-16 unit with the unit itself as value.
// The text "aba" gives two entries, 97 and 98. The result is never null, so the rules can be
// searched even when an asset is missing.
Ref<RichLineBreakingRules::CharacterSet> RichTextSettings::GetCharacterSet(Ref<NuvroEngine::TextAsset> asset)
{
    Ref<RichLineBreakingRules::CharacterSet> set = New<RichLineBreakingRules::CharacterSet>();
    if (!asset)
        return set;
    Ref<System::String> text = asset->text();
    // The string is a plain script object, so a pointer check is enough; the asset above is an
    // engine object and is tested for life.
    if (text.Get() == nullptr)
        return set;
    // Add raises an error on a key that is already present, so repeated units are skipped first. A
    // character outside the basic plane counts as two units and adds its two surrogates
    // separately.
    for (char16_t unit : text->View())
        if (!set->ContainsKey(int32_t(unit)))
            set->Add(int32_t(unit), unit);
    return set;
}

// Refills both sets from the assets on each call. An existing rules object is kept and only its
// two sets are replaced, so code holding the rules sees the new sets, while code holding an old
// set does not.
void RichTextSettings::LoadNoBreakRules()
{
    Ref<RichTextSettings> settings = instance();
    if (!settings)
        return;
    if (settings->m_noBreakRules.Get() == nullptr)
        settings->m_noBreakRules = New<RichLineBreakingRules>();
    settings->m_noBreakRules->noBreakAfter = GetCharacterSet(settings->m_noBreakAfterAsset);
    settings->m_noBreakRules->noBreakBefore = GetCharacterSet(settings->m_noBreakBeforeAsset);
}

// Builds the rules only when there are none yet. After one of the two text assets changes, call
// LoadNoBreakRules to refresh them, because this getter keeps returning the existing object.
Ref<RichLineBreakingRules> RichTextSettings::noBreakRules()
{
    Ref<RichTextSettings> settings = instance();
    if (!settings)
        return nullptr;
    // LoadNoBreakRules fetches the settings through instance again and gets the same cached
    // object, so the field read below is the one it has just filled.
    if (settings->m_noBreakRules.Get() == nullptr)
        LoadNoBreakRules();
    return settings->m_noBreakRules;
}

bool RichTextSettings::wrapWordsByDefault() { return Read(&RichTextSettings::m_wrapWordsByDefault, decltype(RichTextSettings::m_wrapWordsByDefault){}); }
bool RichTextSettings::kerningByDefault() { return Read(&RichTextSettings::m_kerningByDefault, decltype(RichTextSettings::m_kerningByDefault){}); }
bool RichTextSettings::extraPaddingByDefault() { return Read(&RichTextSettings::m_extraPaddingByDefault, decltype(RichTextSettings::m_extraPaddingByDefault){}); }
bool RichTextSettings::tintSpritesByDefault() { return Read(&RichTextSettings::m_tintSpritesByDefault, decltype(RichTextSettings::m_tintSpritesByDefault){}); }
bool RichTextSettings::parseEscapesByDefault() { return Read(&RichTextSettings::m_parseEscapesByDefault, decltype(RichTextSettings::m_parseEscapesByDefault){}); }
// This getter and the next fall back to true, matching the constructor; the other switches fall
// back to false.
bool RichTextSettings::raycastTargetByDefault() { return Read(&RichTextSettings::m_raycastTargetByDefault, true); }
bool RichTextSettings::refreshPairAdjustmentsOnAdd() { return Read(&RichTextSettings::m_refreshPairAdjustmentsOnAdd, true); }

// Zero stands for "not set", both in the asset and as the fallback without one, so either case
// gives 9633. A stored 63 is returned as 63.
uint32_t RichTextSettings::missingCharacterReplacement()
{
    const int32_t stored = Read(&RichTextSettings::m_missingCharacterReplacement, decltype(RichTextSettings::m_missingCharacterReplacement){});
    return stored == 0 ? kDefaultMissingCharacter : uint32_t(stored);
}

// Storing 0 brings back the default of 9633 on the next read. The value is kept as a signed
// integer and cast back by the getter.
void RichTextSettings::set_missingCharacterReplacement(uint32_t value)
{
    if (Ref<RichTextSettings> settings = instance())
        settings->m_missingCharacterReplacement = int32_t(value);
}

bool RichTextSettings::suppressWarnings() { return Read(&RichTextSettings::m_suppressWarnings, decltype(RichTextSettings::m_suppressWarnings){}); }
Ref<RichFontAsset> RichTextSettings::primaryFontAsset() { return Read(&RichTextSettings::m_primaryFontAsset, decltype(RichTextSettings::m_primaryFontAsset){}); }
Ref<System::String> RichTextSettings::fontAssetFolder() { return Read(&RichTextSettings::m_fontAssetFolder, decltype(RichTextSettings::m_fontAssetFolder){}); }
// Without an asset this and the two factors below give 0, so a caller that divides by them or uses
// them as a size must handle that.
float RichTextSettings::initialFontSize() { return Read(&RichTextSettings::m_initialFontSize, decltype(RichTextSettings::m_initialFontSize){}); }
float RichTextSettings::autoSizeMinFactor() { return Read(&RichTextSettings::m_autoSizeMinFactor, decltype(RichTextSettings::m_autoSizeMinFactor){}); }
float RichTextSettings::autoSizeMaxFactor() { return Read(&RichTextSettings::m_autoSizeMaxFactor, decltype(RichTextSettings::m_autoSizeMaxFactor){}); }
NuvroEngine::Vector2 RichTextSettings::firstContainerSize() { return Read(&RichTextSettings::m_firstContainerSize, decltype(RichTextSettings::m_firstContainerSize){}); }
NuvroEngine::Vector2 RichTextSettings::secondContainerSize() { return Read(&RichTextSettings::m_secondContainerSize, decltype(RichTextSettings::m_secondContainerSize){}); }
bool RichTextSettings::autoSizeContainerByDefault() { return Read(&RichTextSettings::m_autoSizeContainerByDefault, decltype(RichTextSettings::m_autoSizeContainerByDefault){}); }
// Returns the reference held by the asset, not a copy of the list: changes made through it show up
// in the settings. It is null without an asset.
Ref<RichTextSettings::FontList> RichTextSettings::globalFallbackFontAssets() { return Read(&RichTextSettings::m_globalFallbackFontAssets, decltype(RichTextSettings::m_globalFallbackFontAssets){}); }
bool RichTextSettings::fallbackMaterialsFollowPreset() { return Read(&RichTextSettings::m_fallbackMaterialsFollowPreset, decltype(RichTextSettings::m_fallbackMaterialsFollowPreset){}); }
Ref<RichSpriteAsset> RichTextSettings::primarySpriteAsset() { return Read(&RichTextSettings::m_primarySpriteAsset, decltype(RichTextSettings::m_primarySpriteAsset){}); }
Ref<System::String> RichTextSettings::spriteAssetFolder() { return Read(&RichTextSettings::m_spriteAssetFolder, decltype(RichTextSettings::m_spriteAssetFolder){}); }
Ref<System::String> RichTextSettings::gradientPresetFolder() { return Read(&RichTextSettings::m_gradientPresetFolder, decltype(RichTextSettings::m_gradientPresetFolder){}); }
bool RichTextSettings::extraFlag() { return Read(&RichTextSettings::m_extraFlag, decltype(RichTextSettings::m_extraFlag){}); }

// Changes the loaded object in memory, so later reads in this run see the value. Without an asset
// the value is dropped and the getter goes on giving false.
void RichTextSettings::set_extraFlag(bool value)
{
    if (Ref<RichTextSettings> settings = instance())
        settings->m_extraFlag = value;
}

Ref<RichStyleSheet> RichTextSettings::primaryStyleSheet() { return Read(&RichTextSettings::m_primaryStyleSheet, decltype(RichTextSettings::m_primaryStyleSheet){}); }
} // namespace RichText

using RichText::RichLineBreakingRules;
using RichText::RichTextSettings;

// Both sets are plain dictionaries that LoadNoBreakRules replaces as a whole.
NUVRO_SCRIPT_CLASS(RichText::RichLineBreakingRules, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichLineBreakingRules")
{
    c.Field("noBreakAfter", &RichLineBreakingRules::noBreakAfter);
    c.Field("noBreakBefore", &RichLineBreakingRules::noBreakBefore);
}

// Script names drop the m_ prefix of the C++ fields. A new setting needs a field in the header, a
// line here, and a getter whose fallback agrees with the constructor.
NUVRO_SCRIPT_CLASS(RichText::RichTextSettings, NuvroEngine::ScriptableObject, "Nuvro.RichText.dll", "RichText", "RichTextSettings")
{
    c.Field("wrapWordsByDefault", &RichTextSettings::m_wrapWordsByDefault);
    c.Field("kerningByDefault", &RichTextSettings::m_kerningByDefault);
    c.Field("extraPaddingByDefault", &RichTextSettings::m_extraPaddingByDefault);
    c.Field("tintSpritesByDefault", &RichTextSettings::m_tintSpritesByDefault);
    c.Field("parseEscapesByDefault", &RichTextSettings::m_parseEscapesByDefault);
    c.Field("raycastTargetByDefault", &RichTextSettings::m_raycastTargetByDefault);
    c.Field("refreshPairAdjustmentsOnAdd", &RichTextSettings::m_refreshPairAdjustmentsOnAdd);
    c.Field("missingCharacterReplacement", &RichTextSettings::m_missingCharacterReplacement);
    c.Field("suppressWarnings", &RichTextSettings::m_suppressWarnings);
    c.Field("primaryFontAsset", &RichTextSettings::m_primaryFontAsset);
    c.Field("fontAssetFolder", &RichTextSettings::m_fontAssetFolder);
    c.Field("initialFontSize", &RichTextSettings::m_initialFontSize);
    c.Field("autoSizeMinFactor", &RichTextSettings::m_autoSizeMinFactor);
    c.Field("autoSizeMaxFactor", &RichTextSettings::m_autoSizeMaxFactor);
    c.Field("firstContainerSize", &RichTextSettings::m_firstContainerSize);
    c.Field("secondContainerSize", &RichTextSettings::m_secondContainerSize);
    c.Field("autoSizeContainerByDefault", &RichTextSettings::m_autoSizeContainerByDefault);
    c.Field("globalFallbackFontAssets", &RichTextSettings::m_globalFallbackFontAssets);
    c.Field("fallbackMaterialsFollowPreset", &RichTextSettings::m_fallbackMaterialsFollowPreset);
    c.Field("primarySpriteAsset", &RichTextSettings::m_primarySpriteAsset);
    c.Field("spriteAssetFolder", &RichTextSettings::m_spriteAssetFolder);
    c.Field("gradientPresetFolder", &RichTextSettings::m_gradientPresetFolder);
    c.Field("extraFlag", &RichTextSettings::m_extraFlag);
    c.Field("primaryStyleSheet", &RichTextSettings::m_primaryStyleSheet);
    // These two text assets are the source of the rules, and noBreakRules below is the object
    // built from them.
    c.Field("noBreakAfterAsset", &RichTextSettings::m_noBreakAfterAsset);
    c.Field("noBreakBeforeAsset", &RichTextSettings::m_noBreakBeforeAsset);
    c.Field("noBreakRules", &RichTextSettings::m_noBreakRules);
}
