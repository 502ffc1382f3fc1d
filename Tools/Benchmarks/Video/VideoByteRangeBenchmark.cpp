// Serving a clip range to the platform player, beside an anchor from the same run:
//   ServeVideoLoadingRequest answering 8 MiB requests over a 64 MiB clip (1 MiB pieces from
//   the read-buffer pool, through the file provider)     vs pread of the same ranges into
//                                                           one buffer

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Modules/Video/VideoByteRangeServing.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/FileSystem.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Reads one 64 MiB temporary file from start to end in each iteration, once through the
// range-serving code and once with plain pread, and both sides report the same byte total. The
// file is written on the first ClipPath call, ahead of the timed loops, and main removes it after
// the runs.
constexpr size_t kClipBytes = size_t(64) << 20;
constexpr int64_t kRequestBytes = int64_t(8) << 20;
constexpr uint64_t kChunk = uint64_t(1) << 20;

// Writes the clip on the first call and returns the same path from then on. The process id in the
// name keeps runs at the same time from sharing a file. Each byte is the low eight bits of i * 31,
// so byte 9 is 279 - 256 = 23.
const std::string& ClipPath()
{
    static const std::string path = [] {
        const std::string name = "/tmp/VideoByteRangeBenchmark_" + std::to_string(::getpid()) + ".bin";
        std::vector<uint8_t> bytes(kClipBytes);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 31);
        FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return name;
    }();
    return path;
}

// One iteration makes 64 / 8 = 8 requests, each covering 8 MiB and served with a piece size of 1
// MiB. The provider is opened once, outside the timing.
void BM_ServeByteRanges(benchmark::State& state)
{
    VideoDataFileProvider provider;
    if (!provider.Init(ClipPath().c_str(), 0, 0))
    {
        state.SkipWithError("the clip does not open");
        return;
    }
    // Nothing else takes this lock here, so the figure holds its uncontended cost and no waiting.
    Mutex lock;
    const std::string url = "nuvrovideo://" + ClipPath();
    for (auto _ : state)
    {
        for (int64_t offset = 0; offset < static_cast<int64_t>(kClipBytes); offset += kRequestBytes)
        {
            AVFoundation::AVAssetResourceLoadingRequest request(url, false, true, offset, kRequestBytes);
            // Afterwards the loop looks at the piece sizes alone, so the request is told not to
            // keep the bytes.
            request.SetKeepsBytes(false);
            ServeVideoLoadingRequest(request, provider, lock, kChunk);
            benchmark::DoNotOptimize(request.PieceSizes().size());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kClipBytes));
}

// Makes 64 calls of 1 MiB per iteration into one reused buffer. pread takes its offset as an
// argument, so no seek is needed between iterations.
void BM_PreadRanges(benchmark::State& state)
{
    const int descriptor = ::open(ClipPath().c_str(), O_RDONLY);
    std::vector<uint8_t> buffer(kChunk);
    for (auto _ : state)
    {
        for (size_t offset = 0; offset < kClipBytes; offset += kChunk)
        {
            const ssize_t read = ::pread(descriptor, buffer.data(), kChunk, static_cast<off_t>(offset));
            benchmark::DoNotOptimize(read);
            benchmark::DoNotOptimize(buffer[0]);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kClipBytes));
    ::close(descriptor);
}

BENCHMARK(BM_ServeByteRanges);
BENCHMARK(BM_PreadRanges);
} // namespace

// The cleanup runs after the benchmarks, whose providers are locals and gone by then. The file
// system goes last.
int main(int argc, char** argv)
{
    CreateGlobalFileSystem();
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ServeByteRanges", "BM_PreadRanges");
    });
    ClearVideoReadBufferPool();
    std::remove(ClipPath().c_str());
    DestroyGlobalFileSystem();
    return result;
}
