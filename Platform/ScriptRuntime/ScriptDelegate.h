#pragma once
// Delegates and events of script code.
//
// Delegate<R(Args...)> calls a member function on a target object, or a plain
// function; two delegates are equal when their target and method are. Event<Args...>
// is a C# event: Add appends a handler, Remove takes out the last equal one, Invoke
// calls the handlers present when it starts, in order.
//
// The targets are counted references outside the registered fields: a class that
// holds events shows them to the collector from its traverse function
// (`c.Traverse(...)` calling VisitReferences), or a cycle through them stays.
//
// A delegate may also call a registered method found by reflection (ForMethod): its
// arguments go to the method's invoker as an invocation passes them, and a script
// exception of the method leaves the call as it came.
//
// A delegate of a non-virtual member function whose parameters and result are the
// delegate's own (bound directly, or a registered method of that C++ signature) keeps the
// function's code address and calls it with one indirect call (ScriptMemberEntry.h); any
// other calls through its forwarding function. Equality and the identity of the called
// method do not depend on which way a delegate calls.

#include <concepts>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMemberEntry.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
template<typename Signature>
class Delegate;

// What a delegate calls, without its target: two delegates call the same method when
// their identities are equal (delegates of different signatures never are).
struct DelegateMethod
{
    uintptr_t call = 0;
    alignas(8) unsigned char bytes[16] = {};

    bool operator==(const DelegateMethod& other) const { return call == other.call && std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0; }
};

// The entry of one argument in an invocation's pointer array: an object itself, or
// the address of a value.
template<typename D>
concept DelegateObjectArgument = requires(const D& value) {
    { value.Get() } -> std::convertible_to<const Object*>;
};

template<typename S>
struct IsDelegate : std::false_type
{
};
template<typename S>
struct IsDelegate<Delegate<S>> : std::true_type
{
    using signature = S;
};

// A delegate as a script object (DelegateObject, below): a new (floating) object of a
// delegate class holding a copy of the delegate, null for an empty delegate; a class
// that is no delegate class raises System.InvalidCastException.
template<typename S>
Object* MakeDelegateObject(Class* delegateClass, const Delegate<S>& value);
// The delegate an object holds: null gives an empty one; an object that is no delegate
// of this signature raises System.InvalidCastException.
template<typename S>
Delegate<S> DelegateOfObject(const Object* object);

template<typename X>
void* DelegateArgumentPointer(X& value)
{
    using D = std::remove_cvref_t<X>;
    static_assert(!IsDelegate<D>::value, "a delegate argument goes as a delegate object of the parameter's class");
    if constexpr (DelegateObjectArgument<D>)
        return const_cast<Object*>(static_cast<const Object*>(value.Get()));
    else
        return const_cast<D*>(&value);
}

// Whether instances of the class are DelegateObjects.
bool IsDelegateClass(const Class* klass);
// The delegate class of a signature: System.Action for none, System.Action`N over the
// parameter classes without a result, System.Func`N over the parameter classes and the
// result's. Null when a class is missing or there are more than eight parameters.
Class* GetDelegateClass(Class* result, std::vector<Class*> parameters);
[[noreturn]] void RaiseNotADelegate();

// The entry of one argument in an invocation's pointer array: an object itself, or
// the address of a value. A delegate goes as a new delegate object of the parameter's
// class, held for the call.
template<typename X>
struct DelegateArgumentEntry
{
    DelegateArgumentEntry(X& value, const Type&) : pointer(DelegateArgumentPointer(value)) {}
    void* pointer;
};
template<typename X>
    requires IsDelegate<std::remove_cvref_t<X>>::value
struct DelegateArgumentEntry<X>
{
    DelegateArgumentEntry(X& value, const Type& parameter)
    {
        // A parameter without a delegate class takes the address of the value.
        if (!IsDelegateClass(parameter.klass))
        {
            pointer = const_cast<std::remove_cvref_t<X>*>(&value);
            return;
        }
        held = Ref<Object>(MakeDelegateObject(parameter.klass, value));
        pointer = held.Get();
    }
    Ref<Object> held;
    void* pointer;
};

template<typename R, typename... A>
class Delegate<R(A...)>
{
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}
    Delegate(R (*function)(A...))
    {
        if (function == nullptr)
            return;
        std::memcpy(m_Method, &function, sizeof(function));
        m_Invoke = [](const Delegate& self, A... arguments) -> R {
            R (*target)(A...);
            std::memcpy(&target, self.m_Method, sizeof(target));
            return target(std::forward<A>(arguments)...);
        };
    }
    template<typename T, typename Method>
        requires std::is_member_function_pointer_v<Method>
    Delegate(const Ref<T>& target, Method method) : Delegate(target.Get(), method)
    {
    }
    // A handler made from `this` counts its target once, in the delegate itself.
    template<typename T, typename Method>
        requires std::is_member_function_pointer_v<Method>
    Delegate(T* target, Method method) : m_Target(target)
    {
        Bind(target, method);
    }

    // A delegate that calls a registered method: an instance method on the target, or
    // a static one with a null target. The caller has checked that the method's
    // parameters take these arguments.
    static Delegate ForMethod(Object* target, const Method& method)
    {
        Delegate result;
        result.m_Target = Ref<Object>(target);
        const Method* pointer = &method;
        std::memcpy(result.m_Method, &pointer, sizeof(pointer));
        // A method of this very C++ signature is called straight, without the invoker's
        // argument array.
        const bool direct = method.signature == &DirectCallSignature<R(A...)>::kTag && method.directCall != nullptr;
        result.m_Invoke = direct ? &CallRegisteredMethod : &InvokeRegisteredMethod;
        if (direct && method.memberEntry != nullptr && !method.memberEntry(method, target, result.m_Entry))
            result.m_Entry = MemberEntry();
        return result;
    }
    // The method of a delegate made by ForMethod; null for any other.
    const Method* RegisteredMethod() const
    {
        if (m_Invoke != &InvokeRegisteredMethod && m_Invoke != &CallRegisteredMethod)
            return nullptr;
        const Method* method;
        std::memcpy(&method, m_Method, sizeof(method));
        return method;
    }
    DelegateMethod CalledMethod() const
    {
        DelegateMethod identity;
        identity.call = reinterpret_cast<uintptr_t>(m_Invoke);
        std::memcpy(identity.bytes, m_Method, sizeof(m_Method));
        return identity;
    }

    // Calling an empty delegate raises System.NullReferenceException. The arguments are the
    // call's own copies: each is handed on by moving it, not copied again on the way.
    R operator()(A... arguments) const
    {
        Object* target = m_Target.Get();
        // A target the collector has cleared goes the forwarding way, as it always went.
        if (m_Entry.code != nullptr && target != nullptr)
            return CallMemberEntry<R, A...>(m_Entry, target, std::forward<A>(arguments)...);
        if (m_Invoke == nullptr)
            ThrowNullReferenceException();
        return m_Invoke(*this, std::forward<A>(arguments)...);
    }
    // Where a call jumps straight, on the target; null for a delegate that calls through
    // its forwarding function.
    const MemberEntry* StraightEntry() const { return m_Entry.code != nullptr ? &m_Entry : nullptr; }

    explicit operator bool() const { return m_Invoke != nullptr; }
    bool operator==(const Delegate& other) const
    {
        uint64_t mine[2];
        uint64_t theirs[2];
        std::memcpy(mine, m_Method, sizeof(mine));
        std::memcpy(theirs, other.m_Method, sizeof(theirs));
        return m_Invoke == other.m_Invoke && m_Target.Get() == other.m_Target.Get() && mine[0] == theirs[0] && mine[1] == theirs[1];
    }
    Object* Target() const { return m_Target.Get(); }
    void VisitReferences(ReferenceVisitor& visitor) { visitor.Visit(reinterpret_cast<Object**>(&m_Target)); }

private:
    template<typename S>
    friend class UncountedDelegate;
    template<typename... E>
    friend class InterlockedEvent;
    // A copy that shares this one's count of its target, for an event's list that takes the
    // handlers of the list it replaces over; the replaced list's entries then Forget theirs.
    Delegate Borrowed() const
    {
        Delegate copy;
        copy.m_Target = Ref<Object>::Adopt(m_Target.Get());
        std::memcpy(copy.m_Method, m_Method, sizeof(m_Method));
        copy.m_Invoke = m_Invoke;
        copy.m_Entry = m_Entry;
        return copy;
    }
    // Gives up the target without letting go of a count this copy never had.
    void Forget() { (void)m_Target.Detach(); }
    struct UncountedTag
    {
    };
    // The delegate of an UncountedDelegate: its target is held without a count of its own.
    template<typename T, typename Method>
    Delegate(UncountedTag, T* target, Method method) : m_Target(Ref<Object>::Adopt(target))
    {
        Bind(target, method);
    }
    template<typename T, typename Method>
    void Bind(T* target, Method method)
    {
        static_assert(sizeof(Method) <= sizeof(m_Method), "member function pointer too large");
        if (target == nullptr)
            ThrowNullReferenceException();
        std::memcpy(m_Method, &method, sizeof(method));
        m_Invoke = [](const Delegate& self, A... arguments) -> R {
            Method member;
            std::memcpy(&member, self.m_Method, sizeof(member));
            return (static_cast<T*>(self.m_Target.Get())->*member)(std::forward<A>(arguments)...);
        };
        // Only a member whose own parameters and result are the delegate's takes the
        // arguments exactly as the delegate passes them.
        if constexpr (MemberOfSignature<Method, R(A...)>)
            if (!ResolveMemberEntry(method, target, m_Target.Get(), m_Entry))
                m_Entry = MemberEntry();
    }

    static R CallRegisteredMethod(const Delegate& self, A... arguments)
    {
        const Method* method;
        std::memcpy(&method, self.m_Method, sizeof(method));
        using Direct = R (*)(const Method&, void*, A...);
        return reinterpret_cast<Direct>(const_cast<void*>(method->directCall))(*method, self.m_Target.Get(), std::forward<A>(arguments)...);
    }
    static R InvokeRegisteredMethod(const Delegate& self, A... arguments)
    {
        const Method* method;
        std::memcpy(&method, self.m_Method, sizeof(method));
        return InvokeWithEntries(self, *method, std::index_sequence_for<A...>{}, arguments...);
    }
    template<size_t... I>
    static R InvokeWithEntries(const Delegate& self, const Method& method, std::index_sequence<I...>, A&... arguments)
    {
        std::tuple<DelegateArgumentEntry<A>...> entries{DelegateArgumentEntry<A>(arguments, method.parameters[I])...};
        void* pointers[sizeof...(A) + 1] = {std::get<I>(entries).pointer..., nullptr};
        Object* result = method.invoker(method, self.m_Target.Get(), pointers);
        if constexpr (std::is_void_v<R>)
            (void)result;
        else if constexpr (IsDelegate<R>::value)
        {
            Ref<Object> held(result);
            if (IsDelegateClass(method.returnType.klass) || result == nullptr)
                return DelegateOfObject<typename IsDelegate<R>::signature>(held.Get());
            return *reinterpret_cast<const R*>(reinterpret_cast<const char*>(result) + sizeof(Object));
        }
        else if constexpr (requires { typename R::element_type; })
            return R(static_cast<typename R::element_type*>(result));
        else
        {
            // A value comes back boxed: the value sits after the object header.
            if (result == nullptr)
                ThrowNullReferenceException();
            return *reinterpret_cast<const R*>(reinterpret_cast<const char*>(result) + sizeof(Object));
        }
    }

    Ref<Object> m_Target;
    alignas(8) unsigned char m_Method[16] = {};
    R (*m_Invoke)(const Delegate&, A...) = nullptr;
    MemberEntry m_Entry;
};

// A delegate of a member on an object that the maker keeps alive for as long as this
// lasts, made without counting the object: for an object that subscribes or takes out a
// batch of its own handlers at once, which would otherwise count itself up and down once
// for every handler made. It is what an event is handed (the events' Add and Remove take
// it as a delegate): the copy an event keeps counts its target as any delegate does, and
// removal compares target and method alone. It is never stored, copied or outlives its
// target.
template<typename Signature>
class UncountedDelegate;

template<typename R, typename... A>
class UncountedDelegate<R(A...)>
{
public:
    template<typename T, typename Method>
        requires std::is_member_function_pointer_v<Method>
    UncountedDelegate(T* target, Method method) : m_Delegate(typename Delegate<R(A...)>::UncountedTag{}, target, method)
    {
    }
    ~UncountedDelegate() { (void)m_Delegate.m_Target.Detach(); }
    UncountedDelegate(const UncountedDelegate&) = delete;
    UncountedDelegate& operator=(const UncountedDelegate&) = delete;

    operator const Delegate<R(A...)>&() const { return m_Delegate; }

private:
    Delegate<R(A...)> m_Delegate;
};

// A delegate as a script object: what a registered method takes and gives for a
// Delegate<S> parameter or result. One C++ class serves every delegate class (the
// core library's System.Action`N and System.Func`N over the argument classes); the
// object remembers the C++ signature it holds and hands its delegate out only as that.
class DelegateObject final : public Object
{
public:
    DelegateObject() = default;
    ~DelegateObject() override;
    DelegateObject(const DelegateObject&) = delete;
    DelegateObject& operator=(const DelegateObject&) = delete;

    static void Traverse(Object* object, ReferenceVisitor& visitor);

private:
    template<typename S>
    friend Object* MakeDelegateObject(Class* delegateClass, const Delegate<S>& value);
    template<typename S>
    friend Delegate<S> DelegateOfObject(const Object* object);

    // The storage of the Delegate<S> the object holds: all signatures share one layout.
    alignas(Delegate<void()>) unsigned char m_Storage[sizeof(Delegate<void()>)];
    const void* m_Signature = nullptr;
    void (*m_Destroy)(void* storage) = nullptr;
    void (*m_Visit)(void* storage, ReferenceVisitor& visitor) = nullptr;
};

template<typename S>
Object* MakeDelegateObject(Class* delegateClass, const Delegate<S>& value)
{
    static_assert(sizeof(Delegate<S>) == sizeof(DelegateObject::m_Storage) && alignof(Delegate<S>) <= alignof(Delegate<void()>), "delegates share one layout");
    if (!value)
        return nullptr;
    if (!IsDelegateClass(delegateClass))
        RaiseNotADelegate();
    Ref<DelegateObject> object(static_cast<DelegateObject*>(AllocateObject(delegateClass)));
    new (object->m_Storage) Delegate<S>(value);
    object->m_Signature = &DirectCallSignature<S>::kTag;
    object->m_Destroy = [](void* storage) { static_cast<Delegate<S>*>(storage)->~Delegate<S>(); };
    object->m_Visit = [](void* storage, ReferenceVisitor& visitor) { static_cast<Delegate<S>*>(storage)->VisitReferences(visitor); };
    return object.DetachFloating();
}

template<typename S>
Delegate<S> DelegateOfObject(const Object* object)
{
    if (object == nullptr)
        return Delegate<S>();
    if (!IsDelegateClass(GetObjectClass(object)))
        RaiseNotADelegate();
    const auto* holder = static_cast<const DelegateObject*>(object);
    if (holder->m_Signature != &DirectCallSignature<S>::kTag)
        RaiseNotADelegate();
    return *std::launder(reinterpret_cast<const Delegate<S>*>(holder->m_Storage));
}

template<typename... A>
class Event
{
public:
    using Handler = Delegate<void(A...)>;

    void Add(const Handler& handler)
    {
        if (handler)
            m_Handlers.push_back(handler);
    }
    void Remove(const Handler& handler)
    {
        for (size_t i = m_Handlers.size(); i-- > 0;)
            if (m_Handlers[i] == handler)
            {
                m_Handlers.erase(m_Handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Handlers added or removed by a handler take effect from the next call.
    void Invoke(A... arguments) const
    {
        if (m_Handlers.empty())
            return;
        std::vector<Handler> current = m_Handlers;
        for (const Handler& handler : current)
            handler(arguments...);
    }
    bool IsEmpty() const { return m_Handlers.empty(); }
    size_t Count() const { return m_Handlers.size(); }
    void Clear() { m_Handlers.clear(); }
    void VisitReferences(ReferenceVisitor& visitor)
    {
        for (Handler& handler : m_Handlers)
            handler.VisitReferences(visitor);
    }

private:
    std::vector<Handler> m_Handlers;
};
}
