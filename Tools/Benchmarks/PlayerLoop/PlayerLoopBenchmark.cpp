// Engine/<case> runs the engine's path, Plain/<case> the hand-written loop it competes
// with; the run ends with engine / plain of the real time per case.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tools/Benchmarks/Common/PairReporter.h"
#include "Tools/Benchmarks/PlayerLoop/PlainUpdatable.h"

namespace
{
constexpr int kBehaviourCount = 10000;

class CountingBehaviour : public Behaviour
{
public:
    // The node is built with a pointer to its own behaviour, so a list of nodes leads back to the
    // objects to update.
    CountingBehaviour(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_Node(this) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void Update() override { ++m_UpdateCount; }
    // Registration links the member node into the manager's list, and unregistering only unlinks
    // that node, so neither has to search for the behaviour.
    void RegisterWithManager() override { GetBehaviourManager().AddBehaviour(m_Node, kEngineBehaviourExecutionOrder); }
    void UnregisterFromManager() override { m_Node.RemoveFromList(); }
    BehaviourListNode m_Node;
    int64_t m_UpdateCount = 0;
};
// The plain loop takes blocks of sizeof(CountingBehaviour) and builds a plain counter in each, so
// a block must be large enough for one.
static_assert(sizeof(CountingBehaviour) >= kPlainCounterSize);

struct Engine
{
    Engine()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterObjectClass({&CountingBehaviour::s_Type, Behaviour::GetTypeStatic(), "CountingBehaviour", "", "Core", 100990, sizeof(CountingBehaviour),
                             &ProduceObjectOfType<CountingBehaviour>});
        // Indices are handed out once every class is registered, CountingBehaviour included; a
        // class registered later would miss this pass.
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        // Messages are numbered before the classes' start-up hooks register their handlers.
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        // Built last, after the start-up callbacks have registered their handlers, and before the
        // first object is made.
        GetMessageDispatchTable().Build();
        gameObject = NewObject<GameObject>();
        gameObject->SetActive(true);
        for (int i = 0; i < kBehaviourCount; ++i)
            gameObject->AppendComponent(NewObject<CountingBehaviour>());
    }
    GameObject* gameObject = nullptr;
};

Engine& GetEngine()
{
    // Built on the first call and kept until exit. The library may call a benchmark function
    // several times while it settles the iteration count, and this way the 10000 behaviours are
    // not added again.
    static Engine s_Engine;
    return s_Engine;
}

void BM_EngineBehaviourUpdate(benchmark::State& state)
{
    // Makes the behaviours before the timed loop starts, so their construction is not measured.
    GetEngine();
    for (auto _ : state)
        GetBehaviourManager().Update();
    // One pass over the manager counts as 10000 items, which makes the reported rate per behaviour
    // rather than per pass.
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}

void BM_PlainVirtualUpdate(benchmark::State& state)
{
    // Allocated one by one, as large as the engine's behaviours and under the label and
    // alignment they get, in the order they are called, so that both loops walk the same
    // bytes.
    constexpr size_t alignment = alignof(CountingBehaviour) > kDefaultMemoryAlignment ? alignof(CountingBehaviour) : kDefaultMemoryAlignment;
    std::vector<PlainUpdatable*> list;
    for (int i = 0; i < kBehaviourCount; ++i)
        list.push_back(ConstructPlainCounter(AllocateLabeled(sizeof(CountingBehaviour), kMemBaseObject, alignment, __FILE__, __LINE__)));
    for (auto _ : state)
        for (PlainUpdatable* object : list)
            object->Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
    for (PlainUpdatable* object : list)
    {
        // Placement new built the object in a labelled block, so the destructor is called by hand
        // and the block then goes back under the label it was allocated with; delete would not
        // match that allocation.
        object->~PlainUpdatable();
        FreeLabeled(object, kMemBaseObject);
    }
}

void BM_EngineEmptyFrame(benchmark::State& state)
{
    // Empties the callback slots and runs one frame untimed, so that work done only on a first
    // frame stays out of the measurement.
    ClearPlayerLoopCallbackSlots();
    PlayerLoop();
    for (auto _ : state)
        PlayerLoop();
}

void BM_PlainEmptyFrame(benchmark::State& state)
{
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    for (auto _ : state)
    {
        for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        {
            PlayerLoopCallback callback = slots.callbacks[i];
            // Makes the compiler treat the loaded pointer as used and unknown, so the load and the
            // null test stay in the loop even when the slots are empty.
            benchmark::DoNotOptimize(callback);
            if (callback != nullptr)
                callback();
        }
    }
}

BENCHMARK(BM_EngineBehaviourUpdate)->Name("Engine/Update10000Behaviours");
BENCHMARK(BM_PlainVirtualUpdate)->Name("Plain/Update10000Behaviours");
BENCHMARK(BM_EngineEmptyFrame)->Name("Engine/EmptyFrame");
BENCHMARK(BM_PlainEmptyFrame)->Name("Plain/EmptyFrame");
} // namespace

int main(int argc, char** argv)
{
    // Comes before any benchmark runs, because the objects and the plain blocks are allocated
    // through the memory manager.
    GetMemoryManager().InitializeMainThread();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        const double engine = reporter.Time("Engine/Update10000Behaviours");
        const double plain = reporter.Time("Plain/Update10000Behaviours");
        // Skipped unless both times are positive, so a case without a time prints no figure. A
        // pass of 20000 ns over 10000 behaviours prints as 2.00 ns.
        if (engine > 0 && plain > 0)
            std::printf("per behaviour: engine %.2f ns, plain virtual call %.2f ns\n", engine / kBehaviourCount, plain / kBehaviourCount);
    });
}
