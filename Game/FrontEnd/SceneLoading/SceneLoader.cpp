/*
 * Takes a load from the request through the loading scene to the target. LoadScene stores the
 * request in s_State and spawns an overlay, whose Start routine loads the loading scene, waits for
 * LoadingSceneController and then loads the target with its activation held. Without a transition
 * that routine also ends the load. With one, two animation events do: the covered text starts
 * FinishRoutine, and the finished text settles the state and destroys the overlay. Overlays share
 * s_State, so IsLatestLoad guards the writes that would belong to a newer load.
 */
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"

#include <algorithm>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/FrontEnd/SceneLoading/LoadingSceneController.h"
#include "Game/FrontEnd/SceneLoading/SpriteCollectionRelease.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

namespace Game::FrontEnd
{
using ScriptRuntime::IEnumerator;
using ScriptRuntime::Ref;
using NuvroEngine::SceneManagement::LoadSceneMode;
using NuvroEngine::SceneManagement::SceneManager;

SceneLoader::State SceneLoader::s_State;

namespace
{
ScriptRuntime::RunObject<ScriptRuntime::Enumerator> s_SceneLoaderAfterLoad;
// Not owned. While it is set, LoadScene passes requests to it and leaves the state and the overlay
// alone.
ISceneLoadRequests* s_SceneLoadRequests = nullptr;
// Made on first use: owners in other libraries add their steps while statics start.
std::vector<ISceneLeavingStep*>& SceneLeavingSteps()
{
    static std::vector<ISceneLeavingStep*> steps;
    return steps;
}

std::string ActiveSceneName()
{
    Ref<System::String> name = SceneManager::GetActiveScene().name();
    return System::String::Utf8Of(name);
}

void PlayTransitionSound(const char* name)
{
    if (Core::ISoundPlayer::Instance() != nullptr)
        Core::PlayOneShotEffect(name);
}

// Without a title manager the static flag answers instead.
bool TitleIsShowing()
{
    const ITitleTransitionManager* title = ITitleTransitionManager::Instance();
    return title != nullptr ? title->ShowTitle() : ITitleTransitionManager::ShowTitleFlag();
}
} // namespace

void SceneLoader::LoadScene(const std::string& sceneName, bool showTransition, const std::string& currentSceneOverride, bool skipRequiredCheck,
                            IEnumerator afterLoad)
{
    if (s_SceneLoadRequests != nullptr)
    {
        s_SceneLoadRequests->LoadScene(SceneLoadRequest{sceneName, showTransition, currentSceneOverride, skipRequiredCheck, std::move(afterLoad)});
        return;
    }
    // The state is filled in before the spawn because the overlay's Awake reads loadCount and
    // showTransition, and its routine reads targetScene.
    ++s_State.loadCount;
    s_State.showTransition = showTransition;
    s_State.targetScene = sceneName;
    // A load without a follow-up clears the one left by an earlier load, so FinishRoutine cannot
    // run it again.
    SetAfterLoad(std::move(afterLoad));
    // The override changes which clean-up entry matches: with "Battle" given, the loading scene
    // looks for entries that leave Battle, whatever scene is active.
    if (!currentSceneOverride.empty())
        s_State.currentScene = currentSceneOverride;
    s_State.previousScene = ActiveSceneName();

    Ref<SceneLoader> overlay = Core::ObjectPool::Spawn<SceneLoader>(System::String::New(kOverlayPath), NuvroEngine::Vector3{0.0f, 0.0f, 0.0f}, true);
    if (overlay == nullptr)
    {
        // Without an overlay nothing would ever load the scene: say so.
        NuvroEngine::Debug::LogError(System::String::New(std::string(kNoOverlayText) + sceneName));
        return;
    }
    if (!skipRequiredCheck)
        overlay->EnsureRequiredComponents();
}

void SceneLoader::LoadSceneText(Text sceneName, bool showTransition, Text currentSceneOverride, bool skipRequiredCheck, IEnumerator afterLoad)
{
    LoadScene(System::String::Utf8Of(sceneName), showTransition,
              System::String::Utf8Of(currentSceneOverride), skipRequiredCheck, std::move(afterLoad));
}

void SceneLoader::ReloadScene(bool showTransition)
{
    // Uses the engine's active scene rather than s_State.currentScene, which an override may have
    // set to another name.
    LoadScene(ActiveSceneName(), showTransition);
}

IEnumerator SceneLoader::AfterLoad()
{
    return IEnumerator(s_SceneLoaderAfterLoad.Get());
}

void SceneLoader::SetAfterLoad(IEnumerator value)
{
    if (value.Get() == nullptr)
        s_SceneLoaderAfterLoad.Clear();
    else
        s_SceneLoaderAfterLoad.Set(std::move(value));
}

void SceneLoader::InstallRequests(ISceneLoadRequests* requests)
{
    s_SceneLoadRequests = requests;
}

// Null and repeated steps are ignored, so a step runs once per departure. The list holds plain
// pointers, so an owner must remove its step before destroying it.
void SceneLoader::AddLeavingStep(ISceneLeavingStep* step)
{
    std::vector<ISceneLeavingStep*>& steps = SceneLeavingSteps();
    if (step != nullptr && std::find(steps.begin(), steps.end(), step) == steps.end())
        steps.push_back(step);
}

void SceneLoader::RemoveLeavingStep(ISceneLeavingStep* step)
{
    std::vector<ISceneLeavingStep*>& steps = SceneLeavingSteps();
    steps.erase(std::remove(steps.begin(), steps.end(), step), steps.end());
}

void SceneLoader::RunLeavingSteps()
{
    // A copy: a step may take itself out.
    const std::vector<ISceneLeavingStep*> steps = SceneLeavingSteps();
    // Steps run in the order they were added; one added during the run waits for the next
    // departure.
    for (ISceneLeavingStep* step : steps)
        step->OnLeavingScene();
}

// Installed requests and leaving steps survive the reset; their owners take them out.
void SceneLoader::ResetStatics()
{
    s_State = State();
    s_SceneLoaderAfterLoad.Clear();
    LoadingSceneController::SetReady(false);
}

void SceneLoader::ctor()
{
    requiredObjects = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
}

void SceneLoader::Awake()
{
    // Remembers which load this overlay serves, as loadCount moves on with the next one.
    m_Load = s_State.loadCount;
    if (animator == nullptr)
        animator = GetComponent<NuvroEngine::Animator>();
    if (animator != nullptr)
        animator->gameObject()->SetActive(s_State.showTransition);
    // Both scene loads use Single mode, which would otherwise take the overlay and its running
    // routine away with the old scene.
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    s_State.overlayActive = true;
}

IEnumerator SceneLoader::Start()
{
    return LoadRoutine();
}

void SceneLoader::OnDestroy()
{
    // Covers an overlay destroyed before the finished text arrived.
    SubscribeAnimationEvents(false);
    // An older overlay that goes late must not report the newer one as gone.
    if (IsLatestLoad())
        s_State.overlayActive = false;
}

void SceneLoader::EnsureRequiredComponents()
{
    if (requiredObjects == nullptr)
        return;
    const int32_t count = requiredObjects->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<NuvroEngine::GameObject> required = (*requiredObjects)[i];
        // Adds a helper only where none exists, so repeated calls change nothing.
        if (required != nullptr && required->GetComponent<Core::AnimatorHelper>() == nullptr)
            required->AddComponent<Core::AnimatorHelper>();
    }
}

IEnumerator SceneLoader::LoadRoutine()
{
    // The flags change when this routine first runs, not inside LoadScene.
    s_State.isLoading = true;
    s_State.sceneReady = false;
    s_State.transitionDone = false;
    if (animator != nullptr)
        animator->SetBool(System::String::New(kStartParameter), true);

    if (s_State.showTransition)
    {
        PlayTransitionSound(kTransitionInSound);
        Ref<System::String> inState = System::String::New(kTransitionInState);
        // Waits while the transition-in state plays: a normalised time of 0.4 yields another
        // frame, 1.0 or a change of state moves on.
        while (animator != nullptr && Core::AnimatorHelper::IsInState(animator, inState) && Core::AnimatorHelper::GetNormalizedTime(animator) < 1.0f)
            co_yield nullptr;
    }

    // Lowered before the load starts; a flag still up from the previous load would let the Ready
    // wait below pass at once.
    LoadingSceneController::SetReady(false);
    Ref<NuvroEngine::AsyncOperation> loadingScene = SceneManager::LoadSceneAsync(System::String::New(kLoadingSceneName), LoadSceneMode::Single);
    while (loadingScene != nullptr && !loadingScene->isDone())
        co_yield nullptr;
    while (!LoadingSceneController::Ready())
        co_yield nullptr;

    // While the title shows, the sound clips stay loaded and the leaving steps do not run.
    if (!TitleIsShowing())
    {
        // The sound service that is installed (none is made for this).
        if (auto* sounds = dynamic_cast<Core::SoundPlayer*>(Core::ISoundPlayer::Instance()))
            sounds->UnloadAllClips();
        RunLeavingSteps();
    }

    Ref<NuvroEngine::AsyncOperation> target = SceneManager::LoadSceneAsync(System::String::New(s_State.targetScene), LoadSceneMode::Single);
    if (target != nullptr)
    {
        // With activation held, the loop watches progress instead of isDone. In the flow tests 0.5
        // keeps the target waiting and 0.9 lets it activate.
        target->set_allowSceneActivation(false);
        while (target->progress() < kActivationProgress)
            co_yield nullptr;
        target->set_allowSceneActivation(true);
        while (!target->isDone())
            co_yield nullptr;
    }
    // A newer load started during the waits, so this overlay goes without touching the flags or
    // scene names.
    if (!IsLatestLoad())
    {
        NuvroEngine::Object::Destroy(gameObject().Get());
        co_return;
    }
    // With a transition, sceneReady and transitionDone stay false for now and follow from the
    // animation events.
    s_State.isLoading = false;

    if (!s_State.showTransition)
    {
        s_State.sceneReady = true;
        // The readers of TransitionDone wait for it after every load.
        s_State.transitionDone = true;
        // The target's name must be copied before it is cleared.
        s_State.currentScene = s_State.targetScene;
        s_State.targetScene.clear();
        NuvroEngine::Object::Destroy(gameObject().Get());
        co_return;
    }
    // Events are heard only from here on, so the covered text cannot start FinishRoutine before
    // the target is active.
    SubscribeAnimationEvents(true);
}

void SceneLoader::SubscribeAnimationEvents(bool subscribe)
{
    if (animationEvents == nullptr)
        return;
    // Adding and removing build the handler from the same object and method, so that the removal
    // matches what was added.
    const Core::AnimatorHelper::SoundEventHandler handler(this, &SceneLoader::OnAnimationEvent);
    if (subscribe)
        animationEvents->add_SoundEvent(handler);
    else
        animationEvents->remove_SoundEvent(handler);
}

// An event that is null, has no text or carries some other text is ignored.
void SceneLoader::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    Ref<System::String> text = animationEvent != nullptr ? animationEvent->stringParameter() : nullptr;
    if (text.Get() == nullptr)
        return;
    const std::string value = text->ToUtf8();
    if (value == kCoveredEventText)
    {
        StartCoroutine(FinishRoutine());
    }
    else if (value == kFinishedEventText)
    {
        // Unsubscribing first keeps a repeated finished text from ending the load twice.
        SubscribeAnimationEvents(false);
        if (!IsLatestLoad())
        {
            // A newer load runs: the scene, the flags and the collection are its own.
            NuvroEngine::Object::Destroy(gameObject().Get());
            return;
        }
        s_State.currentScene = s_State.targetScene;
        s_State.targetScene.clear();
        ReleaseSpriteCollection();
        // Raised after the scene names and the release, so a reader that sees it finds both
        // settled.
        s_State.transitionDone = true;
        NuvroEngine::Object::Destroy(gameObject().Get());
    }
}

IEnumerator SceneLoader::FinishRoutine()
{
    // Freezes the overlay in its covered pose during the sweep, the pause and the follow-up.
    if (animator != nullptr)
        animator->set_enabled(false);
    co_yield NuvroEngine::Resources::UnloadUnusedAssets();
    // Checked after the yield, since a newer load may have begun during the sweep.
    if (IsLatestLoad())
        s_State.sceneReady = true;
    co_yield ScriptRuntime::New<Core::WaitForRealSeconds>(kCoveredPause);
    // The follow-up is read after the pause and awaited, so the screen stays covered until it
    // ends.
    if (IEnumerator followUp = AfterLoad(); followUp != nullptr)
        co_yield StartCoroutine(followUp);
    PlayTransitionSound(kTransitionOutSound);
    if (animator != nullptr)
    {
        animator->set_enabled(true);
        // Layer 0 from normalised time 0 plays the state from its start; the animator has to be
        // enabled again first.
        animator->Play(System::String::New(kTransitionOutState), 0, 0.0f);
    }
}

void SceneLoader::ReleaseSpriteCollection()
{
    if (spriteCollection.Get() != nullptr)
        ReleaseSpriteCollectionAt(spriteCollection->ToUtf8());
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::SceneLoader, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SceneLoader")
{
    c.Field("animator", &Game::FrontEnd::SceneLoader::animator);
    c.Field("animationEvents", &Game::FrontEnd::SceneLoader::animationEvents);
    c.Field("spriteCollection", &Game::FrontEnd::SceneLoader::spriteCollection);
    c.Field("requiredObjects", &Game::FrontEnd::SceneLoader::requiredObjects);
    c.Method("ctor", &Game::FrontEnd::SceneLoader::ctor);
    c.Method("Awake", &Game::FrontEnd::SceneLoader::Awake);
    c.Method("Start", &Game::FrontEnd::SceneLoader::Start);
    c.Method("OnDestroy", &Game::FrontEnd::SceneLoader::OnDestroy);
    c.Method("EnsureRequiredComponents", &Game::FrontEnd::SceneLoader::EnsureRequiredComponents);
    c.Method("OnAnimationEvent", &Game::FrontEnd::SceneLoader::OnAnimationEvent);
    // Scripts pass string objects, so the name LoadScene is bound to the overload that converts
    // them and calls the native one.
    c.Method("LoadScene", &Game::FrontEnd::SceneLoader::LoadSceneText);
    c.Method("ReloadScene", &Game::FrontEnd::SceneLoader::ReloadScene);
    c.Method("get_IsLoading", &Game::FrontEnd::SceneLoader::IsLoading);
    c.Method("get_SceneReady", &Game::FrontEnd::SceneLoader::SceneReady);
    c.Method("get_TransitionDone", &Game::FrontEnd::SceneLoader::TransitionDone);
}
