// Script behaviours on the engine's own paths, each beside its anchor in the same run:
//   one Update pass of the behaviour manager over 10^4 script behaviours
//       vs a loop of 10^4 virtual calls
//   one dynamic-rate delayed-call pass resuming 10^4 coroutines that yield null
//       vs 10^4 direct resumes of the same script enumerators' C++ coroutines
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <memory>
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
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/Transform.h"

namespace BehaviourBench
{
constexpr int kCount = 10000;
int64_t s_Updates = 0;

class EngineObject : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
class NovaBehaviourScript : public EngineObject
{
};
class Updater : public NovaBehaviourScript
{
public:
    void Update() { ++s_Updates; }
    ScriptRuntime::IEnumerator Forever()
    {
        for (;;)
            co_yield nullptr;
    }
};

// The anchor: the same work behind a plain virtual call. Its body is kept out of line, as a
// behaviour's Update is for the engine's pass: with the only override in sight, the compiler
// would otherwise turn the loop into a type compare and an inlined increment, with no call.
class VirtualUpdater
{
public:
    virtual ~VirtualUpdater() = default;
    [[gnu::noinline]] virtual void Update() { ++s_Updates; }
};
} // namespace BehaviourBench

NUVRO_SCRIPT_CLASS(BehaviourBench::EngineObject, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &BehaviourBench::EngineObject::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
}
NUVRO_SCRIPT_CLASS(BehaviourBench::NovaBehaviourScript, BehaviourBench::EngineObject, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NovaBehaviour") {}
NUVRO_SCRIPT_CLASS(BehaviourBench::Updater, BehaviourBench::NovaBehaviourScript, "Bench.Game.dll", "Game", "Updater")
{
    c.Method("Update", &BehaviourBench::Updater::Update);
    c.Method("Forever", &BehaviourBench::Updater::Forever);
}

namespace
{
using namespace BehaviourBench;

CoreModuleHostEntries HostEntries()
{
    CoreModuleHostEntries entries;
    entries.objectClass = ScriptRuntime::ClassOf<EngineObject>();
    entries.novaBehaviourClass = ScriptRuntime::ClassOf<NovaBehaviourScript>();
    return entries;
}

std::vector<NovaBehaviour*> s_Behaviours;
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
        behaviour->GetManagedReference().SetScriptByClass(*behaviour, ScriptRuntime::ClassOf<Updater>(), nullptr);
        gameObject->AppendComponent(behaviour);
        s_Behaviours.push_back(behaviour);
    }
    // The first pass integrates the pending lists.
    GetBehaviourManager().Update();
}

void BM_BehaviourUpdatePass(benchmark::State& state)
{
    for (auto _ : state)
        GetBehaviourManager().Update();
    benchmark::DoNotOptimize(s_Updates);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_VirtualCallLoop(benchmark::State& state)
{
    std::vector<std::unique_ptr<VirtualUpdater>> updaters;
    for (int i = 0; i < kCount; ++i)
        updaters.push_back(std::make_unique<VirtualUpdater>());
    for (auto _ : state)
        for (const std::unique_ptr<VirtualUpdater>& updater : updaters)
        {
            VirtualUpdater* target = updater.get();
            benchmark::DoNotOptimize(target);
            target->Update();
        }
    benchmark::DoNotOptimize(s_Updates);
    state.SetItemsProcessed(state.iterations() * kCount);
}
// The update pass and its loop run in alternating rounds for the same reason as the resumes
// below: one side's single run can meet a slow spell of the host that the other's misses.
const bool s_UpdateRowsRegistered = (RegisterAlternatingRounds({{"BM_BehaviourUpdatePass", &BM_BehaviourUpdatePass}, {"BM_VirtualCallLoop", &BM_VirtualCallLoop}}), true);

void BM_CoroutineResumePass(benchmark::State& state)
{
    for (NovaBehaviour* behaviour : s_Behaviours)
        behaviour->StartCoroutineFromEnumerator(static_cast<Updater*>(behaviour->GetInstance())->Forever().Get());
    for (auto _ : state)
    {
        // A new frame, so that the resumes scheduled by the last pass are due.
        s_Clock.Advance(0.01);
        s_Time->Update();
        s_Delayed->Update(kRunDynamicFrameRate);
    }
    for (NovaBehaviour* behaviour : s_Behaviours)
        behaviour->StopAllCoroutines();
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_DirectResume(benchmark::State& state)
{
    std::vector<ScriptRuntime::IEnumerator> enumerators;
    for (NovaBehaviour* behaviour : s_Behaviours)
        enumerators.push_back(static_cast<Updater*>(behaviour->GetInstance())->Forever());
    for (auto _ : state)
        for (ScriptRuntime::IEnumerator& enumerator : enumerators)
            enumerator->m_Handle.resume();
    state.SetItemsProcessed(state.iterations() * kCount);
}
// A spell of the shared host's load that catches one side's single run and not the
// other's moves this ratio by more than its margin, so the two run in alternating rounds
// and see the same load; the reporter takes each side's median.
const bool s_ResumeRowsRegistered = (RegisterAlternatingRounds({{"BM_CoroutineResumePass", &BM_CoroutineResumePass}, {"BM_DirectResume", &BM_DirectResume}}), true);
} // namespace

int main(int argc, char** argv)
{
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
    SetCoreModuleHostEntriesGetter(&HostEntries);

    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
    names.push_back(core::string("Bench.Game.dll", kMemString));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(2);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->OpenAssemblies();
    manager->InitializeScriptClasses();
    s_Time = NewObject<TimeManager>();
    SetManagerInContext(kTimeManager, s_Time);
    s_Time->SetClock(&s_Clock);
    s_Time->Update();
    s_Delayed = NewObject<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManager, s_Delayed);
    MakeBehaviours();

    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per pass of 10^4; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_BehaviourUpdatePass", "BM_VirtualCallLoop");
        reporter.PrintPair("BM_CoroutineResumePass", "BM_DirectResume");
    });

    for (NovaBehaviour* behaviour : s_Behaviours)
        DestroyObjectImmediate(behaviour->GetGameObject());
    s_Behaviours.clear();
    s_Delayed->ClearAll();
    Object::DestroyPersistentAware(s_Delayed);
    Object::DestroyPersistentAware(s_Time);
    Object::DestroyPersistentAware(manager);
    ClearManagerContext();
    SetCoreModuleHostEntriesGetter(nullptr);
    GetTypeRegistry()->CallCleanupCallbacks();
    ScriptRuntime::Shutdown();
    Scripting::RemoveRuntimeHooks();
    CleanupObjectModel();
    return result;
}
