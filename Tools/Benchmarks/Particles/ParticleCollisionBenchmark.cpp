// World collision of 10,000 falling particles against the test physics' floor, beside the
// same sweeps built in a plain loop and handed to the test physics directly, with the hits
// mirrored one at a time, in the same run:
//   quality 0 (every particle swept)                     vs the direct call over every particle
//   quality 1 (a window of 1,000 swept, the rest cached) vs the direct call over every particle
// Every iteration of both sides starts from the same particles. After the table, a summary
// prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Runtime/Geometry/TestRaycast.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr size_t kCount = 10000;
constexpr int64_t kWindow = 1000;
constexpr float kStep = 0.02f;

// Particles of size 1 in a column of 10 by 10 m above the floor at y 0, falling fast
// enough that about a tenth of them reach it in the step; the arrays as they start, for
// every iteration.
struct FallingParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    std::vector<float> position[3], velocity[3];
    FallingParticles()
    {
        p->Resize(kCount);
        RandomGenerator random(11);
        for (size_t i = 0; i < kCount; ++i)
        {
            p->position[0][i] = random.Range(-5.0f, 5.0f);
            p->position[1][i] = random.Range(0.0f, 5.0f);
            p->position[2][i] = random.Range(-5.0f, 5.0f);
            p->velocity[0][i] = random.Range(-1.0f, 1.0f);
            p->velocity[1][i] = random.Range(-30.0f, -10.0f);
            p->velocity[2][i] = random.Range(-1.0f, 1.0f);
            for (int axis = 0; axis < 3; ++axis)
                p->animatedVelocity[axis][i] = 0.0f;
            p->startSize[0][i] = 1.0f;
            p->randomSeed[i] = random.Get();
            p->lifetimePercentage[i] = 10.0f;
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            position[axis].assign(p->position[axis].data(), p->position[axis].data() + kCount);
            velocity[axis].assign(p->velocity[axis].data(), p->velocity[axis].data() + kCount);
        }
    }
    ~FallingParticles() { p->Release(); }
    void Restore()
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            std::copy(position[axis].begin(), position[axis].end(), p->position[axis].data());
            std::copy(velocity[axis].begin(), velocity[axis].end(), p->velocity[axis].data());
        }
    }
};

FallingParticles& Particles()
{
    static FallingParticles particles;
    return particles;
}

TestRaycast3D MakeFloor()
{
    TestRaycast3D raycast;
    raycast.hasFloor = true;
    raycast.floorHeight = 0.0f;
    raycast.sweeps.reserve(kCount);
    return raycast;
}

void RunEngine(benchmark::State& state, int32_t quality)
{
    FallingParticles& particles = Particles();
    CollisionModule module;
    module.type = CollisionModule::kTypeWorld;
    module.quality = quality;
    module.PrepareWorld();
    TestRaycast3D raycast = MakeFloor();
    int64_t start = 0, budget = 0;
    dynamic_array<ParticleForceRecord3D> forces3D(kMemTempAlloc);
    dynamic_array<ParticleForceRecord2D> forces2D(kMemTempAlloc);
    const CollisionModule::HitContext context{kStep, true, Matrix4x4f(Matrix4x4f::IdentityTag{}), nullptr, nullptr};
    for (auto _ : state)
    {
        particles.Restore();
        raycast.sweeps.clear();
        budget = quality == CollisionModule::kQualityHigh ? int64_t(kCount) : kWindow;
        CollisionModule::WorldQuery query{&raycast, nullptr, 0, -1, &start, &budget, &forces3D, &forces2D, Matrix4x4f(Matrix4x4f::IdentityTag{})};
        module.UpdateWorld(*particles.p, 0, kCount, context, query);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// The sweeps from where each particle was to where it is, the test physics asked directly,
// and each hit mirrored about the floor.
void RunDirect(benchmark::State& state)
{
    FallingParticles& particles = Particles();
    ParticleSystemParticles& p = *particles.p;
    TestRaycast3D raycast = MakeFloor();
    std::vector<ParticleCollisionGroup> groups((kCount + 3) / 4);
    dynamic_array<ParticleCollisionRecord> records(kMemTempAlloc);
    dynamic_array<ParticleForceRecord3D> forces(kMemTempAlloc);
    const float stepRecord[4] = {kStep, 0.0f, 0.0f, 0.0f};
    for (auto _ : state)
    {
        particles.Restore();
        raycast.sweeps.clear();
        records.clear();
        for (size_t i = 0; i < kCount; ++i)
        {
            ParticleCollisionGroup& group = groups[i / 4];
            const int lane = static_cast<int>(i % 4);
            group.index[lane] = static_cast<int32_t>(i);
            group.startX[lane] = p.position[0][i] - p.velocity[0][i] * kStep;
            group.startY[lane] = p.position[1][i] - p.velocity[1][i] * kStep;
            group.startZ[lane] = p.position[2][i] - p.velocity[2][i] * kStep;
            group.endX[lane] = p.position[0][i];
            group.endY[lane] = p.position[1][i];
            group.endZ[lane] = p.position[2][i];
            group.radius[lane] = p.startSize[0][i] * 0.5f;
        }
        raycast.CollideParticleBatch(0, stepRecord, groups.data(), static_cast<int32_t>(kCount), ParticleCollisionParameters{}, records, forces);
        for (const ParticleCollisionRecord& record : records)
        {
            const size_t i = static_cast<size_t>(record.particleIndex);
            const Vector3f n = record.normal;
            const Vector3f d = Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]) - record.point;
            const Vector3f v(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
            const Vector3f mirrored = record.point + (d - n * (2.0f * Dot(d, n)));
            const Vector3f turned = v - n * (2.0f * Dot(v, n));
            for (int axis = 0; axis < 3; ++axis)
            {
                p.position[axis][i] = mirrored[axis];
                p.velocity[axis][i] = turned[axis];
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
} // namespace

BENCHMARK_CAPTURE(RunEngine, High, CollisionModule::kQualityHigh)->Name("Engine/CollisionQuality0")->Unit(benchmark::kMicrosecond);
BENCHMARK(RunDirect)->Name("Direct/CollisionQuality0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RunEngine, Medium, CollisionModule::kQualityMedium)->Name("Engine/CollisionQuality1")->Unit(benchmark::kMicrosecond);
BENCHMARK(RunDirect)->Name("Direct/CollisionQuality1")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Direct");
    });
}
