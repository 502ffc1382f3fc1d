// A script event of one int argument in the steady state, beside its anchor in the same
// run:
//   NuvroEvent<int>.Invoke with four stored listeners (each a registered method bound by
//       name, called through the runtime's invoker) and four added at run time (each a
//       member-function callback)
//   vs eight std::function calls of the same member functions
// The summary prints both times and their ratio, and how many script objects the timed
// invocations left behind (none: the steady state allocates nothing).

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"

namespace ScriptEventsBench
{
class Listener : public NuvroEngine::Object
{
public:
    void ctor() { m_CachedPtr = this; }
    void OnValue(int32_t value) { m_Sum += value; }
    int64_t m_Sum = 0;
};
} // namespace ScriptEventsBench

NUVRO_SCRIPT_CLASS(ScriptEventsBench::Listener, NuvroEngine::Object, "Game.Benchmarks.dll", "Benchmarks", "EventListener")
{
    c.Method("OnValue", &ScriptEventsBench::Listener::OnValue);
}

namespace
{
using ScriptEventsBench::Listener;
using ScriptRuntime::Ref;
using IntEvent = NuvroEngine::Events::NuvroEvent<int32_t>;

constexpr int kListeners = 4;
std::vector<Ref<Listener>> s_Listeners;
Ref<IntEvent> s_Event;
int32_t s_Value = 3;
size_t s_ObjectsLeft = 0;

void BM_ScriptEventInvoke(benchmark::State& state)
{
    IntEvent& event = *s_Event.Get();
    const size_t before = ScriptRuntime::GetLiveObjectCount();
    for (auto _ : state)
    {
        int32_t value = s_Value;
        benchmark::DoNotOptimize(value);
        event.Invoke(value);
    }
    s_ObjectsLeft = ScriptRuntime::GetLiveObjectCount() - before;
    benchmark::DoNotOptimize(s_Listeners[0]->m_Sum);
}

void BM_StdFunctionLoop(benchmark::State& state)
{
    std::vector<std::function<void(int32_t)>> callbacks;
    for (int i = 0; i < 2 * kListeners; ++i)
    {
        Listener* listener = s_Listeners[static_cast<size_t>(i % kListeners)].Get();
        callbacks.emplace_back([listener](int32_t value) { listener->OnValue(value); });
    }
    for (auto _ : state)
    {
        int32_t value = s_Value;
        benchmark::DoNotOptimize(value);
        for (const std::function<void(int32_t)>& callback : callbacks)
            callback(value);
    }
    benchmark::DoNotOptimize(s_Listeners[0]->m_Sum);
}
} // namespace

int main(int argc, char** argv)
{
    ScriptRuntime::InitializeDomain("Benchmark");
    s_Event = ScriptRuntime::New<IntEvent>();
    for (int i = 0; i < kListeners; ++i)
        s_Listeners.push_back(ScriptRuntime::New<Listener>());
    for (int i = 0; i < kListeners; ++i)
    {
        Ref<NuvroEngine::Events::PersistentListener> stored = ScriptRuntime::New<NuvroEngine::Events::PersistentListener>();
        stored->m_TargetObject = s_Listeners[static_cast<size_t>(i)];
        stored->m_MethodName = System::String::New("OnValue");
        s_Event->PersistentListeners().m_Entries->Add(stored);
    }
    s_Event->OnAfterDeserialize();
    for (int i = 0; i < kListeners; ++i)
        s_Event->AddListener(IntEvent::Action(s_Listeners[static_cast<size_t>(i)], &Listener::OnValue));
    // One invocation before timing builds the calls; every listener must have run once.
    s_Event->Invoke(1);
    for (const Ref<Listener>& listener : s_Listeners)
        if (listener->m_Sum != 2)
        {
            std::fprintf(stderr, "a listener ran %lld times instead of twice\n", static_cast<long long>(listener->m_Sum));
            return 1;
        }

    RegisterAlternatingRounds({{"BM_ScriptEventInvoke", &BM_ScriptEventInvoke}, {"BM_StdFunctionLoop", &BM_StdFunctionLoop}});
    const int result = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_ScriptEventInvoke", "BM_StdFunctionLoop");
        std::printf("script objects left by the last timed invocations: %zu\n", s_ObjectsLeft);
    });
    s_Event = nullptr;
    s_Listeners.clear();
    ScriptRuntime::Shutdown();
    return result;
}
