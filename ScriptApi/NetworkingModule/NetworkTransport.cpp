/*
 * Stands between scripts and the engine's native network transport. Simple operations hand their
 * arguments straight to a native call wrapper, while those that take topologies, configurations,
 * end points or broadcast data check them first and raise a System exception when a rule is
 * broken. Configurations cross over as mirror objects that live just as long as the native call
 * that reads them. The AddHost forms all run into one checked path, and web socket hosts repeat
 * its checks after probing the port. Failures inside the native layer come back through the error
 * byte the caller supplies, not as exceptions raised here. The registrations at the end bind these
 * functions to the names scripts call.
 */
#include "ScriptApi/NetworkingModule/NetworkTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/NetworkingModule/NetworkTransportCalls.h"
#include "ScriptApi/NetworkingModule/TransportConfigMirrors.h"

namespace NuvroEngine::Networking
{
namespace
{
using ScriptRuntime::ScriptCall;
namespace Calls = NetworkTransportCalls;

// One shared wrapper per native call, typed by its declaration in NetworkTransportCalls. The
// argument order of each call below must follow that declaration, which often differs from the
// order of the public function.
ScriptCall<Calls::InitializeClass> s_InitializeClass;
ScriptCall<Calls::InitializeClassWithConfig> s_InitializeClassWithConfig;
ScriptCall<Calls::IsStartedInternal> s_IsStarted;
ScriptCall<Calls::SetNetworkEventAvailableCallback> s_SetEventAvailable;
ScriptCall<Calls::SetConnectionReadyForSendCallback> s_SetReadyForSend;
ScriptCall<Calls::AddHostInternal> s_AddHost;
ScriptCall<Calls::AddWsHostInternal> s_AddWsHost;
ScriptCall<Calls::RemoveHost> s_RemoveHost;
ScriptCall<Calls::GetMaxPacketSize> s_GetMaxPacketSize;
ScriptCall<Calls::Connect> s_Connect;
ScriptCall<Calls::Internal_ConnectEndPoint> s_ConnectEndPoint;
ScriptCall<Calls::ConnectWithSimulatorInternal> s_ConnectWithSimulator;
ScriptCall<Calls::Disconnect> s_Disconnect;
ScriptCall<Calls::SendWrapper> s_Send;
ScriptCall<Calls::PopDataFromHost> s_PopData;
ScriptCall<Calls::GetConnectionInfo> s_GetConnectionInfo;
ScriptCall<Calls::ConnectAsNetworkHostInternal> s_ConnectAsNetworkHost;
ScriptCall<Calls::ConnectToNetworkPeerInternal> s_ConnectToNetworkPeer;
ScriptCall<Calls::ReceiveRelayEventFromHostInternal> s_ReceiveRelayEvent;
ScriptCall<Calls::StartBroadcastDiscoveryWithData> s_StartBroadcastWithData;
ScriptCall<Calls::StartBroadcastDiscoveryWithoutData> s_StartBroadcastWithoutData;
ScriptCall<Calls::StopBroadcastDiscovery> s_StopBroadcast;
ScriptCall<Calls::SetBroadcastCredentials> s_SetBroadcastCredentials;
ScriptCall<Calls::GetBroadcastConnectionInfo> s_GetBroadcastInfo;
ScriptCall<Calls::GetBroadcastConnectionMessageInternal> s_GetBroadcastMessage;

// Sizes and families of the serialized address bytes, which carry the length in byte 0 and the
// family in byte 1. The family numbers belong to that format and not to this system's headers:
// AF_INET6 is 10 on Linux, so these must not be replaced by the macros.
constexpr int32_t kSocketAddressLength = 16;
constexpr uint8_t kFamilyIPv4 = 2;
constexpr int32_t kFamilyIPv6 = 23;
// Two zero bytes, four signature bytes and an eight-byte handle: 2 + 4 + 8 = 14.
constexpr int32_t kPlatformHandleLength = 14;
// The address probed when the caller gives no ip.
constexpr char kDefaultProbeAddress[] = "127.0.0.1";

// Marked as not returning, so callers may use a reference right after the null check that raises,
// and ConnectEndPoint may end without a return value.
[[noreturn]] void Raise(const char* name, const std::string& message)
{
    ScriptRuntime::RaiseCorlibException("System", name, message);
}

// A mirror that is released once the call that used it has returned, also when it raised.
template<typename Mirror>
class MirrorScope
{
public:
    // If making the mirror raises, the scope does not come into being: its destructor is not run,
    // and the native call after it is not reached.
    template<typename Config>
    explicit MirrorScope(Config&& config) : m_Mirror(ScriptRuntime::New<Mirror>(std::forward<Config>(config)))
    {
    }
    // Runs on normal return and during unwinding. An exception that left a destructor would end
    // the program, so one raised by Dispose is dropped and the caller sees the result or exception
    // of the native call instead.
    ~MirrorScope()
    {
        try
        {
            m_Mirror->Dispose();
        }
        catch (...)
        {
        }
    }
    // The pointer is lent: it is good for as long as the scope lives, so the scope must be a named
    // local that outlasts the native call.
    ScriptRuntime::Object* Get() const { return m_Mirror.Get(); }

private:
    Ref<Mirror> m_Mirror;
};

// The common end of the AddHost forms. It tests for null, then checks packet sizes, then makes the
// mirror, so a refused topology costs no mirror and no host.
int32_t AddCheckedHost(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port, Ref<System::String> ip)
{
    if (topology.Get() == nullptr)
        Raise("NullReferenceException", "topology is not defined");
    NetworkTransport::CheckTopology(topology);
    MirrorScope<HostTopologyInternal> mirror(topology);
    // The native call wants ip and port before the two timeouts, the reverse of this function's
    // own order. All four are easy to swap unnoticed, since three of them are plain integers.
    return s_AddHost(mirror.Get(), ip, port, minTimeout, maxTimeout);
}

// A descriptor closed on every way out of the probe.
class ProbeSocket
{
public:
    // A negative descriptor from a failed socket() is accepted; the destructor then has nothing to
    // close.
    explicit ProbeSocket(int descriptor) : m_Descriptor(descriptor) {}
    ~ProbeSocket()
    {
        if (m_Descriptor >= 0)
            ::close(m_Descriptor);
    }
    int Get() const { return m_Descriptor; }

private:
    int m_Descriptor;
};
} // namespace

// Returns a new array, so a caller that changes the result does not change the end point. Without
// an address the result is an empty array and not null, which lets callers ask for its length
// directly.
Ref<ByteArray> TransportEndPoint::Serialize()
{
    const int32_t length = m_Address.Get() != nullptr ? m_Address->Length() : 0;
    Ref<ByteArray> copy = ScriptRuntime::NewArray<uint8_t>(length);
    for (int32_t i = 0; i < length; ++i)
        (*copy.Get())[i] = (*m_Address.Get())[i];
    return copy;
}

// Keeps a reference to the caller's array and does not copy it. Later changes to that array show
// up in Serialize, while the family stays as it was read here.
void SocketAddressEndPoint::ctor(Ref<ByteArray> address)
{
    m_Address = std::move(address);
    // Byte 1 is the family, so at least two bytes are needed. An array that begins 16, 2 gives
    // family 2; a null, empty or one-byte array gives 0.
    m_AddressFamily = m_Address.Get() != nullptr && m_Address->Length() > 1 ? (*m_Address.Get())[1] : 0;
}

// The family is fixed and not read from the bytes, which in this format begin with zeros.
// ConnectEndPoint checks for this very value.
void PlatformHandleEndPoint::ctor(Ref<ByteArray> address)
{
    m_Address = std::move(address);
    m_AddressFamily = kFamilyIPv6;
}

void NetworkTransport::InitializeClass()
{
    s_InitializeClass();
}

// Raises on a null configuration, before any callback or native state is touched.
void NetworkTransport::InitializeClassWithConfig(Ref<GlobalConfig> config)
{
    if (config.Get() == nullptr)
        Raise("NullReferenceException", "config is not defined");
    // The callbacks go first: a mirror the configuration cannot make leaves them set.
    if (config->m_NetworkEventAvailable)
        s_SetEventAvailable(config->m_NetworkEventAvailable);
    // A callback that is not set is skipped and not passed on as empty, so this function does not
    // itself clear one that was set earlier.
    if (config->m_ConnectionReadyForSend)
        s_SetReadyForSend(config->m_ConnectionReadyForSend);
    MirrorScope<GlobalConfigInternal> mirror(config);
    s_InitializeClassWithConfig(mirror.Get());
}

bool NetworkTransport::IsStarted()
{
    return s_IsStarted();
}

int32_t NetworkTransport::GetMaxPacketSize()
{
    return s_GetMaxPacketSize();
}

// Needs a topology that is not null; AddCheckedHost and AddWsHost test for that before they call.
// It raises at the first configuration that is too large, the default one first and then the
// special ones in order.
void NetworkTransport::CheckTopology(Ref<HostTopology> topology)
{
    // Asked anew on each check, so the limit compared against is the one the native layer reports
    // now.
    const int32_t maxPacketSize = GetMaxPacketSize();
    // A size equal to the limit passes: with a limit of 1500, 1500 is taken and 1501 raises.
    if (topology->DefaultConfig()->m_PacketSize > maxPacketSize)
        Raise("ArgumentOutOfRangeException", "Default config: packet size should be less than packet size defined in global config: " + std::to_string(maxPacketSize));
    // The index in the message counts from 0, as scripts index the special configurations.
    for (int32_t i = 0; i < topology->SpecialConnectionConfigsCount(); ++i)
        if ((*topology->SpecialConnectionConfigs())[i]->m_PacketSize > maxPacketSize)
            Raise("ArgumentOutOfRangeException", "Special config " + std::to_string(i) +
                                                     ": packet size should be less than packet size defined in global config: " + std::to_string(maxPacketSize));
}

int32_t NetworkTransport::AddHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip)
{
    // A host without a simulator is one with both timeouts 0.
    return AddHostWithSimulator(std::move(topology), 0, 0, port, std::move(ip));
}

int32_t NetworkTransport::AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port)
{
    // Passes on a null ip; nothing on the way to the native call replaces it.
    return AddHostWithSimulator(std::move(topology), minTimeout, maxTimeout, port, nullptr);
}

int32_t NetworkTransport::AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port, Ref<System::String> ip)
{
    return AddCheckedHost(std::move(topology), minTimeout, maxTimeout, port, std::move(ip));
}

int32_t NetworkTransport::AddWsHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip)
{
    // The probe comes before the null check, so with an occupied port and a null topology the
    // caller gets the InvalidOperationException. Port 0 names no particular port that could be
    // probed and skips it. The call can block for as long as IsPortOpen does.
    if (port != 0 && IsPortOpen(ip, port))
        Raise("InvalidOperationException", "Cannot open web socket on port " + std::to_string(port) + " It has been already occupied.");
    if (topology.Get() == nullptr)
        Raise("NullReferenceException", "topology is not defined");
    CheckTopology(topology);
    MirrorScope<HostTopologyInternal> mirror(topology);
    return s_AddWsHost(mirror.Get(), ip, port);
}

// True means that something accepted a TCP connection at the address, in other words that the port
// is taken. A name that does not resolve, a refusal, a timeout and a socket that cannot be made
// all give false.
bool NetworkTransport::IsPortOpen(Ref<System::String> ip, int32_t port)
{
    // The text may also be a host name, since the hints do not demand a numeric address; resolving
    // it can take time that the probe timeout below does not cover.
    const std::string address = ip.Get() != nullptr ? ip->ToUtf8() : kDefaultProbeAddress;
    const std::string service = std::to_string(port);
    addrinfo hints = {};
    hints.ai_socktype = SOCK_STREAM;
    // The service text was made from a number, so no lookup of service names is needed.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        return false;
    // Non-blocking, so that connect returns at once and the wait is bounded by poll. Close-on-exec
    // keeps the descriptor out of programs started meanwhile. The family comes from the first
    // address found, and no other result is tried.
    ProbeSocket probe(::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    bool open = false;
    if (probe.Get() >= 0)
    {
        // Reads the address out of the result list, so the list is freed only after the probe is
        // over.
        const int started = ::connect(probe.Get(), found->ai_addr, found->ai_addrlen);
        if (started == 0)
            open = true;
        else if (errno == EINPROGRESS)
        {
            // A socket becomes writable when its connection attempt ends, whether it succeeded or
            // failed, so being writable is not yet an answer.
            pollfd wait = {probe.Get(), POLLOUT, 0};
            // poll gives 0 on timeout and -1 on failure; in both cases open stays false.
            if (::poll(&wait, 1, kPortProbeTimeoutMilliseconds) == 1)
            {
                int failure = 0;
                socklen_t length = sizeof(failure);
                // SO_ERROR holds the outcome of the attempt: 0 when connected, ECONNREFUSED when
                // nobody listens. The port counts as open only if the query itself worked and the
                // outcome is 0.
                open = ::getsockopt(probe.Get(), SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
            }
        }
    }
    ::freeaddrinfo(found);
    return open;
}

bool NetworkTransport::RemoveHost(int32_t hostId)
{
    return s_RemoveHost(hostId);
}

int32_t NetworkTransport::Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error)
{
    return s_Connect(hostId, std::move(address), port, exceptionConnectionId, error);
}

int32_t NetworkTransport::ConnectWithSimulator(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error,
                                               Ref<ConnectionSimulatorConfig> conf)
{
    // The configuration is not tested here; the mirror's constructor gets it as it came.
    MirrorScope<ConnectionSimulatorConfigInternal> mirror(conf);
    return s_ConnectWithSimulator(hostId, std::move(address), port, exceptionConnectionId, error, mirror.Get());
}

int32_t NetworkTransport::ConnectEndPoint(int32_t hostId, Ref<TransportEndPoint> endPoint, int32_t exceptionConnectionId, uint8_t* error)
{
    *error = 0;
    // The error byte is already 0 at this point, so it has a definite value even when one of the
    // checks below raises.
    if (endPoint.Get() == nullptr)
        Raise("NullReferenceException", "Null EndPoint provided");
    // End points are told apart by their exact class name. An object of a class derived from one
    // of the two has another name and ends at the last line as unsupported.
    const std::string className = ScriptRuntime::GetObjectClass(endPoint.Get())->FullName();
    if (className == kSocketAddressEndPointClass)
    {
        Ref<ByteArray> address = endPoint->Serialize();
        // The length check must come first, because bytes 0 and 1 are read next. What passes is 16
        // bytes that begin 16, 2.
        if (address->Length() != kSocketAddressLength)
            Raise("ArgumentException", "EndPoint Serialize() response size incorrect");
        if ((*address.Get())[0] != kSocketAddressLength)
            Raise("ArgumentException", "EndPoint Serialize() first byte is not the address length");
        if ((*address.Get())[1] != kFamilyIPv4)
            Raise("ArgumentException", "EndPoint Serialize() was not an IPv4 address");
        return s_ConnectEndPoint(hostId, address.Get(), kSocketAddressLength, exceptionConnectionId, error);
    }
    // No path through this branch returns: a malformed end point raises for its first broken rule,
    // and a well-formed one raises at the end of the branch.
    if (className == kPlatformHandleEndPointClass)
    {
        if (endPoint->addressFamily() != kFamilyIPv6)
            Raise("ArgumentException", "EndPoint AddressFamily was not IPv6");
        Ref<ByteArray> address = endPoint->Serialize();
        // With the length settled as 14, the reads up to index 13 below stay inside the array.
        if (address->Length() != kPlatformHandleLength)
            Raise("ArgumentException", "EndPoint Serialize() response size incorrect");
        const ByteArray& bytes = *address.Get();
        if (bytes[0] != 0 || bytes[1] != 0)
            Raise("ArgumentException", "EndPoint Serialize() did not start with two zero bytes");
        // The signature takes bytes 2 to 5, right after the two zeros.
        for (int32_t i = 0; i < 4; ++i)
            if (bytes[2 + i] != kPlatformHandleSignature[i])
                Raise("ArgumentException", "EndPoint Serialize() did not carry the platform signature");
        uint64_t handle = 0;
        // Puts bytes 6 to 13 together with the lowest first: 0x34, 0x12 and six zeros give 0x1234.
        // Each byte is widened before the shift, since shifting a 32-bit integer by 32 or more is
        // undefined.
        for (int32_t i = 0; i < 8; ++i)
            handle |= uint64_t(bytes[6 + i]) << (8 * i);
        if (handle == 0)
            Raise("ArgumentException", "EndPoint Serialize() carried no socket address");
        // The bytes would be a native pointer; the platform layer of this system issues no
        // such handles, so none is ever read through.
        Raise("ArgumentException", "EndPoint handle was not issued by this platform");
    }
    // Reached for class names other than the two above.
    Raise("ArgumentException", "Endpoint type is not supported");
}

bool NetworkTransport::EndPointUsesPlatformProtocols(Ref<TransportEndPoint> endPoint)
{
    if (endPoint.Get() == nullptr)
        Raise("NullReferenceException", "Null EndPoint provided");
    if (ScriptRuntime::GetObjectClass(endPoint.Get())->FullName() != kSocketAddressEndPointClass)
        return false;
    Ref<ByteArray> address = endPoint->Serialize();
    // The length is tested before bytes 8 and 9 are read, so a 9-byte address gives false. In an
    // IPv4 socket address, length, family, port and address fill bytes 0 to 7, and what follows is
    // padding that is normally zero; a value other than zero in either byte gives true.
    return address->Length() > 9 && ((*address.Get())[8] != 0 || (*address.Get())[9] != 0);
}

void NetworkTransport::ConnectAsNetworkHost(int32_t hostId, Ref<System::String> address, int32_t port, Match::MatchNetworkId network, Match::MatchSourceId source,
                                            Match::MatchNodeId node, uint8_t* error)
{
    // The ids travel as plain integers. The node goes through uint16_t first so that it stays in 0
    // to 65535: 0xFFFF arrives as 65535 and not as -1.
    s_ConnectAsNetworkHost(hostId, std::move(address), port, uint64_t(network), uint64_t(source), int32_t(uint16_t(node)), error);
}

int32_t NetworkTransport::ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                               Match::MatchNetworkId network, Match::MatchSourceId source, Match::MatchNodeId node, int32_t bytesPerSecond,
                                               float bucketSizeFactor, uint8_t* error)
{
    return s_ConnectToNetworkPeer(hostId, std::move(address), port, exceptionConnectionId, relaySlotId, uint64_t(network), uint64_t(source),
                                  int32_t(uint16_t(node)), bytesPerSecond, bucketSizeFactor, error);
}

int32_t NetworkTransport::ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                               Match::MatchNetworkId network, Match::MatchSourceId source, Match::MatchNodeId node, uint8_t* error)
{
    // The short form sends 0 for both bandwidth values and leaves their handling to the native
    // call.
    return ConnectToNetworkPeer(hostId, std::move(address), port, exceptionConnectionId, relaySlotId, network, source, node, 0, 0.0f, error);
}

TransportEventKind NetworkTransport::ReceiveRelayEventFromHost(int32_t hostId, uint8_t* error)
{
    // The native number is cast without a check, here and in ReceiveFromHost, so the values of
    // TransportEventKind must stay equal to the native event numbers.
    return TransportEventKind(s_ReceiveRelayEvent(hostId, error));
}

bool NetworkTransport::Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error)
{
    return s_Disconnect(hostId, connectionId, error);
}

void NetworkTransport::GetConnectionInfo(int32_t hostId, int32_t connectionId, Ref<System::String>* address, int32_t* port, Match::MatchNetworkId* network,
                                         Match::MatchNodeId* dstNode, uint8_t* error)
{
    // The native call writes plain integers, which are turned into the id types afterwards.
    // Starting from 0 gives the caller defined ids even if the call fills in nothing.
    uint64_t networkValue = 0;
    uint16_t nodeValue = 0;
    *address = s_GetConnectionInfo(hostId, connectionId, port, &networkValue, &nodeValue, error);
    *network = Match::MatchNetworkId(networkValue);
    *dstNode = Match::MatchNodeId(nodeValue);
}

bool NetworkTransport::Send(int32_t hostId, int32_t connectionId, int32_t channelId, const Ref<ByteArray>& buffer, int32_t size, uint8_t* error)
{
    // A null buffer raises here, before the native call; other failures are reported through the
    // return value and the error byte.
    if (buffer.Get() == nullptr)
        Raise("NullReferenceException", "send buffer is not initialized");
    return s_Send(hostId, connectionId, channelId, buffer.Get(), size, error);
}

TransportEventKind NetworkTransport::ReceiveFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer, int32_t bufferSize,
                                                     int32_t* receivedSize, uint8_t* error)
{
    return TransportEventKind(s_PopData(hostId, connectionId, channelId, buffer.Get(), bufferSize, receivedSize, error));
}

bool NetworkTransport::StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Ref<ByteArray> buffer,
                                               int32_t size, int32_t timeout, uint8_t* error)
{
    // A null buffer means a broadcast without data, and size is then ignored.
    if (buffer.Get() == nullptr)
        return s_StartBroadcastWithoutData(hostId, broadcastPort, key, version, subversion, timeout, error);
    // A size smaller than the buffer is fine and sends its first part: size 10 with a buffer of 8
    // raises, size 5 does not.
    if (buffer->Length() < size)
        Raise("ArgumentOutOfRangeException",
              "Size: " + std::to_string(size) + " > buffer.Length " + std::to_string(buffer->Length()));
    // An existing buffer with size 0 is refused, so "no data" has one spelling: null and 0.
    if (size == 0)
        Raise("ArgumentOutOfRangeException", "Size is zero while buffer exists, please pass null and 0 as buffer and size parameters");
    return s_StartBroadcastWithData(hostId, broadcastPort, key, version, subversion, buffer.Get(), size, timeout, error);
}

void NetworkTransport::StopBroadcastDiscovery()
{
    s_StopBroadcast();
}

void NetworkTransport::SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error)
{
    s_SetBroadcastCredentials(hostId, key, version, subversion, error);
}

void NetworkTransport::GetBroadcastConnectionInfo(int32_t hostId, Ref<System::String>* address, int32_t* port, uint8_t* error)
{
    *address = s_GetBroadcastInfo(hostId, port, error);
}

void NetworkTransport::GetBroadcastConnectionMessage(int32_t hostId, Ref<ByteArray> buffer, int32_t bufferSize, int32_t* receivedSize, uint8_t* error)
{
    s_GetBroadcastMessage(hostId, buffer.Get(), bufferSize, receivedSize, error);
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Gives scripts the event names with the values of the C++ enum, so a number cast in
// ReceiveFromHost shows up in scripts under the right name.
NUVRO_SCRIPT_STRUCT(TransportEventKind, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "TransportEventKind")
{
    c.EnumValue("DataEvent", TransportEventKind::DataEvent);
    c.EnumValue("ConnectEvent", TransportEventKind::ConnectEvent);
    c.EnumValue("DisconnectEvent", TransportEventKind::DisconnectEvent);
    c.EnumValue("Nothing", TransportEventKind::Nothing);
    c.EnumValue("BroadcastEvent", TransportEventKind::BroadcastEvent);
}

NUVRO_SCRIPT_CLASS(TransportEndPoint, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "TransportEndPoint")
{
    // The fields are registered on the base class alone; both end point classes inherit them
    // together with Serialize and add just a constructor.
    c.Field("m_AddressFamily", &TransportEndPoint::m_AddressFamily, ScriptRuntime::kFieldPrivate);
    c.Field("m_Address", &TransportEndPoint::m_Address, ScriptRuntime::kFieldPrivate);
    c.Method("get_AddressFamily", &TransportEndPoint::addressFamily);
    c.Method("Serialize", &TransportEndPoint::Serialize);
}

// ConnectEndPoint compares an end point's full class name with a constant, so renaming this class
// or moving its namespace means changing that constant as well. The same holds for the platform
// handle class below.
NUVRO_SCRIPT_CLASS(SocketAddressEndPoint, TransportEndPoint, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "SocketAddressEndPoint")
{
    c.Method(".ctor", &SocketAddressEndPoint::ctor);
}

NUVRO_SCRIPT_CLASS(PlatformHandleEndPoint, TransportEndPoint, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "PlatformHandleEndPoint")
{
    c.Method(".ctor", &PlatformHandleEndPoint::ctor);
}

NUVRO_SCRIPT_CLASS(NetworkTransport, ScriptRuntime::Object, "NuvroEngine.NetworkingModule.dll", "NuvroEngine.Networking", "NetworkTransport")
{
    c.Method("InitializeClass", &NetworkTransport::InitializeClass);
    c.Method("InitializeClassWithConfig", &NetworkTransport::InitializeClassWithConfig);
    // The "get_" prefix is how scripts see a property's reader, so this one is read as IsStarted.
    c.Method("get_IsStarted", &NetworkTransport::IsStarted);
    c.Method("GetMaxPacketSize", &NetworkTransport::GetMaxPacketSize);
    c.Method("AddHost", static_cast<int32_t (*)(Ref<HostTopology>, int32_t, Ref<System::String>)>(&NetworkTransport::AddHost));
    // The casts pick one C++ overload, since the bare name of an overloaded function is ambiguous.
    // Scripts tell the two apart by parameter count, 4 here and 5 with the ip.
    c.Method("AddHostWithSimulator", static_cast<int32_t (*)(Ref<HostTopology>, int32_t, int32_t, int32_t)>(&NetworkTransport::AddHostWithSimulator));
    c.Method("AddHostWithSimulator", static_cast<int32_t (*)(Ref<HostTopology>, int32_t, int32_t, int32_t, Ref<System::String>)>(&NetworkTransport::AddHostWithSimulator));
    c.Method("AddWsHost", static_cast<int32_t (*)(Ref<HostTopology>, int32_t, Ref<System::String>)>(&NetworkTransport::AddWsHost));
    c.Method("RemoveHost", &NetworkTransport::RemoveHost);
    c.Method("Connect", &NetworkTransport::Connect);
    c.Method("ConnectWithSimulator", &NetworkTransport::ConnectWithSimulator);
    c.Method("ConnectEndPoint", &NetworkTransport::ConnectEndPoint);
    c.Method("EndPointUsesPlatformProtocols", &NetworkTransport::EndPointUsesPlatformProtocols);
    c.Method("ConnectAsNetworkHost", &NetworkTransport::ConnectAsNetworkHost);
    // This form has 11 parameters, with the two bandwidth values; the next has 9.
    c.Method("ConnectToNetworkPeer", static_cast<int32_t (*)(int32_t, Ref<System::String>, int32_t, int32_t, int32_t, Match::MatchNetworkId, Match::MatchSourceId,
                                                             Match::MatchNodeId, int32_t, float, uint8_t*)>(&NetworkTransport::ConnectToNetworkPeer));
    c.Method("ConnectToNetworkPeer", static_cast<int32_t (*)(int32_t, Ref<System::String>, int32_t, int32_t, int32_t, Match::MatchNetworkId, Match::MatchSourceId,
                                                             Match::MatchNodeId, uint8_t*)>(&NetworkTransport::ConnectToNetworkPeer));
    c.Method("ReceiveRelayEventFromHost", &NetworkTransport::ReceiveRelayEventFromHost);
    c.Method("GetConnectionInfo", &NetworkTransport::GetConnectionInfo);
    c.Method("Disconnect", &NetworkTransport::Disconnect);
    c.Method("Send", &NetworkTransport::Send);
    c.Method("ReceiveFromHost", &NetworkTransport::ReceiveFromHost);
    c.Method("StartBroadcastDiscovery", &NetworkTransport::StartBroadcastDiscovery);
    c.Method("StopBroadcastDiscovery", &NetworkTransport::StopBroadcastDiscovery);
    c.Method("SetBroadcastCredentials", &NetworkTransport::SetBroadcastCredentials);
    c.Method("GetBroadcastConnectionInfo", &NetworkTransport::GetBroadcastConnectionInfo);
    c.Method("GetBroadcastConnectionMessage", &NetworkTransport::GetBroadcastConnectionMessage);
    c.Method("CheckTopology", &NetworkTransport::CheckTopology);
    c.Method("IsPortOpen", &NetworkTransport::IsPortOpen);
}
