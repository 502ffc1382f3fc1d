#include "Game/Core/Localization/LocalizedText.h"

#include <algorithm>

#include "Game/Core/Localization/LocalizationService.h"

namespace Game::Core
{
namespace idx = RichText::ShaderPropertyIndex;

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
        return;
    CapturedFontName = Text->FontAssetName();
    if (!Text->HasSharedFontMaterial())
        return;
    CapturedFaceColour = Text->GetMaterialColor(idx::kFaceColor);
    CapturedFaceTexture = Text->GetMaterialTexture(idx::kFaceTexture);
    CapturedFaceDilation = Text->GetMaterialFloat(idx::kFaceDilation);
    CapturedOutlineColour = Text->GetMaterialColor(idx::kOutlineColor);
    CapturedOutlineWidth = Text->GetMaterialFloat(idx::kOutlineWidth);
    CapturedStencilId = Text->GetMaterialFloat(idx::kStencilId);
    CapturedStencilComparison = Text->GetMaterialFloat(idx::kStencilComparison);
    CapturedUnderlayEnabled = Text->MaterialHasKeyword(kUnderlayKeyword);
    CapturedUnderlayColour = Text->GetMaterialColor(idx::kUnderlayColor);
    CapturedUnderlayOffsetX = Text->GetMaterialFloat(idx::kUnderlayOffsetX);
    CapturedUnderlayOffsetY = Text->GetMaterialFloat(idx::kUnderlayOffsetY);
}

void LocalizedText::CaptureTextDefaults()
{
    if (DefaultsCaptured || Text == nullptr)
        return;
    CapturedAutoSize = Text->AutoSize();
    CapturedMinSize = Text->MinSize();
    CapturedMaxSize = Text->MaxSize();
    CapturedStyleValue = Text->StyleValue();
    CapturedMargins = Text->Margins();
    CapturedLineValue = Text->LineValue();
    CapturedTextDilation = Text->HasSharedFontMaterial() ? Text->GetMaterialFloat(idx::kFaceDilation) : 0.0f;
    DefaultsCaptured = true;
}

void LocalizedText::Apply()
{
    ApplyFor(LocalizationService::Language());
}

void LocalizedText::ApplyFor(GameLanguage language)
{
    if (Text == nullptr)
        return;
    const std::string fontName = FontNameFor(language);
    if (!KeepFont)
        Text->SetFontAsset(kFontPrefix + fontName);
    if (!KeepText)
        Text->SetText(LocalizationService::GetText(Key, Table));
    if (!KeepFont)
    {
        if (Text->MaterialHasProperty(kFaceTextureProperty))
            Text->SetMaterialTexture(idx::kFaceTexture, CapturedFaceTexture);
        const bool korean = language == GameLanguage::KO;
        const bool japanese = language == GameLanguage::JA;
        if (korean)
        {
            if (Key == kKoreanThinFaceKey)
                Text->SetMaterialFloat(idx::kFaceDilation, kKoreanThinFaceDilation);
        }
        else if (japanese)
            Text->SetMaterialFloat(idx::kFaceDilation, std::min(kJapaneseMaxDilation, CapturedFaceDilation));
        else if (fontName.find(kHeavyFontMarker) != std::string::npos)
            Text->SetMaterialFloat(idx::kFaceDilation, std::min(kHeavyMaxDilation, CapturedFaceDilation));
        else
            Text->SetMaterialFloat(idx::kFaceDilation, CapturedFaceDilation);
        if (CapturedUnderlayEnabled)
        {
            Text->SetMaterialColor(idx::kUnderlayColor, CapturedUnderlayColour);
            Text->SetMaterialFloat(idx::kUnderlayOffsetX, CapturedUnderlayOffsetX);
            Text->SetMaterialFloat(idx::kUnderlayOffsetY, CapturedUnderlayOffsetY);
        }
        float outline = CapturedOutlineWidth;
        if (korean || japanese)
            outline = CapturedOutlineWidth * (CapturedOutlineWidth <= 0.0f ? 0.7f : 0.35f);
        else if (fontName == kSecondaryFont)
            outline = CapturedOutlineWidth * 0.7f;
        Text->SetMaterialFloat(idx::kOutlineWidth, outline);
        Text->SetMaterialFloat(idx::kStencilId, CapturedStencilId);
        Text->SetMaterialFloat(idx::kStencilComparison, CapturedStencilComparison);
        Text->CommitFontMaterial();
    }
    if (OutlineOnly)
    {
        Text->SetMaterialFloat(idx::kOutlineWidth, CapturedOutlineWidth);
        Text->CommitFontMaterial();
    }
    if (UseLanguageOverrides)
        ApplyOverrides(language);
    Text->MarkPropertiesChanged();
}

void LocalizedText::ApplyOverrides(GameLanguage language)
{
    auto found = std::find_if(LanguageOverrides.begin(), LanguageOverrides.end(),
                              [language](const LanguageTextOverride& entry) { return entry.Language == language; });
    if (found != LanguageOverrides.end())
    {
        Text->SetAutoSize(found->AutoSize);
        Text->SetMinSize(found->MinSize);
        Text->SetMaxSize(found->MaxSize);
        Text->SetStyleValue(found->StyleValue);
        if (!found->Margins.IsZero())
            Text->SetMargins(found->Margins);
        if (found->OverrideDilation)
            Text->SetMaterialFloat(idx::kFaceDilation, found->Dilation);
        if (found->OverrideLineValue)
            Text->SetLineValue(found->LineValue);
        if (found->OverrideFaceColour)
            Text->SetMaterialColor(idx::kFaceColor, found->FaceColour);
        if (found->OverrideSpacing)
            Text->SetSpacing(found->Spacing);
    }
    else
    {
        CaptureTextDefaults();
        Text->SetAutoSize(CapturedAutoSize);
        Text->SetMinSize(CapturedMinSize);
        Text->SetMaxSize(CapturedMaxSize);
        Text->SetStyleValue(CapturedStyleValue);
        Text->SetMargins(CapturedMargins);
        Text->SetLineValue(CapturedLineValue);
        if (Text->GetMaterialFloat(idx::kFaceDilation) != CapturedTextDilation)
            Text->SetMaterialFloat(idx::kFaceDilation, CapturedTextDilation);
    }
    Text->CommitFontMaterial();
}

void LocalizedText::PreviewLanguage(GameLanguage language)
{
    CaptureTextDefaults();
    const GameLanguage current = LocalizationService::Language();
    LocalizationService::SetLanguage(language);
    const std::string text = LocalizationService::GetText(Key, Table);
    if (Text != nullptr)
        Text->SetFontAsset(kFontPrefix + FontName());
    LocalizationService::SetLanguage(current);
    if (Text != nullptr)
        Text->SetText(text);
    KeepText = true;
    KeepFont = true;
}
} // namespace Game::Core
