// The charge of an ability with a charge time: the side acts (and ignores taps) until the
// marker's share has filled over that time, a disabled side's charge waits, a marker at 0
// has nothing to fill and uses at once, an interruption loses the share without a use,
// and a figure swapped out during the charge ends the action without one.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Battle/ActionMarkerTestSupport.h"

namespace
{
using Game::Battle::ActionManager;

class ActionChargeTest : public ActionMarkerTest
{
protected:
    void SetUp() override
    {
        ActionMarkerTest::SetUp();
        SetUpFirstSideMarker(41);
        m_Ability->m_CastTime = 0.5f;
        m_Manager->add_ActionStarted(ActionManager::ManagerEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnStarted));
        // The side's own fill would refill the meter between the charge's steps.
        m_Manager->set_enabled(false);
        Step(0.05);
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        ActionMarkerTest::TearDown();
    }
    void Use()
    {
        m_Manager->UseAbility(m_Marker);
        m_Manager->m_MeterBar->SetValue(ActionManager::kFixedMeterWidth);
    }
};

TEST_F(ActionChargeTest, TheShareFillsOverTheChargeTimeBeforeTheUseAndTapsWaitMeanwhile)
{
    Use();
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log);
    EXPECT_TRUE(m_Manager->IsActing());
    // The charge steps once as it starts, by the frame time of the frame it starts in.
    const float started = m_Manager->ChargeWidth();
    StepFor(0.25);
    EXPECT_NEAR(started + 51.0f, m_Manager->ChargeWidth(), 3.5f) << "half of the marker's 102 in 0.25 s";
    m_Manager->OnMarkerTapped(m_Marker);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log) << "a tap while acting is ignored";
    StepFor(0.3);
    EXPECT_FALSE(m_Manager->IsActing());
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);
    EXPECT_EQ(102.0f, m_Manager->ChargeWidth());
}

TEST_F(ActionChargeTest, ADisabledSideHoldsItsChargeAndAMarkerAtZeroUsesAtOnce)
{
    m_Manager->m_IsDisabled = true;
    Use();
    StepFor(1.0);
    EXPECT_EQ(0.0f, m_Manager->ChargeWidth());
    EXPECT_TRUE(m_Manager->IsActing());
    m_Manager->m_IsDisabled = false;
    StepFor(0.6);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);

    m_Events->m_Log.clear();
    m_Marker->set_Position(0.0f);
    Use();
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);
    EXPECT_FALSE(m_Manager->IsActing());
}

TEST_F(ActionChargeTest, AnInterruptionLosesTheShareWithoutAUseAndASwapEndsSilently)
{
    Use();
    StepFor(0.1);
    Ref<Game::Battle::InterruptInfo> interrupt = ScriptRuntime::New<Game::Battle::InterruptInfo>();
    interrupt->interrupted = true;
    interrupt->keepPose = true;
    m_Manager->OnInterrupted(interrupt);
    m_Manager->m_MeterBar->SetValue(60.0f);
    StepFor(0.1);
    EXPECT_FALSE(m_Manager->IsActing());
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log);
    EXPECT_EQ(0.0f, m_Manager->m_MeterBar->Value()) << "never below 0";

    m_Events->m_Log.clear();
    Use();
    Ref<Game::Battle::BattleFigure> other = AddSceneScript<Game::Battle::BattleFigure>("other");
    other->m_Stats = ScriptRuntime::New<Game::Figures::FigureStats>(77);
    m_Manager->SetFigure(other);
    StepFor(0.6);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log);
    EXPECT_EQ(ActionManager::kFixedMeterWidth, m_Manager->m_MeterBar->Value());
}
} // namespace
