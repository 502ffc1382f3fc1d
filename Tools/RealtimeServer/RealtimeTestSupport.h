#pragma once
// Test support: a room server on a manual clock in the test's own process with clients
// joined to it over loopback links, on one fake local clock the test moves. Settle passes
// frames back and forth a fixed number of rounds, more than any chain of answers takes, so
// it never waits on anything.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Realtime/RealtimeClient.h"
#include "Tools/RealtimeServer/RoomServer.h"

namespace RealtimeServer
{
class LoopbackRealtime
{
public:
    LoopbackRealtime() : server(RoomServer::ClockMode::Manual)
    {
        server.SetLog([this](const std::string& line) { log.push_back(line); });
    }

    // A client with the user id, connected (the greeting not yet answered: Settle).
    Realtime::Client& AddClient(const std::string& userId, const std::string& nickname = std::string())
    {
        clients.push_back(std::make_unique<Realtime::Client>([this] { return localMilliseconds; }));
        Realtime::Client& client = *clients.back();
        client.SetAuthentication(Realtime::kAuthenticationNone, userId);
        client.SetNickname(nickname.empty() ? userId : nickname);
        Connect(client);
        return client;
    }
    // Connects the client over a new link.
    void Connect(Realtime::Client& client)
    {
        auto [clientEnd, serverEnd] = Realtime::MakeLoopbackLinks();
        server.Accept(serverEnd);
        client.Connect(clientEnd, "loopback");
    }
    // A raw link to the server, for frames no client would send.
    std::shared_ptr<Realtime::Link> AddRawLink()
    {
        auto [peerEnd, serverEnd] = Realtime::MakeLoopbackLinks();
        server.Accept(serverEnd);
        return peerEnd;
    }

    void Settle(int rounds = 6)
    {
        for (int round = 0; round < rounds; ++round)
        {
            server.Pump();
            for (const std::unique_ptr<Realtime::Client>& client : clients)
                client->Service();
        }
    }

    // Sets the server's clock and tells the clients.
    void SetServerClock(uint32_t milliseconds)
    {
        server.SetClock(milliseconds);
        if (!clients.empty())
            clients.front()->RequestServerClock(milliseconds);
        Settle();
    }

    RoomServer server;
    std::vector<std::unique_ptr<Realtime::Client>> clients;
    uint32_t localMilliseconds = 0;
    std::vector<std::string> log;
};
} // namespace RealtimeServer
