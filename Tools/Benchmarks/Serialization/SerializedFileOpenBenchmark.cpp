// Opening a serialized file whose object records derive types from its type records
// (each object's script index differs from its record's), beside opening a file of the
// same records whose objects need no derived type. Both are timed per object at
// 10,000, 100,000 and 1,000,000 objects: a flat time per object is a linear open.
// Then finding every object of a file by its path ID, with the object table in reverse
// path-ID order beside the same table in order.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kTypeRecords = 2000;

// Version 16, no type trees. Object i has type record i % kTypeRecords; the first
// object of each record gives it script index 0. Deriving objects then alternate
// between script indices 1 and 2, so each record derives two types, found again for
// every later object; the others keep script index 0.
dynamic_array<uint8_t> MakeFile(int objectCount, bool deriving)
{
    SerializedFileWriter writer;
    writer.version = 16;
    writer.typeTreesEnabled = false;
    writer.engineVersion = "bench";
    for (int index = 0; index < kTypeRecords; ++index)
    {
        SerializedFileWriterType type;
        type.classID = 1000 + index;
        writer.types.push_back(type);
    }
    writer.objects.resize(size_t(objectCount));
    for (int index = 0; index < objectCount; ++index)
    {
        SerializedFileWriterObject& object = writer.objects[size_t(index)];
        object.pathID = index + 1;
        object.type = uint32_t(index % kTypeRecords);
        const int round = index / kTypeRecords;
        object.scriptTypeIndex = int16_t(deriving && round > 0 ? 1 + round % 2 : 0);
    }
    const std::vector<uint8_t> bytes = writer.Write();
    dynamic_array<uint8_t> file;
    file.assign(bytes.begin(), bytes.end());
    return file;
}

const dynamic_array<uint8_t>& File(int objectCount, bool deriving)
{
    static std::vector<std::unique_ptr<dynamic_array<uint8_t>>> files(6);
    int slot = (objectCount >= 1000000 ? 2 : objectCount >= 100000 ? 1 : 0) * 2 + (deriving ? 1 : 0);
    if (files[size_t(slot)] == nullptr)
        files[size_t(slot)] = std::make_unique<dynamic_array<uint8_t>>(MakeFile(objectCount, deriving));
    return *files[size_t(slot)];
}

void Open(benchmark::State& state, bool deriving)
{
    SetSerializedFileEngineVersion("bench");
    const int objectCount = int(state.range(0));
    const dynamic_array<uint8_t>& bytes = File(objectCount, deriving);
    const size_t expectedTypes = size_t(kTypeRecords) * (deriving && objectCount > kTypeRecords ? 3 : 1);
    for (auto _ : state)
    {
        SerializedFile file;
        if (file.InitializeRead(std::make_unique<MemoryCacheReader>(bytes), 0, 0, -1) != SerializedFile::kSuccess || file.GetTypes().size() != expectedTypes)
            state.SkipWithError("the file did not open as built");
        benchmark::DoNotOptimize(file.GetObjects().data());
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}

void BM_OpenDeriving(benchmark::State& state)
{
    Open(state, true);
}

void BM_OpenPlain(benchmark::State& state)
{
    Open(state, false);
}

void FindEveryObject(benchmark::State& state, bool reversed)
{
    SetSerializedFileEngineVersion("bench");
    const int objectCount = int(state.range(0));
    SerializedFileWriter writer;
    writer.typeTreesEnabled = false;
    writer.engineVersion = "bench";
    writer.types.resize(1);
    writer.objects.resize(size_t(objectCount));
    for (int index = 0; index < objectCount; ++index)
        writer.objects[size_t(index)].pathID = reversed ? objectCount - index : index + 1;
    const std::vector<uint8_t> written = writer.Write();
    dynamic_array<uint8_t> bytes;
    bytes.assign(written.begin(), written.end());
    SerializedFile file;
    if (file.InitializeRead(std::make_unique<MemoryCacheReader>(bytes), 0, 0, -1) != SerializedFile::kSuccess)
        state.SkipWithError("the file did not open");
    for (auto _ : state)
    {
        int found = 0;
        for (int64_t pathID = 1; pathID <= objectCount; ++pathID)
            found += file.FindObject(pathID) != nullptr;
        if (found != objectCount)
            state.SkipWithError("an object was not found");
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}

void BM_FindInReversedTable(benchmark::State& state)
{
    FindEveryObject(state, true);
}

void BM_FindInSortedTable(benchmark::State& state)
{
    FindEveryObject(state, false);
}
} // namespace

BENCHMARK(BM_OpenDeriving)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPlain)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInReversedTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInSortedTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("BM_OpenDeriving", "BM_OpenPlain");
        reporter.PrintSides("BM_FindInReversedTable", "BM_FindInSortedTable");
    });
}
