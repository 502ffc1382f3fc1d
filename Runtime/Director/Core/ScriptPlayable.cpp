// Script playables: the per-class records of callback methods, the calls of those
// callbacks from the graph's passes, the script-output processor, notification
// delivery to receivers, and script field binding.

#include "Runtime/Director/Core/ScriptPlayable.h"

#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Director/Core/PlayableTraversal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The names in the order they are looked up, with the record slot of each.
const struct
{
    const char* name;
    ScriptPlayableCallback slot;
} kCallbackLookup[kScriptCallbackCount] = {
    {"PrepareData", kScriptCallbackPrepareData},
    {"PrepareFrame", kScriptCallbackPrepareFrame},
    {"ProcessFrame", kScriptCallbackProcessFrame},
    {"OnPlayableCreate", kScriptCallbackOnPlayableCreate},
    {"OnPlayableDestroy", kScriptCallbackOnPlayableDestroy},
    {"OnBehaviourDelay", kScriptCallbackOnBehaviourDelay},
    {"OnBehaviourPlay", kScriptCallbackOnBehaviourPlay},
    {"OnBehaviourPause", kScriptCallbackOnBehaviourPause},
    {"OnGraphStart", kScriptCallbackOnGraphStart},
    {"OnGraphStop", kScriptCallbackOnGraphStop},
};

// Record positions are stored shifted by two bits in a signed 16-bit index.
constexpr size_t kMaxCallbackRecords = 0x7FFF >> 2;
// Fields of a nested struct report offsets that count this header, so BindScriptField takes it off
// again from the second part of a path on.
constexpr int kScriptObjectHeaderSize = 16;

// Walks from klass towards the root and leaves out stop and everything above it, so the most
// derived declaration wins. Matching is by name alone; parameters are not looked at. A null stop
// searches the whole chain, as the OnNotify lookup does.
ScriptingMethodPtr FindMethodInClasses(ScriptingClassPtr klass, ScriptingClassPtr stop, const char* name)
{
    dynamic_array<ScriptingMethodPtr> methods(kMemTempAlloc);
    for (ScriptingClassPtr current = klass; current != nullptr && current != stop; current = Scripting::GetClassParent(current))
    {
        methods.clear();
        Scripting::GetClassMethods(current, methods);
        for (ScriptingMethodPtr method : methods)
        {
            if (std::strcmp(Scripting::GetMethodName(method), name) == 0)
                return method;
        }
    }
    return nullptr;
}

struct ProcessVisitor
{
    PlayableTraversalState state;

    bool Visit(PlayableTraversalNode& node)
    {
        // A node under a parent's delay, or one that is not playing, is turned away before
        // ProcessFrame, so its script sees nothing of this pass.
        if (node.frameInfo->effectiveParentDelay > 0 || node.playable->GetPlayState() != kPlayStatePlaying)
            return false;
        node.playable->ProcessFrame(node);
        return true;
    }
};
} // namespace

// Callback records.

int16_t PlayableGraphManager::GetScriptCallbacksIndex(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    auto found = m_CallbackIndices.find(klass);
    if (found != m_CallbackIndices.end())
        return found->second;

    // Ends on the behaviour base, or on the topmost class when the chain never meets that base.
    // The search leaves that class out, so asking for the behaviour base itself gives -1: klass
    // equals stop and there is nothing to search.
    ScriptingClassPtr stop = klass;
    for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetClassParent(current))
    {
        stop = current;
        if (current == m_ScriptClasses.playableBehaviour)
            break;
    }
    // Generic and constructed classes give way to their nearest plain parent, so the constructed
    // forms of one generic class share a key and a record instead of using up one each.
    ScriptingClassPtr key = klass;
    while (key != stop && (Scripting::ClassIsGeneric(key) || Scripting::ClassIsInflated(key)))
        key = Scripting::GetClassParent(key);
    // Results are stored under the key, not under klass, so a class that was skipped upwards finds
    // its earlier result only here.
    found = m_CallbackIndices.find(key);
    if (found != m_CallbackIndices.end())
        return found->second;

    ScriptPlayableCallbacks record;
    bool any = false;
    for (const auto& entry : kCallbackLookup)
    {
        record.methods[entry.slot] = FindMethodInClasses(key, stop, entry.name);
        any = any || record.methods[entry.slot] != nullptr;
    }
    if (!any)
    {
        // Storing the -1 spares later requests for this class another search for all ten names.
        m_CallbackIndices[key] = -1;
        return -1;
    }
    // With 8191 records in place the next index would be 8192 << 2 = 32768, one more than int16_t
    // holds. The class goes without callbacks instead of getting a negative index.
    if (m_CallbackRecords.size() >= kMaxCallbackRecords)
    {
        ErrorString(FormatString("Too many script playable classes: %s gets no playable callbacks.", Scripting::GetClassName(key)).c_str());
        m_CallbackIndices[key] = -1;
        return -1;
    }
    m_CallbackRecords.push_back(record);
    // The size is read after the push, so records count from one and no valid index is 0. The
    // first record of generation 0 gets 1 << 2 = 4; the second of generation 1 gets 2 << 2 | 1 =
    // 9.
    const int16_t index = int16_t(m_CallbackGeneration | int(m_CallbackRecords.size() << 2));
    m_CallbackIndices[key] = index;
    return index;
}

// Gives a record for whatever index comes in: zero, negative, from another generation or past the
// end all yield the empty record, so callers may read a slot without checking first.
const ScriptPlayableCallbacks& PlayableGraphManager::GetScriptCallbacks(int16_t index) const
{
    if (index > 0 && (index & 3) == m_CallbackGeneration)
    {
        // Undoes the count from one: index 9 gives 9 >> 2 = 2, less one is position 1.
        const size_t position = size_t(index >> 2) - 1;
        if (position < m_CallbackRecords.size())
            return m_CallbackRecords[position];
    }
    return m_EmptyCallbacks;
}

void PlayableGraphManager::ClearScriptCallbackCache()
{
    m_CallbackIndices.clear();
    m_CallbackRecords.clear();
    // Records fill up again from position 0, so without a new generation an index of 4 taken
    // earlier would name whichever class registers first. The counter cycles through 0 to 3 to fit
    // the two low bits.
    m_CallbackGeneration = (m_CallbackGeneration + 1) & 3;
}

// Calls on a playable's script object.

ScriptingMethodPtr Playable::FindCallback(int slot)
{
    // The refresh must come before m_ScriptCallbacksIndex is read. Both 0, for a playable without
    // a script object, and -1, for a class without callbacks, end here.
    if (RefreshScriptCallbacksIndex() <= 0)
        return nullptr;
    return GetPlayableGraphManager().GetScriptCallbacks(m_ScriptCallbacksIndex).methods[slot];
}

// Copies the traversal's frame info into the script layout and passes it with the handle. A class
// that lacks the callback returns before any of that is built.
void Playable::InvokeFrameCallback(int slot, const PlayableTraversalNode& node, bool useLocalDelta, ScriptingObjectPtr playerData)
{
    ScriptingMethodPtr method = FindCallback(slot);
    if (method == nullptr)
        return;
    const PlayableFrameInfo& info = *node.frameInfo;
    ScriptFrameData data;
    data.frameId = info.frameId;
    data.deltaTime = useLocalDelta ? node.localDeltaTime : info.deltaTime;
    data.weight = info.weight;
    data.effectiveWeight = info.effectiveWeight;
    data.effectiveParentDelay = info.effectiveParentDelay;
    data.effectiveParentSpeed = info.effectiveParentSpeed;
    data.effectiveSpeed = info.effectiveSpeed;
    int32_t flags = 0;
    if (info.evaluationType == kPlayableEvaluationEvaluate)
        flags |= ScriptFrameData::kEvaluate;
    // The sense is inverted: script code is told of a seek when kPlayableNoSeek is absent.
    if (!HasFlag(kPlayableNoSeek))
        flags |= ScriptFrameData::kSeekOccurred;
    if (HasFlag(kPlayableLooped))
        flags |= ScriptFrameData::kLooped;
    if (HasFlag(kPlayableReachedHoldEnd))
        flags |= ScriptFrameData::kReachedHoldEnd;
    if (info.effectiveState == kPlayStateDelayed)
        flags |= ScriptFrameData::kEffectiveDelayed;
    if (info.effectiveState == kPlayStatePlaying)
        flags |= ScriptFrameData::kEffectivePlaying;
    data.flags = flags;
    if (info.output != nullptr)
        data.output = info.output->GetHandle();
    const HPlayable handle = GetHandle();
    ScriptMethodCall call(GetScriptObject(), method);
    call.AddStruct(&handle);
    call.AddStruct(&data);
    // Arguments go in the order of the script method's parameters, and ProcessFrame is the one
    // frame callback that takes a third. For other slots playerData is ignored.
    if (slot == kScriptCallbackProcessFrame)
        call.AddObject(playerData);
    call.Invoke();
}

void Playable::SendPlayStateCallback(int32_t state, const PlayableTraversalNode& node)
{
    // Indexed by the play state: 0 pauses, 1 plays, 2 delays. The order of the entries is
    // therefore fixed, and the check below drops other states.
    static const int kSlots[] = {kScriptCallbackOnBehaviourPause, kScriptCallbackOnBehaviourPlay, kScriptCallbackOnBehaviourDelay};
    if (state >= 0 && state <= 2)
        InvokeFrameCallback(kSlots[state], node, true, nullptr);
}

namespace
{
// Accepts the null that FindCallback returns for a missing callback, so callers need no check of
// their own.
void InvokeHandleOnly(Playable& playable, ScriptingMethodPtr method)
{
    if (method == nullptr)
        return;
    const HPlayable handle = playable.GetHandle();
    ScriptMethodCall call(playable.GetScriptObject(), method);
    call.AddStruct(&handle);
    call.Invoke();
}
} // namespace

void Playable::SendGraphStart()
{
    if (HasFlag(kPlayableGraphStartSent))
        return;
    InvokeHandleOnly(*this, FindCallback(kScriptCallbackOnGraphStart));
    // The flags change even when the class has no OnGraphStart, which keeps start and stop paired.
    // Clearing the stop and done bits lets a playable that ran before run again.
    m_Flags &= ~(kPlayableGraphStartSent | kPlayableGraphStopSent | kPlayableDone);
    m_Flags |= kPlayableGraphStartSent;
}

void Playable::SendGraphStop()
{
    // A playable that was never started gets no stop, and a second stop in a row is dropped.
    if (!HasFlag(kPlayableGraphStartSent) || HasFlag(kPlayableGraphStopSent))
        return;
    InvokeHandleOnly(*this, FindCallback(kScriptCallbackOnGraphStop));
    // With this bit gone, a later SendGraphStart gets past its own check.
    m_Flags &= ~kPlayableGraphStartSent;
    m_Flags |= kPlayableGraphStopSent;
}

void Playable::SendPlayableDestroy()
{
    // The stop goes first, so a playable destroyed while running sees OnGraphStop before
    // OnPlayableDestroy. One already stopped sees the destroy alone.
    SendGraphStop();
    InvokeHandleOnly(*this, FindCallback(kScriptCallbackOnPlayableDestroy));
}

// The script-output processor.

void ScriptPlayableOutput::ProcessOutputs(const dynamic_array<PlayableOutput*>& outputs, int updatePhase)
{
    (void)updatePhase;
    for (PlayableOutput* output : outputs)
    {
        if (output == nullptr)
            continue;
        Playable* source = output->GetSourcePlayable();
        if (source == nullptr)
            continue;
        PlayableGraph& graph = *output->GetGraph();
        // Tested before the Scope below exists: a nested call must not clear the evaluating flag
        // that the outer call still relies on. Only this output is skipped; the loop goes on.
        if (graph.IsEvaluating())
        {
            ErrorString("A PlayableGraph is being directly or indirectly evaluated recursively.");
            continue;
        }
        // Clears the flag at the end of each iteration, also when an exception leaves the
        // traversal. A flag left set would make later passes over this graph fail as recursive.
        struct Scope
        {
            PlayableGraph& graph;
            ~Scope() { graph.SetEvaluating(false); }
        } scope{graph};
        graph.SetEvaluating(true);
        PlayableFrameInfo info;
        // Frame number and delta are what the last prepare pass left behind, so the graph has to
        // be prepared before its outputs are processed.
        info.frameId = source->GetLastPreparedFrame();
        info.deltaTime = graph.GetLastDeltaTime();
        info.playerData = output->GetUserData();
        info.output = output;
        PlayableTraversalNode root;
        root.frameInfo = &info;
        root.playable = source;
        root.port = output->GetSourceOutputPort();
        root.localDeltaTime = graph.GetLastDeltaTime();
        root.weight = 1.0f;
        ProcessVisitor visitor;
        TraversePlayableTree(visitor, root);
    }
}

// Notifications.

void PlayableOutput::AddNotificationReceiver(ScriptingObjectPtr receiver)
{
    if (receiver == nullptr)
        return;
    // A receiver listed twice would get each notification twice.
    for (const ScriptObjectHandle& existing : m_Receivers)
    {
        if (existing.Resolve() == receiver)
            return;
    }
    ScriptingMethodPtr method = FindMethodInClasses(Scripting::GetObjectClass(receiver), nullptr, "OnNotify");
    if (method == nullptr)
        return;
    // m_Receivers and m_ReceiverMethods run in parallel, so both must grow and shrink together.
    // The weak handle does not keep the receiver alive, which is why delivery has to expect a
    // null.
    ScriptObjectHandle& handle = m_Receivers.emplace_back();
    ScriptObjectHandle::Acquire(handle, receiver, ScriptObjectHandle::kWeak);
    m_ReceiverMethods.push_back(method);
}

void PlayableOutput::DeliverNotifications()
{
    ScriptingClassPtr componentClass = GetPlayableGraphManager().GetScriptClasses().component;
    // Each receiver gets the whole queue in order before the next one is served. The index is not
    // advanced after a removal, so that the entry moving into the gap is not passed over.
    for (size_t i = 0; i < m_Receivers.size();)
    {
        ScriptingObjectPtr receiver = m_Receivers[i].Resolve();
        if (receiver == nullptr)
        {
            RemoveReceiver(i);
            continue;
        }
        ScriptingClassPtr klass = Scripting::GetObjectClass(receiver);
        // Receivers that are not components skip these checks and are always notified while they
        // live.
        if (componentClass != nullptr && (klass == componentClass || Scripting::ClassHasParent(klass, componentClass)))
        {
            Nuvro::Component* component = static_cast<Nuvro::Component*>(static_cast<Object*>(Scripting::GetCachedPtr(receiver)));
            // The script object can outlive its native component; such a receiver is dropped for
            // good.
            if (component == nullptr)
            {
                RemoveReceiver(i);
                continue;
            }
            GameObject* gameObject = component->GetGameObject();
            // A disabled or inactive component stays registered but misses this batch, since the
            // queue is emptied for everyone at the end.
            if (!component->GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            {
                ++i;
                continue;
            }
        }
        for (const PlayableNotification& entry : m_PendingNotifications)
        {
            ScriptMethodCall call(receiver, m_ReceiverMethods[i]);
            call.AddStruct(&entry.origin);
            call.AddObject(entry.notification.Resolve());
            call.AddObject(entry.context.Resolve());
            call.Invoke();
        }
        ++i;
    }
    ClearPendingNotifications();
}

// Field binding.

bool BindScriptField(const char* path, ScriptingObjectPtr object, ScriptFieldBinding& binding)
{
    if (path == nullptr || object == nullptr)
        return false;
    const PlayableGraphManager::ScriptClasses& classes = GetPlayableGraphManager().GetScriptClasses();
    ScriptingClassPtr current = Scripting::GetObjectClass(object);
    int32_t offset = 0;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    const char* part = path;
    for (int level = 0;; ++level)
    {
        const char* dot = std::strchr(part, '.');
        const size_t length = dot != nullptr ? size_t(dot - part) : std::strlen(part);
        ScriptingFieldPtr field = nullptr;
        for (ScriptingClassPtr klass = current; klass != nullptr && field == nullptr; klass = Scripting::GetClassParent(klass))
        {
            // Fields declared by these engine bases or above them cannot be bound.
            if (klass == classes.playableBehaviour || klass == classes.scriptableObject)
                break;
            fields.clear();
            Scripting::GetClassFields(klass, fields);
            for (ScriptingFieldPtr candidate : fields)
            {
                const char* name = Scripting::GetFieldName(candidate);
                // The part is not terminated at the dot, so lengths are compared too; otherwise
                // m_On would also match a field named m_OnTime.
                if (std::strlen(name) == length && std::strncmp(name, part, length) == 0)
                {
                    field = candidate;
                    break;
                }
            }
        }
        if (field == nullptr)
            return false;
        // Adds up the way down to the last field. With a at 36 and b at 20 inside its struct,
        // "a.b" gives 36 + 20 - 16 = 40, counted from the start of the outer object.
        offset += Scripting::GetFieldOffset(field) - (level > 0 ? kScriptObjectHeaderSize : 0);
        ScriptingTypePtr type = Scripting::GetFieldType(field);
        if (dot != nullptr)
        {
            current = Scripting::GetTypeClassOrElementClass(type);
            part = dot + 1;
            continue;
        }
        // Only the last part is held to these types. The binding is written after this test, so a
        // failure leaves it as it was.
        const int code = Scripting::GetTypeKind(type);
        if (code != 0x02 && code != 0x0C && code != 0x0D)
            return false;
        binding = ScriptFieldBinding{code, offset, 0};
        return true;
    }
}

// The address must be the start of an object laid out like the one the binding was made from;
// nothing here checks it.
void SetScriptFieldValue(const ScriptFieldBinding& binding, void* objectAddress, float value)
{
    char* field = static_cast<char*>(objectAddress) + binding.offset;
    switch (binding.typeCode)
    {
        case 0x0C: std::memcpy(field, &value, sizeof(float)); break;
        case 0x0D:
        {
            // The float has to be widened first, as copying its four bytes would fill only half of
            // the field.
            const double wide = value;
            std::memcpy(field, &wide, sizeof(double));
            break;
        }
        // Values within 0.001 of zero count as false, so 0.0005 stores 0 and -0.002 stores 1. NaN
        // fails both comparisons and stores 0.
        case 0x02: *reinterpret_cast<uint8_t*>(field) = (value > 0.001f || value < -0.001f) ? 1 : 0; break;
        default: break;
    }
}
