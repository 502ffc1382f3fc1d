/*
 * Fits a rich-text component to a language in two stages: the component's own font name, material
 * values and layout are captured, then ApplyFor writes the language's font and text and material
 * values worked out from the captured ones. Starting from the captured values, not the live
 * material, keeps one language change from compounding the last. Awake finds the component,
 * OnEnable subscribes, captures and applies, and each language notification applies again.
 * Per-language overrides are written after the general fitting, so they prevail. The registrations
 * for the script runtime close the file.
 */
#include "Game/Core/Localization/LocalizedText.h"

#include <algorithm>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
namespace idx = RichText::ShaderPropertyIndex;
using FrontEnd::ITitleTransitionManager;
using FrontEnd::LanguageChangedHandler;
using ScriptRuntime::Ref;

void LocalizedText::ctor()
{
    Table = System::String::New(kDefaultTable);
    Key = System::String::New("");
}

std::string LocalizedText::KeyText() const
{
    return System::String::Utf8Of(Key);
}

std::string LocalizedText::TableText() const
{
    return System::String::Utf8Of(Table);
}

void LocalizedText::Awake()
{
    Text = GetComponent<RichText::RichTextBase>();
}

// Both captures have to come before Apply, which writes over the values they read. Without a title
// manager the text is still applied here; it just hears of no later language change.
void LocalizedText::OnEnable()
{
    if (ITitleTransitionManager* manager = ITitleTransitionManager::Instance())
        manager->AddLanguageChanged(LanguageChangedHandler(this, &LocalizedText::OnLanguageChanged));
    if (!KeepFont)
        CaptureMaterialDefaults();
    CaptureTextDefaults();
    Apply();
}

void LocalizedText::OnDisable()
{
    // The handler is built anew from the same object and method, and that pair is what matches it
    // to the one added on enable.
    if (ITitleTransitionManager* manager = ITitleTransitionManager::Instance())
        manager->RemoveLanguageChanged(LanguageChangedHandler(this, &LocalizedText::OnLanguageChanged));
}

RichText::IRichTextSurface* LocalizedText::Surface() const
{
    return Text != nullptr ? Text->Surface() : nullptr;
}

void LocalizedText::SetComponentText(const std::string& text)
{
    if (Text != nullptr)
        Text->set_text(System::String::New(text));
}

// English is the one language that looks at the component's own font: with "Title Heavy" captured
// it returns that name, with nothing captured the primary font. EnglishUsesSecondaryFont comes
// before both.
std::string LocalizedText::FontNameFor(GameLanguage language) const
{
    switch (language)
    {
    case GameLanguage::EN:
        if (EnglishUsesSecondaryFont)
            return kSecondaryFont;
        return CapturedFontName.empty() ? std::string(kPrimaryFont) : CapturedFontName;
    case GameLanguage::FR:
    case GameLanguage::IT:
    case GameLanguage::ES:
    case GameLanguage::PT:
    case GameLanguage::TR:
    case GameLanguage::RU:
        return kSecondaryFont;
    case GameLanguage::KO:
        return kKoreanFont;
    case GameLanguage::JA:
        return kJapaneseFont;
    // Languages without a case, such as DE and EN_US, take the primary font whatever was captured.
    default:
        return kPrimaryFont;
    }
}

std::string LocalizedText::FontName() const
{
    return FontNameFor(LocalizationService::Language());
}

void LocalizedText::CaptureMaterialDefaults()
{
    if (Text == nullptr)
        Text = GetComponent<RichText::RichTextBase>();
    RichText::IRichTextSurface* surface = Surface();
    if (surface == nullptr)
    {
        // An empty name makes FontNameFor fall back to the primary font for English.
        CapturedFontName.clear();
        return;
    }
    CapturedFontName = surface->FontAssetName();
    // The font name is already taken at this point, so English keeps its font even without a
    // shared material. The material values below are then left as they were.
    if (!surface->HasSharedFontMaterial())
        return;
    CapturedFaceColour = surface->GetMaterialColor(idx::kFaceColor);
    CapturedFaceTexture = surface->GetMaterialTexture(idx::kFaceTexture);
    CapturedFaceDilation = surface->GetMaterialFloat(idx::kFaceDilation);
    CapturedOutlineColour = surface->GetMaterialColor(idx::kOutlineColor);
    CapturedOutlineWidth = surface->GetMaterialFloat(idx::kOutlineWidth);
    CapturedStencilId = surface->GetMaterialFloat(idx::kStencilId);
    CapturedStencilComparison = surface->GetMaterialFloat(idx::kStencilComparison);
    CapturedUnderlayEnabled = surface->MaterialHasKeyword(kUnderlayKeyword);
    CapturedUnderlayColour = surface->GetMaterialColor(idx::kUnderlayColor);
    CapturedUnderlayOffsetX = surface->GetMaterialFloat(idx::kUnderlayOffsetX);
    CapturedUnderlayOffsetY = surface->GetMaterialFloat(idx::kUnderlayOffsetY);
}

// Captures once per object: later calls return at the flag, so sizes or margins written by an
// override are never mistaken for the component's own.
void LocalizedText::CaptureTextDefaults()
{
    if (DefaultsCaptured || Text == nullptr)
        return;
    CapturedAutoSize = false;
    CapturedMinSize = 0.0f;
    CapturedMaxSize = 0.0f;
    CapturedStyleValue = 0;
    CapturedMargins = {};
    CapturedLineValue = 0.0f;
    CapturedTextDilation = 0.0f;
    // Set before the surface is checked, so a component without one counts as captured with the
    // neutral values above.
    DefaultsCaptured = true;
    RichText::IRichTextSurface* const surface = Surface();
    if (surface == nullptr)
        return;
    CapturedAutoSize = surface->AutoSize();
    CapturedMinSize = surface->MinSize();
    CapturedMaxSize = surface->MaxSize();
    CapturedStyleValue = surface->StyleValue();
    CapturedMargins = surface->Margins();
    CapturedLineValue = surface->LineValue();
    CapturedTextDilation = surface->HasSharedFontMaterial() ? surface->GetMaterialFloat(idx::kFaceDilation) : 0.0f;
}

void LocalizedText::Apply()
{
    ApplyFor(LocalizationService::Language());
}

// A missing component ends the call at once. A component without a surface still gets its text and
// stops at the second check, before any material or layout work.
void LocalizedText::ApplyFor(GameLanguage language)
{
    if (Text == nullptr)
        return;
    RichText::IRichTextSurface* const surface = Surface();
    const std::string fontName = FontNameFor(language);
    if (!KeepFont && surface != nullptr)
        surface->SetFontAsset(kFontPrefix + fontName);
    // GetText is not told the language, so the text follows the service's current one while font
    // and material follow the parameter. A caller who wants both in another language has to switch
    // the service first, as PreviewLanguage does.
    if (!KeepText)
        SetComponentText(LocalizationService::GetText(KeyText(), TableText()));
    if (surface == nullptr)
        return;
    if (!KeepFont)
    {
        if (surface->MaterialHasProperty(kFaceTextureProperty))
            surface->SetMaterialTexture(idx::kFaceTexture, CapturedFaceTexture);
        const bool korean = language == GameLanguage::KO;
        const bool japanese = language == GameLanguage::JA;
        // Korean writes a dilation for the one thin-face key and leaves the material's present
        // value for other keys. Japanese caps the captured value: 0.5 becomes 0.3, while 0.1 stays
        // 0.1. The heavy cap goes by the chosen font's name, so English with a captured "Title
        // Heavy" turns 0.5 into 0.2.
        if (korean)
        {
            if (KeyText() == kKoreanThinFaceKey)
                surface->SetMaterialFloat(idx::kFaceDilation, kKoreanThinFaceDilation);
        }
        else if (japanese)
            surface->SetMaterialFloat(idx::kFaceDilation, std::min(kJapaneseMaxDilation, CapturedFaceDilation));
        else if (fontName.find(kHeavyFontMarker) != std::string::npos)
            surface->SetMaterialFloat(idx::kFaceDilation, std::min(kHeavyMaxDilation, CapturedFaceDilation));
        else
            surface->SetMaterialFloat(idx::kFaceDilation, CapturedFaceDilation);
        if (CapturedUnderlayEnabled)
        {
            surface->SetMaterialColor(idx::kUnderlayColor, CapturedUnderlayColour);
            surface->SetMaterialFloat(idx::kUnderlayOffsetX, CapturedUnderlayOffsetX);
            surface->SetMaterialFloat(idx::kUnderlayOffsetY, CapturedUnderlayOffsetY);
        }
        // A captured width of 0.4 becomes 0.14 in Korean and Japanese (times 0.35) and 0.28 with
        // the secondary font (times 0.7). A zero or negative width takes the milder factor in
        // Korean and Japanese, so -0.1 becomes -0.07. The secondary font is matched by name, which
        // includes English when it is set to use that font.
        float outline = CapturedOutlineWidth;
        if (korean || japanese)
            outline = CapturedOutlineWidth * (CapturedOutlineWidth <= 0.0f ? 0.7f : 0.35f);
        else if (fontName == kSecondaryFont)
            outline = CapturedOutlineWidth * 0.7f;
        surface->SetMaterialFloat(idx::kOutlineWidth, outline);
        // Stencil values are put back as captured, whatever was written to the material since.
        surface->SetMaterialFloat(idx::kStencilId, CapturedStencilId);
        surface->SetMaterialFloat(idx::kStencilComparison, CapturedStencilComparison);
        surface->CommitFontMaterial();
    }
    // Takes back the language's outline factor: with 0.4 captured, French writes 0.28 above and
    // 0.4 here.
    if (OutlineOnly)
    {
        surface->SetMaterialFloat(idx::kOutlineWidth, CapturedOutlineWidth);
        surface->CommitFontMaterial();
    }
    if (UseLanguageOverrides)
        ApplyOverrides(surface, language);
    // Marked once, after the last write, so a single change covers font, material and overrides.
    surface->MarkPropertiesChanged();
}

void LocalizedText::ApplyOverrides(RichText::IRichTextSurface* surface, GameLanguage language)
{
    const LanguageTextOverride* found = nullptr;
    if (LanguageOverrides.Get() != nullptr)
        for (const LanguageTextOverride& entry : *LanguageOverrides.Get())
            if (entry.Language == language)
            {
                // The first entry for the language wins; later duplicates are ignored.
                found = &entry;
                break;
            }
    if (found != nullptr)
    {
        // Auto-size, sizes and style have no flag of their own, so a matching entry writes them
        // even when they are zero. The values after them are written only when their flag is set
        // or, for margins, when they are not zero.
        surface->SetAutoSize(found->AutoSize);
        surface->SetMinSize(found->MinSize);
        surface->SetMaxSize(found->MaxSize);
        surface->SetStyleValue(found->StyleValue);
        if (!found->Margins.IsZero())
            surface->SetMargins(found->Margins);
        if (found->OverrideDilation)
            surface->SetMaterialFloat(idx::kFaceDilation, found->Dilation);
        if (found->OverrideLineValue)
            surface->SetLineValue(found->LineValue);
        if (found->OverrideFaceColour)
            surface->SetMaterialColor(idx::kFaceColor, found->FaceColour);
        if (found->OverrideSpacing)
            surface->SetSpacing(found->Spacing);
    }
    else
    {
        // Does nothing once the defaults are captured. If they are not, the present values are
        // taken, so the writes below leave the layout as it stands. Otherwise they undo an earlier
        // entry: a maximum size of 40 that French set to 20 is 40 again in a language without one.
        CaptureTextDefaults();
        surface->SetAutoSize(CapturedAutoSize);
        surface->SetMinSize(CapturedMinSize);
        surface->SetMaxSize(CapturedMaxSize);
        surface->SetStyleValue(CapturedStyleValue);
        surface->SetMargins(CapturedMargins);
        surface->SetLineValue(CapturedLineValue);
        if (surface->GetMaterialFloat(idx::kFaceDilation) != CapturedTextDilation)
            surface->SetMaterialFloat(idx::kFaceDilation, CapturedTextDilation);
    }
    surface->CommitFontMaterial();
}

// Borrows the service's language for two lookups and then restores it, so the rest of the game
// stays in its own language.
void LocalizedText::PreviewLanguage(GameLanguage language)
{
    CaptureTextDefaults();
    const GameLanguage current = LocalizationService::Language();
    LocalizationService::SetLanguage(language);
    const std::string text = LocalizationService::GetText(KeyText(), TableText());
    Ref<RichText::RichTextBase> component = GetComponent<RichText::RichTextBase>();
    if (RichText::IRichTextSurface* surface = component != nullptr ? component->Surface() : nullptr)
        surface->SetFontAsset(kFontPrefix + FontName());
    // Only now may the language go back: the text and FontName above both read the service's
    // current one.
    LocalizationService::SetLanguage(current);
    SetComponentText(text);
    // From here on ApplyFor leaves text and font alone, which is what holds the preview through
    // later notifications. Nothing in this class clears the flags again.
    KeepText = true;
    KeepFont = true;
}
} // namespace Game::Core

NUVRO_SCRIPT_STRUCT(Game::Core::LanguageTextOverride, "Game.Core.dll", "Game.Core", "LanguageTextOverride")
{
    using Game::Core::LanguageTextOverride;
    c.Field("Language", &LanguageTextOverride::Language);
    c.Field("AutoSize", &LanguageTextOverride::AutoSize);
    c.Field("MinSize", &LanguageTextOverride::MinSize);
    c.Field("MaxSize", &LanguageTextOverride::MaxSize);
    c.Field("StyleValue", &LanguageTextOverride::StyleValue);
    c.Field("Margins", &LanguageTextOverride::Margins);
    c.Field("OverrideDilation", &LanguageTextOverride::OverrideDilation);
    c.Field("Dilation", &LanguageTextOverride::Dilation);
    c.Field("OverrideLineValue", &LanguageTextOverride::OverrideLineValue);
    c.Field("LineValue", &LanguageTextOverride::LineValue);
    c.Field("OverrideFaceColour", &LanguageTextOverride::OverrideFaceColour);
    c.Field("FaceColour", &LanguageTextOverride::FaceColour);
    c.Field("OverrideSpacing", &LanguageTextOverride::OverrideSpacing);
    c.Field("Spacing", &LanguageTextOverride::Spacing);
}

// OnLanguageChanged is not registered, since the title manager reaches it through a handler made
// from its C++ member pointer.
NUVRO_SCRIPT_CLASS(Game::Core::LocalizedText, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "LocalizedText")
{
    c.Field("Table", &Game::Core::LocalizedText::Table);
    c.Field("Key", &Game::Core::LocalizedText::Key);
    c.Field("KeepText", &Game::Core::LocalizedText::KeepText);
    c.Field("KeepFont", &Game::Core::LocalizedText::KeepFont);
    c.Field("OutlineOnly", &Game::Core::LocalizedText::OutlineOnly);
    c.Field("EnglishUsesSecondaryFont", &Game::Core::LocalizedText::EnglishUsesSecondaryFont);
    c.Field("UseLanguageOverrides", &Game::Core::LocalizedText::UseLanguageOverrides);
    c.Field("LanguageOverrides", &Game::Core::LocalizedText::LanguageOverrides);
    c.Field("Text", &Game::Core::LocalizedText::Text);
    c.Field("DefaultsCaptured", &Game::Core::LocalizedText::DefaultsCaptured);
    c.Method("ctor", &Game::Core::LocalizedText::ctor);
    c.Method("Awake", &Game::Core::LocalizedText::Awake);
    c.Method("OnEnable", &Game::Core::LocalizedText::OnEnable);
    c.Method("OnDisable", &Game::Core::LocalizedText::OnDisable);
}
