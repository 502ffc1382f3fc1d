// A sustained ability's run on the code-built battle: a use that turns into a sustain,
// how long the bar drains under the speed settings and the figure's drain factor, the
// phase timers, a paused battle, the knocked-out target, an interruption (also a failed
// step), and a sustain without a behaviour.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/TestActionBehaviour.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingBattleEvents.h"
#include "Game/Battle/TestSustainedBehaviour.h"

namespace
{
using Game::Battle::ActionManager;
using Game::Battle::SustainPhase;
using Game::Battle::TestSustainedBehaviour;

// Drives an ActionManager in a built battle, through BeginSustain or a complete use, in frames of
// 0.05 s, and checks the bars, the roster's input and the ended events. SetUp gives the first side
// its two bars, an animator and a test behaviour aimed at the second figure, then fills the meter
// to 204. Begin, Phases and SustainSeconds are the shared helpers for starting and timing a
// sustain. An expected log of exactly one "stage" also shows that the sustain did not end twice.
class ActionSustainTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        m_Manager = m_FirstActions;
        m_Manager->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Manager->m_SustainBar = Made("sustainBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        // Starts hidden, so a test that finds the bar active knows that the sustain showed it.
        m_Manager->m_SustainBar->gameObject()->SetActive(false);
        // Makes a full meter 204 wide, the number that the expected times and widths are worked
        // out from.
        m_Manager->m_MaxMeter = ActionManager::kFixedMeterWidth;
        m_Battle->m_FirstFigure->m_Animator = m_Battle->m_FirstFigure->gameObject()->AddComponent<NuvroEngine::Animator>();
        m_Manager->SetFigure(m_Battle->m_FirstFigure);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Manager->add_SustainEnded(ActionManager::StageEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnStage));
        m_Behaviour = ScriptRuntime::New<TestSustainedBehaviour>();
        m_Behaviour->m_Target = m_Battle->m_SecondFigure->Stats();
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        // This frame runs before the meter is set, so what it does to the meter cannot change the
        // full start value.
        Step(0.05);
        m_Manager->SetMeterFraction(1.0f);
        // Input starts on, so finding it off later shows that the sustain closed it.
        m_FirstRoster->m_AcceptsInput = true;
        TakeRecordedCalls();
    }
    void TearDown() override
    {
        // The factory, the played behaviour and the blocking test are static and would otherwise
        // carry over into the next test.
        Game::Battle::ActionBehaviour::InstallFactory(nullptr);
        Game::Battle::PlayedBehaviourFactory::Played() = nullptr;
        ActionManager::SetRosterBlockingTest(nullptr);
        m_Behaviour = nullptr;
        m_Events = nullptr;
        m_Manager = nullptr;
        BattleVisualsTest::TearDown();
    }
    // Each pair holds the seconds between ticks, then the seconds before the next phase.
    Ref<ActionManager::SustainPhaseList> Phases(std::initializer_list<std::pair<float, float>> phases)
    {
        Ref<ActionManager::SustainPhaseList> list = ScriptRuntime::New<ActionManager::SustainPhaseList>();
        for (const auto& [tick, duration] : phases)
        {
            Ref<SustainPhase> phase = ScriptRuntime::New<SustainPhase>();
            phase->tickInterval = tick;
            phase->duration = duration;
            list->Add(phase);
        }
        return list;
    }
    void Begin(float drainRate, Ref<ActionManager::SustainPhaseList> phases)
    {
        m_Manager->BeginSustain(m_Ability, drainRate, std::move(phases), m_Behaviour);
    }
    // Frames of 0.05 s until the sustain ends, within a frame budget; the seconds it took.
    double SustainSeconds(int32_t budget = 2000)
    {
        // Counts frames instead of reading a clock, so the result is a multiple of 0.05 s. The
        // default budget of 2000 frames allows 100 s.
        int32_t frames = 0;
        while (m_Manager->IsSustaining())
        {
            // A sustain that does not end fails the test here instead of looping forever.
            if (++frames > budget)
            {
                ADD_FAILURE() << "the sustain did not end within the budget";
                break;
            }
            Step(0.05);
        }
        return frames * 0.05;
    }
    float Sustain() const { return m_Manager->m_SustainBar->Value(); }
    float Meter() const { return m_Manager->m_MeterBar->Value(); }

    Ref<ActionManager> m_Manager;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
    Ref<TestSustainedBehaviour> m_Behaviour;
    Ref<Game::Abilities::AbilityDefinition> m_Ability;
};

TEST_F(ActionSustainTest, AUsedSustainedAbilityConsumesNothingAndItsBehaviourStepsUntilTheBarIsEmpty)
{
    m_Ability->SetId(43);
    // At 20 a second a bar of 204 lasts 10.2 s. Steps every 0.5 s fit 20 times into that, the last
    // at 10.0 s; the next would be due at 10.5 s.
    m_Ability->m_Sustain->drainRate = 20.0f;
    m_Ability->m_Sustain->phases = Phases({{0.5f, 0.0f}});
    m_Battle->m_FirstFigure->Stats()->Abilities()->Add(m_Ability);
    Ref<Game::Abilities::RecordingAbilityBar> marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
    marker->Setup(m_Battle->m_FirstFigure->Stats(), m_Ability);
    // An ordinary use at position 50 would consume half the meter, 102, so a sustain bar of 204
    // proves that nothing was taken.
    marker->set_Position(50.0f);
    marker->set_IsReady(true);
    m_Manager->m_Markers->Add(marker);
    Ref<Game::Battle::RecordingBattleEvents> started = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    m_Manager->add_SustainStarted(ActionManager::StageEvent::Handler(started, &Game::Battle::RecordingBattleEvents::OnStage));
    Game::Battle::ActionBehaviour::InstallFactory(&Game::Battle::PlayedBehaviourFactory::Make);
    Game::Battle::PlayedBehaviourFactory::Played() = m_Behaviour;

    m_Manager->UseAbility(marker);
    // Waits for the bar rather than for IsSustaining, because Act sets that flag before
    // BeginSustain has run.
    for (int32_t frame = 0; frame < 10 && !m_Manager->m_SustainBar->gameObject()->activeSelf(); ++frame)
        Step(0.05);
    ASSERT_TRUE(m_Manager->IsSustaining());
    EXPECT_EQ((std::vector<std::string>{"stage"}), started->m_Log);
    EXPECT_EQ(1, m_Behaviour->m_Runs);
    EXPECT_EQ(1, m_Behaviour->m_Finishes);
    EXPECT_EQ(204.0f, Sustain()) << "the use consumed no share: the whole meter sustains";
    EXPECT_FALSE(m_Manager->m_MeterBar->gameObject()->activeSelf());
    // The battle's pause for the use is over once the battle manager has heard its end.
    m_Battle->Resume();
    // The end is seen only at a frame's edge and rounding can cost one frame more, so the
    // tolerance is just over 0.05 s.
    EXPECT_NEAR(10.2, SustainSeconds(), 0.051);
    EXPECT_EQ(20u, m_Behaviour->m_Steps.size()) << "a step every 0.5 s";
    EXPECT_EQ((std::vector<std::string>{"stage"}), m_Events->m_Log);
    EXPECT_EQ(0.0f, Meter());
    EXPECT_TRUE(m_Manager->m_MeterBar->gameObject()->activeSelf());

    // A behaviour that takes no sustained steps ends the sustain as soon as it has run.
    m_Events->m_Log.clear();
    m_Manager->SetMeterFraction(1.0f);
    // This behaviour is not a SustainedBehaviour, so the cast in Act gives null and BeginSustain
    // closes the run itself.
    Game::Battle::PlayedBehaviourFactory::Played() = ScriptRuntime::New<Game::Battle::TestActionBehaviour>();
    m_Manager->UseAbility(marker);
    Step(0.05);
    for (int32_t frame = 0; frame < 10 && m_Manager->IsSustaining(); ++frame)
        Step(0.05);
    EXPECT_FALSE(m_Manager->IsSustaining());
    EXPECT_EQ((std::vector<std::string>{"stage"}), m_Events->m_Log);
    EXPECT_TRUE(m_Manager->m_MeterBar->gameObject()->activeSelf());
    // The bound is one frame of a ten-second fill, 204 / 10 * 0.05 = 1.02, plus a margin for
    // rounding.
    EXPECT_LT(Meter(), 204.0f / 10.0f * 0.05f + 1e-3f) << "emptied, and filling again since the last frame";
    // The list of draws is static and would otherwise keep this test's entries.
    Game::Battle::TestActionBehaviour::Draws().clear();
}

TEST_F(ActionSustainTest, AFullMeterDrainsInTwentyPointFourSecondsAndTheBarsSwapBack)
{
    // A tick interval of 100 s is longer than the whole drain, so no step comes in between.
    Begin(10.0f, Phases({{100.0f, 0.0f}}));
    EXPECT_TRUE(m_Manager->m_SustainBar->gameObject()->activeSelf());
    EXPECT_FALSE(m_Manager->m_MeterBar->gameObject()->activeSelf());
    EXPECT_EQ(204.0f, Sustain());
    EXPECT_NEAR(20.4, SustainSeconds(), 0.051);
    EXPECT_EQ(0.0f, Sustain());
    EXPECT_EQ(0.0f, Meter());
    EXPECT_FALSE(m_Manager->m_SustainBar->gameObject()->activeSelf());
    EXPECT_TRUE(m_Manager->m_MeterBar->gameObject()->activeSelf());
    EXPECT_TRUE(m_FirstRoster->AcceptsInput());
    EXPECT_EQ((std::vector<std::string>{"stage"}), m_Events->m_Log);
}

TEST_F(ActionSustainTest, TheMultiplierAndTheSpeedModifierScaleTheDrain)
{
    // The expected drain is (10 - modifier) * (2 - multiplier) * factor: a multiplier of 0.05
    // gives 10 * 1.95 = 19.5, a modifier of 4 gives 6, and a factor of 0.5 gives 5.
    const struct
    {
        float multiplier;
        int32_t modifier;
        float drainedInOneSecond;
        float drainFactor;
    } cases[] = {{1.0f, 0, 10.0f, 1.0f}, {2.0f, 0, 0.0f, 1.0f}, {0.05f, 0, 19.5f, 1.0f}, {1.0f, 10, 0.0f, 1.0f}, {1.0f, 4, 6.0f, 1.0f}, {1.0f, 0, 5.0f, 0.5f}};
    for (const auto& entry : cases)
    {
        // EndSustain emptied the meter in the case before, and the sustain bar starts from the
        // meter's width.
        m_Manager->SetMeterFraction(1.0f);
        m_Battle->m_FirstFigure->Stats()->DrainFactor = entry.drainFactor;
        m_Manager->set_FillSpeedMultiplier(entry.multiplier);
        m_Manager->set_SpeedModifier(entry.modifier);
        Begin(10.0f, Phases({{100.0f, 0.0f}}));
        StepFor(1.0, 0.05);
        EXPECT_NEAR(204.0f - entry.drainedInOneSecond, Sustain(), 1e-3f) << entry.multiplier << " " << entry.modifier << " " << entry.drainFactor;
        // Called directly, so no ended event is sent between the cases; the next Begin sets the
        // run's flags anew.
        m_Manager->EndSustain(-1);
    }
}

TEST_F(ActionSustainTest, TicksFollowThePhaseAndPhasesFollowEachOtherByTime)
{
    Begin(1.0f, Phases({{0.5f, 1.0f}, {0.2f, 0.0f}}));
    EXPECT_EQ(0.5f, m_Manager->m_PhaseTimer) << "the first phase starts at its tick interval";
    // Nine frames stop one short of the interval, so the step has to come in the tenth.
    StepFor(0.45, 0.05);
    EXPECT_EQ(0u, m_Behaviour->m_Steps.size());
    Step(0.05);
    // The tick is checked before the phase, so a step in the frame that changes the phase still
    // gets the old phase's interval.
    EXPECT_EQ((std::vector<float>{0.5f}), m_Behaviour->m_Steps);
    StepFor(0.5, 0.05);
    EXPECT_EQ(1, m_Manager->m_PhaseIndex) << "0.5 + 0.5 s reach the first phase's second";
    // Drops the steps taken up to here, so that the next check sees only those of the second
    // phase.
    m_Behaviour->m_Steps.clear();
    StepFor(0.4, 0.05);
    EXPECT_EQ((std::vector<float>{0.2f, 0.2f}), m_Behaviour->m_Steps) << "the second phase ticks every 0.2 s";
    StepFor(5.0, 0.05);
    EXPECT_EQ(1, m_Manager->m_PhaseIndex) << "the last phase has no end";
}

TEST_F(ActionSustainTest, OnePhaseNeverAdvancesAndAPausedBattleAdvancesNothing)
{
    // The duration of 0.1 s would pass early in the first second, but a single phase is also the
    // last one, so it is not looked at.
    Begin(10.0f, Phases({{0.3f, 0.1f}}));
    StepFor(1.0, 0.05);
    EXPECT_EQ(0, m_Manager->m_PhaseIndex);
    // The timer still holds the tick interval it was given at the start, as nothing adds to it in
    // the last phase.
    EXPECT_EQ(0.3f, m_Manager->m_PhaseTimer);

    m_Battle->m_IsPaused = true;
    const float sustain = Sustain();
    const float tick = m_Manager->m_TickTimer;
    const size_t steps = m_Behaviour->m_Steps.size();
    StepFor(1.0, 0.05);
    EXPECT_EQ(sustain, Sustain());
    EXPECT_EQ(tick, m_Manager->m_TickTimer);
    EXPECT_EQ(steps, m_Behaviour->m_Steps.size());
    m_Battle->m_IsPaused = false;
}

TEST_F(ActionSustainTest, AKnockedOutTargetHandsTheRestToTheMeterAndKeepsTheRosterOff)
{
    Begin(10.0f, Phases({{0.5f, 0.0f}}));
    // The target has no health from the start, but that is looked at only after a step, so the
    // sustain lasts until the first tick at 0.5 s.
    m_Battle->m_SecondFigure->Stats()->CurrentHealth = 0;
    StepFor(0.5, 0.05);
    EXPECT_FALSE(m_Manager->IsSustaining());
    // The tenth frame ticks before it would drain and then returns, so nine frames count: 9 * 0.05
    // * 10 = 4.5.
    EXPECT_NEAR(204.0f - 4.5f, Meter(), 1e-3f) << "the drain of the frames before the tick's";
    EXPECT_TRUE(m_Manager->m_MeterBar->gameObject()->activeSelf());
    EXPECT_FALSE(m_Manager->m_SustainBar->gameObject()->activeSelf());
    EXPECT_FALSE(m_FirstRoster->AcceptsInput());
    EXPECT_EQ((std::vector<std::string>{"stage"}), m_Events->m_Log);
}

TEST_F(ActionSustainTest, AnInterruptionEmptiesTheMeterAndGivesTheRosterBackUnlessAStatusKeepsItOff)
{
    // The same status is active in both passes; only the installed test differs, so the roster's
    // input depends on the test and not on a status being there.
    for (bool blocked : {false, true})
    {
        ActionManager::StatusTest isTestStatus = [](const Game::Abilities::StatusEffect& status) {
            return dynamic_cast<const Game::Abilities::TestStatusEffect*>(&status) != nullptr;
        };
        ActionManager::SetRosterBlockingTest(blocked ? isTestStatus : nullptr);
        m_Manager->m_ActiveStatuses->Clear();
        m_Manager->m_ActiveStatuses->Add(ScriptRuntime::New<Game::Abilities::TestStatusEffect>());
        m_Manager->SetMeterFraction(1.0f);
        m_Events->m_Log.clear();
        // The interval of 5 s keeps steps out of the two frames this pass takes.
        Begin(10.0f, Phases({{5.0f, 0.0f}}));
        Step(0.05);
        // The first frame closes the input, so finding it on later shows that the interruption
        // gave it back.
        EXPECT_FALSE(m_FirstRoster->AcceptsInput());
        Ref<Game::Battle::InterruptInfo> info = ScriptRuntime::New<Game::Battle::InterruptInfo>();
        info->interrupted = true;
        // Calls the handler directly; it only stores the report, which is why one more frame is
        // needed before the checks.
        m_Manager->OnInterrupted(info);
        Step(0.05);
        EXPECT_FALSE(m_Manager->IsSustaining());
        EXPECT_EQ(0.0f, Meter());
        EXPECT_TRUE(m_Manager->m_MeterBar->gameObject()->activeSelf());
        EXPECT_EQ(!blocked, m_FirstRoster->AcceptsInput()) << "blocked " << blocked;
        EXPECT_EQ((std::vector<std::string>{"stage"}), m_Events->m_Log);
    }
}

TEST_F(ActionSustainTest, AFailedStepInterruptsAtTheNextFrame)
{
    m_Behaviour->m_Succeeds = false;
    Begin(10.0f, Phases({{0.1f, 0.0f}}));
    // The second frame reaches the interval of 0.1 s and the step fails. That leaves a report in
    // m_Interrupt while IsSustaining stays true, until the next frame closes the sustain.
    StepFor(0.1, 0.05);
    ASSERT_NE(nullptr, m_Manager->m_Interrupt);
    EXPECT_TRUE(m_Manager->IsSustaining());
    Step(0.05);
    EXPECT_FALSE(m_Manager->IsSustaining());
    EXPECT_EQ(0.0f, Meter());
}

TEST_F(ActionSustainTest, WithoutABehaviourTheSustainEndsAtOnce)
{
    // No frame is stepped in this test, so what is checked below has to happen inside the call.
    m_Manager->BeginSustain(m_Ability, 10.0f, Phases({{0.5f, 0.0f}}), nullptr);
    EXPECT_FALSE(m_Manager->IsSustaining());
    EXPECT_EQ(0.0f, Meter());
    EXPECT_TRUE(m_Manager->m_MeterBar->gameObject()->activeSelf());
    EXPECT_FALSE(m_Manager->m_SustainBar->gameObject()->activeSelf());
    EXPECT_EQ((std::vector<std::string>{"stage"}), m_Events->m_Log);
}

TEST_F(ActionSustainTest, SeededDecisionsPutTheGeneratorBack)
{
    Begin(10.0f, Phases({{0.5f, 1.0f}, {0.5f, 0.0f}}));
    m_Behaviour->m_DrawsPerStep = 3;
    // Gives the generator a known state that neither of the two seeds below would leave behind.
    NuvroEngine::Random::InitState(5);
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    // Called directly, without frames or a connection, as an accepted online answer would call
    // them with its seed.
    m_Manager->SustainTick(99);
    m_Manager->NextSustainPhase(98);
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(before.s0, after.s0);
    EXPECT_EQ(before.s3, after.s3);
    // Seeding with 99 again and drawing once gives the value that the step's first draw must have
    // had.
    NuvroEngine::Random::InitState(99);
    EXPECT_EQ(NuvroEngine::Random::value(), m_Behaviour->m_FirstDraws.back()) << "the step drew from the seeded generator";
    EXPECT_EQ(1, m_Manager->m_PhaseIndex);
}
} // namespace
