#pragma once
// The supervisor of one online versus battle, a singleton that survives scene loads. Once
// both players' syncs are locked in it enters the battle state; every few seconds it checks
// that the opponent is still in the room; during the battle it sends a heartbeat with the
// local side's action meter to the opponent's controller, which sets its copy of the
// opponent's meter from it. An opponent lost during the battle leaves its side to the
// computer; one lost before it sends the player back to the return scene.
//
// The controllers talk by the remote call "ReceiveBattleMessage" on room view 333 (a view
// id below 1000 belongs to no player, so it is the same view on both clients), with one
// argument: a BattleMessage's bytes.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Game/Online/BattleMessage.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Online
{
class OnlinePlayerSync;

class OnlineBattleController : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kViewId = 333;
    static constexpr const char* kObjectName = "OnlineBattleController";
    static constexpr const char* kReceiveCall = "ReceiveBattleMessage";
    static constexpr const char* kWaiting = "Waiting";
    static constexpr const char* kBattle = "Battle";
    // Game seconds between two presence checks.
    static constexpr float kCheckSeconds = 3.0f;

    // What the controller asks of the scenes around the battle, which the front end
    // installs: whether the scene loader is busy, loading the return scene (transition 1),
    // and the battle preparation screen's leaving flag.
    class SceneFlow
    {
    public:
        virtual ~SceneFlow() = default;
        virtual bool IsLoadingScene() const = 0;
        virtual void LoadReturnScene() = 0;
        virtual bool PreparationScreenExists() const = 0;
        virtual bool IsPreparationScreenLeaving() const = 0;
        virtual void SetPreparationScreenLeaving() = 0;
    };
    static void InstallSceneFlow(SceneFlow* flow);
    // The game clock in seconds the checks and heartbeats are timed by (the engine's by default).
    static void SetClock(std::function<float()> clock);

    // The controller, made on a new game object when there is none; none while quitting.
    static ScriptRuntime::Ref<OnlineBattleController> get_Instance();
    static bool get_Exists();
    static bool get_IsRunning();
    static bool HasOpponent();
    static void BeginSessionStatic();
    static void StopSession();
    static void SendHeartbeatStatic();
    static void ResetState();
    // Forgets the controller and the quit (the script runtime's restart).
    static void ResetStatics();

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnApplicationQuit();
    void Update();

    void BeginSession();
    void EndSession();
    void SendHeartbeat();
    void SendMessage(const BattleMessage& message, uint8_t target);
    // The other controller's bytes: refused whole when they do not read.
    void ReceiveBattleMessage(std::span<const uint8_t> bytes);
    // Handles a message without the checks of a received one.
    void HandleMessage(BattleMessage& message);
    void HandleDisconnected();
    int32_t get_ViewId() const { return kViewId; }

    // The seconds between heartbeats (the game settings' heartbeat interval).
    float HeartbeatInterval = 3.0f;

    ScriptRuntime::Ref<System::String> State;
    bool BattleStarted;
    bool Active;
    bool Stopped;
    double BattleStartServerTime;
    OnlinePlayerSync* LocalSync = nullptr;
    OnlinePlayerSync* OpponentSync = nullptr;
    float LastHeartbeatTime;
    float LastCheckTime;

private:
    bool IsState(const char* state) const;
    void SetState(const char* state);
    void HandOpponentToComputer(bool leaveRoom);
    float Now() const;
};
} // namespace Game::Online
