#pragma once
// The realtime service's messages between a client and the room server. A frame is one
// message: a kind byte, on frames from the server the server's 32-bit millisecond clock
// (little endian), then the message's fields in order. Integers are little endian; a text
// or byte run is a 32-bit length and its bytes; a list a 32-bit count and its items; a
// property table a count and, per entry, key, type byte and value. Every message declares
// its fields once (Fields), for the writer and the checked reader alike; the reader refuses
// lengths and counts beyond the limits below or beyond the bytes there are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Realtime/PropertyTable.h"

namespace Realtime::Wire
{
constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxFilterBytes = 256;
constexpr size_t kMaxProperties = 64;
constexpr size_t kMaxValueBytes = 16 * 1024;
constexpr size_t kMaxArguments = 32;
constexpr size_t kMaxArgumentBytes = 16 * 1024;
constexpr size_t kMaxFriendIds = 1024;
constexpr size_t kMaxMessageBytes = 4 * 1024;
constexpr size_t kMaxPlayers = 16;
constexpr size_t kMaxViews = 256;
constexpr size_t kMaxFrameBytes = 256 * 1024;
// A chat connection's channels, in all and per call.
constexpr size_t kMaxChannels = 32;
constexpr size_t kMaxStatusBytes = 256;

enum class Kind : uint8_t
{
    // Client to server.
    Hello = 1,
    CreateRoom,
    JoinRoom,
    JoinRandom,
    LeaveRoom,
    SetRoomProperties,
    SetPlayerProperties,
    RemoteCall,
    Instantiate,
    Destroy,
    SetFriends,
    PrivateMessage,
    SetClock,
    // A chat connection's: its greeting, then channels and its own presence.
    ChatHello,
    Subscribe,
    Unsubscribe,
    Publish,
    SetStatus,
    // Server to client.
    Welcome = 64,
    Refused,
    Joined,
    JoinFailed,
    Left,
    PlayerEntered,
    PlayerLeft,
    RoomPropertiesChanged,
    PlayerPropertiesChanged,
    RemoteCallDelivered,
    Instantiated,
    Destroyed,
    RoomCount,
    PrivateMessageDelivered,
    FriendStatus,
    // Carries only the server's clock (after the clock was set).
    Clock,
    // To chat connections.
    Subscribed,
    ChannelMessage,
    StatusChanged,
};

// Whether a client may send the kind; whether the server does.
bool IsClientKind(uint8_t kind);
bool IsServerKind(uint8_t kind);

// The remote-call targets.
enum class Target : uint8_t
{
    // Every client, the sender's own copy run at once inside the call.
    All = 0,
    Others = 1,
    // Every client the server's order, the sender included.
    AllViaServer = 2,
};

// The join failures.
constexpr int16_t kNoMatchFound = 32760;
constexpr int16_t kGameDoesNotExist = 32758;
constexpr int16_t kGameFull = 32765;
constexpr int16_t kGameClosed = 32764;
constexpr int16_t kGameIdAlreadyExists = 32766;
constexpr int16_t kInvalidOperation = -2;

struct Hello
{
    static constexpr Kind kKind = Kind::Hello;
    // 255: the client chose its user id itself.
    uint8_t authType = 255;
    std::string userId;
    std::string nickname;
    std::string appVersion;
    template<typename A> void Fields(A& a) { a(authType), a(userId, kMaxNameBytes), a(nickname, kMaxNameBytes), a(appVersion, kMaxNameBytes); }
};

struct CreateRoom
{
    static constexpr Kind kKind = Kind::CreateRoom;
    std::string name;
    bool visible = true;
    bool open = true;
    uint8_t maxPlayers = 0;
    int32_t playerTtl = 0;
    int32_t emptyRoomTtl = 0;
    PropertyTable properties;
    std::vector<std::string> lobbyKeys;
    std::string lobby;
    uint8_t lobbyType = 0;
    std::vector<std::string> expectedUsers;
    template<typename A> void Fields(A& a)
    {
        a(name, kMaxNameBytes), a(visible), a(open), a(maxPlayers), a(playerTtl), a(emptyRoomTtl), a(properties);
        a(lobbyKeys, kMaxProperties, kMaxNameBytes), a(lobby, kMaxNameBytes), a(lobbyType), a(expectedUsers, kMaxPlayers, kMaxNameBytes);
    }
};

struct JoinRoom
{
    static constexpr Kind kKind = Kind::JoinRoom;
    std::string name;
    template<typename A> void Fields(A& a) { a(name, kMaxNameBytes); }
};

struct JoinRandom
{
    static constexpr Kind kKind = Kind::JoinRandom;
    std::string lobby;
    uint8_t lobbyType = 0;
    uint8_t expectedPlayers = 0;
    uint8_t matchingMode = 0;
    std::string filter;
    template<typename A> void Fields(A& a) { a(lobby, kMaxNameBytes), a(lobbyType), a(expectedPlayers), a(matchingMode), a(filter, kMaxFilterBytes); }
};

struct LeaveRoom
{
    static constexpr Kind kKind = Kind::LeaveRoom;
    bool becomeInactive = false;
    template<typename A> void Fields(A& a) { a(becomeInactive); }
};

struct SetRoomProperties
{
    static constexpr Kind kKind = Kind::SetRoomProperties;
    PropertyTable changes;
    template<typename A> void Fields(A& a) { a(changes); }
};

// Always the sender's own properties: the message names no player.
struct SetPlayerProperties
{
    static constexpr Kind kKind = Kind::SetPlayerProperties;
    PropertyTable changes;
    template<typename A> void Fields(A& a) { a(changes); }
};

struct RemoteCall
{
    static constexpr Kind kKind = Kind::RemoteCall;
    int32_t viewId = 0;
    uint8_t target = 0;
    std::string method;
    uint8_t argumentCount = 0;
    Bytes arguments;
    template<typename A> void Fields(A& a) { a(viewId), a(target), a(method, kMaxNameBytes), a(argumentCount), a(arguments, kMaxArgumentBytes); }
};

struct Instantiate
{
    static constexpr Kind kKind = Kind::Instantiate;
    // The sender's actor number times 1000 and its running number of the view.
    int32_t viewId = 0;
    std::string prefab;
    uint8_t group = 0;
    template<typename A> void Fields(A& a) { a(viewId), a(prefab, kMaxNameBytes), a(group); }
};

struct Destroy
{
    static constexpr Kind kKind = Kind::Destroy;
    int32_t viewId = 0;
    template<typename A> void Fields(A& a) { a(viewId); }
};

struct SetFriends
{
    static constexpr Kind kKind = Kind::SetFriends;
    bool add = true;
    std::vector<std::string> ids;
    template<typename A> void Fields(A& a) { a(add), a(ids, kMaxFriendIds, kMaxNameBytes); }
};

struct PrivateMessage
{
    static constexpr Kind kKind = Kind::PrivateMessage;
    std::string target;
    Bytes body;
    template<typename A> void Fields(A& a) { a(target, kMaxNameBytes), a(body, kMaxMessageBytes); }
};

// Sets the server's clock; taken only from a loopback peer of a server on a manual clock.
struct SetClock
{
    static constexpr Kind kKind = Kind::SetClock;
    uint32_t milliseconds = 0;
    template<typename A> void Fields(A& a) { a(milliseconds); }
};

struct Welcome
{
    static constexpr Kind kKind = Kind::Welcome;
    int32_t roomCount = 0;
    template<typename A> void Fields(A& a) { a(roomCount); }
};

struct Refused
{
    static constexpr Kind kKind = Kind::Refused;
    std::string reason;
    template<typename A> void Fields(A& a) { a(reason, kMaxMessageBytes); }
};

struct PlayerEntry
{
    int32_t actor = 0;
    std::string userId;
    std::string nickname;
    PropertyTable properties;
    template<typename A> void Fields(A& a) { a(actor), a(userId, kMaxNameBytes), a(nickname, kMaxNameBytes), a(properties); }
};

struct ViewEntry
{
    int32_t viewId = 0;
    int32_t owner = 0;
    std::string prefab;
    template<typename A> void Fields(A& a) { a(viewId), a(owner), a(prefab, kMaxNameBytes); }
};

struct Joined
{
    static constexpr Kind kKind = Kind::Joined;
    std::string room;
    int32_t actor = 0;
    int32_t master = 0;
    bool visible = true;
    uint8_t maxPlayers = 0;
    PropertyTable properties;
    std::vector<PlayerEntry> players;
    std::vector<ViewEntry> views;
    template<typename A> void Fields(A& a)
    {
        a(room, kMaxNameBytes), a(actor), a(master), a(visible), a(maxPlayers), a(properties), a(players, kMaxPlayers), a(views, kMaxViews);
    }
};

struct JoinFailed
{
    static constexpr Kind kKind = Kind::JoinFailed;
    int16_t code = 0;
    bool random = false;
    bool create = false;
    template<typename A> void Fields(A& a) { a(code), a(random), a(create); }
};

struct Left
{
    static constexpr Kind kKind = Kind::Left;
    template<typename A> void Fields(A&) {}
};

struct PlayerEntered
{
    static constexpr Kind kKind = Kind::PlayerEntered;
    PlayerEntry player;
    template<typename A> void Fields(A& a) { a(player); }
};

struct PlayerLeft
{
    static constexpr Kind kKind = Kind::PlayerLeft;
    int32_t actor = 0;
    int32_t master = 0;
    template<typename A> void Fields(A& a) { a(actor), a(master); }
};

struct RoomPropertiesChanged
{
    static constexpr Kind kKind = Kind::RoomPropertiesChanged;
    PropertyTable changes;
    template<typename A> void Fields(A& a) { a(changes); }
};

struct PlayerPropertiesChanged
{
    static constexpr Kind kKind = Kind::PlayerPropertiesChanged;
    int32_t actor = 0;
    PropertyTable changes;
    template<typename A> void Fields(A& a) { a(actor), a(changes); }
};

// The sender is the server's record of the connection, its time the server's clock.
struct RemoteCallDelivered
{
    static constexpr Kind kKind = Kind::RemoteCallDelivered;
    int32_t sender = 0;
    uint32_t sentTime = 0;
    int32_t viewId = 0;
    std::string method;
    uint8_t argumentCount = 0;
    Bytes arguments;
    template<typename A> void Fields(A& a)
    {
        a(sender), a(sentTime), a(viewId), a(method, kMaxNameBytes), a(argumentCount), a(arguments, kMaxArgumentBytes);
    }
};

struct Instantiated
{
    static constexpr Kind kKind = Kind::Instantiated;
    ViewEntry view;
    template<typename A> void Fields(A& a) { a(view); }
};

struct Destroyed
{
    static constexpr Kind kKind = Kind::Destroyed;
    int32_t viewId = 0;
    template<typename A> void Fields(A& a) { a(viewId); }
};

struct RoomCount
{
    static constexpr Kind kKind = Kind::RoomCount;
    int32_t count = 0;
    template<typename A> void Fields(A& a) { a(count); }
};

struct PrivateMessageDelivered
{
    static constexpr Kind kKind = Kind::PrivateMessageDelivered;
    std::string sender;
    Bytes body;
    template<typename A> void Fields(A& a) { a(sender, kMaxNameBytes), a(body, kMaxMessageBytes); }
};

// 0 offline, 2 online.
struct FriendStatus
{
    static constexpr Kind kKind = Kind::FriendStatus;
    std::string user;
    int32_t status = 0;
    template<typename A> void Fields(A& a) { a(user, kMaxNameBytes), a(status); }
};

struct Clock
{
    static constexpr Kind kKind = Kind::Clock;
    template<typename A> void Fields(A&) {}
};

// A chat connection's greeting: answered by Welcome or Refused. On a chat connection only
// the chat kinds, SetFriends and PrivateMessage are taken, and they reach chat connections.
struct ChatHello
{
    static constexpr Kind kKind = Kind::ChatHello;
    uint8_t authType = 255;
    std::string userId;
    std::string nickname;
    std::string appVersion;
    template<typename A> void Fields(A& a) { a(authType), a(userId, kMaxNameBytes), a(nickname, kMaxNameBytes), a(appVersion, kMaxNameBytes); }
};

struct Subscribe
{
    static constexpr Kind kKind = Kind::Subscribe;
    std::vector<std::string> channels;
    template<typename A> void Fields(A& a) { a(channels, kMaxChannels, kMaxNameBytes); }
};

struct Unsubscribe
{
    static constexpr Kind kKind = Kind::Unsubscribe;
    std::vector<std::string> channels;
    template<typename A> void Fields(A& a) { a(channels, kMaxChannels, kMaxNameBytes); }
};

// To every subscriber of a channel the sender is subscribed to, the sender included.
struct Publish
{
    static constexpr Kind kKind = Kind::Publish;
    std::string channel;
    Bytes body;
    template<typename A> void Fields(A& a) { a(channel, kMaxNameBytes), a(body, kMaxMessageBytes); }
};

// The chat presence states a client sets for itself; friends see an invisible one offline.
enum ChatStatus : int32_t
{
    kChatOffline = 0,
    kChatInvisible = 1,
    kChatOnline = 2,
    kChatAway = 3,
    kChatDoNotDisturb = 4,
    kChatLookingForGroup = 5,
    kChatPlaying = 6,
};

struct SetStatus
{
    static constexpr Kind kKind = Kind::SetStatus;
    int32_t status = kChatOnline;
    std::string message;
    template<typename A> void Fields(A& a) { a(status), a(message, kMaxStatusBytes); }
};

// The channels a Subscribe added (those already subscribed are named again).
struct Subscribed
{
    static constexpr Kind kKind = Kind::Subscribed;
    std::vector<std::string> channels;
    template<typename A> void Fields(A& a) { a(channels, kMaxChannels, kMaxNameBytes); }
};

struct ChannelMessage
{
    static constexpr Kind kKind = Kind::ChannelMessage;
    std::string channel;
    std::string sender;
    Bytes body;
    template<typename A> void Fields(A& a) { a(channel, kMaxNameBytes), a(sender, kMaxNameBytes), a(body, kMaxMessageBytes); }
};

// A friend's chat presence as others may see it.
struct StatusChanged
{
    static constexpr Kind kKind = Kind::StatusChanged;
    std::string user;
    int32_t status = kChatOffline;
    std::string message;
    template<typename A> void Fields(A& a) { a(user, kMaxNameBytes), a(status), a(message, kMaxStatusBytes); }
};

class Writer
{
public:
    void operator()(uint8_t value) { m_Bytes.push_back(value); }
    void operator()(bool value) { m_Bytes.push_back(value ? 1 : 0); }
    void operator()(int16_t value) { Little(static_cast<uint16_t>(value), 2); }
    void operator()(int32_t value) { Little(static_cast<uint32_t>(value), 4); }
    void operator()(uint32_t value) { Little(value, 4); }
    void operator()(float value);
    void operator()(const std::string& text, size_t limit);
    void operator()(const Bytes& bytes, size_t limit);
    void operator()(const std::vector<std::string>& texts, size_t countLimit, size_t textLimit);
    void operator()(const PropertyTable& table);
    template<typename T> void operator()(const std::vector<T>& items, size_t)
    {
        (*this)(static_cast<uint32_t>(items.size()));
        for (const T& item : items)
            (*this)(item);
    }
    template<typename T> void operator()(const T& record) requires requires(T& t, Writer& w) { t.Fields(w); }
    {
        const_cast<T&>(record).Fields(*this);
    }
    Bytes Take() { return std::move(m_Bytes); }

private:
    void Little(uint32_t value, int bytes);
    Bytes m_Bytes;
};

// Reads fields from a frame; the first misfit (too few bytes, a length or count beyond its
// limit, an unknown value type) fails the reader for good and every later read gives zero.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    void operator()(uint8_t& value);
    void operator()(bool& value);
    void operator()(int16_t& value);
    void operator()(int32_t& value);
    void operator()(uint32_t& value);
    void operator()(float& value);
    void operator()(std::string& text, size_t limit);
    void operator()(Bytes& bytes, size_t limit);
    void operator()(std::vector<std::string>& texts, size_t countLimit, size_t textLimit);
    void operator()(PropertyTable& table);
    template<typename T> void operator()(std::vector<T>& items, size_t limit)
    {
        uint32_t count = 0;
        (*this)(count);
        if (count > limit || count > Remaining())
            return Fail();
        items.resize(count);
        for (T& item : items)
            (*this)(item);
    }
    template<typename T> void operator()(T& record) requires requires(T& t, Reader& r) { t.Fields(r); }
    {
        record.Fields(*this);
    }

    bool Failed() const { return m_Failed; }
    size_t Remaining() const { return m_Size - m_Offset; }

private:
    bool Take(size_t count, const uint8_t*& bytes);
    uint32_t Little(int bytes);
    void Fail() { m_Failed = true; }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Offset = 0;
    bool m_Failed = false;
};

// A frame of the message: its kind, the server's clock when the server sends it, its fields.
template<typename M> Bytes ClientFrame(const M& message)
{
    Writer writer;
    writer(static_cast<uint8_t>(M::kKind));
    writer(message);
    return writer.Take();
}
template<typename M> Bytes ServerFrame(const M& message, uint32_t serverTime)
{
    Writer writer;
    writer(static_cast<uint8_t>(M::kKind));
    writer(serverTime);
    writer(message);
    return writer.Take();
}

// The message of a frame's body (after its kind and clock): none when it does not parse
// whole.
template<typename M> std::optional<M> Parse(Reader& reader)
{
    M message;
    reader(message);
    if (reader.Failed() || reader.Remaining() != 0)
        return std::nullopt;
    return message;
}
} // namespace Realtime::Wire
