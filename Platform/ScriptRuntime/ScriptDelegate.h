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

#include <cstring>
#include <type_traits>
#include <vector>

#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace ScriptRuntime
{
template<typename Signature>
class Delegate;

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
            return target(static_cast<A>(arguments)...);
        };
    }
    template<typename T, typename Method>
        requires std::is_member_function_pointer_v<Method>
    Delegate(const Ref<T>& target, Method method) : m_Target(target.Get())
    {
        static_assert(sizeof(Method) <= sizeof(m_Method), "member function pointer too large");
        if (target.Get() == nullptr)
            ThrowNullReferenceException();
        std::memcpy(m_Method, &method, sizeof(method));
        m_Invoke = [](const Delegate& self, A... arguments) -> R {
            Method member;
            std::memcpy(&member, self.m_Method, sizeof(member));
            return (static_cast<T*>(self.m_Target.Get())->*member)(static_cast<A>(arguments)...);
        };
    }
    template<typename T, typename Method>
        requires std::is_member_function_pointer_v<Method>
    Delegate(T* target, Method method) : Delegate(Ref<T>(target), method)
    {
    }

    // Calling an empty delegate raises System.NullReferenceException.
    R operator()(A... arguments) const
    {
        if (m_Invoke == nullptr)
            ThrowNullReferenceException();
        return m_Invoke(*this, static_cast<A>(arguments)...);
    }

    explicit operator bool() const { return m_Invoke != nullptr; }
    bool operator==(const Delegate& other) const
    {
        return m_Invoke == other.m_Invoke && m_Target.Get() == other.m_Target.Get() && std::memcmp(m_Method, other.m_Method, sizeof(m_Method)) == 0;
    }
    Object* Target() const { return m_Target.Get(); }
    void VisitReferences(ReferenceVisitor& visitor) { visitor.Visit(reinterpret_cast<Object**>(&m_Target)); }

private:
    Ref<Object> m_Target;
    alignas(8) unsigned char m_Method[16] = {};
    R (*m_Invoke)(const Delegate&, A...) = nullptr;
};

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
