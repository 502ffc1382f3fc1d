/*
 * Registers the polled yield instructions with the script runtime and holds the real-time wait's
 * polling. A poll enters through MoveNext on the base class, which asks the virtual keepWaiting of
 * the concrete type. The two condition waits hold a delegate, so each registers a traversal
 * function that shows the delegate's references to the runtime's visitor.
 */
#include "ScriptApi/CoreModule/YieldInstructions.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace NuvroEngine
{
namespace
{
// The cast is unchecked, so this may be registered for WaitUntil alone; WaitWhile has its own
// function.
void TraverseWaitUntil(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<WaitUntil*>(object)->m_Predicate.VisitReferences(visitor);
}

void TraverseWaitWhile(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<WaitWhile*>(object)->m_Predicate.VisitReferences(visitor);
}
} // namespace

bool WaitForSecondsRealtime::keepWaiting()
{
    // A negative deadline means that no wait is running, so the clock starts at the first poll and
    // not at construction.
    if (m_WaitUntilTime < 0.0f)
        m_WaitUntilTime = Time::realtimeSinceStartup() + m_WaitTime;
    // Strict: with a wait of 1 begun at 10, a poll at 10.75 still waits and one at 11 ends it.
    const bool waiting = Time::realtimeSinceStartup() < m_WaitUntilTime;
    if (!waiting)
        m_WaitUntilTime = -1.0f;
    return waiting;
}
} // namespace NuvroEngine

using NuvroEngine::CustomYieldInstruction;
using NuvroEngine::TraverseWaitUntil;
using NuvroEngine::TraverseWaitWhile;
using NuvroEngine::WaitForSecondsRealtime;
using NuvroEngine::WaitUntil;
using NuvroEngine::WaitWhile;

NUVRO_SCRIPT_CLASS(CustomYieldInstruction, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "CustomYieldInstruction")
{
    c.Implements<System::Collections::IEnumerator>();
    // Has no body here; each concrete class below registers its own get_keepWaiting.
    c.AbstractMethod<bool>("get_keepWaiting");
    c.Method("get_Current", &CustomYieldInstruction::get_Current).Virtual();
    c.Method("MoveNext", &CustomYieldInstruction::MoveNext).Virtual();
    c.Method("Reset", &CustomYieldInstruction::Reset).Virtual();
}
NUVRO_SCRIPT_CLASS(WaitForSecondsRealtime, CustomYieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "WaitForSecondsRealtime")
{
    c.Field("m_WaitTime", &WaitForSecondsRealtime::m_WaitTime);
    c.Field("m_WaitUntilTime", &WaitForSecondsRealtime::m_WaitUntilTime);
    c.Method("ctor", &WaitForSecondsRealtime::ctor);
    c.Method("get_waitTime", &WaitForSecondsRealtime::waitTime);
    c.Method("set_waitTime", &WaitForSecondsRealtime::set_waitTime);
    c.Method("get_keepWaiting", &WaitForSecondsRealtime::keepWaiting).Virtual();
}
NUVRO_SCRIPT_CLASS(WaitUntil, CustomYieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "WaitUntil")
{
    // The predicate is not registered as a field, so this traversal is where its references are
    // reported.
    c.Traverse(&TraverseWaitUntil);
    c.Method("get_keepWaiting", &WaitUntil::keepWaiting).Virtual();
}
NUVRO_SCRIPT_CLASS(WaitWhile, CustomYieldInstruction, "NuvroEngine.CoreModule.dll", "NuvroEngine", "WaitWhile")
{
    c.Traverse(&TraverseWaitWhile);
    c.Method("get_keepWaiting", &WaitWhile::keepWaiting).Virtual();
}
