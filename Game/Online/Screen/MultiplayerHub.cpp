/*
 * Turns button presses and connection events into panel changes, and a made match into a loaded
 * battle scene. OnEnable hooks the handlers to the connection manager and OnDisable takes them off
 * the same one; in between, Update serves a cancel that came before the room existed. The two
 * match handlers, one for the side that draws the location and one for the side that receives it,
 * both end in StartOnlineBattle, which stores the set-up, begins the session and starts the
 * delayed scene load.
 */
#include "Game/Online/Screen/MultiplayerHub.h"

#include <string>

#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Online/FriendsChat.h"
#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/SocialRecords.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using Game::Battle::BattleSetup;
using ScriptRuntime::Ref;

namespace
{
void Show(const Ref<NuvroEngine::GameObject>& panel, bool visible)
{
    // A reference that does not convert to true is skipped, so callers need no check of their own.
    if (NuvroEngine::Object::op_Implicit(panel.Get()))
        panel->SetActive(visible);
}

void Log(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New("MultiplayerHub: " + text));
}

bool IsConnected()
{
    // A missing manager counts as not connected, so Start then shows the disconnected panel.
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    return manager != nullptr && manager->get_IsConnected();
}
} // namespace

void MultiplayerHub::Start()
{
    // One of the two panels is switched on and neither is switched off, so both are expected to be
    // hidden by now, as HideAll leaves them.
    Show(IsConnected() ? ConnectedPanel : DisconnectedPanel, true);
    Show(CommonPanel, true);
}

void MultiplayerHub::OnEnable()
{
    OnlineConnectionManager* manager = OnlineConnectionManager::get_Instance();
    if (manager == nullptr)
        return;
    manager->ConnectedToMaster.Add(ScriptRuntime::Delegate<void()>(this, &MultiplayerHub::OnConnectedToMaster));
    manager->MatchReady.Add(ScriptRuntime::Delegate<void(OnlinePlayerSync*)>(this, &MultiplayerHub::OnMatchReady));
    manager->PlayerSyncMessage.Add(ScriptRuntime::Delegate<void(OnlinePlayerSync*, Ref<ScriptRuntime::Object>)>(this, &MultiplayerHub::OnPlayerSyncMessage));
    // Remembered so that OnDisable removes the handlers from the manager they were added to. It
    // stays null when there was no manager.
    m_Subscribed = manager;
}

void MultiplayerHub::OnDisable()
{
    OnlineConnectionManager* manager = m_Subscribed;
    m_Subscribed = nullptr;
    // The remembered pointer is compared before it is followed: a manager that has been replaced
    // since OnEnable may no longer exist, and its handler lists with it.
    if (manager == nullptr || manager != OnlineConnectionManager::Instance())
        return;
    // The delegates are built again from the same object and methods as in OnEnable, so the two
    // lists have to be changed together.
    manager->ConnectedToMaster.Remove(ScriptRuntime::Delegate<void()>(this, &MultiplayerHub::OnConnectedToMaster));
    manager->MatchReady.Remove(ScriptRuntime::Delegate<void(OnlinePlayerSync*)>(this, &MultiplayerHub::OnMatchReady));
    manager->PlayerSyncMessage.Remove(ScriptRuntime::Delegate<void(OnlinePlayerSync*, Ref<ScriptRuntime::Object>)>(this, &MultiplayerHub::OnPlayerSyncMessage));
}

void MultiplayerHub::Update()
{
    // The cancel's wait for the room, tested every frame.
    if (!m_LeaveWhenInRoom)
        return;
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    if (manager == nullptr || !manager->get_InRoom())
        return;
    // Until a manager with a room is found the flag stays up and the wait goes on, with no time
    // limit. It goes down before the leave, so one cancel asks for one leave.
    m_LeaveWhenInRoom = false;
    if (NuvroEngine::Object::op_Implicit(StatusText.Get()))
        StatusText->gameObject()->SetActive(false);
    manager->LeaveRoom();
}

void MultiplayerHub::HideAll()
{
    for (const Ref<NuvroEngine::GameObject>* panel : {&DisconnectedPanel, &CommonPanel, &ConnectedPanel, &SearchingPanel, &FifthPanel})
        Show(*panel, false);
    if (NuvroEngine::Object::op_Implicit(StatusText.Get()))
        StatusText->gameObject()->SetActive(false);
}

void MultiplayerHub::ShowStatus(const char* text)
{
    if (!NuvroEngine::Object::op_Implicit(StatusText.Get()))
        return;
    StatusText->gameObject()->SetActive(true);
    StatusText->set_text(System::String::New(text));
}

void MultiplayerHub::OnConnectPressed()
{
    Show(DisconnectedPanel, false);
    OnlineConnectionManager* manager = OnlineConnectionManager::get_Instance();
    if (manager == nullptr)
        return;
    if (!manager->get_IsConnected())
    {
        // The text goes up before Connect, so that even a connection answered at once finds it
        // there to hide. OnConnectedToMaster takes it down and opens the connected panel.
        ShowStatus(kConnectingText);
        manager->Connect();
    }
    FriendsChat* chat = FriendsChat::Instance();
    // A chat that is already active is left as it is. Without a service the chat starts under an
    // empty name.
    if (chat != nullptr && !chat->get_IsChatActive())
        chat->StartClient(manager->Service() != nullptr ? manager->Service()->Nickname() : std::string());
}

void MultiplayerHub::OnConnectedToMaster()
{
    if (NuvroEngine::Object::op_Implicit(StatusText.Get()))
        StatusText->gameObject()->SetActive(false);
    Show(ConnectedPanel, true);
}

void MultiplayerHub::OnSearchPressed()
{
    Show(ConnectedPanel, false);
    if (NuvroEngine::Object::op_Implicit(SearchingText.Get()))
        SearchingText->set_text(System::String::New(kSearchingText));
    Show(SearchingPanel, true);
    if (OnlineConnectionManager* manager = OnlineConnectionManager::get_Instance())
        manager->StartMatchmaking();
}

void MultiplayerHub::OnCancelPressed()
{
    Show(SearchingPanel, false);
    OnlineConnectionManager* manager = OnlineConnectionManager::get_Instance();
    if (manager == nullptr)
        return;
    // Inside a room the leave can be asked for at once. Before that there is nothing to leave, so
    // the flag hands the job to Update: a cancel pressed while the search still runs leaves the
    // room on the first Update that finds the player in it.
    if (manager->get_InRoom())
    {
        manager->LeaveRoom();
        return;
    }
    ShowStatus(kCancellingText);
    m_LeaveWhenInRoom = true;
}

void MultiplayerHub::OnLeavePressed()
{
    // The save comes before the scene change; without a player the change still goes ahead.
    if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance())
        player->Save();
    Ref<System::String> scene = Game::Map::GameContext::MapSceneName();
    Game::FrontEnd::SceneLoader::LoadScene(scene != nullptr ? scene->ToUtf8() : std::string(), true);
}

// The receiver is addressed by nickname, which matches OnConnectPressed, where the chat is started
// under the service nickname. Without a chat the greeting is dropped and the battle starts all the
// same.
void MultiplayerHub::Greet(const std::string& userId, const char* greeting)
{
    FriendsChat* chat = FriendsChat::Instance();
    if (chat == nullptr)
        return;
    // A profile without an id: the receiver only logs it.
    Ref<FriendProfile> profile = ScriptRuntime::New<FriendProfile>();
    // The greeting text travels in the portrait field.
    profile->Portrait = System::String::New(greeting);
    chat->SendRecord(userId, profile.Get());
}

void MultiplayerHub::OnMatchReady(OnlinePlayerSync* opponent)
{
    Log("match ready");
    Show(SearchingPanel, false);
    OnlineConnectionManager* manager = OnlineConnectionManager::Instance();
    // Without a manager or a draw function the location is -1. Whatever comes out is both sent and
    // used here, so the two sides agree: a draw of 7 gives arena 7 on each.
    const int32_t location = manager != nullptr && manager->RandomLocationId ? manager->RandomLocationId() : -1;
    OnlineConnectionManager::SendSyncMessage(location);
    if (opponent != nullptr)
        Greet(opponent->get_OwnerNickname(), kReadyGreeting);
    StartOnlineBattle(opponent, location);
}

void MultiplayerHub::OnPlayerSyncMessage(OnlinePlayerSync* sync, Ref<ScriptRuntime::Object> data)
{
    Log("location received");
    Show(SearchingPanel, false);
    // The data has to be a boxed int32_t, since the cast does not check its type. Null data gives
    // -1, the same value the drawing side falls back to.
    const int32_t location = data != nullptr ? *static_cast<const int32_t*>(ScriptRuntime::Unbox(data.Get())) : -1;
    if (sync != nullptr)
        Greet(sync->get_OwnerNickname(), kAnswerGreeting);
    StartOnlineBattle(sync, location);
}

void MultiplayerHub::StartOnlineBattle(OnlinePlayerSync* sync, int32_t locationId)
{
    Ref<BattleSetup> setup = ScriptRuntime::New<BattleSetup>(0);
    setup->m_Mode = 2;
    // Online opponents share this one fixed profile id; the name below is what tells them apart,
    // and it is empty without a sync object.
    setup->m_OpponentId = kOpponentProfileId;
    setup->m_OpponentName = System::String::New(sync != nullptr ? sync->get_OwnerNickname() : std::string());
    setup->m_ArenaId = locationId;
    // The screen class keeps the set-up in a static, so it outlasts this scene. It has to be
    // stored before the coroutine loads the battle scene, whose screen reads it through Setup.
    PvpBattleScreen::SetSetup(setup);
    OnlineBattleController::BeginSessionStatic();
    StartCoroutine(LoadBattleRoutine());
}

ScriptRuntime::IEnumerator MultiplayerHub::LoadBattleRoutine()
{
    Log("loading the battle");
    // The time runs out first and the end of a frame is awaited after it. With frames of 0.2 s,
    // 0.09 s and 0.02 s the total passes 0.3 s only at the third (0.31 s), and only then does the
    // second wait begin.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kLoadDelaySeconds);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Game::FrontEnd::SceneLoader::LoadScene(kBattleScene, false);
}
} // namespace Game::Online

// The connection handlers and the battle start are not in this table: they are reached from C++,
// through the delegates of OnEnable and by direct calls.
NUVRO_SCRIPT_CLASS(Game::Online::MultiplayerHub, NuvroEngine::NovaBehaviour, "Game.Online.dll", "Game.Online", "MultiplayerHub")
{
    using Game::Online::MultiplayerHub;
    c.Field("DisconnectedPanel", &MultiplayerHub::DisconnectedPanel);
    c.Field("CommonPanel", &MultiplayerHub::CommonPanel);
    c.Field("ConnectedPanel", &MultiplayerHub::ConnectedPanel);
    c.Field("SearchingPanel", &MultiplayerHub::SearchingPanel);
    c.Field("FifthPanel", &MultiplayerHub::FifthPanel);
    c.Field("SearchingText", &MultiplayerHub::SearchingText);
    c.Field("StatusText", &MultiplayerHub::StatusText);
    c.Method("Start", &MultiplayerHub::Start);
    c.Method("OnEnable", &MultiplayerHub::OnEnable);
    c.Method("OnDisable", &MultiplayerHub::OnDisable);
    c.Method("Update", &MultiplayerHub::Update);
    c.Method("HideAll", &MultiplayerHub::HideAll);
    c.Method("OnConnectPressed", &MultiplayerHub::OnConnectPressed);
    c.Method("OnSearchPressed", &MultiplayerHub::OnSearchPressed);
    c.Method("OnCancelPressed", &MultiplayerHub::OnCancelPressed);
    c.Method("OnLeavePressed", &MultiplayerHub::OnLeavePressed);
}
