// The noise and force-field kernels over 100,000 particles, each figure beside a plain
// scalar loop of the same formula over the same arrays from the same run:
//   3D noise, 4 octaves, inline, 1 and 2 workers   vs the curl of three octave sums of
//                                                     gradient noise, one particle at a time
//   a tilted sphere force field (direction, gravity, drag)   vs the same terms one particle
//                                                             at a time with std::sin, std::cos
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/NoiseModule.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/kernels/ForceFieldKernels.h"
#include "Runtime/ParticleSystem/kernels/NoiseKernels.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Times the engine's noise and force-field kernels against scalar loops that take the same
// constants. All runs share the one particle set that Particles() builds on first use. The plain
// noise loop adds to animatedVelocity and the plain field loop rewrites velocity, with no restore
// between iterations, while positions and seeds stay as built. Noise runs start the job system
// they need through UseWorkers and shut it down afterwards, so the runs that follow begin without
// workers. The settings in RunNoise and MakeField are repeated as literals in the plain loops, and
// each pair must be changed together.
constexpr size_t kCount = 100000;

// Owns the particle arrays from Create to Release. The fixed seed gives the same particles in
// every run of the program.
struct ForcesParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    ForcesParticles()
    {
        p->Resize(kCount);
        RandomGenerator random(9);
        for (size_t i = 0; i < kCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->position[axis][i] = random.Range(-10.0f, 10.0f);
                p->velocity[axis][i] = random.Range(-2.0f, 2.0f);
                p->animatedVelocity[axis][i] = 0.0f;
            }
            p->randomSeed[i] = random.Get();
            p->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            p->startSize[0][i] = random.Range(0.5f, 2.0f);
        }
    }
    ~ForcesParticles() { p->Release(); }
};

ParticleSystemParticles& Particles()
{
    static ForcesParticles particles;
    return *particles.p;
}

// Any running job system is torn down first, so the new count applies to a fresh one. A count of 0
// stops there and leaves no job system, which serves both the inline run and the cleanup after a
// threaded run.
void UseWorkers(int count)
{
    if (JobSystemExists())
    {
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    if (count > 0)
    {
        SetJobWorkerCountOverride(count);
        InitJobSystem();
    }
}

void RunNoise(benchmark::State& state, int workers)
{
    ParticleSystemParticles& p = Particles();
    UseWorkers(workers);
    NoiseModule module;
    // Must equal the octave count fixed in PlainFractal, or the two sides compute different
    // amounts of noise.
    module.octaves = 4;
    for (auto _ : state)
    {
        RunNoiseJobs(module, p, 7u, 0, kCount, 0.02f);
        benchmark::ClobberMemory();
    }
    UseWorkers(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// Plain gradient noise with its two partial derivatives, one point at a time.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// The derivative of Fade, to be changed together with it. It is 0 at t = 0 and t = 1 and peaks at
// 1.875 at t = 0.5, so slopes join smoothly across cell borders.
float FadeSlope(float t) { return 30.0f * t * t * (t * t - 2.0f * t + 1.0f); }
// The twelve directions from a cube's centre to its edges, with four of them repeated to fill 16
// rows, so that masking a hash with 15 always gives a valid row.
const float kG[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                         {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

// Gives the partial derivatives along c[0] and c[1] only; the noise value itself is not returned.
// Callers choose the two axes by the order in which they pass the coordinates.
void PlainNoise3(const float c[3], float f, float& d1, float& d2)
{
    int index[3];
    float t[3];
    for (int k = 0; k < 3; ++k)
    {
        const float s = c[k] * f;
        // Floor rather than truncation keeps t in the cell for negative input: s = -0.25 gives
        // cell -1, t 0.75 and, after the mask, index 255.
        const float cell = std::floor(s);
        t[k] = s - cell;
        index[k] = static_cast<int>(cell) & 255;
    }
    const int* P = kNoisePermutation;
    // The + 1 lookups are not wrapped: index[0] + 1 can be 256, and the later sums go higher
    // still, so the permutation table has to continue past its first 256 entries.
    const int A = P[index[0]], B = P[index[0] + 1];
    const int H[4] = {P[A + index[1]], P[B + index[1]], P[A + index[1] + 1], P[B + index[1] + 1]};
    float value[8], ga[8], gb[8];
    for (int k = 0; k < 8; ++k)
    {
        // The bits of k name the corner: bit 0 steps along c[0], bit 1 along c[1], bit 2 along
        // c[2]. For k = 5 that is corner (1, 0, 1), hashed from H[1] with one added to index[2].
        const float* g = kG[P[H[k & 3] + index[2] + (k >> 2)] & 15];
        ga[k] = g[0];
        gb[k] = g[1];
        value[k] = g[0] * (t[0] - (k & 1)) + g[1] * (t[1] - ((k >> 1) & 1)) + g[2] * (t[2] - (k >> 2));
    }
    const float u = Fade(t[0]), v = Fade(t[1]), w = Fade(t[2]);
    auto lerp = [](float a, float b, float x) { return a + x * (b - a); };
    auto tri = [&](const float* q) { return lerp(lerp(lerp(q[0], q[1], u), lerp(q[2], q[3], u), v), lerp(lerp(q[4], q[5], u), lerp(q[6], q[7], u), v), w); };
    // The change of the blended value per unit of the fade weight u: corner differences along the
    // first axis, blended over the other two. dv does the same for v.
    const float du = lerp(lerp(value[1] - value[0], value[3] - value[2], v), lerp(value[5] - value[4], value[7] - value[6], v), w);
    const float dv = lerp(lerp(value[2], value[3], u) - lerp(value[0], value[1], u), lerp(value[6], value[7], u) - lerp(value[4], value[5], u), w);
    // Product rule: tri(ga) is the slope of the corner values, the second term the slope of the
    // blend weights. The factor f converts from cell units back to units of c.
    d1 = (tri(ga) + FadeSlope(t[0]) * du) * f;
    d2 = (tri(gb) + FadeSlope(t[1]) * dv) * f;
}

// From f = 0.5 the octaves run at 0.5, 1, 2 and 4 with amplitudes 1, 0.5, 0.25 and 0.125. Dividing
// by their total, 1.875, makes the result a weighted mean.
void PlainFractal(const float c[3], float f, float& d1, float& d2)
{
    d1 = d2 = 0.0f;
    float amplitude = 1.0f, total = 0.0f;
    for (int octave = 0; octave < 4; ++octave)
    {
        float a, b;
        PlainNoise3(c, f, a, b);
        d1 += amplitude * a;
        d2 += amplitude * b;
        total += amplitude;
        f *= 2.0f;
        amplitude *= 0.5f;
    }
    d1 /= total;
    d2 /= total;
}

void RunPlainNoise(benchmark::State& state)
{
    ParticleSystemParticles& p = Particles();
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            const float X = p.position[0][i] + 37.0f, Y = p.position[1][i] + 51.0f, Z = p.position[2][i] + 13.0f;
            // Each order puts the two axes to differentiate by in the first two slots: a gives
            // slopes along Z and Y, b along X and Z, c along Y and X.
            const float a[3] = {Z, Y, X}, b[3] = {X + 100.0f, Z, Y}, c[3] = {Y, X + 100.0f, Z};
            float n1a, n1b, n2a, n2b, n3a, n3b;
            PlainFractal(a, 0.5f, n1a, n1b);
            PlainFractal(b, 0.5f, n2a, n2b);
            PlainFractal(c, 0.5f, n3a, n3b);
            // The curl of the three noise fields; for x it is the slope of the third along Y minus
            // the slope of the second along Z.
            p.animatedVelocity[0][i] += 2.0f * (n3a - n2b);
            p.animatedVelocity[1][i] += 2.0f * (n1a - n3b);
            p.animatedVelocity[2][i] += 2.0f * (n2a - n1b);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// The caller must Release the result. RunPlainForceField repeats these ranges, strengths and the
// tilt as literals.
ParticleSystemForceFieldParameters* MakeField()
{
    ParticleSystemForceFieldParameters* field = ParticleSystemForceFieldParameters::Create(kMemParticles);
    field->m_EndRange = 12.0f;
    field->m_StartRange = 1.0f;
    field->m_RotationRandomness = Vector2f(0.25f, 0.25f);
    field->m_DirectionCurveY.Reset(kMMCScalar, 1.0f);
    field->m_GravityCurve.Reset(kMMCScalar, 0.5f);
    field->m_DragCurve.Reset(kMMCScalar, 0.1f);
    field->m_MultiplyDragByParticleSize = false;
    field->m_MultiplyDragByParticleVelocity = false;
    return field;
}

void RunForceField(benchmark::State& state)
{
    ParticleSystemParticles& p = Particles();
    ParticleSystemForceFieldParameters* field = MakeField();
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    for (auto _ : state)
    {
        ApplyForceField(*field, identity, identity, p, 0, kCount, 0.02f, 1.0f);
        benchmark::ClobberMemory();
    }
    field->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// Keeps 23 random bits and scales them to 0 to 1, both ends included. Adding the stream to the
// seed gives one particle separate draws for its two tilt angles.
float Draw(uint32_t seed, uint32_t stream)
{
    RandomGenerator generator(seed + stream);
    return static_cast<float>(generator.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f);
}

void RunPlainForceField(benchmark::State& state)
{
    ParticleSystemParticles& p = Particles();
    // A quarter of a full turn, about 1.571 radians; with draws centred on 0 the tilt stays within
    // about 0.785 either way.
    const float E = 12.0f, S = 1.0f, amplitude = 0.25f * 6.2831855f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            const uint32_t seed = p.randomSeed[i];
            const float ax = amplitude * (Draw(seed, kForceFieldTiltXStream) - 0.5f), az = amplitude * (Draw(seed, kForceFieldTiltZStream) - 0.5f);
            const float cx = std::cos(ax), sx = std::sin(ax), cz = std::cos(az), sz = std::sin(az);
            const float x = p.position[0][i], y = p.position[1][i], z = p.position[2][i];
            // Turns the position about z by az, then about x by ax.
            const float tx = cz * x - sz * y, ty = cx * sz * x + cx * cz * y - sx * z, tz = sx * sz * x + sx * cz * y + cx * z;
            const float d = std::sqrt(tx * tx + ty * ty + tz * tz);
            if (d < S || d > E)
                continue;
            float v[3] = {p.velocity[0][i], p.velocity[1][i] + 0.02f, p.velocity[2][i]};
            const float length = std::sqrt(x * x + y * y + z * z);
            const float sign = d < S ? 1.0f : -1.0f;
            // Past the range test the sign is -1, so this pulls the particle towards the origin.
            // The guard keeps the division off a zero length.
            if (length > 1e-15f)
            {
                v[0] += sign * 0.5f * x / length;
                v[1] += sign * 0.5f * y / length;
                v[2] += sign * 0.5f * z / length;
            }
            const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // Drag takes a fixed 0.002 off the speed, so 2.0 becomes 1.998. The clamp stops a
            // slower particle at rest instead of reversing it.
            const float slowed = std::fmax(speed - 0.02f * 0.1f, 0.0f);
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] = speed > 1e-15f ? v[axis] * slowed / speed : 0.0f;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
} // namespace

BENCHMARK_CAPTURE(RunNoise, Inline, 0)->Name("Engine/Noise3DFourOctavesInline")->Unit(benchmark::kMillisecond);
BENCHMARK(RunPlainNoise)->Name("Plain/Noise3DFourOctavesInline")->Unit(benchmark::kMillisecond);
// With workers much of the work leaves the main thread, whose CPU time would miss it, so wall time
// is used; the plain partner uses the same clock.
BENCHMARK_CAPTURE(RunNoise, OneWorker, 1)->Name("Engine/Noise3DFourOctavesOneWorker")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunPlainNoise)->Name("Plain/Noise3DFourOctavesOneWorker")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RunNoise, TwoWorkers, 2)->Name("Engine/Noise3DFourOctavesTwoWorkers")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunPlainNoise)->Name("Plain/Noise3DFourOctavesTwoWorkers")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunForceField)->Name("Engine/TiltedForceField")->Unit(benchmark::kMillisecond);
BENCHMARK(RunPlainForceField)->Name("Plain/TiltedForceField")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
    });
}
