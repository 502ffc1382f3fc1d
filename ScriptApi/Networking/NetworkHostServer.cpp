/*
 * Polls one transport host and turns what it reports into connection objects and hook calls.
 * Initialize builds the buffer, reader and default topology once; Listen or ListenRelay then opens
 * the host, and each Update passes its events through HandleConnect, HandleDisconnect or
 * HandleData to a virtual hook before flushing the connections. m_ServerHostId ties these steps
 * together: at -1 Update does nothing, and a hook that calls Stop ends the running pass. The
 * connections share one receive buffer and one handler table, so a frame must be used up before
 * the next receive.
 */
#include "ScriptApi/Networking/NetworkHostServer.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"

namespace NuvroEngine::Networking
{
namespace
{
// Log text for an address that may be null, as it is when Listen is called without one.
std::string Text(const Ref<System::String>& text)
{
    return text.Get() != nullptr ? System::String::Utf8Of(text) : std::string("(any)");
}
} // namespace

void NetworkHostServer::ctor()
{
    // 0 is a valid host id and a valid relay slot, so -1 marks "none" for both.
    m_ServerHostId = -1;
    m_RelaySlotId = -1;
    m_Connections = ScriptRuntime::New<ConnectionList>();
    // Built here and not in Initialize, so handlers can be registered before the host listens.
    m_HandlerTable = ScriptRuntime::New<NetworkHandlerTable>();
}

// Runs its body once however often Listen or ListenRelay is called. The flag is set before the
// work, so a nested call returns at once.
void NetworkHostServer::Initialize()
{
    if (m_Initialized)
        return;
    m_Initialized = true;
    NetworkManager::ActiveTransport()->Init();
    m_MessageBuffer = ScriptRuntime::NewArray<uint8_t>(kMessageBufferSize);
    // The reader is built over the receive array, so the array has to exist first.
    m_MessageReader = ScriptRuntime::New<NetworkReader>(m_MessageBuffer);
    // A topology given to Configure beforehand is kept; only without one is the default made. The
    // order of the AddChannel calls fixes the channel ids: 0 is reliable sequenced, 1 is
    // unreliable.
    if (m_HostTopology.Get() == nullptr)
    {
        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        config->AddChannel(QosKind::ReliableSequenced);
        config->AddChannel(QosKind::Unreliable);
        m_HostTopology = ScriptRuntime::New<HostTopology>(config, kDefaultMaxConnections);
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server initialised");
}

// Belongs before Listen: the host is opened with the topology held at that moment, while
// HandleConnect hands each new connection the one held when it arrives.
bool NetworkHostServer::Configure(Ref<ConnectionConfig> config, int32_t maxConnections)
{
    m_HostTopology = ScriptRuntime::New<HostTopology>(std::move(config), maxConnections);
    return true;
}

bool NetworkHostServer::Configure(Ref<HostTopology> topology)
{
    m_HostTopology = std::move(topology);
    return true;
}

bool NetworkHostServer::Listen(Ref<System::String> ipAddress, int32_t port)
{
    // Comes first because AddHost needs the topology that Initialize may have to create.
    Initialize();
    // Stored before the host is opened, so it stays set even when opening fails; ListenRelay later
    // opens its host on this port.
    m_ListenPort = port;
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    m_ServerHostId = m_UseWebSockets ? transport->AddWebsocketHost(m_HostTopology, port, ipAddress) : transport->AddHost(m_HostTopology, port, ipAddress);
    // The caller learns of the failure only from the result; nothing is logged, and Update stays
    // idle because the id is -1.
    if (m_ServerHostId == -1)
        return false;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server listening on " + Text(ipAddress) + ":" + std::to_string(port));
    return true;
}

void NetworkHostServer::ListenRelay(Ref<System::String> relayAddress, int32_t relayPort, MatchNetworkId networkId, MatchSourceId sourceId, MatchNodeId nodeId)
{
    Initialize();
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    // Uses the port of the last Listen, or 0 when there was none, and no address of its own.
    m_ServerHostId = transport->AddHost(m_HostTopology, m_ListenPort, nullptr);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server relay host " + std::to_string(m_ServerHostId));
    // Runs one receive pass on the new host before connecting to the relay. On a first call the
    // relay slot is still -1, so this pass does not poll the relay.
    Update();
    uint8_t error = 0;
    transport->ConnectAsNetworkHost(m_ServerHostId, std::move(relayAddress), relayPort, networkId, sourceId, nodeId, &error);
    // From here on each Update with an open host also polls for relay events.
    m_RelaySlotId = 0;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server relay slot " + std::to_string(m_RelaySlotId));
}

void NetworkHostServer::Stop()
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server stops");
    NetworkManager::ActiveTransport()->RemoveHost(m_ServerHostId);
    // Makes later Updates return at once and ends a pass that is under way when a hook calls Stop.
    m_ServerHostId = -1;
}

// Goes by the system rules of the table: any type is taken, and the first handler of a type stays.
// The connections were given this same table, so they need no separate registration.
void NetworkHostServer::RegisterSystemHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    m_HandlerTable->RegisterSystemHandler(msgType, std::move(handler));
}

void NetworkHostServer::RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    m_HandlerTable->RegisterHandler(msgType, std::move(handler));
}

// Gives null both for an id outside the list and for an entry that is empty, so callers need a
// single check. After a lone connect with id 5, ids 0 to 4 are empty entries and 6 is out of
// range.
Ref<NetworkConnection> NetworkHostServer::FindConnection(int32_t connectionId) const
{
    if (connectionId < 0 || connectionId >= m_Connections->Count())
        return nullptr;
    return (*m_Connections.Get())[connectionId];
}

bool NetworkHostServer::SetConnectionAtIndex(Ref<NetworkConnection> conn)
{
    // Grows the list until the id is a valid index: id 2 on an empty list adds three null entries.
    // An occupied entry means the list was already long enough, so a refusal changes nothing.
    while (m_Connections->Count() <= conn->connectionId())
        m_Connections->Add(nullptr);
    // A reference to the list's own entry, so the assignment below stores into the list.
    Ref<NetworkConnection>& entry = (*m_Connections.Get())[conn->connectionId()];
    if (entry.Get() != nullptr)
        return false;
    entry = conn;
    conn->SetHandlers(m_HandlerTable);
    return true;
}

// True means the id lies within the list, even if its entry was already empty. The connection is
// only dropped from the list here, not disconnected.
bool NetworkHostServer::RemoveConnectionAtIndex(int32_t connectionId)
{
    if (connectionId < 0 || connectionId >= m_Connections->Count())
        return false;
    (*m_Connections.Get())[connectionId] = nullptr;
    return true;
}

void NetworkHostServer::DisconnectAllConnections()
{
    for (int32_t i = 0; i < m_Connections->Count(); ++i)
    {
        // The local reference keeps the connection alive through both calls, even if its entry is
        // nulled meanwhile.
        Ref<NetworkConnection> conn = (*m_Connections.Get())[i];
        if (conn.Get() == nullptr)
            continue;
        conn->Disconnect();
        conn->Dispose();
    }
}

void NetworkHostServer::FlushConnections()
{
    for (int32_t i = 0; i < m_Connections->Count(); ++i)
    {
        Ref<NetworkConnection> conn = (*m_Connections.Get())[i];
        if (conn.Get() != nullptr)
            conn->FlushChannels();
    }
}

void NetworkHostServer::Update()
{
    if (m_ServerHostId == -1)
        return;
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    uint8_t error = 0;
    // Polls once per Update whether or not logging is on. Relay events are only logged: none of
    // them changes the slot or the connections.
    if (m_RelaySlotId != -1)
    {
        const TransportEventKind relayEvent = transport->ReceiveRelayEventFromHost(m_ServerHostId, &error);
        if (relayEvent != TransportEventKind::Nothing && LogFilter::isDebugEnabled())
        {
            NetworkLog::Log("relay event " + std::to_string(static_cast<int32_t>(relayEvent)));
            if (relayEvent == TransportEventKind::DisconnectEvent)
                NetworkLog::Log("relay: disconnected");
            if (relayEvent == TransportEventKind::ConnectEvent)
                NetworkLog::Log("relay: connected");
        }
    }
    // Takes events until the transport has none left, so one Update handles everything queued.
    // Each receive writes into the same array, which is why an event is handled completely before
    // the next one is fetched.
    for (;;)
    {
        int32_t connectionId = 0;
        int32_t channelId = 0;
        int32_t receivedSize = 0;
        const TransportEventKind event = transport->ReceiveFromHost(m_ServerHostId, &connectionId, &channelId, m_MessageBuffer, m_MessageBuffer->Length(),
                                                                    &receivedSize, &error);
        if (event == TransportEventKind::Nothing)
        {
            // Flushing waits for an empty queue, so it happens once per pass and after the hooks
            // have run. A pass ended by a removed host skips it.
            FlushConnections();
            return;
        }
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("host " + std::to_string(m_ServerHostId) + " event " + std::to_string(static_cast<int32_t>(event)) + " error " +
                            std::to_string(error));
        switch (event)
        {
        case TransportEventKind::DataEvent:
            HandleData(connectionId, channelId, receivedSize, error);
            break;
        case TransportEventKind::ConnectEvent:
            HandleConnect(connectionId, error);
            break;
        case TransportEventKind::DisconnectEvent:
            HandleDisconnect(connectionId, error);
            break;
        default:
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("host server: unexpected transport event " + std::to_string(static_cast<int32_t>(event)));
            break;
        }
        // A host removed by a hook ends the pass.
        if (m_ServerHostId == -1)
            return;
    }
}

void NetworkHostServer::HandleConnect(int32_t connectionId, uint8_t error)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server: connect of " + std::to_string(connectionId));
    // A failed connect creates no connection, so the hook gets the bare id.
    if (error != 0)
    {
        OnConnectError(connectionId, error);
        return;
    }
    Ref<System::String> address;
    int32_t port = 0;
    MatchNetworkId networkId{};
    MatchNodeId node{};
    uint8_t infoError = 0;
    // Reports its own error apart from the event's, which is 0 here; it becomes the connection's
    // first lastError and does not stop the connect.
    NetworkManager::ActiveTransport()->GetConnectionInfo(m_ServerHostId, connectionId, &address, &port, &networkId, &node, &infoError);
    Ref<NetworkConnection> conn = ScriptRuntime::New<NetworkConnection>();
    // Must come before OnConnected, whose default dispatches to the handlers of this table.
    conn->SetHandlers(m_HandlerTable);
    conn->Initialize(address, m_ServerHostId, connectionId, m_HostTopology);
    conn->set_lastError(infoError);
    // Pads with null entries up to the id: id 5 on an empty list makes six entries, and the last
    // one is then filled.
    while (m_Connections->Count() <= connectionId)
        m_Connections->Add(nullptr);
    (*m_Connections.Get())[connectionId] = conn;
    // Called once the connection is in the list, so a hook can already find it by id.
    OnConnected(conn);
}

// Returns false only when the id has no connection. In both other paths the entry is nulled before
// the hook runs, so FindConnection no longer gives the connection there; the local reference keeps
// it alive for the hook.
bool NetworkHostServer::HandleDisconnect(int32_t connectionId, uint8_t error)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server: disconnect of " + std::to_string(connectionId));
    Ref<NetworkConnection> conn = FindConnection(connectionId);
    if (conn.Get() == nullptr)
        return false;
    conn->set_lastError(error);
    // Errors 0 and 6 (kTimeoutError) fall through to the normal close. Any other, such as 2, drops
    // the entry without calling Disconnect and reaches OnDisconnectError in place of
    // OnDisconnected.
    if (error != 0 && error != kTimeoutError)
    {
        (*m_Connections.Get())[connectionId] = nullptr;
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("host server: connection " + std::to_string(connectionId) + " closed with error " + std::to_string(error));
        OnDisconnectError(conn, error);
        return true;
    }
    conn->Disconnect();
    (*m_Connections.Get())[connectionId] = nullptr;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("host server: closed connection " + std::to_string(connectionId));
    OnDisconnected(conn);
    return true;
}

void NetworkHostServer::HandleData(int32_t connectionId, int32_t channelId, int32_t receivedSize, uint8_t error)
{
    Ref<NetworkConnection> conn = FindConnection(connectionId);
    if (conn.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("host server: data for unknown connection " + std::to_string(connectionId));
        return;
    }
    // Set for good frames too, so a 0 replaces the error of an earlier frame.
    conn->set_lastError(error);
    if (error != 0)
    {
        OnDataError(conn, error);
        return;
    }
    // The reader is shared by all frames, so it goes back to the start before the hook gets the
    // new one.
    m_MessageReader->SeekZero();
    OnData(conn, receivedSize, channelId);
}

// The three error hooks write straight to Debug without asking LogFilter, so their entries appear
// at any log level until a subclass overrides them.
void NetworkHostServer::OnConnectError(int32_t connectionId, uint8_t error)
{
    NuvroEngine::Debug::LogError(System::String::New("connect error on connection " + std::to_string(connectionId) + ", error " + std::to_string(error)));
}

void NetworkHostServer::OnDataError(Ref<NetworkConnection> conn, uint8_t error)
{
    (void)conn;
    NuvroEngine::Debug::LogError(System::String::New("data error " + std::to_string(error)));
}

void NetworkHostServer::OnDisconnectError(Ref<NetworkConnection> conn, uint8_t error)
{
    (void)conn;
    NuvroEngine::Debug::LogError(System::String::New("disconnect error " + std::to_string(error)));
}

// Dispatches a message without a payload to the Connect handler; an override that does not call
// this version keeps that handler from running.
void NetworkHostServer::OnConnected(Ref<NetworkConnection> conn)
{
    conn->InvokeHandlerNoData(NetworkMessageType::Connect);
}

void NetworkHostServer::OnDisconnected(Ref<NetworkConnection> conn)
{
    conn->InvokeHandlerNoData(NetworkMessageType::Disconnect);
}

void NetworkHostServer::OnData(Ref<NetworkConnection> conn, int32_t receivedSize, int32_t channelId)
{
    // The array is always 65535 long, so receivedSize tells how much of it belongs to this frame;
    // bytes past it may be left from earlier ones.
    conn->TransportReceive(m_MessageBuffer, receivedSize, channelId);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkHostServer, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkHostServer")
{
    // The fields are public in C++ but registered as private for scripts.
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_Initialized", &NetworkHostServer::m_Initialized, kept);
    c.Field("m_ListenPort", &NetworkHostServer::m_ListenPort, kept);
    c.Field("m_ServerHostId", &NetworkHostServer::m_ServerHostId, kept);
    c.Field("m_RelaySlotId", &NetworkHostServer::m_RelaySlotId, kept);
    c.Field("m_UseWebSockets", &NetworkHostServer::m_UseWebSockets, kept);
    c.Field("m_MessageBuffer", &NetworkHostServer::m_MessageBuffer, kept);
    c.Field("m_MessageReader", &NetworkHostServer::m_MessageReader, kept);
    c.Field("m_HostTopology", &NetworkHostServer::m_HostTopology, kept);
    c.Field("m_Connections", &NetworkHostServer::m_Connections, kept);
    c.Field("m_HandlerTable", &NetworkHostServer::m_HandlerTable, kept);
    c.Method(".ctor", &NetworkHostServer::ctor);
    // The seven methods marked Virtual are the ones declared virtual in the class; the two sets
    // have to stay in step.
    c.Method("Initialize", &NetworkHostServer::Initialize).Virtual();
    c.Method("OnConnectError", &NetworkHostServer::OnConnectError).Virtual();
    c.Method("OnDataError", &NetworkHostServer::OnDataError).Virtual();
    c.Method("OnDisconnectError", &NetworkHostServer::OnDisconnectError).Virtual();
    c.Method("OnConnected", &NetworkHostServer::OnConnected).Virtual();
    c.Method("OnDisconnected", &NetworkHostServer::OnDisconnected).Virtual();
    c.Method("OnData", &NetworkHostServer::OnData).Virtual();
    c.Method("Listen", &NetworkHostServer::Listen);
    c.Method("Stop", &NetworkHostServer::Stop);
    c.Method("Update", &NetworkHostServer::Update);
    c.Method("FindConnection", &NetworkHostServer::FindConnection);
    c.Method("SetConnectionAtIndex", &NetworkHostServer::SetConnectionAtIndex);
    c.Method("RemoveConnectionAtIndex", &NetworkHostServer::RemoveConnectionAtIndex);
    c.Method("DisconnectAllConnections", &NetworkHostServer::DisconnectAllConnections);
    // Getters are registered under a get_ name, while their C++ accessors go without the prefix.
    c.Method("get_listenPort", &NetworkHostServer::listenPort);
    c.Method("get_serverHostId", &NetworkHostServer::serverHostId);
    c.Method("get_connections", &NetworkHostServer::connections);
}
