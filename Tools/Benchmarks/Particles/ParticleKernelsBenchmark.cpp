// Particle kernel throughput over 10,000 particles, each figure beside its anchor from
// the same run:
//   UpdateOrbitalVelocity (scalar and random-scalar rates)  vs a plain per-particle loop
//                                                            with std::sin / std::cos
//   ColorBySpeedModule::ApplyGradient                        vs a plain loop through
//                                                            Gradient::Evaluate
//   ForceModule::Update (two constants)                      vs a plain loop with the
//                                                            engine's generator
//   the polynomial curve form                                vs the keyframed form of
//                                                            the same three-key curve
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Times four particle kernels and, for each, a reference computation over the same static particle
// arrays, which Particles() builds once from a fixed seed. Each benchmark sets up its curves,
// gradients or modules before its timed loop, works through every particle per iteration, and
// reports particles as items so rates compare directly. Some loops add into the shared arrays, so
// values carry over from one benchmark to the next. The main function hands the registered names
// to the reporter in pairs, engine side first.
constexpr size_t kParticleCount = 10000;

// Owns one reference to the particle store: taken by Create in the member initialiser, given back
// by Release in the destructor. The fixed seed fills the arrays with the same values in every run,
// and Resize has to come before the element writes.
struct BenchmarkParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    BenchmarkParticles()
    {
        p->Resize(kParticleCount);
        RandomGenerator random(7);
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->position[axis][i] = random.Range(-3.0f, 3.0f);
                p->velocity[axis][i] = random.Range(-2.0f, 2.0f);
                // The plain orbital loop adds to this array, so it needs a defined starting value.
                p->animatedVelocity[axis][i] = 0.0f;
            }
            // The plain loops seed one generator per particle from this value, so a particle draws
            // the same numbers on every iteration.
            p->randomSeed[i] = random.Get();
            p->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            p->color[i] = random.Get();
        }
    }
    ~BenchmarkParticles() { p->Release(); }
};

// Built on the first call and kept for the whole program. The plain force loop changes velocity
// and the plain orbital loop changes animatedVelocity in this same set.
BenchmarkParticles& Particles()
{
    static BenchmarkParticles particles;
    return particles;
}

// Curves used by both orbital loops, so the two sides work from equal inputs. The rates are 1, 2
// and 3 for x, y and z; in random mode those are the upper constants and -1 is the lower one. The
// offsets are 0, 0.1 and 0.2, and the radial speed is 0.5.
struct OrbitalSetup
{
    MinMaxCurve orbital[3], offset[3], radial;
    explicit OrbitalSetup(bool random)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            orbital[axis].Reset(random ? kMMCTwoConstants : kMMCScalar, 1.0f + float(axis));
            orbital[axis].SetMinScalar(-1.0f);
            offset[axis].Reset(kMMCScalar, 0.1f * float(axis));
        }
        radial.Reset(kMMCScalar, 0.5f);
    }
};

void RunOrbital(benchmark::State& state, bool random)
{
    OrbitalSetup setup(random);
    ParticleSystemParticles& p = *Particles().p;
    // Identity matrices keep a change of space out of the comparison, since the plain loop applies
    // none.
    const Matrix4x4f identity{Matrix4x4f::IdentityTag()};
    const four::float4 dt = four::Splat(0.02f);
    for (auto _ : state)
    {
        UpdateOrbitalVelocity(setup.orbital[0], setup.orbital[1], setup.orbital[2], setup.offset[0], setup.offset[1],
                              setup.offset[2], setup.radial, p, 0, kParticleCount, identity, identity, dt);
        // Makes the compiler treat the particle arrays as read here, so the stores of an iteration
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

// The same step one particle at a time with the library's trigonometry.
void RunPlainOrbital(benchmark::State& state, bool random)
{
    OrbitalSetup setup(random);
    ParticleSystemParticles& p = *Particles().p;
    const float dt = 0.02f;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            float rates[3];
            // One stream per particle, drawn in x, y, z order. Scalar mode draws nothing from it
            // and reads the curve's scalar directly.
            RandomGenerator stream(p.randomSeed[i] + kStreamOrbital);
            for (int axis = 0; axis < 3; ++axis)
                rates[axis] = random ? setup.orbital[axis].Evaluate(0.0f, stream.GetFloat()) : setup.orbital[axis].scalar;
            // Angles turned in this step, in radians: a rate of 3 over 0.02 seconds gives 0.06.
            const float ax = dt * rates[0], ay = dt * rates[1], az = dt * rates[2];
            const float sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay), sz = std::sin(az), cz = std::cos(az);
            const float d[3] = {p.position[0][i] - setup.offset[0].scalar, p.position[1][i] - setup.offset[1].scalar,
                                p.position[2][i] - setup.offset[2].scalar};
            // The rotation matrix written out, equal to turning about z first, then x, then y.
            // Changing that order changes the result for the same three angles.
            float r[3] = {(cy * cz + sx * sy * sz) * d[0] + (sx * sy * cz - cy * sz) * d[1] + cx * sy * d[2],
                          cx * sz * d[0] + cx * cz * d[1] - sx * d[2],
                          (sx * cy * sz - sy * cz) * d[0] + (sx * cy * cz + sy * sz) * d[1] + cx * cy * d[2]};
            const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            // Pushes the rotated point away from the centre by 0.02 * 0.5 = 0.01 units. The length
            // test avoids dividing by zero for a particle lying on the centre.
            if (length > 1e-15f)
                for (float& c : r)
                    c += dt * setup.radial.scalar * c / length;
            // The displacement divided by the step gives the velocity that would produce it.
            // Positions stay as they are, so every iteration repeats the same geometry.
            for (int axis = 0; axis < 3; ++axis)
                p.animatedVelocity[axis][i] += (r[axis] - d[axis]) / dt;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

void BM_OrbitalScalarRates(benchmark::State& state) { RunOrbital(state, false); }
void BM_PlainOrbitalScalarRates(benchmark::State& state) { RunPlainOrbital(state, false); }
void BM_OrbitalRandomRates(benchmark::State& state) { RunOrbital(state, true); }
void BM_PlainOrbitalRandomRates(benchmark::State& state) { RunPlainOrbital(state, true); }

// Both colour loops read this one gradient, built once by the lambda. Its keys at 0, 0.4 and 1 are
// unevenly spaced, so the segments differ in width.
MinMaxGradient& SpeedGradient()
{
    static MinMaxGradient gradient = [] {
        MinMaxGradient g;
        g.Reset(kMMGGradient);
        const GradientColorKey keys[3] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 1, 0), 0.4f}, {ColorRGBAf(0, 0, 1), 1.0f}};
        g.GetOrCreateMaxGradient().SetColorKeys(keys, 3);
        return g;
    }();
    return gradient;
}

void BM_ColorBySpeedGradient(benchmark::State& state)
{
    ParticleSystemParticles& p = *Particles().p;
    // Allocated with kBlockSlack elements beyond the capacity, unlike the plain loop's buffer,
    // which is written strictly one element at a time.
    dynamic_array<uint32_t> colors(p.GetCapacity() + ParticleSystemParticles::kBlockSlack, 0xFFFFFFFFu);
    OptimizedGradient tables[2];
    // The tables are prepared once before timing, so the figure covers applying the gradient and
    // not building them.
    SpeedGradient().PrepareForEvaluation(tables);
    for (auto _ : state)
    {
        ColorBySpeedModule::ApplyGradient(p, colors.data(), tables, SpeedGradient(), 0.25f, 0.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

void BM_PlainColorBySpeedGradient(benchmark::State& state)
{
    ParticleSystemParticles& p = *Particles().p;
    dynamic_array<uint32_t> colors(p.GetCapacity(), 0xFFFFFFFFu);
    // The pointer can be dereferenced because SpeedGradient() has already created the max
    // gradient.
    const Gradient& gradient = *SpeedGradient().GetMaxGradient();
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            const float vx = p.velocity[0][i], vy = p.velocity[1][i], vz = p.velocity[2][i];
            // Maps speed to gradient time: speed 2 gives 0.5, and speed 4 or more is held at 1.
            const float t = std::fmin(std::fmax(std::sqrt(vx * vx + vy * vy + vz * vz) * 0.25f, 0.0f), 1.0f);
            // The product goes back into the same element, so each iteration tints the previous
            // iteration's colours further.
            colors[i] = MultiplyPackedColors(colors[i], PackColor(gradient.Evaluate(t)));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

void BM_ForceTwoConstants(benchmark::State& state)
{
    ForceModule module;
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
    {
        // Bounds of 2 and -1, the same pair the plain loop passes to Range.
        c->Reset(kMMCTwoConstants, 2.0f);
        c->SetMinScalar(-1.0f);
    }
    const Matrix3x3f identity{Matrix3x3f::IdentityTag()};
    for (auto _ : state)
    {
        module.Update(*Particles().p, 0, kParticleCount, 0.02f, identity);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

void BM_PlainForceTwoConstants(benchmark::State& state)
{
    ParticleSystemParticles& p = *Particles().p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            // The stream restarts from the same seed on every iteration, so a particle receives
            // the same three forces each time. One step changes a velocity component by between
            // -0.02 and 0.04.
            RandomGenerator stream(p.randomSeed[i] + ForceModule::kRandomOffset);
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] += 0.02f * stream.Range(2.0f, -1.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

// Keeps two copies of the same curve, one for each form, and fills each on first use; the state
// test makes later calls return the finished copy.
MinMaxCurve& ThreeKeyCurve(bool optimized)
{
    static MinMaxCurve curves[2] = {MinMaxCurve(), MinMaxCurve()};
    MinMaxCurve& c = curves[optimized ? 1 : 0];
    if (c.GetState() != kMMCCurve)
    {
        c.Reset(kMMCCurve, 2.0f);
        const Keyframe keys[3] = {Keyframe(0, 0.25f), Keyframe(0.4f, 1.0f), Keyframe(1, -0.5f)};
        c.GetOrCreateMaxCurve().AssignKeys(keys, keys + 3);
        c.BuildOptimizedCurves();
        // Cleared after the build, so the keyframed copy does not keep flags that the build may
        // have set.
        if (!optimized)
            c.flags = 0;
    }
    return c;
}

template<ParticleCurveForm Form>
void RunCurveForm(benchmark::State& state)
{
    const MinMaxCurve& curve = ThreeKeyCurve(Form == kCurveFormPolynomial);
    ParticleSystemParticles& p = *Particles().p;
    for (auto _ : state)
    {
        four::float4 sum = four::Zero();
        // Four particles per step: 10,000 divides evenly into 2,500 loads, so no tail loop is
        // needed. A count that is not a multiple of four would make the last load run past it.
        for (size_t i = 0; i < kParticleCount; i += 4)
            sum = sum + EvaluateCurveForm<Form>(curve, CurveTime4(four::Load(&p.lifetimePercentage[i])), four::Zero());
        // The loop writes no memory, so the sum must be marked as used or the evaluation could be
        // optimised away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParticleCount));
}

void BM_CurvePolynomialForm(benchmark::State& state) { RunCurveForm<kCurveFormPolynomial>(state); }
void BM_CurveKeyframedForm(benchmark::State& state) { RunCurveForm<kCurveFormGeneral>(state); }
}

// Each benchmark is reported under its function name, and the strings in main must match these
// names exactly.
BENCHMARK(BM_OrbitalScalarRates);
BENCHMARK(BM_PlainOrbitalScalarRates);
BENCHMARK(BM_OrbitalRandomRates);
BENCHMARK(BM_PlainOrbitalRandomRates);
BENCHMARK(BM_ColorBySpeedGradient);
BENCHMARK(BM_PlainColorBySpeedGradient);
BENCHMARK(BM_ForceTwoConstants);
BENCHMARK(BM_PlainForceTwoConstants);
BENCHMARK(BM_CurvePolynomialForm);
BENCHMARK(BM_CurveKeyframedForm);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_OrbitalScalarRates", "BM_PlainOrbitalScalarRates");
        reporter.PrintPair("BM_OrbitalRandomRates", "BM_PlainOrbitalRandomRates");
        reporter.PrintPair("BM_ColorBySpeedGradient", "BM_PlainColorBySpeedGradient");
        reporter.PrintPair("BM_ForceTwoConstants", "BM_PlainForceTwoConstants");
        reporter.PrintPair("BM_CurvePolynomialForm", "BM_CurveKeyframedForm");
    });
}
