// CPU image throughput at 1024 x 1024, each figure beside an anchor from the same run:
//   BlitImageData bilinear scale RGBA32 1024^2 -> 1024x768     vs libswscale's bilinear scale of
//                                                                the same image to the same size,
//                                                                and vs memcpy of the source bytes
//   BlitImageData convert RGB24 -> ARGB32 and ARGB32 -> RGBA32 vs memcpy of the destination bytes
//   ETC decoding to RGBA32 (items are pixels: MPix/s)          vs memcpy of the decoded bytes,
//   and vs a plain per-block decoder of the same blocks (the pattern's blocks use the
//   individual, differential, T, H and planar modes)
//   block runner vs per-pixel converter for RGB24 -> ARGB32 and ARGB32 -> RGBA32 rows
//   Block/<source>To<destination> vs PerPixel/<source>To<destination>: the same for every
//   pair that has a block fast path (formats by number)
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/PixelConverterFastPaths.h"
#include "Runtime/Graphics/PixelFormatConverters.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/Images/PlainETCDecoder.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace
{
constexpr int kSize = 1024;

std::vector<uint8_t> Pattern(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = uint8_t(i * 131 + (i >> 10) * 7);
    return data;
}

struct Images
{
    std::vector<uint8_t> rgba = Pattern(size_t(kSize) * kSize * 4);
    std::vector<uint8_t> rgb = Pattern(size_t(kSize) * kSize * 3);
    std::vector<uint8_t> etc = Pattern(size_t(kSize / 4) * (kSize / 4) * 8);
    std::vector<uint8_t> out = std::vector<uint8_t>(size_t(kSize) * kSize * 4);
};

Images& Data()
{
    static Images images;
    return images;
}

ImageReference View(std::vector<uint8_t>& bytes, int width, int height, TextureFormat format)
{
    return ImageReference(width, height, GetBytesForTextureFormatRow(width, format), format, bytes.data());
}

void BM_BlitScaleBilinear(benchmark::State& state)
{
    Images& d = Data();
    const ImageReference source = View(d.rgba, kSize, kSize, kTexFormatRGBA32);
    const ImageReference destination = View(d.out, kSize, kSize * 3 / 4, kTexFormatRGBA32);
    for (auto _ : state)
    {
        BlitImageData(source, destination, kImageBlitBilinear);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize * 3 / 4);
}
BENCHMARK(BM_BlitScaleBilinear)->Unit(benchmark::kMicrosecond);

void BM_SwscaleBilinear(benchmark::State& state)
{
    Images& d = Data();
    SwsContext* context = sws_getContext(kSize, kSize, AV_PIX_FMT_RGBA, kSize, kSize * 3 / 4, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                         nullptr, nullptr);
    if (context == nullptr)
    {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    const uint8_t* const source[4] = {d.rgba.data(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {kSize * 4, 0, 0, 0};
    uint8_t* const destination[4] = {d.out.data(), nullptr, nullptr, nullptr};
    const int destinationStride[4] = {kSize * 4, 0, 0, 0};
    for (auto _ : state)
    {
        sws_scale(context, source, sourceStride, 0, kSize, destination, destinationStride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize * 3 / 4);
}
BENCHMARK(BM_SwscaleBilinear)->Unit(benchmark::kMicrosecond);

void BM_MemcpySource(benchmark::State& state)
{
    Images& d = Data();
    for (auto _ : state)
    {
        std::memcpy(d.out.data(), d.rgba.data(), d.rgba.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_MemcpySource)->Unit(benchmark::kMicrosecond);

template<TextureFormat From, TextureFormat To>
void BM_BlitConvert(benchmark::State& state)
{
    Images& d = Data();
    std::vector<uint8_t>& input = From == kTexFormatRGB24 ? d.rgb : d.rgba;
    const ImageReference source = View(input, kSize, kSize, From);
    const ImageReference destination = View(d.out, kSize, kSize, To);
    for (auto _ : state)
    {
        BlitImageData(source, destination, kImageBlitCopy);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_BlitConvert<kTexFormatRGB24, kTexFormatARGB32>)->Name("BM_BlitConvertRGB24ToARGB32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitConvert<kTexFormatARGB32, kTexFormatRGBA32>)->Name("BM_BlitConvertARGB32ToRGBA32")->Unit(benchmark::kMicrosecond);

void BM_DecodeETC(benchmark::State& state)
{
    Images& d = Data();
    for (auto _ : state)
    {
        DecompressETCToRGBA32(d.etc.data(), d.out.data(), kSize, kSize, kSize, kSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

void BM_PlainDecodeETC(benchmark::State& state)
{
    Images& d = Data();
    {
        // Once, outside the timing: both decoders write the same bytes.
        std::vector<uint8_t> engine(d.out.size(), 0), plain(d.out.size(), 1);
        DecompressETCToRGBA32(d.etc.data(), engine.data(), kSize, kSize, kSize, kSize);
        PlainDecodeETC2RGB(d.etc.data(), kSize / 4, kSize / 4, plain.data());
        if (engine != plain)
        {
            state.SkipWithError("the plain decoder and the engine's disagree");
            return;
        }
    }
    for (auto _ : state)
    {
        PlainDecodeETC2RGB(d.etc.data(), kSize / 4, kSize / 4, d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

// One 1024-pixel row at a time, the whole image per iteration.
template<TextureFormat From, TextureFormat To, bool Block>
void BM_ConvertRows(benchmark::State& state)
{
    Images& d = Data();
    const PixelConverterEntry& entry = GetPixelConverterEntry(From, To);
    const int s = GetBytesFromTextureFormat(From), t = GetBytesFromTextureFormat(To);
    const uint8_t* input = From == kTexFormatRGB24 ? d.rgb.data() : d.rgba.data();
    PixelRowJob job;
    job.sourceBytesPerPixel = uint8_t(s);
    job.destinationBytesPerPixel = uint8_t(t);
    job.count = kSize;
    for (auto _ : state)
    {
        for (int row = 0; row < kSize; ++row)
        {
            job.source = input + size_t(row) * kSize * size_t(s);
            job.destination = d.out.data() + size_t(row) * kSize * size_t(t);
            if (Block)
                RunBlockConverter(job, entry);
            else
                entry.convert(job);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_ConvertRows<kTexFormatRGB24, kTexFormatARGB32, true>)->Name("BM_BlockRGB24ToARGB32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertRows<kTexFormatRGB24, kTexFormatARGB32, false>)->Name("BM_PerPixelRGB24ToARGB32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertRows<kTexFormatARGB32, kTexFormatRGBA32, true>)->Name("BM_BlockARGB32ToRGBA32")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertRows<kTexFormatARGB32, kTexFormatRGBA32, false>)->Name("BM_PerPixelARGB32ToRGBA32")->Unit(benchmark::kMicrosecond);

// Rows of any pair, 1024 pixels at a time over a whole image; float sources hold values
// in 0..1 so that neither path meets NaNs or subnormals.
void ConvertAnyRows(benchmark::State& state, TextureFormat from, TextureFormat to, bool block)
{
    const PixelConverterEntry& entry = GetPixelConverterEntry(from, to);
    const size_t s = size_t(GetBytesFromTextureFormat(from)), t = size_t(GetBytesFromTextureFormat(to));
    std::vector<uint8_t> input = Pattern(size_t(kSize) * kSize * s);
    if (IsFloatingPointFormat(from) && s % 4 == 0)
        for (size_t i = 0; i + 4 <= input.size(); i += 4)
        {
            const float value = float(i % 1021) / 1021.0f;
            std::memcpy(input.data() + i, &value, 4);
        }
    std::vector<uint8_t> output(size_t(kSize) * kSize * t);
    PixelRowJob job;
    job.sourceBytesPerPixel = uint8_t(s);
    job.destinationBytesPerPixel = uint8_t(t);
    job.count = kSize;
    for (auto _ : state)
    {
        for (int row = 0; row < kSize; ++row)
        {
            job.source = input.data() + size_t(row) * kSize * s;
            job.destination = output.data() + size_t(row) * kSize * t;
            if (block)
                RunBlockConverter(job, entry);
            else
                entry.convert(job);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

// One Block and one PerPixel row per fast path; the case names, for the pair lines.
std::vector<std::string> RegisterFastPathRows()
{
    std::vector<std::string> cases;
    int count = 0;
    const PixelConverterFastPath* paths = GetPixelConverterFastPaths(count);
    for (int i = 0; i < count; ++i)
    {
        const TextureFormat from = paths[i].source, to = paths[i].destination;
        const std::string name = std::to_string(from) + "To" + std::to_string(to);
        benchmark::RegisterBenchmark(("Block/" + name).c_str(), ConvertAnyRows, from, to, true)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("PerPixel/" + name).c_str(), ConvertAnyRows, from, to, false)->Unit(benchmark::kMicrosecond);
        cases.push_back(name);
    }
    return cases;
}
}

int main(int argc, char** argv)
{
    InitPixelConverterTables();
    // The engine's and the plain ETC decoder run in turns, so that both see the same load.
    RegisterAlternatingRounds({{"BM_DecodeETC", &BM_DecodeETC}, {"BM_PlainDecodeETC", &BM_PlainDecodeETC}});
    const std::vector<std::string> fastPathCases = RegisterFastPathRows();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_BlitScaleBilinear", "BM_SwscaleBilinear");
        reporter.PrintPair("BM_BlitScaleBilinear", "BM_MemcpySource");
        reporter.PrintPair("BM_BlitConvertRGB24ToARGB32", "BM_MemcpySource");
        reporter.PrintPair("BM_BlitConvertARGB32ToRGBA32", "BM_MemcpySource");
        reporter.PrintPair("BM_DecodeETC", "BM_MemcpySource");
        reporter.PrintPair("BM_DecodeETC", "BM_PlainDecodeETC");
        reporter.PrintPair("BM_BlockRGB24ToARGB32", "BM_PerPixelRGB24ToARGB32");
        reporter.PrintPair("BM_BlockARGB32ToRGBA32", "BM_PerPixelARGB32ToRGBA32");
        for (const std::string& name : fastPathCases)
            reporter.PrintPair("Block/" + name, "PerPixel/" + name);
    });
}
