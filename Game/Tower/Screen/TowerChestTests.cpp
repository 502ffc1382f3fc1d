// A chest floor on the tower screen: the tap that opens it, each reward kind applied to the
// team (one living figure healed a point at a time after a pick that passes over defeated
// figures, the whole living team healed in steps with a tick each, a defeated figure
// revived to full, the next battle strengthened), a heal with nobody to heal, a pick with no
// team panel to pick on, a roll with nothing to roll, and a chest on the top floor that
// finishes the tower.

#include "Game/Tower/Screen/TowerScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Tower/Screen/TowerScreenTestSupport.h"
#include "Game/Tower/TowerChestRoll.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;

class TowerChestTest : public Game::Tower::TowerScreenTest
{
protected:
    // A chest of the weights above a won battle (below a battle unless on top); the screen
    // waits at the closed chest, the team as the battle left it.
    void OpenChest(std::vector<int32_t> weights, bool onTop = false)
    {
        if (onTop)
            Open(MakeTower("chest", {Chest(std::move(weights)), Battle()}), -1, true);
        else
            Open(MakeTower("chest", {Battle(), Chest(std::move(weights)), Battle()}), -1, true);
        ASSERT_TRUE(FramesUntil([this] { return Widget(ChestIndex())->TapPrompt->activeSelf(); }));
        EXPECT_EQ(0, m_Link.m_PanelOpens) << "nothing is opened before the tap";
        Frames(3);
        EXPECT_TRUE(Widget(ChestIndex())->TapPrompt->activeSelf()) << "the chest waits for the tap";
        Touch();
        EXPECT_FALSE(Widget(ChestIndex())->TapPrompt->activeSelf());
        EXPECT_EQ(std::vector<std::string>{Screen::kChestWaitSound}, m_Link.m_StoppedSounds);
    }
    int32_t ChestIndex() { return m_Screen->FloorWidgets->Count() - 2; }
    // The chest's roll gives a reward that needs a pick while no team panel takes picks.
    void ExpectNoPick(std::vector<int32_t> weights)
    {
        m_Link.m_HasTeamPanel = false;
        LogCapture log;
        OpenChest(std::move(weights));
        ASSERT_TRUE(UntilFightReady());
        EXPECT_TRUE(log.Contains(Screen::kNoTeamPanelLog));
        EXPECT_EQ(0, m_Link.m_PanelOpens);
        EXPECT_EQ((std::vector<int32_t>{50, 0, 80}), Health());
        EXPECT_EQ(0, TowerRun::FloorIndexFromTop());
    }
    bool Glowing(int32_t slot)
    {
        bool glowing = false;
        for (const Game::Tower::TestTowerScreenLink::Glow& glow : m_Link.m_Glows)
            if (glow.slot == slot)
                glowing = glow.shown;
        return glowing;
    }
};

TEST_F(TowerChestTest, HealTeamRaisesEveryLivingFigureAPointAStepWithOneTickEach)
{
    OpenChest({0, 1, 0, 0});
    EXPECT_EQ("3", System::String::Utf8Of(Widget(ChestIndex())->AmountText->text()));
    EXPECT_FALSE(Widget(ChestIndex())->PickHint->activeSelf());
    ASSERT_TRUE(FramesUntil([this] { return Health()[0] > 50; }));
    std::vector<std::vector<int32_t>> steps = {Health()};
    float elapsed = 0.0f;
    std::vector<float> stepTimes = {0.0f};
    ASSERT_TRUE(FramesUntil([&] {
        elapsed += kFrame;
        if (Health() != steps.back())
        {
            steps.push_back(Health());
            stepTimes.push_back(elapsed);
        }
        return m_Link.m_PanelCloses == 1;
    }));
    const std::vector<std::vector<int32_t>> expected = {{51, 0, 81}, {52, 0, 82}, {53, 0, 83}};
    EXPECT_EQ(expected, steps) << "the defeated figure stays at its health";
    for (size_t i = 1; i < stepTimes.size(); ++i)
        EXPECT_NEAR(0.1f, stepTimes[i] - stepTimes[i - 1], 0.051f);
    EXPECT_EQ(3u, SoundsNamed(Screen::kTickSound));
    EXPECT_EQ(1, m_Link.m_PanelOpens);
}

TEST_F(TowerChestTest, HealOnePassesOverADefeatedPickAndHealsTheLivingOne)
{
    OpenChest({1, 0, 0, 0});
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_PanelOpens == 1; }));
    EXPECT_TRUE(Glowing(0));
    EXPECT_FALSE(Glowing(1)) << "only living figures glow";
    EXPECT_TRUE(Glowing(2));
    ASSERT_EQ(2u, m_Link.m_Glows.size());
    EXPECT_FLOAT_EQ(0.0f, m_Link.m_Glows[0].time);
    EXPECT_FLOAT_EQ(0.075f, m_Link.m_Glows[1].time);
    m_Screen->OnTeamFigureSelected(1);
    Frames(10);
    EXPECT_EQ((std::vector<int32_t>{50, 0, 80}), Health()) << "the panel stays open";
    m_Screen->OnTeamFigureSelected(2);
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_PanelCloses == 1; }));
    EXPECT_EQ((std::vector<int32_t>{50, 0, 83}), Health());
    EXPECT_FALSE(Glowing(0));
    EXPECT_FALSE(Glowing(2));
}

TEST_F(TowerChestTest, ReviveGlowsOnlyTheDefeatedAndBringsThePickedOneToFull)
{
    OpenChest({0, 0, 1, 0});
    EXPECT_FALSE(Widget(ChestIndex())->AmountText->gameObject()->activeSelf()) << "a revive shows no amount";
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_PanelOpens == 1; }));
    EXPECT_FALSE(Glowing(0));
    EXPECT_TRUE(Glowing(1));
    EXPECT_FALSE(Glowing(2));
    m_Screen->OnTeamFigureSelected(0);
    Frames(5);
    EXPECT_EQ((std::vector<int32_t>{50, 0, 80}), Health());
    m_Screen->OnTeamFigureSelected(1);
    ASSERT_TRUE(FramesUntil([this] { return m_Link.m_PanelCloses == 1; }));
    EXPECT_EQ((std::vector<int32_t>{50, 100, 80}), Health());
}

TEST_F(TowerChestTest, TheBattleBonusGoesWithTheNextBattle)
{
    OpenChest({0, 0, 0, 1});
    ASSERT_TRUE(FramesUntil([this] { return m_Screen->BattleSetup().bonusStatus == 3; }));
    Frames(3);
    Touch();
    ASSERT_TRUE(UntilFightReady());
    m_Screen->FightButton->Item().OnClick.Raise();
    ASSERT_EQ(1u, m_Link.m_HandOvers.size());
    EXPECT_EQ(3, m_Link.m_HandOvers[0].bonusStatus);
    EXPECT_EQ(0, m_Link.m_PanelOpens);
}

TEST_F(TowerChestTest, AHealWithNobodyAliveIsLoggedAndTheClimbGoesOn)
{
    for (Game::Tower::TestTowerScreenLink::Figure& figure : m_Link.m_Team)
        figure.health = 0;
    LogCapture log;
    OpenChest({1, 0, 0, 0});
    ASSERT_TRUE(UntilFightReady());
    EXPECT_TRUE(log.Contains(Screen::kNoLivingFigureLog));
    EXPECT_EQ(0, TowerRun::FloorIndexFromTop());
}

// Heal one and revive (slot 1 is defeated) are the two rewards a pick ends.
TEST_F(TowerChestTest, AHealOneWithNoTeamPanelToPickOnIsLoggedAndTheClimbGoesOn)
{
    ExpectNoPick({1, 0, 0, 0});
}

TEST_F(TowerChestTest, AReviveWithNoTeamPanelToPickOnIsLoggedAndTheClimbGoesOn)
{
    ExpectNoPick({0, 0, 1, 0});
}

TEST_F(TowerChestTest, ARollWithNothingToRollGivesNoRewardAndTheClimbGoesOn)
{
    m_Link.m_Team[1].health = 40;
    LogCapture log;
    OpenChest({0, 0, 50, 0});
    ASSERT_TRUE(UntilFightReady());
    EXPECT_TRUE(log.Contains(Game::Tower::TowerChestRoll::kNoOptionLog));
    EXPECT_EQ(0, m_Link.m_PanelOpens);
    EXPECT_EQ((std::vector<int32_t>{50, 40, 80}), Health());
    EXPECT_EQ(0, TowerRun::FloorIndexFromTop());
}

TEST_F(TowerChestTest, AChestOnTheTopFloorFinishesTheTower)
{
    OpenChest({0, 1, 0, 0}, true);
    ASSERT_TRUE(FramesUntil([this] { return m_Screen->CompleteBanner->activeSelf(); }));
    EXPECT_TRUE(TowerRun::IsComplete());
    EXPECT_EQ((std::vector<int32_t>{53, 0, 83}), Health());
}
} // namespace
