// A tapped use on the side's action manager with the ability effects loaded: the named
// behaviour (or the default one for a name no class has, or the charge behaviour short of
// the use limit) is made and set up, runs on the manager, is finished once neither battle
// camera is busy, and only then is the use counted as executed; the random state of the
// use is put back.

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"

namespace
{
using Game::AbilityEffects::TestAbilityBehaviour;

// The fixture drives the first side's action manager with one marker to tap, and hears executed
// abilities through a recorder. What the behaviours did is read from TestAbilityBehaviour::Log(),
// which is reached through the class and so is shared by the tests.
class AbilityUseTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        BuildAbilityBattle();
        m_Manager = m_FirstActions;
        m_Manager->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Manager->m_MaxMeter = Game::Battle::ActionManager::kFixedMeterWidth;
        m_Manager->SetMeterFraction(1.0f);
        m_Marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_Marker->set_Position(50.0f);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Manager->add_AbilityExecuted(Game::Battle::ActionManager::AbilityEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnAbility));
        // Lines left in the shared log by an earlier test would break the exact comparisons, so it
        // is emptied here and again in TearDown.
        TestAbilityBehaviour::Log().clear();
    }
    void TearDown() override
    {
        TestAbilityBehaviour::Log().clear();
        m_Events = nullptr;
        m_Marker = nullptr;
        m_Manager = nullptr;
        AbilityBehaviourTest::TearDown();
    }
    // Puts an ability with id 12 on the marker, which is where the recorder's "ability 12" comes
    // from. The tests go on changing the returned ability after the marker has it, so both must
    // refer to the same object.
    Ref<AbilityDefinition> Named(const char* behaviour)
    {
        Ref<AbilityDefinition> ability = Ability();
        ability->SetId(12);
        ability->m_BehaviourTypeName = Text(behaviour);
        ability->set_WaitForBehaviour(true);
        m_Marker->Setup(First(), ability);
        return ability;
    }

    Ref<Game::Battle::ActionManager> m_Manager;
    Ref<Game::Abilities::RecordingAbilityBar> m_Marker;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

TEST_F(AbilityUseTest, TheNamedBehaviourRunsAndIsFinishedOnceNoCameraIsBusyBeforeTheUseCountsAsExecuted)
{
    Named("TestAbilityBehaviour");
    // The user is on the first side and the busy camera is the second one, so the test fails if
    // the finish looks at the user's own camera alone.
    m_Battle->m_SecondCamera->m_AnimationPlaying = true;
    NuvroEngine::Random::InitState(21);
    // Taken after the seeding and before the use, so the comparison at the end covers whatever the
    // use draws.
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    m_Manager->UseAbility(m_Marker);
    StepFor(0.45);
    EXPECT_TRUE(TestAbilityBehaviour::Log().empty()) << "a behaviour waited for starts after half a second";
    StepFor(0.1);
    EXPECT_EQ(std::vector<std::string>{"run TestAbilityBehaviour"}, TestAbilityBehaviour::Log());
    // About 0.75 seconds in, the behaviour has run and just the camera can still hold the finish
    // back.
    StepFor(0.2);
    EXPECT_TRUE(m_Events->m_Log.empty()) << "a busy camera holds the finish back";
    m_Battle->m_SecondCamera->m_AnimationPlaying = false;
    StepFor(0.05);
    EXPECT_EQ((std::vector<std::string>{"run TestAbilityBehaviour", "finish TestAbilityBehaviour"}), TestAbilityBehaviour::Log());
    EXPECT_EQ(std::vector<std::string>{"ability 12"}, m_Events->m_Log);
    EXPECT_TRUE(SameState(before, NuvroEngine::Random::state()));
}

TEST_F(AbilityUseTest, ANameNoBehaviourClassHasGetsTheDefaultBehaviour)
{
    Ref<NuvroEngine::Animator> animator = GiveAnimator(m_Battle->m_FirstFigure, {"Strike"});
    Named("NoSuchBehaviour")->m_AnimationState = Text("Strike");
    m_Manager->UseAbility(m_Marker);
    // Longer than the half second before a waited behaviour starts, with time left for it to
    // finish.
    StepFor(0.7);
    EXPECT_EQ(std::vector<std::string>{"Strike"}, PlayedStates(animator)) << "the plain hit plays the ability's state";
    EXPECT_EQ(std::vector<std::string>{"ability 12"}, m_Events->m_Log);
}

TEST_F(AbilityUseTest, UsesShortOfTheUseLimitChargeAndTheLastPlaysTheNamedBehaviourAndResetsTheCount)
{
    Ref<NuvroEngine::Animator> animator = GiveAnimator(m_Battle->m_FirstFigure, {"Blast_Charge"});
    Ref<AbilityDefinition> ability = Named("TestAbilityBehaviour");
    ability->m_AnimationState = Text("Blast");
    // With a limit of 3, uses one and two play "Blast" with "_Charge" added, and use three runs
    // the named behaviour and puts the count back to 0.
    ability->m_UseLimit = 3;
    for (int use = 0; use < 3; ++use)
    {
        m_Manager->UseAbility(m_Marker);
        // Each use is over before the next tap, so the three never overlap.
        StepFor(0.7);
    }
    EXPECT_EQ((std::vector<std::string>{"Blast_Charge", "Blast_Charge"}), PlayedStates(animator)) << "the charging uses play the charge state";
    EXPECT_EQ((std::vector<std::string>{"run TestAbilityBehaviour", "finish TestAbilityBehaviour"}), TestAbilityBehaviour::Log());
    EXPECT_EQ(0, m_Manager->GetUseCount(First(), ability));
}
} // namespace
