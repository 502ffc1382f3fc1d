// The tower screen's layout and battle hand-over on the real player loop: where the floors
// and the marker stand and how long the column is, the title (kept over language swaps) and
// the background's parallax, the first looks of the floors on a fresh run and after a won
// battle, the battle setup and prize of a floor, one battle for a double tap, an opponent
// the catalog lacks, and the ways out (the leave pop-up, an accepted invitation), each
// ending the run while the pending tower stays.

#include "Game/Tower/Screen/TowerScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Localization/LocalizedText.h"
#include "Game/Tower/Screen/TowerScreenTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Tower::TowerPrize;
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;
using Entry = Game::Tower::TowerScreen;

// Adds the two helpers the tests below share. The prize and way-out fixtures derive from it, so
// their parameterised tests can use them too.
class TowerScreenLayoutTest : public Game::Tower::TowerScreenTest
{
protected:
    // Searches all plays recorded so far, so a negative check means the state was not played at
    // any time since the animator's first call.
    bool Played(const Ref<NuvroEngine::Animator>& animator, const std::string& state)
    {
        std::vector<std::string> plays = PlaysOn(animator);
        return std::find(plays.begin(), plays.end(), state) != plays.end();
    }
    // Fights the current floor once its intro is over.
    void Fight()
    {
        // A failed assertion here leaves only this helper, not the test that called it. The click
        // is then skipped, and the caller's own check on the hand-over count fails.
        ASSERT_TRUE(UntilFightReady());
        m_Screen->FightButton->Item().OnClick.Raise();
    }
};

// Places follow from the index: with three floors the widgets stand at -152, -252 and -352, the
// content is 602 long and the marker starts at -352, beside the last floor. Growing from one floor
// to three and five on the same screen also shows that Setup replaces the earlier widgets, since
// leftovers would raise the count.
TEST_F(TowerScreenLayoutTest, FloorsStandTopFirstAndTheColumnIsAsLongAsTheFloorsAndMargins)
{
    // Activated with no tower pending, so the screen sets up nothing by itself and each pass can
    // call Setup directly.
    m_Screen->gameObject()->SetActive(true);
    for (int32_t count : {1, 3, 5})
    {
        SCOPED_TRACE(count);
        std::vector<Ref<Game::Tower::TowerFloor>> floors;
        for (int32_t i = 0; i < count; ++i)
            floors.push_back(Battle());
        Ref<Game::Tower::TowerDefinition> tower = MakeTower("layout", floors);
        // Forgets the progress of the previous tower, so the marker is expected at the bottom in
        // each pass.
        TowerRun::ResetStatics();
        TowerRun::SetTower(tower);
        m_Screen->Setup(tower);
        ASSERT_EQ(count, m_Screen->FloorWidgets->Count());
        for (int32_t i = 0; i < count; ++i)
            EXPECT_FLOAT_EQ(-152.0f - 100.0f * static_cast<float>(i), Widget(i)->transform()->localPosition().y);
        EXPECT_FLOAT_EQ(302.0f + 100.0f * static_cast<float>(count), m_Screen->FloorScroller->ContentLength());
        EXPECT_FLOAT_EQ(-152.0f - 100.0f * static_cast<float>(count - 1), m_Screen->Marker->transform()->localPosition().y)
            << "a fresh run stands on the bottom floor";
        // Setup starts the screen's sequences. They are stopped before the next pass puts another
        // tower on the same screen, so none of them goes on with floors that have been replaced.
        m_Screen->StopAllCoroutines();
    }
}

// The first case has no name key and falls back to the tower's id, the second finds its key in the
// text table. Both run on one screen, which is how the reuse of the title's component can be
// checked.
TEST_F(TowerScreenLayoutTest, TheTitleIsTheLocalisedNameOrTheIdKeptOverLanguageSwapsAndTheBackgroundFollowsTheScroll)
{
    struct Case
    {
        const char* nameKey;
        const char* title;
    };
    m_Screen->gameObject()->SetActive(true);
    m_Link.m_ScreenExtent = 1.0f;
    Ref<Game::Core::LocalizedText> firstLocalized;
    for (const Case& c : {Case{"", "parallax"}, Case{"summit_name", "Summit"}})
    {
        SCOPED_TRACE(c.title);
        Ref<Game::Tower::TowerDefinition> tower = MakeTower("parallax", {Battle(), Battle()});
        tower->NameKey = System::String::New(c.nameKey);
        // The smallest collection that gives the background something to show: one texture name
        // and one sprite of 100 by 100.
        tower->Sprites = NuvroEngine::ScriptableObject::CreateInstance<Sprite2DToolkit::SpriteCollectionAsset>();
        tower->Sprites->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
        (*tower->Sprites->TextureNames)[0] = System::String::New("atlas");
        tower->Sprites->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(1);
        Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
        sprite->Name = System::String::New("sky");
        sprite->Width = sprite->Height = 100.0f;
        sprite->PixelWidth = sprite->PixelHeight = 100.0f;
        (*tower->Sprites->Sprites)[0] = sprite;
        TowerRun::ResetStatics();
        TowerRun::SetTower(tower);
        m_Screen->Setup(tower);
        m_Screen->StopAllCoroutines();
        EXPECT_EQ(c.title, System::String::Utf8Of(m_Screen->TitleText->text()));
        Ref<Game::Core::LocalizedText> localized = m_Screen->TitleText->gameObject()->GetComponent<Game::Core::LocalizedText>();
        ASSERT_NE(nullptr, localized);
        if (firstLocalized == nullptr)
            firstLocalized = localized;
        EXPECT_EQ(firstLocalized.Get(), localized.Get()) << "a second visit reuses the title's component";
        EXPECT_TRUE(localized->KeepText);
        // Applying the component is what a language swap does to a text; with KeepText set it must
        // leave the title alone.
        localized->Apply();
        EXPECT_EQ(c.title, System::String::Utf8Of(m_Screen->TitleText->text())) << "a language swap keeps the name";
        EXPECT_FLOAT_EQ(2.2f, m_Screen->Background->Sprite().Scale().y);
        // The background can travel by the part of its height that the view does not cover, here
        // its scaled height less the screen extent of 1 set above. A scroll value of 0.25 then
        // moves it up by a quarter of that range.
        const float range = m_Screen->Background->Sprite().Bounds().height - 1.0f;
        EXPECT_GT(range, 0.0f);
        EXPECT_FLOAT_EQ(range, m_Screen->ParallaxRange);
        m_Screen->FloorScroller->SetValue(0.25f);
        EXPECT_FLOAT_EQ(0.25f * range, m_Screen->Background->transform()->localPosition().y);
    }
}

// Index 3 is the bottom floor and so the current one. The two battle floors above it wait, the top
// one in a look of its own, and the chest at index 1 must not look opened.
TEST_F(TowerScreenLayoutTest, AFreshRunShowsNoClearedFloorAndWaitsOnTheBattleFloorsAbove)
{
    Open(MakeTower("fresh", {Battle(), Chest({50}), Battle(), Battle()}));
    ASSERT_EQ(4, m_Screen->FloorWidgets->Count());
    EXPECT_EQ(1, m_Link.m_PanelBinds);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(Played(Widget(i)->FloorAnimator, Screen::kFloorDefeated)) << i;
        EXPECT_FALSE(Played(Widget(i)->ChestAnimator, Screen::kChestOpened)) << i;
    }
    EXPECT_TRUE(Played(Widget(0)->FloorAnimator, Screen::kFloorWaitingTop));
    EXPECT_TRUE(Played(Widget(2)->FloorAnimator, Screen::kFloorWaiting));
    EXPECT_TRUE(PlaysOn(Widget(3)->FloorAnimator).empty()) << "the current floor keeps its default look";
    // Open was called without inRun, so it was the screen that started this run.
    EXPECT_TRUE(TowerRun::InRun()) << "the run begins";
}

TEST_F(TowerScreenLayoutTest, AfterAWonBattleTheFloorsBelowShowTheirClearedLookAtOnce)
{
    // Two floors cleared: the current floor is index 1.
    Open(MakeTower("return", {Battle(), Battle(), Chest({50}), Battle()}), 1, true);
    // Two advances from the bottom clear indices 3 and 2, a battle and a chest, and make index 1
    // current. The exact list, rather than a search, also rules out a second play on the same
    // floor.
    EXPECT_EQ(std::vector<std::string>{Screen::kFloorDefeated}, PlaysOn(Widget(3)->FloorAnimator));
    ASSERT_EQ(1u, m_Animators->Of(Widget(2)->ChestAnimator.Get()).plays.size());
    EXPECT_EQ(Screen::kChestOpened, m_Animators->Of(Widget(2)->ChestAnimator.Get()).plays[0].stateName);
    EXPECT_FLOAT_EQ(1.0f, m_Animators->Of(Widget(2)->ChestAnimator.Get()).plays[0].normalizedTime) << "at its end, without animation";
    EXPECT_TRUE(PlaysOn(Widget(1)->FloorAnimator).empty());
    EXPECT_EQ(std::vector<std::string>{Screen::kFloorWaitingTop}, PlaysOn(Widget(0)->FloorAnimator));
    // The marker stands at the current floor at once: -152 - 100 * 1.
    EXPECT_FLOAT_EQ(-252.0f, m_Screen->Marker->transform()->localPosition().y);
}

// The numbers are all different and differ from the defaults in TowerBattleSetup, so a field left
// out or swapped with another shows up. The kind and the text are the two the screen leaves at
// their defaults.
TEST_F(TowerScreenLayoutTest, TheFightCopiesTheFloorIntoTheSetupAndHandsItOver)
{
    Ref<Game::Tower::TowerFloor> floor = Battle();
    floor->BattleValueA = 11;
    floor->BattleValueB = 12;
    floor->BattleValueC = 13;
    floor->BattleValueD = 14;
    floor->Opponents->Add(ScriptRuntime::New<Game::Tower::OpponentFigureSpec>());
    floor->Opponents->Add(ScriptRuntime::New<Game::Tower::OpponentFigureSpec>());
    // The opponent has an ordinary portrait as well; when an alternative is present, the setup
    // must carry that one.
    m_Link.m_Opponents[kOpponent].alternativePortrait = "rival_alt";
    Ref<Game::Tower::TowerDefinition> tower = MakeTower("setup", {floor});
    tower->SetupValueA = 21;
    tower->SetupValueB = 22;
    Open(tower);
    Fight();
    ASSERT_EQ(1u, m_Link.m_HandOvers.size());
    const Game::Tower::TowerBattleSetup& setup = m_Link.m_HandOvers[0];
    EXPECT_EQ(1, setup.kind);
    EXPECT_EQ("Rival", setup.opponentName) << "no name key: the plain name";
    EXPECT_EQ("rival_alt", setup.opponentPortrait);
    EXPECT_EQ(54, setup.opponentProfileId);
    EXPECT_EQ("rival text", setup.opponentText);
    EXPECT_EQ(11, setup.valueA);
    EXPECT_EQ(12, setup.valueB);
    EXPECT_EQ(13, setup.opponentMode);
    EXPECT_EQ(14, setup.opponentItemId);
    EXPECT_EQ(21, setup.towerValueA);
    EXPECT_EQ(22, setup.optionValue);
    EXPECT_EQ(Game::Tower::TowerBattleSetup::kDefaultText, setup.text);
    EXPECT_EQ(2, m_Link.m_HandedOpponents);
}

// The prizes listed on a floor, and the ids the battle prize may then be armed with.
struct PrizeCase
{
    std::vector<int32_t> prizes;
    std::vector<int32_t> possible;  // empty: disarmed
};

class TowerScreenPrizeTest : public TowerScreenLayoutTest, public testing::WithParamInterface<PrizeCase>
{
};

// The catalog knows 40 and 41 only. The link must be called exactly once in each case, even with
// nothing to arm, because a prize left from an earlier battle would otherwise stay armed.
TEST_P(TowerScreenPrizeTest, TheBattlePrizeIsArmedOnlyFromAFloorWithAKnownPrize)
{
    m_Link.m_Prizes[40] = {40, 400};
    m_Link.m_Prizes[41] = {41, 410};
    Ref<Game::Tower::TowerFloor> floor = Battle(GetParam().prizes);
    Open(MakeTower("prize", {floor}));
    Fight();
    ASSERT_EQ(1u, m_Link.m_PrizeCalls.size());
    const std::optional<TowerPrize>& prize = m_Link.m_PrizeCalls[0];
    const std::vector<int32_t>& possible = GetParam().possible;
    if (possible.empty())
        EXPECT_FALSE(prize.has_value()) << "a floor without a prize disarms an earlier one";
    else
    {
        ASSERT_TRUE(prize.has_value());
        // With two known prizes either may be drawn, so the check is for membership and not for a
        // certain id.
        EXPECT_NE(possible.end(), std::find(possible.begin(), possible.end(), prize->id));
    }
}

// The four floors: no prize, one known prize, two known prizes, and an id that the catalog lacks
// and that therefore counts as no prize.
INSTANTIATE_TEST_SUITE_P(Floors, TowerScreenPrizeTest,
                         testing::Values(PrizeCase{{}, {}}, PrizeCase{{40}, {40}}, PrizeCase{{40, 41}, {40, 41}}, PrizeCase{{99}, {}}));

TEST_F(TowerScreenLayoutTest, TwoFightTapsMakeOneSetupAndOneFadeIntoTheBattle)
{
    Open(MakeTower("double", {Battle()}));
    Fight();
    // The second click comes before any frame has run, so the first must already have blocked it
    // within its own handler.
    m_Screen->FightButton->Item().OnClick.Raise();
    EXPECT_EQ(1u, m_Link.m_HandOvers.size());
    EXPECT_TRUE(m_Screen->FadeSprite->gameObject()->activeSelf());
    EXPECT_TRUE(m_Link.m_Loads.empty()) << "the battle loads once the fade is over";
    // Eight frames are 0.4 seconds, enough for the fade to finish and the load to follow.
    Frames(8);
    EXPECT_EQ(std::vector<std::string>{"battle"}, m_Link.m_Loads);
    EXPECT_FLOAT_EQ(1.0f, m_Screen->FadeSprite->Sprite().Alpha());
    EXPECT_TRUE(TowerRun::InRun()) << "the fight keeps the run";
}

TEST_F(TowerScreenLayoutTest, AnOpponentTheCatalogLacksIsLoggedByIdAndStartsNoBattle)
{
    Ref<Game::Tower::TowerFloor> floor = Battle();
    floor->OpponentId = 999;
    Open(MakeTower("unknown", {floor}));
    ASSERT_TRUE(UntilFightReady());
    // Capturing starts after the intro, so the message found can only come from the click.
    LogCapture log;
    m_Screen->FightButton->Item().OnClick.Raise();
    EXPECT_TRUE(log.Contains(std::string(Screen::kUnknownOpponentLog) + "999"));
    EXPECT_TRUE(m_Link.m_HandOvers.empty());
    EXPECT_TRUE(m_Link.m_PrizeCalls.empty());
    // Longer than the eight frames in which a started battle loads, so an empty list means that no
    // fade is on its way.
    Frames(10);
    EXPECT_TRUE(m_Link.m_Loads.empty());
    EXPECT_FALSE(m_Screen->BattleStarting) << "the player may still leave";
}

// One way of leaving the screen. The text "invite" selects the invitation branch in the test;
// other texts go through the leave pop-up, where popupResult is the answer and anything but 0
// means yes.
struct WayOut
{
    const char* way;
    int32_t popupResult;
    const char* scene;  // nullptr: the screen stays
};

class TowerScreenWayOutTest : public TowerScreenLayoutTest, public testing::WithParamInterface<WayOut>
{
};

TEST_P(TowerScreenWayOutTest, EveryWayOutButTheFightEndsTheRunAndKeepsThePendingTower)
{
    const WayOut& c = GetParam();
    Ref<Game::Tower::TowerDefinition> tower = MakeTower("ways", {Battle(), Battle()});
    // Set before the run so that its end has something to clear: the flag must be gone after
    // leaving and still there when the player stays.
    Entry::SetSkipCompletionRecord(true);
    m_Link.m_PopupResult = c.popupResult;
    Open(tower);
    ASSERT_TRUE(UntilFightReady());
    // Taken after the intro, so heals that happened while the run was starting do not count
    // towards the one expected on leaving.
    const int heals = m_GameLink.m_HealCount;
    if (std::string(c.way) == "invite")
    {
        ASSERT_EQ(m_Screen.Get(), m_Link.m_InviteWatcher);
        m_Screen->OnInviteAccepted(m_Link.m_Popup);
    }
    else
    {
        m_Screen->LeaveButton->Item().OnClick.Raise();
        Frame();
        ASSERT_EQ(1, m_Link.m_PopupShows);
        // The pop-up counts as closed once its object is inactive. Only then does the screen read
        // the result, and it gets two frames to notice.
        m_Link.m_Popup->SetActive(false);
        Frames(2);
    }
    EXPECT_EQ(tower.Get(), Entry::PendingTower().Get());
    // Declining leaves things as they were: the run goes on, the pop-up is given back and no scene
    // loads. The checks further down are for runs that have ended, hence the early return.
    if (c.scene == nullptr)
    {
        EXPECT_TRUE(m_Link.m_Loads.empty());
        EXPECT_EQ(1, m_Link.m_PopupReleases);
        EXPECT_TRUE(TowerRun::InRun());
        EXPECT_TRUE(Entry::SkipCompletionRecord());
        return;
    }
    EXPECT_EQ(std::vector<std::string>{c.scene}, m_Link.m_Loads);
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_EQ(nullptr, TowerRun::CurrentTower().Get());
    EXPECT_EQ(heals + 1, m_GameLink.m_HealCount) << "the team is healed";
    EXPECT_FALSE(Entry::SkipCompletionRecord());
}

INSTANTIATE_TEST_SUITE_P(Ways, TowerScreenWayOutTest,
                         testing::Values(WayOut{"leave confirmed", 1, "return"}, WayOut{"leave declined", 0, nullptr}, WayOut{"invite", 0, "lobby"}));

// Uses SetActive in place of Open, which would set a pending tower. The five frames give the
// screen time to start something it should not.
TEST_F(TowerScreenLayoutTest, WithoutAPendingTowerTheScreenOnlyBindsTheTeamPanel)
{
    m_Screen->gameObject()->SetActive(true);
    Frames(5);
    EXPECT_EQ(1, m_Link.m_PanelBinds);
    EXPECT_EQ(0, m_Screen->FloorWidgets->Count());
    EXPECT_EQ(nullptr, TowerRun::CurrentTower().Get());
}
} // namespace
