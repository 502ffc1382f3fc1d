// A scene load on the real player loop, frame by frame: the overlay spawned from the
// pool, the loading scene's clean-up entry, the target's activation held to progress 0.9,
// the flags at each phase, the follow-up coroutine, the overlay's animation-event texts,
// a load without the transition, the title's hold on the leaving steps, and the error of
// an overlay that cannot be spawned. The engine's scene loads are operations the test
// finishes by hand; the unused-asset sweep is a call the test counts.

#include "Game/FrontEnd/SceneLoading/SceneLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/FrontEnd/SceneLoading/LoadingSceneController.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/Bindings/SceneBindings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace SceneLoaderFlowTests
{
// A scene load the test moves on by hand.
class SteppedSceneLoad : public AsyncOperation
{
public:
    explicit SteppedSceneLoad(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() const override { return done; }
    float GetProgress() const override { return progress; }
    bool GetAllowSceneActivation() const override { return allowed; }
    void SetAllowSceneActivation(bool allow) override { allowed = allow; }

    std::string levelFile;
    float progress = 0.0f;
    bool done = false;
    bool allowed = true;
};

std::vector<SteppedSceneLoad*> s_Loads;
AsyncOperation* StartSteppedLoad(RuntimeScene*, const core::string& levelFile, const SceneLoadParameters&)
{
    SteppedSceneLoad* operation = NewAsyncOperation<SteppedSceneLoad>(kMemDefault);
    operation->levelFile = levelFile.c_str();
    operation->Retain();
    s_Loads.push_back(operation);
    return operation;
}

int s_Sweeps = 0;
ScriptRuntime::Object* CountSweep()
{
    ++s_Sweeps;
    return nullptr;
}

// A leaving step that counts its runs.
class CountingLeavingStep final : public Game::FrontEnd::ISceneLeavingStep
{
public:
    void OnLeavingScene() override { ++runs; }
    int runs = 0;
};

// The follow-up a caller hands the loader: notes the flags it sees and waits two frames.
std::vector<std::string> s_FollowUpSeen;
class FollowUpHost : public ScriptRuntime::Object
{
public:
    ScriptRuntime::IEnumerator Run()
    {
        s_FollowUpSeen.push_back(std::string("ready ") + (Game::FrontEnd::SceneLoader::SceneReady() ? "1" : "0"));
        co_yield nullptr;
        co_yield nullptr;
        s_FollowUpSeen.push_back("end");
    }
};
} // namespace SceneLoaderFlowTests

NUVRO_SCRIPT_CLASS(SceneLoaderFlowTests::FollowUpHost, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "SceneLoaderFlowTests", "FollowUpHost") {}

namespace
{
using Game::FrontEnd::LoadingSceneController;
using Game::FrontEnd::SceneChangeCleanup;
using Game::FrontEnd::SceneLoader;
using SceneLoaderFlowTests::s_Loads;
using ScriptRuntime::Ref;

struct Flags
{
    bool isLoading;
    bool sceneReady;
    bool transitionDone;
};

class SceneLoaderFlowTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterBuildSettingsClass();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        ScriptLoopTest::SetUp();
        RegisterSceneInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::UnloadUnusedAssets", &SceneLoaderFlowTests::CountSweep);
        m_SavedHooks = GetSceneManagerHooks();
        SceneManagerHooks hooks;
        hooks.createLoadSceneOperation = &SceneLoaderFlowTests::StartSteppedLoad;
        SetSceneManagerHooks(hooks);
        m_Settings = NewObject<BuildSettings>();
        m_Settings->SetScenes(dynamic_array<core::string>({"Assets/Scenes/Loading.nuvro", "Assets/Scenes/Map.nuvro", "Assets/Scenes/Battle.nuvro"}, kMemTempAlloc));
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_SceneManager = std::make_unique<RuntimeSceneManager>();
        SetRuntimeSceneManager(m_SceneManager.get());
        s_Loads.clear();
        SceneLoaderFlowTests::s_Sweeps = 0;
        SceneLoaderFlowTests::s_FollowUpSeen.clear();
        SceneLoader::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        m_Pool = Game::Core::ObjectPool::Instance();
        ASSERT_NE(nullptr, m_Pool);
        m_Template = MakeOverlayTemplate();
        m_Pool->CreatePool(m_Template, 1);
        SceneLoader::AddLeavingStep(&m_LeavingStep);
    }
    void TearDown() override
    {
        SceneLoader::RemoveLeavingStep(&m_LeavingStep);
        DestroyCreatedGameObjects();
        for (const Ref<NuvroEngine::GameObject>& overlay : m_Overlays)
            if (overlay != nullptr)
                NuvroEngine::Object::DestroyImmediate(overlay.Get());
        m_Overlays.clear();
        if (m_Pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        m_Template = nullptr;
        m_Overlay = nullptr;
        m_Controller = nullptr;
        m_Loop.Frame(kFrame);
        for (SteppedSceneLoad* operation : s_Loads)
        {
            operation->ReleaseScriptWrapper();
            operation->Release();
        }
        s_Loads.clear();
        SceneLoader::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        SetRuntimeSceneManager(nullptr);
        m_SceneManager.reset();
        SetSceneManagerHooks(m_SavedHooks);
        ScriptLoopTest::TearDown();
    }
    using SteppedSceneLoad = SceneLoaderFlowTests::SteppedSceneLoad;
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kFrameBudget = 600;

    static Ref<NuvroEngine::GameObject> WrapperOf(GameObject* gameObject)
    {
        return Ref<NuvroEngine::GameObject>(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(gameObject)));
    }
    // The overlay's template: the loader with its animation relay, left inactive so that
    // only its pooled clones run.
    Ref<NuvroEngine::GameObject> MakeOverlayTemplate()
    {
        GameObject* gameObject = MakeGameObject("SceneLoaderOverlay");
        for (ScriptRuntime::Class* type : {ScriptRuntime::ClassOf<Game::Core::AnimatorHelper>(), ScriptRuntime::ClassOf<SceneLoader>()})
        {
            NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
            behaviour->GetManagedReference().SetScriptByClass(*behaviour, type, nullptr);
            gameObject->AppendComponent(behaviour);
        }
        return WrapperOf(gameObject);
    }
    // The loading scene's content as it comes up: its controller with the clean-up table.
    void StartLoadingSceneContent(std::vector<std::pair<std::string, std::string>> entries)
    {
        GameObject* gameObject = MakeGameObject("LoadingScene");
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<LoadingSceneController>(), nullptr);
        gameObject->AppendComponent(behaviour);
        m_Controller = Ref<LoadingSceneController>(&ScriptOf<LoadingSceneController>(behaviour));
        m_Controller->cleanups = ScriptRuntime::NewArray<Ref<SceneChangeCleanup>>(static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
        {
            Ref<SceneChangeCleanup> entry = ScriptRuntime::New<SceneChangeCleanup>();
            entry->fromScene = System::String::New(entries[i].first);
            entry->toScene = System::String::New(entries[i].second);
            (*m_Controller->cleanups)[static_cast<int32_t>(i)] = entry;
        }
        gameObject->Activate();
    }

    static Flags Now() { return {SceneLoader::IsLoading(), SceneLoader::SceneReady(), SceneLoader::TransitionDone()}; }
    static void ExpectFlags(Flags expected, const char* phase)
    {
        const Flags now = Now();
        EXPECT_EQ(expected.isLoading, now.isLoading) << phase;
        EXPECT_EQ(expected.sceneReady, now.sceneReady) << phase;
        EXPECT_EQ(expected.transitionDone, now.transitionDone) << phase;
    }
    // Frames until the condition holds; fails the test when the budget runs out.
    bool StepUntil(const std::function<bool()>& condition, const char* what)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (condition())
                return true;
            m_Loop.Frame(kFrame);
        }
        ADD_FAILURE() << "no " << what << " within " << kFrameBudget << " frames";
        return false;
    }
    // Starts the load and keeps the spawned overlay.
    void Load(const std::string& scene, bool showTransition, const std::string& currentOverride = std::string(), ScriptRuntime::IEnumerator afterLoad = nullptr)
    {
        m_Pool->CreatePool(m_Template, 1);
        ASSERT_EQ(1u, m_Pool->FreeObjects("SceneLoaderOverlay").size()) << "the pool holds the one overlay";
        Ref<NuvroEngine::GameObject> spawned = m_Pool->FreeObjects("SceneLoaderOverlay")[0];
        SceneLoader::LoadScene(scene, showTransition, currentOverride, false, std::move(afterLoad));
        m_Overlays.push_back(spawned);
        m_Overlay = spawned->GetComponent<SceneLoader>();
        ASSERT_NE(nullptr, m_Overlay);
        m_Overlay->animationEvents = spawned->GetComponent<Game::Core::AnimatorHelper>();
    }
    // Runs the load into the loading scene, whose content comes up with the table.
    void RunIntoLoadingScene(std::vector<std::pair<std::string, std::string>> cleanups)
    {
        m_FirstLoad = s_Loads.size();
        const size_t first = m_FirstLoad;
        ASSERT_TRUE(StepUntil([first] { return s_Loads.size() == first + 1; }, "load of the loading scene"));
        EXPECT_EQ("level0", s_Loads[first]->levelFile) << "the loading scene first";
        ExpectFlags({true, false, false}, "covering");
        s_Loads[first]->done = true;
        m_Loop.Frame(kFrame);
        StartLoadingSceneContent(std::move(cleanups));
    }
    // Runs the load through the loading scene up to the target's activation.
    void RunToActivation(std::vector<std::pair<std::string, std::string>> cleanups = {})
    {
        RunIntoLoadingScene(std::move(cleanups));
        FinishTargetLoad();
    }
    void FinishTargetLoad()
    {
        const size_t first = m_FirstLoad;
        ASSERT_TRUE(StepUntil([first] { return s_Loads.size() == first + 2; }, "load of the target"));
        SteppedSceneLoad* target = s_Loads[first + 1];
        EXPECT_FALSE(target->allowed) << "activation is held";
        target->progress = 0.5f;
        m_Loop.Frame(kFrame);
        m_Loop.Frame(kFrame);
        EXPECT_FALSE(target->allowed) << "below 0.9";
        target->progress = 0.9f;
        ASSERT_TRUE(StepUntil([target] { return target->allowed; }, "activation"));
        EXPECT_TRUE(SceneLoader::IsLoading()) << "until the operation is done";
        target->progress = 1.0f;
        target->done = true;
        ASSERT_TRUE(StepUntil([] { return !SceneLoader::IsLoading(); }, "end of loading"));
    }
    void RaiseOverlayEvent(const char* text)
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->set_stringParameter(System::String::New(text));
        m_Overlay->animationEvents->ForwardEvent(animationEvent);
    }

    SceneManagerHooks m_SavedHooks;
    BuildSettings* m_Settings = nullptr;
    std::unique_ptr<RuntimeSceneManager> m_SceneManager;
    Ref<Game::Core::ObjectPool> m_Pool;
    size_t m_FirstLoad = 0;
    Ref<NuvroEngine::GameObject> m_Template;
    Ref<SceneLoader> m_Overlay;
    Ref<LoadingSceneController> m_Controller;
    std::vector<Ref<NuvroEngine::GameObject>> m_Overlays;
    SceneLoaderFlowTests::CountingLeavingStep m_LeavingStep;
    Game::Core::RecordingSoundPlayer m_Sounds;
};

TEST_F(SceneLoaderFlowTest, ALoadWithTheTransitionMovesTheFlagsPhaseByPhase)
{
    SceneLoader::SetCurrentScene("Map");
    ExpectFlags({false, true, true}, "idle");
    Load("Battle", true);
    EXPECT_EQ("Battle", SceneLoader::TargetScene());
    EXPECT_TRUE(SceneLoader::OverlayActive());
    RunToActivation();
    ExpectFlags({false, false, false}, "activated");
    EXPECT_EQ("Map", SceneLoader::CurrentScene()) << "changes only at the end";
    EXPECT_EQ(1, m_LeavingStep.runs);
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(SceneLoader::kTransitionInSound, m_Sounds.m_Requests[0].name);

    RaiseOverlayEvent("SomethingElse");
    m_Loop.Frame(kFrame);
    ExpectFlags({false, false, false}, "another text is ignored");

    const int sweepsBefore = SceneLoaderFlowTests::s_Sweeps;
    RaiseOverlayEvent(SceneLoader::kCoveredEventText);
    ASSERT_TRUE(StepUntil([] { return SceneLoader::SceneReady(); }, "scene ready"));
    EXPECT_EQ(sweepsBefore + 1, SceneLoaderFlowTests::s_Sweeps) << "ready after the sweep";
    EXPECT_FALSE(SceneLoader::TransitionDone());
    ASSERT_TRUE(StepUntil([this] { return m_Sounds.m_Requests.size() == 2; }, "transition out"));
    EXPECT_EQ(SceneLoader::kTransitionOutSound, m_Sounds.m_Requests[1].name);

    RaiseOverlayEvent(SceneLoader::kFinishedEventText);
    ExpectFlags({false, true, true}, "done");
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(SceneLoader::OverlayActive()) << "the overlay destroyed itself";
    EXPECT_TRUE(m_Overlay == nullptr) << "destroyed, not released to the pool";
}

TEST_F(SceneLoaderFlowTest, TheFollowUpRunsAfterSceneReadyAndBeforeTheTransitionOut)
{
    Ref<SceneLoaderFlowTests::FollowUpHost> host = ScriptRuntime::New<SceneLoaderFlowTests::FollowUpHost>();
    Load("Battle", true, std::string(), host->Run());
    RunToActivation();
    RaiseOverlayEvent(SceneLoader::kCoveredEventText);
    ASSERT_TRUE(StepUntil([] { return SceneLoaderFlowTests::s_FollowUpSeen.size() == 1; }, "follow-up start"));
    EXPECT_EQ("ready 1", SceneLoaderFlowTests::s_FollowUpSeen[0]);
    EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << "no transition out while the follow-up runs";
    ASSERT_TRUE(StepUntil([this] { return m_Sounds.m_Requests.size() == 2; }, "transition out"));
    ASSERT_EQ(2u, SceneLoaderFlowTests::s_FollowUpSeen.size());
    EXPECT_EQ("end", SceneLoaderFlowTests::s_FollowUpSeen[1]);
    RaiseOverlayEvent(SceneLoader::kFinishedEventText);
}

TEST_F(SceneLoaderFlowTest, ALoadWithoutTheTransitionEndsAtActivationSilently)
{
    SceneLoader::SetCurrentScene("Map");
    Load("Battle", false);
    RunToActivation();
    ExpectFlags({false, true, true}, "done without the transition");
    EXPECT_EQ("Battle", SceneLoader::CurrentScene());
    EXPECT_EQ("", SceneLoader::TargetScene());
    EXPECT_TRUE(m_Sounds.m_Requests.empty()) << "no sound";
    m_Loop.Frame(kFrame);
    EXPECT_FALSE(SceneLoader::OverlayActive());
}

TEST_F(SceneLoaderFlowTest, TheFirstMatchingCleanupEntryAppliesAndTheOverrideChoosesIt)
{
    struct Case
    {
        const char* current;
        const char* override_;
        int32_t expected;
    };
    // Entries 1 and 3 both match Map to Battle: the first wins.
    const Case cases[] = {{"Map", "", 1}, {"Map", "Shop", 2}, {"Title", "", -1}};
    for (const Case& c : cases)
    {
        SceneLoader::SetCurrentScene(c.current);
        LogCapture log;
        Load("Battle", false, c.override_);
        RunIntoLoadingScene({{"Title", "Map"}, {"Map", "Battle"}, {"Shop", "Battle"}, {"Map", "Battle"}});
        EXPECT_EQ(c.expected, m_Controller->MatchingCleanup()) << c.current << " " << c.override_;
        FinishTargetLoad();
        EXPECT_EQ(c.expected >= 0 ? 1 : 0, log.Count(LoadingSceneController::kCleanupLogText)) << c.current << " " << c.override_;
        m_Loop.Frame(kFrame);
    }
}

TEST_F(SceneLoaderFlowTest, WhileTheTitleShowsNoLeavingStepRuns)
{
    Game::FrontEnd::TestTitleTransitionManager title;
    title.SetShowTitle(true);
    Load("Map", false);
    RunToActivation();
    EXPECT_EQ(0, m_LeavingStep.runs);
}

TEST_F(SceneLoaderFlowTest, ReloadLeavesTheActiveSceneForItself)
{
    SceneLoader::ReloadScene(false);
    EXPECT_EQ(SceneLoader::PreviousScene(), SceneLoader::TargetScene());
    EXPECT_FALSE(SceneLoader::ShowTransition());
}

TEST_F(SceneLoaderFlowTest, AnOverlayThatCannotBeSpawnedIsAnErrorNamingTheScene)
{
    // A quitting application has no pool to spawn from.
    m_Pool->OnApplicationQuit();
    LogCapture log;
    SceneLoader::LoadScene("Battle");
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains(std::string(SceneLoader::kNoOverlayText) + "Battle"));
    EXPECT_EQ("Battle", SceneLoader::TargetScene()) << "the statics are written first";
}
} // namespace
