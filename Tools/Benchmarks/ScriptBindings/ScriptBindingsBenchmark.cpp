// The internal-call machinery's hot paths beside their anchors:
//   a steady internal call resolved by its signature text     vs a direct C++ call
//   a bare call through a function pointer                     vs a direct C++ call
//     (the least any call whose target is found at run time can cost)
//   a 499-unit string argument (stack buffer)                  vs a bare UTF-16 to UTF-8 conversion
//   a 500-unit string argument (temporary memory)              vs a bare UTF-16 to UTF-8 conversion
// After the usual table, a summary prints each pair's times and their ratio. Each pair
// runs in alternating rounds and stands for the median of its rounds: on a shared
// machine the time of a few-nanosecond call moves with the load of the core beside it,
// and two runs measured one after the other would compare two different loads.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Utilities/UTF8.h"

namespace BindingsBench
{
__attribute__((noinline)) int32_t CountHit(ScriptRuntime::Object* self, int32_t amount)
{
    benchmark::ClobberMemory();
    return self != nullptr ? amount + 1 : amount;
}
} // namespace BindingsBench

namespace
{
ScriptRuntime::Ref<System::String> s_Text499;
ScriptRuntime::Ref<System::String> s_Text500;

void BM_ResolvedInternalCall(benchmark::State& state)
{
    static ScriptRuntime::InternalCall<int32_t(ScriptRuntime::Object*, int32_t)> countHit(
        "NuvroEngine.Bench::CountHit(NuvroEngine.Object,System.Int32)");
    ScriptRuntime::Object* self = s_Text499.Get();
    int32_t total = 0;
    for (auto _ : state)
        total = countHit(self, total);
    benchmark::DoNotOptimize(total);
}

// The same function through a pointer loaded on every call.
void BM_PointerCall(benchmark::State& state)
{
    static std::atomic<int32_t (*)(ScriptRuntime::Object*, int32_t)> pointer{&BindingsBench::CountHit};
    ScriptRuntime::Object* self = s_Text499.Get();
    int32_t total = 0;
    for (auto _ : state)
        total = pointer.load(std::memory_order_relaxed)(self, total);
    benchmark::DoNotOptimize(total);
}

void BM_DirectCall(benchmark::State& state)
{
    ScriptRuntime::Object* self = s_Text499.Get();
    int32_t total = 0;
    for (auto _ : state)
        total = BindingsBench::CountHit(self, total);
    benchmark::DoNotOptimize(total);
}

void StringArgument(benchmark::State& state, System::String* text)
{
    for (auto _ : state)
    {
        ScriptStringArgument argument(text);
        benchmark::DoNotOptimize(argument.GetString().c_str());
    }
}

// The conversion alone into a buffer the caller keeps, as the anchor of the argument's
// cost: what remains is the engine string's own allocation and, from 500 units, the
// temporary buffer.
void BareConversion(benchmark::State& state, System::String* text)
{
    std::vector<char> buffer(static_cast<size_t>(text->Length()) * 4 + 1);
    for (auto _ : state)
    {
        size_t length = 0;
        ConvertUTF16ToUTF8(reinterpret_cast<const uint16_t*>(text->Chars()), static_cast<size_t>(text->Length()), buffer.data(), &length);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
}

void BM_StringArgument499(benchmark::State& state)
{
    StringArgument(state, s_Text499.Get());
}

void BM_BareConversion499(benchmark::State& state)
{
    BareConversion(state, s_Text499.Get());
}

void BM_StringArgument500(benchmark::State& state)
{
    StringArgument(state, s_Text500.Get());
}

void BM_BareConversion500(benchmark::State& state)
{
    BareConversion(state, s_Text500.Get());
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::AddInternalCall("NuvroEngine.Bench::CountHit", &BindingsBench::CountHit);
    ScriptRuntime::InitializeDomain("Benchmark");
    // Mixed text: most units one UTF-8 byte, some two and three.
    std::u16string units;
    for (int i = 0; i < 500; ++i)
        units.push_back(i % 10 == 0 ? u'\u00e9' : (i % 17 == 0 ? u'\u20ac' : static_cast<char16_t>(u'a' + i % 26)));
    s_Text500 = System::String::NewUtf16(units);
    s_Text499 = System::String::NewUtf16(std::u16string_view(units).substr(0, 499));
    RegisterAlternatingRounds({
        {"BM_ResolvedInternalCall", &BM_ResolvedInternalCall}, {"BM_DirectCall", &BM_DirectCall}, {"BM_PointerCall", &BM_PointerCall},
        {"BM_StringArgument499", &BM_StringArgument499},       {"BM_BareConversion499", &BM_BareConversion499},
        {"BM_StringArgument500", &BM_StringArgument500},       {"BM_BareConversion500", &BM_BareConversion500},
    });

    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_ResolvedInternalCall", "BM_DirectCall");
        reporter.PrintPair("BM_PointerCall", "BM_DirectCall");
        reporter.PrintPair("BM_StringArgument499", "BM_BareConversion499");
        reporter.PrintPair("BM_StringArgument500", "BM_BareConversion500");
    });
    s_Text499 = nullptr;
    s_Text500 = nullptr;
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    return result;
}
