/*
 * Times vertex format conversion, copying a mesh body and creating its graphics buffers, each
 * against a simpler baseline. The BENCHMARK lines register the functions under string names, and
 * main runs them and prints the chosen pairs by those same names. Each function builds its own
 * fixture before its loop, so set-up stays out of the timing and no data is shared between
 * benchmarks. The pairs are comparable because both sides work on identically built fixtures.
 */
#include <cstring>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "Platform/Base/Half.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexDataConversion.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr uint32_t kVertexCount = 65536;

// Float x4 texture coordinates and their converted copies, as one-channel layouts.
struct ConversionFixture
{
    // Four values per vertex, and four destination bytes per value: 65536 * 4 * 4 = 1048576 bytes.
    // Halves fill half of that and UNorm8 a quarter; the full size is needed by BM_MemcpySource,
    // which copies the floats unconverted.
    explicit ConversionFixture(uint8_t toFormat) : source(size_t(kVertexCount) * 4), destination(size_t(kVertexCount) * 4 * 4)
    {
        // Values repeat every 977 entries and stay in [0, 1), the range UNorm8 can hold: i = 1000
        // gives 23 / 977, about 0.0235.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = float(i % 977) / 977.0f;
        from.InitSingleChannel(kVertexCount, kShaderChannelTexCoord0, kVertexFormatFloat, 4);
        // The layouts get raw pointers into the vectors, so neither vector may be resized after
        // this.
        from.SetExternalData(reinterpret_cast<uint8_t*>(source.data()));
        to.InitSingleChannel(kVertexCount, kShaderChannelTexCoord0, toFormat, 4);
        to.SetExternalData(destination.data());
    }
    void Convert()
    {
        // The mask has only the texture coordinate bit set, the one channel both layouts describe.
        ConvertVertexChannels(kVertexCount, 1u << kShaderChannelTexCoord0, from.GetStreams(), from.GetChannels(), from.GetData(), to.GetStreams(),
                              to.GetChannels(), to.GetData());
    }
    std::vector<float> source;
    std::vector<uint8_t> destination;
    // Declared after the vectors, so these are destroyed before the memory they were pointed at.
    VertexData from, to;
};

void BM_ConvertHalf(benchmark::State& state)
{
    ConversionFixture f(kVertexFormatFloat16);
    for (auto _ : state)
    {
        f.Convert();
        benchmark::DoNotOptimize(f.destination.data());
    }
}
BENCHMARK(BM_ConvertHalf)->Name("Engine/ToHalf");

void BM_PlainHalf(benchmark::State& state)
{
    ConversionFixture f(kVertexFormatFloat16);
    uint16_t* out = reinterpret_cast<uint16_t*>(f.destination.data());
    for (auto _ : state)
    {
        for (size_t i = 0; i < f.source.size(); ++i)
            out[i] = FloatToHalf(f.source[i]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_PlainHalf)->Name("Plain/ToHalf");

void BM_ConvertUNorm8(benchmark::State& state)
{
    ConversionFixture f(kVertexFormatUNorm8);
    for (auto _ : state)
    {
        f.Convert();
        benchmark::DoNotOptimize(f.destination.data());
    }
}
BENCHMARK(BM_ConvertUNorm8)->Name("Engine/ToUNorm8");

void BM_PlainUNorm8(benchmark::State& state)
{
    ConversionFixture f(kVertexFormatUNorm8);
    for (auto _ : state)
    {
        for (size_t i = 0; i < f.source.size(); ++i)
            f.destination[i] = FloatToUNorm8(f.source[i]);
        benchmark::DoNotOptimize(f.destination.data());
    }
}
BENCHMARK(BM_PlainUNorm8)->Name("Plain/ToUNorm8");

void BM_MemcpySource(benchmark::State& state)
{
    // The format has no effect on the copy below, which moves raw floats.
    ConversionFixture f(kVertexFormatFloat16);
    for (auto _ : state)
    {
        std::memcpy(f.destination.data(), f.source.data(), f.source.size() * sizeof(float));
        benchmark::DoNotOptimize(f.destination.data());
        // Makes the compiler treat the copied bytes as read, so it can't drop the repeated
        // identical copies.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpySource)->Name("Memcpy/Channel");

// A 65k-vertex body: position, normal and UV in one stream, 16-bit triangle indices.
struct BodyFixture
{
    BodyFixture() : body(kMemDefault)
    {
        const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
        body.m_VertexData.Resize(kVertexCount, mask, 0, DefaultStreamsLayout, DefaultChannelsLayout);
        // Four 0x3F bytes read as a float give about 0.747, an ordinary finite value.
        std::memset(body.m_VertexData.GetData(), 0x3F, size_t(body.m_VertexData.GetDataSize()));
        // Three indices per vertex at two bytes each: 65536 * 3 * 2 = 393216 bytes.
        body.m_IndexBuffer.resize_initialized(size_t(kVertexCount) * 3 * 2, 1);
        body.subMeshes.resize(1);
        bytes = size_t(body.m_VertexData.GetDataSize()) + body.m_IndexBuffer.size();
        scratch.resize(bytes);
    }
    SharedMeshData body;
    size_t bytes = 0;
    std::vector<uint8_t> scratch;
};

void BM_CopyBody(benchmark::State& state)
{
    BodyFixture f;
    for (auto _ : state)
    {
        // Allocation, copy construction and release are all inside the timed loop. The object is
        // built by placement new in labelled memory, so it is given up through Release and not
        // delete.
        void* memory = AllocateLabeled(sizeof(SharedMeshData), kMemDefault, alignof(SharedMeshData), __FILE__, __LINE__);
        SharedMeshData* copy = new (memory) SharedMeshData(f.body, kMemDefault);
        benchmark::DoNotOptimize(copy->m_VertexData.GetData());
        copy->Release();
    }
}
BENCHMARK(BM_CopyBody)->Name("Engine/UnshareBody");

void BM_CreateBuffers(benchmark::State& state)
{
    BodyFixture f;
    RecordingGfxDevice device;
    const VertexData& data = f.body.m_VertexData;
    for (auto _ : state)
    {
        MeshBuffers* buffers = MeshBuffers::Create(kMemDefault);
        GfxBufferDesc vertices;
        vertices.size = size_t(data.GetDataSize());
        vertices.target = kGfxBufferTargetVertex;
        // Stream 0's stride serves for the whole vertex block because the body has a single
        // stream.
        vertices.stride = data.GetStream(0).stride;
        buffers->UpdateStream(device, 0, vertices, data.GetData(), "Benchmark");
        GfxBufferDesc indices;
        indices.size = f.body.m_IndexBuffer.size();
        indices.target = kGfxBufferTargetIndex;
        indices.stride = 2;
        buffers->UpdateIndexBuffer(device, indices, f.body.m_IndexBuffer.data(), "Benchmark");
        benchmark::DoNotOptimize(buffers->m_IndexBuffer);
        // The device is passed here, before Release, because buffers must not be used after that
        // call.
        buffers->ReleaseAll(device);
        buffers->Release();
        // Done every round, within the timing, so recorded calls don't carry over into the next
        // round.
        device.ClearCalls();
    }
}
BENCHMARK(BM_CreateBuffers)->Name("Engine/CreateBuffers");

void BM_MemcpyBody(benchmark::State& state)
{
    BodyFixture f;
    for (auto _ : state)
    {
        std::memcpy(f.scratch.data(), f.body.m_VertexData.GetData(), size_t(f.body.m_VertexData.GetDataSize()));
        // The indices go right behind the vertex bytes; the two sizes add up to exactly the size
        // of scratch.
        std::memcpy(f.scratch.data() + f.body.m_VertexData.GetDataSize(), f.body.m_IndexBuffer.data(), f.body.m_IndexBuffer.size());
        benchmark::DoNotOptimize(f.scratch.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBody)->Name("Memcpy/Body");
} // namespace

int main(int argc, char** argv)
{
    // Must come before the run: the benchmarks that convert to half do no table set-up themselves.
    InitFloatToHalfTable();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // These strings must match the registered names. Memcpy/Channel moves 16 source bytes per
        // vertex, more than either conversion writes (8 for half, 4 for UNorm8).
        reporter.PrintPair("Engine/ToHalf", "Plain/ToHalf");
        reporter.PrintPair("Engine/ToHalf", "Memcpy/Channel");
        reporter.PrintPair("Engine/ToUNorm8", "Plain/ToUNorm8");
        reporter.PrintPair("Engine/ToUNorm8", "Memcpy/Channel");
        reporter.PrintPair("Engine/UnshareBody", "Memcpy/Body");
        reporter.PrintPair("Engine/CreateBuffers", "Memcpy/Body");
    });
}
