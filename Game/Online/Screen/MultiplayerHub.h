#pragma once
// A simple online menu: connects to the realtime service and the chat, starts and cancels
// the search, and once a match is made agrees on a battle location with the opponent (the
// side whose match became ready draws it and sends it over), greets the opponent over the
// chat and opens the preparation screen for a battle against the online player. Its
// panels follow the connection's state.

#include <cstdint>

#include "Game/Online/OnlinePlayerSync.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Online
{
class MultiplayerHub : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kConnectingText = "Connecting...";
    static constexpr const char* kSearchingText = "Searching for an opponent...";
    static constexpr const char* kCancellingText = "Cancelling...";
    // The greetings the two sides of a new match send each other.
    static constexpr const char* kReadyGreeting = "HubMatchReady";
    static constexpr const char* kAnswerGreeting = "HubMatchAnswer";
    // The scene a battle of the hub opens: the preparation screen's.
    static constexpr const char* kBattleScene = "PvpBattle";
    static constexpr int32_t kOpponentProfileId = 54;
    static constexpr float kLoadDelaySeconds = 0.3f;

    void Start();
    void OnEnable();
    void OnDisable();
    void Update();

    void HideAll();
    void OnConnectPressed();
    void OnSearchPressed();
    void OnCancelPressed();
    static void OnLeavePressed();

    void OnConnectedToMaster();
    void OnMatchReady(OnlinePlayerSync* opponent);
    void OnPlayerSyncMessage(OnlinePlayerSync* sync, ScriptRuntime::Ref<ScriptRuntime::Object> data);
    void StartOnlineBattle(OnlinePlayerSync* sync, int32_t locationId);
    ScriptRuntime::IEnumerator LoadBattleRoutine();

    ScriptRuntime::Ref<NuvroEngine::GameObject> DisconnectedPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> CommonPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> ConnectedPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> SearchingPanel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> FifthPanel;
    ScriptRuntime::Ref<RichText::RichTextBase> SearchingText;
    ScriptRuntime::Ref<RichText::RichTextBase> StatusText;

private:
    void ShowStatus(const char* text);
    void Greet(const std::string& userId, const char* greeting);

    // Set while a cancel waits for the room it is to leave.
    bool m_LeaveWhenInRoom = false;
    OnlineConnectionManager* m_Subscribed = nullptr;
};
} // namespace Game::Online
