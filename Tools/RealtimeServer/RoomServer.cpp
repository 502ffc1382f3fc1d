/*
 * Keeps rooms, presence and chat for clients reached over message links, all in memory and driven
 * by Pump. Pump drains a link's frames into Handle, which checks and parses a frame, then either
 * answers it in place or passes it to a method such as CreateRoom, SetFriends or HandleChat.
 * Answers go out through SendTo and SendToRoom, which stamp them with the server's time. Rooms
 * point at their member connections and connections point back at their room; Enter and Leave keep
 * the two sides in step. A refused frame goes to Fault, and a connection that ends goes through
 * Close, which leaves the room before telling friends.
 */
#include "Tools/RealtimeServer/RoomServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Tools/RealtimeServer/LobbyFilter.h"

namespace RealtimeServer
{
namespace Wire = Realtime::Wire;
using Realtime::Bytes;
using Realtime::PropertyTable;

// One accepted link and what its client has told the server. Rooms hold raw pointers to it, so it
// must leave its room before it is destroyed; Close sees to that.
struct RoomServer::Connection
{
    int32_t id = 0;
    std::shared_ptr<Realtime::Link> link;
    // Set by TakeGreeting. Until then Handle accepts nothing but the two greetings, and FindUser
    // does not see the connection.
    bool greeted = false;
    std::string userId;
    std::string nickname;
    int faults = 0;
    // Null outside a room. Set in Enter and cleared in Leave, together with the room's member
    // list.
    Room* room = nullptr;
    // The player's number in its current room, 0 outside one. Rooms number from 1, so 0 matches no
    // player.
    int32_t actor = 0;
    PropertyTable properties;
    // User ids this client wants news of. The list works one way: the users on it are not told and
    // need not list this client back.
    std::vector<std::string> friends;
    // Marks the connection dead while it still sits in m_Connections. Pump erases it after its
    // walk, so references held during the walk stay good.
    bool closed = false;
    // A chat connection's.
    bool chat = false;
    // Starts as online, so a chat client that never sends SetStatus still shows as online to
    // friends once it has greeted.
    int32_t status = Wire::kChatOnline;
    std::string statusMessage;
    std::vector<std::string> channels;
};

// A room exists from CreateRoom until its last member leaves. It is held by unique_ptr, so the
// pointers in Connection::room survive growth of m_Rooms.
struct RoomServer::Room
{
    std::string name;
    bool visible = true;
    bool open = true;
    // After CreateRoom this lies between 1 and kMaxPlayers; a requested 0 has already been
    // replaced.
    uint8_t maxPlayers = 0;
    PropertyTable properties;
    std::vector<std::string> lobbyKeys;
    std::string lobby;
    uint8_t lobbyType = 0;
    // User ids with a seat held for them until they arrive; see HasSeatFor.
    std::vector<std::string> expectedUsers;
    // In order of joining, which Leave relies on when it picks the next master.
    std::vector<Connection*> members;
    // Only counts up, so a number is not given out twice in one room. View ids are built on it, so
    // reuse would let a newcomer's ids clash with an earlier player's.
    int32_t nextActor = 1;
    int32_t master = 0;
    // The views alive now, sent whole to a newcomer in Joined so that it can catch up.
    std::vector<Wire::ViewEntry> views;
};

RoomServer::RoomServer(ClockMode mode) : m_Mode(mode) {}

// Closes the links directly and not through Close, so nobody is sent leave or presence messages
// while the server goes away.
RoomServer::~RoomServer()
{
    for (const std::unique_ptr<Connection>& connection : m_Connections)
        connection->link->Close();
}

// Sends nothing: the client has to greet first. The id is read back from the list because the
// local pointer has been moved from.
int32_t RoomServer::Accept(std::shared_ptr<Realtime::Link> link)
{
    auto connection = std::make_unique<Connection>();
    connection->id = m_NextConnectionId++;
    connection->link = std::move(link);
    m_Connections.push_back(std::move(connection));
    return m_Connections.back()->id;
}

// Changes the time without announcing it, and has an effect only in Manual mode. The SetClock
// message is the path that also tells the clients.
void RoomServer::SetClock(uint32_t milliseconds)
{
    m_ManualClock = milliseconds;
}

uint32_t RoomServer::Now() const
{
    if (m_Mode == ClockMode::Manual)
        return m_ManualClock;
    // Milliseconds of the steady clock cut to 32 bits. The value wraps to 0 after 4294967296 ms,
    // about 49.7 days, so compare times by unsigned difference and not by size.
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// One round of work: answers what has arrived, then drops what has closed. Nothing else in this
// code reads the links, so the server stands still between calls.
void RoomServer::Pump()
{
    // Connections taken while answering (none are) and connections closed while answering
    // are dealt with after the walk, so the walk never sees a removed one.
    for (size_t i = 0; i < m_Connections.size(); ++i)
    {
        Connection& connection = *m_Connections[i];
        Bytes frame;
        // The closed flag is tested before each receive because Handle may close this very
        // connection, by a fault or a refused greeting; its remaining frames are then ignored.
        while (!connection.closed && connection.link->Receive(frame))
            Handle(connection, frame);
        // Checked after the frames are drained, so a client that sends LeaveRoom and then closes
        // its link has the message handled first.
        if (!connection.closed && !connection.link->IsOpen())
            Close(connection);
    }
    m_Connections.erase(std::remove_if(m_Connections.begin(), m_Connections.end(), [](const std::unique_ptr<Connection>& c) { return c->closed; }),
                        m_Connections.end());
}

void RoomServer::Log(const std::string& line)
{
    if (m_Log)
        m_Log(line);
    else
        std::fprintf(stderr, "realtime server: %s\n", line.c_str());
}

// Counts a refused frame against the connection and the server. The connection survives until its
// count reaches kMaxFaults, so callers must not assume it is still open afterwards.
void RoomServer::Fault(Connection& connection, const std::string& why)
{
    ++m_Faults;
    ++connection.faults;
    Log("connection " + std::to_string(connection.id) + ": " + why);
    if (connection.faults >= kMaxFaults)
    {
        Log("connection " + std::to_string(connection.id) + " closed after " + std::to_string(connection.faults) + " refused frames");
        Close(connection);
    }
}

// Ends a connection but leaves the object in m_Connections for Pump to erase. A second call does
// nothing.
void RoomServer::Close(Connection& connection)
{
    if (connection.closed)
        return;
    Leave(connection);
    // Set before friends are told: ChatStatusOf looks the user up through FindUser, which skips
    // closed connections and so reports offline. With the flag set later, friends would be sent
    // the old status.
    connection.closed = true;
    connection.link->Close();
    // A connection that never greeted has no name to report. This also keeps a refused duplicate
    // login from telling friends that the real user has gone.
    if (connection.greeted && connection.chat)
        TellChatStatus(connection);
    else if (connection.greeted)
        TellPresence(connection, 0);
}

// Drops the message when the connection is closed, so loops over connections may include ones
// closed earlier in the same Pump.
template<typename M> void RoomServer::SendTo(Connection& connection, const M& message)
{
    if (!connection.closed)
        connection.link->Send(Wire::ServerFrame(message, Now()));
}

// Sends to the members in joining order; a null except leaves nobody out.
template<typename M> void RoomServer::SendToRoom(Room& room, const M& message, const Connection* except)
{
    for (Connection* member : room.members)
        if (member != except)
            SendTo(*member, message);
}

// Finds the live, greeted connection of one kind. Game and chat are searched apart, so one user
// may hold one of each at the same time. Returns null when there is none.
RoomServer::Connection* RoomServer::FindUser(const std::string& userId, bool chat)
{
    for (const std::unique_ptr<Connection>& connection : m_Connections)
        if (!connection->closed && connection->greeted && connection->chat == chat && connection->userId == userId)
            return connection.get();
    return nullptr;
}

Wire::PlayerEntry RoomServer::EntryOf(const Connection& connection) const
{
    return Wire::PlayerEntry{connection.actor, connection.userId, connection.nickname, connection.properties};
}

// Checks from cheap to costly: size, kind, greeting, then the body. The reader has consumed the
// kind byte by the time a case parses the rest.
void RoomServer::Handle(Connection& connection, const Bytes& frame)
{
    if (frame.size() > Wire::kMaxFrameBytes)
        return Fault(connection, "frame too large");
    Wire::Reader reader(frame.data(), frame.size());
    uint8_t kind = 0;
    reader(kind);
    if (reader.Failed() || !Wire::IsClientKind(kind))
        return Fault(connection, "unknown message kind " + std::to_string(kind));
    const Wire::Kind messageKind = static_cast<Wire::Kind>(kind);
    if (!connection.greeted && messageKind != Wire::Kind::Hello && messageKind != Wire::Kind::ChatHello)
        return Fault(connection, "message before the greeting");
    // From here on a greeted connection is a game connection, so the room cases below need not ask
    // about chat.
    if (connection.greeted && connection.chat)
        return HandleChat(connection, messageKind, reader);

    const auto malformed = [&] { Fault(connection, "malformed message of kind " + std::to_string(kind)); };
    const auto outsideRoom = [&] { Fault(connection, "room message outside a room"); };
    switch (static_cast<Wire::Kind>(kind))
    {
    case Wire::Kind::ChatHello:
        // A second greeting parses well but is still refused as malformed, so a user id cannot
        // change during a connection.
        if (auto message = Wire::Parse<Wire::ChatHello>(reader); message && !connection.greeted)
            ChatHello(connection, *message);
        else
            malformed();
        break;
    case Wire::Kind::Hello:
        if (auto message = Wire::Parse<Wire::Hello>(reader); message && !connection.greeted)
            Hello(connection, *message);
        else
            malformed();
        break;
    case Wire::Kind::CreateRoom:
        if (auto message = Wire::Parse<Wire::CreateRoom>(reader))
            CreateRoom(connection, std::move(*message));
        else
            malformed();
        break;
    case Wire::Kind::JoinRoom:
        if (auto message = Wire::Parse<Wire::JoinRoom>(reader))
            JoinRoom(connection, *message);
        else
            malformed();
        break;
    case Wire::Kind::JoinRandom:
        if (auto message = Wire::Parse<Wire::JoinRandom>(reader))
            JoinRandom(connection, *message);
        else
            malformed();
        break;
    case Wire::Kind::LeaveRoom:
        if (!Wire::Parse<Wire::LeaveRoom>(reader))
            malformed();
        else if (connection.room == nullptr)
            outsideRoom();
        else
        {
            // Leave comes first: it clears the room pointer, so the leaver is among those
            // TellRoomCount writes to, after its own Left.
            Leave(connection);
            SendTo(connection, Wire::Left{});
            TellRoomCount();
        }
        break;
    case Wire::Kind::SetRoomProperties:
        if (auto message = Wire::Parse<Wire::SetRoomProperties>(reader); !message)
            malformed();
        else if (connection.room == nullptr)
            outsideRoom();
        else if (connection.room->properties.Count() + message->changes.Count() > Wire::kMaxProperties * 2)
            Fault(connection, "room property table too large");
        else
        {
            connection.room->properties.Merge(message->changes);
            // The sender is included, so it hears of its own change in the same order as the
            // others do.
            SendToRoom(*connection.room, Wire::RoomPropertiesChanged{message->changes}, nullptr);
        }
        break;
    case Wire::Kind::SetPlayerProperties:
        if (auto message = Wire::Parse<Wire::SetPlayerProperties>(reader); !message)
            malformed();
        else if (connection.room == nullptr)
            outsideRoom();
        else if (connection.properties.Count() + message->changes.Count() > Wire::kMaxProperties * 2)
            Fault(connection, "player property table too large");
        else
        {
            connection.properties.Merge(message->changes);
            SendToRoom(*connection.room, Wire::PlayerPropertiesChanged{connection.actor, message->changes}, nullptr);
        }
        break;
    case Wire::Kind::RemoteCall:
        // The target is checked as a raw number against the last enumerator used here, so larger
        // values are refused before anything is built from them.
        if (auto message = Wire::Parse<Wire::RemoteCall>(reader); !message || message->argumentCount > Wire::kMaxArguments ||
                                                                   message->target > static_cast<uint8_t>(Wire::Target::AllViaServer))
            malformed();
        else if (connection.room == nullptr)
            outsideRoom();
        else
        {
            Wire::RemoteCallDelivered delivered;
            // The sender's number and the time come from the server's own state, not from the
            // message, so a client cannot call in another player's name.
            delivered.sender = connection.actor;
            delivered.sentTime = Now();
            delivered.viewId = message->viewId;
            delivered.method = std::move(message->method);
            delivered.argumentCount = message->argumentCount;
            delivered.arguments = std::move(message->arguments);
            const bool toSender = message->target == static_cast<uint8_t>(Wire::Target::AllViaServer);
            // Only AllViaServer returns the call to its sender; for the other targets the sender
            // is left out.
            SendToRoom(*connection.room, delivered, toSender ? nullptr : &connection);
        }
        break;
    case Wire::Kind::Instantiate:
        if (auto message = Wire::Parse<Wire::Instantiate>(reader); !message)
            malformed();
        else if (connection.room == nullptr)
            outsideRoom();
        else
        {
            Room& room = *connection.room;
            // Each actor owns a block of a thousand view ids without its first. Actor 3 may use
            // 3001 to 3999: 3000 fails the remainder test, and 4001 / 1000 gives 4, another
            // actor's block.
            const bool own = message->viewId / 1000 == connection.actor && message->viewId % 1000 != 0;
            const bool taken = std::any_of(room.views.begin(), room.views.end(), [&](const Wire::ViewEntry& v) { return v.viewId == message->viewId; });
            if (!own || taken || room.views.size() >= Wire::kMaxViews)
                Fault(connection, "view id " + std::to_string(message->viewId) + " refused");
            else
            {
                room.views.push_back(Wire::ViewEntry{message->viewId, connection.actor, message->prefab});
                // The creator gets no echo, unlike Destroy, which is sent to the whole room.
                SendToRoom(room, Wire::Instantiated{room.views.back()}, &connection);
            }
        }
        break;
    case Wire::Kind::Destroy:
        if (auto message = Wire::Parse<Wire::Destroy>(reader); !message)
            malformed();
        else if (connection.room == nullptr)
            outsideRoom();
        else
        {
            Room& room = *connection.room;
            const auto view = std::find_if(room.views.begin(), room.views.end(), [&](const Wire::ViewEntry& v) { return v.viewId == message->viewId; });
            // The owner may destroy its view, and the room's master may destroy any. An unknown id
            // counts as a fault as well.
            if (view == room.views.end() || (view->owner != connection.actor && room.master != connection.actor))
                Fault(connection, "view " + std::to_string(message->viewId) + " is not the sender's");
            else
            {
                room.views.erase(view);
                SendToRoom(room, Wire::Destroyed{message->viewId}, nullptr);
            }
        }
        break;
    case Wire::Kind::SetFriends:
        if (auto message = Wire::Parse<Wire::SetFriends>(reader); !message)
            malformed();
        else
            SetFriends(connection, *message);
        break;
    case Wire::Kind::PrivateMessage:
        if (auto message = Wire::Parse<Wire::PrivateMessage>(reader); !message)
            malformed();
        else if (Connection* target = FindUser(message->target))
            SendTo(*target, Wire::PrivateMessageDelivered{connection.userId, std::move(message->body)});
        break;
    case Wire::Kind::SetClock:
        if (auto message = Wire::Parse<Wire::SetClock>(reader); !message)
            malformed();
        else if (m_Mode != ClockMode::Manual || !connection.link->IsLoopback())
            Fault(connection, "clock change refused");
        else
        {
            // Set before the sends, because Clock has no time given to it here: the new time
            // reaches clients through the stamp SendTo puts on the frame.
            m_ManualClock = message->milliseconds;
            for (const std::unique_ptr<Connection>& each : m_Connections)
                if (each->greeted)
                    SendTo(*each, Wire::Clock{});
        }
        break;
    default:
        Fault(connection, "unknown message kind " + std::to_string(kind));
        break;
    }
}

// Welcome goes out before friends are told, and neither happens if TakeGreeting refused and closed
// the connection.
void RoomServer::Hello(Connection& connection, const Wire::Hello& hello)
{
    if (!TakeGreeting(connection, hello.authType, hello.userId, hello.nickname, false))
        return;
    SendTo(connection, Wire::Welcome{RoomCount()});
    TellPresence(connection, 2);
}

void RoomServer::ChatHello(Connection& connection, const Wire::ChatHello& hello)
{
    if (!TakeGreeting(connection, hello.authType, hello.userId, hello.nickname, true))
        return;
    SendTo(connection, Wire::Welcome{0});
    TellChatStatus(connection);
}

// Shared by both greetings. On success it fills in the identity; on refusal it says why, closes
// the connection and returns false, and the caller must stop.
bool RoomServer::TakeGreeting(Connection& connection, uint8_t authType, const std::string& userId, const std::string& nickname, bool chat)
{
    if (authType != 255 || userId.empty())
    {
        // The reason has to be sent before Close, since SendTo discards messages to a closed
        // connection.
        SendTo(connection, Wire::Refused{"A user id is needed"});
        Close(connection);
        return false;
    }
    // One user id is one live connection (of each kind): a second one would receive the
    // first one's private messages and speak in its name.
    if (FindUser(userId, chat) != nullptr)
    {
        Log("user id " + userId + " refused: already connected");
        SendTo(connection, Wire::Refused{"The user id is already connected"});
        Close(connection);
        return false;
    }
    connection.greeted = true;
    connection.chat = chat;
    connection.userId = userId;
    connection.nickname = nickname;
    return true;
}

// Adds or removes ids for both kinds of connection. Each newly added id is answered with its
// present status; removals, ids already listed and ids beyond kMaxFriendIds get no answer. Adding
// "a" twice in one message gives one answer.
void RoomServer::SetFriends(Connection& connection, const Wire::SetFriends& message)
{
    std::vector<std::string>& friends = connection.friends;
    for (const std::string& id : message.ids)
    {
        const auto known = std::find(friends.begin(), friends.end(), id);
        if (!message.add)
        {
            if (known != friends.end())
                friends.erase(known);
            continue;
        }
        if (known != friends.end() || friends.size() >= Wire::kMaxFriendIds)
            continue;
        friends.push_back(id);
        if (connection.chat)
            SendTo(connection, ChatStatusOf(id));
        else
            SendTo(connection, Wire::FriendStatus{id, FindUser(id) != nullptr ? 2 : 0});
    }
}

// The counterpart of Handle for greeted chat connections. Room messages, and a second greeting,
// end in the default case as faults.
void RoomServer::HandleChat(Connection& connection, Wire::Kind kind, Wire::Reader& reader)
{
    const auto malformed = [&] { Fault(connection, "malformed message of kind " + std::to_string(int(kind))); };
    std::vector<std::string>& channels = connection.channels;
    switch (kind)
    {
    case Wire::Kind::Subscribe:
        if (auto message = Wire::Parse<Wire::Subscribe>(reader); !message)
            malformed();
        else
        {
            // The answer lists the channels the client is now in out of those it asked for,
            // including ones it already had. Empty names and those over the limit are missing from
            // it, which is how the client learns of them.
            Wire::Subscribed added;
            for (std::string& channel : message->channels)
            {
                const bool known = std::find(channels.begin(), channels.end(), channel) != channels.end();
                if (channel.empty() || (!known && channels.size() >= Wire::kMaxChannels))
                    continue;
                if (!known)
                    channels.push_back(channel);
                // Moved only here, after the copy into channels; the other way round would store
                // an emptied name.
                added.channels.push_back(std::move(channel));
            }
            SendTo(connection, added);
        }
        break;
    case Wire::Kind::Unsubscribe:
        if (auto message = Wire::Parse<Wire::Unsubscribe>(reader); !message)
            malformed();
        else
            for (const std::string& channel : message->channels)
                channels.erase(std::remove(channels.begin(), channels.end(), channel), channels.end());
        break;
    case Wire::Kind::Publish:
        if (auto message = Wire::Parse<Wire::Publish>(reader); !message)
            malformed();
        else if (std::find(channels.begin(), channels.end(), message->channel) == channels.end())
            Fault(connection, "publish to a channel not subscribed");
        else
        {
            const Wire::ChannelMessage delivered{message->channel, connection.userId, std::move(message->body)};
            for (const std::unique_ptr<Connection>& other : m_Connections)
                if (other->chat && other->greeted && !other->closed &&
                    std::find(other->channels.begin(), other->channels.end(), delivered.channel) != other->channels.end())
                    SendTo(*other, delivered);
        }
        break;
    case Wire::Kind::SetStatus:
        if (auto message = Wire::Parse<Wire::SetStatus>(reader); !message)
            malformed();
        else if (message->status < Wire::kChatInvisible || message->status > Wire::kChatPlaying)
            Fault(connection, "unknown chat status " + std::to_string(message->status));
        else
        {
            connection.status = message->status;
            connection.statusMessage = std::move(message->message);
            TellChatStatus(connection);
        }
        break;
    case Wire::Kind::SetFriends:
        if (auto message = Wire::Parse<Wire::SetFriends>(reader); !message)
            malformed();
        else
            SetFriends(connection, *message);
        break;
    case Wire::Kind::PrivateMessage:
        if (auto message = Wire::Parse<Wire::PrivateMessage>(reader); !message)
            malformed();
        else if (Connection* target = FindUser(message->target, true))
            SendTo(*target, Wire::PrivateMessageDelivered{connection.userId, std::move(message->body)});
        break;
    default:
        Fault(connection, "message of kind " + std::to_string(int(kind)) + " on a chat connection");
        break;
    }
}

// What others may see of a user, for both the first answer in SetFriends and later updates, so the
// two cannot disagree.
Wire::StatusChanged RoomServer::ChatStatusOf(const std::string& userId)
{
    const Connection* connection = FindUser(userId, true);
    // An invisible user looks offline, message and all.
    if (connection == nullptr || connection->status == Wire::kChatInvisible)
        return Wire::StatusChanged{userId, Wire::kChatOffline, std::string()};
    return Wire::StatusChanged{userId, connection->status, connection->statusMessage};
}

void RoomServer::TellChatStatus(const Connection& connection)
{
    // Looked up by user id and not read from the connection, so a closed or invisible one yields
    // offline. It is worked out once, as every friend gets the same message.
    const Wire::StatusChanged status = ChatStatusOf(connection.userId);
    for (const std::unique_ptr<Connection>& other : m_Connections)
        if (other.get() != &connection && other->chat && other->greeted && !other->closed &&
            std::find(other->friends.begin(), other->friends.end(), connection.userId) != other->friends.end())
            SendTo(*other, status);
}

// Tells game connections that list this user: 2 after a greeting, 0 on closing, the same values
// SetFriends answers with. Ungreeted connections have no friends yet, so they need no test.
void RoomServer::TellPresence(const Connection& connection, int32_t status)
{
    for (const std::unique_ptr<Connection>& other : m_Connections)
        if (other.get() != &connection && !other->closed && !other->chat &&
            std::find(other->friends.begin(), other->friends.end(), connection.userId) != other->friends.end())
            SendTo(*other, Wire::FriendStatus{connection.userId, status});
}

// Only connections outside a room are told. Callers change the rooms first, so a player who has
// just entered is left out and one who has just left is included.
void RoomServer::TellRoomCount()
{
    for (const std::unique_ptr<Connection>& connection : m_Connections)
        if (connection->greeted && connection->room == nullptr)
            SendTo(*connection, Wire::RoomCount{RoomCount()});
}

// Makes a room and puts its creator in as the first member. It takes the message by value so that
// the tables and lists can be moved into the room.
void RoomServer::CreateRoom(Connection& connection, Wire::CreateRoom create)
{
    // The two flags of JoinFailed tell the client which request failed: the first is set by
    // JoinRandom, the second by CreateRoom, and neither by JoinRoom.
    if (connection.room != nullptr)
        return SendTo(connection, Wire::JoinFailed{Wire::kInvalidOperation, false, true});
    if (create.name.empty())
        create.name = "room-" + std::to_string(m_NextRoomNumber++);
    for (const std::unique_ptr<Room>& room : m_Rooms)
        if (room->name == create.name)
            return SendTo(connection, Wire::JoinFailed{Wire::kGameIdAlreadyExists, false, true});
    auto room = std::make_unique<Room>();
    room->name = std::move(create.name);
    room->visible = create.visible;
    room->open = create.open;
    // Both 0 and numbers above the limit become kMaxPlayers, so the seat tests need no case for an
    // unlimited room.
    room->maxPlayers = create.maxPlayers == 0 || create.maxPlayers > Wire::kMaxPlayers ? uint8_t(Wire::kMaxPlayers) : create.maxPlayers;
    room->properties = std::move(create.properties);
    room->lobbyKeys = std::move(create.lobbyKeys);
    room->lobby = std::move(create.lobby);
    room->lobbyType = create.lobbyType;
    room->expectedUsers = std::move(create.expectedUsers);
    m_Rooms.push_back(std::move(room));
    // The local pointer was moved from, so the room is reached through the list. The creator
    // enters without a seat test.
    Enter(connection, *m_Rooms.back());
    TellRoomCount();
}

// Whether this user may enter now. An expected user needs just a free place; others must also
// leave room for expected users still to come.
bool RoomServer::HasSeatFor(const Room& room, const Connection& connection) const
{
    if (!room.open || room.members.size() >= room.maxPlayers)
        return false;
    // Seats held for expected users who have not come yet are not free to others.
    size_t held = 0;
    bool expected = false;
    for (const std::string& user : room.expectedUsers)
    {
        expected = expected || user == connection.userId;
        const bool arrived = std::any_of(room.members.begin(), room.members.end(), [&](const Connection* m) { return m->userId == user; });
        held += arrived ? 0 : 1;
    }
    // With maxPlayers 4, two members and two expected users not yet arrived, a stranger is refused
    // as 2 + 2 is not below 4, while either expected user gets in.
    return expected || room.members.size() + held < room.maxPlayers;
}

void RoomServer::JoinRoom(Connection& connection, const Wire::JoinRoom& join)
{
    if (connection.room != nullptr)
        return SendTo(connection, Wire::JoinFailed{Wire::kInvalidOperation, false, false});
    for (const std::unique_ptr<Room>& room : m_Rooms)
        if (room->name == join.name)
        {
            // Tested apart from HasSeatFor, which also refuses closed rooms, so that the client
            // gets the code for closed and not the one for full. Visibility is not asked: a hidden
            // room can be joined by name.
            if (!room->open)
                return SendTo(connection, Wire::JoinFailed{Wire::kGameClosed, false, false});
            if (!HasSeatFor(*room, connection))
                return SendTo(connection, Wire::JoinFailed{Wire::kGameFull, false, false});
            Enter(connection, *room);
            return TellRoomCount();
        }
    SendTo(connection, Wire::JoinFailed{Wire::kGameDoesNotExist, false, false});
}

// Enters the first room that fits, in order of creation, so older rooms fill up before newer ones.
void RoomServer::JoinRandom(Connection& connection, const Wire::JoinRandom& join)
{
    if (connection.room != nullptr)
        return SendTo(connection, Wire::JoinFailed{Wire::kInvalidOperation, true, false});
    // The filter text counts only for lobby type 2; for other types it is ignored, even if it
    // would not parse.
    std::optional<LobbyFilter> filter = LobbyFilter::Parse(join.lobbyType == 2 ? join.filter : std::string());
    if (!filter)
    {
        Log("connection " + std::to_string(connection.id) + ": lobby filter refused: " + join.filter);
        return SendTo(connection, Wire::JoinFailed{Wire::kInvalidOperation, true, false});
    }
    for (const std::unique_ptr<Room>& room : m_Rooms)
    {
        if (!room->visible || room->lobby != join.lobby || room->lobbyType != join.lobbyType || !HasSeatFor(*room, connection))
            continue;
        // Compares with the room's size, not with the players present; 0 accepts any size. A room
        // created with 0 is found here under kMaxPlayers.
        if (join.expectedPlayers != 0 && room->maxPlayers != join.expectedPlayers)
            continue;
        if (!filter->Matches(room->properties, room->lobbyKeys))
            continue;
        Enter(connection, *room);
        return TellRoomCount();
    }
    SendTo(connection, Wire::JoinFailed{Wire::kNoMatchFound, true, false});
}

// Puts the connection into the room. Callers have already made sure that it is in no other room.
void RoomServer::Enter(Connection& connection, Room& room)
{
    connection.room = &room;
    connection.actor = room.nextActor++;
    // Player properties belong to one stay in a room, so those from an earlier room are cleared
    // before EntryOf shows them to anyone.
    connection.properties = PropertyTable();
    if (room.members.empty())
        room.master = connection.actor;
    // Sent before the newcomer is added, so it gets no notice of itself; it finds itself in the
    // player list of Joined instead.
    SendToRoom(room, Wire::PlayerEntered{EntryOf(connection)}, nullptr);
    room.members.push_back(&connection);

    Wire::Joined joined;
    joined.room = room.name;
    joined.actor = connection.actor;
    joined.master = room.master;
    joined.visible = room.visible;
    joined.maxPlayers = room.maxPlayers;
    joined.properties = room.properties;
    for (const Connection* member : room.members)
        joined.players.push_back(EntryOf(*member));
    joined.views = room.views;
    SendTo(connection, joined);
}

// Takes the connection out of its room, if it has one, and tells those who remain. It sends the
// leaver nothing, so it serves both LeaveRoom and Close.
void RoomServer::Leave(Connection& connection)
{
    Room* room = connection.room;
    if (room == nullptr)
        return;
    connection.room = nullptr;
    room->members.erase(std::remove(room->members.begin(), room->members.end(), &connection), room->members.end());
    // Kept before it is zeroed: the views, the master test and PlayerLeft below still need the old
    // number.
    const int32_t actor = connection.actor;
    connection.actor = 0;
    if (room->members.empty())
    {
        // Rooms are not kept empty: every room this game makes has no time to live.
        m_Rooms.erase(std::remove_if(m_Rooms.begin(), m_Rooms.end(), [room](const std::unique_ptr<Room>& r) { return r.get() == room; }),
                      m_Rooms.end());
        // The room is destroyed at this point and the local pointer dangles, so nothing below may
        // run.
        return;
    }
    // A leaving player's views go with it.
    std::vector<int32_t> gone;
    // The ids are gathered before the erase, since the messages that need them go out afterwards.
    for (const Wire::ViewEntry& view : room->views)
        if (view.owner == actor)
            gone.push_back(view.viewId);
    room->views.erase(std::remove_if(room->views.begin(), room->views.end(), [actor](const Wire::ViewEntry& v) { return v.owner == actor; }),
                      room->views.end());
    // The longest present member takes over. If actors 1, 2 and 3 are in and 1 leaves, 2 becomes
    // master; if 4 then joins and 2 leaves, it is 3.
    if (room->master == actor)
        room->master = room->members.front()->actor;
    for (int32_t viewId : gone)
        SendToRoom(*room, Wire::Destroyed{viewId}, nullptr);
    // Sent after the views are gone, and with the master as it now stands, whether or not it
    // changed.
    SendToRoom(*room, Wire::PlayerLeft{actor, room->master}, nullptr);
}
} // namespace RealtimeServer
