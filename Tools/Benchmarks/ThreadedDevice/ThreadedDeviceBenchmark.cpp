// Record plus execute through the render thread beside the same calls made directly on
// the device, for three mixes of 1000 calls ended by a finish:
//   Threaded/StateChanges  vs Direct/StateChanges   viewport, scissor, blend and depth binds
//   Threaded/Draws         vs Direct/Draws          draws of two streams and one range
//   Threaded/Uploads       vs Direct/Uploads        64 KiB texture uploads copied through the ring,
//                                                   beside the direct call plus one copy of the data
// The device behind both keeps its state but logs no calls. After the usual table, a
// summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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

GfxDevice* CreateQuietDevice()
{
    RecordingGfxThreadableDevice* device = new RecordingGfxThreadableDevice();
    device->SetRecording(false);
    return device;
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

void Uploads(GfxDevice& device, const std::vector<uint8_t>& pixels)
{
    for (int i = 0; i < kCallsPerIteration / 10; ++i)
        device.UploadTexture2D(TextureID(uint32_t(i + 1)), kTexDim2D, pixels.data(), pixels.size(), 128, 128, GraphicsFormat(4), 1, 0);
    device.Finish();
}

template<void (*Mix)(GfxDevice&)>
void RunThreaded(benchmark::State& state)
{
    GfxDevice* client = CreateGfxDeviceForThreadingMode(kGfxRendererNull, kGfxThreadingModeThreaded);
    for (auto _ : state)
        Mix(*client);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    delete client;
}

template<void (*Mix)(GfxDevice&)>
void RunDirect(benchmark::State& state)
{
    GfxDevice* device = CreateQuietDevice();
    for (auto _ : state)
        Mix(*device);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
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

void BM_ThreadedStateChanges(benchmark::State& state) { RunThreaded<&StateChanges>(state); }
void BM_DirectStateChanges(benchmark::State& state) { RunDirect<&StateChanges>(state); }
void BM_ThreadedDraws(benchmark::State& state) { RunThreaded<&Draws>(state); }
void BM_DirectDraws(benchmark::State& state) { RunDirect<&Draws>(state); }
void BM_ThreadedUploads(benchmark::State& state) { RunThreaded<&UploadMix>(state); }
void BM_DirectUploads(benchmark::State& state) { RunDirect<&DirectUploadMix>(state); }
}  // namespace

BENCHMARK(BM_ThreadedStateChanges)->Name("Threaded/StateChanges");
BENCHMARK(BM_DirectStateChanges)->Name("Direct/StateChanges");
BENCHMARK(BM_ThreadedDraws)->Name("Threaded/Draws");
BENCHMARK(BM_DirectDraws)->Name("Direct/Draws");
BENCHMARK(BM_ThreadedUploads)->Name("Threaded/Uploads");
BENCHMARK(BM_DirectUploads)->Name("Direct/Uploads");

int main(int argc, char** argv)
{
    InstallGfxDeviceClientFactory();
    GetGfxDeviceServices().createNullDevice = &CreateQuietDevice;
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Threaded", "Direct");
    });
    ResetGfxDeviceServices();
    return result;
}
