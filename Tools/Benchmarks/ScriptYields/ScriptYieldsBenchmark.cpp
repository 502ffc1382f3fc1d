// Coroutines of the core script API resumed by the engine, each pass beside the host's
// yield-null pass in the same run:
//   one delayed-call pass resuming 10^4 coroutines that yield new WaitForSeconds(0)
//   the same with one WaitForSeconds kept and yielded again at every step
//       vs one pass resuming 10^4 coroutines that yield null
// All three run on the core module's own script classes and the engine's class cache;
// the pairs run in alternating rounds and each row stands for the median of its rounds.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/NovaBehaviour.h"
#include "Runtime/Nova/TypeOrderTable.h"
#include "Runtime/ScriptBindings/ScriptingClassProxy.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace YieldBench
{
// Coroutines resumed per pass, one for each behaviour. The summary heading writes it as 10^4 in
// its text.
constexpr int kCount = 10000;

// Three routines that differ only in what they yield. None of them ends by itself, so every pass
// finds all 10000 waiting again; they stop only through StopAllCoroutines.
class Yielder : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::IEnumerator YieldNull()
    {
        for (;;)
            co_yield nullptr;
    }
    // Makes a new wait object at every step, so the pass pays for 10000 allocations on top of the
    // resumes.
    ScriptRuntime::IEnumerator YieldNewWait()
    {
        for (;;)
            co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.0f);
    }
    ScriptRuntime::IEnumerator YieldKeptWait()
    {
        // The wait is a local of the coroutine and lives as long as its frame: one object per
        // coroutine, yielded again at each step with no further allocation.
        ScriptRuntime::Ref<NuvroEngine::WaitForSeconds> wait = ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.0f);
        for (;;)
            co_yield wait;
    }
};
} // namespace YieldBench

// The assembly name has to match the one main hands to the NovaManager. The passes call the
// routines through C++ member pointers, not through the names registered here.
NUVRO_SCRIPT_CLASS(YieldBench::Yielder, NuvroEngine::NovaBehaviour, "Bench.Yields.dll", "Bench", "Yielder")
{
    c.Method("YieldNull", &YieldBench::Yielder::YieldNull);
    c.Method("YieldNewWait", &YieldBench::Yielder::YieldNewWait);
    c.Method("YieldKeptWait", &YieldBench::Yielder::YieldKeptWait);
}

namespace
{
using namespace YieldBench;

// Plain pointers to components owned by their game objects; main clears the list after destroying
// those objects.
std::vector<NovaBehaviour*> s_Behaviours;
// Time starts at 1.0 and moves only when a pass advances it, so what is due never depends on how
// fast the machine runs.
FakeClock s_Clock{1.0};
TimeManager* s_Time = nullptr;
DelayedCallManager* s_Delayed = nullptr;

void MakeBehaviours()
{
    for (int i = 0; i < kCount; ++i)
    {
        GameObject* gameObject = MakeGameObjectWithTransform();
        gameObject->SetActive(true);
        NovaBehaviour* behaviour = NewObject<NovaBehaviour>();
        // Gives the behaviour its Yielder class, which the cast of GetInstance in ResumePasses
        // relies on.
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<Yielder>(), nullptr);
        gameObject->AppendComponent(behaviour);
        s_Behaviours.push_back(behaviour);
    }
}

// Starts the routine on every behaviour, runs the passes, stops them again.
void ResumePasses(benchmark::State& state, ScriptRuntime::IEnumerator (Yielder::*routine)())
{
    // Starting lies outside the timed loop. The returned enumerator is a temporary that ends with
    // the statement, so from then on the coroutine depends on the reference the engine holds.
    for (NovaBehaviour* behaviour : s_Behaviours)
        behaviour->StartCoroutineFromEnumerator((static_cast<Yielder*>(behaviour->GetInstance())->*routine)().Get());
    for (auto _ : state)
    {
        // A new frame, so that the resumes scheduled by the last pass are due.
        s_Clock.Advance(0.01);
        // The time manager has to read the clock before the delayed calls run. In the first pass
        // after start-up time goes from 1.0 to 1.01, which makes a wait of 0 seconds due; with the
        // two calls swapped, the resumes would be judged by the old time.
        s_Time->Update();
        s_Delayed->Update(kRunDynamicFrameRate);
    }
    // Without this the endless coroutines would pile up: a second round would resume 20000 per
    // pass, half of them of another kind.
    for (NovaBehaviour* behaviour : s_Behaviours)
        behaviour->StopAllCoroutines();
    // Collects what the round left behind off the clock, so the next benchmark does not start with
    // it.
    ScriptRuntime::CollectGarbage();
    // Counts single resumes: 50 passes give 500000 items.
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The baseline that both WaitForSeconds passes are compared with.
void BM_YieldNullPass(benchmark::State& state)
{
    ResumePasses(state, &Yielder::YieldNull);
}

void BM_WaitForSecondsPass(benchmark::State& state)
{
    ResumePasses(state, &Yielder::YieldNewWait);
}

void BM_KeptWaitForSecondsPass(benchmark::State& state)
{
    ResumePasses(state, &Yielder::YieldKeptWait);
}
} // namespace

int main(int argc, char** argv)
{
    // Classes are registered before the type indices are assigned. The message table is
    // initialised before the initialise callbacks and built after them, so a new class belongs in
    // the block of registrations at the top.
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterGameObjectClasses();
    RegisterNovaManagerClass();
    RegisterTimeManagerClass();
    RegisterDelayedCallManagerClass();
    RegisterNovaBehaviourClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
    GetTypeRegistry()->CallInitializeCallbacks();
    GetMessageDispatchTable().Build();
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Benchmark");
    RegisterScriptingClassProxies();
    TypeOrderTable::Initialize();

    s_Time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManager, s_Time);
    // The fake clock is set before the first Update, so the real clock never enters the manager's
    // time.
    s_Time->SetClock(&s_Clock);
    s_Time->Update();
    s_Delayed = NewObject<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManager, s_Delayed);
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("NuvroEngine.dll", kMemString));
    names.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
    names.push_back(core::string("Bench.Yields.dll", kMemString));
    // One entry per assembly name in the same order: 0, 2 and 0.
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    types.push_back(2);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->OnLoaded(kDefaultAwakeFromLoad);
    // Comes after the assemblies are loaded, since each behaviour is given a script class.
    MakeBehaviours();
    // The first pass integrates the behaviours' pending lists.
    GetBehaviourManager().Update();

    // The yield-null pass is registered once and serves as the second half of both pairs printed
    // below.
    RegisterAlternatingRounds({
        {"BM_WaitForSecondsPass", &BM_WaitForSecondsPass},
        {"BM_KeptWaitForSecondsPass", &BM_KeptWaitForSecondsPass},
        {"BM_YieldNullPass", &BM_YieldNullPass},
    });
    const int result = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        std::printf("\nWaitForSeconds resumes beside yield-null resumes (time per pass of 10^4; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_WaitForSecondsPass", "BM_YieldNullPass");
        reporter.PrintPair("BM_KeptWaitForSecondsPass", "BM_YieldNullPass");
    });

    // Destroying a game object takes its behaviour with it, so the pointers in the list are stale
    // until it is cleared.
    for (NovaBehaviour* behaviour : s_Behaviours)
        DestroyObjectImmediate(behaviour->GetGameObject());
    s_Behaviours.clear();
    // Pending calls are dropped and garbage is collected while the managers and the runtime still
    // exist.
    s_Delayed->ClearAll();
    ScriptRuntime::CollectGarbage();
    Object::DestroyPersistentAware(s_Delayed);
    Object::DestroyPersistentAware(s_Time);
    Object::DestroyPersistentAware(manager);
    // The context still holds the addresses of the managers just destroyed, so it is cleared
    // before the cleanup callbacks run.
    ClearManagerContext();
    TypeOrderTable::Cleanup();
    GetTypeRegistry()->CallCleanupCallbacks();
    // Undoes the start in reverse: the domain, then the hooks, and the object model last.
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    CleanupObjectModel();
    return result;
}
