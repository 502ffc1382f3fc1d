// Script wrappers and the method cache, each beside its anchor in the same run:
//   GetScriptingWrapper of an object that already has its wrapper
//       vs a plain pointer load
//   the method-cache build of a behaviour class with 30 methods
//       vs 30 inserts into a fresh hash map (a floor: no method is found)
//       and vs the same build written plainly: the class's instance methods up to the
//       engine object collected into a map by name, then every script message name and
//       every engine message sent to scripts found in it, into a new array of slots
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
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

// Its type record is static and is filled in when main passes it to RegisterObjectClass, which
// must happen before NewObject makes an instance.
class NativeThing : public EditorExtension
{
public:
    using EditorExtension::EditorExtension;
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    static inline TypeRecord s_Type;
};

// Set by main once the assemblies are open, and read by both method builds, so it must be in place
// before the benchmarks run.
ScriptingClassPtr s_ThirtyMethods = nullptr;
}

NUVRO_SCRIPT_CLASS(Bench::EngineObject, ScriptRuntime::Object, "NuvroEngine.BenchModule.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &Bench::EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
// The script name is NativeThing rather than Thing: the same name that main gives the native type
// when registering it.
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

// BM_PlainMethodFinds needs at least one of these to be a message name as well, or it stops with
// an error.
const char* const kMethodNames[30] = {
    "Update",      "LateUpdate", "FixedUpdate", "Awake",   "Start",      "OnEnable",   "OnDisable",   "OnDestroy",  "OnGUI",      "OnValidate",
    "Fire",        "Reload",     "Aim",         "Jump",    "Crouch",     "Sprint",     "Heal",        "TakeDamage", "Respawn",    "Score",
    "SaveState",   "LoadState",  "PlaySound",   "StopAll", "ShowBanner", "HideBanner", "OpenDoor",    "CloseDoor",  "Spawn",      "Despawn",
};

// Builds the class at run time instead of through a registration macro. Its parent chain is what
// the plain build walks: this class, then Bench::NovaBehaviour, then Bench::EngineObject.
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
    // The first call comes before the loop, so that making the wrapper is not timed and the loop
    // measures only the repeat lookup.
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(thing);
    for (auto _ : state)
    {
        // Makes the compiler treat the pointer as possibly changed, so the lookup cannot be moved
        // out of the loop on the ground that its argument is constant.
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
        // Holds the holder's own address, merely to have a valid value to load; the loop reads the
        // pointer and never follows it.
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
        // Released inside the timed loop, so the cost of letting the cache go counts along with
        // building it.
        cache->Release();
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_MethodCacheBuild30);

void BM_HashMapInserts30(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new map each iteration, so its growth from empty and its destruction are timed with
        // the inserts.
        core::hash_map<const char*, int> map;
        for (int i = 0; i < 30; ++i)
            map.insert(kMethodNames[i], i);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_HashMapInserts30);

// The cache build's finds written plainly over the runtime's metadata; the signature
// checks of the methods found and the execution order's query are left out.
void BM_PlainMethodFinds(benchmark::State& state)
{
    // The walk up the parents ends at this class but still collects its methods, since the check
    // comes after they are added.
    const ScriptingClassPtr stop = ScriptRuntime::ClassOf<Bench::EngineObject>();
    std::vector<const char*> names;
    for (int slot = 0; slot < kFixedMessageSlotCount; ++slot)
        names.push_back(GetScriptMessageName(slot));
    const dynamic_array<EngineMessage*>& messages = GetEngineMessageList();
    // A message not sent to scripts still takes a place, as a null name, so positions stay aligned
    // with the message list: message 3 is at kFixedMessageSlotCount + 3 whether or not its
    // neighbours go to scripts.
    for (const EngineMessage* message : messages)
        names.push_back((message->options & EngineMessage::kSendToScripts) != 0 ? message->name : nullptr);
    // Fills one slot per name, null where the class has no such method. The lambda is shared by
    // the untimed check and the timed loop, so both run the same code.
    auto build = [&](std::vector<const void*>& slots) {
        slots.assign(names.size(), nullptr);
        // The keys are views of names held by the metadata, so no strings are copied.
        std::unordered_map<std::string_view, const void*> methods;
        for (const ScriptRuntime::Class* current = Bench::s_ThirtyMethods; current != nullptr; current = current->parent)
        {
            // The walk goes from the class to its parents and emplace keeps the first entry for a
            // name. If both the class and its parent had an Update, the class's own would stay.
            for (const ScriptRuntime::Method* method : current->methods)
                if (method->IsInstance())
                    methods.emplace(method->name, method);
            if (current == stop)
                break;
        }
        // Null names must be skipped before the lookup, because a string_view cannot be built from
        // a null pointer.
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] != nullptr)
                if (auto found = methods.find(names[i]); found != methods.end())
                    slots[i] = found->second;
    };
    {
        // Untimed: the class's own lifecycle methods are found.
        std::vector<const void*> slots;
        build(slots);
        if (std::count_if(slots.begin(), slots.end(), [](const void* slot) { return slot != nullptr; }) == 0)
        {
            state.SkipWithError("the plain build found none of the class's message methods");
            return;
        }
    }
    for (auto _ : state)
    {
        // A new vector per iteration, so the allocation of the slots is part of the time.
        std::vector<const void*> slots;
        build(slots);
        benchmark::DoNotOptimize(slots.data());
    }
    // Counts the class's 30 methods, not the names looked up, so the item rate is on the same
    // scale as that of BM_MethodCacheBuild30.
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_PlainMethodFinds);
}

int main(int argc, char** argv)
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterNovaManagerClass();
    // The type has to be registered before the runtime indices are assigned, so that it is among
    // the types numbered.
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
    // Runs parallel to names: the entry at each index belongs to the assembly at the same index,
    // so the two must be extended together.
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
        reporter.PrintPair("BM_MethodCacheBuild30", "BM_PlainMethodFinds");
    });
    // The manager goes while the object model and script runtime still exist. The entries getter
    // is cleared before the runtime shuts down, as BenchEntries asks the runtime for its classes.
    Object::DestroyPersistentAware(manager);
    ClearManagerContext();
    SetCoreModuleHostEntriesGetter(nullptr);
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    CleanupObjectModel();
    return result;
}
