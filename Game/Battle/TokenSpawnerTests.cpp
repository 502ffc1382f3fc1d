// The token spawner: made once on first use and found without being made, and its list
// of spawned objects that ignores destroyed ones and finds the first by component type.

#include "Game/Battle/TokenSpawner.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleSceneTestSupport.h"

namespace
{
using Game::Battle::TokenSpawner;
using ScriptRuntime::Ref;

using TokenSpawnerTest = BattleSceneTest;

// Existing is checked before Instance on purpose, because Instance is what makes the spawner and
// would spoil the null answer.
TEST_F(TokenSpawnerTest, TheFirstCallerMakesOneSpawnerThatExistingFindsWithoutMakingAnother)
{
    EXPECT_EQ(nullptr, TokenSpawner::Existing().Get());
    Ref<TokenSpawner> spawner = TokenSpawner::Instance();
    ASSERT_NE(nullptr, spawner.Get());
    EXPECT_EQ(spawner.Get(), TokenSpawner::Instance().Get());
    EXPECT_EQ(spawner.Get(), TokenSpawner::Existing().Get());
    // Destroying the game object takes the spawner component with it, so Existing has to go back
    // to null rather than hand out the dead one.
    NuvroEngine::Object::DestroyImmediate(spawner->gameObject().Get());
    EXPECT_EQ(nullptr, TokenSpawner::Existing().Get());
}

TEST_F(TokenSpawnerTest, TheListIgnoresDestroyedObjectsAndFindsTheFirstWithTheComponent)
{
    Ref<TokenSpawner> spawner = TokenSpawner::Instance();
    Ref<Game::Battle::RecordingPanel> plain = AddSceneScript<Game::Battle::RecordingPanel>("plain");
    Ref<Game::Battle::BattleStage> first = AddSceneScript<Game::Battle::BattleStage>("first stage");
    Ref<Game::Battle::BattleStage> second = AddSceneScript<Game::Battle::BattleStage>("second stage");
    Ref<NuvroEngine::GameObject> gone = AddSceneScript<Game::Battle::BattleStage>("gone")->gameObject();
    // The reference is kept past the destruction so that a dead object can be registered below.
    NuvroEngine::Object::DestroyImmediate(gone.Get());

    // The plain object goes in first, so FindFirst has to choose by component type and can't just
    // return the head of the list.
    spawner->Register(plain->gameObject());
    spawner->Register(gone);
    spawner->Register(first->gameObject());
    spawner->Register(second->gameObject());
    // Four objects are registered and one of them is destroyed, which leaves 3.
    EXPECT_EQ(3u, spawner->SpawnedCount());
    const Ref<System::Type> stageType = NuvroEngine::TypeObjectOf<Game::Battle::BattleStage>();
    EXPECT_EQ(first->gameObject().Get(), spawner->FindFirst(stageType).Get());
    // Taking the first stage out uncovers the second; with both gone the plain object still
    // remains but has no stage, so the answer is null.
    spawner->Unregister(first->gameObject());
    EXPECT_EQ(second->gameObject().Get(), spawner->FindFirst(stageType).Get());
    spawner->Unregister(second->gameObject());
    EXPECT_EQ(nullptr, spawner->FindFirst(stageType).Get());
}
} // namespace
