// The appearance modules, each figure beside its anchor from the same run. Texture sheet
// frames over 100,000 particles:
//   UVModule::UpdateParticles (lifetime, two curves and two start constants)
//                                            vs a plain per-particle loop through
//                                               MinMaxCurve::Evaluate and std::floor
//   UVModule::UpdateParticles (speed, one row picked at random)
//                                            vs a plain per-particle loop with std::sqrt
// Lights and trails:
//   LightsModule::Update with 1,000 lit particles (copies reused from the free list)
//                                            vs a plain loop placing 1,000 light records
//   TrailModule::RecordPoints, 1,000 particles over 64 steps (rings grow 4 -> 64)
//                                            vs one std::vector of points per particle
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/ParticleSystem/LightsModule.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/TrailModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Size of the shared particle set for the texture sheet benchmarks; each of their output buffers
// is sized from it.
constexpr size_t kParticleCount = 100000;

// Owns one filled particle set: Create in the member initializer is matched by Release in the
// destructor.
struct BenchmarkParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    BenchmarkParticles()
    {
        p->Resize(kParticleCount);
        // The fixed seed gives the same particles in every run, so timings from separate runs
        // cover the same input.
        RandomGenerator random(11);
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                // With each axis in -2 to 2 the speed can reach about 3.46, past the upper limit
                // of 3 in SpeedSheet, so some particles exercise the clamp.
                p->velocity[axis][i] = random.Range(-2.0f, 2.0f);
                // Zero, yet it has to be written: the plain speed loop adds it to the velocity.
                p->animatedVelocity[axis][i] = 0.0f;
            }
            p->randomSeed[i] = random.Get();
            p->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            p->inverseStartLifetime[i] = random.Range(0.2f, 2.0f);
        }
        // Comes last, once each field set here is filled for all the particles.
        p->PadLastGroup();
    }
    ~BenchmarkParticles() { p->Release(); }
};

// Builds the set on the first call and returns the same one afterwards. The benchmarks call it
// before their timed loops, so filling it isn't measured.
BenchmarkParticles& Particles()
{
    static BenchmarkParticles particles;
    return particles;
}

// Returns one static module and assigns the same settings on every call, so a module benchmark and
// its plain counterpart evaluate identical curves.
UVModule& LifetimeSheet()
{
    static UVModule uv;
    uv.tilesX = 4;
    uv.tilesY = 4;
    uv.cycles = 2.0f;
    uv.frameOverTime.Reset(kMMCTwoCurves, 1.0f);
    uv.startFrame.Reset(kMMCTwoConstants, 0.5f);
    // Follows Reset, so the lower constant is 0 whatever Reset leaves there; start frames then lie
    // between 0 and 0.5.
    uv.startFrame.SetMinScalar(0.0f);
    return uv;
}

// Leaves cycles at the module's default. The plain loop reads uv.cycles from this same object, so
// the two sides agree on it.
UVModule& SpeedSheet()
{
    static UVModule uv;
    uv.timeMode = UVModule::kTimeSpeed;
    uv.tilesX = 8;
    uv.tilesY = 8;
    uv.animationType = UVModule::kSingleRow;
    uv.randomRow = true;
    uv.speedRange = Vector2f(0.0f, 3.0f);
    uv.startFrame.Reset(kMMCScalar, 0.0f);
    return uv;
}

// Wraps any frame position into one pass of the sheet. Rounding is downward, not toward zero, so
// negative input wraps too: 1.75 and -0.25 both give 0.75.
float Fraction(float x)
{
    return x - std::floor(x);
}

// Starts a new generator for each draw, so a particle gets the same number on every iteration and
// no state has to be stored. The offset keeps draws for different purposes apart; the unsigned sum
// wraps on overflow.
float Draw(uint32_t seed, uint32_t offset)
{
    RandomGenerator stream(seed + offset);
    return stream.GetFloat();
}

void BM_SheetLifetime(benchmark::State& state)
{
    const UVModule& uv = LifetimeSheet();
    ParticleSystemParticles& p = *Particles().p;
    // The four extra floats leave room for writes past the last particle. Allocation happens
    // before the timed loop.
    std::vector<float> frames(kParticleCount + 4);
    for (auto _ : state)
    {
        uv.UpdateParticles(p, frames.data());
        // Passing out the buffer's address makes the compiler assume the frames are read, so it
        // can't drop the stores.
        benchmark::DoNotOptimize(frames.data());
    }
}

void BM_PlainSheetLifetime(benchmark::State& state)
{
    const UVModule& uv = LifetimeSheet();
    ParticleSystemParticles& p = *Particles().p;
    std::vector<float> frames(kParticleCount + 4);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            // Turns the percentage into the 0 to 1 range the curves are evaluated over: 50 becomes
            // 0.5.
            const float age = p.lifetimePercentage[i] * 0.01f;
            const float over = uv.frameOverTime.Evaluate(age, Draw(p.randomSeed[i], UVModule::kFrameOverTimeStream));
            const float start = uv.startFrame.Evaluate(0.0f, Draw(p.randomSeed[i], UVModule::kStartFrameStream));
            // The whole part counts finished passes and is dropped: start 0.25 plus 2 cycles of
            // 0.5 is 1.25, which gives frame position 0.25.
            frames[i] = Fraction(start + uv.cycles * over);
        }
        benchmark::DoNotOptimize(frames.data());
    }
}

void BM_SheetSpeedRandomRow(benchmark::State& state)
{
    const UVModule& uv = SpeedSheet();
    ParticleSystemParticles& p = *Particles().p;
    std::vector<float> frames(kParticleCount + 4);
    for (auto _ : state)
    {
        uv.UpdateParticles(p, frames.data());
        benchmark::DoNotOptimize(frames.data());
    }
}

void BM_PlainSheetSpeedRandomRow(benchmark::State& state)
{
    const UVModule& uv = SpeedSheet();
    ParticleSystemParticles& p = *Particles().p;
    std::vector<float> frames(kParticleCount + 4);
    // Both factors are the same for all particles, so they are worked out once: a row is 1/8 =
    // 0.125 of the sheet and the speed scale is 1/3.
    const float rowLength = 1.0f / float(uv.tilesY);
    const float scale = 1.0f / (uv.speedRange.y - uv.speedRange.x);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticleCount; ++i)
        {
            const float vx = p.velocity[0][i] + p.animatedVelocity[0][i];
            const float vy = p.velocity[1][i] + p.animatedVelocity[1][i];
            const float vz = p.velocity[2][i] + p.animatedVelocity[2][i];
            const float speed = std::sqrt(vx * vx + vy * vy + vz * vz);
            // Relies on the lower speed limit being 0; any other lower limit would have to be
            // subtracted before scaling.
            const float t = std::min(1.0f, std::max(0.0f, speed * scale));
            // The factor just below 1 keeps the fastest particles on the last frame. With one
            // cycle, t = 1 gives 0.999999, while a full 1 would wrap to 0, the first frame.
            const float f = Fraction(uv.startFrame.scalar + uv.cycles * 0.999999f * t);
            // Picks a whole row and then places the frame inside it. A draw of 0.7 gives
            // floor(5.6) = 5, so the row starts at 0.625; with f = 0.5 the result is 0.6875.
            const float rowStart = rowLength * std::floor(float(uv.tilesY) * Draw(p.randomSeed[i], UVModule::kRandomRowStream));
            frames[i] = rowStart + f * rowLength;
        }
        benchmark::DoNotOptimize(frames.data());
    }
}

constexpr size_t kLitCount = 1000;
constexpr int kTrailSteps = 64;

// Unlike the shared sheet particles, each light benchmark builds its own copy; the fixed seed
// makes the copies identical.
struct LitParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    LitParticles()
    {
        p->Resize(kLitCount);
        // Has to precede the SetBit calls below, which write into lightsBits.
        p->AddLightsBits();
        RandomGenerator random(3);
        for (size_t i = 0; i < kLitCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->position[axis][i] = random.Range(-10.0f, 10.0f);
                p->velocity[axis][i] = 0.0f;
                p->animatedVelocity[axis][i] = 0.0f;
            }
            p->startSize[0][i] = 1.0f;
            p->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            p->inverseStartLifetime[i] = 1.0f;
            p->randomSeed[i] = random.Get();
            p->color[i] = random.Get();
            // Marks each particle as lit, so the module has as many lights to place as the plain
            // loop has records.
            p->SetBit(p->lightsBits, i, true);
        }
    }
    ~LitParticles() { p->Release(); }
};

void BM_LightsUpdate(benchmark::State& state)
{
    LitParticles particles;
    LightsModule module;
    module.templateParameters = new SharedLightData();
    // The identity matrix and unit scale leave positions unchanged, which lets the plain loop use
    // them directly as translations.
    const LightsModule::UpdateContext context{*particles.p, true, Matrix4x4f(Matrix4x4f::IdentityTag{}), Vector3f(1.0f, 1.0f, 1.0f), false,
                                              nullptr, nullptr, true};
    for (auto _ : state)
    {
        // The module outlives the loop, so each iteration after the first starts from the lights
        // the previous one left.
        module.Update(context, 0, kLitCount);
        benchmark::DoNotOptimize(module.activeLights.data());
    }
}

void BM_PlainLightRecords(benchmark::State& state)
{
    LitParticles particles;
    std::vector<SharedLightData> records(kLitCount);
    const ParticleSystemParticles& p = *particles.p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kLitCount; ++i)
        {
            SharedLightData& record = records[i];
            record.lightToWorld.SetTranslate(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]));
            // Reads the matrix set on the line above, so the two steps can't be swapped.
            Matrix4x4f::InvertAffine(record.lightToWorld, record.worldToLight);
            // The lowest byte is channel 0 and the top byte becomes the intensity. 0x804000FF
            // gives channels 1, 0 and 64/255, with intensity 128/255, about 0.5.
            const uint32_t c = p.color[i];
            for (int channel = 0; channel < 3; ++channel)
                record.color[channel] = float((c >> (8 * channel)) & 0xFFu) / 255.0f;
            record.intensity = float(c >> 24) / 255.0f;
            record.range = 10.0f * p.startSize[0][i];
        }
        benchmark::DoNotOptimize(records.data());
    }
}

void BM_TrailRecordPoints(benchmark::State& state)
{
    ParticleSystemReadOnlyState header;
    ParticleSystemState systemState;
    for (auto _ : state)
    {
        // A new set in each iteration makes the rings grow from their starting size again. Setup
        // and release therefore count toward the time, as building and freeing the vectors does in
        // the plain version.
        ParticleSystemParticles* p = ParticleSystemParticles::Create();
        p->Resize(kLitCount);
        p->AddTrailHistory(4);
        for (size_t i = 0; i < kLitCount; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                p->position[axis][i] = 0.0f;
            p->startSize[0][i] = 1.0f;
            p->lifetimePercentage[i] = 10.0f;
            // An inverse of 0.01 means a start lifetime of 100, far above the 0.64 that 64 steps
            // of 0.01 add up to.
            p->inverseStartLifetime[i] = 0.01f;
            p->randomSeed[i] = uint32_t(i);
        }
        p->ClearTrail(0, kLitCount);
        TrailModule trail;
        trail.enabled = true;
        // With no minimum distance, the move of 0.5 per step is enough to record a point.
        trail.minVertexDistance = 0.0f;
        const ParticleStepContext context{header, systemState, *p};
        for (int step = 0; step < kTrailSteps; ++step)
        {
            // Particles move before recording, as in the plain version, so the first x recorded is
            // 0.5 and the last is 32.
            for (size_t i = 0; i < kLitCount; ++i)
                p->position[0][i] += 0.5f;
            trail.RecordPoints(context, 0, kLitCount, 0.01f);
        }
        benchmark::DoNotOptimize(p->trailPoints.data());
        p->Release();
    }
}

void BM_PlainTrailVectors(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<std::vector<Vector4f>> trails(kLitCount);
        std::vector<float> x(kLitCount, 0.0f);
        float clock = 0.0f;
        for (int step = 0; step < kTrailSteps; ++step)
        {
            clock += 0.01f;
            for (size_t i = 0; i < kLitCount; ++i)
            {
                x[i] += 0.5f;
                // Without a reserve the vectors grow by reallocating, the counterpart of the
                // growing rings. The fourth component carries the time, shared by all particles in
                // a step.
                trails[i].push_back(Vector4f(x[i], 0.0f, 0.0f, clock));
            }
        }
        benchmark::DoNotOptimize(trails.data());
    }
}
} // namespace

BENCHMARK(BM_SheetLifetime);
BENCHMARK(BM_PlainSheetLifetime);
BENCHMARK(BM_SheetSpeedRandomRow);
BENCHMARK(BM_PlainSheetSpeedRandomRow);
BENCHMARK(BM_LightsUpdate);
BENCHMARK(BM_PlainLightRecords);
BENCHMARK(BM_TrailRecordPoints);
BENCHMARK(BM_PlainTrailVectors);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The module comes first and its anchor second. The strings must equal the function names
        // registered above, since the results are looked up by name.
        reporter.PrintPair("BM_SheetLifetime", "BM_PlainSheetLifetime");
        reporter.PrintPair("BM_SheetSpeedRandomRow", "BM_PlainSheetSpeedRandomRow");
        reporter.PrintPair("BM_LightsUpdate", "BM_PlainLightRecords");
        reporter.PrintPair("BM_TrailRecordPoints", "BM_PlainTrailVectors");
    });
}
