/*
 * Keeps one lobby player's slot and ready flag, draws its column of controls and turns local input
 * into messages to the server. Clicks and public Send calls end in SendReadyState or
 * SendSceneLoadedMessage, which send through the lobby manager's client. Sending leaves m_IsReady
 * alone; here that flag changes in OnStartClient, OnDeserialize and its setter. The manager is
 * looked up anew on each use and may be absent. OnEnable and OnDisable form a pair that adds and
 * removes the scene-loaded handler.
 */
#include "ScriptApi/Networking/NetworkLobbyPlayer.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLobbyManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
namespace
{
// Columns stand side by side: slot 0 starts at x 100, slot 1 at 200. Controls are 90 wide, which
// leaves a gap of 10 between neighbours.
constexpr float kLeft = 100.0f;
constexpr float kSlotWidth = 100.0f;
constexpr float kTop = 200.0f;
// Controls are 20 high, so a step of 25 leaves 5 between lines.
constexpr float kLineHeight = 25.0f;

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}
} // namespace

void NetworkLobbyPlayer::ctor()
{
    m_ShowLobbyGUI = true;
}

// Callers treat a null result as having no lobby manager, so each of them tests it before use.
Ref<NetworkLobbyManager> NetworkLobbyPlayer::FindLobbyManager()
{
    return CastTo<NetworkLobbyManager>(NetworkManager::singleton().Get());
}

void NetworkLobbyPlayer::Start()
{
    // The object has to outlive the change from the lobby to the play scene, or OnSceneLoaded
    // could not report that the play scene is there.
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
}

void NetworkLobbyPlayer::OnEnable()
{
    NuvroEngine::SceneManagement::SceneManager::add_sceneLoaded(
        NuvroEngine::SceneManagement::SceneManager::SceneLoadedHandler(this, &NetworkLobbyPlayer::OnSceneLoaded));
}

void NetworkLobbyPlayer::OnDisable()
{
    // This handler is a new object; removal relies on it matching the one from OnEnable by target
    // and method.
    NuvroEngine::SceneManagement::SceneManager::remove_sceneLoaded(
        NuvroEngine::SceneManagement::SceneManager::SceneLoadedHandler(this, &NetworkLobbyPlayer::OnSceneLoaded));
}

void NetworkLobbyPlayer::OnStartClient()
{
    Ref<NetworkLobbyManager> lobby = FindLobbyManager();
    if (lobby.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(Text("NetworkLobbyPlayer could not find a NetworkLobbyManager"));
        return;
    }
    // A slot outside the array raises the index error.
    (*lobby->lobbySlots().Get())[m_Slot] = Ref<NetworkLobbyPlayer>(this);
    // Cleared before the hook runs, so OnEnteredLobby sees a player that is not ready.
    m_IsReady = false;
    OnEnteredLobby();
}

bool NetworkLobbyPlayer::OnSerialize(Ref<NetworkWriter> writer, bool initialState)
{
    (void)initialState;
    // The whole state is written for first and later updates alike, in the order OnDeserialize
    // reads it. Slot 2 and ready gives the bytes 1, 2, 1.
    writer->WritePackedUInt32(1);
    writer->WriteByte(m_Slot);
    writer->WriteBool(m_IsReady);
    return true;
}

void NetworkLobbyPlayer::OnDeserialize(Ref<NetworkReader> reader, bool initialState)
{
    (void)initialState;
    // A zero mask means no change: slot and ready flag keep their values and the rest of the data
    // is left unread.
    if (reader->ReadPackedUInt32() == 0)
        return;
    m_Slot = reader->ReadByte();
    m_IsReady = reader->ReadBool();
}

void NetworkLobbyPlayer::OnSceneLoaded(NuvroEngine::SceneManagement::Scene scene, NuvroEngine::SceneManagement::LoadSceneMode mode)
{
    (void)mode;
    // Loading the lobby scene itself is not reported. Without a manager the test falls through,
    // and SendSceneLoadedMessage then returns without sending.
    Ref<NetworkLobbyManager> lobby = FindLobbyManager();
    if (lobby.Get() != nullptr && System::String::Utf8Of(scene.name().Get()) == System::String::Utf8Of(lobby->lobbyScene().Get()))
        return;
    if (isLocalPlayer())
        SendSceneLoadedMessage();
}

void NetworkLobbyPlayer::SendReadyState(bool readyState)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log(std::string("lobby player ") + (readyState ? "ready" : "not ready") + ", controller " + std::to_string(playerControllerId()));
    Ref<NetworkLobbyManager> lobby = FindLobbyManager();
    // A process with no lobby manager or no client has nowhere to send, so the request is dropped.
    if (lobby.Get() == nullptr || lobby->client().Get() == nullptr)
        return;
    Ref<LobbyReadyMessage> msg = ScriptRuntime::New<LobbyReadyMessage>();
    // The field carries the player controller id, not m_Slot: a player in slot 3 with controller 0
    // sends 0. The server looks the player up by this id on the sending connection.
    msg->slotId = static_cast<uint8_t>(playerControllerId());
    msg->readyState = readyState;
    lobby->client()->Send(NetworkLobbyManager::kReadyStateType, msg);
}

void NetworkLobbyPlayer::SendReadyMessage()
{
    SendReadyState(true);
}

void NetworkLobbyPlayer::SendNotReadyMessage()
{
    SendReadyState(false);
}

void NetworkLobbyPlayer::SendSceneLoadedMessage()
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby player's scene loaded, controller " + std::to_string(playerControllerId()));
    Ref<NetworkLobbyManager> lobby = FindLobbyManager();
    if (lobby.Get() == nullptr || lobby->client().Get() == nullptr)
        return;
    lobby->client()->Send(NetworkLobbyManager::kSceneLoadedType, ScriptRuntime::New<IntegerMessage>(static_cast<int32_t>(playerControllerId())));
}

void NetworkLobbyPlayer::LeaveLobby()
{
    // A ready player must first become not ready; until m_IsReady is false again the call does
    // nothing. Players of other peers cannot be removed from here.
    if (!isLocalPlayer() || m_IsReady)
        return;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby player leaves, controller " + std::to_string(playerControllerId()));
    NetworkClientScene::RemovePlayer(playerControllerId());
}

void NetworkLobbyPlayer::DrawLabel(Rect position, Ref<System::String> text)
{
    NuvroEngine::GUI::Label(position, std::move(text));
}

// Returns true on the pass in which the button is clicked; OnGUI acts on that result at once.
bool NetworkLobbyPlayer::DrawButton(Rect position, Ref<System::String> text)
{
    return NuvroEngine::GUI::Button(position, std::move(text));
}

void NetworkLobbyPlayer::OnGUI()
{
    if (!m_ShowLobbyGUI)
        return;
    // With a manager present, both its own switch and the lobby scene are required. With none, the
    // player's own flag alone decides.
    if (Ref<NetworkLobbyManager> lobby = FindLobbyManager(); lobby.Get() != nullptr)
        if (!lobby->showLobbyGUI() || !lobby->InLobbyScene())
            return;
    // Slot 3 gives x = 100 + 100 * 3 = 400, with the first line at y 200 and the second at 225.
    Rect line{kLeft + kSlotWidth * static_cast<float>(m_Slot), kTop, 90.0f, 20.0f};
    if (!isLocalPlayer())
    {
        DrawLabel(line, Text("Player " + std::to_string(netId().m_Value)));
        line.y += kLineHeight;
        DrawLabel(line, Text(std::string("Ready: ") + (m_IsReady ? "yes" : "no")));
        return;
    }
    DrawLabel(line, Text(m_IsReady ? "You are ready" : "You are not ready"));
    line.y += kLineHeight;
    // A ready player is offered only the way back, so Leave does not appear until the flag is
    // cleared.
    if (m_IsReady)
    {
        if (DrawButton(line, Text("Not ready")))
            SendNotReadyMessage();
        return;
    }
    if (DrawButton(line, Text("Ready")))
        SendReadyMessage();
    line.y += kLineHeight;
    // Only a local player that is not ready gets this far, the same condition LeaveLobby checks,
    // so the removal is called directly.
    if (DrawButton(line, Text("Leave")))
        NetworkClientScene::RemovePlayer(playerControllerId());
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkLobbyPlayer, NetworkBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkLobbyPlayer")
{
    c.Field("m_ShowLobbyGUI", &NetworkLobbyPlayer::m_ShowLobbyGUI, ScriptRuntime::kFieldPrivate);
    // Slot and ready flag are marked as not serialized; they reach other peers through OnSerialize
    // instead.
    c.Field("m_Slot", &NetworkLobbyPlayer::m_Slot, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_IsReady", &NetworkLobbyPlayer::m_IsReady, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method(".ctor", &NetworkLobbyPlayer::ctor);
    c.Method("Start", &NetworkLobbyPlayer::Start);
    c.Method("OnEnable", &NetworkLobbyPlayer::OnEnable);
    c.Method("OnDisable", &NetworkLobbyPlayer::OnDisable);
    c.Method("OnGUI", &NetworkLobbyPlayer::OnGUI);
    c.Method("get_slot", &NetworkLobbyPlayer::slot);
    c.Method("set_slot", &NetworkLobbyPlayer::set_slot);
    c.Method("get_isReady", &NetworkLobbyPlayer::isReady);
    c.Method("set_isReady", &NetworkLobbyPlayer::set_isReady);
    c.Method("SendReadyMessage", &NetworkLobbyPlayer::SendReadyMessage);
    c.Method("SendNotReadyMessage", &NetworkLobbyPlayer::SendNotReadyMessage);
    c.Method("SendSceneLoadedMessage", &NetworkLobbyPlayer::SendSceneLoadedMessage);
    c.Method("LeaveLobby", &NetworkLobbyPlayer::LeaveLobby);
}
