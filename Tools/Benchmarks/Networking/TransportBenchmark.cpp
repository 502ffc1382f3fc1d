// The transport's connections beside bare sockets, from the same run:
//   "Engine/PingPong<kind>": a 64-byte message from one host to another over loopback and
//   back, through the connections' send, packing, socket, delivery and receive calls, on
//   the unreliable, reliable and sequenced reliable kinds, the reactor turned by hand;
//   "Std/PingPong<kind>": the same 64 bytes there and back with sendto and recvfrom (which
//   takes the sender's address, as the transport's reads do).
//   "Engine/Parse": the 100 messages of one user packet read with the packet reader;
//   "Std/Parse": the same channel bytes and lengths walked by a plain loop.
//   "Engine/Fragments64000": a 64,000-byte message split into 128 fragments and put
//   together again, beside "Engine/Messages128x500", the same bytes as 128 messages;
//   "Engine/Broadcasts10000": 10,000 broadcast announcements read, checked and taken by a
//   listening host, beside "Std/Broadcasts10000", the same datagrams read with recvfrom;
//   "Engine/SendWrapper": a 64-byte send through the script call, beside "Engine/Send",
//   the connection table's calls underneath it.
// The ping-pongs also print "allocs/msg": allocations under the transport's label and
// through operator new per message, counted after a warm-up of 300 round trips (pools,
// queue nodes and allocator blocks are made then); the broadcast row "allocs/datagram".

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Networking/BroadcastDiscovery.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr size_t kMessageSize = 64;
uint32_t g_TransportBenchmarkNow = 1000;

uint32_t TransportBenchmarkClock()
{
    return g_TransportBenchmarkNow;
}

NNET::GlobalConfig HandTurnedConfig()
{
    NNET::GlobalConfig config;
    config.m_ReactorModel = 2;
    return config;
}

NNET::ConnectionConfig OneChannel(uint8_t kind)
{
    NNET::ConnectionConfig connection;
    connection.AddChannel(kind);
    connection.m_ProtocolOptional.m_SendDelay = 0;
    return connection;
}

uint16_t PortOf(NNET::NetLibraryManager& library, int host)
{
    return GetSocketPort(library.Hosts().Slot(host).host->socketLayer->socket->GetHandle());
}

// Two hosts of a hand-turned library, connected with the connection's channels.
struct ConnectedHosts
{
    ConnectedHosts(NNET::NetLibraryManager& owner, const NNET::ConnectionConfig& connection) : library(owner)
    {
        const NNET::HostTopology topology(connection, 1);
        a = library.Hosts().AddHost(topology, "127.0.0.1", 0);
        b = library.Hosts().AddHost(topology, "127.0.0.1", 0);
        if (a < 0 || b < 0)
            return;
        uint8_t error = 0;
        id = Table(a).Connect("127.0.0.1", PortOf(library, b), 0, error, library.Now());
        for (int turn = 0; turn < 100 && !(connectedA && connectedB); ++turn)
        {
            Turn();
            connectedA |= Take(Table(a)) == NNET::kNetworkEventConnect;
            connectedB |= Take(Table(b)) == NNET::kNetworkEventConnect;
        }
    }
    bool Connected() const { return connectedA && connectedB; }
    NNET::ConnectionTable& Table(int host) { return *library.Hosts().Slot(host).host->connections; }
    void Turn()
    {
        ++g_TransportBenchmarkNow;
        library.RunReactorTurn();
    }
    NNET::NetworkEventType Take(NNET::ConnectionTable& table)
    {
        uint16_t connection = 0;
        uint8_t channel = 0, error = 0;
        size = 0;
        return table.Receive(connection, channel, buffer.data(), buffer.size(), size, error);
    }
    // Sends from one side and turns until the other has it; false when it never came.
    bool Hop(int from, uint16_t connection, int to)
    {
        uint8_t error = 0;
        if (!Table(from).Send(connection, 0, message, kMessageSize, error))
            return false;
        Table(from).NotifySend(connection, error);
        return Deliver(to, 1);
    }
    // Turns until the host has taken count messages; false when they never came.
    bool Deliver(int to, int count)
    {
        for (int turn = 0; turn < 200 && count > 0; ++turn)
        {
            Turn();
            NNET::NetworkEventType type;
            while ((type = Take(Table(to))) != NNET::kNetworkEventNothing)
                if (type == NNET::kNetworkEventData)
                {
                    --count;
                    delivered = size;
                }
        }
        return count <= 0;
    }

    NNET::NetLibraryManager& library;
    int a = -1, b = -1;
    uint16_t id = 0;
    bool connectedA = false, connectedB = false;
    uint8_t message[kMessageSize] = {};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
    size_t size = 0;
    size_t delivered = 0;  // the size of the last message taken
};

void EnginePingPong(benchmark::State& state, uint8_t kind)
{
    NNET::NetLibraryManager library(HandTurnedConfig(), &TransportBenchmarkClock);
    ConnectedHosts hosts(library, OneChannel(kind));
    if (!hosts.Connected())
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    const uint16_t back = 1;  // the accepting host's slot
    for (int warm = 0; warm < 300; ++warm)
        if (!hosts.Hop(hosts.a, hosts.id, hosts.b) || !hosts.Hop(hosts.b, back, hosts.a))
        {
            state.SkipWithError("a message was lost");
            return;
        }
    AllocationCountScope allocations;
    double messages = 0;
    for (auto _ : state)
    {
        if (!hosts.Hop(hosts.a, hosts.id, hosts.b) || !hosts.Hop(hosts.b, back, hosts.a))
        {
            state.SkipWithError("a message was lost");
            return;
        }
        messages += 2;
    }
    const double counted = double(allocations.Count(kMemNnet) + allocations.Count(kMemNewDelete));
    state.counters["allocs/msg"] = messages > 0 ? counted / messages : 0.0;
}

struct BareSockets
{
    BareSockets()
    {
        for (int i = 0; i < 2; ++i)
        {
            handles[i] = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(handles[i], reinterpret_cast<const sockaddr*>(&address), sizeof(address));
            socklen_t length = sizeof(addresses[i]);
            getsockname(handles[i], reinterpret_cast<sockaddr*>(&addresses[i]), &length);
        }
    }
    ~BareSockets()
    {
        close(handles[0]);
        close(handles[1]);
    }
    // The receiver takes the sender's address with the datagram, as the transport does to
    // find the connection it belongs to.
    bool Hop(int from, int to)
    {
        if (sendto(handles[from], message, kMessageSize, 0, reinterpret_cast<const sockaddr*>(&addresses[to]), sizeof(addresses[to])) != ssize_t(kMessageSize))
            return false;
        sockaddr_storage sender;
        socklen_t senderLength = sizeof(sender);
        return recvfrom(handles[to], buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&sender), &senderLength) == ssize_t(kMessageSize) &&
               senderLength == sizeof(sockaddr_in);
    }
    int handles[2];
    sockaddr_in addresses[2];
    uint8_t message[kMessageSize] = {};
    uint8_t buffer[2048];
};

void StdPingPong(benchmark::State& state)
{
    BareSockets sockets;
    for (auto _ : state)
        if (!sockets.Hop(0, 1) || !sockets.Hop(1, 0))
        {
            state.SkipWithError("a datagram was lost");
            return;
        }
}

// Each kind's two sides run in alternating rounds, so that both see the same load; the
// reporter takes each name's median.
void RegisterPingPongs()
{
    struct Kind
    {
        const char* engine;
        const char* plain;
        uint8_t qos;
    };
    static const Kind kinds[] = {{"Engine/PingPongUnreliable", "Std/PingPongUnreliable", NNET::kQosUnreliable},
        {"Engine/PingPongReliable", "Std/PingPongReliable", NNET::kQosReliable},
        {"Engine/PingPongReliableSequenced", "Std/PingPongReliableSequenced", NNET::kQosReliableSequenced}};
    for (int round = 0; round < 7; ++round)
        for (const Kind& kind : kinds)
        {
            const uint8_t qos = kind.qos;
            benchmark::RegisterBenchmark(kind.engine, [qos](benchmark::State& state) { EnginePingPong(state, qos); })->UseRealTime();
            benchmark::RegisterBenchmark(kind.plain, &StdPingPong)->UseRealTime();
        }
}
const bool s_PingPongsRegistered = (RegisterPingPongs(), true);

// 100 plain messages of 10 bytes on channels 0 to 3.
std::vector<uint8_t> HundredMessages()
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < 100; ++i)
    {
        stream.push_back(uint8_t(i % 4));
        stream.push_back(10);
        stream.insert(stream.end(), 10, uint8_t(i));
    }
    return stream;
}

void EngineParse(benchmark::State& state)
{
    const std::vector<uint8_t> stream = HundredMessages();
    for (auto _ : state)
    {
        NNET::MessageParser parser(stream.data(), stream.size(), 3, nullptr);
        size_t bytes = 0;
        while (NNET::ParseNextMessage(parser) == NNET::kParseMessage)
            bytes += parser.payloadLength;
        benchmark::DoNotOptimize(bytes);
    }
}

void StdParse(benchmark::State& state)
{
    const std::vector<uint8_t> stream = HundredMessages();
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (size_t at = 0; at + 2 <= stream.size(); at += 2 + stream[at + 1])
            bytes += stream[at + 1];
        benchmark::DoNotOptimize(bytes);
    }
}
// The two sides run in alternating rounds, so that both see the same load.
const bool s_ParseRowsRegistered = (RegisterAlternatingRounds({{"Engine/Parse", &EngineParse}, {"Std/Parse", &StdParse}}), true);

// The reactor turns, one fake millisecond each, that a run took: the same count before and
// after a change shows that the run did the same work, not that it waited less.
void CountTurnsPerRun(benchmark::State& state, uint32_t firstTurn)
{
    state.counters["turns"] = benchmark::Counter(double(g_TransportBenchmarkNow - firstTurn), benchmark::Counter::kAvgIterations);
}

// A 64,000-byte message on a reliable fragmented channel, split into 128 fragments of 500
// bytes, sent and put together again; beside the same bytes as 128 messages of 500 bytes
// on a reliable channel.
constexpr size_t kLongMessage = 64000;
constexpr size_t kShortMessage = 500;
constexpr int kShortMessages = int(kLongMessage / kShortMessage);

// The rows time packing, sending and putting together, not the bandwidth budget's waits: a
// budget that refills a whole run's bytes every fake millisecond never holds them back.
NNET::ConnectionConfig TransferChannel(uint8_t kind)
{
    NNET::ConnectionConfig connection = OneChannel(kind);
    connection.m_ProtocolOptional.m_InitialBandwidth = 64000000;
    return connection;
}

void EngineFragments(benchmark::State& state)
{
    NNET::NetLibraryManager library(HandTurnedConfig(), &TransportBenchmarkClock);
    ConnectedHosts hosts(library, TransferChannel(NNET::kQosReliableFragmented));
    const std::vector<uint8_t> bytes(kLongMessage, 'f');
    const uint32_t firstTurn = g_TransportBenchmarkNow;
    for (auto _ : state)
    {
        uint8_t error = 0;
        NNET::ConnectionTable& sender = hosts.Table(hosts.a);
        if (!hosts.Connected() || !sender.Send(hosts.id, 0, bytes.data(), bytes.size(), error))
        {
            state.SkipWithError("the long message was not sent");
            return;
        }
        sender.NotifySend(hosts.id, error);
        if (!hosts.Deliver(hosts.b, 1) || hosts.delivered != kLongMessage)
        {
            state.SkipWithError("the long message did not arrive whole");
            return;
        }
    }
    CountTurnsPerRun(state, firstTurn);
}
BENCHMARK(EngineFragments)->Name("Engine/Fragments64000")->UseRealTime();

void EngineMessages(benchmark::State& state)
{
    NNET::NetLibraryManager library(HandTurnedConfig(), &TransportBenchmarkClock);
    ConnectedHosts hosts(library, TransferChannel(NNET::kQosReliable));
    const std::vector<uint8_t> bytes(kShortMessage, 'f');
    const uint32_t firstTurn = g_TransportBenchmarkNow;
    for (auto _ : state)
    {
        uint8_t error = 0;
        NNET::ConnectionTable& sender = hosts.Table(hosts.a);
        for (int i = 0; i < kShortMessages; ++i)
            if (!hosts.Connected() || !sender.Send(hosts.id, 0, bytes.data(), bytes.size(), error))
            {
                state.SkipWithError("a message was not sent");
                return;
            }
        sender.NotifySend(hosts.id, error);
        if (!hosts.Deliver(hosts.b, kShortMessages))
        {
            state.SkipWithError("a message did not arrive");
            return;
        }
    }
    CountTurnsPerRun(state, firstTurn);
}
BENCHMARK(EngineMessages)->Name("Engine/Messages128x500")->UseRealTime();

// 100 rounds of 100 broadcast announcements with a 20-byte payload, sent from a plain
// socket: the listening host reads them in its reactor turn, checks their credentials and
// hands each to the user, who takes its payload; beside the same datagrams read with bare
// recvfrom. The engine row prints "allocs/datagram" after a warm-up of 2,000.
constexpr int kAnnouncementsPerRound = 100;
constexpr int kAnnouncementRounds = 100;
constexpr int32_t kBroadcastKey = 4, kBroadcastVersion = 5, kBroadcastSubVersion = 6;

std::vector<uint8_t> Announcement(const std::string& payload)
{
    std::vector<uint8_t> bytes(NNET::kBroadcastHeaderSize + payload.size());
    bytes[2] = NNET::kRequestBroadcast;
    const uint32_t fields[3] = {kBroadcastKey, kBroadcastVersion, kBroadcastSubVersion};
    const size_t offsets[3] = {5, 41, 45};
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[offsets[i] + size_t(b)] = uint8_t(fields[i] >> (24 - 8 * b));
    std::memcpy(bytes.data() + NNET::kBroadcastHeaderSize, payload.data(), payload.size());
    return bytes;
}

struct Announcer
{
    explicit Announcer(uint16_t port) : handle(socket(AF_INET, SOCK_DGRAM, 0)), datagram(Announcement("twenty bytes payload"))
    {
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Announcer() { close(handle); }
    bool SendRound() const
    {
        for (int i = 0; i < kAnnouncementsPerRound; ++i)
            if (sendto(handle, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != ssize_t(datagram.size()))
                return false;
        return true;
    }
    int handle;
    std::vector<uint8_t> datagram;
    sockaddr_in to{};
};

struct BroadcastListener
{
    BroadcastListener() : library(HandTurnedConfig(), &TransportBenchmarkClock)
    {
        NNET::HostTopology topology(OneChannel(NNET::kQosUnreliable), 1);
        topology.m_ReceivedMessagePoolSize = 2 * kAnnouncementsPerRound;
        host = library.Hosts().AddHost(topology, "127.0.0.1", 0);
        uint8_t error = 0;
        if (host >= 0)
            library.Broadcast().SetCredentials(host, kBroadcastKey, kBroadcastVersion, kBroadcastSubVersion, error);
    }
    // Announces a round and takes it; how many payloads came whole.
    int Round(const Announcer& announcer)
    {
        if (!announcer.SendRound())
            return 0;
        ++g_TransportBenchmarkNow;
        library.RunReactorTurn();
        NNET::ConnectionTable& table = *library.Hosts().Slot(host).host->connections;
        int taken = 0;
        uint16_t connection = 0;
        uint8_t channel = 0, error = 0;
        size_t size = 0;
        while (table.Receive(connection, channel, nullptr, 0, size, error) == NNET::kNetworkEventBroadcast)
        {
            int32_t received = 0;
            library.Broadcast().GetConnectionMessage(host, payload, sizeof(payload), received, error);
            taken += received == 20;
        }
        return taken;
    }
    NNET::NetLibraryManager library;
    int host = -1;
    uint8_t payload[64];
};

void EngineBroadcasts(benchmark::State& state)
{
    BroadcastListener listener;
    if (listener.host < 0)
    {
        state.SkipWithError("no listening host");
        return;
    }
    const Announcer announcer(PortOf(listener.library, listener.host));
    for (int warm = 0; warm < 20; ++warm)
        if (listener.Round(announcer) != kAnnouncementsPerRound)
        {
            state.SkipWithError("an announcement was lost");
            return;
        }
    AllocationCountScope allocations;
    double datagrams = 0;
    for (auto _ : state)
        for (int round = 0; round < kAnnouncementRounds; ++round)
        {
            if (listener.Round(announcer) != kAnnouncementsPerRound)
            {
                state.SkipWithError("an announcement was lost");
                return;
            }
            datagrams += kAnnouncementsPerRound;
        }
    const double counted = double(allocations.Count(kMemNnet) + allocations.Count(kMemNewDelete));
    state.counters["allocs/datagram"] = datagrams > 0 ? counted / datagrams : 0.0;
}
BENCHMARK(EngineBroadcasts)->Name("Engine/Broadcasts10000")->UseRealTime();

void StdBroadcasts(benchmark::State& state)
{
    BareSockets sockets;
    const Announcer announcer(ntohs(sockets.addresses[1].sin_port));
    uint8_t buffer[2048];
    for (auto _ : state)
        for (int round = 0; round < kAnnouncementRounds; ++round)
        {
            if (!announcer.SendRound())
            {
                state.SkipWithError("an announcement was not sent");
                return;
            }
            for (int i = 0; i < kAnnouncementsPerRound; ++i)
                if (recvfrom(sockets.handles[1], buffer, sizeof(buffer), 0, nullptr, nullptr) != ssize_t(announcer.datagram.size()))
                {
                    state.SkipWithError("an announcement was lost");
                    return;
                }
        }
}
BENCHMARK(StdBroadcasts)->Name("Std/Broadcasts10000")->UseRealTime();

// A 64-byte send through the script call "SendWrapper" (its length checks, the script
// array's bounds, the host check), beside the connection table's Send and NotifySend it
// calls. Every 32 sends the reactor turns and the receiver takes them, outside the timing.
typedef bool SendWrapperCall(int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t, uint8_t*);
constexpr int kSendsPerTurn = 32;

template<typename Send>
void SendsThroughTheManager(benchmark::State& state, Send send)
{
    NNET::GlobalConfig config = HandTurnedConfig();
    NNETManager& manager = NNETManager::InitializeClassWithConfig(&config);
    {
        // The manager runs on the real clock, where a delivery's turns take microseconds: at
        // the default budget the bucket runs dry after a few thousand sends and never refills
        // in time. A bucket of 4 GB refilled at 64 MB a second never holds the sends back.
        NNET::ConnectionConfig connection = OneChannel(NNET::kQosUnreliable);
        connection.m_ProtocolOptional.m_InitialBandwidth = 64000000;
        connection.m_ProtocolOptional.m_BandwidthPeakFactor = 64.0f;
        ConnectedHosts hosts(manager, connection);
        int pending = 0;
        for (auto _ : state)
        {
            if (!hosts.Connected() || !send(hosts))
            {
                state.SkipWithError("a send failed");
                break;
            }
            if (++pending == kSendsPerTurn)
            {
                state.PauseTiming();
                const bool delivered = hosts.Deliver(hosts.b, pending);
                pending = 0;
                state.ResumeTiming();
                if (!delivered)
                {
                    state.SkipWithError("a message did not arrive");
                    break;
                }
            }
        }
        hosts.library.Hosts().RemoveHost(hosts.a);
        hosts.library.Hosts().RemoveHost(hosts.b);
    }
    NNETManager::Shutdown();
}

void EngineSendWrapper(benchmark::State& state)
{
    SendWrapperCall* sendWrapper = ScriptRuntime::FindInternalCall<SendWrapperCall>("NuvroEngine.Networking.NetworkTransport::SendWrapper");
    ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>> bytes = ScriptRuntime::NewArray<uint8_t>(int32_t(kMessageSize));
    if (sendWrapper == nullptr)
    {
        state.SkipWithError("SendWrapper is not registered");
        return;
    }
    SendsThroughTheManager(state, [&](ConnectedHosts& hosts) {
        uint8_t error = 0;
        return sendWrapper(hosts.a, hosts.id, 0, bytes.Get(), int32_t(kMessageSize), &error);
    });
}

void EngineSend(benchmark::State& state)
{
    SendsThroughTheManager(state, [](ConnectedHosts& hosts) {
        uint8_t error = 0;
        NNET::ConnectionTable& table = hosts.Table(hosts.a);
        return table.Send(hosts.id, 0, hosts.message, kMessageSize, error) && table.NotifySend(hosts.id, error);
    });
}
// The two sides run in alternating rounds, so that both see the same load.
const bool s_SendRowsRegistered = (RegisterAlternatingRounds({{"Engine/SendWrapper", &EngineSendWrapper}, {"Engine/Send", &EngineSend}}), true);
} // namespace
