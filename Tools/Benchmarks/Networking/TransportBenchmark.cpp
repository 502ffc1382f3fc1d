// The transport's connections beside bare sockets, from the same run:
//   "Engine/PingPong<kind>": a 64-byte message from one host to another over loopback and
//   back, through the connections' send, packing, socket, delivery and receive calls, on
//   the unreliable, reliable and sequenced reliable kinds, the reactor turned by hand;
//   "Std/PingPong<kind>": the same 64 bytes there and back with sendto and recvfrom.
//   "Engine/Parse": the 100 messages of one user packet read with the packet reader;
//   "Std/Parse": the same channel bytes and lengths walked by a plain loop.
// The ping-pongs also print "allocs/msg": allocations under the transport's label and
// through operator new per message, counted after a warm-up of 300 round trips (pools,
// queue nodes and allocator blocks are made then).

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/PacketFormat.h"

namespace
{
constexpr size_t kMessageSize = 64;
uint32_t g_TransportBenchmarkNow = 1000;

uint32_t TransportBenchmarkClock()
{
    return g_TransportBenchmarkNow;
}

// Two hosts of one hand-turned library, connected, with one channel of the kind.
struct ConnectedHosts
{
    explicit ConnectedHosts(uint8_t kind) : library(Config(), &TransportBenchmarkClock)
    {
        NNET::ConnectionConfig connection;
        connection.AddChannel(kind);
        connection.m_ProtocolOptional.m_SendDelay = 0;
        const NNET::HostTopology topology(connection, 1);
        a = library.Hosts().AddHost(topology, "127.0.0.1", 0);
        b = library.Hosts().AddHost(topology, "127.0.0.1", 0);
        if (a < 0 || b < 0)
            return;
        uint8_t error = 0;
        const uint16_t port = GetSocketPort(library.Hosts().Slot(b).host->socketLayer->socket->GetHandle());
        id = Table(a).Connect("127.0.0.1", port, 0, error, g_TransportBenchmarkNow);
        for (int turn = 0; turn < 100 && !(connectedA && connectedB); ++turn)
        {
            Turn();
            connectedA |= Take(Table(a)) == NNET::kNetworkEventConnect;
            connectedB |= Take(Table(b)) == NNET::kNetworkEventConnect;
        }
    }
    static NNET::GlobalConfig Config()
    {
        NNET::GlobalConfig config;
        config.m_ReactorModel = 2;
        return config;
    }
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
        size_t size = 0;
        return table.Receive(connection, channel, buffer, sizeof(buffer), size, error);
    }
    // Sends from one side and turns until the other has it; false when it never came.
    bool Hop(int from, uint16_t connection, int to)
    {
        uint8_t error = 0;
        if (!Table(from).Send(connection, 0, message, kMessageSize, error))
            return false;
        Table(from).NotifySend(connection, error);
        for (int turn = 0; turn < 50; ++turn)
        {
            Turn();
            NNET::NetworkEventType type;
            while ((type = Take(Table(to))) != NNET::kNetworkEventNothing)
                if (type == NNET::kNetworkEventData)
                    return true;
        }
        return false;
    }

    NNET::NetLibraryManager library;
    int a = -1, b = -1;
    uint16_t id = 0;
    bool connectedA = false, connectedB = false;
    uint8_t message[kMessageSize] = {};
    uint8_t buffer[2048];
};

void EnginePingPong(benchmark::State& state, uint8_t kind)
{
    ConnectedHosts hosts(kind);
    if (!hosts.connectedA || !hosts.connectedB)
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
    bool Hop(int from, int to)
    {
        if (sendto(handles[from], message, kMessageSize, 0, reinterpret_cast<const sockaddr*>(&addresses[to]), sizeof(addresses[to])) != ssize_t(kMessageSize))
            return false;
        return recvfrom(handles[to], buffer, sizeof(buffer), 0, nullptr, nullptr) == ssize_t(kMessageSize);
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

BENCHMARK_CAPTURE(EnginePingPong, Unreliable, uint8_t(NNET::kQosUnreliable))->Name("Engine/PingPongUnreliable")->UseRealTime();
BENCHMARK_CAPTURE(EnginePingPong, Reliable, uint8_t(NNET::kQosReliable))->Name("Engine/PingPongReliable")->UseRealTime();
BENCHMARK_CAPTURE(EnginePingPong, ReliableSequenced, uint8_t(NNET::kQosReliableSequenced))->Name("Engine/PingPongReliableSequenced")->UseRealTime();
BENCHMARK(StdPingPong)->Name("Std/PingPongUnreliable")->UseRealTime();
BENCHMARK(StdPingPong)->Name("Std/PingPongReliable")->UseRealTime();
BENCHMARK(StdPingPong)->Name("Std/PingPongReliableSequenced")->UseRealTime();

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
BENCHMARK(EngineParse)->Name("Engine/Parse");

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
BENCHMARK(StdParse)->Name("Std/Parse");
} // namespace
