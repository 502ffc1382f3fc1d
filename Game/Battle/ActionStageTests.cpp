// A staged ability's stages on the code-built battle: its use keeps the behaviour that
// played it, each stage resolves through it (under the peer's seed when one is given, the
// generator put back afterwards) and tells the side's listeners, and a use of another
// ability ends the stages.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/TestActionBehaviour.h"

namespace
{
using Game::Battle::ActionManager;
using Game::Battle::TestStagedBehaviour;

// Records each finished stage; entries at the same index belong to one call. The raw pointers
// serve only to compare identity and keep nothing alive. It is a script object so that a Ref to it
// can be bound as an event handler.
class StageEvents : public ScriptRuntime::Object
{
public:
    void OnStage(Ref<Game::Abilities::AbilityDefinition> ability, Ref<Game::Figures::FigureStats> user)
    {
        abilities.push_back(ability.Get());
        users.push_back(user.Get());
    }

    std::vector<Game::Abilities::AbilityDefinition*> abilities;
    std::vector<Game::Figures::FigureStats*> users;
};
} // namespace

// The registration stands at file scope, so the unnamed namespace is closed before it and opened
// again after it.
NUVRO_SCRIPT_CLASS(StageEvents, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Battle.Tests", "StageEvents") {}

namespace
{
class ActionStageTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        m_Manager = m_FirstActions;
        m_Manager->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_Manager->m_MaxMeter = ActionManager::kFixedMeterWidth;
        m_Manager->SetFigure(m_Battle->m_FirstFigure);
        m_Events = ScriptRuntime::New<StageEvents>();
        m_Manager->add_StageFinished(ActionManager::StageEvent::Handler(m_Events, &StageEvents::OnStage));
        // Both abilities get a stages object and differ in their stage time, 1 against 0.
        m_Staged = NewAbility(51, 1.0f);
        m_Plain = NewAbility(52, 0.0f);
        // The factory hands out the behaviour held in Played, so a test keeps its own reference to
        // the very object that the manager runs.
        Game::Battle::ActionBehaviour::InstallFactory(&Game::Battle::PlayedBehaviourFactory::Make);
        Step(0.05);
        m_FirstRoster->m_AcceptsInput = true;
        TakeRecordedCalls();
    }
    void TearDown() override
    {
        Game::Battle::ActionBehaviour::InstallFactory(nullptr);
        // Played and Draws are static: the first would keep the last behaviour alive after the
        // test, the second would grow from test to test.
        Game::Battle::PlayedBehaviourFactory::Played() = nullptr;
        Game::Battle::TestActionBehaviour::Draws().clear();
        m_Events = nullptr;
        m_Manager = nullptr;
        BattleVisualsTest::TearDown();
    }
    Ref<Game::Abilities::AbilityDefinition> NewAbility(int32_t id, float stageTime)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        ability->SetId(id);
        ability->m_Stages = ScriptRuntime::New<Game::Abilities::AbilityStages>();
        ability->m_Stages->StageTime = stageTime;
        // The ability also joins the figure's own list, since the markers are set up with this
        // figure's stats.
        m_Battle->m_FirstFigure->Stats()->Abilities()->Add(ability);
        return ability;
    }
    // One whole use of the ability by the behaviour given, from a full meter.
    void Use(const Ref<Game::Abilities::AbilityDefinition>& ability, Ref<Game::Battle::ActionBehaviour> behaviour)
    {
        // Has to be in place before UseAbility, as the factory takes the behaviour from here
        // during the use.
        Game::Battle::PlayedBehaviourFactory::Played() = std::move(behaviour);
        Ref<Game::Abilities::RecordingAbilityBar> marker = Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        marker->Setup(m_Battle->m_FirstFigure->Stats(), ability);
        marker->set_Position(10.0f);
        marker->set_IsReady(true);
        m_Manager->SetMeterFraction(1.0f);
        // The draws are shared by all uses of a test, so a run shows as growth over this count and
        // not as a fixed size.
        const size_t runs = Game::Battle::TestActionBehaviour::Draws().size();
        m_Manager->UseAbility(marker);
        // Goes on until the manager has stopped acting and a new draw is recorded, since either
        // alone could hold while the use is unfinished. The limit of 40 steps, 2 s, makes a use
        // that never runs fail below instead of hanging.
        for (int32_t frame = 0; frame < 40 && (m_Manager->IsActing() || Game::Battle::TestActionBehaviour::Draws().size() == runs); ++frame)
            Step(0.05);
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // StageRunning themselves afterwards.
        ASSERT_EQ(runs + 1, Game::Battle::TestActionBehaviour::Draws().size()) << "the behaviour ran";
        ASSERT_FALSE(m_Manager->IsActing());
        m_Battle->Resume();
    }

    Ref<ActionManager> m_Manager;
    Ref<StageEvents> m_Events;
    Ref<Game::Abilities::AbilityDefinition> m_Staged;
    Ref<Game::Abilities::AbilityDefinition> m_Plain;
};

TEST_F(ActionStageTest, AStagedUseKeepsItsBehaviourWhoseStagesResolveOneACall)
{
    // A seed of -1 stands for no seed. Without a staged use the call does nothing but return
    // false.
    EXPECT_FALSE(m_Manager->ResolveStage(-1)) << "no staged use yet";
    Ref<TestStagedBehaviour> behaviour = ScriptRuntime::New<TestStagedBehaviour>();
    Use(m_Staged, behaviour);
    ASSERT_TRUE(m_Manager->StageRunning());
    EXPECT_EQ(m_Staged.Get(), m_Manager->StagedAbility().Get());
    EXPECT_TRUE(behaviour->stageDraws.empty()) << "the use itself resolves no stage";

    EXPECT_TRUE(m_Manager->ResolveStage(-1));
    EXPECT_TRUE(m_Manager->ResolveStage(-1));
    EXPECT_EQ(2u, behaviour->stageDraws.size());
    EXPECT_EQ((std::vector<Game::Abilities::AbilityDefinition*>{m_Staged.Get(), m_Staged.Get()}), m_Events->abilities);
    Game::Figures::FigureStats* user = m_Battle->m_FirstFigure->Stats().Get();
    EXPECT_EQ((std::vector<Game::Figures::FigureStats*>{user, user}), m_Events->users);

    // A stage that cannot resolve tells no one.
    behaviour->completes = false;
    EXPECT_FALSE(m_Manager->ResolveStage(-1));
    // The behaviour was asked and drew its number, so the failure is its own answer. The stages
    // stay open after it, and a later call may try again.
    EXPECT_EQ(3u, behaviour->stageDraws.size());
    EXPECT_EQ(2u, m_Events->abilities.size());
    EXPECT_TRUE(m_Manager->StageRunning());
}

TEST_F(ActionStageTest, ASeededStageDrawsFromThePeersSeedAndPutsTheGeneratorBack)
{
    Ref<TestStagedBehaviour> behaviour = ScriptRuntime::New<TestStagedBehaviour>();
    Use(m_Staged, behaviour);
    NuvroEngine::Random::InitState(5);
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    // This draw moves the generator on, which is why the state was saved first. Putting that state
    // back makes the same number come next, unless the seeded stage disturbs it.
    const float next = NuvroEngine::Random::value();
    NuvroEngine::Random::InitState(77);
    const float seeded = NuvroEngine::Random::value();

    NuvroEngine::Random::set_state(before);
    ASSERT_TRUE(m_Manager->ResolveStage(77));
    ASSERT_EQ(1u, behaviour->stageDraws.size());
    EXPECT_EQ(seeded, behaviour->stageDraws[0]);
    EXPECT_EQ(next, NuvroEngine::Random::value()) << "the running generator goes on where it was";

    // Without a seed the stage draws from the running generator.
    NuvroEngine::Random::set_state(before);
    ASSERT_TRUE(m_Manager->ResolveStage(-1));
    EXPECT_EQ(next, behaviour->stageDraws[1]);
}

TEST_F(ActionStageTest, AUseOfAnotherAbilityEndsTheStages)
{
    // The local reference keeps the first behaviour readable after the manager has let go of it,
    // to show that no stage reached it.
    Ref<TestStagedBehaviour> staged = ScriptRuntime::New<TestStagedBehaviour>();
    Use(m_Staged, staged);
    ASSERT_TRUE(m_Manager->StageRunning());
    // The plain use replaces the staged one altogether: ability and behaviour are both dropped,
    // and ResolveStage answers as it did before any staged use, without telling the listeners.
    Use(m_Plain, ScriptRuntime::New<Game::Battle::TestActionBehaviour>());
    EXPECT_FALSE(m_Manager->StageRunning());
    EXPECT_EQ(nullptr, m_Manager->StagedAbility().Get());
    EXPECT_FALSE(m_Manager->ResolveStage(-1));
    EXPECT_TRUE(staged->stageDraws.empty());
    EXPECT_TRUE(m_Events->abilities.empty());
}
} // namespace
