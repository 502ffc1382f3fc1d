#pragma once
// Test support: scene loads on the real player loop, frame by frame. The engine's scene
// loads are operations the test finishes by hand (SteppedSceneLoad, in the order they
// were started); the unused-asset sweep is a call the test counts; the loading overlay is
// a pooled template with the loader and its relay, whose clone the test keeps when a load
// spawns it; the loading scene's content is a controller the test brings up with its
// clean-up table. The stepper's frame budget fails a load that hangs.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/FrontEnd/SceneLoading/LoadingSceneController.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/Bindings/SceneBindings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace SceneLoadFlowSupport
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

    // The build index's level file ("level0" for the first scene).
    std::string levelFile;
    float progress = 0.0f;
    bool done = false;
    bool allowed = true;
};

inline std::vector<SteppedSceneLoad*> s_Loads;
inline AsyncOperation* StartSteppedLoad(RuntimeScene*, const core::string& levelFile, const SceneLoadParameters&)
{
    SteppedSceneLoad* operation = NewAsyncOperation<SteppedSceneLoad>(kMemDefault);
    operation->levelFile = levelFile.c_str();
    operation->Retain();
    s_Loads.push_back(operation);
    return operation;
}

inline int s_Sweeps = 0;
inline ScriptRuntime::Object* CountSweep()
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

struct Flags
{
    bool isLoading;
    bool sceneReady;
    bool transitionDone;
};
} // namespace SceneLoadFlowSupport

class SceneLoadFlowTest : public ScriptLoopTest
{
protected:
    using SceneLoader = Game::FrontEnd::SceneLoader;
    using LoadingSceneController = Game::FrontEnd::LoadingSceneController;
    using SceneChangeCleanup = Game::FrontEnd::SceneChangeCleanup;
    using Flags = SceneLoadFlowSupport::Flags;
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;

    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterBuildSettingsClass();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        ScriptLoopTest::SetUp();
        RegisterSceneInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::UnloadUnusedAssets", &SceneLoadFlowSupport::CountSweep);
        m_SavedHooks = GetSceneManagerHooks();
        SceneManagerHooks hooks;
        hooks.createLoadSceneOperation = &SceneLoadFlowSupport::StartSteppedLoad;
        SetSceneManagerHooks(hooks);
        m_Settings = NewObject<BuildSettings>();
        dynamic_array<core::string> scenes(kMemTempAlloc);
        for (const std::string& name : m_SceneNames)
            scenes.push_back(core::string(("Assets/Scenes/" + name + ".nuvro").c_str(), kMemString));
        m_Settings->SetScenes(scenes);
        m_Settings->OnLoaded(0);
        SetManagerInContext(kBuildSettings, m_Settings);
        m_SceneManager = std::make_unique<RuntimeSceneManager>();
        SetRuntimeSceneManager(m_SceneManager.get());
        SceneLoadFlowSupport::s_Loads.clear();
        SceneLoadFlowSupport::s_Sweeps = 0;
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
        for (SteppedSceneLoad* operation : SceneLoadFlowSupport::s_Loads)
        {
            operation->ReleaseScriptWrapper();
            operation->Release();
        }
        SceneLoadFlowSupport::s_Loads.clear();
        SceneLoader::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        SetRuntimeSceneManager(nullptr);
        m_SceneManager.reset();
        SetSceneManagerHooks(m_SavedHooks);
        ScriptLoopTest::TearDown();
    }
    using SteppedSceneLoad = SceneLoadFlowSupport::SteppedSceneLoad;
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
    // The overlay the next load spawns: the pool's one free overlay.
    Ref<NuvroEngine::GameObject> NextOverlay()
    {
        m_Pool->CreatePool(m_Template, 1);
        EXPECT_EQ(1u, m_Pool->FreeObjects("SceneLoaderOverlay").size()) << "the pool holds the one overlay";
        return m_Pool->FreeObjects("SceneLoaderOverlay")[0];
    }
    // Keeps the overlay a load spawned, its relay wired.
    void AdoptOverlay(const Ref<NuvroEngine::GameObject>& spawned)
    {
        m_Overlays.push_back(spawned);
        m_Overlay = spawned->GetComponent<SceneLoader>();
        ASSERT_NE(nullptr, m_Overlay);
        m_Overlay->animationEvents = spawned->GetComponent<Game::Core::AnimatorHelper>();
    }
    // Starts the load and keeps the spawned overlay.
    void Load(const std::string& scene, bool showTransition, const std::string& currentOverride = std::string(), ScriptRuntime::IEnumerator afterLoad = nullptr)
    {
        Ref<NuvroEngine::GameObject> spawned = NextOverlay();
        SceneLoader::LoadScene(scene, showTransition, currentOverride, false, std::move(afterLoad));
        AdoptOverlay(spawned);
    }
    // The rest of a load with the transition once the target is active: the covered text,
    // the sweep and the pause, the transition out, the finished text.
    void FinishTransition()
    {
        RaiseOverlayEvent(SceneLoader::kCoveredEventText);
        const size_t sounds = m_Sounds.m_Requests.size();
        ASSERT_TRUE(StepUntil([this, sounds] { return m_Sounds.m_Requests.size() == sounds + 1; }, "transition out"));
        RaiseOverlayEvent(SceneLoader::kFinishedEventText);
    }
    // Runs the load into the loading scene, whose content comes up with the table.
    void RunIntoLoadingScene(std::vector<std::pair<std::string, std::string>> cleanups)
    {
        m_FirstLoad = SceneLoadFlowSupport::s_Loads.size();
        const size_t first = m_FirstLoad;
        ASSERT_TRUE(StepUntil([first] { return SceneLoadFlowSupport::s_Loads.size() == first + 1; }, "load of the loading scene"));
        EXPECT_EQ("level0", SceneLoadFlowSupport::s_Loads[first]->levelFile) << "the loading scene first";
        ExpectFlags({true, false, false}, "covering");
        SceneLoadFlowSupport::s_Loads[first]->done = true;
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
        ASSERT_TRUE(StepUntil([first] { return SceneLoadFlowSupport::s_Loads.size() == first + 2; }, "load of the target"));
        SteppedSceneLoad* target = SceneLoadFlowSupport::s_Loads[first + 1];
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

    // The scenes of the build settings, the loading scene first; set before SetUp.
    std::vector<std::string> m_SceneNames = {"Loading", "Map", "Battle"};
    SceneManagerHooks m_SavedHooks;
    BuildSettings* m_Settings = nullptr;
    std::unique_ptr<RuntimeSceneManager> m_SceneManager;
    Ref<Game::Core::ObjectPool> m_Pool;
    size_t m_FirstLoad = 0;
    Ref<NuvroEngine::GameObject> m_Template;
    Ref<SceneLoader> m_Overlay;
    Ref<LoadingSceneController> m_Controller;
    std::vector<Ref<NuvroEngine::GameObject>> m_Overlays;
    SceneLoadFlowSupport::CountingLeavingStep m_LeavingStep;
    Game::Core::RecordingSoundPlayer m_Sounds;
};

