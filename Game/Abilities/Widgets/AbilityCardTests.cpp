// The ability card: its style by cast time, use limit and stages in that order, the style
// sprites set on every call and the icon only for a new ability, and a card cleared
// without touching its sprites.

#include "Game/Abilities/Widgets/AbilityCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Abilities::AbilityCard;
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;

// Builds one card with four real sprites over a small collection, so the tests can read back by
// name what the card wrote.
class AbilityCardTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // All eight style names have to be in the collection, since the tests compare the name of
        // the definition a sprite currently shows.
        for (const AbilityCard::Style& style : {AbilityCard::kTimedStyle, AbilityCard::kLimitedStyle, AbilityCard::kStagedStyle, AbilityCard::kPlainStyle})
        {
            m_Collection.Add(Sprite2D::SpriteDefinition{style.frame, 0, {}, {8, 8}});
            m_Collection.Add(Sprite2D::SpriteDefinition{style.accent, 0, {}, {8, 8}});
        }
        // No style uses "blank", so a sprite that still shows it has not been written by the card.
        for (const char* name : {"blank", "icon_bolt", "icon_wave"})
            m_Collection.Add(Sprite2D::SpriteDefinition{name, 0, {}, {8, 8}});
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("card"));
        m_Card = m_Object->AddComponent<AbilityCard>();
        m_Card->FrameSprite = Sprite("frame");
        m_Card->AccentSprite = Sprite("accent");
        m_Card->SecondAccentSprite = Sprite("accent2");
        m_Card->IconSprite = Sprite("icon");
    }
    // Drops the card reference before its object is destroyed, and destroys the abilities one by
    // one, as they are not part of that object.
    void TearDown() override
    {
        m_Card = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Object = nullptr;
        for (Ref<AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        ScriptLoopTest::TearDown();
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        child->transform()->SetParent(m_Object->transform(), false);
        Ref<Sprite2DToolkit::SpriteComponent> sprite = child->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Hands the sprite its collection along with a first name; the card itself later passes
        // only names.
        sprite->Sprite().SetSprite(&m_Collection, "blank");
        return sprite;
    }
    // Makes an ability from just the values the style depends on and keeps it in m_Abilities for
    // TearDown to destroy.
    Ref<AbilityDefinition> Ability(float castTime, int32_t useLimit, float stageTime, const char* icon = "icon_bolt")
    {
        Ref<AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        ability->m_CastTime = castTime;
        ability->m_UseLimit = useLimit;
        ability->m_Stages->StageTime = stageTime;
        ability->m_IconName = System::String::New(icon);
        m_Abilities.push_back(ability);
        return ability;
    }
    static std::string NameOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }

    Sprite2D::SpriteCollection m_Collection{"Cards", {"cards"}};
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<AbilityCard> m_Card;
    std::vector<Ref<AbilityDefinition>> m_Abilities;
};

// From the second row to the fourth, each clears the value that decided the row before, which
// proves the order and not just the four results. The first row sets all three values and still
// comes out timed. The last shows that -1 counts as unset for each of them.
TEST_F(AbilityCardTest, TheStyleIsTestedByCastTimeThenUseLimitThenStages)
{
    struct Case
    {
        float castTime;
        int32_t useLimit;
        float stageTime;
        AbilityCard::Style style;
    } cases[] = {
        {1.0f, 2, 1.0f, AbilityCard::kTimedStyle},
        {0.0f, 2, 1.0f, AbilityCard::kLimitedStyle},
        {0.0f, 0, 1.0f, AbilityCard::kStagedStyle},
        {0.0f, 0, 0.0f, AbilityCard::kPlainStyle},
        {-1.0f, -1, -1.0f, AbilityCard::kPlainStyle},
    };
    for (const Case& c : cases)
    {
        // A new ability for each row, so the whole path of SetAbility runs, icon included.
        m_Card->SetAbility(Ability(c.castTime, c.useLimit, c.stageTime));
        EXPECT_EQ(c.style.frame, NameOf(m_Card->FrameSprite)) << c.castTime << " " << c.useLimit << " " << c.stageTime;
        EXPECT_EQ(c.style.accent, NameOf(m_Card->AccentSprite));
        EXPECT_EQ(c.style.accent, NameOf(m_Card->SecondAccentSprite)) << "both accents take the one name";
        EXPECT_EQ("icon_bolt", NameOf(m_Card->IconSprite));
    }
}

// Follows one ability through being set, set again, cleared and set once more, with sprites
// overwritten in between to show which of them each call writes.
TEST_F(AbilityCardTest, TheSameAbilityAgainSetsTheStyleButNotTheIconAndNoneKeepsTheSprites)
{
    Ref<AbilityDefinition> bolt = Ability(1.0f, 0, 0.0f);
    m_Card->SetAbility(bolt);
    // Overwritten behind the card's back: the next call with the same ability must bring the frame
    // back to the timed one but leave the icon blank.
    m_Card->FrameSprite->Sprite().SetSprite("blank");
    m_Card->IconSprite->Sprite().SetSprite("blank");
    m_Card->SetAbility(bolt);
    EXPECT_EQ(AbilityCard::kTimedStyle.frame, NameOf(m_Card->FrameSprite));
    EXPECT_EQ("blank", NameOf(m_Card->IconSprite)) << "the icon is refreshed only for a new ability";

    // Clearing empties only the held reference; the frame keeps the timed sprite and the icon
    // stays blank.
    m_Card->SetAbility(nullptr);
    EXPECT_EQ(nullptr, m_Card->Ability().Get());
    EXPECT_EQ(AbilityCard::kTimedStyle.frame, NameOf(m_Card->FrameSprite));
    EXPECT_EQ("blank", NameOf(m_Card->IconSprite));
    // The held ability is now none, so bolt differs from it and the icon is written again.
    m_Card->SetAbility(bolt);
    EXPECT_EQ("icon_bolt", NameOf(m_Card->IconSprite)) << "after none the ability is new again";
    m_Card->SetAbility(Ability(0.0f, 0, 0.0f, "icon_wave"));
    EXPECT_EQ("icon_wave", NameOf(m_Card->IconSprite));
}
} // namespace
