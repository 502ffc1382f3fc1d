#pragma once
// The game's one entry point for scene changes. `LoadScene` records where the game goes
// and where it comes from, then spawns the loading overlay from the object pool: a
// behaviour that survives the scene change, covers the screen with its transition,
// loads the small loading scene (which releases what the old scene left behind), loads
// the target in the background, activates it, runs the caller's follow-up coroutine and
// plays the transition out before it destroys itself. The static flags tell the rest of
// the game where a load stands:
//
//   idle       IsLoading false, SceneReady true,  TransitionDone true
//   covering   IsLoading true,  SceneReady false, TransitionDone false
//   activated  IsLoading false once the target scene's operation is done
//   uncovering SceneReady true once unused assets are swept, then the follow-up
//   done       TransitionDone true just before the overlay destroys itself
//
// A load without the transition ends at activation: SceneReady and TransitionDone are
// both set there, since the screens that wait for TransitionDone after a load would
// otherwise wait for the next load with the transition.
//
// Tests of the game's screens install a recorder (ISceneLoadRequests) that takes the
// requests in place of the overlay.

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class AnimatorHelper;
}

namespace Game::FrontEnd
{
// One call of SceneLoader::LoadScene as it was asked for.
struct SceneLoadRequest
{
    std::string sceneName;
    bool showTransition = true;
    // Empty for none.
    std::string currentSceneOverride;
    bool skipRequiredCheck = false;
    ScriptRuntime::IEnumerator afterLoad;
};

// Takes the game's scene-load requests in place of the loading overlay: a test's recorder.
class ISceneLoadRequests
{
public:
    virtual ~ISceneLoadRequests() = default;
    virtual void LoadScene(const SceneLoadRequest& request) = 0;
};

// What the screens above the front end do when a load leaves their scene (unless the
// load leads to the title): the player data is written and the district map hides its
// registered overlay object. Each owner installs its step; steps run in install
// order.
class ISceneLeavingStep
{
public:
    virtual ~ISceneLeavingStep() = default;
    virtual void OnLeavingScene() = 0;
};

class SceneLoader : public NuvroEngine::NovaBehaviour
{
public:
    using Text = ScriptRuntime::Ref<System::String>;

    // The overlay prefab's resource path in the pool, the loading scene's name, the
    // animator's start parameter and states, and the overlay's animation-event texts.
    static constexpr const char* kOverlayPath = "Loading/SceneLoaderOverlay";
    static constexpr const char* kLoadingSceneName = "Loading";
    static constexpr const char* kStartParameter = "TransitionIn";
    static constexpr const char* kTransitionInState = "TransitionIn";
    static constexpr const char* kTransitionOutState = "TransitionOut";
    static constexpr const char* kCoveredEventText = "Covered";
    static constexpr const char* kFinishedEventText = "Finished";
    static constexpr const char* kTransitionInSound = "Sfx_TransitionIn";
    static constexpr const char* kTransitionOutSound = "Sfx_TransitionOut";
    static constexpr const char* kNoOverlayText = "SceneLoader: the loading overlay could not be spawned; scene not loaded: ";
    // The time the screen stays covered once the new scene is ready.
    static constexpr float kCoveredPause = 0.2f;
    // The load progress at which the engine holds a scene whose activation is not allowed.
    static constexpr float kActivationProgress = 0.9f;

    // Loads the scene behind the loading transition (shown or not). A non-empty override
    // becomes CurrentScene first; the required-component check of the overlay is skipped
    // on request; the follow-up runs once the new scene is ready, before the transition out.
    static void LoadScene(const std::string& sceneName, bool showTransition = true, const std::string& currentSceneOverride = std::string(),
                          bool skipRequiredCheck = false, ScriptRuntime::IEnumerator afterLoad = nullptr);
    // The script entry: the same with script strings (null for no override).
    static void LoadSceneText(Text sceneName, bool showTransition, Text currentSceneOverride, bool skipRequiredCheck, ScriptRuntime::IEnumerator afterLoad);
    // Loads the engine's active scene again.
    static void ReloadScene(bool showTransition);

    static const std::string& CurrentScene() { return s_State.currentScene; }
    static void SetCurrentScene(const std::string& value) { s_State.currentScene = value; }
    static const std::string& TargetScene() { return s_State.targetScene; }
    static void SetTargetScene(const std::string& value) { s_State.targetScene = value; }
    static const std::string& PreviousScene() { return s_State.previousScene; }
    static void SetPreviousScene(const std::string& value) { s_State.previousScene = value; }
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator AfterLoad();
    static void SetAfterLoad(ScriptRuntime::IEnumerator value);
    static bool OverlayActive() { return s_State.overlayActive; }
    static void SetOverlayActive(bool value) { s_State.overlayActive = value; }
    static bool ShowTransition() { return s_State.showTransition; }
    static bool IsLoading() { return s_State.isLoading; }
    static bool SceneReady() { return s_State.sceneReady; }
    static bool TransitionDone() { return s_State.transitionDone; }

    // Installs the taker of requests (null gives them to the overlay again); the caller
    // keeps ownership.
    static void InstallRequests(ISceneLoadRequests* requests);
    // Adds or takes out a leaving step; the caller keeps ownership.
    static void AddLeavingStep(ISceneLeavingStep* step);
    static void RemoveLeavingStep(ISceneLeavingStep* step);
    // Runs every leaving step, in install order (what a load does when it leaves a scene
    // for any but the title).
    static void RunLeavingSteps();
    // Puts every static back to its first value (the script runtime's restart).
    static void ResetStatics();

    void ctor();
    void Awake();
    ScriptRuntime::IEnumerator Start();
    void OnDestroy();
    // Adds the required component to each required object that lacks one.
    void EnsureRequiredComponents();
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> animationEvents;
    // Resource path of the overlay's own sprite collection, released when the transition
    // ends; empty for none.
    Text spriteCollection;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> requiredObjects;

private:
    friend class RecordingSceneLoader;

    struct State
    {
        std::string currentScene;
        std::string targetScene;
        std::string previousScene;
        bool overlayActive = false;
        bool showTransition = true;
        bool isLoading = false;
        bool sceneReady = true;
        bool transitionDone = true;
        // Counts the loads asked for, so that an overlay whose load a newer one has
        // followed (a load asked for while the last one's transition plays out) leaves
        // the newer load's state alone.
        int32_t loadCount = 0;
    };
    static State s_State;

    bool IsLatestLoad() const { return m_Load == s_State.loadCount; }
    ScriptRuntime::IEnumerator LoadRoutine();
    ScriptRuntime::IEnumerator FinishRoutine();
    void SubscribeAnimationEvents(bool subscribe);
    void ReleaseSpriteCollection();

    // The load this overlay carries out.
    int32_t m_Load = 0;
};
} // namespace Game::FrontEnd
