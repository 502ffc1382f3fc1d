#pragma once
// The game's message hub: handlers registered per message type receive every message
// published under that type. The lookup is by the type the caller names, never the
// message's run-time class: a handler of a base type misses messages published under a
// derived one. A type has an entry only while it has a handler.

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "Game/Core/Services/GameAction.h"
#include "Game/Core/Services/GameMessages.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class TypeKeyedRegistry : public ScriptRuntime::Object
{
public:
    // The hub, made on first use and kept for the run.
    static ScriptRuntime::Ref<TypeKeyedRegistry> Instance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    // Appends the handler to the type's handlers (one handler added twice runs twice).
    template<typename T>
    void TryGet(const GameAction<T>& handler)
    {
        auto found = m_Handlers.find(typeid(T));
        if (found == m_Handlers.end())
            found = m_Handlers.emplace(typeid(T), std::make_unique<Handlers<T>>()).first;
        static_cast<Handlers<T>*>(found->second.get())->m_Event.Add(handler);
    }
    // Calls the type's handlers in registration order; a null message raises
    // argument-null, a type without handlers does nothing.
    template<typename T>
    void TryInvoke(ScriptRuntime::Ref<T> message)
    {
        if (message.Get() == nullptr)
            ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "Value cannot be null.\nParameter name: message");
        auto found = m_Handlers.find(typeid(T));
        if (found != m_Handlers.end())
            static_cast<Handlers<T>*>(found->second.get())->m_Event.Invoke(message);
    }
    // Takes out the last registration of an equal handler; the type's entry goes with
    // its last handler.
    template<typename T>
    void TryRemove(const GameAction<T>& handler)
    {
        auto found = m_Handlers.find(typeid(T));
        if (found == m_Handlers.end())
            return;
        auto* handlers = static_cast<Handlers<T>*>(found->second.get());
        handlers->m_Event.Remove(handler);
        if (handlers->m_Event.IsEmpty())
            m_Handlers.erase(found);
    }
    template<typename T>
    bool HasEntry() const
    {
        return m_Handlers.find(typeid(T)) != m_Handlers.end();
    }

    struct HandlersBase
    {
        virtual ~HandlersBase() = default;
        virtual void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor) = 0;
    };
    template<typename T>
    struct Handlers : HandlersBase
    {
        void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor) override { m_Event.VisitReferences(visitor); }
        ScriptRuntime::Event<ScriptRuntime::Ref<T>> m_Event;
    };

    std::unordered_map<std::type_index, std::unique_ptr<HandlersBase>> m_Handlers;
};
} // namespace Game::Core
