// Frames of any bytes to a greeted connection of the room server: each is answered or
// refused, never a crash.
//
// The input's first byte chooses the connection: bit 0 greets it as a chat connection,
// bit 1 (room connections) has it make a room first. The rest is frames, each a 16-bit
// little-endian length and that many bytes (fewer when the input ends first).

#include <cstddef>
#include <cstdint>
#include <string>

#include "Tools/RealtimeServer/RoomServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Wire = Realtime::Wire;
    if (size == 0)
        return 0;
    RealtimeServer::RoomServer server(RealtimeServer::RoomServer::ClockMode::Manual);
    server.SetLog([](const std::string&) {});
    auto [peer, serverEnd] = Realtime::MakeLoopbackLinks();
    server.Accept(serverEnd);
    // A friend on both kinds of connection, so presence and private messages have a target.
    auto [friendPeer, friendEnd] = Realtime::MakeLoopbackLinks();
    server.Accept(friendEnd);
    const bool chat = (data[0] & 1) != 0;
    if (chat)
    {
        Wire::ChatHello hello;
        hello.userId = "FUZZFUZZFUZZ";
        peer->Send(Wire::ClientFrame(hello));
        Wire::ChatHello other;
        other.userId = "FRIENDFRIEND";
        friendPeer->Send(Wire::ClientFrame(other));
        friendPeer->Send(Wire::ClientFrame(Wire::SetFriends{true, {"FUZZFUZZFUZZ"}}));
    }
    else
    {
        Wire::Hello hello;
        hello.userId = "FUZZFUZZFUZZ";
        peer->Send(Wire::ClientFrame(hello));
        Wire::Hello other;
        other.userId = "FRIENDFRIEND";
        friendPeer->Send(Wire::ClientFrame(other));
        if ((data[0] & 2) != 0)
        {
            Wire::CreateRoom create;
            create.maxPlayers = 2;
            create.name = "FuzzRoom";
            peer->Send(Wire::ClientFrame(create));
            friendPeer->Send(Wire::ClientFrame(Wire::JoinRoom{"FuzzRoom"}));
        }
    }
    server.Pump();
    for (size_t at = 1; at < size;)
    {
        size_t length = data[at];
        if (at + 1 < size)
            length |= size_t(data[at + 1]) << 8;
        at += 2;
        const size_t end = at + length < size ? at + length : size;
        peer->Send(Realtime::Bytes(data + (at < size ? at : size), data + end));
        at = end;
    }
    server.Pump();
    Realtime::Bytes frame;
    while (peer->Receive(frame))
    {
    }
    while (friendPeer->Receive(frame))
    {
    }
    return 0;
}
