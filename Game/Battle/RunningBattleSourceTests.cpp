// The front end's reading of the running battle: the current set-up's mode while a battle
// manager is alive, none without a manager, a set-up or once the manager is destroyed.

#include <gtest/gtest.h>

#include "Game/Battle/BattleManager.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::FrontEnd::IFrontEndContext;
using ScriptRuntime::Ref;

class RunningBattleSourceTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        Game::Battle::BattleManager::ResetStatics();
    }
    void TearDown() override
    {
        Game::Battle::BattleManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(RunningBattleSourceTest, TheModeIsTheLiveManagersSetupsElseNone)
{
    const IFrontEndContext& context = IFrontEndContext::Current();
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(0);
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    EXPECT_EQ(IFrontEndContext::kNoBattle, context.BattleMode()) << "a set-up without a battle is no battle";

    // A manager on an inactive object: alive, never woken.
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("battle"));
    host->SetActive(false);
    Ref<Game::Battle::BattleManager> manager = host->AddComponent<Game::Battle::BattleManager>();
    Game::Battle::BattleManager::SetInstance(manager);
    EXPECT_EQ(2, context.BattleMode());
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
    EXPECT_EQ(IFrontEndContext::kNoBattle, context.BattleMode());

    Game::Battle::BattleManager::SetCurrentSetup(setup);
    NuvroEngine::Object::DestroyImmediate(host.Get());
    EXPECT_EQ(IFrontEndContext::kNoBattle, context.BattleMode()) << "a destroyed manager is no battle";
}
} // namespace
