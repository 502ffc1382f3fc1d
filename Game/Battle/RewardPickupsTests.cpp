// The reward pickups on the code-built battle: where each flies for either side, the
// boost's level (its own, or the level table's at the battle's average level) and its
// status only while the fight runs, the heal's amount and its silence for a defeated
// figure, the battery's charge by the accessory's state and its silence on the second
// side, the coin's credit through the coin counter, and a heal collected on the loop that
// flies to the roster and heals on arrival.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/HealPickup.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Sprite2D/SpriteCollection.h"

namespace
{
using Game::Battle::BatteryPickup;
using Game::Battle::BattleTuning;
using Game::Battle::BoostPickup;
using Game::Battle::HealPickup;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The arguments of one call of the boost factory, kept so that a test can check what a pickup
// asked for without a real boost.
struct MadeBoost
{
    Game::Battle::ActionManager* manager;
    int32_t count, level;
    float duration;
};
// The factory is a plain function with no fixture to write to, so its calls are gathered here. The
// list outlives a test: SetUp empties it, and each looped case empties it again before counting.
std::vector<MadeBoost> s_MadeBoosts;
// Has the signature BoostPickup expects of a factory. It returns a real, if plain, status, so the
// side's status list can be checked as well; the manager is kept as a bare pointer, for comparison
// only.
Ref<Game::Abilities::StatusEffect> MakeTestBoost(const Ref<Game::Battle::ActionManager>& manager, int32_t count, int32_t level, float duration)
{
    s_MadeBoosts.push_back({manager.Get(), count, level, duration});
    return ScriptRuntime::New<Game::Abilities::TestStatusEffect>(Ref<ScriptRuntime::Object>(manager.Get()));
}

// Builds a running battle with a figure on each side and puts the recording factory in place of
// the installed one. The tests then mostly call FlyTarget or GrantReward directly, which leaves
// the flight out of the result.
class RewardPickupTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        // The status manager is held in statics, so one left by an earlier test must be forgotten
        // before this battle is built.
        Game::Abilities::StatusEffectManager::ResetStatics();
        BuildVisualBattle(2, 2);
        m_FirstActions->SetFigure(m_Battle->m_FirstFigure);
        m_SecondActions->SetFigure(m_Battle->m_SecondFigure);
        // A boost is granted only while the battle is started and not over, so without this the
        // boost tests would record no call.
        m_Battle->m_IsStarted = true;
        s_MadeBoosts.clear();
        // Read before the test factory goes in, since the installed factory is shared by all
        // pickups and TearDown has to put this one back.
        m_PreviousFactory = BoostPickup::InstalledBoostFactory();
        BoostPickup::InstallBoostFactory(&MakeTestBoost);
    }
    void TearDown() override
    {
        BoostPickup::InstallBoostFactory(m_PreviousFactory);
        // A manager exists only if something in the test asked for one. Its object has to join the
        // made objects before the statics are reset, because it is found through them, and before
        // the base TearDown runs.
        if (Game::Abilities::StatusEffectManager* manager = Game::Abilities::StatusEffectManager::Existing())
            m_Made.push_back(manager->gameObject());
        Game::Abilities::StatusEffectManager::ResetStatics();
        BattleVisualsTest::TearDown();
    }
    // A pickup of the kind, its side set and its settings read, not yet out.
    template<typename Pickup>
    Ref<Pickup> Make(bool firstSide)
    {
        // The side is set before the settings are read, and Collect is not called, so the pickup
        // stays where it was made until a test acts on it.
        Ref<Pickup> pickup = Made("pickup")->template AddComponent<Pickup>();
        pickup->FirstSide = firstSide;
        pickup->LoadSettings();
        return pickup;
    }
    // The names of the sounds asked for so far, in order. A request at another volume gets a
    // suffix, so comparing with the plain name checks the volume too, and comparing whole lists
    // also catches a sound played twice.
    std::vector<std::string> SoundNames() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            names.push_back(request.name + (request.volume == 1.0f ? "" : " (not at full volume)"));
        return names;
    }
    // The record of the side's figure on the field, which is the one a heal changes.
    Ref<Game::Figures::FigureStats> Record(bool firstSide)
    {
        return (firstSide ? m_Battle->m_FirstFigure : m_Battle->m_SecondFigure)->Stats();
    }

    BoostPickup::BoostFactory m_PreviousFactory = nullptr;
};

TEST_F(RewardPickupTest, TheBoostLevelIsItsOwnOrTheTablesAtTheAverageLevel)
{
    // Each step is a threshold and the level it gives, and the highest threshold reached decides.
    // At an average of 6 the thresholds 1 and 5 are reached and 9 is not, so the level is 3. With
    // no threshold reached, or no table, it is 1.
    const std::vector<BattleTuning::PickupLevelStep> table = {{1, 2}, {5, 3}, {9, 4}};
    const struct
    {
        // -1 hands the choice to the table, while 0 is a level of its own: the last case expects
        // 0, not the table's 3.
        int32_t boostLevel;
        int32_t teamLevel;
        std::vector<BattleTuning::PickupLevelStep> table;
        int32_t level;
    } cases[] = {
        {3, 6, table, 3},   // its own level ignores the table
        {-1, 6, table, 3},  // 6 is past 5, short of 9
        {-1, 5, table, 3},  // a threshold counts when reached
        {-1, 12, table, 4},
        {-1, 1, table, 2},
        {-1, 0, table, 1},  // below every threshold
        {-1, 6, {}, 1},
        {0, 6, table, 0},
    };
    for (const auto& c : cases)
    {
        s_MadeBoosts.clear();
        m_Tuning->m_PickupLevels = c.table;
        // Each member of both teams gets the same level, so the average is exactly that level and
        // no rounding enters the case.
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (int32_t i = 0; i < team->Count(); ++i)
                (*team.Get())[i]->Level = c.teamLevel;
        // Checked first, so that a change in how the average is taken fails here and not as a
        // puzzling boost level.
        ASSERT_EQ(c.teamLevel, m_Battle->AverageLevel());
        Ref<BoostPickup> boost = Make<BoostPickup>(true);
        boost->boostLevel = c.boostLevel;
        boost->GrantReward();
        ASSERT_EQ(1u, s_MadeBoosts.size()) << c.boostLevel << " at " << c.teamLevel;
        EXPECT_EQ(c.level, s_MadeBoosts[0].level) << c.boostLevel << " at " << c.teamLevel;
    }
}

TEST_F(RewardPickupTest, ABoostGivesItsSideAStatusOfNoTimeLimitOnlyWhileTheFightRuns)
{
    // Both sides run in the same battle, so the second pass also shows that the first side's
    // status did not land in the second side's list: its count is still 1.
    for (bool firstSide : {true, false})
    {
        s_MadeBoosts.clear();
        m_Sounds->m_Requests.clear();
        Ref<BoostPickup> boost = Make<BoostPickup>(firstSide);
        boost->boostLevel = 2;
        boost->GrantReward();
        Ref<Game::Battle::ActionManager> side = firstSide ? m_Battle->FirstSideActions() : m_Battle->SecondSideActions();
        ASSERT_EQ(1u, s_MadeBoosts.size());
        EXPECT_EQ(side.Get(), s_MadeBoosts[0].manager);
        EXPECT_EQ(1, s_MadeBoosts[0].count);
        // -1 is the duration that stands for no time limit.
        EXPECT_EQ(-1.0f, s_MadeBoosts[0].duration);
        ASSERT_EQ(1, side->StatusEffects()->Count()) << "the status is the side's";
        EXPECT_EQ(std::vector<std::string>{BoostPickup::kBoostSound}, SoundNames());
    }

    // The two states outside the fight: not yet started, and started but already over. The second
    // shows that the started flag alone is not enough.
    for (auto [started, over] : {std::pair{false, false}, std::pair{true, true}})
    {
        s_MadeBoosts.clear();
        m_Sounds->m_Requests.clear();
        m_Battle->m_IsStarted = started;
        m_Battle->m_IsOver = over;
        // Granting must do nothing at all here: neither a status is made nor a sound asked for.
        Make<BoostPickup>(true)->GrantReward();
        EXPECT_TRUE(s_MadeBoosts.empty()) << started << over;
        EXPECT_TRUE(m_Sounds->m_Requests.empty()) << started << over;
    }
}

TEST_F(RewardPickupTest, EachKindFliesToItsSidesPartOfTheInterface)
{
    // A frame sprite needs a real definition to have a size, because the boost's target is worked
    // out from the frame's width.
    Sprite2D::SpriteCollection frames("frames", std::vector<std::string>{"atlas0"});
    frames.Add(Sprite2D::SpriteDefinition{"frame", 0, {}, {200, 40}});
    for (bool firstSide : {true, false})
    {
        Ref<Game::Battle::ActionManager> actions = firstSide ? m_Battle->FirstSideActions() : m_Battle->SecondSideActions();
        actions->m_FrameSprite = Made("frame")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        ASSERT_TRUE(actions->m_FrameSprite->Sprite().SetSprite(&frames, 0));
        actions->m_FrameSprite->transform()->set_position({100, 50, 3});
        // Read back from the sprite, not taken as the definition's 200. It must be above 0, or
        // both sides would expect x = 100 and the offsets would go unchecked.
        const float width = actions->m_FrameSprite->Sprite().Size().x;
        ASSERT_GT(width, 0.0f);
        const Vector3 boost = Make<BoostPickup>(firstSide)->FlyTarget();
        // The first side's target lies half a width right of the frame's position, the second
        // side's three eighths left of it. A width of 200 would give 200 and 25.
        EXPECT_FLOAT_EQ(firstSide ? 100 + 0.5f * width : 100 - 0.375f * width, boost.x) << firstSide;
        EXPECT_FLOAT_EQ(50, boost.y);

        Ref<Game::Battle::TeamRoster> roster = firstSide ? Ref<Game::Battle::TeamRoster>(m_FirstRoster) : Ref<Game::Battle::TeamRoster>(m_SecondRoster);
        // The touch item sits on the roster's own object, so the position given to the roster
        // below is the touch item's too.
        roster->m_TouchItem = roster->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
        roster->transform()->set_position({firstSide ? -300.0f : 300.0f, 200, 0});
        EXPECT_FLOAT_EQ(firstSide ? -300.0f : 300.0f, Make<HealPickup>(firstSide)->FlyTarget().x);

        // The battery goes to the gauge's button, which is an object apart from the gauge, so it
        // is the button that gets placed.
        Ref<Game::Battle::AccessoryGauge> gauge = firstSide ? m_Battle->m_FirstGauge : m_Battle->m_SecondGauge;
        gauge->m_Button = Made("gauge button")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // The sides get mirrored positions, so a pickup that took the other side's gauge would
        // show the wrong sign.
        gauge->m_Button->transform()->set_position({firstSide ? -20.0f : 20.0f, -250, 0});
        const Vector3 battery = Make<BatteryPickup>(firstSide)->FlyTarget();
        EXPECT_FLOAT_EQ(firstSide ? -20.0f : 20.0f, battery.x);
        EXPECT_FLOAT_EQ(-250, battery.y);
    }
}

TEST_F(RewardPickupTest, AHealRestoresItsShareOrTheMinimumAndNothingForADefeatedFigure)
{
    const struct
    {
        // The last column is the health afterwards, not the amount added: half of 420 is 210,
        // which on top of 100 gives 310.
        int32_t maximum, health, minimum;
        float share;
        int32_t healed;
    } cases[] = {
        {420, 100, 30, 0.1f, 142},  // ceil(42) beats 30
        {425, 100, 30, 0.1f, 143},  // 42.5 rounds up
        {200, 100, 30, 0.1f, 130},  // 20 is below the minimum
        {420, 400, 30, 0.1f, 420},  // never above the maximum
        {420, 100, 30, 0.5f, 310},
        {420, 0, 30, 0.1f, 0},      // defeated
    };
    for (bool firstSide : {true, false})
        for (const auto& c : cases)
        {
            m_Sounds->m_Requests.clear();
            // The minimum is read from the tuning, so it is set before the heal is made and
            // granted.
            m_Tuning->m_HealMinimumAmount = c.minimum;
            Ref<Game::Figures::FigureStats> record = Record(firstSide);
            (*record->Stats.Get())[Game::Figures::kStatHealth] = c.maximum;
            // The shares are worked out from the bare stat, so nothing else may be adding to the
            // maximum.
            ASSERT_EQ(c.maximum, record->MaxHealth());
            record->CurrentHealth = c.health;
            Ref<HealPickup> heal = Make<HealPickup>(firstSide);
            heal->healShare = c.share;
            heal->GrantReward();
            EXPECT_EQ(c.healed, record->CurrentHealth) << c.maximum << " " << c.health << " " << c.share;
            // The sound depends on the figure being alive, not on the amount: at 400 of 420 only
            // 20 of the 42 fit, and it still plays once.
            if (c.health > 0)
                EXPECT_EQ(std::vector<std::string>{Game::Battle::HealItemButton::kHealSound}, SoundNames());
            else
                EXPECT_TRUE(m_Sounds->m_Requests.empty()) << "a defeated figure's heal plays nothing";
        }
}

TEST_F(RewardPickupTest, ABatteryChargesByTheAccessorysStateAndOnlyTheFirstSideHearsIt)
{
    // Two different amounts, so the resulting charge tells which of them was used.
    m_Tuning->m_BatteryCharge = 20.0f;
    m_Tuning->m_BatteryChargeActive = 35.0f;
    const struct
    {
        bool firstSide, active;
        float charge;
        bool heard;
    } cases[] = {
        {true, false, 20.0f, true},
        {true, true, 35.0f, true},
        {false, false, 20.0f, false},
        {false, true, 35.0f, false},
    };
    for (const auto& c : cases)
    {
        m_Sounds->m_Requests.clear();
        Ref<Game::Battle::AccessoryGauge> gauge = c.firstSide ? m_Battle->m_FirstGauge : m_Battle->m_SecondGauge;
        Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
        // Both limits lie well above 35, so neither cuts the charge being checked.
        item->m_MaxCharge = 100;
        item->m_ChargeCap = 150;
        gauge->m_Item = item;
        gauge->set_IsSetUp(true);
        // Two cases share each gauge. Without going back to 0, the active case could start from
        // the 20 left by the one before it.
        gauge->SetCharge(0.0f);
        gauge->set_IsActive(c.active);
        Make<BatteryPickup>(c.firstSide)->GrantReward();
        EXPECT_FLOAT_EQ(c.charge, gauge->Charge()) << c.firstSide << c.active;
        // The second side's gauge is charged by the same amount, only without a sound.
        EXPECT_EQ(c.heard ? std::vector<std::string>{BatteryPickup::kBatterySound} : std::vector<std::string>{}, SoundNames());
        // The gauges belong to the battle, not to the case, so the active state is taken back
        // before the next one.
        gauge->set_IsActive(false);
    }
}

// A coin flies to the battle's coin counter and credits its worth to the player through
// it, so the counter shows it; the second side's coin credits nobody; without a counter
// the player still gets the coins.
TEST_F(RewardPickupTest, ACoinFliesToTheCoinCounterAndCreditsItsWorthOnlyForTheFirstSide)
{
    using Game::Figures::PlayerData;
    // The player is reached through a shared instance, so the test installs its own and clears it
    // at the end.
    PlayerData::SetInstance(ScriptRuntime::New<PlayerData>());
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<Game::Figures::CurrencyDisplay> counter = Made("coin counter")->AddComponent<Game::Figures::CurrencyDisplay>();
    counter->transform()->set_position({250, 300, 0});
    const struct
    {
        bool firstSide, counter;
        int32_t worth, gained;
    } cases[] = {
        {true, true, 1, 1},
        {true, true, 5, 5},
        {false, true, 5, 0},
        {true, false, 3, 3},
    };
    for (const auto& c : cases)
    {
        m_Battle->m_CoinCounter = c.counter ? counter : nullptr;
        // Coins and the shown amount add up over the cases, so each case compares with the values
        // just before its grant. Over all four the player gains 1 + 5 + 0 + 3 = 9, but the counter
        // only 6, as the last coin has no counter.
        const int32_t coins = player->get_Coins();
        const int32_t shown = counter->shownAmount;
        Ref<Game::Battle::CoinPickup> coin = Make<Game::Battle::CoinPickup>(c.firstSide);
        // With no counter to fly to, the target is the coin's own place, hence -40 and 10 in the
        // checks below.
        coin->transform()->set_position({-40, 10, -175});
        coin->coinValue = c.worth;
        const Vector3 target = coin->FlyTarget();
        // The second side's coin flies to the counter like the first side's; only the credit
        // differs.
        EXPECT_FLOAT_EQ(c.counter ? 250.0f : -40.0f, target.x) << c.firstSide << c.counter;
        EXPECT_FLOAT_EQ(c.counter ? 300.0f : 10.0f, target.y) << c.firstSide << c.counter;
        coin->GrantReward();
        EXPECT_EQ(coins + c.gained, player->get_Coins()) << c.firstSide << c.counter;
        // In the case without a counter this one still exists but the battle does not know it, so
        // its amount must not move.
        EXPECT_EQ(shown + (c.counter ? c.gained : 0), counter->shownAmount) << "the counter shows the credit";
    }
    // Neither the battle nor the shared player may keep what this test made.
    m_Battle->m_CoinCounter = nullptr;
    PlayerData::SetInstance(nullptr);
}

TEST_F(RewardPickupTest, ACollectedHealFliesToTheRosterAndHealsOnArrival)
{
    m_FirstRoster->transform()->set_position({-300, 200, 0});
    Ref<Game::Figures::FigureStats> record = Record(true);
    (*record->Stats.Get())[Game::Figures::kStatHealth] = 420;
    // 100 of 420 leaves room for the whole heal, so the maximum does not cut the result.
    record->CurrentHealth = 100;
    Ref<HealPickup> heal = Make<HealPickup>(true);
    // The roster lies at depth 0, so a flight that took over the target's depth would show in the
    // check of z.
    heal->transform()->set_position({0, 0, -600});
    heal->Collect();
    EXPECT_EQ(100, record->CurrentHealth) << "nothing before it arrives";
    // Covers the wait and the flight, with a hundredth of a second over so that the last step of
    // the flight is surely done.
    StepFor(Game::Battle::BattlePickup::kFlyDelay + Game::Battle::BattlePickup::kFlySeconds + 0.01);
    EXPECT_NEAR(-300.0f, heal->transform()->position().x, 1e-3f);
    EXPECT_EQ(-600.0f, heal->transform()->position().z) << "it keeps its depth";
    // The health is read once the pop and the shrink are over too. The share and the minimum are
    // not set in this test, so the 42 gained rests on the values the pickup and the tuning come
    // with.
    StepFor(Game::Battle::BattlePickup::kPopSeconds + Game::Battle::BattlePickup::kShrinkSeconds + 0.1);
    EXPECT_EQ(142, record->CurrentHealth);
}
} // namespace

// The value an ability hands its field pickup through the base: a heal's share of the
// maximum health, a boost's whole level (its table decides for a value that is no number).
TEST_F(RewardPickupTest, AnAbilitysValueIsTheHealsShareAndTheBoostsLevel)
{
    Ref<Game::Figures::FigureStats> record = Record(true);
    (*record->Stats.Get())[Game::Figures::kStatHealth] = 400;
    record->CurrentHealth = 100;
    m_Tuning->m_HealMinimumAmount = 30;
    // Held as the base type, as an ability holds it, so SetValue must reach the heal's own
    // version.
    Ref<Game::Battle::BattlePickup> heal = Make<HealPickup>(true);
    // A quarter of 400 is 100, above the minimum of 30, so the share decides: 100 + 100 = 200.
    heal->SetValue(0.25f);
    heal->GrantReward();
    EXPECT_EQ(200, record->CurrentHealth) << "a quarter of 400";

    m_Tuning->m_PickupLevels = {{1, 2}, {5, 3}, {9, 4}};
    const struct
    {
        // Both 3 and the not-a-number case end at level 3, the latter because an average of 6
        // reaches the step at 5. The case of 1 tells the two ways apart: the table would give 3
        // there.
        float value;
        int32_t level;
    } cases[] = {
        {3.0f, 3},
        {1.0f, 1},
        {std::nanf(""), 3},  // the table's at the average level
    };
    for (const auto& c : cases)
    {
        s_MadeBoosts.clear();
        // Puts the average at 6, between the steps at 5 and 9.
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (int32_t i = 0; i < team->Count(); ++i)
                (*team.Get())[i]->Level = 6;
        Ref<Game::Battle::BattlePickup> boost = Make<BoostPickup>(true);
        boost->SetValue(c.value);
        boost->GrantReward();
        ASSERT_EQ(1u, s_MadeBoosts.size()) << c.value;
        EXPECT_EQ(c.level, s_MadeBoosts[0].level) << c.value;
    }
}
