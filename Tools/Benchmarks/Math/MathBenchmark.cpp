// Math throughput, each figure beside its competitor from the same run:
//   MultiplyMatrices4x4 (fused column accumulation)   vs glm::mat4 operator*
//   Matrix4x4f::InvertGeneral / InvertAffine           vs glm::inverse
//   QuaternionToMatrix through SetTRS                  vs glm translate * mat4_cast * scale
//   AnimationCurve::Evaluate on a looping clip, cached vs EvaluateUncached, and on weighted
//   segments (solved every call) vs the same keys unweighted.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Must stay a power of two: the loops wrap their index with & (kBatch - 1), so 255 + 1 = 256
// becomes 0. With another size the mask would skip entries.
constexpr int kBatch = 256;

// The same matrices in both libraries' types, so the two sides of a pair work on equal input.
struct MatrixSet
{
    Matrix4x4f ours[kBatch];
    glm::mat4 theirs[kBatch];

    MatrixSet()
    {
        for (int i = 0; i < kBatch; ++i)
        {
            // f grows from 0 to about 2.55 over the batch, which gives each entry its own
            // translation, rotation and scale.
            float f = float(i) * 0.01f;
            Quaternionf q = Normalize(Quaternionf(0.1f + f, -0.3f, 0.2f * f, 0.9f));
            ours[i].SetTRS(Vector3f(f, 2.0f - f, 0.5f), q, Vector3f(1.0f + f, 1.0f, 2.0f - f));
            // 64 bytes are 16 floats. The copy goes element by element without transposing, so it
            // relies on both types storing their elements in the same order.
            std::memcpy(&theirs[i], ours[i].m_Data, 64);
        }
    }
};

const MatrixSet& Matrices()
{
    // Built on the first call, which each matrix row makes before its timed loop, then shared
    // read-only by the later rows.
    static MatrixSet set;
    return set;
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    const MatrixSet& set = Matrices();
    Matrix4x4f out;
    int i = 0;
    for (auto _ : state)
    {
        // Multiplies each matrix by its successor; entry 255 pairs with entry 0. BM_glmMultiply
        // takes its operands in the same order.
        MultiplyMatrices4x4(set.ours[i], set.ours[(i + 1) & (kBatch - 1)], out);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_MultiplyMatrices4x4);

void BM_glmMultiply(benchmark::State& state)
{
    const MatrixSet& set = Matrices();
    glm::mat4 out;
    int i = 0;
    for (auto _ : state)
    {
        out = set.theirs[i] * set.theirs[(i + 1) & (kBatch - 1)];
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_glmMultiply);

void BM_InvertGeneral(benchmark::State& state)
{
    const MatrixSet& set = Matrices();
    Matrix4x4f out;
    int i = 0;
    for (auto _ : state)
    {
        // The return value is kept alive as well as the matrix, so the compiler can't drop the
        // work behind either.
        benchmark::DoNotOptimize(Matrix4x4f::InvertGeneral(set.ours[i], out));
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_InvertGeneral);

// Reads the same matrices as BM_InvertGeneral. They all come from SetTRS, so they are affine, as
// this inverse needs.
void BM_InvertAffine(benchmark::State& state)
{
    const MatrixSet& set = Matrices();
    Matrix4x4f out;
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Matrix4x4f::InvertAffine(set.ours[i], out));
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_InvertAffine);

// The anchor of both inversion rows: main pairs it once with the general and once with the affine
// inverse.
void BM_glmInverse(benchmark::State& state)
{
    const MatrixSet& set = Matrices();
    glm::mat4 out;
    int i = 0;
    for (auto _ : state)
    {
        out = glm::inverse(set.theirs[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_glmInverse);

// Positions, rotations and scales from a table, so that neither side can fold any of
// them into constants.
struct TRSInputs
{
    float position[kBatch][3];
    float rotation[kBatch][4];
    float scale[kBatch][3];

    TRSInputs()
    {
        for (int i = 0; i < kBatch; ++i)
        {
            float f = float(i) * 0.01f;
            Quaternionf q = Normalize(Quaternionf(0.1f + f, -0.3f, 0.2f * f, 0.9f));
            // Three position values, four of the rotation in x, y, z, w order, then three of the
            // scale, hence the offsets 3 and 7 below. For i = 100, f is about 1, giving position
            // (1, 0, 2) and scale (2, 2, 2).
            const float values[10] = {f, 1.0f - f, 2.0f, q.x, q.y, q.z, q.w, 1.0f + f, 2.0f, 3.0f - f};
            std::memcpy(position[i], values, sizeof(position[i]));
            std::memcpy(rotation[i], values + 3, sizeof(rotation[i]));
            std::memcpy(scale[i], values + 7, sizeof(scale[i]));
        }
    }
};

const TRSInputs& TRSValues()
{
    static TRSInputs inputs;
    return inputs;
}

void BM_SetTRS(benchmark::State& state)
{
    const TRSInputs& in = TRSValues();
    Matrix4x4f out;
    int i = 0;
    for (auto _ : state)
    {
        // The vectors and the quaternion are built from plain floats inside the timed loop, as on
        // the glm side, so both rows pay for it.
        out.SetTRS(Vector3f(in.position[i][0], in.position[i][1], in.position[i][2]),
                   Quaternionf(in.rotation[i][0], in.rotation[i][1], in.rotation[i][2], in.rotation[i][3]),
                   Vector3f(in.scale[i][0], in.scale[i][1], in.scale[i][2]));
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_SetTRS);

void BM_glmTRS(benchmark::State& state)
{
    const TRSInputs& in = TRSValues();
    glm::mat4 out;
    int i = 0;
    for (auto _ : state)
    {
        // glm's quaternion constructor takes w first.
        glm::quat q(in.rotation[i][3], in.rotation[i][0], in.rotation[i][1], in.rotation[i][2]);
        // glm::translate and glm::scale multiply on the right, so this is translation * rotation *
        // scale: a point is scaled first and moved last.
        out = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(in.position[i][0], in.position[i][1], in.position[i][2])) * glm::mat4_cast(q),
                         glm::vec3(in.scale[i][0], in.scale[i][1], in.scale[i][2]));
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kBatch - 1);
    }
}
BENCHMARK(BM_glmTRS);

// A looping clip of 16 keys sampled at 60 frames per second.
AnimationCurve MakeClipCurve(bool weighted)
{
    AnimationCurve curve;
    for (int i = 0; i < 16; ++i)
    {
        // Keys lie 0.25 s apart, from 0 to 3.75 s, so about 15 successive samples fall in one
        // segment. The values repeat 0, 2, 4, 1, 3 and the slopes -1, 0, 1.
        Keyframe key(float(i) * 0.25f, float((i * 7) % 5));
        key.inSlope = key.outSlope = float(i % 3) - 1.0f;
        if (weighted)
        {
            // Only the weights differ from the unweighted curve; times, values and slopes stay the
            // same, so the pair compares the segment kinds alone.
            key.weightedMode = Keyframe::kBothWeighted;
            key.inWeight = 0.2f;
            key.outWeight = 0.45f;
        }
        curve.AddKey(key);
    }
    // The rows' time only grows, so it soon passes the last key. Repeating brings it back among
    // the keys: 4.0 s reads the clip at 0.25 s.
    curve.m_PreInfinity = kWrapRepeat;
    curve.m_PostInfinity = kWrapRepeat;
    return curve;
}

void BM_CurveEvaluateCached(benchmark::State& state)
{
    // Each curve row builds its own curve before timing, so no row starts from what another one
    // left in it.
    AnimationCurve curve = MakeClipCurve(false);
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        time += 1.0f / 60.0f;
    }
}
BENCHMARK(BM_CurveEvaluateCached);

void BM_CurveEvaluateUncached(benchmark::State& state)
{
    AnimationCurve curve = MakeClipCurve(false);
    float time = 0.0f;
    for (auto _ : state)
    {
        // Same keys and time steps as the cached row; only the call differs.
        benchmark::DoNotOptimize(curve.EvaluateUncached(time));
        time += 1.0f / 60.0f;
    }
}
BENCHMARK(BM_CurveEvaluateUncached);

void BM_CurveEvaluateWeighted(benchmark::State& state)
{
    AnimationCurve curve = MakeClipCurve(true);
    float time = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(time));
        time += 1.0f / 60.0f;
    }
}
BENCHMARK(BM_CurveEvaluateWeighted);

}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The names must match the functions given to BENCHMARK, which registers each row under
        // its function's name. The first name is the measured row, the second its anchor.
        reporter.PrintPair("BM_MultiplyMatrices4x4", "BM_glmMultiply");
        reporter.PrintPair("BM_InvertGeneral", "BM_glmInverse");
        reporter.PrintPair("BM_InvertAffine", "BM_glmInverse");
        reporter.PrintPair("BM_SetTRS", "BM_glmTRS");
        reporter.PrintPair("BM_CurveEvaluateCached", "BM_CurveEvaluateUncached");
        // The cached row, measured against the uncached one above, is the anchor here.
        reporter.PrintPair("BM_CurveEvaluateWeighted", "BM_CurveEvaluateCached");
    });
}
