#pragma once
// Dispatch of received frames by message type: the record a handler gets, the callback
// type and the table from type to callback. Types below 32 belong to the package: user
// registrations cannot claim them, and the package's own first registration of a type
// wins.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/Networking/NetworkMessageBase.h"

namespace NuvroEngine::Networking
{
class NetworkConnection;

// What a handler receives. A connection refills one record for every frame, so a handler
// must not keep it (or its reader) past its return.
class NetworkMessage : public ScriptRuntime::Object
{
public:
    template<typename T>
    Ref<T> ReadMessage()
    {
        Ref<T> message = ScriptRuntime::New<T>();
        message->Deserialize(reader);
        return message;
    }
    void ReadMessage(Ref<NetworkMessageBase> message) { message->Deserialize(reader); }

    int16_t msgType;
    Ref<NetworkConnection> conn;
    Ref<NetworkReader> reader;
    int32_t channelId;
};

// A callable taking one message, bound to a function or to an object's method, with the
// bound method's name for diagnostics. One combined from several calls them in order.
class NetworkMessageCallback : public ScriptRuntime::Object
{
public:
    using Function = ScriptRuntime::Delegate<void(Ref<NetworkMessage>)>;

    static Ref<NetworkMessageCallback> Of(Function function, std::string methodName);
    template<typename T, typename Method>
    static Ref<NetworkMessageCallback> Of(T* target, Method method, std::string methodName)
    {
        return Of(Function(target, method), std::move(methodName));
    }
    // A new callback calling first's functions, then second's.
    static Ref<NetworkMessageCallback> Combine(Ref<NetworkMessageCallback> first, Ref<NetworkMessageCallback> second);

    void Invoke(Ref<NetworkMessage> message) const;
    const std::string& MethodName() const { return m_MethodNames.front(); }

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    std::vector<Function> m_Functions;
    std::vector<std::string> m_MethodNames;
};

class NetworkHandlerTable : public ScriptRuntime::Object
{
public:
    using HandlerDictionary = System::Collections::Generic::Dictionary<int16_t, Ref<NetworkMessageCallback>>;
    static constexpr int16_t kHighestSystemType = 31;

    void ctor();
    void RegisterSystemHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    void RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    // Null for a type with no handler.
    Ref<NetworkMessageCallback> GetHandler(int16_t msgType) const;
    // The table's own dictionary.
    Ref<HandlerDictionary> GetHandlers() const { return m_Handlers; }

    Ref<HandlerDictionary> m_Handlers;
};
} // namespace NuvroEngine::Networking
