/*
 * Finds the method a stored listener names, keeps an event's stored and run-time calls in step,
 * and registers the event classes with the script runtime. A lookup turns the listener's argument
 * mode into a list of parameter classes, then walks from the target's class towards the root,
 * taking at most one candidate from each class. The persistent group is the lasting data and the
 * call list is derived from it: marking the event dirty empties the derived calls, and the next
 * preparation of the list builds them again. Construction must come first, since the other steps
 * use the call list and group it creates.
 */
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/SerializationAttributes.h"

namespace NuvroEngine::Events
{
namespace
{
bool IsPrimitiveClass(const ScriptRuntime::Class* klass)
{
    // An enum is turned away before its type code is looked at, so it counts as non-primitive
    // whatever that code is. Null gives false too.
    if (klass == nullptr || !klass->IsValueType() || (klass->kind & ScriptRuntime::kKindEnum) != 0)
        return false;
    switch (klass->byValue.code)
    {
    case ScriptRuntime::kTypeBoolean:
    case ScriptRuntime::kTypeChar:
    case ScriptRuntime::kTypeI1:
    case ScriptRuntime::kTypeU1:
    case ScriptRuntime::kTypeI2:
    case ScriptRuntime::kTypeU2:
    case ScriptRuntime::kTypeI4:
    case ScriptRuntime::kTypeU4:
    case ScriptRuntime::kTypeI8:
    case ScriptRuntime::kTypeU8:
    case ScriptRuntime::kTypeR4:
    case ScriptRuntime::kTypeR8:
    case ScriptRuntime::kTypeI:
    case ScriptRuntime::kTypeU:
        return true;
    default:
        return false;
    }
}

// The engine's own classes and the class library's: only their public members may be
// named by stored data.
bool IsEngineClass(const ScriptRuntime::Class* klass)
{
    // A class without an image is treated as the engine's, the stricter answer, so its non-public
    // methods stay out of reach.
    const ScriptRuntime::Image* image = klass->image;
    return image == nullptr || image == ScriptRuntime::GetCorlibImage() || image->fileName.starts_with("NuvroEngine");
}

enum class ParameterFit
{
    None,
    Accepting,
    Exact,
};

// How the runtime's default binding matches a parameter list: exactly, or with
// parameters that accept the requested types (a base class, an interface, the root
// object class for anything).
ParameterFit FitOf(const ScriptRuntime::Method& method, const std::vector<ScriptRuntime::Class*>& requested)
{
    if (method.ParameterCount() != static_cast<int>(requested.size()))
        return ParameterFit::None;
    // With no parameters on either side the loop does not run and the fit stays exact.
    ParameterFit fit = ParameterFit::Exact;
    for (size_t i = 0; i < requested.size(); ++i)
    {
        const ScriptRuntime::Type& parameter = method.parameters[i];
        ScriptRuntime::Class* wanted = requested[i];
        // One by-reference parameter, or one class that is missing on either side, rules out the
        // whole method.
        if (parameter.byRef || parameter.klass == nullptr || wanted == nullptr)
            return ParameterFit::None;
        if (parameter.klass == wanted)
            continue;
        // One accepting parameter lowers the whole fit, and later exact ones do not raise it
        // again. A requested int32_t against a root object parameter fits here; FindValidMethod
        // refuses that pair afterwards.
        if (parameter.klass == ScriptRuntime::ClassOf<ScriptRuntime::Object>() || ScriptRuntime::IsSubclassOf(wanted, parameter.klass))
            fit = ParameterFit::Accepting;
        else
            return ParameterFit::None;
    }
    return fit;
}

const ScriptRuntime::Method* DeclaredMethod(const ScriptRuntime::Class& klass, std::string_view name, const std::vector<ScriptRuntime::Class*>& requested)
{
    const bool publicOnly = IsEngineClass(&klass);
    const ScriptRuntime::Method* accepting = nullptr;
    for (const ScriptRuntime::Method* method : klass.methods)
    {
        if (method->name != name || !method->IsInstance())
            continue;
        if (publicOnly && (method->flags & ScriptRuntime::kMethodAccessMask) != ScriptRuntime::kMethodPublic)
            continue;
        const ParameterFit fit = FitOf(*method, requested);
        // An exact overload wins wherever it stands in the method list. Among accepting ones the
        // first listed is kept, so their order decides.
        if (fit == ParameterFit::Exact)
            return method;
        if (fit == ParameterFit::Accepting && accepting == nullptr)
            accepting = method;
    }
    return accepting;
}
} // namespace

void NuvroEventBase::ctor()
{
    // Starting dirty makes the first preparation of the call list build the stored listeners'
    // calls.
    m_PersistentDirty = true;
    m_CallList = ScriptRuntime::New<ListenerCallList>();
    m_PersistentGroup = ScriptRuntime::New<PersistentListenerGroup>();
}

void NuvroEventBase::AddCall(Ref<ListenerCallBase> call)
{
    m_CallList->AddRuntime(std::move(call));
}

void NuvroEventBase::RemoveListener(ScriptRuntime::Object* target, const ScriptRuntime::DelegateMethod& method)
{
    m_CallList->RemoveMatching(target, method);
}

void NuvroEventBase::RemoveRuntimeListeners()
{
    m_CallList->ClearRuntime();
}

void NuvroEventBase::MarkPersistentDirty()
{
    // The old persistent calls go at once, because a rebuild adds calls and would otherwise leave
    // each stored listener in the list twice. Run-time calls are not touched.
    m_CallList->ClearPersistent();
    m_PersistentDirty = true;
}

void NuvroEventBase::RebuildPersistent()
{
    m_PersistentGroup->AddCallsTo(*m_CallList.Get(), this);
    // Cleared last: if adding the calls throws, the event stays dirty.
    m_PersistentDirty = false;
}

const ScriptRuntime::Method* NuvroEventBase::ResolveMethod(PersistentListener& listener)
{
    // Resolved whatever the mode is, though only the object mode uses the result.
    ScriptRuntime::Class* argumentClass = ResolveArgumentClass(listener.m_ArgumentValues->m_ObjectTypeName.Get());
    const std::string name = System::String::Utf8Of(listener.m_MethodName);
    return ResolveMethod(name, listener.m_TargetObject.Get(), listener.m_ArgumentMode, argumentClass);
}

const ScriptRuntime::Method* NuvroEventBase::ResolveMethod(std::string_view name, ScriptRuntime::Object* target, ListenerArgumentMode mode,
                                                           ScriptRuntime::Class* argumentClass)
{
    switch (mode)
    {
    case ListenerArgumentMode::EventArguments:
        // The virtual lookup supplies the event's own argument classes; an event over int32_t asks
        // for a method taking one int32_t.
        return LookUpMethod(name, target);
    case ListenerArgumentMode::NoArgument:
        return FindValidMethod(target, name, {});
    case ListenerArgumentMode::ObjectArgument:
        // Without a resolved argument class, the engine's base object class is requested instead.
        return FindValidMethod(target, name, {argumentClass != nullptr ? argumentClass : ScriptRuntime::ClassOf<NuvroEngine::Object>()});
    case ListenerArgumentMode::IntArgument:
        return FindValidMethod(target, name, {ScriptRuntime::ClassOf<int32_t>()});
    case ListenerArgumentMode::FloatArgument:
        return FindValidMethod(target, name, {ScriptRuntime::ClassOf<float>()});
    case ListenerArgumentMode::StringArgument:
        return FindValidMethod(target, name, {ScriptRuntime::ClassOf<System::String>()});
    case ListenerArgumentMode::BoolArgument:
        return FindValidMethod(target, name, {ScriptRuntime::ClassOf<bool>()});
    }
    // Reached when the mode holds a value outside the enumerators; the caller gets no method.
    return nullptr;
}

const ScriptRuntime::Method* NuvroEventBase::FindValidMethod(ScriptRuntime::Object* target, std::string_view name, const std::vector<ScriptRuntime::Class*>& parameters)
{
    if (target == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const ScriptRuntime::Class* root = ScriptRuntime::ClassOf<ScriptRuntime::Object>();
    // The most derived class is asked first, so an accepting method there hides an exact one in a
    // base class. The root class is left out: a method declared only there is not found, while an
    // override in a derived class is.
    for (const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(target); klass != nullptr && klass != root; klass = klass->parent)
    {
        const ScriptRuntime::Method* method = DeclaredMethod(*klass, name, parameters);
        if (method == nullptr)
            continue;
        bool agree = true;
        // Indexing the method's parameters is in range because a fitting method has as many as
        // were requested. For a requested int32_t, a derived method taking the root object
        // disagrees (primitive against not), and the search moves on to the base class, where one
        // taking int32_t is accepted.
        for (size_t i = 0; i < parameters.size() && agree; ++i)
            agree = IsPrimitiveClass(parameters[i]) == IsPrimitiveClass(method->parameters[i].klass);
        if (agree)
            return method;
    }
    return nullptr;
}

Ref<System::String> NuvroEventBase::ToString()
{
    const std::string name = ScriptRuntime::GetObjectClass(this)->FullName();
    // Both halves are the full class name, so a class Game.Hit gives "Game.Hit Game.Hit".
    return System::String::New(name + " " + name);
}

// The generic definitions, whose constructed classes the templates make on demand.
template<int kArguments>
class NuvroEventDefinition : public NuvroEventBase
{
};
} // namespace NuvroEngine::Events

using NuvroEngine::Events::NuvroEventBase;

NUVRO_SCRIPT_CLASS(NuvroEventBase, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "NuvroEventBase")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Implements<NuvroEngine::ISerializationCallbackReceiverTag>();
    // Left out of stored data, like the dirty flag below, since the calls can be rebuilt from the
    // persistent group.
    c.Field("m_CallList", &NuvroEventBase::m_CallList, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    NuvroEngine::Serialization::FormerlySerializedAs(c.Field("m_PersistentGroup", &NuvroEventBase::m_PersistentGroup, ScriptRuntime::kFieldPrivate),
                                                     "m_PersistentListeners")
        .attributes.push_back(ScriptRuntime::ClassOf<NuvroEngine::SerializeField>());
    c.Field("m_PersistentDirty", &NuvroEventBase::m_PersistentDirty, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("OnBeforeSerialize", &NuvroEventBase::OnBeforeSerialize).Virtual();
    // The base implementation marks the event dirty, so calls built before a read do not outlive
    // the data they came from.
    c.Method("OnAfterDeserialize", &NuvroEventBase::OnAfterDeserialize).Virtual();
    c.Method("ToString", &NuvroEventBase::ToString).Virtual();
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Events::NuvroEvent<>, NuvroEventBase, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "NuvroEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_ArgumentArray", &NuvroEngine::Events::NuvroEvent<>::m_ArgumentArray, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Invoke", static_cast<void (NuvroEngine::Events::NuvroEvent<>::*)()>(&NuvroEngine::Events::NuvroEvent<>::Invoke));
}
// The integer argument gives each arity a distinct C++ type to register. The script name must
// match the one the event template passes when it inflates a class, or that definition would not
// be found by name.
NUVRO_SCRIPT_CLASS(NuvroEngine::Events::NuvroEventDefinition<1>, NuvroEventBase, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "NuvroEvent`1")
{
    c.Builder().GenericDefinition();
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Events::NuvroEventDefinition<2>, NuvroEventBase, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "NuvroEvent`2")
{
    c.Builder().GenericDefinition();
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Events::NuvroEventDefinition<3>, NuvroEventBase, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "NuvroEvent`3")
{
    c.Builder().GenericDefinition();
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Events::NuvroEventDefinition<4>, NuvroEventBase, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", "NuvroEvent`4")
{
    c.Builder().GenericDefinition();
}
