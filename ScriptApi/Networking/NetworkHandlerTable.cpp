/*
 * Maps 16-bit message types to callbacks, where a callback is an ordered list of functions with
 * their names. Callbacks are built by Of and joined by Combine, which makes a new list and leaves
 * its inputs as they were. The table has two ways in with opposite rules: for a system type the
 * first handler stays, for other types the latest one wins. GetHandler is the lookup, and Invoke
 * then runs the functions in order. The registrations at the end make the three classes known to
 * the script runtime.
 */
#include "ScriptApi/Networking/NetworkHandlerTable.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"

namespace NuvroEngine::Networking
{
// An empty function gives null instead of a callback that would fail when invoked. Both register
// methods refuse null, so the mistake is reported there.
Ref<NetworkMessageCallback> NetworkMessageCallback::Of(Function function, std::string methodName)
{
    if (!function)
        return nullptr;
    Ref<NetworkMessageCallback> callback = ScriptRuntime::New<NetworkMessageCallback>();
    callback->m_Functions.push_back(std::move(function));
    callback->m_MethodNames.push_back(std::move(methodName));
    return callback;
}

// If one side is null the other is returned itself, not a copy. Otherwise the functions of first
// come before those of second: A, B joined with C runs A, B, C. Duplicates are kept and run twice.
Ref<NetworkMessageCallback> NetworkMessageCallback::Combine(Ref<NetworkMessageCallback> first, Ref<NetworkMessageCallback> second)
{
    if (first.Get() == nullptr)
        return second;
    if (second.Get() == nullptr)
        return first;
    Ref<NetworkMessageCallback> callback = ScriptRuntime::New<NetworkMessageCallback>();
    for (const NetworkMessageCallback* part : {first.Get(), second.Get()})
    {
        // Both lists grow in the same order, so a function and its name keep the same index.
        callback->m_Functions.insert(callback->m_Functions.end(), part->m_Functions.begin(), part->m_Functions.end());
        callback->m_MethodNames.insert(callback->m_MethodNames.end(), part->m_MethodNames.begin(), part->m_MethodNames.end());
    }
    return callback;
}

// An exception from one function leaves the loop, so the functions after it are not called for
// this message.
void NetworkMessageCallback::Invoke(Ref<NetworkMessage> message) const
{
    // A copy, so a handler that changes this callback does not change this call.
    const std::vector<Function> functions = m_Functions;
    for (const Function& function : functions)
        function(message);
}

void NetworkMessageCallback::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The functions can hold references to script objects inside a plain vector, so they are
    // reported to the visitor one by one here.
    for (Function& function : static_cast<NetworkMessageCallback*>(object)->m_Functions)
        function.VisitReferences(visitor);
}

void NetworkHandlerTable::ctor()
{
    // The other methods use the dictionary without a null check, so this has to run before them.
    m_Handlers = ScriptRuntime::New<HandlerDictionary>();
}

void NetworkHandlerTable::RegisterSystemHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    if (handler.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("RegisterSystemHandler without a handler for message type " + std::to_string(msgType));
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("RegisterSystemHandler " + NetworkMessageType::TextOf(static_cast<uint16_t>(msgType)) + " (" + std::to_string(msgType) + ") " +
                        handler->MethodName());
    // A later registration is dropped without an error. The debug line above has been written by
    // then, so it does not prove that the handler was taken.
    if (m_Handlers->ContainsKey(msgType))
        return;
    m_Handlers->Add(msgType, handler);
}

void NetworkHandlerTable::RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    if (handler.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("RegisterHandler without a handler for message type " + std::to_string(msgType));
        return;
    }
    // The highest system type itself is refused too; the first type open to callers is one above
    // it.
    if (msgType <= kHighestSystemType)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("RegisterHandler: message type " + std::to_string(msgType) + " is a system type and cannot be replaced");
        return;
    }
    if (m_Handlers->ContainsKey(msgType))
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("RegisterHandler replaces the handler of message type " + std::to_string(msgType));
        // The old entry goes first, so Add always meets a free key.
        m_Handlers->Remove(msgType);
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("RegisterHandler " + std::to_string(msgType) + " " + handler->MethodName());
    m_Handlers->Add(msgType, handler);
}

Ref<NetworkMessageCallback> NetworkHandlerTable::GetHandler(int16_t msgType) const
{
    Ref<NetworkMessageCallback> handler;
    // A type without an entry leaves handler null, so callers must check the result before they
    // invoke it.
    m_Handlers->TryGetValue(msgType, &handler);
    return handler;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkMessage, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMessage")
{
    c.Field("msgType", &NetworkMessage::msgType);
    c.Field("conn", &NetworkMessage::conn);
    c.Field("reader", &NetworkMessage::reader);
    c.Field("channelId", &NetworkMessage::channelId);
    // ReadMessage is overloaded, and the cast picks the form that fills a message object passed
    // in.
    c.Method("ReadMessage", static_cast<void (NetworkMessage::*)(Ref<NetworkMessageBase>)>(&NetworkMessage::ReadMessage));
}

NUVRO_SCRIPT_CLASS(NetworkMessageCallback, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMessageCallback")
{
    // Hooks Traverse up for this class; without it the references held by the functions would not
    // be visited.
    c.Traverse(&NetworkMessageCallback::Traverse);
    c.Method("Invoke", &NetworkMessageCallback::Invoke);
}

NUVRO_SCRIPT_CLASS(NetworkHandlerTable, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkHandlerTable")
{
    c.Field("m_Handlers", &NetworkHandlerTable::m_Handlers, ScriptRuntime::kFieldPrivate);
    c.Method(".ctor", &NetworkHandlerTable::ctor);
    c.Method("RegisterSystemHandler", &NetworkHandlerTable::RegisterSystemHandler);
    c.Method("RegisterHandler", &NetworkHandlerTable::RegisterHandler);
    c.Method("GetHandler", &NetworkHandlerTable::GetHandler);
    c.Method("GetHandlers", &NetworkHandlerTable::GetHandlers);
}
