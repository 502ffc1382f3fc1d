// PNG decoding of one 1024 x 1024 RGBA image (written by the engine's encoder):
//   PngDecoder into RGBA32 rows            vs libpng's simplified read into RGBA
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <png.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kSize = 1024;

struct PngFile
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSize) * kSize * 4);
    PngFile()
    {
        Image image(kSize, kSize, kTexFormatRGBA32);
        // Smooth gradients with a little texture: a photograph's share of flat runs.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t* p = image.GetRowPtr(y) + x * 4;
                const uint32_t noise = uint32_t(x * 2654435761u ^ y * 40503u) >> 29;
                p[0] = uint8_t(x / 4 + noise);
                p[1] = uint8_t(y / 4 + noise);
                p[2] = uint8_t((x + y) / 8);
                p[3] = 255;
            }
        EncodeImageToPNG(image, bytes);
    }
};

PngFile& File()
{
    static PngFile file;
    return file;
}

void BM_PngDecoder(benchmark::State& state)
{
    PngFile& file = File();
    for (auto _ : state)
    {
        PngDecoder decoder;
        MemoryImageReader reader{file.bytes.data(), file.bytes.size()};
        decoder.Open(&reader, &MemoryImageReader::Read);
        decoder.Decode(file.pixels.data(), kSize * 4, true, kTexFormatRGBA32);
        if (decoder.IsFailed())
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_PngDecoder)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplifiedRead(benchmark::State& state)
{
    PngFile& file = File();
    for (auto _ : state)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.bytes.data(), file.bytes.size()))
            state.SkipWithError("begin read failed");
        image.format = PNG_FORMAT_RGBA;
        // A negative row stride stores the rows bottom first, as the engine does.
        if (!png_image_finish_read(&image, nullptr, file.pixels.data(), -kSize * 4, nullptr))
            state.SkipWithError("finish read failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_LibpngSimplifiedRead)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PngDecoder", "BM_LibpngSimplifiedRead");
    });
}
