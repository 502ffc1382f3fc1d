// Status effects on the code-built battle scene: the battle as they read it (paused with
// the battle manager, online with a remote player's set-up, the manager hosting their
// coroutines), and a timed effect on a side that stops while the battle is paused.

#include "Game/AbilityEffects/BattleStatusContext.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BattleSceneTestSupport.h"
#include "PlatformBindings/Core/MathBindings.h"

namespace
{
using Game::Abilities::StatusBattleContext;
using Game::Abilities::StatusEffectManager;
using Game::Abilities::TimedTestStatusEffect;
using ScriptRuntime::Ref;

// Adds the status effect manager to the battle scene and clears its statics on both sides of a
// test, so no effects carry over.
class BattleStatusContextTest : public BattleSceneTest
{
protected:
    void SetUp() override
    {
        // Has to be listed before the base SetUp.
        m_MoreImages.push_back("Game.Abilities.dll");
        BattleSceneTest::SetUp();
        RegisterRandomInternalCalls();
        StatusEffectManager::ResetStatics();
        BuildBattleScene();
    }
    void TearDown() override
    {
        // Existing() is used so that teardown does not create a manager only to destroy it.
        if (StatusEffectManager* live = StatusEffectManager::Existing())
            NuvroEngine::Object::DestroyImmediate(live->gameObject().Get());
        // Reset after the destruction, while the base scene is still up.
        StatusEffectManager::ResetStatics();
        BattleSceneTest::TearDown();
    }
};

TEST_F(BattleStatusContextTest, EffectsReadThePauseTheConnectionModeAndTheHostOfTheBattle)
{
    const StatusBattleContext& battle = StatusBattleContext::Current();
    EXPECT_NE(nullptr, dynamic_cast<const Game::AbilityEffects::BattleStatusContext*>(&battle));
    EXPECT_FALSE(battle.IsPaused());
    m_Battle->Pause(true);
    EXPECT_TRUE(battle.IsPaused());
    m_Battle->Resume();
    EXPECT_FALSE(battle.IsPaused());

    EXPECT_FALSE(battle.IsOnline()) << "no set-up";
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(3);
    // Having a set-up is not enough: mode 1 still reads as offline.
    setup->m_Mode = 1;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    EXPECT_FALSE(battle.IsOnline());
    // Changed on the set-up already installed, which shows that the mode is read on each call.
    setup->m_Mode = 2;
    EXPECT_TRUE(battle.IsOnline());
    EXPECT_EQ(m_Battle.Get(), battle.CoroutineHost().Get());
}

TEST_F(BattleStatusContextTest, ATimedEffectOnASideStopsWhileTheBattleIsPaused)
{
    Ref<StatusEffectManager> manager = StatusEffectManager::Instance();
    m_Loop.Frame(0.25);
    Ref<TimedTestStatusEffect> effect = ScriptRuntime::New<TimedTestStatusEffect>(0.5f);
    manager->ApplyToBattler(m_FirstActions, effect);
    EXPECT_EQ(1, m_FirstActions->StatusEffects()->Count());
    m_Loop.Frame(0.25);
    // One frame of 0.25 has been taken from the 0.5.
    EXPECT_EQ(0.25f, effect->Remaining);
    m_Battle->Pause(true);
    // Four frames make 1 second, four times what remains, so the effect would have ended had
    // paused time counted.
    for (int i = 0; i < 4; ++i)
        m_Loop.Frame(0.25);
    EXPECT_EQ(0.25f, effect->Remaining);
    m_Battle->Resume();
    // Uses up the last 0.25; the ended effect must also leave the side's list.
    m_Loop.Frame(0.25);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ(0, m_FirstActions->StatusEffects()->Count());
}
} // namespace
