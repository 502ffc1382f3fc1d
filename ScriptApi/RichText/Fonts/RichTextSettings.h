#pragma once
// The rich-text package's project-wide settings asset, loaded once from the resources
// and read through static getters: the defaults of new texts, the primary font asset,
// sprite asset and style sheet, the global fallback fonts, the resource folders of
// assets named in tags, a few switches, and the two character sets of the line-breaking
// rules for scripts without spaces. Without a settings asset every getter gives the
// constructor's default. Main thread only.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/RichText/Sprites/RichStyleSheet.h"

namespace RichText
{
class RichFontAsset;
class RichSpriteAsset;
class RichStyleSheet;

class RichLineBreakingRules : public ScriptRuntime::Object
{
public:
    using CharacterSet = System::Collections::Generic::Dictionary<int32_t, char16_t>;

    ScriptRuntime::Ref<CharacterSet> noBreakAfter;
    ScriptRuntime::Ref<CharacterSet> noBreakBefore;
};

class RichTextSettings : public NuvroEngine::ScriptableObject
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using FontList = System::Collections::Generic::List<Ref<RichFontAsset>>;

    static constexpr const char* kResourcePath = "RichText Settings";
    static constexpr const char* kVersion = "Nuvro 1";
    static constexpr uint32_t kDefaultMissingCharacter = 9633;

    void ctor();

    static Ref<RichTextSettings> instance();
    static Ref<RichTextSettings> LoadSettings();
    static Ref<RichTextSettings> CurrentSettings() { return instance(); }
    static Ref<RichFontAsset> GetPrimaryFontAsset();
    static Ref<RichSpriteAsset> GetPrimarySpriteAsset();
    static Ref<RichStyleSheet> GetPrimaryStyleSheet();
    static Ref<RichLineBreakingRules> noBreakRules();
    static void LoadNoBreakRules();
    // Each UTF-16 unit of the text once, in order; empty for a null asset.
    static Ref<RichLineBreakingRules::CharacterSet> GetCharacterSet(Ref<NuvroEngine::TextAsset> asset);
    // Forgets the cached asset and rules (a restarted runtime).
    static void ResetStatics();

    static bool wrapWordsByDefault();
    static bool kerningByDefault();
    static bool extraPaddingByDefault();
    static bool tintSpritesByDefault();
    static bool parseEscapesByDefault();
    static bool raycastTargetByDefault();
    static bool refreshPairAdjustmentsOnAdd();
    // 0 stored reads as 9633.
    static uint32_t missingCharacterReplacement();
    static void set_missingCharacterReplacement(uint32_t value);
    static bool suppressWarnings();
    static Ref<RichFontAsset> primaryFontAsset();
    static Ref<System::String> fontAssetFolder();
    static float initialFontSize();
    static float autoSizeMinFactor();
    static float autoSizeMaxFactor();
    static NuvroEngine::Vector2 firstContainerSize();
    static NuvroEngine::Vector2 secondContainerSize();
    static bool autoSizeContainerByDefault();
    static Ref<FontList> globalFallbackFontAssets();
    static bool fallbackMaterialsFollowPreset();
    static Ref<RichSpriteAsset> primarySpriteAsset();
    static Ref<System::String> spriteAssetFolder();
    static Ref<System::String> gradientPresetFolder();
    static bool extraFlag();
    static void set_extraFlag(bool value);
    static Ref<RichStyleSheet> primaryStyleSheet();

    bool m_wrapWordsByDefault;
    bool m_kerningByDefault;
    bool m_extraPaddingByDefault;
    bool m_tintSpritesByDefault;
    bool m_parseEscapesByDefault;
    bool m_raycastTargetByDefault;
    bool m_refreshPairAdjustmentsOnAdd;
    int32_t m_missingCharacterReplacement;
    bool m_suppressWarnings;
    Ref<RichFontAsset> m_primaryFontAsset;
    Ref<System::String> m_fontAssetFolder;
    float m_initialFontSize;
    float m_autoSizeMinFactor;
    float m_autoSizeMaxFactor;
    NuvroEngine::Vector2 m_firstContainerSize;
    NuvroEngine::Vector2 m_secondContainerSize;
    bool m_autoSizeContainerByDefault;
    Ref<FontList> m_globalFallbackFontAssets;
    bool m_fallbackMaterialsFollowPreset;
    Ref<RichSpriteAsset> m_primarySpriteAsset;
    Ref<System::String> m_spriteAssetFolder;
    Ref<System::String> m_gradientPresetFolder;
    bool m_extraFlag;
    Ref<RichStyleSheet> m_primaryStyleSheet;
    Ref<NuvroEngine::TextAsset> m_noBreakAfterAsset;
    Ref<NuvroEngine::TextAsset> m_noBreakBeforeAsset;
    Ref<RichLineBreakingRules> m_noBreakRules;

private:
    // The field of the loaded asset, or the constructor's value without one.
    template<typename T>
    static T Read(T RichTextSettings::*field, T fallback);
};
} // namespace RichText
