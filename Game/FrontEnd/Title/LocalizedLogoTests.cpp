// The localized logo and the notice panel: the logo switches with each picked language
// and keeps its sprite when the artwork is missing; the notice's accept button, heard
// once however often the panel is disabled and enabled, plays its sound, stores the
// acceptance and closes the panel.

#include "Game/FrontEnd/Title/LocalizedLogo.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/FrontEnd/Title/PolicyNoticePanel.h"
#include "Game/FrontEnd/Title/TitleTestSupport.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using Game::Core::GameLanguage;
using Game::Core::LocalizationService;
using Game::FrontEnd::LanguageSelectedMessage;
using Game::FrontEnd::LocalizedLogo;
using Game::FrontEnd::PolicyNoticePanel;
using ScriptRuntime::Ref;

// Builds a logo on a test object and imitates a language pick, so the tests cover the whole path
// from the message through the registry to the sprite.
class LocalizedLogoTest : public TitleTest
{
protected:
    Ref<LocalizedLogo> MakeLogo(Sprite2D::SpriteCollection& collection)
    {
        GameObject* object = MakeGameObject("logo");
        m_LogoObject = object;
        Ref<LocalizedLogo> logo = AddScriptOn<LocalizedLogo>(object);
        logo->logoSprite = AddScriptOn<Sprite2DToolkit::SpriteComponent>(object);
        // The field and the starting sprite must be in place before Activate(), because Refresh
        // returns early without logoSprite. Starting on sprite 0 lets a test tell what Awake
        // changed.
        logo->logoSprite->Sprite().SetSprite(&collection, 0);
        object->Activate();
        return logo;
    }
    // Reads the name from the sprite's current definition, so it reports what is really shown and
    // not what was asked for.
    static std::string Shown(const Ref<LocalizedLogo>& logo) { return logo->logoSprite->Sprite().CurrentDefinition()->name; }
    static void Pick(GameLanguage language)
    {
        // The language is set before the message goes out, because the logo ignores the message's
        // value and asks the service. A failed assertion here leaves only Pick; the calling test
        // goes on.
        ASSERT_TRUE(LocalizationService::SetLanguage(language));
        Ref<LanguageSelectedMessage> message = ScriptRuntime::New<LanguageSelectedMessage>();
        message->ctor(static_cast<int32_t>(language));
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke<LanguageSelectedMessage>(message);
    }

    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    // Kept so that a test can destroy the object after dropping its reference to the logo.
    GameObject* m_LogoObject = nullptr;
};

TEST_F(LocalizedLogoTest, TheLogoFollowsEachPickedLanguage)
{
    // "Blank" stands first, so the logo starts on it and the "Logo" seen next can only come from
    // the refresh on awake.
    Sprite2D::SpriteCollection& collection = m_Sprites.Add("logos", {"Blank", "Logo", "Logo_PT", "Logo_ES"});
    Ref<LocalizedLogo> logo = MakeLogo(collection);
    EXPECT_EQ("Logo", Shown(logo)) << "awake shows the current language's logo";
    // FR has no artwork of its own and follows ES, so the return to "Logo" is a visible change and
    // not a leftover from the start.
    const std::pair<GameLanguage, const char*> steps[] = {{GameLanguage::PT, "Logo_PT"}, {GameLanguage::ES, "Logo_ES"}, {GameLanguage::FR, "Logo"}};
    for (const auto& [language, name] : steps)
    {
        Pick(language);
        EXPECT_EQ(name, Shown(logo)) << static_cast<int32_t>(language);
    }
}

TEST_F(LocalizedLogoTest, MissingArtworkKeepsTheLogoShownAndAGoneLogoHearsNoMore)
{
    // There is no "Logo_ES" here. After PT shows "Logo_PT", picking ES asks for the missing name
    // and the sprite stays on "Logo_PT"; it does not go back to "Logo".
    Sprite2D::SpriteCollection& collection = m_Sprites.Add("logos", {"Logo", "Logo_PT"});
    Ref<LocalizedLogo> logo = MakeLogo(collection);
    Pick(GameLanguage::PT);
    Pick(GameLanguage::ES);
    EXPECT_EQ("Logo_PT", Shown(logo));

    // The test's own reference is dropped before the object is destroyed.
    logo = nullptr;
    DestroyGameObject(m_LogoObject);
    // This logo was the test's only subscriber, so a remaining entry would mean that OnDestroy had
    // not removed its handler.
    EXPECT_FALSE(Game::Core::TypeKeyedRegistry::Instance()->HasEntry<LanguageSelectedMessage>());
}

class PolicyNoticePanelTest : public TitleTest
{
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        // Saved preferences can outlast a test, so the key is cleared to make the acceptance read
        // as 0 at the start.
        NuvroEngine::PlayerPrefs::DeleteKey(System::String::New(PolicyNoticePanel::kAcceptedPreferenceKey));
    }
};

TEST_F(PolicyNoticePanelTest, AcceptIsHeardOnceAfterADisableAndEnableAndClosesThePanel)
{
    Game::Core::RecordingSoundPlayer sounds;
    GameObject* object = MakeGameObject("notice");
    Ref<PolicyNoticePanel> panel = AddScriptOn<PolicyNoticePanel>(object);
    GameObject* button = MakeGameObject("accept", TransformOf(object));
    // The button is assigned before either object is activated, so the panel has it when it is
    // first enabled.
    panel->acceptButton = AddScriptOn<Sprite2DToolkit::UIItemComponent>(button);
    button->Activate();
    object->Activate();
    // If disabling did not remove the click handler, enabling again would add a second one, and a
    // single click would then record two sounds.
    object->SetActive(false);
    object->SetActive(true);
    // Checked before the click, so the 1 read afterwards can only come from accepting.
    ASSERT_EQ(0, NuvroEngine::PlayerPrefs::GetInt(System::String::New(PolicyNoticePanel::kAcceptedPreferenceKey)));

    panel->acceptButton->Item().SimulateClick();
    // An assertion and not an expectation, because the lines below index the first request.
    ASSERT_EQ(1u, sounds.m_Requests.size()) << "one handler, one accept";
    EXPECT_EQ(PolicyNoticePanel::kAcceptSound, sounds.m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, sounds.m_Requests[0].group);
    EXPECT_TRUE(sounds.m_Requests[0].cache);
    EXPECT_EQ(1.0f, sounds.m_Requests[0].volume);
    EXPECT_EQ(0.0f, sounds.m_Requests[0].delay);
    EXPECT_EQ(1, NuvroEngine::PlayerPrefs::GetInt(System::String::New(PolicyNoticePanel::kAcceptedPreferenceKey)));
    EXPECT_FALSE(object->IsActive());
}
} // namespace
