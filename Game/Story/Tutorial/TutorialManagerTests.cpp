// The tutorial manager and its steps on the real player loop: the start check (the scene
// loader, the scene, the unlocks with their negation marker, the step's own condition,
// completion, one step at a time, no start in a session's battle or on its preparation screen), a run part by part with the saved flags and the resume
// at the first unfinished part, a step without parts, the step's own completion unlock,
// a scene change that cancels, the order of replay steps and the completion of all, and a
// manager destroyed after its instance record was reset, which hears no scene change.

#include "Game/Story/Tutorial/TutorialManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Game/Story/Tutorial/TestTutorialStep.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Story::TestTutorialStep;
using Game::Story::TutorialManager;
using Game::Story::TutorialStep;
using ScriptRuntime::Ref;

std::map<int32_t, std::string> s_TutorialSceneNames;
ScriptRuntime::Object* TutorialSceneName(int32_t handle)
{
    return System::String::New(s_TutorialSceneNames[handle]).DetachFloating();
}

ScriptRuntime::Object* NoTutorialSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

class TutorialManagerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.SceneManagement.Scene::GetNameInternal", &TutorialSceneName);
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoTutorialSteps);
        Game::Figures::PlayerData::ResetStatics();
        TutorialManager::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, true, true);
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("tutorial"));
        m_Objects.push_back(holder);
        m_Manager = holder->AddComponent<TutorialManager>();
    }
    void TearDown() override
    {
        m_Manager = nullptr;
        for (const Ref<NuvroEngine::GameObject>& made : m_Objects)
            if (NuvroEngine::Object::op_Implicit(made.Get()))
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Objects.clear();
        for (const Ref<TestTutorialStep>& step : m_Steps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        m_Steps.clear();
        TutorialManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::RecordingSceneLoader::SetFlags(false, false, false);
        s_TutorialSceneNames.clear();
        ScriptLoopTest::TearDown();
    }
    Ref<TestTutorialStep> Step(const std::string& id, std::vector<std::string> parts = {"P1", "P2"}, std::vector<std::string> scenes = {"Map"})
    {
        Ref<TestTutorialStep> step = TestTutorialStep::Make(id, scenes, parts);
        m_Steps.push_back(step);
        return step;
    }
    // The manager's steps, in the order given, and its start in the scene.
    void Use(const std::vector<Ref<TestTutorialStep>>& steps, const char* scene = "Map")
    {
        Ref<TutorialManager::StepArray> loaded = ScriptRuntime::NewArray<Ref<TutorialStep>>(static_cast<int64_t>(steps.size()));
        for (size_t i = 0; i < steps.size(); ++i)
            (*loaded)[static_cast<int64_t>(i)] = steps[i];
        m_Manager->Steps = TutorialManager::OrderSteps(loaded);
        m_Manager->set_CurrentScene(scene != nullptr ? System::String::New(scene) : nullptr);
    }
    static void Require(const Ref<TestTutorialStep>& step, std::vector<std::string> unlocks)
    {
        step->RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int64_t>(unlocks.size()));
        for (size_t i = 0; i < unlocks.size(); ++i)
            (*step->RequiredUnlocks)[static_cast<int64_t>(i)] = System::String::New(unlocks[i]);
    }
    void ChangeScene(const std::string& name)
    {
        const int32_t handle = static_cast<int32_t>(s_TutorialSceneNames.size()) + 1;
        s_TutorialSceneNames[handle] = name;
        NuvroEngine::SceneManagement::Scene next;
        next.m_Handle = handle;
        m_Manager->OnActiveSceneChanged(NuvroEngine::SceneManagement::Scene{}, next);
    }
    static int32_t Flag(const std::string& key) { return Game::Figures::SaveSystem::GetInt(key + Game::Story::kTutorialCompletionSuffix); }
    static Ref<Game::Figures::PlayerData> Player() { return Game::Figures::PlayerData::Instance(); }

    Game::Figures::TestSaveSystem m_Saves;
    Ref<TutorialManager> m_Manager;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<Ref<TestTutorialStep>> m_Steps;
};

TEST_F(TutorialManagerTest, TheStartCheckTakesTheFirstStepThatMayRunAndOnlyOne)
{
    const struct
    {
        const char* what;
        const char* scene;
        bool loading;
        bool listed;
        bool unlocked;
        bool canStart;
        bool completed;
        bool starts;
    } cases[] = {
        {"everything allows it", "Map", false, true, true, true, false, true},
        {"no scene reported yet", nullptr, false, true, true, true, false, false},
        {"a scene loads", "Map", true, true, true, true, false, false},
        {"another scene", "Shop", false, false, true, true, false, false},
        {"an unlock missing", "Map", false, true, false, true, false, false},
        {"its own condition fails", "Map", false, true, true, false, false, false},
        {"completed before", "Map", false, true, true, true, true, false},
    };
    for (const auto& c : cases)
    {
        Game::Figures::PlayerData::ResetStatics();
        m_Manager->CancelStep();
        Ref<TestTutorialStep> first = Step(std::string("First ") + c.what);
        Ref<TestTutorialStep> second = Step(std::string("Second ") + c.what);
        Require(first, {"Seen"});
        if (c.unlocked)
            Player()->AddUnlock("Seen");
        first->canStart = c.canStart;
        if (c.completed)
            Game::Figures::SaveSystem::SetInt(first->CompletionKey(), 1);
        Game::FrontEnd::RecordingSceneLoader::SetFlags(c.loading, !c.loading, !c.loading);
        Use({first, second}, c.scene);
        m_Manager->TryStartStep();
        const bool secondMayRun = c.scene != nullptr && !c.loading && std::string(c.scene) == "Map";
        Ref<TutorialStep> expected = c.starts ? Ref<TutorialStep>(first) : secondMayRun ? Ref<TutorialStep>(second) : nullptr;
        EXPECT_EQ(expected.Get(), m_Manager->get_CurrentStep().Get()) << c.what;
        m_Manager->TryStartStep();
        EXPECT_EQ(expected.Get(), m_Manager->get_CurrentStep().Get()) << c.what << ": one step at a time";
    }
}

// A battle of an online or local session holds every step back while its preparation
// screen or its manager is there. The open screen's set-up answers before the battle's;
// a screen without one leaves the answer to the battle, and a set-up left behind without
// a screen or a battle holds nothing.
TEST_F(TutorialManagerTest, NoStepStartsWhileABattleOfASessionRuns)
{
    using Game::Battle::BattleManager;
    using Game::Online::PvpBattleScreen;
    const struct
    {
        bool screen;
        int32_t screenKind; // -1: no set-up on the screen
        bool battle;
        int32_t kind; // -1: no set-up
        bool starts;
    } cases[] = {
        {false, -1, false, -1, true}, {false, -1, false, 3, true}, {false, -1, true, -1, true}, {false, -1, true, 0, true},
        {false, -1, true, 2, true},   {false, -1, true, 3, false}, {false, -1, true, 4, false}, {false, -1, true, 5, false},
        {false, -1, true, 6, true},   {true, 3, false, -1, false}, {true, 4, false, -1, false}, {true, 5, false, -1, false},
        {true, 1, false, -1, true},   {true, 6, false, -1, true},  {true, 0, true, 3, true},    {true, -1, true, 5, false},
        {true, -1, false, -1, true},  {false, 3, false, -1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " kind " << c.screenKind << ", battle " << c.battle << " kind " << c.kind);
        m_Manager->CancelStep();
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("battle"));
        m_Objects.push_back(host);
        host->SetActive(false);
        if (c.battle)
            BattleManager::SetInstance(host->AddComponent<BattleManager>());
        if (c.kind >= 0)
            BattleManager::SetCurrentSetup(ScriptRuntime::New<Game::Battle::BattleSetup>(c.kind));
        if (c.screen)
            host->AddComponent<PvpBattleScreen>()->Awake();
        if (c.screenKind >= 0)
            PvpBattleScreen::SetSetup(ScriptRuntime::New<Game::Battle::BattleSetup>(c.screenKind));
        Ref<TestTutorialStep> step = Step("Lesson");
        Use({step});
        m_Manager->TryStartStep();
        EXPECT_EQ(c.starts ? step.Get() : nullptr, m_Manager->get_CurrentStep().Get());
        // The battle's end lets the next check start the step.
        BattleManager::ResetStatics();
        PvpBattleScreen::ResetStatics();
        m_Manager->TryStartStep();
        EXPECT_EQ(step.Get(), m_Manager->get_CurrentStep().Get());
    }
}

TEST_F(TutorialManagerTest, AStepRunsPartByPartSavesEachAndResumesAtTheFirstUnfinished)
{
    Ref<TestTutorialStep> step = Step("B1", {"B1a", "B1b", "B1c"});
    Game::Figures::SaveSystem::SetInt(std::string("B1a") + Game::Story::kTutorialCompletionSuffix, 1);
    Use({step});
    m_Manager->TryStartStep();
    EXPECT_EQ((std::vector<std::string>{"part 1"}), step->played) << "the first part was flagged before";
    EXPECT_TRUE((*step->Parts)[1]->get_IsCurrent());
    EXPECT_FALSE((*step->Parts)[0]->get_IsCurrent());
    step->ended.insert(1);
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ(1, Flag("B1b"));
    EXPECT_EQ(0, Flag("B1c"));

    // A change to the loading scene keeps the step; one to a scene it does not list
    // cancels it, keeping the flags, and a scene change starts nothing.
    ChangeScene(Game::FrontEnd::SceneLoader::kLoadingSceneName);
    EXPECT_EQ(step.Get(), m_Manager->get_CurrentStep().Get());
    ChangeScene("Shop");
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
    EXPECT_FALSE(step->IsCompleted());
    ChangeScene("Map");
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
    m_Manager->TryStartStep();
    EXPECT_EQ((std::vector<std::string>{"part 1", "part 2", "part 2"}), step->played) << "resumed at the first unfinished part";
    step->ended.insert(2);
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_EQ((std::vector<std::string>{"part 1", "part 2", "part 2", "finished"}), step->played);
    EXPECT_TRUE(step->IsCompleted());
    EXPECT_TRUE(Player()->IsUnlocked(step->CompletionKey()));
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
    EXPECT_TRUE(m_Manager->IsStepCompleted("B1"));
    EXPECT_FALSE(m_Manager->IsStepCompleted("Nobody"));
}

TEST_F(TutorialManagerTest, AStepsOwnCompletionDoesNotStartTheNextWhichWaitsForTheNextCheck)
{
    Ref<TestTutorialStep> empty = Step("A3", {});
    Use({empty});
    m_Manager->TryStartStep();
    EXPECT_EQ(std::vector<std::string>{"finished"}, empty->played) << "a step without parts finishes inside the start check";
    EXPECT_TRUE(empty->IsCompleted());

    Ref<TestTutorialStep> first = Step("A2", {"A2a"});
    Ref<TestTutorialStep> next = Step("B2", {"B2a"});
    Require(next, {std::string("A2") + Game::Story::kTutorialCompletionSuffix});
    m_Loop.Frame();
    Use({first, next});
    m_Manager->TryStartStep();
    first->ended.insert(0);
    m_Loop.Frame();
    m_Loop.Frame();
    EXPECT_TRUE(first->IsCompleted());
    EXPECT_TRUE(next->played.empty()) << "its completion unlock came while it was still current";
    Player()->AddUnlock("Anything");
    EXPECT_EQ(std::vector<std::string>{"part 0"}, next->played);
}

TEST_F(TutorialManagerTest, RequirementsWithTheNegationMarkerAskForTheKeyToBeAbsent)
{
    Player()->AddUnlock("Met");
    const struct
    {
        std::vector<std::string> required;
        bool met;
    } cases[] = {
        {{}, true},
        {{"Met"}, true},
        {{"Missing"}, false},
        {{"!Met"}, false},
        {{"!Missing"}, true},
        {{"M!e!t"}, false},
        {{"!"}, true},
        {{"Met", "!Missing"}, true},
    };
    Ref<TestTutorialStep> step = Step("C1");
    for (const auto& c : cases)
    {
        Require(step, c.required);
        EXPECT_EQ(c.met, step->AreRequirementsMet()) << (c.required.empty() ? std::string("none") : c.required[0]);
    }
    Require(step, {"Missing"});
    step->DebugReplay = true;
    step->DebugIgnoreRequirements = true;
    EXPECT_TRUE(step->AreRequirementsMet());
    LogCapture log;
    Require(step, {"!Met"});
    step->LogRequirements();
    EXPECT_EQ(1, log.Count("Tutorial step C1 requires: [0] !Met = False;"));
}

// The start check reads the player's keys once for all its steps: it must still answer as
// each step's own check does, and a step that finishes inside the check adds its completion
// unlock before the later steps are tested.
TEST_F(TutorialManagerTest, TheStartCheckAnswersEachStepsRequirementsAsTheStepDoes)
{
    Player()->AddUnlock("Met");
    const std::vector<std::vector<std::string>> cases = {
        {}, {"Met"}, {"Missing"}, {"!Met"}, {"!Missing"}, {"M!e!t"}, {"!"}, {"Met", "!Missing"}, {"Met", "Missing"}, {"Unlisted", "!Met"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // A step without parts finishes inside the start check that starts it.
        Ref<TestTutorialStep> step = Step("Case" + std::to_string(i), {});
        Require(step, cases[i]);
        const bool met = step->AreRequirementsMet();
        Use({step});
        m_Manager->TryStartStep();
        EXPECT_EQ(met, step->IsCompleted()) << "case " << i;
    }

    // The first step finishes inside the check; the second asks for its completion to be
    // absent, the third for it to be there.
    Ref<TestTutorialStep> first = Step("Early", {});
    Ref<TestTutorialStep> notAfter = Step("NotAfterEarly", {"N1"});
    Ref<TestTutorialStep> after = Step("AfterEarly", {"F1"});
    Require(notAfter, {std::string("!Early") + Game::Story::kTutorialCompletionSuffix});
    Require(after, {std::string("Early") + Game::Story::kTutorialCompletionSuffix});
    Use({first, notAfter, after});
    m_Manager->TryStartStep();
    EXPECT_TRUE(first->IsCompleted());
    EXPECT_TRUE(notAfter->played.empty());
    EXPECT_EQ(std::vector<std::string>{"part 0"}, after->played);
    EXPECT_EQ(after.Get(), m_Manager->get_CurrentStep().Get());
}

TEST_F(TutorialManagerTest, ReplayStepsComeFirstAndAreNeverCompletedAndCompleteAllKeepsOneStep)
{
    Ref<TestTutorialStep> plain = Step("F1", {});
    Ref<TestTutorialStep> kept = Step(TutorialManager::kKeptStepId, {});
    Ref<TestTutorialStep> replay = Step("F2", {"F2a", "F2b"});
    replay->DebugReplay = true;
    replay->DebugStartPart = 1;
    Use({plain, kept, replay}, nullptr);
    ASSERT_EQ(3, m_Manager->Steps->Length());
    EXPECT_EQ(replay.Get(), (*m_Manager->Steps)[0].Get());
    EXPECT_EQ(plain.Get(), (*m_Manager->Steps)[1].Get());
    m_Manager->set_CurrentScene(System::String::New("Map"));
    m_Manager->TryStartStep();
    EXPECT_EQ(std::vector<std::string>{"part 1"}, replay->played) << "at the debug start part";
    m_Manager->CompleteAll();
    EXPECT_EQ(nullptr, m_Manager->get_CurrentStep().Get());
    EXPECT_TRUE(plain->IsCompleted());
    EXPECT_FALSE(kept->IsCompleted());
    EXPECT_FALSE(replay->IsCompleted()) << "a replay step never counts completed";
    replay->DebugStartPart = 5;
    replay->played.clear();
    m_Manager->TryStartStep();
    EXPECT_EQ(std::vector<std::string>{"finished"}, replay->played) << "a start past the parts finishes at once";
}

TEST_F(TutorialManagerTest, ASecondManagerRemovesItself)
{
    Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("second"));
    m_Objects.push_back(holder);
    holder->AddComponent<TutorialManager>();
    m_Loop.Frame();
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(holder.Get()));
    EXPECT_EQ(m_Manager.Get(), TutorialManager::Instance().Get());
}
// The instance record reset (as a restart of the script runtime does) before the manager
// goes: its destruction still takes its handler off the scene change, so a later change
// neither reaches the destroyed manager nor cancels the step it ran.
TEST_F(TutorialManagerTest, AManagerDestroyedAfterItsRecordWasResetHearsNoLaterSceneChange)
{
    Ref<TestTutorialStep> step = Step("Held", {"P1"});
    Use({step});
    m_Manager->TryStartStep();
    ASSERT_EQ(step.Get(), m_Manager->get_CurrentStep().Get());
    TutorialManager::ResetStatics();
    NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());

    LogCapture log;
    s_TutorialSceneNames[7] = "Shop";
    NuvroEngine::SceneManagement::Scene next;
    next.m_Handle = 7;
    NuvroEngine::SceneManagement::SceneManager::Internal_ActiveSceneChanged(NuvroEngine::SceneManagement::Scene{}, next);
    EXPECT_EQ(0, log.Count(TutorialManager::kCancelText)) << log.ConsoleText();
    EXPECT_EQ(0, log.Count("does not run in scene")) << log.ConsoleText();
}
} // namespace
