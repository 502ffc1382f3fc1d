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
protected:
    enum class Step
    {
        kTap,
        kFight,
    };

    // The tower scene loaded again: a new screen and pool, the statics kept.
    void Reload()
    {
        Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
        NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
        m_Screen = nullptr;
        NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        pool = nullptr;
        Tweening::TweenHost::Reset();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::ObjectPool::Instance()->CreatePool(MarkerTemplate(), 1);
        Game::Core::ObjectPool::Instance()->CreatePool(FloorTemplate(), 6);
        m_SeenPlays.clear();
        BuildScreen();
        m_Screen->gameObject()->SetActive(true);
        m_Link.m_Loads.clear();
    }
    // Plays the visit's timeline (frame number, step) until the scene is left.
    void PlayVisit(const std::map<int, Step>& timeline, int budget = 600)
    {
        for (int frame = 0; frame < budget && m_Link.m_Loads.empty(); ++frame)
        {
            auto step = timeline.find(frame);
            if (step == timeline.end())
                Frame();
            else if (step->second == Step::kTap)
                Touch();
            else
            {
                m_Screen->FightButton->Item().OnClick.Raise();
                Frame();
            }
        }
    }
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
