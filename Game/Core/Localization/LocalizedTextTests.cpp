// The localized text over a recorded rich-text surface: the font per language, the face
// dilation and outline each language gets, the per-language overrides and the captured
// values they fall back to, and a preview that keeps its text and font afterwards.

#include "Game/Core/Localization/LocalizedText.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "ScriptApi/RichText/RecordingRichTextSurface.h"

namespace
{
using Game::Core::GameLanguage;
using Game::Core::LanguageTextOverride;
using Game::Core::LocalizationService;
using Game::Core::LocalizedText;
using Game::Core::TestLocalizationHost;
using RichText::RecordingRichTextSurface;
using RichText::TextMargins;
namespace idx = RichText::ShaderPropertyIndex;

class LocalizedTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* code : {"EN", "FR"})
        {
            const std::string c = code;
            m_Host.AddTable(c, "Common", "<texts><entry key='hello'>hello in " + c + "</entry></texts>");
            m_Host.AddTable(c, "Battle", "<texts/>");
        }
        m_Host.Install();
        ASSERT_EQ(LocalizationService::Language(), GameLanguage::EN);
        m_Surface.floats[idx::kFaceDilation] = 0.5f;
        m_Surface.floats[idx::kOutlineWidth] = 0.4f;
    }

    TestLocalizationHost m_Host;
    RecordingRichTextSurface m_Surface;
};

TEST_F(LocalizedTextTest, EachLanguageGroupHasItsFont)
{
    struct Case
    {
        GameLanguage language;
        bool englishUsesSecondary;
        const char* capturedName;
        const char* expected;
    };
    const Case cases[] = {
        {GameLanguage::EN, false, "", LocalizedText::kPrimaryFont},
        {GameLanguage::EN, false, "Title Heavy", "Title Heavy"},
        {GameLanguage::EN, true, "Title Heavy", LocalizedText::kSecondaryFont},
        {GameLanguage::FR, false, "", LocalizedText::kSecondaryFont},
        {GameLanguage::IT, false, "", LocalizedText::kSecondaryFont},
        {GameLanguage::ES, false, "", LocalizedText::kSecondaryFont},
        {GameLanguage::PT, false, "", LocalizedText::kSecondaryFont},
        {GameLanguage::TR, false, "", LocalizedText::kSecondaryFont},
        {GameLanguage::RU, false, "", LocalizedText::kSecondaryFont},
        {GameLanguage::KO, false, "Title Heavy", LocalizedText::kKoreanFont},
        {GameLanguage::JA, false, "Title Heavy", LocalizedText::kJapaneseFont},
        {GameLanguage::DE, false, "Title Heavy", LocalizedText::kPrimaryFont},
        {GameLanguage::EN_US, false, "Title Heavy", LocalizedText::kPrimaryFont},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.language));
        LocalizedText text(&m_Surface);
        text.EnglishUsesSecondaryFont = c.englishUsesSecondary;
        text.CapturedFontName = c.capturedName;
        EXPECT_EQ(text.FontNameFor(c.language), c.expected);
    }
}

TEST_F(LocalizedTextTest, ApplySetsTheTextAndFontAndFitsDilationAndOutlineToTheLanguage)
{
    struct Case
    {
        const char* name;
        GameLanguage language;
        const char* key;
        const char* fontName;
        float dilation;
        float outline;
        float expectedDilation;
        float expectedOutline;
    };
    const Case cases[] = {
        {"Korean thin-face key", GameLanguage::KO, LocalizedText::kKoreanThinFaceKey, "", 0.5f, 0.4f, -0.007f, 0.14f},
        {"Korean other key keeps the face", GameLanguage::KO, "hello", "", 0.5f, 0.4f, 0.5f, 0.14f},
        {"Korean without outline", GameLanguage::KO, "hello", "", 0.5f, -0.1f, 0.5f, -0.07f},
        {"Japanese capped", GameLanguage::JA, "hello", "", 0.5f, 0.4f, 0.3f, 0.14f},
        {"Japanese below the cap", GameLanguage::JA, "hello", "", 0.1f, 0.4f, 0.1f, 0.14f},
        {"secondary font thins the outline", GameLanguage::FR, "hello", "", 0.5f, 0.4f, 0.5f, 0.28f},
        {"English as captured", GameLanguage::EN, "hello", "", 0.5f, 0.4f, 0.5f, 0.4f},
        {"heavy font capped", GameLanguage::EN, "hello", "Title Heavy", 0.5f, 0.4f, 0.2f, 0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingRichTextSurface surface;
        surface.fontAssetName = c.fontName;
        surface.floats[idx::kFaceDilation] = c.dilation;
        surface.floats[idx::kOutlineWidth] = c.outline;
        surface.floats[idx::kStencilId] = 3.0f;
        LocalizedText text(&surface);
        text.Key = c.key;
        text.CaptureMaterialDefaults();
        text.CaptureTextDefaults();
        surface.floats[idx::kStencilId] = 9.0f;
        text.ApplyFor(c.language);
        EXPECT_FLOAT_EQ(surface.floats[idx::kFaceDilation], c.expectedDilation);
        EXPECT_FLOAT_EQ(surface.floats[idx::kOutlineWidth], c.expectedOutline);
        EXPECT_FLOAT_EQ(surface.floats[idx::kStencilId], 3.0f);
        ASSERT_EQ(surface.fontPaths.size(), 1u);
        EXPECT_EQ(surface.fontPaths[0], LocalizedText::kFontPrefix + text.FontNameFor(c.language));
        EXPECT_EQ(surface.changeMarks, 1);
        EXPECT_GE(surface.commits, 1);
    }
}

TEST_F(LocalizedTextTest, KeptTextAndFontAreLeftAlone)
{
    m_Surface.text = "as placed";
    LocalizedText text(&m_Surface);
    text.Key = "hello";
    text.KeepText = true;
    text.KeepFont = true;
    text.CaptureMaterialDefaults();
    m_Surface.floats[idx::kOutlineWidth] = 0.9f;
    text.ApplyFor(GameLanguage::FR);
    EXPECT_EQ(m_Surface.text, "as placed");
    EXPECT_TRUE(m_Surface.fontPaths.empty());
    EXPECT_FLOAT_EQ(m_Surface.floats[idx::kOutlineWidth], 0.9f);

    text.KeepText = false;
    text.Apply();
    EXPECT_EQ(m_Surface.text, "hello in EN");
}

TEST_F(LocalizedTextTest, AMatchingOverrideSetsItsValuesAndIgnoresZeroMargins)
{
    m_Surface.margins = {1.0f, 2.0f, 3.0f, 4.0f};
    m_Surface.maxSize = 40.0f;
    LocalizedText text(&m_Surface);
    text.Key = "hello";
    text.UseLanguageOverrides = true;
    LanguageTextOverride french;
    french.Language = GameLanguage::FR;
    french.AutoSize = true;
    french.MinSize = 10.0f;
    french.MaxSize = 20.0f;
    french.StyleValue = 2;
    french.OverrideDilation = true;
    french.Dilation = 0.05f;
    french.OverrideSpacing = true;
    french.Spacing = -1.5f;
    text.LanguageOverrides = {french};
    text.CaptureMaterialDefaults();
    text.CaptureTextDefaults();

    text.ApplyFor(GameLanguage::FR);
    EXPECT_TRUE(m_Surface.autoSize);
    EXPECT_FLOAT_EQ(m_Surface.minSize, 10.0f);
    EXPECT_FLOAT_EQ(m_Surface.maxSize, 20.0f);
    EXPECT_EQ(m_Surface.styleValue, 2);
    EXPECT_EQ(m_Surface.margins, (TextMargins{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(m_Surface.floats[idx::kFaceDilation], 0.05f);
    EXPECT_FLOAT_EQ(m_Surface.spacing, -1.5f);

    text.LanguageOverrides[0].Margins = {5.0f, 0.0f, 0.0f, 0.0f};
    text.ApplyFor(GameLanguage::FR);
    EXPECT_EQ(m_Surface.margins, (TextMargins{5.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(LocalizedTextTest, WithoutAMatchingOverrideTheCapturedValuesComeBack)
{
    m_Surface.margins = {1.0f, 2.0f, 3.0f, 4.0f};
    m_Surface.maxSize = 40.0f;
    m_Surface.lineValue = 1.2f;
    LocalizedText text(&m_Surface);
    text.Key = "hello";
    text.KeepFont = true;
    text.UseLanguageOverrides = true;
    LanguageTextOverride french;
    french.Language = GameLanguage::FR;
    french.MaxSize = 20.0f;
    french.Margins = {9.0f, 9.0f, 9.0f, 9.0f};
    french.OverrideLineValue = true;
    french.LineValue = 3.0f;
    french.OverrideDilation = true;
    french.Dilation = 0.05f;
    text.LanguageOverrides = {french};
    text.CaptureTextDefaults();

    text.ApplyFor(GameLanguage::FR);
    EXPECT_FLOAT_EQ(m_Surface.maxSize, 20.0f);
    text.ApplyFor(GameLanguage::DE);
    EXPECT_FLOAT_EQ(m_Surface.maxSize, 40.0f);
    EXPECT_EQ(m_Surface.margins, (TextMargins{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(m_Surface.lineValue, 1.2f);
    EXPECT_FLOAT_EQ(m_Surface.floats[idx::kFaceDilation], 0.5f);
}

TEST_F(LocalizedTextTest, APreviewKeepsItsTextAndFontThroughLaterLanguageChanges)
{
    LocalizedText text(&m_Surface);
    text.Key = "hello";
    text.CaptureMaterialDefaults();
    text.Apply();
    EXPECT_EQ(m_Surface.text, "hello in EN");

    text.PreviewLanguage(GameLanguage::FR);
    EXPECT_EQ(LocalizationService::Language(), GameLanguage::EN);
    EXPECT_EQ(m_Surface.text, "hello in FR");
    ASSERT_EQ(m_Surface.fontPaths.size(), 2u);
    EXPECT_EQ(m_Surface.fontPaths[1], std::string(LocalizedText::kFontPrefix) + LocalizedText::kSecondaryFont);

    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::EN));
    text.OnLanguageChanged();
    EXPECT_EQ(m_Surface.text, "hello in FR");
    EXPECT_EQ(m_Surface.fontPaths.size(), 2u);
}
} // namespace
