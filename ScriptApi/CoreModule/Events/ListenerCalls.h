#pragma once
// The call objects of script events (namespace NuvroEngine.Events): the base every call
// derives from, the calls over a callback of zero to four arguments (ActionCall<...>),
// the call that passes a value stored with a persistent listener instead of the event's
// arguments (FixedArgumentCall<T>), and the list of one event's calls.
//
// A call built for a stored listener binds a registered method found by name; a call a
// script adds holds the script's callback. An invocation skips, silently, a call whose
// target is an engine object that has been destroyed.

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace NuvroEngine::Events
{
using ScriptRuntime::Ref;

template<typename... T>
using NuvroAction = ScriptRuntime::Delegate<void(T...)>;

using ArgumentArray = ScriptRuntime::Array<Ref<ScriptRuntime::Object>>;

// The form of a call: calls of one form share one address, so that an event can find
// the calls of its own argument types without a type test.
template<typename... T>
struct CallForm
{
    static inline const char kTag = 0;
};

// Raises ArgumentNullException for "target", else for "method", when either is null.
void CheckTargetAndMethod(ScriptRuntime::Object* target, const ScriptRuntime::Method* method);
// Raises ArgumentException when the method's parameters cannot take the arguments of
// a callback of the given classes (a reference parameter takes any reference, a value
// parameter only its own value class), or when it is not an instance method (a static
// one with `instance` false).
void CheckBindable(const ScriptRuntime::Method& method, const std::vector<ScriptRuntime::Class*>& argumentClasses, bool instance = true);
// A null argument, or one whose class is the expected one or derives from it, passes;
// any other raises ArgumentException naming the argument's type and the expected one.
void CheckArgumentClass(ScriptRuntime::Object* argument, ScriptRuntime::Class* expected);
[[noreturn]] void RaiseArgumentCountMismatch(int32_t given, int32_t expected);
// Null, or a target that is no engine object or one that still exists.
bool TargetStillExists(ScriptRuntime::Object* target);
// A script object that stands for an engine object (its class's kind says so).
bool IsEngineObject(ScriptRuntime::Object* object);

class ListenerCallBase : public ScriptRuntime::Object
{
public:
    virtual void Invoke(ArgumentArray* arguments) = 0;
    virtual bool Matches(ScriptRuntime::Object* target, const ScriptRuntime::DelegateMethod& method) const = 0;

    // An empty callback raises NullReferenceException; a callback on an engine object
    // may run only while that object exists.
    template<typename Callback>
    static bool CanInvoke(const Callback& callback)
    {
        if (!callback)
            ScriptRuntime::ThrowNullReferenceException();
        if constexpr (requires { callback.TargetStillExists(); })
            return callback.TargetStillExists();
        else
            return TargetStillExists(callback.Target());
    }
    template<typename T>
    static void CheckArgument(ScriptRuntime::Object* argument)
    {
        CheckArgumentClass(argument, ScriptRuntime::ClassOfValue<T>());
    }

    // The form of the ActionCall this call is (or derives from).
    const char* Form() const { return m_Form; }
    // A call that passes a stored value instead of the event's arguments.
    bool PassesStoredValue() const { return m_PassesStoredValue; }
    // The form of a call that passes the event's own arguments, null for one that passes
    // a stored value: an event tells its plain calls apart with one comparison.
    const char* PlainForm() const { return m_PlainForm; }

protected:
    const char* m_Form = nullptr;
    const char* m_PlainForm = nullptr;
    bool m_PassesStoredValue = false;
};

// A callback, possibly combined from several that run in the order combined. Combine
// and remove may come from several threads at once and lose nothing.
template<typename... T>
class CombinedCallback
{
public:
    using Action = NuvroAction<T...>;

    explicit operator bool() const { return !m_Actions.empty(); }
    // The last combined callback's target, as the combination reports it.
    ScriptRuntime::Object* Target() const { return m_Actions.empty() ? nullptr : m_Actions.back().Target(); }
    // Whether that target may be called: none, no engine object, or one that exists.
    bool TargetStillExists() const
    {
        if (m_EngineTarget == nullptr)
            return true;
        // An engine object's native pointer is its first field; null once destroyed.
        return *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(m_EngineTarget) + sizeof(ScriptRuntime::Object)) != nullptr;
    }
    ScriptRuntime::DelegateMethod CalledMethod() const { return m_Actions.empty() ? ScriptRuntime::DelegateMethod() : m_Actions.back().CalledMethod(); }
    void operator()(T... arguments) const
    {
        if (m_Straight.code != nullptr)
        {
            ScriptRuntime::CallMemberEntry<void, T...>(m_Straight, m_StraightTarget, arguments...);
            return;
        }
        if (m_Direct != nullptr)
        {
            m_Direct(*m_DirectMethod, m_DirectTarget, arguments...);
            return;
        }
        if (m_Single != nullptr)
        {
            (*m_Single)(arguments...);
            return;
        }
        if (m_Actions.empty())
            ScriptRuntime::ThrowNullReferenceException();
        for (const Action& action : m_Actions)
            action(arguments...);
    }
    // What an invocation does: an empty callback raises NullReferenceException, one whose
    // target is a destroyed engine object is skipped. One test and one call in the usual
    // case of a single callback.
    void CallIfTargetExists(T... arguments) const
    {
        if (!TargetStillExists())
            return;
        (*this)(arguments...);
    }
    void Combine(const Action& action)
    {
        if (!action)
            return;
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Actions.push_back(action);
        NoteTarget();
    }
    // Takes out the last equal callback.
    void Remove(const Action& action)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (size_t i = m_Actions.size(); i-- > 0;)
            if (m_Actions[i] == action)
            {
                m_Actions.erase(m_Actions.begin() + static_cast<std::ptrdiff_t>(i));
                NoteTarget();
                return;
            }
    }
    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
    {
        for (Action& action : m_Actions)
            action.VisitReferences(visitor);
        // The collector may have cleared the remembered target's slot.
        NoteTarget();
    }

private:
    // Remembers the last callback's target when it is an engine object, so that the test
    // before each call reads that object straight instead of going through the list.
    void NoteTarget()
    {
        ScriptRuntime::Object* target = m_Actions.empty() ? nullptr : m_Actions.back().Target();
        m_EngineTarget = IsEngineObject(target) ? target : nullptr;
        // A lone callback that jumps straight to a member function's code is called
        // there without going through the callback (one indirect call); a lone callback
        // over a registered method of the callback's own C++ signature otherwise through
        // that method's direct entry, as the callback itself would.
        m_Straight = ScriptRuntime::MemberEntry();
        m_StraightTarget = nullptr;
        m_Direct = nullptr;
        m_DirectMethod = nullptr;
        m_DirectTarget = nullptr;
        m_Single = m_Actions.size() == 1 ? &m_Actions.front() : nullptr;
        if (m_Actions.size() == 1 && target != nullptr && m_Actions.front().StraightEntry() != nullptr)
        {
            m_Straight = *m_Actions.front().StraightEntry();
            m_StraightTarget = target;
        }
        else if (m_Actions.size() == 1)
        {
            const ScriptRuntime::Method* method = m_Actions.front().RegisteredMethod();
            if (method != nullptr && method->signature == &ScriptRuntime::DirectCallSignature<void(T...)>::kTag && method->directCall != nullptr)
            {
                m_Direct = reinterpret_cast<DirectCall>(const_cast<void*>(method->directCall));
                m_DirectMethod = method;
                m_DirectTarget = target;
            }
        }
    }

    using DirectCall = void (*)(const ScriptRuntime::Method&, void*, T...);

    std::vector<Action> m_Actions;
    ScriptRuntime::Object* m_EngineTarget = nullptr;
    ScriptRuntime::MemberEntry m_Straight;
    ScriptRuntime::Object* m_StraightTarget = nullptr;
    DirectCall m_Direct = nullptr;
    const ScriptRuntime::Method* m_DirectMethod = nullptr;
    ScriptRuntime::Object* m_DirectTarget = nullptr;
    // The lone callback, when there is exactly one.
    const Action* m_Single = nullptr;
    std::mutex m_Lock;
};

// Creates the inflated class of one of this folder's generic definitions over the
// argument classes (null while any is missing), with the C++ layout of its template.
ScriptRuntime::Class* InflateEventsClass(const char* definitionName, const std::vector<ScriptRuntime::Class*>& arguments, ScriptRuntime::Class* parent,
                                         uint32_t instanceSize, ScriptRuntime::ConstructFunction construct, ScriptRuntime::TraverseFunction traverse);

template<typename... T>
class ActionCall : public ListenerCallBase
{
    static_assert(sizeof...(T) <= 4, "calls take at most four arguments");

public:
    static constexpr int32_t kArgumentCount = static_cast<int32_t>(sizeof...(T));
    // Only the parameterless and the one-argument calls combine callbacks.
    static constexpr bool kCombines = sizeof...(T) <= 1;
    using Action = NuvroAction<T...>;

    static ScriptRuntime::Class* InflateScriptClass()
        requires(sizeof...(T) > 0)
    {
        static const char* const kNames[] = {"", "ActionCall`1", "ActionCall`2", "ActionCall`3", "ActionCall`4"};
        return InflateEventsClass(kNames[sizeof...(T)], {ScriptRuntime::ClassOfValue<T>()...}, ScriptRuntime::ClassOf<ListenerCallBase>(), sizeof(ActionCall),
                                  &ScriptRuntime::ConstructInstance<ActionCall>, &Traverse);
    }
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        static_cast<ActionCall*>(object)->Callback.VisitReferences(visitor);
    }

    ActionCall()
    {
        m_Form = &CallForm<T...>::kTag;
        m_PlainForm = m_Form;
    }

    // The constructors of script code.
    void ctor() {}
    void ctor(const Action& callback)
        requires kCombines
    {
        Callback.Combine(callback);
    }
    // Binds the method on the target; a method whose parameters do not take the call's
    // arguments raises ArgumentException.
    void ctor(Ref<ScriptRuntime::Object> target, const ScriptRuntime::Method* method)
    {
        CheckTargetAndMethod(target.Get(), method);
        CheckBindable(*method, {ScriptRuntime::ClassOfValue<T>()...});
        Callback.Combine(Action::ForMethod(target.Get(), *method));
    }

    void AddCallback(const Action& callback)
        requires kCombines
    {
        Callback.Combine(callback);
    }
    void RemoveCallback(const Action& callback)
        requires kCombines
    {
        Callback.Remove(callback);
    }

    virtual void Invoke(T... arguments) { Callback.CallIfTargetExists(arguments...); }
    void Invoke(ArgumentArray* arguments) override
    {
        if constexpr (sizeof...(T) == 0)
        {
            if (CanInvoke(Callback))
                Callback();
        }
        else
        {
            if (arguments == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            if (arguments->Length() != kArgumentCount)
                RaiseArgumentCountMismatch(arguments->Length(), kArgumentCount);
            CheckEach(*arguments, std::index_sequence_for<T...>{});
            if (CanInvoke(Callback))
                CallWith(*arguments, std::index_sequence_for<T...>{});
        }
    }
    bool Matches(ScriptRuntime::Object* target, const ScriptRuntime::DelegateMethod& method) const override
    {
        return Callback.Target() == target && Callback.CalledMethod() == method;
    }

    CombinedCallback<T...> Callback;

private:
    template<size_t... I>
    static void CheckEach(ArgumentArray& arguments, std::index_sequence<I...>)
    {
        (CheckArgument<T>(arguments[static_cast<int32_t>(I)].Get()), ...);
    }
    template<typename U>
    static U Converted(ScriptRuntime::Object* element)
    {
        if constexpr (ScriptRuntime::IsRef<U>::value)
            return U(static_cast<typename U::element_type*>(element));
        else
        {
            // A value parameter unboxes: a null element passed the type test but has
            // no value.
            if (element == nullptr)
                ScriptRuntime::ThrowNullReferenceException();
            return *static_cast<U*>(ScriptRuntime::Unbox(element));
        }
    }
    template<size_t... I>
    void CallWith(ArgumentArray& arguments, std::index_sequence<I...>)
    {
        Callback(Converted<T>(arguments[static_cast<int32_t>(I)].Get())...);
    }
};

// A call that passes the value stored with it, whatever the event passes.
template<typename T>
class FixedArgumentCall final : public ActionCall<T>
{
public:
    static ScriptRuntime::Class* InflateScriptClass()
    {
        return InflateEventsClass("FixedArgumentCall`1", {ScriptRuntime::ClassOfValue<T>()}, ScriptRuntime::ClassOf<ActionCall<T>>(), sizeof(FixedArgumentCall),
                                  &ScriptRuntime::ConstructInstance<FixedArgumentCall>, &TraverseFixed);
    }
    static void TraverseFixed(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
    {
        if constexpr (ScriptRuntime::IsRef<T>::value)
            visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&static_cast<FixedArgumentCall*>(object)->m_FixedArgument));
        else
            (void)object, (void)visitor;
    }

    FixedArgumentCall()
    {
        this->m_PassesStoredValue = true;
        this->m_PlainForm = nullptr;
    }

    void ctor(Ref<ScriptRuntime::Object> target, const ScriptRuntime::Method* method, T argument)
    {
        ActionCall<T>::ctor(std::move(target), method);
        m_FixedArgument = std::move(argument);
    }
    void Invoke(T) override { ActionCall<T>::Invoke(m_FixedArgument); }
    void Invoke(ArgumentArray*) override { ActionCall<T>::Invoke(m_FixedArgument); }

    T m_FixedArgument{};
};

// The calls of one event: those built from its stored listeners, those added while the
// game runs, and the list an invocation walks (persistent ones first), rebuilt lazily
// after any change.
class ListenerCallList : public ScriptRuntime::Object
{
public:
    using CallList = System::Collections::Generic::List<Ref<ListenerCallBase>>;

    void ctor();
    void AddPersistent(Ref<ListenerCallBase> call);
    void AddRuntime(Ref<ListenerCallBase> call);
    void ClearPersistent();
    void ClearRuntime();
    // Removes every run-time call that matches (all duplicates); stored ones stay.
    void RemoveMatching(ScriptRuntime::Object* target, const ScriptRuntime::DelegateMethod& method);
    // The list to walk. While a walk holds the current list (see WalkScope), a rebuild
    // fills a new one, so a walk never sees its list change under it.
    Ref<CallList> PrepareCalls() { return Ref<CallList>(PreparedCalls()); }
    CallList* PreparedCalls()
    {
        if (m_NeedsRebuild)
            Rebuild();
        return m_Execution.Get();
    }

    // Marks the execution list as walked for its lifetime; a list replaced meanwhile is
    // kept until the last walk ends.
    class WalkScope
    {
    public:
        explicit WalkScope(ListenerCallList& list) : m_List(list), m_Walked(list.m_Execution.Get()) { ++m_List.m_Walks; }
        ~WalkScope()
        {
            if (--m_List.m_Walks == 0 && !m_List.m_Retired.empty())
                m_List.m_Retired.clear();
        }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        CallList& Calls() { return *m_Walked; }

    private:
        ListenerCallList& m_List;
        CallList* m_Walked;
    };

    Ref<CallList> m_Persistent;
    Ref<CallList> m_Runtime;
    Ref<CallList> m_Execution;
    bool m_NeedsRebuild;
    int32_t m_Walks;
    // Lists replaced while walked; shown to the collector by the class's traverse.
    std::vector<Ref<CallList>> m_Retired;

private:
    void Rebuild();
};
} // namespace NuvroEngine::Events
