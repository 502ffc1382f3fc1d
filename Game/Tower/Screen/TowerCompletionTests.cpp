// The completion of a tower on the tower screen: the team achievements, the tower's
// achievement, mission progress and completion record (none of the two last for a tower
// opened to go unrecorded), the reward figures owned and joining the team while it has
// room, and their reveals: two in a row (the second on the panel already shown), the badge
// and counter of a new figure against one already collected, and the way back.

#include "Game/Tower/Screen/TowerScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Tower/Screen/TowerScreenTestSupport.h"

namespace
{
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;
using Entry = Game::Tower::TowerScreen;

// The helpers drive whole completions: one wins a tower with given rewards, one taps through a
// single reveal, and one counts how often a state was played.
class TowerCompletionTest : public Game::Tower::TowerScreenTest
{
protected:
    // A one-floor tower with the rewards, just won.
    Ref<Game::Tower::TowerDefinition> Finish(std::vector<std::pair<int32_t, int32_t>> rewards)
    {
        // A single battle floor is also the top one, so winning it leads straight to the
        // completion.
        Ref<Game::Tower::TowerDefinition> tower = MakeTower("summit", {Battle()});
        tower->AchievementId = System::String::New("summit_done");
        for (const auto& [figureId, level] : rewards)
        {
            Ref<Game::Tower::TowerCompletionReward> reward = ScriptRuntime::New<Game::Tower::TowerCompletionReward>();
            reward->FigureId = figureId;
            reward->Level = level;
            tower->CompletionRewards->Add(reward);
        }
        Open(tower, -1, true);
        return tower;
    }
    // Until the reveal waits for its tap; then taps through it.
    bool ConfirmReveal()
    {
        // False means that the frames ran out before the reveal got this far, which lets the
        // calling test fail at that reveal.
        if (!FramesUntil([this] { return m_Link.m_Reveal.m_WaitingForTap; }))
            return false;
        // A few frames without a tap, so the reveal is really held by the flag when it is cleared
        // by hand in place of the panel.
        Frames(2);
        m_Link.m_Reveal.m_WaitingForTap = false;
        // Each reveal writes its counter twice, before and after the confirmation. The number of
        // texts is odd while the reveal waits and even once the second is written, which is when
        // the final touch is awaited.
        if (!FramesUntil([this] { return m_Link.m_Reveal.m_Counters.size() % 2 == 0; }))
            return false;
        Frames(2);
        Touch();
        return true;
    }
    size_t Count(const std::vector<std::string>& plays, const std::string& state)
    {
        size_t count = 0;
        for (const std::string& play : plays)
            count += play == state ? 1 : 0;
        return count;
    }
};

TEST_F(TowerCompletionTest, TwoRewardFiguresShowTwoRevealsTheSecondOnThePanelAlreadyShown)
{
    Finish({{11, 3}, {12, 4}});
    // Stops at the first reveal, to see that it opened the panel without hiding it first, before
    // the second reveal adds its own plays.
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_Reveal.m_WaitingForTap; }));
    EXPECT_EQ(0u, Count(PlaysOn(m_Link.m_Reveal.m_Main), Screen::kRevealHide)) << "the first reveal opens the panel";
    EXPECT_EQ(1u, Count(PlaysOn(m_Link.m_Reveal.m_Second), Screen::kRevealShow));
    ASSERT_TRUE(ConfirmReveal());
    ASSERT_TRUE(ConfirmReveal());
    const std::vector<std::string> main = PlaysOn(m_Link.m_Reveal.m_Main);
    // The single hide belongs to the second reveal, which finds the panel still shown from the
    // first.
    EXPECT_EQ(1u, Count(main, Screen::kRevealHide));
    EXPECT_EQ(1u, Count(PlaysOn(m_Link.m_Reveal.m_Second), Screen::kRevealShow)) << "no second show of the second animator";
    EXPECT_EQ(1u, SoundsNamed(Screen::kRevealFirstSound));
    EXPECT_EQ(1u, SoundsNamed(Screen::kRevealNextSound));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{11, 3}, {12, 4}}), m_Link.m_Owned);
    ASSERT_TRUE(FramesUntil([this] { return !m_Link.m_Loads.empty(); }));
    // The panel closes once, after the last reveal, so the close is the final state played on it.
    EXPECT_EQ(Screen::kRevealClose, PlaysOn(m_Link.m_Reveal.m_Main).back());
    EXPECT_FALSE(m_Screen->RewardInputBlocker->enabled());
    EXPECT_EQ(std::vector<std::string>{"return"}, m_Link.m_Loads);
    EXPECT_FALSE(TowerRun::InRun());
}

TEST_F(TowerCompletionTest, ANewFigureCountsFromOneLessAndACollectedOneShowsNoBadgeOrCounter)
{
    // Figure 11 is new and figure 12 is already collected, so one run covers both cases.
    m_Link.m_Collected = {1, 2, 12};
    Finish({{11, 1}, {12, 1}});
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_Reveal.m_WaitingForTap; }));
    EXPECT_TRUE(m_Link.m_Reveal.m_BadgeShown);
    EXPECT_TRUE(m_Screen->RewardInputBlocker->enabled());
    ASSERT_TRUE(ConfirmReveal());
    // Registering figure 11 raises the count from 3 to 4; the first text shows one less, the
    // second the full count.
    EXPECT_EQ((std::vector<std::string>{"3/40", "4/40"}), m_Link.m_Reveal.m_Counters);
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_Reveal.m_WaitingForTap; }));
    EXPECT_FALSE(m_Link.m_Reveal.m_BadgeShown);
    ASSERT_TRUE(ConfirmReveal());
    // Registering figure 12 again leaves the count at 4, so the same two numbers are written, this
    // time with the counter hidden.
    EXPECT_EQ((std::vector<std::string>{"3/40", "4/40", "(hidden) 3/40", "(hidden) 4/40"}), m_Link.m_Reveal.m_Counters);
}

TEST_F(TowerCompletionTest, ARewardJoinsTheTeamOnlyWhileItHasRoom)
{
    // Five figures leave a single free place, enough for the first reward but not for the second.
    m_Link.m_Team.resize(5, {100, 100, {}, 0});
    Finish({{11, 1}, {12, 1}});
    ASSERT_TRUE(ConfirmReveal());
    ASSERT_TRUE(ConfirmReveal());
    EXPECT_EQ(2u, m_Link.m_Owned.size()) << "both are owned";
    EXPECT_EQ(1, m_Link.m_TeamAdds) << "the sixth place goes to the first";
}

TEST_F(TowerCompletionTest, AFinishedTowerGivesItsAchievementsMissionProgressAndRecord)
{
    // Slots 0 and 2 hold text A and slot 1 text B, which together pass the first achievement. The
    // others fail: slot 2 has a valueA of 1, and text C is held by slot 0 alone.
    m_Link.m_Team[0].abilityTexts = {Screen::kTeamTextA, Screen::kTeamTextC};
    m_Link.m_Team[1].abilityTexts = {Screen::kTeamTextB};
    m_Link.m_Team[2].abilityTexts = {Screen::kTeamTextA};
    m_Link.m_Team[2].valueA = 1;
    // With no reward figures the granting ends early, yet the tower's own achievement must still
    // arrive, after those of the team.
    Finish({});
    ASSERT_TRUE(FramesUntil([this] { return !m_Link.m_Loads.empty(); }));
    EXPECT_EQ((std::vector<std::string>{Screen::kTeamAchievementA, "summit_done"}), m_Link.m_Achievements);
    EXPECT_EQ(std::vector<std::string>{"summit"}, m_Link.m_Missions);
    EXPECT_EQ(std::vector<std::string>{"summit"}, m_Link.m_Completed);
    EXPECT_EQ(1, m_Link.m_MusicStops);
}

TEST_F(TowerCompletionTest, ATowerOpenedToGoUnrecordedReportsNoProgressAndKeepsTheCompletions)
{
    // Set before the tower is finished, because the completion reads it once before the mission
    // report and once before the record.
    Entry::SetSkipCompletionRecord(true);
    Finish({{11, 1}});
    ASSERT_TRUE(ConfirmReveal());
    ASSERT_TRUE(FramesUntil([this] { return !m_Link.m_Loads.empty(); }));
    EXPECT_TRUE(m_Link.m_Missions.empty());
    EXPECT_TRUE(m_Link.m_Completed.empty());
    EXPECT_EQ(1u, m_Link.m_Owned.size()) << "the rewards are still given";
    // Only the last entry is compared, since achievements of the team may come before the tower's
    // own.
    EXPECT_EQ("summit_done", m_Link.m_Achievements.back());
    EXPECT_FALSE(Entry::SkipCompletionRecord()) << "cleared on the way out";
}
} // namespace
