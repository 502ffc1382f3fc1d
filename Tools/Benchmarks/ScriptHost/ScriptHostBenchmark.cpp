// The script host's hot paths, each beside its anchor in the same run:
//   ScriptMethodCall::Invoke of a static method, 0 and 3 arguments
//       vs the runtime's own Invoke with a prepared argument array, and a plain C++ call
//   a build of the core module's class cache (345 lookups)
//       vs 345 finds of the same names in a hash map (one find of a key joined beforehand: a floor)
//       and vs the same build written plainly with standard maps (an assembly find, a class find
//       by namespace and name, the nested path walked, a method find, into a new record)
// Every row runs in seven rounds that alternate with its anchors' and stands for the median
// of its rounds; each row but the empty plain call checks its result once before its timed
// loop. After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/ScriptBindings/CoreModuleScriptClasses.h"
#include "Runtime/ScriptBindings/ScriptingClassCache.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Utilities/HashMap.h"

namespace Bench
{
int32_t s_Sink = 0;

class Calls : public ScriptRuntime::Object
{
public:
    static void Nothing() { benchmark::ClobberMemory(); }
    static void Three(int32_t a, float b, bool c) { s_Sink += a + static_cast<int32_t>(b) + (c ? 1 : 0); }
};

__attribute__((noinline)) void PlainNothing()
{
    benchmark::ClobberMemory();
}
__attribute__((noinline)) void PlainThree(int32_t a, float b, bool c)
{
    s_Sink += a + static_cast<int32_t>(b) + (c ? 1 : 0);
}
}

NUVRO_SCRIPT_CLASS(Bench::Calls, ScriptRuntime::Object, "Bench.Host.dll", "Bench", "Calls")
{
    c.Method("Nothing", &Bench::Calls::Nothing);
    c.Method("Three", &Bench::Calls::Three);
}

namespace
{
ScriptingMethodPtr Method(const char* name)
{
    return Scripting::GetMethodByNameAnyParams(ScriptRuntime::ClassOf<Bench::Calls>(), name);
}

// Untimed, once a round: a call of the three-argument method adds 1 + 2 + 1 to the sink,
// so that each call row is seen to reach the method with its arguments.
template <typename Call>
bool AddsTheThreeArguments(benchmark::State& state, Call call)
{
    const int32_t before = Bench::s_Sink;
    call();
    if (Bench::s_Sink == before + 4)
        return true;
    state.SkipWithError("the call did not reach the method with its three arguments");
    return false;
}

bool Succeeds(benchmark::State& state, ScriptingMethodPtr method, ScriptingExceptionPtr exception)
{
    if (method != nullptr && exception == nullptr)
        return true;
    state.SkipWithError(method == nullptr ? "the method was not found" : "the call raised an exception");
    return false;
}

void BM_MethodCall0(benchmark::State& state)
{
    ScriptingMethodPtr method = Method("Nothing");
    ScriptingExceptionPtr checked = nullptr;
    if (method != nullptr)
        ScriptMethodCall(method).Invoke(&checked);
    if (!Succeeds(state, method, checked))
        return;
    for (auto _ : state)
    {
        ScriptMethodCall call(method);
        benchmark::DoNotOptimize(call.Invoke());
    }
}

void BM_RuntimeInvoke0(benchmark::State& state)
{
    ScriptingMethodPtr method = Method("Nothing");
    ScriptingExceptionPtr checked = nullptr;
    if (method != nullptr)
        ScriptRuntime::Invoke(method, nullptr, nullptr, &checked);
    if (!Succeeds(state, method, checked))
        return;
    for (auto _ : state)
    {
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(ScriptRuntime::Invoke(method, nullptr, nullptr, &exception));
    }
}

void BM_PlainCall0(benchmark::State& state)
{
    for (auto _ : state)
        Bench::PlainNothing();
}

void BM_MethodCall3(benchmark::State& state)
{
    ScriptingMethodPtr method = Method("Three");
    int32_t a = 1;
    ScriptingExceptionPtr checked = nullptr;
    if (!Succeeds(state, method, nullptr) || !AddsTheThreeArguments(state, [&] {
            ScriptMethodCall call(method);
            call.AddInt(a);
            call.AddFloat(2.0f);
            call.AddBool(true);
            call.Invoke(&checked);
        }) || !Succeeds(state, method, checked))
        return;
    for (auto _ : state)
    {
        ScriptMethodCall call(method);
        call.AddInt(a);
        call.AddFloat(2.0f);
        call.AddBool(true);
        benchmark::DoNotOptimize(call.Invoke());
    }
}

void BM_RuntimeInvoke3(benchmark::State& state)
{
    ScriptingMethodPtr method = Method("Three");
    int32_t a = 1;
    float b = 2.0f;
    bool c = true;
    void* arguments[] = {&a, &b, &c};
    ScriptingExceptionPtr checked = nullptr;
    if (!Succeeds(state, method, nullptr) || !AddsTheThreeArguments(state, [&] { ScriptRuntime::Invoke(method, nullptr, arguments, &checked); }) ||
        !Succeeds(state, method, checked))
        return;
    for (auto _ : state)
    {
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(ScriptRuntime::Invoke(method, nullptr, arguments, &exception));
    }
}

void BM_PlainCall3(benchmark::State& state)
{
    int32_t a = 1;
    if (!AddsTheThreeArguments(state, [&] { Bench::PlainThree(a, 2.0f, true); }))
        return;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        Bench::PlainThree(a, 2.0f, true);
    }
}

void BM_CoreCacheBuild(benchmark::State& state)
{
    // Untimed: a build finds every entry's class or method, as it does in the player.
    BuildCoreModuleScriptClasses();
    void* const* slots = reinterpret_cast<void* const*>(&GetCoreModuleScriptClasses());
    if (std::count(slots, slots + 345, nullptr) != 0)
    {
        state.SkipWithError("the build left entries of the core module's cache unfound");
        return;
    }
    for (auto _ : state)
        BuildCoreModuleScriptClasses();
    state.SetItemsProcessed(state.iterations() * 345);
}

void BM_HashMapFinds(benchmark::State& state)
{
    size_t count = 0;
    const ScriptingClassCacheEntry* entries = GetCoreModuleScriptClassEntries(count);
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i)
        keys.push_back(std::string(entries[i].nameSpace) + "." + entries[i].className + "::" + (entries[i].methodName != nullptr ? entries[i].methodName : ""));
    core::hash_map<const char*, size_t> map;
    for (size_t i = 0; i < count; ++i)
        map.insert(keys[i].c_str(), i);
    {
        // Untimed: every key is found at its own index (no two entries share a key).
        size_t found = 0;
        for (size_t i = 0; i < count; ++i)
        {
            auto entry = map.find(keys[i].c_str());
            found += entry != map.end() && entry->second == i ? 1 : 0;
        }
        if (count != 345 || found != count)
        {
            state.SkipWithError("the map does not hold each of the 345 keys at its index");
            return;
        }
    }
    for (auto _ : state)
    {
        size_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += map.find(keys[i].c_str())->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 345);
}

// The cache build's own steps written plainly with standard containers: per entry the
// assembly found by name, the class by its namespace and first name, a nested path walked
// through the declaring class's nested classes, the method found by name, and the handle
// stored in a record allocated for the build.
struct PlainClass
{
    std::string name;
    std::vector<std::unique_ptr<PlainClass>> nested;
    std::unordered_map<std::string_view, int> methods;
};

struct PlainClassKey
{
    std::string_view nameSpace;
    std::string_view name;
    bool operator==(const PlainClassKey&) const = default;
};

struct PlainClassKeyHash
{
    size_t operator()(const PlainClassKey& key) const
    {
        const size_t first = std::hash<std::string_view>()(key.nameSpace);
        return first ^ (std::hash<std::string_view>()(key.name) + 0x9e3779b97f4a7c15ull + (first << 6) + (first >> 2));
    }
};

using PlainAssembly = std::unordered_map<PlainClassKey, std::unique_ptr<PlainClass>, PlainClassKeyHash>;

const PlainClass* PlainFindClass(const std::unordered_map<std::string_view, PlainAssembly>& assemblies, const char* assembly, const char* nameSpace, const char* name)
{
    auto found = assemblies.find(assembly);
    if (found == assemblies.end())
        return nullptr;
    const std::string_view path(name);
    const size_t slash = path.find('/');
    auto klass = found->second.find(PlainClassKey{nameSpace, path.substr(0, slash)});
    if (klass == found->second.end())
        return nullptr;
    const PlainClass* current = klass->second.get();
    for (size_t start = slash; current != nullptr && start != std::string_view::npos;)
    {
        const size_t end = path.find('/', start + 1);
        const std::string_view wanted = path.substr(start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
        const PlainClass* next = nullptr;
        for (const auto& child : current->nested)
            if (child->name == wanted)
            {
                next = child.get();
                break;
            }
        current = next;
        start = end;
    }
    return current;
}

void BM_PlainNestedFinds(benchmark::State& state)
{
    size_t count = 0;
    const ScriptingClassCacheEntry* entries = GetCoreModuleScriptClassEntries(count);
    static const char kAssembly[] = "NuvroEngine.CoreModule.dll";
    std::unordered_map<std::string_view, PlainAssembly> assemblies;
    PlainAssembly& classes = assemblies[kAssembly];
    for (size_t i = 0; i < count; ++i)
    {
        const std::string_view path(entries[i].className);
        size_t slash = path.find('/');
        std::unique_ptr<PlainClass>& top = classes[PlainClassKey{entries[i].nameSpace, path.substr(0, slash)}];
        if (top == nullptr)
        {
            top = std::make_unique<PlainClass>();
            top->name = std::string(path.substr(0, slash));
        }
        PlainClass* current = top.get();
        while (slash != std::string_view::npos)
        {
            const size_t end = path.find('/', slash + 1);
            const std::string_view wanted = path.substr(slash + 1, end == std::string_view::npos ? std::string_view::npos : end - slash - 1);
            PlainClass* next = nullptr;
            for (auto& child : current->nested)
                if (child->name == wanted)
                    next = child.get();
            if (next == nullptr)
            {
                current->nested.push_back(std::make_unique<PlainClass>());
                next = current->nested.back().get();
                next->name = std::string(wanted);
            }
            current = next;
            slash = end;
        }
        if (entries[i].methodName != nullptr)
            current->methods.emplace(entries[i].methodName, static_cast<int>(i));
    }
    auto build = [&](std::vector<const void*>& record) {
        record.assign(count, nullptr);
        for (size_t i = 0; i < count; ++i)
        {
            const ScriptingClassCacheEntry& entry = entries[i];
            const PlainClass* klass = PlainFindClass(assemblies, kAssembly, entry.nameSpace, entry.className);
            const void* handle = klass;
            if (entry.methodName != nullptr)
            {
                handle = nullptr;
                if (klass != nullptr)
                    if (auto method = klass->methods.find(entry.methodName); method != klass->methods.end())
                        handle = &method->second;
            }
            record[i] = handle;
        }
    };
    {
        // Untimed: every entry is found, as in the engine's build.
        std::vector<const void*> record;
        build(record);
        if (count != 345 || std::count(record.begin(), record.end(), nullptr) != 0)
        {
            state.SkipWithError("the plain build left entries of the core module's table unfound");
            return;
        }
    }
    for (auto _ : state)
    {
        std::vector<const void*> record;
        build(record);
        benchmark::DoNotOptimize(record.data());
    }
    state.SetItemsProcessed(state.iterations() * 345);
}

// Classes and methods for every entry of the core module's cache, so that each
// lookup of the build succeeds as it does in the player.
void MakeCoreModuleClasses()
{
    size_t count = 0;
    const ScriptingClassCacheEntry* entries = GetCoreModuleScriptClassEntries(count);
    ScriptRuntime::Image* image = ScriptRuntime::GetOrCreateImage("NuvroEngine.CoreModule.dll");
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptingClassCacheEntry& entry = entries[i];
        ScriptingClassPtr klass = ScriptRuntime::FindClass(image, entry.nameSpace, entry.className);
        if (klass == nullptr)
        {
            std::string path = entry.className;
            size_t slash = path.rfind('/');
            ScriptRuntime::ClassBuilder builder("NuvroEngine.CoreModule.dll", entry.nameSpace, slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
            if (slash != std::string::npos)
                builder.DeclaringType(ScriptRuntime::FindClass(image, entry.nameSpace, path.substr(0, slash).c_str()));
            klass = builder.Get();
        }
        if (entry.methodName != nullptr)
            ScriptRuntime::ClassBuilder(klass).AddMethod(entry.methodName, ScriptRuntime::TypeOfClass(ScriptRuntime::ClassOf<void>()), {},
                                                          ScriptRuntime::kMethodPublic | ScriptRuntime::kMethodStatic);
    }
}
}

int main(int argc, char** argv)
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterNovaManagerClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
    manager->SetAssemblies(names, dynamic_array<int32_t>(1, 0, kMemTempAlloc));
    MakeCoreModuleClasses();
    manager->OpenAssemblies();

    // Each call row runs in turns with its anchors, and the cache build with its finds, so
    // that a slow spell of the host meets both sides of a pair instead of setting its ratio.
    RegisterAlternatingRounds({{"BM_MethodCall0", &BM_MethodCall0},
                               {"BM_RuntimeInvoke0", &BM_RuntimeInvoke0},
                               {"BM_PlainCall0", &BM_PlainCall0},
                               {"BM_MethodCall3", &BM_MethodCall3},
                               {"BM_RuntimeInvoke3", &BM_RuntimeInvoke3},
                               {"BM_PlainCall3", &BM_PlainCall3},
                               {"BM_CoreCacheBuild", &BM_CoreCacheBuild},
                               {"BM_HashMapFinds", &BM_HashMapFinds},
                               {"BM_PlainNestedFinds", &BM_PlainNestedFinds}});

    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_MethodCall0", "BM_RuntimeInvoke0");
        reporter.PrintPair("BM_MethodCall0", "BM_PlainCall0");
        reporter.PrintPair("BM_MethodCall3", "BM_RuntimeInvoke3");
        reporter.PrintPair("BM_MethodCall3", "BM_PlainCall3");
        reporter.PrintPair("BM_CoreCacheBuild", "BM_HashMapFinds");
        reporter.PrintPair("BM_CoreCacheBuild", "BM_PlainNestedFinds");
    });
    Object::DestroyPersistentAware(manager);
    ClearManagerContext();
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    CleanupObjectModel();
    return result;
}
