#pragma once
// Test support: a room server on a manual clock in the test's own process with clients
// joined to it over loopback links, on one fake local clock the test moves. Settle passes
// frames back and forth a fixed number of rounds, more than any chain of answers takes, so
// it never waits on anything.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Realtime/RealtimeClient.h"
#include "Tools/RealtimeServer/RoomServer.h"

namespace RealtimeServer
{
// Records the notifications of one client as lines.
class RecordingListener : public Realtime::Listener
{
public:
    explicit RecordingListener(Realtime::Client& client) : m_Client(client) { client.AddListener(this); }
    ~RecordingListener() override { m_Client.RemoveListener(this); }

    void OnConnectedToMaster() override { lines.push_back("connected"); }
    void OnDisconnected() override { lines.push_back("disconnected"); }
    void OnJoinRandomFailed(int16_t code) override { lines.push_back("random failed " + std::to_string(code)); }
    void OnJoinRoomFailed(int16_t code) override { lines.push_back("join failed " + std::to_string(code)); }
    void OnCreateRoomFailed(int16_t code) override { lines.push_back("create failed " + std::to_string(code)); }
    void OnJoinedRoom() override { lines.push_back("joined " + m_Client.CurrentRoom()->name); }
    void OnLeftRoom() override { lines.push_back("left"); }
    void OnPlayerEntered(const Realtime::Player& player) override { lines.push_back("entered " + player.nickname); }
    void OnPlayerLeft(const Realtime::Player& player) override { lines.push_back("player left " + player.nickname); }
    void OnMasterClientSwitched(const Realtime::Player& master) override { lines.push_back("master " + master.nickname); }
    void OnPlayerPropertiesChanged(const Realtime::Player& player, const Realtime::PropertyTable& changes) override
    {
        lines.push_back("player properties " + player.nickname + " " + std::to_string(changes.Count()));
    }
    void OnRoomPropertiesChanged(const Realtime::PropertyTable& changes) override { lines.push_back("room properties " + std::to_string(changes.Count())); }
    void OnViewCreated(const Realtime::View& view) override { lines.push_back("view " + std::to_string(view.id)); }
    void OnViewDestroyed(int32_t viewId) override { lines.push_back("view gone " + std::to_string(viewId)); }
    void OnPrivateMessage(const std::string& sender, const Realtime::Bytes& body) override
    {
        lines.push_back("message from " + sender + " " + std::string(body.begin(), body.end()));
    }
    void OnFriendStatus(const std::string& user, int32_t status) override { lines.push_back("status " + user + " " + std::to_string(status)); }

    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;

private:
    Realtime::Client& m_Client;
};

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
