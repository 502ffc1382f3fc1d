// The pickup spawner on the map's hub and scene context, with the saves in memory and a
// seeded random state: the save keys of its id, the row of pooled pickups, the collected
// pickups kept over a reload of the same day and given back on a new day, the day and
// night modes, the chance of each change (a failed draw leaves the row), the handlers
// added once, and the launch each non-stationary pickup picks when enabled.

#include "Game/Collection/PickupSpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/MapTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Collection::CurrencyPickup;
using Game::Collection::PickupSpawner;
using ScriptRuntime::Ref;

// Sets up a hub at day 3 in daytime, a scene context and a prefab for each pickup path. The tests
// move time by setting the hub's day and calling BeginDay or BeginNight, which invoke the same
// events the spawner listens to.
class PickupSpawnerTest : public Game::Map::MapSceneTest
{
protected:
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Collection.dll");
        MapSceneTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Without this the spawner's OnEnable and Start would return before subscribing or
        // spawning anything.
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; }).Static();
        // A fixed seed makes the counts in the chance test the same on each run.
        NuvroEngine::Random::InitState(255);
        Game::Core::ObjectPool::ResetStatics();
        for (const char* path : {PickupSpawner::kFirstPickupPath, PickupSpawner::kSecondPickupPath})
        {
            Ref<NuvroEngine::GameObject> prefab = Make(path);
            // The prefab is inactive before the component is added, so the pickup's enabling code
            // does not run on the prefab itself. Stationary keeps the spawned copies from picking
            // a launch.
            prefab->SetActive(false);
            prefab->AddComponent<CurrencyPickup>()->Stationary = true;
            Game::Core::TestResourceTable::AddObject(path, prefab);
        }
        // The scene context is there but not awake: the spawner only asks whether it exists.
        Ref<NuvroEngine::GameObject> contextObject = Make("Scene Context");
        contextObject->SetActive(false);
        Game::Map::GameContext::SetInstance(contextObject->AddComponent<Game::Map::GameContext>());
        m_Hub = MakeInactiveHub();
        m_Hub->ClockDial = Make("Dial", m_Hub->gameObject())->transform();
        m_Hub->gameObject()->SetActive(true);
        // Any day above 0, the value read for a missing key, makes a spawner's first refresh count
        // as a new day.
        m_Hub->Day = 3;
        m_Hub->SetDay(true);
    }
    void TearDown() override
    {
        m_Spawner = nullptr;
        m_Hub = nullptr;
        if (Game::Core::ObjectPool::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::ObjectPool::Instance()->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapSceneTest::TearDown();

        // The fakes go last because the spawner's OnDisable and OnDestroy ask whether the
        // application is playing, and the base teardown may still trigger them.
        m_Fakes.reset();
    }
    // A spawner of the row given, started as the scene starts it.
    Ref<PickupSpawner> MakeSpawner(const char* id, int32_t count, int32_t mode = 0, float chance = 1.0f)
    {
        Ref<NuvroEngine::GameObject> object = Make("Spawner");
        // Enabling refreshes at once, so the object stays inactive until the fields are set.
        // Otherwise the row would be spawned with the default count of 1 and no id.
        object->SetActive(false);
        m_Spawner = object->AddComponent<PickupSpawner>();
        m_Spawner->Id = System::String::New(id);
        m_Spawner->Count = count;
        m_Spawner->Mode = mode;
        m_Spawner->Chance = chance;
        object->SetActive(true);
        // Its start waits for the end of two frames.
        for (int frame = 0; frame < 3; ++frame)
            m_Loop.Frame(kFrame);
        return m_Spawner;
    }
    // One entry for each spawned pickup in row order; the result is empty while the row has not
    // been spawned.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int32_t i = 0; i < m_Spawner->Items->Count(); ++i)
            shown.push_back((*m_Spawner->Items)[i]->gameObject()->activeSelf());
        return shown;
    }
    // Changes the time of day but not the day number. A test that wants a new day raises
    // m_Hub->Day first, because the refresh compares it during the event.
    void BeginDay()
    {
        m_Hub->SetDay(true);
        m_Hub->m_ScreenEvent.Invoke();
    }
    void BeginNight()
    {
        m_Hub->SetDay(false);
        m_Hub->m_StateEvent.Invoke();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Game::Figures::TestSaveSystem m_Saves;
    Ref<Game::Map::TestGameEvents> m_Hub;
    Ref<PickupSpawner> m_Spawner;
};

// "HarbourCoins" is cut to six characters, "Market" has exactly six and "Pier" is shorter, so the
// cases lie on both sides of the limit and on it.
TEST_F(PickupSpawnerTest, KeysUseTheFirstSixCharactersOfTheId)
{
    const struct
    {
        const char* id;
        const char* key2;
        const char* dayKey;
    } cases[] = {
        {"HarbourCoins", "Harbou_2", "Harbou_day"},
        {"Pier", "Pier_2", "Pier_day"},
        {"Market", "Market_2", "Market_day"},
        {"", "_2", "_day"},
    };
    for (const auto& c : cases)
    {
        Ref<PickupSpawner> spawner = Make("Keys")->AddComponent<PickupSpawner>();
        spawner->Id = System::String::New(c.id);
        EXPECT_EQ(c.key2, spawner->CollectedKey(2)) << c.id;
        EXPECT_EQ(c.dayKey, spawner->DayKey()) << c.id;
    }
}

TEST_F(PickupSpawnerTest, TheRowIsSpawnedOnceAlongTheForwardAxisAndCollectedPickupsStayAwayUntilANewDay)
{
    MakeSpawner("HarbourCoins", 3);
    ASSERT_EQ(3, m_Spawner->Items->Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<CurrencyPickup> pickup = (*m_Spawner->Items)[i];
        EXPECT_EQ(i, pickup->Index);
        EXPECT_EQ(m_Spawner.Get(), pickup->Spawner.Get());
        EXPECT_EQ(m_Spawner->transform().Get(), pickup->transform()->parent().Get());
        // With the default spacing the three pickups sit at 0, 0.2 and 0.4 in front of the
        // spawner.
        EXPECT_NEAR(0.2f * static_cast<float>(i), pickup->transform()->localPosition().z, 1e-5f);
    }
    EXPECT_EQ((std::vector<bool>{true, true, true}), Shown());
    EXPECT_EQ(3, Game::Figures::SaveSystem::GetIntOrDefault("Harbou_day", 0)) << "the first refresh of day 3 resets";

    // Pickup 2 collected on the map: saved and hidden.
    m_Spawner->MarkCollected(2);
    (*m_Spawner->Items)[2]->Used = true;
    (*m_Spawner->Items)[2]->gameObject()->SetActive(false);
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault("Harbou_2", 0));

    // The scene again, the same day.
    m_Spawner->gameObject()->SetActive(false);
    // The second spawner has the same id but an empty list, so it spawns three new pickups and can
    // know of the collected one only through the save key. Day 3 is already saved, so nothing is
    // reset.
    MakeSpawner("HarbourCoins", 3);
    EXPECT_EQ((std::vector<bool>{true, true, false}), Shown());

    // A new day gives all three back and keeps the new day.
    m_Hub->Day = 4;
    BeginDay();
    EXPECT_EQ((std::vector<bool>{true, true, true}), Shown());
    EXPECT_EQ(4, Game::Figures::SaveSystem::GetIntOrDefault("Harbou_day", 0));
    // The reset deletes the key instead of writing 0 to it.
    EXPECT_FALSE(Game::Figures::SaveSystem::HasKey("Harbou_2"));
}

// Built by hand because MakeSpawner activates the object before NoDailyReset could be set. Pickup
// 0 is marked before activation, so the row is hidden there from its first spawn, and moving on to
// day 9 does not bring it back.
TEST_F(PickupSpawnerTest, WithoutADailyResetCollectedPickupsNeverComeBack)
{
    Ref<NuvroEngine::GameObject> object = Make("Spawner");
    object->SetActive(false);
    m_Spawner = object->AddComponent<PickupSpawner>();
    m_Spawner->Id = System::String::New("Roofs");
    m_Spawner->Count = 2;
    m_Spawner->NoDailyReset = true;
    m_Spawner->MarkCollected(0);
    object->SetActive(true);
    m_Hub->Day = 9;
    BeginDay();
    EXPECT_EQ((std::vector<bool>{false, true}), Shown());
}

TEST_F(PickupSpawnerTest, TheModeShowsTheRowByDayOnlyByNightOnlyOrAlways)
{
    const struct
    {
        int32_t mode;
        bool byDay;
        bool byNight;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {7, true, true}};
    // Mode 7 stands for values other than 1 and 2, which behave like mode 0.
    for (const auto& c : cases)
    {
        // Destroying the previous spawner takes its handlers off the hub, so only the current one
        // reacts to the events.
        if (m_Spawner != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Spawner->gameObject().Get());
        MakeSpawner("Square", 2, c.mode);
        // Night comes first so that each mode has spawned its row before the first check: mode 2
        // does so here, the others already did when started by day. The expected size is taken
        // from the row, and an empty one would match anything.
        BeginNight();
        EXPECT_EQ((std::vector<bool>(static_cast<size_t>(m_Spawner->Items->Count()), c.byNight)), Shown()) << "mode " << c.mode << " at night";
        BeginDay();
        EXPECT_EQ((std::vector<bool>(static_cast<size_t>(m_Spawner->Items->Count()), c.byDay)), Shown()) << "mode " << c.mode << " by day";
    }
}

TEST_F(PickupSpawnerTest, EachChangeShowsTheRowWithTheChanceAndAFailedDrawLeavesItAsItWas)
{
    // Starting with a chance of 1 makes sure the row exists, so Shown()[0] is valid once the
    // chance is lowered.
    MakeSpawner("Park", 1, 1, 1.0f);
    m_Spawner->Chance = 0.3f;
    int shownAfterNight = 0;
    int shownAfterDay = 0;
    const int rounds = 1000;
    for (int round = 0; round < rounds; ++round)
    {
        BeginNight();
        shownAfterNight += Shown()[0] ? 1 : 0;
        // Because each night hides the row, what is visible after the following day comes from
        // that day's draw alone.
        EXPECT_FALSE(Shown()[0]) << "mode 1 hides at night whatever the chance";
        BeginDay();
        shownAfterDay += Shown()[0] ? 1 : 0;
    }
    EXPECT_EQ(0, shownAfterNight);
    // For 1000 draws at 0.3 the standard deviation is about 14.5, so the tolerance of 45 is
    // roughly three of them.
    EXPECT_NEAR(300, shownAfterDay, 45) << "shown at about 0.3 of the days";

    // With no hiding phase left in mode 0, a row that starts visible can change only through a
    // draw.
    m_Spawner->Mode = 0;
    (*m_Spawner->Items)[0]->gameObject()->SetActive(true);
    int kept = 0;
    for (int round = 0; round < 200; ++round)
    {
        m_Spawner->Refresh();
        kept += Shown()[0] ? 1 : 0;
    }
    EXPECT_EQ(200, kept) << "a failed draw never hides the row";

    // The ends need no luck: 1 and above always show the row, 0 and below never do. The row is
    // hidden before each case, so a visible one must have been shown by the refresh.
    const struct
    {
        float chance;
        bool shown;
    } ends[] = {{1.0f, true}, {1.5f, true}, {0.0f, false}, {-1.0f, false}};
    for (const auto& c : ends)
    {
        m_Spawner->Chance = c.chance;
        (*m_Spawner->Items)[0]->gameObject()->SetActive(false);
        for (int round = 0; round < 20; ++round)
            BeginDay();
        EXPECT_EQ(c.shown, Shown()[0]) << c.chance;
    }
}

TEST_F(PickupSpawnerTest, EnableAndStartAddEachHandlerOnceAndDisableRemovesThem)
{
    MakeSpawner("Docks", 1);
    EXPECT_TRUE(m_Spawner->Subscribed);
    // Both OnEnable and Start have run by now, so a count of one shows that Start skipped the
    // handlers already added.
    EXPECT_EQ(1u, m_Hub->m_ScreenEvent.Count()) << "one day handler";
    EXPECT_EQ(1u, m_Hub->m_StateEvent.Count()) << "one night handler";
    m_Spawner->gameObject()->SetActive(false);
    EXPECT_FALSE(m_Spawner->Subscribed);
    EXPECT_TRUE(m_Hub->m_ScreenEvent.IsEmpty());
    EXPECT_TRUE(m_Hub->m_StateEvent.IsEmpty());
    m_Spawner->gameObject()->SetActive(true);
    // No frame has run since the object was switched on again, so OnEnable alone has added the
    // handler.
    EXPECT_EQ(1u, m_Hub->m_ScreenEvent.Count());
    NuvroEngine::Object::DestroyImmediate(m_Spawner->gameObject().Get());
    EXPECT_TRUE(m_Hub->m_ScreenEvent.IsEmpty()) << "and destroying it leaves none";
}

TEST_F(PickupSpawnerTest, ALaunchedPickupPicksAStateAndAnOffsetOfXMinus220AndYFromMinus45To150)
{
    Ref<NuvroEngine::GameObject> object = Make("Coin");
    object->SetActive(false);
    Ref<CurrencyPickup> pickup = object->AddComponent<CurrencyPickup>();
    EXPECT_EQ(6.0f, pickup->TravelTime);
    float lowest = 1000.0f;
    float highest = -1000.0f;
    for (int round = 0; round < 300; ++round)
    {
        // Set before each enabling to prove that enabling clears it.
        pickup->Used = true;
        object->SetActive(true);
        EXPECT_FALSE(pickup->Used);
        EXPECT_EQ(-220.0f, pickup->LaunchOffset.x);
        lowest = std::min(lowest, pickup->LaunchOffset.y);
        highest = std::max(highest, pickup->LaunchOffset.y);
        const std::string state = System::String::Utf8Of(pickup->LaunchState);
        EXPECT_TRUE(state == CurrencyPickup::kLaunchStates[0] || state == CurrencyPickup::kLaunchStates[1] || state == CurrencyPickup::kLaunchStates[2]) << state;
        object->SetActive(false);
    }
    // The outer bounds check the range itself; the inner ones require that 300 launches come
    // within 15 of both ends, so a narrower range would fail.
    EXPECT_GE(lowest, -45.0f);
    EXPECT_LT(lowest, -30.0f);
    EXPECT_LE(highest, 150.0f);
    EXPECT_GT(highest, 135.0f);

    pickup->Stationary = true;
    // The last round left a state name behind, which has to be cleared for the check to mean
    // anything.
    pickup->LaunchState = nullptr;
    object->SetActive(true);
    EXPECT_EQ(nullptr, pickup->LaunchState) << "a stationary pickup picks no launch";
}
} // namespace
