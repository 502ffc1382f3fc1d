#pragma once
// The events of the game's classes: a handler list replaced whole by compare-and-swap on
// every add and remove, so that a handler may come or go while the event is raised. Typed
// handlers are checked by the compiler; a handler made of a registered method (the form
// script code reaches an event by) must take exactly the event's arguments, or the add
// and the remove raise InvalidCastException as a cast of the combined delegate would.

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace Game::Core
{
template<typename... A>
class ScriptEvent
{
public:
    using Handler = ScriptRuntime::Delegate<void(A...)>;

    void Add(const Handler& handler) { m_Handlers.Add(handler); }
    void Remove(const Handler& handler) { m_Handlers.Remove(handler); }
    void AddMethod(ScriptRuntime::Object* target, const ScriptRuntime::Method& method) { m_Handlers.Add(HandlerOf(target, method)); }
    void RemoveMethod(ScriptRuntime::Object* target, const ScriptRuntime::Method& method) { m_Handlers.Remove(HandlerOf(target, method)); }

    // Calls the handlers present when the raise starts; nothing without handlers.
    void Invoke(A... arguments) const { m_Handlers.Invoke(arguments...); }
    bool IsEmpty() const { return m_Handlers.IsEmpty(); }
    size_t Count() const { return m_Handlers.Count(); }
    void Clear() { m_Handlers.Clear(); }
    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor) { m_Handlers.VisitReferences(visitor); }

private:
    static Handler HandlerOf(ScriptRuntime::Object* target, const ScriptRuntime::Method& method)
    {
        if (method.signature != &ScriptRuntime::DirectCallSignature<void(A...)>::kTag)
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
        return Handler::ForMethod(target, method);
    }

    ScriptRuntime::InterlockedEvent<A...> m_Handlers;
};
} // namespace Game::Core
