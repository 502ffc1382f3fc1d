// The rules that rain bonus pickups, on the code-built battle with pools of test pickups:
// one for each side every interval, or one for the second side every period for the lone
// opponent, none while the fight has not started, and none after the settings go.

#include <gtest/gtest.h>

#include <string>

#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Rules/RulesTestSupport.h"
#include "Game/Battle/TestBattlePickup.h"
#include "Game/Figures/PlayerData.h"

namespace
{
using Game::Battle::BattleRuleState;
using Game::Battle::DropSpawner;
using Game::Battle::TestBattlePickup;
using ScriptRuntime::Ref;

class BattleRuleBonusTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        DropSpawner::ResetStatics();
        Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
        GameObjectRef prefab = Made("BonusPickup");
        prefab->SetActive(false);
        prefab->AddComponent<TestBattlePickup>();
        Game::Core::ObjectPool::Instance()->CreatePool(prefab, 16);
    }
    void TearDown() override
    {
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
        {
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                m_Made.push_back(pickup);
            m_Made.push_back(spawner->gameObject());
        }
        RulesTest::TearDown();
        DropSpawner::ResetStatics();
        Game::Figures::PlayerData::SetInstance(nullptr);
    }
    // The bonuses out for each side.
    std::pair<int, int> Bonuses() const
    {
        std::pair<int, int> counts{0, 0};
        Ref<DropSpawner> spawner = DropSpawner::Existing();
        if (spawner == nullptr)
            return counts;
        for (const GameObjectRef& pickup : *spawner->Pickups.Get())
            if (Ref<TestBattlePickup> bonus = pickup->GetComponent<TestBattlePickup>())
                (bonus->IsFirstSide() ? counts.first : counts.second) += 1;
        return counts;
    }
};

TEST_F(BattleRuleBonusTest, BonusesComeForBothSidesOrForTheLoneOpponentAlone)
{
    struct Case
    {
        int32_t kind;
        int first;
        int second;
    };
    // Passes at 0, 0.5 and 1.0 s within 1.1 s. A second-side bonus soon collects itself, so
    // the second side's are counted as the first pass throws them.
    for (const Case c : {Case{1, 3, 1}, Case{7, 0, 1}})
    {
        SCOPED_TRACE(c.kind);
        Ref<Game::Battle::BattleRuleSettings> settings = UseRule(c.kind);
        settings->Interval = 0.5f;
        settings->ValueA = 0.5f;
        BeginRule();
        Frames(2);
        EXPECT_EQ(c.second, Bonuses().second);
        Frames(64);
        EXPECT_EQ(c.first, Bonuses().first);
        BattleRuleState::Settings = nullptr;
        Frames(60);
        EXPECT_EQ(c.first, Bonuses().first);
        NuvroEngine::Object::DestroyImmediate(m_Driver->gameObject().Get());
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
        {
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                m_Made.push_back(pickup);
            spawner->Pickups->Clear();
        }
    }
}

TEST_F(BattleRuleBonusTest, NoBonusComesBeforeTheFightStarts)
{
    m_Battle->m_IsStarted = false;
    UseRule(1)->Interval = 0.2f;
    BeginRule();
    Frames(60);
    EXPECT_EQ(0, Bonuses().first + Bonuses().second);
    m_Battle->m_IsStarted = true;
    Frames(13);
    EXPECT_GE(Bonuses().first, 1);
}
} // namespace
