// The team roster on the code-built battle: two cards per figure laid out on the wrapping
// strip and faded beyond the team, the layout re-run only on a real change, the scroll
// targets the short way round on unscaled time, the selection and its swap requests, the
// online swap that waits for the peer, the grey tint while locked, and the touch control:
// the press that holds the battle, the swipe to a neighbour, the release that expands the
// strip and the pick that collapses it, the heal item, the single-figure team and the
// input switched off mid-press.

#include "Game/Battle/TeamRoster.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingRosterEvents.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::Battle::RosterCard;
using Game::Battle::TeamRoster;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Swap-locked in these tests: the recording status's derived kind.
bool RosterTestLocks(const Game::Abilities::StatusEffect& status)
{
    // The cast also accepts kinds derived from this one, and yields null rather than throwing for
    // any other status, so a plain recording status leaves its figure free to swap.
    return dynamic_cast<const Game::Abilities::DerivedTestStatusEffect*>(&status) != nullptr;
}

// A test calls MakeRoster first, drives the roster by presses, swipes and selections, advances it
// with Step or StepFor, and reads what it raised with m_Events->Take(). Take empties the record,
// so each check sees what came since the last one, in the order raised.
class TeamRosterTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle(1, 1);
        // The lock rule and the current setup are shared state outside the fixture, so TearDown
        // resets both; otherwise a later test would inherit the lock or count as online.
        Game::Battle::SwapLock::Install(&RosterTestLocks, nullptr);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingRosterEvents>();
    }
    void TearDown() override
    {
        Game::Battle::SwapLock::Install(nullptr, nullptr);
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        // The fixture's own references go before the base tears the battle down, the reverse of
        // the order in SetUp.
        m_Roster = nullptr;
        m_Fader = nullptr;
        m_Team = nullptr;
        m_Events = nullptr;
        BattleVisualsTest::TearDown();
    }

    // A roster with eight pooled cards (each with a scale root, a touch item and a touch
    // behaviour), the fader it dims with at z 50, and a team of the size given bound to it.
    void MakeRoster(int32_t teamSize, Vector3 offset = {0, 36, 0})
    {
        GameObjectRef faderObject = Made("fader");
        faderObject->SetActive(false);
        // A pressed roster stands kInFrontOfFader before this depth: 50 - 100 = -50, the z the
        // press test expects.
        faderObject->transform()->set_localPosition({0, 0, 50});
        faderObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
        faderObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Fader = faderObject->AddComponent<Game::Battle::ScreenFader>();
        m_Fader->set_IgnoreTimeScale(true);
        faderObject->SetActive(true);
        m_Fader->Sprite()->Sprite().SetAlpha(0.0f);

        GameObjectRef rosterObject = Made("roster");
        // The object stays inactive until its card list and fader are in place, because Awake
        // reads m_Cards as the scene's cards and from then on the list holds the cards in use.
        rosterObject->SetActive(false);
        // Three different coordinates, so a check of the position tells a press, which changes z
        // alone, from a move along another axis, and shows that the roster returns to this very
        // place.
        rosterObject->transform()->set_localPosition({10, 20, 30});
        rosterObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Roster = rosterObject->AddComponent<TeamRoster>();
        m_Roster->m_Cards = ScriptRuntime::New<TeamRoster::CardList>();
        // Two cards per figure make eight enough for a team of up to four; a smaller team leaves
        // the rest in the pool.
        for (int32_t i = 0; i < 8; ++i)
        {
            GameObjectRef cardObject = Made(("card " + std::to_string(i)).c_str(), rosterObject);
            Ref<RosterCard> card = cardObject->AddComponent<RosterCard>();
            card->m_ScaleRoot = Made("scale root", cardObject)->transform();
            card->m_TouchItem = cardObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
            card->m_TouchBehaviour = card->m_TouchItem;
            // Off at the start, so that the expansion switching it on and the collapse switching
            // it off can both be observed.
            card->m_TouchBehaviour->set_enabled(false);
            m_Roster->m_Cards->Add(card);
        }
        m_Roster->m_ItemOffset = offset;
        m_Roster->m_Fader = m_Fader;
        rosterObject->SetActive(true);
        // Attached before the team is bound. Binding selects the first figure without a swap
        // request, so the first Take of a test holds nothing from the set-up.
        m_Events->Attach(*m_Roster.Get());
        // Record ids count from 1, so the event \"swap 2\" names Member(1) and \"swap 3\" names
        // Member(2).
        m_Team = MakeTeam(teamSize, 1);
        m_Roster->SetTeam(m_Team);
        // One frame runs the late update that lays the cards out; before it the cards have no
        // positions or alphas worth checking.
        Step(1.0 / 60.0);
    }
    Ref<Game::Figures::FigureStats> Member(int32_t index) { return (*m_Team.Get())[index]; }
    // The index is the card's place on the strip, not the member's: in a team of three, cards 1
    // and 4 both show Member(1).
    Ref<RosterCard> Card(int32_t index) { return m_Roster->CardAt(index); }
    // Presses the roster's own item, which counts whether or not the strip is expanded and leaves
    // m_PressedCard null; a card's item counts while the column is open.
    void PressRoster() { m_Roster->OnPressed(m_Roster->m_TouchItem); }
    // Goes straight to OnSwiped, past the scene's detector, so the roster must already be pressed
    // for the swipe to count.
    void Swipe(float y)
    {
        Game::FrontEnd::SwipeData swipe{};
        swipe.direction = Vector3{0, y, 0};
        m_Roster->OnSwiped(swipe);
    }
    static void ExpectVector(Vector3 expected, Vector3 actual, const std::string& what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-3f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-3f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-3f) << what;
    }
    // Adds the one kind of status that RosterTestLocks recognises, so the member can't be swapped
    // in.
    void Lock(int32_t index)
    {
        Ref<Game::Abilities::DerivedTestStatusEffect> lock = ScriptRuntime::New<Game::Abilities::DerivedTestStatusEffect>();
        Member(index)->AddStatusEffect(lock);
    }
    // Makes the battle an online one until the current setup is cleared. Tests that loop over
    // cases clear it at the end of each round, so the next round starts offline.
    void GoOnline()
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
    }

    Ref<TeamRoster> m_Roster;
    Ref<Game::Battle::ScreenFader> m_Fader;
    Game::Battle::BattleSetup::TeamList m_Team;
    Ref<Game::Battle::RecordingRosterEvents> m_Events;
};

TEST_F(TeamRosterTest, ATeamOfThreeShowsSixCardsOneStepApartWithOnlyTheTeamsSpanOpaque)
{
    MakeRoster(3);
    ASSERT_EQ(6, m_Roster->CardCount());
    // Eight cards less the two for each of three figures.
    EXPECT_EQ(2, m_Roster->m_CardPool->Count());
    for (int32_t i = 0; i < 6; ++i)
    {
        const Ref<RosterCard> card = Card(i);
        EXPECT_EQ(Member(i % 3).Get(), card->Figure().Get()) << i;
        // At scroll 0 card i sits i steps of 36 from the centre, so card 2 is at 72 and card 5 at
        // 180. The second copies, 3 to 5, lie beyond the team's span: they are faded out and their
        // objects switched off.
        EXPECT_NEAR(36.0f * i, card->transform()->localPosition().y, 1e-4f) << i;
        EXPECT_EQ(i < 3 ? 1.0f : 0.0f, card->Alpha()) << i;
        EXPECT_EQ(i < 3, card->gameObject()->activeSelf()) << i;
    }
    EXPECT_EQ(Member(0).Get(), m_Roster->SelectedFigure().Get());
    EXPECT_EQ(Card(0).Get(), m_Roster->SelectedCard().Get());
    EXPECT_FALSE(m_Roster->IsLayoutDirty());
}

TEST_F(TeamRosterTest, OnlyARealChangeOfTheLayoutsPropertiesLaysTheCardsOutAgain)
{
    MakeRoster(3);
    // The lambdas capture nothing and so convert to plain function pointers. All rows work on one
    // roster, so a changed value, such as the scroll of 0.5, stays in force for the rows after it.
    const struct
    {
        const char* what;
        void (*same)(TeamRoster&);
        void (*changed)(TeamRoster&);
    } cases[] = {
        {"scroll", [](TeamRoster& r) { r.set_Scroll(r.Scroll()); }, [](TeamRoster& r) { r.set_Scroll(0.5f); }},
        {"offset", [](TeamRoster& r) { r.set_ItemOffset(r.ItemOffset()); }, [](TeamRoster& r) { r.set_ItemOffset({0, 40, 0}); }},
        {"rectangle", [](TeamRoster& r) { r.set_ClampRect(r.ClampRect()); }, [](TeamRoster& r) { r.set_ClampRect({0, 0, 1, 1}); }},
        {"minimum scale", [](TeamRoster& r) { r.set_MinScale(r.MinScale()); }, [](TeamRoster& r) { r.set_MinScale(0.5f); }},
        {"gap", [](TeamRoster& r) { r.set_MaxGap(r.MaxGap()); }, [](TeamRoster& r) { r.set_MaxGap(3.0f); }},
    };
    const Vector3 moved{500, 500, 0};
    for (const auto& c : cases)
    {
        // Puts a card where no layout would: the offsets used have x 0. If it is still at 500
        // after a frame, no layout ran; if it has left, one did.
        Card(1)->transform()->set_localPosition(moved);
        c.same(*m_Roster.Get());
        EXPECT_FALSE(m_Roster->IsLayoutDirty()) << c.what;
        Step(1.0 / 60.0);
        ExpectVector(moved, Card(1)->transform()->localPosition(), std::string(c.what) + " unchanged");
        c.changed(*m_Roster.Get());
        EXPECT_TRUE(m_Roster->IsLayoutDirty()) << c.what;
        Step(1.0 / 60.0);
        EXPECT_FALSE(m_Roster->IsLayoutDirty()) << c.what;
        EXPECT_NE(moved.x, Card(1)->transform()->localPosition().x) << c.what << " laid out again";
    }
}

TEST_F(TeamRosterTest, TheScrollWrapsIntoTheUnitRange)
{
    MakeRoster(3);
    const struct
    {
        // The last row guards the rounding edge: -1e-9 plus 1 rounds to exactly 1.0f in single
        // precision, which is outside the range, so the wrap has to bring it to 0.
        float set, read;
    } cases[] = {{0.25f, 0.25f}, {1.25f, 0.25f}, {-0.25f, 0.75f}, {-1.0f, 0.0f}, {1.0f, 0.0f}, {-1e-9f, 0.0f}};
    for (const auto& c : cases)
    {
        m_Roster->set_Scroll(c.set);
        EXPECT_NEAR(c.read, m_Roster->Scroll(), 1e-6f) << c.set;
        EXPECT_GE(m_Roster->Scroll(), 0.0f) << c.set;
        EXPECT_LT(m_Roster->Scroll(), 1.0f) << c.set;
    }
}

TEST_F(TeamRosterTest, ASelectionScrollsTheShortWayRoundOnUnscaledTime)
{
    MakeRoster(3);
    // With the time scale at 0 a tween on scaled time would never advance, so reaching the target
    // proves that the scroll runs on unscaled time.
    NuvroEngine::Time::set_timeScale(0.0f);
    m_Roster->SelectIndex(5);
    // Six cards make one step 1/6. Card 5 is five steps ahead but one step behind across the wrap,
    // so the target is 1/6 and not -5/6.
    EXPECT_NEAR(1.0f / 6.0f, m_Roster->ScrollTargetOf(5), 1e-6f);
    StepFor(1.1);
    EXPECT_NEAR(1.0f / 6.0f, m_Roster->Scroll(), 1e-5f);
    EXPECT_NEAR(0.0f, Card(5)->transform()->localPosition().y, 1e-3f) << "the selected card sits at the centre";
    EXPECT_EQ(5, m_Roster->CenterIndex());

    // Setting the scroll moves the strip and leaves the selection alone, so card 5 stays selected
    // while card 0 is at the centre.
    m_Roster->set_Scroll(0.0f);
    // The target may be negative, so the tween runs the short way; the wrap is left to set_Scroll,
    // which turns -1/6 into 5/6.
    EXPECT_NEAR(-1.0f / 6.0f, m_Roster->ScrollTargetOf(1), 1e-6f);
    m_Roster->SelectIndex(1);
    Step(0.1);
    // Going back from 0 wraps to just under 1 at once, while the long way forward would start with
    // small values.
    EXPECT_GT(m_Roster->Scroll(), 0.5f) << "a step backwards, wrapped";
    StepFor(1.1);
    EXPECT_NEAR(5.0f / 6.0f, m_Roster->Scroll(), 1e-5f);
    EXPECT_EQ(1, m_Roster->CenterIndex());
}

TEST_F(TeamRosterTest, SelectingTheSelectedFigureRequestsNoSwapUnlessForcedButStillScrolls)
{
    MakeRoster(3);
    m_Roster->SelectIndex(4);  // figure 1, one step below the centre the other way round
    StepFor(1.1);
    EXPECT_EQ((std::vector<std::string>{"swap 2"}), m_Events->Take());

    m_Roster->set_Scroll(0.0f);
    Step(1.0 / 60.0);
    // Figure 1 is on cards 1 and 4. From scroll 0 card 1 is one step from the centre and card 4
    // two steps (6 - 4), so card 1 is chosen. The figure is already selected, so the strip scrolls
    // without a request.
    m_Roster->SelectFigure(Member(1), false);
    EXPECT_TRUE(m_Events->Take().empty());
    StepFor(1.1);
    EXPECT_EQ(1, m_Roster->CenterIndex()) << "the card of the figure nearer the centre";

    m_Roster->SelectFigure(Member(1), true);
    EXPECT_EQ((std::vector<std::string>{"swap 2"}), m_Events->Take());
    // Record 77 is in no team here, and 6 and -1 are the first indices past either end of the six
    // cards. Even force raises nothing for a figure without a card.
    m_Roster->SelectFigure(MakeTeam(1, 77)->operator[](0), true);
    m_Roster->SelectIndex(6);
    m_Roster->SelectIndex(-1);
    EXPECT_TRUE(m_Events->Take().empty()) << "a figure no card shows, an index outside the list";
    EXPECT_EQ(Member(1).Get(), m_Roster->SelectedFigure().Get());
}

TEST_F(TeamRosterTest, TheCardsTurnGreyWhileInputIsOffAndGreyWhenLockedIsSet)
{
    MakeRoster(2);
    m_Roster->SetAcceptsInput(false);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(TeamRoster::kLockedTint.r, Card(i)->Tint().r) << i;
    // Takes effect at once although input is still off: the tint depends on both switches
    // together.
    m_Roster->SetGreyWhenLocked(false);
    EXPECT_EQ(1.0f, Card(0)->Tint().r);
    m_Roster->SetGreyWhenLocked(true);
    // Input is already off, so this repeat raises no second \"input off\".
    m_Roster->SetAcceptsInput(false);
    m_Roster->SetAcceptsInput(true);
    EXPECT_EQ(1.0f, Card(3)->Tint().r);
    EXPECT_EQ((std::vector<std::string>{"input off", "input on"}), m_Events->Take()) << "an unchanged switch raises nothing";
}

TEST_F(TeamRosterTest, OnTheFirstSideOfAnOnlineBattleASwapWaitsForThePeer)
{
    MakeRoster(3);
    // Consent is asked for on the battle's first side alone, so the roster has to be registered as
    // that side's.
    m_Battle->m_FirstRoster = m_Roster;
    GoOnline();
    Game::Online::TestOnlineConnectionManager connection;
    connection.answerAfterFrames = 3;
    // The refusal comes first because it leaves Member(0) selected, so picking card 1 in the
    // second round is again a new figure and asks the peer again.
    for (const bool accept : {false, true})
    {
        connection.swapAnswer = accept;
        m_Roster->SelectIndex(1);
        EXPECT_TRUE(m_Battle->IsPaused()) << accept;
        // Two ticks are fewer than the three the answer takes, so the request is still open: the
        // battle is paused and no swap has been raised.
        for (int frame = 0; frame < 2; ++frame)
        {
            connection.Tick();
            Step(1.0 / 60.0);
        }
        EXPECT_EQ((std::vector<std::string>{"input off"}), m_Events->Take()) << "only the pause before the answer";
        // These bring the count to four, past the third tick on which the peer answers.
        for (int frame = 0; frame < 2; ++frame)
        {
            connection.Tick();
            Step(1.0 / 60.0);
        }
        EXPECT_EQ(accept ? Member(1).Get() : Member(0).Get(), m_Roster->SelectedFigure().Get()) << accept;
        if (accept)
        {
            // No \"input on\" follows an accepted swap, because the battle stays paused until the
            // swap itself is carried out.
            EXPECT_EQ((std::vector<std::string>{"swap 2"}), m_Events->Take());
            EXPECT_TRUE(m_Battle->IsPaused()) << "the swap that follows resumes the battle";
        }
        else
        {
            EXPECT_FALSE(m_Battle->IsPaused()) << "a refusal resumes the battle";
            EXPECT_EQ((std::vector<std::string>{"input on"}), m_Events->Take());
        }
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0}), connection.swaps);
}

TEST_F(TeamRosterTest, APressPopsTheCardDimsTheScreenAndStopsTimeOfflineOnly)
{
    for (const bool online : {false, true})
    {
        MakeRoster(3);
        if (online)
            GoOnline();
        // The offline round leaves the time scale at 0, which would hide whether the online press
        // touches it.
        NuvroEngine::Time::set_timeScale(1.0f);
        PressRoster();
        EXPECT_TRUE(m_Roster->IsPressed());
        // Offline the press stops time; online the battle keeps running.
        EXPECT_EQ(online ? 1.0f : 0.0f, NuvroEngine::Time::timeScale()) << online;
        ExpectVector({10, 20, -50}, m_Roster->transform()->localPosition(), "in front of the fader");
        StepFor(0.3);
        ExpectVector(TeamRoster::kPressedScale, Card(0)->m_ScaleRoot->localScale(), "popped");
        EXPECT_NEAR(0.5f, m_Fader->Sprite()->Sprite().Alpha(), 1e-4f);
        EXPECT_EQ(nullptr, m_Roster->m_PressedCard.Get()) << "the roster's own item is no card";
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
    }
}

TEST_F(TeamRosterTest, ASwipePicksTheNeighbourOnTheStripsSideOrSnapsBackFromOneThatCannotCome)
{
    const struct
    {
        float swipeY, offsetY;
        // Names a member, while selected below names a card. The defeat flag then chooses between
        // zero health and a swap lock, and is ignored at -1.
        int32_t lockedOrDefeated;  // -1 none, else the member swiped to
        bool defeat;
        bool online;
        int32_t selected;          // card index selected afterwards
        const char* swap;
    } cases[] = {
        {1.0f, -36.0f, -1, false, false, 1, "swap 2"},
        {-1.0f, -36.0f, -1, false, false, 5, "swap 3"},  // wraps to the last card
        {-1.0f, 36.0f, -1, false, false, 1, "swap 2"},
        {1.0f, 36.0f, -1, false, true, 5, "swap 3"},
        {1.0f, -36.0f, 1, true, false, 0, nullptr},
        {1.0f, -36.0f, 1, false, false, 0, nullptr},
    };
    // A swipe against the sign of the strip's y offset picks the next card, one along it the
    // previous: from card 0 that is card 1 or, wrapped, card 5. The online row swaps at once,
    // since this roster isn't registered as the first side's and needs no consent.
    for (const auto& c : cases)
    {
        const std::string what = std::to_string(c.swipeY) + " on " + std::to_string(c.offsetY);
        MakeRoster(3, {0, c.offsetY, 0});
        if (c.online)
            GoOnline();
        if (c.lockedOrDefeated >= 0 && c.defeat)
            Member(c.lockedOrDefeated)->CurrentHealth = 0;
        else if (c.lockedOrDefeated >= 0)
            Lock(c.lockedOrDefeated);
        m_Events->Take();
        PressRoster();
        Swipe(c.swipeY);
        m_Roster->OnReleased();
        EXPECT_EQ(Card(c.selected).Get(), m_Roster->SelectedCard().Get()) << what;
        // The swap is the whole list: a swipe that ends the press plays the close sound but raises
        // no \"collapsed\", unlike a call of Collapse.
        EXPECT_EQ(c.swap != nullptr ? std::vector<std::string>{c.swap} : std::vector<std::string>{}, m_Events->Take()) << what;
        EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale()) << what << ": the swipe restores time, online too";
        EXPECT_FALSE(m_Roster->IsExpanded()) << what;
        EXPECT_EQ("RosterClose", PlayedSounds().back()) << what;
        StepFor(0.3);
        ExpectVector({10, 20, 30}, m_Roster->transform()->localPosition(), what + ": back at rest");
        EXPECT_NEAR(0.0f, m_Fader->Sprite()->Sprite().Alpha(), 1e-4f) << what;
        ExpectVector({1, 1, 1}, Card(0)->m_ScaleRoot->localScale(), what + ": popped card back");
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
    }
}

TEST_F(TeamRosterTest, AReleaseWithNothingPendingExpandsAndTheNextPickCollapses)
{
    MakeRoster(3);
    PressRoster();
    m_Roster->OnReleased();
    EXPECT_TRUE(m_Roster->IsExpanded());
    EXPECT_EQ((std::vector<std::string>{"expanded"}), m_Events->Take()) << "nothing committed";
    EXPECT_EQ("RosterOpen", PlayedSounds().back());
    EXPECT_TRUE(Card(2)->m_TouchBehaviour->enabled());
    EXPECT_EQ(0.0f, NuvroEngine::Time::timeScale()) << "the battle still stands";
    // The strip changes shape on unscaled time, so it opens although the battle's time stands at
    // 0.
    StepFor(0.4);
    ExpectVector(TeamRoster::kExpandedOffset, m_Roster->ItemOffset(), "expanded offset");
    EXPECT_NEAR(-28.0f, m_Roster->ClampRect().x, 1e-4f);
    EXPECT_NEAR(0.809f, m_Roster->MinScale(), 1e-5f);
    EXPECT_TRUE(m_Events->Take().empty()) << "the expansion's end raises nothing";

    // A tap on a card picks its figure.
    Card(2)->m_TouchItem->Item().SimulateClick();
    EXPECT_EQ(nullptr, m_Roster->m_PressedCard.Get());
    EXPECT_FALSE(m_Roster->IsExpanded());
    // The order matters to listeners: the swap is requested while the column is still open, then
    // the collapse is announced. All three come within the click, and \"collapse finished\"
    // follows once the strip has its shape back.
    EXPECT_EQ((std::vector<std::string>{"swap 3", "collapsing", "collapsed"}), m_Events->Take());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_FALSE(Card(2)->m_TouchBehaviour->enabled());
    StepFor(0.4);
    EXPECT_EQ((std::vector<std::string>{"collapse finished"}), m_Events->Take());
    ExpectVector(TeamRoster::kCollapsedOffset, m_Roster->ItemOffset(), "collapsed offset");
    EXPECT_NEAR(-54.0f, m_Roster->ClampRect().x, 1e-4f);
    EXPECT_NEAR(0.6f, m_Roster->MinScale(), 1e-5f);

    // A collapse while collapsed raises no Collapsing.
    m_Roster->Collapse();
    EXPECT_EQ((std::vector<std::string>{"collapsed"}), m_Events->Take());
}

// A tap on the fader beside the open column commits as a release of the roster: the
// centred card's figure, which the open column keeps on the selection, so nothing is
// swapped; the column collapses and the battle runs again. Once collapsed, the fader's
// taps reach the roster no more.
TEST_F(TeamRosterTest, ATapOnTheFaderBesideTheOpenColumnCollapsesIt)
{
    MakeRoster(3);
    PressRoster();
    m_Roster->OnReleased();
    ASSERT_TRUE(m_Roster->IsExpanded());
    m_Events->Take();
    StepFor(0.4);
    // The release commits whatever card is at the centre, so the test first makes sure that this
    // is the selected figure; otherwise a swap would be requested too.
    ASSERT_EQ(Member(0).Get(), (*m_Roster->m_Cards.Get())[m_Roster->CenterIndex()]->Figure().Get());
    m_Fader->TouchArea()->Item().SimulateClick();
    EXPECT_FALSE(m_Roster->IsExpanded());
    EXPECT_EQ((std::vector<std::string>{"collapsing", "collapsed"}), m_Events->Take()) << "the selected figure stays";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_FALSE(m_Roster->m_Pressed);
    m_Fader->TouchArea()->Item().SimulateClick();
    EXPECT_TRUE(m_Events->Take().empty()) << "the fader's click is unheard once collapsed";
}

TEST_F(TeamRosterTest, TheExpandedRostersPickSkipsAFigureThatCannotCome)
{
    MakeRoster(3);
    Lock(2);
    PressRoster();
    m_Roster->OnReleased();
    m_Events->Take();
    // Presses the card's own item, which the roster hears because the column is open.
    m_Roster->OnPressed(Card(2)->m_TouchItem);
    m_Roster->OnReleased();
    // A refused pick still closes the column, so the player isn't left in a stopped battle.
    EXPECT_EQ((std::vector<std::string>{"collapsing", "collapsed"}), m_Events->Take()) << "the locked figure is not picked";
    EXPECT_EQ(Member(0).Get(), m_Roster->SelectedFigure().Get());
}

TEST_F(TeamRosterTest, AnArmedHealItemMakesTheReleaseCollapseAndHeal)
{
    MakeRoster(3);
    m_HealItemButton->set_IsArmed(true);
    // Drops the calls recorded while arming the button, so the check at the end sees those of the
    // release alone.
    TakeRecordedCalls();
    PressRoster();
    m_Roster->OnReleased();
    EXPECT_FALSE(m_Roster->IsExpanded());
    // No \"collapsing\", because the strip had not been opened when the release came.
    EXPECT_EQ((std::vector<std::string>{"collapsed"}), m_Events->Take());
    // The battle has not started, so the heal item gives up and disarms.
    EXPECT_EQ((std::vector<std::string>{"healItemButton.Disarm()"}), TakeRecordedCalls());
}

// Both cards show the same figure, so there is nothing to swap to. The press itself is ignored:
// time keeps running, no sound plays, and the swipe and release after it find nothing to act on.
TEST_F(TeamRosterTest, ATeamOfOneReactsToNothing)
{
    MakeRoster(1);
    PressRoster();
    Swipe(1.0f);
    m_Roster->OnReleased();
    EXPECT_FALSE(m_Roster->IsPressed());
    EXPECT_FALSE(m_Roster->IsExpanded());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_TRUE(m_Events->Take().empty());
    EXPECT_TRUE(PlayedSounds().empty());
}

TEST_F(TeamRosterTest, SwitchingInputOffMidPressCommitsThePressAndCollapsesFirst)
{
    MakeRoster(3);
    // Moves the strip without selecting, so the centred card and the selected figure differ and
    // the commit shows up as \"swap 3\".
    m_Roster->set_Scroll(1.0f / 6.0f);  // card 5, the third figure, at the centre
    Step(1.0 / 60.0);
    PressRoster();
    m_Roster->SetAcceptsInput(false);
    // \"input off\" comes last, so its listeners find the press settled and time running.
    // \"collapsing\" is raised here without an \"expanded\" before it, so a listener can't count
    // on the two coming in pairs.
    EXPECT_EQ((std::vector<std::string>{"swap 3", "collapsing", "collapsed", "input off"}), m_Events->Take());
    EXPECT_FALSE(m_Roster->IsPressed());
    EXPECT_FALSE(m_Roster->IsExpanded());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    PressRoster();
    EXPECT_FALSE(m_Roster->IsPressed()) << "no press while input is off";
}
} // namespace
