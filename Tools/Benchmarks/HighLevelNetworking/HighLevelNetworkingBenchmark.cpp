// The high-level networking package beside plain code doing the same work, from one run:
//   "Engine/Encoding": 256 packed integers (one to five bytes each) and 16 strings of 24
//   ASCII characters written by a NetworkWriter and read back by a NetworkReader kept for
//   reuse;
//   "Plain/Encoding" the same bytes written and read by inline code on a raw array.
//   "Engine/Send30": one frame of a connection: 30 messages of 12 bytes through SendBytes on
//   an unreliable channel, then the frame's flush to a transport that only counts;
//   "Plain/Send30" copies the 30 messages into one packet array and hands it to the same
//   counting call. The connection's allocations per frame once warm are printed after the
//   pairs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "Tools/Benchmarks/Common/AllocationsPerCall.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace BenchNetworking
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// A transport that takes every packet and only counts its bytes.
class CountingTransport : public NetworkDefaultTransport
{
public:
    // Only the buffer's first byte is read, whatever the size says. PlainSend30 depends on this:
    // it passes a size of 360 with the 12-byte message array, so a version that walked the whole
    // size would run past that array's end.
    bool Send(int32_t, int32_t, int32_t, Ref<ByteArray> buffer, int32_t size, uint8_t* error) override
    {
        // The count depends on the contents as well as the size: 360 bytes whose first byte is 8
        // add 368. An empty buffer is not allowed, as byte 0 is read unconditionally.
        m_Bytes += uint64_t(size) + buffer->begin()[0];
        *error = 0;
        return true;
    }
    uint64_t m_Bytes = 0;
};
} // namespace BenchNetworking

NUVRO_SCRIPT_CLASS(BenchNetworking::CountingTransport, NuvroEngine::Networking::NetworkDefaultTransport, "Benchmarks.dll", "Benchmarks", "CountingTransport")
{
}

namespace
{
using namespace BenchNetworking;

constexpr int kIntegers = 256;
constexpr int kStrings = 16;
constexpr int kMessages = 30;
constexpr int kMessageSize = 12;

// The clock behind the faked realtime call. It stands still except where EngineFrame advances it,
// so elapsed time follows frames and not the machine's speed.
float s_Realtime = 0.0f;
float FakeRealtime()
{
    return s_Realtime;
}
float FakeTime()
{
    return 0.0f;
}

// Cycles through five magnitudes so that every encoded length occurs. Adding i varies the values
// within each: i = 1 gives 301 (two bytes), i = 2 gives 5002 (three), i = 3 gives 100003 (four), i
// = 4 gives 20000004 (five). The first group starts at one byte but passes 240 from i = 235 on
// (242), where it takes two.
uint32_t IntegerAt(int i)
{
    static constexpr uint32_t kSpread[] = {7, 300, 5000, 100000, 20000000};
    return kSpread[i % 5] + uint32_t(i);
}

struct BenchState
{
    // Declared first, so destroyed last: the script handles below are released while the faked
    // calls still exist.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    Ref<NetworkWriter> writer;
    Ref<NetworkReader> reader;
    std::vector<Ref<System::String>> strings;
    std::string plainText = std::string(24, 'q');
    Ref<CountingTransport> transport;
    Ref<NetworkConnection> connection;
    Ref<ByteArray> message;
    // PlainSend30 copies into this with no bounds check, so kMessages * kMessageSize (now 360)
    // must stay within it.
    std::vector<uint8_t> plainPacket = std::vector<uint8_t>(1400);

    BenchState()
    {
        // The hooks and the domain come before the first New, and the time fakes before the
        // connection that is given its set-up below.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("High-level networking benchmark");
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->AddFunction("NuvroEngine.Time::get_realtimeSinceStartup()", &FakeRealtime);
        fakes->AddFunction("NuvroEngine.Time::get_time()", &FakeTime);
        LogFilter::set_currentLogLevel(5);
        writer = ScriptRuntime::New<NetworkWriter>();
        reader = ScriptRuntime::New<NetworkReader>(writer);
        for (int i = 0; i < kStrings; ++i)
            strings.push_back(System::String::New(plainText));
        transport = ScriptRuntime::New<CountingTransport>();
        NetworkManager::set_ActiveTransport(transport);
        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        config->AddChannel(QosKind::Unreliable);
        config->m_PacketSize = 1500;
        connection = ScriptRuntime::New<NetworkConnection>();
        // Host 0 and connection 1, the same numbers PlainSend30 passes to the transport.
        connection->Initialize(System::String::New("127.0.0.1"), 0, 1, ScriptRuntime::New<HostTopology>(config, 1));
        message = ScriptRuntime::NewArray<uint8_t>(kMessageSize);
        // The message is a complete frame: a four-byte header, with the length's low byte at 0 and
        // the type's low byte at 2, then the payload. The length excludes the header, so 12 bytes
        // carry 8.
        message->begin()[0] = kMessageSize - 4;
        message->begin()[2] = 50;
    }
};

// Built on the first call and shared by the rows and the allocation count, so what one leaves in
// the connection or the writer is there for the next.
BenchState& Bench()
{
    static BenchState state;
    return state;
}

void EngineEncoding(benchmark::State& state)
{
    BenchState& bench = Bench();
    uint64_t sum = 0;
    for (auto _ : state)
    {
        // Rewinds the kept writer; otherwise each iteration would append to the last one's bytes.
        bench.writer->SeekZero();
        for (int i = 0; i < kIntegers; ++i)
            bench.writer->WritePackedUInt32(IntegerAt(i));
        for (const Ref<System::String>& text : bench.strings)
            bench.writer->WriteString(text);
        // Pointed at the writer's storage again, as an owner reuses its reader.
        NetworkReader* reader = bench.reader.Get();
        // Comes after the last write, and the reads below must follow the order of the writes,
        // since the bytes carry no type marks.
        reader->Replace(bench.writer->AsArray());
        for (int i = 0; i < kIntegers; ++i)
            sum += reader->ReadPackedUInt32();
        for (int i = 0; i < kStrings; ++i)
            sum += uint64_t(reader->ReadString()->Length());
    }
    benchmark::DoNotOptimize(sum);
}

void PlainEncoding(benchmark::State& state)
{
    BenchState& bench = Bench();
    // One pass writes 771 bytes of integers and 16 * 26 = 416 of strings, 1,187 in all. The writes
    // are unchecked, so larger counts need a larger array.
    std::vector<uint8_t> bytes(8192);
    uint64_t sum = 0;
    for (auto _ : state)
    {
        uint8_t* at = bytes.data();
        for (int i = 0; i < kIntegers; ++i)
        {
            // The first byte tells the length: up to 240 it is the value itself, 241 to 248 carry
            // the high bits of a two-byte form, and 249, 250 and 251 announce two, three and four
            // more bytes. So 301 becomes 241, 61, and 5002 becomes 249, 10, 154 (5002 - 2288 =
            // 2714 = 10 * 256 + 154).
            const uint32_t v = IntegerAt(i);
            if (v <= 240)
                *at++ = uint8_t(v);
            else if (v <= 2287)
            {
                *at++ = uint8_t(((v - 240) >> 8) + 241);
                *at++ = uint8_t((v - 240) & 0xFF);
            }
            else if (v <= 67823)
            {
                *at++ = 249;
                *at++ = uint8_t((v - 2288) >> 8);
                *at++ = uint8_t((v - 2288) & 0xFF);
            }
            else if (v <= 16777215)
            {
                *at++ = 250;
                *at++ = uint8_t(v);
                *at++ = uint8_t(v >> 8);
                *at++ = uint8_t(v >> 16);
            }
            else
            {
                *at++ = 251;
                std::memcpy(at, &v, 4);
                at += 4;
            }
        }
        for (int i = 0; i < kStrings; ++i)
        {
            const uint16_t count = uint16_t(bench.plainText.size());
            *at++ = uint8_t(count);
            *at++ = uint8_t(count >> 8);
            std::memcpy(at, bench.plainText.data(), count);
            at += count;
        }
        const uint8_t* read = bytes.data();
        for (int i = 0; i < kIntegers; ++i)
        {
            const uint32_t a = *read++;
            if (a <= 240)
                sum += a;
            else if (a <= 248)
            {
                // Undoes the offset: 241, 61 gives 0 * 256 + 61 + 240 = 301.
                sum += (a - 241) * 256 + *read + 240;
                read += 1;
            }
            else if (a == 249)
            {
                // This form has its high byte first, unlike the three-byte one below, which starts
                // with the low byte.
                sum += read[0] * 256u + read[1] + 2288;
                read += 2;
            }
            else if (a == 250)
            {
                sum += read[0] + read[1] * 256u + read[2] * 65536u;
                read += 3;
            }
            else
            {
                uint32_t v;
                std::memcpy(&v, read, 4);
                sum += v;
                read += 4;
            }
        }
        for (int i = 0; i < kStrings; ++i)
        {
            const uint16_t count = uint16_t(read[0] | (read[1] << 8));
            read += 2;
            // Builds a real string, as ReadString hands back a string object, so both sides pay
            // for creating one.
            std::string text(reinterpret_cast<const char*>(read), count);
            read += count;
            sum += text.size();
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    benchmark::DoNotOptimize(sum);
}

// Shared by the timed row and the allocation count, so both measure the same frame.
void EngineFrame()
{
    BenchState& bench = Bench();
    for (int i = 0; i < kMessages; ++i)
        bench.connection->SendBytes(bench.message, kMessageSize, 0);
    // Moves the clock 20 ms between the sends and the flush, so each flush sees a later time than
    // the one before.
    s_Realtime += 0.02f;
    bench.connection->FlushChannels();
}

void EngineSend30(benchmark::State& state)
{
    for (auto _ : state)
        EngineFrame();
}

void PlainSend30(benchmark::State& state)
{
    BenchState& bench = Bench();
    uint8_t error = 0;
    for (auto _ : state)
    {
        size_t position = 0;
        for (int i = 0; i < kMessages; ++i)
        {
            std::memcpy(bench.plainPacket.data() + position, bench.message->begin(), kMessageSize);
            position += kMessageSize;
        }
        // Send never looks at this packet, so without this line the compiler could drop the copies
        // being timed.
        benchmark::DoNotOptimize(bench.plainPacket.data());
        // The qualified name bypasses virtual dispatch, which lets the compiler inline the call.
        bench.transport->CountingTransport::Send(0, 1, 0, bench.message, int32_t(position), &error);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Builds the shared state up front, so no row's time includes starting the script runtime.
    Bench();
    RegisterAlternatingRounds({
        {"Engine/Encoding", &EngineEncoding},
        {"Plain/Encoding", &PlainEncoding},
        {"Engine/Send30", &EngineSend30},
        {"Plain/Send30", &PlainSend30},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nthe package beside plain code doing the same work (time per iteration; ratio = package / plain)\n");
        reporter.PrintSides("Engine", "Plain");
        std::printf("allocations per frame of 30 sends once warm: %.2f\n", AllocationsPerCall(&EngineFrame));
    });
}
