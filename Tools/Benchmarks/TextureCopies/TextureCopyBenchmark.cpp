// Copies, drawing and capture, each beside an anchor from the same run:
//   DrawProcedural of 10000 quads (as triangles of the shared quad indices)
//                                               vs the device's indexed draw of those indices
//   CopyTexture of two readable 1024^2 RGBA32 textures (device copy and CPU mirror)
//                                               vs memcpy of the 4 MB of pixels
//   a 2048 x 1536 capture written as an RGB PNG file by the engine's writer
//                                               vs libpng's png_image_write_to_file of the same pixels
// Both draws go to the null device, so the first pair is the layer's own cost. After the
// usual table, a summary prints each pair's times and their ratio.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ProceduralDrawing.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kQuads = 10000;
constexpr int kCopySize = 1024;
constexpr int kCaptureWidth = 2048;
constexpr int kCaptureHeight = 1536;

void BM_DrawProceduralQuads(benchmark::State& state)
{
    for (auto _ : state)
    {
        DrawProcedural(kPrimitiveQuads, kQuads * 4, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}

void BM_DeviceIndexedDraw(benchmark::State& state)
{
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* indices = device.GetQuadIndexBuffer(kQuads);
    for (auto _ : state)
    {
        device.DrawProceduralIndexed(indices, kPrimitiveTriangles, kQuads * 6, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}

Texture2D* MakeReadableTexture()
{
    Texture2D* texture = NewObject<Texture2D>();
    texture->ResetToDefaults();
    texture->InitializeStorage(kCopySize, kCopySize, kTexFormatRGBA32, 0);
    return texture;
}

void BM_CopyTextureMirrored(benchmark::State& state)
{
    Texture2D* source = MakeReadableTexture();
    Texture2D* destination = MakeReadableTexture();
    for (auto _ : state)
    {
        if (!CopyTexture(source, destination))
            state.SkipWithError("copy refused");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kCopySize * kCopySize * 4);
    Object::DestroyPersistentAware(source);
    Object::DestroyPersistentAware(destination);
}

void BM_MemcpyTexturePixels(benchmark::State& state)
{
    std::vector<uint8_t> source(size_t(kCopySize) * kCopySize * 4, 7);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kCopySize * kCopySize * 4);
}

// A frame of smooth gradients with some noise, as the colour part of a capture.
Image& CaptureImage()
{
    static Image image(kCaptureWidth, kCaptureHeight, kTexFormatRGB24);
    static bool filled = false;
    if (!filled)
    {
        for (int y = 0; y < kCaptureHeight; ++y)
            for (int x = 0; x < kCaptureWidth; ++x)
            {
                uint8_t* p = image.GetRowPtr(y) + x * 3;
                const uint32_t noise = uint32_t(x * 2654435761u ^ y * 40503u) >> 29;
                p[0] = uint8_t(x / 8 + noise);
                p[1] = uint8_t(y / 6 + noise);
                p[2] = uint8_t((x + y) / 16);
            }
        filled = true;
    }
    return image;
}

std::string CapturePath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_WriteCapture(benchmark::State& state)
{
    Image& image = CaptureImage();
    const std::string path = CapturePath("nuvro-capture-benchmark-engine.png");
    for (auto _ : state)
        if (!WriteImageToPNGFile(image, core::string_ref(path)))
            state.SkipWithError("write failed");
    state.SetItemsProcessed(int64_t(state.iterations()) * kCaptureWidth * kCaptureHeight);
    std::filesystem::remove(path);
}

void BM_LibpngWriteToFile(benchmark::State& state)
{
    Image& image = CaptureImage();
    const std::string path = CapturePath("nuvro-capture-benchmark-libpng.png");
    for (auto _ : state)
    {
        png_image png;
        std::memset(&png, 0, sizeof(png));
        png.version = PNG_IMAGE_VERSION;
        png.width = kCaptureWidth;
        png.height = kCaptureHeight;
        png.format = PNG_FORMAT_RGB;
        // A negative row stride writes the rows bottom first, as the engine stores them.
        if (!png_image_write_to_file(&png, path.c_str(), 0, image.GetImageData(), -int(image.GetRowBytes()), nullptr))
            state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCaptureWidth * kCaptureHeight);
    std::filesystem::remove(path);
}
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
    GetGraphicsCaps().maxTextureSize = 16384;
    InstallGraphicsFormatServices(GetGfxDeviceServices());
    CreateGlobalFileSystem();
    NullGfxDevice device;
    SetGfxDevice(&device);

    RegisterAlternatingRounds({{"Engine/DrawProceduralQuads", &BM_DrawProceduralQuads}, {"Device/IndexedDraw", &BM_DeviceIndexedDraw}});
    RegisterAlternatingRounds({{"Engine/CopyTexture1024", &BM_CopyTextureMirrored}, {"Memcpy/TexturePixels", &BM_MemcpyTexturePixels}});
    RegisterAlternatingRounds({{"Engine/WriteCapture", &BM_WriteCapture}, {"Libpng/WriteToFile", &BM_LibpngWriteToFile}}, 3);
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/DrawProceduralQuads", "Device/IndexedDraw");
        reporter.PrintPair("Engine/CopyTexture1024", "Memcpy/TexturePixels");
        reporter.PrintPair("Engine/WriteCapture", "Libpng/WriteToFile");
    });

    SetGfxDevice(nullptr);
    DestroyGlobalFileSystem();
    Texture::CleanupClass();
    CleanupObjectModel();
    return result;
}
