#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/ManagedTempMemScope.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
PlayerLoopCallbackSlots s_Slots;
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

bool s_PlayModeActiveThisFrame = false;
bool s_PlayerRenderingEnabled = true;
bool s_PresentPending = true;
bool s_FrameRendered = true;
int s_TargetFrameRate = -1;
int s_PlayerPauseState = 0;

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
} // namespace

PlayerLoopCallbackSlots& GetPlayerLoopCallbackSlots()
{
    return s_Slots;
}

void SetPlayerLoopCallback(PlayerLoopSystem system, PlayerLoopCallback callback)
{
    s_Slots.callbacks[system] = callback;
}

void ClearPlayerLoopCallbackSlots()
{
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        s_Slots.types[i] = nullptr;
        s_Slots.callbacks[i] = nullptr;
    }
}

CallbackList<>& GetFrameStartedHooks()
{
    static CallbackList<> hooks;
    return hooks;
}

CallbackList<>& GetFrameCompletedHooks()
{
    static CallbackList<> hooks;
    return hooks;
}

CallbackList<>& GetFramePostPresentHooks()
{
    static CallbackList<> hooks;
    return hooks;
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
    if (s_FixedConditionOverride != nullptr)
        return s_FixedConditionOverride();
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}

void BuildDefaultPlayerLoop()
{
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

void ExecutePlayerLoop(NativePlayerLoopSystem* node)
{
    for (;;)
    {
        if (node->loopConditionFunction != nullptr && !node->loopConditionFunction())
            return;
        uint64_t visited = 0;
        NativePlayerLoopSystem* child = node + 1;
        while (visited < node->numSubSystems)
        {
            if (child->updateFunction != nullptr)
            {
                if (PlayerLoopCallback callback = *child->updateFunction)
                    callback();
            }
            else if (child->updateMethod != nullptr)
            {
                if (s_ScriptInvoker != nullptr)
                {
                    ManagedTempMemScope scriptMemory;
                    s_ScriptInvoker(child->updateDelegate.Resolve(), child->updateMethod);
                }
            }
            else if (child->numSubSystems != 0)
            {
                ExecutePlayerLoop(child);
                visited += child->numSubSystems;
                child += child->numSubSystems;
            }
            ++visited;
            ++child;
        }
        if (node->loopConditionFunction == nullptr)
            return;
    }
}

void PlayerLoop()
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
    s_PlayModeActiveThisFrame = IsPlayModeActive();
    if (s_Pending != nullptr)
    {
        s_Current = s_Pending;
        s_Pending = nullptr;
        FreeBuffersNotHolding(s_Current);
    }
    if (DefaultLoop().empty())
        BuildDefaultPlayerLoop();
    ExecutePlayerLoop(s_Current);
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

NativePlayerLoopSystem* GetCurrentPlayerLoop()
{
    return s_Current;
}

NativePlayerLoopSystem* GetPendingPlayerLoop()
{
    return s_Pending;
}

bool IsPlayModeActiveThisFrame() { return s_PlayModeActiveThisFrame; }
void SetPlayModeActiveThisFrame(bool value) { s_PlayModeActiveThisFrame = value; }
bool IsPlayerRenderingEnabled() { return s_PlayerRenderingEnabled; }
void SetPlayerRenderingEnabled(bool value) { s_PlayerRenderingEnabled = value; }
bool IsPresentPending() { return s_PresentPending; }
void SetPresentPending(bool value) { s_PresentPending = value; }
bool IsFrameRendered() { return s_FrameRendered; }
void SetFrameRendered(bool value) { s_FrameRendered = value; }
int GetTargetFrameRateValue() { return s_TargetFrameRate; }
void SetTargetFrameRateValue(int value) { s_TargetFrameRate = value; }
int GetPlayerPauseState() { return s_PlayerPauseState; }
void SetPlayerPauseState(int value) { s_PlayerPauseState = value; }

void ResetPlayerLoopFrameValues()
{
    s_PlayModeActiveThisFrame = false;
    s_PlayerRenderingEnabled = true;
    s_PresentPending = true;
    s_FrameRendered = true;
    s_TargetFrameRate = -1;
    s_PlayerPauseState = 0;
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

EndOfFrameQueues& EndOfFrame()
{
    if (__atomic_load_n(&s_EndOfFrame, __ATOMIC_ACQUIRE) == nullptr)
    {
        SpinLock::AutoLock lock(s_EndOfFrameCreation);
        if (s_EndOfFrame == nullptr)
        {
            EndOfFrameQueues* queues = NuvroNew<EndOfFrameQueues>(kMemThread);
            queues->queues[0] = AtomicQueue::Create(kMemThread);
            queues->queues[1] = AtomicQueue::Create(kMemThread);
            __atomic_store_n(&s_EndOfFrame, queues, __ATOMIC_RELEASE);
        }
    }
    return *s_EndOfFrame;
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

void EndOfFrameCallbacks::Trigger()
{
    EndOfFrameQueues& queues = EndOfFrame();
    AtomicQueue* queue = queues.queues[queues.current];
    while (AtomicNode* node = queue->Dequeue())
    {
        EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->GetData(0));
        AtomicQueue::FreeNode(node, kMemThread);
        callback->Invoke();
    }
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
