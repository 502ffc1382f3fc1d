#pragma once
// The realtime service's room server, turned by its owner: Pump reads every frame that has
// arrived on every link and answers it. It keeps users bound one to a live connection,
// rooms in typed lobbies with their property tables, players and networked views, and
// passes on remote calls, property changes, private messages and friends' presence.
//
// Every frame from a peer is checked: its kind against the table of client messages, its
// lengths and counts against the wire's limits; the sender's actor number and user id are
// the server's record of the connection, never a field of the message; a player writes
// only its own properties and views; the clock relayed is the server's own.
//
// A chat connection (greeted with ChatHello) is a user's second, separate connection: its
// channels, its own presence state and private messages between chat connections. A frame that
// fails is counted and logged, and a connection that sends kMaxFaults of them is closed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Realtime/PropertyTable.h"
#include "Platform/Realtime/RealtimeLink.h"
#include "Platform/Realtime/RealtimeWire.h"

namespace RealtimeServer
{
class RoomServer
{
public:
    // The system clock, or a clock only SetClock moves (a loopback peer may set it too).
    enum class ClockMode
    {
        System,
        Manual,
    };
    static constexpr int kMaxFaults = 3;

    explicit RoomServer(ClockMode mode);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Takes a new connection; its id.
    int32_t Accept(std::shared_ptr<Realtime::Link> link);
    void Pump();

    void SetClock(uint32_t milliseconds);
    uint32_t Now() const;

    int32_t RoomCount() const { return static_cast<int32_t>(m_Rooms.size()); }
    size_t ConnectionCount() const { return m_Connections.size(); }
    // Frames refused since the start.
    uint64_t FaultCount() const { return m_Faults; }
    // Each log line goes here (standard error when none is set).
    void SetLog(std::function<void(const std::string&)> log) { m_Log = std::move(log); }

private:
    struct Connection;
    struct Room;

    void Handle(Connection& connection, const Realtime::Bytes& frame);
    void Fault(Connection& connection, const std::string& why);
    void Close(Connection& connection);
    template<typename M> void SendTo(Connection& connection, const M& message);
    template<typename M> void SendToRoom(Room& room, const M& message, const Connection* except);

    void Hello(Connection& connection, const Realtime::Wire::Hello& hello);
    void ChatHello(Connection& connection, const Realtime::Wire::ChatHello& hello);
    // Whether the greeting can be taken (else it was refused and the connection closed).
    bool TakeGreeting(Connection& connection, uint8_t authType, const std::string& userId, const std::string& nickname, bool chat);
    void HandleChat(Connection& connection, Realtime::Wire::Kind kind, Realtime::Wire::Reader& reader);
    void SetFriends(Connection& connection, const Realtime::Wire::SetFriends& message);
    void TellChatStatus(const Connection& connection);
    Realtime::Wire::StatusChanged ChatStatusOf(const std::string& userId);
    void CreateRoom(Connection& connection, Realtime::Wire::CreateRoom create);
    void JoinRoom(Connection& connection, const Realtime::Wire::JoinRoom& join);
    void JoinRandom(Connection& connection, const Realtime::Wire::JoinRandom& join);
    void Enter(Connection& connection, Room& room);
    void Leave(Connection& connection);
    bool HasSeatFor(const Room& room, const Connection& connection) const;
    void TellRoomCount();
    void TellPresence(const Connection& connection, int32_t status);
    // The live connection of the user id among the chat or the realtime connections.
    Connection* FindUser(const std::string& userId, bool chat = false);
    Realtime::Wire::PlayerEntry EntryOf(const Connection& connection) const;
    void Log(const std::string& line);

    ClockMode m_Mode;
    uint32_t m_ManualClock = 0;
    int32_t m_NextConnectionId = 1;
    int32_t m_NextRoomNumber = 1;
    uint64_t m_Faults = 0;
    std::vector<std::unique_ptr<Connection>> m_Connections;
    // In the order the rooms were made, which is the order a random join tries them in.
    std::vector<std::unique_ptr<Room>> m_Rooms;
    std::function<void(const std::string&)> m_Log;
};
} // namespace RealtimeServer
