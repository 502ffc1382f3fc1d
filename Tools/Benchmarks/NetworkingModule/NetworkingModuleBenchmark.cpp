// The transport module's script side beside what it stands on, from one run:
//   "Script/Send": a 64-byte message sent through NetworkTransport.Send (its null check
//   and its resolved internal call) over a loopback connection of a hand-turned transport,
//   beside "Internal/Send", the internal call "SendWrapper" called by pointer with the same
//   arguments. Every 32 sends the reactor turns and the receiver takes them, outside the
//   timing.
//   "Script/ValidateAndCopy255": ConnectionConfig.Validate and the copy constructor of a
//   configuration with 255 channels, beside "Std/VectorCopy255", a copy of a plain record
//   with the same settings and a vector of the 255 channel kinds (a floor: the script copy
//   makes a new object per channel, the plain one copies 255 integers).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/NetworkingModule/NetworkTransport.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
using NuvroEngine::Networking::ConnectionConfig;
using NuvroEngine::Networking::NetworkTransport;
using NuvroEngine::Networking::QosKind;
using ScriptRuntime::Ref;

constexpr int32_t kMessageSize = 64;
constexpr int kSendsPerTurn = 32;
constexpr int kChannels = 255;

// Two hosts of the hand-turned transport, connected over loopback with one unreliable
// channel whose bandwidth never holds a send back.
struct ConnectedHosts
{
    explicit ConnectedHosts(NNETManager& owner) : manager(owner)
    {
        NNET::ConnectionConfig connection;
        connection.AddChannel(NNET::kQosUnreliable);
        connection.m_ProtocolOptional.m_SendDelay = 0;
        connection.m_ProtocolOptional.m_InitialBandwidth = 64000000;
        connection.m_ProtocolOptional.m_BandwidthPeakFactor = 64.0f;
        const NNET::HostTopology topology(connection, 1);
        a = manager.Hosts().AddHost(topology, "127.0.0.1", 0);
        b = manager.Hosts().AddHost(topology, "127.0.0.1", 0);
        if (a < 0 || b < 0)
            return;
        uint8_t error = 0;
        const uint16_t portOfB = GetSocketPort(manager.Hosts().Slot(b).host->socketLayer->socket->GetHandle());
        id = Table(a).Connect("127.0.0.1", portOfB, 0, error, manager.Now());
        bool connectedA = false, connectedB = false;
        for (int turn = 0; turn < 100 && !(connectedA && connectedB); ++turn)
        {
            manager.RunReactorTurn();
            connectedA |= Take(a) == NNET::kNetworkEventConnect;
            connectedB |= Take(b) == NNET::kNetworkEventConnect;
        }
        connected = connectedA && connectedB;
    }
    ~ConnectedHosts()
    {
        manager.Hosts().RemoveHost(a);
        manager.Hosts().RemoveHost(b);
    }
    NNET::ConnectionTable& Table(int host) { return *manager.Hosts().Slot(host).host->connections; }
    NNET::NetworkEventType Take(int host)
    {
        uint16_t connection = 0;
        uint8_t channel = 0, error = 0;
        size_t size = 0;
        return Table(host).Receive(connection, channel, buffer.data(), buffer.size(), size, error);
    }
    // Turns until b has taken count messages; false when they never came.
    bool Deliver(int count)
    {
        for (int turn = 0; turn < 200 && count > 0; ++turn)
        {
            manager.RunReactorTurn();
            NNET::NetworkEventType type;
            while ((type = Take(b)) != NNET::kNetworkEventNothing)
                count -= type == NNET::kNetworkEventData ? 1 : 0;
        }
        return count <= 0;
    }

    NNETManager& manager;
    int a = -1, b = -1;
    uint16_t id = 0;
    bool connected = false;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
};

template<typename Send>
void SendsOverLoopback(benchmark::State& state, Send send)
{
    NNET::GlobalConfig config;
    config.m_ReactorModel = 2;
    NNETManager& manager = NNETManager::InitializeClassWithConfig(&config);
    {
        ConnectedHosts hosts(manager);
        Ref<ScriptRuntime::Array<uint8_t>> bytes = ScriptRuntime::NewArray<uint8_t>(kMessageSize);
        int pending = 0;
        for (auto _ : state)
        {
            if (!hosts.connected || !send(hosts, bytes))
            {
                state.SkipWithError("a send failed");
                break;
            }
            if (++pending == kSendsPerTurn)
            {
                state.PauseTiming();
                const bool delivered = hosts.Deliver(pending);
                pending = 0;
                state.ResumeTiming();
                if (!delivered)
                {
                    state.SkipWithError("a message did not arrive");
                    break;
                }
            }
        }
    }
    NNETManager::Shutdown();
}

void ScriptSend(benchmark::State& state)
{
    SendsOverLoopback(state, [](ConnectedHosts& hosts, const Ref<ScriptRuntime::Array<uint8_t>>& bytes) {
        uint8_t error = 0;
        return NetworkTransport::Send(hosts.a, hosts.id, 0, bytes, kMessageSize, &error);
    });
}

typedef bool SendWrapperCall(int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t, uint8_t*);

void InternalSend(benchmark::State& state)
{
    SendWrapperCall* sendWrapper = ScriptRuntime::FindInternalCall<SendWrapperCall>("NuvroEngine.Networking.NetworkTransport::SendWrapper");
    if (sendWrapper == nullptr)
    {
        state.SkipWithError("SendWrapper is not registered");
        return;
    }
    // Called through a pointer the compiler cannot see through, as a resolved call is.
    benchmark::DoNotOptimize(sendWrapper);
    SendsOverLoopback(state, [sendWrapper](ConnectedHosts& hosts, const Ref<ScriptRuntime::Array<uint8_t>>& bytes) {
        uint8_t error = 0;
        return sendWrapper(hosts.a, hosts.id, 0, bytes.Get(), kMessageSize, &error);
    });
}
const bool s_SendRowsRegistered = (RegisterAlternatingRounds({{"Script/Send", &ScriptSend}, {"Internal/Send", &InternalSend}}), true);

void ScriptValidateAndCopy(benchmark::State& state)
{
    Ref<ConnectionConfig> source = ScriptRuntime::New<ConnectionConfig>();
    for (int i = 0; i < kChannels; ++i)
        source->AddChannel(QosKind(i % 11));
    for (auto _ : state)
    {
        ConnectionConfig::Validate(source);
        Ref<ConnectionConfig> copy = ScriptRuntime::New<ConnectionConfig>(source);
        benchmark::DoNotOptimize(copy.Get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChannels);
}

// The plain record: the connection's settings as one block of values and its channels.
struct PlainConnectionConfig
{
    uint16_t packetSize = 1440, fragmentSize = 500;
    uint32_t timeouts[9] = {1200, 2000, 2000, 10, 500, 100, 20, 33, 10};
    uint8_t thresholds[3] = {5, 5, 10};
    uint16_t combined[3] = {100, 10, 512};
    int32_t acksType = 1;
    bool platformProtocols = false;
    uint32_t initialBandwidth = 0;
    float peakFactor = 2.0f;
    uint16_t webSocketBuffer = 0;
    uint32_t udpBuffer = 0;
    std::string paths[3];
    std::vector<int32_t> channels;
};

void StdVectorCopy(benchmark::State& state)
{
    PlainConnectionConfig source;
    for (int i = 0; i < kChannels; ++i)
        source.channels.push_back(i % 11);
    for (auto _ : state)
    {
        PlainConnectionConfig copy = source;
        benchmark::DoNotOptimize(copy.channels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kChannels);
}
const bool s_CopyRowsRegistered =
    (RegisterAlternatingRounds({{"Script/ValidateAndCopy255", &ScriptValidateAndCopy}, {"Std/VectorCopy255", &StdVectorCopy}}), true);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    RegisterNetworkTransportInternalCalls();
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Script/Send", "Internal/Send");
        reporter.PrintPair("Script/ValidateAndCopy255", "Std/VectorCopy255");
    });
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    return result;
}
