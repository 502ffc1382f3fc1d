#pragma once
// Puts a localized text into a rich-text component and fits the component's font asset,
// font material and layout to the language: each language group has its font, Korean and
// Japanese get thinner faces and outlines, and per-language overrides set sizes, margins
// and colours. A preview shows the text in another language once and then keeps that text
// and font whatever the game's language does later.
//
// As a behaviour it drives the rich-text component on its object, follows the title
// manager's language-change notification while enabled, and applies on every enable.
// A component without a font asset, material or layout of its own only takes the text.

#include <string>

#include "Game/Core/Localization/GameLanguage.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Core
{
struct LanguageTextOverride
{
    GameLanguage Language = GameLanguage{};
    bool AutoSize = false;
    float MinSize = 0.0f;
    float MaxSize = 0.0f;
    int32_t StyleValue = 0;
    RichText::TextMargins Margins;
    bool OverrideDilation = false;
    float Dilation = 0.0f;
    bool OverrideLineValue = false;
    float LineValue = 0.0f;
    bool OverrideFaceColour = false;
    NuvroEngine::Color FaceColour{};
    bool OverrideSpacing = false;
    float Spacing = 0.0f;
};

class LocalizedText : public NuvroEngine::NovaBehaviour
{
public:
    // The table a new text reads from: the first of the localization settings' tables.
    static constexpr const char* kDefaultTable = "Common";
    static constexpr const char* kFontPrefix = "Fonts/";
    static constexpr const char* kPrimaryFont = "Primary SDF";
    static constexpr const char* kSecondaryFont = "Secondary SDF";
    static constexpr const char* kKoreanFont = "Korean SDF";
    static constexpr const char* kJapaneseFont = "Japanese SDF";
    static constexpr const char* kFaceTextureProperty = "_FaceTex";
    static constexpr const char* kUnderlayKeyword = "UNDERLAY_ON";
    // The Korean title text whose face is drawn thinner.
    static constexpr const char* kKoreanThinFaceKey = "title_name";
    static constexpr float kKoreanThinFaceDilation = -0.007f;
    static constexpr float kJapaneseMaxDilation = 0.3f;
    // Font names holding this text are heavy faces whose dilation is capped.
    static constexpr const char* kHeavyFontMarker = "Heavy";
    static constexpr float kHeavyMaxDilation = 0.2f;

    // The default table and an empty key.
    void ctor();
    // The key and table as texts ("" for none).
    std::string KeyText() const;
    std::string TableText() const;

    // Takes the rich-text component of the object.
    virtual void Awake();
    // Follows the language while enabled; captures and applies on every enable.
    virtual void OnEnable();
    virtual void OnDisable();

    // The font asset name for a language; FontName uses the current one.
    std::string FontNameFor(GameLanguage language) const;
    std::string FontName() const;

    void CaptureMaterialDefaults();
    void CaptureTextDefaults();
    void Apply();
    void ApplyFor(GameLanguage language);
    void PreviewLanguage(GameLanguage language);
    // The handler of the language-change notification.
    void OnLanguageChanged() { Apply(); }
    // The font asset, material and layout of Text, or null when it has none.
    RichText::IRichTextSurface* Surface() const;

    ScriptRuntime::Ref<System::String> Table;
    ScriptRuntime::Ref<System::String> Key;
    bool KeepText = false;
    bool KeepFont = false;
    bool OutlineOnly = false;
    bool EnglishUsesSecondaryFont = false;
    bool UseLanguageOverrides = false;
    ScriptRuntime::Ref<ScriptRuntime::Array<LanguageTextOverride>> LanguageOverrides;
    ScriptRuntime::Ref<RichText::RichTextBase> Text;

    // Captured material values.
    NuvroEngine::Color CapturedFaceColour{};
    const void* CapturedFaceTexture = nullptr;
    NuvroEngine::Color CapturedOutlineColour{};
    float CapturedOutlineWidth = 0.0f;
    float CapturedStencilId = 0.0f;
    float CapturedStencilComparison = 0.0f;
    std::string CapturedFontName;
    NuvroEngine::Color CapturedUnderlayColour{};
    float CapturedFaceDilation = 0.0f;
    float CapturedUnderlayOffsetX = 0.0f;
    float CapturedUnderlayOffsetY = 0.0f;
    bool CapturedUnderlayEnabled = false;

    // Captured text values.
    bool CapturedAutoSize = false;
    float CapturedMinSize = 0.0f;
    float CapturedMaxSize = 0.0f;
    int32_t CapturedStyleValue = 0;
    RichText::TextMargins CapturedMargins;
    float CapturedTextDilation = 0.0f;
    float CapturedLineValue = 0.0f;
    bool DefaultsCaptured = false;

private:
    void ApplyOverrides(RichText::IRichTextSurface* surface, GameLanguage language);
    void SetComponentText(const std::string& text);
};
} // namespace Game::Core
