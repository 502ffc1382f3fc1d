#pragma once
// The message channel between the running game and a connected development tool
// (namespace NuvroEngine.Networking.PlayerConnection): handlers per message type (a
// GUID), byte messages, and the connect and disconnect events. The engine calls
// MessageCallbackInternal, ConnectedCallbackInternal and DisconnectedCallback by name.
// The engine's transport behind IConnectionNativeApi is inert in this player: nothing
// connects and sends go nowhere.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptGuid.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"

namespace NuvroEngine::Networking::PlayerConnection
{
using ScriptRuntime::Ref;
using Bytes = ScriptRuntime::Array<uint8_t>;

class ConnectionMessageArgs : public ScriptRuntime::Object
{
public:
    int32_t playerId;
    Ref<Bytes> data;
};

class MessageArrivedEvent : public Events::NuvroEvent<Ref<ConnectionMessageArgs>>
{
};
class ConnectionChangedEvent : public Events::NuvroEvent<int32_t>
{
};

using MessageHandler = Events::NuvroAction<Ref<ConnectionMessageArgs>>;
using ConnectionHandler = Events::NuvroAction<int32_t>;

class MessageSubscription : public ScriptRuntime::Object
{
public:
    void ctor();
    System::Guid MessageTypeId() const { return System::Guid::Parse(m_MessageTypeIdText.Get()); }
    void set_MessageTypeId(const System::Guid& id) { m_MessageTypeIdText = id.ToString(); }

    Ref<System::String> m_MessageTypeIdText;
    int32_t m_SubscriberCount;
    Ref<MessageArrivedEvent> m_MessageEvent;
};

class ConnectionEvents : public ScriptRuntime::Object
{
public:
    using Subscriptions = System::Collections::Generic::List<Ref<MessageSubscription>>;

    void ctor();
    // Calls the handlers of every subscription of the type, in list order, with one
    // shared argument; a type without subscriptions is logged as an error.
    void DispatchMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId);
    // The type's subscription (made when there is none) with one more subscriber.
    Ref<MessageArrivedEvent> AddSubscription(const System::Guid& messageId);
    void RemoveHandler(const System::Guid& messageId, const MessageHandler& handler);
    bool HasSubscription(const System::Guid& messageId);

    Ref<Subscriptions> m_Subscriptions;
    Ref<ConnectionChangedEvent> m_ConnectedEvent;
    Ref<ConnectionChangedEvent> m_DisconnectedEvent;
};

// The engine's side of the channel.
class IConnectionNativeApi : public ScriptRuntime::Object
{
public:
    virtual void Initialize() = 0;
    virtual void DisconnectAll() = 0;
    virtual void SendMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId) = 0;
    virtual bool TrySendMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId) = 0;
    virtual void Poll() = 0;
    virtual void RegisterInternal(const System::Guid& messageId) = 0;
    virtual void UnregisterInternal(const System::Guid& messageId) = 0;
    virtual bool IsConnected() = 0;
};

// The engine's internal calls behind the interface; message types go to the engine as
// their text.
class PlayerConnectionInternal final : public IConnectionNativeApi
{
public:
    void Initialize() override;
    void DisconnectAll() override;
    void SendMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId) override;
    bool TrySendMessage(const System::Guid& messageId, Ref<Bytes> data, int32_t playerId) override;
    void Poll() override;
    void RegisterInternal(const System::Guid& messageId) override;
    void UnregisterInternal(const System::Guid& messageId) override;
    bool IsConnected() override;
};

class PlayerConnection : public ScriptableObject
{
public:
    void ctor();

    // Made on first use, hidden and kept across scene changes.
    static Ref<PlayerConnection> Singleton();
    bool HasConnection();
    void OnEnable();
    // The override a test installs, else the engine's calls.
    static Ref<IConnectionNativeApi> GetNativeApi();
    static void SetNativeApiOverride(Ref<IConnectionNativeApi> api);

    // The empty GUID raises ArgumentException. The engine hears of a type once, when
    // its first handler comes, and again when its last one goes.
    void RegisterMessageHandler(const System::Guid& messageId, const MessageHandler& handler);
    void UnregisterMessageHandler(const System::Guid& messageId, const MessageHandler& handler);
    // Calls the handler at once for every peer connected now, in connection order.
    void AddConnectedHandler(const ConnectionHandler& handler);
    void AddDisconnectedHandler(const ConnectionHandler& handler);
    void Send(const System::Guid& messageId, Ref<Bytes> data);
    bool TrySend(const System::Guid& messageId, Ref<Bytes> data);
    // Polls the engine until a message of the type arrives or the time is up (a
    // timeout of 0 polls not at once).
    bool WaitForMessage(const System::Guid& messageId, int32_t timeoutInMilliseconds);
    void DisconnectAll();

    static void MessageCallbackInternal(intptr_t data, uint64_t size, uint64_t playerId, Ref<System::String> messageId);
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);

    Ref<ConnectionEvents> m_Events;
    Ref<System::Collections::Generic::List<int32_t>> m_ConnectedPlayerIds;
    bool m_Initialized;

private:
    static Ref<PlayerConnection> CreateSingleton();
};
} // namespace NuvroEngine::Networking::PlayerConnection
