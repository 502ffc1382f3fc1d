/*
 * Adapts the script-facing transport calls to the native transport: it unwraps script strings,
 * byte arrays and record objects, checks them, and forwards to the manager's host table,
 * connections, relay or broadcast object. Calls that need a running transport fetch it through
 * NNETManager::Get before judging an argument, and that raises when none is started; the
 * initializers, the start query and the callback setters use static functions instead. Calls on a
 * host's connections or relay resolve the id through CheckedHost, and script byte arrays go
 * through BytesOf. Bad ids and sizes come back as an error byte with a neutral result, while a
 * missing record or topology raises a script exception.
 */
#include "Runtime/Networking/NetworkTransportBindings.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptApi/Calls/NetworkingModule/NetworkTransportCalls.h"

namespace
{
using ScriptRuntime::Ref;
using NNET::HostTable;

// The largest message a script may hand to one send.
constexpr int32_t kMaxScriptMessageSize = 65527;
// Script-side socket addresses keep the BSD layout: a length byte, then the family byte.
constexpr uint8_t kScriptFamilyIPv4 = 2;
// Systems number the IPv6 family differently (Linux has 10), so Internal_ConnectEndPoint maps this
// value to AF_INET6 instead of passing it on.
constexpr uint8_t kScriptFamilyIPv6 = 30;

// The result is an owned copy, so a caller that passes its c_str() on keeps the string in a local
// for the length of the call.
std::string TextOf(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

// Calls that return text use this on their failure paths too, so script receives an empty string
// there and not a null reference.
Ref<System::String> ScriptTextOf(const std::string& text)
{
    return System::String::New(std::string_view(text.data(), text.size()));
}

// A script array's bytes when it holds at least length of them; null otherwise, so that a
// length the script overstates is refused instead of read or written past the array.
uint8_t* BytesOf(ScriptingArrayPtr array, int32_t length)
{
    // With an array of 9 bytes, lengths 0 to 9 pass, while 10 and -1 give null.
    if (array == nullptr || length < 0 || length > Scripting::GetArrayLength(array))
        return nullptr;
    // An empty array has no element 0 whose address could be taken, so length 0 yields the array
    // object itself as a non-null mark. That pointer must not be read or written through; callers
    // that accept length 0 pass null on in its place.
    return length == 0 ? reinterpret_cast<uint8_t*>(array) : static_cast<uint8_t*>(Scripting::GetArrayElementAddress(array, 0, 1));
}

// Writes the error byte only on failure. On success it keeps its old value, so a caller whose
// later steps may not write it has to set kNetworkErrorOk beforehand. The host stays the table's;
// the caller only borrows the pointer.
NNET::Host* CheckedHost(NNETManager& manager, int32_t hostId, uint8_t* error)
{
    HostTable& hosts = manager.Hosts();
    if (!hosts.CheckHost(hostId, true))
    {
        *error = kNetworkErrorWrongHost;
        return nullptr;
    }
    return hosts.Slot(hostId).host;
}

void NetworkTransport_InitializeClass()
{
    NNETManager::InitializeClass();
}

// A record argument: null for a null object; an object without its record raises.
template<typename Native>
Native* RecordArgument(ScriptingObjectPtr object)
{
    // A null object is handed back as null so that the caller decides what it means: the AddHost
    // calls raise their own message, and InitializeClassWithConfig passes the null on.
    if (object == nullptr)
        return nullptr;
    void* record = NNET::NativeRecordOf(object);
    if (record == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_nuvro_self"));
    // The cast is unchecked, so Native must be the record type that the call's script parameter
    // really holds.
    return static_cast<Native*>(record);
}

void NetworkTransport_InitializeClassWithConfig(ScriptingObjectPtr config)
{
    NNETManager::InitializeClassWithConfig(RecordArgument<NNET::GlobalConfig>(config));
}

// Asks a static function and not the manager, so it answers false before the start where the calls
// that fetch the manager raise.
bool NetworkTransport_IsStartedInternal()
{
    return NNETManager::IsStarted();
}

void NetworkTransport_SetNetworkEventAvailableCallback(NNETManager::EventAvailableCallback callback)
{
    NNETManager::SetNetworkEventAvailableCallback(callback);
}

void NetworkTransport_SetConnectionReadyForSendCallback(NNETManager::ReadyForSendCallback callback)
{
    NNETManager::SetConnectionReadyForSendCallback(callback);
}

// The last two integers are accepted to match the script signature and ignored. The manager is
// fetched first, so without a started transport the call raises for that before it looks at the
// topology.
int32_t NetworkTransport_AddHostInternal(ScriptingObjectPtr topologyObject, Ref<System::String> address, int32_t port, int32_t, int32_t)
{
    NNETManager& manager = NNETManager::Get();
    const NNET::HostTopology* topology = RecordArgument<NNET::HostTopology>(topologyObject);
    if (topology == nullptr)
        Scripting::RaiseNullReferenceException("topology is not defined");
    const std::string text = TextOf(address);
    // Text alone cannot tell a null script string from an empty one, so the reference itself is
    // tested and AddHost gets null when script gave no address.
    return manager.Hosts().AddHost(*topology, address.Get() != nullptr ? text.c_str() : nullptr, uint16_t(port));
}

int32_t NetworkTransport_AddWsHostInternal(ScriptingObjectPtr topologyObject, Ref<System::String> address, int32_t port)
{
    NNETManager& manager = NNETManager::Get();
    const NNET::HostTopology* topology = RecordArgument<NNET::HostTopology>(topologyObject);
    if (topology == nullptr)
        Scripting::RaiseNullReferenceException("topology is not defined");
    const std::string text = TextOf(address);
    // Unlike AddHostInternal, a missing address is not told apart here: c_str() is never null.
    return manager.Hosts().AddWsHost(*topology, text.c_str(), uint16_t(port));
}

// There is no error byte in this call, so the id goes to the host table unchecked and the boolean
// is all that script learns.
bool NetworkTransport_RemoveHost(int32_t hostId)
{
    return NNETManager::Get().Hosts().RemoveHost(hostId);
}

int32_t NetworkTransport_GetMaxPacketSize()
{
    return NNETManager::Get().GetMaxPacketSize();
}

// Returns the new connection's id, or 0 when the host id is refused; 0 is not a usable id, as
// GetConnectionInfo turns it away. Past the host check, the error byte is left to the connection
// table, which gets it by reference.
int32_t NetworkTransport_Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t specialId, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return 0;
    const std::string text = TextOf(address);
    return host->connections->Connect(text.c_str(), uint16_t(port), uint16_t(specialId), *error, manager.Now());
}

int32_t NetworkTransport_Internal_ConnectEndPoint(int32_t hostId, ScriptingArrayPtr address, int32_t length, int32_t specialId, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return 0;
    const uint8_t* bytes = BytesOf(address, length);
    // At least two bytes are needed because the family is read from bytes[1], which also keeps
    // BytesOf's mark for length 0 from being read. The upper bound keeps the copy below inside
    // converted.
    if (bytes == nullptr || length < 2 || length > kSocketAddressAreaSize)
    {
        *error = kNetworkErrorBadMessage;
        return 0;
    }
    // Byte 0, the address's own length byte, is not consulted; the length argument decides how
    // much is copied.
    const uint8_t family = bytes[1];
    if (family != kScriptFamilyIPv4 && family != kScriptFamilyIPv6)
    {
        WarningString("Invalid sockaddr object");
        *error = kNetworkErrorWrongOperation;
        return 0;
    }
    // This system's socket address puts a 16-bit family where the length and family bytes
    // were; the rest of the layout is the same.
    uint8_t converted[kSocketAddressAreaSize] = {};
    std::memcpy(converted, bytes, size_t(length));
    const sa_family_t nativeFamily = family == kScriptFamilyIPv4 ? AF_INET : AF_INET6;
    // The family has to be written after the copy, which would otherwise put the script's two
    // bytes back over it. For 16, 2, 0x0F, 0xA0 the first two bytes become AF_INET as a 16-bit
    // value, while the port bytes 0x0F, 0xA0 (4000 in network order) stay at offset 2.
    std::memcpy(converted, &nativeFamily, sizeof(nativeFamily));
    return host->connections->ConnectToAddress(converted, length, uint16_t(specialId), *error, manager.Now());
}

int32_t NetworkTransport_ConnectWithSimulatorInternal(int32_t, Ref<System::String>, int32_t, int32_t, uint8_t*, ScriptingObjectPtr)
{
    // The result is dropped; the call matters because it raises when no transport is started.
    // After that the error byte is left untouched and 0 is returned, so script learns of the
    // refusal from the log and the result.
    NNETManager::Get();
    ErrorString("network simulation allowed only for editor or developer build or in debug mode only");
    return 0;
}

bool NetworkTransport_Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    NNET::Host* host = CheckedHost(manager, hostId, error);
    // The short circuit keeps a refused host from being dereferenced; CheckedHost has then already
    // written the error.
    return host != nullptr && host->connections->Disconnect(uint16_t(connectionId), *error);
}

// The checks run from the arguments inward: size limit, zero length, array, host, connection. A
// message that fails an argument check therefore reports that error even when the host id is wrong
// as well.
bool NetworkTransport_SendWrapper(int32_t hostId, int32_t connectionId, int32_t channelId, ScriptingArrayPtr buffer, int32_t length, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    if (length > kMaxScriptMessageSize)
    {
        ErrorString(FormatString("Max message size cannot be greater than %d", kMaxScriptMessageSize).c_str());
        *error = kNetworkErrorMessageTooLong;
        return false;
    }
    if (length == 0)
    {
        ErrorString("Cannot send message of 0 bytes length");
        *error = kNetworkErrorBadMessage;
        return false;
    }
    // A negative length passes both tests above and is refused here, as is one larger than the
    // array.
    const uint8_t* bytes = BytesOf(buffer, length);
    if (bytes == nullptr)
    {
        *error = kNetworkErrorBadMessage;
        return false;
    }
    *error = kNetworkErrorOk;
    // Success does not write the error byte, which is why it is set to Ok just above.
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return false;
    if (!host->connections->Send(uint16_t(connectionId), uint8_t(channelId), bytes, size_t(length), *error))
        return false;
    // Send has already returned true at this point, so a false result from here means that the
    // notification failed and not that Send refused the message.
    return host->connections->NotifySend(uint16_t(connectionId), *error);
}

// Returns the event type. The connection, channel and size outputs are written only when there is
// an event, so script must look at the result before it reads them.
int32_t NetworkTransport_PopDataFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, ScriptingArrayPtr buffer, int32_t bufferSize,
                                         int32_t* receivedSize, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    *error = kNetworkErrorOk;
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return NNET::kNetworkEventNothing;
    // Only the low 16 bits count: 65536 becomes 0 and 65537 becomes 1. The masked size is both
    // what the array is checked against and what Receive gets, so the two cannot disagree.
    const int32_t size = bufferSize & 0xFFFF;
    uint8_t* bytes = BytesOf(buffer, size);
    // Size 0 is allowed, with or without an array; Receive then gets a null buffer.
    if (bytes == nullptr && size != 0)
    {
        *error = kNetworkErrorBadMessage;
        return NNET::kNetworkEventNothing;
    }
    // Receive fills narrower types than the script's 32-bit outputs, so it writes to locals that
    // are widened afterwards.
    uint16_t connection = 0;
    uint8_t channel = 0;
    size_t received = 0;
    const NNET::NetworkEventType type = host->connections->Receive(connection, channel, size != 0 ? bytes : nullptr, size_t(size), received, *error);
    if (type != NNET::kNetworkEventNothing)
    {
        *connectionId = connection;
        *channelId = channel;
        *receivedSize = int32_t(received);
    }
    return type;
}

Ref<System::String> NetworkTransport_GetConnectionInfo(int32_t hostId, int32_t connectionId, int32_t* port, uint64_t* network, uint16_t* node,
                                                     uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    // Tested ahead of CheckedHost, so asking about the web socket host gives its own error code
    // and logs nothing.
    if (hostId == NNET::kWebSocketHostId)
    {
        *error = kNetworkErrorWrongOperation;
        return ScriptTextOf(std::string());
    }
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return ScriptTextOf(std::string());
    NNET::ConnectionTable& table = *host->connections;
    const uint16_t id = uint16_t(connectionId);
    // The order matters: the range test has to come before Slot indexes the table. The acquire
    // load keeps the reads of the peer address and relay fields below from moving ahead of the
    // state check.
    if (id == 0 || id >= table.SlotCount() || table.Slot(id).state.load(std::memory_order_acquire) != NNET::kConnectionConnected)
    {
        *error = kNetworkErrorWrongConnection;
        return ScriptTextOf(std::string());
    }
    const NNET::Connection& connection = table.Slot(id);
    // The buffer is zeroed and one byte less than its size is offered, so the last byte stays zero
    // and ends the text. The port stays -1 unless the conversion writes it.
    char text[256] = {};
    int found = -1;
    AddressToHostAndPort(reinterpret_cast<const sockaddr*>(connection.peerAddress), connection.peerAddressLength, text, 255, &found);
    *port = found;
    *network = connection.relayNetwork;
    *node = connection.ownRelayNode;
    *error = kNetworkErrorOk;
    return ScriptTextOf(text);
}

// Works on the host's relay and not on its connection table. With no return value, the error byte
// is how script learns the outcome; an unknown host is logged here in addition to CheckedHost's
// own report.
void NetworkTransport_ConnectAsNetworkHostInternal(int32_t hostId, Ref<System::String> address, int32_t port, uint64_t network, uint64_t source,
                                                   int32_t node, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
    {
        ErrorString("Host doesn't exist");
        return;
    }
    const std::string text = TextOf(address);
    host->relay->ConnectAsNetworkHost(text.c_str(), uint16_t(port), network, source, uint16_t(node), *error, manager.Now());
}

// Opens a connection through the host's connection table, as Connect does, with the relay's
// network, source and node values added. An unknown host gives 0.
int32_t NetworkTransport_ConnectToNetworkPeerInternal(int32_t hostId, Ref<System::String> address, int32_t port, int32_t specialId,
                                                      int32_t ownRelayNode, uint64_t network, uint64_t source, int32_t node, int32_t bandwidth,
                                                      float peakFactor, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return 0;
    const std::string text = TextOf(address);
    return host->connections->ConnectToNetworkPeer(text.c_str(), uint16_t(port), uint16_t(specialId), uint16_t(ownRelayNode), network, source,
                                                   uint16_t(node), uint32_t(bandwidth), peakFactor, *error, manager.Now());
}

// The error byte is written only when the host id is refused. Otherwise it keeps the caller's
// value, so the returned event is what tells the outcome.
int32_t NetworkTransport_ReceiveRelayEventFromHostInternal(int32_t hostId, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    NNET::Host* host = CheckedHost(manager, hostId, error);
    if (host == nullptr)
        return NNET::kRelayEventFailed;
    return host->relay->ReceiveRelayEvent();
}

bool NetworkTransport_StartBroadcastDiscoveryWithData(int32_t hostId, int32_t port, int32_t key, int32_t version, int32_t subVersion,
                                                      ScriptingArrayPtr buffer, int32_t length, int32_t interval, uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    const uint8_t* bytes = BytesOf(buffer, length);
    // A null pointer counts as an error only with a non-zero length: 5 bytes claimed from an array
    // of 4, or a negative length, end here before the broadcast object is reached. The host id is
    // left to Start.
    if (bytes == nullptr && length != 0)
    {
        *error = kNetworkErrorBadMessage;
        return false;
    }
    return manager.Broadcast().Start(hostId, port, key, version, subVersion, length != 0 ? bytes : nullptr, length, interval, *error);
}

bool NetworkTransport_StartBroadcastDiscoveryWithoutData(int32_t hostId, int32_t port, int32_t key, int32_t version, int32_t subVersion,
                                                         int32_t interval, uint8_t* error)
{
    return NNETManager::Get().Broadcast().Start(hostId, port, key, version, subVersion, nullptr, 0, interval, *error);
}

void NetworkTransport_StopBroadcastDiscovery()
{
    NNETManager::Get().Broadcast().Stop();
}

void NetworkTransport_SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subVersion, uint8_t* error)
{
    NNETManager::Get().Broadcast().SetCredentials(hostId, key, version, subVersion, *error);
}

Ref<System::String> NetworkTransport_GetBroadcastConnectionInfo(int32_t hostId, int32_t* port, uint8_t* error)
{
    return ScriptTextOf(NNETManager::Get().Broadcast().GetConnectionInfo(hostId, *port, *error));
}

// Follows PopDataFromHost's size rules: the low 16 bits count, and a size beyond the array is
// refused with receivedSize left as it was.
void NetworkTransport_GetBroadcastConnectionMessageInternal(int32_t hostId, ScriptingArrayPtr buffer, int32_t bufferSize, int32_t* receivedSize,
                                                            uint8_t* error)
{
    NNETManager& manager = NNETManager::Get();
    const int32_t size = bufferSize & 0xFFFF;
    uint8_t* bytes = BytesOf(buffer, size);
    if (bytes == nullptr && size != 0)
    {
        *error = kNetworkErrorBadMessage;
        return;
    }
    manager.Broadcast().GetConnectionMessage(hostId, size != 0 ? bytes : nullptr, uint16_t(size), *receivedSize, *error);
}


void RegisterTransportInternalCalls()
{
    RegisterNetworkTransportInternalCalls();
    RegisterTransportRecordInternalCalls();
}

// Its constructor runs during static initialization and only hands over a function pointer; the
// registration itself waits until the scripting runtime calls it.
struct NetworkTransportCallsRegistrar
{
    NetworkTransportCallsRegistrar() { AddInternalCallRegistrar(&RegisterTransportInternalCalls); }
} s_NetworkTransportCallsRegistrar;
} // namespace

// Has external linkage, unlike the calls above, so that a test can register the calls directly.
void RegisterNetworkTransportInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(NetworkTransportCalls, NUVRO_NETWORK_TRANSPORT_CALLS);
}
