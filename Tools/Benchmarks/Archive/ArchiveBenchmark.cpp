// Each archive read fetches 4 KiB at a random offset of a stream cut into 128 KiB
// blocks: 64 MiB for LZ4, far more blocks than the reader keeps decoded, so nearly every
// read decodes one block (8 MiB for LZMA, whose encoder is too slow for more at start-up);
// the raw figures take the same random offsets and decode, with the same library, every
// block that a read there covers: one, or two for the 1 read in 32 that crosses a block's
// end. Compare the items per second of "Archive/<codec>" with "Raw/<codec>"; each archive
// run reports the share of its blocks the reader's cache served (cache_hits).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <lz4.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Archive/ArchiveBuilder.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include "LzmaDec.h"

namespace
{
constexpr uint32_t kBlockSize = 128 * 1024;
constexpr size_t kLz4StreamSize = 64 * 1024 * 1024;
constexpr size_t kLzmaStreamSize = 8 * 1024 * 1024;
constexpr size_t kReadSize = 4096;

std::string SampleStream(size_t size)
{
    std::string data(size, ' ');
    std::mt19937 random(7);
    const char* words[] = {"figure ", "battle ", "ability ", "team ", "meter ", "district ", "mission "};
    size_t at = 0;
    while (at < data.size())
    {
        const char* word = words[random() % 7];
        for (const char* c = word; *c != '\0' && at < data.size(); ++c)
            data[at++] = (random() % 16 == 0) ? static_cast<char>('A' + random() % 26) : *c;
    }
    return data;
}

struct Fixture
{
    Fixture(uint32_t compression, size_t size)
        : streamSize(size)
    {
        if (GetFileSystemPointer() == nullptr)
            CreateGlobalFileSystem();
        std::string stream = SampleStream(size);
        ArchiveBuilder builder;
        builder.AddFile("data", stream);
        ArchiveBuildOptions options;
        options.blockCompression = compression;
        options.blockSize = kBlockSize;
        char folder[] = "/tmp/archive-benchmark-XXXXXX";
        path = std::string(mkdtemp(folder)) + "/bench.nuvro3d";
        WriteArchiveBytes(path.c_str(), builder.Build(options));
        reader = NuvroNew<ArchiveStorageReader>(kMemFile, kMemFile);
        reader->Initialize(FileEntry(path.c_str()), 0, true, false);
        // The reader keeps the file open until the program ends, so its name can go now:
        // no run leaves its tens of megabytes behind.
        std::remove(path.c_str());
        rmdir(folder);

        for (size_t start = 0; start < stream.size(); start += kBlockSize)
        {
            std::vector<uint8_t> block;
            CompressArchiveBlock(compression, reinterpret_cast<const uint8_t*>(stream.data()) + start, kBlockSize, block);
            blocks.push_back(std::move(block));
        }
    }

    size_t streamSize;
    std::string path;
    ArchiveStorageReader* reader = nullptr;
    std::vector<std::vector<uint8_t>> blocks;
};

Fixture& Lz4Fixture()
{
    static Fixture fixture(kCompressionLz4, kLz4StreamSize);
    return fixture;
}

Fixture& LzmaFixture()
{
    static Fixture fixture(kCompressionLzma, kLzmaStreamSize);
    return fixture;
}

// Both sides draw the same offsets: each thread seeds its generator with its index.
uint64_t RandomReadOffset(std::mt19937_64& random, const Fixture& fixture)
{
    return random() % (fixture.streamSize - kReadSize);
}

uint64_t LastBlockRead(uint64_t offset)
{
    return (offset + kReadSize - 1) / kBlockSize;
}

void ArchiveRead(benchmark::State& state, Fixture& fixture)
{
    std::mt19937_64 random(state.thread_index() + 1);
    std::vector<uint8_t> buffer(kReadSize);
    // Blocks this thread's reads covered, against the decodes every thread caused
    // meanwhile: the threads run the same loop, so this thread's share of the decodes
    // is one per thread.
    uint64_t blocksRead = 0;
    const uint64_t decodesBefore = fixture.reader->GetCacheFillCount() + fixture.reader->GetDirectFillCount();
    for (auto _ : state)
    {
        uint64_t offset = RandomReadOffset(random, fixture);
        uint64_t got = 0;
        fixture.reader->Read(offset, kReadSize, buffer.data(), &got);
        benchmark::DoNotOptimize(buffer.data());
        blocksRead += LastBlockRead(offset) - offset / kBlockSize + 1;
    }
    const uint64_t decodes = fixture.reader->GetCacheFillCount() + fixture.reader->GetDirectFillCount() - decodesBefore;
    if (blocksRead > 0)
    {
        const double ownDecodes = static_cast<double>(decodes) / static_cast<double>(state.threads());
        state.counters["cache_hits"] = benchmark::Counter(1.0 - ownDecodes / static_cast<double>(blocksRead), benchmark::Counter::kAvgThreads);
    }
    state.SetItemsProcessed(state.iterations());
}

void* SdkAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void SdkFree(void*, void* address)
{
    std::free(address);
}
ISzAlloc g_SdkAllocator = {SdkAlloc, SdkFree};

void RawDecode(benchmark::State& state, Fixture& fixture, bool lzma)
{
    std::mt19937_64 random(state.thread_index() + 1);
    std::vector<uint8_t> out(kBlockSize);
    for (auto _ : state)
    {
        uint64_t offset = RandomReadOffset(random, fixture);
        for (uint64_t index = offset / kBlockSize; index <= LastBlockRead(offset); ++index)
        {
            const std::vector<uint8_t>& block = fixture.blocks[index];
            if (lzma)
            {
                SizeT outLength = out.size();
                SizeT inLength = block.size() - LZMA_PROPS_SIZE;
                ELzmaStatus status;
                LzmaDecode(out.data(), &outLength, block.data() + LZMA_PROPS_SIZE, &inLength, block.data(), LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status,
                           &g_SdkAllocator);
            }
            else
            {
                LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()), static_cast<int>(block.size()),
                                    static_cast<int>(out.size()));
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void Archive_Lz4(benchmark::State& state) { ArchiveRead(state, Lz4Fixture()); }
void Raw_Lz4(benchmark::State& state) { RawDecode(state, Lz4Fixture(), false); }
void Archive_Lzma(benchmark::State& state) { ArchiveRead(state, LzmaFixture()); }
void Raw_Lzma(benchmark::State& state) { RawDecode(state, LzmaFixture(), true); }
}  // namespace

BENCHMARK(Raw_Lz4)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Archive_Lz4)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Raw_Lzma)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(Archive_Lzma)->Threads(1)->Threads(2)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* codec : {"Lz4", "Lzma"})
            for (const char* threads : {"1", "2"})
            {
                std::string suffix = std::string("/real_time/threads:") + threads;
                reporter.PrintPair(std::string("Archive_") + codec + suffix, std::string("Raw_") + codec + suffix);
            }
    });
}
