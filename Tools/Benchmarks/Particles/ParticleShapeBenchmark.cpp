// The shape module's emission and the limit-velocity module over 100,000 particles, each
// figure beside a plain scalar loop over the same arrays from the same run:
//   ShapeModule::EmitParticles per primitive shape and arc mode   vs one particle at a
//                                                                   time with std::sin,
//                                                                   std::cos, std::sqrt
//                                                                   and the engine's generator
//   ClampVelocityModule::UpdateParticles (limit and drag)         vs the same steps one
//                                                                   particle at a time
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr size_t kShapeParticleCount = 100000;

struct ShapeBenchmarkParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    ShapeBenchmarkParticles()
    {
        p->Resize(kShapeParticleCount);
        RandomGenerator random(3);
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->velocity[axis][i] = random.Range(-8.0f, 8.0f);
                p->animatedVelocity[axis][i] = random.Range(-1.0f, 1.0f);
            }
            p->randomSeed[i] = random.Get();
            p->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            p->startSize[0][i] = random.Range(0.5f, 2.0f);
        }
    }
    ~ShapeBenchmarkParticles() { p->Release(); }
};

ParticleSystemParticles& ShapeParticles()
{
    static ShapeBenchmarkParticles particles;
    return *particles.p;
}

const Matrix4x4f kBenchmarkIdentity(Matrix4x4f::IdentityTag{});

void RunShape(benchmark::State& state, int32_t type, int32_t arcMode)
{
    ParticleSystemParticles& p = ShapeParticles();
    ShapeModule module;
    module.type = type;
    module.arc.mode = arcMode;
    module.radius.value = 2.0f;
    module.radiusThickness = 0.5f;
    module.Seed(1);
    module.UpdatePhases(0.5f, 0.1f);
    for (auto _ : state)
    {
        module.EmitParticles(Vector3f(1, 1, 1), p, 0.00001f, 0.0f, kBenchmarkIdentity, 0, false, kShapeParticleCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

// The same kind of work one particle at a time: a point and a direction from two or
// three draws of the engine's generator, the library's trigonometry, written to the arrays.
void RunPlainShape(benchmark::State& state, int32_t type)
{
    ParticleSystemParticles& p = ShapeParticles();
    RandomGenerator random(1);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            const float phi = random.GetFloat() * 6.2831855f;
            const float a = random.GetFloat(), b = random.GetFloat();
            float d[3], q[3];
            if (type == kShapeSphere)
            {
                const float z = 2.0f * a - 1.0f, s = std::sqrt(1.0f - z * z);
                d[0] = s * std::cos(phi);
                d[1] = s * std::sin(phi);
                d[2] = z;
                const float r = 2.0f * std::cbrt(0.125f * b + (1.0f - b));
                for (int axis = 0; axis < 3; ++axis)
                    q[axis] = d[axis] * r;
            }
            else if (type == kShapeBox)
            {
                q[0] = phi * 0.15915494f - 0.5f;
                q[1] = a - 0.5f;
                q[2] = b - 0.5f;
                d[0] = d[1] = 0.0f;
                d[2] = 1.0f;
            }
            else
            {
                const float rho = std::sqrt(0.5f * a + (1.0f - a));
                q[0] = 2.0f * rho * std::cos(phi);
                q[1] = 2.0f * rho * std::sin(phi);
                q[2] = 0.0f;
                d[0] = 0.42261827f * q[0] * 0.5f;
                d[1] = 0.42261827f * q[1] * 0.5f;
                d[2] = 0.90630776f;
            }
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis][i] += q[axis];
                p.velocity[axis][i] = length > 1e-15f ? d[axis] / length : (axis == 2 ? 1.0f : 0.0f);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

void RunLimitVelocity(benchmark::State& state)
{
    ParticleSystemParticles& p = ShapeParticles();
    ClampVelocityModule module;
    module.dampen = 0.5f;
    module.magnitude.Reset(kMMCScalar, 4.0f);
    module.drag.Reset(kMMCScalar, 0.1f);
    for (auto _ : state)
    {
        module.UpdateParticles(false, kBenchmarkIdentity, kBenchmarkIdentity, p, 0, kShapeParticleCount, 0.02f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}

void RunPlainLimitVelocity(benchmark::State& state)
{
    ParticleSystemParticles& p = ShapeParticles();
    const float k = 1.0f - std::pow(0.5f, 30.0f * 0.02f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kShapeParticleCount; ++i)
        {
            float v[3];
            for (int axis = 0; axis < 3; ++axis)
                v[axis] = p.velocity[axis][i] + p.animatedVelocity[axis][i];
            float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (s > 4.0f)
            {
                const float limited = s + k * (4.0f - s);
                for (float& c : v)
                    c *= limited / s;
                s = limited;
            }
            const float half = p.startSize[0][i] * 0.5f;
            const float slowed = std::fmax(s - 0.02f * 0.1f * 3.1415927f * half * half * s * s, 0.0f);
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] = (s > 1e-15f ? v[axis] * slowed / s : 0.0f) - p.animatedVelocity[axis][i];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kShapeParticleCount));
}
} // namespace

BENCHMARK_CAPTURE(RunShape, SphereRandom, kShapeSphere, kMultiModeRandom)->Name("Engine/SphereRandom");
BENCHMARK_CAPTURE(RunPlainShape, SphereRandom, kShapeSphere)->Name("Plain/SphereRandom");
BENCHMARK_CAPTURE(RunShape, ConeRandom, kShapeCone, kMultiModeRandom)->Name("Engine/ConeRandom");
BENCHMARK_CAPTURE(RunPlainShape, ConeRandom, kShapeCone)->Name("Plain/ConeRandom");
BENCHMARK_CAPTURE(RunShape, ConeLoop, kShapeCone, kMultiModeLoop)->Name("Engine/ConeLoop");
BENCHMARK_CAPTURE(RunPlainShape, ConeLoop, kShapeCone)->Name("Plain/ConeLoop");
BENCHMARK_CAPTURE(RunShape, CirclePingPong, kShapeCircle, kMultiModePingPong)->Name("Engine/CirclePingPong");
BENCHMARK_CAPTURE(RunPlainShape, CirclePingPong, kShapeCircle)->Name("Plain/CirclePingPong");
BENCHMARK_CAPTURE(RunShape, DonutBatchSpread, kShapeDonut, kMultiModeBatchSpread)->Name("Engine/DonutBatchSpread");
BENCHMARK_CAPTURE(RunPlainShape, DonutBatchSpread, kShapeCircle)->Name("Plain/DonutBatchSpread");
BENCHMARK_CAPTURE(RunShape, Box, kShapeBox, kMultiModeRandom)->Name("Engine/Box");
BENCHMARK_CAPTURE(RunPlainShape, Box, kShapeBox)->Name("Plain/Box");
BENCHMARK(RunLimitVelocity)->Name("Engine/LimitVelocityWithDrag");
BENCHMARK(RunPlainLimitVelocity)->Name("Plain/LimitVelocityWithDrag");

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
    });
}
