// A whole climb of a four-floor tower across its scene visits, driven by a timeline of
// taps on a seeded random state: the opening scroll cut short by a tap, the bottom floor's
// battle won, the chest above it healing the team, the next battle lost, and the way back
// with the run reset and the team healed.

#include "Game/Tower/Screen/TowerScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Tower/Screen/TowerScreenTestSupport.h"

namespace
{
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;

class TowerFlowTest : public Game::Tower::TowerScreenTest
{
};

TEST_F(TowerFlowTest, AFourFloorClimbFromTheFirstTapToTheLostBattle)
{
    Ref<Game::Tower::TowerDefinition> tower = MakeTower("flow", {Battle(), Battle(), Chest({0, 1, 0, 0}, 3, 3), Battle()});
    Game::Tower::TowerScreen::SetPendingTower(tower);
    m_Screen->gameObject()->SetActive(true);

    // A fresh run: the team is healed, a tap cuts the opening scroll short, the bottom
    // floor is fought.
    PlayVisit({{45, Step::kTap}, {80, Step::kFight}});
    EXPECT_EQ(std::vector<std::string>{"battle"}, m_Link.m_Loads);
    EXPECT_EQ((std::vector<int32_t>{100, 100, 100}), Health());
    EXPECT_EQ(3, TowerRun::FloorIndexFromTop());

    // Won with damage taken: up to the chest, a tap opens it, the team is healed by three,
    // up to the next battle, which is fought.
    m_Link.m_Team = {{40, 100, {}, 0}, {0, 100, {}, 0}, {70, 100, {}, 0}};
    m_Link.m_Won = true;
    Reload();
    PlayVisit({{110, Step::kTap}, {250, Step::kFight}});
    EXPECT_EQ(std::vector<std::string>{"battle"}, m_Link.m_Loads);
    EXPECT_EQ((std::vector<int32_t>{43, 0, 73}), Health());
    EXPECT_EQ(1, TowerRun::FloorIndexFromTop());
    EXPECT_TRUE(TowerRun::InRun());

    // Lost: the tower is left, the run reset and the team healed.
    m_Link.m_Won = false;
    const int heals = m_GameLink.m_HealCount;
    Reload();
    PlayVisit({});
    EXPECT_EQ(std::vector<std::string>{"return"}, m_Link.m_Loads);
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_EQ(-1, TowerRun::CurrentFloor());
    EXPECT_EQ(heals + 1, m_GameLink.m_HealCount);
    EXPECT_EQ(tower.Get(), Game::Tower::TowerScreen::PendingTower().Get());
}
} // namespace
