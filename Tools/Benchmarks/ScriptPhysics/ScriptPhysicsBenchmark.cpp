// The script ray cast beside the query it reaches:
//   Physics.Raycast (origin, direction, out hit)   vs PhysicsQuery::Raycast
// on 8 unit boxes in a row under the ray's line, with the test query engine answering
// both. The script side adds the default-scene call, the direction check and
// normalisation, the resolved internal call and the copy of the hit record; the query
// engine's walk over the shapes is the same on both sides. Each pair runs in
// alternating rounds and stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/Dynamics/Bindings/PhysicsBindings.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsRegistration.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/TestPhysicsQueryEngine.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/PhysicsModule/Physics.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kBoxCount = 8;

struct ScriptPhysicsBench
{
    BenchmarkObjectModel objectModel{&RegisterPhysicsClasses};
    TestPhysicsQueryEngine engine;
    std::vector<GameObject*> boxes;

    ScriptPhysicsBench()
    {
        PhysicsManager* manager = objectModel.AddManager<PhysicsManager>(kPhysicsManager);
        manager->GetPhysicsQuery().SetEngine(&engine);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Script physics benchmark");
        RunInternalCallRegistrars();
        RegisterPhysicsInternalCalls();
        for (int i = 0; i < kBoxCount; ++i)
        {
            GameObject* gameObject = MakeGameObjectWithTransform(Vector3f(float(i) * 2.0f, 0, 0));
            BoxCollider* box = NewObject<BoxCollider>();
            gameObject->AppendComponent(box);
            box->ResetToDefaults();
            gameObject->Activate();
            boxes.push_back(gameObject);
        }
        SyncTransforms();
    }
    ~ScriptPhysicsBench()
    {
        for (GameObject* gameObject : boxes)
            DestroyGameObjectWithComponents(gameObject);
        GetPhysicsManager().GetPhysicsQuery().SetEngine(nullptr);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
};

ScriptPhysicsBench& Bench()
{
    static ScriptPhysicsBench bench;
    return bench;
}

// Straight down onto the middle box.
const Vector3f kOrigin(8, 10, 0);
const Vector3f kDown(0, -1, 0);

void BM_ScriptPhysicsRaycast(benchmark::State& state)
{
    Bench();
    const NuvroEngine::Vector3 origin{kOrigin.x, kOrigin.y, kOrigin.z};
    const NuvroEngine::Vector3 direction{kDown.x, kDown.y, kDown.z};
    int hits = 0;
    for (auto _ : state)
    {
        NuvroEngine::RaycastHit hit{};
        hits += NuvroEngine::Physics::Raycast(origin, direction, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
}

void BM_QueryInterfaceRaycast(benchmark::State& state)
{
    Bench();
    const PhysicsQuery& query = GetPhysicsManager().GetPhysicsQuery();
    const int32_t scene = GetPhysicsManager().GetDefaultPhysicsScene();
    int hits = 0;
    for (auto _ : state)
    {
        PhysicsQueryHit hit;
        hits += query.Raycast(scene, Ray(kOrigin, kDown), std::numeric_limits<float>::infinity(), hit, -5, kQueryTriggerUseGlobal) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
}
} // namespace

int main(int argc, char** argv)
{
    Bench();
    RegisterAlternatingRounds({
        {"BM_ScriptPhysicsRaycast", &BM_ScriptPhysicsRaycast},
        {"BM_QueryInterfaceRaycast", &BM_QueryInterfaceRaycast},
    });
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nscript class beside the query object (time per ray; ratio = script / query)\n");
        reporter.PrintPair("BM_ScriptPhysicsRaycast", "BM_QueryInterfaceRaycast");
    });
}
