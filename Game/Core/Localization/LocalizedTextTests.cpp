// The localized text over a recorded rich-text component: the font per language, the
// face dilation and outline each language gets, the per-language overrides and the
// captured values they fall back to, a preview that keeps its text and font afterwards,
// and the behaviour on its object: the component it takes, the title manager's language
// notification it follows while enabled, and the pictures that stand in for the text.

#include "Game/Core/Localization/LocalizedText.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/LocalizedTextPictures.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Core::GameLanguage;
using Game::Core::LanguageTextOverride;
using Game::Core::LocalizationService;
using Game::Core::LocalizedText;
using Game::Core::TestLocalizationHost;
using RichText::RecordingRichText;
using RichText::RecordingRichTextSurface;
using RichText::TextMargins;
using ScriptRuntime::Ref;
namespace idx = RichText::ShaderPropertyIndex;

// Runs each test on a host with English and French tables, starting in English, and a recording
// component that keeps what is written to it. Objects start inactive, so a test either calls the
// capture and apply methods itself or activates the object and lets Awake and OnEnable do it.
class LocalizedTextTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        for (const char* code : {"EN", "FR"})
        {
            // The text names its language, so an expectation such as "hello in FR" proves which
            // table was read. Korean, Japanese and German get no table; the tests that apply them
            // check only font, material and layout.
            const std::string c = code;
            m_Host.AddTable(c, "Common", "<texts><entry key='hello'>hello in " + c + "</entry></texts>");
            m_Host.AddTable(c, "Battle", "<texts/>");
        }
        m_Host.Install();
        ASSERT_EQ(LocalizationService::Language(), GameLanguage::EN);
        m_Component = NewComponent();
        // 0.5 lies above both dilation caps (0.3 and 0.2), and 0.4 is a positive outline, so each
        // language's fitting shows as a changed number.
        Surface().floats[idx::kFaceDilation] = 0.5f;
        Surface().floats[idx::kOutlineWidth] = 0.4f;
    }
    void TearDown() override
    {
        // Dropped first, since the member would otherwise hold the component until after the base
        // fixture has torn down.
        m_Component = nullptr;
        ScriptLoopTest::TearDown();
    }
    RecordingRichTextSurface& Surface() { return m_Component->Recorded(); }
    // A recording rich-text component on an object of its own, left inactive so that
    // nothing runs on it until a test says.
    Ref<RecordingRichText> NewComponent() { return Ref<RecordingRichText>(&Attach<RecordingRichText>(MakeGameObject("label"))); }
    // A localized text driving the component, on an inactive object of its own.
    Ref<LocalizedText> TextOver(const Ref<RecordingRichText>& component)
    {
        Ref<LocalizedText> text(&Attach<LocalizedText>(MakeGameObject("localized")));
        // Set by hand because Awake, which would look for a component on the text's own object,
        // does not run on an inactive object.
        text->Text = component;
        return text;
    }
    // A script behaviour of the class on the game object (enabled once the object is).
    template<typename ScriptClass>
    ScriptClass& Attach(GameObject* gameObject)
    {
        // The returned reference is the script object, not the native behaviour that carries it.
        // Fields set on it before the game object is activated are in place when OnEnable runs.
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<ScriptClass>(), nullptr);
        gameObject->AppendComponent(behaviour);
        return ScriptOf<ScriptClass>(behaviour);
    }

    // Keeps the order of the entries, which matters because the first one for a language wins.
    static Ref<ScriptRuntime::Array<LanguageTextOverride>> Overrides(std::initializer_list<LanguageTextOverride> entries)
    {
        auto array = ScriptRuntime::NewArray<LanguageTextOverride>(static_cast<int32_t>(entries.size()));
        int32_t i = 0;
        for (const LanguageTextOverride& entry : entries)
            (*array)[i++] = entry;
        return array;
    }
    // AlternateObject and CompanionObject hold the script side of a game object, while the tests
    // create the native one; this goes from one to the other.
    static Ref<NuvroEngine::GameObject> WrapperOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }

    TestLocalizationHost m_Host;
    Ref<RecordingRichText> m_Component;
};

// "Title Heavy" stands as the captured name in the Korean, Japanese, German and EN_US rows as
// well, to show that it counts for plain English alone.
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
        Ref<LocalizedText> text = TextOver(m_Component);
        text->EnglishUsesSecondaryFont = c.englishUsesSecondary;
        // Put in directly, so the choice of font is checked without a capture.
        text->CapturedFontName = c.capturedName;
        EXPECT_EQ(text->FontNameFor(c.language), c.expected);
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
    // The expected outlines are the captured width times the language's factor: 0.4 * 0.35 = 0.14,
    // -0.1 * 0.7 = -0.07 and 0.4 * 0.7 = 0.28. The expected dilations are the smaller of cap and
    // captured value, except in Korean, where the thin-face key sets -0.007 and another key leaves
    // 0.5.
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
        // A new component for each case, because font paths and change marks add up and are
        // compared with exact counts below.
        Ref<RecordingRichText> component = NewComponent();
        RecordingRichTextSurface& surface = component->Recorded();
        surface.fontAssetName = c.fontName;
        surface.floats[idx::kFaceDilation] = c.dilation;
        surface.floats[idx::kOutlineWidth] = c.outline;
        surface.floats[idx::kStencilId] = 3.0f;
        Ref<LocalizedText> text = TextOver(component);
        text->Key = System::String::New(c.key);
        text->CaptureMaterialDefaults();
        text->CaptureTextDefaults();
        // Changed after the capture, so finding 3 again shows that the captured value was written
        // back and not merely left in place.
        surface.floats[idx::kStencilId] = 9.0f;
        text->ApplyFor(c.language);
        EXPECT_FLOAT_EQ(surface.floats[idx::kFaceDilation], c.expectedDilation);
        EXPECT_FLOAT_EQ(surface.floats[idx::kOutlineWidth], c.expectedOutline);
        EXPECT_FLOAT_EQ(surface.floats[idx::kStencilId], 3.0f);
        ASSERT_EQ(surface.fontPaths.size(), 1u);
        EXPECT_EQ(surface.fontPaths[0], LocalizedText::kFontPrefix + text->FontNameFor(c.language));
        // The change is marked exactly once per apply, while the commits have only a lower bound,
        // as each stage of ApplyFor makes its own.
        EXPECT_EQ(surface.changeMarks, 1);
        EXPECT_GE(surface.commits, 1);
    }
}

TEST_F(LocalizedTextTest, KeptTextAndFontAreLeftAlone)
{
    Surface().text = "as placed";
    Ref<LocalizedText> text = TextOver(m_Component);
    text->Key = System::String::New("hello");
    text->KeepText = true;
    text->KeepFont = true;
    text->CaptureMaterialDefaults();
    // Differs from the captured 0.4 and from the 0.28 that French would write, so 0.9 afterwards
    // means the outline was not touched.
    Surface().floats[idx::kOutlineWidth] = 0.9f;
    text->ApplyFor(GameLanguage::FR);
    EXPECT_EQ(Surface().text, "as placed");
    EXPECT_TRUE(Surface().fontPaths.empty());
    EXPECT_FLOAT_EQ(Surface().floats[idx::kOutlineWidth], 0.9f);

    // The two flags work separately: the text is set again while the font is still kept. Apply
    // goes by the service's language, hence English after the French call above.
    text->KeepText = false;
    text->Apply();
    EXPECT_EQ(Surface().text, "hello in EN");
}

TEST_F(LocalizedTextTest, AMatchingOverrideSetsItsValuesAndIgnoresZeroMargins)
{
    // Margins that are not zero, so that a skipped write can be told from one that cleared them.
    Surface().margins = {1.0f, 2.0f, 3.0f, 4.0f};
    Surface().maxSize = 40.0f;
    Ref<LocalizedText> text = TextOver(m_Component);
    text->Key = System::String::New("hello");
    text->UseLanguageOverrides = true;
    LanguageTextOverride french;
    french.Language = GameLanguage::FR;
    french.AutoSize = true;
    french.MinSize = 10.0f;
    french.MaxSize = 20.0f;
    french.StyleValue = 2;
    // 0.05 is written after the general fitting, which leaves 0.5 for French, so the value checked
    // below can only come from the entry.
    french.OverrideDilation = true;
    french.Dilation = 0.05f;
    french.OverrideSpacing = true;
    french.Spacing = -1.5f;
    text->LanguageOverrides = Overrides({french});
    // Called in the order OnEnable uses, before the first apply changes anything.
    text->CaptureMaterialDefaults();
    text->CaptureTextDefaults();

    text->ApplyFor(GameLanguage::FR);
    EXPECT_TRUE(Surface().autoSize);
    EXPECT_FLOAT_EQ(Surface().minSize, 10.0f);
    EXPECT_FLOAT_EQ(Surface().maxSize, 20.0f);
    EXPECT_EQ(Surface().styleValue, 2);
    // The entry's margins are all zero, which counts as not given, so the component's own stay.
    EXPECT_EQ(Surface().margins, (TextMargins{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(Surface().floats[idx::kFaceDilation], 0.05f);
    EXPECT_FLOAT_EQ(Surface().spacing, -1.5f);

    (*text->LanguageOverrides)[0].Margins = {5.0f, 0.0f, 0.0f, 0.0f};
    // One side that is not zero is enough for the entry's margins to count, and then all four are
    // written, zeros included: 2, 3 and 4 become 0.
    text->ApplyFor(GameLanguage::FR);
    EXPECT_EQ(Surface().margins, (TextMargins{5.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(LocalizedTextTest, WithoutAMatchingOverrideTheCapturedValuesComeBack)
{
    Surface().margins = {1.0f, 2.0f, 3.0f, 4.0f};
    Surface().maxSize = 40.0f;
    Surface().lineValue = 1.2f;
    Ref<LocalizedText> text = TextOver(m_Component);
    text->Key = System::String::New("hello");
    // Leaves out the font's material fitting, so the dilation is changed by the overrides alone:
    // French sets 0.05 and the fallback has to bring back 0.5.
    text->KeepFont = true;
    text->UseLanguageOverrides = true;
    LanguageTextOverride french;
    french.Language = GameLanguage::FR;
    french.MaxSize = 20.0f;
    french.Margins = {9.0f, 9.0f, 9.0f, 9.0f};
    french.OverrideLineValue = true;
    french.LineValue = 3.0f;
    french.OverrideDilation = true;
    french.Dilation = 0.05f;
    text->LanguageOverrides = Overrides({french});
    // Must come before the French apply; taken later, the defaults would be the entry's values and
    // nothing could be restored.
    text->CaptureTextDefaults();

    text->ApplyFor(GameLanguage::FR);
    EXPECT_FLOAT_EQ(Surface().maxSize, 20.0f);
    // German has no entry, so this takes the fallback branch and undoes each value French has just
    // written.
    text->ApplyFor(GameLanguage::DE);
    EXPECT_FLOAT_EQ(Surface().maxSize, 40.0f);
    EXPECT_EQ(Surface().margins, (TextMargins{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_FLOAT_EQ(Surface().lineValue, 1.2f);
    EXPECT_FLOAT_EQ(Surface().floats[idx::kFaceDilation], 0.5f);
}

TEST_F(LocalizedTextTest, APreviewKeepsItsTextAndFontThroughLaterLanguageChanges)
{
    // Made before the label is activated, because OnEnable looks for the manager once and
    // subscribes only if there is one.
    Game::FrontEnd::TestTitleTransitionManager manager;
    GameObject* label = MakeGameObject("label");
    RecordingRichText& component = Attach<RecordingRichText>(label);
    LocalizedText& text = Attach<LocalizedText>(label);
    text.Key = System::String::New("hello");
    label->Activate();
    RecordingRichTextSurface& surface = component.Recorded();
    EXPECT_EQ(surface.text, "hello in EN");
    // The enable has set one font already, so the preview's font is the second path.
    ASSERT_EQ(surface.fontPaths.size(), 1u);

    text.PreviewLanguage(GameLanguage::FR);
    // The preview switches the service for its lookups only; the game's language is unchanged.
    EXPECT_EQ(LocalizationService::Language(), GameLanguage::EN);
    EXPECT_EQ(surface.text, "hello in FR");
    ASSERT_EQ(surface.fontPaths.size(), 2u);
    EXPECT_EQ(surface.fontPaths[1], std::string(LocalizedText::kFontPrefix) + LocalizedText::kSecondaryFont);

    // Both notifications reach the text, which is still subscribed. The English one is the telling
    // case: without the kept flags the label would go back to "hello in EN" and the list of font
    // paths would grow.
    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    manager.RaiseLanguageChanged();
    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::EN));
    manager.RaiseLanguageChanged();
    EXPECT_EQ(surface.text, "hello in FR");
    EXPECT_EQ(surface.fontPaths.size(), 2u);
}

TEST_F(LocalizedTextTest, OnItsObjectTheTextFollowsTheTitleManagersLanguageChangesWhileEnabled)
{
    Game::FrontEnd::TestTitleTransitionManager manager;
    GameObject* label = MakeGameObject("label");
    RecordingRichText& component = Attach<RecordingRichText>(label);
    // Written before the activation, since OnEnable reads the material then.
    component.Recorded().floats[idx::kOutlineWidth] = 0.4f;
    LocalizedText& text = Attach<LocalizedText>(label);
    text.Key = System::String::New("hello");
    label->Activate();
    EXPECT_EQ(&component, text.Text.Get()) << "the rich-text component of its own object";
    EXPECT_EQ(component.Recorded().text, "hello in EN");
    EXPECT_FLOAT_EQ(text.CapturedOutlineWidth, 0.4f) << "material values captured on enable";
    EXPECT_EQ(manager.LanguageChangedHandlerCount(), 1u);

    // Changing the service's language notifies nobody; the text changes when the title manager
    // raises its event.
    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    EXPECT_EQ(component.Recorded().text, "hello in EN") << "the load alone does not reach the text";
    manager.RaiseLanguageChanged();
    EXPECT_EQ(component.Recorded().text, "hello in FR");

    // Deactivating the object runs OnDisable, which removes the handler. The language changed in
    // the meantime is picked up by the apply on the next enable, not by a notification.
    label->SetActive(false);
    EXPECT_EQ(manager.LanguageChangedHandlerCount(), 0u);
    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::EN));
    manager.RaiseLanguageChanged();
    EXPECT_EQ(component.Recorded().text, "hello in FR") << "a disabled text no longer listens";

    label->SetActive(true);
    EXPECT_EQ(component.Recorded().text, "hello in EN") << "every enable applies";
    EXPECT_EQ(manager.LanguageChangedHandlerCount(), 1u) << "one subscription per enable";
}

TEST_F(LocalizedTextTest, WithoutATitleManagerOrAFontTheTextIsStillSet)
{
    GameObject* label = MakeGameObject("label");
    // The base component has no surface, so there is no font, material or layout to capture and
    // the captured name stays empty. The text goes through the component itself and still arrives,
    // with no title manager in this test.
    Ref<RichText::RichTextBase> bare(&Attach<RichText::RichTextBase>(label));
    LocalizedText& text = Attach<LocalizedText>(label);
    text.Key = System::String::New("hello");
    label->Activate();
    ASSERT_NE(bare->text().Get(), nullptr);
    EXPECT_EQ(bare->text()->ToUtf8(), "hello in EN");
    EXPECT_EQ(text.CapturedFontName, "");
}

TEST_F(LocalizedTextTest, PicturesStandInForTheTextInEnglishAndForTheJapaneseTitle)
{
    struct Case
    {
        GameLanguage language;
        const char* key;
        bool picture;
    };
    const Case cases[] = {
        {GameLanguage::EN, "hello", true},
        {GameLanguage::EN_US, "hello", false},
        {GameLanguage::FR, "hello", false},
        {GameLanguage::JA, Game::Core::LocalizedTextPictureBase::kJapanesePictureKey, true},
        {GameLanguage::JA, "hello", false},
        {GameLanguage::KO, Game::Core::LocalizedTextPictureBase::kJapanesePictureKey, false},
    };
    // The decision needs only the language and the key, so a bare script object without a game
    // object will do.
    Ref<Game::Core::LocalizedTextWithPicture> swap = ScriptRuntime::New<Game::Core::LocalizedTextWithPicture>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.language));
        swap->Key = System::String::New(c.key);
        EXPECT_EQ(swap->ShowsPictureFor(c.language), c.picture);
    }

    Game::FrontEnd::TestTitleTransitionManager manager;
    GameObject* title = MakeGameObject("title");
    // Text, picture and companion are children of the object that carries the behaviour, so each
    // can be hidden without disabling it.
    GameObject* label = MakeGameObject("label", title->QueryComponent<Transform>());
    GameObject* picture = MakeGameObject("picture", title->QueryComponent<Transform>());
    GameObject* companion = MakeGameObject("companion", title->QueryComponent<Transform>());
    RecordingRichText& component = Attach<RecordingRichText>(label);
    auto& text = Attach<Game::Core::LocalizedTextWithPicture>(title);
    text.Key = System::String::New("hello");
    text.OwnText = Ref<RichText::RichTextBase>(&component);
    text.AlternateObject = WrapperOf(picture);
    text.CompanionObject = WrapperOf(companion);
    // The children are switched on while their parent is still inactive. An inactive label or
    // companion after the title's activation is therefore the work of UpdateVisibility, not of an
    // object that was never turned on.
    for (GameObject* each : {label, picture, companion})
        each->Activate();
    title->Activate();
    EXPECT_EQ(&component, text.Text.Get()) << "its own text, not one on its object";
    EXPECT_TRUE(picture->IsActive());
    EXPECT_FALSE(label->IsActive());
    EXPECT_FALSE(companion->IsActive());
    // One handler applies the text and the other updates the visibility.
    EXPECT_EQ(manager.LanguageChangedHandlerCount(), 2u);

    ASSERT_TRUE(LocalizationService::SetLanguage(GameLanguage::FR));
    manager.RaiseLanguageChanged();
    EXPECT_FALSE(picture->IsActive());
    EXPECT_TRUE(label->IsActive());
    EXPECT_TRUE(companion->IsActive());
    // The text was applied by the base class's handler, although the label had been hidden until
    // this change.
    EXPECT_EQ(component.Recorded().text, "hello in FR");

    title->SetActive(false);
    // Both handlers are gone, so the disable of the base class and that of the picture class have
    // each removed their own.
    EXPECT_EQ(manager.LanguageChangedHandlerCount(), 0u);
}
} // namespace
