/*
 * Joins the realtime client to online play: a private listener turns the client's notifications
 * into the manager's events and log lines, and incoming remote calls are routed by view id to the
 * registered player syncs. Local and opposing syncs are told apart by who owns their view. Only
 * the master client raises MatchReady, once the room is full, and it can do so on joining, when a
 * player enters or when a sync is registered. SetService has to come before connecting; without a
 * client the connection queries answer false, zero or an empty string.
 */
#include <algorithm>
#include <cstdio>

#include "Game/Online/OnlineProperties.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/RoomCountdown.h"
#include "Game/Online/SyncCalls.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

// While this is set, get_Instance answers null even if a manager is installed.
bool OnlineConnectionManager::s_IsQuitting = false;
std::vector<std::string> OnlineConnectionManager::s_LogLines;
// Counts the lines logged since the last reset, not the lines kept.
int32_t OnlineConnectionManager::s_LogCount = 0;

namespace
{
// The manager get_Instance made; it lives for the run.
std::unique_ptr<OnlineConnectionManager> s_MadeManager;

// Copies the values into a script object, so a handler may keep it after the service's player is
// gone.
Ref<ScriptRuntime::Object> ToRoomPlayer(const Realtime::Player& player)
{
    Ref<RoomPlayer> roomPlayer = ScriptRuntime::New<RoomPlayer>();
    roomPlayer->ActorNumber = player.actor;
    roomPlayer->NickName = System::String::New(player.nickname);
    return roomPlayer;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since it would match at every position
// and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

// The service's notifications, turned into the manager's events.
class OnlineConnectionManager::ServiceListener final : public Realtime::Listener
{
public:
    explicit ServiceListener(OnlineConnectionManager& manager) : m_Manager(manager) {}

    void OnConnectedToMaster() override
    {
        Log("Connected to the master server in region " + m_Manager.get_CloudRegion());
        m_Manager.ConnectedToMaster.Invoke();
    }
    void OnDisconnected() override
    {
        Log("Disconnected from the realtime service");
        m_Manager.ConnectionLost.Invoke();
    }
    void OnJoinRandomFailed(int16_t code) override
    {
        (void)code;
        Log("No random room to join");
        // Retries only while a search is running and not being cancelled; the event below goes out
        // in either case.
        if (m_Manager.IsSearching && !m_Manager.IsCancelling)
            m_Manager.StartRetryRoutine();
        m_Manager.JoinRandomFailed.Invoke();
    }
    void OnJoinedRoom() override
    {
        Realtime::Client& client = *m_Manager.m_Client;
        const Realtime::Room& room = *client.CurrentRoom();
        Log("Player " + client.Nickname() + " joined room " + room.name + " with " + std::to_string(room.PlayerCount()) + " players");
        // A join can still complete after the player has cancelled the search. Returning here
        // means that no player object is created and neither JoinedRoom nor MatchReady is raised
        // for it.
        if (m_Manager.IsSearching && m_Manager.IsCancelling)
        {
            Log("Joined a room while the search is cancelled");
            return;
        }
        client.Instantiate(kPlayerPrefab, 0);
        Log("Player object of " + client.Nickname() + " created");
        // Picks up a countdown that is already among the room's views; one created later comes
        // through OnViewCreated.
        for (const Realtime::View& view : client.Views())
            if (view.prefab == RoomCountdown::kPrefab)
                m_Manager.KeepCountdownOf(view.id);
        m_Manager.JoinedRoom.Invoke();
        if (room.PlayerCount() != m_Manager.PlayersPerRoom)
            return;
        if (client.IsMasterClient())
        {
            Log("Room is full: the match is ready");
            m_Manager.MatchReady.Invoke(m_Manager.GetOpponentState());
        }
        else if (m_Manager.IsSearching)
        {
            // The client that is not the master ends its search here, without raising MatchReady.
            m_Manager.IsSearching = false;
            m_Manager.StopRoutine(Routine::RoomWait);
        }
    }
    void OnPlayerEntered(const Realtime::Player& player) override
    {
        Log("Player entered: " + player.nickname);
        m_Manager.PlayerEntered.Invoke(ToRoomPlayer(player));
        // The player may enter before the opponent's sync is registered. The result is then null
        // and nothing is announced here; RegisterPlayerSync does it when the sync arrives.
        OnlinePlayerSync* opponent = m_Manager.m_Client->IsMasterClient() && m_Manager.RoomIsFull() ? m_Manager.GetOpponentState() : nullptr;
        if (opponent == nullptr)
            return;
        Log("The opponent is here: the match is ready");
        // The search is ended before the event, so handlers of MatchReady no longer find it
        // running.
        m_Manager.CompleteMatch();
        m_Manager.MatchReady.Invoke(opponent);
    }
    void OnPlayerLeft(const Realtime::Player& player) override
    {
        Log("Player left: " + player.nickname);
        if (m_Manager.m_Client->IsMasterClient())
            Log("This client is now the master client: true");
        m_Manager.PlayerLeft.Invoke(ToRoomPlayer(player));
    }
    void OnMasterClientSwitched(const Realtime::Player& master) override { Log("The master client is now " + master.nickname); }
    void OnPlayerPropertiesChanged(const Realtime::Player& player, const Realtime::PropertyTable& changes) override
    {
        Log("Properties of " + player.nickname + " changed");
        // Goes over a copy of the list, so the loop stays valid if reading the properties
        // registers or removes a sync. Each sync is given the actor number and has to tell by it
        // whether the change is its own.
        for (OnlinePlayerSync* sync : std::vector<OnlinePlayerSync*>(m_Manager.m_PlayerSyncs))
            sync->ReadOwnerProperties(player.actor, &changes);
        // Looks for the sync whose view belongs to the changed player. The event is raised even
        // when there is none, so its handlers must accept null.
        OnlinePlayerSync* owned = nullptr;
        for (OnlinePlayerSync* sync : m_Manager.m_PlayerSyncs)
        {
            const Realtime::View* view = m_Manager.m_Client->FindView(sync->ViewId());
            if (view != nullptr && view->owner == player.actor)
            {
                owned = sync;
                break;
            }
        }
        m_Manager.PlayerPropertiesChanged.Invoke(owned);
    }
    void OnRoomPropertiesChanged(const Realtime::PropertyTable& changes) override
    {
        // The start time doubles as the shared seed: both clients read the same room property and
        // so get the same seed without another message. A change that lacks the property leaves
        // both values as they were.
        if (std::optional<int32_t> start = changes.GetInt(RoomProperties::kBattleStartTime))
        {
            m_Manager.BattleStartTime = *start;
            m_Manager.SharedSeedValue = *start;
        }
        // Handlers get the room's whole property table, not just the changes.
        m_Manager.RoomPropertiesChanged.Invoke(&m_Manager.m_Client->CurrentRoom()->properties);
    }
    void OnRoomCountChanged(int32_t count) override { Log("Rooms on the server: " + std::to_string(count)); }
    void OnViewCreated(const Realtime::View& view) override
    {
        if (view.prefab == RoomCountdown::kPrefab)
            m_Manager.KeepCountdownOf(view.id);
    }
    void OnViewDestroyed(int32_t viewId) override { m_Manager.DropCountdown(viewId); }
    void OnLeftRoom() override { m_Manager.DropCountdown(m_Manager.m_CountdownView); }

private:
    OnlineConnectionManager& m_Manager;
};

OnlineConnectionManager::OnlineConnectionManager() = default;

OnlineConnectionManager::~OnlineConnectionManager()
{
    // The listener dies with the manager, so the client must drop it first. The client is not
    // owned and has to outlive the manager, or be taken away with SetService(nullptr).
    if (m_Client != nullptr)
        m_Client->RemoveListener(m_Listener.get());
    if (Instance() == this)
        Install(nullptr);
}

// Makes a manager only when none is installed. One installed from elsewhere is returned as it is
// and is not owned here.
OnlineConnectionManager* OnlineConnectionManager::get_Instance()
{
    if (Instance() == nullptr && !s_IsQuitting)
    {
        s_MadeManager = std::make_unique<OnlineConnectionManager>();
        Install(s_MadeManager.get());
    }
    return s_IsQuitting ? nullptr : Instance();
}

void OnlineConnectionManager::ResetStatics()
{
    RoomCountdown::ResetStatics();
    // Uninstalls only the manager get_Instance made; one installed by someone else stays in place.
    if (s_MadeManager != nullptr && Instance() == s_MadeManager.get())
        Install(nullptr);
    s_MadeManager.reset();
    s_IsQuitting = false;
    s_LogLines.clear();
    s_LogCount = 0;
    OnlinePlayerSync::InstallFigureBuilder(nullptr);
}

bool OnlineConnectionManager::Awake()
{
    // The first manager wins: a second one stands down and answers false, while waking the
    // installed one again is harmless.
    if (Instance() != nullptr && Instance() != this)
    {
        m_StoodDown = true;
        return false;
    }
    Install(this);
    return true;
}

void OnlineConnectionManager::Log(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
    // The engine's log gets the text as it is. The console and the kept lines get line breaks
    // turned into spaces, so that one entry stays one line: "a\r\nb" becomes "a", two spaces, "b".
    std::string cleaned = text;
    ReplaceAll(cleaned, "\r", " ");
    ReplaceAll(cleaned, "\n", " ");
    std::printf("[Online] %s\n", cleaned.c_str());
    s_LogLines.push_back(std::move(cleaned));
    // Once the count has passed MaxLogLines, each new line pushes out the oldest, so the list
    // stays at that size.
    if (++s_LogCount > MaxLogLines)
        s_LogLines.erase(s_LogLines.begin());
}

void OnlineConnectionManager::SetService(Realtime::Client* client, LinkFactory links)
{
    // The listener leaves the old client before the pointer changes, or that client would go on
    // notifying this manager. Passing null therefore just detaches.
    if (m_Client != nullptr)
        m_Client->RemoveListener(m_Listener.get());
    m_Client = client;
    m_Links = std::move(links);
    // Made once and kept across clients, since it is bound to the manager and not to a client.
    if (m_Listener == nullptr)
        m_Listener = std::make_unique<ServiceListener>(*this);
    if (m_Client == nullptr)
        return;
    m_Client->AddListener(m_Listener.get());
    // The sync is looked up when a call arrives, not when the handler is registered, so syncs may
    // come and go in between. A call for a view without a sync is logged and dropped. The method
    // name is captured by value because the handler outlives the loop.
    for (const std::string& method : SyncCalls::MethodNames())
        m_Client->RegisterRemoteCall(method, [this, method](const Realtime::RemoteCallInfo& info) {
            if (OnlinePlayerSync* sync = FindSyncByView(info.viewId))
                sync->ReceiveCall(method, info);
            else
                Log("No player sync on view " + std::to_string(info.viewId) + " for " + method);
        });
}

void OnlineConnectionManager::Connect()
{
    if (get_IsConnected())
    {
        Log("Already connected");
        return;
    }
    if (m_Client != nullptr && m_Links)
        m_Client->Connect(m_Links(std::string()), "default");
}

void OnlineConnectionManager::ConnectWithUserId(const std::string& userId, const std::string& region)
{
    if (get_IsConnected())
    {
        Log("Already connected");
        return;
    }
    if (m_Client == nullptr || !m_Links)
        return;
    // The user id has to be set before connecting, so that the connection is made under it.
    m_Client->SetAuthentication(Realtime::kAuthenticationNone, userId);
    if (!m_Client->Connect(m_Links(region), region.empty() ? std::string("default") : region))
        Log("Connecting refused: the client is not disconnected");
}

void OnlineConnectionManager::Disconnect()
{
    // The check also covers a missing client, so the pointer can be used without another test.
    if (get_IsConnected())
        m_Client->Disconnect();
    else
        Log("Not connected");
}

void OnlineConnectionManager::LeaveRoom()
{
    if (m_Client == nullptr || !m_Client->LeaveRoom(true))
        Log("Leaving refused: not in a room");
}

bool OnlineConnectionManager::get_InRoom() const
{
    return m_Client != nullptr && m_Client->InRoom();
}

bool OnlineConnectionManager::get_IsConnected() const
{
    return m_Client != nullptr && m_Client->IsConnected();
}

bool OnlineConnectionManager::get_IsConnectedAndReady() const
{
    return m_Client != nullptr && m_Client->IsConnectedAndReady();
}

std::string OnlineConnectionManager::get_CloudRegion() const
{
    return m_Client != nullptr ? m_Client->Region() : std::string();
}

bool OnlineConnectionManager::get_IsOnMasterServer() const
{
    return m_Client != nullptr && m_Client->IsOnMasterServer();
}

int32_t OnlineConnectionManager::ServerTimestamp() const
{
    return m_Client != nullptr ? m_Client->ServerTimestamp() : 0;
}

void OnlineConnectionManager::LateUpdate()
{
    // Readers of StepReference see the same server time until the next LateUpdate, however often
    // they ask.
    StepReference = ServerTimestamp();
}

bool OnlineConnectionManager::IsMasterClient() const
{
    return m_Client != nullptr && m_Client->IsMasterClient();
}

void OnlineConnectionManager::SendSignal()
{
    // The signal travels on the local sync's view, so nothing is sent before that sync is
    // registered.
    OnlinePlayerSync* local = GetSharedState();
    if (m_Client != nullptr && local != nullptr)
        m_Client->RemoteCall(local->ViewId(), kSignalCall, Realtime::Wire::Target::Others, 0, {});
}

bool OnlineConnectionManager::RoomIsFull() const
{
    return m_Client != nullptr && m_Client->InRoom() && m_Client->CurrentRoom()->PlayerCount() == PlayersPerRoom;
}

// Does nothing when no search is running, so the paths that complete a match may call it again.
void OnlineConnectionManager::CompleteMatch()
{
    if (!IsSearching)
        return;
    IsSearching = false;
    StopRoutine(Routine::RoomWait);
}

void OnlineConnectionManager::RegisterPlayerSync(OnlinePlayerSync* sync)
{
    // Null and a sync already on the list are ignored, so registering twice neither adds a second
    // entry nor raises MatchReady again.
    if (sync == nullptr || std::find(m_PlayerSyncs.begin(), m_PlayerSyncs.end(), sync) != m_PlayerSyncs.end())
        return;
    m_PlayerSyncs.push_back(sync);
    sync->AttachManager(this);
    // Covers the case where the room filled up before this sync existed.
    if (!IsMasterClient() || !RoomIsFull())
        return;
    CompleteMatch();
    MatchReady.Invoke(GetOpponentState());
}

bool OnlineConnectionManager::UnregisterPlayerSync(OnlinePlayerSync* sync)
{
    const auto found = std::find(m_PlayerSyncs.begin(), m_PlayerSyncs.end(), sync);
    if (found == m_PlayerSyncs.end())
        return false;
    m_PlayerSyncs.erase(found);
    // A sync that has since been attached to another manager keeps that one.
    if (sync->Manager() == this)
        sync->AttachManager(nullptr);
    return true;
}

bool OnlineConnectionManager::IsLocalSync(const OnlinePlayerSync& sync) const
{
    return m_Client != nullptr && m_Client->IsMine(sync.ViewId());
}

// Gives the local player's own sync, or null before it is registered.
OnlinePlayerSync* OnlineConnectionManager::GetSharedState()
{
    for (OnlinePlayerSync* sync : m_PlayerSyncs)
        if (IsLocalSync(*sync))
            return sync;
    return nullptr;
}

OnlinePlayerSync* OnlineConnectionManager::OpponentState()
{
    // Takes the first sync in order of registration that is not the client's own.
    for (OnlinePlayerSync* sync : m_PlayerSyncs)
        if (!IsLocalSync(*sync))
            return sync;
    return nullptr;
}

bool OnlineConnectionManager::IsOwnerMaster(const OnlinePlayerSync& sync) const
{
    if (m_Client == nullptr || !m_Client->InRoom())
        return false;
    const Realtime::View* view = m_Client->FindView(sync.ViewId());
    return view != nullptr && view->owner == m_Client->CurrentRoom()->master;
}

OnlinePlayerSync* OnlineConnectionManager::GetMasterState() const
{
    for (OnlinePlayerSync* sync : m_PlayerSyncs)
        if (IsOwnerMaster(*sync))
            return sync;
    return nullptr;
}

OnlinePlayerSync* OnlineConnectionManager::FindSyncByView(int32_t viewId) const
{
    for (OnlinePlayerSync* sync : m_PlayerSyncs)
        if (sync->ViewId() == viewId)
            return sync;
    return nullptr;
}

OnlinePlayerSync* OnlineConnectionManager::FindPlayerSync(int32_t id) const
{
    for (OnlinePlayerSync* sync : m_PlayerSyncs)
        if (sync->get_Id() == id)
            return sync;
    return nullptr;
}

void OnlineConnectionManager::RaisePlayerSyncMessage(int32_t id, Ref<ScriptRuntime::Object> data)
{
    PlayerSyncMessage.Invoke(FindPlayerSync(id), std::move(data));
}

// Answers false until both syncs are registered; after that, either side being blocked is enough.
bool OnlineConnectionManager::get_IsSyncBlocked()
{
    OnlinePlayerSync* local = GetSharedState();
    OnlinePlayerSync* opponent = OpponentState();
    if (local == nullptr || opponent == nullptr)
        return false;
    return local->get_IsBlocked() || opponent->get_IsBlocked();
}

// Adding a pair that is already listed moves it to the end and makes it active again. With (1, 2)
// and (3, 4) listed, adding (1, 2) leaves (3, 4), (1, 2). The order within a pair counts, so (2,
// 1) is a different request.
void OnlineConnectionManager::AddPendingRequest(int32_t first, int32_t second)
{
    Log("Adding request " + std::to_string(first) + ", " + std::to_string(second) + " to " + std::to_string(m_PendingSyncRequests.size()) + " pending");
    size_t found = m_PendingSyncRequests.size();
    for (size_t i = 0; i < m_PendingSyncRequests.size(); ++i)
    {
        const PendingRequest& request = m_PendingSyncRequests[i];
        if (request.first == first && request.second == second)
        {
            Log("Request " + std::to_string(i) + " is the same pair");
            found = i;
        }
    }
    // Erased only after the loop, which keeps its indexes valid.
    if (found != m_PendingSyncRequests.size())
        m_PendingSyncRequests.erase(m_PendingSyncRequests.begin() + static_cast<std::ptrdiff_t>(found));
    m_PendingSyncRequests.push_back(PendingRequest{first, second, true});
    Log("Request " + std::to_string(first) + ", " + std::to_string(second) + " added");
}

// The request stays on the list and only becomes inactive, so FindPendingRequest still finds it
// and callers must look at its active flag.
void OnlineConnectionManager::ClearPendingRequest(int32_t first, int32_t second)
{
    Log("Clearing request " + std::to_string(first) + ", " + std::to_string(second));
    for (PendingRequest& request : m_PendingSyncRequests)
        if (request.active && request.first == first && request.second == second)
            request.active = false;
}

// The second number is the id of the sync to report. The event is raised before the request is
// cleared, so handlers still see it as active; it is cleared even when no sync has that id.
void OnlineConnectionManager::ResolvePendingRequest(int32_t first, int32_t second)
{
    if (OnlinePlayerSync* sync = FindPlayerSync(second))
    {
        Log("Request of sync " + std::to_string(second) + " resolved");
        RequestResolved.Invoke(sync);
    }
    else
        Log("No sync for the resolved request");
    ClearPendingRequest(first, second);
}

// The pointer leads into the list, so it must not be kept across AddPendingRequest, which may move
// the entries.
const PendingRequest* OnlineConnectionManager::FindPendingRequest(int32_t first, int32_t second) const
{
    for (const PendingRequest& request : m_PendingSyncRequests)
        if (request.first == first && request.second == second)
            return &request;
    return nullptr;
}
} // namespace Game::Online

// The class and its fields are known to the script runtime by these strings, so renaming a C++
// member does not rename the field there.
NUVRO_SCRIPT_CLASS(Game::Online::RoomPlayer, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "RoomPlayer")
{
    c.Field("ActorNumber", &Game::Online::RoomPlayer::ActorNumber);
    c.Field("NickName", &Game::Online::RoomPlayer::NickName);
}
