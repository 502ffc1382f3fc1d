// Objects per second of LoadFileCompletely over a file of 10,000 objects, with and
// without preallocated instance IDs, beside a plain read of the same bytes (open,
// read whole, close) counted per object: the ratio is what producing, reading and
// queueing one object costs over moving its bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kObjectCount = 10000;
constexpr int32_t kBenchClassID = 100990;

// An int and a reference to the next object: 16 bytes, read by the fast read.
class BenchAsset : public EditorExtension
{
public:
    BenchAsset(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        value = transfer.Read<int32_t>();
        next.TransferStreamRead(transfer);
    }
    int32_t value = 0;
    PPtr<Object> next;
};

struct Fixture
{
    Fixture()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterObjectClass({&BenchAsset::s_Type, EditorExtension::GetTypeStatic(), "BenchAsset", "", "Core", kBenchClassID, sizeof(BenchAsset), &ProduceObjectOfType<BenchAsset>});
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        SetSerializedFileEngineVersion("bench");

        SerializedFileWriter writer;
        writer.typeTreesEnabled = false;
        writer.engineVersion = "bench";
        SerializedFileWriterType type;
        type.classID = kBenchClassID;
        writer.types.push_back(type);
        for (int64_t pathID = 1; pathID <= kObjectCount; ++pathID)
        {
            SerializedFileWriterObject object;
            object.pathID = pathID;
            object.type = 0;
            object.data.resize(16);
            const int32_t value = int32_t(pathID);
            const int64_t next = pathID % kObjectCount + 1;
            std::memcpy(object.data.data(), &value, 4);
            std::memcpy(object.data.data() + 8, &next, 8);
            writer.objects.push_back(std::move(object));
        }
        char folder[] = "/tmp/persistent-benchmark-XXXXXX";
        path = std::string(mkdtemp(folder)) + "/level0";
        const std::vector<uint8_t> bytes = writer.Write();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        fileSize = bytes.size();
    }

    std::string path;
    size_t fileSize = 0;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_LoadFileCompletely(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    const int flags = state.range(0) != 0 ? kLoadFilePreallocateIDs : 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        PathNamePersistentManager* manager = new PathNamePersistentManager();
        state.ResumeTiming();
        const bool loaded = manager->LoadFileCompletely(fixture.path.c_str(), nullptr, nullptr, -1, flags, nullptr, kPersistentLockNone);
        state.PauseTiming();
        if (!loaded || manager->GetPendingObjectCount() != size_t(kObjectCount))
            state.SkipWithError("the file did not load whole");
        // Destroys the objects it produced and never handed out.
        delete manager;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_PlainRead(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> buffer(fixture.fileSize);
    for (auto _ : state)
    {
        FILE* file = std::fopen(fixture.path.c_str(), "rb");
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
} // namespace

BENCHMARK(BM_LoadFileCompletely)->ArgName("preallocate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_LoadFileCompletely/preallocate:0", "BM_PlainRead");
        reporter.PrintPair("BM_LoadFileCompletely/preallocate:1", "BM_PlainRead");
    });
}
