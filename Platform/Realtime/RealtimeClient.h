#pragma once
// The realtime service's client as the online game uses it: a connection to the room
// server under a user id, typed lobbies and rooms (random join with a filter, create, join
// by name, leave), room and player property tables, networked views with their owners,
// remote calls, the server's 32-bit millisecond clock and private messages to other users.
// Everything runs on the owner's thread: Service, once a frame, reads what arrived and
// hands it to the listeners, which are told in the order they were added.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Realtime/PropertyTable.h"
#include "Platform/Realtime/RealtimeLink.h"
#include "Platform/Realtime/RealtimeWire.h"

namespace Realtime
{
enum class ClientState : int32_t
{
    PeerCreated = 0,
    Authenticating = 1,
    Joining = 8,
    Joined = 9,
    Leaving = 10,
    Disconnecting = 12,
    Disconnected = 14,
    ConnectedToMasterServer = 15,
};

constexpr uint8_t kAuthenticationNone = 255;
constexpr uint8_t kDefaultLobbyType = 0;
constexpr uint8_t kSqlLobbyType = 2;

struct Player
{
    int32_t actor = 0;
    std::string userId;
    std::string nickname;
    PropertyTable properties;
};

struct Room
{
    std::string name;
    bool visible = true;
    uint8_t maxPlayers = 0;
    int32_t master = 0;
    PropertyTable properties;
    std::vector<Player> players;

    int32_t PlayerCount() const { return static_cast<int32_t>(players.size()); }
    const Player* Find(int32_t actor) const;
};

struct View
{
    int32_t id = 0;
    int32_t owner = 0;
    std::string prefab;
};

struct RoomOptions
{
    bool visible = true;
    bool open = true;
    uint8_t maxPlayers = 0;
    int32_t playerTtl = 0;
    int32_t emptyRoomTtl = 0;
    PropertyTable properties;
    std::vector<std::string> lobbyKeys;
};

struct Lobby
{
    std::string name;
    uint8_t type = kDefaultLobbyType;
};

struct RemoteCallInfo
{
    // The sending player's actor number and the server's clock when it passed the call on.
    int32_t sender = 0;
    uint32_t sentServerTime = 0;
    int32_t viewId = 0;
    uint8_t argumentCount = 0;
    const Bytes* arguments = nullptr;
};

// The notifications; each has an empty default.
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected() {}
    virtual void OnJoinRandomFailed(int16_t code) { (void)code; }
    virtual void OnJoinRoomFailed(int16_t code) { (void)code; }
    virtual void OnCreateRoomFailed(int16_t code) { (void)code; }
    virtual void OnJoinedRoom() {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEntered(const Player& player) { (void)player; }
    virtual void OnPlayerLeft(const Player& player) { (void)player; }
    virtual void OnMasterClientSwitched(const Player& master) { (void)master; }
    virtual void OnPlayerPropertiesChanged(const Player& player, const PropertyTable& changes) { (void)player, (void)changes; }
    virtual void OnRoomPropertiesChanged(const PropertyTable& changes) { (void)changes; }
    virtual void OnRoomCountChanged(int32_t count) { (void)count; }
    virtual void OnViewCreated(const View& view) { (void)view; }
    virtual void OnViewDestroyed(int32_t viewId) { (void)viewId; }
    virtual void OnPrivateMessage(const std::string& sender, const Bytes& body) { (void)sender, (void)body; }
    virtual void OnFriendStatus(const std::string& user, int32_t status) { (void)user, (void)status; }
};

class Client
{
public:
    // The client's own clock in milliseconds, from which it runs the server's clock on
    // between the frames that carry it.
    using LocalClock = std::function<uint32_t()>;
    using RemoteCallHandler = std::function<void(const RemoteCallInfo&)>;

    explicit Client(LocalClock clock);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Connection.
    void SetAuthentication(uint8_t type, std::string userId);
    const std::string& UserId() const { return m_UserId; }
    void SetNickname(std::string nickname) { m_Nickname = std::move(nickname); }
    const std::string& Nickname() const { return m_Nickname; }
    void SetAppVersion(std::string version) { m_AppVersion = std::move(version); }
    // Connects over the link under the region's name; false (nothing sent) unless
    // disconnected.
    bool Connect(std::shared_ptr<Link> link, std::string region);
    void Disconnect();
    ClientState State() const { return m_State; }
    bool IsConnected() const;
    bool IsConnectedAndReady() const;
    bool InRoom() const { return m_State == ClientState::Joined; }
    bool IsOnMasterServer() const { return m_State == ClientState::ConnectedToMasterServer; }
    // The connected region; empty when not connected.
    std::string Region() const { return IsConnected() ? m_Region : std::string(); }
    int32_t RoomCount() const { return m_RoomCount; }
    // The text of the last refusal of the server, or empty.
    const std::string& RefusedReason() const { return m_RefusedReason; }

    // Rooms: each tells whether the request was sent (on the master server only).
    bool JoinRandomRoom(const Lobby& lobby, uint8_t expectedPlayers, uint8_t matchingMode, std::string filter);
    bool CreateRoom(std::string name, const RoomOptions& options, const Lobby* lobby, std::vector<std::string> expectedUsers);
    bool JoinRoom(std::string name);
    bool LeaveRoom(bool becomeInactive);
    const Room* CurrentRoom() const { return InRoom() ? &m_Room : nullptr; }
    const Player* LocalPlayer() const;
    int32_t LocalActor() const { return m_LocalActor; }
    bool IsMasterClient() const { return InRoom() && m_Room.master == m_LocalActor; }
    // Merged into the current room's or the local player's table; false outside a room.
    bool SetRoomProperties(const PropertyTable& changes);
    bool SetLocalPlayerProperties(const PropertyTable& changes);

    // Networked views: a new view of the local player (its id at once), destroyed for all.
    int32_t Instantiate(std::string prefab, uint8_t group);
    bool DestroyView(int32_t viewId);
    const std::vector<View>& Views() const { return m_Views; }
    const View* FindView(int32_t viewId) const;
    // Owned by the local player, or without an owner in the room while this client is master.
    bool IsMine(int32_t viewId) const;

    // Remote calls of a method on a view.
    void RegisterRemoteCall(std::string method, RemoteCallHandler handler);
    bool RemoteCall(int32_t viewId, const std::string& method, Wire::Target target, uint8_t argumentCount, Bytes arguments);

    // The server's clock: whole milliseconds that wrap at 2^32, and seconds read unsigned.
    int32_t ServerTimestamp() const;
    double ServerTime() const { return static_cast<uint32_t>(ServerTimestamp()) / 1000.0; }

    // Private messages and friends' presence.
    bool SendPrivateMessage(std::string user, Bytes body);
    bool AddFriends(std::vector<std::string> ids);
    bool RemoveFriends(std::vector<std::string> ids);

    // Test support: sets the server's clock (a loopback server on a manual clock only).
    void RequestServerClock(uint32_t milliseconds);

    // Reads every frame that arrived and tells the listeners.
    void Service();

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

private:
    template<typename M> void Send(const M& message);
    void Handle(const Bytes& frame);
    void EnterRoom(Wire::Joined joined);
    void ClearRoom();
    Player ToPlayer(const Wire::PlayerEntry& entry) const;
    template<typename Call> void Tell(Call&& call);

    LocalClock m_Clock;
    std::shared_ptr<Link> m_Link;
    ClientState m_State = ClientState::PeerCreated;
    uint8_t m_AuthType = kAuthenticationNone;
    std::string m_UserId;
    std::string m_Nickname;
    std::string m_AppVersion;
    std::string m_Region;
    std::string m_RefusedReason;
    int32_t m_RoomCount = 0;
    Room m_Room;
    int32_t m_LocalActor = 0;
    int32_t m_NextViewNumber = 1;
    std::vector<View> m_Views;
    std::map<std::string, RemoteCallHandler> m_RemoteCalls;
    // The last server clock received and the local clock when it was.
    uint32_t m_ServerTimeBase = 0;
    uint32_t m_LocalTimeAtBase = 0;
    std::vector<Listener*> m_Listeners;
};
} // namespace Realtime
