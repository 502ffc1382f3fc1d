// The script Transform's cost over the engine transform it drives:
//   transform.position (get)              vs Transform::GetPosition
//   transform.position (set)              vs Transform::SetPosition
//   10^4 Update-style transform.Translate vs the same moves through the engine calls
// The script side adds its resolved internal call, the receiver check and the value
// slots; Translate reads the position, turns the step into world space and writes it,
// as the native loop does. Each pair runs in alternating rounds and stands for the
// median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <utility>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelFuzzSupport.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformRegistration.h"
#include "Runtime/Transform/TransformTestSupport.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
constexpr int kUpdates = 10000;
constexpr float kStep = 0.01f;

void RegisterScriptTransformBenchClasses()
{
    RegisterGameObjectClasses();
    if (FindTypeByPersistentID(4) == nullptr)
        RegisterTransformClasses();
}

// One transform with a game object and its script handle, made once.
struct ScriptTransformBench
{
    TestGameObjects gameObjects;
    TestTransforms transforms;
    Transform* transform = nullptr;
    ScriptRuntime::Ref<NuvroEngine::Transform> handle;

    ScriptTransformBench()
    {
        InitializeObjectModelForFuzzing(&RegisterScriptTransformBenchClasses);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script transform benchmark");
        RegisterTransformInternalCalls();
        transform = MakeTestTransform<Transform>(gameObjects, transforms, "probe", nullptr);
        transform->SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
        handle = ScriptRuntime::New<NuvroEngine::Transform>();
        Scripting::ConnectScriptingWrapper(handle.Get(), transform);
    }
};

ScriptTransformBench& Bench()
{
    static ScriptTransformBench bench;
    return bench;
}

void BM_ScriptGetPosition(benchmark::State& state)
{
    NuvroEngine::Transform& transform = *Bench().handle;
    for (auto _ : state)
        benchmark::DoNotOptimize(transform.position());
}

void BM_EngineGetPosition(benchmark::State& state)
{
    Transform& transform = *Bench().transform;
    for (auto _ : state)
        benchmark::DoNotOptimize(transform.GetPosition());
}

void BM_ScriptSetPosition(benchmark::State& state)
{
    NuvroEngine::Transform& transform = *Bench().handle;
    float x = 0.0f;
    for (auto _ : state)
        transform.set_position(NuvroEngine::Vector3{x += 1.0f, 2.0f, 3.0f});
}

void BM_EngineSetPosition(benchmark::State& state)
{
    Transform& transform = *Bench().transform;
    float x = 0.0f;
    for (auto _ : state)
        transform.SetPosition(Vector3f(x += 1.0f, 2.0f, 3.0f));
}

void BM_ScriptTranslateUpdates(benchmark::State& state)
{
    NuvroEngine::Transform& transform = *Bench().handle;
    for (auto _ : state)
    {
        transform.set_position(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
        for (int i = 0; i < kUpdates; ++i)
            transform.Translate(NuvroEngine::Vector3{kStep, 0.0f, 0.0f});
    }
}

void BM_EngineTranslateUpdates(benchmark::State& state)
{
    Transform& transform = *Bench().transform;
    for (auto _ : state)
    {
        transform.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < kUpdates; ++i)
            transform.SetPosition(transform.GetPosition() + transform.TransformDirection(Vector3f(kStep, 0.0f, 0.0f)));
    }
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_ScriptGetPosition", &BM_ScriptGetPosition},           {"BM_EngineGetPosition", &BM_EngineGetPosition},
        {"BM_ScriptSetPosition", &BM_ScriptSetPosition},           {"BM_EngineSetPosition", &BM_EngineSetPosition},
        {"BM_ScriptTranslateUpdates", &BM_ScriptTranslateUpdates}, {"BM_EngineTranslateUpdates", &BM_EngineTranslateUpdates},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript Transform beside the engine calls (time per operation; ratio = script / engine)\n");
        reporter.PrintPair("BM_ScriptGetPosition", "BM_EngineGetPosition");
        reporter.PrintPair("BM_ScriptSetPosition", "BM_EngineSetPosition");
        reporter.PrintPair("BM_ScriptTranslateUpdates", "BM_EngineTranslateUpdates");
    });
}
