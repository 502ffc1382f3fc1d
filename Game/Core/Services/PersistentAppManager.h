#pragma once
// The game's pause manager: a behaviour on its own object kept across scene loads that
// owns whether the game is paused and whether pausing is allowed, each with an event
// for listeners. It stops neither time nor sound; its listeners do.

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class PersistentAppManager : public NuvroEngine::NovaBehaviour
{
public:
    using FlagHandler = ScriptRuntime::Delegate<void(bool)>;

    static constexpr const char* kObjectName = "PersistentAppManager";
    // Scenes in which the game never pauses: the boot scene and the two that other
    // screens load through the scene loader.
    static constexpr const char* kNeverPauseScenes[] = {"Boot", "Loading", "Title"};

    // The manager, made on first use; none once the application is quitting.
    static ScriptRuntime::Ref<PersistentAppManager> Instance();
    // The manager when it has been made, else none (nothing is made).
    static ScriptRuntime::Ref<PersistentAppManager> Existing();
    // Forgets the instance and the quitting flag (the script runtime's restart).
    static void ResetStatics();

    // Pauses unless the scene, a transition, a load, a conversation, a disallowed or an
    // existing pause blocks it.
    void Pause();
    void Resume();
    // The same as Resume, under the name the front end and the battle's start and end use
    // when they end a pending pause.
    void ClearPause() { Resume(); }
    void TogglePause();
    void SetActiveState(bool value);
    bool IsPaused() const { return m_IsPaused; }
    bool ActiveState() const { return m_ActiveState; }
    // The pause as the screens that block on it read it: set while the game is paused,
    // with the pause event raised as the block begins (true) and ends (false).
    bool get_IsBlocking() const { return m_IsPaused; }
    void add_BlockStateChanged(const FlagHandler& handler) { add_PauseChanged(handler); }
    void remove_BlockStateChanged(const FlagHandler& handler) { remove_PauseChanged(handler); }
    void add_PauseChanged(const FlagHandler& handler) { m_PauseChanged.Add(handler); }
    void remove_PauseChanged(const FlagHandler& handler) { m_PauseChanged.Remove(handler); }
    void add_ActiveStateChanged(const FlagHandler& handler) { m_ActiveStateChanged.Add(handler); }
    void remove_ActiveStateChanged(const FlagHandler& handler) { m_ActiveStateChanged.Remove(handler); }

    void ctor();
    void Awake();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    void OnDestroy();

    ScriptRuntime::Event<bool> m_PauseChanged;
    ScriptRuntime::Event<bool> m_ActiveStateChanged;
    bool m_IsPaused;
    bool m_ActiveState;
};
} // namespace Game::Core
