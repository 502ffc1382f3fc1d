// The per-draw cost of a material's shared record: acquiring and releasing it (one atomic
// increment and one decrement, no lock) on 1 and 4 threads, beside copying and dropping a
// std::shared_ptr to the same kind of record; and SetFloat on a material whose record a
// draw holds (the write copies the record) beside SetFloat writing in place. Every row runs
// in seven rounds that alternate with its anchor's and stands for the median of its rounds;
// each checks once, before its timed loop, that it does the work it is named for.

#include <cmath>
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

// The record's value of the float property, NaN when the record lacks it.
float RecordFloat(const SharedMaterialData* data, int32_t name)
{
    const int index = data->properties.FindPropertyIndex(name, kShaderPropFloat);
    return index < 0 ? NAN : data->properties.GetFloat(index);
}

bool Check(benchmark::State& state, bool holds, const char* error)
{
    if (!holds)
        state.SkipWithError(error);
    return holds;
}

void BM_MaterialAcquireRelease(benchmark::State& state)
{
    Material& material = *Bench().material;
    {
        SharedMaterialData* data = material.AcquireSharedData();
        const bool isTheMaterials = data != nullptr && data == material.PeekSharedData();
        if (data != nullptr)
            data->Release();
        if (!Check(state, isTheMaterials, "the acquire did not give the material's record"))
            return;
    }
    for (auto _ : state)
    {
        SharedMaterialData* data = material.AcquireSharedData();
        benchmark::DoNotOptimize(data);
        data->Release();
    }
}

// What render jobs do: only ready records, from any thread.
void BM_MaterialTryAcquireRelease(benchmark::State& state)
{
    const Material& material = *Bench().material;
    {
        SharedMaterialData* data = material.TryAcquireSharedData();
        if (data != nullptr)
            data->Release();
        if (!Check(state, data != nullptr, "the record is not ready, so the row would time refusals"))
            return;
    }
    for (auto _ : state)
    {
        SharedMaterialData* data = material.TryAcquireSharedData();
        benchmark::DoNotOptimize(data);
        if (data != nullptr)
            data->Release();
    }
}

void BM_StdSharedPtrCopy(benchmark::State& state)
{
    const std::shared_ptr<SharedMaterialData>& shared = Bench().sharedPointer;
    {
        std::shared_ptr<SharedMaterialData> copy = shared;
        if (!Check(state, copy.get() == shared.get() && shared.use_count() >= 2, "the copy does not share the record"))
            return;
    }
    for (auto _ : state)
    {
        std::shared_ptr<SharedMaterialData> copy = shared;
        benchmark::DoNotOptimize(copy.get());
    }
}

void BM_SetFloatWithHeldRecord(benchmark::State& state)
{
    MaterialBenchSetup& setup = Bench();
    {
        // The write goes to a copy: the held record keeps its value, the material's new
        // record has the written one.
        SharedMaterialData* held = setup.material->AcquireSharedData();
        const float before = RecordFloat(held, setup.property);
        setup.material->SetFloat(setup.property, before + 1.0f);
        const SharedMaterialData* after = setup.material->PeekSharedData();
        const bool copied = after != held && RecordFloat(held, setup.property) == before && RecordFloat(after, setup.property) == before + 1.0f;
        held->Release();
        if (!Check(state, copied, "the write while a draw holds the record did not go to a copy"))
            return;
    }
    float value = 0.0f;
    for (auto _ : state)
    {
        SharedMaterialData* held = setup.material->AcquireSharedData();
        setup.material->SetFloat(setup.property, value += 1.0f);
        held->Release();
    }
}

void BM_SetFloatInPlace(benchmark::State& state)
{
    MaterialBenchSetup& setup = Bench();
    {
        SharedMaterialData* released = setup.material->AcquireSharedData();
        released->Release();
        const float before = RecordFloat(released, setup.property);
        setup.material->SetFloat(setup.property, before + 1.0f);
        const bool inPlace = setup.material->PeekSharedData() == released && RecordFloat(released, setup.property) == before + 1.0f;
        if (!Check(state, inPlace, "the write after the draw's release did not go to the record in place"))
            return;
    }
    float value = 0.0f;
    for (auto _ : state)
    {
        SharedMaterialData* held = setup.material->AcquireSharedData();
        held->Release();
        setup.material->SetFloat(setup.property, value += 1.0f);
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    // In the order the rows ran in before they alternated; a slow spell of the host now meets
    // both sides of a pair instead of setting its ratio.
    RegisterAlternatingRounds({{"BM_MaterialAcquireRelease", &BM_MaterialAcquireRelease},
                               {"BM_MaterialTryAcquireRelease", &BM_MaterialTryAcquireRelease, 1},
                               {"BM_MaterialTryAcquireRelease", &BM_MaterialTryAcquireRelease, 4},
                               {"BM_StdSharedPtrCopy", &BM_StdSharedPtrCopy, 1},
                               {"BM_StdSharedPtrCopy", &BM_StdSharedPtrCopy, 4},
                               {"BM_SetFloatWithHeldRecord", &BM_SetFloatWithHeldRecord},
                               {"BM_SetFloatInPlace", &BM_SetFloatInPlace}});
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_MaterialAcquireRelease", "BM_StdSharedPtrCopy/threads:1");
        for (const char* threads : {"/threads:1", "/threads:4"})
            reporter.PrintPair(std::string("BM_MaterialTryAcquireRelease") + threads, std::string("BM_StdSharedPtrCopy") + threads);
        reporter.PrintPair("BM_SetFloatWithHeldRecord", "BM_SetFloatInPlace");
    });
}
