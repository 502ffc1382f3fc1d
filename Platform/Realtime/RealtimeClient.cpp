/*
 * Keeps a local picture of the connection, the room, its players and its views, and changes it
 * mainly as the server's frames arrive. Requests check the state, send one frame and return; their
 * outcome comes later, when Service reads the link and Handle updates the picture and then tells
 * the listeners. The usual path is Connect, Welcome, a join request, Joined, then LeaveRoom and
 * Left, with the state moved at each step. Nothing here takes a lock, so the owner must call the
 * client, Service included, from one thread at a time.
 */
#include "Platform/Realtime/RealtimeClient.h"

#include <algorithm>

namespace Realtime
{
// The pointer refers into the player list and is good until that list changes.
const Player* Room::Find(int32_t actor) const
{
    for (const Player& player : players)
        if (player.actor == actor)
            return &player;
    return nullptr;
}

Client::Client(LocalClock clock) : m_Clock(std::move(clock)) {}

// Closes the link without telling the listeners, unlike Disconnect.
Client::~Client()
{
    if (m_Link != nullptr)
        m_Link->Close();
}

// Stored for the Hello of the next Connect; a connection already made is not affected.
void Client::SetAuthentication(uint8_t type, std::string userId)
{
    m_AuthType = type;
    m_UserId = std::move(userId);
}

// Refuses a null link and a second connection while one is being authenticated or is up. True
// means the Hello was handed over, not that the server accepted it: that is known when Welcome or
// Refused arrives.
bool Client::Connect(std::shared_ptr<Link> link, std::string region)
{
    if (IsConnected() || m_State == ClientState::Authenticating || link == nullptr)
        return false;
    m_Link = std::move(link);
    m_Region = std::move(region);
    // A reason left from an earlier refusal would otherwise be read as the answer to this attempt.
    m_RefusedReason.clear();
    m_State = ClientState::Authenticating;
    Wire::Hello hello;
    hello.authType = m_AuthType;
    hello.userId = m_UserId;
    hello.nickname = m_Nickname;
    hello.appVersion = m_AppVersion;
    Send(hello);
    return true;
}

void Client::Disconnect()
{
    if (m_Link == nullptr)
        return;
    m_Link->Close();
    // Dropped before the listeners are told, so a Disconnect called from OnDisconnected returns at
    // once.
    m_Link = nullptr;
    // Read before the state is overwritten below. Authenticating counts as connected here, so a
    // refused attempt also ends in OnDisconnected.
    const bool wasConnected = m_State != ClientState::Disconnected && m_State != ClientState::PeerCreated;
    ClearRoom();
    // Room and state are final before the listeners hear of it, so one of them may call Connect
    // again from its callback.
    m_State = ClientState::Disconnected;
    if (wasConnected)
        Tell([](Listener& listener) { listener.OnDisconnected(); });
}

// Covers the states between requests and answers as well: a client that is joining or leaving is
// still connected, though IsConnectedAndReady is false for it.
bool Client::IsConnected() const
{
    return m_State == ClientState::ConnectedToMasterServer || m_State == ClientState::Joining || m_State == ClientState::Joined ||
           m_State == ClientState::Leaving;
}

bool Client::IsConnectedAndReady() const
{
    return m_State == ClientState::ConnectedToMasterServer || m_State == ClientState::Joined;
}

bool Client::JoinRandomRoom(const Lobby& lobby, uint8_t expectedPlayers, uint8_t matchingMode, std::string filter)
{
    if (!IsOnMasterServer())
        return false;
    Wire::JoinRandom join;
    join.lobby = lobby.name;
    join.lobbyType = lobby.type;
    join.expectedPlayers = expectedPlayers;
    join.matchingMode = matchingMode;
    join.filter = std::move(filter);
    Send(join);
    // Held until Joined or JoinFailed arrives, which keeps IsConnectedAndReady false while the
    // answer is pending.
    m_State = ClientState::Joining;
    return true;
}

bool Client::CreateRoom(std::string name, const RoomOptions& options, const Lobby* lobby, std::vector<std::string> expectedUsers)
{
    if (!IsOnMasterServer())
        return false;
    Wire::CreateRoom create;
    create.name = std::move(name);
    create.visible = options.visible;
    create.open = options.open;
    create.maxPlayers = options.maxPlayers;
    create.playerTtl = options.playerTtl;
    create.emptyRoomTtl = options.emptyRoomTtl;
    create.properties = options.properties;
    create.lobbyKeys = options.lobbyKeys;
    // Without a lobby the message keeps its own default lobby fields.
    if (lobby != nullptr)
    {
        create.lobby = lobby->name;
        create.lobbyType = lobby->type;
    }
    create.expectedUsers = std::move(expectedUsers);
    Send(create);
    m_State = ClientState::Joining;
    return true;
}

bool Client::JoinRoom(std::string name)
{
    if (!IsOnMasterServer())
        return false;
    Wire::JoinRoom join;
    join.name = std::move(name);
    Send(join);
    m_State = ClientState::Joining;
    return true;
}

bool Client::LeaveRoom(bool becomeInactive)
{
    if (!InRoom())
        return false;
    Wire::LeaveRoom leave;
    leave.becomeInactive = becomeInactive;
    Send(leave);
    // The room, players and views stay readable until the server's Left arrives and clears them.
    m_State = ClientState::Leaving;
    return true;
}

// Null outside a room, and also when the player list has no entry for the local actor.
const Player* Client::LocalPlayer() const
{
    return InRoom() ? m_Room.Find(m_LocalActor) : nullptr;
}

// Sends the changes without touching the local table. That is merged when RoomPropertiesChanged
// arrives, so a read straight after this call still gives the old values.
bool Client::SetRoomProperties(const PropertyTable& changes)
{
    if (!InRoom())
        return false;
    Send(Wire::SetRoomProperties{changes});
    return true;
}

// As with the room's properties, the local player's table changes when the server's
// PlayerPropertiesChanged comes in.
bool Client::SetLocalPlayerProperties(const PropertyTable& changes)
{
    if (!InRoom())
        return false;
    Send(Wire::SetPlayerProperties{changes});
    return true;
}

// Returns the new view's id, or 0 outside a room. For actor 3 the first two views of a stay get
// 3001 and 3002.
int32_t Client::Instantiate(std::string prefab, uint8_t group)
{
    if (!InRoom())
        return 0;
    // A view's id is its owner's actor number times 1000 and a running number, so each
    // client makes ids of its own and the server checks them against the sender.
    const int32_t viewId = m_LocalActor * 1000 + m_NextViewNumber++;
    Wire::Instantiate message;
    message.viewId = viewId;
    message.prefab = prefab;
    message.group = group;
    Send(message);
    // Added without waiting for the server, so the caller can use the id at once. OnViewCreated is
    // not told for it.
    m_Views.push_back(View{viewId, m_LocalActor, std::move(prefab)});
    return viewId;
}

// The view stays in the list until the server's Destroyed arrives, so FindView still finds it
// after a true result.
bool Client::DestroyView(int32_t viewId)
{
    if (!InRoom() || FindView(viewId) == nullptr)
        return false;
    Send(Wire::Destroy{viewId});
    return true;
}

const View* Client::FindView(int32_t viewId) const
{
    for (const View& view : m_Views)
        if (view.id == viewId)
            return &view;
    return nullptr;
}

// Besides its own views, the master client answers for those without a present owner: owner 0, or
// an actor no longer in the player list. When a player leaves, that player's views thus pass to
// the master with no change to the views themselves.
bool Client::IsMine(int32_t viewId) const
{
    const View* view = FindView(viewId);
    if (view == nullptr)
        return false;
    if (view->owner == m_LocalActor)
        return true;
    return IsMasterClient() && (view->owner == 0 || m_Room.Find(view->owner) == nullptr);
}

// A second registration under the same name replaces the first handler.
void Client::RegisterRemoteCall(std::string method, RemoteCallHandler handler)
{
    m_RemoteCalls[std::move(method)] = std::move(handler);
}

bool Client::RemoteCall(int32_t viewId, const std::string& method, Wire::Target target, uint8_t argumentCount, Bytes arguments)
{
    if (!InRoom())
        return false;
    Wire::RemoteCall call;
    call.viewId = viewId;
    call.method = method;
    call.argumentCount = argumentCount;
    // All is sent as Others because the local handler is run right here; the server then need not
    // send the call back to its sender.
    call.target = static_cast<uint8_t>(target == Wire::Target::All ? Wire::Target::Others : target);
    if (target == Wire::Target::All)
    {
        const auto handler = m_RemoteCalls.find(method);
        if (handler != m_RemoteCalls.end())
        {
            // Points to the caller's arguments, so the handler must run before they are moved into
            // the message below. A handler that needs them later has to copy them.
            const RemoteCallInfo info{m_LocalActor, static_cast<uint32_t>(ServerTimestamp()), viewId, argumentCount, &arguments};
            handler->second(info);
        }
    }
    call.arguments = std::move(arguments);
    Send(call);
    return true;
}

// Carries the time of the last server frame forward by the local clock. If that frame said 5000
// when the local clock read 200, a call at local 260 gives 5060.
int32_t Client::ServerTimestamp() const
{
    return static_cast<int32_t>(m_ServerTimeBase + (m_Clock() - m_LocalTimeAtBase));
}

// Needs a connection but no room. A body of exactly the limit is accepted, a longer one is refused
// and nothing is sent.
bool Client::SendPrivateMessage(std::string user, Bytes body)
{
    if (!IsConnected() || body.size() > Wire::kMaxMessageBytes)
        return false;
    Send(Wire::PrivateMessage{std::move(user), std::move(body)});
    return true;
}

bool Client::AddFriends(std::vector<std::string> ids)
{
    if (!IsConnected() || ids.size() > Wire::kMaxFriendIds)
        return false;
    // Adding and removing share one message, with true for adding and false for removing.
    Send(Wire::SetFriends{true, std::move(ids)});
    return true;
}

bool Client::RemoveFriends(std::vector<std::string> ids)
{
    if (!IsConnected() || ids.size() > Wire::kMaxFriendIds)
        return false;
    Send(Wire::SetFriends{false, std::move(ids)});
    return true;
}

// Asks for a held link and no more, so it can also be sent before the server's welcome.
void Client::RequestServerClock(uint32_t milliseconds)
{
    if (m_Link != nullptr)
        Send(Wire::SetClock{milliseconds});
}

// Adding a listener twice has no effect, so it is not told twice.
void Client::AddListener(Listener* listener)
{
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void Client::RemoveListener(Listener* listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

template<typename Call> void Client::Tell(Call&& call)
{
    // A listener may add or remove listeners while it is told.
    const std::vector<Listener*> listeners = m_Listeners;
    // Walks the copy but asks the current list before each call. A listener removed by an earlier
    // one is skipped, even if it has since been destroyed, and one added during the round is first
    // told at the next event.
    for (Listener* listener : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            call(*listener);
}

// With no link the message is dropped silently; requests that report success check the state
// beforehand.
template<typename M> void Client::Send(const M& message)
{
    if (m_Link != nullptr)
        m_Link->Send(Wire::ClientFrame(message));
}

void Client::Service()
{
    if (m_Link == nullptr)
        return;
    Bytes frame;
    // The link is tested again for each frame because handling one, such as a refusal, can
    // disconnect and drop it.
    while (m_Link != nullptr && m_Link->Receive(frame))
        Handle(frame);
    // Checked after the loop, so frames that arrived before the link closed are still handled
    // ahead of OnDisconnected.
    if (m_Link != nullptr && !m_Link->IsOpen())
        Disconnect();
}

Player Client::ToPlayer(const Wire::PlayerEntry& entry) const
{
    return Player{entry.actor, entry.userId, entry.nickname, entry.properties};
}

// Restarts the view numbers at 1 and resets the local actor, so nothing of one room is carried
// into the next.
void Client::ClearRoom()
{
    m_Room = Room();
    m_Views.clear();
    m_LocalActor = 0;
    m_NextViewNumber = 1;
}

void Client::EnterRoom(Wire::Joined joined)
{
    // Must come first: it also resets the local actor, which is set from the message further down.
    ClearRoom();
    m_Room.name = std::move(joined.room);
    m_Room.visible = joined.visible;
    m_Room.maxPlayers = joined.maxPlayers;
    m_Room.master = joined.master;
    m_Room.properties = std::move(joined.properties);
    for (const Wire::PlayerEntry& entry : joined.players)
        m_Room.players.push_back(ToPlayer(entry));
    for (const Wire::ViewEntry& entry : joined.views)
        m_Views.push_back(View{entry.viewId, entry.owner, entry.prefab});
    m_LocalActor = joined.actor;
    m_State = ClientState::Joined;
}

void Client::Handle(const Bytes& frame)
{
    // The server is trusted no more than it must be: a frame that does not parse is dropped.
    Wire::Reader reader(frame.data(), frame.size());
    uint8_t kind = 0;
    uint32_t serverTime = 0;
    reader(kind);
    reader(serverTime);
    // A frame too short for its kind and time, or of a kind the server does not send, is dropped
    // before it can touch the clock.
    if (reader.Failed() || !Wire::IsServerKind(kind))
        return;
    // Both halves are set together, as ServerTimestamp adds the time passed since this pair was
    // taken. This happens before the body is parsed, so a frame with a bad body still renews the
    // clock.
    m_ServerTimeBase = serverTime;
    m_LocalTimeAtBase = m_Clock();

    switch (static_cast<Wire::Kind>(kind))
    {
    case Wire::Kind::Welcome:
        if (auto message = Wire::Parse<Wire::Welcome>(reader))
        {
            m_RoomCount = message->roomCount;
            m_State = ClientState::ConnectedToMasterServer;
            Tell([](Listener& listener) { listener.OnConnectedToMaster(); });
        }
        break;
    case Wire::Kind::Refused:
        if (auto message = Wire::Parse<Wire::Refused>(reader))
        {
            // Stored before Disconnect, so listeners can read the reason in OnDisconnected.
            m_RefusedReason = message->reason;
            Disconnect();
        }
        break;
    case Wire::Kind::Joined:
        if (auto message = Wire::Parse<Wire::Joined>(reader))
        {
            EnterRoom(std::move(*message));
            Tell([](Listener& listener) { listener.OnJoinedRoom(); });
        }
        break;
    case Wire::Kind::JoinFailed:
        if (auto message = Wire::Parse<Wire::JoinFailed>(reader))
        {
            // Back on the master server before the listeners are told, so they can try another
            // join from the callback.
            m_State = ClientState::ConnectedToMasterServer;
            const int16_t code = message->code;
            // The random flag is tested first, then create; with neither set, the failure belongs
            // to a join by name.
            if (message->random)
                Tell([code](Listener& listener) { listener.OnJoinRandomFailed(code); });
            else if (message->create)
                Tell([code](Listener& listener) { listener.OnCreateRoomFailed(code); });
            else
                Tell([code](Listener& listener) { listener.OnJoinRoomFailed(code); });
        }
        break;
    case Wire::Kind::Left:
        if (Wire::Parse<Wire::Left>(reader))
        {
            ClearRoom();
            m_State = ClientState::ConnectedToMasterServer;
            Tell([](Listener& listener) { listener.OnLeftRoom(); });
        }
        break;
    case Wire::Kind::PlayerEntered:
        if (auto message = Wire::Parse<Wire::PlayerEntered>(reader); message && InRoom())
        {
            m_Room.players.push_back(ToPlayer(message->player));
            // A copy, since a listener may disconnect and clear the room while the others are
            // still being told.
            const Player entered = m_Room.players.back();
            Tell([&entered](Listener& listener) { listener.OnPlayerEntered(entered); });
        }
        break;
    case Wire::Kind::PlayerLeft:
        if (auto message = Wire::Parse<Wire::PlayerLeft>(reader); message && InRoom())
        {
            const auto found = std::find_if(m_Room.players.begin(), m_Room.players.end(), [&](const Player& p) { return p.actor == message->actor; });
            if (found == m_Room.players.end())
                break;
            // Copied before the erase, which would leave the iterator unusable for the callback.
            const Player left = *found;
            m_Room.players.erase(found);
            // Compared before the new master is stored. With master 1 leaving and 2 named in the
            // message, this is true and OnMasterClientSwitched follows OnPlayerLeft; during
            // OnPlayerLeft the room already names 2.
            const bool masterSwitched = m_Room.master != message->master;
            m_Room.master = message->master;
            Tell([&left](Listener& listener) { listener.OnPlayerLeft(left); });
            // Looked up again after the callback, because a listener may have emptied the room;
            // then no switch is told.
            if (const Player* master = m_Room.Find(m_Room.master); masterSwitched && master != nullptr)
            {
                const Player newMaster = *master;
                Tell([&newMaster](Listener& listener) { listener.OnMasterClientSwitched(newMaster); });
            }
        }
        break;
    case Wire::Kind::RoomPropertiesChanged:
        if (auto message = Wire::Parse<Wire::RoomPropertiesChanged>(reader); message && InRoom())
        {
            m_Room.properties.Merge(message->changes);
            // Listeners get the changed keys alone; the merged table is in the room by then.
            const PropertyTable& changes = message->changes;
            Tell([&changes](Listener& listener) { listener.OnRoomPropertiesChanged(changes); });
        }
        break;
    case Wire::Kind::PlayerPropertiesChanged:
        if (auto message = Wire::Parse<Wire::PlayerPropertiesChanged>(reader); message && InRoom())
        {
            for (Player& player : m_Room.players)
                if (player.actor == message->actor)
                {
                    player.properties.Merge(message->changes);
                    const Player changed = player;
                    const PropertyTable& changes = message->changes;
                    Tell([&](Listener& listener) { listener.OnPlayerPropertiesChanged(changed, changes); });
                    // Stops the walk over the players after the callback, which may have changed
                    // the list being walked.
                    break;
                }
        }
        break;
    case Wire::Kind::RemoteCallDelivered:
        if (auto message = Wire::Parse<Wire::RemoteCallDelivered>(reader); message && InRoom())
        {
            const auto handler = m_RemoteCalls.find(message->method);
            // A call to a name without a registered handler is ignored.
            if (handler == m_RemoteCalls.end())
                break;
            const RemoteCallInfo info{message->sender, message->sentTime, message->viewId, message->argumentCount, &message->arguments};
            handler->second(info);
        }
        break;
    case Wire::Kind::Instantiated:
        if (auto message = Wire::Parse<Wire::Instantiated>(reader); message && InRoom())
        {
            // A view already known, such as one this client added in Instantiate, is neither
            // stored twice nor told again.
            if (FindView(message->view.viewId) != nullptr)
                break;
            m_Views.push_back(View{message->view.viewId, message->view.owner, message->view.prefab});
            const View created = m_Views.back();
            Tell([&created](Listener& listener) { listener.OnViewCreated(created); });
        }
        break;
    case Wire::Kind::Destroyed:
        if (auto message = Wire::Parse<Wire::Destroyed>(reader); message && InRoom())
        {
            const int32_t viewId = message->viewId;
            const auto removed = std::remove_if(m_Views.begin(), m_Views.end(), [viewId](const View& view) { return view.id == viewId; });
            // Without a match nothing is erased and no listener is told.
            if (removed == m_Views.end())
                break;
            m_Views.erase(removed, m_Views.end());
            Tell([viewId](Listener& listener) { listener.OnViewDestroyed(viewId); });
        }
        break;
    case Wire::Kind::RoomCount:
        if (auto message = Wire::Parse<Wire::RoomCount>(reader))
        {
            m_RoomCount = message->count;
            const int32_t count = m_RoomCount;
            Tell([count](Listener& listener) { listener.OnRoomCountChanged(count); });
        }
        break;
    case Wire::Kind::PrivateMessageDelivered:
        if (auto message = Wire::Parse<Wire::PrivateMessageDelivered>(reader))
        {
            const Wire::PrivateMessageDelivered& delivered = *message;
            Tell([&delivered](Listener& listener) { listener.OnPrivateMessage(delivered.sender, delivered.body); });
        }
        break;
    case Wire::Kind::FriendStatus:
        if (auto message = Wire::Parse<Wire::FriendStatus>(reader))
        {
            const Wire::FriendStatus& status = *message;
            Tell([&status](Listener& listener) { listener.OnFriendStatus(status.user, status.status); });
        }
        break;
    default:
        break;
    }
}
} // namespace Realtime
