// The figure XP card: a figure at its last level shows a full bar and a gold level and
// fills nothing; a gain inside the level fills at 30 units a second without the level-up
// effect; a gain across a level's end fills to the end at 50 units a second, gives exactly
// the XP that completes the level (the effect and the sound with it) and shows the rest on
// the next level; past the last level the rest is not given; the type icons and tint; the
// level-up event queues a figure on the level-up display only after a level-up.

#include "Game/Missions/Results/FigureXpCard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Missions/Results/LevelUpDisplay.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace FigureXpCardTests
{
// The figure's XP after each XpChanged of the watched figure.
std::vector<int32_t> s_SeenXp;
// NoteXp takes no arguments, so the figure it reads is kept here. Set it before adding the
// handler, because NoteXp dereferences it without a null check.
ScriptRuntime::Ref<Game::Figures::FigureInstance> s_Watched;
void NoteXp()
{
    s_SeenXp.push_back(s_Watched->Xp);
}
} // namespace FigureXpCardTests

namespace
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Missions::FigureXpCard;
using ScriptRuntime::Ref;

// Drives a real card on a hand-built object tree. Frames advances the loop and Event stands in for
// the card's animator, so a test decides when a fill starts and how long it runs. The bar, labels,
// type icon and effect are wired up; the picture, its shade and the animator helper are left
// unset.
class FigureXpCardTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        SetUpScreenScripts();
        Game::Missions::LevelUpDisplay::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        // The tween driver has to exist before a test runs a fill, since the bar's movement is
        // advanced by frames of the loop.
        Tweening::TweenHost::EnsureDriver();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("XpCard"));
        m_Card = m_Root->AddComponent<FigureXpCard>();
        m_Card->xpBar = Part("Bar")->AddComponent<Sprite2DToolkit::BarComponent>();
        m_Card->typeIcon = Part("Type")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Card->levelLabel = Part("Level")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Card->xpGainLabel = Part("Gain")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Card->levelUpEffect = Part("Effect");
        // Starts hidden, so an active effect later in a test can come only from a level-up.
        m_Card->levelUpEffect->SetActive(false);
        // Three levels: 0-100, 100-300, 300-600.
        m_Definition = m_Figures.Definition(7);
    }
    void TearDown() override
    {
        // Lets go of the card before its object is destroyed, and the tween and sprite hosts are
        // reset after that.
        m_Card = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        if (m_DisplayObject != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_DisplayObject.Get());
        Game::Missions::LevelUpDisplay::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Figures.Clear();
        DestroyCreatedGameObjects();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }
    float Bar() const { return m_Card->xpBar->Bar().Length(); }
    // Runs whole frames of 1/60 second. The 1e-9 absorbs the rounding that builds up in t, so
    // Frames(0.5) gives 30 frames and not a 31st.
    void Frames(double seconds)
    {
        for (double t = 0.0; t < seconds - 1e-9; t += kFrame)
            m_Loop.Frame(kFrame);
    }
    // Calls the handler directly with a fresh event, as no animator runs in these tests.
    void Event(const char* name)
    {
        Ref<NuvroEngine::AnimationEvent> fired = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        fired->set_stringParameter(System::String::New(name));
        m_Card->OnAnimationEvent(fired);
    }

    static constexpr double kFrame = 1.0 / 60.0;
    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<FigureDefinition> m_Definition;
    Ref<NuvroEngine::GameObject> m_DisplayObject;
    Ref<FigureXpCard> m_Card;
};

TEST_F(FigureXpCardTest, AFigureAtItsLastLevelShowsAFullGoldCardAndFillsNothing)
{
    // 450 lies halfway through level 3's 300-600, so a full bar here comes from the last-level
    // rule and not from the XP share, which would give 27.
    Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1, 3, 450);
    m_Card->SetFigure(figure, 80);
    EXPECT_FLOAT_EQ(54.0f, Bar());
    EXPECT_EQ("3", m_Card->levelLabel->Text().Text());
    const Sprite2D::Color gold = m_Card->levelLabel->Text().GetColor();
    EXPECT_FLOAT_EQ(228.0f / 255.0f, gold.g);
    EXPECT_FLOAT_EQ(72.0f / 255.0f, gold.b);
    EXPECT_EQ("", m_Card->xpGainLabel->Text().Text());
    Event(FigureXpCard::kFillEvent);
    Frames(3.0);
    EXPECT_EQ(450, figure->Xp);
    EXPECT_FLOAT_EQ(54.0f, Bar());
}

TEST_F(FigureXpCardTest, AGainInsideTheLevelFillsAtThirtyUnitsASecondWithoutTheEffect)
{
    // Level 2 spans 100-300: 100 XP from 150 ends at 250, three quarters of the bar.
    Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1, 2, 150);
    m_Card->SetFigure(figure, 100);
    EXPECT_EQ("+100 #XP_CAPTION#", m_Card->xpGainLabel->Text().Text());
    EXPECT_EQ("2", m_Card->levelLabel->Text().Text());
    // The full bar is 54 units long. 150 is 50 into a span of 200, a quarter, and 54 * 0.25 =
    // 13.5.
    EXPECT_FLOAT_EQ(13.5f, Bar());
    Event(FigureXpCard::kFillEvent);
    Frames(0.5);
    EXPECT_NEAR(13.5f + 15.0f, Bar(), 1.0f) << "30 units a second";
    EXPECT_EQ(150, figure->Xp) << "given once the bar is there";
    // The stretch from 13.5 to 40.5 is 27 units, 0.9 seconds at 30 a second. The two half-second
    // runs together pass that point.
    Frames(0.5);
    EXPECT_EQ(250, figure->Xp);
    EXPECT_FLOAT_EQ(40.5f, Bar());
    EXPECT_FALSE(m_Card->levelUpEffect->activeSelf());
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
}

TEST_F(FigureXpCardTest, AGainAcrossALevelsEndGivesExactlyTheMissingXpThenShowsTheRestOnTheNextLevel)
{
    // Level 1 spans 0-100: 250 from 50 completes it with 50, the other 200 reach 300 of
    // level 2's 100-300, which ends there too; the last 0 is nothing.
    Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1, 1, 50);
    // An alias for the shared list, which is emptied first because it outlives a single test.
    std::vector<int32_t>& seen = FigureXpCardTests::s_SeenXp;
    seen.clear();
    FigureXpCardTests::s_Watched = figure;
    // Added before the fill starts, so the list catches the first stretch of XP as well.
    figure->add_XpChanged(FigureInstance::ChangedHandler(&FigureXpCardTests::NoteXp));
    m_Card->SetFigure(figure, 250);
    EXPECT_FLOAT_EQ(27.0f, Bar());
    Event(FigureXpCard::kFillEvent);
    // 27 units remain to the level's end, 0.54 seconds at 50 a second. This run stops at about
    // 12.5 units, and the next 0.35 seconds go past the end.
    Frames(0.25);
    EXPECT_NEAR(27.0f + 12.5f, Bar(), 1.0f) << "50 units a second to the level's end";
    Frames(0.35);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(100, seen[0]) << "exactly the missing 50";
    EXPECT_EQ(2, figure->ValueA());
    EXPECT_TRUE(m_Card->levelUpEffect->activeSelf());
    // One sound so far, for the one level completed; the second level is still filling.
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(FigureXpCard::kLevelUpSound, m_Sounds.m_Requests[0].name);
    EXPECT_TRUE(m_Card->leveledUp);
    EXPECT_EQ("2", m_Card->levelLabel->Text().Text());
    // Level 2 starts from an empty bar, and 54 units at 50 a second take 1.08 seconds, so three
    // seconds are ample.
    Frames(3.0);
    EXPECT_EQ(3, figure->ValueA()) << "the 200 complete level 2 as well";
    EXPECT_EQ(300, figure->Xp);
    // Two entries show that the XP came in two portions, 50 and then 200, with no third change for
    // the remaining 0.
    EXPECT_EQ((std::vector<int32_t>{100, 300}), seen);
    // Removed with a newly built handler, which works because handlers are matched by what they
    // call. It goes before s_Watched is cleared, or a late change would make NoteXp read null.
    figure->remove_XpChanged(FigureInstance::ChangedHandler(&FigureXpCardTests::NoteXp));
    FigureXpCardTests::s_Watched = nullptr;
}

TEST_F(FigureXpCardTest, PastTheLastLevelTheRestOfTheGainIsNotGiven)
{
    Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1, 2, 250);
    // Level 2 ends at 300, so 50 of the 1000 are used and the other 950 have no level to go to.
    m_Card->SetFigure(figure, 1000);
    Event(FigureXpCard::kFillEvent);
    Frames(3.0);
    EXPECT_TRUE(figure->IsMaxLevel());
    EXPECT_EQ(300, figure->Xp) << "only the 50 that completed level 2";
    EXPECT_FLOAT_EQ(54.0f, Bar());
}

TEST_F(FigureXpCardTest, TypeIconsAndTheirTint)
{
    std::set<std::string> names;
    for (int32_t type = 0; type <= 6; ++type)
    {
        ASSERT_FALSE(FigureXpCard::TypeIcon(type).empty()) << type;
        names.insert(FigureXpCard::TypeIcon(type));
    }
    // Seven types give six names because types 2 and 6 share an icon; the tint tells those two
    // apart.
    EXPECT_EQ(6u, names.size());
    EXPECT_EQ(FigureXpCard::TypeIcon(6), FigureXpCard::TypeIcon(2));
    EXPECT_EQ("", FigureXpCard::TypeIcon(7));
    // Type 6 comes first and untinted types follow on the same card, so the test also shows that
    // the tint is taken off again.
    for (const auto& [type, tinted] : {std::pair{6, true}, std::pair{2, false}, std::pair{0, false}})
    {
        Ref<FigureDefinition> definition = m_Figures.Definition(20 + type);
        definition->Element = type;
        m_Card->SetFigure(m_Figures.Owned(definition, 10 + type, 1), 10);
        const Sprite2D::Color tint = m_Card->typeIcon->Sprite().GetColor();
        // Green separates the two cases clearly: 24/255 for the tint against 1 for plain white.
        EXPECT_FLOAT_EQ(tinted ? 24.0f / 255.0f : 1.0f, tint.g) << type;
    }
}

TEST_F(FigureXpCardTest, TheLevelUpEventQueuesTheFigureOnlyAfterALevelUp)
{
    m_DisplayObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("LevelUpDisplay"));
    Ref<Game::Missions::LevelUpDisplay> display = m_DisplayObject->AddComponent<Game::Missions::LevelUpDisplay>();
    // Confirms that the display registered itself on waking; the card's event has to reach this
    // very instance.
    ASSERT_EQ(display.Get(), Game::Missions::LevelUpDisplay::Current().Get());
    Ref<FigureInstance> figure = m_Figures.Owned(m_Definition, 1, 1, 90);
    // 90 + 5 = 95 stays under the 100 that ends level 1.
    m_Card->SetFigure(figure, 5);
    Event(FigureXpCard::kFillEvent);
    Frames(1.0);
    Event(FigureXpCard::kLevelUpEvent);
    EXPECT_EQ(0, display->pending->Count()) << "no level-up";

    // The same card is bound to a second figure, and 90 + 20 = 110 crosses 100, so this one does
    // level up.
    m_Card->SetFigure(m_Figures.Owned(m_Definition, 2, 1, 90), 20);
    Event(FigureXpCard::kFillEvent);
    Frames(1.0);
    Event(FigureXpCard::kLevelUpEvent);
    // The repeated event must not queue the figure twice; the count below stays at one.
    Event(FigureXpCard::kLevelUpEvent);
    ASSERT_EQ(1, display->pending->Count());
    EXPECT_EQ(m_Card->get_Figure().Get(), (*display->pending)[0].Get());
}
} // namespace
