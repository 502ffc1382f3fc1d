// Record plus execute through the render thread beside the same calls made directly on
// the device, for four mixes of 1000 calls ended by a finish:
//   Threaded/StateChanges  vs Direct/StateChanges   viewport, scissor, blend and depth binds
//   Threaded/Draws         vs Direct/Draws          draws of two streams and one range
//   Threaded/NamedDraws    vs Direct/NamedDraws     the same draws, their input named by the caller
//   Threaded/Uploads       vs Direct/Uploads        64 KiB texture uploads copied through the ring,
//                                                   beside the direct call plus one copy of the data
// The direct device does next to nothing per call and the direct calls neither record
// nor hand anything to another thread, so the direct sides are a floor. The first two
// mixes also run beside the same work written plainly (PlainRing/..., their fair pairs):
// each call's values copied into a plain ring, published a batch at a time, read on a
// second thread that makes the same call on the same device, and the finish answered by
// a counter both threads spin on.
// The device behind all of them keeps its state but logs no calls. After the usual table,
// a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxThreadableDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Color.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kCallsPerIteration = 1000;
constexpr size_t kUploadSize = 64 * 1024;

// Keeps its state and logs no calls; counts draws and uploads, so that each run's result
// can be checked once after its timing.
class QuietDevice : public RecordingGfxThreadableDevice
{
public:
    uint64_t draws = 0;
    uint64_t uploads = 0;
    void DrawBuffers(GfxBuffer*, uint32_t, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*) override { ++draws; }
    // Taken whole, as DrawBuffers is, so that a direct named draw is one call too.
    void DrawBuffersOfInput(const GfxDrawInputIdentity&, GfxBuffer*, uint32_t, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*) override { ++draws; }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t uploadFlags) override
    {
        RecordingGfxThreadableDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags);
        ++uploads;
    }
};

GfxDevice* CreateQuietDevice()
{
    QuietDevice* device = new QuietDevice();
    device->SetRecording(false);
    return device;
}

// Every mix leaves the last viewport of the state changes (or none) and as many draws and
// uploads as it made.
void CheckResult(benchmark::State& state, const QuietDevice& device, const char* mix)
{
    const uint64_t iterations = state.iterations();
    const bool ok = std::strcmp(mix, "StateChanges") == 0 ? device.GetViewport() == RectInt{kCallsPerIteration / 4 - 1, 0, 64, 64}
        : std::strcmp(mix, "Draws") == 0 || std::strcmp(mix, "NamedDraws") == 0 ? device.draws == iterations * kCallsPerIteration
                                                           : device.uploads == iterations * (kCallsPerIteration / 10);
    if (!ok)
        state.SkipWithError("the device did not get the calls of the mix");
}

void StateChanges(GfxDevice& device)
{
    DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());
    DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    for (int i = 0; i < kCallsPerIteration / 4; ++i)
    {
        device.SetViewport(RectInt{i, 0, 64, 64});
        device.SetScissorRect(RectInt{0, i, 32, 32});
        device.SetBlendState(blend);
        device.SetDepthState(depth);
    }
    device.Finish();
}

void Draws(GfxDevice& device)
{
    VertexStreamSource streams[2];
    DrawBuffersRange range;
    range.indexCount = 36;
    for (int i = 0; i < kCallsPerIteration; ++i)
        device.DrawBuffers(nullptr, 2, streams, 2, &range, 1, nullptr);
    device.Finish();
}

// As a renderer that names each binding's input draws: a new version for each round's input.
void NamedDraws(GfxDevice& device)
{
    VertexStreamSource streams[2];
    DrawBuffersRange range;
    range.indexCount = 36;
    const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(streams);
    for (int i = 0; i < kCallsPerIteration; ++i)
        device.DrawBuffersOfInput(input, nullptr, 2, streams, 2, &range, 1, nullptr);
    device.Finish();
}

void Uploads(GfxDevice& device, const std::vector<uint8_t>& pixels)
{
    for (int i = 0; i < kCallsPerIteration / 10; ++i)
        device.UploadTexture2D(TextureID(uint32_t(i + 1)), kTexDim2D, pixels.data(), pixels.size(), 128, 128, GraphicsFormat(4), 1, 0);
    device.Finish();
}

template<void (*Mix)(GfxDevice&)>
void RunThreaded(benchmark::State& state, const char* mix)
{
    GfxDevice* client = CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded);
    for (auto _ : state)
        Mix(*client);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckResult(state, *static_cast<QuietDevice*>(static_cast<GfxDeviceClient*>(client)->GetRealDevice()), mix);
    delete client;
}

template<void (*Mix)(GfxDevice&)>
void RunDirect(benchmark::State& state, const char* mix)
{
    GfxDevice* device = CreateQuietDevice();
    // Called through the interface as the render thread calls it, not inlined into the loop.
    benchmark::DoNotOptimize(device);
    for (auto _ : state)
        Mix(*device);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckResult(state, *static_cast<QuietDevice*>(device), mix);
    delete device;
}

const std::vector<uint8_t>& UploadPixels()
{
    static const std::vector<uint8_t> pixels(kUploadSize, 0x5A);
    return pixels;
}
void UploadMix(GfxDevice& device) { Uploads(device, UploadPixels()); }

// The direct uploads' anchor: each upload is the direct call plus one copy of its data,
// the least a recorded upload does (the quiet device itself copies nothing).
void DirectUploadMix(GfxDevice& device)
{
    static std::vector<uint8_t> copy(kUploadSize);
    const std::vector<uint8_t>& pixels = UploadPixels();
    for (int i = 0; i < kCallsPerIteration / 10; ++i)
    {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        device.UploadTexture2D(TextureID(uint32_t(i + 1)), kTexDim2D, copy.data(), copy.size(), 128, 128, GraphicsFormat(4), 1, 0);
    }
    device.Finish();
}

// A plain single-writer, single-reader ring of call records: a 4-byte kind, the call's
// values, padded to 8; a record that would pass the end of the ring is placed at its
// start after a skip record. Both sides count bytes in total. The writer publishes its
// count every kBatch bytes and at a finish, and reads the reader's count only when its
// last copy of it leaves no room; the reader spins on the published count (yielding now
// and then), makes the calls of everything published and then gives the bytes back in
// one store. Each shared count has a cache line of its own, and each side keeps its own
// copy of the other's, so that neither reads the other's line on every record; the
// writer's own counts lie on a line apart from what the reader reads.
class PlainRing
{
public:
    enum Kind : uint32_t
    {
        kViewport,
        kScissor,
        kBlend,
        kDepth,
        kDraw,
        kFinish,
        kSkip,
        kQuit,
    };
    struct DrawValues
    {
        GfxBuffer* indexBuffer;
        uint32_t indexSize, streamCount, rangeCount;
        VertexDeclaration* declaration;
        VertexStreamSource streams[2];
        DrawBuffersRange range;
    };

    explicit PlainRing(GfxDevice& device) : m_Device(device), m_Bytes(kSize), m_Reader([this] { Read(); }) {}
    ~PlainRing()
    {
        Put(kQuit, nullptr, 0);
        Publish();
        m_Reader.join();
    }

    template<typename T>
    void Put(Kind kind, const T& values) { Put(kind, &values, sizeof(T)); }
    void Put(Kind kind, const void* values, uint32_t size)
    {
        const uint64_t record = RecordSize(size);
        const uint64_t offset = m_Written % kSize;
        if (offset + record > kSize)
        {
            const uint32_t skip = kSkip;
            WaitForRoom(8);
            std::memcpy(&m_Bytes[offset], &skip, 4);
            m_Written += kSize - offset;
        }
        WaitForRoom(record);
        uint8_t* target = &m_Bytes[m_Written % kSize];
        std::memcpy(target, &kind, 4);
        if (size > 0)
            std::memcpy(target + 4, values, size);
        m_Written += record;
        if (m_Written - m_WriterPublished >= kBatch)
            Publish();
    }
    void Finish()
    {
        Put(kFinish, nullptr, 0);
        Publish();
        const uint64_t wanted = ++m_FinishesAsked;
        for (int spin = 1; m_FinishesDone.load(std::memory_order_acquire) < wanted; ++spin)
            Pause(spin);
    }

private:
    static constexpr uint64_t kSize = 8 << 20;
    static constexpr uint64_t kBatch = 8192;

    static uint64_t RecordSize(uint32_t size) { return (4 + uint64_t(size) + 7) & ~uint64_t(7); }
    static void Pause(int spin)
    {
        if (spin % 64 == 0)
            Thread::YieldProcessor();
        else
            Thread::SpinPause();
    }
    void Publish()
    {
        m_WriterPublished = m_Written;
        m_Published.store(m_Written, std::memory_order_release);
    }
    void WaitForRoom(uint64_t bytes)
    {
        if (m_Written + bytes - m_WriterConsumed <= kSize)
            return;
        Publish();
        for (int spin = 1;; ++spin)
        {
            m_WriterConsumed = m_Consumed.load(std::memory_order_acquire);
            if (m_Written + bytes - m_WriterConsumed <= kSize)
                return;
            Pause(spin);
        }
    }
    void Read()
    {
        uint64_t position = 0;
        for (;;)
        {
            uint64_t published = m_Published.load(std::memory_order_acquire);
            for (int spin = 1; published == position; ++spin)
            {
                Pause(spin);
                published = m_Published.load(std::memory_order_acquire);
            }
            while (position < published)
            {
                const uint8_t* record = &m_Bytes[position % kSize];
                uint32_t kind;
                std::memcpy(&kind, record, 4);
                const uint8_t* values = record + 4;
                uint32_t size = 0;
                switch (kind)
                {
                    case kViewport:
                    case kScissor:
                    {
                        RectInt rect;
                        std::memcpy(&rect, values, sizeof(rect));
                        if (kind == kViewport)
                            m_Device.SetViewport(rect);
                        else
                            m_Device.SetScissorRect(rect);
                        size = sizeof(rect);
                        break;
                    }
                    case kBlend:
                    case kDepth:
                    {
                        void* state;
                        std::memcpy(&state, values, sizeof(state));
                        if (kind == kBlend)
                            m_Device.SetBlendState(static_cast<DeviceBlendState*>(state));
                        else
                            m_Device.SetDepthState(static_cast<DeviceDepthState*>(state));
                        size = sizeof(state);
                        break;
                    }
                    case kDraw:
                    {
                        DrawValues draw;
                        std::memcpy(&draw, values, sizeof(draw));
                        m_Device.DrawBuffers(draw.indexBuffer, draw.indexSize, draw.streams, int(draw.streamCount), &draw.range, int(draw.rangeCount), draw.declaration);
                        size = sizeof(draw);
                        break;
                    }
                    case kFinish:
                        m_Device.Finish();
                        m_FinishesDone.fetch_add(1, std::memory_order_release);
                        break;
                    case kQuit: return;
                }
                position += kind == kSkip ? kSize - position % kSize : RecordSize(size);
            }
            m_Consumed.store(position, std::memory_order_release);
        }
    }

    GfxDevice& m_Device;
    std::vector<uint8_t> m_Bytes;
    // The writer's own counts (written, last published, the reader's count last read,
    // finishes asked), on a line of their own: the reader reads the device and the bytes'
    // address above while the writer moves these.
    alignas(64) uint64_t m_Written = 0;
    uint64_t m_WriterPublished = 0;
    uint64_t m_WriterConsumed = 0;
    uint64_t m_FinishesAsked = 0;
    alignas(64) std::atomic<uint64_t> m_Published{0};
    alignas(64) std::atomic<uint64_t> m_Consumed{0};
    alignas(64) std::atomic<uint64_t> m_FinishesDone{0};
    std::thread m_Reader;
};

void PlainRingStateChanges(GfxDevice& device, PlainRing& ring)
{
    DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());
    DeviceDepthState* depth = device.CreateDepthState(GfxDepthState());
    for (int i = 0; i < kCallsPerIteration / 4; ++i)
    {
        ring.Put(PlainRing::kViewport, RectInt{i, 0, 64, 64});
        ring.Put(PlainRing::kScissor, RectInt{0, i, 32, 32});
        ring.Put(PlainRing::kBlend, static_cast<void*>(blend));
        ring.Put(PlainRing::kDepth, static_cast<void*>(depth));
    }
    ring.Finish();
}

void PlainRingDraws(GfxDevice&, PlainRing& ring)
{
    PlainRing::DrawValues draw{};
    draw.indexSize = 2;
    draw.streamCount = 2;
    draw.rangeCount = 1;
    draw.range.indexCount = 36;
    for (int i = 0; i < kCallsPerIteration; ++i)
        ring.Put(PlainRing::kDraw, draw);
    ring.Finish();
}

template<void (*Mix)(GfxDevice&, PlainRing&)>
void RunPlainRing(benchmark::State& state, const char* mix)
{
    QuietDevice* device = static_cast<QuietDevice*>(CreateQuietDevice());
    {
        PlainRing ring(*device);
        for (auto _ : state)
            Mix(*device, ring);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    CheckResult(state, *device, mix);
    delete device;
}

void BM_ThreadedStateChanges(benchmark::State& state) { RunThreaded<&StateChanges>(state, "StateChanges"); }
void BM_DirectStateChanges(benchmark::State& state) { RunDirect<&StateChanges>(state, "StateChanges"); }
void BM_ThreadedDraws(benchmark::State& state) { RunThreaded<&Draws>(state, "Draws"); }
void BM_DirectDraws(benchmark::State& state) { RunDirect<&Draws>(state, "Draws"); }
void BM_ThreadedNamedDraws(benchmark::State& state) { RunThreaded<&NamedDraws>(state, "NamedDraws"); }
void BM_DirectNamedDraws(benchmark::State& state) { RunDirect<&NamedDraws>(state, "NamedDraws"); }
void BM_ThreadedUploads(benchmark::State& state) { RunThreaded<&UploadMix>(state, "Uploads"); }
void BM_DirectUploads(benchmark::State& state) { RunDirect<&DirectUploadMix>(state, "Uploads"); }
}  // namespace

void BM_PlainRingStateChanges(benchmark::State& state) { RunPlainRing<&PlainRingStateChanges>(state, "StateChanges"); }
void BM_PlainRingDraws(benchmark::State& state) { RunPlainRing<&PlainRingDraws>(state, "Draws"); }

int main(int argc, char** argv)
{
    // The sides of each row take turns, so that they see the same load.
    RegisterAlternatingRounds({{"Threaded/StateChanges", &BM_ThreadedStateChanges}, {"Direct/StateChanges", &BM_DirectStateChanges},
        {"PlainRing/StateChanges", &BM_PlainRingStateChanges}});
    RegisterAlternatingRounds({{"Threaded/Draws", &BM_ThreadedDraws}, {"Direct/Draws", &BM_DirectDraws}, {"PlainRing/Draws", &BM_PlainRingDraws}});
    RegisterAlternatingRounds({{"Threaded/NamedDraws", &BM_ThreadedNamedDraws}, {"Direct/NamedDraws", &BM_DirectNamedDraws}});
    RegisterAlternatingRounds({{"Threaded/Uploads", &BM_ThreadedUploads}, {"Direct/Uploads", &BM_DirectUploads}});
    InstallGfxDeviceClientFactory();
    GetGfxDeviceServices().createNullDevice = &CreateQuietDevice;
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Threaded", "Direct");
        reporter.PrintSides("Threaded", "PlainRing");
    });
    ResetGfxDeviceServices();
    return result;
}
