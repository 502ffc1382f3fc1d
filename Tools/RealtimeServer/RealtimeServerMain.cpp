// nuvro-realtime-server: the room server on one transport host on 127.0.0.1.
//
//   nuvro-realtime-server [--port N] [--clock system|manual]
//
// Port 0 (the default) lets the system pick one. The first line written to standard output
// is "listening 127.0.0.1:PORT". With the manual clock the server's clock moves only when a
// loopback peer sets it. The server runs until it is sent SIGTERM or SIGINT, then closes
// its connections and exits with 0; wrong arguments exit with 2.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "PlatformBindings/Realtime/TransportLinks.h"
#include "Tools/RealtimeServer/RoomServer.h"

namespace
{
volatile std::sig_atomic_t g_StopRequested = 0;

void RequestStop(int)
{
    g_StopRequested = 1;
}

constexpr uint16_t kMaxConnections = 256;
// The longest the loop waits for a datagram before it turns the transport's timers again.
constexpr int kIdleWaitMs = 5;

int Usage()
{
    std::fprintf(stderr, "usage: nuvro-realtime-server [--port N] [--clock system|manual]\n");
    return 2;
}

bool ParsePort(const char* text, uint16_t& port)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value > 65535 || text[0] == '-')
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    uint16_t port = 0;
    RealtimeServer::RoomServer::ClockMode clock = RealtimeServer::RoomServer::ClockMode::System;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--port")
        {
            if (!ParsePort(value, port))
                return Usage();
        }
        else if (option == "--clock" && std::strcmp(value, "manual") == 0)
            clock = RealtimeServer::RoomServer::ClockMode::Manual;
        else if (option == "--clock" && std::strcmp(value, "system") == 0)
            clock = RealtimeServer::RoomServer::ClockMode::System;
        else
            return Usage();
    }

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);

    std::string error;
    std::unique_ptr<Realtime::TransportEndpoint> endpoint = Realtime::TransportEndpoint::Listen("127.0.0.1", port, kMaxConnections, error);
    if (endpoint == nullptr)
    {
        std::fprintf(stderr, "nuvro-realtime-server: %s\n", error.c_str());
        return 1;
    }
    RealtimeServer::RoomServer server(clock);
    std::printf("listening 127.0.0.1:%u\n", static_cast<unsigned>(endpoint->Port()));
    std::fflush(stdout);

    while (g_StopRequested == 0)
    {
        endpoint->Turn();
        for (std::shared_ptr<Realtime::Link>& link : endpoint->TakeAccepted())
            server.Accept(std::move(link));
        server.Pump();
        // Sends what the answers queued at once rather than after the wait.
        endpoint->Turn();
        endpoint->Wait(kIdleWaitMs);
    }
    return 0;
}
