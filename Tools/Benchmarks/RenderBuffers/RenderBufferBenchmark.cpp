// One request and release of a pooled temporary render texture (a hit: the descriptor's
// free list holds the texture) beside a std::unordered_map find of a descriptor key among
// the same number of keys:
//   RenderBufferManager GetTempBuffer + ReleaseTempBuffer    vs std::unordered_map::find
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include <xxhash.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Both rows step through the same small set of descriptors in turn, so neither gets to repeat a
// single key. The pool is filled before its timing starts, and the map likewise. The entry point
// sets up the object model, the texture classes and a recording graphics device before any row
// runs, and takes them down afterwards.
constexpr int kKeyCount = 32;

RenderTextureDesc KeyDesc(int index)
{
    RenderTextureDesc desc;
    // The width alone tells the keys apart: index 0 gives 64 and index 31 gives 95.
    desc.width = 64 + index;
    desc.height = 32;
    desc.colorFormat = 0;
    return desc;
}

struct DescStdHash
{
    // Hashes the raw bytes, and DescStdEqual compares the same bytes, so keys that compare equal
    // also hash alike.
    size_t operator()(const RenderTextureDesc& desc) const { return XXH32(&desc, sizeof(desc), 0x8f37154bu); }
};
struct DescStdEqual
{
    bool operator()(const RenderTextureDesc& a, const RenderTextureDesc& b) const { return std::memcmp(&a, &b, sizeof(a)) == 0; }
};

void BM_PoolRequestRelease(benchmark::State& state)
{
    RenderBufferManager pool;
    std::vector<RenderTexture*> textures;
    for (int i = 0; i < kKeyCount; ++i)
        textures.push_back(pool.GetTempBuffer(KeyDesc(i)));
    // Releasing them all leaves one texture waiting for each descriptor before timing starts.
    for (RenderTexture* texture : textures)
        pool.ReleaseTempBuffer(texture);
    int index = 0;
    for (auto _ : state)
    {
        RenderTextureDesc desc = KeyDesc(index);
        RenderTexture* texture = pool.GetTempBuffer(desc);
        benchmark::DoNotOptimize(texture);
        pool.ReleaseTempBuffer(texture);
        // Wraps from 31 back to 0.
        index = (index + 1) % kKeyCount;
    }
}
BENCHMARK(BM_PoolRequestRelease);

void BM_UnorderedMapFind(benchmark::State& state)
{
    std::unordered_map<RenderTextureDesc, int, DescStdHash, DescStdEqual> map;
    for (int i = 0; i < kKeyCount; ++i)
        map.emplace(KeyDesc(i), i);
    int index = 0;
    for (auto _ : state)
    {
        const RenderTextureDesc desc = KeyDesc(index);
        // The key is in the map each time, so only successful finds are timed.
        benchmark::DoNotOptimize(map.find(desc));
        index = (index + 1) % kKeyCount;
    }
}
BENCHMARK(BM_UnorderedMapFind);
}  // namespace

int main(int argc, char** argv)
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterTextureClass();
    RegisterRenderTextureClass();
    // Follows the texture class registrations, so that they receive indices too.
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    Texture::InitializeClass();
    ResetGraphicsCaps();
    // Set after the reset; the widest key, 95, is well within it.
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // The result is kept so that the teardown runs before main returns.
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PoolRequestRelease", "BM_UnorderedMapFind");
    });
    // The device lives on this stack frame, so the global pointer is cleared before it goes.
    SetGfxDevice(nullptr);
    Texture::CleanupClass();
    CleanupObjectModel();
    return result;
}
