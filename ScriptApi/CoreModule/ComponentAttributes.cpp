/*
 * Makes the attribute classes known to the script runtime by assembly, namespace and name, and
 * supplies the RequiredComponentsAttribute constructors that take classes. Those constructors turn
 * each class into its type object, which is what the attribute stores and its readers get. The
 * registrations at the end list the fields and accessors under their script names, so the strings
 * must stay as scripts and the engine know them. Attributes without data are registered with empty
 * bodies: their presence on a class is the whole message.
 */
#include "ScriptApi/CoreModule/ComponentAttributes.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine
{
namespace
{
Ref<System::Type> TypeObjectOfClass(ScriptRuntime::Class* klass)
{
    // The runtime hands out the type object as a general object; the fields need it as a
    // System::Type.
    return Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(klass)));
}
} // namespace

void RequiredComponentsAttribute::ctor(ScriptRuntime::Class* first)
{
    // The other two type fields stay null, which readers take as no further requirement.
    m_Type0 = TypeObjectOfClass(first);
}

void RequiredComponentsAttribute::ctor(ScriptRuntime::Class* first, ScriptRuntime::Class* second)
{
    m_Type0 = TypeObjectOfClass(first);
    m_Type1 = TypeObjectOfClass(second);
}
} // namespace NuvroEngine

using NuvroEngine::DefaultExecutionOrder;
using NuvroEngine::ExcludeFromObjectFactoryAttribute;
using NuvroEngine::ExcludeFromPresetAttribute;
using NuvroEngine::ExecuteAlways;
using NuvroEngine::ExecuteInEditMode;
using NuvroEngine::InspectorRangeAttribute;
using NuvroEngine::RequiredComponentsAttribute;
using NuvroEngine::RuntimeInitializeMethodAttribute;
using NuvroEngine::SingleInstanceComponentAttribute;

// All three types are registered, although the constructors fill at most two of them.
NUVRO_SCRIPT_CLASS(RequiredComponentsAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "RequiredComponentsAttribute")
{
    c.Field("m_Type0", &RequiredComponentsAttribute::m_Type0);
    c.Field("m_Type1", &RequiredComponentsAttribute::m_Type1);
    c.Field("m_Type2", &RequiredComponentsAttribute::m_Type2);
}
NUVRO_SCRIPT_CLASS(SingleInstanceComponentAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "SingleInstanceComponentAttribute") {}
NUVRO_SCRIPT_CLASS(DefaultExecutionOrder, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "DefaultExecutionOrder")
{
    // The field is private to scripts, which read the order through get_order.
    c.Field("m_Order", &DefaultExecutionOrder::m_Order, ScriptRuntime::kFieldPrivate);
    c.Method("get_order", &DefaultExecutionOrder::order);
}
NUVRO_SCRIPT_CLASS(ExecuteAlways, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ExecuteAlways") {}
NUVRO_SCRIPT_CLASS(ExecuteInEditMode, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ExecuteInEditMode") {}
NUVRO_SCRIPT_CLASS(ExcludeFromObjectFactoryAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ExcludeFromObjectFactoryAttribute") {}
NUVRO_SCRIPT_CLASS(ExcludeFromPresetAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ExcludeFromPresetAttribute") {}
NUVRO_SCRIPT_CLASS(InspectorRangeAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "", "InspectorRangeAttribute")
{
    c.Field("min", &InspectorRangeAttribute::min);
    c.Field("max", &InspectorRangeAttribute::max);
}
NUVRO_SCRIPT_CLASS(RuntimeInitializeMethodAttribute, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "", "RuntimeInitializeMethodAttribute")
{
    c.Field("m_LoadType", &RuntimeInitializeMethodAttribute::m_LoadType, ScriptRuntime::kFieldPrivate);
    // A property appears to scripts as a pair of methods with the prefixes get_ and set_.
    c.Method("get_loadType", &RuntimeInitializeMethodAttribute::loadType);
    c.Method("set_loadType", &RuntimeInitializeMethodAttribute::set_loadType);
}
