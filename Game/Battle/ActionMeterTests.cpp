// The action meter on the code-built battle: the fill speed by level and by the fixed
// layout, the cap, the multiplier's range, the gates that stop the fill, and the battery
// drop: when it may land, where, that a seeded draw leaves the generator as it was, and
// its collection once the fill reaches it.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingBattleEvents.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Items/AccessoryItem.h"

namespace
{
using Game::Battle::ActionManager;

// The meter is as wide as the fixed layout's 204, with an inactive drop as a child of its own
// object, so a drop's local x can be compared directly with the bar's width.
class ActionMeterTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        // The spawner is reached through statics, so one left by an earlier test must not be found
        // here.
        Game::Battle::TokenSpawner::ResetStatics();
        m_Manager = m_FirstActions;
        m_Manager->m_MeterBar = m_Manager->gameObject()->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Manager->m_MaxMeter = ActionManager::kFixedMeterWidth;
        m_Manager->SetFigure(m_Battle->m_FirstFigure);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Manager->add_MeterChanged(ActionManager::MeterHandler(m_Events, &Game::Battle::RecordingBattleEvents::OnShare));
        m_Meter = Made("meter");
        m_Drop = Made("drop", m_Meter);
        // The drop has to start inactive: TrySpawnDrop places only an inactive one, and Update
        // would try to collect an active one.
        m_Drop->SetActive(false);
        m_Manager->m_DropPickup = m_Drop->transform();
        // TrySpawnDrop returns at once when the side's gauge holds no item.
        m_FirstGauge->m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
        // The loop's first frame is shorter than asked; the timed cases start after it.
        Step(0.05);
        // The step above has already filled the meter a little, so the bar goes back to 0 and the
        // shares told so far are dropped.
        m_Manager->SetMeterFraction(0.0f);
        m_Events->m_Shares.clear();
    }
    void TearDown() override
    {
        // The spawner is looked up before the statics are reset, and only taken into m_Made if the
        // test brought one into being.
        if (Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing(); spawner != nullptr)
            m_Made.push_back(spawner->gameObject());
        Game::Battle::TokenSpawner::ResetStatics();
        m_Events = nullptr;
        m_Manager = nullptr;
        BattleVisualsTest::TearDown();
    }
    float Fill() const { return m_Manager->m_MeterBar->Value(); }
    // The first seed from 1 up whose first draw is (or is not) within the drop chance.
    static int32_t SeedWhoseFirstDraw(bool drops)
    {
        // Uses the same comparison as TrySpawnDrop, so a seed found here decides the same way
        // there at a chance of 0.5. It leaves the shared generator seeded, so a test that needs a
        // known state has to seed again afterwards.
        for (int32_t seed = 1;; ++seed)
        {
            NuvroEngine::Random::InitState(seed);
            if ((NuvroEngine::Random::value() <= 0.5f) == drops)
                return seed;
        }
    }

    Ref<ActionManager> m_Manager;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
    GameObjectRef m_Meter;
    GameObjectRef m_Drop;
};

TEST(ActionMeterSpeedTest, LevelsReadTheTableAndLevelsOutsideItTakeTheNearestEnd)
{
    // Levels 1 to 13 each read their own entry; the last four cases lie below and above the table
    // and take 16 or 1.34 seconds.
    const struct
    {
        int32_t level;
        float seconds;
    } cases[] = {{1, 16.0f},  {2, 14.76f}, {3, 13.54f}, {4, 12.32f}, {5, 11.1f},  {6, 9.88f}, {7, 8.66f}, {8, 7.44f},
                 {9, 6.22f},  {10, 5.0f},  {11, 3.78f}, {12, 2.56f}, {13, 1.34f}, {0, 16.0f}, {-5, 16.0f}, {14, 1.34f}, {99, 1.34f}};
    for (const auto& entry : cases)
        EXPECT_EQ(entry.seconds, ActionManager::FillSecondsAtLevel(entry.level)) << "level " << entry.level;
}

TEST(ActionMeterSpeedTest, TheFixedLayoutTakesTenSecondsLessPerModifierStepAndNeverLessThanTheFastestLevel)
{
    EXPECT_FLOAT_EQ(10.0f, ActionManager::FixedLayoutFillSeconds(0));
    EXPECT_FLOAT_EQ(8.78f, ActionManager::FixedLayoutFillSeconds(1));
    EXPECT_FLOAT_EQ(11.22f, ActionManager::FixedLayoutFillSeconds(-1));
    EXPECT_FLOAT_EQ(1.46f, ActionManager::FixedLayoutFillSeconds(7));
    // At 8 the formula would give 0.24 seconds, so the floor takes over from here. The largest int
    // shows that the modifier is turned into a float before it is multiplied and cannot overflow.
    for (int32_t modifier : {8, 9, 100, 2147483647})
        EXPECT_EQ(1.34f, ActionManager::FixedLayoutFillSeconds(modifier)) << modifier;
}

TEST_F(ActionMeterTest, AnEmptyMeterFillsInTenSecondsAndInEightSeventyEightWithOneSpeedStep)
{
    // After 9.9 of 10 seconds the bar is at about 201.96. The next steps go past the end, and the
    // exact 204 shows that the excess is cut off.
    StepFor(9.9, 0.05);
    EXPECT_LT(Fill(), 204.0f);
    EXPECT_NEAR(204.0f * 9.9f / 10.0f, Fill(), 0.01f);
    StepFor(0.15, 0.05);
    EXPECT_EQ(204.0f, Fill());
    EXPECT_EQ(1.0f, m_Events->m_Shares.back());

    m_Manager->SetMeterFraction(0.0f);
    m_Manager->set_SpeedModifier(1);
    // One speed step takes 8.78 seconds, so 8.7 falls just short and a further 0.1 goes past the
    // end.
    StepFor(8.7, 0.05);
    EXPECT_NEAR(204.0f * 8.7f / 8.78f, Fill(), 0.01f);
    StepFor(0.1, 0.05);
    EXPECT_EQ(204.0f, Fill());
}

TEST_F(ActionMeterTest, WithoutTheFixedLayoutTheFigureSpeedLevelPicksTheFillTime)
{
    m_Tuning->m_FixedMeterLayout = false;
    m_Manager->m_MaxMeter = 100.0f;
    // Level 10 takes 5 seconds, so one second fills 20 of this meter's 100.
    m_Manager->set_SpeedModifier(10);
    StepFor(1.0, 0.05);
    EXPECT_NEAR(100.0f / 5.0f, Fill(), 0.01f) << "no definition: the level is the modifier alone";
}

TEST_F(ActionMeterTest, TheCapStopsTheFillAndALowerCapCutsItAtOnce)
{
    m_Manager->set_MeterCap(0.5f);
    // Without the cap 8 seconds would bring the bar to 163.2; it stops at half of 204.
    StepFor(8.0, 0.05);
    EXPECT_EQ(102.0f, Fill());
    m_Events->m_Shares.clear();
    // No step runs between here and the checks, so both the cut to 51 and its one notice come from
    // the setter itself.
    m_Manager->set_MeterCap(0.25f);
    EXPECT_EQ(51.0f, Fill());
    ASSERT_EQ(1u, m_Events->m_Shares.size());
    EXPECT_EQ(0.25f, m_Events->m_Shares[0]);
    m_Manager->set_MeterCap(0.25f);
    EXPECT_EQ(1u, m_Events->m_Shares.size()) << "the same cap changes nothing";
    m_Manager->SetMeterFraction(0.9f);
    EXPECT_EQ(51.0f, Fill()) << "a set fraction stops at the cap";
    // The cap is opened again first, so that only the lower end is tested. The bar takes -102 as
    // it is, while the share read back is held at 0.
    m_Manager->set_MeterCap(1.0f);
    m_Manager->SetMeterFraction(-0.5f);
    EXPECT_EQ(-102.0f, Fill()) << "no lower clamp";
    EXPECT_EQ(0.0f, m_Manager->MeterFraction());
}

TEST_F(ActionMeterTest, TheFillMultiplierIsKeptBetweenAFifthOfATenthAndTwo)
{
    // The last two cases are the limits themselves, which have to be stored unchanged.
    const struct
    {
        float set;
        float stored;
    } cases[] = {{5.0f, 2.0f}, {0.0f, 0.05f}, {-1.0f, 0.05f}, {1.5f, 1.5f}, {2.0f, 2.0f}, {0.05f, 0.05f}};
    for (const auto& entry : cases)
    {
        m_Manager->set_FillSpeedMultiplier(entry.set);
        EXPECT_EQ(entry.stored, m_Manager->FillSpeedMultiplier()) << entry.set;
    }
    m_Manager->set_FillSpeedMultiplier(2.0f);
    StepFor(1.0, 0.05);
    // The base rate is 204 / 10 = 20.4 a second, doubled by the multiplier.
    EXPECT_NEAR(40.8f, Fill(), 0.01f);
}

TEST_F(ActionMeterTest, NoFillAndNoCollectionWhileDisabledActingSustainingOrWithoutAFigure)
{
    m_Drop->SetActive(true);
    // A drop at 0 is already reached by an empty meter, so a single frame without a gate would
    // collect it. That it stays active proves that the gates stop the collection and not only the
    // fill.
    m_Drop->transform()->set_localPosition({0.0f, 0.0f, 0.0f});
    // Each gate can be switched on and off again. No step runs between one gate's release and the
    // next one's start, so the meter stays at 0 for all of them.
    const struct
    {
        const char* gate;
        void (*apply)(ActionManager&, bool);
    } gates[] = {
        {"disabled", [](ActionManager& manager, bool on) { on ? manager.Disable(false) : manager.Enable(); }},
        {"acting", [](ActionManager& manager, bool on) { manager.set_IsActing(on); }},
        {"sustaining", [](ActionManager& manager, bool on) { manager.set_IsSustaining(on); }},
        {"consuming", [](ActionManager& manager, bool on) { manager.m_IsConsuming = on; }},
    };
    for (const auto& gate : gates)
    {
        gate.apply(*m_Manager, true);
        StepFor(0.5, 0.05);
        EXPECT_EQ(0.0f, Fill()) << gate.gate;
        EXPECT_TRUE(m_Drop->activeSelf()) << gate.gate;
        gate.apply(*m_Manager, false);
    }
    Ref<Game::Battle::BattleFigure> figure = m_Manager->Figure();
    m_Manager->SetFigure(nullptr);
    StepFor(0.5, 0.05);
    EXPECT_EQ(0.0f, Fill());
    EXPECT_TRUE(m_Drop->activeSelf());
}

TEST_F(ActionMeterTest, TheFourthFinishedActionIsTheFirstThatMayDropAndADropBlocksAnother)
{
    // This seed passes the chance, so in the first three actions only the count can be what holds
    // the drop back.
    const int32_t dropping = SeedWhoseFirstDraw(true);
    for (int32_t action = 1; action <= 3; ++action)
    {
        m_Manager->TrySpawnDrop(dropping);
        EXPECT_FALSE(m_Drop->activeSelf()) << "action " << action;
    }
    // The fourth action has enough actions behind it and fails only at the draw; the fifth, with
    // the passing seed, places the drop.
    m_Manager->TrySpawnDrop(SeedWhoseFirstDraw(false));
    EXPECT_FALSE(m_Drop->activeSelf()) << "a draw above the chance";
    m_Manager->TrySpawnDrop(dropping);
    ASSERT_TRUE(m_Drop->activeSelf());
    const float x = m_Drop->transform()->localPosition().x;
    // Another seed is used so that a second placement would show as a different x.
    m_Manager->TrySpawnDrop(dropping + 1000);
    EXPECT_EQ(x, m_Drop->transform()->localPosition().x) << "one drop on the meter at a time";
    // All six calls count, also those that dropped nothing and the one blocked by the drop already
    // there.
    EXPECT_EQ(6, m_Manager->m_ActionCount);
}

TEST_F(ActionMeterTest, ASeededDropLandsAboveTheFillAndLeavesTheGeneratorAsItWas)
{
    const int32_t dropping = SeedWhoseFirstDraw(true);
    // Three actions are counted beforehand, so the next call is the first that may drop.
    m_Manager->m_ActionCount = 3;
    m_Manager->SetMeterFraction(0.25f);
    // An unrelated seed gives the generator a known state; all four parts of it have to be the
    // same after the call.
    NuvroEngine::Random::InitState(77);
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    m_Manager->TrySpawnDrop(dropping);
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(before.s0, after.s0);
    EXPECT_EQ(before.s1, after.s1);
    EXPECT_EQ(before.s2, after.s2);
    EXPECT_EQ(before.s3, after.s3);

    // Replays the two draws of TrySpawnDrop in their order: the first decides on the chance and is
    // thrown away, the second gives the place. Its range runs from the fill of 51 plus 20 to 204
    // minus 2.
    NuvroEngine::Random::InitState(dropping);
    NuvroEngine::Random::value();
    const float expected = NuvroEngine::Random::Range(51.0f + 20.0f, 202.0f);
    ASSERT_TRUE(m_Drop->activeSelf());
    EXPECT_EQ(expected, m_Drop->transform()->localPosition().x);
    EXPECT_EQ(0.0f, m_Drop->transform()->localPosition().y);
}

TEST_F(ActionMeterTest, TheSecondAndThirdMarkersPushADropBesideThemLeftAndTheFirstNever)
{
    const int32_t dropping = SeedWhoseFirstDraw(true);
    NuvroEngine::Random::InitState(dropping);
    NuvroEngine::Random::value();
    // The meter is empty here, so the range starts at 20. Every case below uses the same seed and
    // therefore draws this same x.
    const float x = NuvroEngine::Random::Range(20.0f, 202.0f);
    // The first marker has no effect even right on the drop. The others push it 15 to the left
    // when nearer than 15 on either side; at exactly 15 the strict comparison leaves it in place.
    const struct
    {
        int32_t slot;
        float markerX;
        float expected;
    } cases[] = {{0, x, x}, {1, x + 10.0f, x - 15.0f}, {2, x - 14.0f, x - 15.0f}, {1, x + 15.0f, x}, {2, x + 40.0f, x}};
    for (const auto& entry : cases)
    {
        m_Manager->m_Markers->Clear();
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            GameObjectRef marker = Made("marker", m_Meter);
            // The two markers not under test lie at -500, far out of reach of the drop.
            marker->transform()->set_localPosition({slot == entry.slot ? entry.markerX : -500.0f, 0.0f, 0.0f});
            m_Manager->m_Markers->Add(marker->AddComponent<Game::Abilities::RecordingAbilityBar>());
        }
        // Each case needs an inactive drop and three counted actions again, or the call would
        // place nothing and the old position would be measured.
        m_Drop->SetActive(false);
        m_Manager->m_ActionCount = 3;
        m_Manager->TrySpawnDrop(dropping);
        EXPECT_FLOAT_EQ(entry.expected, m_Drop->transform()->localPosition().x) << "slot " << entry.slot << " at " << entry.markerX;
    }
}

TEST_F(ActionMeterTest, NoAccessoryNoDropAndNoCount)
{
    m_FirstGauge->m_Item = nullptr;
    m_Manager->m_ActionCount = 3;
    m_Manager->TrySpawnDrop(SeedWhoseFirstDraw(true));
    EXPECT_FALSE(m_Drop->activeSelf());
    // The check for the item comes before the count, so actions without an accessory do not bring
    // a later drop closer.
    EXPECT_EQ(3, m_Manager->m_ActionCount);
}

TEST_F(ActionMeterTest, TheDropIsCollectedWhenTheFillReachesItAlsoAfterAJumpAndSpawnsTheBatteryInFront)
{
    // The pool holds a battery under the spawner's own name before the drop is collected, since
    // that frame asks for one.
    GameObjectRef battery = Made(Game::Battle::TokenSpawner::kBatteryPickupName);
    battery->SetActive(false);
    Game::Core::ObjectPool::Instance()->CreatePool(battery, 1);
    m_FirstGauge->set_IsSetUp(true);
    m_Drop->SetActive(true);
    m_Drop->transform()->set_localPosition({120.0f, 0.0f, 0.0f});
    // The drop is a child of the meter, so its local 120 lies at 130, 40 in the world. The battery
    // starts 100 above that, at 130, 140, and its z of -800 does not depend on the meter.
    m_Meter->transform()->set_position({10.0f, 40.0f, 5.0f});
    m_Manager->SetMeterFraction(0.5f);
    Step(1.0 / 60.0);
    EXPECT_TRUE(m_Drop->activeSelf()) << "102 has not reached 120";
    // The fill jumps from about 102 to 183.6 and is never at 120 itself, so the drop must be
    // collected for being passed.
    m_Manager->SetMeterFraction(0.9f);
    Step(1.0 / 60.0);
    EXPECT_FALSE(m_Drop->activeSelf());
    Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Existing();
    ASSERT_NE(nullptr, spawner);
    ASSERT_EQ(1u, spawner->SpawnedCount());
    const NuvroEngine::Vector3 at = spawner->m_Spawned[0]->transform()->position();
    EXPECT_FLOAT_EQ(130.0f, at.x);
    EXPECT_FLOAT_EQ(140.0f, at.y) << "the first side's battery starts above the drop";
    EXPECT_FLOAT_EQ(-800.0f, at.z);
}
} // namespace
