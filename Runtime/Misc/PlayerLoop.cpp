#include "Runtime/Misc/PlayerLoop.h"

#include <array>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/FrameCode.h"

namespace
{
PlayerLoopCallbackSlots s_Slots;
// For each slot of s_Slots, the first slot at or after it that holds a callback
// (kPlayerLoopSystemCount when none does); the entry past the last slot stays at that
// count. Kept by every change of the table, so a run walks only its filled slots.
using NextFilledSlots = std::array<uint8_t, kPlayerLoopSystemCount + 1>;
static_assert(kPlayerLoopSystemCount <= 255, "slot indices are kept in bytes");
constexpr NextFilledSlots AllSlotsEmpty()
{
    NextFilledSlots next{};
    next.fill(uint8_t(kPlayerLoopSystemCount));
    return next;
}
constinit NextFilledSlots s_NextFilled = AllSlotsEmpty();
PlayerLoopScriptTypes s_ScriptTypes;
PlayerLoopScriptInvoker s_ScriptInvoker = nullptr;
bool (*s_FixedConditionOverride)() = nullptr;

dynamic_array<NativePlayerLoopSystem>* s_DefaultLoop = nullptr;
dynamic_array<NativePlayerLoopSystem>* s_Buffers[2] = {nullptr, nullptr};
int s_BufferIndex = 0;
NativePlayerLoopSystem* s_Current = nullptr;
NativePlayerLoopSystem* s_Pending = nullptr;
bool s_InPlayerLoop = false;
bool s_ResetRegistered = false;

dynamic_array<NativePlayerLoopSystem>& DefaultLoop()
{
    if (s_DefaultLoop == nullptr)
        s_DefaultLoop = NuvroNew<dynamic_array<NativePlayerLoopSystem>>(kMemDynamicArray, kMemDynamicArray);
    return *s_DefaultLoop;
}

dynamic_array<NativePlayerLoopSystem>& Buffer(int index)
{
    if (s_Buffers[index] == nullptr)
        s_Buffers[index] = NuvroNew<dynamic_array<NativePlayerLoopSystem>>(kMemDynamicArray, kMemDynamicArray);
    return *s_Buffers[index];
}

void FreeBuffer(int index)
{
    if (s_Buffers[index] != nullptr)
    {
        s_Buffers[index]->clear();
        s_Buffers[index]->shrink_to_fit();
    }
}

bool HoldsNode(const dynamic_array<NativePlayerLoopSystem>* buffer, const NativePlayerLoopSystem* node)
{
    return buffer != nullptr && !buffer->empty() && node >= buffer->begin() && node < buffer->end();
}

// A buffer is freed only once the loop no longer runs from it.
void FreeBuffersNotHolding(const NativePlayerLoopSystem* running)
{
    for (int i = 0; i < 2; ++i)
        if (!HoldsNode(s_Buffers[i], running))
            FreeBuffer(i);
}

struct RecursionGuard
{
    RecursionGuard() { s_InPlayerLoop = true; }
    ~RecursionGuard() { s_InPlayerLoop = false; }
};

// A loop runs from steps compiled from its nodes, so that a frame does not walk the
// tree node by node: native systems that follow each other with their slots side by
// side make one run of slots, scanned for the filled ones; a script system keeps its
// node; a phase is followed by the steps of its body. The slots themselves are read
// when each system's turn comes, as the walk of the nodes would read them.
struct LoopStep
{
    enum Kind : uint8_t
    {
        kSlotRun,       // slots of a description's own
        kEngineSlotRun, // slots of the engine's table, walked from filled slot to filled slot
        kScriptSystem,
        kPhase,
    };
    Kind kind;
    uint32_t count; // the slots of a run, the steps of a phase's body
    const PlayerLoopCallback* slots;
    const NativePlayerLoopSystem* node; // a script system's
    bool (*loopCondition)();            // a phase's
};

// The steps of the running loop and the loop they were compiled from; an installed
// loop's nodes are never edited (a change posts a replacement), and every change of
// the arrays that hold them forgets the steps.
dynamic_array<LoopStep>* s_Steps = nullptr;
const NativePlayerLoopSystem* s_StepsCompiledFrom = nullptr;

void ForgetCompiledSteps()
{
    s_StepsCompiledFrom = nullptr;
}

bool IsEngineSlot(const PlayerLoopCallback* slot)
{
    // Compared as addresses: a description's slots may lie anywhere.
    const uintptr_t address = reinterpret_cast<uintptr_t>(slot);
    const uintptr_t first = reinterpret_cast<uintptr_t>(&s_Slots.callbacks[0]);
    return address >= first && address < reinterpret_cast<uintptr_t>(&s_Slots.callbacks[kPlayerLoopSystemCount]) &&
           (address - first) % sizeof(PlayerLoopCallback) == 0;
}

void CompilePhase(const NativePlayerLoopSystem* node, dynamic_array<LoopStep>& steps);

// The node's children in the order of a depth-first walk: a system with a function (or
// a script method) runs, and its own children, if any, follow as its siblings; a node
// with neither but with children is a nested phase. A phase without a loop condition
// runs its body once, so its body joins the steps around it (and its runs of slots
// theirs); one with a condition gets a phase step of its own. `openRun` is the run the
// next system's slot may extend.
void CompileBody(const NativePlayerLoopSystem* node, dynamic_array<LoopStep>& steps, size_t& openRun)
{
    uint64_t visited = 0;
    const NativePlayerLoopSystem* child = node + 1;
    while (visited < node->numSubSystems)
    {
        if (child->updateFunction != nullptr)
        {
            const LoopStep::Kind kind = IsEngineSlot(child->updateFunction) ? LoopStep::kEngineSlotRun : LoopStep::kSlotRun;
            if (openRun != SIZE_MAX && steps[openRun].kind == kind && steps[openRun].slots + steps[openRun].count == child->updateFunction)
                ++steps[openRun].count;
            else
            {
                openRun = steps.size();
                steps.push_back(LoopStep{kind, 1, child->updateFunction, nullptr, nullptr});
            }
        }
        else if (child->updateMethod != nullptr)
        {
            openRun = SIZE_MAX;
            steps.push_back(LoopStep{LoopStep::kScriptSystem, 0, nullptr, child, nullptr});
        }
        else if (child->numSubSystems != 0)
        {
            if (child->loopConditionFunction == nullptr)
                CompileBody(child, steps, openRun);
            else
            {
                // A run is never extended across a phase that repeats or is skipped.
                openRun = SIZE_MAX;
                CompilePhase(child, steps);
            }
            visited += child->numSubSystems;
            child += child->numSubSystems;
        }
        ++visited;
        ++child;
    }
}

// The node's loop condition as one phase step, followed by the steps of its body.
void CompilePhase(const NativePlayerLoopSystem* node, dynamic_array<LoopStep>& steps)
{
    const size_t phaseIndex = steps.size();
    steps.push_back(LoopStep{LoopStep::kPhase, 0, nullptr, nullptr, node->loopConditionFunction});
    size_t openRun = SIZE_MAX;
    CompileBody(node, steps, openRun);
    steps[phaseIndex].count = uint32_t(steps.size() - phaseIndex - 1);
}

// Calls the filled slots of a run in order. Empty slots are passed four at a time;
// a slot is read only once the callback before it has returned, so that a callback
// that fills or clears a later slot of the run is seen in this frame.
void RunSlots(const PlayerLoopCallback* slot, const PlayerLoopCallback* const end)
{
    for (;;)
    {
        while (end - slot >= 4 && ((slot[0] == nullptr) & (slot[1] == nullptr) & (slot[2] == nullptr) & (slot[3] == nullptr)))
            slot += 4;
        while (slot != end && *slot == nullptr)
            ++slot;
        if (slot == end)
            return;
        PlayerLoopCallback callback = *slot++;
        callback();
    }
}

// The same for slots first .. end - 1 of the engine's table, going from one filled slot
// to the next; the next one is looked up after each callback, which may fill or clear
// slots through SetPlayerLoopCallback. The indices are unsigned and pointer-wide, so that
// the walk does not widen them again after every call.
void RunEngineSlots(size_t first, const size_t end)
{
    for (;;)
    {
        first = s_NextFilled[first];
        if (first >= end)
            return;
        PlayerLoopCallback callback = s_Slots.callbacks[first++];
        callback();
    }
}

// The fixed-step phase's condition, asked every frame; the loop writes it out in place
// of a call through the phase's condition pointer.
[[gnu::always_inline]] inline bool FixedStepDue()
{
    if (s_FixedConditionOverride != nullptr)
        return s_FixedConditionOverride();
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}

// A phase without a condition runs once.
[[gnu::always_inline]] inline bool PhaseConditionHolds(bool (*condition)())
{
    if (condition == &FixedUpdateLoopCondition)
        return FixedStepDue();
    return condition == nullptr || condition();
}

void RunScriptSystem(const NativePlayerLoopSystem& node)
{
    if (s_ScriptInvoker == nullptr)
        return;
    ManagedTempMemScope scriptMemory;
    s_ScriptInvoker(node.updateDelegate.Resolve(), node.updateMethod);
}

// Runs a phase whose loop condition, if it has one, has just held: its body, then for a
// phase with a condition, the body again for as long as the condition holds. A nested
// phase's condition is asked before the call, so that a phase with nothing due this frame
// (the fixed-step phase, most frames) costs its condition and no call of its own. The
// rounds are written out where the loop's root runs, so that a frame makes no call for
// the root either; nested phases share one copy.
void RunNestedPhaseBody(const LoopStep* phase);

[[gnu::always_inline]] inline void RunPhaseBody(const LoopStep* phase)
{
    DebugAssert(phase->kind == LoopStep::kPhase);
    const LoopStep* const end = phase + 1 + phase->count;
    for (;;)
    {
        for (const LoopStep* step = phase + 1; step != end;)
        {
            switch (step->kind)
            {
                case LoopStep::kEngineSlotRun:
                {
                    const size_t first = size_t(step->slots - s_Slots.callbacks);
                    RunEngineSlots(first, first + step->count);
                    ++step;
                    break;
                }
                case LoopStep::kSlotRun:
                    RunSlots(step->slots, step->slots + step->count);
                    ++step;
                    break;
                case LoopStep::kScriptSystem:
                    RunScriptSystem(*step->node);
                    ++step;
                    break;
                case LoopStep::kPhase:
                    if (PhaseConditionHolds(step->loopCondition))
                        RunNestedPhaseBody(step);
                    step += 1 + step->count;
                    break;
            }
        }
        if (phase->loopCondition == nullptr || !PhaseConditionHolds(phase->loopCondition))
            return;
    }
}

NUVRO_FRAME_CODE [[gnu::noinline]] void RunNestedPhaseBody(const LoopStep* phase)
{
    RunPhaseBody(phase);
}

[[gnu::always_inline]] inline void RunPhase(const LoopStep* phase)
{
    if (PhaseConditionHolds(phase->loopCondition))
        RunPhaseBody(phase);
}
} // namespace

const PlayerLoopCallbackSlots& GetPlayerLoopCallbackSlots()
{
    return s_Slots;
}

void SetPlayerLoopCallback(PlayerLoopSystem system, PlayerLoopCallback callback)
{
    DebugAssert(system >= 0 && system < kPlayerLoopSystemCount);
    s_Slots.callbacks[system] = callback;
    // The slots after the filled one before this one, up to this one, lead to this slot
    // when it is filled and to the next filled one after it when it is not.
    const uint8_t next = callback != nullptr ? uint8_t(system) : s_NextFilled[system + 1];
    for (int i = system; i >= 0 && (i == system || s_Slots.callbacks[i] == nullptr); --i)
        s_NextFilled[i] = next;
}

void ClearPlayerLoopCallbackSlots()
{
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        s_Slots.types[i] = nullptr;
        s_Slots.callbacks[i] = nullptr;
    }
    s_NextFilled = AllSlotsEmpty();
}

void RestorePlayerLoopCallbackSlots(const PlayerLoopCallbackSlots& slots)
{
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        s_Slots.types[i] = slots.types[i];
        SetPlayerLoopCallback(PlayerLoopSystem(i), slots.callbacks[i]);
    }
}

void SetPlayerLoopScriptTypes(const PlayerLoopScriptTypes& types)
{
    s_ScriptTypes = types;
}

const PlayerLoopScriptTypes& GetPlayerLoopScriptTypes()
{
    return s_ScriptTypes;
}

void SetPlayerLoopScriptInvoker(PlayerLoopScriptInvoker invoker)
{
    s_ScriptInvoker = invoker;
}

void SetFixedUpdateLoopConditionOverride(bool (*condition)())
{
    s_FixedConditionOverride = condition;
}

NativePlayerLoopSystem::NativePlayerLoopSystem() : name(kMemString)
{
}

NativePlayerLoopSystem::~NativePlayerLoopSystem()
{
    ScriptObjectHandle::Release(updateDelegate);
}

NativePlayerLoopSystem::NativePlayerLoopSystem(const NativePlayerLoopSystem& other) : name(other.name, kMemString)
{
    *this = other;
}

NativePlayerLoopSystem& NativePlayerLoopSystem::operator=(const NativePlayerLoopSystem& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    numSubSystems = other.numSubSystems;
    type = other.type;
    ScriptObjectHandle::Release(updateDelegate);
    if (other.updateDelegate.HasTarget())
        ScriptObjectHandle::Acquire(updateDelegate, other.updateDelegate.Resolve(), other.updateDelegate.kind);
    updateMethod = other.updateMethod;
    updateFunction = other.updateFunction;
    loopConditionFunction = other.loopConditionFunction;
    return *this;
}

bool FixedUpdateLoopCondition()
{
    return FixedStepDue();
}

void BuildDefaultPlayerLoop()
{
    ForgetCompiledSteps();
    dynamic_array<NativePlayerLoopSystem>& loop = DefaultLoop();
    loop.clear();
    loop.resize_initialized(kPlayerLoopDefaultNodeCount, NativePlayerLoopSystem());

    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
        s_Slots.types[i] = s_ScriptTypes.systemType != nullptr ? s_ScriptTypes.systemType(i) : nullptr;

    size_t node = 0;
    loop[0].numSubSystems = 0;
    int system = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        NativePlayerLoopSystem& phaseNode = loop[++node];
        phaseNode.type = s_ScriptTypes.phaseType != nullptr ? s_ScriptTypes.phaseType(phase) : nullptr;
        phaseNode.numSubSystems = uint64_t(kPlayerLoopPhaseSystemCounts[phase]);
        if (phase == 2)
            phaseNode.loopConditionFunction = &FixedUpdateLoopCondition;
        for (int i = 0; i < kPlayerLoopPhaseSystemCounts[phase]; ++i, ++system)
        {
            NativePlayerLoopSystem& leaf = loop[++node];
            leaf.type = s_Slots.types[system];
            leaf.updateFunction = &s_Slots.callbacks[system];
        }
    }
    AssertMsg(node + 1 == loop.size(), "the default loop fills its array");
    loop[0].numSubSystems = node;
    s_Current = &loop[0];
    if (!s_ResetRegistered)
    {
        GetGlobalCallbacks().playerQuit.Register(&ResetPlayerLoopToDefault);
        s_ResetRegistered = true;
    }
}

void ExecutePlayerLoop(const NativePlayerLoopSystem* node)
{
    dynamic_array<LoopStep> steps(kMemTempAlloc);
    CompilePhase(node, steps);
    RunPhase(steps.data());
}

NUVRO_FRAME_CODE void PlayerLoop()
{
    if (s_InPlayerLoop)
    {
        LogRecord record;
        record.message = "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact Customer Support "
                         "with a sample project so that we can reproduce the problem and troubleshoot it.";
        record.file = "";
        record.line = 393;
        record.mode = kLogModeError;
        LogMessage(record);
        return;
    }
    RecursionGuard guard;
    SetPlayModeActiveThisFrame(IsPlayModeActive());
    // The default loop is built first, so that a replacement posted before the first
    // frame replaces it instead of being dropped by it.
    if (DefaultLoop().empty())
        BuildDefaultPlayerLoop();
    if (s_Pending != nullptr)
    {
        s_Current = s_Pending;
        s_Pending = nullptr;
        FreeBuffersNotHolding(s_Current);
    }
    if (s_StepsCompiledFrom != s_Current) [[unlikely]]
    {
        if (s_Steps == nullptr)
            s_Steps = NuvroNew<dynamic_array<LoopStep>>(kMemDynamicArray, kMemDynamicArray);
        s_Steps->clear();
        CompilePhase(s_Current, *s_Steps);
        s_StepsCompiledFrom = s_Current;
    }
    RunPhase(s_Steps->data());
}

void PostReplacementPlayerLoop(const NativePlayerLoopSystem* nodes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (nodes[i].numSubSystems >= count - i || (i == 0 && nodes[0].numSubSystems != count - 1))
        {
            ErrorString("The player loop description is malformed: a node's subsystem count runs past the end of the description.");
            return;
        }
    if (count == 0)
        return;
    int target = s_BufferIndex ^ 1;
    if (HoldsNode(s_Buffers[target], s_Current))
        target ^= 1;
    dynamic_array<NativePlayerLoopSystem>& buffer = Buffer(target);
    ForgetCompiledSteps();
    buffer.assign(nodes, nodes + count);
    s_BufferIndex = target;
    s_Pending = &buffer[0];
}

void ResetPlayerLoopToDefault()
{
    FreeBuffersNotHolding(s_InPlayerLoop ? s_Current : nullptr);
    s_Pending = DefaultLoop().empty() ? nullptr : &DefaultLoop()[0];
    if (s_Pending == nullptr && s_Current != nullptr && !HoldsNode(s_DefaultLoop, s_Current))
        s_Current = nullptr;
}

void CleanupPlayerLoop()
{
    ForgetCompiledSteps();
    NuvroDelete(s_Steps, kMemDynamicArray);
    s_Steps = nullptr;
    NuvroDelete(s_DefaultLoop, kMemDynamicArray);
    s_DefaultLoop = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        NuvroDelete(s_Buffers[i], kMemDynamicArray);
        s_Buffers[i] = nullptr;
    }
    s_BufferIndex = 0;
    s_Current = nullptr;
    s_Pending = nullptr;
    if (s_ResetRegistered)
    {
        GetGlobalCallbacks().playerQuit.Unregister(&ResetPlayerLoopToDefault);
        s_ResetRegistered = false;
    }
}

const dynamic_array<NativePlayerLoopSystem>& GetDefaultPlayerLoop()
{
    return DefaultLoop();
}

const NativePlayerLoopSystem* GetCurrentPlayerLoop()
{
    return s_Current;
}

const NativePlayerLoopSystem* GetPendingPlayerLoop()
{
    return s_Pending;
}

void ResetPlayerLoopFrameValues()
{
    player_loop_detail::s_FrameValues = PlayerLoopFrameValues();
}

namespace
{
struct EndOfFrameQueues
{
    AtomicQueue* queues[2] = {nullptr, nullptr};
    int current = 0;
};
EndOfFrameQueues* s_EndOfFrame = nullptr;
SpinLock s_EndOfFrameCreation;

[[gnu::noinline]] EndOfFrameQueues& CreateEndOfFrame()
{
    SpinLock::AutoLock lock(s_EndOfFrameCreation);
    if (s_EndOfFrame == nullptr)
    {
        EndOfFrameQueues* queues = NuvroNew<EndOfFrameQueues>(kMemThread);
        queues->queues[0] = AtomicQueue::Create(kMemThread);
        queues->queues[1] = AtomicQueue::Create(kMemThread);
        __atomic_store_n(&s_EndOfFrame, queues, __ATOMIC_RELEASE);
    }
    return *s_EndOfFrame;
}

// The queues once made are reached without a call; every frame's trigger asks for them.
inline EndOfFrameQueues& EndOfFrame()
{
    if (EndOfFrameQueues* queues = __atomic_load_n(&s_EndOfFrame, __ATOMIC_ACQUIRE)) [[likely]]
        return *queues;
    return CreateEndOfFrame();
}
} // namespace

void EndOfFrameCallbacks::Register(EndOfFrameCallback* callback, bool nextQueue)
{
    EndOfFrameQueues& queues = EndOfFrame();
    AtomicNode* node = AtomicQueue::AllocateNode(kMemThread);
    node->SetData(0, callback);
    const int current = __atomic_load_n(&queues.current, __ATOMIC_ACQUIRE);
    queues.queues[nextQueue ? 1 - current : current]->Enqueue(node);
}

namespace
{
// Out of line, so that a frame with nothing registered saves no registers.
[[gnu::noinline]] void RunEndOfFrameQueue(AtomicQueue* queue)
{
    while (AtomicNode* node = queue->Dequeue())
    {
        EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->GetData(0));
        AtomicQueue::FreeNode(node, kMemThread);
        callback->Invoke();
    }
}
} // namespace

NUVRO_FRAME_CODE void EndOfFrameCallbacks::Trigger()
{
    EndOfFrameQueues& queues = EndOfFrame();
    AtomicQueue* queue = queues.queues[queues.current];
    // A registration racing the trigger lands in this frame or a later one.
    if (!queue->IsEmpty())
        RunEndOfFrameQueue(queue);
    __atomic_store_n(&queues.current, 1 - queues.current, __ATOMIC_RELEASE);
}

void EndOfFrameCallbacks::Destroy()
{
    if (s_EndOfFrame == nullptr)
        return;
    Trigger();
    Trigger();
    AtomicQueue::Destroy(s_EndOfFrame->queues[0], kMemThread);
    AtomicQueue::Destroy(s_EndOfFrame->queues[1], kMemThread);
    NuvroDelete(s_EndOfFrame, kMemThread);
    s_EndOfFrame = nullptr;
}
