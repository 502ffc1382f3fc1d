// The per-draw cost of a material's shared record: acquiring and releasing it (one atomic
// increment and one decrement, no lock) on 1 and 4 threads, beside copying and dropping a
// std::shared_ptr to the same kind of record; and SetFloat on a material whose record a
// draw holds (the write copies the record) beside SetFloat writing in place.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
void RegisterBenchClasses()
{
    RegisterShaderClasses();
    RegisterMaterialClass();
}

// A material on a shader of one pass and eight float properties.
struct MaterialBenchSetup
{
    RecordingGfxDevice device;
    Shader* shader = nullptr;
    Material* material = nullptr;
    int32_t property = 0;
    std::shared_ptr<SharedMaterialData> sharedPointer;

    MaterialBenchSetup()
    {
        InitializeObjectModelForFuzzing(&RegisterBenchClasses);
        ShaderKeywordRegistry::Create();
        ShaderTag::InitializeRegistry();
        device.SetRenderer(kGfxRendererNull);
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        ShaderPassContext::CreateGlobal();
        shader = NewObject<Shader>();
        SerializedShader& description = *shader->GetParsedForm();
        description.m_Name = "Bench/Material";
        SerializedPass& pass = description.m_SubShaders.emplace_back().m_Passes.emplace_back();
        for (int stage = 1; stage <= 2; ++stage)
        {
            pass.m_ProgramMask |= 1u << stage;
            SerializedSubProgram& variant = pass.m_Programs[stage].m_SubPrograms.emplace_back();
            variant.m_GpuProgramType = stage == 1 ? 23 : 24;
            variant.m_ShaderHardwareTier = 3;
        }
        for (int i = 0; i < 8; ++i)
        {
            SerializedProperty& property = description.m_PropInfo.m_Props.emplace_back();
            property.m_Name = "_Value" + std::to_string(i);
            property.m_Type = 2;
        }
        shader->EnsureRuntimeShader();
        material = Material::CreateMaterial(shader, 0);
        property = GetPropertyNameID("_Value3");
        sharedPointer = std::make_shared<SharedMaterialData>();
    }
};

MaterialBenchSetup& Bench()
{
    static MaterialBenchSetup setup;
    return setup;
}

void BM_MaterialAcquireRelease(benchmark::State& state)
{
    Material& material = *Bench().material;
    for (auto _ : state)
    {
        SharedMaterialData* data = material.AcquireSharedData();
        benchmark::DoNotOptimize(data);
        data->Release();
    }
}
BENCHMARK(BM_MaterialAcquireRelease);

// What render jobs do: only ready records, from any thread.
void BM_MaterialTryAcquireRelease(benchmark::State& state)
{
    const Material& material = *Bench().material;
    for (auto _ : state)
    {
        SharedMaterialData* data = material.TryAcquireSharedData();
        benchmark::DoNotOptimize(data);
        if (data != nullptr)
            data->Release();
    }
}
BENCHMARK(BM_MaterialTryAcquireRelease)->Threads(1)->Threads(4);

void BM_StdSharedPtrCopy(benchmark::State& state)
{
    const std::shared_ptr<SharedMaterialData>& shared = Bench().sharedPointer;
    for (auto _ : state)
    {
        std::shared_ptr<SharedMaterialData> copy = shared;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_StdSharedPtrCopy)->Threads(1)->Threads(4);

void BM_SetFloatWithHeldRecord(benchmark::State& state)
{
    MaterialBenchSetup& setup = Bench();
    float value = 0.0f;
    for (auto _ : state)
    {
        SharedMaterialData* held = setup.material->AcquireSharedData();
        setup.material->SetFloat(setup.property, value += 1.0f);
        held->Release();
    }
}
BENCHMARK(BM_SetFloatWithHeldRecord);

void BM_SetFloatInPlace(benchmark::State& state)
{
    MaterialBenchSetup& setup = Bench();
    float value = 0.0f;
    for (auto _ : state)
    {
        SharedMaterialData* held = setup.material->AcquireSharedData();
        held->Release();
        setup.material->SetFloat(setup.property, value += 1.0f);
    }
}
BENCHMARK(BM_SetFloatInPlace);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench();
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    PairReporter::PrintPairHeading();
    reporter.PrintPair("BM_MaterialAcquireRelease", "BM_StdSharedPtrCopy/threads:1");
    for (const char* threads : {"/threads:1", "/threads:4"})
        reporter.PrintPair(std::string("BM_MaterialTryAcquireRelease") + threads, std::string("BM_StdSharedPtrCopy") + threads);
    reporter.PrintPair("BM_SetFloatWithHeldRecord", "BM_SetFloatInPlace");
    benchmark::Shutdown();
    return 0;
}
