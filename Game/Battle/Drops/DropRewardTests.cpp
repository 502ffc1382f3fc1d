// The reward of a drop on the code-built battle: one table of the ten types on the first
// side's figure (what each heals, raises, places or clears, with its sound), the resisted
// freeze that shows its text and stays silent, the batteries spread around the capsule's
// or the figure's point on the overlay through the side's camera, the end-of-frame wait and
// the object's end, and the seeded draw of an online battle that leaves the shared random
// sequence where it was.

#include "Game/Battle/Drops/DropReward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/Drops/DropsTestSupport.h"
#include "Game/Battle/Players/RemoteBattlePlayer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"

namespace
{
using Game::Battle::DropReward;
using Game::Battle::DropStatusRequest;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Collects the level of each boost the test factory makes. It lives outside the fixture because
// the installed factory is a plain function pointer and cannot capture one.
std::vector<int32_t> s_BoostLevels;
// Stands in for the game's boost factory: it records the level it was asked for and returns a bare
// test status made on the given side, ignoring the two unnamed arguments.
Ref<Game::Abilities::StatusEffect> MakeDropTestBoost(const Ref<Game::Battle::ActionManager>& manager, int32_t, int32_t level, float)
{
    s_BoostLevels.push_back(level);
    return ScriptRuntime::New<Game::Abilities::TestStatusEffect>(Ref<ScriptRuntime::Object>(manager.Get()));
}

// Builds a status that belongs to no side yet; the caller adds it to a list. Polarity 1 is what
// the cleanse table calls the first kind and 2 the second. The removable flag is what the "may not
// end" rows switch off.
Ref<Game::Abilities::TestStatusEffect> HeldStatus(int32_t polarity, bool removable)
{
    Ref<Game::Abilities::TestStatusEffect> status = ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
    status->ctor();
    status->m_Polarity = polarity;
    status->m_Removable = removable;
    return status;
}

// Adds to the drops battle what the rewards read: a boost factory, a meter on both sides and a
// full set of drop numbers. The factory and the current battle setup are shared by the whole
// process, so TearDown has to put them back.
class DropRewardTest : public DropsTest
{
protected:
    void SetUp() override
    {
        DropsTest::SetUp();
        s_BoostLevels.clear();
        // Read before the test factory goes in; the other way round, TearDown would install the
        // test factory again and leak it into later tests.
        m_PreviousBoost = Game::Battle::BoostPickup::InstalledBoostFactory();
        Game::Battle::BoostPickup::InstallBoostFactory(&MakeDropTestBoost);
        for (const Ref<Game::Battle::ActionManager>& side : {Ref<Game::Battle::ActionManager>(m_FirstActions.Get()), Ref<Game::Battle::ActionManager>(m_SecondActions.Get())})
        {
            // The table test sets and reads the meter as a fraction, so each side gets a bar and a
            // maximum to work with.
            side->m_MeterBar = side->gameObject()->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
            side->m_MaxMeter = 100.0f;
        }
        // The status values differ from type to type (1.5, 4, 0.25 and 2.5, beside the fixed 3 of
        // types 3 and 4), so a reward that reads another type's field fails the table. The two
        // minimums differ as well, 30 for the heal and 40 for type 7.
        m_Settings->minimumAmount = 30;
        m_Settings->healFraction = 0.1f;
        m_Settings->typeSixCount = 2;
        m_Settings->typeSixValue = 1.5f;
        m_Settings->typeSevenValue = 4.0f;
        m_Settings->typeSevenMinimum = 40;
        m_Settings->typeEightValue = 0.25f;
        m_Settings->typeNineValue = 2.5f;
        m_Settings->typeNineCount = 3;
    }
    void TearDown() override
    {
        Game::Battle::BoostPickup::InstallBoostFactory(m_PreviousBoost);
        // The online test leaves a setup with mode 2 behind; without this reset the tests after it
        // would run as online battles.
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        DropsTest::TearDown();
    }
    Ref<Game::Figures::FigureStats> FirstRecord() { return m_Battle->m_FirstFigure->Stats(); }
    // A reward for the first side's figure, run to its end.
    void Grant(int32_t type, Ref<Game::Battle::DropCapsule> capsule = nullptr, int32_t seed = -1, bool firstSide = true)
    {
        // The reward applies itself at the end of the first step, and the second step gives its
        // object a further frame to be gone before a test looks for live rewards.
        DropReward::Create(type, firstSide ? m_Battle->m_FirstFigure : m_Battle->m_SecondFigure, std::move(capsule), seed);
        Step(1.0 / 60.0);
        Step(1.0 / 60.0);
    }

    Game::Battle::BoostPickup::BoostFactory m_PreviousBoost = nullptr;
};

// Runs nine types one after another on the same battle and checks after each one everything a
// reward could have touched, so a side effect of the wrong type shows up too. Type 5 needs pooled
// batteries and a gauge that is set up, and has a test of its own.
TEST_F(DropRewardTest, EachTypeGivesItsRewardToTheRightSideWithItsSound)
{
    const int32_t maximum = FirstRecord()->MaxHealth();
    // The share of the maximum is rounded down and then raised to the minimum. With a maximum of
    // 1000 the heal is 100; with 200 the share is 20, so the heal is 30 and the type 7 amount 40.
    const int32_t healed = std::max(30, static_cast<int32_t>(std::floor(0.1f * static_cast<float>(maximum))));
    const int32_t regen = std::max(40, static_cast<int32_t>(std::floor(0.1f * static_cast<float>(maximum))));
    Game::Battle::ActionManager* own = m_FirstActions.Get();
    Game::Battle::ActionManager* opposing = m_SecondActions.Get();
    // Of each expected request only count, amount and value are compared; the type comes from the
    // row and the null members are fillers. Type 9 expects three equal requests because its count
    // of 3 is the number of requests made, whereas type 6 passes its count of 2 on inside a single
    // request.
    const struct
    {
        int32_t type;
        const char* sound;
        // The status requests: the side, and per request count, amount and value.
        Game::Battle::ActionManager* side;
        std::vector<DropStatusRequest> requests;
    } cases[] = {
        {0, "DropHeal", nullptr, {}},
        {1, "DropBoost", nullptr, {}},
        {2, "DropMeter", nullptr, {}},
        {3, "DropFreeze", opposing, {{3, nullptr, nullptr, nullptr, 0, 0, 3.0f, nullptr}}},
        {4, "DropCleanse", own, {{4, nullptr, nullptr, nullptr, 0, 0, 3.0f, nullptr}}},
        {6, "", own, {{6, nullptr, nullptr, nullptr, 2, 0, 1.5f, nullptr}}},
        {7, "DropRegen", own, {{7, nullptr, nullptr, nullptr, 0, regen, 4.0f, nullptr}}},
        {8, "DropShatter", opposing, {{8, nullptr, nullptr, nullptr, 0, 0, 0.25f, nullptr}}},
        {9, "DropLock", opposing, {{9, nullptr, nullptr, nullptr, 0, 0, 2.5f, nullptr}, {9, nullptr, nullptr, nullptr, 0, 0, 2.5f, nullptr}, {9, nullptr, nullptr, nullptr, 0, 0, 2.5f, nullptr}}},
    };
    for (const auto& c : cases)
    {
        // The cases share one battle and its recorders, so what the previous type left has to go
        // before the next one is granted.
        m_Effects.requests.clear();
        m_Sounds->m_Requests.clear();
        s_BoostLevels.clear();
        // A health of 1 leaves room for the heal to show, and every other type has to leave it at
        // exactly 1.
        FirstRecord()->CurrentHealth = 1;
        // From 0.2 the meter reward's raise of 0.3 gives 0.5, well short of a full bar that could
        // hide part of it.
        m_FirstActions->SetMeterFraction(0.2f);
        Grant(c.type);
        // The heal stops at the maximum: with a maximum of 1000 the figure ends at 101, but with a
        // maximum of 20 the raised heal of 30 would end at 20 and not at 31.
        EXPECT_EQ(c.type == 0 ? std::min(maximum, 1 + healed) : 1, FirstRecord()->CurrentHealth) << c.type;
        // The meter goes on filling by itself over the two frames.
        EXPECT_NEAR(c.type == 2 ? 0.5f : 0.2f, m_FirstActions->MeterFraction(), 0.02f) << c.type;
        // With no steps in the table LookupByLevel falls back to (1, 1), and its value of 1 is the
        // level the factory receives. The other types must not reach the factory at all.
        EXPECT_EQ(c.type == 1 ? std::vector<int32_t>{1} : std::vector<int32_t>{}, s_BoostLevels) << "an empty level table boosts to level 1";
        ASSERT_EQ(c.requests.size(), m_Effects.requests.size()) << c.type;
        for (size_t i = 0; i < c.requests.size(); ++i)
        {
            const DropStatusRequest& made = m_Effects.requests[i];
            EXPECT_EQ(c.type, made.dropType);
            EXPECT_EQ(c.side, made.side.Get()) << c.type;
            EXPECT_EQ(c.requests[i].count, made.count) << c.type;
            EXPECT_EQ(c.requests[i].amount, made.amount) << c.type;
            EXPECT_FLOAT_EQ(c.requests[i].value, made.value) << c.type;
        }
        // The whole list is compared, so a sound played twice or an additional one fails as well
        // as a missing one.
        EXPECT_EQ(c.sound[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.sound}, PlayedSounds()) << c.type;
    }
    EXPECT_TRUE(Live<DropReward>().empty()) << "every reward destroys its object";
}

// Grants the same freeze at the two ends of the resistance: 0 has to let it through and 1 has to
// stop it. The first pass also checks that the request carries the roster of the side being
// frozen, not that of the side that earned the drop.
TEST_F(DropRewardTest, TheFreezeGoesOnTheOpposingSideWithItsRosterUnlessResisted)
{
    for (float resistance : {0.0f, 1.0f})
    {
        m_Effects.requests.clear();
        m_Sounds->m_Requests.clear();
        m_Effects.resistance = resistance;
        Grant(3);
        if (resistance == 0.0f)
        {
            ASSERT_EQ(1u, m_Effects.requests.size());
            EXPECT_EQ(m_SecondRoster.Get(), m_Effects.requests[0].roster.Get());
            EXPECT_EQ(std::vector<std::string>{"DropFreeze"}, PlayedSounds());
        }
        else
        {
            EXPECT_TRUE(m_Effects.requests.empty()) << "resisted, nothing is placed";
            EXPECT_TRUE(PlayedSounds().empty()) << "a resisted freeze plays no sound";
        }
    }
}

// Places one status per rule before a single cleanse, so the test also shows that the reward sorts
// them correctly when they lie side by side in the same lists.
TEST_F(DropRewardTest, TheCleanseEndsTheOwnSidesSecondKindAndTheOpposingSidesFirstKind)
{
    // Generic because the side's list and the figure record's list are reached through different
    // types. The returned reference lets the test read IsEnded afterwards, whatever the cleanse
    // does to the list.
    auto place = [](const auto& holder, int32_t polarity, bool removable) {
        Ref<Game::Abilities::TestStatusEffect> status = HeldStatus(polarity, removable);
        holder->Add(status);
        return status;
    };
    const Ref<Game::Battle::ActionManager::StatusList>& ownSide = m_FirstActions->StatusEffects();
    const Ref<Game::Battle::ActionManager::StatusList>& opposingSide = m_SecondActions->StatusEffects();
    const auto& ownRecord = FirstRecord()->Statuses;
    const auto& opposingRecord = m_Battle->m_SecondFigure->Stats()->Statuses;
    // The own figure's record is the exception among the four lists: a second kind there ends even
    // when it is marked as not removable, while the other three lists respect the mark.
    const struct
    {
        Ref<Game::Abilities::TestStatusEffect> status;
        bool ends;
        const char* what;
    } cases[] = {
        {place(ownSide, 2, true), true, "own side, second kind"},
        {place(ownSide, 2, false), false, "own side, second kind that may not end"},
        {place(ownSide, 1, true), false, "own side, first kind"},
        {place(ownRecord, 2, false), true, "own figure, every second kind"},
        {place(opposingSide, 1, true), true, "opposing side, first kind"},
        {place(opposingSide, 2, true), false, "opposing side, second kind"},
        {place(opposingRecord, 1, true), true, "opposing figure, first kind"},
        {place(opposingRecord, 1, false), false, "opposing figure, first kind that may not end"},
    };
    Grant(4);
    for (const auto& c : cases)
        EXPECT_EQ(c.ends, c.status->IsEnded) << c.what;
}

// Uses the same point for both sides, given once by a capsule and once by the figure's drop
// anchor, so the difference in the results comes from the side's camera alone.
TEST_F(DropRewardTest, BatteriesSpreadAroundTheirPointOnTheOverlayThroughTheSidesCamera)
{
    m_Settings->batteryCount = 3;
    // Batteries that do not fly out stay where they were spawned.
    AddPooled<Game::Battle::BatteryPickup>("BatteryPickup", 6, [](const Ref<Game::Battle::BatteryPickup>& battery) {
        battery->LaunchX = 0.0f;
        battery->LaunchYMin = battery->LaunchYMax = 0.0f;
    });
    // Both gauges must be set up before the grants, since the reward spawns nothing for a side
    // whose gauge is not; the end of this test relies on exactly that.
    m_FirstGauge->set_IsSetUp(true);
    m_SecondGauge->set_IsSetUp(true);
    Ref<Game::Battle::DropCapsule> capsule = Made("capsule")->AddComponent<Game::Battle::DropCapsule>();
    capsule->transform()->set_position(Vector3{100.0f, 200.0f, 0.0f});
    // The second case passes no capsule, so the reward has to take its point from this anchor.
    m_Battle->m_SecondFigure->m_DropAnchor = Made("dropAnchor")->transform();
    m_Battle->m_SecondFigure->m_DropAnchor->set_position(Vector3{100.0f, 200.0f, 0.0f});
    // Three batteries stand 60 apart and centred on the point, at offsets of -60, 0 and 60. Around
    // 100 that gives 40, 100 and 160, and around 1100 it gives 1040, 1100 and 1160.
    const struct
    {
        bool firstSide;
        Ref<Game::Battle::DropCapsule> capsule;
        float xs[3];
    } cases[] = {
        {true, capsule, {40.0f, 100.0f, 160.0f}},
        // The second side's camera puts the same point 1000 further right.
        {false, nullptr, {1040.0f, 1100.0f, 1160.0f}},
    };
    for (const auto& c : cases)
    {
        // The spawner's list still holds the batteries of the case before, which would spoil the
        // count of three.
        Game::Battle::TokenSpawner::Instance()->m_Spawned.clear();
        m_Sounds->m_Requests.clear();
        Grant(5, c.capsule, -1, c.firstSide);
        const auto& spawned = Game::Battle::TokenSpawner::Instance()->m_Spawned;
        ASSERT_EQ(3u, spawned.size()) << c.firstSide;
        for (size_t i = 0; i < 3; ++i)
        {
            const Vector3 at = spawned[i]->transform()->position();
            EXPECT_FLOAT_EQ(c.xs[i], at.x) << c.firstSide << " battery " << i;
            // The height is random, so only its range is checked: up to 50 either side of the
            // point's 200, with the upper end left out.
            EXPECT_GE(at.y, 150.0f);
            EXPECT_LT(at.y, 250.0f);
            EXPECT_FLOAT_EQ(-800.0f, at.z);
            EXPECT_EQ(c.firstSide, spawned[i]->GetComponent<Game::Battle::BatteryPickup>()->FirstSide);
        }
        // The batteries may play their own drop sound, any number of times. The comparison
        // therefore builds a list of the same length filled with that one name, which rules out
        // any other sound.
        EXPECT_TRUE(PlayedSounds().empty() || PlayedSounds() == std::vector<std::string>(PlayedSounds().size(), "DropTokenDrop"))
            << "the batteries' own reward plays no drop sound";
    }
    // A side whose gauge is not set up gets none.
    m_SecondGauge->set_IsSetUp(false);
    Game::Battle::TokenSpawner::Instance()->m_Spawned.clear();
    Grant(5, nullptr, -1, false);
    EXPECT_TRUE(Game::Battle::TokenSpawner::Instance()->m_Spawned.empty());
}

// Splits the grant that the other tests run in one go, to show that creating a reward has no
// effect until the frame has ended.
TEST_F(DropRewardTest, TheRewardWaitsForTheEndOfTheFrameAndWithoutSettingsGivesNothing)
{
    m_Effects.requests.clear();
    DropReward::Create(9, m_Battle->m_FirstFigure, nullptr, -1);
    EXPECT_TRUE(m_Effects.requests.empty()) << "nothing before the frame ends";
    // One step is enough for the application itself; the three requests are the three that
    // typeNineCount asks for.
    Step(1.0 / 60.0);
    EXPECT_EQ(3u, m_Effects.requests.size());

    // From here a read of the settings finds none. The log capture below must be in place before
    // the grant, or the message would be missed.
    Game::Battle::DropsTesting::CurrentTestSettings() = nullptr;
    m_Effects.requests.clear();
    LogCapture log;
    Grant(9);
    EXPECT_TRUE(m_Effects.requests.empty());
    EXPECT_TRUE(log.Contains(DropReward::kNoSettingsText));
    EXPECT_TRUE(Live<DropReward>().empty());
}

// Grants the same seeded reward under two different shared states. Equal heights show that the
// draw ignores the shared state, and the unchanged next value shows that the reward leaves it as
// it was.
TEST_F(DropRewardTest, OnlineASeededRewardDrawsFromItsSeedAndPutsTheSharedSequenceBack)
{
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
    // Mode 2 marks the online battle; the seed of a reward counts in such a battle.
    setup->m_Mode = 2;
    Game::Battle::BattleManager::SetCurrentSetup(setup);
    // One battery is enough, as its random height is the part that depends on the draw.
    m_Settings->batteryCount = 1;
    AddPooled<Game::Battle::BatteryPickup>("BatteryPickup", 4, [](const Ref<Game::Battle::BatteryPickup>& battery) {
        battery->LaunchX = 0.0f;
        battery->LaunchYMin = battery->LaunchYMax = 0.0f;
    });
    m_FirstGauge->set_IsSetUp(true);
    Ref<Game::Battle::DropCapsule> capsule = Made("capsule")->AddComponent<Game::Battle::DropCapsule>();

    std::vector<float> heights;
    for (int32_t sharedSeed : {5, 6})
    {
        NuvroEngine::Random::InitState(sharedSeed);
        // Finds out what the shared sequence would give next without a reward. Doing so uses up
        // that value, which is why the sequence is seeded again before the grant.
        const float expectedNext = [&] {
            NuvroEngine::Random::InitState(sharedSeed);
            return NuvroEngine::Random::value();
        }();
        NuvroEngine::Random::InitState(sharedSeed);
        Game::Battle::TokenSpawner::Instance()->m_Spawned.clear();
        Grant(5, capsule, 77);
        ASSERT_EQ(1u, Game::Battle::TokenSpawner::Instance()->m_Spawned.size());
        heights.push_back(Game::Battle::TokenSpawner::Instance()->m_Spawned[0]->transform()->position().y);
        // Had the reward drawn from the shared sequence, or left its own seed in place, this value
        // would be a different one.
        EXPECT_FLOAT_EQ(expectedNext, NuvroEngine::Random::value()) << "the shared sequence has not moved";
    }
    EXPECT_FLOAT_EQ(heights[0], heights[1]) << "the jitter comes from the seed, whatever the shared state";
}
} // namespace

namespace
{
// The peer's figure is the second one on this machine. Type 8 lands on the side opposing its
// owner, so a replay applied to the wrong figure would show up as a request for the second side.
TEST_F(DropRewardTest, ThePeersReplayedDropIsAppliedToTheSecondFigure)
{
    Ref<Game::Battle::RemoteBattlePlayer> player = Made("remote")->AddComponent<Game::Battle::RemoteBattlePlayer>();
    m_Effects.requests.clear();
    player->ReplayDrop(8, -1);
    Step(1.0 / 60.0);
    Step(1.0 / 60.0);
    ASSERT_EQ(1u, m_Effects.requests.size());
    EXPECT_EQ(8, m_Effects.requests[0].dropType);
    EXPECT_EQ(m_FirstActions.Get(), m_Effects.requests[0].side.Get()) << "the second figure's opposing side";
}
} // namespace
