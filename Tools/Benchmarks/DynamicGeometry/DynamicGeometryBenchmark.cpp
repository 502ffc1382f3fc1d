/*
 * Times geometry writing for quads, billboards and lines, and the choice of streaming mips,
 * against a plainer way of doing comparable work. Setup such as filling buffers, building fixtures
 * and computing view matrices stays ahead of the timed loops, so the loops reuse the same memory
 * from pass to pass. Results go through DoNotOptimize so the compiler keeps the work that made
 * them. main registers the benchmarks two by two, and its closing callback prints those pairs
 * under the same names.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardDrawing.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineGeometry.h"
#include "Runtime/Graphics/LineParametersTransfer.h"
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"
#include "Runtime/Graphics/TextureStreamingMips.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// 40000 vertices make 10000 quads, which is 60000 indices once a quad is drawn as two triangles.
// BM_QuadMemcpy counts only 24576 indices, a list that covers 4096 quads.
constexpr uint32_t kQuadVertices = 40000;
constexpr uint32_t kQuadStride = 20;
constexpr int32_t kLinePoints = 10000;
constexpr int32_t kTextures = 10000;
constexpr int32_t kRenderers = 5000;
constexpr uint32_t kBillboards = 20000;

void BM_QuadEmulation(benchmark::State& state)
{
    // Declared before the VBO that is built on it, so it is destroyed after it.
    RecordingGfxDevice device;
    TransientDynamicVBO vbo(device, false);
    std::vector<uint8_t> source(size_t(kQuadVertices) * kQuadStride, 7);
    for (auto _ : state)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // No indices are requested for quads, and the same 0 is given back to ReleaseChunk. Only
        // the vertices are written here.
        vbo.GetChunk(kQuadStride, kQuadVertices, 0, kPrimitiveQuads, &vertices, &indices);
        std::memcpy(vertices, source.data(), source.size());
        vbo.ReleaseChunk(kQuadVertices, 0);
        benchmark::DoNotOptimize(vertices);
        // Clears the calls recorded in this pass, so the record does not grow with the iteration
        // count.
        device.ClearCalls();
    }
    // Must run while the device is still alive, so it comes at the end of the function and outside
    // the timed loop.
    ReleaseThreadTransientChunks(device);
}

// The same bytes: the vertices and the one converted index list of 24576 indices.
void BM_QuadMemcpy(benchmark::State& state)
{
    // 800000 vertex bytes plus 24576 two-byte indices give 849152 bytes. The count follows the
    // index list by hand, so it must change with it.
    std::vector<uint8_t> source(size_t(kQuadVertices) * kQuadStride + 24576 * 2, 7);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop a copy that the
        // next pass overwrites with the same data.
        benchmark::ClobberMemory();
    }
}

// Holds what both line benchmarks share: the same points, parameters, view and output buffer. It
// releases its two shared objects in the destructor, so keep it as a local and do not copy it, or
// both copies would release the same pointers.
struct LineFixture
{
    LineFixture() : parameters(SharedLineParameters::Create(kMemDefault)), positions(SharedLinePositions::Create(kMemDefault))
    {
        ResetLineParameters(parameters->parameters);
        // The points form a sine wave along x in the z = 0 plane: point 100 lies at x = 10 with y
        // = sin(5), about -0.96.
        for (int32_t i = 0; i < kLinePoints; ++i)
            positions->positions.push_back(Vector3f(float(i) * 0.1f, std::sin(float(i) * 0.05f), 0.0f));
        // The buffer is sized once from the vertex count for this point count and these
        // parameters. Changing either after this line would leave it at the wrong size for the two
        // benchmarks.
        const LineVertexCount count = CalculateLineVertexCount(uint64_t(kLinePoints), false, parameters->parameters);
        vertices.resize(size_t(count.vertices) * kLineVertexSize);
        view = ComputeLineViewMatrices(Matrix4x4f::identity, false, 0.3f);
    }
    ~LineFixture()
    {
        SharedLineParameters::Release(parameters);
        SharedLinePositions::Release(positions);
    }
    SharedLineParameters* parameters;
    SharedLinePositions* positions;
    std::vector<uint8_t> vertices;
    LineViewMatrices view;
};

void BM_LineJob(benchmark::State& state)
{
    LineFixture f;
    for (auto _ : state)
    {
        LineGeometryJobData job;
        // The job is filled again on each pass, so its setup is part of the measured time.
        // BM_LineBuilder calls Build directly, and the gap between the two shows what the job path
        // adds.
        FillLineGeometryJob(job, f.parameters, f.positions, f.view, Matrix4x4f::identity, true, false, kLinePoints, false);
        RunLineGeometryJob(job, f.vertices.data());
        benchmark::DoNotOptimize(f.vertices.data());
    }
}

void BM_LineBuilder(benchmark::State& state)
{
    LineFixture f;
    for (auto _ : state)
    {
        // Goes back to the front of the buffer on each pass, since the buffer has room for one
        // line only.
        uint8_t* cursor = f.vertices.data();
        LineBuilder::Build(cursor, f.parameters->parameters, f.view.view, f.view.inverseView, f.positions->positions.data(), nullptr, kLinePoints, false,
                           0.0f);
        benchmark::DoNotOptimize(f.vertices.data());
    }
}

// A quad of four corners and six indices, every instance at its own place.
struct BillboardFixture
{
    BillboardFixture() : data(kMemDefault), instances(kBillboards)
    {
        data.vertices.push_back(Vector2f(0, 0));
        data.vertices.push_back(Vector2f(1, 0));
        data.vertices.push_back(Vector2f(1, 1));
        data.vertices.push_back(Vector2f(0, 1));
        // Two triangles, 0-1-2 and 0-2-3, that share the diagonal from corner 0 to corner 2.
        for (uint16_t index : {0, 1, 2, 0, 2, 3})
            data.indices.push_back(index);
        for (uint32_t i = 0; i < kBillboards; ++i)
        {
            // All instances point at this fixture's own data member, so the fixture must stay
            // where it was built while they are in use.
            instances[i].data = &data;
            // A grid 200 wide and 100 deep: billboard 200 starts the second row at (0, 0, 1), and
            // the last, 19999, stands at (199, 0, 99).
            instances[i].position = Vector3f(float(i % 200), 0.0f, float(i / 200));
            instances[i].instance[2] = float(i) * 0.001f;
        }
    }
    SharedBillboardData data;
    std::vector<BillboardInstance> instances;
};

// The geometry of a batch of 20000 billboards, as its runs' jobs write it (one run of
// 16383 and one of the rest, each from base vertex 0).
void BM_BillboardBatch(benchmark::State& state)
{
    BillboardFixture fixture;
    std::vector<BillboardVertex> vertices(size_t(kBillboards) * 4);
    std::vector<uint16_t> indices(size_t(kBillboards) * 6);
    for (auto _ : state)
    {
        // 16383 billboards use 65532 vertices, so the largest index, 65531, still fits in 16 bits.
        WriteBillboardGeometry(fixture.instances.data(), 0, 16383, 0, indices.data(), vertices.data());
        // The remaining 3617 billboards number their vertices from 0 again, but their output
        // starts behind the first run's 98298 indices and 65532 vertices. Together the runs fill
        // both buffers exactly.
        WriteBillboardGeometry(fixture.instances.data(), 16383, kBillboards, 0, indices.data() + 16383 * 6, vertices.data() + 16383 * 4);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}

// The same bytes copied: 20000 x 4 vertices of 36 bytes and 20000 x 6 indices.
void BM_BillboardMemcpy(benchmark::State& state)
{
    // One billboard takes 4 x 36 + 12 = 156 bytes, so the copy moves 3120000 bytes.
    const size_t bytes = size_t(kBillboards) * (4 * kBillboardVertexSize + 6 * 2);
    std::vector<uint8_t> source(bytes, 7);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}

// Every renderer uses two textures; one view.
StreamingMipChoice MakeMipChoice()
{
    StreamingMipChoice choice;
    for (int32_t t = 0; t < kTextures; ++t)
    {
        StreamingTextureEntry entry;
        entry.texelCount = 512.0f * 512.0f;
        entry.priority = int8_t(t % 3);
        // Runs from the smallest mip to the largest, so sizes[m] is the sum of mip m and all
        // smaller ones. It gives 4 for mip 8, 4 + 16 = 20 for mip 7 and 349524 for mip 0, with one
        // unit per texel of a 512 x 512 texture.
        for (int m = 8, total = 0; m >= 0; --m)
            entry.sizes[m] = uint32_t(total += 1 << (2 * (9 - m)));
        choice.entries.push_back(entry);
    }
    for (int32_t r = 0; r < kRenderers; ++r)
    {
        StreamingRendererRecord record;
        record.centre = Vector3f(float(r % 100), 0.0f, float(r / 100));
        record.extents = Vector3f(0.5f, 0.5f, 0.5f);
        // Taken before the two refs are pushed, so it is the index of the first of them.
        record.firstRef = int32_t(choice.refs.size());
        record.refCount = 2;
        // Renderer r uses textures 2r and 2r + 1. With 5000 renderers and 10000 textures, each
        // texture is referenced once and the modulo does not wrap; it keeps the index in range if
        // the counts change.
        choice.refs.push_back(StreamingTextureRef{(2 * r) % kTextures, 1.0f});
        choice.refs.push_back(StreamingTextureRef{(2 * r + 1) % kTextures, 1.0f});
        choice.renderers.push_back(record);
    }
    StreamingView view;
    view.fieldOfView = 60.0f;
    view.height = 1080;
    choice.views.push_back(view);
    choice.renderersPerFrame = kRenderers;
    choice.maxMip = 8;
    // All textures at full size add up to about 3.5 billion, far below 2^40, so the budget does
    // not limit the choice.
    choice.budget = uint64_t(1) << 40;
    choice.maxRequests = 16;
    return choice;
}

void BM_MipChoice(benchmark::State& state)
{
    // Built once and kept across passes, so a later Compute starts from the state the earlier one
    // left.
    StreamingMipChoice choice = MakeMipChoice();
    for (auto _ : state)
    {
        choice.Compute(0);
        benchmark::DoNotOptimize(choice.results.data());
    }
}

// The distance test and mip level of every reference, nothing else.
void BM_PlainDistances(benchmark::State& state)
{
    StreamingMipChoice choice = MakeMipChoice();
    // Starts at 8, the coarsest level. It is not reset between passes, which changes neither the
    // number of tests nor the result.
    std::vector<uint8_t> mips(size_t(kTextures), 8);
    // Half the view height of 1080 over the tangent of half the 60 degree field of view, about
    // 935. The square, about 874800, goes with the squared distance below, so no square root is
    // needed.
    const float rows = 540.0f / std::tan(3.1415927f / 6.0f);
    const float screen = rows * rows;
    for (auto _ : state)
    {
        for (const StreamingRendererRecord& record : choice.renderers)
        {
            // Distance along one axis from the origin to the box, or 0 where the box spans the
            // origin. A centre of (5, 0, 1) with extents of 0.5 gives 4.5, 0 and 0.5, so d2 is
            // 20.5.
            const float dx = std::max(std::fabs(record.centre.x) - record.extents.x, 0.0f);
            const float dy = std::max(std::fabs(record.centre.y) - record.extents.y, 0.0f);
            const float dz = std::max(std::fabs(record.centre.z) - record.extents.z, 0.0f);
            const float d2 = dx * dx + dy * dy + dz * dz;
            for (uint32_t k = 0; k < record.refCount; ++k)
            {
                const StreamingTextureRef& ref = choice.refs[size_t(record.firstRef) + k];
                const int32_t mip = CalculateStreamingMipLevel(d2, choice.entries[size_t(ref.entry)].texelCount, screen, ref.metric, 0.0f, 0, 8);
                // Keeps the lowest, most detailed mip that a reference has asked for.
                mips[size_t(ref.entry)] = uint8_t(std::min<int32_t>(mips[size_t(ref.entry)], mip));
            }
        }
        benchmark::DoNotOptimize(mips.data());
    }
}
} // namespace

int main(int argc, char** argv)
{
    // The two sides of a pair are registered together so that their rounds alternate, which
    // spreads slow changes in machine speed over both.
    RegisterAlternatingRounds({{"Engine/QuadEmulation40k", &BM_QuadEmulation}, {"Memcpy/QuadEmulation40k", &BM_QuadMemcpy}});
    RegisterAlternatingRounds({{"Engine/Billboards20k", &BM_BillboardBatch}, {"Memcpy/Billboards20k", &BM_BillboardMemcpy}});
    RegisterAlternatingRounds({{"Engine/Line10k", &BM_LineJob}, {"Builder/Line10k", &BM_LineBuilder}});
    RegisterAlternatingRounds({{"Engine/MipChoice", &BM_MipChoice}, {"Plain/MipChoice", &BM_PlainDistances}});
    // The names printed here repeat the registered ones and must be changed along with them.
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/QuadEmulation40k", "Memcpy/QuadEmulation40k");
        reporter.PrintPair("Engine/Billboards20k", "Memcpy/Billboards20k");
        reporter.PrintPair("Engine/Line10k", "Builder/Line10k");
        reporter.PrintPair("Engine/MipChoice", "Plain/MipChoice");
    });
}
