// The tower run: the floor index and completion as floors are cleared, the floor the
// player stands on, what Reset forgets and heals with and without a run, beginning a run
// without a tower or twice, setting the same tower again, and the checks of the derived
// values without a tower or past the top.

#include "Game/Tower/TowerRun.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Game/Tower/TestTowerGameLink.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Tower::TestTowerGameLink;
using Game::Tower::TowerDefinition;
using Game::Tower::TowerFloor;
using Game::Tower::TowerRun;
using ScriptRuntime::Ref;

// Gives each test a five-floor and a three-floor tower and a link whose heal count it can read.
// The run's state is static, so it is reset before and after each test to keep one test's run out
// of the next.
class TowerRunTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        TowerRun::ResetStatics();
        m_Tower = MakeTower(5);
        m_OtherTower = MakeTower(3);
    }
    void TearDown() override
    {
        // The run lets go of its tower before the towers are destroyed below.
        TowerRun::ResetStatics();
        for (Ref<TowerDefinition>* tower : {&m_Tower, &m_OtherTower})
        {
            NuvroEngine::Object::DestroyImmediate(tower->Get());
            *tower = nullptr;
        }
        ScriptLoopTest::TearDown();
    }
    static Ref<TowerDefinition> MakeTower(int32_t floorCount)
    {
        Ref<TowerDefinition> tower = NuvroEngine::ScriptableObject::CreateInstance<TowerDefinition>();
        for (int32_t i = 0; i < floorCount; ++i)
            tower->Floors->Add(ScriptRuntime::New<TowerFloor>());
        return tower;
    }
    // A begun run of the five-floor tower with two floors cleared and two items taken in.
    void BeginRunPartWay()
    {
        TowerRun::SetTower(m_Tower);
        TowerRun::StartRun();
        // Two advances take the current floor from -1 to 1.
        TowerRun::AdvanceFloor();
        TowerRun::AdvanceFloor();
        TowerRun::UsedItemIds()->Add(3);
        TowerRun::UsedItemIds()->Add(7);
    }

    TestTowerGameLink m_Link;
    Ref<TowerDefinition> m_Tower;
    Ref<TowerDefinition> m_OtherTower;
};

// Walks the whole climb and checks the three derived values against a table before each advance.
TEST_F(TowerRunTest, ClimbingFiveFloorsGoesFromTheBottomIndexToCompleteAfterTheFifth)
{
    {
        LogCapture quiet;
        TowerRun::Reset();
    }
    TowerRun::SetTower(m_Tower);
    TowerRun::StartRun();
    struct Step
    {
        int32_t cleared;
        int32_t currentFloor;
        int32_t indexFromTop;
        bool complete;
    };
    // Each row follows index = 5 - floor - 2: with three cleared the floor is 2 and the index 1.
    // The last row is complete, and its index of -1 names no floor.
    const Step steps[] = {{0, -1, 4, false}, {1, 0, 3, false}, {2, 1, 2, false}, {3, 2, 1, false}, {4, 3, 0, false}, {5, 4, -1, true}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.currentFloor, TowerRun::CurrentFloor()) << step.cleared << " cleared";
        EXPECT_EQ(step.indexFromTop, TowerRun::FloorIndexFromTop()) << step.cleared << " cleared";
        EXPECT_EQ(step.complete, TowerRun::IsComplete()) << step.cleared << " cleared";
        // The completed row is left out because the floor list raises for index -1.
        if (!step.complete)
        {
            EXPECT_EQ(m_Tower->Floors->operator[](step.indexFromTop).Get(), TowerRun::CurrentFloorEntry().Get()) << step.cleared << " cleared";
        }
        // Advancing after the checks lets each row see exactly as many advances as its cleared
        // count.
        TowerRun::AdvanceFloor();
    }
}

TEST_F(TowerRunTest, ResetForgetsTheRunEmptiesTheItemsHealsTheTeamAndSaysSo)
{
    BeginRunPartWay();
    // Capturing starts after the setup, so only what Reset logs is counted.
    LogCapture log;
    TowerRun::Reset();
    EXPECT_EQ(nullptr, TowerRun::CurrentTower().Get());
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_FALSE(TowerRun::HasActiveRun());
    EXPECT_EQ(-1, TowerRun::CurrentFloor());
    EXPECT_EQ(0, TowerRun::UsedItemIds()->Count());
    // Exactly one heal: Reset calls the link once, and beginning or advancing the run does not
    // call it.
    EXPECT_EQ(1, m_Link.m_HealCount);
    EXPECT_TRUE(log.Contains(TowerRun::kResetLog));
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
}

// Reset has no guard for a missing run: the heal and the empty list come even when no tower was
// ever set.
TEST_F(TowerRunTest, ResetWithoutARunCreatesTheItemListEmptyAndStillHeals)
{
    {
        LogCapture quiet;
        TowerRun::Reset();
    }
    ASSERT_NE(nullptr, TowerRun::UsedItemIds().Get());
    EXPECT_EQ(0, TowerRun::UsedItemIds()->Count());
    EXPECT_EQ(1, m_Link.m_HealCount);
    EXPECT_EQ(-1, TowerRun::CurrentFloor());
}

// Separates the two conditions of HasActiveRun: a tower alone is not enough until StartRun sets
// the flag.
TEST_F(TowerRunTest, ASetTowerIsNoActiveRunUntilItsRunBegins)
{
    TowerRun::SetTower(m_Tower);
    EXPECT_EQ(m_Tower.Get(), TowerRun::CurrentTower().Get());
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_FALSE(TowerRun::HasActiveRun());
    TowerRun::StartRun();
    EXPECT_TRUE(TowerRun::HasActiveRun());
}

// Covers both refusals of StartRun. The first capture is closed in its own block, so the second
// one counts only the error of the repeated start.
TEST_F(TowerRunTest, BeginningWithoutATowerOrASecondTimeLogsAndChangesNothing)
{
    {
        LogCapture log;
        TowerRun::StartRun();
        EXPECT_TRUE(log.Contains(TowerRun::kStartWithoutTowerLog));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
        EXPECT_FALSE(TowerRun::InRun());
    }
    TowerRun::SetTower(m_Tower);
    TowerRun::StartRun();
    LogCapture log;
    TowerRun::StartRun();
    EXPECT_TRUE(log.Contains(TowerRun::kStartAgainLog));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(TowerRun::InRun());
    // Neither the accepted nor the refused start moves the floor.
    EXPECT_EQ(-1, TowerRun::CurrentFloor());
}

// The early return in SetTower must come before the run flag is cleared; otherwise choosing the
// same tower again would end a run in progress.
TEST_F(TowerRunTest, SettingTheSameTowerAgainLogsAndLeavesTheRunGoing)
{
    BeginRunPartWay();
    LogCapture log;
    TowerRun::SetTower(m_Tower);
    EXPECT_TRUE(log.Contains(TowerRun::kSameTowerLog));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(m_Tower.Get(), TowerRun::CurrentTower().Get());
    EXPECT_TRUE(TowerRun::InRun());
    EXPECT_EQ(1, TowerRun::CurrentFloor());
}

// SetTower clears only the run flag, so the floor of 1 and the two items carry over to the other
// tower. Forgetting those takes a Reset.
TEST_F(TowerRunTest, AnotherTowerEndsTheBegunRunButKeepsTheClearedFloors)
{
    BeginRunPartWay();
    TowerRun::SetTower(m_OtherTower);
    EXPECT_EQ(m_OtherTower.Get(), TowerRun::CurrentTower().Get());
    EXPECT_FALSE(TowerRun::InRun());
    EXPECT_EQ(1, TowerRun::CurrentFloor());
    EXPECT_EQ(2, TowerRun::UsedItemIds()->Count());
}

// The three derived values need a tower but not a begun run, so the second half of the test never
// calls StartRun.
TEST_F(TowerRunTest, TheDerivedValuesRaiseWithoutATowerAndTheEntryPastTheTop)
{
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { TowerRun::FloorIndexFromTop(); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { TowerRun::IsComplete(); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { TowerRun::CurrentFloorEntry(); }));
    TowerRun::SetTower(m_OtherTower);
    // Three advances bring the floor from -1 to 2, the top of three floors. The index is then 3 -
    // 2 - 2 = -1, which the list's own range check rejects.
    for (int32_t i = 0; i < 3; ++i)
        TowerRun::AdvanceFloor();
    ASSERT_TRUE(TowerRun::IsComplete());
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([] { TowerRun::CurrentFloorEntry(); }));
}
} // namespace
