// The realtime client and its room server beside what they ride on, from the same run:
//   "Realtime/RemoteCall": a remote call with 64 argument bytes from one client to the other
//   player of its room, through the room server, every end on its own transport endpoint on
//   loopback, turned by hand until the other client's handler ran;
//   "Transport/RelayedReliableSend": the same frame's bytes on the transport's reliable
//   sequenced channel from one host to a relay host, which sends the bytes the server would
//   on to a third host (the two sends any call through a server makes);
//   "Transport/ReliableSend": the first of those sends alone, one host to another.
//   "Realtime/FilteredJoin1000": a random join with a rating and level filter that no room
//   meets, over 1,000 rooms of the match lobby, each held by its own client, through the
//   server's in-process links: the frame read, the filter parsed, every room's lobby keys
//   tried, the refusal read back;
//   "Plain/FilterLoop1000": a loop over the same 1,000 pairs of integers against the same
//   bounds; "Realtime/IdlePump1001": the server's pass over the same 1,001 links with
//   nothing on them, the part of the join row that is not the join.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/Realtime/RealtimeWire.h"
#include "PlatformBindings/Realtime/TransportLinks.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/RealtimeServer/RoomServer.h"

namespace
{
constexpr size_t kArgumentBytes = 64;
constexpr int kTurnBudget = 2000;
constexpr int kRooms = 1000;
constexpr const char* kCallName = "Bench";

uint32_t StillClock()
{
    return 0;
}

// The transport's clock of every host in the program, moved on a millisecond a pass, as the
// transport's own benchmarks turn it: its timers run in passes, not in waits.
uint32_t g_TransportNow = 1000;
uint32_t TransportClock()
{
    return g_TransportNow;
}

// A client of the room server on its own transport endpoint.
struct EndpointClient
{
    EndpointClient(const std::string& userId, uint16_t port) : client(&StillClock)
    {
        std::string error;
        endpoint = Realtime::TransportEndpoint::ForClient("127.0.0.1", error, &TransportClock);
        client.SetAuthentication(Realtime::kAuthenticationNone, userId);
        client.SetNickname(userId);
        if (endpoint != nullptr)
            client.Connect(endpoint->Connect("127.0.0.1", port), "loopback");
    }
    void Turn()
    {
        endpoint->Turn();
        client.Service();
    }

    std::unique_ptr<Realtime::TransportEndpoint> endpoint;
    Realtime::Client client;
};

// Two clients in one room of a server, each end on its own transport endpoint.
struct CallRoom
{
    CallRoom() : server(RealtimeServer::RoomServer::ClockMode::Manual)
    {
        server.SetLog([](const std::string&) {});
        std::string error;
        serverEndpoint = Realtime::TransportEndpoint::Listen("127.0.0.1", 0, 4, error, &TransportClock);
        if (serverEndpoint == nullptr)
            return;
        first = std::make_unique<EndpointClient>("CALLERPLAYER", serverEndpoint->Port());
        second = std::make_unique<EndpointClient>("CALLEDPLAYER", serverEndpoint->Port());
        second->client.RegisterRemoteCall(kCallName, [this](const Realtime::RemoteCallInfo& info) {
            received += 1;
            receivedBytes = info.arguments->size();
        });
        if (!TurnUntil([&] { return first->client.IsConnectedAndReady() && second->client.IsConnectedAndReady(); }))
            return;
        Realtime::RoomOptions options;
        options.maxPlayers = 2;
        first->client.CreateRoom("bench", options, nullptr, {});
        if (!TurnUntil([&] { return first->client.InRoom(); }))
            return;
        second->client.JoinRoom("bench");
        if (!TurnUntil([&] { return second->client.InRoom(); }))
            return;
        view = first->client.Instantiate("Bench", 0);
        ready = TurnUntil([&] { return second->client.FindView(view) != nullptr; });
    }
    // One pass in the order a call travels: the caller, the server, the called client.
    void Turn()
    {
        ++g_TransportNow;
        first->Turn();
        serverEndpoint->Turn();
        for (const std::shared_ptr<Realtime::Link>& link : serverEndpoint->TakeAccepted())
            server.Accept(link);
        server.Pump();
        serverEndpoint->Turn();
        second->Turn();
    }
    template<typename Done> bool TurnUntil(Done done)
    {
        for (int turn = 0; turn < kTurnBudget; ++turn)
        {
            if (done())
                return true;
            Turn();
        }
        return done();
    }
    bool Call()
    {
        const uint64_t before = received;
        if (!first->client.RemoteCall(view, kCallName, Realtime::Wire::Target::Others, 1, Realtime::Bytes(kArgumentBytes, 7)))
            return false;
        return TurnUntil([&] { return received != before; });
    }

    RealtimeServer::RoomServer server;
    std::unique_ptr<Realtime::TransportEndpoint> serverEndpoint;
    std::unique_ptr<EndpointClient> first;
    std::unique_ptr<EndpointClient> second;
    int32_t view = 0;
    uint64_t received = 0;
    size_t receivedBytes = 0;
    bool ready = false;
};

void RealtimeRemoteCall(benchmark::State& state)
{
    CallRoom room;
    if (!room.ready)
    {
        state.SkipWithError("the clients did not meet in a room");
        return;
    }
    for (auto _ : state)
        if (!room.Call())
        {
            state.SkipWithError("a call was lost");
            return;
        }
}

// The bytes a remote call puts on the transport: its frame from the caller, the frame the
// server passes on, each as one chunk behind the links' flag byte.
size_t CallerChunkBytes()
{
    Realtime::Wire::RemoteCall call;
    call.method = kCallName;
    call.argumentCount = 1;
    call.arguments = Realtime::Bytes(kArgumentBytes, 7);
    return Realtime::Wire::ClientFrame(call).size() + 1;
}
size_t DeliveredChunkBytes()
{
    Realtime::Wire::RemoteCallDelivered delivered;
    delivered.method = kCallName;
    delivered.argumentCount = 1;
    delivered.arguments = Realtime::Bytes(kArgumentBytes, 7);
    return Realtime::Wire::ServerFrame(delivered, 0).size() + 1;
}

NNET::GlobalConfig HandTurned()
{
    NNET::GlobalConfig config;
    config.m_ReactorModel = 2;
    return config;
}

// A transport host of its own library, as each realtime endpoint is, with the links'
// settings and channel.
struct BareHost
{
    explicit BareHost(uint16_t connections)
    {
        NNET::ConnectionConfig config;
        config.m_ProtocolRequired.m_ConnectTimeout = 500;
        config.m_ProtocolOptional.m_MaxConnectionAttempt = 5;
        config.m_ProtocolOptional.m_SendDelay = 0;
        channel = config.AddChannel(NNET::kQosReliableFragmentedSequenced);
        host = library.Hosts().AddHost(NNET::HostTopology(config, connections), "127.0.0.1", 0);
    }
    NNET::ConnectionTable& Table() { return *library.Hosts().Slot(host).host->connections; }
    uint16_t Port() { return GetSocketPort(library.Hosts().Slot(host).host->socketLayer->socket->GetHandle()); }
    // Turns the reactor and takes one event; its type, with the connection it came on.
    NNET::NetworkEventType Take(uint16_t& connection)
    {
        library.RunReactorTurn();
        uint8_t channelId = 0, error = 0;
        size = 0;
        return Table().Receive(connection, channelId, buffer.data(), buffer.size(), size, error);
    }
    bool Send(uint16_t connection, const std::vector<uint8_t>& bytes)
    {
        uint8_t error = 0;
        if (!Table().Send(connection, channel, bytes.data(), bytes.size(), error))
            return false;
        Table().NotifySend(connection, error);
        return true;
    }

    NNET::NetLibraryManager library{HandTurned(), &TransportClock};
    int host = -1;
    uint8_t channel = 0;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
    size_t size = 0;
};

// A sender, a relay and a receiver: the sender's and the receiver's connections to the relay.
struct BareRelay
{
    BareRelay() : sender(1), relay(4), receiver(1)
    {
        if (sender.host < 0 || relay.host < 0 || receiver.host < 0)
            return;
        uint8_t error = 0;
        senderConnection = sender.Table().Connect("127.0.0.1", relay.Port(), 0, error, sender.library.Now());
        if (!Meet(sender, relayFromSender))
            return;
        receiverConnection = receiver.Table().Connect("127.0.0.1", relay.Port(), 0, error, receiver.library.Now());
        ready = Meet(receiver, relayToReceiver);
    }
    // Turns both ends until the client and the relay have the connection; the relay's id of it.
    bool Meet(BareHost& client, uint16_t& relayId)
    {
        bool clientUp = false, relayUp = false;
        for (int turn = 0; turn < kTurnBudget && !(clientUp && relayUp); ++turn)
        {
            ++g_TransportNow;
            uint16_t id = 0;
            clientUp |= client.Take(id) == NNET::kNetworkEventConnect;
            if (relay.Take(id) == NNET::kNetworkEventConnect)
            {
                relayUp = true;
                relayId = id;
            }
        }
        return clientUp && relayUp;
    }
    // Turns the host until a data message arrives; false when none came.
    static bool Arrive(BareHost& host)
    {
        for (int turn = 0; turn < kTurnBudget; ++turn)
        {
            ++g_TransportNow;
            uint16_t id = 0;
            if (host.Take(id) == NNET::kNetworkEventData)
                return true;
        }
        return false;
    }

    BareHost sender, relay, receiver;
    uint16_t senderConnection = 0, receiverConnection = 0;
    uint16_t relayFromSender = 0, relayToReceiver = 0;
    bool ready = false;
};

void TransportSend(benchmark::State& state, bool relayed)
{
    BareRelay hosts;
    if (!hosts.ready)
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    const std::vector<uint8_t> callerBytes(CallerChunkBytes(), 7);
    const std::vector<uint8_t> deliveredBytes(DeliveredChunkBytes(), 7);
    for (auto _ : state)
    {
        // The sender's turn flushes its send, as the caller's endpoint turn does.
        uint16_t id = 0;
        if (!hosts.sender.Send(hosts.senderConnection, callerBytes) || (hosts.sender.Take(id), !BareRelay::Arrive(hosts.relay)))
        {
            state.SkipWithError("a message was lost");
            return;
        }
        if (relayed && (!hosts.relay.Send(hosts.relayToReceiver, deliveredBytes) || (hosts.relay.Take(id), !BareRelay::Arrive(hosts.receiver))))
        {
            state.SkipWithError("a message was lost");
            return;
        }
    }
}

void TransportReliableSend(benchmark::State& state)
{
    TransportSend(state, false);
}
void TransportRelayedReliableSend(benchmark::State& state)
{
    TransportSend(state, true);
}

// The rooms' lobby keys and the bounds the search asks for: ratings 1000 to 1999 and levels
// 1 to 50, searched for a rating of 5000 within 100 and a level of 10 within 8.
int32_t RoomLevel(int room)
{
    return room % 50 + 1;
}
int32_t RoomRating(int room)
{
    return 1000 + room;
}
constexpr int32_t kRatingLow = 4900, kRatingHigh = 5100, kLevelLow = 2, kLevelHigh = 18;
constexpr const char* kUnmetFilter = "SkillRating BETWEEN 4900 AND 5100 AND TopFigureLevel BETWEEN 2 AND 18";

// A server with 1,000 rooms of the match lobby, each held by its own client, and a
// searching client, all on in-process links.
struct LobbyOfRooms
{
    LobbyOfRooms() : server(RealtimeServer::RoomServer::ClockMode::Manual), searcher(&StillClock)
    {
        server.SetLog([](const std::string&) {});
        const Realtime::Lobby lobby{"MatchLobby", Realtime::kSqlLobbyType};
        holders.reserve(kRooms);
        for (int room = 0; room < kRooms; ++room)
        {
            holders.push_back(std::make_unique<Realtime::Client>(&StillClock));
            Connect(*holders.back(), "HOLDER" + std::to_string(100000 + room));
        }
        Connect(searcher, "SEARCHPLAYER");
        Settle();
        for (int room = 0; room < kRooms; ++room)
        {
            Realtime::RoomOptions options;
            options.maxPlayers = 2;
            options.properties.Set("TopFigureLevel", RoomLevel(room));
            options.properties.Set("SkillRating", RoomRating(room));
            options.lobbyKeys = {"TopFigureLevel", "SkillRating"};
            holders[size_t(room)]->CreateRoom(std::string(), options, &lobby, {});
        }
        Settle();
        searcher.AddListener(&listener);
        ready = server.RoomCount() == kRooms && searcher.IsConnectedAndReady();
    }
    ~LobbyOfRooms() { searcher.RemoveListener(&listener); }
    void Connect(Realtime::Client& client, const std::string& userId)
    {
        client.SetAuthentication(Realtime::kAuthenticationNone, userId);
        auto [clientEnd, serverEnd] = Realtime::MakeLoopbackLinks();
        server.Accept(serverEnd);
        client.Connect(clientEnd, "loopback");
    }
    void Settle()
    {
        for (int round = 0; round < 4; ++round)
        {
            server.Pump();
            for (const std::unique_ptr<Realtime::Client>& holder : holders)
                holder->Service();
            searcher.Service();
        }
    }
    // One search: the join asked, the server's pass, the refusal read.
    bool Search()
    {
        const uint64_t before = listener.failures;
        searcher.JoinRandomRoom({"MatchLobby", Realtime::kSqlLobbyType}, 2, 0, kUnmetFilter);
        server.Pump();
        searcher.Service();
        return listener.failures == before + 1;
    }

    struct FailureCount : Realtime::Listener
    {
        void OnJoinRandomFailed(int16_t) override { ++failures; }
        uint64_t failures = 0;
    };

    RealtimeServer::RoomServer server;
    std::vector<std::unique_ptr<Realtime::Client>> holders;
    Realtime::Client searcher;
    FailureCount listener;
    bool ready = false;
};

void RealtimeFilteredJoin1000(benchmark::State& state)
{
    LobbyOfRooms lobby;
    if (!lobby.ready)
    {
        state.SkipWithError("the rooms were not made");
        return;
    }
    for (auto _ : state)
        if (!lobby.Search())
        {
            state.SkipWithError("the join was not refused");
            return;
        }
}

void RealtimeIdlePump1001(benchmark::State& state)
{
    LobbyOfRooms lobby;
    if (!lobby.ready)
    {
        state.SkipWithError("the rooms were not made");
        return;
    }
    for (auto _ : state)
        lobby.server.Pump();
}

void PlainFilterLoop1000(benchmark::State& state)
{
    std::vector<int32_t> levels(kRooms), ratings(kRooms);
    for (int room = 0; room < kRooms; ++room)
    {
        levels[size_t(room)] = RoomLevel(room);
        ratings[size_t(room)] = RoomRating(room);
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(levels.data());
        benchmark::DoNotOptimize(ratings.data());
        int found = -1;
        for (int room = 0; room < kRooms; ++room)
            if (ratings[size_t(room)] >= kRatingLow && ratings[size_t(room)] <= kRatingHigh && levels[size_t(room)] >= kLevelLow &&
                levels[size_t(room)] <= kLevelHigh)
            {
                found = room;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({
        {"Realtime/RemoteCall", &RealtimeRemoteCall},
        {"Transport/RelayedReliableSend", &TransportRelayedReliableSend},
        {"Transport/ReliableSend", &TransportReliableSend},
        {"Realtime/FilteredJoin1000", &RealtimeFilteredJoin1000},
        {"Plain/FilterLoop1000", &PlainFilterLoop1000},
        {"Realtime/IdlePump1001", &RealtimeIdlePump1001},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nthe realtime client and server beside the transport and a plain loop (time per iteration; ratio = ours / anchor)\n");
        reporter.PrintPair("Realtime/RemoteCall", "Transport/RelayedReliableSend");
        reporter.PrintPair("Realtime/RemoteCall", "Transport/ReliableSend");
        reporter.PrintPair("Realtime/FilteredJoin1000", "Plain/FilterLoop1000");
        reporter.PrintPair("Realtime/FilteredJoin1000", "Realtime/IdlePump1001");
    });
}
