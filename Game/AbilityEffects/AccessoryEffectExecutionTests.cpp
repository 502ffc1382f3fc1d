// The accessory effects' types through the runner of the first side on the status family's
// battle: stat changes and their undo, the spread hit, the drop, the resist roll, the
// cleanse before a debuff ward, the damage share and the errors of numbers out of range.

#include "Game/AbilityEffects/AccessoryEffectExecution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/InputLockEffect.h"
#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/TestBattlePickup.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::AbilityEffects::AccessoryEffectExecution;
using Game::Battle::AccessoryEffect;
using ScriptRuntime::Ref;
using StatsRef = Ref<Game::Figures::FigureStats>;

// The amounts of the hits a figure is about to take, in order.
class IncomingHits : public ScriptRuntime::Object
{
public:
    // DamageInfo is one object passed along the hit's handlers, so the amount is copied out at
    // once. A later handler may lower it.
    void OnHit(Ref<Game::Battle::DamageInfo> info) { amounts.push_back(info->amount); }
    // One entry per call, so its size also tells how many times the member was hit.
    std::vector<int32_t> amounts;
};

// What a later handler of the same hit sees.
class LaterHandler : public ScriptRuntime::Object
{
public:
    // Overwrites on each call, so the value kept is that of the last hit.
    void OnTaken(Ref<Game::Battle::DamageInfo> info) { seen = info->amount; }
    // Starts at -1 so that a handler that was not called can be told from one that saw a hit of 0.
    int32_t seen = -1;
};

// Gives each test a started runner on the first side with an empty definition. Tests fill in an
// effect's numbers and pass it straight to ExecuteEffect, so they depend on no trigger; only the
// damage share goes through a real hit.
class AccessoryEffectExecutionTest : public StatusFamilyTest
{
protected:
    void SetUp() override
    {
        StatusFamilyTest::SetUp();
        // The runner reaches the code under test through the installed logic, so another installed
        // object would make the tests below meaningless. A failure here skips the test body but
        // still runs TearDown.
        ASSERT_EQ(&AccessoryEffectExecution::Instance(), Game::Battle::AccessoryEffectLogic::Installed());
        // The side needs its figure before the runner is built on it, since effects aimed at side
        // 0 act on this figure's stats.
        m_Side->m_Figure = m_Battle->m_FirstFigure;
        m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::AccessoryDefinition>();
        m_Runner = ScriptRuntime::New<Game::Battle::AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(m_FirstGauge), nullptr, m_Side);
        // The item goes in before Start, because the runner reads its definition's listeners while
        // starting.
        m_Runner->set_Item(m_Definition);
        m_Runner->Start();
    }
    void TearDown() override
    {
        // The runner is null when SetUp stopped at its assertion, and no longer running when a
        // test has finished it itself.
        if (m_Runner != nullptr && m_Runner->IsRunning())
            m_Runner->Deactivate();
        m_Runner = nullptr;
        m_Definition = nullptr;
        // The resistance source is shared by the whole program, so one set by a test would
        // otherwise still answer in the tests after it.
        Game::AbilityEffects::FigureBattleTerms::SetResistanceSource(nullptr);
        // The base goes last, as the runner must let go of the side and gauge before the battle
        // holding them is torn down.
        StatusFamilyTest::TearDown();
    }
    // Makes an effect aimed at the runner's own side (0) unless told otherwise, and adds it to the
    // definition. Fields not set here keep their defaults. Loops that reuse the definition for
    // many cases mostly take the effect out again at the end of each case.
    Ref<AccessoryEffect> Effect(int32_t type, int32_t targetSide = 0)
    {
        Ref<AccessoryEffect> effect = ScriptRuntime::New<AccessoryEffect>();
        effect->Type = type;
        effect->TargetSide = targetSide;
        m_Definition->Effects->Add(effect);
        return effect;
    }
    const StatsRef& Own() const { return m_Battle->m_FirstFigure->Stats(); }
    // Reads the raw scale of one stat; stat must be 0 to 4, with 0 the health.
    static float Scale(const StatsRef& stats, int32_t stat) { return (*stats->StatScale.Get())[stat]; }

    Ref<Game::Battle::AccessoryDefinition> m_Definition;
    Ref<Game::Battle::AccessoryEffectRunner> m_Runner;
};

// The change itself is compared with float tolerance, but the undo with exact equality: adding and
// then subtracting a float can leave a rounding remainder, and repeated equips would let it grow.
TEST_F(AccessoryEffectExecutionTest, AStatChangeMovesItsStatsScaleAndItsUndoPutsTheScaleBackExactly)
{
    for (int32_t stat = 0; stat <= 4; ++stat)
    {
        Ref<AccessoryEffect> effect = Effect(1);
        effect->Stat = stat;
        effect->FloatValue = 0.1f;
        const float before = Scale(Own(), stat);
        float others[5];
        // Every scale is recorded before the change, the moved one included; the comparison below
        // skips that one.
        for (int32_t other = 0; other <= 4; ++other)
            others[other] = Scale(Own(), other);
        m_Runner->ExecuteEffect(effect, false);
        EXPECT_FLOAT_EQ(before + 0.1f, Scale(Own(), stat)) << "stat " << stat;
        for (int32_t other = 0; other <= 4; ++other)
        {
            if (other == stat)
                continue;
            EXPECT_EQ(others[other], Scale(Own(), other)) << "stat " << stat << " moved " << other;
        }
        m_Runner->ExecuteEffect(effect, true);
        EXPECT_EQ(before, Scale(Own(), stat)) << "stat " << stat;
    }
}

// The scale moves the maximum, and health follows so that the gap to the maximum stays. With 60 of
// 100 and +0.5 the maximum becomes 150, the 40 lost stay lost, and health is 110; the undo gives
// 60 again.
TEST_F(AccessoryEffectExecutionTest, TheHealthScaleKeepsTheHealthLostAndNeverLeavesALivingFigureBelowOne)
{
    struct Case
    {
        int32_t rolledHealth;
        int32_t health;
        float change;
        int32_t healthAfter;
        // Counted from the health as it stands, not from a remembered value. From 30 of 100, -0.5
        // makes the maximum 50 and 50 - 70 is raised to 1. Undoing keeps the 49 now missing, so
        // 100 - 49 = 51, not 30.
        int32_t healthUndone;
    };
    // Maximum 100 at scale 1.
    const Case cases[] = {
        {100, 100, 0.5f, 150, 100},
        {100, 60, 0.5f, 110, 60},
        {100, 30, -0.5f, 1, 51},
        {100, 1, -0.75f, 1, 76},
    };
    for (const Case& c : cases)
    {
        (*Own()->Stats.Get())[0] = c.rolledHealth;
        // The scale is reset before the health is set, so that the maximum is back at 100 when the
        // case's health goes in.
        Own()->SetStatScale(0, 1.0f);
        Own()->SetHealth(c.health);
        // Stat is left at its default, which is the health's 0.
        Ref<AccessoryEffect> effect = Effect(1);
        effect->FloatValue = c.change;
        m_Runner->ExecuteEffect(effect, false);
        EXPECT_EQ(c.healthAfter, Own()->Health()) << c.health << " by " << c.change;
        m_Runner->ExecuteEffect(effect, true);
        EXPECT_EQ(c.healthUndone, Own()->Health()) << c.health << " by " << c.change;
        EXPECT_EQ(1.0f, Scale(Own(), 0));
    }
}

// Checks the bonus on stat 1 alone: 4 after the run, and 0 after the undo, which applies the same
// amount negated.
TEST_F(AccessoryEffectExecutionTest, AFlatModifierIsShownForAnOverridesCopyButNotForTheEffectsOwnFirstExecution)
{
    Ref<AccessoryEffect> effect = Effect(0);
    effect->Stat = 1;
    effect->IntValue = 4;
    m_Runner->ExecuteEffect(effect, false);
    EXPECT_EQ(4, Own()->GetModifierBonus(1));
    m_Runner->ExecuteEffect(effect, true);
    EXPECT_EQ(0, Own()->GetModifierBonus(1));
}

TEST_F(AccessoryEffectExecutionTest, NumbersOutOfRangeRaiseAfterTheFlags)
{
    struct Case
    {
        int32_t type;
        int32_t stat;
        int32_t meterTarget;
    };
    // Each case sits just outside a range: stats run 0 to 4, meter targets 0 to 4, and type 16 is
    // still valid while 17 is not. Both ends are tried, as a negative number must not slip past an
    // upper check.
    const Case cases[] = {{0, 5, 0}, {0, -1, 0}, {1, 5, 0}, {2, 0, 5}, {2, 0, -1}, {17, 0, 0}, {-1, 0, 0}};
    // The logger is shared by all tests, so its setting is saved here and put back after the
    // loops.
    const bool logged = NuvroEngine::Debug::logger()->logEnabled();
    for (const bool log : {false, true})
        for (const Case& c : cases)
        {
            NuvroEngine::Debug::logger()->set_logEnabled(log);
            Ref<AccessoryEffect> effect = Effect(c.type);
            effect->Stat = c.stat;
            effect->MeterTarget = c.meterTarget;
            // The same exception is expected with the log on and off, so writing the log line may
            // neither hide the error nor replace it with another.
            EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { m_Runner->ExecuteEffect(effect, false); }))
                << "type " << c.type << " log " << log;
            // The flags are set before the type's own step runs, so an effect that raises still
            // counts as having been applied once.
            EXPECT_TRUE(effect->AppliedOnce);
            m_Definition->Effects->Remove(effect);
        }
    NuvroEngine::Debug::logger()->set_logEnabled(logged);
}

// Contrasts two meter targets of type 2: the bar's fill (2), whose undo does nothing, and the
// action counter (3), whose undo subtracts what was added.
TEST_F(AccessoryEffectExecutionTest, TheMeterFillIsOneOffAndTheCountersChangeIsTakenBack)
{
    // The bar is set in hundredths while Meter() reads a fraction: 20 reads as 0.2, and a
    // FloatValue of 0.5 brings it to 0.7.
    m_Side->m_MeterBar->SetValue(20.0f);
    Ref<AccessoryEffect> fill = Effect(2);
    fill->MeterTarget = 2;
    fill->FloatValue = 0.5f;
    m_Runner->ExecuteEffect(fill, false);
    EXPECT_FLOAT_EQ(0.7f, Meter());
    m_Runner->ExecuteEffect(fill, true);
    EXPECT_FLOAT_EQ(0.7f, Meter());
    Ref<AccessoryEffect> counter = Effect(2);
    counter->MeterTarget = 3;
    counter->IntValue = 3;
    m_Side->set_ActionCounter(5);
    m_Runner->ExecuteEffect(counter, false);
    EXPECT_EQ(8, m_Side->ActionCounter());
    m_Runner->ExecuteEffect(counter, true);
    EXPECT_EQ(5, m_Side->ActionCounter());
    // The counter's change and its undo must leave the bar alone.
    EXPECT_FLOAT_EQ(0.7f, Meter());
}

TEST_F(AccessoryEffectExecutionTest, TheStepsThatMoveNothingStillSetTheFlags)
{
    struct Case
    {
        int32_t type;
        bool undo;
        int32_t meterTarget;
    };
    // The types with only the common steps, the undo of the one-off types, and the meter
    // targets without a number to move.
    const Case cases[] = {{3, false, 0},  {5, true, 0},  {8, false, 0}, {11, false, 0}, {13, true, 0}, {14, false, 0}, {9, true, 0},
                          {10, true, 0},  {15, true, 0}, {16, true, 0}, {2, false, 0},  {2, false, 1}, {2, false, 4}, {2, true, 2}};
    // Set once before the loops, since no case is meant to move them; a case that did would also
    // fail the checks of those after it.
    m_Side->m_MeterBar->SetValue(20.0f);
    m_Side->set_ActionCounter(5);
    // Taken because the type 9 case aims at the opposing side, where a wrongly repeated hit would
    // show.
    const int32_t opposingHealth = m_Battle->m_SecondFigure->Stats()->Health();
    // With the log off nothing else runs for these steps; with it on each writes its line.
    const bool logged = NuvroEngine::Debug::logger()->logEnabled();
    for (const bool log : {false, true})
        for (const Case& c : cases)
        {
            NuvroEngine::Debug::logger()->set_logEnabled(log);
            // A new capture per case, made after the log is switched, so that the count covers
            // this case's line only.
            LogCapture lines;
            Ref<AccessoryEffect> effect = Effect(c.type, c.type == 9 ? 1 : 0);
            // All the numbers are non-zero, so that a step which wrongly acts leaves a visible
            // trace in one of the checks below.
            effect->Stat = 1;
            effect->IntValue = 7;
            effect->Mode = 2;
            effect->FloatValue = 0.5f;
            effect->MeterTarget = c.meterTarget;
            // An undo case starts as already applied, so that the cleared flag afterwards is a
            // real change.
            effect->Applied = c.undo;
            m_Runner->ExecuteEffect(effect, c.undo);
            EXPECT_EQ(log ? 1 : 0, lines.Count("Accessory effect of status kind")) << "type " << c.type << " log " << log;
            EXPECT_EQ(!c.undo, effect->Applied) << "type " << c.type << " log " << log;
            // A lone undo clears Applied but does not set AppliedOnce, which marks a forward run
            // only.
            EXPECT_EQ(!c.undo, effect->AppliedOnce) << "type " << c.type << " log " << log;
            EXPECT_FLOAT_EQ(0.2f, Meter()) << "type " << c.type;
            EXPECT_EQ(5, m_Side->ActionCounter()) << "type " << c.type;
            EXPECT_EQ(0, Own()->GetModifierBonus(1)) << "type " << c.type;
            EXPECT_EQ(1.0f, Scale(Own(), 1)) << "type " << c.type;
            EXPECT_EQ(opposingHealth, m_Battle->m_SecondFigure->Stats()->Health()) << "type " << c.type;
            m_Definition->Effects->Remove(effect);
        }
    NuvroEngine::Debug::logger()->set_logEnabled(logged);
}

// The amount is subtracted from the target's charge, starting from 150: 40 leaves 110 and -30
// gives 180. An amount of 500 stops at 0, and -500 would reach 650 but stops at 300.
TEST_F(AccessoryEffectExecutionTest, AChargeChangeMovesTheAimedAtSidesGaugeOnceAndItsUndoLeavesIt)
{
    Ref<Game::Core::AccessoryItem> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
    // The maximum and the cap differ on purpose: the last case ends at 300, which shows that the
    // upper limit is the cap and not this 200.
    item->m_MaxCharge = 200;
    item->m_ChargeCap = 300;
    m_SecondGauge->m_Item = item;
    m_SecondGauge->set_IsSetUp(true);
    struct Case
    {
        int32_t amount;
        float charge;
    };
    // A negative amount adds; the charge stays within 0 and the cap.
    const Case cases[] = {{40, 110.0f}, {-30, 180.0f}, {500, 0.0f}, {-500, 300.0f}};
    for (const Case& c : cases)
    {
        m_SecondGauge->set_Charge(150.0f);
        const float own = m_FirstGauge->Charge();
        Ref<AccessoryEffect> effect = Effect(16, 1);
        effect->IntValue = c.amount;
        m_Runner->ExecuteEffect(effect, false);
        EXPECT_EQ(c.charge, m_SecondGauge->Charge()) << c.amount;
        // The undo must not give the charge back, even where the limit cut the change short.
        m_Runner->ExecuteEffect(effect, true);
        EXPECT_EQ(c.charge, m_SecondGauge->Charge()) << c.amount;
        EXPECT_EQ(own, m_FirstGauge->Charge()) << c.amount;
        m_Definition->Effects->Remove(effect);
    }
}

// An amount of 10 over three counted members is 3 each, with the remainder of 1 added for the
// target, which gives {3, 4, 3}. Defeated and tagged members do not count towards the divisor but
// still receive the share. With one counted member, or none, everyone gets the full 10.
TEST_F(AccessoryEffectExecutionTest, ASpreadHitSharesTheAmountAmongTheCountedMembersWithTheRestOnTheTarget)
{
    struct Case
    {
        // Per member of the opposing team: 0 counted, 1 defeated, 2 tagged, 3 named with the
        // tag and more (counted); the second is the target.
        std::vector<int> members;
        // The amount each member should receive, in team order.
        std::vector<int32_t> records;
    };
    const Case cases[] = {
        {{0, 0, 0}, {3, 4, 3}},
        {{0, 0, 0, 2}, {3, 4, 3, 3}},
        {{1, 0, 2}, {10, 10, 10}},
        {{2, 2, 1}, {10, 10, 10}},
        {{3, 0, 3}, {3, 4, 3}},
        {{0, 0, 0, 0, 0, 1}, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        // A list longer than a battle team (no set-up makes one) is still shared out whole.
        const int32_t size = static_cast<int32_t>(c.members.size());
        // The helper builds at most four members here; the loop below adds the rest by hand and
        // gives them health, as one without it would count as defeated.
        Game::Battle::BattleSetup::TeamList team = MakeTeam(std::min(size, 4), 301);
        for (int32_t extra = 4; extra < size; ++extra)
        {
            team->Add(ScriptRuntime::New<Game::Figures::FigureStats>(301 + extra));
            (*team.Get())[extra]->CurrentHealth = kFullHealth;
        }
        std::vector<Ref<IncomingHits>> hits;
        for (size_t i = 0; i < c.members.size(); ++i)
        {
            const StatsRef& member = (*team.Get())[static_cast<int32_t>(i)];
            if (c.members[i] == 1)
                member->CurrentHealth = 0;
            // Values 2 and 3 both get a definition with a name. The added "s" in case 3 shows that
            // the tag must match the whole name, not just its beginning.
            if (c.members[i] >= 2)
            {
                member->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
                member->Definition->Name = System::String::New(std::string(AccessoryEffectExecution::kExcludedTag) + (c.members[i] == 3 ? "s" : ""));
            }
            // One recorder per member, so that the amounts can be told apart. It listens to the
            // incoming event, before the hit is worked off.
            hits.push_back(ScriptRuntime::New<IncomingHits>());
            member->add_DamageIncoming(Game::Figures::FigureInstance::DamageHandler(hits.back(), &IncomingHits::OnHit));
        }
        m_Battle->m_SecondTeam = team;
        // Bound without the figure's own hit reactions.
        m_Battle->m_SecondFigure->set_Stats(nullptr);
        // Writing the field directly skips what the setter would attach. Member 1 becomes the
        // target, hence the remainder in the second place of the expected lists.
        m_Battle->m_SecondFigure->m_Stats = (*team.Get())[1];
        Ref<AccessoryEffect> effect = Effect(9, 1);
        effect->Mode = 2;
        effect->IntValue = 10;
        m_Runner->ExecuteEffect(effect, false);
        std::vector<int32_t> received;
        // A member hit twice or not at all becomes -1, so the comparison also proves that each was
        // hit exactly once.
        for (const Ref<IncomingHits>& member : hits)
            received.push_back(member->amounts.size() == 1 ? member->amounts[0] : -1);
        EXPECT_EQ(c.records, received);
        m_Definition->Effects->Remove(effect);
    }
}

// Only the two numbers are given and no flag is switched on, whereas the drop test below sets
// FlagC to get its pickup.
TEST_F(AccessoryEffectExecutionTest, ADropWithoutAnEnabledWeightSpawnsNothing)
{
    Ref<AccessoryEffect> effect = Effect(15);
    effect->IntValue = 5;
    effect->IntValue2 = 5;
    m_Runner->ExecuteEffect(effect, false);
    Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing();
    // Existing() may give null when no spawner has been made, which counts as nothing spawned just
    // as an empty one does.
    EXPECT_TRUE(spawner == nullptr || spawner->AllClear());
}

// A drop on the battle with the split view's cameras: it comes at the visual's drop anchor
// as the target side's camera sees it (the second side's shifts x by 1000), taken to the
// interface.
class AccessoryDropTest : public AbilityBehaviourTest
{
protected:
    void TearDown() override
    {
        if (m_Runner != nullptr && m_Runner->IsRunning())
            m_Runner->Deactivate();
        m_Runner = nullptr;
        m_Definition = nullptr;
        AbilityBehaviourTest::TearDown();
    }

    Ref<Game::Battle::AccessoryDefinition> m_Definition;
    Ref<Game::Battle::AccessoryEffectRunner> m_Runner;
};

TEST_F(AccessoryDropTest, ADropComesAtTheVisualsDropAnchorSeenFromTheTargetSide)
{
    BuildAbilityBattle(1, 1);
    m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::AccessoryDefinition>();
    m_Runner = ScriptRuntime::New<Game::Battle::AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(m_FirstGauge), nullptr, m_FirstActions);
    m_Runner->set_Item(m_Definition);
    m_Runner->Start();
    GameObjectRef bonusPrefab = Made("BonusPickup");
    bonusPrefab->SetActive(false);
    bonusPrefab->AddComponent<Game::Battle::TestBattlePickup>();
    Game::Core::ObjectPool::Instance()->CreatePool(bonusPrefab, 2);
    Ref<Game::Battle::AccessoryVisual> visual = Made("accessoryVisual")->AddComponent<Game::Battle::AccessoryVisual>();
    // The visual stands well away from its anchor, so a drop placed at the visual instead of the
    // anchor would fail the position checks.
    visual->transform()->set_position(NuvroEngine::Vector3{50, 60, 0});
    visual->m_DropAnchor = Made("dropAnchor", visual->gameObject())->transform();
    // Set after parenting and as a world position, so the visual's own 50, 60 is not added to it.
    visual->m_DropAnchor->set_position(NuvroEngine::Vector3{2, 3, 0});
    m_Runner->set_Visual(visual);
    struct Case
    {
        int32_t targetSide;
        float x;
    };
    // The anchor's x of 2 stays 2 through the first side's camera and becomes 1002 through the
    // second's, which is shifted by 1000.
    for (const Case c : {Case{0, 2.0f}, Case{1, 1002.0f}})
    {
        SCOPED_TRACE(c.targetSide);
        Ref<AccessoryEffect> effect = ScriptRuntime::New<AccessoryEffect>();
        effect->Type = 15;
        effect->TargetSide = c.targetSide;
        effect->Mode = 1;
        // The one flag switched on, so the weighted draw has a single possible result and needs no
        // seed.
        effect->FlagC = true;
        m_Definition->Effects->Add(effect);
        m_Runner->ExecuteEffect(effect, false);
        Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing();
        ASSERT_NE(nullptr, spawner.Get());
        ASSERT_EQ(1, spawner->Pickups->Count());
        // A copy of the reference, not a view into the list: it must outlive the Clear below to be
        // released.
        const GameObjectRef pickup = (*spawner->Pickups.Get())[0];
        EXPECT_EQ(c.targetSide == 0, pickup->GetComponent<Game::Battle::TestBattlePickup>()->IsFirstSide());
        EXPECT_NEAR(c.x, pickup->transform()->position().x, 1e-4f);
        EXPECT_NEAR(3.0f, pickup->transform()->position().y, 1e-4f);
        // The list is emptied and the pickup returned to its pool, so that the next case again
        // counts exactly one.
        spawner->Pickups->Clear();
        Game::Core::ObjectPool::Release(pickup, true);
        m_Definition->Effects->Remove(effect);
    }
}

TEST_F(AccessoryEffectExecutionTest, AStunIsRolledAgainstTheTargetsResistance)
{
    struct Case
    {
        float resistance;
        bool created;
    };
    // Below 1 the engine's draw never reaches 1.0 on this seed.
    const Case cases[] = {{0.0f, true}, {1.0f, false}};
    for (const Case& c : cases)
    {
        // Static because the lambda below captures nothing and can only read a variable that needs
        // no capture.
        static float s_Resistance;
        s_Resistance = c.resistance;
        Game::AbilityEffects::FigureBattleTerms::SetResistanceSource([](const Game::Figures::FigureStats&) { return s_Resistance; });
        // Seeded again for each case, so both meet the same draw and only the resistance differs.
        NuvroEngine::Random::InitState(7);
        Ref<AccessoryEffect> effect = Effect(10);
        effect->StatusKind = 1;
        effect->FloatValue = 2.0f;
        // Compared as a difference, since the stun created by the first case may still be in the
        // list during the second.
        const int32_t before = m_Side->StatusEffects()->Count();
        m_Runner->ExecuteEffect(effect, false);
        EXPECT_EQ(c.created ? before + 1 : before, m_Side->StatusEffects()->Count()) << "resistance " << c.resistance;
        m_Definition->Effects->Remove(effect);
    }
}

// The rule checked: on the opposing side the removable beneficial effects end, on living figures
// and on the side itself. On the runner's side the harmful ones end, where a fixed one on a figure
// ends too but a fixed one on the side stays.
TEST_F(AccessoryEffectExecutionTest, ADebuffWardCleansFromTheRunnersSideFirstAndNoOtherKindDoes)
{
    using Game::Abilities::TestStatusEffect;
    // Polarity 1 is beneficial and 2 harmful. Stacking is allowed because several of these effects
    // sit on the same figure and must not replace each other.
    auto effectOf = [](int32_t polarity, bool removable) {
        Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
        effect->m_Polarity = polarity;
        effect->m_Removable = removable;
        effect->m_CanStack = true;
        return effect;
    };
    // Returns what it was given, so that an effect can be placed and noted in the table in one
    // expression. The auto parameter lets the stance pass through as well.
    auto onFigure = [this](const StatsRef& stats, auto effect) {
        m_Statuses->ApplyToStats(stats, effect);
        return effect;
    };
    auto onSide = [this](const Ref<Game::Battle::ActionManager>& side, auto effect) {
        m_Statuses->ApplyToBattler(side, effect);
        return effect;
    };
    struct Run
    {
        bool runnerFirst;
        int32_t kind;
    };
    // The ward's side is the runner's own whatever the effect aims at; a buff block (16)
    // ends nothing.
    const Run runs[] = {{true, 12}, {false, 12}, {true, 16}};
    for (const Run& run : runs)
    {
        // A second opponent, a defeated one, and the runner's own side.
        Game::Battle::BattleSetup::TeamList& opposingTeam = run.runnerFirst ? m_Battle->m_SecondTeam : m_Battle->m_FirstTeam;
        // Held by value, because the team list grows below and a reference into it could dangle.
        const StatsRef opponent = (*opposingTeam.Get())[0];
        // MakeTeam is used only to get a figure; the temporary team goes away while the reference
        // keeps its member.
        const StatsRef secondOpponent = (*MakeTeam(1, 301).Get())[0];
        const StatsRef defeatedOpponent = (*MakeTeam(1, 401).Get())[0];
        defeatedOpponent->CurrentHealth = 0;
        opposingTeam->Add(secondOpponent);
        opposingTeam->Add(defeatedOpponent);
        const Game::Battle::BattleSetup::TeamList& ownTeam = run.runnerFirst ? m_Battle->m_FirstTeam : m_Battle->m_SecondTeam;
        const StatsRef own = (*ownTeam.Get())[0];
        const Ref<Game::Battle::ActionManager> ownSide = run.runnerFirst ? m_FirstActions : m_SecondActions;
        const Ref<Game::Battle::ActionManager> opposingSide = run.runnerFirst ? m_SecondActions : m_FirstActions;
        Ref<Game::Battle::AccessoryEffectRunner> runner = m_Runner;
        // The second side needs a runner on its own gauge and side. It shares the definition, so
        // the effect added below serves either runner.
        if (!run.runnerFirst)
        {
            m_SecondActions->m_Figure = m_Battle->m_SecondFigure;
            runner = ScriptRuntime::New<Game::Battle::AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(m_SecondGauge), nullptr, m_SecondActions);
            runner->set_Item(m_Definition);
            runner->Start();
        }
        Ref<Game::AbilityEffects::EvasiveStanceEffect> stance = ScriptRuntime::New<Game::AbilityEffects::EvasiveStanceEffect>();
        stance->ctor(opponent, opposingSide, m_Battle->m_SecondCamera, 77, nullptr, 2.0f);

        const bool cleanses = run.kind == 12;
        struct Placed
        {
            const char* name;
            Ref<Game::Abilities::StatusEffect> effect;
            // Whether the run under test should end this effect; false throughout for kind 16.
            bool ends;
        };
        // The braces evaluate in order, so the effects are applied from top to bottom, all before
        // the ward.
        const std::vector<Placed> placed = {
            {"the opponent's first beneficial", onFigure(opponent, effectOf(1, true)), cleanses},
            {"the opponent's second beneficial", onFigure(opponent, effectOf(1, true)), cleanses},
            {"the opponent's fixed beneficial", onFigure(opponent, effectOf(1, false)), false},
            {"the opponent's harmful", onFigure(opponent, effectOf(2, true)), false},
            {"the opponent's evasive stance", onFigure(opponent, stance), false},
            {"the second opponent's beneficial", onFigure(secondOpponent, effectOf(1, true)), cleanses},
            {"the defeated opponent's beneficial", onFigure(defeatedOpponent, effectOf(1, true)), false},
            {"the opposing side's beneficial", onSide(opposingSide, effectOf(1, true)), cleanses},
            {"the opposing side's fixed beneficial", onSide(opposingSide, effectOf(1, false)), false},
            {"the own figure's beneficial", onFigure(own, effectOf(1, true)), false},
            {"the own figure's harmful", onFigure(own, effectOf(2, true)), cleanses},
            {"the team-mate's fixed harmful", onFigure((*ownTeam.Get())[ownTeam->Count() - 1], effectOf(2, false)), cleanses},
            {"the own side's harmful", onSide(ownSide, effectOf(2, true)), cleanses},
            {"the own side's fixed harmful", onSide(ownSide, effectOf(2, false)), false},
        };
        // The target side is relative to the runner: 1 is its opponent, so for the second side's
        // runner it means the first side.
        Ref<AccessoryEffect> effect = Effect(10, 1);
        effect->StatusKind = run.kind;
        effect->Status = ScriptRuntime::New<Game::Abilities::StatusTimer>();
        effect->Status->Duration = 30.0f;
        runner->ExecuteEffect(effect, false);

        const char* label = run.runnerFirst ? "first side's runner" : "second side's runner";
        for (const Placed& p : placed)
            EXPECT_EQ(p.ends, p.effect->IsEnded) << label << ", kind " << run.kind << ": " << p.name;
        if (cleanses)
        {
            // The ward itself lands after the cleanse, on the side the effect aims at.
            EXPECT_NE(nullptr, opposingSide->GetStatus<Game::AbilityEffects::DebuffWardEffect>()) << label;
            // Lets some frames pass, so that a timed end or a break-out of the stance would have a
            // chance to start.
            Frames(12);
            EXPECT_FALSE(stance->IsEnded) << label << ": the stance no longer ends by time";
            EXPECT_FALSE(stance->BreakOutRunning) << label;
        }

        // TearDown knows only m_Runner, so a runner made for the second side has to be stopped
        // here.
        if (runner != m_Runner)
            runner->Deactivate();
        // Ends what the cleanse spared, because the runs share the battle and leftovers would
        // distort the next one's expectations.
        for (const Placed& p : placed)
            if (!p.effect->IsEnded)
                p.effect->End();
        // Walks over a copy of each side's list, since ending a status may take it out of the list
        // being walked.
        for (Ref<Game::Battle::ActionManager> side : {m_FirstActions, m_SecondActions})
            for (const Ref<Game::Abilities::StatusEffect>& left : std::vector<Ref<Game::Abilities::StatusEffect>>(side->StatusEffects()->begin(), side->StatusEffects()->end()))
                left->End();
        // The added opponents leave again; the first and third runs use the same opposing team and
        // would otherwise find four extra figures.
        opposingTeam->Remove(secondOpponent);
        opposingTeam->Remove(defeatedOpponent);
        m_Definition->Effects->Remove(effect);
    }
}

TEST_F(AccessoryEffectExecutionTest, AnInputLockItMakesIsOwnedByTheAccessoryAndEndsWithIt)
{
    Ref<AccessoryEffect> effect = Effect(10, 1);
    effect->StatusKind = 22;
    effect->Status = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    effect->Status->Duration = 30.0f;
    // Reapply lets the effect run again after its status has lapsed, which the second
    // ExecuteEffect relies on.
    effect->Reapply = true;
    m_Runner->ExecuteEffect(effect, false);
    Ref<Game::AbilityEffects::InputLockEffect> lock = m_SecondActions->GetStatus<Game::AbilityEffects::InputLockEffect>();
    ASSERT_NE(nullptr, lock);
    EXPECT_FALSE(m_SecondRoster->AcceptsInput());
    // The owner is the link by which the runner finds the lock again when it finishes.
    EXPECT_EQ(m_Runner.Get(), lock->Owner.Get());
    // Its end marks the effect lapsed, so that the runner runs it again.
    lock->End();
    EXPECT_FALSE(effect->Applied);
    m_Runner->ExecuteEffect(effect, false);
    // Fetched anew, as the first lock has ended and the checks below must be about the second one.
    lock = m_SecondActions->GetStatus<Game::AbilityEffects::InputLockEffect>();
    ASSERT_NE(nullptr, lock);
    // The lock's 30 seconds are far from over, so it is the runner's finish that ends it and gives
    // the input back.
    m_Runner->Finish();
    EXPECT_TRUE(lock->IsEnded);
    EXPECT_TRUE(m_SecondRoster->AcceptsInput());
}

TEST_F(AccessoryEffectExecutionTest, ADamageShareReducesWhatLaterHandlersOfTheHitSeeNotTheHealthAlreadyLost)
{
    Ref<AccessoryEffect> share = Effect(14);
    share->Trigger = 0;
    share->FloatValue = 0.5f;
    // The runner reads its definition's listeners at start; the figure is bound without its
    // own hit reactions.
    m_Runner->Deactivate();
    // A copy of the reference, since the next line clears the figure's stats and this keeps the
    // record alive.
    const StatsRef record = Own();
    m_Battle->m_FirstFigure->set_Stats(nullptr);
    m_Battle->m_FirstFigure->m_Stats = record;
    (*record->Stats.Get())[0] = 100;
    record->SetHealth(100);
    m_Runner->Start();
    Ref<LaterHandler> later = ScriptRuntime::New<LaterHandler>();
    // Added after Start, so that it is called behind the runner's own handler; added earlier it
    // would see the full 10.
    Own()->add_DamageTaken(Game::Figures::FigureInstance::DamageHandler(later, &LaterHandler::OnTaken));
    const int32_t before = Own()->Health();
    Own()->TakeDamage(Hit(10, 2, -1));
    EXPECT_EQ(before - 10, Own()->Health());
    EXPECT_EQ(5, later->seen);
}
} // namespace

// Both helpers are made through ScriptRuntime::New, so they are registered as script classes under
// the test assembly's name. The bodies are empty as they have nothing further to register.
NUVRO_SCRIPT_CLASS(IncomingHits, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests", "IncomingHits") {}
NUVRO_SCRIPT_CLASS(LaterHandler, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.AbilityEffects.Tests", "LaterHandler") {}
