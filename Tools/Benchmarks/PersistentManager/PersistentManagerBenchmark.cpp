// Objects per second of LoadFileCompletely over a file of 10,000 objects, with and
// without preallocated instance IDs, beside the same objects made and read by the stream
// reader straight from the file's bytes without a manager: the ratio is what the
// manager's bookkeeping (the file's tables, pending objects, remapping) costs. The
// plain read of the bytes (open, read whole, close) is printed beside the anchor.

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

        // Where each object's bytes lie, from the file's own object table.
        SerializedFile file;
        if (file.InitializeRead(core::string(path.c_str()), 64 * 1024, false, 0, 0, -1) == 0)
            for (const SerializedObjectInfo& info : file.GetObjects())
                objects.push_back({info.byteStart, info.byteSize});
    }

    struct ObjectBytes
    {
        uint32_t start;
        uint32_t size;
    };
    std::string path;
    size_t fileSize = 0;
    std::vector<ObjectBytes> objects;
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

// The anchor: the same file read into memory, then the same objects made (each with its
// instance ID in the registry) and read by the stream reader straight from their bytes,
// with no manager, no pending table and no reference remapping.
void BM_StreamReadObjects(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (fixture.objects.size() != size_t(kObjectCount))
    {
        state.SkipWithError("the file's object table did not read");
        return;
    }
    std::vector<uint8_t> buffer(fixture.fileSize);
    std::vector<Object*> made;
    made.reserve(kObjectCount);
    for (auto _ : state)
    {
        FILE* file = std::fopen(fixture.path.c_str(), "rb");
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
        for (const Fixture::ObjectBytes& bytes : fixture.objects)
        {
            Object* object = Object::Produce(BenchAsset::GetTypeStatic(), BenchAsset::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
            StreamReadTransfer transfer(buffer.data() + bytes.start, bytes.size);
            object->ReadFromStream(transfer);
            made.push_back(object);
        }
        state.PauseTiming();
        for (Object* object : made)
            Object::DestroyPersistentAware(object);
        made.clear();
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

// The loads and their stream-read anchor run in seven alternating rounds, so that a slow
// spell of the host meets both sides of a pair instead of setting its ratio.
const bool s_LoadRowsRegistered = [] {
    for (int round = 0; round < 7; ++round)
    {
        RegisterNamedBenchmark({"BM_LoadFileCompletely", &BM_LoadFileCompletely})->ArgName("preallocate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
        RegisterNamedBenchmark({"BM_StreamReadObjects", &BM_StreamReadObjects})->Unit(benchmark::kMillisecond);
    }
    return true;
}();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_LoadFileCompletely/preallocate:0", "BM_StreamReadObjects");
        reporter.PrintPair("BM_LoadFileCompletely/preallocate:1", "BM_StreamReadObjects");
        reporter.PrintPair("BM_StreamReadObjects", "BM_PlainRead");
    });
}
