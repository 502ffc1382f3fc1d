/*
 * Runs the client end of a connection as a state machine that is advanced by polling. A Connect
 * call opens a transport host and records the target; Update then takes the look-up's answer,
 * starts the transport connect, and from there receives events and flushes the channels. Handlers
 * live in a table owned by the client and given to each connection it makes, so they can be
 * registered before connecting. UpdateClients drives every client in a static list, which a client
 * joins when constructed and leaves in Shutdown; the shared active flag falls with the last one.
 * The end of the file registers the class with the script runtime.
 */
#include "ScriptApi/Networking/NetworkClient.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkIds.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkNameResolver.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
// Made on first use by allClients(). It holds a reference to each client, so a client lives at
// least until Shutdown removes it.
Ref<NetworkClient::ClientList> NetworkClient::s_AllClients;
bool NetworkClient::s_Active;
// One message object reused for each script list received; its content is valid only until the
// next list is read.
Ref<ScriptChannelListMessage> NetworkClient::s_ScriptChannelList;

namespace
{
// The two names of the local machine; the first is the address used for both.
constexpr char kLoopbackAddress[] = "127.0.0.1";
constexpr char kLocalHostName[] = "localhost";
// An error message's body fits in this many bytes.
constexpr int32_t kErrorMessageBytes = 200;
// The transport's timed-out disconnect, a normal close.
constexpr uint8_t kTimeoutError = 6;

// Accepts ASCII digits and letters only, so other Unicode digits fail the test.
bool IsHexDigit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

// Hex digits and colons with at least one colon: an IPv6 address that needs no look-up.
bool IsPlainIpv6Text(const Ref<System::String>& text)
{
    // Null counts as "not an IPv6 address", which sends the caller on to its next choice.
    if (text.Get() == nullptr)
        return false;
    bool colon = false;
    for (int32_t i = 0; i < text->Length(); ++i)
    {
        const char16_t unit = text->Chars()[i];
        if (unit == u':')
            colon = true;
        else if (!IsHexDigit(unit))
            return false;
    }
    // The colon separates addresses from names made of hex letters: "fe80::1" passes, "beef" does
    // not and is looked up as a host name. A zone suffix or a dotted IPv4 tail also fails, since
    // '%' and '.' are not hex digits.
    return colon;
}

// The initial value of m_ConnectionFactory; MakeConnection goes through that pointer, so replacing
// it changes the type of connection made.
Ref<NetworkConnection> NewDefaultConnection()
{
    return ScriptRuntime::New<NetworkConnection>();
}

// Wraps a plain function pointer in the callback's function type, so that static handlers can be
// passed to NetworkMessageCallback::Of.
NetworkMessageCallback::Function StaticCallback(void (*function)(Ref<NetworkMessage>))
{
    return NetworkMessageCallback::Function(function);
}
} // namespace

void NetworkClient::ctor()
{
    // -1 means no host is open. Update returns at once on it, so a client that has never connected
    // can sit in the list without effect.
    m_HostId = -1;
    m_ClientConnectionId = -1;
    m_ServerIp = System::String::Empty();
    m_RequestedServerHost = System::String::Empty();
    m_ConnectionFactory = &NewDefaultConnection;
    m_HandlerTable = ScriptRuntime::New<NetworkHandlerTable>();
    m_ReceiveBuffer = ScriptRuntime::NewArray<uint8_t>(kReceiveBufferSize);
    // The reader works on the receive buffer itself, not on an array of its own.
    m_ReceiveReader = ScriptRuntime::New<NetworkReader>(m_ReceiveBuffer);
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("network client made, protocol 1");
    // Listing the client here is what makes UpdateClients reach it; the caller need not pump it.
    allClients()->Add(Ref<NetworkClient>(this));
}

Ref<NetworkClient::ClientList> NetworkClient::allClients()
{
    if (s_AllClients.Get() == nullptr)
        s_AllClients = ScriptRuntime::New<ClientList>();
    return s_AllClients;
}

// Must be called before a Connect to have effect, because the topology is read when the host is
// opened. An open host keeps the one it was given.
bool NetworkClient::Configure(Ref<ConnectionConfig> config, int32_t maxConnections)
{
    m_HostTopology = ScriptRuntime::New<HostTopology>(std::move(config), maxConnections);
    return true;
}

// Passing null brings back the default set-up, which PrepareForConnect builds when it finds no
// topology.
bool NetworkClient::Configure(Ref<HostTopology> topology)
{
    m_HostTopology = std::move(topology);
    return true;
}

// Accepts 0 to 65535 and raises ArgumentException otherwise. The port is used when a host is
// added, so a change does not move a host that is already open.
void NetworkClient::set_hostPort(int32_t value)
{
    if (value < 0)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Port must not be a negative number.");
    if (value > 65535)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Port must not be greater than 65535.");
    m_HostPort = value;
}

// Counts the channels of the default configuration, and gives 0 until a topology has been
// configured or built by a connect.
int32_t NetworkClient::numChannels() const
{
    return m_HostTopology.Get() != nullptr ? m_HostTopology->DefaultConfig()->ChannelCount() : 0;
}

void NetworkClient::SetActive(bool state)
{
    // The transport is initialised only on the change from inactive to active, so a second client
    // connecting does not initialise it again. Going inactive makes no transport call.
    if (!s_Active && state)
        NetworkManager::ActiveTransport()->Init();
    s_Active = state;
}

// The common first step of the Connect overloads. It has to come first because it activates the
// transport and opens the host whose id the later transport calls need. The system handlers are in
// the table before any event can be received.
void NetworkClient::PrepareForConnect(bool usePlatformSpecificProtocols)
{
    SetActive(true);
    NetworkClientScene::RegisterSystemHandlers(Ref<NetworkClient>(this), false);
    RegisterSystemHandler(NetworkMessageType::ScriptChannels,
                          NetworkMessageCallback::Of(StaticCallback(&NetworkClient::OnScriptListCheck), "OnScriptListCheck"));
    RegisterSystemHandler(NetworkMessageType::Fragment,
                          NetworkMessageCallback::Of(StaticCallback(&NetworkServer::OnFragmentMessage), "OnFragmentMessage"));
    // Without a configured topology the client gets two channels, reliable sequenced first and
    // unreliable second, and room for 8 connections. The protocol argument matters only here: a
    // topology set through Configure is used as it is.
    if (m_HostTopology.Get() == nullptr)
    {
        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        config->AddChannel(QosKind::ReliableSequenced);
        config->AddChannel(QosKind::Unreliable);
        config->set_UsePlatformSpecificProtocols(usePlatformSpecificProtocols);
        m_HostTopology = ScriptRuntime::New<HostTopology>(config, 8);
    }
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    if (m_UseSimulator)
    {
        // The host's timeouts bracket the latency: 200 gives 66 - 1 = 65 and 600. Below a latency
        // of 9 the third is less than 3 and the minimum is fixed at 1, so it never reaches 0.
        const int32_t third = m_SimulatedLatency / 3;
        const int32_t minTimeout = third < 3 ? 1 : third - 1;
        const int32_t maxTimeout = m_SimulatedLatency * 3;
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client host simulator delays " + std::to_string(minTimeout) + " to " + std::to_string(maxTimeout));
        m_HostId = transport->AddHostWithSimulator(m_HostTopology, minTimeout, maxTimeout, m_HostPort);
    }
    else
    {
        m_HostId = transport->AddHost(m_HostTopology, m_HostPort, nullptr);
    }
}

// Decides whether the text can go to the transport without a look-up. On true the address is
// stored and the state is Resolved; on false nothing has changed and the caller must start a
// look-up.
bool NetworkClient::UseAddressAsGiven(const Ref<System::String>& serverIp, bool acceptIpv6)
{
    if (static_cast<int32_t>(Application::platform()) == kAddressAsGivenPlatform)
    {
        // On this platform every text is taken as it stands, host names included, so no look-up is
        // ever started for it.
        m_ServerIp = serverIp;
    }
    else if (System::String::Utf8Of(serverIp) == kLoopbackAddress || System::String::Utf8Of(serverIp) == kLocalHostName)
    {
        // Both local names become the numeric address. The comparison is exact, so "Localhost"
        // with a capital is looked up like any other name.
        m_ServerIp = System::String::New(kLoopbackAddress);
    }
    else if (acceptIpv6 && IsPlainIpv6Text(serverIp))
    {
        m_ServerIp = serverIp;
    }
    else
    {
        return false;
    }
    // No connect is made here: the next Update sees Resolved and makes it, just as it does after a
    // look-up.
    m_ConnectState = ConnectState::Resolved;
    return true;
}

void NetworkClient::StartLookup(const Ref<System::String>& serverIp)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client looks up " + System::String::Utf8Of(serverIp));
    // Kept for the log lines about the outcome, since m_ServerIp will hold the address found
    // rather than the name asked for.
    m_RequestedServerHost = serverIp;
    m_ConnectState = ConnectState::Resolving;
    // The look-up object is shared with the resolver and polled from Update. Starting another
    // replaces m_Lookup, so an answer to the earlier one is no longer read.
    m_Lookup = std::make_shared<NetworkNameLookup>(System::String::Utf8Of(serverIp));
    NetworkNameResolver::Active().Resolve(m_Lookup);
}

void NetworkClient::TakeLookupResult()
{
    NetworkNameLookup::Result result;
    // Take fails until the resolver has an answer; the state then stays Resolving and the next
    // Update asks again.
    if (m_Lookup == nullptr || !m_Lookup->Take(&result))
        return;
    // Dropped before the outcome is handled, so each answer is acted on once.
    m_Lookup = nullptr;
    switch (result.outcome)
    {
    case NetworkNameLookup::Outcome::Addresses:
        // Only the first address is tried. front() needs a non-empty list, so an Addresses outcome
        // must carry at least one.
        m_ServerIp = System::String::New(result.addresses.front());
        m_ConnectState = ConnectState::Resolved;
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client resolved " + System::String::Utf8Of(m_RequestedServerHost) + " to " + System::String::Utf8Of(m_ServerIp));
        break;
    case NetworkNameLookup::Outcome::NoAddress:
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: no address found for " + System::String::Utf8Of(m_RequestedServerHost));
        // The failure is logged now, but the error handler hears of it from the next Update, which
        // handles the Failed state.
        m_ConnectState = ConnectState::Failed;
        break;
    case NetworkNameLookup::Outcome::SocketError:
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: the look-up of " + System::String::Utf8Of(m_RequestedServerHost) + " failed with error " +
                              System::String::Utf8Of(NetworkCompat::ErrorCodeText(result.socketError)));
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client look-up failure: " + result.description);
        m_ConnectState = ConnectState::Failed;
        break;
    case NetworkNameLookup::Outcome::Pending:
        break;
    }
}

// Returns before anything is connected, and on a first connect connection() is still null
// afterwards. Success or failure arrives later through the registered handlers, as Update moves
// the state on.
void NetworkClient::Connect(Ref<System::String> serverIp, int32_t serverPort)
{
    PrepareForConnect(false);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client connects to " + System::String::Utf8Of(serverIp) + ":" + std::to_string(serverPort));
    m_ServerPort = serverPort;
    if (!UseAddressAsGiven(serverIp, true))
        StartLookup(serverIp);
}

void NetworkClient::ConnectWithSimulator(Ref<System::String> serverIp, int32_t serverPort, int32_t latency, float packetLoss)
{
    // These must be set before Connect runs, because PrepareForConnect picks the kind of host from
    // the flag and computes its timeouts from the latency.
    m_UseSimulator = true;
    m_SimulatedLatency = latency;
    m_PacketLoss = packetLoss;
    Connect(std::move(serverIp), serverPort);
}

// Builds the connection from the server address, host id and connection id, so it has to run after
// the transport connect has supplied the last of these.
void NetworkClient::MakeConnection()
{
    m_Connection = m_ConnectionFactory();
    m_Connection->SetHandlers(m_HandlerTable);
    m_Connection->Initialize(m_ServerIp, m_HostId, m_ClientConnectionId, m_HostTopology);
}

// Second half of a connect by address, run from Update once the address is known.
void NetworkClient::ContinueConnect()
{
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    uint8_t error = 0;
    if (m_UseSimulator)
    {
        // Integer division: a latency of 200 gives a minimum delay of 66, while 2 would give 0 and
        // is raised to 1. The same pair of delays is passed twice to the simulator.
        const int32_t minDelay = m_SimulatedLatency < 3 ? 1 : m_SimulatedLatency / 3;
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client simulator delay " + std::to_string(m_SimulatedLatency / 3) + " of latency " + std::to_string(m_SimulatedLatency));
        Ref<ConnectionSimulatorConfig> simulator =
            ScriptRuntime::New<ConnectionSimulatorConfig>(minDelay, m_SimulatedLatency, minDelay, m_SimulatedLatency, m_PacketLoss);
        m_ClientConnectionId = transport->ConnectWithSimulator(m_HostId, m_ServerIp, m_ServerPort, 0, &error, simulator);
    }
    else
    {
        m_ClientConnectionId = transport->Connect(m_HostId, m_ServerIp, m_ServerPort, 0, &error);
    }
    // Made even when the connect was refused, so that the error message below can carry the
    // connection.
    MakeConnection();
    // A connect the transport refused at once never produces an event: it ends here
    // instead of waiting in the connecting state for ever.
    if (error != 0 || m_ClientConnectionId == 0)
    {
        if (m_Connection.Get() != nullptr)
            m_Connection->set_lastError(error);
        // A connection id of 0 with no error code still counts as refused; the substitute code
        // keeps the handler from being told of error 0.
        GenerateError(error != 0 ? error : kRefusedConnectError);
        m_ConnectState = ConnectState::Disconnected;
    }
}

// Connects to a ready-made end point, so there is nothing to look up: the transport connect
// happens inside the call and the state goes straight to Connecting. Failures here only set
// Failed; the next Update reports them to the error handler.
void NetworkClient::Connect(Ref<TransportEndPoint> endPoint)
{
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    // The null test must come first, so the transport is not asked about an end point that is not
    // there. The host is opened even for a null one, which lets Update run and report the failure.
    PrepareForConnect(endPoint.Get() != nullptr && transport->DoesEndPointUsePlatformProtocols(endPoint));
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client connects to an end point");
    if (endPoint.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: Connect with no end point");
        m_ConnectState = ConnectState::Failed;
        return;
    }
    // 2 is IPv4 and 23 is IPv6, as numbered in .NET's AddressFamily.
    if (endPoint->addressFamily() != 2 && endPoint->addressFamily() != 23)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: an end point must be IPv4 or IPv6");
        m_ConnectState = ConnectState::Failed;
        return;
    }
    m_RemoteEndPoint = endPoint;
    m_ConnectState = ConnectState::Connecting;
    uint8_t error = 0;
    // An exception from the transport is turned into the Failed state, so callers see one kind of
    // failure whether the connect raises or returns an id of 0.
    try
    {
        m_ClientConnectionId = transport->ConnectEndPoint(m_HostId, endPoint, 0, &error);
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: the end point connect raised an exception");
        m_ConnectState = ConnectState::Failed;
        return;
    }
    if (m_ClientConnectionId == 0)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: the end point connect failed with error " + std::to_string(error));
        m_ConnectState = ConnectState::Failed;
        return;
    }
    MakeConnection();
}

// Connects to a match peer through a relay. The relay's address is used as given, without a
// look-up, and the peer is named by the network and node ids.
void NetworkClient::Connect(Ref<System::String> relayAddress, int32_t relayPort, MatchNetworkId networkId, MatchNodeId nodeId)
{
    PrepareForConnect(false);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client connects through the relay " + System::String::Utf8Of(relayAddress) + ":" + std::to_string(relayPort));
    m_ServerIp = relayAddress;
    m_ServerPort = relayPort;
    m_ConnectState = ConnectState::Connecting;
    // With the state already Connecting, this makes one receive pass on the newly opened host
    // before the peer connect is asked for.
    Update();
    uint8_t error = 0;
    m_ClientConnectionId = NetworkManager::ActiveTransport()->ConnectToNetworkPeer(m_HostId, relayAddress, relayPort, 0, 0, networkId,
                                                                                   Match::MatchUtility::GetSourceId(), nodeId, &error);
    MakeConnection();
    if (error != 0)
        NetworkLog::Error("client: the relay connect failed with error " + std::to_string(error));
}

// Moves an active client to another server while keeping its handlers and topology. It needs an
// existing connection; true means that the new connect has been started, not that it has
// succeeded.
bool NetworkClient::ReconnectToNewHost(Ref<System::String> serverIp, int32_t serverPort)
{
    if (!s_Active)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: reconnect while no client is active");
        return false;
    }
    if (m_Connection.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: reconnect without a connection");
        return false;
    }
    if (LogFilter::isInfoEnabled())
        NetworkLog::Log("client reconnects to " + System::String::Utf8Of(serverIp) + ":" + std::to_string(serverPort));
    // The scene is told while the old connection still exists, because it is given that connection
    // to clean up after.
    NetworkClientScene::HandleClientDisconnect(m_Connection);
    NetworkClientScene::ClearLocalPlayers();
    m_Connection->Disconnect();
    m_Connection = nullptr;
    m_HostId = NetworkManager::ActiveTransport()->AddHost(m_HostTopology, m_HostPort, nullptr);
    m_ServerPort = serverPort;
    // False for IPv6 here: such text goes through the resolver on a reconnect, unlike in Connect.
    // Either way the connection is made by a later Update.
    if (!UseAddressAsGiven(serverIp, false))
        StartLookup(serverIp);
    return true;
}

void NetworkClient::Disconnect()
{
    // Set first, so that anything called during the teardown already finds Send refusing.
    m_ConnectState = ConnectState::Disconnected;
    NetworkClientScene::HandleClientDisconnect(m_Connection);
    // Without a connection, for instance while a look-up is running, the host stays open; Shutdown
    // closes it.
    if (m_Connection.Get() == nullptr)
        return;
    m_Connection->Disconnect();
    m_Connection->Dispose();
    m_Connection = nullptr;
    if (m_HostId != -1)
    {
        NetworkManager::ActiveTransport()->RemoveHost(m_HostId);
        // Back to -1 so that a later Shutdown does not remove the host twice, and so that a
        // receive loop further up the stack stops polling it.
        m_HostId = -1;
    }
}

// Closes the host and takes the client out of the list, which also gives up the list's reference
// to it. The connection is not closed here; that is Disconnect's work.
void NetworkClient::Shutdown()
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client shuts down host " + std::to_string(m_HostId));
    if (m_HostId != -1)
    {
        NetworkManager::ActiveTransport()->RemoveHost(m_HostId);
        m_HostId = -1;
    }
    Ref<ClientList> clients = allClients();
    // Matched by identity, and the loop ends at the removal because the remaining items have
    // shifted.
    for (int32_t i = 0; i < clients->Count(); ++i)
        if ((*clients.Get())[i].Get() == this)
        {
            clients->RemoveAt(i);
            break;
        }
    // Other clients keep the networking active; only when the last one has left does the next
    // connect initialise the transport again.
    if (clients->Count() == 0)
        SetActive(false);
}

// Needs the Connected state as well as a connection, since ContinueConnect makes the connection
// object before the server has answered. Both refusals return false and are logged as errors.
bool NetworkClient::Send(int16_t msgType, Ref<NetworkMessageBase> msg)
{
    if (m_Connection.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: Send with no connection");
        return false;
    }
    if (m_ConnectState != ConnectState::Connected)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("client: Send while not connected");
        return false;
    }
    return m_Connection->Send(msgType, std::move(msg));
}

void NetworkClient::RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    m_HandlerTable->RegisterHandler(msgType, std::move(handler));
}

void NetworkClient::RegisterSystemHandler(int16_t msgType, Ref<NetworkMessageCallback> handler)
{
    m_HandlerTable->RegisterSystemHandler(msgType, std::move(handler));
}

void NetworkClient::SetHandlers(Ref<NetworkConnection> conn)
{
    conn->SetHandlers(m_HandlerTable);
}

// Reports an error as though the peer had sent it: the code is serialised and wrapped in a reader,
// so the handler reads it like any received message. With no error handler registered, logging is
// all that happens.
void NetworkClient::GenerateError(int32_t error)
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("client error " + std::to_string(error));
    Ref<NetworkMessageCallback> handler = m_HandlerTable->GetHandler(NetworkMessageType::Error);
    if (handler.Get() == nullptr)
        return;
    Ref<ErrorCodeMessage> body = ScriptRuntime::New<ErrorCodeMessage>();
    body->errorCode = error;
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>(ScriptRuntime::NewArray<uint8_t>(kErrorMessageBytes));
    body->Serialize(writer);
    Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
    message->msgType = NetworkMessageType::Error;
    message->reader = ScriptRuntime::New<NetworkReader>(writer->AsArray());
    // Null when the failure came before a connection was made, such as a failed look-up on a first
    // connect; error handlers have to allow for that.
    message->conn = m_Connection;
    message->channelId = 0;
    handler->Invoke(message);
}

// Advances the client by at most one connect step per call. With a host name, one call takes the
// answer, the next makes the transport connect, and receiving starts with the one after.
void NetworkClient::Update()
{
    if (m_HostId == -1)
        return;
    switch (m_ConnectState)
    {
    case ConnectState::None:
    case ConnectState::Disconnected:
        return;
    case ConnectState::Resolving:
        TakeLookupResult();
        return;
    case ConnectState::Resolved:
        // Set before the call, because ContinueConnect may end in Disconnected. Setting it
        // afterwards would overwrite a refusal and leave the client waiting for an event that
        // never comes.
        m_ConnectState = ConnectState::Connecting;
        ContinueConnect();
        return;
    case ConnectState::Failed:
        GenerateError(kConnectFailedError);
        // Leaving Failed after one report keeps the error from being raised again on each Update.
        m_ConnectState = ConnectState::Disconnected;
        return;
    case ConnectState::Connecting:
    case ConnectState::Connected:
        break;
    }
    // False means an event carried an error; the channels are then not flushed in this pass.
    if (!ReceiveEvents())
        return;
    // Both are tested again because handlers run during the receive pass may have disconnected the
    // client.
    if (m_Connection.Get() != nullptr && m_ConnectState == ConnectState::Connected)
        m_Connection->FlushChannels();
}

// Takes transport events until none is left, the host is closed or the limit for one pass is
// reached. Returns false only when a data or connect event carries an error, which has then been
// reported.
bool NetworkClient::ReceiveEvents()
{
    Ref<NetworkTransportLayer> transport = NetworkManager::ActiveTransport();
    // Held for the pass: a handler may drop the client's own reference.
    Ref<NetworkClient> self(this);
    for (int32_t taken = 0;;)
    {
        int32_t connectionId = 0;
        int32_t channelId = 0;
        int32_t receivedSize = 0;
        uint8_t error = 0;
        const TransportEventKind event =
            transport->ReceiveFromHost(m_HostId, &connectionId, &channelId, m_ReceiveBuffer, kReceiveBufferSize, &receivedSize, &error);
        // Updated on each poll, so the last error goes back to 0 as soon as an event arrives
        // without one.
        if (m_Connection.Get() != nullptr)
            m_Connection->set_lastError(error);
        if (event != TransportEventKind::Nothing && LogFilter::isDeveloperEnabled())
            NetworkLog::Log("client host " + std::to_string(m_HostId) + " event " + std::to_string(static_cast<int32_t>(event)) + " error " +
                            std::to_string(error));
        switch (event)
        {
        case TransportEventKind::DataEvent:
            if (error != 0)
            {
                GenerateError(error);
                return false;
            }
            m_ReceiveReader->SeekZero();
            // An event can come before the connection object exists, as in the pass that the relay
            // connect makes; its data is then skipped.
            if (m_Connection.Get() != nullptr)
                m_Connection->TransportReceive(m_ReceiveBuffer, receivedSize, channelId);
            break;
        case TransportEventKind::ConnectEvent:
            if (LogFilter::isDebugEnabled())
                NetworkLog::Log("client connected");
            if (error != 0)
            {
                GenerateError(error);
                return false;
            }
            // Set before the handler runs, so that a connect handler can already call Send.
            m_ConnectState = ConnectState::Connected;
            if (m_Connection.Get() != nullptr)
                m_Connection->InvokeHandlerNoData(NetworkMessageType::Connect);
            break;
        case TransportEventKind::DisconnectEvent:
            if (LogFilter::isDebugEnabled())
                NetworkLog::Log("client disconnected");
            // Set before the scene and the handlers are told, so that a Send from any of them is
            // refused.
            m_ConnectState = ConnectState::Disconnected;
            // A timeout reaches the game as a plain disconnect; other codes go to the error
            // handler first.
            if (error != 0 && error != kTimeoutError)
                GenerateError(error);
            NetworkClientScene::HandleClientDisconnect(m_Connection);
            if (m_Connection.Get() != nullptr)
                m_Connection->InvokeHandlerNoData(NetworkMessageType::Disconnect);
            break;
        case TransportEventKind::Nothing:
            break;
        default:
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("client: unexpected transport event " + std::to_string(static_cast<int32_t>(event)));
            break;
        }
        // The host id is read again because a handler may have called Disconnect or Shutdown,
        // after which there is no host left to poll.
        if (event == TransportEventKind::Nothing || m_HostId == -1)
            break;
        // Bounds the work of one pass, so that a steady stream of events cannot hold up the frame.
        // What is left waits for the next Update.
        if (++taken >= kMaxEventsPerUpdate)
        {
            if (LogFilter::isDebugEnabled())
                NetworkLog::Log("client: the event limit of " + std::to_string(kMaxEventsPerUpdate) + " was reached this frame");
            break;
        }
    }
    return true;
}

void NetworkClient::UpdateClients()
{
    Ref<ClientList> clients = allClients();
    // An index loop with the count read anew each time, since a handler run by Update can add or
    // remove clients.
    for (int32_t i = 0; i < clients->Count(); ++i)
    {
        // The local reference keeps the client alive during its Update, even if it takes itself
        // out of the list.
        Ref<NetworkClient> client = (*clients.Get())[i];
        // A null entry is removed and the index stepped back: with a null at 2, the item from 3
        // moves to 2 and is visited next.
        if (client.Get() != nullptr)
            client->Update();
        else
            clients->RemoveAt(i--);
    }
}

// Checks the server's list of scripts and channels against this side. Being static, it has to find
// the client from the message's connection.
void NetworkClient::OnScriptListCheck(Ref<NetworkMessage> netMsg)
{
    if (s_ScriptChannelList.Get() == nullptr)
        s_ScriptChannelList = ScriptRuntime::New<ScriptChannelListMessage>();
    netMsg->ReadMessage(s_ScriptChannelList);
    Ref<NetworkClient> client;
    for (const Ref<NetworkClient>& candidate : *allClients().Get())
        if (candidate.Get() != nullptr && candidate->m_Connection.Get() == netMsg->conn.Get())
            client = candidate;
    // If no client owns the connection, the scripts are validated against 0 channels.
    NetworkScriptRegistry::Validate(s_ScriptChannelList->scripts, client.Get() != nullptr ? client->numChannels() : 0);
}

// Clears the static state only: it neither closes open hosts nor disconnects clients, which the
// tests must do themselves. The list is made again on next use.
void NetworkClient::ResetForTests()
{
    s_AllClients = nullptr;
    s_Active = false;
    s_ScriptChannelList = nullptr;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// The slash in the name marks the enum as nested in NetworkClient. Scripts see the values under
// the names given here, so these must stay as they are if a C++ enumerator is renamed.
NUVRO_SCRIPT_STRUCT(ConnectState, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkClient/ConnectState")
{
    c.EnumValue("None", ConnectState::None);
    c.EnumValue("Resolving", ConnectState::Resolving);
    c.EnumValue("Resolved", ConnectState::Resolved);
    c.EnumValue("Connecting", ConnectState::Connecting);
    c.EnumValue("Connected", ConnectState::Connected);
    c.EnumValue("Disconnected", ConnectState::Disconnected);
    c.EnumValue("Failed", ConnectState::Failed);
}

// Binds names to members for the script runtime. The strings are what scripts look up, so renaming
// a C++ member must leave its string unchanged.
NUVRO_SCRIPT_CLASS(NetworkClient, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkClient")
{
    constexpr auto kept = ScriptRuntime::kFieldPrivate;
    c.Field("m_HandlerTable", &NetworkClient::m_HandlerTable, kept);
    c.Field("m_Connection", &NetworkClient::m_Connection, kept);
    c.Field("m_HostTopology", &NetworkClient::m_HostTopology, kept);
    c.Field("m_ReceiveBuffer", &NetworkClient::m_ReceiveBuffer, kept);
    c.Field("m_ReceiveReader", &NetworkClient::m_ReceiveReader, kept);
    c.Field("m_ServerIp", &NetworkClient::m_ServerIp, kept);
    c.Field("m_RequestedServerHost", &NetworkClient::m_RequestedServerHost, kept);
    c.Field("m_RemoteEndPoint", &NetworkClient::m_RemoteEndPoint, kept);
    c.Field("m_HostPort", &NetworkClient::m_HostPort, kept);
    c.Field("m_ServerPort", &NetworkClient::m_ServerPort, kept);
    c.Field("m_HostId", &NetworkClient::m_HostId, kept);
    c.Field("m_ClientConnectionId", &NetworkClient::m_ClientConnectionId, kept);
    c.Field("m_SimulatedLatency", &NetworkClient::m_SimulatedLatency, kept);
    c.Field("m_PacketLoss", &NetworkClient::m_PacketLoss, kept);
    c.Field("m_UseSimulator", &NetworkClient::m_UseSimulator, kept);
    c.Field("m_ConnectState", &NetworkClient::m_ConnectState, kept);
    c.StaticField("s_AllClients", &NetworkClient::s_AllClients, kept | ScriptRuntime::kFieldStatic);
    c.StaticField("s_ScriptChannelList", &NetworkClient::s_ScriptChannelList, kept | ScriptRuntime::kFieldStatic);
    c.Method(".ctor", &NetworkClient::ctor);
    // The casts pick one overload each, since the address of an overloaded method is ambiguous by
    // itself.
    c.Method("Configure", static_cast<bool (NetworkClient::*)(Ref<ConnectionConfig>, int32_t)>(&NetworkClient::Configure));
    c.Method("Configure", static_cast<bool (NetworkClient::*)(Ref<HostTopology>)>(&NetworkClient::Configure));
    // Two of the three Connect overloads are registered; the relay one can be called from C++
    // only.
    c.Method("Connect", static_cast<void (NetworkClient::*)(Ref<System::String>, int32_t)>(&NetworkClient::Connect));
    c.Method("Connect", static_cast<void (NetworkClient::*)(Ref<TransportEndPoint>)>(&NetworkClient::Connect));
    c.Method("ConnectWithSimulator", &NetworkClient::ConnectWithSimulator);
    c.Method("ReconnectToNewHost", &NetworkClient::ReconnectToNewHost);
    c.Method("Disconnect", &NetworkClient::Disconnect).Virtual();
    c.Method("Update", &NetworkClient::Update).Virtual();
    c.Method("Shutdown", &NetworkClient::Shutdown);
    c.Method("Send", &NetworkClient::Send);
    c.Method("RegisterHandler", &NetworkClient::RegisterHandler);
    c.Method("SetHandlers", &NetworkClient::SetHandlers);
    // Names with get_ and set_ follow the .NET convention for property accessors, so scripts use
    // them as properties.
    c.Method("get_isConnected", &NetworkClient::isConnected);
    c.Method("get_connection", &NetworkClient::connection);
    c.Method("get_hostId", &NetworkClient::hostId);
    c.Method("get_hostPort", &NetworkClient::hostPort);
    c.Method("set_hostPort", &NetworkClient::set_hostPort);
    c.Method("get_numChannels", &NetworkClient::numChannels);
    c.Method("get_serverIp", &NetworkClient::serverIp);
    c.Method("get_serverPort", &NetworkClient::serverPort);
    c.Method("get_allClients", &NetworkClient::allClients);
    c.Method("get_active", &NetworkClient::active);
    c.Method("SetActive", &NetworkClient::SetActive);
    // The attribute marks the static update for the player loop, which is why no client has to be
    // pumped by hand.
    c.Method("UpdateClients", &NetworkClient::UpdateClients).Attribute(ScriptRuntime::ClassOf<NetworkPlayerLoopAttribute>());
}
