#pragma once
// What the front end reads of, and asks of, the screens above it: the home scene's name
// and the pending text of the map interface (the district map), saved values (the save
// system), the running battle's mode (the battle), the battle lobby flag, the online room,
// match state and friends chat (online play), the tower screen's pending battle state
// (the tower), the district map's camera, the tutorial's running step, how many figures
// the player owns (the player data) and the most a pawned figure brings (the game
// settings). The application layer installs the answers, and the battle its own mode,
// which the context reads unless it answers itself; until they do, the front end sees no
// battle, no map (controller or camera) and the default home scene, and its requests do nothing.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine
{
class Camera;
}

namespace Game::FrontEnd
{
// The running battle as the front end sees it, installed by the battle.
class IRunningBattle
{
public:
    virtual ~IRunningBattle() = default;
    // The mode of the running battle's set-up; IFrontEndContext::kNoBattle outside one.
    virtual int32_t BattleMode() const = 0;

    static IRunningBattle* Installed();
    static void Install(IRunningBattle* battle);
};

class IFrontEndContext
{
public:
    static constexpr const char* kDefaultHomeSceneName = "Map";
    // The mode of a battle's set-up; none outside a battle.
    static constexpr int32_t kNoBattle = -1;
    static constexpr int32_t kDefaultMaximumPawnAmount = 1000;

    virtual ~IFrontEndContext() = default;

    virtual std::string HomeSceneName() const { return kDefaultHomeSceneName; }
    virtual int32_t BattleMode() const;
    virtual bool BattleLobbyFlag() const { return false; }
    virtual void ClearPendingText() {}
    virtual void LeaveOnlineRoom() {}
    virtual void ResetOnlineMatchState() {}
    virtual void ResetTowerBattleState() {}
    virtual void DisconnectFriendsChat() {}
    // Stores a value of the saved game.
    virtual void SetSavedInt(const std::string& key, int32_t value) { (void)key, (void)value; }
    // The district map camera controller's camera, or null.
    virtual ScriptRuntime::Ref<NuvroEngine::Camera> MapCamera() const;
    // The object of the tutorial's running step, or null, and the notification of each
    // new step (with the step's object, null when the steps end).
    using TutorialStepHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<ScriptRuntime::Object>)>;
    virtual ScriptRuntime::Ref<ScriptRuntime::Object> TutorialStep() const;
    virtual void AddTutorialStepChanged(const TutorialStepHandler& handler) { (void)handler; }
    virtual void RemoveTutorialStepChanged(const TutorialStepHandler& handler) { (void)handler; }
    // Whether the district map's controller is there, and its camera controller's event
    // raised after each move of the map camera.
    using CameraMovedHandler = ScriptRuntime::Delegate<void()>;
    virtual bool HasMapController() const { return false; }
    virtual void AddMapCameraMoved(const CameraMovedHandler& handler) { (void)handler; }
    virtual void RemoveMapCameraMoved(const CameraMovedHandler& handler) { (void)handler; }
    virtual int32_t OwnedFigureCount() const { return 0; }
    virtual int32_t MaximumPawnAmount() const { return kDefaultMaximumPawnAmount; }

    // The installed context, or the default one.
    static IFrontEndContext& Current();
    // Installs the context (null puts the default back); the caller keeps ownership.
    static void Install(IFrontEndContext* context);
};
} // namespace Game::FrontEnd
