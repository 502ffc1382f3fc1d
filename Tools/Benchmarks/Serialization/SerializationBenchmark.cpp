// Bytes per second of the stream read (each value of a stretch checked once, value by
// value, and as one run), the checked read and the cursor paths, each beside memcpy of
// the same bytes (the competitor figure); the stream reads' times relative to memcpy's
// are printed at the end.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
struct Fields
{
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    std::vector<std::string> names;
};

const Fields& MakeFields(int count)
{
    static Fields cache[2];
    Fields& fields = cache[count > 10000 ? 1 : 0];
    if (!fields.names.empty())
        return fields;
    fields.tree.SetName(fields.tree.Root(), "Base");
    fields.tree.SetTypeName(fields.tree.Root(), "Bench");
    for (int i = 0; i < count; ++i)
    {
        fields.names.push_back("m_Field" + std::to_string(i));
        const TypeTreeIterator node = fields.tree.AddChild(fields.tree.Root());
        fields.tree.SetName(node, fields.names.back().c_str());
        fields.tree.SetTypeName(node, "int");
        fields.tree.GetNode(node).m_ByteSize = 4;
        for (int b = 0; b < 4; ++b)
            fields.bytes.push_back(static_cast<uint8_t>(i >> (8 * b)));
    }
    return fields;
}

// The field bytes again in page-aligned memory, with a destination half a page off the
// source's page offset: glibc's copy slows down several times when source and
// destination sit a few bytes apart within a page, which no real reader sees.
struct AlignedCopy
{
    explicit AlignedCopy(const Fields& fields)
        : size(fields.bytes.size())
        , source(static_cast<uint8_t*>(std::aligned_alloc(kPage, RoundedToPages(size))))
        , destinationPages(static_cast<uint8_t*>(std::aligned_alloc(kPage, RoundedToPages(size + kPage / 2))))
        , destination(destinationPages + kPage / 2)
    {
        std::memcpy(source, fields.bytes.data(), size);
        std::memset(destination, 0, size);
    }
    ~AlignedCopy()
    {
        std::free(source);
        std::free(destinationPages);
    }
    AlignedCopy(const AlignedCopy&) = delete;
    AlignedCopy& operator=(const AlignedCopy&) = delete;

    static constexpr size_t kPage = 4096;
    static size_t RoundedToPages(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

    size_t size;
    uint8_t* source;
    uint8_t* destinationPages;
    uint8_t* destination;
};

// Untimed, once a row: the copy or read left the source's bytes in the destination.
bool CopiedWhole(const AlignedCopy& copy, bool readSucceeded, benchmark::State& state)
{
    if (readSucceeded && std::memcmp(copy.destination, copy.source, copy.size) == 0)
        return true;
    state.SkipWithError("the destination does not hold the source's bytes");
    return false;
}

// Untimed, once a row: a reader that took every value without failing summed the field
// values 0, 1, ..., count - 1.
bool SummedEveryValue(const StreamReadTransfer& reader, int64_t sum, size_t count, benchmark::State& state)
{
    if (!reader.HasFailed() && sum == int64_t(count) * int64_t(count - 1) / 2)
        return true;
    state.SkipWithError("the reader did not take every value");
    return false;
}

void BM_Memcpy(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    AlignedCopy copy(fields);
    std::memcpy(copy.destination, copy.source, copy.size);
    if (!CopiedWhole(copy, true, state))
        return;
    for (auto _ : state)
    {
        std::memcpy(copy.destination, copy.source, copy.size);
        benchmark::DoNotOptimize(copy.destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(copy.size));
}

// The same fields read as one run of plain values into an array, as a reader of a
// stored array of numbers does.
void BM_StreamReadRun(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    AlignedCopy copy(fields);
    int32_t* values = reinterpret_cast<int32_t*>(copy.destination);
    {
        StreamReadTransfer reader(copy.source, copy.size);
        if (!CopiedWhole(copy, reader.ReadRun(values, fields.names.size()), state))
            return;
    }
    for (auto _ : state)
    {
        StreamReadTransfer reader(copy.source, copy.size);
        reader.ReadRun(values, fields.names.size());
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(copy.size));
}

// Every field read and used one at a time, as a reader of a stored array of a known
// count does: the room for the values is checked once rather than once a value.
void BM_StreamRead(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    const size_t count = fields.names.size();
    {
        StreamReadTransfer reader(fields.bytes.data(), fields.bytes.size());
        int64_t sum = 0;
        reader.ReadEach<int32_t>(count, [&sum](int32_t value) { sum += value; });
        if (!SummedEveryValue(reader, sum, count, state))
            return;
    }
    for (auto _ : state)
    {
        StreamReadTransfer reader(fields.bytes.data(), fields.bytes.size());
        int64_t sum = 0;
        reader.ReadEach<int32_t>(count, [&sum](int32_t value) { sum += value; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fields.bytes.size()));
}

// The same values by one checked Read call each.
void BM_StreamReadValueByValue(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    // The count in a local, as a reader of a stored count holds it: the field list's size
    // would be loaded again after every read, which stores the cursor through a pointer.
    const size_t count = fields.names.size();
    {
        StreamReadTransfer reader(fields.bytes.data(), fields.bytes.size());
        int64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += reader.Read<int32_t>();
        if (!SummedEveryValue(reader, sum, count, state))
            return;
    }
    for (auto _ : state)
    {
        StreamReadTransfer reader(fields.bytes.data(), fields.bytes.size());
        int64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += reader.Read<int32_t>();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fields.bytes.size()));
}

void BM_CheckedRead(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    MemoryCacheReader provider(fields.bytes);
    for (auto _ : state)
    {
        CheckedReadTransfer transfer;
        transfer.Init(provider, fields.tree.Root(), 0, fields.bytes.size(), 0);
        transfer.BeginField("Base", "Bench", nullptr, false);
        int64_t sum = 0;
        for (const std::string& name : fields.names)
        {
            int32_t value = 0;
            transfer.TransferBasic(value, name.c_str(), "int");
            sum += value;
        }
        transfer.EndField();
        transfer.GetCachedReader().End();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fields.bytes.size()));
}

void BM_CursorInline(benchmark::State& state)
{
    const Fields& fields = MakeFields(100000);
    MemoryCacheReader provider(fields.bytes);
    for (auto _ : state)
    {
        BlockCacheReader reader;
        reader.Init(provider, 0, fields.bytes.size());
        uint64_t sum = 0;
        for (size_t i = 0; i < fields.bytes.size() / 8; ++i)
        {
            uint64_t value;
            reader.Read<8>(&value);
            sum += value;
        }
        reader.End();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fields.bytes.size()));
}

// Blocks of 4 bytes: every 8-byte value spans two blocks.
void BM_CursorAcrossBlocks(benchmark::State& state)
{
    const Fields& fields = MakeFields(100000);
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < fields.bytes.size(); i += 4)
        blocks.push_back(const_cast<uint8_t*>(fields.bytes.data()) + i);
    MemoryCacherReadBlocks provider(blocks.data(), static_cast<int64_t>(fields.bytes.size()), 4);
    for (auto _ : state)
    {
        BlockCacheReader reader;
        reader.Init(provider, 0, fields.bytes.size());
        uint64_t sum = 0;
        for (size_t i = 0; i < fields.bytes.size() / 8; ++i)
        {
            uint64_t value;
            reader.Read<8>(&value);
            sum += value;
        }
        reader.End();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fields.bytes.size()));
}
} // namespace

// The run read, the read of each value and memcpy copy the same bytes, so their ratios are
// read closely: they run in seven alternating rounds, so that all see the same load (a
// copy that fits the second-level cache takes a third more or less from one run to the
// next with the machine), and the reporter takes each name's median.
const bool s_RunRoundsRegistered = [] {
    RegisterAlternatingRounds({{"BM_Memcpy", &BM_Memcpy}, {"BM_StreamReadRun", &BM_StreamReadRun}, {"BM_StreamRead", &BM_StreamRead}}, 7, {10000, 100000});
    return true;
}();
BENCHMARK(BM_StreamReadValueByValue)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CheckedRead)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CursorInline);
BENCHMARK(BM_CursorAcrossBlocks);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* count : {"10000", "100000"})
        {
            const std::string memcpyName = std::string("BM_Memcpy/") + count;
            reporter.PrintPair(std::string("BM_StreamReadRun/") + count, memcpyName);
            reporter.PrintPair(std::string("BM_StreamRead/") + count, memcpyName);
            reporter.PrintPair(std::string("BM_StreamReadValueByValue/") + count, memcpyName);
        }
    });
}
