/*
 * Runs the online battle session of one client. BeginSession takes the local and the opponent's
 * sync and sets Active; Update then waits for both to lock in, switches State to kBattle, sends
 * heartbeats with the local meter level and watches the room's player count. An opponent lost
 * before the battle leads back to the return scene, while one lost from a battle with a current
 * setup is played by the computer. Messages from the other client arrive through a remote call
 * that finds the controller in s_Controller.
 */
#include "Game/Online/OnlineBattleController.h"

#include <cmath>
#include <vector>

#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineBattleOperations.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// Set by Awake, or by get_Instance when Awake has not done it, and cleared by OnDestroy. The
// static functions and the remote call find the controller here.
ScriptRuntime::RunObject<OnlineBattleController> s_Controller;
// Once set, get_Instance makes no new controller, so late calls during shutdown create no objects.
// Only ResetStatics clears it.
bool s_ControllerQuitting = false;
// Not owned: whoever installs it keeps it alive until it is replaced or ResetStatics runs. Null is
// allowed; then no scene is loaded and the preparation screen counts as absent.
OnlineBattleController::SceneFlow* s_SceneFlow = nullptr;
// When empty, Now falls back to the engine's time.
std::function<float()> s_ControllerClock;

OnlineConnectionManager* Manager()
{
    return OnlineConnectionManager::Instance();
}

Realtime::Client* Client()
{
    OnlineConnectionManager* manager = Manager();
    return manager != nullptr ? manager->Service() : nullptr;
}

// The static instance is used only when there is no manager; a manager's own answer is returned as
// it is, null included.
OnlineBattleOperations* Battle()
{
    OnlineConnectionManager* manager = Manager();
    return manager != nullptr ? manager->BattleOperations() : OnlineBattleOperations::Instance();
}

// Gives 0 outside a room, so having left the room also counts as too few players in the checks of
// Update.
int32_t RoomPlayerCount()
{
    Realtime::Client* client = Client();
    return client != nullptr && client->InRoom() ? client->CurrentRoom()->PlayerCount() : 0;
}

bool InRoom()
{
    Realtime::Client* client = Client();
    return client != nullptr && client->InRoom();
}

int32_t PlayersPerRoom()
{
    OnlineConnectionManager* manager = Manager();
    return manager != nullptr ? manager->PlayersPerRoom : 2;
}

void Log(const std::string& text)
{
    OnlineConnectionManager::Log(text);
}

// The other controller's message, to the one controller of this client.
void OnReceiveBattleMessage(const Realtime::RemoteCallInfo& info)
{
    // Looked up on every call, so a message that arrives after the controller is gone is dropped.
    Ref<OnlineBattleController> controller(s_Controller.Get());
    if (controller == nullptr || info.arguments == nullptr)
        return;
    controller->ReceiveBattleMessage(*info.arguments);
}
} // namespace

void OnlineBattleController::InstallSceneFlow(SceneFlow* flow)
{
    s_SceneFlow = flow;
}

void OnlineBattleController::SetClock(std::function<float()> clock)
{
    s_ControllerClock = std::move(clock);
}

float OnlineBattleController::Now() const
{
    return s_ControllerClock ? s_ControllerClock() : NuvroEngine::Time::time();
}

// Creates the controller on first use. The result can be null after the application has begun to
// quit, which is why the callers test it.
Ref<OnlineBattleController> OnlineBattleController::get_Instance()
{
    if (Ref<OnlineBattleController>(s_Controller.Get()) == nullptr && !s_ControllerQuitting)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
        Ref<OnlineBattleController> made = host->AddComponent<OnlineBattleController>();
        // Awake may already have registered the component while it was being added; it is
        // registered here only if that did not happen.
        if (Ref<OnlineBattleController>(s_Controller.Get()) == nullptr)
            s_Controller.Set(made);
    }
    return Ref<OnlineBattleController>(s_Controller.Get());
}

// Unlike get_Instance, this and the two queries below never create a controller.
bool OnlineBattleController::get_Exists()
{
    return Ref<OnlineBattleController>(s_Controller.Get()) != nullptr;
}

bool OnlineBattleController::get_IsRunning()
{
    Ref<OnlineBattleController> controller(s_Controller.Get());
    return controller != nullptr && controller->BattleStarted;
}

bool OnlineBattleController::HasOpponent()
{
    Ref<OnlineBattleController> controller(s_Controller.Get());
    return controller != nullptr && controller->OpponentSync != nullptr;
}

void OnlineBattleController::BeginSessionStatic()
{
    if (Ref<OnlineBattleController> controller = get_Instance(); controller != nullptr)
        controller->BeginSession();
}

// Goes through get_Instance, so it creates a controller if none exists and then ends the session
// on it.
void OnlineBattleController::StopSession()
{
    if (Ref<OnlineBattleController> controller = get_Instance(); controller != nullptr)
        controller->EndSession();
}

void OnlineBattleController::SendHeartbeatStatic()
{
    if (Ref<OnlineBattleController> controller = get_Instance(); controller != nullptr)
        controller->SendHeartbeat();
}

// Clears the fields only: unlike EndSession it neither unlocks the syncs nor changes the presence.
// With both times at 0, the next heartbeat and room check are due as soon as the clock itself has
// passed their intervals.
void OnlineBattleController::ResetState()
{
    Ref<OnlineBattleController> controller = get_Instance();
    if (controller == nullptr)
        return;
    Log("Online battle state reset");
    controller->SetState("");
    controller->BattleStarted = false;
    controller->Active = false;
    controller->Stopped = false;
    controller->BattleStartServerTime = 0.0;
    controller->LocalSync = nullptr;
    controller->OpponentSync = nullptr;
    controller->LastHeartbeatTime = 0.0f;
    controller->LastCheckTime = 0.0f;
}

void OnlineBattleController::ResetStatics()
{
    s_Controller.Clear();
    s_ControllerQuitting = false;
    s_SceneFlow = nullptr;
    s_ControllerClock = nullptr;
}

// The first controller stays. A second one destroys its own object and leaves s_Controller alone,
// so references already handed out remain valid.
void OnlineBattleController::Awake()
{
    if (Ref<OnlineBattleController> existing(s_Controller.Get()); existing != nullptr && existing.Get() != this)
        NuvroEngine::Object::Destroy(gameObject().Get());
    else
        s_Controller.Set(Ref<OnlineBattleController>(this));
    // The session goes on across scene loads, which would otherwise destroy the controller with
    // its scene.
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    if (State.Get() == nullptr)
        State = System::String::New("");
    Log("Online battle controller on view " + std::to_string(get_ViewId()));
}

// Without a manager nothing is hooked up at this point. The remote call is bound to a free
// function, not to this object.
void OnlineBattleController::OnEnable()
{
    OnlineConnectionManager* manager = Manager();
    if (manager == nullptr)
        return;
    manager->Disconnected().Add(ScriptRuntime::Delegate<void()>(this, &OnlineBattleController::HandleDisconnected));
    if (Realtime::Client* client = manager->Service())
        client->RegisterRemoteCall(kReceiveCall, &OnReceiveBattleMessage);
}

void OnlineBattleController::OnDisable()
{
    // Remove needs a delegate equal to the one added in OnEnable, so object and method must stay
    // the same in both places.
    if (OnlineConnectionManager* manager = Manager())
        manager->Disconnected().Remove(ScriptRuntime::Delegate<void()>(this, &OnlineBattleController::HandleDisconnected));
}

void OnlineBattleController::OnDestroy()
{
    // A destroyed duplicate must not clear the entry of the controller that stays.
    if (s_Controller.Get() == this)
        s_Controller.Clear();
    LocalSync = nullptr;
    OpponentSync = nullptr;
}

void OnlineBattleController::OnApplicationQuit()
{
    s_ControllerQuitting = true;
}

bool OnlineBattleController::IsState(const char* state) const
{
    return System::String::Utf8Of(State) == state;
}

void OnlineBattleController::SetState(const char* state)
{
    State = System::String::New(state);
}

// Both syncs are checked before any field is written, so a failed start leaves the previous state
// untouched. Active must be set and Stopped cleared, or Update returns at once.
void OnlineBattleController::BeginSession()
{
    Log("Beginning the online battle session");
    OnlineConnectionManager* manager = Manager();
    OnlinePlayerSync* local = manager != nullptr ? manager->GetSharedState() : nullptr;
    OnlinePlayerSync* opponent = manager != nullptr ? manager->GetOpponentState() : nullptr;
    if (local == nullptr)
    {
        Log("No local player sync: the session does not begin");
        return;
    }
    if (opponent == nullptr)
    {
        Log("No opponent sync: the session does not begin");
        return;
    }
    Active = true;
    Stopped = false;
    LocalSync = local;
    OpponentSync = opponent;
}

// Stopped is what halts Update; Active and the sync pointers keep their values until ResetState or
// the next BeginSession.
void OnlineBattleController::EndSession()
{
    Log("Ending the online battle session");
    Log("Online battle session stopped");
    Stopped = true;
    SetState("");
    BattleStarted = false;
    // A lock left set would let the next session with the same syncs start its battle without
    // waiting for the players.
    for (OnlinePlayerSync* sync : {LocalSync, OpponentSync})
        if (sync != nullptr)
            sync->IsLockedIn = false;
    if (FriendsChat* chat = FriendsChat::Instance())
        chat->SetPresence(FriendsChat::kAfterSessionBattle);
}

// The first half runs until the battle starts, the second while State is kBattle. Both share
// LastCheckTime, so the room is checked at most once per kCheckSeconds whichever half is running.
void OnlineBattleController::Update()
{
    if (!Active || Stopped)
        return;
    const float now = Now();
    OnlineConnectionManager* manager = Manager();
    if (!BattleStarted)
    {
        // Tested so that the message is logged on entering the state and not on every frame.
        if (!IsState(kWaiting))
        {
            Log("Waiting for both players to lock in");
            SetState(kWaiting);
        }
        if (LocalSync != nullptr && OpponentSync != nullptr && LocalSync->IsLockedIn && OpponentSync->IsLockedIn)
        {
            Log("Both players locked in: the battle starts");
            SetState(kBattle);
            BattleStarted = true;
            Realtime::Client* client = Client();
            // Taken from the server's clock rather than the local one; 0 when there is no client.
            BattleStartServerTime = client != nullptr ? client->ServerTime() : 0.0;
        }
        if (now - LastCheckTime > kCheckSeconds)
        {
            LastCheckTime = now;
            // With two players per room, a count of 1 means the opponent has left, and 0 means
            // this client is out of the room as well.
            const bool missing = RoomPlayerCount() < PlayersPerRoom() || OpponentSync == nullptr;
            // While the preparation screen is leaving, a low player count alone is tolerated; the
            // session is given up only if this client is out of the room too.
            const bool leaving = s_SceneFlow != nullptr && s_SceneFlow->PreparationScreenExists() && s_SceneFlow->IsPreparationScreenLeaving();
            const bool act = leaving ? missing && !InRoom() : missing;
            // Nothing is done during a scene load. LastCheckTime has already moved on, so the next
            // look comes one interval later.
            if (act && !(s_SceneFlow != nullptr && s_SceneFlow->IsLoadingScene()))
            {
                Log("The opponent is gone before the battle: back to the return scene");
                SetState("");
                BattleStarted = false;
                Active = false;
                if (manager != nullptr)
                    manager->LeaveRoom();
                EndSession();
                if (s_SceneFlow != nullptr)
                    s_SceneFlow->LoadReturnScene();
            }
        }
    }
    // Reached in the same frame in which both players locked in. After a return to the other scene
    // State is empty, so the test below ends the frame.
    OnlineBattleOperations* battle = Battle();
    if (!IsState(kBattle) || battle == nullptr || !battle->HasBattle())
        return;
    if (battle->HasCurrentSetup())
    {
        // Exactly 1 means this client is alone in the room. A count of 0 is left out here; a lost
        // connection arrives through HandleDisconnected.
        if (RoomPlayerCount() == 1)
            HandOpponentToComputer(true);
        // If the computer has just taken over, State is no longer kBattle and SendHeartbeat
        // returns without sending.
        if (now - LastHeartbeatTime > HeartbeatInterval)
            SendHeartbeat();
    }
    if (now - LastCheckTime > kCheckSeconds)
    {
        LastCheckTime = now;
        // Applies only while the preparation screen is still up and this client is in the room, so
        // the player goes back instead of entering a battle without an opponent.
        if (s_SceneFlow != nullptr && s_SceneFlow->PreparationScreenExists() && !s_SceneFlow->IsPreparationScreenLeaving() && InRoom() &&
            RoomPlayerCount() < PlayersPerRoom() && !s_SceneFlow->IsLoadingScene())
        {
            Log("The opponent left the room: back to the return scene");
            SetState("");
            Active = false;
            if (manager != nullptr)
                manager->LeaveRoom();
            EndSession();
            // Marked before the load is requested, so the screen already counts as leaving when
            // the load begins.
            s_SceneFlow->SetPreparationScreenLeaving();
            s_SceneFlow->LoadReturnScene();
        }
    }
}

// Emptying State stops the heartbeats and the second half of Update. BattleStarted stays true, so
// Update does not go back to waiting for lock-ins while the battle continues against the computer.
void OnlineBattleController::HandOpponentToComputer(bool leaveRoom)
{
    if (OnlineBattleOperations* battle = Battle())
        battle->HandOpponentToComputer();
    if (leaveRoom && InRoom())
        if (OnlineConnectionManager* manager = Manager())
            manager->LeaveRoom();
    if (LocalSync != nullptr)
        LocalSync->FlushPending();
    Log("The opponent is gone: the computer plays its side");
    SetState("");
}

// The connection is already gone, so there is no room to leave. Outside kBattle nothing happens
// here, and the room check in Update deals with the loss.
void OnlineBattleController::HandleDisconnected()
{
    if (IsState(kBattle))
        HandOpponentToComputer(false);
}

void OnlineBattleController::SendHeartbeat()
{
    if (!IsState(kBattle))
        return;
    // Stored before the message is built, so the next interval counts from this attempt, whether
    // or not a client is there to send it.
    LastHeartbeatTime = Now();
    Ref<BattleMessage> message = ScriptRuntime::New<BattleMessage>();
    message->kind = System::String::New(BattleMessage::kHeartbeat);
    const Ref<BattleMessagePayload>& payload = message->get_Payload();
    // An id of -1 stands for a sync that is not set.
    payload->LocalSyncId = LocalSync != nullptr ? LocalSync->get_Id() : -1;
    payload->OpponentSyncId = OpponentSync != nullptr ? OpponentSync->get_Id() : -1;
    OnlineBattleOperations* battle = Battle();
    // Without a battle the payload keeps its default level.
    if (battle != nullptr && battle->HasBattle())
        payload->MeterLevel = battle->GetLocalMeterLevel();
    SendMessage(*message, static_cast<uint8_t>(Realtime::Wire::Target::Others));
}

// Without a client the message is dropped; it is neither queued nor reported to the caller.
void OnlineBattleController::SendMessage(const BattleMessage& message, uint8_t target)
{
    if (Realtime::Client* client = Client())
        client->RemoteCall(get_ViewId(), kReceiveCall, static_cast<Realtime::Wire::Target>(target), 1, message.ToBytes());
}

// The bytes come from the other client, so a message that cannot be parsed is logged and dropped
// before any of it is used.
void OnlineBattleController::ReceiveBattleMessage(std::span<const uint8_t> bytes)
{
    std::string error;
    Ref<BattleMessage> message = BattleMessage::FromBytes(bytes, error);
    if (message == nullptr)
    {
        Log("Refused a battle message: " + error);
        return;
    }
    HandleMessage(*message);
}

// Kinds other than the heartbeat are ignored without a log entry. A heartbeat also has no effect
// until a battle exists and both figures are active.
void OnlineBattleController::HandleMessage(BattleMessage& message)
{
    if (System::String::Utf8Of(message.kind) != BattleMessage::kHeartbeat)
        return;
    OnlineBattleOperations* battle = Battle();
    if (battle == nullptr || !battle->HasBattle() || !battle->BothFiguresActive())
        return;
    const float level = message.get_Payload()->MeterLevel;
    // The level comes from the other client: one that is no number is never applied.
    if (!std::isfinite(level))
    {
        Log("Refused a heartbeat with the meter level " + std::to_string(level));
        return;
    }
    // Reached only with a finite level, so neither NaN nor an infinity gets into the battle.
    battle->SetOpponentMeterLevel(level);
}
} // namespace Game::Online

// Registers the state fields and the engine callbacks under their names; the session and message
// functions are not registered and are called from C++.
NUVRO_SCRIPT_CLASS(Game::Online::OnlineBattleController, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "OnlineBattleController")
{
    using Game::Online::OnlineBattleController;
    c.Field("State", &OnlineBattleController::State);
    c.Field("BattleStarted", &OnlineBattleController::BattleStarted);
    c.Field("Active", &OnlineBattleController::Active);
    c.Field("Stopped", &OnlineBattleController::Stopped);
    c.Field("BattleStartServerTime", &OnlineBattleController::BattleStartServerTime);
    c.Field("LastHeartbeatTime", &OnlineBattleController::LastHeartbeatTime);
    c.Field("LastCheckTime", &OnlineBattleController::LastCheckTime);
    c.Method("Awake", &OnlineBattleController::Awake);
    c.Method("OnEnable", &OnlineBattleController::OnEnable);
    c.Method("OnDisable", &OnlineBattleController::OnDisable);
    c.Method("OnDestroy", &OnlineBattleController::OnDestroy);
    c.Method("OnApplicationQuit", &OnlineBattleController::OnApplicationQuit);
    c.Method("Update", &OnlineBattleController::Update);
}
