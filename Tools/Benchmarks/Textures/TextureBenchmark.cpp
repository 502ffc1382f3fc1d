/*
 * Times building a 1024 x 1024 RGBA32 mip chain and uploading a texture of that size, both set
 * against one memcpy of the chain's bytes. The benchmarks register themselves statically, but the
 * upload needs the object model, the caps and the global device that main sets up before
 * RunBenchmarks. The summary then looks the results up by their registered names, so a renamed
 * benchmark must be renamed there too.
 */
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kSize = 1024;

// Halving 1024 down to 1 gives levels 0 to 10, so the offset of level 11 is the end of the chain.
uint64_t MipChainBytes() { return CalculateMipMapOffset(kSize, kSize, kTexFormatRGBA32, 11); }

// A device that takes a copy of every 2D upload, as a driver's staging copy would.
class CopyingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, size_t dataSize, int, int, GraphicsFormat, int, uint32_t) override
    {
        // Later uploads of the same size reuse the storage, leaving mainly the copy in the timing.
        staging.resize(dataSize);
        std::memcpy(staging.data(), data, dataSize);
    }
    std::vector<uint8_t> staging;
};

std::vector<uint8_t> MakeImage()
{
    std::vector<uint8_t> image(static_cast<size_t>(MipChainBytes()));
    // Fills level 0 only; the smaller levels stay zero. A row is 4096 bytes, so i >> 12 is the row
    // number: byte 0 gets 0 and byte 4096 gets 1, where i * 31 alone would repeat in every row.
    for (size_t i = 0; i < size_t(kSize) * kSize * 4; ++i)
        image[i] = uint8_t(i * 31 + (i >> 12));
    return image;
}

void BM_CreateMipMaps(benchmark::State& state)
{
    std::vector<uint8_t> image = MakeImage();
    for (auto _ : state)
    {
        CreateMipMaps(image.data(), kSize, kSize, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_CreateMipMaps)->Name("Engine/CreateMipMaps");

void BM_MemcpyMipChain(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeImage();
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_MemcpyMipChain)->Name("Memcpy/MipChain");

void BM_Upload(benchmark::State& state)
{
    Texture2D* texture = NewObject<Texture2D>();
    texture->ResetToDefaults();
    texture->InitializeStorage(kSize, kSize, kTexFormatRGBA32, kTex2DCreateMips);
    for (auto _ : state)
    {
        texture->UploadToDevice();
        benchmark::ClobberMemory();
    }
    Object::DestroyPersistentAware(texture);
}
BENCHMARK(BM_Upload)->Name("Engine/Texture2DUpload");
} // namespace

int main(int argc, char** argv)
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterTextureClass();
    RegisterTexture2DClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    Texture::InitializeClass();
    ResetGraphicsCaps();
    // Set after the reset, which could otherwise overwrite it.
    GetGraphicsCaps().maxTextureSize = 16384;
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    CopyingDevice device;
    SetGfxDevice(&device);

    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/CreateMipMaps", "Memcpy/MipChain");
        reporter.PrintPair("Engine/Texture2DUpload", "Memcpy/MipChain");
    });

    // The device is a local of main, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
    Texture::CleanupClass();
    CleanupObjectModel();
    return result;
}
