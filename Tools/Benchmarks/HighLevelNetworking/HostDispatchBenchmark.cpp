// A host's per-frame dispatch beside the transport's own receive loop, from one run:
//   "Engine/Dispatch1600": one server frame with 16 connected clients that sent 100
//   messages each: the server takes the 1,600 data events, cuts each packet into its frame
//   and hands it to the handler of its type, which reads the message's number, then
//   flushes its connections;
//   "Plain/Dispatch1600" takes the same 1,600 events from the same transport and reads
//   each number straight from the receive buffer.
// The transport hands out prepared packets, so the figures are the package's own work.
// The allocations of one engine frame once warm are printed after the table.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace BenchHostDispatch
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

constexpr int32_t kClients = 16;
constexpr int32_t kMessagesPerClient = 100;
constexpr int32_t kEventsPerFrame = kClients * kMessagesPerClient;
constexpr int16_t kMessageType = 100;
// One frame of four payload bytes: length, type, a 32-bit number.
constexpr int32_t kPacketSize = 8;

// Hands out, frame after frame, one data event per message of every client in turn,
// then nothing; before that, one connect event per client.
class FrameTransport : public NetworkDefaultTransport
{
public:
    void Init() override {}
    bool IsStarted() override { return true; }
    int32_t AddHost(Ref<HostTopology>, int32_t, Ref<System::String>) override { return 0; }
    bool RemoveHost(int32_t) override { return true; }
    void GetConnectionInfo(int32_t, int32_t, Ref<System::String>* address, int32_t* port, MatchNetworkId*, MatchNodeId*, uint8_t* error) override
    {
        *address = m_Address;
        *port = 0;
        *error = 0;
    }
    bool Send(int32_t, int32_t, int32_t, Ref<ByteArray>, int32_t, uint8_t* error) override
    {
        *error = 0;
        return true;
    }
    TransportEventKind ReceiveFromHost(int32_t, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer, int32_t, int32_t* receivedSize,
                                       uint8_t* error) override
    {
        *error = 0;
        *channelId = 0;
        if (m_ConnectsLeft > 0)
        {
            *connectionId = kClients - --m_ConnectsLeft;
            return TransportEventKind::ConnectEvent;
        }
        if (m_Next == kEventsPerFrame)
        {
            m_Next = 0;
            return TransportEventKind::Nothing;
        }
        *connectionId = 1 + m_Next % kClients;
        uint8_t* bytes = buffer->begin();
        bytes[0] = 4;
        bytes[1] = 0;
        bytes[2] = uint8_t(kMessageType);
        bytes[3] = 0;
        const uint32_t number = uint32_t(m_Next);
        std::memcpy(bytes + 4, &number, 4);
        *receivedSize = kPacketSize;
        ++m_Next;
        return TransportEventKind::DataEvent;
    }

    Ref<System::String> m_Address;
    int32_t m_ConnectsLeft = kClients;
    int32_t m_Next = 0;
};
} // namespace BenchHostDispatch

NUVRO_SCRIPT_CLASS(BenchHostDispatch::FrameTransport, NuvroEngine::Networking::NetworkDefaultTransport, "Benchmarks.dll", "Benchmarks", "FrameTransport")
{
    c.Field("m_Address", &BenchHostDispatch::FrameTransport::m_Address);
}

namespace
{
using namespace BenchHostDispatch;

float s_Time = 1.0f;
uint64_t s_Sum = 0;

float Now()
{
    return s_Time;
}

void ReadNumber(Ref<NetworkMessage> message)
{
    s_Sum += message->reader->ReadUInt32();
}

struct BenchState
{
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    Ref<FrameTransport> transport;
    Ref<ByteArray> plainBuffer;

    BenchState()
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Host dispatch benchmark");
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->AddFunction("NuvroEngine.Time::get_realtimeSinceStartup()", &Now);
        fakes->AddFunction("NuvroEngine.Time::get_time()", &Now);
        LogFilter::set_currentLogLevel(5);
        transport = ScriptRuntime::New<FrameTransport>();
        transport->m_Address = System::String::New("127.0.0.1");
        NetworkManager::set_ActiveTransport(transport);
        NetworkServer::Listen(7777);
        NetworkServer::RegisterHandler(kMessageType, NetworkMessageCallback::Of(NetworkMessageCallback::Function(&ReadNumber), "ReadNumber"));
        // The first update takes the 16 connects and a first frame of messages.
        NetworkServer::Update();
        plainBuffer = ScriptRuntime::NewArray<uint8_t>(NetworkHostServer::kMessageBufferSize);
    }
};

BenchState& Bench()
{
    static BenchState state;
    return state;
}

void EngineFrame()
{
    NetworkServer::Update();
}

void EngineDispatch1600(benchmark::State& state)
{
    Bench();
    for (auto _ : state)
        EngineFrame();
    benchmark::DoNotOptimize(s_Sum);
}

void PlainDispatch1600(benchmark::State& state)
{
    BenchState& bench = Bench();
    for (auto _ : state)
    {
        for (;;)
        {
            int32_t connectionId = 0;
            int32_t channelId = 0;
            int32_t received = 0;
            uint8_t error = 0;
            const TransportEventKind event = bench.transport->FrameTransport::ReceiveFromHost(0, &connectionId, &channelId, bench.plainBuffer,
                                                                                               bench.plainBuffer->Length(), &received, &error);
            if (event == TransportEventKind::Nothing)
                break;
            uint32_t number = 0;
            std::memcpy(&number, bench.plainBuffer->begin() + 4, 4);
            s_Sum += number;
        }
    }
    benchmark::DoNotOptimize(s_Sum);
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"Engine/Dispatch1600", &EngineDispatch1600},
        {"Plain/Dispatch1600", &PlainDispatch1600},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\na host's dispatch of 16 clients' 100 messages beside the transport's receive loop (time per frame; ratio = package / plain)\n");
        reporter.PrintSides("Engine", "Plain");
        std::printf("allocations per frame of 1,600 messages once warm: %.2f\n", AllocationsPerCall(&EngineFrame));
    });
}
