#pragma once
// The client inside a host: it never touches the transport. What the in-process server
// sends it is queued as whole message frames (16-bit length, 16-bit type, payload) and
// dispatched on the client's next update; what it sends goes straight to the server's
// handlers through its local connection.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Networking/NetworkClient.h"

namespace NuvroEngine::Networking
{
class NetworkPlayerController;
class NetworkServer;

// One queued frame and the channel it came on.
class NetworkInternalMessage : public ScriptRuntime::Object
{
public:
    Ref<ByteArray> buffer;
    int32_t channelId;
};

class NetworkLocalClient : public NetworkClient
{
public:
    using MessageList = System::Collections::Generic::List<Ref<NetworkInternalMessage>>;
    static constexpr int32_t kSpareMessages = 64;

    void ctor();

    void InternalConnectLocalServer(bool generateConnectMsg);
    void Disconnect() override;
    void Update() override;
    void PostInternalMessage(int16_t msgType);
    void InvokeHandlerOnClient(int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId);
    void InvokeBytesOnClient(Ref<ByteArray> buffer, int32_t channelId);
    void AddLocalPlayer(Ref<NetworkPlayerController> player);

    bool connected() const { return m_Connected; }
    Ref<NetworkServer> localServer() const { return m_LocalServer; }
    int32_t queuedCount() const { return m_InternalMessages->Count(); }

    Ref<MessageList> m_InternalMessages;
    Ref<MessageList> m_FreeMessages;
    Ref<MessageList> m_SpareMessages;
    Ref<NetworkServer> m_LocalServer;
    Ref<NetworkMessage> m_DispatchMessage;
    Ref<NetworkReader> m_DispatchReader;
    bool m_Connected;

private:
    void Queue(Ref<ByteArray> buffer, int32_t channelId);
};
} // namespace NuvroEngine::Networking
