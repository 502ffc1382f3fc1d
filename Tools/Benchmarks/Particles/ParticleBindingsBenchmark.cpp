// The particle system's animated-property binding, each figure beside its anchor from
// the same run:
//   every bound value written and read back through ParticleSystemPropertyBinding
//   (key index, pending-update completion, clamps and curve rebuilds)
//                                  vs the same writes and reads through entries found
//                                     beforehand (the same module bindings, no search):
//                                     what the lookup itself costs
//                                  vs the same writes and reads with each entry found by
//                                     the binary search of the sorted table, per call
//                                  vs the same values written and read straight through
//                                     the module set's members (no clamps, rebuilds or
//                                     completion: a bound, not a like-for-like anchor)
// After the table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
class BenchmarkAnimation : public IAnimation
{
};

struct BindingScene
{
    BenchmarkAnimation animation;
    ParticleSystem* system = nullptr;
    std::vector<KolvexAnimation::BoundCurveRecord> records;
    std::vector<float*> values;
    std::vector<bool*> switches;

    BindingScene()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterParticleSystemClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        InitializeParticleSystemManager();
        SetIAnimation(&animation);
        RegisterParticleSystemPropertyBinding();
        system = NewObject<ParticleSystem>();
        for (const ParticleSystemPropertyEntry& entry : GetParticleSystemPropertyBinding()->GetEntries())
        {
            KolvexAnimation::BoundCurveRecord record;
            record.target = system;
            record.attributeHash = static_cast<uint32_t>(entry.key);
            record.propertyIndex = entry.key;
            records.push_back(record);
        }
        GatherDirectValues(system->GetModules());
    }

    void AddCurve(MinMaxCurve& curve)
    {
        values.push_back(&curve.scalar);
        values.push_back(&curve.minScalar);
    }
    void AddColor(ColorRGBAf& color)
    {
        for (float* channel : {&color.r, &color.g, &color.b, &color.a})
            values.push_back(channel);
    }

    // The same values the binding serves, as plain members.
    void GatherDirectValues(ParticleSystemModuleSet& m)
    {
        for (MinMaxCurve* curve : {&m.velocity.x, &m.velocity.y, &m.velocity.z, &m.velocity.orbitalX, &m.velocity.orbitalY,
                                   &m.velocity.orbitalZ, &m.velocity.orbitalOffsetX, &m.velocity.orbitalOffsetY,
                                   &m.velocity.orbitalOffsetZ, &m.velocity.radial, &m.velocity.speedModifier, &m.size.curve,
                                   &m.size.y, &m.size.z, &m.uv.frameOverTime, &m.uv.startFrame, &m.collision.m_Dampen,
                                   &m.collision.m_Bounce, &m.collision.m_EnergyLossOnCollision, &m.rotationBySpeed.x,
                                   &m.rotationBySpeed.y, &m.rotationBySpeed.curve})
            AddCurve(*curve);
        for (auto& stream : m.customData.vectors)
            for (MinMaxCurve& curve : stream)
                AddCurve(curve);
        for (MinMaxGradient* gradient : {&m.customData.colors[0], &m.customData.colors[1], &m.colorBySpeed.gradient})
        {
            AddColor(gradient->minColor);
            AddColor(gradient->maxColor);
        }
        for (float* value : {&m.colorBySpeed.range.x, &m.colorBySpeed.range.y, &m.uv.fps, &m.uv.speedRange.x, &m.uv.speedRange.y,
                             &m.collision.minKillSpeed, &m.collision.maxKillSpeed, &m.collision.radiusScale,
                             &m.collision.colliderForce, &m.rotationBySpeed.range.x, &m.rotationBySpeed.range.y})
            values.push_back(value);
        for (bool* value : {&m.colorBySpeed.enabled, &m.customData.enabled, &m.size.enabled, &m.uv.enabled, &m.velocity.enabled,
                            &m.collision.enabled, &m.collision.collidesWithDynamic, &m.rotationBySpeed.enabled})
            switches.push_back(value);
    }
};

BindingScene& Scene()
{
    static BindingScene scene;
    return scene;
}

void BM_BoundPropertiesThroughLookup(benchmark::State& state)
{
    BindingScene& scene = Scene();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    float value = 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const KolvexAnimation::BoundCurveRecord& record : scene.records)
        {
            binding.SetFloatValue(record, value);
            sum += binding.GetFloatValue(record);
        }
        benchmark::DoNotOptimize(sum);
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.records.size()));
}

void BM_BoundPropertiesThroughResolvedEntries(benchmark::State& state)
{
    BindingScene& scene = Scene();
    const std::vector<ParticleSystemPropertyEntry>& entries = GetParticleSystemPropertyBinding()->GetEntries();
    float value = 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const ParticleSystemPropertyEntry& entry : entries)
        {
            entry.module->SetFloatValue(*scene.system, entry.index, value);
            sum += entry.module->GetFloatValue(*scene.system, entry.index);
        }
        benchmark::DoNotOptimize(sum);
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(entries.size()));
}

void BM_BoundPropertiesThroughSearch(benchmark::State& state)
{
    BindingScene& scene = Scene();
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemPropertyBinding();
    float value = 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const KolvexAnimation::BoundCurveRecord& record : scene.records)
        {
            const ParticleSystemPropertyEntry* entry = binding.Find(record.propertyIndex);
            entry->module->SetFloatValue(*scene.system, entry->index, value);
            entry = binding.Find(record.propertyIndex);
            sum += entry->module->GetFloatValue(*scene.system, entry->index);
        }
        benchmark::DoNotOptimize(sum);
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.records.size()));
}

void BM_PropertiesThroughMembers(benchmark::State& state)
{
    BindingScene& scene = Scene();
    float value = 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float* member : scene.values)
        {
            *member = value;
            benchmark::ClobberMemory();
            sum += *member;
        }
        for (bool* member : scene.switches)
        {
            *member = value > 0.001f;
            benchmark::ClobberMemory();
            sum += *member ? 1.0f : 0.0f;
        }
        benchmark::DoNotOptimize(sum);
        value = value == 0.5f ? 0.25f : 0.5f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.values.size() + scene.switches.size()));
}
} // namespace

BENCHMARK(BM_BoundPropertiesThroughLookup);
BENCHMARK(BM_BoundPropertiesThroughResolvedEntries);
BENCHMARK(BM_BoundPropertiesThroughSearch);
BENCHMARK(BM_PropertiesThroughMembers);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_BoundPropertiesThroughLookup", "BM_BoundPropertiesThroughResolvedEntries");
        reporter.PrintPair("BM_BoundPropertiesThroughSearch", "BM_BoundPropertiesThroughResolvedEntries");
        reporter.PrintPair("BM_BoundPropertiesThroughLookup", "BM_PropertiesThroughMembers");
    });
}
