// Particle quads and the draw-order sort, each figure beside a competitor from the same run:
//   GenerateBillboardGeometry, camera-facing quads of 10,000 and 100,000 particles
//                                  vs a plain scalar loop writing the same 36-byte vertices
//   the same quads of 10,000 particles in a custom layout (position, colour, UV, centre,
//   age), whose per-particle values come from the custom records
//                                  vs a plain scalar loop writing the same 40-byte vertices
//   TransformMeshParticleVertices, a 24-vertex mesh (position, normal, tangent) for each
//   of 1,000 particles
//                                  vs a plain scalar loop placing the same vertices
//   SortParticleEntriesDescending of 100,000 distance keys
//                                  vs std::sort of the same entries by the same key bits
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/BillboardGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleCustomStreamRecords.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Times billboard quads, mesh particle vertices and the draw-order sort against plain code
// producing the same kind of output. The quad and mesh runs read particles from two sets with a
// fixed seed, built once by QuadParticles. Each runner sizes its buffers before the timed loop and
// writes over them on every iteration, so allocation is not timed. Vertex strides and stream
// orders appear on both sides, as layouts for the engine and as byte offsets in the plain loops,
// and must stay equal. The sort reorders its input in place, so it gets a new copy of the keys
// each time.
struct QuadBenchmarkParticles
{
    explicit QuadBenchmarkParticles(size_t count) : p(ParticleSystemParticles::Create())
    {
        p->Resize(count);
        RandomGenerator random(5);
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->position[axis][i] = random.Range(-10.0f, 10.0f);
                p->velocity[axis][i] = 0.0f;
                p->animatedVelocity[axis][i] = 0.0f;
            }
            p->rotation[2][i] = random.Range(-3.0f, 3.0f);
            p->startSize[0][i] = random.Range(0.5f, 2.0f);
            p->lifetimePercentage[i] = random.Range(0.0f, 99.0f);
            p->inverseStartLifetime[i] = 1.0f;
            p->randomSeed[i] = random.Get();
            p->color[i] = random.Get();
        }
        p->PadLastGroup();
    }
    ~QuadBenchmarkParticles() { p->Release(); }
    ParticleSystemParticles* p;
};

// Both sets are built on the first call, whichever is asked for. Any count other than 10000 gets
// the large set, so a new size needs a set of its own here.
ParticleSystemParticles& QuadParticles(size_t count)
{
    static QuadBenchmarkParticles small(10000);
    static QuadBenchmarkParticles large(100000);
    return count == 10000 ? *small.p : *large.p;
}

// The engine's billboard generation of the particles' quads, four vertices of the stride each.
void RunBillboardGeneration(benchmark::State& state, ParticleSystemParticles& p, size_t stride, const ParticleRendererSettings& settings,
                            const ParticleGeometryParameters& parameters)
{
    // Rounds up to whole groups of four: 10,001 would become 10,004. The vertex buffer and the
    // colour copy both cover the full last group, so the colour array must be readable up to that
    // padded count.
    const size_t padded = (p.GetCount() + 3) & ~size_t(3);
    std::vector<uint8_t> vertices(padded * 4 * stride);
    ParticleGeometryScratch scratch;
    scratch.Allocate(p.GetCount(), false, false);
    // The generator is handed its colours in the scratch. They are filled in once before the loop,
    // so this copy is not part of the time.
    std::memcpy(scratch.colors, p.color.data(), padded * 4);
    for (auto _ : state)
    {
        GenerateBillboardGeometry(kBillboardBasisRoll, false, vertices.data(), parameters, settings, nullptr, p, scratch);
        benchmark::ClobberMemory();
    }
    // The scratch is released by hand, so every way out of this function after Allocate has to
    // pass here.
    scratch.Free();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.GetCount()));
}

void RunEngineQuads(benchmark::State& state)
{
    ParticleGeometryParameters parameters;
    parameters.normalBend = 0.5f;
    // The stride of 36 is position and normal (24 bytes), colour (4) and UV (8). It has to fit the
    // layout that the default renderer settings select, because the buffer is sized from it.
    RunBillboardGeneration(state, QuadParticles(size_t(state.range(0))), 36, ParticleRendererSettings(), parameters);
}

// The same quads one particle at a time with the library's trigonometry and square root.
void RunPlainQuads(benchmark::State& state)
{
    ParticleSystemParticles& p = QuadParticles(size_t(state.range(0)));
    const size_t count = p.GetCount();
    std::vector<uint8_t> vertices(((count + 3) & ~size_t(3)) * 4 * 36);
    // Corners run clockwise from the top left, and row k of uvs belongs to corner k: the first is
    // (-1, 1) with UV (0, 1).
    const float signX[4] = {-1, 1, 1, -1}, signY[4] = {1, 1, -1, -1};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (size_t i = 0; i < count; ++i)
        {
            // The signs reach out from the centre, so a particle of size 2 extends 1 to each side.
            const float h = p.startSize[0][i] * 0.5f;
            const float c = std::cos(p.rotation[2][i]), s = std::sin(p.rotation[2][i]);
            for (int k = 0; k < 4; ++k)
            {
                const float x = signX[k] * h, y = signY[k] * h;
                // A positive angle turns the quad clockwise in the xy plane: at a quarter turn the
                // corner (h, h) moves to (h, -h). The last three values are one constant normal
                // facing -z.
                const float vertex[6] = {p.position[0][i] + x * c + y * s, p.position[1][i] - x * s + y * c, p.position[2][i], 0.0f, 0.0f, -1.0f};
                std::memcpy(out, vertex, 24);
                std::memcpy(out + 24, &p.color[i], 4);
                std::memcpy(out + 28, uvs[k], 8);
                out += 36;
            }
        }
        benchmark::ClobberMemory();
    }
    // Items are particles, not vertices, so the rate is in quads per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

// Position, colour, UV, centre and age: 40 bytes a vertex, 16 of them custom.
const uint8_t kCustomQuadStreams[6] = {kParticleStreamPosition, kParticleStreamColor, kParticleStreamUV, kParticleStreamCenter,
                                       kParticleStreamAgePercent, kParticleStreamEnd};

void RunEngineCustomQuads(benchmark::State& state)
{
    ParticleSystemParticles& p = QuadParticles(10000);
    ParticleVertexLayoutInput input;
    input.customStreams = kCustomQuadStreams;
    input.useCustomStreams = true;
    ParticleVertexLayout layout;
    // The layout must be built before the settings are filled, as its streams, stride and custom
    // byte count are all copied from it below.
    BuildParticleVertexLayout(input, layout);
    ParticleRendererSettings settings;
    settings.useCustomVertexStreams = true;
    std::memcpy(settings.vertexStreams, layout.streams, sizeof(settings.vertexStreams));
    settings.vertexStride = layout.stride;
    settings.customStride = layout.customBytes;
    settings.texCoordStreams = layout.texCoordStreams;
    // The buffer takes its stride from the built layout, while the plain loop has 40 written out;
    // a change to the stream list needs both brought back in line.
    RunBillboardGeneration(state, p, layout.stride, settings, ParticleGeometryParameters());
}

void RunPlainCustomQuads(benchmark::State& state)
{
    ParticleSystemParticles& p = QuadParticles(10000);
    const size_t count = p.GetCount();
    std::vector<uint8_t> vertices(((count + 3) & ~size_t(3)) * 4 * 40);
    const float signX[4] = {-1, 1, 1, -1}, signY[4] = {1, 1, -1, -1};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (size_t i = 0; i < count; ++i)
        {
            const float h = p.startSize[0][i] * 0.5f;
            const float c = std::cos(p.rotation[2][i]), s = std::sin(p.rotation[2][i]);
            const float centre[3] = {p.position[0][i], p.position[1][i], p.position[2][i]};
            // Turns the percentage into a fraction: 50 becomes 0.5.
            const float age = p.lifetimePercentage[i] * 0.01f;
            for (int k = 0; k < 4; ++k)
            {
                const float x = signX[k] * h, y = signY[k] * h;
                const float position[3] = {centre[0] + x * c + y * s, centre[1] - x * s + y * c, centre[2]};
                std::memcpy(out, position, 12);
                std::memcpy(out + 12, &p.color[i], 4);
                std::memcpy(out + 16, uvs[k], 8);
                // Centre and age are the same for all four corners. The offsets add up as 12 + 4 +
                // 8 + 12 + 4 = 40 bytes.
                std::memcpy(out + 24, centre, 12);
                std::memcpy(out + 36, &age, 4);
                out += 40;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

// A 24-vertex mesh with normals and tangents, made once in an object model of its own.
Mesh& BenchmarkMesh()
{
    // Must be declared before the mesh, whose initialiser creates an object in this model. Both
    // are static, so references to the mesh stay valid across benchmarks.
    static BenchmarkObjectModel model{&RegisterMeshClass};
    static Mesh* mesh = [] {
        Mesh* made = NewObject<Mesh>();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
        // The vertices have to be sized with all three channels before the iterators below are
        // taken, since those point into the vertex storage.
        made->ResizeVertices(24, channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        RandomGenerator random(3);
        const StrideIterator positions = made->GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
        const StrideIterator normals = made->GetChannel(kShaderChannelNormal, kVertexFormatFloat, 3);
        const StrideIterator tangents = made->GetChannel(kShaderChannelTangent, kVertexFormatFloat, 4);
        for (uint32_t v = 0; v < 24; ++v)
        {
            float* p = positions.As<float>(v);
            float* n = normals.As<float>(v);
            float* t = tangents.As<float>(v);
            for (int c = 0; c < 3; ++c)
                p[c] = random.Range(-1.0f, 1.0f);
            n[0] = 0.0f, n[1] = 0.0f, n[2] = 1.0f;
            // A tangent has a fourth component, the sign used for the bitangent, so its channel is
            // read four floats wide.
            t[0] = 1.0f, t[1] = 0.0f, t[2] = 0.0f, t[3] = 1.0f;
        }
        // Bounds depend on the positions, so they are computed after the loop has written them.
        made->RecalculateBounds();
        return made;
    }();
    return *mesh;
}

constexpr size_t kMeshParticles = 1000;
const uint8_t kMeshStreams[5] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamTangent, kParticleStreamColor, kParticleStreamEnd};
// Follows from the streams above: position 12, normal 12, tangent 16 and colour 4 bytes. Both mesh
// runners size their buffers with it.
constexpr uint32_t kMeshVertexBytes = 44;

// Each particle's transform: a rotation about z and a size, at the particle's position.
MeshParticleTransform MeshTransform(const ParticleSystemParticles& p, size_t i)
{
    // The columns of c carry rotation times size, with the position in c[3]; r holds the rotation
    // alone, so directions keep their length. A quarter turn at size 2 gives c[0] = (0, 2, 0) and
    // r[0] = (0, 1, 0).
    const float c = std::cos(p.rotation[2][i]), s = std::sin(p.rotation[2][i]), a = p.startSize[0][i];
    MeshParticleTransform t;
    t.c[0] = Vector3f(c * a, s * a, 0.0f);
    t.c[1] = Vector3f(-s * a, c * a, 0.0f);
    t.c[2] = Vector3f(0.0f, 0.0f, a);
    t.c[3] = Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
    t.r[0] = Vector3f(c, s, 0.0f);
    t.r[1] = Vector3f(-s, c, 0.0f);
    t.r[2] = Vector3f(0.0f, 0.0f, 1.0f);
    return t;
}

void RunEngineMeshVertices(benchmark::State& state)
{
    Mesh& mesh = BenchmarkMesh();
    ParticleSystemParticles& p = QuadParticles(10000);
    ParticleMeshRecord record;
    record.mesh = &mesh.GetSharedMeshData();
    record.vertexCount = mesh.GetVertexCount();
    ParticleRendererSettings settings;
    // Copies just the five listed entries; the closing kParticleStreamEnd marks where the list
    // stops.
    std::memcpy(settings.vertexStreams, kMeshStreams, sizeof(kMeshStreams));
    std::vector<MeshParticleTransform> transforms(kMeshParticles);
    // Transforms are made before timing on both sides, so the sines and cosines are left out of
    // the comparison.
    for (size_t i = 0; i < kMeshParticles; ++i)
        transforms[i] = MeshTransform(p, i);
    std::vector<uint8_t> vertices(kMeshParticles * record.vertexCount * kMeshVertexBytes);
    const ParticleGeometryParameters parameters;
    const ParticleStreamTable table;
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (size_t i = 0; i < kMeshParticles; ++i)
            out = TransformMeshParticleVertices(record, i, parameters, 0.0f, p.color[i], settings, transforms[i], p, 0, table, out);
        benchmark::ClobberMemory();
    }
    // Items here are vertices, 24,000 per iteration, unlike the quad runs, which count particles.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles * record.vertexCount));
}

// The same vertices: position through the transform, normal and tangent through its
// rotation, then the particle's colour.
void RunPlainMeshVertices(benchmark::State& state)
{
    Mesh& mesh = BenchmarkMesh();
    ParticleSystemParticles& p = QuadParticles(10000);
    const uint32_t vertexCount = mesh.GetVertexCount();
    const SharedMeshData& data = mesh.GetSharedMeshData();
    const StrideIterator positions = data.m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator normals = data.m_VertexData.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator tangents = data.m_VertexData.GetChannelIterator(kShaderChannelTangent);
    std::vector<MeshParticleTransform> transforms(kMeshParticles);
    for (size_t i = 0; i < kMeshParticles; ++i)
        transforms[i] = MeshTransform(p, i);
    std::vector<uint8_t> vertices(kMeshParticles * vertexCount * kMeshVertexBytes);
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            const MeshParticleTransform& t = transforms[i];
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                const float* x = positions.As<float>(v);
                const float* n = normals.As<float>(v);
                const float* g = tangents.As<float>(v);
                // Only the position receives the translation in c[3]; normals and tangents are
                // directions and go through r.
                const Vector3f position = t.c[0] * x[0] + t.c[1] * x[1] + t.c[2] * x[2] + t.c[3];
                Vector3f normal = t.r[0] * n[0] + t.r[1] * n[1] + t.r[2] * n[2];
                // The division needs a length above zero, which the mesh's unit normals and
                // tangents guarantee.
                normal = normal * (1.0f / std::sqrt(SqrMagnitude(normal)));
                Vector3f tangent = t.r[0] * g[0] + t.r[1] * g[1] + t.r[2] * g[2];
                tangent = tangent * (1.0f / std::sqrt(SqrMagnitude(tangent)));
                // The tangent's sign, g[3], passes through unchanged because a rotation does not
                // flip handedness.
                const float values[10] = {position.x, position.y, position.z, normal.x, normal.y, normal.z, tangent.x, tangent.y, tangent.z, g[3]};
                std::memcpy(out, values, 40);
                std::memcpy(out + 40, &p.color[i], 4);
                out += kMeshVertexBytes;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles * vertexCount));
}

// Keys are negated distances from 0 down to -400, each with its index. The fixed seed gives both
// sorts identical input.
std::vector<ParticleSortEntry> DistanceKeys()
{
    std::vector<ParticleSortEntry> entries(100000);
    RandomGenerator random(9);
    for (uint32_t i = 0; i < entries.size(); ++i)
        entries[i] = {i, -random.Range(0.0f, 400.0f)};
    return entries;
}

void RunEngineSort(benchmark::State& state)
{
    static const std::vector<ParticleSortEntry> keys = DistanceKeys();
    std::vector<ParticleSortEntry> entries;
    for (auto _ : state)
    {
        // Sorting happens in place, so the unsorted keys are restored each time with the clock
        // stopped. Without this, later iterations would sort data already in order.
        state.PauseTiming();
        entries = keys;
        state.ResumeTiming();
        SortParticleEntriesDescending(entries.data(), entries.data() + entries.size(), entries.size());
        benchmark::ClobberMemory();
    }
}

void RunStdSort(benchmark::State& state)
{
    static const std::vector<ParticleSortEntry> keys = DistanceKeys();
    std::vector<ParticleSortEntry> entries;
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = keys;
        state.ResumeTiming();
        // Compares raw bits as unsigned integers. Among negative floats a larger magnitude has
        // larger bits, so -400 comes before -1 and the farthest particle is first, the reverse of
        // a descending float comparison. Entries with equal keys may end in any order.
        std::sort(entries.begin(), entries.end(), [&](const ParticleSortEntry& a, const ParticleSortEntry& b) { return bits(a.key) > bits(b.key); });
        benchmark::ClobberMemory();
    }
}
} // namespace

// Each engine run needs a partner with the same name after the slash, and the argument must match
// the size in that name.
BENCHMARK(RunEngineQuads)->Arg(10000)->Name("Engine/Quads10000");
BENCHMARK(RunPlainQuads)->Arg(10000)->Name("Plain/Quads10000");
BENCHMARK(RunEngineQuads)->Arg(100000)->Name("Engine/Quads100000");
BENCHMARK(RunPlainQuads)->Arg(100000)->Name("Plain/Quads100000");
BENCHMARK(RunEngineCustomQuads)->Name("Engine/CustomQuads10000");
BENCHMARK(RunPlainCustomQuads)->Name("Plain/CustomQuads10000");
BENCHMARK(RunEngineMeshVertices)->Name("Engine/MeshVertices24x1000");
BENCHMARK(RunPlainMeshVertices)->Name("Plain/MeshVertices24x1000");
BENCHMARK(RunEngineSort)->Name("Engine/Sort100000");
BENCHMARK(RunStdSort)->Name("Std/Sort100000");

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        // The sort's competitor is registered under Std rather than Plain, so it needs a pass of
        // its own to reach the summary.
        reporter.PrintSides("Engine", "Std");
    });
}
