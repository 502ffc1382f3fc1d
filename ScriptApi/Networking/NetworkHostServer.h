#pragma once
// A server over one transport host: it opens the host, drains its receive queue once a
// frame, keeps one connection per transport connection in a list indexed by the
// transport's connection id, and turns connect, disconnect and data events into calls of
// overridable hooks. The default hooks dispatch through the connection to the handlers of
// its own table. Entries of the list are nulled, never removed, so an index stays the
// transport's connection id.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Networking/NetworkByteBuffer.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkTransportLayer.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
class NetworkConnection;
class NetworkReader;

class NetworkHostServer : public ScriptRuntime::Object
{
public:
    using ConnectionList = System::Collections::Generic::List<Ref<NetworkConnection>>;
    // One receive array serves every event of the host.
    static constexpr int32_t kMessageBufferSize = 65535;
    static constexpr int32_t kDefaultMaxConnections = 8;
    // The transport's timed-out disconnect, which closes the connection normally.
    static constexpr uint8_t kTimeoutError = 6;

    void ctor();
    virtual ~NetworkHostServer() = default;

    virtual void Initialize();
    virtual void OnConnectError(int32_t connectionId, uint8_t error);
    virtual void OnDataError(Ref<NetworkConnection> conn, uint8_t error);
    virtual void OnDisconnectError(Ref<NetworkConnection> conn, uint8_t error);
    virtual void OnConnected(Ref<NetworkConnection> conn);
    virtual void OnDisconnected(Ref<NetworkConnection> conn);
    virtual void OnData(Ref<NetworkConnection> conn, int32_t receivedSize, int32_t channelId);

    bool Configure(Ref<ConnectionConfig> config, int32_t maxConnections);
    bool Configure(Ref<HostTopology> topology);
    bool Listen(Ref<System::String> ipAddress, int32_t port);
    void ListenRelay(Ref<System::String> relayAddress, int32_t relayPort, MatchNetworkId networkId, MatchSourceId sourceId, MatchNodeId nodeId);
    void Stop();
    void Update();
    void RegisterSystemHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    void RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    Ref<NetworkConnection> FindConnection(int32_t connectionId) const;
    // Only into a free entry.
    bool SetConnectionAtIndex(Ref<NetworkConnection> conn);
    bool RemoveConnectionAtIndex(int32_t connectionId);
    void DisconnectAllConnections();
    void FlushConnections();

    bool initialized() const { return m_Initialized; }
    int32_t listenPort() const { return m_ListenPort; }
    int32_t serverHostId() const { return m_ServerHostId; }
    int32_t relaySlotId() const { return m_RelaySlotId; }
    void set_useWebSockets(bool value) { m_UseWebSockets = value; }
    bool useWebSockets() const { return m_UseWebSockets; }
    Ref<HostTopology> hostTopology() const { return m_HostTopology; }
    Ref<ConnectionList> connections() const { return m_Connections; }
    Ref<NetworkHandlerTable::HandlerDictionary> handlers() const { return m_HandlerTable->GetHandlers(); }
    Ref<ByteArray> messageBuffer() const { return m_MessageBuffer; }

    bool m_Initialized;
    int32_t m_ListenPort;
    int32_t m_ServerHostId;
    int32_t m_RelaySlotId;
    bool m_UseWebSockets;
    Ref<ByteArray> m_MessageBuffer;
    Ref<NetworkReader> m_MessageReader;
    Ref<HostTopology> m_HostTopology;
    Ref<ConnectionList> m_Connections;
    Ref<NetworkHandlerTable> m_HandlerTable;

private:
    void HandleConnect(int32_t connectionId, uint8_t error);
    bool HandleDisconnect(int32_t connectionId, uint8_t error);
    void HandleData(int32_t connectionId, int32_t channelId, int32_t receivedSize, uint8_t error);
};
} // namespace NuvroEngine::Networking
