// The currency pickup's battle path on the map's test scene with a battle manager that
// never woke and its coin counter: a stationary pickup never launches; a launched one
// rises by 50, glides out-expo towards its offset over the travel time squared and after
// the travel time flies into the coin counter, which credits 5 coins whatever its kind,
// then shrinks away; a second collection does nothing; the bounce gives the tap back; a
// tap on the map credits 5 coins or 1 of the second currency at once, once.

#include "Game/Collection/CurrencyPickup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Game/Battle/BattleManager.h"
#include "Game/Collection/PickupSpawner.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Collection::CurrencyPickup;
using Game::Figures::PlayerData;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Static because the handler is a plain function without a fixture to write to; the test sets it
// to 0 before each case.
int s_Activations = 0;
void CountActivation()
{
    ++s_Activations;
}

// Each test gets an empty tween manager, new player data and a counter that Collect can reach
// through the battle manager's instance.
class CurrencyPickupTest : public Game::Map::MapSceneTest
{
protected:
    static constexpr double kFrame = 0.05;

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Collection.dll");
        m_MoreImages.push_back("Game.Battle.dll");
        MapSceneTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; }).Static();
        // A fixed seed repeats the draws in OnEnable from run to run.
        NuvroEngine::Random::InitState(255);
        Game::Core::ObjectPool::ResetStatics();
        Tweening::TweenHost::Reset();
        // The driver steps the tweens with the script loop, so the tests only have to run frames.
        Tweening::TweenHost::EnsureDriver();
        m_Sounds = std::make_unique<Game::Core::RecordingSoundPlayer>();
        PlayerData::SetInstance(ScriptRuntime::New<PlayerData>());
        Ref<NuvroEngine::GameObject> battleObject = Make("Battle");
        // Inactive before the component is added, so the battle manager's Awake does not run; its
        // instance is therefore set by hand below.
        battleObject->SetActive(false);
        m_Battle = battleObject->AddComponent<Game::Battle::BattleManager>();
        Game::Battle::BattleManager::SetInstance(m_Battle);
        m_Counter = Make("Coin Counter")->AddComponent<Game::Figures::CurrencyDisplay>();
        m_Counter->transform()->set_position(Vector3{250.0f, 300.0f, 0.0f});
        m_Battle->m_CoinCounter = m_Counter;
    }
    void TearDown() override
    {
        Game::Battle::BattleManager::SetInstance(nullptr);
        m_Battle = nullptr;
        m_Counter = nullptr;
        PlayerData::SetInstance(nullptr);
        m_Sounds.reset();
        Tweening::TweenHost::Reset();
        // The pool's object is destroyed while Instance still leads to it; the reset below drops
        // that reference.
        if (Game::Core::ObjectPool::Instance() != nullptr)
            NuvroEngine::Object::DestroyImmediate(Game::Core::ObjectPool::Instance()->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapSceneTest::TearDown();
        // The fakes go last, so that they still answer calls made while the scene is torn down.
        m_Fakes.reset();
    }
    // A pickup at local (10, 20, 30) with a tap component, woken but not yet started.
    Ref<CurrencyPickup> MakePickup(bool stationary, int32_t kind = 0)
    {
        Ref<NuvroEngine::GameObject> object = Make("Pickup");
        // Kept inactive while it is built, so that Awake finds the tap component and OnEnable
        // already sees the stationary flag.
        object->SetActive(false);
        object->transform()->set_localPosition(Vector3{10.0f, 20.0f, 30.0f});
        m_Tap = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        Ref<CurrencyPickup> pickup = object->AddComponent<CurrencyPickup>();
        pickup->Stationary = stationary;
        pickup->Kind = kind;
        pickup->TravelTime = 2.0f;
        object->SetActive(true);
        // Set after the activation, because OnEnable has just drawn a random offset, and before
        // the first frame, in which Start reads it.
        pickup->LaunchOffset = Vector3{-220.0f, 60.0f, 0.0f};
        return pickup;
    }
    void Run(double seconds)
    {
        // Adding a half rounds to the nearest frame count: 1.9 / 0.05 may come out just under 38
        // and would otherwise be cut to 37.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5); frames > 0; --frames)
            m_Loop.Frame(kFrame);
    }
    int32_t Coins() const { return PlayerData::Instance()->get_Coins(); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Core::RecordingSoundPlayer> m_Sounds;
    Ref<Game::Battle::BattleManager> m_Battle;
    Ref<Game::Figures::CurrencyDisplay> m_Counter;
    Ref<Sprite2DToolkit::UIItemComponent> m_Tap;
};

TEST_F(CurrencyPickupTest, AStationaryPickupNeverLaunches)
{
    Ref<CurrencyPickup> pickup = MakePickup(true);
    const int32_t coins = Coins();
    // Well past the 2 s travel time, so a launch would have moved and collected the pickup by now.
    Run(5.0);
    const Vector3 at = pickup->transform()->localPosition();
    EXPECT_EQ(10.0f, at.x);
    EXPECT_EQ(30.0f, at.z);
    EXPECT_FALSE(pickup->get_Used());
    EXPECT_EQ(coins, Coins());
}

TEST_F(CurrencyPickupTest, ALaunchRisesGlidesOutAndAfterTheTravelTimeFliesIntoTheCounterForFiveCoins)
{
    // Both kinds go through the same path to show that the credit does not depend on the kind.
    for (const int32_t kind : {0, 1})
    {
        Ref<CurrencyPickup> pickup = MakePickup(false, kind);
        const int32_t coins = Coins();
        // The first frame runs Start, which lifts the pickup from z 30 to 80 and begins the glide.
        m_Loop.Frame(kFrame);
        const float launched = NuvroEngine::Time::time();
        EXPECT_NEAR(80.0f, pickup->transform()->localPosition().z, 1e-3f) << "lifted by 50";
        // 1.95 s of the 4 s out-expo glide: 1 - 2^(-10 x 1.95 / 4) of the way.
        Run(1.9);
        // The progress is about 0.966, which puts x near -202.5. One frame more or less shifts it
        // by under 0.7, so the tolerance of 1 does not depend on the exact frame the glide began
        // in.
        const float progress = 1.0f - std::pow(2.0f, -10.0f * 1.95f / 4.0f);
        EXPECT_NEAR(10.0f - 220.0f * progress, pickup->transform()->localPosition().x, 1.0f) << kind;
        EXPECT_FALSE(pickup->get_Used()) << "not before the travel time";
        // Stops in the very frame of the collection, so the waits below count from there; four
        // frames leave room for the frame in which the wait ends.
        for (int frame = 0; frame < 4 && !pickup->get_Used(); ++frame)
            m_Loop.Frame(kFrame);
        ASSERT_TRUE(pickup->get_Used()) << kind;
        // The tolerance is a little over two frames of 0.05 s.
        EXPECT_NEAR(2.0f, NuvroEngine::Time::time() - launched, 0.11f) << "collected after the travel time";
        EXPECT_FALSE(m_Tap->enabled()) << "no taps while it flies";
        const Vector3 collectedAt = pickup->transform()->position();
        Run(0.25);
        // Exact equality is meant: 0.25 s is inside the delay, so neither the old glide nor the
        // flight may have moved it.
        EXPECT_EQ(collectedAt.x, pickup->transform()->position().x) << "the glide stopped and the flight waits 0.3 s";
        // Now 0.65 s after the collection: the flight ended at 0.6 and the credit is in, while the
        // shrink runs until 0.7.
        Run(0.4);
        EXPECT_NEAR(250.0f, pickup->transform()->position().x, 1e-3f) << "in the counter";
        EXPECT_EQ(coins + CurrencyPickup::kBattleCredit, Coins()) << "five coins for kind " << kind;
        Run(0.2);
        EXPECT_NEAR(0.0f, pickup->transform()->localScale().x, 1e-4f) << "shrunk away";
        // The pickup has not been enabled again, so it still counts as used. The second that
        // follows is longer than the whole 0.7 s chain, so another credit would show.
        pickup->Collect();
        Run(1.0);
        EXPECT_EQ(coins + CurrencyPickup::kBattleCredit, Coins()) << "a second collection does nothing";
    }
}

TEST_F(CurrencyPickupTest, TheBounceGivesTheTapBackAndEndsAtItsOwnScale)
{
    // Stationary, so no launch interferes; the tap is switched off by hand to give the state that
    // Collect leaves behind.
    Ref<CurrencyPickup> pickup = MakePickup(true);
    m_Tap->set_enabled(false);
    pickup->Bounce();
    // Half of the 0.2 s punch, when the scale is off its rest value and the tap must still be
    // disabled.
    Run(0.1);
    EXPECT_FALSE(m_Tap->enabled());
    EXPECT_NE(1.0f, pickup->transform()->localScale().x) << "punched";
    Run(0.2);
    EXPECT_TRUE(m_Tap->enabled());
    EXPECT_NEAR(1.0f, pickup->transform()->localScale().x, 1e-4f);
}
TEST_F(CurrencyPickupTest, AMapTapCreditsFiveOrOneAtOnceTellsItsSpawnerAndGoesAway)
{
    Game::Figures::TestSaveSystem saves;
    Ref<Game::Collection::PickupSpawner> spawner = Make("Spawner")->AddComponent<Game::Collection::PickupSpawner>();
    spawner->Id = System::String::New("Harbour");
    // Each row holds the kind and the expected gain in both currencies, so kind 1 must also leave
    // the coins unchanged.
    const struct
    {
        int32_t kind;
        int32_t coins, second;
    } cases[] = {{0, 5, 0}, {1, 0, 1}};
    for (const auto& c : cases)
    {
        Ref<CurrencyPickup> pickup = MakePickup(true, c.kind);
        pickup->Spawner = spawner;
        // The cases share one spawner, so they use indices 1 and 2; the first case's mark cannot
        // make the second one pass.
        pickup->Index = c.kind + 1;
        s_Activations = 0;
        pickup->add_Activated(ScriptRuntime::Event<>::Handler(&CountActivation));
        const int32_t coins = Coins();
        const int32_t second = PlayerData::Instance()->get_SecondCurrency();
        // Drops the sounds of the previous case, so that exactly one request must come from this
        // tap.
        m_Sounds->m_Requests.clear();
        pickup->Activate();
        EXPECT_EQ(coins + c.coins, Coins()) << c.kind;
        EXPECT_EQ(second + c.second, PlayerData::Instance()->get_SecondCurrency()) << c.kind;
        ASSERT_EQ(1u, m_Sounds->m_Requests.size());
        EXPECT_EQ(CurrencyPickup::kCollectSounds[c.kind], m_Sounds->m_Requests[0].name);
        EXPECT_TRUE(spawner->IsCollected(c.kind + 1)) << c.kind;
        EXPECT_FALSE(pickup->gameObject()->activeSelf());
        EXPECT_EQ(1, s_Activations);
        // The object is inactive and OnEnable has not run again, so this second tap must change
        // neither the coins nor the activation count.
        pickup->Activate();
        EXPECT_EQ(coins + c.coins, Coins()) << "once until it is enabled again";
        EXPECT_EQ(1, s_Activations);
    }
}
} // namespace
