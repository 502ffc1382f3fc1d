#pragma once
// Test support: two players of the online game on one room server in the test's process,
// each with its realtime client and its connection manager, and a sync object made for
// every player view that appears (as the battle's sync objects register themselves). The
// test moves the frames (Settle), the server's clock and the clients' local clock, and
// opens a private room both are in. Each manager carries the battle's requests to the other
// player (TestRoomConnection.h); each player's syncs run the opponent's actions on its own
// recording battle.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Online/MatchmakingSettings.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Online/RecordingBattleOperations.h"
#include "Game/Online/TestRoomConnection.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Tools/RealtimeServer/RealtimeTestSupport.h"

namespace Game::Online
{
// The sync object of one player view.
class TestViewSync : public OnlinePlayerSync
{
public:
    TestViewSync(const Realtime::View& view) : viewId(view.id), owner(view.owner) {}
    bool IsReady() const override { return ready; }
    ScriptRuntime::Ref<System::String> OwnerName() const override { return System::String::New(std::to_string(owner)); }
    int32_t get_Id() const override { return owner; }
    int32_t ViewId() const override { return viewId; }

    int32_t viewId;
    int32_t owner;
    bool ready = false;
};

class TestOnlinePlayer : public Realtime::Listener
{
public:
    TestOnlinePlayer(RealtimeServer::LoopbackRealtime& net, const std::string& userId)
    {
        net.clients.push_back(std::make_unique<Realtime::Client>([&net] { return net.localMilliseconds; }));
        client = net.clients.back().get();
        client->SetNickname(userId);
        manager.SetService(client, [&net](const std::string&) {
            auto [clientEnd, serverEnd] = Realtime::MakeLoopbackLinks();
            net.server.Accept(serverEnd);
            return clientEnd;
        });
        manager.Bind(*client);
        manager.SetBattleOperations(&battle);
        client->AddListener(this);
        this->userId = userId;
    }
    ~TestOnlinePlayer() override
    {
        for (const std::unique_ptr<TestViewSync>& sync : syncs)
            manager.UnregisterPlayerSync(sync.get());
        client->RemoveListener(this);
    }

    void OnJoinedRoom() override
    {
        for (const Realtime::View& view : client->Views())
            AddSync(view);
    }
    void OnViewCreated(const Realtime::View& view) override { AddSync(view); }
    void OnViewDestroyed(int32_t viewId) override
    {
        for (const std::unique_ptr<TestViewSync>& sync : syncs)
            if (sync->viewId == viewId)
                manager.UnregisterPlayerSync(sync.get());
    }
    void OnLeftRoom() override
    {
        for (const std::unique_ptr<TestViewSync>& sync : syncs)
            manager.UnregisterPlayerSync(sync.get());
    }
    void AddSync(const Realtime::View& view)
    {
        if (view.prefab != OnlineConnectionManager::kPlayerPrefab)
            return;
        for (const std::unique_ptr<TestViewSync>& sync : syncs)
            if (sync->viewId == view.id && std::find(manager.PlayerSyncs().begin(), manager.PlayerSyncs().end(), sync.get()) != manager.PlayerSyncs().end())
                return;
        syncs.push_back(std::make_unique<TestViewSync>(view));
        manager.RegisterPlayerSync(syncs.back().get());
    }

    std::string userId;
    Realtime::Client* client;
    // The battle this player's syncs run the opponent's actions on.
    RecordingBattleOperations battle;
    TestRoomConnectionManager manager;
    std::vector<std::unique_ptr<TestViewSync>> syncs;
};

class TestOnlineRoom
{
public:
    TestOnlineRoom()
    {
        first.manager.ConnectWithUserId(first.userId, "");
        second.manager.ConnectWithUserId(second.userId, "");
        net.Settle();
    }

    // The first player's private room, joined by the second.
    void OpenRoom(const std::string& name = "test-room")
    {
        first.manager.CreatePrivateRoom(second.userId, name);
        net.Settle();
        second.manager.JoinRoom(name);
        net.Settle();
    }
    // Moves both managers' frames on: the routines by the scaled time, then the frames.
    void Frame(float scaledDeltaSeconds)
    {
        first.manager.Update(scaledDeltaSeconds);
        second.manager.Update(scaledDeltaSeconds);
        net.Settle();
        first.manager.LateUpdate();
        second.manager.LateUpdate();
    }
    // Moves the server's clock and the clients' local clock on alike (a client takes the
    // server's clock from every frame it gets).
    void AdvanceClocks(uint32_t milliseconds)
    {
        serverMilliseconds += milliseconds;
        net.server.SetClock(serverMilliseconds);
        net.localMilliseconds += milliseconds;
    }
    // The end of a battle frame on both devices: each keeps the server clock for the next
    // frame's step, then the calls between them pass.
    void EndBattleFrame()
    {
        first.manager.LateUpdate();
        second.manager.LateUpdate();
        net.Settle();
    }

    RealtimeServer::LoopbackRealtime net;
    uint32_t serverMilliseconds = 0;
    TestOnlinePlayer first{net, "FIRSTPLAYER2"};
    TestOnlinePlayer second{net, "SECONDPLAYER"};
};
} // namespace Game::Online
