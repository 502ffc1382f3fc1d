/*
 * Implements the local state of a graph node: its clock, play state, connections and link to a
 * script object. Each connection is stored on both sides, as an input record in the consumer and
 * an output slot in the source, and every method here edits only its own side, so a caller must
 * pair SetInput with SetOutput and ClearInput with ClearOutput. Connection records and handle
 * nodes are borrowed from the graph manager and go back to it. OnDestroy sends the last script
 * callback and lets go of the script object, and the destructor returns what is left.
 */
#include "Runtime/Director/Core/Playable.h"

#include <cmath>

#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PlayableNativeJobReleaser s_NativeJobReleaser = nullptr;
}

void SetPlayableNativeJobReleaser(PlayableNativeJobReleaser releaser)
{
    s_NativeJobReleaser = releaser;
}

// A paused parent pauses its child, except that a delayed child stays delayed. A playing parent
// lets the child's own state through, and a delayed parent makes the child delayed whatever its
// own state is.
int32_t EffectivePlayState(int32_t parentState, const Playable& child)
{
    const int32_t own = child.GetPlayState();
    if (parentState == kPlayStatePaused)
        return own == kPlayStateDelayed ? kPlayStateDelayed : kPlayStatePaused;
    if (parentState == kPlayStatePlaying)
        return own;
    return parentState;
}

// Starts in the smallest size class with no inputs and one unconnected output port.
Playable::Playable(PlayableDataType dataType) : m_Connections(GetPlayableGraphManager().GetConnectionPools().Take(0)), m_DataType(dataType)
{
    m_ListNode.SetData(this);
    m_Connections->m_Outputs.push_back(nullptr);
}

Playable::Playable(PlayableDataType dataType, ScriptingObjectPtr scriptObject) : Playable(dataType)
{
    TakeScriptObject(scriptObject);
}

Playable::Playable(PlayableDataType dataType, ScriptingClassPtr scriptClass) : Playable(dataType)
{
    if (scriptClass != nullptr)
        TakeScriptObject(Scripting::NewObject(scriptClass));
}

Playable::~Playable()
{
    PlayableGraphManager& manager = GetPlayableGraphManager();
    manager.GetConnectionPools().Give(m_Connections);
    m_Connections = nullptr;
    if (m_HandleNode != nullptr)
        manager.ReleaseHandleNode(kHandleNodePlayable, m_HandleNode);
    m_HandleNode = nullptr;
    ScriptObjectHandle::Release(m_ScriptObject);
}

// The handle and the index are set before the flag, because ComputeMayHaveScriptCallbacks reads
// both.
void Playable::TakeScriptObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptObjectHandle::Acquire(m_ScriptObject, object, ScriptObjectHandle::kStrong);
    m_ScriptCallbacksIndex = GetPlayableGraphManager().GetScriptCallbacksIndex(Scripting::GetObjectClass(object));
    m_MayHaveScriptCallbacks = ComputeMayHaveScriptCallbacks();
}

void Playable::ReleaseScriptObject()
{
    ScriptObjectHandle::Release(m_ScriptObject);
    m_ScriptCallbacksIndex = 0;
    m_MayHaveScriptCallbacks = ComputeMayHaveScriptCallbacks();
}

// Index 0 means that no class record has been looked up. The lookup is then tried on each call
// until it yields another value; after that the stored index is returned directly.
int16_t Playable::RefreshScriptCallbacksIndex()
{
    if (m_ScriptCallbacksIndex == 0)
    {
        if (ScriptingObjectPtr object = GetScriptObject())
            m_ScriptCallbacksIndex = GetPlayableGraphManager().GetScriptCallbacksIndex(Scripting::GetObjectClass(object));
        m_MayHaveScriptCallbacks = ComputeMayHaveScriptCallbacks();
    }
    return m_ScriptCallbacksIndex;
}

// Shrinking drops the records at the end, and growing adds unconnected ones. m_InputCount must
// follow every change of the vector's size, since walks read it in place of the record.
void Playable::SetInputCount(int count)
{
    if (count < 0)
        Scripting::RaiseArgumentException("Playable Input Count cannot be a negative number.");
    PlayableInput empty;
    m_Connections->m_Inputs.resize_initialized(size_t(count), empty);
    m_InputCount = int32_t(m_Connections->m_Inputs.size());
}

void Playable::SetOutputCount(int count)
{
    if (count < 0)
        Scripting::RaiseArgumentException("Playable Output Count cannot be a negative number.");
    m_Connections->m_Outputs.resize_initialized(size_t(count), nullptr);
}

// Negative weights are ignored without a message, so the -1 that GetInputWeight returns for a bad
// index cannot be mistaken for a weight stored here.
void Playable::SetInputWeight(int index, float weight)
{
    if (weight < 0 || index < 0 || index >= GetInputCount())
        return;
    m_Connections->m_Inputs[index].weight = weight;
}

float Playable::GetInputWeight(int index) const
{
    if (index < 0 || index >= GetInputCount())
        return -1.0f;
    return m_Connections->m_Inputs[index].weight;
}

// The lowest port wins when one playable feeds several inputs. Passing null finds the first
// unconnected input.
int Playable::FindInputPort(const Playable* input) const
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (m_Connections->m_Inputs[i].playable == input)
            return i;
    }
    return -1;
}

void Playable::PrepareData(const PlayableTraversalNode& node)
{
    if (MayHaveScriptCallbacks())
        InvokeFrameCallback(kScriptCallbackPrepareData, node, true, nullptr);
}

// The native job goes before the script's callback, and only once a callback index has been found.
void Playable::PrepareScriptFrame(const PlayableTraversalNode& node)
{
    if (m_ScriptCallbacksIndex != 0 && m_NativeJob != nullptr && m_NativeJob->prepareFrame != nullptr)
        m_NativeJob->prepareFrame(m_NativeJob, GetScriptObject(), float(m_Time));
    InvokeFrameCallback(kScriptCallbackPrepareFrame, node, true, nullptr);
}

// Unlike the two prepare callbacks, this one does not ask for the local delta, and it passes on
// the player data, so the node needs a valid frameInfo.
void Playable::ProcessFrame(const PlayableTraversalNode& node)
{
    if (MayHaveScriptCallbacks())
        InvokeFrameCallback(kScriptCallbackProcessFrame, node, false, node.frameInfo->playerData);
}

// A value of -0.5 logs the warning and stores 0.
void Playable::SetLeadTime(float seconds)
{
    if (seconds < 0)
        WarningString(FormatString("Can't set a negative lead time (%.2f), value clamped to 0.0f.", seconds).c_str());
    m_LeadTime = seconds > 0 ? seconds : 0.0f;
}

void Playable::SetTime(double time)
{
    // Only the first set since the last advance saves the old time. At time 2, SetTime(5) followed
    // by SetTime(7) leaves a previous time of 2 and a time of 7.
    if (!HasFlag(kPlayableTimeSet))
        m_PreviousTime = m_Time;
    m_Time = time;
    m_Flags |= kPlayableTimeSet;
    if (HasFlag(kPlayablePropagateSetTime))
    {
        // An input passes the time further down only if it carries the propagate flag itself.
        for (int i = 0; i < GetInputCount(); ++i)
        {
            if (Playable* input = GetInput(i))
                input->SetTime(time);
        }
    }
}

ScriptingClassPtr Playable::GetPlayableType() const
{
    if (ScriptingObjectPtr object = GetScriptObject())
        return Scripting::GetObjectClass(object);
    return GetPlayableGraphManager().GetPlayableScriptClass();
}

void Playable::AdvanceWrappedTime(double deltaTime)
{
    double t = m_Time + deltaTime;
    if (m_WrapMode == kPlayableWrapLoop)
    {
        // With a duration of 4, a time of 3.5 and a delta of 1, t becomes 4.5 and wraps to 0.5. A
        // duration of nearly zero gives 0, because fmod by zero would give NaN.
        if (t >= m_Duration)
            t = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(t, m_Duration);
        // Equality counts as well, since a step of one whole duration ends where it began: with a
        // duration of 4, time 1 plus 4 wraps back to 1.
        if (t <= m_Time)
            m_Flags |= kPlayableLooped;
    }
    else if (t > m_Duration)
    {
        t = m_Duration;
    }
    // The exact comparison holds because the clamp above assigns the duration itself.
    if (m_WrapMode == kPlayableWrapHold && t == m_Duration)
        m_Flags |= kPlayableReachedHoldEnd;
    m_Time = t;
}

// The delay must be cleared too, as GetPlayState reports a delayed state while it is above zero.
// Pause does the same.
void Playable::Play()
{
    m_PlayState = kPlayStatePlaying;
    m_Delay = 0;
}

void Playable::Pause()
{
    m_PlayState = kPlayStatePaused;
    m_Delay = 0;
}

// The handle node is taken on the first request, so playables that nobody refers to by handle need
// none.
HPlayable Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetPlayableGraphManager().TakeHandleNode(kHandleNodePlayable, this);
    return HPlayable{m_HandleNode, m_HandleNode->m_Version};
}

void Playable::GrowInputsForAppend()
{
    PlayableConnections* current = m_Connections;
    // Moves up a class as soon as the append would fill the record: with a capacity of 8, the
    // eighth input triggers the move. In the largest class the vector is left to grow by itself.
    if (current->m_Inputs.size() + 1 < PlayableConnectionPools::CapacityOf(current->m_SizeClass) ||
        current->m_SizeClass == PlayableConnectionPools::kLargestSizeClass)
        return;
    PlayableConnectionPools& pools = GetPlayableGraphManager().GetConnectionPools();
    PlayableConnections* next = pools.Take(current->m_SizeClass + 1);
    next->m_Inputs.assign(current->m_Inputs.begin(), current->m_Inputs.end());
    next->m_Outputs.assign(current->m_Outputs.begin(), current->m_Outputs.end());
    // The old record is given back only after its contents are copied and m_Connections points to
    // the new one.
    m_Connections = next;
    pools.Give(current);
}

// Port -1 appends an input of weight 1, while an existing port gets a new source and keeps its
// weight. A source port of -1 means port 0.
bool Playable::SetInput(Playable* input, int port, int sourceOutputPort)
{
    if (sourceOutputPort == -1)
        sourceOutputPort = 0;
    if (port == -1)
    {
        GrowInputsForAppend();
        m_Connections->m_Inputs.push_back(PlayableInput{1.0f, input, sourceOutputPort});
        m_InputCount = int32_t(m_Connections->m_Inputs.size());
    }
    else
    {
        if (port < 0 || port >= GetInputCount())
            return false;
        PlayableInput& record = m_Connections->m_Inputs[port];
        record.playable = input;
        record.sourceOutputPort = sourceOutputPort;
    }
    m_Flags |= kPlayableConnectionsChanged;
    return true;
}

bool Playable::SetOutput(Playable* consumer, int port)
{
    if (port == -1)
        port = 0;
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    // An output feeds one consumer at a time, so even reconnecting the same consumer needs a
    // ClearOutput first.
    if (m_Connections->m_Outputs[port] != nullptr)
    {
        ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", port).c_str());
        return false;
    }
    m_Connections->m_Outputs[port] = consumer;
    m_Flags |= kPlayableConnectionsChanged;
    return true;
}

void Playable::ClearInput(int port)
{
    if (port < 0 || port >= GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", port).c_str());
        return;
    }
    // The weight returns to 1 along with the disconnection, so the next playable on this port does
    // not inherit the old one.
    m_Connections->m_Inputs[port] = PlayableInput{1.0f, nullptr, -1};
    m_Flags |= kPlayableConnectionsChanged;
}

void Playable::ClearOutput(int port)
{
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid output (%d)", port).c_str());
        return;
    }
    m_Connections->m_Outputs[port] = nullptr;
    m_Flags |= kPlayableConnectionsChanged;
}

// The destroy callback goes first, while the script object and the native job still exist.
void Playable::OnDestroy()
{
    SendPlayableDestroy();
    if (m_NativeJob != nullptr && s_NativeJobReleaser != nullptr)
        s_NativeJobReleaser(&m_NativeJob);
    if (HasScriptObject())
    {
        ReleaseScriptObject();
        if (m_HandleNode != nullptr)
        {
            GetPlayableGraphManager().ReleaseHandleNode(kHandleNodePlayable, m_HandleNode);
            // Nulling the pointer keeps the destructor from releasing the node a second time. A
            // playable without a script object keeps its node until the destructor runs.
            m_HandleNode = nullptr;
        }
    }
}
