// CPU skinning and vertex transformation of 65536 vertices, each figure beside the same
// products written as a plain scalar loop and beside a memcpy of the output bytes:
//   s_SkinVertices*_NEON, 1, 2 and 4 bones, position + normal + tangent (40 bytes)
//   s_TransformVertices_Strided_XYZN_0_NEON, 24-byte vertices
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Skins and transforms one shared set of vertices with the engine's NEON kernels, with scalar
// loops and with plain copies. A static fixture holds the bone matrices, the vertices and three
// influence streams, which stay unchanged once built. Every benchmark overwrites the same output
// buffer, so none depends on another's result and they can run in any order. Throughput is counted
// in bytes written, which makes a kernel comparable with a memcpy of the same size.
constexpr int kVertexCount = 65536;
constexpr int kBoneCount = 32;

struct SkinFixture
{
    std::vector<Matrix4x4f> palette = std::vector<Matrix4x4f>(kBoneCount);
    // Ten floats per vertex: position in 0 to 2, normal in 3 to 5, tangent in 6 to 8 and the
    // tangent's sign in 9.
    std::vector<float> vertices = std::vector<float>(size_t(kVertexCount) * 10);
    std::vector<int32_t> bones1 = std::vector<int32_t>(kVertexCount);
    // Each vertex takes 16 bytes, two float weights followed by two 32-bit bone indices. The
    // four-bone stream has the same layout with four of each, 32 bytes.
    std::vector<uint8_t> bones2 = std::vector<uint8_t>(size_t(kVertexCount) * 16);
    std::vector<uint8_t> bones4 = std::vector<uint8_t>(size_t(kVertexCount) * 32);
    // Sized for the 40-byte skinned output; the 24-byte transform results fill only the front
    // part.
    std::vector<float> out = std::vector<float>(size_t(kVertexCount) * 10);

    SkinFixture()
    {
        for (int b = 0; b < kBoneCount; ++b)
        {
            const float f = float(b) * 0.05f;
            // The raw components are not of unit length (for bone 0 their squares add up to 0.95),
            // hence the Normalize. The y scale grows from 1 to 2.55 over the palette, so the
            // matrices are more than rotations.
            palette[b].SetTRS(Vector3f(f, 1.0f - f, 0.5f), Normalize(Quaternionf(0.1f + f, -0.3f, 0.2f, 0.9f)),
                              Vector3f(1.0f, 1.0f + f, 1.0f));
        }
        for (int v = 0; v < kVertexCount; ++v)
        {
            float* p = &vertices[size_t(v) * 10];
            const float f = float(v) * 0.001f;
            // Vertex 2000 gets f = 2 and so the position (2, -2, 1). The tangent sign alternates,
            // -1 for even and 1 for odd vertices.
            const float values[10] = {f, -f, 0.5f * f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, (v & 1) ? 1.0f : -1.0f};
            std::memcpy(p, values, sizeof(values));
            bones1[v] = v % kBoneCount;
            const float w2[2] = {0.75f, 0.25f};
            // The modulo wraps the indices into the palette: vertex 30 uses bones 30 and 5.
            const int32_t i2[2] = {v % kBoneCount, (v + 7) % kBoneCount};
            std::memcpy(&bones2[size_t(v) * 16], w2, 8);
            std::memcpy(&bones2[size_t(v) * 16 + 8], i2, 8);
            const float w4[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            // The offsets 0, 3, 11 and 19 stay distinct modulo 32, so a vertex always blends four
            // different bones. Vertex 20 uses 20, 23, 31 and 7.
            const int32_t i4[4] = {v % kBoneCount, (v + 3) % kBoneCount, (v + 11) % kBoneCount, (v + 19) % kBoneCount};
            std::memcpy(&bones4[size_t(v) * 32], w4, 16);
            std::memcpy(&bones4[size_t(v) * 32 + 16], i4, 16);
        }
    }
    // Any count other than 1 or 2 selects the four-bone stream. The first cast gives the
    // conditional a common type, as the vectors hold different element types.
    const void* Influences(int bones) const
    {
        return bones == 1 ? static_cast<const void*>(bones1.data()) : bones == 2 ? bones2.data() : bones4.data();
    }
};

SkinFixture& Fixture()
{
    static SkinFixture fixture;
    return fixture;
}

// The same products as the kernels, as a straightforward loop over floats.
void PlainSkin(const Matrix4x4f* palette, const float* source, const void* influences, float* out, int bones)
{
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    // One bone needs just an index of 4 bytes; otherwise a weight and an index per bone make 16 or
    // 32 bytes.
    const size_t influenceSize = bones == 1 ? 4 : size_t(bones) * 8;
    for (int v = 0; v < kVertexCount; ++v, source += 10, out += 10, influence += influenceSize)
    {
        float m[16];
        if (bones == 1)
        {
            int32_t index;
            // The stream is a byte pointer, and memcpy reads from it without alignment or aliasing
            // trouble.
            std::memcpy(&index, influence, 4);
            std::memcpy(m, palette[index].m_Data, 64);
        }
        else
        {
            float w[4];
            int32_t index[4];
            std::memcpy(w, influence, size_t(bones) * 4);
            // The indices start right behind the weights, at byte 8 for two bones and byte 16 for
            // four. Only the first entries of both arrays are filled, so the loops below must stop
            // at the bone count.
            std::memcpy(index, influence + bones * 4, size_t(bones) * 4);
            for (int i = 0; i < 16; ++i)
                m[i] = palette[index[0]].m_Data[i] * w[0];
            // The first bone has already set all 16 elements, so m needs no clearing and the rest
            // are added. With two bones the result is 0.75 times the first matrix plus 0.25 times
            // the second.
            for (int b = 1; b < bones; ++b)
                for (int i = 0; i < 16; ++i)
                    m[i] = m[i] + palette[index[b]].m_Data[i] * w[b];
        }
        // The matrix is stored by columns, with the translation in elements 12 to 14. Only the
        // position adds it; normal and tangent are directions, and they are not normalized again
        // afterwards.
        for (int r = 0; r < 3; ++r)
        {
            out[r] = m[r] * source[0] + m[4 + r] * source[1] + m[8 + r] * source[2] + m[12 + r];
            out[3 + r] = m[r] * source[3] + m[4 + r] * source[4] + m[8 + r] * source[5];
            out[6 + r] = m[r] * source[6] + m[4 + r] * source[7] + m[8 + r] * source[8];
        }
        // The sign is copied, not transformed.
        out[9] = source[9];
    }
}

void SetBytes(benchmark::State& state, size_t bytesPerIteration)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
}

template <int bones>
void BM_EngineSkin(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    // The bone count is a template argument, so the kernel is chosen once, before timing starts.
    const SkinVerticesFunction kernel = bones == 1   ? s_SkinVertices_Tangents_NEON
                                        : bones == 2 ? s_SkinVertices2Bones_Tangents_NEON
                                                     : s_SkinVertices4Bones_Tangents_NEON;
    for (auto _ : state)
    {
        kernel(f.palette[0].m_Data, f.vertices.data(), f.vertices.data() + f.vertices.size(), f.Influences(bones),
               f.out.data());
        benchmark::DoNotOptimize(f.out.data());
        // Makes the compiler treat the output as read, so the writes of an iteration cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    SetBytes(state, f.out.size() * 4);
}

template <int bones>
void BM_PlainSkin(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
    {
        PlainSkin(f.palette.data(), f.vertices.data(), f.Influences(bones), f.out.data(), bones);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, f.out.size() * 4);
}

void BM_EngineTransformStrided(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
    {
        // 40-byte source vertices, position and normal out: 24 bytes each.
        s_TransformVertices_Strided_XYZN_0_NEON(f.vertices.data(), f.vertices.data() + f.vertices.size(), nullptr,
                                                &f.palette[3], f.out.data(), 40);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    // Counts the 24 bytes written per vertex, not the 40 bytes stepped over in the source.
    SetBytes(state, size_t(kVertexCount) * 24);
}

void BM_PlainTransformStrided(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    for (auto _ : state)
    {
        const float* m = f.palette[3].m_Data;
        const float* source = f.vertices.data();
        float* out = f.out.data();
        // The source advances by ten floats and the output by six, which skips the tangent and
        // packs the results.
        for (int v = 0; v < kVertexCount; ++v, source += 10, out += 6)
            for (int r = 0; r < 3; ++r)
            {
                out[r] = m[r] * source[0] + m[4 + r] * source[1] + m[8 + r] * source[2] + m[12 + r];
                out[3 + r] = m[r] * source[3] + m[4 + r] * source[4] + m[8 + r] * source[5];
            }
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, size_t(kVertexCount) * 24);
}

// Copies one contiguous block from the start of the vertices, so the 24-byte variant does not step
// over tangents as the transforms do.
template <int vertexBytes>
void BM_Memcpy(benchmark::State& state)
{
    SkinFixture& f = Fixture();
    const size_t bytes = size_t(kVertexCount) * vertexBytes;
    for (auto _ : state)
    {
        std::memcpy(f.out.data(), f.vertices.data(), bytes);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes);
}

BENCHMARK_TEMPLATE(BM_EngineSkin, 1)->Name("Engine/Skin1Bone");
BENCHMARK_TEMPLATE(BM_PlainSkin, 1)->Name("Plain/Skin1Bone");
BENCHMARK_TEMPLATE(BM_EngineSkin, 2)->Name("Engine/Skin2Bones");
BENCHMARK_TEMPLATE(BM_PlainSkin, 2)->Name("Plain/Skin2Bones");
BENCHMARK_TEMPLATE(BM_EngineSkin, 4)->Name("Engine/Skin4Bones");
BENCHMARK_TEMPLATE(BM_PlainSkin, 4)->Name("Plain/Skin4Bones");
BENCHMARK(BM_EngineTransformStrided)->Name("Engine/TransformStridedXYZN");
BENCHMARK(BM_PlainTransformStrided)->Name("Plain/TransformStridedXYZN");
BENCHMARK_TEMPLATE(BM_Memcpy, 40)->Name("Memcpy/Skinned40");
BENCHMARK_TEMPLATE(BM_Memcpy, 24)->Name("Memcpy/Transformed24");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // One 40-byte copy serves all three comparisons, because the skinned output has the same
        // size for any bone count.
        for (const char* name : {"Skin1Bone", "Skin2Bones", "Skin4Bones"})
        {
            reporter.PrintPair(std::string("Engine/") + name, std::string("Plain/") + name);
            reporter.PrintPair(std::string("Engine/") + name, "Memcpy/Skinned40");
        }
        reporter.PrintPair("Engine/TransformStridedXYZN", "Plain/TransformStridedXYZN");
        reporter.PrintPair("Engine/TransformStridedXYZN", "Memcpy/Transformed24");
    });
}
