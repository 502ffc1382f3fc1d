// Bytes per second of the stream read, the checked read and the cursor paths, each
// beside memcpy of the same bytes (the competitor figure).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"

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

void BM_Memcpy(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    std::vector<uint8_t> out(fields.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), fields.bytes.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fields.bytes.size()));
}

void BM_StreamRead(benchmark::State& state)
{
    const Fields& fields = MakeFields(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        StreamReadTransfer reader(fields.bytes.data(), fields.bytes.size());
        int64_t sum = 0;
        for (size_t i = 0; i < fields.names.size(); ++i)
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

BENCHMARK(BM_Memcpy)->Arg(10000)->Arg(100000);
BENCHMARK(BM_StreamRead)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CheckedRead)->Arg(10000)->Arg(100000);
BENCHMARK(BM_CursorInline);
BENCHMARK(BM_CursorAcrossBlocks);

BENCHMARK_MAIN();
