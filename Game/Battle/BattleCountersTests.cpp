// The battle manager's per-battle tables over code-built teams: the alive and defeated
// queries, the mean level rounded down (0 with no records), the appearance and ability-use
// counts that asking never fills, the figure events, the set-up's health bonus and the
// figure slot.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Battle/FigureSlot.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Figures::FigureStats;
using ScriptRuntime::Ref;

class BattleCountersTest : public BattleSceneTest
{
protected:
    void SetUp() override
    {
        BattleSceneTest::SetUp();
        // Ability() makes its objects through CreateInstance, which relies on these engine calls,
        // so they are registered before a test body runs.
        RegisterScriptableObjectInternalCalls();
    }
    void TearDown() override
    {
        // Ability definitions are ScriptableObjects that no game object owns, so they are
        // destroyed here, ahead of the scene.
        for (Ref<AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        BattleSceneTest::TearDown();
    }
    // Each call makes a distinct definition, so two of them can serve as different keys in the
    // counts. The list keeps them alive until TearDown.
    Ref<AbilityDefinition> Ability()
    {
        m_Abilities.push_back(NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>());
        return m_Abilities.back();
    }
    // Looks the team up at each call, so it follows changes to the list. The index must lie within
    // it, which rules out a call after Clear.
    Ref<FigureStats> First(int32_t index) { return (*m_Battle->FirstTeam().Get())[index]; }
    Ref<FigureStats> Second(int32_t index) { return (*m_Battle->SecondTeam().Get())[index]; }

    std::vector<Ref<AbilityDefinition>> m_Abilities;
};

TEST_F(BattleCountersTest, TheFixtureBuildsTeamsOfOneToFourWithTheFirstRecordsOnTheField)
{
    // Pairs 1 with 4, 2 with 3, 3 with 2 and 4 with 1, so each side is tried at each size.
    for (int32_t size = 1; size <= 4; ++size)
    {
        BuildBattleScene(size, 5 - size);
        EXPECT_EQ(size, m_Battle->FirstTeam()->Count());
        EXPECT_EQ(5 - size, m_Battle->SecondTeam()->Count());
        EXPECT_EQ(First(0).Get(), m_Battle->FirstFigure()->Stats().Get());
        EXPECT_EQ(Second(0).Get(), m_Battle->SecondFigure()->Stats().Get());
        // Each round builds a new battle in the same test, so the objects and statics of the last
        // one are cleared by hand first.
        DestroyCreatedGameObjects();
        ResetBattleStatics();
    }
}

TEST_F(BattleCountersTest, AliveAndDefeatedCountOnlyRecordsWithHealthAboveZero)
{
    BuildBattleScene(4, 2);
    EXPECT_EQ(4, m_Battle->CountFirstTeamAlive());
    First(1)->CurrentHealth = 0;
    // Health below zero counts as defeated just like zero, leaving records 0 and 2 alive.
    First(3)->CurrentHealth = -7;
    EXPECT_EQ(2, m_Battle->CountFirstTeamAlive());
    EXPECT_FALSE(m_Battle->IsFirstTeamDefeated());
    First(0)->CurrentHealth = 0;
    First(2)->CurrentHealth = 0;
    EXPECT_EQ(0, m_Battle->CountFirstTeamAlive());
    EXPECT_TRUE(m_Battle->IsFirstTeamDefeated());

    // One of the two is down while the other still has health, so the team stands.
    Second(0)->CurrentHealth = 0;
    EXPECT_FALSE(m_Battle->IsSecondTeamDefeated());
    // 1 is the lowest health that still counts as alive.
    Second(1)->CurrentHealth = 1;
    EXPECT_FALSE(m_Battle->IsSecondTeamDefeated());
    m_Battle->SecondTeam()->Clear();
    EXPECT_TRUE(m_Battle->IsSecondTeamDefeated()) << "an empty team is defeated";
}

TEST_F(BattleCountersTest, TheAverageLevelIsTheMeanOverBothTeamsRoundedDownAndZeroWithNoRecords)
{
    BuildBattleScene(2, 1);
    // Levels 1 and 2 against 1: 4 / 3 rounds down to 1.
    EXPECT_EQ(1, m_Battle->AverageLevel());
    First(0)->Level = 10;
    First(1)->Level = 11;
    Second(0)->Level = 12;
    // 33 / 3 is exactly 11. One level more makes 34 / 3 = 11.33, so the next check is about the
    // rounding alone.
    EXPECT_EQ(11, m_Battle->AverageLevel());
    Second(0)->Level = 13;
    EXPECT_EQ(11, m_Battle->AverageLevel()) << "34 / 3 rounds down";

    m_Battle->FirstTeam()->Clear();
    m_Battle->SecondTeam()->Clear();
    // With both lists empty the mean would divide by zero, so 0 is the agreed answer.
    EXPECT_EQ(0, m_Battle->AverageLevel());
}

TEST_F(BattleCountersTest, UseCountsStartAtZeroWithoutAnEntryAndCountEachRecordAndAbilityApart)
{
    BuildBattleScene(2, 1);
    Ref<AbilityDefinition> strike = Ability();
    Ref<AbilityDefinition> guard = Ability();
    EXPECT_EQ(0, m_Battle->GetUseCount(First(0), strike));
    // A lookup that inserts a default entry, as a map's index operator does, would leave 1 here.
    EXPECT_EQ(0u, m_Battle->CountedRecords()) << "asking adds no entry";

    m_Battle->CountAbilityUse(First(0), strike);
    m_Battle->CountAbilityUse(First(0), strike);
    m_Battle->CountAbilityUse(First(0), guard);
    m_Battle->CountAbilityUse(Second(0), strike);
    EXPECT_EQ(2, m_Battle->GetUseCount(First(0), strike));
    EXPECT_EQ(1, m_Battle->GetUseCount(First(0), guard));
    EXPECT_EQ(1, m_Battle->GetUseCount(Second(0), strike));
    EXPECT_EQ(0, m_Battle->GetUseCount(Second(0), guard));
    EXPECT_EQ(0, m_Battle->GetUseCount(First(1), strike));
    // First(0) and Second(0) are the two. First(1) was merely asked about, and several abilities
    // of one record share its entry.
    EXPECT_EQ(2u, m_Battle->CountedRecords());
}

TEST_F(BattleCountersTest, AppearancesCountFromOneAndAnUnseenRecordHasNone)
{
    BuildBattleScene(2, 1);
    EXPECT_FALSE(m_Battle->HasAppeared(First(0)));
    EXPECT_EQ(0, m_Battle->GetAppearanceCount(First(0)));
    m_Battle->CountAppearance(First(0));
    m_Battle->CountAppearance(First(0));
    EXPECT_TRUE(m_Battle->HasAppeared(First(0)));
    EXPECT_EQ(2, m_Battle->GetAppearanceCount(First(0)));
    // Counting one record leaves its team mate untouched.
    EXPECT_FALSE(m_Battle->HasAppeared(First(1)));
}

class RecordListener : public ScriptRuntime::Object
{
public:
    // Keeps plain pointers in call order. They serve to compare identity, while the teams keep the
    // records alive.
    void OnRecord(Ref<FigureStats> record) { m_Records.push_back(record.Get()); }
    std::vector<FigureStats*> m_Records;
};

TEST_F(BattleCountersTest, TheFigureRaisersPassTheRecordAndAnEventWithoutHandlersDoesNothing)
{
    BuildBattleScene(2, 1);
    // Raised before anyone listens, so this record must not turn up in the list checked below.
    m_Battle->RaiseFigureEntering(First(0));
    Ref<RecordListener> listener = ScriptRuntime::New<RecordListener>();
    const BattleManager::RecordEvent::Handler handler(listener, &RecordListener::OnRecord);
    m_Battle->add_FigureEntering(handler);
    m_Battle->add_FigureEntered(handler);
    m_Battle->add_FigureLeaving(handler);
    m_Battle->add_FigureLeft(handler);
    // All four events lead to one handler, so the order of the records is what shows that each
    // raiser reached it with its own argument.
    m_Battle->RaiseFigureLeaving(First(0));
    m_Battle->RaiseFigureLeft(First(0));
    m_Battle->RaiseFigureEntering(First(1));
    m_Battle->RaiseFigureEntered(First(1));
    EXPECT_EQ((std::vector<FigureStats*>{First(0).Get(), First(0).Get(), First(1).Get(), First(1).Get()}), listener->m_Records);
    // Taken off one event while it stays on the other three; raising that one must leave the list
    // at four entries.
    m_Battle->remove_FigureEntered(handler);
    m_Battle->RaiseFigureEntered(Second(0));
    EXPECT_EQ(4u, listener->m_Records.size());
}

TEST_F(BattleCountersTest, TheHealthBonusFollowsTheListsAndTheirBlocks)
{
    BuildBattleScene(3, 1);
    EXPECT_EQ(0, BattleSetup::HealthBonusFor(First(0))) << "no set-up";
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(1);
    // Record 0 is in both lists, record 1 in the second alone and record 2 in neither, which gives
    // the table below its three situations.
    setup->m_BonusRecordsA->Add(First(0));
    setup->m_BonusRecordsB->Add(First(1));
    setup->m_BonusRecordsB->Add(First(0));
    setup->m_BonusAmountA = 30;
    setup->m_BonusAmountB = 20;
    BattleManager::SetCurrentSetup(setup);
    // The record field is an index into the first team. With nothing blocked, record 0 gets 30 and
    // not 30 + 20, as the first list that applies decides.
    const struct
    {
        int32_t blockedA;
        int32_t blockedB;
        int32_t record;
        int32_t bonus;
    } cases[] = {
        {0, 0, 0, 30}, {0, 0, 1, 20}, {0, 0, 2, 0},
        // A blocked first list leaves a record that is in both to the second.
        {1, 0, 0, 20}, {1, 1, 0, 0}, {0, 1, 1, 0}, {0, 1, 0, 30},
    };
    for (const auto& c : cases)
    {
        setup->m_BonusBlockedA = c.blockedA;
        setup->m_BonusBlockedB = c.blockedB;
        EXPECT_EQ(c.bonus, BattleSetup::HealthBonusFor(First(c.record))) << c.blockedA << c.blockedB << c.record;
    }

    // The groups' "blocked" fields are their stat types, which the figures read through
    // the set-up's source: a figure in both groups whose type matches only the second
    // gets the second's amount.
    setup->m_BonusBlockedA = Game::Figures::kStatSpeed;
    setup->m_BonusBlockedB = Game::Figures::kStatHealth;
    // The speed type matches the first group alone and gives 30, health matches the second alone
    // and gives 20, and dodge matches neither.
    EXPECT_EQ(30, First(0)->SetupBonus(Game::Figures::kStatSpeed));
    EXPECT_EQ(20, First(0)->SetupBonus(Game::Figures::kStatHealth));
    EXPECT_EQ(0, First(0)->SetupBonus(Game::Figures::kStatDodge));
    // Read while the set-up is still current, so it contains the second group's 20 for health.
    // Clearing the set-up must lower the maximum by exactly that much.
    const int32_t withBonus = First(0)->MaxHealth();
    BattleManager::SetCurrentSetup(nullptr);
    EXPECT_EQ(0, First(0)->SetupBonus(Game::Figures::kStatSpeed)) << "no set-up";
    EXPECT_EQ(withBonus - 20, First(0)->MaxHealth());
}

TEST_F(BattleCountersTest, ANewSetupHasEmptyTeamListsAndNoFirstTeam)
{
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
    // These three lists exist from the start, so records can be added at once, as the bonus test
    // does.
    for (const BattleSetup::TeamList& list : {setup->m_SecondTeam, setup->m_BonusRecordsA, setup->m_BonusRecordsB})
    {
        ASSERT_NE(nullptr, list.Get());
        EXPECT_EQ(0, list->Count());
    }
    // Unlike the others this list starts as null, so it has to be assigned before anything is
    // added to it.
    EXPECT_EQ(nullptr, setup->m_FirstTeam.Get());
}

TEST_F(BattleCountersTest, AnEmptyFigureSlotAnswersNone)
{
    Ref<Game::Battle::FigureSlot> slot = AddSceneScript<Game::Battle::FigureSlot>("slot");
    // A slot that was given nothing answers null for both, so callers can ask before a figure is
    // set.
    EXPECT_EQ(nullptr, slot->Figure().Get());
    EXPECT_EQ(nullptr, slot->SlotObject().Get());
    Ref<FigureStats> record = ScriptRuntime::New<FigureStats>(7);
    slot->set_Figure(record);
    EXPECT_EQ(record.Get(), slot->Figure().Get());
}
} // namespace

// Describes the listener to the script runtime as a class derived from ScriptRuntime::Object. The
// body is empty because no fields or methods are declared to the runtime.
NUVRO_SCRIPT_CLASS(RecordListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "RecordListener") {}
