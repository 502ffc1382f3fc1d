// The roster card on the code-built battle: the health number's colour from red through
// yellow to green with the label's alpha kept, the portrait's grey by the tint and a
// defeat, the record's changes followed, the opacity that hides and shows the card, the
// corners in the roster's space, the type badge against the opposing type, the lock
// indicator and the skin badge.

#include "Game/Battle/RosterCard.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Game/Figures/FigureDefinition.h"
#include "Platform/Sprite2D/SpriteCollection.h"

namespace
{
using Game::Battle::RosterCard;
using NuvroEngine::Color;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Wires one roster card by hand to recording parts and gives it one figure record with 200 of 200
// health. A test changes the record, the tint, the alpha or the battle around the card, then reads
// the outcome back from the sprites, the label and the game objects, so the card is judged by what
// it leaves on its parts. The badge collection supplies the named sprites that the badges switch
// to. The lock indicator and the skin parts stay null after SetUp; the tests about them add their
// own before they call SetFigure.
class RosterCardTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle(1, 1);
        // Index 0 is a blank sprite that neither badge constant names. Badges start on it, so a
        // badge name read back later proves that the card switched the sprite.
        m_Badges.Add(Sprite2D::SpriteDefinition{"blank", 0, {}, {10, 10}});
        m_Badges.Add(Sprite2D::SpriteDefinition{RosterCard::kNextTypeBadgeSprite, 0, {}, {10, 10}});
        m_Badges.Add(Sprite2D::SpriteDefinition{RosterCard::kPreviousTypeBadgeSprite, 0, {}, {10, 10}});
        m_RosterObject = Made("roster");
        m_CardObject = Made("card");
        // With false the card keeps its local position and scale under the new parent instead of
        // having them rewritten to preserve its place in the world.
        m_CardObject->transform()->SetParent(m_RosterObject->transform(), false);
        m_Card = m_CardObject->AddComponent<RosterCard>();
        m_Card->m_ScaleRoot = Made("scale root")->transform();
        m_Card->m_Portrait = Made("portrait")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Card->m_TypeBadge = Made("type badge")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // The badge needs a collection before the card can pick a sprite by name, so a failure
        // here stops SetUp at once.
        ASSERT_TRUE(m_Card->m_TypeBadge->Sprite().SetSprite(&m_Badges, 0));
        m_Card->m_HealthLabel = Made("health")->AddComponent<RichText::RecordingRichText>();
        m_Record = ScriptRuntime::New<Game::Figures::FigureStats>(7);
        m_Record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        (*m_Record->Stats.Get())[Game::Figures::kStatHealth] = 200;
        // Equal to the health stat set just above, so the record starts at full health. The shares
        // in the tests are taken of this 200: a current health of 100 is a share of 0.5.
        m_Record->CurrentHealth = 200;
    }
    // Lets go of the card, the record and the objects before the base fixture takes the battle
    // down, the reverse of the order in SetUp.
    void TearDown() override
    {
        m_Card = nullptr;
        m_Record = nullptr;
        m_CardObject = m_RosterObject = nullptr;
        BattleVisualsTest::TearDown();
    }
    // Compares channel by channel with a small tolerance, since the expected values are rounded
    // decimals or float products. The text in what names the case in a failure message.
    static void ExpectColour(Color expected, Color actual, const std::string& what)
    {
        EXPECT_NEAR(expected.r, actual.r, 1e-5f) << what;
        EXPECT_NEAR(expected.g, actual.g, 1e-5f) << what;
        EXPECT_NEAR(expected.b, actual.b, 1e-5f) << what;
        EXPECT_NEAR(expected.a, actual.a, 1e-5f) << what;
    }
    // Copies the sprite's colour into the engine's colour type, so that ExpectColour can take
    // portrait and label colours alike.
    Color PortraitColour()
    {
        const Sprite2D::Color colour = m_Card->m_Portrait->Sprite().GetColor();
        return Color{colour.r, colour.g, colour.b, colour.a};
    }

    Sprite2D::SpriteCollection m_Badges{"badges", std::vector<std::string>{"atlas0"}};
    GameObjectRef m_RosterObject, m_CardObject;
    Ref<RosterCard> m_Card;
    Ref<Game::Figures::FigureStats> m_Record;
};

// Full health gives pure green, and anything less a blend from red towards yellow by the health
// share. At 199 of 200 the share is 0.995, so green is 0.92156863 * 0.995 = 0.91696. One lost
// point of health therefore jumps from green to almost yellow.
TEST_F(RosterCardTest, TheHealthNumberGoesFromRedThroughYellowToGreenAndKeepsItsAlpha)
{
    const struct
    {
        int32_t health;
        Color colour;
    } cases[] = {
        {200, {0, 1, 0, 0.5f}},
        {100, {1, 0.46078432f, 0.0078431375f, 0.5f}},  // halfway between red and yellow
        {199, {1, 0.91696078f, 0.015607843f, 0.5f}},
        {0, {1, 0, 0, 0.5f}},
    };
    // The colour constants all have an alpha of 1, so a starting alpha of 0.5 shows whether a
    // refresh replaces just the red, green and blue.
    Color start = m_Card->m_HealthLabel->color();
    start.a = 0.5f;
    m_Card->m_HealthLabel->set_color(start);
    m_Card->SetFigure(m_Record);
    for (const auto& c : cases)
    {
        m_Record->CurrentHealth = c.health;
        // Writing CurrentHealth directly tells nobody. The card redraws on this notification, and
        // since the test never calls Refresh, it also proves that SetFigure subscribed to the
        // record.
        m_Record->NotifyChanged();
        ExpectColour(c.colour, m_Card->m_HealthLabel->color(), std::to_string(c.health));
        EXPECT_EQ(std::to_string(c.health), m_Card->m_HealthLabel->text()->ToUtf8());
    }
}

TEST_F(RosterCardTest, ThePortraitTakesTheTintsGreyDarkerForADefeatedFigure)
{
    const float grey = 0.627451f;
    // Differs from the tint's alpha of 1, so the checks below show that the portrait keeps its own
    // alpha and takes just the grey from the tint.
    m_Card->m_Portrait->Sprite().SetAlpha(0.75f);
    m_Card->SetFigure(m_Record);
    m_Card->SetTint(Color{grey, grey, grey, 1.0f});
    ExpectColour(Color{grey, grey, grey, 0.75f}, PortraitColour(), "alive");
    m_Record->CurrentHealth = 0;
    m_Record->NotifyChanged();
    ExpectColour(Color{grey * 0.65f, grey * 0.65f, grey * 0.65f, 0.75f}, PortraitColour(), "defeated");
    // The shade must be applied to the tint and not to the colour already drawn: white gives 1 *
    // 0.65 = 0.65, whereas darkening the last colour again would give about 0.27.
    m_Card->SetTint(Color{1, 1, 1, 1});
    ExpectColour(Color{0.65f, 0.65f, 0.65f, 0.75f}, PortraitColour(), "defeated, white tint");
}

TEST_F(RosterCardTest, AnAlphaOfZeroHidesTheCardWithItsScaleRootResetAndMoreShowsItAgain)
{
    // An enlarged scale root, so that the reset to 1 on hiding can be seen.
    m_Card->m_ScaleRoot->set_localScale({1.25f, 1.25f, 1.0f});
    m_Card->SetAlpha(0.0f);
    EXPECT_FALSE(m_CardObject->activeSelf());
    EXPECT_EQ((Vector3{1, 1, 1}), m_Card->m_ScaleRoot->localScale());
    EXPECT_EQ(0.0f, m_Card->m_Portrait->Sprite().Alpha());
    EXPECT_EQ(0.0f, m_Card->m_HealthLabel->color().a);

    m_Card->SetAlpha(0.4f);
    EXPECT_TRUE(m_CardObject->activeSelf());
    EXPECT_FLOAT_EQ(0.4f, m_Card->m_Portrait->Sprite().Alpha());
    // Out of range on purpose: the value is clamped to 1 before it is stored and handed to the
    // sprites.
    m_Card->SetAlpha(3.0f);
    EXPECT_EQ(1.0f, m_Card->Alpha());
    EXPECT_EQ(1.0f, m_Card->m_TypeBadge->Sprite().Alpha());
}

TEST_F(RosterCardTest, TheCornersAreGivenInTheRostersSpace)
{
    // The roster's own scale and position must not enter the result. If they did, the low corner's
    // x would come out as 500 + 2 * (10 - 14) = 492 instead of -4.
    m_RosterObject->transform()->set_localScale({2, 2, 1});
    m_RosterObject->transform()->set_position({500, 300, 0});
    m_CardObject->transform()->set_localPosition({10, 36, 0});
    m_CardObject->transform()->set_localScale({0.5f, 0.5f, 1});
    const Vector3 low = m_Card->CornerMin();
    const Vector3 high = m_Card->CornerMax();
    // Card position plus corner times card scale: 10 + (-28 * 0.5) = -4 for x here, and 36 + (29 *
    // 0.5) = 50.5 for the high corner's y.
    EXPECT_NEAR(10 - 14.0f, low.x, 1e-4f);
    EXPECT_NEAR(36 - 15.5f, low.y, 1e-4f);
    EXPECT_NEAR(10 + 15.5f, high.x, 1e-4f);
    EXPECT_NEAR(36 + 14.5f, high.y, 1e-4f);
}

// The types form a ring of six, so the table includes both wraps: 5 against 0 counts as the next
// type because (5 + 1) % 6 is 0, and 0 against 5 as the previous one. Types two or three steps
// apart show no badge.
TEST_F(RosterCardTest, TheTypeBadgeShowsForTheNextAndThePreviousTypeOnly)
{
    const struct
    {
        int32_t type, opposing;
        const char* badge;
    } cases[] = {
        {2, 3, RosterCard::kNextTypeBadgeSprite},
        {2, 1, RosterCard::kPreviousTypeBadgeSprite},
        {2, 2, nullptr},
        {2, 4, nullptr},
        {5, 0, RosterCard::kNextTypeBadgeSprite},
        {0, 5, RosterCard::kPreviousTypeBadgeSprite},
        {0, 1, RosterCard::kNextTypeBadgeSprite},
        {5, 4, RosterCard::kPreviousTypeBadgeSprite},
        {3, 0, nullptr},
    };
    m_Card->SetFigure(m_Record);
    for (const auto& c : cases)
    {
        // The type is changed on the definition without a notification, because ShowTypeBadge has
        // to read it at the time of the call.
        m_Record->Definition->Element = c.type;
        m_Card->ShowTypeBadge(c.opposing);
        EXPECT_EQ(c.badge != nullptr, m_Card->m_TypeBadge->gameObject()->activeSelf()) << c.type << " against " << c.opposing;
        if (c.badge != nullptr)
        {
            // Read just for a visible badge, since a hidden one may still carry the sprite of an
            // earlier case.
            EXPECT_EQ(std::string(c.badge), m_Card->m_TypeBadge->Sprite().CurrentDefinition()->name) << c.type << " against " << c.opposing;
        }
    }
}
// The lock indicator on the code-built battle: the card's figure is the first team's
// active record (or a record off the field), optionally swap-locked, with the side's
// action manager optionally holding a status that keeps the roster off, in a tower battle
// of the bench-locking kind or not.
TEST_F(RosterCardTest, TheLockIndicatorShowsForALockedFigureOrABlockedSidesBenchAndTheTowersBench)
{
    // Taken before m_Record joins the team. It is the figure put on the field in the cases where
    // the card's own figure is on the bench.
    Ref<Game::Figures::FigureStats> bench = (*m_Battle->m_FirstTeam.Get())[0];
    m_Battle->m_FirstTeam->Add(m_Record);
    m_Card->m_LockIndicator = Made("lock")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Game::Battle::ActionManager::SetRosterBlockingTest(
        [](const Game::Abilities::StatusEffect& status) { return dynamic_cast<const Game::Abilities::DerivedTestStatusEffect*>(&status) != nullptr; });
    Game::Battle::SwapLock::Install(
        [](const Game::Abilities::StatusEffect& status) { return dynamic_cast<const Game::Abilities::TimedTestStatusEffect*>(&status) != nullptr; }, nullptr);
    // A swap lock shows the indicator whether or not the figure is active. A blocked side and the
    // tower's rule show it for a bench figure alone, which is why those two appear once with
    // active false and once with active true.
    const struct
    {
        bool active, swapLocked, sideBlocked, towerBench;
        bool shown;
    } cases[] = {
        {false, false, false, false, false},
        {false, true, false, false, true},
        {true, true, false, false, true},
        {false, false, true, false, true},
        {true, false, true, false, false},
        {false, false, false, true, true},
        {true, false, false, true, false},
        {true, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        const std::string what = std::to_string(c.active) + std::to_string(c.swapLocked) + std::to_string(c.sideBlocked) + std::to_string(c.towerBench);
        // Statuses from the case before would carry over into this one, so both the record and the
        // side's action manager are emptied first.
        m_Record->EndAllStatusEffects();
        m_Battle->m_FirstActions->StatusEffects()->Clear();
        m_Battle->m_FirstFigure->set_Stats(c.active ? m_Record : bench);
        Game::Tower::TowerBattleContext::SetRunning(c.towerBench);
        Game::Tower::TowerBattleContext::SetCurrentEntryKind(c.towerBench ? RosterCard::kBenchLockedTowerKind : 0);
        // SetFigure does nothing for the record it already shows. Passing null in between makes
        // the card take up the record afresh under this case's battle setup.
        m_Card->SetFigure(nullptr);
        m_Card->SetFigure(m_Record);
        if (c.swapLocked)
            m_Record->AddStatusEffect(ScriptRuntime::New<Game::Abilities::TimedTestStatusEffect>());
        if (c.sideBlocked)
            m_Battle->m_FirstActions->AddStatusEffect(ScriptRuntime::New<Game::Abilities::DerivedTestStatusEffect>());
        m_Card->Refresh();
        EXPECT_EQ(c.shown, m_Card->m_LockIndicator->gameObject()->activeSelf()) << what;
    }
    // Both tests are installed statically and would outlast this fixture, so they are taken out
    // again for the tests that run later.
    Game::Battle::ActionManager::SetRosterBlockingTest(nullptr);
    Game::Battle::SwapLock::Install(nullptr, nullptr);
}

TEST_F(RosterCardTest, TheSkinBadgeShowsTheWornSkinsIconInThePortraitsGrey)
{
    m_Card->m_SkinBadge = Made("skin badge")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    ASSERT_TRUE(m_Card->m_SkinBadge->Sprite().SetSprite(&m_Badges, 0));
    m_Card->m_SkinBadgeFrame = Made("skin frame")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    // The skin is found by its PaintId, so the 4 here has to match the 4 passed to SetPaintId
    // below.
    Ref<Game::Figures::FigurePaint> skin = ScriptRuntime::New<Game::Figures::FigurePaint>();
    skin->PaintId = 4;
    skin->IconSpriteName = System::String::New(RosterCard::kNextTypeBadgeSprite);
    m_Record->Definition->Skins->Add(skin);
    m_Card->SetFigure(m_Record);
    EXPECT_FALSE(m_Card->m_SkinBadge->gameObject()->activeSelf()) << "the default look has no badge";
    EXPECT_FALSE(m_Card->m_SkinBadgeFrame->gameObject()->activeSelf());

    m_Record->SetPaintId(4);
    // The badge takes the same grey as the portrait. The figure is alive, so no defeat shade
    // applies and 0.5 arrives unchanged.
    m_Card->SetTint(Color{0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_TRUE(m_Card->m_SkinBadge->gameObject()->activeSelf());
    EXPECT_TRUE(m_Card->m_SkinBadgeFrame->gameObject()->activeSelf());
    EXPECT_EQ(std::string(RosterCard::kNextTypeBadgeSprite), m_Card->m_SkinBadge->Sprite().CurrentDefinition()->name);
    EXPECT_NEAR(0.5f, m_Card->m_SkinBadge->Sprite().GetColor().r, 1e-5f);
}
} // namespace
