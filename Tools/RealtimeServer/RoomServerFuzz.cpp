// Frames of any bytes to a greeted connection of the room server: each is answered or
// refused, never a crash.

#include <cstddef>
#include <cstdint>

#include "Tools/RealtimeServer/RoomServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Wire = Realtime::Wire;
    RealtimeServer::RoomServer server(RealtimeServer::RoomServer::ClockMode::Manual);
    server.SetLog([](const std::string&) {});
    auto [peer, serverEnd] = Realtime::MakeLoopbackLinks();
    server.Accept(serverEnd);
    Wire::Hello hello;
    hello.userId = "FUZZFUZZFUZZ";
    peer->Send(Wire::ClientFrame(hello));
    Wire::CreateRoom create;
    create.maxPlayers = 2;
    peer->Send(Wire::ClientFrame(create));
    // The input is cut into frames at each zero byte that follows a frame's first byte.
    size_t start = 0;
    for (size_t i = 1; i <= size; ++i)
        if (i == size || data[i] == 0)
        {
            peer->Send(Realtime::Bytes(data + start, data + i));
            start = i;
        }
    server.Pump();
    Realtime::Bytes frame;
    while (peer->Receive(frame))
    {
    }
    return 0;
}
