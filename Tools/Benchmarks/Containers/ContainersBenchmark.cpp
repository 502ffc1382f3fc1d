// The core string and dynamic_array beside std::string and std::vector, from one run.
// Each case runs as "Engine/<case>" and "Std/<case>"; after the console output the
// ratio engine / std of the real time per iteration is printed for every case.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Ten characters, which fit the inline buffer of the common std::string implementations, so that
// side needs no heap block.
const char kShortText[] = "GameObject";
// At 55 characters this is beyond those inline buffers, so std::string has to allocate.
const char kLongText[] = "Assets/Characters/Figures/Prefabs/RevealSequence.prefab";

template<typename String>
void BM_ShortString(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Construction and destruction both fall inside the timed loop; passing the data pointer
        // to DoNotOptimize keeps the compiler from dropping the unused string.
        String text(kShortText);
        benchmark::DoNotOptimize(text.data());
    }
}

template<typename String>
void BM_LongString(benchmark::State& state)
{
    for (auto _ : state)
    {
        String text(kLongText);
        benchmark::DoNotOptimize(text.data());
    }
}

template<typename String>
void BM_AppendCharacters(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Starts empty and reserves nothing, so the time includes each regrowth on the way to 1000
        // characters.
        String text;
        for (int i = 0; i < 1000; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        benchmark::DoNotOptimize(text.data());
    }
}

template<typename String>
void BM_Concatenate(benchmark::State& state)
{
    // The operands are built outside the loop; only the three concatenations, their temporaries
    // and the release of the result are timed.
    const String folder("Assets/Characters");
    const String name("RevealSequence");
    for (auto _ : state)
    {
        String path = folder + "/" + name + ".prefab";
        benchmark::DoNotOptimize(path.data());
    }
}

template<typename String>
void BM_Find(benchmark::State& state)
{
    const String text(kLongText);
    // The match starts at offset 26 of the 55 characters, so the search passes over nearly half of
    // the text first.
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find("Prefabs"));
}

template<typename Array>
void BM_PushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        // No reserve here either: growth policy and the moving of elements are part of what is
        // compared.
        Array values;
        for (int i = 0; i < 1000; ++i)
            values.push_back(i);
        benchmark::DoNotOptimize(values.data());
    }
}

template<typename Array>
void BM_CopyArray(benchmark::State& state)
{
    // Filled once before timing starts, so an iteration covers just the copy of 1000 ints and its
    // release.
    Array source;
    for (int i = 0; i < 1000; ++i)
        source.push_back(i);
    for (auto _ : state)
    {
        Array copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}

// PrintSides finds partners by the text after the slash, so a new case needs the same suffix under
// both "Engine/" and "Std/". Each name is registered once, so the ratio is the quotient of the two
// times rather than a median over rounds.
BENCHMARK(BM_ShortString<core::string>)->Name("Engine/ShortString");
BENCHMARK(BM_ShortString<std::string>)->Name("Std/ShortString");
BENCHMARK(BM_LongString<core::string>)->Name("Engine/LongString");
BENCHMARK(BM_LongString<std::string>)->Name("Std/LongString");
BENCHMARK(BM_AppendCharacters<core::string>)->Name("Engine/AppendCharacters");
BENCHMARK(BM_AppendCharacters<std::string>)->Name("Std/AppendCharacters");
BENCHMARK(BM_Concatenate<core::string>)->Name("Engine/Concatenate");
BENCHMARK(BM_Concatenate<std::string>)->Name("Std/Concatenate");
BENCHMARK(BM_Find<core::string>)->Name("Engine/Find");
BENCHMARK(BM_Find<std::string>)->Name("Std/Find");
BENCHMARK(BM_PushBack<dynamic_array<int>>)->Name("Engine/PushBack");
BENCHMARK(BM_PushBack<std::vector<int>>)->Name("Std/PushBack");
BENCHMARK(BM_CopyArray<dynamic_array<int>>)->Name("Engine/CopyArray");
BENCHMARK(BM_CopyArray<std::vector<int>>)->Name("Std/CopyArray");
}

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // Runs after all benchmarks have finished; a case removed by a filter on either side is
        // left out.
        reporter.PrintSides("Engine", "Std");
    });
}
