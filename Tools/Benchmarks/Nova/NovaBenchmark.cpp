// Script wrappers and the method cache, each beside its anchor in the same run:
//   GetScriptingWrapper of an object that already has its wrapper
//       vs a plain pointer load
//   the method-cache build of a behaviour class with 30 methods
//       vs 30 inserts into a fresh hash map
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/HashMap.h"

namespace Bench
{
class EngineObject : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
class Thing : public EngineObject
{
};
class NovaBehaviour : public EngineObject
{
};
// Makes the first listed assembly, which forwards to the module assemblies, exist.
class FacadeMarker : public ScriptRuntime::Object
{
};

class NativeThing : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};

ScriptingClassPtr s_ThirtyMethods = nullptr;
}

NUVRO_SCRIPT_CLASS(Bench::EngineObject, ScriptRuntime::Object, "NuvroEngine.BenchModule.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &Bench::EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(Bench::Thing, Bench::EngineObject, "NuvroEngine.BenchModule.dll", "NuvroEngine", "NativeThing") {}
NUVRO_SCRIPT_CLASS(Bench::FacadeMarker, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "FacadeMarker") {}
NUVRO_SCRIPT_CLASS(Bench::NovaBehaviour, Bench::EngineObject, "NuvroEngine.BenchModule.dll", "NuvroEngine", "NovaBehaviour") {}

namespace
{
CoreModuleHostEntries BenchEntries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<Bench::EngineObject>();
    entries.novaBehaviourClass = ScriptRuntime::ClassOf<Bench::NovaBehaviour>();
    return entries;
}

const char* const kMethodNames[30] = {
    "Update",      "LateUpdate", "FixedUpdate", "Awake",   "Start",      "OnEnable",   "OnDisable",   "OnDestroy",  "OnGUI",      "OnValidate",
    "Fire",        "Reload",     "Aim",         "Jump",    "Crouch",     "Sprint",     "Heal",        "TakeDamage", "Respawn",    "Score",
    "SaveState",   "LoadState",  "PlaySound",   "StopAll", "ShowBanner", "HideBanner", "OpenDoor",    "CloseDoor",  "Spawn",      "Despawn",
};

ScriptingClassPtr MakeThirtyMethodClass()
{
    ScriptRuntime::ClassBuilder builder("Bench.Game.dll", "Game", "Busy");
    builder.Parent(ScriptRuntime::ClassOf<Bench::NovaBehaviour>());
    for (const char* name : kMethodNames)
        builder.AddMethod(name, ScriptRuntime::Type{}, {});
    return builder.Get();
}

void BM_GetScriptingWrapper(benchmark::State& state)
{
    Bench::NativeThing* thing = NewObject<Bench::NativeThing>();
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(thing);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(thing);
        benchmark::DoNotOptimize(Scripting::GetScriptingWrapper(thing));
    }
    if (wrapper == nullptr)
        state.SkipWithError("no wrapper was made");
    Object::DestroyPersistentAware(thing);
}
BENCHMARK(BM_GetScriptingWrapper);

void BM_PointerLoad(benchmark::State& state)
{
    struct Holder
    {
        void* pointer;
    } holder{&holder};
    Holder* target = &holder;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(target);
        benchmark::DoNotOptimize(target->pointer);
    }
}
BENCHMARK(BM_PointerLoad);

void BM_MethodCacheBuild30(benchmark::State& state)
{
    for (auto _ : state)
    {
        NovaScriptCache* cache = NovaScriptCache::Create(Bench::s_ThirtyMethods, nullptr, 1);
        benchmark::DoNotOptimize(cache->methods.data());
        cache->Release();
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_MethodCacheBuild30);

void BM_HashMapInserts30(benchmark::State& state)
{
    for (auto _ : state)
    {
        core::hash_map<const char*, int> map;
        for (int i = 0; i < 30; ++i)
            map.insert(kMethodNames[i], i);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_HashMapInserts30);
}

int main(int argc, char** argv)
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterNovaManagerClass();
    RegisterObjectClass({&Bench::NativeThing::s_Type, EditorExtension::GetTypeStatic(), "NativeThing", "", "Bench", 92001, sizeof(Bench::NativeThing),
                         &ProduceObjectOfType<Bench::NativeThing>});
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    SetCoreModuleHostEntriesGetter(&BenchEntries);
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("NuvroEngine.dll", kMemString));
    names.push_back(core::string("NuvroEngine.BenchModule.dll", kMemString));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    manager->SetAssemblies(names, types);
    manager->OpenAssemblies();
    manager->BuildNativeTypeClassTables();
    Bench::s_ThirtyMethods = MakeThirtyMethodClass();

    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_GetScriptingWrapper", "BM_PointerLoad");
        reporter.PrintPair("BM_MethodCacheBuild30", "BM_HashMapInserts30");
    });
    Object::DestroyPersistentAware(manager);
    ClearManagerContext();
    SetCoreModuleHostEntriesGetter(nullptr);
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    CleanupObjectModel();
    return result;
}
