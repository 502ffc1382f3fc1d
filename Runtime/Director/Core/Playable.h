#pragma once
// Playable: the base of every node of a playable graph. A playable has inputs (each a
// weight, an input playable and the port of that playable it reads) and output ports
// (each holding the consumer it feeds), a local clock with speed, delay, duration and
// wrap mode, a play state, and optionally a script object whose callbacks the graph
// calls as it prepares, processes, starts, stops and destroys the tree.

#include <bit>
#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Director/Core/PlayableConnections.h"
#include "Runtime/Director/Core/PlayableFrameInfo.h"
#include "Runtime/Director/Core/PlayableHandles.h"
#include "Runtime/Logging/DebugAssert.h"

class Object;
class PlayableGraph;

enum PlayableFlags : uint32_t
{
    kPlayableDestroyed = 0x1,
    kPlayableTimeSet = 0x2,
    kPlayablePropagateSetTime = 0x4,
    kPlayableGraphStartSent = 0x8,
    kPlayableGraphStopSent = 0x10,
    kPlayableDone = 0x20,
    kPlayableNoSeek = 0x40,
    kPlayableConnectionsChanged = 0x80,
    kPlayableLooped = 0x100,
    kPlayableReachedHoldEnd = 0x200,
    kPlayablePassthrough = 0x400,
};

// Which of the prepare walk's per-playable steps a playable's class leaves as the base
// class defines them, so that the walk runs them without a virtual call. CreatePlayable
// sets them from the class it makes; a playable made otherwise has none and is called
// through its virtual functions.
enum PlayableWalkSteps : uint8_t
{
    kPlayableWalkBaseJobSafety = 0x1,
    kPlayableWalkBaseAdvanceTime = 0x2,
    // PrepareFrame is the base's: the script frame preparation when there may be one.
    kPlayableWalkBasePrepareFrame = 0x4,
    // PrepareFrame is one that does nothing (a class naming itself as NoPrepareFrameClass).
    kPlayableWalkNoPrepareFrame = 0x8,
};

// The native object an animation playable owns; its module destroys it.
struct PlayableNativeJob
{
    // Called once per prepared frame of a script playable that owns the job.
    void (*prepareFrame)(PlayableNativeJob* job, ScriptingObjectPtr scriptObject, float time) = nullptr;
};

class Playable
{
public:
    // A playable without a script object.
    explicit Playable(PlayableDataType dataType);
    // A script playable on an existing script object (held strongly).
    Playable(PlayableDataType dataType, ScriptingObjectPtr scriptObject);
    // A script playable on a new object of the class (no script constructor runs).
    Playable(PlayableDataType dataType, ScriptingClassPtr scriptClass);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // True when the playable has no script object, so it may be prepared in a job.
    virtual bool IsJobSafe() const { return m_ScriptCallbacksIndex == 0; }
    // Negative counts raise System.ArgumentException into the calling script.
    virtual void SetInputCount(int count);
    virtual void SetOutputCount(int count);
    virtual void SetInputWeight(int index, float weight);
    virtual float GetInputWeight(int index) const;
    virtual void PrepareData(const PlayableTraversalNode& node);
    virtual void PrepareFrame(const PlayableTraversalNode& node)
    {
        // Most playables of a large graph are native ones without a script object; the
        // walk that prepares them can see this check and skip the call.
        if (MayHaveScriptCallbacks())
            PrepareScriptFrame(node);
    }
    virtual void SetLeadTime(float seconds);
    virtual float GetLeadTime() const { return m_LeadTime; }
    virtual void SetTime(double time);
    virtual double GetTime() const { return m_Time; }
    virtual Object* GetAsset() const { return nullptr; }
    virtual void ProcessFrame(const PlayableTraversalNode& node);
    virtual ScriptingClassPtr GetPlayableType() const;
    bool IsOfType(ScriptingClassPtr klass) const { return klass == GetPlayableType(); }
    virtual void OnPlayerPause(bool paused) { (void)paused; }
    virtual void* GetDerivedData() { return nullptr; }
    virtual void OnPlayStateNotified(int32_t state) { (void)state; }
    virtual void OnDestroy();
    // Moves the local clock by deltaTime as the wrap mode says; a time set since the last
    // advance is kept for this one frame instead.
    virtual void AdvanceTime(double deltaTime)
    {
        const uint32_t kept = m_Flags & ~(kPlayableLooped | kPlayableReachedHoldEnd | kPlayableTimeSet | kPlayableNoSeek);
        if (HasFlag(kPlayableTimeSet))
        {
            m_Flags = kept;
            return;
        }
        m_Flags = kept | kPlayableNoSeek;
        m_PreviousTime = m_Time;
        if (m_WrapMode != kPlayableWrapNone)
        {
            AdvanceWrappedTime(deltaTime);
            return;
        }
        const double advanced = m_Time + deltaTime;
        if (advanced < m_Duration) [[likely]]
        {
            // Below the duration the difference is negative (never zero), so one compare
            // gives its magnitude's test.
            m_Time = advanced;
            if (advanced - m_Duration >= -1e-30)
                m_Flags |= kPlayableDone;
            return;
        }
        // The smaller, or the number where one is NaN, as fmin gives it.
        m_Time = m_Duration != m_Duration ? advanced : m_Duration;
        if (__builtin_fabs(m_Time - m_Duration) <= 1e-30)
            m_Flags |= kPlayableDone;
    }
    virtual bool SetInput(Playable* input, int port, int sourceOutputPort);
    virtual bool SetOutput(Playable* consumer, int port);
    virtual void ClearInput(int port);
    virtual void ClearOutput(int port);

    void Play();
    void Pause();
    int32_t GetPlayState() const { return m_Delay > 0 ? kPlayStateDelayed : m_PlayState; }
    HPlayable GetHandle();

    int GetInputCount() const
    {
        DebugAssertMsg(size_t(m_InputCount) == m_Connections->m_Inputs.size(), "a playable's input count differs from its input records");
        return m_InputCount;
    }
    int GetOutputCount() const { return int(m_Connections->m_Outputs.size()); }
    const PlayableInput& GetInputRecord(int index) const { return m_Connections->m_Inputs[index]; }
    Playable* GetInput(int index) const { return m_Connections->m_Inputs[index].playable; }
    Playable* GetOutput(int port) const { return m_Connections->m_Outputs[port]; }
    int GetConnectionsSizeClass() const { return m_Connections->m_SizeClass; }
    // Port of the first input fed by `input`, -1 when none.
    int FindInputPort(const Playable* input) const;

    double GetDelay() const { return m_Delay; }
    void SetDelay(double seconds) { m_Delay = seconds; }
    double GetPreviousTime() const { return m_PreviousTime; }
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }
    int32_t GetStoredPlayState() const { return m_PlayState; }
    void SetStoredPlayState(int32_t state) { m_PlayState = state; }
    PlayableWrapMode GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(PlayableWrapMode mode) { m_WrapMode = mode; }
    PlayableDataType GetDataType() const { return m_DataType; }
    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }
    bool IsMarkedDestroyed() const { return HasFlag(kPlayableDestroyed); }
    uint64_t GetLastPreparedFrame() const { return m_LastPreparedFrame; }
    void SetLastPreparedFrame(uint64_t frameId) { m_LastPreparedFrame = frameId; }
    int8_t GetLastNotifiedEffectiveState() const { return m_LastNotified.effectiveState; }
    int8_t GetLastNotifiedState() const { return m_LastNotified.state; }
    void SetLastNotified(int8_t effectiveState, int8_t state) { m_LastNotified = {effectiveState, state}; }
    // Whether both the effective and the notified state of the last notification were
    // `state`; the two bytes are compared as one.
    bool WasLastNotifiedOf(int32_t state) const
    {
        const uint16_t both = uint16_t(uint8_t(state) * 0x0101u);
        return state == int8_t(state) && std::bit_cast<uint16_t>(m_LastNotified) == both;
    }
    PlayableGraph* GetGraph() const { return m_Graph; }
    void SetGraph(PlayableGraph* graph) { m_Graph = graph; }
    PlayableNativeJob* GetNativeJob() const { return m_NativeJob; }
    void SetNativeJob(PlayableNativeJob* job) { m_NativeJob = job; }
    int32_t GetSubclassTag() const { return m_SubclassTag; }
    void SetSubclassTag(int32_t tag) { m_SubclassTag = tag; }
    uint8_t GetWalkSteps() const { return m_WalkSteps; }
    void SetWalkSteps(uint8_t steps) { m_WalkSteps = steps; }
    void* GetDescriptor() const { return m_Descriptor; }
    void SetDescriptor(void* descriptor) { m_Descriptor = descriptor; }

    // Script side.
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.Resolve(); }
    bool HasScriptObject() const { return m_ScriptObject.HasTarget(); }
    int16_t GetScriptCallbacksIndex() const { return m_ScriptCallbacksIndex; }
    // False when no callback can be found: no class record looked up yet and no script
    // object to look one up for (the record's own rule for resolving to null).
    bool MayHaveScriptCallbacks() const
    {
        DebugAssertMsg(m_MayHaveScriptCallbacks == ComputeMayHaveScriptCallbacks(), "a playable's script callback state is stale");
        return m_MayHaveScriptCallbacks;
    }
    // Recomputes the index when it is 0 and a script object is held.
    int16_t RefreshScriptCallbacksIndex();
    void ReleaseScriptObject();

    // The callbacks of the play-state notification and of graph start and stop; they
    // update the start and stop flags also when the class has no callbacks.
    void SendGraphStart();
    void SendGraphStop();
    void SendPlayStateCallback(int32_t state, const PlayableTraversalNode& node);
    void SendPlayableDestroy();

protected:
    // The script method at that position of the class's callback record, or null.
    ScriptingMethodPtr FindCallback(int slot);
    void InvokeFrameCallback(int slot, const PlayableTraversalNode& node, bool useLocalDelta, ScriptingObjectPtr playerData);

private:
    bool ComputeMayHaveScriptCallbacks() const
    {
        return m_ScriptCallbacksIndex != 0 || m_ScriptObject.kind == ScriptObjectHandle::kStrong || m_ScriptObject.handle != ScriptObjectHandle::kNoHandle;
    }
    // The native job's and the script's frame preparation.
    void PrepareScriptFrame(const PlayableTraversalNode& node);
    // AdvanceTime's step for the loop and hold modes, once the flags are settled.
    void AdvanceWrappedTime(double deltaTime);
    void TakeScriptObject(ScriptingObjectPtr object);
    void GrowInputsForAppend();

    // What the prepare pass reads of every playable each frame comes first, in the 70 bytes
    // after the virtual table pointer (up to m_WalkSteps), so that a playable at any 16-byte
    // place spans two cache lines of them: it walks thousands of playables per frame. The
    // walk of a leaf whose class keeps the base steps reads nothing else of it, not even
    // the virtual table pointer.
    uint64_t m_LastPreparedFrame = ~uint64_t(0);
    double m_Delay = 0;
    double m_Time = 0;
    double m_PreviousTime = 0;
    double m_Duration = 1.7976931348623157e308;
    double m_Speed = 1.0;
    uint32_t m_Flags = kPlayableConnectionsChanged;
    int32_t m_PlayState = kPlayStatePlaying;
    PlayableWrapMode m_WrapMode = kPlayableWrapNone;
    int16_t m_ScriptCallbacksIndex = 0;
    struct NotifiedStates
    {
        int8_t effectiveState;
        int8_t state;
    };
    NotifiedStates m_LastNotified = {-1, -1};
    // The size of m_Connections's inputs, kept here so that a walk learns a playable has no
    // inputs from the line it has already read instead of loading the record.
    int32_t m_InputCount = 0;
    // ComputeMayHaveScriptCallbacks's answer, set wherever the script object or the callback
    // index changes, so that the walk need not read the script object's record.
    bool m_MayHaveScriptCallbacks = false;
    // PlayableWalkSteps, read by the walk from the line that holds the clock.
    uint8_t m_WalkSteps = 0;
    PlayableConnections* m_Connections;
    ScriptObjectHandle m_ScriptObject;
    float m_LeadTime = 0;
    PlayableDataType m_DataType;
    PlayableNativeJob* m_NativeJob = nullptr;
    HandleNode* m_HandleNode = nullptr;
    void* m_Descriptor = nullptr;
    PlayableGraph* m_Graph = nullptr;
    int32_t m_SubclassTag = 0;

public:
    ListNode<Playable> m_ListNode;
};

// The walk steps a playable of exactly class T takes from the base class. A member
// pointer's class is the one that declares the function last, so an override anywhere
// between Playable and T gives another type.
template<typename T>
constexpr uint8_t PlayableWalkStepsOf()
{
    static_assert(std::is_base_of_v<Playable, T>);
    uint8_t steps = 0;
    if constexpr (std::is_same_v<decltype(&T::IsJobSafe), bool (Playable::*)() const>)
        steps |= kPlayableWalkBaseJobSafety;
    if constexpr (std::is_same_v<decltype(&T::AdvanceTime), void (Playable::*)(double)>)
        steps |= kPlayableWalkBaseAdvanceTime;
    if constexpr (std::is_same_v<decltype(&T::PrepareFrame), void (Playable::*)(const PlayableTraversalNode&)>)
        steps |= kPlayableWalkBasePrepareFrame;
    else if constexpr (requires { typename T::NoPrepareFrameClass; })
    {
        if constexpr (std::is_same_v<decltype(&T::PrepareFrame), void (T::NoPrepareFrameClass::*)(const PlayableTraversalNode&)>)
            steps |= kPlayableWalkNoPrepareFrame;
    }
    return steps;
}

// Releases a playable's native job; the animation module installs the function, and
// without it the job is left alone.
typedef void (*PlayableNativeJobReleaser)(PlayableNativeJob** job);
void SetPlayableNativeJobReleaser(PlayableNativeJobReleaser releaser);
