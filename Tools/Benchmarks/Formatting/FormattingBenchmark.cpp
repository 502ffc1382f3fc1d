// Text formatting and hash throughput, each beside its competitor from the same run:
//   FormatString (core string result)   vs snprintf into a stack buffer
//   FormatComposite                      vs snprintf of the same thread name
//   CityHash64, SpookyHash               vs xxHash (XXH64)
//   CRC-32                               vs zlib's crc32 on the same bytes
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <xxhash.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/CompositeFormat.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void BM_FormatString(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state)
    {
        // The counter changes the text from pass to pass; the first is "Frame 0 took 16.667 ms in
        // 'PlayerLoop'". The string is created and destroyed inside the loop, so its storage is
        // part of the time.
        core::string text = FormatString("Frame %d took %.3f ms in '%s'", frame++, 16.667, "PlayerLoop");
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FormatString);

void BM_snprintf(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state)
    {
        // Left uninitialised, so its size adds no clearing work to the loop.
        char buffer[10241];
        int length = std::snprintf(buffer, sizeof(buffer), "Frame %d took %.3f ms in '%s'", frame++, 16.667, "PlayerLoop");
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_snprintf);

void BM_FormatComposite(benchmark::State& state)
{
    // Gives the type of each slot in order. The slots are bare integers without a type, so this
    // list, its count of 3 and the slots below must change together.
    static const FormatArgumentEntry kEntries[] = {kFormatCString, kFormatCString, kFormatInt32};
    static const FormatArgumentTable kTable = {3, 0, kEntries};
    int index = 0;
    for (auto _ : state)
    {
        // The mask keeps the number between 0 and 127, so the text stays short: index 5 gives
        // "Job.Worker 5", and index 128 starts again at 0.
        const uintptr_t slots[] = {FormatSlot("Job"), FormatSlot("Worker"), FormatSlot(index++ & 127)};
        core::string text = FormatComposite("{0}.{1} {2}", FormatArgumentList{&kTable, slots});
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FormatComposite);

void BM_snprintfThreadName(benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
    {
        // The longest text, "Job.Worker 127", needs 15 bytes with its terminator.
        char buffer[64];
        int length = std::snprintf(buffer, sizeof(buffer), "%s.%s %d", "Job", "Worker", index++ & 127);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_snprintfThreadName);

// Fills the buffer with a fixed pattern that is the same in every run: 7, 138, 13 and so on,
// modulo 256. As 131 is odd, 256 consecutive bytes hold each value once.
std::vector<uint8_t> MakeData(size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    return data;
}

// Takes the hash as a template parameter, so the lambda can be inlined and no indirect call is
// added to the short inputs. The data is built before the loop, and only hashing is timed.
template<typename Hash>
void RunHash(benchmark::State& state, Hash hash)
{
    std::vector<uint8_t> data = MakeData(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(hash(data.data(), data.size()));
    // Lets the library report bytes per second, which makes the three input sizes comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_CityHash64(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return CityHash64(p, n); });
}

void BM_SpookyHash128(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) {
        // These are seeds on the way in and the two hash halves on the way out, so they are set to
        // 0 again for each call.
        uint64_t h1 = 0, h2 = 0;
        SpookyHash::Hash128(p, n, &h1, &h2);
        // Folds both halves into one value so that neither can be dropped as unused.
        return h1 ^ h2;
    });
}

void BM_CRC32(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return CRC32::Compute(p, n); });
}

void BM_ZlibCrc32(benchmark::State& state)
{
    // zlib takes a 32-bit length; the sizes used here, at most 4096, fit easily.
    RunHash(state, [](const uint8_t* p, size_t n) { return crc32(0, p, static_cast<uInt>(n)); });
}

void BM_XXH64(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return XXH64(p, n, 0); });
}

// Each Arg is both the input size and the suffix of the benchmark's name, as in
// "BM_CityHash64/16". main builds its pair names from the same sizes, so a new size has to be
// added there too.
BENCHMARK(BM_CityHash64)->Arg(16)->Arg(64)->Arg(4096);
BENCHMARK(BM_SpookyHash128)->Arg(16)->Arg(64)->Arg(4096);
BENCHMARK(BM_CRC32)->Arg(16)->Arg(64)->Arg(4096);
BENCHMARK(BM_ZlibCrc32)->Arg(16)->Arg(64)->Arg(4096);
BENCHMARK(BM_XXH64)->Arg(16)->Arg(64)->Arg(4096);

}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_FormatString", "BM_snprintf");
        reporter.PrintPair("BM_FormatComposite", "BM_snprintfThreadName");
        for (const char* size : {"16", "64", "4096"})
        {
            // Both general hashes are set against the same XXH64 result of that size, while the
            // CRC has zlib's crc32 as its partner.
            reporter.PrintPair(std::string("BM_CityHash64/") + size, std::string("BM_XXH64/") + size);
            reporter.PrintPair(std::string("BM_SpookyHash128/") + size, std::string("BM_XXH64/") + size);
            reporter.PrintPair(std::string("BM_CRC32/") + size, std::string("BM_ZlibCrc32/") + size);
        }
    });
}
