// The battle's drops on the code-built battle: what a roll throws by its chances (a bonus
// takes one coin and one extra), the guaranteed extras after three misses, a side without
// an accessory, a pool that delivers nothing, where pickups land, the coins that keep
// the drops from being clear, and a pickup's life: it drifts for Lifetime squared, a second-side pickup collects itself only offline, and a
// collection runs once, grants the reward and is announced.

#include "Game/Battle/DropSpawner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/RecordingBattleEvents.h"
#include "Game/Battle/TestBattlePickup.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/AccessoryItem.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::Battle::DropSpawner;
using Game::Battle::TestBattlePickup;

// Fixture for the drop tests: a battle built in code, a first side that owns an accessory, and a
// recorder whose log shows which spawner events fired and in what order. The spawner is a
// singleton that keeps its list and miss count between calls, so each test begins and ends with
// its statics reset.
class DropSpawnerTest : public BattleVisualsTest
{
protected:
    // The statics are reset before the scene is built, so nothing left by an earlier test can be
    // picked up during building. The first gauge gets an accessory item because extras are
    // withheld from a side without one; the test that wants that case sets the item back to null.
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        BuildBattleScene();
        m_FirstGauge->m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        Step(0.05);
    }
    // Existing() is asked instead of Instance(), so a test that never used the spawner does not
    // get one created here. The spawner and its listed pickups go into m_Made while they can still
    // be reached, which has to happen before ResetStatics and before the base class tears down.
    void TearDown() override
    {
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
        {
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                m_Made.push_back(pickup);
            m_Made.push_back(spawner->gameObject());
        }
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        m_Events = nullptr;
        BattleVisualsTest::TearDown();
    }

    // Pools of test pickups under the names the spawner asks for.
    void MakePickupPools(bool withCoins = true)
    {
        // The names match the last part of the paths the spawner asks for, such as
        // "Pickups/CoinPickup". Leaving the coin pool out is how a test gets a request that
        // delivers nothing.
        const char* names[] = {"BonusPickup", "CoinPickup", "BatteryPickup"};
        for (const char* name : names)
        {
            if (!withCoins && std::string(name) == "CoinPickup")
                continue;
            GameObjectRef prefab = Made(name);
            // The template is switched off before the pickup component goes on, so it is not
            // itself an active pickup in the scene.
            prefab->SetActive(false);
            prefab->AddComponent<TestBattlePickup>();
            Game::Core::ObjectPool::Instance()->CreatePool(prefab, 8);
        }
    }
    // Bonus announcements are logged as "event" and coin announcements as "other". Every call adds
    // both handlers again, so call it once per spawner instance; a second call on the same one
    // would log each announcement twice.
    Ref<DropSpawner> Spawner()
    {
        Ref<DropSpawner> spawner = DropSpawner::Instance();
        spawner->add_BonusSpawned(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent));
        spawner->add_CoinsSpawned(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnOther));
        return spawner;
    }
    static int32_t Count(const Ref<DropSpawner>& spawner, const char* name)
    {
        int32_t count = 0;
        // rfind with position 0 is a starts-with test, so a pooled object still counts when
        // something has been appended to its prefab's name.
        for (const GameObjectRef& pickup : *spawner->Pickups.Get())
            if (pickup->name()->ToUtf8().rfind(name, 0) == 0)
                ++count;
        return count;
    }
    // Spawns one coin directly, without a roll, so no chance or miss count is involved and the
    // place is known to be x 10, y 20.
    Ref<TestBattlePickup> Pickup(bool firstSide)
    {
        Ref<TestBattlePickup> pickup = DropSpawner::Instance()->SpawnPickup<TestBattlePickup>(Text("Pickups/CoinPickup"), firstSide, 10.0f, 20.0f);
        EXPECT_NE(nullptr, pickup.Get());
        return pickup;
    }

    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

TEST_F(DropSpawnerTest, ARollThrowsByItsChancesAndABonusTakesOneCoinAndOneExtra)
{
    MakePickupPools();
    struct Case
    {
        bool allowBonus;
        float bonusChance, coinChance;
        int32_t maxCoins, maxExtras;
        // The counts expected after the roll. An extras value of -1 stands for a drawn number,
        // which is then checked as a range of 1 to 3 instead of an exact count.
        int32_t bonuses, coins, extras;
    };
    const Case cases[] = {
        {false, 1.0f, 1.0f, 1, 1, 0, 1, 1},  // no bonus allowed
        {true, 1.0f, 1.0f, 1, 1, 1, 0, 0},   // a drawn count of 1 less the bonus is none
        {true, 0.0f, 1.0f, 1, 1, 0, 1, 1},   // the bonus roll fails
        {false, 0.0f, 0.0f, 1, 1, 0, 0, 1},  // no coins
        {false, 0.0f, 1.0f, 1, 3, 0, 1, -1}, // one to three extras
    };
    for (const Case& c : cases)
    {
        // Each case gets a spawner of its own, so its counts and misses start at zero.
        Ref<DropSpawner> spawner = Spawner();
        spawner->set_BonusChance(c.bonusChance);
        spawner->set_CoinChance(c.coinChance);
        spawner->set_ExtraChance(1.0f);
        spawner->MaxCoins = c.maxCoins;
        spawner->MaxExtras = c.maxExtras;
        spawner->SpawnDrops(c.allowBonus, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(c.bonuses, Count(spawner, "BonusPickup")) << c.allowBonus << c.bonusChance;
        EXPECT_EQ(c.coins, Count(spawner, "CoinPickup")) << c.allowBonus << c.bonusChance;
        if (c.extras >= 0)
            EXPECT_EQ(c.extras, Count(spawner, "BatteryPickup")) << c.allowBonus << c.bonusChance;
        else
            EXPECT_TRUE(Count(spawner, "BatteryPickup") >= 1 && Count(spawner, "BatteryPickup") <= 3);
        // The extra chance is 1, so no roll here misses and the count stays where the new spawner
        // started it.
        EXPECT_EQ(0, spawner->ExtraMisses);
        // The pickups are noted for cleanup first, because the list is reached through the spawner
        // that is destroyed next.
        for (const GameObjectRef& pickup : *spawner->Pickups.Get())
            m_Made.push_back(pickup);
        NuvroEngine::Object::DestroyImmediate(spawner->gameObject().Get());
        DropSpawner::ResetStatics();
        // The coin roll is announced whenever it succeeds, even if the bonus has used up its only
        // coin. In the second case that makes one bonus and one coin announcement, 2 in all, with
        // 0 coins out; in the fourth, with both chances at 0, it makes 0.
        EXPECT_EQ(c.bonuses + (c.coinChance > 0.0f ? 1 : 0),
                  static_cast<int32_t>(std::count(m_Events->m_Log.begin(), m_Events->m_Log.end(), "event") +
                                       std::count(m_Events->m_Log.begin(), m_Events->m_Log.end(), "other")));
        m_Events->m_Log.clear();
    }
}

TEST_F(DropSpawnerTest, TheThirdMissInARowStillThrowsExtrasAndOnlyThatResetsTheCount)
{
    MakePickupPools();
    Ref<DropSpawner> spawner = Spawner();
    spawner->set_BonusChance(0.0f);
    spawner->set_CoinChance(0.0f);
    // With at most one extra a throw, the running total below rises by exactly one for each roll
    // that delivers.
    spawner->MaxExtras = 1;
    struct Roll
    {
        // The misses column is the count after the roll, while extras is the total so far, as no
        // time passes and nothing leaves the list. The fourth roll has chance 0 yet lifts the
        // total from 1 to 2 and sets the count from 2 to 0; the fifth starts counting again at 1.
        float extraChance;
        int32_t misses, extras;
    };
    // Two misses, a hit that leaves the count, then the third miss is guaranteed.
    const Roll rolls[] = {{0.0f, 1, 0}, {0.0f, 2, 0}, {1.0f, 2, 1}, {0.0f, 0, 2}, {0.0f, 1, 2}};
    for (const Roll& roll : rolls)
    {
        spawner->set_ExtraChance(roll.extraChance);
        spawner->SpawnDrops(false, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(roll.misses, spawner->ExtraMisses);
        EXPECT_EQ(roll.extras, Count(spawner, "BatteryPickup"));
    }
}

TEST_F(DropSpawnerTest, ASideWithoutAnAccessoryGetsNoExtraButTheRollIsStillAnnounced)
{
    MakePickupPools();
    m_FirstGauge->m_Item = nullptr;
    Ref<DropSpawner> spawner = Spawner();
    // Extras are logged as "event" too. That is unambiguous here, since the roll allows no bonus
    // and the coin chance is 0.
    spawner->add_ExtrasSpawned(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent));
    spawner->set_CoinChance(0.0f);
    spawner->set_ExtraChance(1.0f);
    spawner->SpawnDrops(false, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, Count(spawner, "BatteryPickup"));
    // The log holds one entry although no battery came out: the announcement follows the roll, not
    // the delivery.
    EXPECT_EQ(std::vector<std::string>{"event"}, m_Events->m_Log);
}

TEST_F(DropSpawnerTest, APoolWithoutThePickupSkipsTheSpawnAndLeavesTheRestOfTheRoll)
{
    MakePickupPools(false);
    Ref<DropSpawner> spawner = Spawner();
    spawner->set_BonusChance(0.0f);
    spawner->set_CoinChance(1.0f);
    spawner->set_ExtraChance(0.0f);
    // Starting at two misses with an extra chance of 0 makes this roll the third miss, so the
    // guarantee must throw the extra. That shows the failed coin spawns did not end the roll
    // early.
    spawner->ExtraMisses = 2;
    spawner->MaxCoins = 3;
    spawner->MaxExtras = 1;
    spawner->SpawnDrops(false, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0, Count(spawner, "CoinPickup"));
    // Coins are announced once for the roll although none of the drawn ones could be delivered.
    EXPECT_EQ(std::vector<std::string>{"other"}, m_Events->m_Log);
    EXPECT_EQ(0, spawner->ExtraMisses) << "the guarantee still came";
    EXPECT_EQ(1, Count(spawner, "BatteryPickup"));
}

TEST_F(DropSpawnerTest, PickupsLandOnTheOverlayDepthAndTheBonusFliesOutTowardsItsSide)
{
    MakePickupPools();
    Ref<TestBattlePickup> coin = Pickup(true);
    // The helper passes no depth, so -175 is the spawner's own choice for a pickup spawned this
    // way.
    EXPECT_EQ((NuvroEngine::Vector3{10.0f, 20.0f, -175.0f}), coin->transform()->position());
    EXPECT_TRUE(coin->IsFirstSide());
    EXPECT_TRUE(coin->gameObject()->activeSelf());
    for (bool firstSide : {true, false})
    {
        Ref<DropSpawner> spawner = DropSpawner::Instance();
        // The depth of 99 is passed to show that it is not used: the bonus still lands at -175,
        // while x and y are kept as given.
        spawner->SpawnBonus(firstSide, 5.0f, 6.0f, 99.0f);
        // New pickups are appended, so the last entry is the bonus just spawned. The list still
        // holds the coin from above and, on the second pass, the first bonus.
        Ref<TestBattlePickup> bonus = (*spawner->Pickups.Get())[spawner->Pickups->Count() - 1]->GetComponent<TestBattlePickup>();
        EXPECT_EQ((NuvroEngine::Vector3{5.0f, 6.0f, -175.0f}), bonus->transform()->position());
        // The direction is -1 for the first side and 1 for the second.
        EXPECT_EQ(firstSide ? -1 : 1, bonus->m_Direction);
        EXPECT_EQ(firstSide, bonus->IsFirstSide());
    }
}

// A roll's coins come out where they fall, shown and tappable but not launched, so they do
// not drift; while one is out the drops are not clear, and a collected coin leaves the
// list. Extras and other listed objects never hold the battle up.
TEST_F(DropSpawnerTest, ARollsCoinsComeOutWithoutDriftingAndHoldTheBattleUpUntilTheyGo)
{
    // This test pools the real coin and battery classes in place of the test pickup. The player
    // data they may need is installed for the test and taken out again at its end, so no later
    // test finds it.
    Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
    for (const char* name : {"CoinPickup", "BatteryPickup"})
    {
        GameObjectRef prefab = Made(name);
        prefab->SetActive(false);
        if (std::string(name) == "CoinPickup")
            prefab->AddComponent<Game::Battle::CoinPickup>();
        else
            prefab->AddComponent<Game::Battle::BatteryPickup>();
        Game::Core::ObjectPool::Instance()->CreatePool(prefab, 2);
    }
    Ref<DropSpawner> spawner = Spawner();
    EXPECT_TRUE(spawner->AllClear()) << "nothing out";
    // An object that is neither coin nor bonus goes on the list, to show that AllClear judges by
    // kind and not by whether the list is empty.
    spawner->Register(Made("listed from outside"));
    EXPECT_TRUE(spawner->AllClear()) << "an object of no watched kind";
    spawner->set_BonusChance(0.0f);
    spawner->set_CoinChance(1.0f);
    spawner->set_ExtraChance(1.0f);
    spawner->MaxCoins = 1;
    spawner->MaxExtras = 1;
    spawner->SpawnDrops(false, 100.0f, 200.0f, 0.0f);
    Ref<Game::Battle::CoinPickup> coin;
    for (const GameObjectRef& pickup : *spawner->Pickups.Get())
        if (Ref<Game::Battle::CoinPickup> found = pickup->GetComponent<Game::Battle::CoinPickup>())
            coin = found;
    ASSERT_NE(nullptr, coin.Get()) << "the roll's coin is listed";
    EXPECT_TRUE(coin->gameObject()->activeSelf()) << "it shows";
    const NuvroEngine::Vector3 landed = coin->transform()->position();
    // The roll was thrown at x 100, y 200, so the coin lands 30 to 50 units to the left and 50
    // above. Its depth is the 0 handed to the roll, not the overlay's -175 that directly spawned
    // pickups get.
    EXPECT_TRUE(landed.x >= 50.0f && landed.x <= 70.0f) << landed.x;
    EXPECT_FLOAT_EQ(250.0f, landed.y);
    EXPECT_FLOAT_EQ(0.0f, landed.z);
    EXPECT_EQ(1, Count(spawner, "BatteryPickup"));
    EXPECT_FALSE(spawner->AllClear()) << "a coin is out";
    StepFor(2.0);
    // The comparison is exact on purpose: even a slight drift in those two seconds would fail it.
    EXPECT_EQ(landed, coin->transform()->position()) << "not launched, it does not drift";
    coin->Collect();
    // Collecting takes some time to finish, so the coin is given a second before it is expected
    // back in the pool.
    StepFor(1.0);
    EXPECT_FALSE(coin->gameObject()->activeSelf()) << "collected and back in the pool";
    EXPECT_EQ(1, Count(spawner, "BatteryPickup"));
    EXPECT_TRUE(spawner->AllClear()) << "only the extra and the outside object are left";
    Game::Figures::PlayerData::SetInstance(nullptr);
}

// The sides and directions the token spawner's starter was handed.
std::vector<std::pair<bool, int32_t>> s_StartedTokens;
// Stands in for the real starter and leaves the token itself untouched. It just notes the call, so
// the test can compare side and direction after each spawn.
void RecordTokenStart(const ScriptRuntime::Ref<NuvroEngine::GameObject>&, bool firstSide, int32_t direction)
{
    s_StartedTokens.emplace_back(firstSide, direction);
}

// A battle whose bonus is a drop token (an object without a pickup at the bonus path):
// the roll's bonus is started for its side and direction by the token spawner, which lists
// it, and comes out at the overlay's depth, listed with the roll's pickups too.
TEST_F(DropSpawnerTest, ABonusPooledAsADropTokenIsStartedForItsSideByTheTokenSpawner)
{
    GameObjectRef prefab = Made("BonusPickup");
    // No pickup component is added to this prefab, and that is what makes the bonus count as a
    // drop token.
    prefab->SetActive(false);
    Game::Core::ObjectPool::Instance()->CreatePool(prefab, 2);
    // The installed starter is shared by the whole process, so the present one is kept and put
    // back after the checks.
    const Game::Battle::TokenSpawner::DropTokenStarter previous = Game::Battle::TokenSpawner::InstalledDropTokenStarter();
    Game::Battle::TokenSpawner::InstallDropTokenStarter(&RecordTokenStart);
    s_StartedTokens.clear();
    for (bool firstSide : {true, false})
    {
        Ref<DropSpawner> spawner = DropSpawner::Instance();
        spawner->SpawnBonus(firstSide, 5.0f, 6.0f, 99.0f);
        ASSERT_GT(spawner->Pickups->Count(), 0);
        GameObjectRef bonus = (*spawner->Pickups.Get())[spawner->Pickups->Count() - 1];
        EXPECT_EQ((NuvroEngine::Vector3{5.0f, 6.0f, -175.0f}), bonus->transform()->position());
        EXPECT_TRUE(bonus->activeSelf());
        ASSERT_FALSE(s_StartedTokens.empty());
        EXPECT_EQ((std::pair<bool, int32_t>{firstSide, firstSide ? -1 : 1}), s_StartedTokens.back());
        const std::vector<GameObjectRef>& listed = Game::Battle::TokenSpawner::Instance()->m_Spawned;
        // Entries are compared by object identity, so another token with the same name would not
        // satisfy the check.
        EXPECT_NE(listed.end(), std::find_if(listed.begin(), listed.end(), [&](const GameObjectRef& spawned) { return spawned.Get() == bonus.Get(); }));
    }
    EXPECT_EQ(2u, s_StartedTokens.size());
    Game::Battle::TokenSpawner::InstallDropTokenStarter(previous);
    // The fixture's TearDown gathers just the drop spawner, so the token spawner is handed over
    // for cleanup here, before its statics are reset.
    if (Ref<Game::Battle::TokenSpawner> tokens = Game::Battle::TokenSpawner::Existing())
        m_Made.push_back(tokens->gameObject());
    Game::Battle::TokenSpawner::ResetStatics();
}

TEST_F(DropSpawnerTest, TheDriftLastsLifetimeSquaredAndAnUntouchedPickupGoesBackAfterItsLifetime)
{
    MakePickupPools();
    Ref<TestBattlePickup> coin = Pickup(true);
    const NuvroEngine::Vector3 start = coin->transform()->localPosition();
    const float driftX = coin->FlyOffset.x;
    // Guards the division below, which measures progress as a share of the drift.
    ASSERT_NE(0.0f, driftX);
    StepFor(3.0);
    // Out-expo over 36 s has covered 1 - 2^(-10 * 3 / 36) of the drift after 3 s.
    const float covered = (coin->transform()->localPosition().x - start.x) / driftX;
    // With a lifetime of 6 s the drift lasts 36 s, so after 3 s the share is 1 - 2^(-30/36), about
    // 0.44. A drift of just 6 s would already have covered about 0.97, far outside the tolerance
    // of 0.05.
    EXPECT_NEAR(1.0f - std::pow(2.0f, -10.0f * 3.0f / 36.0f), covered, 0.05f);
    // Brings the total to 6.1 s, just past the lifetime, so the pickup goes back long before its
    // drift would end. Nobody collected it, hence no reward.
    StepFor(3.1);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    EXPECT_EQ(0, DropSpawner::Instance()->Pickups->Count());
    EXPECT_EQ(0, coin->m_Rewards);
}

TEST_F(DropSpawnerTest, ASecondSidePickupCollectsItselfOnlyOffline)
{
    MakePickupPools();
    for (bool online : {false, true})
    {
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        // Mode 2 is the online battle; 0 serves as the offline one.
        setup->m_Mode = online ? 2 : 0;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        Ref<TestBattlePickup> pickup = Pickup(false);
        EXPECT_TRUE(pickup->AutoCollectTimer >= 1.0f && pickup->AutoCollectTimer <= 5.0f);
        // 6.2 s outlasts both the longest automatic timer of 5 s and the lifetime of 6 s. The
        // pickup is gone in both cases, so the reward count is what tells a collection from an
        // expiry.
        StepFor(6.2);
        EXPECT_EQ(online ? 0 : 1, pickup->m_Rewards) << online;
        EXPECT_FALSE(pickup->gameObject()->activeSelf()) << online;
    }
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}

TEST_F(DropSpawnerTest, ACollectionRunsOnceGrantsTheRewardAndIsAnnouncedAndSentToThePeer)
{
    MakePickupPools();
    Game::Online::TestOnlineConnectionManager connection;
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    // Despite its name, TryGet is what registers the handler here: the "collected" entry checked
    // below comes through it.
    Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Battle::PickupCollected>(
        Game::Core::GameAction<Game::Battle::PickupCollected>(m_Events, &Game::Battle::RecordingBattleEvents::OnPickupCollected));
    Ref<TestBattlePickup> pickup = Pickup(true);
    // The second call comes before any time has passed, the third after a second of play. Both
    // must do nothing, or there would be more than one reward, announcement or message.
    pickup->Collect();
    pickup->Collect();
    // The message to the peer has gone out by the time Collect returns, since no step has run yet,
    // and the repeated call added no second one.
    EXPECT_EQ(std::vector<int32_t>{TestBattlePickup::kSyncId}, connection.collectedPickups);
    StepFor(1.0);
    pickup->Collect();
    StepFor(0.2);
    EXPECT_EQ(1, pickup->m_Rewards);
    EXPECT_EQ(std::vector<std::string>{"collected"}, m_Events->m_Log);
    EXPECT_FALSE(pickup->gameObject()->activeSelf());
    EXPECT_EQ(0, DropSpawner::Instance()->Pickups->Count());
    Game::Battle::BattleManager::SetCurrentSetup(nullptr);
}

TEST_F(DropSpawnerTest, ChancesAreClampedAndTheirBonusesKeptAsGiven)
{
    Ref<DropSpawner> spawner = DropSpawner::Instance();
    EXPECT_FLOAT_EQ(0.4f, spawner->BonusChance()) << "read from the settings";
    spawner->set_BonusChance(1.5f);
    spawner->set_CoinChance(-0.5f);
    spawner->set_ExtraChanceBonus(2.5f);
    // 1.5 is cut to 1 and -0.5 raised to 0, whereas the bonus on the extra chance stays at 2.5
    // because it is an addition and not a chance itself.
    EXPECT_EQ(1.0f, spawner->BonusChance());
    EXPECT_EQ(0.0f, spawner->CoinChance());
    EXPECT_EQ(2.5f, spawner->ExtraChanceBonus());
}
} // namespace
