/*
 * Keeps the game's single pause flag and a second flag, the active state, that decides whether the
 * pause may change at all. Instance() finds the live manager or builds one on a new object that
 * survives scene loads; Awake records it and OnDestroy drops it. Pause, Resume and SetActiveState
 * raise their events only on a real change, so listeners are not told the same value twice.
 */
#include "Game/Core/Services/PersistentAppManager.h"

#include <string>

#include "Game/Core/SceneState/SceneFlowState.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/LiveInstance.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<PersistentAppManager> s_AppManagerInstance;
// Set on quitting, so that late calls during shutdown do not create a new manager.
bool s_AppManagerQuitting = false;

// The whole scene name must match, including case. A scene without a name counts as one that may
// be paused.
bool InNeverPauseScene()
{
    Ref<System::String> name = NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name();
    if (name.Get() == nullptr)
        return false;
    const std::string text = name->ToUtf8();
    for (const char* scene : PersistentAppManager::kNeverPauseScenes)
        if (text == scene)
            return true;
    return false;
}
} // namespace

Ref<PersistentAppManager> PersistentAppManager::Instance()
{
    if (PersistentAppManager* live = s_AppManagerInstance.Get())
        return Ref<PersistentAppManager>(live);
    if (s_AppManagerQuitting)
        return nullptr;
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    host->AddComponent<PersistentAppManager>();
    // Read again because Awake, run by adding the component, is what records the instance. If it
    // did not run, the result is null.
    PersistentAppManager* live = s_AppManagerInstance.Get();
    return live != nullptr ? Ref<PersistentAppManager>(live) : nullptr;
}

// For callers that must not create a manager: gives an empty reference when there is none.
Ref<PersistentAppManager> PersistentAppManager::Existing()
{
    return Ref<PersistentAppManager>(s_AppManagerInstance.Get());
}

void PersistentAppManager::ResetStatics()
{
    s_AppManagerInstance.Clear();
    s_AppManagerQuitting = false;
}

void PersistentAppManager::ctor()
{
    // Pausing is allowed from the start, until SetActiveState(false).
    m_ActiveState = true;
}

void PersistentAppManager::Pause()
{
    const ISceneFlowState& flow = ISceneFlowState::Current();
    if (InNeverPauseScene() || flow.IsTransitioning() || flow.IsLoadingScene() || flow.IsDialogueActive() ||
        flow.IsConversationRunning() || !m_ActiveState || m_IsPaused)
        return;
    // Changed before the event, so a listener that reads the flag sees the new value, and one that
    // calls Pause() again returns early.
    m_IsPaused = true;
    if (!m_PauseChanged.IsEmpty())
        m_PauseChanged.Invoke(true);
}

void PersistentAppManager::Resume()
{
    // Scene and flow are not checked here, unlike in Pause(), so a game already paused can resume
    // during a dialogue. The active state does count: a pause made before SetActiveState(false)
    // holds until it is set to true again.
    if (!m_ActiveState || !m_IsPaused)
        return;
    m_IsPaused = false;
    if (!m_PauseChanged.IsEmpty())
        m_PauseChanged.Invoke(false);
}

void PersistentAppManager::TogglePause()
{
    if (m_IsPaused)
        Resume();
    else
        Pause();
}

// Leaves the pause flag as it is; blocking neither pauses nor resumes.
void PersistentAppManager::SetActiveState(bool value)
{
    if (value == m_ActiveState)
        return;
    m_ActiveState = value;
    if (!m_ActiveStateChanged.IsEmpty())
        m_ActiveStateChanged.Invoke(value);
}

void PersistentAppManager::Awake()
{
    s_AppManagerInstance.Set(this);
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void PersistentAppManager::OnApplicationPause(bool paused)
{
    // Coming back to the application does not resume: the player does that, and the usual refusals
    // of Pause() apply here too.
    if (paused)
        Pause();
}

void PersistentAppManager::OnApplicationQuit()
{
    s_AppManagerQuitting = true;
}

void PersistentAppManager::OnDestroy()
{
    s_AppManagerInstance.Forget(this);
}
} // namespace Game::Core

namespace
{
// Reports the listeners held by both events to the garbage collector, which cannot see them inside
// native members. A new event or reference member needs a line here.
void TraversePersistentAppManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* manager = static_cast<Game::Core::PersistentAppManager*>(object);
    manager->m_PauseChanged.VisitReferences(visitor);
    manager->m_ActiveStateChanged.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Core::PersistentAppManager, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "PersistentAppManager")
{
    c.Traverse(&TraversePersistentAppManager);
    c.Field("isPaused", &Game::Core::PersistentAppManager::m_IsPaused);
    c.Field("activeState", &Game::Core::PersistentAppManager::m_ActiveState);
    c.Method("ctor", &Game::Core::PersistentAppManager::ctor);
    c.Method("Awake", &Game::Core::PersistentAppManager::Awake);
    c.Method("OnApplicationPause", &Game::Core::PersistentAppManager::OnApplicationPause);
    c.Method("OnApplicationQuit", &Game::Core::PersistentAppManager::OnApplicationQuit);
    c.Method("OnDestroy", &Game::Core::PersistentAppManager::OnDestroy);
    c.Method("Pause", &Game::Core::PersistentAppManager::Pause);
    c.Method("Resume", &Game::Core::PersistentAppManager::Resume);
    c.Method("ClearPause", &Game::Core::PersistentAppManager::ClearPause);
    c.Method("TogglePause", &Game::Core::PersistentAppManager::TogglePause);
    c.Method("SetActiveState", &Game::Core::PersistentAppManager::SetActiveState);
    c.Method("get_IsPaused", &Game::Core::PersistentAppManager::IsPaused);
    c.Method("get_ActiveState", &Game::Core::PersistentAppManager::ActiveState);
    c.Method("get_IsBlocking", &Game::Core::PersistentAppManager::get_IsBlocking);
}
