#include "ScriptApi/CoreModule/CullingGroup.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/CullingGroupCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

ScriptCall<CullingGroupCalls::DisposeInternal> s_CullingGroupDisposeInternal;
ScriptCall<CullingGroupCalls::FinalizerFailure> s_CullingGroupFinalizerFailure;
} // namespace

void TraverseCullingGroup(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<CullingGroup*>(object)->onStateChanged.VisitReferences(visitor);
}

// The registration reaches the engine-only entry through this friend.
struct CullingGroupEngineEntry
{
    static void SendEvents(Ref<CullingGroup> group, System::IntPtr events, int32_t count) { CullingGroup::SendEvents(group, events, count); }
};

// A finaliser never throws: whatever the engine's report raises is dropped, and the
// object dies all the same.
CullingGroup::~CullingGroup()
{
    if (m_Ptr == 0)
        return;
    try
    {
        s_CullingGroupFinalizerFailure(this);
    }
    catch (ScriptRuntime::ScriptException&)
    {
    }
}

void CullingGroup::Dispose()
{
    s_CullingGroupDisposeInternal(this);
    m_Ptr = 0;
}

void CullingGroup::SendEvents(Ref<CullingGroup> group, System::IntPtr events, int32_t count)
{
    if (group.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (!group->onStateChanged || count <= 0)
        return;
    const CullingGroupEvent* records = static_cast<const CullingGroupEvent*>(events.m_value);
    // The field is read again for every record: a handler that clears it ends the batch
    // with the null-reference error of calling an empty delegate.
    for (int32_t i = 0; i < count; ++i)
        group->onStateChanged(records[i]);
}
} // namespace NuvroEngine

using NuvroEngine::CullingGroup;

NUVRO_SCRIPT_STRUCT(NuvroEngine::CullingGroupEvent, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CullingGroupEvent")
{
    using NuvroEngine::CullingGroupEvent;
    c.Field("m_Index", &CullingGroupEvent::m_Index);
    c.Field("m_PrevState", &CullingGroupEvent::m_PrevState);
    c.Field("m_ThisState", &CullingGroupEvent::m_ThisState);
}
NUVRO_SCRIPT_CLASS(CullingGroup, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CullingGroup")
{
    c.Field("m_Ptr", &CullingGroup::m_Ptr);
    c.Method("Dispose", &CullingGroup::Dispose);
    c.Method("SendEvents", &NuvroEngine::CullingGroupEngineEntry::SendEvents);
    c.Traverse(&NuvroEngine::TraverseCullingGroup);
}
