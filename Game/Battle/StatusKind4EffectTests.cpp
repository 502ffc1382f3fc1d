// The pickup generator on the code-built battle: spawns every interval with the overshoot
// kept, for its side, the share pickup given its share, a fresh draw of the kind at each
// spawn for kind 2, nothing while the battle is paused, and the visual's pop at the end.

#include "Game/Battle/StatusKind4Effect.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/TestBattlePickup.h"

namespace
{
using Game::Battle::DropSpawner;
using Game::Battle::StatusKind4Effect;
using Game::Battle::StatusKind4Visual;
using Game::Battle::TestBattlePickup;

// Gives each test a built battle, three pooled prefabs and a visual with an animated part and an
// anchor. The spawner and status manager statics are reset on both sides of a test, so nothing
// carries over to the next one.
class StatusKind4EffectTest : public BattleVisualsTest
{
protected:
    // A quarter of a second is exact in binary, so sums of frames hit the intervals used below
    // without rounding drift.
    static constexpr double kFrame = 0.25;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Abilities.dll");
        BattleVisualsTest::SetUp();
        DropSpawner::ResetStatics();
        Game::Abilities::StatusEffectManager::ResetStatics();
        BuildVisualBattle();
        for (const char* name : {"FieldPickupA", "FieldPickupB", "GeneratorPop"})
        {
            GameObjectRef prefab = Made(name);
            // The prefabs are kept inactive, and only the two pickups get the test component that
            // Spawned later looks up; the pop effect needs none.
            prefab->SetActive(false);
            if (std::string(name) != "GeneratorPop")
                prefab->AddComponent<TestBattlePickup>();
            // The count of 40 lies above the 24 pickups that the busiest test spawns.
            Game::Core::ObjectPool::Instance()->CreatePool(prefab, 40);
        }
        GameObjectRef visualObject = Made("generatorVisual");
        m_Visual = visualObject->AddComponent<StatusKind4Visual>();
        m_Visual->Animator = Made("animated", visualObject)->AddComponent<NuvroEngine::Animator>();
        m_Visual->Anchor = Made("anchor", visualObject)->transform();
        // This frame passes before a generator exists, so the tests count their frames from the
        // generator's creation.
        Step(kFrame);
    }
    void TearDown() override
    {
        // The spawner and its pickups come into being during the test, so they are added to m_Made
        // here, before the statics are reset and the base class tears down. Existing gives null if
        // the test never had a spawner.
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
        {
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                m_Made.push_back(pickup);
            m_Made.push_back(spawner->gameObject());
        }
        if (Game::Abilities::StatusEffectManager* live = Game::Abilities::StatusEffectManager::Existing())
            m_Made.push_back(live->gameObject());
        m_Visual = nullptr;
        DropSpawner::ResetStatics();
        Game::Abilities::StatusEffectManager::ResetStatics();
        BattleVisualsTest::TearDown();
    }
    // Creates a generator and applies it at once, so its timers run from the next step. The value
    // percent is fixed at 30, which is where the expected share of 0.3 comes from.
    Ref<StatusKind4Effect> Generator(int32_t pickupKind, float duration, float interval, bool secondSide = false)
    {
        Ref<StatusKind4Effect> effect = ScriptRuntime::New<StatusKind4Effect>();
        effect->ctor(m_Visual, secondSide ? m_SecondActions : m_FirstActions, pickupKind, 30, nullptr, duration, interval);
        Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(effect->Actions, effect);
        return effect;
    }
    // The spawned pickups of one of the two kinds, in spawn order.
    std::vector<Ref<TestBattlePickup>> Spawned(const char* name)
    {
        std::vector<Ref<TestBattlePickup>> found;
        Ref<DropSpawner> spawner = DropSpawner::Existing();
        if (spawner == nullptr)
            return found;
        // The search is anchored at position 0, which makes it a prefix test: a pickup still
        // matches if its name carries something after the prefab's name.
        for (const GameObjectRef& pickup : *spawner->Pickups.Get())
            if (pickup->name()->ToUtf8().rfind(name, 0) == 0)
                found.push_back(pickup->GetComponent<TestBattlePickup>());
        return found;
    }
    size_t SpawnedCount() { return Spawned("FieldPickupA").size() + Spawned("FieldPickupB").size(); }

    Ref<StatusKind4Visual> m_Visual;
};

TEST_F(StatusKind4EffectTest, SpawnsEveryIntervalForItsSideAndPopsItsVisualAtTheEnd)
{
    Ref<StatusKind4Effect> generator = Generator(0, 3.5f, 1.0f);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 16; ++frame)
    {
        Step(kFrame);
        counts.push_back(SpawnedCount());
    }
    // One-second intervals fall on frames 4, 8 and 12. The effect ends on frame 14, after 3.5 s,
    // so the spawn that would be due on frame 16 never comes.
    EXPECT_EQ((std::vector<size_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3}), counts);
    const std::vector<Ref<TestBattlePickup>> shares = Spawned("FieldPickupB");
    ASSERT_EQ(3u, shares.size());
    for (const Ref<TestBattlePickup>& pickup : shares)
    {
        EXPECT_FLOAT_EQ(0.3f, pickup->m_Value);
        EXPECT_TRUE(pickup->IsFirstSide());
    }
    EXPECT_TRUE(generator->IsEnded);
    const std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& plays = m_Animators->Of(m_Visual->Animator.Get()).plays;
    // A single play call and a single sound show that the end pops the visual once, although
    // frames go on after it.
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ(StatusKind4Visual::kPopState, plays[0].stateName);
    EXPECT_EQ((std::vector<std::string>{StatusKind4Visual::kPopSound}), PlayedSounds());
}

TEST_F(StatusKind4EffectTest, AnOvershootCountsTowardsTheNextSpawn)
{
    // Spawns at 0.75 s, 1.5 s and 2.25 s of frames of 0.25 s: the interval is not rounded
    // up to whole frames.
    Generator(1, 2.4f, 0.75f, true);
    // The duration of 2.4 s leaves 0.15 s after the last spawn, so the effect is still live
    // through all nine frames.
    std::vector<size_t> counts;
    for (int frame = 0; frame < 9; ++frame)
    {
        Step(kFrame);
        counts.push_back(SpawnedCount());
    }
    // Second-side pickups collect themselves, but not within a second of their spawn.
    EXPECT_EQ((std::vector<size_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}), counts);
    EXPECT_EQ(3u, Spawned("FieldPickupA").size());
    for (const Ref<TestBattlePickup>& pickup : Spawned("FieldPickupA"))
    {
        EXPECT_FLOAT_EQ(-1.0f, pickup->m_Value) << "the plain pickup is given no share";
        EXPECT_FALSE(pickup->IsFirstSide());
    }
}

TEST_F(StatusKind4EffectTest, KindTwoDrawsTheKindAfreshAtEachSpawn)
{
    // The interval equals one frame, so each step spawns exactly one pickup, and the long duration
    // keeps the effect from ending within the 24 steps.
    Ref<StatusKind4Effect> generator = Generator(2, 100.0f, 0.25f);
    for (int frame = 0; frame < 24; ++frame)
        Step(kFrame);
    EXPECT_EQ(24u, SpawnedCount());
    // A bound of more than two leaves room for chance: with even, independent draws, 24 spawns
    // give two or fewer of either kind about once in 28,000 runs.
    EXPECT_GT(Spawned("FieldPickupA").size(), 2u);
    EXPECT_GT(Spawned("FieldPickupB").size(), 2u);
    // Ended by hand, since most of its 100 seconds are still left.
    generator->End();
}

TEST_F(StatusKind4EffectTest, APausedBattleSpawnsNothingAndKeepsTheTime)
{
    Ref<StatusKind4Effect> generator = Generator(1, 2.0f, 1.0f);
    m_Battle->Pause(true);
    // Twelve frames make 3 s, longer than the whole effect; if time ran on during the pause, both
    // spawns and the end would already have happened.
    for (int frame = 0; frame < 12; ++frame)
        Step(kFrame);
    EXPECT_EQ(0u, SpawnedCount());
    EXPECT_FLOAT_EQ(2.0f, generator->TimeLeft);
    m_Battle->Resume();
    // Eight frames make exactly the 2 s that are left. The second spawn falls on the same tick
    // that ends the effect, which works because OnTick spawns before it counts down.
    for (int frame = 0; frame < 8; ++frame)
        Step(kFrame);
    EXPECT_EQ(2u, SpawnedCount());
    EXPECT_TRUE(generator->IsEnded);
}
} // namespace
