// The rest spot's pop-up: each opening (plain or with a text) takes the look of the clock's
// half (the title's and the body's materials, the half's sprite), shows the rest cost, and
// gives both texts the special font in English only; a configuration without a rest cost
// leaves the value text.

#include "Game/Map/Hud/RestInfoPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Map/MapTestSupport.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::RestInfoPanel;
using ScriptRuntime::Ref;

// Builds a panel and a map hub by hand, with sprites and tuning that the test controls. The panel
// asks for the clock's half only when it opens, so a test that needs a certain half makes the hub
// before it opens the panel.
class RestInfoPanelTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // The paged panel's static state is cleared before and after each test, so nothing carries
        // over to the next.
        Game::Map::PagedPanel::ResetStatics();
        m_Host.AddTable("FR", "Common", "<texts/>");
        m_Host.AddTable("FR", "Battle", "<texts/>");
        m_Host.Install();
    }
    void TearDown() override
    {
        // The language outlives a test, and the second test leaves it on French, so English is put
        // back here.
        Game::Core::LocalizationService::SetLanguage(Game::Core::GameLanguage::EN);
        Game::Map::PagedPanel::ResetStatics();
        MapSceneTest::TearDown();
    }
    Ref<RestInfoPanel> MakePanel()
    {
        Ref<NuvroEngine::GameObject> object = Make("Rest Info");
        // Kept inactive while its fields are filled, so the panel wakes with its animator, texts
        // and buttons already in place.
        object->SetActive(false);
        Ref<RestInfoPanel> panel = object->AddComponent<RestInfoPanel>();
        panel->animator = AnimatorIn("RestInfoShown");
        panel->TitleText = Make("Title", object)->AddComponent<RichText::RecordingRichText>();
        panel->text = Make("Body", object)->AddComponent<RichText::RecordingRichText>();
        panel->secondText = Make("Cost", object)->AddComponent<RichText::RecordingRichText>();
        // A mark that no cost would produce, so a test can tell an untouched value from a written
        // one.
        panel->secondText->set_text(System::String::New("?"));
        panel->HalfSprite = Make("Half", object)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Starts on the definition at index 0, "none", so that either half's sprite is a real
        // change.
        panel->HalfSprite->m_Sprite = Sprite2D::Sprite(&m_Sprites, 0);
        panel->SpecialFont = NuvroEngine::NewFakeEngineObject<RichText::RichFontAsset>();
        // Each fake material is an object of its own: the tests compare pointers, so a mix-up of
        // title and body or of the two halves would show.
        panel->FirstHalfTitleMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        panel->SecondHalfTitleMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        panel->FirstHalfBodyMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        panel->SecondHalfBodyMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        panel->nextButton = Make("Next", object)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        panel->closeButton = Make("Close", object)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // Awake, it puts itself away until it opens.
        object->SetActive(true);
        return panel;
    }
    // A hub whose clock is in the half asked for.
    Ref<GameEvents> MakeHub(bool firstHalf)
    {
        // Inactive until both badge texts are set, so the hub wakes with them; the half is set
        // after that.
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
        screen->SetActive(true);
        hub->SetDay(firstHalf);
        return hub;
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }
    static Sprite2D::SpriteCollection MakeRestSprites()
    {
        Sprite2D::SpriteCollection sprites("rest", {"atlas0"});
        for (const char* name : {"none", RestInfoPanel::kFirstHalfSprite, RestInfoPanel::kSecondHalfSprite})
        {
            Sprite2D::SpriteDefinition definition;
            definition.name = name;
            sprites.Add(definition);
        }
        return sprites;
    }

    // The panels' sprites point to this collection, so it is a member and lives through the whole
    // test.
    Sprite2D::SpriteCollection m_Sprites = MakeRestSprites();
    Game::Map::TestMapTuning m_Tuning;
};

TEST_F(RestInfoPanelTest, EachOpeningTakesTheLookOfTheClocksHalfAndShowsTheRestCost)
{
    m_Tuning.hasRestCost = true;
    m_Tuning.restCost = 50;
    // Two cases cover both halves and both ways to open: the first half with Open, the second half
    // with OpenWithText.
    const struct
    {
        bool firstHalf;
        bool withText;
        const char* sprite;
    } cases[] = {{true, false, RestInfoPanel::kFirstHalfSprite}, {false, true, RestInfoPanel::kSecondHalfSprite}};
    for (const auto& c : cases)
    {
        Ref<GameEvents> hub = MakeHub(c.firstHalf);
        Ref<RestInfoPanel> panel = MakePanel();
        if (c.withText)
            panel->OpenWithText(System::String::New("Rest until morning?"), {}, {}, false, {});
        else
            panel->Open({}, {}, false, {});
        EXPECT_EQ(c.firstHalf ? panel->FirstHalfTitleMaterial.Get() : panel->SecondHalfTitleMaterial.Get(), panel->TitleText->fontSharedMaterial().Get());
        EXPECT_EQ(c.firstHalf ? panel->FirstHalfBodyMaterial.Get() : panel->SecondHalfBodyMaterial.Get(), panel->text->fontSharedMaterial().Get());
        EXPECT_EQ(c.sprite, panel->HalfSprite->Sprite().CurrentDefinition()->name);
        EXPECT_EQ("50", Text(panel->secondText));
        if (c.withText)
        {
            // Refresh changes the body's material and font but must leave the text given to
            // OpenWithText.
            EXPECT_EQ("Rest until morning?", Text(panel->text));
        }
        panel->Close();
        // The hub goes before the next case makes its own, so the two clocks never live side by
        // side.
        NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    }
}

TEST_F(RestInfoPanelTest, OnlyEnglishTakesTheSpecialFontAndAMissingCostKeepsTheValue)
{
    for (Game::Core::GameLanguage language : {Game::Core::GameLanguage::EN, Game::Core::GameLanguage::FR})
    {
        // Either a successful switch or a language already in place will do.
        ASSERT_TRUE(Game::Core::LocalizationService::SetLanguage(language) || Game::Core::LocalizationService::Language() == language);
        Ref<RestInfoPanel> panel = MakePanel();
        panel->Open({}, {}, false, {});
        const bool english = language == Game::Core::GameLanguage::EN;
        // Comparing with the flag checks both ways: English must have the special font, French
        // must not.
        EXPECT_EQ(english, panel->TitleText->font().Get() == panel->SpecialFont.Get()) << static_cast<int>(language);
        EXPECT_EQ(english, panel->text->font().Get() == panel->SpecialFont.Get()) << static_cast<int>(language);
        // This test never switches the tuning's rest cost on, so the "?" from MakePanel must
        // survive Refresh.
        EXPECT_EQ("?", Text(panel->secondText)) << "no rest cost configured";
        panel->Close();
    }
}
} // namespace
