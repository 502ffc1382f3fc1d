// The battle rules' content in the default bundle the build writes, read back as the player
// reads it: a catalogue of one rule per kind found by its kind as id, the advantage lock a
// preset only, and the prefabs the rules load.

#include <gtest/gtest.h>

#include <set>

#include "Game/Battle/Rules/BattleRuleCatalog.h"
#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

class RulesContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override { Game::Battle::BattleRuleCatalog::ResetStatics(); }
};

TEST_F(RulesContentTest, TheCatalogueHoldsOneRulePerKindFoundByItsKind)
{
    Ref<Game::Battle::BattleRuleCatalog> catalog = Game::Battle::BattleRuleCatalog::Current();
    ASSERT_NE(nullptr, catalog.Get());
    ASSERT_NE(nullptr, catalog->Rules.Get());
    std::set<int32_t> kinds;
    for (const Ref<Game::Battle::BattleRule>& rule : *catalog->Rules.Get())
    {
        ASSERT_NE(nullptr, rule.Get());
        EXPECT_EQ(rule->Kind, rule->Id);
        EXPECT_EQ(rule.Get(), catalog->FindById(rule->Kind).Get());
        EXPECT_EQ(rule.Get(), catalog->FindByIcon(rule->IconName.Get()).Get());
        ASSERT_NE(nullptr, rule->Settings.Get());
        EXPECT_EQ(rule->Kind != 9, rule->Offered);
        kinds.insert(rule->Kind);
    }
    EXPECT_EQ(10u, kinds.size());
    Ref<Game::Battle::BattleRule> lock = catalog->FindById(9);
    ASSERT_NE(nullptr, lock.Get());
    EXPECT_GT(lock->Settings->ValueB, 0.0f);
}

TEST_F(RulesContentTest, TheHazardTheBombAndTheExplosionLoad)
{
    for (const char* path : {Game::Battle::BattleRuleDriver::kHazardPath, Game::Battle::BattleRuleDriver::kBombPath, Game::Battle::BattleRuleDriver::kExplosionPath})
    {
        SCOPED_TRACE(path);
        EXPECT_NE(nullptr, NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path)).Get());
    }
    Ref<NuvroEngine::GameObject> bomb = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(Game::Battle::BattleRuleDriver::kBombPath));
    ASSERT_NE(nullptr, bomb.Get());
    EXPECT_NE(nullptr, bomb->GetComponent<Sprite2DToolkit::SpriteComponent>().Get());
}
} // namespace
