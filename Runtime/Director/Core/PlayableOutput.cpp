/*
 * Manages what an output holds on to: a versioned handle to its source playable, a lazily taken
 * handle node of its own, and script references for user data, notifications and receivers.
 * Pushing a notification also flags the graph, and ReleaseScriptReferences, which the destructor
 * runs too, lets go of all script references together. ScriptPlayableOutput builds on this by
 * adding itself to a graph and naming its processing function.
 */
#include "Runtime/Director/Core/PlayableOutput.h"

#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CRC32.h"

PlayableOutput::PlayableOutput(PlayableGraph* graph, const char* name)
    : m_Graph(graph), m_NameHash(CRC32::ComputeText(name != nullptr ? name : "")), m_PendingNotifications(kMemDirector), m_Receivers(kMemDirector),
      m_ReceiverMethods(kMemDirector)
{
    m_ListNode.SetData(this);
}

PlayableOutput::~PlayableOutput()
{
    // The node exists only if GetHandle was ever called.
    if (m_HandleNode != nullptr)
        GetPlayableGraphManager().ReleaseHandleNode(kHandleNodeOutput, m_HandleNode);
    m_HandleNode = nullptr;
    ReleaseScriptReferences();
}

void PlayableOutput::ReleaseScriptReferences()
{
    ScriptObjectHandle::Release(m_UserData);
    ClearPendingNotifications();
    for (ScriptObjectHandle& receiver : m_Receivers)
        ScriptObjectHandle::Release(receiver);
    m_Receivers.clear();
    m_ReceiverMethods.clear();
}

ScriptingClassPtr PlayableOutput::GetScriptType() const
{
    return GetPlayableGraphManager().GetScriptClasses().playableOutput;
}

HPlayableOutput PlayableOutput::GetHandle()
{
    if (m_HandleNode == nullptr)
        m_HandleNode = GetPlayableGraphManager().TakeHandleNode(kHandleNodeOutput, this);
    // Repeated calls share one node, so handles taken during the output's life compare equal.
    return HPlayableOutput{m_HandleNode, m_HandleNode->m_Version};
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    Playable* source = m_Source.Resolve();
    // A playable waiting for destruction still has a valid handle until the flush, so the mark is
    // checked separately.
    return source != nullptr && !source->IsMarkedDestroyed() ? source : nullptr;
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable == nullptr)
    {
        // Clearing leaves the rebind flag as it was; only a new source sets it.
        m_Source = HPlayable();
        return true;
    }
    if (playable->GetDataType() != kPlayableDataScript && playable->GetDataType() != GetDataType())
        return false;
    m_Source = playable->GetHandle();
    m_RebindPending = true;
    return true;
}

void PlayableOutput::SetUserData(ScriptingObjectPtr object)
{
    // The old reference is released first because the same handle is reused; a null object just
    // clears it.
    ScriptObjectHandle::Release(m_UserData);
    if (object != nullptr)
        ScriptObjectHandle::Acquire(m_UserData, object, ScriptObjectHandle::kStrong);
}

void PlayableOutput::PushNotification(HPlayable origin, ScriptingObjectPtr notification, ScriptingObjectPtr context)
{
    PlayableNotification& entry = m_PendingNotifications.emplace_back();
    entry.origin = origin;
    if (notification != nullptr)
        ScriptObjectHandle::Acquire(entry.notification, notification, ScriptObjectHandle::kStrong);
    if (context != nullptr)
        ScriptObjectHandle::Acquire(entry.context, context, ScriptObjectHandle::kStrong);
    if (m_Graph != nullptr)
        m_Graph->SetFlag(kGraphNotificationsPending, true);
}

void PlayableOutput::ClearPendingNotifications()
{
    for (PlayableNotification& entry : m_PendingNotifications)
    {
        ScriptObjectHandle::Release(entry.notification);
        ScriptObjectHandle::Release(entry.context);
    }
    m_PendingNotifications.clear();
}

void PlayableOutput::RemoveReceiver(size_t index)
{
    // Receivers and their methods are parallel arrays, so both lose the same index, which must be
    // within range.
    ScriptObjectHandle::Release(m_Receivers[index]);
    m_Receivers.erase(m_Receivers.begin() + index);
    m_ReceiverMethods.erase(m_ReceiverMethods.begin() + index);
}

ScriptPlayableOutput* ScriptPlayableOutput::Create(PlayableGraph& graph, const char* name)
{
    ScriptPlayableOutput* output = NuvroNew<ScriptPlayableOutput>(kMemDirector, &graph, name);
    graph.AddOutput(*output);
    return output;
}

ScriptingClassPtr ScriptPlayableOutput::GetScriptType() const
{
    return GetPlayableGraphManager().GetScriptClasses().scriptPlayableOutput;
}

void ScriptPlayableOutput::GetProcessors(dynamic_array<OutputProcessor>& processors)
{
    // Every output of this kind gives the same function, so one call per phase can serve them all.
    processors.push_back(OutputProcessor{&ScriptPlayableOutput::ProcessOutputs, kDirectorPhaseUpdate});
}
