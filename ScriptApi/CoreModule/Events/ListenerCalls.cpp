/*
 * Checks that a listener's target, method and arguments fit a call, and keeps the ordered list of
 * calls that an event runs. The checks return nothing and report a misfit by raising a script
 * exception. ListenerCallList holds persistent and runtime calls apart; each change only marks the
 * merged execution list as stale, and Rebuild has to run before that list shows the change. The
 * registrations at the end give the script runtime these classes, including the generic
 * definitions that InflateEventsClass looks up by name.
 */
#include "ScriptApi/CoreModule/Events/ListenerCalls.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptTemplateClasses.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"

namespace NuvroEngine::Events
{
namespace
{
// Together with the image name below, this must match the strings in NUVRO_EVENTS_CLASS, because
// InflateEventsClass finds by these names what the macro registered.
const char kEventsNamespace[] = "NuvroEngine.Events";
const char kCoreModuleImage[] = "NuvroEngine.CoreModule.dll";

// A null class counts as no reference class, so callers that must tell null from a value type have
// to test for it themselves.
bool IsReferenceClass(const ScriptRuntime::Class* klass)
{
    return klass != nullptr && !klass->IsValueType();
}
} // namespace

// The target is tested first, so when both are null the exception names the target.
void CheckTargetAndMethod(ScriptRuntime::Object* target, const ScriptRuntime::Method* method)
{
    if (target == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("target").Get());
    if (method == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("method").Get());
}

// Value types must match exactly, while for reference types it is enough that both sides are
// reference classes. A String argument fits an Object parameter, but an Int32 argument does not
// fit a Single parameter. Parameters taken by reference are refused.
void CheckBindable(const ScriptRuntime::Method& method, const std::vector<ScriptRuntime::Class*>& argumentClasses, bool instance)
{
    bool bindable = method.IsInstance() == instance && method.ParameterCount() == static_cast<int>(argumentClasses.size());
    // The parameter count was compared just above, and the loop does not start if it differed, so
    // indexing method.parameters by the argument index stays in range.
    for (size_t i = 0; bindable && i < argumentClasses.size(); ++i)
    {
        const ScriptRuntime::Type& parameter = method.parameters[i];
        ScriptRuntime::Class* argument = argumentClasses[i];
        if (parameter.byRef || parameter.klass == nullptr || argument == nullptr)
            bindable = false;
        else if (IsReferenceClass(parameter.klass) != IsReferenceClass(argument))
            bindable = false;
        else if (!IsReferenceClass(argument) && parameter.klass != argument)
            bindable = false;
    }
    if (!bindable)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "method arguments are incompatible");
}

// Null is accepted whatever class is expected. Otherwise the object's own class must be the
// expected one or derive from it, so this judges the actual object where CheckBindable judges only
// declared classes.
void CheckArgumentClass(ScriptRuntime::Object* argument, ScriptRuntime::Class* expected)
{
    if (argument == nullptr)
        return;
    ScriptRuntime::Class* given = ScriptRuntime::GetObjectClass(argument);
    if (given == expected || ScriptRuntime::IsSubclassOf(given, expected))
        return;
    Ref<ArgumentArray> values = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(2);
    (*values.Get())[0] = Ref<ScriptRuntime::Object>(System::String::New(given->FullName()).Get());
    (*values.Get())[1] = Ref<ScriptRuntime::Object>(System::String::New(expected != nullptr ? expected->FullName() : std::string()).Get());
    Ref<System::String> message = NuvroString::Format(System::String::New("Passed argument is of type {0}, but the call expects {1}."), values);
    ScriptRuntime::RaiseCorlibException("System", "ArgumentException", message->ToUtf8());
}

void RaiseArgumentCountMismatch(int32_t given, int32_t expected)
{
    ScriptRuntime::RaiseCorlibException("System", "ArgumentException",
                                        "Passed " + std::to_string(given) + " arguments, but the call takes " + std::to_string(expected) + ".");
}

// A null target counts as existing. The answer is false only for a reference that is set but whose
// object reads as destroyed.
bool TargetStillExists(ScriptRuntime::Object* target)
{
    return target == nullptr || !ScriptRuntime::IsNullOrDestroyed(target);
}

bool IsEngineObject(ScriptRuntime::Object* object)
{
    return object != nullptr && (ScriptRuntime::GetObjectClass(object)->kind & ScriptRuntime::kKindEngineObjectWrapper) != 0;
}

// Builds the class for one set of type arguments from a definition registered below, such as
// "ActionCall`1". Without a parent it gives null before looking anything up, so callers must be
// ready for a null class.
ScriptRuntime::Class* InflateEventsClass(const char* definitionName, const std::vector<ScriptRuntime::Class*>& arguments, ScriptRuntime::Class* parent,
                                         uint32_t instanceSize, ScriptRuntime::ConstructFunction construct, ScriptRuntime::TraverseFunction traverse)
{
    if (parent == nullptr)
        return nullptr;
    ScriptRuntime::Class* definition = ScriptRuntime::FindClass(ScriptRuntime::FindImage(kCoreModuleImage), kEventsNamespace, definitionName);
    ScriptRuntime::Class* klass = ScriptRuntime::InflateTemplateClass(definition, arguments, instanceSize, construct, traverse);
    // The parent given by the caller replaces whatever parent the inflated class came with.
    if (klass != nullptr)
        klass->parent = parent;
    return klass;
}

// Must run before any other method, since they all use the three lists without testing them for
// null.
void ListenerCallList::ctor()
{
    m_Persistent = ScriptRuntime::New<CallList>();
    m_Runtime = ScriptRuntime::New<CallList>();
    m_Execution = ScriptRuntime::New<CallList>();
    m_NeedsRebuild = true;
}

void ListenerCallList::AddPersistent(Ref<ListenerCallBase> call)
{
    m_Persistent->Add(call);
    m_NeedsRebuild = true;
}

void ListenerCallList::AddRuntime(Ref<ListenerCallBase> call)
{
    m_Runtime->Add(call);
    m_NeedsRebuild = true;
}

void ListenerCallList::ClearPersistent()
{
    m_Persistent->Clear();
    m_NeedsRebuild = true;
}

void ListenerCallList::ClearRuntime()
{
    m_Runtime->Clear();
    m_NeedsRebuild = true;
}

// Only runtime calls can be removed this way; persistent ones stay even if they match.
void ListenerCallList::RemoveMatching(ScriptRuntime::Object* target, const ScriptRuntime::DelegateMethod& method)
{
    CallList& runtime = *m_Runtime.Get();
    // Runs from the last index down so that a removal shifts only entries already visited. With A,
    // B, C where B and C match, index 2 removes C, index 1 removes B and index 0 keeps A; going
    // upwards, removing B would move C into the slot just passed.
    for (int32_t i = runtime.Count(); i-- > 0;)
        if (runtime[i]->Matches(target, method))
            runtime.RemoveAt(i);
    m_NeedsRebuild = true;
}

// Persistent calls come first, then runtime calls, each in the order they were added: P1 with R1
// and R2 gives P1, R1, R2.
void ListenerCallList::Rebuild()
{
    // A walk in progress keeps the list it started with; only then is a new one made.
    if (m_Walks > 0)
    {
        m_Retired.push_back(m_Execution);
        m_Execution = ScriptRuntime::New<CallList>();
    }
    // Has to be taken after the swap above. Taken earlier, it would refer to the list still being
    // walked, and Clear would empty it under the walk.
    CallList& execution = *m_Execution.Get();
    execution.Clear();
    for (const Ref<ListenerCallBase>& call : *m_Persistent.Get())
        execution.Add(call);
    for (const Ref<ListenerCallBase>& call : *m_Runtime.Get())
        execution.Add(call);
    m_NeedsRebuild = false;
}

namespace
{
// Retired lists sit in a plain C++ vector that is not registered as a script field, so the runtime
// learns of them only through this visit. The cast relies on a Ref holding nothing but its object
// pointer.
void TraverseListenerCallList(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (Ref<ListenerCallList::CallList>& retired : static_cast<ListenerCallList*>(object)->m_Retired)
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&retired));
}
} // namespace

// The generic definitions, whose constructed classes the templates make on demand.
template<int kArguments>
class ActionCallDefinition : public ListenerCallBase
{
};
class FixedArgumentCallDefinition : public ListenerCallBase
{
};
} // namespace NuvroEngine::Events

using NuvroEngine::Events::ListenerCallBase;
using NuvroEngine::Events::ListenerCallList;

#define NUVRO_EVENTS_CLASS(Type, Parent, name) NUVRO_SCRIPT_CLASS(Type, Parent, "NuvroEngine.CoreModule.dll", "NuvroEngine.Events", name)

NUVRO_EVENTS_CLASS(ListenerCallBase, ScriptRuntime::Object, "ListenerCallBase") {}
// The form without arguments is an ordinary class and not a generic definition, so it is
// registered whole, with its own traversal.
NUVRO_EVENTS_CLASS(NuvroEngine::Events::ActionCall<>, ListenerCallBase, "ActionCall")
{
    c.Traverse(&NuvroEngine::Events::ActionCall<>::Traverse);
}
// The number after the backtick is the count of type arguments. Definitions exist for one to four,
// and a call with more arguments would need another one here before InflateEventsClass could find
// it.
NUVRO_EVENTS_CLASS(NuvroEngine::Events::ActionCallDefinition<1>, ListenerCallBase, "ActionCall`1")
{
    c.Builder().GenericDefinition();
}
NUVRO_EVENTS_CLASS(NuvroEngine::Events::ActionCallDefinition<2>, ListenerCallBase, "ActionCall`2")
{
    c.Builder().GenericDefinition();
}
NUVRO_EVENTS_CLASS(NuvroEngine::Events::ActionCallDefinition<3>, ListenerCallBase, "ActionCall`3")
{
    c.Builder().GenericDefinition();
}
NUVRO_EVENTS_CLASS(NuvroEngine::Events::ActionCallDefinition<4>, ListenerCallBase, "ActionCall`4")
{
    c.Builder().GenericDefinition();
}
NUVRO_EVENTS_CLASS(NuvroEngine::Events::FixedArgumentCallDefinition, ListenerCallBase, "FixedArgumentCall`1")
{
    c.Builder().GenericDefinition();
}
NUVRO_EVENTS_CLASS(ListenerCallList, ScriptRuntime::Object, "ListenerCallList")
{
    c.Field("m_Persistent", &ListenerCallList::m_Persistent, ScriptRuntime::kFieldPrivate);
    c.Field("m_Runtime", &ListenerCallList::m_Runtime, ScriptRuntime::kFieldPrivate);
    c.Field("m_Execution", &ListenerCallList::m_Execution, ScriptRuntime::kFieldPrivate);
    c.Field("m_NeedsRebuild", &ListenerCallList::m_NeedsRebuild, ScriptRuntime::kFieldPrivate);
    // Adds the retired lists to what the runtime visits, next to the three lists registered as
    // fields above.
    c.Traverse(&NuvroEngine::Events::TraverseListenerCallList);
}
