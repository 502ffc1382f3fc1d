/*
 * Turns the listeners stored with an event into calls the event can run, and registers the stored
 * types with the script runtime. AddCallsTo goes through a group's entries in order and asks the
 * usable ones for a call; BuildCall has the event find the method, then picks the form of call by
 * the argument mode. For a stored object, ResolveArgumentClass turns the stored type name into a
 * class, and the object is checked against it. Stored values are read when a call is built, so
 * later changes show only after the event builds its calls again.
 */
#include "ScriptApi/CoreModule/Events/PersistentListeners.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace NuvroEngine::Events
{
namespace
{
// The parts of an assembly-qualified name after the assembly's own name.
const std::string_view kAssemblyDetailMarkers[] = {", Version=", ", Culture=", ", PublicKeyToken="};
// Stored names may name the engine's facade assembly, whose classes live in the core
// module: such a name is rewritten to the core module.
const std::string_view kFacadeAssemblyMarker = ", NuvroEngine";
const std::string_view kFacadeAssemblySuffix = ", NuvroEngine";
const std::string_view kCoreModuleAssembly = ", NuvroEngine.CoreModule";
// Added to names that carry no assembly. It begins with the comma, so it can be joined straight to
// the class name.
const char kCoreModuleQualification[] = ", NuvroEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::string TidiedTypeName(std::string name)
{
    // npos is the largest value of its type, so a marker that is not found does not lower the cut.
    size_t cut = std::string::npos;
    for (std::string_view marker : kAssemblyDetailMarkers)
        cut = std::min(cut, name.find(marker));
    // The details have to go before the facade check below, which looks at the end of the name. In
    // "A.B, Game, PublicKeyToken=null, Version=2" the earliest marker stands at 9, and what is
    // left is "A.B, Game".
    if (cut != std::string::npos)
        name.resize(cut);
    const size_t facade = name.find(kFacadeAssemblyMarker);
    // The core module's name contains the marker too, and only the test of the ending keeps it
    // from being rewritten. "NuvroEngine.GameObject, NuvroEngine" is cut at 22 and gets the core
    // module's name.
    if (facade != std::string::npos && name.ends_with(kFacadeAssemblySuffix))
        name = name.substr(0, facade) + std::string(kCoreModuleAssembly);
    return name;
}
} // namespace

void ListenerArguments::TidyTypeName()
{
    if (m_ObjectTypeName.Get() == nullptr || m_ObjectTypeName->Length() == 0)
        return;
    m_ObjectTypeName = System::String::New(TidiedTypeName(m_ObjectTypeName->ToUtf8()));
}

// Answers with the engine's Object for a null, empty or unknown name, so the caller needs no null
// check.
ScriptRuntime::Class* ResolveArgumentClass(System::String* typeName)
{
    ScriptRuntime::Class* engineObject = ScriptRuntime::ClassOf<NuvroEngine::Object>();
    if (typeName == nullptr || typeName->Length() == 0)
        return engineObject;
    const std::string name = typeName->ToUtf8();
    ScriptRuntime::Class* found = nullptr;
    // A name without a comma names no assembly. The core module is tried first, and the name as it
    // stands is the second try.
    if (name.find(',') == std::string::npos)
        found = ScriptRuntime::FindClassByTypeName(name + kCoreModuleQualification);
    if (found == nullptr)
        found = ScriptRuntime::FindClassByTypeName(name);
    return found != nullptr ? found : engineObject;
}

// m_ArgumentValues is made here because BuildCall dereferences it before it looks at the mode,
// even for modes that use no stored value.
void PersistentListener::ctor()
{
    m_ArgumentMode = ListenerArgumentMode::EventArguments;
    m_ArgumentValues = ScriptRuntime::New<ListenerArguments>();
    m_State = ListenerState::On;
}

bool PersistentListener::IsUsable() const
{
    // The target is compared through Ref and not through Get, so a destroyed object counts as
    // missing.
    return !(m_TargetObject == nullptr) && m_MethodName.Get() != nullptr && m_MethodName->Length() != 0;
}

// A null result is no error: it leaves the listener out when it is off, its method is not found or
// its mode is not among the cases.
Ref<ListenerCallBase> PersistentListener::BuildCall(NuvroEventBase* event)
{
    if (event == nullptr || m_State == ListenerState::Off)
        return nullptr;
    const ScriptRuntime::Method* method = event->ResolveMethod(*this);
    if (method == nullptr)
        return nullptr;
    Ref<ScriptRuntime::Object> target(m_TargetObject.Get());
    ListenerArguments& arguments = *m_ArgumentValues.operator->();
    switch (m_ArgumentMode)
    {
    case ListenerArgumentMode::EventArguments:
        // The call must take the event's own argument types, so the event makes it; the other
        // modes have a form that does not depend on the event.
        return event->CreateCall(target.Get(), method);
    case ListenerArgumentMode::NoArgument:
        return ScriptRuntime::New<ActionCall<>>(target, method);
    case ListenerArgumentMode::ObjectArgument:
        return BuildObjectCall(target.Get(), method, arguments);
    case ListenerArgumentMode::IntArgument:
        return ScriptRuntime::New<FixedArgumentCall<int32_t>>(target, method, arguments.m_IntValue);
    case ListenerArgumentMode::FloatArgument:
        return ScriptRuntime::New<FixedArgumentCall<float>>(target, method, arguments.m_FloatValue);
    case ListenerArgumentMode::StringArgument:
        return ScriptRuntime::New<FixedArgumentCall<Ref<System::String>>>(target, method, arguments.m_StringValue);
    case ListenerArgumentMode::BoolArgument:
        return ScriptRuntime::New<FixedArgumentCall<bool>>(target, method, arguments.m_BoolValue);
    }
    return nullptr;
}

// A null or destroyed object skips the type check, so GetObjectClass is not asked about null. An
// object of exactly the named class is accepted by the separate equality test.
Ref<ListenerCallBase> PersistentListener::BuildObjectCall(ScriptRuntime::Object* target, const ScriptRuntime::Method* method, ListenerArguments& arguments)
{
    ScriptRuntime::Class* argumentClass = ResolveArgumentClass(arguments.m_ObjectTypeName.Get());
    Ref<NuvroEngine::Object> value = arguments.m_ObjectValue;
    // A stored object of another type is passed as null; a destroyed one as it is.
    if (!(value == nullptr) && !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(value.Get()), argumentClass) &&
        ScriptRuntime::GetObjectClass(value.Get()) != argumentClass)
        value = nullptr;
    return ScriptRuntime::New<FixedArgumentCall<Ref<NuvroEngine::Object>>>(Ref<ScriptRuntime::Object>(target), method, value);
}

void PersistentListenerGroup::ctor()
{
    m_Entries = ScriptRuntime::New<Entries>();
}

void PersistentListenerGroup::AddCallsTo(ListenerCallList& calls, NuvroEventBase* event)
{
    Entries& entries = *m_Entries.Get();
    // Calls are added in the stored order of the entries. Usability is checked only now, so a
    // target destroyed later still has its call in the list.
    for (int32_t i = 0; i < entries.Count(); ++i)
    {
        PersistentListener* listener = entries[i].Get();
        if (listener == nullptr || !listener->IsUsable())
            continue;
        Ref<ListenerCallBase> call = listener->BuildCall(event);
        if (call.Get() != nullptr)
            calls.AddPersistent(call);
    }
}
} // namespace NuvroEngine::Events

using NuvroEngine::Events::ListenerArguments;
using NuvroEngine::Events::PersistentListener;
using NuvroEngine::Events::PersistentListenerGroup;

namespace
{
// A serialized field, also read from data stored under its former names.
ScriptRuntime::Field& SerializedEventField(ScriptRuntime::Field& field, std::initializer_list<const char*> formerNames = {})
{
    // The event types register their fields as private; the attribute marks them as serialized all
    // the same.
    field.attributes.push_back(ScriptRuntime::ClassOf<NuvroEngine::SerializeField>());
    for (const char* formerName : formerNames)
        NuvroEngine::Serialization::FormerlySerializedAs(field, formerName);
    return field;
}
} // namespace

NUVRO_SCRIPT_STRUCT(NuvroEngine::Events::ListenerArgumentMode, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "ListenerArgumentMode") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::Events::ListenerState, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "ListenerState") {}

NUVRO_SCRIPT_CLASS(ListenerArguments, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "ListenerArguments")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Implements<NuvroEngine::ISerializationCallbackReceiverTag>();
    SerializedEventField(c.Field("m_ObjectValue", &ListenerArguments::m_ObjectValue, ScriptRuntime::kFieldPrivate), {"objectArgument"});
    SerializedEventField(c.Field("m_ObjectTypeName", &ListenerArguments::m_ObjectTypeName, ScriptRuntime::kFieldPrivate), {"objectArgumentAssemblyTypeName"});
    SerializedEventField(c.Field("m_IntValue", &ListenerArguments::m_IntValue, ScriptRuntime::kFieldPrivate), {"intArgument"});
    SerializedEventField(c.Field("m_FloatValue", &ListenerArguments::m_FloatValue, ScriptRuntime::kFieldPrivate), {"floatArgument"});
    SerializedEventField(c.Field("m_StringValue", &ListenerArguments::m_StringValue, ScriptRuntime::kFieldPrivate), {"stringArgument"});
    // No former name is given, so none is registered for this field, unlike the other stored
    // values.
    SerializedEventField(c.Field("m_BoolValue", &ListenerArguments::m_BoolValue, ScriptRuntime::kFieldPrivate));
    c.Method("OnBeforeSerialize", &ListenerArguments::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &ListenerArguments::OnAfterDeserialize).Virtual();
}

NUVRO_SCRIPT_CLASS(PersistentListener, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "PersistentListener")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    SerializedEventField(c.Field("m_TargetObject", &PersistentListener::m_TargetObject, ScriptRuntime::kFieldPrivate), {"instance"});
    SerializedEventField(c.Field("m_MethodName", &PersistentListener::m_MethodName, ScriptRuntime::kFieldPrivate), {"methodName"});
    SerializedEventField(c.Field("m_ArgumentMode", &PersistentListener::m_ArgumentMode, ScriptRuntime::kFieldPrivate), {"mode"});
    SerializedEventField(c.Field("m_ArgumentValues", &PersistentListener::m_ArgumentValues, ScriptRuntime::kFieldPrivate), {"arguments"});
    // Two former names, so data stored under either is still read.
    SerializedEventField(c.Field("m_State", &PersistentListener::m_State, ScriptRuntime::kFieldPrivate), {"m_Enabled", "enabled"});
}

NUVRO_SCRIPT_CLASS(PersistentListenerGroup, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "PersistentListenerGroup")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    SerializedEventField(c.Field("m_Entries", &PersistentListenerGroup::m_Entries, ScriptRuntime::kFieldPrivate), {"m_Listeners"});
}
